// Packing with 7za: one entry named by the upload-file id with the file's exact bytes, names the
// archiver would otherwise read as switches or list files, and every result code.

#include "GetFileZipThread.h"
#include "TempEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestPacking : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { GetFileZipThread::setArchiverOverride(QString()); }
    void packsOneEntry_data();
    void packsOneEntry();
    void resultCodes_data();
    void resultCodes();
    void existingZipIsLeftAlone();
    void zipFolderUnderDataHome();

private:
    int pack(const FileUploadMsg_c &msg);
    QString write(const QString &name, const QByteArray &data)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            return QString();
        return path;
    }
    QString script(const QString &name, const QByteArray &body)
    {
        const QString path = write(name, "#!/bin/sh\n" + body + "\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QTemporaryDir m_dir;
};

void TestPacking::initTestCase()
{
    registerTransferRecordMetaTypes();
    QVERIFY(m_dir.isValid());
    if (GetFileZipThread::archiverProgram().isEmpty())
        QSKIP("7za is not installed");
}

int TestPacking::pack(const FileUploadMsg_c &msg)
{
    GetFileZipThread thread(msg, 0, nullptr);
    QSignalSpy spy(&thread, &GetFileZipThread::signalGetFileZip);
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
    for (int i = 0; i < size; ++i)
        data.append(char((i * 7919) >> 3));
    FileUploadMsg_c msg;
    msg.localpath = write(name, data);
    QVERIFY(!msg.localpath.isEmpty());
    msg.uploadFileId = 4242;
    msg.zipPath = m_dir.filePath(QStringLiteral("out/") + QString::number(qHash(name)) + QStringLiteral("/4242.zip"));
    QCOMPARE(pack(msg), 0);
    QVERIFY(QFile::exists(msg.zipPath));
    QVERIFY(!QFile::exists(msg.zipPath + QStringLiteral(".temp.zip")));

    // Exactly one entry, named by the upload-file id, holding the file's bytes.
    QProcess list;
    list.start(GetFileZipThread::archiverProgram(), {QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("--"), msg.zipPath});
    QVERIFY(list.waitForFinished(10000));
    const QString listing = QString::fromUtf8(list.readAllStandardOutput());
    QCOMPARE(listing.count(QStringLiteral("\nPath = ")), 2);   // the archive itself and one entry
    QVERIFY(listing.contains(QStringLiteral("\nPath = 4242\n")));
    QProcess extract;
    extract.start(GetFileZipThread::archiverProgram(), {QStringLiteral("x"), QStringLiteral("-so"), QStringLiteral("--"), msg.zipPath, QStringLiteral("4242")});
    QVERIFY(extract.waitForFinished(10000));
    QCOMPARE(extract.readAllStandardOutput(), data);
}

void TestPacking::resultCodes_data()
{
    QTest::addColumn<QString>("archiver");   // "" = the real one
    QTest::addColumn<bool>("sourceExists");
    QTest::addColumn<int>("result");
    QTest::newRow("missing source") << QString() << false << 10;
    QTest::newRow("missing archiver") << QStringLiteral("/nonexistent/7za") << true << 419998;
    QTest::newRow("add fails with 2") << QStringLiteral("exit 2") << true << 420002;
    QTest::newRow("rename fails with 7") << QStringLiteral("[ \"$1\" = rn ] && exit 7; exit 0") << true << 220007;
    QTest::newRow("no temporary archive") << QStringLiteral("exit 0") << true << 210000;
}

void TestPacking::resultCodes()
{
    QFETCH(QString, archiver);
    QFETCH(bool, sourceExists);
    QFETCH(int, result);
    if (archiver.startsWith(QLatin1Char('/')))
        GetFileZipThread::setArchiverOverride(archiver);
    else if (!archiver.isEmpty())
        GetFileZipThread::setArchiverOverride(script(QStringLiteral("fake7za.sh"), archiver.toUtf8()));
    FileUploadMsg_c msg;
    msg.localpath = sourceExists ? write(QStringLiteral("src.max"), "data") : m_dir.filePath(QStringLiteral("absent.max"));
    msg.uploadFileId = 9;
    msg.zipPath = m_dir.filePath(QStringLiteral("codes/9.zip"));
    QFile::remove(msg.zipPath);
    QCOMPARE(pack(msg), result);
    QVERIFY(!QFile::exists(msg.zipPath));
    QVERIFY(!QFile::exists(msg.zipPath + QStringLiteral(".temp.zip")));
}

void TestPacking::existingZipIsLeftAlone()
{
    FileUploadMsg_c msg;
    msg.localpath = write(QStringLiteral("again.max"), "new content");
    msg.uploadFileId = 5;
    msg.zipPath = write(QStringLiteral("5.zip"), "earlier archive");
    QCOMPARE(pack(msg), 230000);
    QFile f(msg.zipPath);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("earlier archive"));
    QVERIFY(!QFile::exists(msg.zipPath + QStringLiteral(".temp.zip")));
}

void TestPacking::zipFolderUnderDataHome()
{
    TempEnv env;
    QCOMPARE(GetFileZipThread::zipPathFor(3, 123456789012LL),
             env.dataHome() + QStringLiteral("/Korvane/uploadZip/3/123456789012.zip"));
}

QTEST_GUILESS_MAIN(TestPacking)
#include "tst_packing.moc"
