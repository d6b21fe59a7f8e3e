// Every message of the English translation source has a finished English text: not empty, not
// unfinished or vanished, no Chinese left, and the same %1..%9 places as its source.

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// One message element as read. An empty type means the translation has no type attribute, which is
// how a finished one is marked.
struct Message
{
    QString context;
    QString source;
    QString translation;
    QString type;
};

// Walks the XML token by token and gathers text into the field that into points at. On a parse
// fault the messages closed before it are still returned and error is set; on success error is
// left untouched, so callers pass in an empty string and must check it.
QList<Message> readTs(const QString &path, QString *error)
{
    QList<Message> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return out;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Message m;
    // Null outside source and translation, so the white space between elements and the text of
    // other elements are dropped. It points into m, which is overwritten in place for each
    // message.
    QString *into = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringRef name = xml.name();
            // readElementText() also consumes the end tag, so the context name never reaches the
            // character branch below.
            if (name == QLatin1String("name"))
                context = xml.readElementText();
            else if (name == QLatin1String("message"))
                m = Message{context, {}, {}, {}};
            else if (name == QLatin1String("source"))
                into = &m.source;
            else if (name == QLatin1String("translation")) {
                into = &m.translation;
                m.type = xml.attributes().value(QLatin1String("type")).toString();
            } else if (name == QLatin1String("byte") && into) {
                // lupdate writes control characters as <byte value="xd"/>.
                const QString v = xml.attributes().value(QLatin1String("value")).toString();
                *into += QChar(v.startsWith(QLatin1Char('x')) ? v.mid(1).toUShort(nullptr, 16) : v.toUShort());
            }
        } else if (xml.isCharacters() && into) {
            *into += xml.text();
        } else if (xml.isEndElement()) {
            // A message is added only at its end tag, so one cut off by a parse fault is not
            // returned half filled.
            const QStringRef name = xml.name();
            if (name == QLatin1String("source") || name == QLatin1String("translation"))
                into = nullptr;
            else if (name == QLatin1String("message"))
                out << m;
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return out;
}

bool hasCjk(const QString &text)
{
    // The range FF00 to FFEF catches full-width punctuation too: "Projects＞" fails on its last
    // character, though its letters are plain Latin.
    static const QRegularExpression cjk(QStringLiteral("[\\x{2E80}-\\x{9FFF}\\x{AC00}-\\x{D7AF}\\x{F900}-\\x{FAFF}"
                                                       "\\x{FE30}-\\x{FE4F}\\x{FF00}-\\x{FFEF}]"));
    return cjk.match(text).hasMatch();
}

// Sorted, with repeats kept, so a translation may reorder its places but not drop or double one:
// "%1 of %2" and "%2: %1" both give %1, %2, while "%1 %1" gives %1 twice. Only one digit is
// matched, so "%10" counts as %1.
QStringList places(const QString &text)
{
    static const QRegularExpression place(QStringLiteral("%[1-9]"));
    QStringList out;
    for (auto it = place.globalMatch(text); it.hasNext();)
        out << it.next().captured();
    out.sort();
    return out;
}

} // namespace

class tst_Translations : public QObject
{
    Q_OBJECT

private slots:
    void checksItsOwnRules_data();
    void checksItsOwnRules();
    void everyMessageIsEnglish_data();
    void everyMessageIsEnglish();
    void noMessageTwice();
};

// The rules of everyMessageIsEnglish on a small file with one fault of each kind.
void tst_Translations::checksItsOwnRules_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("good");
    QTest::newRow("finished") << "<source>上传中</source><translation>Uploading</translation>" << true;
    // An XML parser turns a literal carriage return into a line feed, so it is written as a byte
    // element; readTs() takes "xd" as hexadecimal 13 and the source becomes a, CR, LF, %1.
    QTest::newRow("line break") << "<source>a<byte value=\"xd\"/>\n%1</source><translation>b<byte value=\"xd\"/>\n%1</translation>" << true;
    QTest::newRow("unfinished") << "<source>上传中</source><translation type=\"unfinished\">Uploading</translation>" << false;
    QTest::newRow("vanished") << "<source>上传中</source><translation type=\"vanished\">Uploading</translation>" << false;
    QTest::newRow("empty") << "<source>上传中</source><translation></translation>" << false;
    QTest::newRow("still Chinese") << "<source>上传中</source><translation>上传中</translation>" << false;
    QTest::newRow("full-width sign") << "<source>项目列表＞</source><translation>Projects＞</translation>" << false;
    // The source gives the list %1 and the translation an empty list, so the comparison fails; the
    // next row is the reverse.
    QTest::newRow("place lost") << "<source>共%1条</source><translation>records</translation>" << false;
    QTest::newRow("place added") << "<source>共</source><translation>%1 records</translation>" << false;
}

void tst_Translations::checksItsOwnRules()
{
    QFETCH(QString, message);
    QFETCH(bool, good);
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("t.ts")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("<?xml version='1.0' encoding='utf-8'?><TS version=\"2.1\"><context><name>C</name><message>")
                .append(message)
                .append(QStringLiteral("</message></context></TS>"))
                .toUtf8());
    // Closing flushes the text to disk before readTs() opens the file by name.
    f.close();
    QString error;
    const QList<Message> messages = readTs(f.fileName(), &error);
    QCOMPARE(error, QString());
    // Ends the test on any other count, so first() below is not called on an empty list.
    QCOMPARE(messages.size(), 1);
    const Message &m = messages.first();
    // The same four conditions as in everyMessageIsEnglish(), written out again; a rule changed
    // there has to be changed here too, or these rows no longer vouch for it.
    const bool ok = m.type.isEmpty() && !m.translation.isEmpty() && !hasCjk(m.translation)
                    && places(m.source) == places(m.translation);
    QCOMPARE(ok, good);
    if (qstrcmp(QTest::currentDataTag(), "line break") == 0)
        QCOMPARE(m.source, QStringLiteral("a\r\n%1"));
}

void tst_Translations::everyMessageIsEnglish_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("translation");
    QTest::addColumn<QString>("type");
    QString error;
    const QList<Message> messages = readTs(QStringLiteral(KORVANE_TS), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Guards against a wrong or nearly empty file, which would yield few rows and pass with little
    // checked.
    QVERIFY(messages.size() > 400);
    for (const Message &m : messages) {
        const QString tag = m.context + QLatin1Char('/') + m.source;
        QTest::newRow(qPrintable(tag)) << m.source << m.translation << m.type;
    }
}

void tst_Translations::everyMessageIsEnglish()
{
    QFETCH(QString, source);
    QFETCH(QString, translation);
    QFETCH(QString, type);
    QVERIFY2(type.isEmpty(), qPrintable(QStringLiteral("type=\"%1\"").arg(type)));
    QVERIFY(!translation.isEmpty());
    QVERIFY2(!hasCjk(translation), qPrintable(translation));
    QCOMPARE(places(translation), places(source));
}

// The same source may occur in different contexts, but only once within one. The key leaves out
// everything else, so two entries differing only in their translation count as a repeat. A key
// found three times is listed twice.
void tst_Translations::noMessageTwice()
{
    QString error;
    QSet<QString> seen;
    QStringList twice;
    for (const Message &m : readTs(QStringLiteral(KORVANE_TS), &error)) {
        const QString key = m.context + QLatin1Char('/') + m.source;
        if (seen.contains(key))
            twice << key;
        seen.insert(key);
    }
    // Checked before the list, so an unreadable file is reported as such and not passed as having
    // no repeats.
    QCOMPARE(error, QString());
    QCOMPARE(twice, QStringList());
}

QTEST_MAIN(tst_Translations)
#include "tst_Translations.moc"
