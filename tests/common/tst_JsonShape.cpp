// The object check of plug-in jobs agrees with the framework's parser on what is a JSON object,
// and finds a member's value without parsing the rest; the same check over bytes that come in
// pieces gives the verdict and the members of the whole, wherever the pieces are cut.

#include "JsonShape.h"
#include "JsonShapeScan.h"

#include <QJsonDocument>
#include <QtTest>

class tst_JsonShape : public QObject
{
    Q_OBJECT

private slots:
    void agreesWithTheParser_data();
    void agreesWithTheParser();
    void memberValues();
    void arraysAgreeWithTheParser_data();
    void arraysAgreeWithTheParser();
    void arrayElements();
    void deepNestingRefused();
    void piecesAgreeWithTheWhole_data();
    void piecesAgreeWithTheWhole();
    void piecesOfALargeJob();
};

namespace {

// The bodies both checks are held to: what the framework's parser takes and what it refuses.
void addShapeRows()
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

bool sameMembers(const QVector<JsonShape::Member> &a, const QVector<JsonShape::Member> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i).rawName != b.at(i).rawName || a.at(i).valueStart != b.at(i).valueStart
            || a.at(i).valueLength != b.at(i).valueLength)
            return false;
    }
    return true;
}

// The pieces as the scan gets them: bytes [0, cuts[0]), [cuts[0], cuts[1]), ..., [last, size).
bool scanInPieces(const QByteArray &bytes, const QVector<int> &cuts, QVector<JsonShape::Member> *members)
{
    JsonShape::ObjectScan scan;
    int from = 0;
    for (int cut : cuts) {
        scan.feed(bytes.constData() + from, cut - from);
        from = cut;
    }
    scan.feed(bytes.constData() + from, bytes.size() - from);
    *members = scan.members();
    return scan.finish();
}

} // namespace

void tst_JsonShape::agreesWithTheParser_data()
{
    addShapeRows();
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

void tst_JsonShape::arraysAgreeWithTheParser_data()
{
    addShapeRows();
}

// Each row as the elements of an array, and on its own where an array is asked for.
void tst_JsonShape::arraysAgreeWithTheParser()
{
    QFETCH(QByteArray, bytes);
    for (const QByteArray &array : {QByteArray("[" + bytes + "," + bytes + "]"), QByteArray(" [ 1 ,\n" + bytes + "] "), bytes}) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(array, &error);
        QCOMPARE(JsonShape::scanArray(array), error.error == QJsonParseError::NoError && doc.isArray());
    }
}

void tst_JsonShape::arrayElements()
{
    const QByteArray list = R"( [1, {"a":[2,"]"]} ,"x\"y" ,[] ,null] )";
    QVector<JsonShape::Member> elements;
    QVERIFY(JsonShape::scanArray(list, &elements));
    QList<QByteArray> parts;
    for (const JsonShape::Member &e : elements) {
        QVERIFY(e.rawName.isEmpty());
        parts << list.mid(e.valueStart, e.valueLength);
    }
    QCOMPARE(parts, QList<QByteArray>({"1", R"({"a":[2,"]"]})", R"("x\"y")", "[]", "null"}));
    QVERIFY(JsonShape::scanArray("[]", &elements));
    QVERIFY(elements.isEmpty());
    QVERIFY(!JsonShape::scanArray(R"({"a":1})", &elements));
    QVERIFY(!JsonShape::scanArray("[1,]", &elements));
}

void tst_JsonShape::deepNestingRefused()
{
    const QByteArray deep = "{\"a\":" + QByteArray(5000, '[') + QByteArray(5000, ']') + '}';
    QVERIFY(!JsonShape::scanObject(deep));
    const QByteArray fine = "{\"a\":" + QByteArray(100, '[') + QByteArray(100, ']') + '}';
    QVERIFY(JsonShape::scanObject(fine));
}

void tst_JsonShape::piecesAgreeWithTheWhole_data()
{
    addShapeRows();
    // Every place a piece can end: in a name, between a name and its colon, in every part of a
    // number and a literal, in an escape and its four digits, in a character of 2, 3 and 4 bytes,
    // in nested containers, in white space, after the object.
    QTest::newRow("numbers of every form") << QByteArray(R"({"a":-0,"b":12.5e-3,"c":7E+2,"d":3.,"e":[0,-12,1e9]})");
    QTest::newRow("bad exponent") << QByteArray(R"({"a":1e})");
    QTest::newRow("exponent sign, no digit") << QByteArray(R"({"a":1e+})");
    QTest::newRow("minus alone") << QByteArray(R"({"a":-})");
    QTest::newRow("plus sign") << QByteArray(R"({"a":+1})");
    QTest::newRow("two points") << QByteArray(R"({"a":1.2.3})");
    QTest::newRow("literals") << QByteArray(R"({"t":true,"f":false,"n":null,"l":[true,false,null]})");
    QTest::newRow("literal run on") << QByteArray(R"({"a":truex})");
    QTest::newRow("nulL") << QByteArray(R"({"a":nulL})");
    QTest::newRow("unicode escapes") << QByteArray(R"({"\u0041b":"\uD83D\uDE00\u00e9x","c":"\uABCD"})");
    QTest::newRow("bad hex digit") << QByteArray(R"({"a":"\u12G4"})");
    QTest::newRow("three hex digits") << QByteArray(R"({"a":"\u123"})");
    QTest::newRow("escaped quote in a name") << QByteArray(R"({"a\"b":1,"c\\":2})");
    QTest::newRow("escape before a lead byte") << QByteArray("{\"a\":\"\\\xe6\xb8\xb2\"}");
    QTest::newRow("characters of 2, 3 and 4 bytes") << QByteArray("{\"\xc3\xa9\":\"\xe6\xb8\xb2\xf0\x9f\x98\x80\"}");
    QTest::newRow("surrogate in UTF-8") << QByteArray("{\"a\":\"\xed\xa0\x80\"}");
    QTest::newRow("beyond U+10FFFF") << QByteArray("{\"a\":\"\xf4\x90\x80\x80\"}");
    QTest::newRow("overlong of 3 bytes") << QByteArray("{\"a\":\"\xe0\x80\xaf\"}");
    // The least and the greatest code of each length, and the first ones beyond.
    QTest::newRow("UTF-8 at its bounds")
        << QByteArray("{\"a\":\"\xc2\x80\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf\"}");
    QTest::newRow("overlong U+07FF") << QByteArray("{\"a\":\"\xe0\x9f\xbf\"}");
    QTest::newRow("overlong U+FFFF") << QByteArray("{\"a\":\"\xf0\x8f\xbf\xbf\"}");
    QTest::newRow("last surrogate") << QByteArray("{\"a\":\"\xed\xbf\xbf\"}");
    QTest::newRow("lead byte C1") << QByteArray("{\"a\":\"\xc1\xbf\"}");
    QTest::newRow("lead byte F5") << QByteArray("{\"a\":\"\xf5\x80\x80\x80\"}");
    QTest::newRow("byte 0x80 outside a string") << QByteArray("{\"a\":1\x80}");
    QTest::newRow("nested members") << QByteArray(R"( { "x" : { "y" : [ 1 , { "z" : "w" } ] } , "v" : [ ] , "u" : { } } )");
    QTest::newRow("nested first, then a top member") << QByteArray(R"({"a":{"b":{"c":1}},"d":"e"})");
    QTest::newRow("empty name") << QByteArray(R"({"":1})");
    QTest::newRow("colon twice") << QByteArray(R"({"a"::1})");
    QTest::newRow("comma first") << QByteArray(R"({,"a":1})");
    QTest::newRow("array comma first") << QByteArray(R"({"a":[,1]})");
    QTest::newRow("array trailing comma") << QByteArray(R"({"a":[1,]})");
    QTest::newRow("close of the other kind") << QByteArray(R"({"a":[1}})");
    QTest::newRow("object closed by a bracket") << QByteArray(R"({"a":1])");
    QTest::newRow("value missing") << QByteArray(R"({"a":})");
    QTest::newRow("space after the object") << QByteArray("{\"a\":1}\r\n\t ");
    QTest::newRow("only space") << QByteArray(" \n ");
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf{}");
    QTest::newRow("a job as the plug-in writes it")
        << QStringLiteral(R"({"name":"场景01","commitpath":{"renderfiles":"C\\temp\\a_1\\a.max","externalfiles":["D:\\贴图\\a.jpg"]},)"
                          R"("frames":"1-100","scene":[{"node":"Box0","verts":0},{"node":"Box1","verts":8}]})")
               .toUtf8();
    QTest::newRow("nesting at the bound") << QByteArray("{\"a\":" + QByteArray(1024, '[') + QByteArray(1024, ']') + '}');
    QTest::newRow("nesting one beyond") << QByteArray("{\"a\":" + QByteArray(1025, '[') + QByteArray(1025, ']') + '}');
    QTest::newRow("objects nested beyond")
        << QByteArray("{\"a\":" + QByteArray("{\"b\":").repeated(1025) + "1" + QByteArray(1025, '}') + '}');
}

// Cut once at every place, and into single bytes: the verdict and the members of the whole.
void tst_JsonShape::piecesAgreeWithTheWhole()
{
    QFETCH(QByteArray, bytes);
    QVector<JsonShape::Member> whole;
    const bool verdict = JsonShape::scanObject(bytes, &whole);
    const auto agrees = [&](const QVector<int> &cuts) {
        QVector<JsonShape::Member> members;
        const bool pieces = scanInPieces(bytes, cuts, &members);
        return pieces == verdict && (!verdict || sameMembers(members, whole));
    };
    QVERIFY(agrees({}));
    for (int at = 0; at <= bytes.size(); ++at)
        QVERIFY2(agrees({at}), qPrintable(QStringLiteral("cut at %1").arg(at)));
    QVector<int> every;
    for (int at = 1; at < bytes.size(); ++at)
        every << at;
    QVERIFY2(agrees(every), "single bytes");
    // Two cuts at every pair of places, for the short ones.
    if (bytes.size() <= 80) {
        for (int a = 0; a <= bytes.size(); ++a) {
            for (int b = a; b <= bytes.size(); ++b)
                QVERIFY2(agrees({a, b}), qPrintable(QStringLiteral("cuts at %1 and %2").arg(a).arg(b)));
        }
    }
}

// A job of megabytes as the port reads it (pieces of several sizes up to a mebibyte), with
// members before and after its long parts, and one broken in its last bytes.
void tst_JsonShape::piecesOfALargeJob()
{
    QByteArray job = R"({"name":"bench","commitpath":{"renderfiles":"C\\temp\\b_1\\b.max","externalfiles":[]},"scene":[)";
    job.reserve(6 * 1024 * 1024);   // appended to in place: no copy per item
    for (int i = 0; job.size() < 3 * 1024 * 1024; ++i)
        job += (i ? "," : "") + QByteArray(R"({"node":"Box)") + QByteArray::number(i) + R"(","verts":)" + QByteArray::number(i * 8)
               + R"(,"note":")" + QStringLiteral("渲染").toUtf8().repeated(i % 7) + "\"}";
    job += R"(],"long":")" + QByteArray(2 * 1024 * 1024, 'p') + R"(","last":-1.5e3})";
    QVector<JsonShape::Member> whole;
    QVERIFY(JsonShape::scanObject(job, &whole));
    QCOMPARE(whole.size(), 5);
    for (const int piece : {1000, 4096, 65536, 65537, 1 << 20}) {
        JsonShape::ObjectScan scan;
        for (int at = 0; at < job.size(); at += piece)
            QVERIFY(scan.feed(job.constData() + at, qMin(piece, job.size() - at)));
        QVERIFY(scan.finish());
        QVERIFY(sameMembers(scan.members(), whole));
        QCOMPARE(scan.bytesFed(), qint64(job.size()));
        QCOMPARE(JsonShape::memberValue(job, scan.members(), QStringLiteral("commitpath")),
                 QByteArray(R"({"renderfiles":"C\\temp\\b_1\\b.max","externalfiles":[]})"));
    }
    // Refused at its end, as the whole is; once refused the rest need not be fed.
    QByteArray broken = job;
    broken[broken.size() - 3] = 'x';
    QVERIFY(!JsonShape::scanObject(broken));
    JsonShape::ObjectScan scan;
    bool going = true;
    for (int at = 0; at < broken.size(); at += 65536)
        going = scan.feed(broken.constData() + at, qMin(65536, broken.size() - at));
    QVERIFY(!going);
    QVERIFY(!scan.finish());
    JsonShape::ObjectScan early;
    QVERIFY(!early.feed("[1,", 3));
    QVERIFY(!early.feed("2]", 2));
    QVERIFY(!early.finish());
}

QTEST_GUILESS_MAIN(tst_JsonShape)
#include "tst_JsonShape.moc"
