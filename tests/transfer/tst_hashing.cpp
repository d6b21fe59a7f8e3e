// Whole-file hashing: streamed SHA-1 against known digests, the record hand-back of both kinds,
// and the failures that must never pass as the digest of empty input.

#include "FileHasher.h"
#include "GetFileHashThread.h"
#include "TestFiles.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The tests share one temporary folder. Names such as known.bin are written anew for each data
// row, so a test must not count on what an earlier one left there.
class TestHashing : public QObject
{
    Q_OBJECT

private slots:
    // The record types have to be registered before a QSignalSpy can keep them as signal
    // arguments.
    void initTestCase() { registerTransferRecordMetaTypes(); QVERIFY(m_dir.isValid()); }

    void knownDigests_data();
    void knownDigests();
    void blockBoundaries();
    void missingFileIsError();
    void abortStopsHashing();
    void uploadThreadHashesLocalFile();
    void downloadThreadHashesTempFile();
    void threadReportsMissingFile_data();
    void threadReportsMissingFile();
    void sameHashIgnoresCase_data();
    void sameHashIgnoresCase();

private:
    // Returns the full path, or an empty string when writing failed, which a caller can test
    // before hashing.
    QString write(const QString &name, const QByteArray &data)
    {
        const QString path = m_dir.filePath(name);
        return writeTestFile(path, data) ? path : QString();
    }
    QTemporaryDir m_dir;
};

void TestHashing::knownDigests_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("digest");
    // An empty file is a success with a real digest, whereas missingFileIsError() expects a
    // failure with no digest at all.
    QTest::newRow("empty") << QByteArray() << QByteArray("da39a3ee5e6b4b0d3255bfef95601890afd80709");
    QTest::newRow("abc") << QByteArray("abc") << QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d");
    QTest::newRow("million a") << QByteArray(1000000, 'a') << QByteArray("34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

void TestHashing::knownDigests()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, digest);
    const QString path = write(QStringLiteral("known.bin"), data);
    QVERIFY(!path.isEmpty());
    const FileHasher::Outcome out = FileHasher::sha1OfFile(path);
    QCOMPARE(out.result, FileHasher::Ok);
    QCOMPARE(out.hex, digest);
    QCOMPARE(out.bytes, qint64(data.size()));
    // The in-memory hash must agree with the streamed one; blockBoundaries() takes its expected
    // value from it.
    QCOMPARE(FileHasher::sha1Hex(data), digest);
}

void TestHashing::blockBoundaries()
{
    // The same bytes hashed with blocks that split them everywhere give one digest.
    QByteArray data;
    // 31 is odd, so the pattern runs through all 256 byte values before it repeats.
    for (int i = 0; i < 10007; ++i)
        data.append(char(i * 31 + 7));
    const QString path = write(QStringLiteral("blocks.bin"), data);
    const QByteArray expected = FileHasher::sha1Hex(data);
    // The 10007 bytes split as 4096 + 4096 + 1815, 4097 + 4097 + 1813 or 8192 + 1815, then fit one
    // block exactly, and last leave a block of 65536 partly filled. The null pointer means there
    // is no abort flag.
    for (int block : {4096, 4097, 8192, 10007, 65536})
        QCOMPARE(FileHasher::sha1OfFile(path, nullptr, block).hex, expected);
}

void TestHashing::missingFileIsError()
{
    const FileHasher::Outcome out = FileHasher::sha1OfFile(m_dir.filePath(QStringLiteral("nope")));
    QCOMPARE(out.result, FileHasher::Missing);
    // A caller that looks only at hex still sees no digest, and the error text is there to show.
    QVERIFY(out.hex.isEmpty());
    QVERIFY(!out.error.isEmpty());
    QCOMPARE(FileHasher::sha1OfFile(m_dir.path()).result, FileHasher::Missing);   // a folder
}

void TestHashing::abortStopsHashing()
{
    const QString path = write(QStringLiteral("abort.bin"), QByteArray(3 << 20, 'x'));
    // Set before the call, so the outcome does not depend on timing. A partial digest must not
    // come back, hence the check for empty hex.
    std::atomic_bool abort{true};
    const FileHasher::Outcome out = FileHasher::sha1OfFile(path, &abort);
    QCOMPARE(out.result, FileHasher::Aborted);
    QVERIFY(out.hex.isEmpty());
}

void TestHashing::uploadThreadHashesLocalFile()
{
    FileUploadMsg_c msg;
    msg.localpath = write(QStringLiteral("scene.max"), "abc");
    // The archive holds different bytes, so the digest of "abc" can only come from localpath.
    msg.zipPath = write(QStringLiteral("scene.zip"), "something else");
    msg.uploadFileId = 77;
    GetFileHashThread thread(msg, nullptr);
    // signalGetFileHash is overloaded by record type, so QOverload has to pick the upload one.
    QSignalSpy spy(&thread, QOverload<FileUploadMsg_c>::of(&GetFileHashThread::signalGetFileHash));
    thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(spy.count() > 0, 20000);
    const auto back = spy.at(0).at(0).value<FileUploadMsg_c>();
    QCOMPARE(back.hashText(), QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    // SHA-1 has 20 bytes, written as two hex digits each.
    QCOMPARE(back.hash.size(), 40);
    QCOMPARE(back.uploadFileId, qint64(77));
    // A QThread must not be destroyed while it runs; the signal may arrive before the thread has
    // ended.
    QVERIFY(thread.wait(5000));
}

void TestHashing::downloadThreadHashesTempFile()
{
    FileDownloadMsg_c msg;
    msg.localpath = m_dir.filePath(QStringLiteral("frame.exr"));
    // Both files exist with different content, so the digest of "abc" shows that the temporary one
    // was read.
    write(QStringLiteral("frame.exr"), "final file, not hashed");
    write(QStringLiteral("frame.exr.Bexo_temp"), "abc");
    GetFileHashThread thread(msg, nullptr);
    // The path is settled at construction, before the thread starts.
    QCOMPARE(thread.hashedPath(), msg.localpath + QStringLiteral(".Bexo_temp"));
    QSignalSpy spy(&thread, QOverload<FileDownloadMsg_c>::of(&GetFileHashThread::signalGetFileHash));
    thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(spy.count() > 0, 20000);
    QCOMPARE(spy.at(0).at(0).value<FileDownloadMsg_c>().hashText(),
             QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    QVERIFY(thread.wait(5000));
}

void TestHashing::threadReportsMissingFile_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("upload") << 0;
    QTest::newRow("download") << 1;
}

void TestHashing::threadReportsMissingFile()
{
    QFETCH(int, kind);
    const QString path = m_dir.filePath(QStringLiteral("gone.bin"));
    if (kind == 0) {
        FileUploadMsg_c msg;
        msg.localpath = path;
        // The record starts with a 40-digit hash, so an empty one coming back shows that a failed
        // read clears the old value and does not pass it on.
        msg.setHash(QByteArray("0123456789012345678901234567890123456789"));
        GetFileHashThread thread(msg, nullptr);
        QSignalSpy spy(&thread, QOverload<FileUploadMsg_c>::of(&GetFileHashThread::signalGetFileHash));
        thread.start();
        QTRY_VERIFY_WITH_TIMEOUT(spy.count() > 0, 20000);
        QVERIFY(spy.at(0).at(0).value<FileUploadMsg_c>().hashText().isEmpty());
        QVERIFY(thread.wait(5000));
        // Read after wait(), when the thread can no longer be writing it.
        QVERIFY(!thread.errorString().isEmpty());
    } else {
        // Neither gone.bin nor gone.bin.Bexo_temp exists, so the download kind fails whichever of
        // the two it opens.
        FileDownloadMsg_c msg;
        msg.localpath = path;
        GetFileHashThread thread(msg, nullptr);
        QSignalSpy spy(&thread, QOverload<FileDownloadMsg_c>::of(&GetFileHashThread::signalGetFileHash));
        thread.start();
        QTRY_VERIFY_WITH_TIMEOUT(spy.count() > 0, 20000);
        QVERIFY(spy.at(0).at(0).value<FileDownloadMsg_c>().hashText().isEmpty());
        QVERIFY(thread.wait(5000));
    }
}

void TestHashing::sameHashIgnoresCase_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<bool>("same");
    const QByteArray lower("a9993e364706816aba3e25717850c26c9cd0d89d");
    QTest::newRow("equal") << lower << lower << true;
    QTest::newRow("upper vs lower") << lower << lower.toUpper() << true;
    // The form that toTransferHash() gives must compare equal to the plain hex text.
    QTest::newRow("zero padded") << lower << toTransferHash(lower) << true;
    QTest::newRow("different") << lower << QByteArray("da39a3ee5e6b4b0d3255bfef95601890afd80709") << false;
    // Two absent digests are no match; otherwise two files that both failed to hash would count as
    // identical.
    QTest::newRow("both empty") << QByteArray() << emptyTransferHash() << false;
}

void TestHashing::sameHashIgnoresCase()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(bool, same);
    QCOMPARE(FileHasher::sameHash(a, b), same);
}

// A QCoreApplication is enough here: the QTRY macros need its event loop, but nothing needs a
// display.
QTEST_GUILESS_MAIN(TestHashing)
#include "tst_hashing.moc"
