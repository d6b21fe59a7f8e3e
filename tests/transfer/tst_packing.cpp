// Packing with the built-in zip writer: one entry named by the upload-file id with the file's exact
// bytes as 7za reads it back, names an archiver would read as switches or list files, and every
// result code the writer can reach.

#include "GetFileZipThread.h"
#include "TempEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// pack() does the shared work: it runs one GetFileZipThread to its end and returns the result
// code, so each test only prepares a record and looks at the code and the files left behind.
class TestPacking : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void packsOneEntry_data();
    void packsOneEntry();
    void resultCodes_data();
    void resultCodes();
    void existingZipIsLeftAlone();
    void zipFolderUnderDataHome();

private:
    // Returns the code carried by the signal, or one of two negative values that no test expects:
    // -12345 when the signal or the thread's end did not come in time, -54321 when the record came
    // back with another id or local path.
    int pack(const FileUploadMsg_c &msg, bool abortFirst = false);
    QString write(const QString &name, const QByteArray &data)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            return QString();
        return path;
    }
    QTemporaryDir m_dir;
    QString m_7za;
};

void TestPacking::initTestCase()
{
    registerTransferRecordMetaTypes();
    QVERIFY(m_dir.isValid());
    // 7za is the reference reader of the archives here (scripts/install-deps.sh installs it).
    m_7za = QStandardPaths::findExecutable(QStringLiteral("7za"));
    QVERIFY2(!m_7za.isEmpty(), "7za is not installed");
}

int TestPacking::pack(const FileUploadMsg_c &msg, bool abortFirst)
{
    GetFileZipThread thread(msg, 0, nullptr);
    QSignalSpy spy(&thread, &GetFileZipThread::signalGetFileZip);
    // Requested before start(), so the abort is seen on each run, however small the file is.
    if (abortFirst)
        thread.requestAbort();
    thread.start();
    // The result is emitted on the packing thread, possibly before anyone waits for it.
    if (!QTest::qWaitFor([&] { return !spy.isEmpty(); }, 30000) || !thread.wait(5000))
        return -12345;
    const auto back = spy.at(0).at(0).value<FileUploadMsg_c>();
    if (back.uploadFileId != msg.uploadFileId || back.localpath != msg.localpath)
        return -54321;
    return spy.at(0).at(1).toInt();
}

void TestPacking::packsOneEntry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::newRow("plain") << QStringLiteral("scene.max") << 100000;
    QTest::newRow("empty file") << QStringLiteral("empty.max") << 0;
    // 7za reads a leading @ as a list file, ! can be part of its switches and - starts one; as
    // source names they must be plain text.
    QTest::newRow("at sign first") << QStringLiteral("@list.max") << 10;
    QTest::newRow("bang first") << QStringLiteral("!bang.max") << 10;
    QTest::newRow("dash first") << QStringLiteral("-r.max") << 10;
    QTest::newRow("spaces and unicode") << QStringLiteral("场景 1.max") << 1234;
}

void TestPacking::packsOneEntry()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    QByteArray data;
    // The largest product, 99999 * 7919, is about 792 million and fits an int; a size above some
    // 271,000 would overflow it.
    for (int i = 0; i < size; ++i)
        data.append(char((i * 7919) >> 3));
    FileUploadMsg_c msg;
    msg.localpath = write(name, data);
    QVERIFY(!msg.localpath.isEmpty());
    msg.uploadFileId = 4242;
    // The folder does not exist yet, so packing has to create it. The hash of the name gives each
    // row its own folder; an archive already at the path would end in 230000, as
    // existingZipIsLeftAlone() shows.
    msg.zipPath = m_dir.filePath(QStringLiteral("out/") + QString::number(qHash(name)) + QStringLiteral("/4242.zip"));
    QCOMPARE(pack(msg), 0);
    QVERIFY(QFile::exists(msg.zipPath));
    // After success nothing may be left under the working name next to the archive.
    QVERIFY(!QFile::exists(msg.zipPath + QStringLiteral(".temp.zip")));

    // Exactly one entry, named by the upload-file id, holding the file's bytes.
    QProcess list;
    // -slt prints one "Path = " line for each item, and -- ends the switches, so the path after it
    // is taken as a name.
    list.start(m_7za, {QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("--"), msg.zipPath});
    QVERIFY(list.waitForFinished(10000));
    const QString listing = QString::fromUtf8(list.readAllStandardOutput());
    QCOMPARE(listing.count(QStringLiteral("\nPath = ")), 2);   // the archive itself and one entry
    // The newline right after 4242 keeps the archive's own line, which ends in 4242.zip, from
    // matching.
    QVERIFY(listing.contains(QStringLiteral("\nPath = 4242\n")));
    QProcess extract;
    // -so sends the entry's bytes to standard output, so they can be compared without unpacking to
    // disk.
    extract.start(m_7za, {QStringLiteral("x"), QStringLiteral("-so"), QStringLiteral("--"), msg.zipPath, QStringLiteral("4242")});
    QVERIFY(extract.waitForFinished(10000));
    QCOMPARE(extract.readAllStandardOutput(), data);
}

void TestPacking::resultCodes_data()
{
    QTest::addColumn<bool>("sourceExists");
    QTest::addColumn<QString>("zipPath");   // under the test folder
    QTest::addColumn<bool>("abort");
    QTest::addColumn<int>("result");
    QTest::newRow("missing source") << false << QStringLiteral("codes/9.zip") << false << 10;
    // 420000 + the writer's own code, where the external archiver's exit code went.
    QTest::newRow("archive folder cannot be made") << true << QStringLiteral("src.max/9.zip") << false << 420002;
    // One below 420000, so an abort cannot be taken for a writer code of zero or more.
    QTest::newRow("aborted") << true << QStringLiteral("codes/9.zip") << true << 419999;
}

void TestPacking::resultCodes()
{
    QFETCH(bool, sourceExists);
    QFETCH(QString, zipPath);
    QFETCH(bool, abort);
    QFETCH(int, result);
    FileUploadMsg_c msg;
    msg.localpath = sourceExists ? write(QStringLiteral("src.max"), "data") : m_dir.filePath(QStringLiteral("absent.max"));
    msg.uploadFileId = 9;
    msg.zipPath = m_dir.filePath(zipPath);
    // Rows share codes/9.zip, and an archive left there would change the result. Removing a file
    // that is not there just returns false, which is ignored.
    QFile::remove(msg.zipPath);
    QCOMPARE(pack(msg, abort), result);
    QVERIFY(!QFile::exists(msg.zipPath));
    QVERIFY(!QFile::exists(msg.zipPath + QStringLiteral(".temp.zip")));
}

void TestPacking::existingZipIsLeftAlone()
{
    FileUploadMsg_c msg;
    msg.localpath = write(QStringLiteral("again.max"), "new content");
    msg.uploadFileId = 5;
    msg.zipPath = write(QStringLiteral("5.zip"), "earlier archive");
    // The source is readable, so it is the archive already in place that decides the code, and its
    // content must survive.
    QCOMPARE(pack(msg), 230000);
    QFile f(msg.zipPath);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("earlier archive"));
    QVERIFY(!QFile::exists(msg.zipPath + QStringLiteral(".temp.zip")));
}

void TestPacking::zipFolderUnderDataHome()
{
    // Has to exist before zipPathFor() is called and until the compare is done, since the expected
    // path is built from its data home.
    TempEnv env;
    // The id is above 4294967295, so it would be cut short if it passed through a 32-bit integer
    // on its way into the file name.
    QCOMPARE(GetFileZipThread::zipPathFor(3, 123456789012LL),
             env.dataHome() + QStringLiteral("/Korvane/uploadZip/3/123456789012.zip"));
}

QTEST_GUILESS_MAIN(TestPacking)
#include "tst_packing.moc"
