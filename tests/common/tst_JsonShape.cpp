// The object check of plug-in jobs agrees with the framework's parser on what is a JSON object,
// and finds a member's value without parsing the rest.

#include "JsonShape.h"

#include <QJsonDocument>
#include <QtTest>

class tst_JsonShape : public QObject
{
    Q_OBJECT

private slots:
    void agreesWithTheParser_data();
    void agreesWithTheParser();
    void memberValues();
    void deepNestingRefused();
};

void tst_JsonShape::agreesWithTheParser_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty object") << QByteArray("{}");
    QTest::newRow("white space around") << QByteArray(" \r\n\t{ } \n");
    QTest::newRow("every kind of value")
        << QByteArray(R"({"a":1,"b":-0.5e+3,"c":"x\"\\\/\b\f\n\r\t\u00e9","d":[true,false,null,[],{}],"e":{"f":[1,[2]]}})");
    QTest::newRow("Chinese text") << QStringLiteral(R"({"name":"渲染","p":"D:\\贴图\\a.jpg"})").toUtf8();
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("array") << QByteArray("[1,2]");
    QTest::newRow("string") << QByteArray("\"a\"");
    QTest::newRow("unclosed") << QByteArray(R"({"a":1)");
    QTest::newRow("trailing comma") << QByteArray(R"({"a":1,})");
    QTest::newRow("trailing garbage") << QByteArray(R"({"a":1}x)");
    QTest::newRow("two objects") << QByteArray("{}{}");
    QTest::newRow("name not a string") << QByteArray("{a:1}");
    QTest::newRow("no colon") << QByteArray(R"({"a" 1})");
    QTest::newRow("leading zero") << QByteArray(R"({"a":01})");
    QTest::newRow("bare dot") << QByteArray(R"({"a":1.})");
    QTest::newRow("bad escape") << QByteArray(R"({"a":"\x"})");
    QTest::newRow("short unicode escape") << QByteArray(R"({"a":"\u12"})");
    QTest::newRow("control character") << QByteArray("{\"a\":\"x\ny\"}");
    QTest::newRow("NUL in a string") << QByteArray("{\"a\":\"x\0y\"}", 11);
    QTest::newRow("invalid UTF-8") << QByteArray("{\"a\":\"\xff\xfe\"}");
    QTest::newRow("cut UTF-8") << QByteArray("{\"a\":\"\xe6\xb8\"}");
    QTest::newRow("overlong UTF-8") << QByteArray("{\"a\":\"\xc0\xaf\"}");
    QTest::newRow("misspelt literal") << QByteArray(R"({"a":tru})");
    QTest::newRow("unclosed string") << QByteArray(R"({"a":"x})");
    // Long strings are passed sixteen bytes at a time: what stops the run at every place of a block.
    const QByteArray run(37, 'p');
    for (int at : {0, 15, 16, 17, 31, 36}) {
        const QByteArray head = run.left(at), tail = run.mid(at);
        QTest::addRow("quote at %d of a long string", at) << QByteArray("{\"" + head + "\":\"" + tail + "\"}");
        QTest::addRow("escape at %d", at) << QByteArray("{\"a\":\"" + head + "\\\"" + tail + "\"}");
        QTest::addRow("Chinese at %d", at) << QByteArray("{\"a\":\"" + head + QStringLiteral("渲").toUtf8() + tail + "\"}");
        QTest::addRow("bad UTF-8 at %d", at) << QByteArray("{\"a\":\"" + head + "\xe6\x41" + tail + "\"}");
        QTest::addRow("cut after %d", at) << QByteArray("{\"a\":\"" + head);
    }
}

void tst_JsonShape::agreesWithTheParser()
{
    QFETCH(QByteArray, bytes);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    QCOMPARE(JsonShape::scanObject(bytes), error.error == QJsonParseError::NoError && doc.isObject());
}

void tst_JsonShape::memberValues()
{
    const QByteArray job = R"({"name":"a","commitpath":{"renderfiles":"C\\temp\\a.max"},"n":[1,2] , "commit\u0070ath":7})";
    QVector<JsonShape::Member> members;
    QVERIFY(JsonShape::scanObject(job, &members));
    QCOMPARE(members.size(), 4);
    QCOMPARE(members.at(1).rawName, QByteArray("commitpath"));
    QCOMPARE(job.mid(members.at(2).valueStart, members.at(2).valueLength), QByteArray("[1,2]"));
    // The last of two names that decode alike, as the parser keeps it.
    QCOMPARE(JsonShape::memberValue(job, QStringLiteral("commitpath")), QByteArray("7"));
    QCOMPARE(JsonShape::memberValue(R"({"commitpath":{"x":[]}})", QStringLiteral("commitpath")), QByteArray(R"({"x":[]})"));
    QVERIFY(JsonShape::memberValue(R"({"other":1})", QStringLiteral("commitpath")).isEmpty());
    QVERIFY(JsonShape::memberValue(R"({"commitpath":1)", QStringLiteral("commitpath")).isEmpty());
    // Several names from the one scan.
    QCOMPARE(JsonShape::memberValue(job, members, QStringLiteral("commitpath")), QByteArray("7"));
    QCOMPARE(JsonShape::memberValue(job, members, QStringLiteral("name")), QByteArray(R"("a")"));
    QVERIFY(JsonShape::memberValue(job, members, QStringLiteral("renderfiles")).isEmpty());   // nested, not listed
}

void tst_JsonShape::deepNestingRefused()
{
    const QByteArray deep = "{\"a\":" + QByteArray(5000, '[') + QByteArray(5000, ']') + '}';
    QVERIFY(!JsonShape::scanObject(deep));
    const QByteArray fine = "{\"a\":" + QByteArray(100, '[') + QByteArray(100, ']') + '}';
    QVERIFY(JsonShape::scanObject(fine));
}

QTEST_GUILESS_MAIN(tst_JsonShape)
#include "tst_JsonShape.moc"
