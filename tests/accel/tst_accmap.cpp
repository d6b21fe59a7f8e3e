// The program's profile reader: sources, names, its own acceptance rules, the swap on success.

#include "AccFixture.h"
#include "AccWinCodes.h"
#include "AccWindows.h"
#include "CAccMap.h"
#include "CMui.h"
#include "CQzvException.h"
#include "CWinEnum.h"
#include "CProfileHelper.h"

#include <QtTest>

namespace {

// Wraps the profiles in a complete document. The helpers nest: treat elements go into appMap, that
// into profile, and that into this one.
QString profiles(const QString &body)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<profiles>\n") + body +
           QStringLiteral("\n</profiles>\n");
}

QString profile(const QString &name, const QString &maps)
{
    return QStringLiteral("<profile name=\"%1\">%2</profile>").arg(name, maps);
}

QString appMap(const QString &treats)
{
    return QStringLiteral("<map type=\"app\">") + treats + QStringLiteral("</map>");
}

} // namespace

class TestAccMap : public QObject
{
    Q_OBJECT
    AccFixture f;
    // Texts of the message boxes the code under test wanted to show. The handler set in init
    // collects them, so a test can count the warnings and none waits for a click.
    QStringList boxes;

    void write(const QString &path, const QString &text)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }
    // Stores the profile text in the current user's policy value, the source that LoadProfileRules
    // tries before the files.
    void setPolicy(const QString &text)
    {
        platform::RegistryStore().setValue(platform::RegHive::CurrentUser, CAccMap::kPolicyKey, CAccMap::kPolicyValue,
                                           platform::RegValue::fromString(text.toStdString()));
    }
    // Returns null when there is no such rule. The target has to be given in lower case, because
    // the tables hold lower-case keys and the search is exact. The pointer leads into the current
    // tables, so ask again after each load instead of keeping it.
    const CAccMap::ACC_ELEM *app(const char *target)
    {
        const auto &apps = CAccMap::Current().apps;
        const auto it = apps.constFind(QString::fromLatin1(target));
        return it == apps.constEnd() ? nullptr : &it.value();
    }

private slots:
    void init()
    {
        f.setUp();
        // The warnings are compared as English text in missingFileSilentBrokenOneWarns, so the
        // language has to be fixed first.
        CMui::SetLanguage(wincode::LANGID_EN_US);
        boxes.clear();
        CMui::SetMessageBoxHandler([this](const QString &, const QString &text, std::uint32_t) {
            boxes << text;
            return int(CMui::IDOK_);
        });
    }
    void cleanup()
    {
        // The handler captures this test object and the tables belong to CAccMap itself, so both
        // would outlive the test. Clearing them keeps one test's rules from satisfying the next
        // one's checks.
        CMui::SetMessageBoxHandler(nullptr);
        CAccMap::Clear();
        f.tearDown();
    }

    void sourcesAndNames();
    void treatRules_data();
    void treatRules();
    void badPriorityKeepsThePreviousTables();
    void nothingFoundClearsTheFlag();
    void lastDuplicateWins();
    void contentTargets();
    void urlLookupStripsLabels();
    void missingFileSilentBrokenOneWarns();
    void conversions_data();
    void conversions();
    void bothReaders_data();
    void bothReaders();
};

void TestAccMap::sourcesAndNames()
{
    write(CMeta::DefaultProfilesPath(),
          profiles(profile(QStringLiteral("DEFAULT"), appMap(QStringLiteral("<treat target=\"default.exe\"/>"))) +
                   profile(QStringLiteral("Games"), appMap(QStringLiteral("<treat target=\"game.exe\"/>")))));
    write(CMeta::UserProfilesPath(),
          profiles(profile(QStringLiteral("Mine"), appMap(QStringLiteral("<treat target=\"mine.exe\"/>")))));
    // A name matched ignoring case.
    CAccMap::LoadProfileRules(QStringLiteral("Default"), true);
    QVERIFY(app("default.exe"));
    CAccMap::LoadProfileRules(QStringLiteral("mine"), true);
    QVERIFY(app("mine.exe"));
    // No name: the first profile of the default file.
    CAccMap::LoadProfileRules(QString(), false);
    // Both files exist at this point, and without a name the default file wins: its first profile
    // is taken, not "Mine" from the user's file.
    QVERIFY(app("default.exe"));
    // The policy text: first without a name; with a name it lacks, the files are tried.
    setPolicy(QStringLiteral("  ") + profiles(profile(QStringLiteral("Policy"), appMap(QStringLiteral("<treat target=\"policy.exe\"/>")))));
    CAccMap::LoadProfileRules(QString(), false);
    QVERIFY(app("policy.exe"));
    CAccMap::LoadProfileRules(QStringLiteral("Games"), true);
    QVERIFY(app("game.exe"));
    QVERIFY(!app("policy.exe"));
    // A name found nowhere: empty tables.
    CAccMap::LoadProfileRules(QStringLiteral("Nowhere"), true);
    QVERIFY(CAccMap::Current().apps.isEmpty());
    // A nameless profile is taken when no name is asked.
    write(CMeta::DefaultProfilesPath(), profiles(QStringLiteral("<profile>") + appMap(QStringLiteral("<treat target=\"x.exe\"/>")) + QStringLiteral("</profile>")));
    // The policy text has to go first. It is tried before the files when no name is asked, and
    // would hide the nameless profile just written.
    platform::RegistryStore().deleteValue(platform::RegHive::CurrentUser, CAccMap::kPolicyKey, CAccMap::kPolicyValue);
    CAccMap::LoadProfileRules(QString(), false);
    QVERIFY(app("x.exe"));
}

// The flag marks a priority other than 1 or a bandwidth limit; a DSCP value or accelerate does not
// set it. Values out of range are replaced and the rule stays: priority 7 becomes 1 and DSCP 64
// becomes 0.
void TestAccMap::treatRules_data()
{
    QTest::addColumn<QString>("treat");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<int>("priority");
    QTest::addColumn<int>("dscp");
    QTest::addColumn<bool>("nonDefault");
    QTest::newRow("defaults") << "<treat target=\"a.exe\"/>" << true << 1 << 0 << false;
    // A disabled rule is skipped before its priority counts, so priority 3 leaves the flag clear.
    // The row without a target is different: its priority has already set the flag when the rule
    // is dropped.
    QTest::newRow("disabled") << "<treat target=\"a.exe\" priority=\"3\" disabled=\"TRUE\"/>" << false << 0 << 0 << false;
    QTest::newRow("disabled 0") << "<treat target=\"a.exe\" disabled=\"0\"/>" << true << 1 << 0 << false;
    // A value that is no boolean counts as disabled here and does not raise, unlike a bad
    // accelerate in badPriorityKeepsThePreviousTables.
    QTest::newRow("disabled not a boolean") << "<treat target=\"a.exe\" disabled=\"maybe\"/>" << false << 0 << 0 << false;
    QTest::newRow("priority 7 becomes 1") << "<treat target=\"a.exe\" priority=\"7\"/>" << true << 1 << 0 << false;
    QTest::newRow("priority 2") << "<treat target=\"a.exe\" priority=\" 2 \"/>" << true << 2 << 0 << true;
    QTest::newRow("priority 0") << "<treat target=\"a.exe\" priority=\"0\"/>" << true << 0 << 0 << true;
    QTest::newRow("dscp 63") << "<treat target=\"a.exe\" dscp=\"63\"/>" << true << 1 << 63 << false;
    QTest::newRow("dscp 64 gives 0") << "<treat target=\"a.exe\" dscp=\"64\"/>" << true << 1 << 0 << false;
    QTest::newRow("bandwidth") << "<treat target=\"a.exe\" in-bw=\"100\"/>" << true << 1 << 0 << true;
    QTest::newRow("bad bandwidth is 0") << "<treat target=\"a.exe\" in-bw=\"lots\"/>" << true << 1 << 0 << false;
    QTest::newRow("no target, flag set anyway") << "<treat priority=\"3\"/>" << false << 0 << 0 << true;
    QTest::newRow("accelerate read") << "<treat target=\"a.exe\" accelerate=\"False\"/>" << true << 1 << 0 << false;
}

void TestAccMap::treatRules()
{
    QFETCH(QString, treat);
    QFETCH(bool, kept);
    QFETCH(int, priority);
    QFETCH(int, dscp);
    QFETCH(bool, nonDefault);
    write(CMeta::DefaultProfilesPath(), profiles(profile(QStringLiteral("P"), appMap(treat))));
    CAccMap::LoadProfileRules(QString(), false);
    QCOMPARE(app("a.exe") != nullptr, kept);
    if (kept) {
        QCOMPARE(int(app("a.exe")->priority), priority);
        QCOMPARE(int(app("a.exe")->dscp), dscp);
        // The expected value is read from the row's own text. The search is case-sensitive, so a
        // new row has to write "False" exactly like this to expect false.
        QCOMPARE(app("a.exe")->accelerate, !treat.contains(QLatin1String("False")));
    }
    QCOMPARE(CAccMap::HasNonDefault(), nonDefault);
}

void TestAccMap::badPriorityKeepsThePreviousTables()
{
    write(CMeta::DefaultProfilesPath(),
          profiles(profile(QStringLiteral("P"), appMap(QStringLiteral("<treat target=\"old.exe\" priority=\"2\"/>")))));
    CAccMap::LoadProfileRules(QString(), false);
    QVERIFY(CAccMap::HasNonDefault());
    for (const char *bad : {"priority=\"x\"", "accelerate=\"perhaps\""}) {
        // The good rule first.exe stands before the bad one. If the reader filled the current
        // tables directly, it would already be in them when the bad attribute raises.
        write(CMeta::DefaultProfilesPath(),
              profiles(profile(QStringLiteral("P"),
                               appMap(QStringLiteral("<treat target=\"first.exe\"/><treat target=\"b.exe\" %1/>")
                                          .arg(QLatin1String(bad))))));
        // 0x80020005 is DISP_E_TYPEMISMATCH, a text that cannot be converted to the type wanted.
        QVERIFY_RAISES(CAccMap::LoadProfileRules(QString(), false), 0x80020005u, "CAccMap::Read");
        // Not half filled: the previous rules and flag stay, as the driver was told.
        QVERIFY(app("old.exe"));
        QVERIFY(!app("first.exe"));
        QVERIFY(CAccMap::HasNonDefault());
    }
}

void TestAccMap::nothingFoundClearsTheFlag()
{
    write(CMeta::DefaultProfilesPath(),
          profiles(profile(QStringLiteral("P"), appMap(QStringLiteral("<treat target=\"a.exe\" priority=\"3\"/>")))));
    CAccMap::LoadProfileRules(QString(), false);
    QVERIFY(CAccMap::HasNonDefault());
    // Finding no profile is a valid result, not a failure, so the swap takes place with empty
    // tables and a clear flag. Compare the test above, where a raise keeps both.
    QFile::remove(CMeta::DefaultProfilesPath());
    CAccMap::LoadProfileRules(QString(), false);
    QVERIFY(CAccMap::Current().apps.isEmpty());
    QVERIFY(!CAccMap::HasNonDefault());
}

void TestAccMap::lastDuplicateWins()
{
    // The first two targets differ only in case and fold to one key, where the later priority 0
    // replaces 3. Maps of another type, or without a type, add nothing, which leaves two rules.
    write(CMeta::DefaultProfilesPath(),
          profiles(profile(QStringLiteral("P"),
                           appMap(QStringLiteral("<treat target=\"Editor.EXE\" priority=\"3\"/><treat target=\"editor.exe\" priority=\"0\"/>")) +
                               appMap(QStringLiteral("<treat target=\"second.exe\"/>")) +
                               QStringLiteral("<map type=\"other\"><treat target=\"no.exe\"/></map><map><treat target=\"no2.exe\"/></map>"))));
    CAccMap::LoadProfileRules(QString(), false);
    QCOMPARE(CAccMap::Current().apps.size(), 2); // a second map of a type is read too
    QCOMPARE(int(app("editor.exe")->priority), 0);
    QVERIFY(app("second.exe"));
}

void TestAccMap::contentTargets()
{
    write(CMeta::DefaultProfilesPath(),
          profiles(profile(QStringLiteral("P"),
                           QStringLiteral("<map type=\"content-type\"><treat target=\"Streaming\" priority=\"3\"/>"
                                          "<treat target=\"foo\"/><treat target=\"\u0141\u00e9x\" priority=\"0\"/></map>"))));
    CAccMap::LoadProfileRules(QString(), false);
    const auto &types = CAccMap::ContentTypes();
    QCOMPARE(types.size(), std::size_t(3));
    // Names are lower-cased and cut to the seven bytes of the field, so "Streaming" becomes
    // "streami", while a shorter name is filled up with zeros. The list keeps the order of the
    // file.
    QCOMPARE(QByteArray(types[0].name, 7), QByteArray("streami"));
    QCOMPARE(int(types[0].priority), 3);
    QCOMPARE(QByteArray(types[1].name, 7), QByteArray("foo\0\0\0\0", 7));
    // The order of the steps shows here. U+0141 is not lower-cased, or its low byte would be 42,
    // and the narrowing comes after the lower-casing, or the resulting 41 would have become 61.
    QCOMPARE(QByteArray(types[2].name, 3), QByteArray("\x41\xe9x", 3)); // U+0141 keeps its low byte
}

void TestAccMap::urlLookupStripsLabels()
{
    write(CMeta::DefaultProfilesPath(),
          profiles(profile(QStringLiteral("P"), QStringLiteral("<map type=\"url\"><treat target=\"Y.Z\" priority=\"3\"/></map>") +
                                                    appMap(QStringLiteral("<treat target=\"firefox.exe\" priority=\"0\"/>")))));
    CAccMap::LoadProfileRules(QString(), false);
    platform::acc::WindowsFake windows;
    platform::acc::setWindows(&windows);
    using Node = platform::acc::WindowsFake::Node;
    // The fake browser: the client node leads through its "embeds" relation to a document node
    // that holds the address, and Lookup needs that path to get from the window to a host name.
    const auto doc = windows.addNode(Node{0, true, "", "", false, "http://w.x.y.z/", {}, {}});
    const auto client = windows.addNode(
        Node{0x0A, true, "", "", false, {}, {{platform::acc::WindowPort::NAVRELATION_EMBEDS_, {platform::acc::AccNavResult::Object, doc, 0}}}, {}});
    platform::acc::WindowInfo fox;
    fox.pid = 80;
    fox.className = "MozillaWindowClass";
    fox.accessible = client;
    windows.add(fox);
    // The window list is a snapshot, so it has to be taken after the window is added.
    CWinEnum::Instance().Refresh();
    // x.y.z, then y.z: found; the browser's own app rule is not consulted.
    const CAccMap::ACC_ELEM *rule = CAccMap::Lookup(80, QStringLiteral("firefox.exe"));
    QVERIFY(rule);
    // Pid 81 has no window and so no address. The file name is then lower-cased and finds the
    // application rule with priority 0.
    QCOMPARE(int(rule->priority), 3);
    // Without a window the file name is the key.
    QCOMPARE(int(CAccMap::Lookup(81, QStringLiteral("FireFox.exe"))->priority), 0);
    // The window list is a singleton and the fake is a local, so both are detached before the fake
    // is destroyed.
    CWinEnum::Instance().Clear();
    platform::acc::setWindows(nullptr);
}

void TestAccMap::missingFileSilentBrokenOneWarns()
{
    CAccMap::LoadProfileRules(QString(), false);
    QVERIFY(boxes.isEmpty());
    write(CMeta::UserProfilesPath(), QStringLiteral("<profiles><profile name=\"A\"></profiles>"));
    write(CMeta::DefaultProfilesPath(), profiles(profile(QStringLiteral("A"), appMap(QStringLiteral("<treat target=\"d.exe\"/>")))));
    CAccMap::LoadProfileRules(QStringLiteral("A"), true);
    // One box, for the user's file. It also fixes the order: had the default file been read first,
    // profile A would have been found there and the broken file never opened.
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().startsWith(QStringLiteral("The profiles file ") + CMeta::UserProfilesPath()), qPrintable(boxes.first()));
    QVERIFY(boxes.first().contains(QStringLiteral("line 1")));
    QVERIFY(app("d.exe")); // the next source is tried
}

// Any number converts to a boolean, and everything but 0 is true, -1 included. As an unsigned
// value it must also lie within the limit, so 256 and -1 fail there. Surrounding blanks are
// ignored, and an empty text converts to neither.
void TestAccMap::conversions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("asBool"); // -1 not convertible
    QTest::addColumn<int>("asU8");   // -1 not convertible
    QTest::newRow("true") << "TrUe" << 1 << -1;
    QTest::newRow("false") << " false " << 0 << -1;
    QTest::newRow("number") << "2" << 1 << 2;
    QTest::newRow("zero") << "0" << 0 << 0;
    QTest::newRow("blanks") << "  255 " << 1 << 255;
    QTest::newRow("256") << "256" << 1 << -1;
    QTest::newRow("negative") << "-1" << 1 << -1;
    QTest::newRow("word") << "yes" << -1 << -1;
    QTest::newRow("empty") << "" << -1 << -1;
}

void TestAccMap::conversions()
{
    QFETCH(QString, text);
    QFETCH(int, asBool);
    QFETCH(int, asU8);
    bool b = false;
    // A failed conversion is mapped to -1, a value neither conversion can deliver, so one column
    // holds both the result and the failure.
    QCOMPARE(CAccMap::ToBool(text, &b) ? int(b) : -1, asBool);
    std::uint32_t v = 0;
    QCOMPARE(CAccMap::ToUnsigned(text, 255, &v) ? int(v) : -1, asU8);
}

// One table of rules through both readers of the profiles file: the program's (what the driver
// is told) and the GUI library's (what the profile manager shows). They differ on purpose; this
// table keeps each one's rules where they are.
void TestAccMap::bothReaders_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("treat");
    QTest::addColumn<QString>("program"); // "p=N" kept with priority N, "-" not in the tables, "aborts"
    QTest::addColumn<QString>("library"); // "p=N dis=D dscp=S" kept, "-" dropped
    auto row = [](const char *tag, const char *kind, const char *treat, const char *program, const char *library) {
        QTest::newRow(tag) << QString::fromLatin1(kind) << QString::fromLatin1(treat) << QString::fromLatin1(program)
                           << QString::fromLatin1(library);
    };
    row("priority 2", "app", R"(<treat target="a.exe" priority="2"/>)", "p=2", "p=2 dis=0 dscp=0");
    row("priority blanks", "app", R"(<treat target="a.exe" priority=" 3 "/>)", "p=3", "p=3 dis=0 dscp=0");
    row("priority 7", "app", R"(<treat target="a.exe" priority="7"/>)", "p=1", "-");
    // 255 and 256 part ways in the program's reader: 255 converts and is then replaced by 1 as out
    // of range, while 256 does not convert at all and aborts the load. The library drops the rule
    // in both cases.
    row("priority 255", "app", R"(<treat target="a.exe" priority="255"/>)", "p=1", "-");
    row("priority 256", "app", R"(<treat target="a.exe" priority="256"/>)", "aborts", "-");
    row("priority x", "app", R"(<treat target="a.exe" priority="x"/>)", "aborts", "-");
    row("priority absent", "app", R"(<treat target="a.exe"/>)", "p=1", "-");
    row("dscp 63", "app", R"(<treat target="a.exe" priority="2" dscp="63"/>)", "p=2", "p=2 dis=0 dscp=63");
    row("dscp 64", "app", R"(<treat target="a.exe" priority="2" dscp="64"/>)", "p=2", "-");
    // Here the library keeps more than the program: it has to list a disabled rule, marked as
    // such, while the program leaves it out of its tables.
    row("disabled TRUE", "app", R"(<treat target="a.exe" priority="2" disabled="TRUE"/>)", "-", "p=2 dis=1 dscp=0");
    row("disabled 0", "app", R"(<treat target="a.exe" priority="2" disabled="0"/>)", "p=2", "p=2 dis=0 dscp=0");
    row("accelerate false", "app", R"(<treat target="a.exe" priority="2" accelerate="false"/>)", "p=2", "p=2 dis=0 dscp=0");
    row("accelerate perhaps", "app", R"(<treat target="a.exe" priority="2" accelerate="perhaps"/>)", "aborts", "p=2 dis=0 dscp=0");
    row("url a", "url", R"(<treat target="a" priority="3"/>)", "p=3", "-");
    row("url two dots", "url", R"(<treat target="www.a.com" priority="3"/>)", "p=3", "p=3 dis=0 dscp=0");
    row("content foo", "content-type", R"(<treat target="foo" priority="3"/>)", "p=3", "-");
    row("content video", "content-type", R"(<treat target="video" priority="3"/>)", "p=3", "p=3 dis=0 dscp=0");
}

void TestAccMap::bothReaders()
{
    QFETCH(QString, kind);
    QFETCH(QString, treat);
    QFETCH(QString, program);
    QFETCH(QString, library);
    const QString text = profiles(profile(QStringLiteral("P"), QStringLiteral("<map type=\"%1\">%2</map>").arg(kind, treat)));
    write(CMeta::DefaultProfilesPath(), text);

    // Stays "-" unless exactly one rule is found in the table of this kind.
    QString seen = QStringLiteral("-");
    try {
        CAccMap::LoadProfileRules(QString(), false);
        const CAccMap::Tables &t = CAccMap::Current();
        if (kind == QLatin1String("app") && t.apps.size() == 1)
            seen = QStringLiteral("p=%1").arg(t.apps.begin()->priority);
        else if (kind == QLatin1String("url") && t.urls.size() == 1)
            seen = QStringLiteral("p=%1").arg(t.urls.begin()->priority);
        else if (kind == QLatin1String("content-type") && t.contentTypes.size() == 1)
            seen = QStringLiteral("p=%1").arg(t.contentTypes.front().priority);
    } catch (const CQzvException &) {
        seen = QStringLiteral("aborts");
    }
    QCOMPARE(seen, program);

    CProfileHelper list;
    // The same text goes to the library in memory. It reports success even when it drops the rule,
    // so a dropped rule shows only as an empty list in a profile that is still counted.
    QCOMPARE(list.loadXmlText(text), S_OK);
    QCOMPARE(list.count(), 1);
    // Both references lead into the list object, which therefore has to live to the end of the
    // test.
    const BvlProfile &p = list.profiles().first();
    const QList<BvlProfileRule> &rules = kind == QLatin1String("app") ? p.appRules
                                         : kind == QLatin1String("url") ? p.urlRules
                                                                        : p.contentTypeRules;
    const QString shown = rules.size() == 1 ? QStringLiteral("p=%1 dis=%2 dscp=%3")
                                                  .arg(rules.first().priority)
                                                  .arg(rules.first().disabled ? 1 : 0)
                                                  .arg(rules.first().dscp)
                                            : QStringLiteral("-");
    QCOMPARE(shown, library);
}

QTEST_GUILESS_MAIN(TestAccMap)
#include "tst_accmap.moc"
