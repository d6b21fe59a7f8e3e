/*
 * Checks how the value under one JSON key becomes an integer, a text or a flag, and when the field
 * must stay as it was. The table-driven tests parse a snippet under the key k, give the field a
 * known starting value, call a reader and compare; a starting value that survives means the reader
 * left the field alone. Integer rows go through a 32-bit and a 64-bit reader, so they carry two
 * expected results. The last two tests stand alone: one shows what a double loses of a large
 * literal, the other reads objects filled from doubles in code.
 */
#include "RecordJson.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <limits>

// The single-key readers behind every record: conversions, field widths and the precision of
// large integers.
class tst_RecordJson : public QObject
{
    Q_OBJECT

private slots:
    void integerConversions_data();
    void integerConversions();
    void numberText_data();
    void numberText();
    void nonZeroFlag_data();
    void nonZeroFlag();
    void precisionOfParsedIntegers();
    void valuesBuiltInCode();
};

namespace {

// No row converts to 424242, so finding it afterwards means the field was not written. It fits in
// an int, which lets one marker serve both widths.
constexpr qint64 kKeep = 424242;  // the field's value before the read
const qint64 kIntMax = std::numeric_limits<int>::max();
const qint64 kIntMin = std::numeric_limits<int>::min();
const qint64 kI64Max = std::numeric_limits<qint64>::max();
const qint64 kI64Min = std::numeric_limits<qint64>::min();

// Going through the parser rather than insert() makes Qt's handling of number literals part of the
// test. Text that does not parse yields an empty object.
QJsonObject objectWith(const QByteArray &valueText)
{
    return QJsonDocument::fromJson("{\"k\":" + valueText + "}").object();
}

using Reader32 = void (*)(const QJsonObject &, QLatin1String, int &);
using Reader64 = void (*)(const QJsonObject &, QLatin1String, qint64 &);

// One conversion in both widths. The type of each pointer's last parameter decides which form of a
// name such as readRounded is taken.
struct IntegerReader
{
    Reader32 narrow;
    Reader64 wide;
};

// The names must match those used in integerConversions_data() exactly. An unmatched name gives
// two null pointers, which the test turns into a failure before any call.
IntegerReader integerReader(const QString &name)
{
    using namespace RecordJson;
    if (name == QLatin1String("rounded"))
        return {&readRounded, &readRounded};
    if (name == QLatin1String("whole"))
        return {&readWhole, &readWhole};
    if (name == QLatin1String("truncated"))
        return {&readTruncated, &readTruncated};
    if (name == QLatin1String("text to integer"))
        return {&readTextInteger, &readTextInteger};
    return {nullptr, nullptr};
}

} // namespace

void tst_RecordJson::integerConversions_data()
{
    QTest::addColumn<QString>("conversion");
    QTest::addColumn<QByteArray>("value");  // JSON text of the value under the key
    QTest::addColumn<qint64>("as32");       // result in a 32-bit field
    QTest::addColumn<qint64>("as64");       // result in a 64-bit field

    // Halves go up, as floor(v + 0.5) does: -2.5 becomes -2.0 and gives -2, while -2.6 becomes
    // -2.1 and gives -3. Numbers outside the field's range stop at its nearest limit, and values
    // that are not numbers leave it alone.
    const QString r = QStringLiteral("rounded");
    QTest::newRow("rounded 2.5 up") << r << QByteArray("2.5") << qint64(3) << qint64(3);
    QTest::newRow("rounded 2.4 down") << r << QByteArray("2.4") << qint64(2) << qint64(2);
    QTest::newRow("rounded -2.5 towards above") << r << QByteArray("-2.5") << qint64(-2) << qint64(-2);
    QTest::newRow("rounded -2.6") << r << QByteArray("-2.6") << qint64(-3) << qint64(-3);
    QTest::newRow("rounded past 32 bits clamps the narrow field")
        << r << QByteArray("3000000000") << kIntMax << qint64(3000000000LL);
    QTest::newRow("rounded 2^53+1 exact") << r << QByteArray("9007199254740993") << kIntMax
                                          << qint64(9007199254740993LL);
    QTest::newRow("rounded int64 max exact") << r << QByteArray("9223372036854775807") << kIntMax << kI64Max;
    QTest::newRow("rounded int64 min exact") << r << QByteArray("-9223372036854775808") << kIntMin << kI64Min;
    QTest::newRow("rounded beyond 64 bits clamps") << r << QByteArray("1e300") << kIntMax << kI64Max;
    QTest::newRow("rounded below 64 bits clamps") << r << QByteArray("-1e300") << kIntMin << kI64Min;
    QTest::newRow("rounded string kept") << r << QByteArray("\"5\"") << kKeep << kKeep;
    QTest::newRow("rounded bool kept") << r << QByteArray("true") << kKeep << kKeep;
    QTest::newRow("rounded null kept") << r << QByteArray("null") << kKeep << kKeep;

    // A number with a fraction, or one too wide for the field, gives 0 instead of being rounded or
    // clamped. 4294967296 is 2^32, so only the 64-bit field gets it; 12.0 counts as whole despite
    // its decimal point.
    const QString w = QStringLiteral("whole");
    QTest::newRow("whole 12") << w << QByteArray("12") << qint64(12) << qint64(12);
    QTest::newRow("whole 12.5 gives 0") << w << QByteArray("12.5") << qint64(0) << qint64(0);
    QTest::newRow("whole 12.0") << w << QByteArray("12.0") << qint64(12) << qint64(12);
    QTest::newRow("whole past 32 bits gives 0 in the narrow field")
        << w << QByteArray("4294967296") << qint64(0) << qint64(4294967296LL);
    QTest::newRow("whole 2^53+1 exact") << w << QByteArray("9007199254740993") << qint64(0)
                                        << qint64(9007199254740993LL);
    QTest::newRow("whole beyond 64 bits gives 0") << w << QByteArray("1e300") << qint64(0) << qint64(0);
    QTest::newRow("whole string kept") << w << QByteArray("\"12\"") << kKeep << kKeep;

    // The fraction is dropped towards zero, so -2.9 gives -2 where rounding down would give -3.
    // Unlike the whole conversion, a number too wide for 32 bits clamps.
    const QString t = QStringLiteral("truncated");
    QTest::newRow("truncated 2.9") << t << QByteArray("2.9") << qint64(2) << qint64(2);
    QTest::newRow("truncated -2.9") << t << QByteArray("-2.9") << qint64(-2) << qint64(-2);
    QTest::newRow("truncated 2^53+1 exact") << t << QByteArray("9007199254740993") << kIntMax
                                            << qint64(9007199254740993LL);
    QTest::newRow("truncated string kept") << t << QByteArray("\"2\"") << kKeep << kKeep;

    // Here the roles are swapped: a JSON string is converted and a JSON number leaves the field
    // alone. Text that is not an integer, or is too wide for the field, gives 0 and is not
    // clamped.
    const QString x = QStringLiteral("text to integer");
    QTest::newRow("text 3") << x << QByteArray("\"3\"") << qint64(3) << qint64(3);
    QTest::newRow("text -7") << x << QByteArray("\"-7\"") << qint64(-7) << qint64(-7);
    QTest::newRow("text x gives 0") << x << QByteArray("\"x\"") << qint64(0) << qint64(0);
    QTest::newRow("text 1.5 gives 0") << x << QByteArray("\"1.5\"") << qint64(0) << qint64(0);
    QTest::newRow("text empty gives 0") << x << QByteArray("\"\"") << qint64(0) << qint64(0);
    QTest::newRow("text 2^53+1 exact, too wide for 32 bits")
        << x << QByteArray("\"9007199254740993\"") << qint64(0) << qint64(9007199254740993LL);
    QTest::newRow("text given as a number kept") << x << QByteArray("3") << kKeep << kKeep;
}

void tst_RecordJson::integerConversions()
{
    QFETCH(QString, conversion);
    QFETCH(QByteArray, value);
    QFETCH(qint64, as32);
    QFETCH(qint64, as64);

    const IntegerReader reader = integerReader(conversion);
    QVERIFY(reader.narrow && reader.wide);
    const QJsonObject obj = objectWith(value);
    // Without the key the readers would leave the field alone, and rows that expect kKeep would
    // pass with nothing tested.
    QVERIFY(obj.contains(QLatin1String("k")));

    int narrow = int(kKeep);
    qint64 wide = kKeep;
    reader.narrow(obj, QLatin1String("k"), narrow);
    reader.wide(obj, QLatin1String("k"), wide);
    // Widened because QCOMPARE wants both sides to have the same type.
    QCOMPARE(qint64(narrow), as32);
    QCOMPARE(wide, as64);

    // A missing key never touches the field.
    narrow = int(kKeep);
    wide = kKeep;
    reader.narrow(obj, QLatin1String("other"), narrow);
    reader.wide(obj, QLatin1String("other"), wide);
    QCOMPARE(qint64(narrow), kKeep);
    QCOMPARE(wide, kKeep);
}

// The two readers differ once the number does not fit an int: 1920.5 keeps its text but gives 0 as
// an int, and so does 2^53+1. 1e3 is written out as 1000 and passes both.
void tst_RecordJson::numberText_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("text");      // readNumberText
    QTest::addColumn<int>("asInt");         // readNumberTextAsInt, from kKeep
    QTest::newRow("1920") << QByteArray("1920") << QStringLiteral("1920") << 1920;
    QTest::newRow("0") << QByteArray("0") << QStringLiteral("0") << 0;
    QTest::newRow("-5") << QByteArray("-5") << QStringLiteral("-5") << -5;
    QTest::newRow("1920.5") << QByteArray("1920.5") << QStringLiteral("1920.5") << 0;
    // 0.1 has no exact binary form; the shortest digits that lead back to the same double are
    // expected, not a long tail.
    QTest::newRow("0.1 shortest") << QByteArray("0.1") << QStringLiteral("0.1") << 0;
    QTest::newRow("1e3 is whole") << QByteArray("1e3") << QStringLiteral("1000") << 1000;
    QTest::newRow("2^53+1 exact") << QByteArray("9007199254740993") << QStringLiteral("9007199254740993") << 0;
    QTest::newRow("string kept") << QByteArray("\"1920\"") << QStringLiteral("before") << int(kKeep);
}

void tst_RecordJson::numberText()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, text);
    QFETCH(int, asInt);
    const QJsonObject obj = objectWith(value);
    QString field = QStringLiteral("before");
    RecordJson::readNumberText(obj, QLatin1String("k"), field);
    QCOMPARE(field, text);
    int port = int(kKeep);
    RecordJson::readNumberTextAsInt(obj, QLatin1String("k"), port);
    QCOMPARE(port, asInt);
}

// Rows that must change the flag start from the opposite value, so a reader that does nothing
// fails. Rows that must keep it start from the opposite of what the value suggests, so a reader
// that converts it fails: JSON false starts from true. The flag follows the value as a whole
// 32-bit number, which is why 0.5 and 2^32 clear it.
void tst_RecordJson::nonZeroFlag_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("after");
    QTest::newRow("1") << QByteArray("1") << false << true;
    QTest::newRow("-3") << QByteArray("-3") << false << true;
    QTest::newRow("0") << QByteArray("0") << true << false;
    QTest::newRow("0.5 is not whole, so 0") << QByteArray("0.5") << true << false;
    QTest::newRow("2^32 does not fit 32 bits, so 0") << QByteArray("4294967296") << true << false;
    QTest::newRow("JSON false kept") << QByteArray("false") << true << true;
    QTest::newRow("JSON true kept") << QByteArray("true") << false << false;
    QTest::newRow("string kept") << QByteArray("\"1\"") << false << false;
}

void tst_RecordJson::nonZeroFlag()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, before);
    QFETCH(bool, after);
    bool flag = before;
    RecordJson::readNonZero(objectWith(value), QLatin1String("k"), flag);
    QCOMPARE(flag, after);
}

void tst_RecordJson::precisionOfParsedIntegers()
{
    // Qt's parser keeps integer literals whole, but toDouble() rounds them to 53 bits.
    const QJsonObject obj = objectWith("9007199254740993");
    // The literal lies halfway between the doubles ending in 992 and 994, and the tie goes to the
    // even significand, 992.
    QCOMPARE(obj.value(QLatin1String("k")).toDouble(), 9007199254740992.0);
    // The value does not fit an int, so toInt() falls back to its default, 0.
    QCOMPARE(obj.value(QLatin1String("k")).toInt(), 0);
    qint64 id = -1;
    RecordJson::readRounded(obj, QLatin1String("k"), id);
    QCOMPARE(id, qint64(9007199254740993LL));
}

void tst_RecordJson::valuesBuiltInCode()
{
    // Objects built in code hold doubles; whole doubles within 2^53 still read exactly.
    QJsonObject obj;
    obj.insert(QStringLiteral("port"), 9909.0);
    obj.insert(QStringLiteral("half"), 2.5);
    // Between 2^52 and 2^53 neighbouring doubles are exactly 1 apart, so this odd number is held
    // without loss.
    obj.insert(QStringLiteral("big"), 4503599627370497.0);  // 2^52 + 1
    int port = 0;
    RecordJson::readNumberTextAsInt(obj, QLatin1String("port"), port);
    QCOMPARE(port, 9909);
    int half = 0;
    RecordJson::readWhole(obj, QLatin1String("half"), half);
    QCOMPARE(half, 0);
    RecordJson::readRounded(obj, QLatin1String("half"), half);
    QCOMPARE(half, 3);
    qint64 big = 0;
    RecordJson::readWhole(obj, QLatin1String("big"), big);
    QCOMPARE(big, qint64(4503599627370497LL));
}

// Gives main() a QCoreApplication, so no display is needed. The moc output is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(tst_RecordJson)
#include "tst_RecordJson.moc"
