// The one reply reader: header fields from the big-endian frame, the body after 36 bytes, the
// JSON object when the body is one; the typed getters keep every digit of a 64-bit id.

#include "ReplyReader.h"

#include <QDataStream>
#include <QtTest>

#include <limits>

namespace {

// A reply frame as the farm writes it (QDataStream is big-endian).
QByteArray frame(qint32 sn, qint32 module, qint32 cmd, qint64 value, qint32 state, const QByteArray &body)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    // Writes the four bytes bare. Streaming the text with << would add a length in front and a
    // terminating zero, which would shift every later field.
    s.writeRawData("RPLY", 4);
    // The length field counts the header as well as the body. The qint32 types fix the layout:
    // eight fields, of which seven take 4 bytes and the value takes 8, make 36 bytes.
    s << qint32(RecvPackageHead_c::kSize + body.size()) << sn << qint32(1) << module << cmd << value << state;
    // The body is appended to the array itself because streaming a QByteArray would put its length
    // in front. This has to come after the last write to the stream.
    out.append(body);
    return out;
}

} // namespace

class TestReplyReader : public QObject
{
    Q_OBJECT

private slots:
    void handWrittenHeader();
    void bodies_data();
    void bodies();
    void shortFrames_data();
    void shortFrames();
    void int64Of_data();
    void int64Of();
    void stringOf_data();
    void stringOf();
};

// The header is spelled out byte by byte, so an error made alike in frame() and readReply() cannot
// hide here. The length field 0x2b is 43: 36 bytes of header and 7 of body.
void TestReplyReader::handWrittenHeader()
{
    // sn 7, type 1, module 1, command 0, value 1700000000000 (0x18BCFE56800), state 0, body {"a":1}
    const QByteArray bytes = QByteArray::fromHex("52504c59" "0000002b" "00000007" "00000001" "00000001" "00000000"
                                                 "0000018bcfe56800" "00000000")
                             + QByteArray("{\"a\":1}");
    const Reply_c reply = readReply(bytes);
    QVERIFY(reply.ok);
    QCOMPARE(reply.sn(), 7);
    QCOMPARE(reply.module(), 1);
    QCOMPARE(reply.cmd(), 0);
    QCOMPARE(reply.state(), 0);
    QCOMPARE(reply.head.i64Value, Q_INT64_C(1700000000000));
    QCOMPARE(reply.body, QByteArray("{\"a\":1}"));
    QVERIFY(reply.json.isObject);
    QCOMPARE(reply.json.object.value(QStringLiteral("a")).toInt(), 1);
    // Ties frame() to the handwritten bytes, so the other tests can build their replies with it.
    QCOMPARE(bytes, frame(7, 1, 0, Q_INT64_C(1700000000000), 0, "{\"a\":1}"));
}

// A body is an object, an array or neither, and the container that does not apply must stay empty.
// That is why keys or elements is 0 wherever its flag is false.
void TestReplyReader::bodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("isJson");
    QTest::addColumn<bool>("isObject");
    QTest::addColumn<int>("keys");
    QTest::addColumn<bool>("isArray");
    QTest::addColumn<int>("elements");
    QTest::newRow("object") << QByteArray("{\"status\":\"00\",\"id\":5}") << true << true << 2 << false << 0;
    QTest::newRow("empty object") << QByteArray("{}") << true << true << 0 << false << 0;
    QTest::newRow("array") << QByteArray("[1,2]") << true << false << 0 << true << 2;
    QTest::newRow("array of objects") << QByteArray("[{\"a\":1},{\"a\":2},{}]") << true << false << 0 << true << 3;
    QTest::newRow("empty array") << QByteArray("[]") << true << false << 0 << true << 0;
    // The first element is complete, but the array is never closed: nothing of it may be kept, so
    // elements is 0 and not 1.
    QTest::newRow("truncated array") << QByteArray("[{\"a\":1},") << false << false << 0 << false << 0;
    QTest::newRow("empty body") << QByteArray() << false << false << 0 << false << 0;
    QTest::newRow("truncated") << QByteArray("{\"status\":\"0") << false << false << 0 << false << 0;
    QTest::newRow("not json") << QByteArray("ok") << false << false << 0 << false << 0;
    QTest::newRow("utf-8 text") << QByteArray("{\"detail\":\"\xe5\x8f\x96\xe6\xb6\x88\"}") << true << true << 1 << false << 0;
}

void TestReplyReader::bodies()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, isJson);
    QFETCH(bool, isObject);
    QFETCH(int, keys);
    QFETCH(bool, isArray);
    QFETCH(int, elements);
    const Reply_c reply = readReply(frame(3, 247, 1, 0, 2, body));
    // A reply is ok once its header can be read. The body may be empty or broken, and the non-zero
    // state 2 does not stop it from being parsed.
    QVERIFY(reply.ok);
    QCOMPARE(reply.module(), 247);
    QCOMPARE(reply.state(), 2);
    QCOMPARE(reply.body, body);
    QCOMPARE(reply.json.isJson, isJson);
    QCOMPARE(reply.json.isObject, isObject);
    QCOMPARE(reply.json.object.size(), keys);
    QCOMPARE(reply.json.isArray, isArray);
    QCOMPARE(reply.json.array.size(), elements);
    // Parsing the body on its own must give the same result as reading it within a whole frame, so
    // callers may use either way.
    const ReplyBody_c alone = readReplyBody(body);
    QCOMPARE(alone.isJson, isJson);
    QCOMPARE(alone.object, reply.json.object);
    QCOMPARE(alone.isArray, isArray);
    QCOMPARE(alone.array, reply.json.array);
}

void TestReplyReader::shortFrames_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("nothing") << 0;
    QTest::newRow("magic only") << 4;
    // One byte less than a header, so only the last byte of the state field is cut off. Even then
    // no field may be reported.
    QTest::newRow("one byte short") << RecvPackageHead_c::kSize - 1;
}

void TestReplyReader::shortFrames()
{
    QFETCH(int, size);
    // The frame is built with number 9 and command 2, so the zeros expected below cannot come from
    // its bytes: a reader that filled in fields before noticing the short size would fail.
    const Reply_c reply = readReply(frame(9, 1, 2, 0, 0, QByteArray()).left(size));
    QVERIFY(!reply.ok);
    QCOMPARE(reply.cmd(), 0);
    QCOMPARE(reply.sn(), 0);
    QVERIFY(reply.body.isEmpty());
    QVERIFY(!reply.json.isObject);
}

// Only a whole number in the 64-bit range is an id, a size or a position: any other number is none
// (the fallback), never one rounded, cut or clamped out of it.
void TestReplyReader::int64Of_data()
{
    // When taken is false, expected is -5, the fallback the test passes in. No accepted row has
    // that value, so the two outcomes cannot be confused.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("small") << QByteArray("{\"id\":77}") << true << qint64(77);
    QTest::newRow("above 2^53") << QByteArray("{\"id\":9007199254740993}") << true << Q_INT64_C(9007199254740993);
    QTest::newRow("largest") << QByteArray("{\"id\":9223372036854775807}") << true << Q_INT64_C(9223372036854775807);
    // Taken from numeric_limits because C++ has no negative literals: the minus would be applied
    // to 9223372036854775808, which does not fit in qint64.
    QTest::newRow("least") << QByteArray("{\"id\":-9223372036854775808}") << true << std::numeric_limits<qint64>::min();
    QTest::newRow("negative") << QByteArray("{\"id\":-1}") << true << qint64(-1);
    // What counts is the value, not the way it is written: 5.0 and 1e3 are whole numbers and are
    // accepted as 5 and 1000.
    QTest::newRow("whole, written with a fraction") << QByteArray("{\"id\":5.0}") << true << qint64(5);
    QTest::newRow("whole, written with an exponent") << QByteArray("{\"id\":1e3}") << true << qint64(1000);
    QTest::newRow("fraction") << QByteArray("{\"id\":2.75}") << false << qint64(-5);
    QTest::newRow("negative fraction") << QByteArray("{\"id\":-2.75}") << false << qint64(-5);
    QTest::newRow("a half") << QByteArray("{\"id\":1.5}") << false << qint64(-5);
    // The largest qint64 rounds up to exactly 2^63 as a double, so a range check made in doubles
    // with "less than or equal" would let this value in.
    QTest::newRow("2^63, one past the range") << QByteArray("{\"id\":9223372036854775808}") << false << qint64(-5);
    QTest::newRow("above the 64-bit range") << QByteArray("{\"id\":18446744073709551616}") << false << qint64(-5);
    QTest::newRow("far above the 64-bit range") << QByteArray("{\"id\":1e300}") << false << qint64(-5);
    QTest::newRow("below the 64-bit range") << QByteArray("{\"id\":-1e300}") << false << qint64(-5);
    QTest::newRow("string") << QByteArray("{\"id\":\"77\"}") << false << qint64(-5);
    QTest::newRow("missing") << QByteArray("{\"other\":1}") << false << qint64(-5);
    QTest::newRow("null") << QByteArray("{\"id\":null}") << false << qint64(-5);
}

void TestReplyReader::int64Of()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, taken);
    QFETCH(qint64, expected);
    const QJsonObject object = readReplyBody(body).object;
    QCOMPARE(replyfield::int64Of(object, "id", -5), expected);
    // Starts at the fallback value, so the last comparison also shows that readInt64 leaves its
    // output untouched when it returns false.
    qint64 value = -5;
    QCOMPARE(replyfield::readInt64(object, "id", value), taken);
    QCOMPARE(value, expected);
}

// A missing field and one of another type both read as an empty string; the number 1 does not
// become "1". Null and empty strings compare equal in Qt, so these rows do not tell them apart.
void TestReplyReader::stringOf_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text") << QByteArray("{\"orderId\":\"DD1\"}") << QStringLiteral("DD1");
    QTest::newRow("number") << QByteArray("{\"orderId\":1}") << QString();
    QTest::newRow("missing") << QByteArray("{}") << QString();
    QTest::newRow("empty") << QByteArray("{\"orderId\":\"\"}") << QString();
}

void TestReplyReader::stringOf()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QCOMPARE(replyfield::stringOf(readReplyBody(body).object, "orderId"), expected);
}

QTEST_MAIN(TestReplyReader)
#include "tst_ReplyReader.moc"
