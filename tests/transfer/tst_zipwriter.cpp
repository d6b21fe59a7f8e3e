// The built-in zip writer: every archive must open in the real 7za and unzip with one entry of the
// right name, size, CRC and method (deflated, or stored when deflate does not shrink the data),
// across block joins, zip64 records (forced, and by size at 4 GiB) and the failures.

#include "ZipWriter.h"
#include "TestFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

namespace {

// Text-like bytes: words from a small vocabulary with numbers, as scene files and logs look.
QByteArray textLike(int size)
{
    static const char *const words[] = {"vertex", "normal", "material", "frame", "render", "light",
                                        "camera", "mesh", "=", "{", "}", "\n", "0.25", "1024"};
    QByteArray out;
    // One round adds at most 14 bytes (an 8-letter word, a space, five digits), and the last round
    // starts below size, so the 16 spare bytes mean the loop never reallocates.
    out.reserve(size + 16);
    // The fixed start value gives the same bytes on every run, so a failing row can be repeated. A
    // shorter text is also a prefix of a longer one.
    quint32 state = 12345;
    while (out.size() < size) {
        state = state * 1103515245u + 12345u;
        // The word is picked from the upper bits, because the low bits of such a generator repeat
        // after a few steps. The 14 must match the number of entries in words.
        out.append(words[(state >> 16) % 14]);
        out.append(' ');
        // The low three bits pass through all eight values in turn, so a number follows every
        // eighth word. It has no space after it and runs into the next word.
        if ((state & 7) == 0)
            out.append(QByteArray::number(state % 100000));
    }
    out.truncate(size);
    return out;
}

QByteArray randomBytes(int size)
{
    // The buffer starts uninitialized, so the two loops below must between them write every byte.
    QByteArray out(size, Qt::Uninitialized);
    // A fixed seed, so the noise is the same on every run.
    QRandomGenerator gen(7);
    for (int i = 0; i + 4 <= size; i += 4) {
        const quint32 v = gen.generate();
        memcpy(out.data() + i, &v, 4);
    }
    // The bytes left when size is not a multiple of 4: for size 7 the loop above fills 0 to 3 and
    // this one fills 4 to 6.
    for (int i = size & ~3; i < size; ++i)
        out[i] = char(gen.generate());
    return out;
}

// One shape for the listings of both tools, so the same checks apply to either. The defaults match
// no good archive: if a tool prints nothing, entries stays 0 and size stays -1. With several
// entries the fields hold the last one, so entries has to be checked too.
struct Listed {
    QString name;
    qint64 size = -1;
    QString crc;
    QString method;
    int entries = 0;
};

// What 7za says of the archive: the entries' path, size, CRC and method.
Listed listWith7za(const QString &zip)
{
    QProcess p;
    // The -slt switch prints one "Key = value" line per property, and "--" ends the switches, so
    // the path cannot be taken for one.
    p.start(QStringLiteral("7za"), {QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("--"), zip});
    p.waitForFinished(300000);
    Listed l;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    // 7za first describes the archive itself, with a "Path = " line of its own. Only what follows
    // the dashed line belongs to entries; without this flag the archive would count as one.
    bool inEntries = false;
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("----------")))
            inEntries = true;
        if (!inEntries)
            continue;
        if (line.startsWith(QStringLiteral("Path = "))) {
            ++l.entries;
            l.name = line.mid(7);
        } else if (line.startsWith(QStringLiteral("Size = "))) {
            // The match is at the start of the line, so "Packed Size = " does not overwrite the
            // size.
            l.size = line.mid(7).toLongLong();
        } else if (line.startsWith(QStringLiteral("CRC = "))) {
            l.crc = line.mid(6);
        } else if (line.startsWith(QStringLiteral("Method = "))) {
            l.method = line.mid(9);
        }
    }
    return l;
}

// What unzip -v says of the archive: every entry's name, length and CRC.
Listed listWithUnzip(const QString &zip)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-v"), zip});
    p.waitForFinished(300000);
    Listed l;
    // The table of unzip has one dashed line under the headings and another above the totals.
    // Entries are the lines read while the count is exactly 1, which leaves the totals out.
    int rules = 0;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("--------"))) {
            ++rules;
            continue;
        }
        if (rules != 1)
            continue;
        // Length Method Size Cmpr Date Time CRC-32 Name
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // An entry has seven columns before its name, so a line with fewer than eight fields is
        // not one.
        if (f.size() < 8)
            continue;
        ++l.entries;
        l.size = f.at(0).toLongLong();
        l.method = f.at(1);
        // Upper case, to compare equal to what crcText() returns.
        l.crc = f.at(6).toUpper();
        // A name with spaces was split with the columns, so its parts are joined again; a run of
        // several spaces would come back as one.
        l.name = f.mid(7).join(QLatin1Char(' '));
    }
    return l;
}

// Returns the exit code of the program, or a negative value no caller expects: -100 if it did not
// start or finish within ten minutes, -101 if it crashed. On -100, out keeps its former content.
int run(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(600000))
        return -100;
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -101;
}

QString crcText(quint32 crc)
{
    // Padded with zeros to eight digits, as the tools print it: 0x1A2B becomes "00001A2B".
    return QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace

class TestZipWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this after each test function and each data row, passed or failed. The two
    // settings are static and outlive a row, so without the reset a forced zip64 or a small block
    // size would carry over into sparseAtTheZip64Size(), which sets neither.
    void cleanup()
    {
        ZipWriter::setForceZip64(false);
        ZipWriter::setBlockSize(0);
    }
    void archivesOpenInBothTools_data();
    void archivesOpenInBothTools();
    void failures_data();
    void failures();
    void sparseAtTheZip64Size();

private:
    // Returns the full path, or an empty string if writing failed, which the callers check before
    // they use it.
    QString write(const QString &name, const QByteArray &data)
    {
        const QString path = m_dir.filePath(name);
        return writeTestFile(path, data) ? path : QString();
    }
    // Shared by all tests and removed with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestZipWriter::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Both are the reference readers and installed by scripts/install-deps.sh.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("7za")).isEmpty(), "7za is not installed");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty(), "unzip is not installed");
}

void TestZipWriter::archivesOpenInBothTools_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("blockSize");   // 0 = the default
    QTest::addColumn<bool>("zip64");
    QTest::addColumn<QString>("method");  // as 7za names it

    // Text and noise have equal length, a multiple of neither 4096 nor 65536 nor 65521, so a cut
    // at any of these sizes leaves a shorter last piece: 522292 is 127 times 4096 plus 2100.
    const QByteArray text = textLike(522292);
    const QByteArray noise = randomBytes(522292);
    QTest::newRow("empty") << QByteArray() << 0 << false << QStringLiteral("Store");
    QTest::newRow("one byte") << QByteArray("x") << 0 << false << QStringLiteral("Store");
    QTest::newRow("chunk-sized text") << text << 0 << false << QStringLiteral("Deflate");
    QTest::newRow("chunk-sized text, 4 KiB blocks") << text << 4096 << false << QStringLiteral("Deflate");
    QTest::newRow("chunk-sized text, blocks of a prime size") << text << 65521 << false << QStringLiteral("Deflate");
    QTest::newRow("incompressible") << noise << 0 << false << QStringLiteral("Store");
    QTest::newRow("incompressible, 4 KiB blocks") << noise << 4096 << false << QStringLiteral("Store");
    // The change from noise to text falls inside a block, not on a join: seven blocks of 65536
    // cover 458752 bytes, and the eighth has 63540 bytes of noise and then 1996 of text.
    QTest::newRow("noise then text") << noise + text << 65536 << false << QStringLiteral("Deflate");
    QTest::newRow("text then noise") << text + noise << 65536 << false << QStringLiteral("Deflate");
    QTest::newRow("noise, text, noise") << noise + text + noise << 65536 << false << QStringLiteral("Deflate");
    QTest::newRow("noise then text, blocks of a prime size") << noise + text << 65521 << false << QStringLiteral("Deflate");
    // Several blocks of the default size: the joins the writer makes in use.
    QTest::newRow("big text, default blocks") << textLike((3 << 20) + 17) << 0 << false << QStringLiteral("Deflate");
    // Runs that reach back over a join into the block before.
    QTest::newRow("zeros across joins") << QByteArray(300000, '\0') << 65536 << false << QStringLiteral("Deflate");
    QTest::newRow("text of exactly four blocks") << textLike(4 * 65536) << 65536 << false << QStringLiteral("Deflate");
    QTest::newRow("text, last block one byte") << textLike(4 * 65536 + 1) << 65536 << false << QStringLiteral("Deflate");
    QTest::newRow("text, noise, short text tail") << text.left(65536) + noise.left(65536) + text.left(1000) << 65536
                                                  << false << QStringLiteral("Deflate");
    // Here each change falls exactly on a join: five full blocks, text and noise in turn, each
    // slice taken from a different part of its source.
    QTest::newRow("blocks alternating text and noise")
        << text.left(65536) + noise.left(65536) + text.mid(65536, 65536) + noise.mid(65536, 65536) + text.mid(131072, 65536)
        << 65536 << false << QStringLiteral("Deflate");
    QTest::newRow("zip64 records, text") << text << 65536 << true << QStringLiteral("Deflate");
    QTest::newRow("zip64 records, empty") << QByteArray() << 0 << true << QStringLiteral("Store");
    QTest::newRow("zip64 records, incompressible") << noise << 0 << true << QStringLiteral("Store");
}

void TestZipWriter::archivesOpenInBothTools()
{
    QFETCH(QByteArray, data);
    QFETCH(int, blockSize);
    QFETCH(bool, zip64);
    QFETCH(QString, method);
    // Both settings have to be in place before writeSingleEntry() runs.
    ZipWriter::setBlockSize(blockSize);
    ZipWriter::setForceZip64(zip64);
    const QString source = write(QStringLiteral("source.bin"), data);
    QVERIFY(!source.isEmpty());
    // Each row uses the same path, so from the second row on the writer meets the archive of the
    // row before and has to replace it.
    const QString zip = m_dir.filePath(QStringLiteral("out.zip"));
    QCOMPARE(ZipWriter::writeSingleEntry(source, zip, QStringLiteral("987654321"), nullptr, 4), ZipWriter::Ok);

    QByteArray said;
    QCOMPARE(run(QStringLiteral("7za"), {QStringLiteral("t"), QStringLiteral("--"), zip}, &said), 0);
    QVERIFY2(said.contains("Everything is Ok"), said.constData());
    QCOMPARE(run(QStringLiteral("unzip"), {QStringLiteral("-t"), zip}, &said), 0);
    QVERIFY2(said.contains("No errors detected"), said.constData());

    const Listed l = listWith7za(zip);
    QCOMPARE(l.entries, 1);
    QCOMPARE(l.name, QStringLiteral("987654321"));
    QCOMPARE(l.size, qint64(data.size()));
    // Computed by zlib straight from the source bytes, so the expected value does not depend on
    // the writer.
    const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
    // For an empty entry 7za may leave the CRC blank, so both a blank and zero pass.
    if (data.isEmpty())
        QVERIFY(l.crc.isEmpty() || l.crc == crcText(0));
    else
        QCOMPARE(l.crc, crcText(crc));
    QVERIFY2(l.method.startsWith(method), qPrintable(l.method));
    const Listed u = listWithUnzip(zip);
    QCOMPARE(u.entries, 1);
    QCOMPARE(u.name, QStringLiteral("987654321"));
    QCOMPARE(u.size, qint64(data.size()));
    QCOMPARE(u.crc, crcText(data.isEmpty() ? 0 : crc));
    // The tools name the methods differently: unzip prints "Stored", or "Defl:" with a letter for
    // the level, so only the start is compared.
    QVERIFY2(u.method.startsWith(method == QLatin1String("Store") ? QStringLiteral("Stored") : QStringLiteral("Defl")),
             qPrintable(u.method));

    QByteArray back;
    // With -p unzip writes nothing but the entry's bytes to standard output, so they can be
    // compared directly with the source.
    QCOMPARE(run(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, QStringLiteral("987654321")}, &back), 0);
    QVERIFY(back == data);
    if (method == QLatin1String("Deflate"))
        QVERIFY(QFileInfo(zip).size() < data.size());
}

void TestZipWriter::failures_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("archive");
    QTest::addColumn<bool>("abort");
    QTest::addColumn<int>("result");
    QTest::newRow("source missing") << QStringLiteral("absent.bin") << QStringLiteral("a.zip") << false << int(ZipWriter::ReadFailed);
    // Resolves to the temporary directory itself, which exists but cannot be read as a file.
    QTest::newRow("source is a folder") << QStringLiteral(".") << QStringLiteral("b.zip") << false << int(ZipWriter::ReadFailed);
    // data.bin is a regular file, so no path below it can be created.
    QTest::newRow("archive folder is a file") << QStringLiteral("data.bin") << QStringLiteral("data.bin/c.zip") << false << int(ZipWriter::WriteFailed);
    QTest::newRow("aborted") << QStringLiteral("data.bin") << QStringLiteral("d.zip") << true << int(ZipWriter::Aborted);
}

void TestZipWriter::failures()
{
    QFETCH(QString, source);
    QFETCH(QString, archive);
    QFETCH(bool, abort);
    QFETCH(int, result);
    QVERIFY(!write(QStringLiteral("data.bin"), textLike(200000)).isEmpty());
    // Set before the call, so the aborted row covers a flag that is already raised when writing
    // starts.
    std::atomic_bool flag{abort};
    QCOMPARE(int(ZipWriter::writeSingleEntry(m_dir.filePath(source), m_dir.filePath(archive),
                                             QStringLiteral("1"), &flag)),
             result);
}

// A sparse file of 4 GiB less one byte (zeros but for a few bytes at its end), the first size the
// 32-bit fields cannot hold: zip64 by size, not forced; both tools test the archive and list the
// entry with its size and CRC. Each of the writer and the two tools reads every byte: the size is
// the threshold's, not more, and the tools test side by side.
void TestZipWriter::sparseAtTheZip64Size()
{
    const qint64 size = Q_INT64_C(0xFFFFFFFF);
    const QByteArray tail("tail\n");
    const QString source = m_dir.filePath(QStringLiteral("sparse.bin"));
    {
        // The inner scope closes the file, and so flushes the tail, before the writer opens it.
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(size));
        QVERIFY(f.seek(size - tail.size()));
        QCOMPARE(f.write(tail), qint64(tail.size()));
    }
    const QString zip = m_dir.filePath(QStringLiteral("sparse.zip"));
    // A failed check returns from the function at once; the guard removes the two files on that
    // path too.
    const auto cleanUp = qScopeGuard([&] {
        QFile::remove(source);
        QFile::remove(zip);
    });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(ZipWriter::writeSingleEntry(source, zip, QStringLiteral("55"), nullptr), ZipWriter::Ok);
    qInfo("zip writer: %lld ms for 4 GiB, archive of %lld bytes", clock.elapsed(), QFileInfo(zip).size());

    // CRC of the zeros, a mebibyte at a time, then of the tail.
    const QByteArray zeros(1 << 20, '\0');
    const uLong zeroMiB = crc32(0L, reinterpret_cast<const Bytef *>(zeros.constData()), uInt(zeros.size()));
    uLong crc = 0;
    // Combining CRCs avoids running over 4 GiB again. The loop makes 4095 rounds; the start value
    // 0 is the CRC of no data, so the first round yields zeroMiB itself.
    for (qint64 at = 0; at + zeros.size() <= size - tail.size(); at += zeros.size())
        crc = crc32_combine64(crc, zeroMiB, zeros.size());
    // The zeros end 6 bytes short of 4096 MiB, so 1048570 of them remain here.
    const qint64 rest = (size - tail.size()) % zeros.size();
    crc = crc32(crc, reinterpret_cast<const Bytef *>(zeros.constData()), uInt(rest));
    crc = crc32(crc, reinterpret_cast<const Bytef *>(tail.constData()), uInt(tail.size()));

    QProcess sevenZip;
    QProcess unzip;
    sevenZip.start(QStringLiteral("7za"), {QStringLiteral("t"), QStringLiteral("--"), zip});
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), zip});
    // Both processes are already running, so waiting for the first does not hold up the second.
    for (QProcess *p : {&sevenZip, &unzip}) {
        QVERIFY2(p->waitForFinished(600000), qPrintable(p->program()));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }
    const QByteArray sevenZipSaid = sevenZip.readAllStandardOutput();
    QVERIFY2(sevenZipSaid.contains("Everything is Ok"), sevenZipSaid.constData());
    const QByteArray unzipSaid = unzip.readAllStandardOutput();
    QVERIFY2(unzipSaid.contains("No errors detected"), unzipSaid.constData());
    for (const Listed &l : {listWith7za(zip), listWithUnzip(zip)}) {
        QCOMPARE(l.entries, 1);
        QCOMPARE(l.name, QStringLiteral("55"));
        QCOMPARE(l.size, size);
        QCOMPARE(l.crc, crcText(quint32(crc)));
    }
    // The limit is about 43 MB. Long runs of zeros deflate to far less, while a stored entry would
    // be the full 4 GiB and fail here.
    QVERIFY(QFileInfo(zip).size() < size / 100);
}

QTEST_GUILESS_MAIN(TestZipWriter)
#include "tst_zipwriter.moc"
