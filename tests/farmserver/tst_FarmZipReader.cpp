// The farm's end-check reader against archives the archiver made (stored and deflated), archives
// of the client's zip writer (zip64 records included), and damaged archives.

#include "FarmZipReader.h"
#include "ZipWriter.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Repeats a line that differs in its running number until at least size bytes exist, then cuts to
// exactly size, often in the middle of a line. The repetition makes it compress well, and a size
// of 0 gives an empty array.
QByteArray textLike(int size)
{
    QByteArray out;
    out.reserve(size);
    for (int i = 0; out.size() < size; ++i)
        out += "frame " + QByteArray::number(i) + " render pass beauty diffuse specular\n";
    out.truncate(size);
    return out;
}

// Bytes with little for a compressor to find, yet the same on each run because the seed is fixed.
// The unsigned arithmetic wraps modulo 2^32, and the top byte is taken because the low bits of
// such a generator have short cycles. The first step gives x = 3554416254, so the first byte is
// 211 (0xD3).
QByteArray noise(int size)
{
    QByteArray out(size, Qt::Uninitialized);
    quint32 x = 12345;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = char(x >> 24);
    }
    return out;
}

// Replaces whatever the path held, and a short or failed write gives false. Empty data still
// creates the file, since 0 bytes written equals size 0.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A file that can't be opened reads the same as an empty one, so a test that cares about existence
// has to ask QFile::exists itself.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Round trips through the reader: a payload is packed by 7za or by ZipWriter, its entry name is
// listed, and the extracted bytes must equal the payload. The failing cases start from an intact
// archive and then break it or ask for a name it lacks. Each test works in its own temporary
// directory, so no archive or output is carried over.
class tst_FarmZipReader : public QObject
{
    Q_OBJECT

private slots:
    void archiverMade_data();
    void archiverMade();
    void zipWriterMade_data();
    void zipWriterMade();
    void damagedArchivesFail();
    void missingEntryFails();
};

void tst_FarmZipReader::archiverMade_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("level");
    QTest::newRow("empty, stored") << QByteArray() << QStringLiteral("-mx=0");
    QTest::newRow("one byte, deflated") << QByteArray("x") << QStringLiteral("-mx=1");
    QTest::newRow("text, deflated") << textLike(3 << 20) << QStringLiteral("-mx=1");
    QTest::newRow("text, best") << textLike(700000) << QStringLiteral("-mx=9");
    QTest::newRow("noise, stored") << noise(600000) << QStringLiteral("-mx=0");
    QTest::newRow("noise, deflated") << noise(600000) << QStringLiteral("-mx=1");
}

void tst_FarmZipReader::archiverMade()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, level);
    const QString sevenZip = QStandardPaths::findExecutable(QStringLiteral("7za"));
    QVERIFY2(!sevenZip.isEmpty(), "7za is needed to make the reference archives");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("424242")), data));
    QProcess p;
    // Running inside the directory lets the file be named without a path, so the entry is stored
    // as plain 424242, the name looked up below.
    p.setWorkingDirectory(dir.path());
    p.start(sevenZip, {QStringLiteral("a"), QStringLiteral("-tzip"), level, QStringLiteral("a.zip"), QStringLiteral("424242")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QString zip = dir.filePath(QStringLiteral("a.zip"));
    QCOMPARE(FarmZipReader::entries(zip), QStringList{QStringLiteral("424242")});
    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(FarmZipReader::extract(zip, QStringLiteral("424242"), out));
    QCOMPARE(readFile(out), data);
}

void tst_FarmZipReader::zipWriterMade_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("zip64");
    QTest::newRow("text") << textLike(2 << 20) << false;
    QTest::newRow("text, zip64 records") << textLike(2 << 20) << true;
    // 1.5 MiB of text, 1 MiB of noise and 0.5 MiB of text, 3 MiB in all, so the reader has to
    // change block types within one entry and change back.
    QTest::newRow("text, noise, text (stored blocks inside the deflate stream)")
        << textLike(3 << 19) + noise(1 << 20) + textLike(1 << 19) << false;
    QTest::newRow("noise (stored), zip64 records") << noise(300000) << true;
    QTest::newRow("empty, zip64 records") << QByteArray() << true;
}

void tst_FarmZipReader::zipWriterMade()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, zip64);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("src"));
    QVERIFY(writeFile(source, data));
    const QString zip = dir.filePath(QStringLiteral("w.zip"));
    ZipWriter::setForceZip64(zip64);
    const ZipWriter::Result result = ZipWriter::writeSingleEntry(source, zip, QStringLiteral("77"));
    // The switch is static and would outlast this row. It is reset before the first check because
    // a failing QCOMPARE returns from the function at once.
    ZipWriter::setForceZip64(false);
    QCOMPARE(result, ZipWriter::Ok);
    QCOMPARE(FarmZipReader::entries(zip), QStringList{QStringLiteral("77")});
    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(FarmZipReader::extract(zip, QStringLiteral("77"), out));
    QCOMPARE(readFile(out), data);
}

void tst_FarmZipReader::damagedArchivesFail()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("src"));
    const QByteArray data = textLike(200000);
    QVERIFY(writeFile(source, data));
    const QString zip = dir.filePath(QStringLiteral("w.zip"));
    QCOMPARE(ZipWriter::writeSingleEntry(source, zip, QStringLiteral("5")), ZipWriter::Ok);
    const QByteArray good = readFile(zip);
    const QString out = dir.filePath(QStringLiteral("out"));

    QByteArray flipped = good;
    // XOR with 0x55 inverts four bits, so the byte is sure to change whatever it was.
    flipped[200] = char(flipped[200] ^ 0x55);   // inside the deflated data
    QVERIFY(writeFile(zip, flipped));
    QVERIFY(!FarmZipReader::extract(zip, QStringLiteral("5"), out));
    QVERIFY(!QFile::exists(out));   // no half-written file is left for the hash

    // Cut from the intact copy, not from the flipped one, so the missing tail is the sole damage.
    // A zip's directory and end record sit at the end of the file.
    QVERIFY(writeFile(zip, good.left(good.size() / 2)));   // cut short: no directory
    QVERIFY(FarmZipReader::entries(zip).isEmpty());
    QVERIFY(!FarmZipReader::extract(zip, QStringLiteral("5"), out));

    // The end record's signature and 18 bytes of 0xFF make 22 bytes, the smallest complete end
    // record. It is therefore found, but its directory offset of 0xFFFFFFFF points far outside the
    // file.
    QVERIFY(writeFile(zip, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\xff')));   // a directory beyond the file
    QVERIFY(FarmZipReader::entries(zip).isEmpty());
    QVERIFY(FarmZipReader::entries(dir.filePath(QStringLiteral("none.zip"))).isEmpty());
}

void tst_FarmZipReader::missingEntryFails()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("src"));
    QVERIFY(writeFile(source, "abc"));
    const QString zip = dir.filePath(QStringLiteral("w.zip"));
    QCOMPARE(ZipWriter::writeSingleEntry(source, zip, QStringLiteral("5")), ZipWriter::Ok);
    // The archive is intact and holds entry 5, so the name alone makes this fail.
    QVERIFY(!FarmZipReader::extract(zip, QStringLiteral("6"), dir.filePath(QStringLiteral("out"))));
}

QTEST_GUILESS_MAIN(tst_FarmZipReader)
#include "tst_FarmZipReader.moc"
