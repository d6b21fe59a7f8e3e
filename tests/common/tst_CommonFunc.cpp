// Size texts, byte order, registry reads, folder creation and file sizes.

#include "CommonFunc.h"
#include "QtRegistry.h"
#include "TempEnv.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_CommonFunc : public QObject
{
    Q_OBJECT
private slots:
    void sizeTexts_data();
    void sizeTexts();
    void byteOrder_data();
    void byteOrder();
    void readReg_data();
    void readReg();
    void thirdPartEdition_data();
    void thirdPartEdition();
    void createPath();
    void fileSize();
    void processLookupIsExact();
};

void tst_CommonFunc::sizeTexts_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("oneDecimal");
    QTest::addColumn<QString>("twoDecimals");

    const qint64 KB = 1024, MB = KB * 1024, GB = MB * 1024, TB = GB * 1024;
    QTest::newRow("zero") << qint64(0) << "0Byte" << "0B";
    QTest::newRow("negative") << qint64(-5) << "-5Byte" << "-5B";
    QTest::newRow("below a KB") << qint64(1023) << "1023Byte" << "1023B";
    QTest::newRow("one KB") << KB << "1KB" << "1K";
    // 1536 / 1024 = 1.5. The two-decimal form pads this to 1.50, yet whole numbers lose their
    // decimals altogether, as in "1K" above.
    QTest::newRow("KB and a half") << qint64(1536) << "1.5KB" << "1.50K";
    // 1048575 / 1024 is about 1023.999, which rounds to 1024. The unit follows from the raw size,
    // still below one MB, and is not chosen again after rounding.
    QTest::newRow("rounds to 1024KB, not 1MB") << MB - 1 << "1024KB" << "1024K";
    QTest::newRow("one MB") << MB << "1MB" << "1M";
    QTest::newRow("MB and a half") << MB + MB / 2 << "1.5MB" << "1.50M";
    // 1258291 / 1048576 is about 1.1999998; cutting off digits would give 1.1 and 1.19 instead.
    QTest::newRow("rounded, not cut") << qint64(1258291) << "1.2MB" << "1.20M";
    // MB / 20 is an integer division, 52428, so the size is 1205860 bytes or about 1.149998 MB:
    // 1.1 with one decimal, 1.15 with two.
    QTest::newRow("two decimals kept") << MB + MB / 20 * 3 << "1.1MB" << "1.15M";
    QTest::newRow("one GB") << GB << "1GB" << "1G";
    QTest::newRow("1 TB is still GB") << TB << "1024GB" << "1024G";
    // GB stays the unit up to 8 TB, so 5 * 1024 = 5120 is printed; a reader of these texts has to
    // expect four-digit GB values.
    QTest::newRow("5 TB is still GB") << 5 * TB << "5120GB" << "5120G";
    QTest::newRow("TB starts at 8 TB") << 8 * TB << "8TB" << "8T";
    // 512 MB is about 0.0005 TB and shows at neither precision, so the text is the same as for
    // exactly 8 TB.
    QTest::newRow("shift truncates first") << 8 * TB + MB * 512 << "8TB" << "8T";
}

void tst_CommonFunc::sizeTexts()
{
    QFETCH(qint64, size);
    QFETCH(QString, oneDecimal);
    QFETCH(QString, twoDecimals);
    QCOMPARE(CommonFunc::sizeToString(size), oneDecimal);
    QCOMPARE(CommonFunc::formatSizeTwoDecimals(size), twoDecimals);
}

void tst_CommonFunc::byteOrder_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QByteArray>("bytes32");
    QTest::addColumn<QByteArray>("bytes64");

    QTest::newRow("1") << qint64(1) << QByteArray::fromHex("00000001") << QByteArray::fromHex("0000000000000001");
    QTest::newRow("258") << qint64(258) << QByteArray::fromHex("00000102") << QByteArray::fromHex("0000000000000102");
    QTest::newRow("-1") << qint64(-1) << QByteArray::fromHex("ffffffff") << QByteArray::fromHex("ffffffffffffffff");
    // The 32-bit column holds the low half, 05060708, because the test narrows the value before
    // converting it.
    QTest::newRow("high word first") << qint64(0x0102030405060708LL) << QByteArray::fromHex("05060708")
                                     << QByteArray::fromHex("0102030405060708");
}

void tst_CommonFunc::byteOrder()
{
    QFETCH(qint64, value);
    QFETCH(QByteArray, bytes32);
    QFETCH(QByteArray, bytes64);

    // Keeps the low 32 bits: -1 stays -1, and 0x0102030405060708 becomes 0x05060708.
    const qint32 v32 = qint32(value);
    QCOMPARE(CommonFunc::intToByteArray(v32), bytes32);
    QCOMPARE(CommonFunc::int64ToByteArray(value), bytes64);

    // In memory the reversed value holds the bytes most significant first; twice gives it back.
    const qint32 r32 = CommonFunc::reverseBytes(v32);
    // Looks at the raw memory of the result, not its number. On a little-endian machine 258
    // (0x00000102) turns into 0x02010000, which lies in memory as 00 00 01 02.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&r32), 4), bytes32);
    QCOMPARE(CommonFunc::reverseBytes(r32), v32);
    const qint64 r64 = CommonFunc::reverseBytes64(value);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&r64), 8), bytes64);
    QCOMPARE(CommonFunc::reverseBytes64(r64), value);
}

void tst_CommonFunc::readReg_data()
{
    QTest::addColumn<bool>("write");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("readKey");
    QTest::addColumn<QString>("expected");

    // Spelled out here, while the test writes under CommonFunc::settingsKey(); "present" passes
    // only if both name the same key.
    const QString key = QStringLiteral("Software\\Halvorn\\ZUDuvizi\\Settings");
    QTest::newRow("present") << true << "D:\\Korvane" << key << "D:\\Korvane";
    QTest::newRow("key in another case") << true << "x" << "SOFTWARE\\halvorn\\zuduvizi\\SETTINGS" << "x";
    QTest::newRow("missing key") << false << QString() << "Software\\Nobody" << QString();
    // The key is the usual one but nothing was written to it. A missing key and a missing value
    // both read as an empty text, so a caller can't tell them apart.
    QTest::newRow("missing value") << false << QString() << key << QString();
    // 511 characters is the longest text these rows show coming back whole. A longer one reads as
    // empty instead of being cut, so a caller never works with half a path.
    QTest::newRow("511 characters fit") << true << QString(511, QLatin1Char('a')) << key << QString(511, QLatin1Char('a'));
    QTest::newRow("600 characters do not") << true << QString(600, QLatin1Char('a')) << key << QString();
}

void tst_CommonFunc::readReg()
{
    QFETCH(bool, write);
    QFETCH(QString, stored);
    QFETCH(QString, readKey);
    QFETCH(QString, expected);

    TempEnv env;
    if (write)
        QVERIFY(platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(),
                                         QStringLiteral("InstallDir"), stored));
    QCOMPARE(CommonFunc::readReg(readKey, QStringLiteral("InstallDir")), expected);
}

void tst_CommonFunc::thirdPartEdition_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("partner");
    QTest::newRow("partner") << "LumenoRender" << true;
    QTest::newRow("lower case") << "lumenorender" << false;
    // The test leaves the value unwritten for this row, so a missing "ThirdPart" means the
    // ordinary edition.
    QTest::newRow("empty") << QString() << false;
}

void tst_CommonFunc::thirdPartEdition()
{
    QFETCH(QString, value);
    QFETCH(bool, partner);
    TempEnv env;
    if (!value.isEmpty())
        platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("ThirdPart"), value);
    QCOMPARE(CommonFunc::isThirdPartVer(), partner);
}

void tst_CommonFunc::createPath()
{
    QTemporaryDir dir;
    // Backslashes count as separators, as in the paths the client builds.
    const QString mixed = dir.path() + QStringLiteral("\\a/b\\c");
    // Three missing levels are created in one call, and both kinds of separator may occur in one
    // path.
    QVERIFY(CommonFunc::createPath(mixed));
    QVERIFY(QFileInfo(dir.path() + QStringLiteral("/a/b/c")).isDir());
    // The result says whether the folder is there afterwards, not whether it was created now; a
    // trailing separator does no harm.
    QVERIFY(CommonFunc::createPath(dir.path() + QStringLiteral("/a/b/c/"))); // exists already
    QVERIFY(!CommonFunc::createPath(QString()));

    // Below a file nothing can be created.
    QFile file(dir.path() + QStringLiteral("/plain"));
    // Opening for writing puts the file on disk, which the last check needs: its path leads
    // through a plain file.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(!CommonFunc::createPath(file.fileName() + QStringLiteral("/sub")));
}

void tst_CommonFunc::fileSize()
{
    QTemporaryDir dir;
    QFile file(dir.path() + QStringLiteral("/five"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("12345");
    file.close();
    QCOMPARE(CommonFunc::getFileSize(file.fileName()), qint64(5));
    // A folder and a missing file both give 0, the same as an empty file, so 0 can't serve as a
    // test for existence.
    QCOMPARE(CommonFunc::getFileSize(dir.path()), qint64(0));
    QCOMPARE(CommonFunc::getFileSize(dir.path() + QStringLiteral("/missing")), qint64(0));
}

void tst_CommonFunc::processLookupIsExact()
{
    // This test program finds itself by its exact name, and not in another letter case.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Asks whether the list contains this process instead of comparing the whole list, since
    // another run of the program may have the same name.
    QVERIFY(CommonFunc::getProcessIdsByName(self).contains(quint32(QCoreApplication::applicationPid())));
    // Needs a program name with at least one lower-case letter; otherwise toUpper() changes
    // nothing and the process would be found.
    QVERIFY(!CommonFunc::getProcessIdsByName(self.toUpper()).contains(quint32(QCoreApplication::applicationPid())));
}

QTEST_GUILESS_MAIN(tst_CommonFunc)
#include "tst_CommonFunc.moc"
