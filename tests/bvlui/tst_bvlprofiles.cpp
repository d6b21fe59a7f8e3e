// The profiles file: what the reader accepts and drops, what the writer writes, and that a save
// never leaves a broken file behind.

#include "CProfileHelper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The fragment goes in unescaped, so callers pass ready XML. No encoding is declared because the
// result is handed to loadXmlText() as a QString, already decoded.
QString doc(const QString &profiles)
{
    return QStringLiteral("<?xml version=\"1.0\"?><profiles>") + profiles + QStringLiteral("</profiles>");
}

// One profile "P" with one map of the kind holding the given treat elements.
QString oneMap(const QString &kind, const QString &treats)
{
    // The two-string form of arg() fills both markers in one pass, so a percent sign followed by a
    // digit inside the treat text is left alone.
    return doc(QStringLiteral("<profile name=\"P\"><map type=\"%1\">%2</map></profile>").arg(kind, treats));
}

// The result is a reference into the profile passed in, so that profile must outlive it. An
// unknown kind is not reported but falls through to the app rules.
const QList<BvlProfileRule> &rulesOf(const BvlProfile &p, const QString &kind)
{
    if (kind == QLatin1String("url"))
        return p.urlRules;
    if (kind == QLatin1String("content-type"))
        return p.contentTypeRules;
    return p.appRules;
}

// Flattens a rule to one string so that a single comparison covers every field in it and a failure
// prints them together. Target and path go in first in one pass; each later arg() fills the lowest
// marker still left, so the calls must stay in the order of the numbers. A rule for a.exe with
// priority 2 and nothing else gives "a.exe|ref=|p=2|dis=0|dscp=0|proc=0|in=0|out=0".
QString describe(const BvlProfileRule &r)
{
    return QStringLiteral("%1|ref=%2|p=%3|dis=%4|dscp=%5|proc=%6|in=%7|out=%8")
        .arg(r.target, r.refPath)
        .arg(r.priority)
        .arg(r.disabled ? 1 : 0)
        .arg(r.dscp)
        .arg(r.procUse)
        .arg(r.inBw)
        .arg(r.outBw);
}

// A file that cannot be opened gives an empty array, the same result as an empty file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds a profile that survives a save and a load unchanged, so its values must stay within what
// the reader accepts. Targets differ by their number, because a repeated target would be dropped
// on reading, and the paths have no trailing separator, because the reader strips those. For i = 5
// the rule is prog5.exe with priority 1, disabled, dscp 5, procUse 1, inBw 35 and outBw 15.
BvlProfile sampleProfile(const QString &name, int rules)
{
    BvlProfile p;
    p.name = name;
    // Holds the characters that need escaping in an attribute value: ampersand, angle brackets,
    // quotes and a line break.
    p.description = QStringLiteral("rules & <more>\n\"quoted\"");
    for (int i = 0; i < rules; ++i) {
        BvlProfileRule r;
        r.target = QStringLiteral("prog%1.exe").arg(i);
        r.refPath = QStringLiteral("C:\\Program Files\\App%1").arg(i);
        // The remainder keeps priority within 0 to 3, and the one for dscp keeps that within 0 to
        // 63; a value beyond either range would make the reader drop the rule.
        r.priority = static_cast<quint32>(i % 4);
        r.disabled = i % 2;
        r.dscp = static_cast<quint32>(i % 64);
        r.procUse = i % 2;
        r.inBw = static_cast<quint32>(i * 7);
        r.outBw = static_cast<quint32>(i * 3);
        p.appRules << r;
    }
    BvlProfileRule url;
    // Two dots in the name; the reader takes url targets with one or two dots and drops the
    // others.
    url.target = QStringLiteral("www.example.com");
    url.priority = 2;
    p.urlRules << url;
    BvlProfileRule ct;
    ct.target = QStringLiteral("Video");
    ct.priority = 3;
    p.contentTypeRules << ct;
    return p;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot named without that ending. Tests build their own lists and temporary folders; what they
// share is the static before-replace hook of CProfileHelper, so a test that sets it in this
// process has to clear it again.
class tst_bvlprofiles : public QObject
{
    Q_OBJECT

private slots:
    void rule_data();
    void rule();
    void document_data();
    void document();
    void duplicateTargets();
    void firstMapOfKindWins();
    void sameNameProfiles();
    void missingAndMalformedFiles();
    void encodingFromDeclaration();
    void noExternalEntities();

    void writerLayout();
    void writerAttributeOrder();
    void writerEmptyList();
    void writerDropsCharactersXmlCannotHold();
    void roundTrip();
    void saveFailures();
    void saveWithoutPathUsesLoadedPath();
    void saveKeepsPermissions();
    void killedWriterLeavesOldFile();
    void abandonedSaveLeavesOldFile();
};

// Each row loads one treat element and names the rule that must come out of it. The rows sit on
// both sides of each limit, so a change to the reader's checks should show up as one named row.
void tst_bvlprofiles::rule_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("treat");
    QTest::addColumn<QString>("expected"); // describe() of the kept rule, or "" when dropped

    const QString app = QStringLiteral("app");
    const QString url = QStringLiteral("url");
    const QString ct = QStringLiteral("content-type");
    // Both texts are decoded as UTF-8 into QStrings during the call, so rows may hold raw UTF-8
    // bytes and may be built from temporaries.
    auto row = [](const char *tag, const QString &kind, const char *treat, const char *expected) {
        QTest::newRow(tag) << kind << QString::fromUtf8(treat) << QString::fromUtf8(expected);
    };
    // The result for a rule that sets only target and priority 2. Rows expecting it show that an
    // extra attribute was ignored or left at its default.
    const char *plain = "a.exe|ref=|p=2|dis=0|dscp=0|proc=0|in=0|out=0";

    // Priority must be present and, once outer blanks are trimmed, be a plain digit from 0 to 3.
    // Leading zeros and signs are refused even where the number itself would fit, as with 02, +2
    // and -0.
    row("priority 2", app, R"(<treat target="a.exe" priority="2"/>)", plain);
    row("priority ' 2 '", app, R"(<treat target="a.exe" priority=" 2 "/>)", plain);
    row("priority 02", app, R"(<treat target="a.exe" priority="02"/>)", "");
    row("priority +2", app, R"(<treat target="a.exe" priority="+2"/>)", "");
    row("priority 2a", app, R"(<treat target="a.exe" priority="2a"/>)", "");
    row("priority 4", app, R"(<treat target="a.exe" priority="4"/>)", "");
    row("priority -1", app, R"(<treat target="a.exe" priority="-1"/>)", "");
    row("priority -0", app, R"(<treat target="a.exe" priority="-0"/>)", "");
    row("priority blank", app, R"(<treat target="a.exe" priority="  "/>)", "");
    row("priority absent", app, R"(<treat target="a.exe"/>)", "");
    // 4294967298 is 2^32 + 2, so a parser that wrapped to 32 bits would read a valid priority of
    // 2. The rule must be dropped instead.
    row("priority huge", app, R"(<treat target="a.exe" priority="4294967298"/>)", "");
    row("priority 0", app, R"(<treat target="a.exe" priority="0"/>)", "a.exe|ref=|p=0|dis=0|dscp=0|proc=0|in=0|out=0");
    row("priority 3", app, R"(<treat target="a.exe" priority="3"/>)", "a.exe|ref=|p=3|dis=0|dscp=0|proc=0|in=0|out=0");

    // The range is 0 to 63, what a six-bit DSCP field can hold. A value out of range drops the
    // whole rule rather than being clamped.
    row("dscp 63", app, R"(<treat target="a.exe" priority="2" dscp="63"/>)", "a.exe|ref=|p=2|dis=0|dscp=63|proc=0|in=0|out=0");
    row("dscp 64", app, R"(<treat target="a.exe" priority="2" dscp="64"/>)", "");
    // An empty optional attribute counts as absent and takes the default 0.
    row("dscp empty", app, R"(<treat target="a.exe" priority="2" dscp=""/>)", plain);
    // Both bandwidth attributes take at most six digits' worth, 999999; one more drops the rule.
    row("in-bw 999999", app, R"(<treat target="a.exe" priority="2" in-bw="999999"/>)", "a.exe|ref=|p=2|dis=0|dscp=0|proc=0|in=999999|out=0");
    row("in-bw 1000000", app, R"(<treat target="a.exe" priority="2" in-bw="1000000"/>)", "");
    row("out-bw 999999", app, R"(<treat target="a.exe" priority="2" out-bw="999999"/>)", "a.exe|ref=|p=2|dis=0|dscp=0|proc=0|in=0|out=999999");
    row("out-bw 1000000", app, R"(<treat target="a.exe" priority="2" out-bw="1000000"/>)", "");
    row("proc-use 1", app, R"(<treat target="a.exe" priority="2" proc-use="1"/>)", "a.exe|ref=|p=2|dis=0|dscp=0|proc=1|in=0|out=0");
    row("proc-use 2", app, R"(<treat target="a.exe" priority="2" proc-use="2"/>)", "");

    // The words true and false match in any case and with blanks around them, and 1 and 0 mean the
    // same. Other words drop the rule instead of leaving it enabled.
    row("disabled TRUE", app, R"(<treat target="a.exe" priority="2" disabled="TRUE"/>)", "a.exe|ref=|p=2|dis=1|dscp=0|proc=0|in=0|out=0");
    row("disabled ' true '", app, R"(<treat target="a.exe" priority="2" disabled=" true "/>)", "a.exe|ref=|p=2|dis=1|dscp=0|proc=0|in=0|out=0");
    row("disabled 1", app, R"(<treat target="a.exe" priority="2" disabled="1"/>)", "a.exe|ref=|p=2|dis=1|dscp=0|proc=0|in=0|out=0");
    row("disabled False", app, R"(<treat target="a.exe" priority="2" disabled="False"/>)", plain);
    row("disabled 0", app, R"(<treat target="a.exe" priority="2" disabled="0"/>)", plain);
    row("disabled empty", app, R"(<treat target="a.exe" priority="2" disabled=""/>)", plain);
    row("disabled yes", app, R"(<treat target="a.exe" priority="2" disabled="yes"/>)", "");
    // A single blank is refused although the empty string above counts as false, so the check for
    // an empty value must come before any trimming.
    row("disabled blank", app, R"(<treat target="a.exe" priority="2" disabled=" "/>)", "");

    row("url one dot", url, R"(<treat target="example.com" priority="1"/>)", "example.com|ref=|p=1|dis=0|dscp=0|proc=0|in=0|out=0");
    row("url two dots", url, R"(<treat target="www.example.com" priority="1"/>)", "www.example.com|ref=|p=1|dis=0|dscp=0|proc=0|in=0|out=0");
    row("url no dot", url, R"(<treat target="localhost" priority="1"/>)", "");
    row("url three dots", url, R"(<treat target="a.b.example.com" priority="1"/>)", "");
    // The content word is matched without regard to case, but the rule keeps the spelling of the
    // file: Video stays Video.
    row("content Video", ct, R"(<treat target="Video" priority="3"/>)", "Video|ref=|p=3|dis=0|dscp=0|proc=0|in=0|out=0");
    row("content audio", ct, R"(<treat target="audio" priority="3"/>)", "audio|ref=|p=3|dis=0|dscp=0|proc=0|in=0|out=0");
    row("content image", ct, R"(<treat target="image" priority="3"/>)", "");
    // The literal is split after \xB0 because d and e are hex digits and would otherwise be read
    // as part of the escape.
    row("content dotted I", ct, "<treat target=\"v\xC4\xB0" "deo\" priority=\"3\"/>", ""); // U+0130 is no I

    // 255 characters is the longest target accepted. The pointers from qPrintable() stay valid
    // until the end of the whole statement, which is long enough since row() copies the text.
    row("app 255 chars", app, qPrintable(QStringLiteral("<treat target=\"%1\" priority=\"1\"/>").arg(QString(255, QLatin1Char('x')))),
        qPrintable(QString(255, QLatin1Char('x')) + QStringLiteral("|ref=|p=1|dis=0|dscp=0|proc=0|in=0|out=0")));
    row("app 256 chars", app, qPrintable(QStringLiteral("<treat target=\"%1\" priority=\"1\"/>").arg(QString(256, QLatin1Char('x')))), "");
    row("target absent", app, R"(<treat priority="1"/>)", "");
    row("target empty", app, R"(<treat target="" priority="1"/>)", "");

    // In the raw string each backslash stands for itself, so the path ends in two of them; in the
    // expected text, an ordinary literal, the pair is one backslash. All trailing separators are
    // removed, not just the last.
    row("ref-path two backslashes", app, R"(<treat target="a.exe" ref-path="C:\Apps\\" priority="2"/>)",
        "a.exe|ref=C:\\Apps|p=2|dis=0|dscp=0|proc=0|in=0|out=0");
    // A path made only of separators is stripped to nothing and equals a rule without a path.
    row("ref-path one backslash", app, R"(<treat target="a.exe" ref-path="\" priority="2"/>)", plain);
    row("ref-path mixed separators", app, R"(<treat target="a.exe" ref-path="/opt/app/\/" priority="2"/>)",
        "a.exe|ref=/opt/app|p=2|dis=0|dscp=0|proc=0|in=0|out=0");
    // Attributes the reader does not know must not cost the rule, so files carrying extra ones
    // still load.
    row("unknown attribute ignored", app, R"(<treat target="a.exe" priority="2" accelerate="false" colour="red"/>)", plain);
}

// A refused rule is not a refused document: the load returns S_OK and the profile is kept even in
// the rows where its rule is dropped.
void tst_bvlprofiles::rule()
{
    QFETCH(QString, kind);
    QFETCH(QString, treat);
    QFETCH(QString, expected);
    CProfileHelper list;
    QCOMPARE(list.loadXmlText(oneMap(kind, treat)), S_OK);
    QCOMPARE(list.count(), 1);
    const QList<BvlProfileRule> &rules = rulesOf(list.profiles().first(), kind);
    if (expected.isEmpty()) {
        // The message can be evaluated even when the check passes, so the inner test keeps first()
        // from being called on an empty list.
        QVERIFY2(rules.isEmpty(), qPrintable(rules.isEmpty() ? QString() : describe(rules.first())));
    } else {
        // QCOMPARE leaves the function when it fails, so the size check also protects first() on
        // the next line.
        QCOMPARE(rules.size(), 1);
        QCOMPARE(describe(rules.first()), expected);
    }
}

// Rows separate a document that is refused as a whole, E_FAIL, from one that loads with parts
// skipped, S_OK. Names holds the profiles expected to remain, in file order.
void tst_bvlprofiles::document_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("another root") << QStringLiteral("<settings><profile name=\"A\"/></settings>") << int(E_FAIL) << QStringList();
    // Element names are case-sensitive, as XML has it, so Profiles is a different root and the
    // load fails.
    QTest::newRow("root in other case") << QStringLiteral("<Profiles><profile name=\"A\"/></Profiles>") << int(E_FAIL) << QStringList();
    // A root without profiles is a valid empty list, not an error.
    QTest::newRow("empty profiles") << QStringLiteral("<profiles/>") << int(S_OK) << QStringList();
    QTest::newRow("nameless and empty-named skipped")
        << doc(QStringLiteral("<profile/><profile name=\"\"/><profile name=\"B\"/>")) << int(S_OK) << QStringList{QStringLiteral("B")};
    // Unknown elements are passed over both beside and inside a profile. Profile with a capital P
    // is one of them, so X does not appear.
    QTest::newRow("other elements ignored")
        << doc(QStringLiteral("<note/><profile name=\"A\"><extra/></profile><Profile name=\"X\"/>")) << int(S_OK)
        << QStringList{QStringLiteral("A")};
    QTest::newRow("not XML") << QStringLiteral("<profiles><profile></profiles>") << int(E_FAIL) << QStringList();
    QTest::newRow("empty text") << QString() << int(E_FAIL) << QStringList();
}

void tst_bvlprofiles::document()
{
    QFETCH(QString, xml);
    QFETCH(int, result);
    QFETCH(QStringList, names);
    CProfileHelper list;
    // The cast matches the int column, since QCOMPARE needs the same type on both sides.
    QCOMPARE(int(list.loadXmlText(xml)), result);
    QStringList got;
    for (const BvlProfile &p : list.profiles())
        got << p.name;
    QCOMPARE(got, names);
}

// Targets are unique without regard to case, within one map of one profile. The first rule that
// passes the checks takes the name, so validation has to come before the name is recorded:
// priority 4 is refused, then editor.EXE with priority 2 is kept.
void tst_bvlprofiles::duplicateTargets()
{
    CProfileHelper list;
    QCOMPARE(list.loadXmlText(doc(QStringLiteral(
                 "<profile name=\"P\"><map type=\"app\">"
                 "<treat target=\"Editor.exe\" priority=\"4\"/>"   // refused: does not take the name
                 "<treat target=\"editor.EXE\" priority=\"2\"/>"
                 "<treat target=\"EDITOR.exe\" priority=\"3\"/>"  // second of one target: dropped
                 "</map><map type=\"url\"><treat target=\"editor.exe\" priority=\"1\"/></map></profile>"
                 "<profile name=\"Q\"><map type=\"app\"><treat target=\"editor.exe\" priority=\"1\"/></map></profile>"))),
             S_OK);
    QCOMPARE(list.count(), 2);
    const BvlProfile &p = list.profiles().at(0);
    QCOMPARE(p.appRules.size(), 1);
    // The three spellings differ only so that this line can tell which of them was kept.
    QCOMPARE(p.appRules.first().target, QStringLiteral("editor.EXE"));
    QCOMPARE(p.appRules.first().priority, 2u);
    QCOMPARE(p.urlRules.size(), 1); // another map: no conflict
    QCOMPARE(list.profiles().at(1).appRules.size(), 1);
}

// The kinds may come in any order in the file, here url before app, but a later map of a kind
// already read is ignored whole; its rules are not merged into the first.
void tst_bvlprofiles::firstMapOfKindWins()
{
    CProfileHelper list;
    QCOMPARE(list.loadXmlText(doc(QStringLiteral(
                 "<profile name=\"P\"><map type=\"url\"><treat target=\"a.com\" priority=\"1\"/></map>"
                 "<map type=\"app\"><treat target=\"first.exe\" priority=\"1\"/></map>"
                 "<map type=\"app\"><treat target=\"second.exe\" priority=\"1\"/></map>"
                 "<map type=\"APP\"><treat target=\"third.exe\" priority=\"1\"/></map></profile>"))),
             S_OK);
    const BvlProfile &p = list.profiles().first();
    QCOMPARE(p.appRules.size(), 1);
    QCOMPARE(p.appRules.first().target, QStringLiteral("first.exe"));
    QCOMPARE(p.urlRules.size(), 1);
    QVERIFY(p.contentTypeRules.isEmpty());
}

// Loading keeps two profiles whose names differ only in case, but lookup by name reaches just the
// first. The second becomes reachable by name once the first is removed.
void tst_bvlprofiles::sameNameProfiles()
{
    CProfileHelper list;
    QCOMPARE(list.loadXmlText(doc(QStringLiteral("<profile name=\"Gaming\" description=\"one\"/><profile name=\"GAMING\" description=\"two\"/>"))), S_OK);
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.findProfile(QStringLiteral("gaming"))->description, QStringLiteral("one"));
    QCOMPARE(list.findProfile(QStringLiteral("GAMING"))->description, QStringLiteral("one"));
    // An empty name finds nothing and gives a null pointer. The next check shows that whole names
    // are compared, not beginnings.
    QVERIFY(!list.findProfile(QString()));
    QVERIFY(!list.findProfile(QStringLiteral("gamingx")));
    // removeProfile() returns 0 when a profile was removed and 1 when none matched. It takes out
    // one profile per call, which leaves "two" at the front.
    QCOMPARE(list.removeProfile(QStringLiteral("GaMiNg")), 0);
    QCOMPARE(list.profiles().first().description, QStringLiteral("two"));
    QCOMPARE(list.removeProfile(QString()), 1);
    QCOMPARE(list.removeProfile(QStringLiteral("none")), 1);
}

void tst_bvlprofiles::missingAndMalformedFiles()
{
    QTemporaryDir dir;
    CProfileHelper list;
    const QString missing = dir.filePath(QStringLiteral("none.xml"));
    QCOMPARE(list.loadFile(missing), E_FAIL);
    QCOMPARE(list.lastLoad().status, ProfilesXml::Status::Missing);
    // The path is remembered although the load failed; a later saveFile() without a path relies on
    // this to create the file.
    QCOMPARE(list.filePath(), missing);

    const QString broken = dir.filePath(QStringLiteral("broken.xml"));
    QFile f(broken);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<profiles>\n<profile name=\"A\">\n</profiles>");
    // Closing flushes the text to disk before the loader opens the same path.
    f.close();
    QCOMPARE(list.loadFile(broken), E_FAIL);
    QCOMPARE(list.lastLoad().status, ProfilesXml::Status::Malformed);
    // The closing tag that does not match the open profile stands on the third line, and lines
    // count from 1.
    QCOMPARE(list.lastLoad().line, 3);
    QVERIFY(list.isEmpty());

    // A failed load keeps what the list had.
    QCOMPARE(list.loadXmlText(doc(QStringLiteral("<profile name=\"A\"/>"))), S_OK);
    QCOMPARE(list.loadFile(broken), E_FAIL);
    QCOMPARE(list.count(), 1);
}

// The reader has to decode by what the file itself says, its declaration or byte order mark, and
// not assume UTF-8. The bytes D6 D0 CE C4 are 中文 in GBK and are not valid UTF-8.
void tst_bvlprofiles::encodingFromDeclaration()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gbk.xml"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\" encoding=\"GBK\"?><profiles><profile name=\"\xD6\xD0\xCE\xC4\"/></profiles>");
    f.close();
    CProfileHelper list;
    QCOMPARE(list.loadFile(path), S_OK);
    QCOMPARE(list.profiles().first().name, QStringLiteral("中文"));

    // FF FE is the little-endian byte order mark. The text appended below comes from utf16() in
    // host byte order, which agrees with the mark on a little-endian machine; each code unit takes
    // two bytes.
    QByteArray utf16("\xFF\xFE", 2);
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><profiles><profile name=\"Ω\"/></profiles>");
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(utf16);
    f.close();
    CProfileHelper list16;
    QCOMPARE(list16.loadFile(path), S_OK);
    QCOMPARE(list16.profiles().first().name, QStringLiteral("Ω"));
}

// A document must not be able to pull in other files or grow without bound through its entities.
// Both attempts must fail the load and leave the list empty.
void tst_bvlprofiles::noExternalEntities()
{
    QTemporaryDir dir;
    // The file is really created with content, so the E_FAIL below cannot be put down to a missing
    // file.
    const QString secret = dir.filePath(QStringLiteral("secret.txt"));
    QFile s(secret);
    QVERIFY(s.open(QIODevice::WriteOnly));
    s.write("SECRET");
    s.close();
    CProfileHelper list;
    QCOMPARE(list.loadXmlText(QStringLiteral("<!DOCTYPE profiles [<!ENTITY x SYSTEM \"file://%1\">]>"
                                             "<profiles><profile name=\"&x;\"/></profiles>").arg(secret)),
             E_FAIL);
    QVERIFY(list.isEmpty());

    // Entity a is 10 characters and each further one repeats the one before ten times: b0 stands
    // for 100 characters, b1 for 1000, and b7 for 1,000,000,000. The text itself stays short, so
    // only a limit on expansion can stop it.
    QString bomb = QStringLiteral("<!DOCTYPE profiles [<!ENTITY a \"aaaaaaaaaa\">");
    QString prev = QStringLiteral("a");
    for (int i = 0; i < 8; ++i) {
        const QString name = QStringLiteral("b%1").arg(i);
        bomb += QStringLiteral("<!ENTITY %1 \"%2\">").arg(name, QStringLiteral("&%1;").arg(prev).repeated(10));
        prev = name;
    }
    bomb += QStringLiteral("]><profiles><profile name=\"&%1;\"/></profiles>").arg(prev);
    QCOMPARE(list.loadXmlText(bomb), E_FAIL);
    QVERIFY(list.isEmpty());
}

void tst_bvlprofiles::writerLayout()
{
    CProfileHelper list;
    list.addProfile(sampleProfile(QStringLiteral("A"), 3));
    const QByteArray xml = list.toXml();
    QVERIFY(xml.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><profiles><profile name=\"A\""));
    // The whole document is one line. The line break in the description is therefore written as
    // &#10;, which also keeps it intact: a parser turns a raw line break in an attribute into a
    // space.
    QVERIFY(!xml.contains('\n'));
    QVERIFY(!xml.contains('\r'));
    QVERIFY(xml.contains("description=\"rules &amp; &lt;more&gt;&#10;&quot;quoted&quot;\""));
    QVERIFY(xml.endsWith("</profile></profiles>"));
    // Maps in the order app, url, content-type.
    const int app = xml.indexOf("<map type=\"app\">");
    const int url = xml.indexOf("<map type=\"url\">");
    const int ct = xml.indexOf("<map type=\"content-type\">");
    // indexOf() gives -1 for a missing map. Asking app to be above 0 and the others to rise from
    // there proves all three were found.
    QVERIFY(app > 0 && app < url && url < ct);
}

// Compares the output byte for byte, which fixes the attribute order and shows what is left out.
// Optional attributes at their default are omitted, but priority is written even when 0, since the
// reader drops a rule without it. An empty description is still written, and a profile without
// rules gets no map elements.
void tst_bvlprofiles::writerAttributeOrder()
{
    BvlProfile p;
    p.name = QStringLiteral("Full");
    BvlProfileRule all;
    all.target = QStringLiteral("a.exe");
    all.refPath = QStringLiteral("C:\\A");
    all.dscp = 46;
    all.procUse = 1;
    all.priority = 3;
    all.disabled = true;
    all.inBw = 10;
    all.outBw = 20;
    BvlProfileRule bare;
    bare.target = QStringLiteral("b.exe");
    bare.priority = 0;
    p.appRules << all << bare;
    BvlProfile empty;
    empty.name = QStringLiteral("Empty");
    CProfileHelper list;
    list.addProfile(p);
    list.addProfile(empty);
    QCOMPARE(list.toXml(),
             QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><profiles>"
                        "<profile name=\"Full\" description=\"\"><map type=\"app\">"
                        "<treat target=\"a.exe\" ref-path=\"C:\\A\" dscp=\"46\" proc-use=\"1\" priority=\"3\" "
                        "disabled=\"true\" in-bw=\"10\" out-bw=\"20\"/>"
                        "<treat target=\"b.exe\" priority=\"0\"/></map></profile>"
                        "<profile name=\"Empty\" description=\"\"/></profiles>"));
}

void tst_bvlprofiles::writerEmptyList()
{
    CProfileHelper list;
    QCOMPARE(list.toXml(), QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><profiles/>"));
    CProfileHelper again;
    // mid(3) cuts off the three bytes of the UTF-8 byte order mark, EF BB BF, before decoding.
    QCOMPARE(again.loadXmlText(QString::fromUtf8(list.toXml().mid(3))), S_OK);
    QVERIFY(again.isEmpty());
}

// U+0001 and U+FFFF are not allowed in XML 1.0, not even as character references, so writing them
// would make the document unreadable. The tab is allowed and must come back as a tab, not as the
// space a parser makes of a raw one in an attribute.
void tst_bvlprofiles::writerDropsCharactersXmlCannotHold()
{
    BvlProfile p;
    p.name = QStringLiteral("Bad") + QChar(0x01) + QStringLiteral("Name") + QChar(0xFFFF);
    p.description = QStringLiteral("tab\there");
    CProfileHelper list;
    list.addProfile(p);
    CProfileHelper back;
    QCOMPARE(back.loadXmlText(QString::fromUtf8(list.toXml())), S_OK);
    QCOMPARE(back.profiles().first().name, QStringLiteral("BadName"));
    QCOMPARE(back.profiles().first().description, QStringLiteral("tab\there"));
}

// Saves and loads through a real file and compares the complete profiles, order included. The
// samples cover many rules, a name outside ASCII and a profile with neither description nor rules.
void tst_bvlprofiles::roundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Profile.xml"));
    CProfileHelper list;
    list.addProfile(sampleProfile(QStringLiteral("First"), 12));
    list.addProfile(sampleProfile(QStringLiteral("中文 profile"), 5));
    BvlProfile bare;
    bare.name = QStringLiteral("Bare");
    list.addProfile(bare);
    QCOMPARE(list.saveFile(path), S_OK);
    const QByteArray bytes = readAll(path);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    QVERIFY(!bytes.contains('\n'));

    CProfileHelper back;
    QCOMPARE(back.loadFile(path), S_OK);
    QCOMPARE(back.profiles(), list.profiles());
}

void tst_bvlprofiles::saveFailures()
{
    QTemporaryDir dir;
    CProfileHelper list;
    list.addProfile(sampleProfile(QStringLiteral("A"), 1));
    // Missing parent folders make the save fail; they are not created on the way, as the next line
    // checks.
    QCOMPARE(list.saveFile(dir.filePath(QStringLiteral("no/such/folder/Profile.xml"))), E_FAIL);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("no"))));

    // No path loaded, none given.
    QCOMPARE(list.saveFile(), E_FAIL);
    // Loading an empty path reports Missing and leaves no path behind, so the save without an
    // argument still has nowhere to write.
    CProfileHelper fromNothing;
    QCOMPARE(fromNothing.loadFile(QString()), E_FAIL);
    QCOMPARE(fromNothing.lastLoad().status, ProfilesXml::Status::Missing);
    QCOMPARE(fromNothing.saveFile(), E_FAIL);
}

// The first-start case: the file does not exist, the failed load still sets the path, and saving
// without an argument then creates it there.
void tst_bvlprofiles::saveWithoutPathUsesLoadedPath()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Profile.xml"));
    CProfileHelper list;
    QCOMPARE(list.loadFile(path), E_FAIL); // not there yet
    list.addProfile(sampleProfile(QStringLiteral("New"), 2));
    QCOMPARE(list.saveFile(), S_OK);
    CProfileHelper back;
    QCOMPARE(back.loadFile(path), S_OK);
    QCOMPARE(back.profiles(), list.profiles());
}

void tst_bvlprofiles::saveKeepsPermissions()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Profile.xml"));
    CProfileHelper list;
    QCOMPARE(list.saveFile(path), S_OK);
    // Grants read access to group and others before the second save. Replacing a file by a newly
    // written one would give it the new file's permissions unless the old ones are carried over.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    list.addProfile(sampleProfile(QStringLiteral("A"), 1));
    QCOMPARE(list.saveFile(path), S_OK);
    QVERIFY(QFileInfo(path).permissions() & QFile::ReadOther);
    // The second save must also leave no helper file beside the profile.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Profile.xml")});
}

// A writer killed in the middle of a save leaves the old file loading as before.
void tst_bvlprofiles::killedWriterLeavesOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Profile.xml"));
    CProfileHelper old;
    old.addProfile(sampleProfile(QStringLiteral("Kept"), 4));
    QCOMPARE(old.saveFile(path), S_OK);
    const QByteArray before = readAll(path);

    // The save runs in a child process so that killing it leaves the test running. The hook is set
    // after the fork, in the child's own memory, so the parent's hook is untouched.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        CProfileHelper::setBeforeReplaceHook([](const QString &) {
            // SIGKILL cannot be caught, so no destructor or cleanup runs, much as in a sudden
            // crash.
            raise(SIGKILL); // the new document is written and flushed, not yet in place
            return true;
        });
        CProfileHelper bigger;
        for (int i = 0; i < 50; ++i)
            bigger.addProfile(sampleProfile(QStringLiteral("New%1").arg(i), 40));
        bigger.saveFile(path);
        // Reached only if the hook did not kill the process. _exit() ends the child without
        // returning into the test runner, and the parent then fails on the signal check.
        _exit(0);
    }
    int status = 0;
    // Waits for the child to end, so the file is read only after its save has stopped.
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    QCOMPARE(readAll(path), before);
    CProfileHelper back;
    QCOMPARE(back.loadFile(path), S_OK);
    QCOMPARE(back.profiles(), old.profiles());
}

// A hook returning false makes the save give up just before the replacement. Unlike the killed
// writer this one goes on running, so besides keeping the old bytes it has to remove what it had
// written.
void tst_bvlprofiles::abandonedSaveLeavesOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Profile.xml"));
    CProfileHelper old;
    old.addProfile(sampleProfile(QStringLiteral("Kept"), 2));
    QCOMPARE(old.saveFile(path), S_OK);
    const QByteArray before = readAll(path);
    CProfileHelper::setBeforeReplaceHook([](const QString &) { return false; });
    CProfileHelper other;
    other.addProfile(sampleProfile(QStringLiteral("Other"), 2));
    QCOMPARE(other.saveFile(path), E_FAIL);
    // The hook is static and applies to all lists, so leaving it set would make later saves in
    // this process fail too.
    CProfileHelper::setBeforeReplaceHook(nullptr);
    QCOMPARE(readAll(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Profile.xml")});
}

// Supplies a main() with a QCoreApplication, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(tst_bvlprofiles)
#include "tst_bvlprofiles.moc"
