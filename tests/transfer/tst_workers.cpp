// The per-file workers and the pure path rules: chunk packets of the upload worker, its errors,
// the download worker's append rule, and the download path rules that keep farm paths inside.

#include "DownloadPaths.h"
#include "FileDownloadTable.h"
#include "FileIDTable.h"
#include "FileUploadTable.h"
#include "PackageHead.h"
#include "RecvFileThread.h"
#include "FileHasher.h"
#include "RecvOneFile.h"
#include "RecvProcess_FileDownload.h"
#include "SendFileThread.h"
#include "SendOneFile.h"
#include "SendProcess_FileUpload.h"
#include "TransferRecords.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

// Drives the upload worker SendOneFile, the download worker RecvOneFile and the DownloadPaths
// rules directly, with signal spies standing where the link and the owners would be. Upload tests
// ask for chunks by offset and decode the packets; download tests build chunks with chunk(), feed
// them in and read the temporary file back. Most slots are called on the test's own thread, so
// results are checked at once, and only digest threads, timers and deletions need the event loop.
// The packed and downloaded files live in one temporary directory, so file names must stay
// distinct or leftovers be removed first.
class TestWorkers : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this first and skips the tests if it fails. Registered metatypes are what lets
    // queued signals carry the record types between threads.
    void initTestCase() { registerTransferRecordMetaTypes(); registerPackageMetaTypes(); QVERIFY(m_dir.isValid()); }
    // Qt Test pairs each slot with the _data slot of the same name and runs it once per row;
    // QFETCH finds a value by column name and type, so a renamed column must be changed in both.
    void chunkPackets_data();
    void chunkPackets();
    void startErrors_data();
    void startErrors();
    void otherUploadsIgnored();
    void preparedChunksDropped_data();
    void preparedChunksDropped();
    void appendOnlyAtEnd_data();
    void appendOnlyAtEnd();
    void digestTakenAsWritten_data();
    void digestTakenAsWritten();
    void goneWhileDigesting();
    void unwritableTempIsError();
    void stallIsReported();
    void stopBeforeRunIsKept();
    void sanitize_data();
    void sanitize();
    void folderMapping_data();
    void folderMapping();
    void insideCheck_data();
    void insideCheck();

private:
    // Makes an upload record together with the packed file it points to, filled with size bytes of
    // 'z'. The file name holds only the size, so two calls with the same size overwrite one file.
    // The id varies with the size as well: 100 gives 900 + 3 = 903.
    FileUploadMsg_c record(qint64 size, int numtype = 1)
    {
        FileUploadMsg_c msg;
        msg.uploadFileId = 900 + size % 97;
        msg.numtype = numtype;
        msg.farmId = 4;
        msg.localId = 12;
        msg.filename = QStringLiteral("f.bin");
        msg.zipPath = m_dir.filePath(QStringLiteral("zip-%1.zip").arg(size));
        QFile f(msg.zipPath);
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray(static_cast<int>(size), 'z'));
        return msg;
    }
    // Shared by all tests of the run and removed with its contents when the test object goes.
    QTemporaryDir m_dir;
};

// Reads a big-endian field at a byte offset. There is no bounds check, so the caller compares the
// packet's size first, as chunkPackets does before it reads offsets up to 44 + 8 = 52.
static qint64 be64At(const QByteArray &b, int at) { return qFromBigEndian<qint64>(b.constData() + at); }
static qint32 be32At(const QByteArray &b, int at) { return qFromBigEndian<qint32>(b.constData() + at); }

void TestWorkers::chunkPackets_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("numtype");
    QTest::addColumn<QList<int>>("dataSizes");
    // No data packet is expected, not even an empty one: the first request, at offset 0, already
    // stands at the end of the file.
    QTest::newRow("empty file finishes at once") << qint64(0) << 1 << QList<int>{};
    QTest::newRow("one byte") << qint64(1) << 0 << QList<int>{1};
    QTest::newRow("exactly one chunk") << qint64(522240) << 1 << QList<int>{522240};
    QTest::newRow("one chunk and a byte") << qint64(522241) << 0 << QList<int>{522240, 1};
    // The file ends on a chunk boundary, so the request at 1044480 must give the finished signal
    // and not a packet without data.
    QTest::newRow("two whole chunks") << qint64(2 * 522240) << 1 << QList<int>{522240, 522240};
}

// Plays the link's part: it asks for each offset in turn and checks every packet field by field.
// For 522241 bytes the requests are at 0, 522240 and 522241, giving packets of 522292 and 53 bytes
// and then the finished signal.
void TestWorkers::chunkPackets()
{
    QFETCH(qint64, size);
    QFETCH(int, numtype);
    QFETCH(QList<int>, dataSizes);
    const FileUploadMsg_c msg = record(size, numtype);
    SendOneFile worker(msg, numtype, 2, msg.filename, nullptr);
    QSignalSpy data(&worker, &SendOneFile::signalSendData);
    QSignalSpy finished(&worker, &SendOneFile::signalSendOneFileFinished);
    QSignalSpy errors(&worker, &SendOneFile::signalSendOneFileError);

    qint64 start = 0;
    // The bound is inclusive on purpose: the one request more than there are chunks is the one
    // that makes the worker report the end.
    for (int i = 0; i <= dataSizes.size(); ++i) {   // the link asks again after every written chunk
        worker.slotSendFile(msg.uploadFileId, numtype, msg.farmId, start);
        if (i < dataSizes.size()) {
            QCOMPARE(data.count(), i + 1);
            const QByteArray packet = data.last().at(0).toByteArray();
            const int n = dataSizes.at(i);
            // The 52 bytes before the data are 28 of head and three 8-byte fields: file id, start
            // offset and total size.
            QCOMPARE(packet.size(), 52 + n);
            QCOMPARE(data.last().at(1).toLongLong(), qint64(52 + n));
            QCOMPARE(data.last().at(2).value<sendType_e>(), SEND_TYPE_FILE_DATA);
            // The 2 given to the constructor as its third argument has to come back with every
            // chunk.
            QCOMPARE(data.last().at(4).toInt(), 2);
            // The length word counts what follows it. It ends at byte 8, so a packet of 52 + n
            // bytes announces 44 + n; for one byte of data that is 45 in a packet of 53.
            QCOMPARE(be32At(packet, 4), 44 + n);                 // length word
            QCOMPARE(be32At(packet, 12), 3);                     // type: file data
            QCOMPARE(be32At(packet, 20), 11);
            // The message number depends on numtype, 1101 for 0 and 1107 for 1, and it also goes
            // into the hash checked next.
            QCOMPARE(be32At(packet, 24), numtype == 0 ? 1101 : 1107);
            // The hash covers everything from byte 28 on, so the three fields are protected along
            // with the data. A change to the layout before byte 28 has to move this offset too.
            QCOMPARE(be32At(packet, 16), getHash(11, numtype == 0 ? 1101 : 1107, packet.mid(28)));
            QCOMPARE(be64At(packet, 28), msg.uploadFileId);
            QCOMPARE(be64At(packet, 36), start);
            QCOMPARE(be64At(packet, 44), size);                  // the packed file's total size
            // Advancing by the expected size, not by what the packet says, makes a worker that
            // sends too little fail at the next start check.
            start += n;
        }
    }
    QCOMPARE(data.count(), dataSizes.size());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(errors.count(), 0);
    // After the end, a further request only repeats the ready-to-be-deleted answer.
    QSignalSpy ready(&worker, &SendOneFile::signalReadyToBeDeleted);
    // The link may ask once more before it learns of the end; the worker must answer without
    // finishing a second time.
    worker.slotSendFile(msg.uploadFileId, numtype, msg.farmId, start);
    QCOMPARE(ready.count(), 1);
    QCOMPARE(finished.count(), 1);
}

void TestWorkers::startErrors_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<int>("noticePackets");
    QTest::addColumn<int>("errorType");
    QTest::newRow("missing packed file") << false << qint64(0) << 0 << 2;
    QTest::newRow("negative start") << true << qint64(-5) << 0 << 1;
    QTest::newRow("start beyond the end") << true << qint64(1000) << 0 << 1;   // an error before any chunk
    // The first offset that is an error. Offset 100, the size itself, is the normal end of a
    // 100-byte file, as chunkPackets shows.
    QTest::newRow("start one past the end") << true << qint64(101) << 0 << 1;
}

// A request that cannot be served gives exactly one error and no packet. The error's second
// argument tells the cases apart: 2 when the packed file cannot be found, 1 when the offset lies
// outside it.
void TestWorkers::startErrors()
{
    QFETCH(bool, fileExists);
    QFETCH(qint64, start);
    QFETCH(int, noticePackets);
    QFETCH(int, errorType);
    FileUploadMsg_c msg = record(100);
    // Only the path is changed; the record stays valid otherwise, so the error can come from
    // nothing but the absent file.
    if (!fileExists)
        msg.zipPath = m_dir.filePath(QStringLiteral("absent.zip"));
    SendOneFile worker(msg, 1, 0, msg.filename, nullptr);
    QSignalSpy data(&worker, &SendOneFile::signalSendData);
    QSignalSpy errors(&worker, &SendOneFile::signalSendOneFileError);
    worker.slotSendFile(msg.uploadFileId, 1, msg.farmId, start);
    if (noticePackets) {   // first an empty packet carrying the real size, then the error
        QCOMPARE(data.count(), 1);
        const QByteArray notice = data.first().at(0).toByteArray();
        QCOMPARE(notice.size(), 52);
        QCOMPARE(be64At(notice, 44), qint64(100));
        QCOMPARE(errors.count(), 0);
        worker.slotSendFile(msg.uploadFileId, 1, msg.farmId, start);
    }
    QCOMPARE(data.count(), noticePackets);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().at(1).toInt(), errorType);
}

// Each of the first three requests differs from the worker's upload in one field only: file id,
// numtype, then farm id. A worker that left one of them out of its check would send a chunk here.
void TestWorkers::otherUploadsIgnored()
{
    const FileUploadMsg_c msg = record(10);
    SendOneFile worker(msg, 1, 0, msg.filename, nullptr);
    QSignalSpy data(&worker, &SendOneFile::signalSendData);
    worker.slotSendFile(msg.uploadFileId + 1, 1, msg.farmId, 0);
    worker.slotSendFile(msg.uploadFileId, 0, msg.farmId, 0);
    worker.slotSendFile(msg.uploadFileId, 1, msg.farmId + 1, 0);
    QCOMPARE(data.count(), 0);
    // The matching request proves that the silence before came from the fields and not from a
    // worker unable to send.
    worker.slotSendFile(msg.uploadFileId, 1, msg.farmId, 0);
    QCOMPARE(data.count(), 1);
}

void TestWorkers::preparedChunksDropped_data()
{
    QTest::addColumn<bool>("stop");   // else the file shrinks under the upload
    QTest::newRow("stopped (a refusal, a pause)") << true;
    QTest::newRow("the file shrinks: read as it is now, then an error") << false;
}

// With chunks read ahead, a stop or an error drops them: none is ever handed to the link, and a
// chunk read before the file changed is read again.
void TestWorkers::preparedChunksDropped()
{
    QFETCH(bool, stop);
    const qint64 c = 522240;
    // Two chunks are handed out below and up to kAhead more are held, so the read-ahead cannot
    // reach the end of the file and its fill level can be checked.
    const int chunks = ChunkPrefetcher::kAhead + 4;   // more than the read-ahead holds
    FileUploadMsg_c msg = record(chunks * c);
    // Each row gets its own file, since the second one is cut short during the test.
    msg.zipPath = m_dir.filePath(QStringLiteral("ahead-%1.zip").arg(stop));
    QFile f(msg.zipPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.write(QByteArray(int(chunks * c), 'a')) == chunks * c);
    f.close();
    // On the heap and watched through a QPointer because a stopped worker deletes itself; one on
    // the stack would be deleted twice.
    QPointer<SendOneFile> worker = new SendOneFile(msg, 1, 0, msg.filename, nullptr);
    QSignalSpy data(worker, &SendOneFile::signalSendData);
    QSignalSpy errors(worker, &SendOneFile::signalSendOneFileError);
    QSignalSpy ready(worker, &SendOneFile::signalReadyToBeDeleted);
    worker->slotSendFile(msg.uploadFileId, 1, msg.farmId, 0);
    // The second request makes the worker go on from a chunk it already sent, so the read-ahead is
    // checked while the upload is under way.
    worker->slotSendFile(msg.uploadFileId, 1, msg.farmId, c);
    QCOMPARE(data.count(), 2);
    // Read ahead in groups: the ring is full, or one short of it.
    QVERIFY(worker->preparedChunks() >= ChunkPrefetcher::kAhead - 1 && worker->preparedChunks() <= ChunkPrefetcher::kAhead);
    if (stop) {
        worker->slotRecvDeleteRequire();
        QCOMPARE(worker->preparedChunks(), 0);
        // The worker still exists here because no event has been processed since the stop. The
        // late request must be answered with ready-to-be-deleted again, hence two such signals,
        // and must not read or send.
        worker->slotSendFile(msg.uploadFileId, 1, msg.farmId, 2 * c);   // the link's late ask
        QCOMPARE(ready.count(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 20000);
    } else {
        // The chunk for offset 2 * c was read ahead as 522240 bytes, but the file now ends 10
        // bytes after that offset. Handing out the prepared copy would send bytes and a total size
        // the file no longer has.
        QVERIFY(QFile::resize(msg.zipPath, 2 * c + 10));
        worker->slotSendFile(msg.uploadFileId, 1, msg.farmId, 2 * c);
        QCOMPARE(data.count(), 3);   // the file as it is now: its last 10 bytes
        QCOMPARE(data.last().at(1).toLongLong(), qint64(52 + 10));
        QCOMPARE(be64At(data.last().at(0).toByteArray(), 44), 2 * c + 10);
        // The worker has sent up to 2 * c + 10, and cutting the file to 2 * c + 5 puts its next
        // offset 5 bytes past the end.
        QVERIFY(QFile::resize(msg.zipPath, 2 * c + 5));
        worker->slotSendFile(msg.uploadFileId, 1, msg.farmId, 2 * c + 10);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().at(1).toInt(), int(SendOneFile::StartBeyondEnd));
        QCOMPARE(worker->preparedChunks(), 0);
        // An error alone does not delete the worker; without a stop request the test has to do it.
        delete worker;
    }
    QCOMPARE(data.count(), stop ? 2 : 3);
}

// Builds what the farm sends for a download: the file id as 8 big-endian bytes, the start offset
// as 8 more, then the data. The id is 77 whatever worker gets it; workers are addressed by the
// slot's arguments, which is why unwritableTempIsError can use this for file 8.
static QByteArray chunk(qint64 start, const QByteArray &data)
{
    QByteArray out(16, '\0');
    qToBigEndian<qint64>(77, out.data());
    qToBigEndian<qint64>(start, out.data() + 8);
    return out + data;
}

void TestWorkers::appendOnlyAtEnd_data()
{
    QTest::addColumn<QList<int>>("starts");     // one chunk per start: "abc" at 0, then the given text
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<qint64>("announced");     // -1: no size announced
    QTest::addColumn<QByteArray>("kept");
    QTest::addColumn<int>("error");            // 0: none
    // After "abc" the file holds 3 bytes, so 3 is the one offset accepted next.
    QTest::newRow("in order") << QList<int>{0, 3} << QStringList{QStringLiteral("abc"), QStringLiteral("def")} << qint64(-1)
                              << QByteArray("abcdef") << 0;
    QTest::newRow("exactly the announced size") << QList<int>{0, 3} << QStringList{QStringLiteral("abc"), QStringLiteral("def")}
                                                << qint64(6) << QByteArray("abcdef") << 0;
    // "XX" at offset 1 would overwrite written bytes. The "def" that follows does fit at 3 and
    // must be refused all the same, since the download has failed by then.
    QTest::newRow("wrong offset: an error, the rest not taken")
        << QList<int>{0, 1, 3} << QStringList{QStringLiteral("abc"), QStringLiteral("XX"), QStringLiteral("def")} << qint64(-1)
        << QByteArray("abc") << int(RecvOneFile::BadOffset);
    QTest::newRow("gap ahead: an error") << QList<int>{0, 5} << QStringList{QStringLiteral("abc"), QStringLiteral("def")}
                                         << qint64(-1) << QByteArray("abc") << int(RecvOneFile::BadOffset);
    // 3 bytes written and 3 more make 6, over the announced 5. The chunk is refused whole instead
    // of being cut to the 2 bytes that would fit.
    QTest::newRow("past the announced size: an error, nothing of it written")
        << QList<int>{0, 3} << QStringList{QStringLiteral("abc"), QStringLiteral("def")} << qint64(5) << QByteArray("abc")
        << int(RecvOneFile::Overrun);
}

// Feeds a row's chunks, then compares the temporary file, the error and the completion. Small
// files are digested without a thread, so the completion is checked without waiting.
void TestWorkers::appendOnlyAtEnd()
{
    QFETCH(QList<int>, starts);
    QFETCH(QStringList, texts);
    QFETCH(qint64, announced);
    QFETCH(QByteArray, kept);
    QFETCH(int, error);
    const QString local = m_dir.filePath(QStringLiteral("down/sub/") + QString::fromLatin1(QTest::currentDataTag()).left(8) + QStringLiteral(".exr"));
    // A worker goes on from a temporary file it finds, so a leftover would make the chunk at
    // offset 0 a wrong offset.
    QFile::remove(local + QStringLiteral(".Bexo_temp"));
    RecvOneFile worker(77, 0, 5, local, nullptr, announced);
    QSignalSpy errors(&worker, &RecvOneFile::signalRecvOneFileError);
    // No data has come yet: the constructor is what makes the missing folders.
    QVERIFY(QDir(m_dir.filePath(QStringLiteral("down/sub"))).exists());
    for (int i = 0; i < starts.size(); ++i)
        worker.slotRecvData(77, 0, 5, chunk(starts.at(i), texts.at(i).toLatin1()), 0);
    // Offset 6 is just where the six-byte rows would go on, so only the differing numtype keeps
    // these bytes out.
    worker.slotRecvData(77, 1, 5, chunk(6, "nope"), 0);   // another download
    worker.slotRecvData(77, 0, 5, QByteArray(10, 'x'), 0); // shorter than the two fields
    // Read while the worker is still alive, so the bytes must be in the file without waiting for
    // its destructor.
    QFile f(worker.tempPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), kept);
    QCOMPARE(errors.count(), error ? 1 : 0);
    if (error)
        QCOMPARE(errors.first().at(3).toInt(), error);
    // The farm's end of file completes only a file that had no error.
    QSignalSpy complete(&worker, &RecvOneFile::signalDownloadComplete);
    // An empty data block with 1 as the last argument is the end-of-file message.
    worker.slotRecvData(77, 0, 5, QByteArray(), 1);
    QCOMPARE(complete.count(), error ? 0 : 1);
    if (!error) {
        QCOMPARE(complete.first().at(1).toInt(), 5);   // farm id before onoroff
        QCOMPARE(complete.first().at(3).toByteArray(), FileHasher::sha1Hex(kept));
    }
}

void TestWorkers::digestTakenAsWritten_data()
{
    QTest::addColumn<int>("keptBytes");    // in the temporary file before the worker starts
    QTest::addColumn<int>("totalBytes");
    QTest::addColumn<int>("chunkBytes");
    QTest::newRow("fresh, many chunks") << 0 << 3 * 522240 + 777 << 522240;
    // 1567497 bytes in all, 1000003 of them kept: the worker has to digest the kept part itself,
    // then takes chunks of 522240 and 45254 bytes.
    QTest::newRow("resumed after a part") << 1000003 << 3 * 522240 + 777 << 522240;
    // No chunk follows, so the digest comes wholly from the bytes already in the file. The chunk
    // size of 1 is not used in such rows.
    QTest::newRow("resumed, nothing left to come") << 4096 << 4096 << 1;
    QTest::newRow("empty file") << 0 << 0 << 1;
    // 994 bytes remain after the kept 7: 76 chunks of 13 and a last one of 6, none of them aligned
    // to a hash block.
    QTest::newRow("small odd chunks") << 7 << 1001 << 13;
    // Large enough for the digest's own thread.
    QTest::newRow("large, fresh") << 0 << int(RecvOneFile::kDigestThreadMin) + 3 * 522240 + 777 << 522240;
    QTest::newRow("large, resumed after a part") << 3000001 << int(RecvOneFile::kDigestThreadMin) + 1001 << 522240;
    QTest::newRow("large, resumed, nothing left to come") << int(RecvOneFile::kDigestThreadMin) << int(RecvOneFile::kDigestThreadMin) << 1;
}

// The digest the worker reports at the end equals the SHA-1 of the file it leaves.
void TestWorkers::digestTakenAsWritten()
{
    QFETCH(int, keptBytes);
    QFETCH(int, totalBytes);
    QFETCH(int, chunkBytes);
    QByteArray content(totalBytes, Qt::Uninitialized);
    for (int i = 0; i < totalBytes; ++i)
        content[i] = char((i * 131 + keptBytes) ^ (i >> 9));
    const QString local = m_dir.filePath(QStringLiteral("digest/") + QString::number(keptBytes) + QLatin1Char('-')
                                         + QString::number(totalBytes) + QStringLiteral(".exr"));
    // The folder is needed before the worker exists, because the kept part is written first.
    QVERIFY(QDir().mkpath(QFileInfo(local).absolutePath()));
    QFile::remove(local + QStringLiteral(".Bexo_temp"));
    if (keptBytes > 0) {
        // The inner scope closes the file, and so flushes it, before the worker looks at its size
        // to learn where to go on.
        QFile kept(local + QStringLiteral(".Bexo_temp"));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        QCOMPARE(kept.write(content.left(keptBytes)), qint64(keptBytes));
    }
    // The announced size is that of the whole file, kept part included.
    RecvOneFile worker(77, 0, 5, local, nullptr, totalBytes);
    QSignalSpy errors(&worker, &RecvOneFile::signalRecvOneFileError);
    QSignalSpy complete(&worker, &RecvOneFile::signalDownloadComplete);
    // Starts at the kept size, the only offset the worker accepts first; mid() shortens the last
    // chunk by itself.
    for (int at = keptBytes; at < totalBytes; at += chunkBytes)
        worker.slotRecvData(77, 0, 5, chunk(at, content.mid(at, chunkBytes)), 0);
    worker.slotRecvData(77, 0, 5, QByteArray(), 1);
    QCOMPARE(errors.count(), 0);
    // Large files are digested on a thread of their own, so the completion may arrive only once
    // events are processed.
    QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 1, 20000);
    const QByteArray reported = complete.first().at(3).toByteArray();
    // Two independent checks: against the content that was meant, and against the file on disk, so
    // neither a wrong digest nor wrongly written bytes can pass.
    QCOMPARE(reported, QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex());
    QCOMPARE(reported, FileHasher::sha1OfFile(worker.tempPath()).hex);
}

// A worker stopped while its digest thread still has chunks ends with it: the chunks are written,
// nothing is reported after it has gone.
void TestWorkers::goneWhileDigesting()
{
    const QString local = m_dir.filePath(QStringLiteral("digest/gone.exr"));
    QVERIFY(QDir().mkpath(QFileInfo(local).absolutePath()));
    QFile::remove(local + QStringLiteral(".Bexo_temp"));
    const QByteArray part(522240, 'g');
    // The division rounds down, so the four extra chunks bring the size safely over the limit at
    // which the digest gets its own thread.
    const int chunks = int(RecvOneFile::kDigestThreadMin / part.size()) + 4;
    auto *worker = new RecvOneFile(77, 0, 5, local, nullptr, qint64(chunks) * part.size());
    // Taken now because the file is examined after the worker has been deleted.
    const QString temp = worker->tempPath();
    QSignalSpy complete(worker, &RecvOneFile::signalDownloadComplete);
    for (int i = 0; i < chunks; ++i)
        worker->slotRecvData(77, 0, 5, chunk(qint64(i) * part.size(), part), 0);
    worker->slotRecvData(77, 0, 5, QByteArray(), 1);
    // Deleted straight after the end-of-file message, with no event processed between, so a report
    // from the digest thread cannot have been delivered yet.
    delete worker;
    // Gives a report left in the event queue its chance to arrive; without this the count would be
    // zero for no good reason.
    QCoreApplication::processEvents();
    QCOMPARE(complete.count(), 0);
    QCOMPARE(QFileInfo(temp).size(), qint64(chunks) * part.size());
}

// A folder without write permission keeps the temporary file from being made. The first chunk must
// then report WriteFailed once and not be lost silently.
void TestWorkers::unwritableTempIsError()
{
    const QString folder = m_dir.filePath(QStringLiteral("readonly"));
    QVERIFY(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    // Such rights, root's for example, would let the write succeed and the test fail for a reason
    // outside the worker.
    if (QFileInfo(folder).isWritable())
        QSKIP("running with rights that ignore folder permissions");
    RecvOneFile worker(8, 0, 1, folder + QStringLiteral("/x.bin"));
    QSignalSpy errors(&worker, &RecvOneFile::signalRecvOneFileError);
    worker.slotRecvData(8, 0, 1, chunk(0, "data"), 0);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().at(3).toInt(), int(RecvOneFile::WriteFailed));
    // Write permission is given back so that the temporary directory can be cleaned up.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestWorkers::stallIsReported()
{
    // Both settings are static and so reach every worker made afterwards. They are shortened
    // before the worker is made and set to 1000 and 90 again for later tests.
    RecvOneFile::setTickMs(20);
    RecvOneFile::setStallSeconds(3);
    RecvOneFile worker(9, 1, 2, m_dir.filePath(QStringLiteral("stall.bin")));
    QSignalSpy errors(&worker, &RecvOneFile::signalRecvOneFileError);
    // No data is ever sent, so the worker's own timer has to raise the error while this wait runs
    // the event loop.
    QVERIFY(errors.wait(30000));
    QCOMPARE(errors.first().at(3).toInt(), int(RecvOneFile::Stalled));
    RecvOneFile::setTickMs(1000);
    RecvOneFile::setStallSeconds(90);
}

void TestWorkers::stopBeforeRunIsKept()
{
    // A stop sent between a thread's creation and its run() ends it; nothing is started.
    FileIDTable ids;
    FileDownloadTable downloads(&ids);
    // Declared after the table it points to, so it is destroyed before it; the same order holds
    // for the upload builder below.
    RecvProcess_FileDownload receiver(&downloads, nullptr);
    RecvThreadState_c entry;
    entry.fileId = 41;
    entry.farmId = 2;
    downloads.addRecvThreadState(entry);
    QPointer<RecvFileThread> recv = new RecvFileThread(41, 0, 2, &downloads, m_dir.filePath(QStringLiteral("stop/a.exr")), &receiver);
    QSignalSpy recvReady(recv, &RecvFileThread::signalRecvIsReady);
    QSignalSpy recvGone(recv, &RecvFileThread::signalReadyToBeDeleted);
    // The thread object already listens although start() has not been called. The stop has to be
    // remembered until run(), which answers it without reporting ready.
    emit receiver.signalDeleteFileDownloadThread(41, 0, 2);
    downloads.setRecvThreadState(41, 0, 2, 2);
    recv->start();
    QTRY_COMPARE_WITH_TIMEOUT(recvGone.count(), 1, 20000);
    QCOMPARE(recvReady.count(), 0);
    // Still the 2 set before the start: a thread that went on as usual despite the stop could have
    // changed it.
    QCOMPARE(downloads.getRecvThreadState(41, 0, 2), 2);
    QTRY_VERIFY_WITH_TIMEOUT(recv.isNull(), 20000);   // the receiver ended and deleted it

    FileUploadTable uploads(&ids);
    SendProcess_FileUpload builder(&uploads, nullptr);
    FileUploadMsg_c msg = record(300);
    // The link is null, which is enough here: with the stop already waiting, no worker is to be
    // made for it.
    auto *send = new SendFileThread(msg, 0, 0, nullptr, &builder);
    QSignalSpy sendReady(send, &SendFileThread::signalSendIsReady);
    QSignalSpy sendGone(send, &SendFileThread::signalReadyToBeDeleted);
    emit builder.signalDeleteSendFileThread(msg.localId);
    send->start();
    QTRY_COMPARE_WITH_TIMEOUT(sendGone.count(), 1, 20000);
    QCOMPARE(sendReady.count(), 0);
    // Nothing here ties the handle's finished signal to its deletion, so the test waits for its
    // end and then deletes it itself.
    QVERIFY(send->wait(5000));   // the builder ended its loop
    delete send;
}

void TestWorkers::sanitize_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << QStringLiteral("job7\\beauty\\f001.exr") << QStringLiteral("job7/beauty/f001.exr");
    QTest::newRow("mixed and doubled separators") << QStringLiteral("a//b\\c") << QStringLiteral("a/b/c");
    // One leading separator is dropped and the rest placed below the download folder, while the
    // two leading backslashes of the unc row refuse the path.
    QTest::newRow("absolute reads below the folder") << QStringLiteral("/etc/x") << QStringLiteral("etc/x");
    // Any unsafe segment refuses the whole path: it becomes an error row, never a guess.
    QTest::newRow("parent steps") << QStringLiteral("../../x") << QString();
    QTest::newRow("parent steps inside") << QStringLiteral("a/../../b/./c") << QString();
    QTest::newRow("drive") << QStringLiteral("C:\\x") << QString();
    // A drive letter without a separator after it still names another place, so it is refused like
    // the full drive path.
    QTest::newRow("drive relative") << QStringLiteral("D:y\\z") << QString();
    QTest::newRow("unc") << QStringLiteral("\\\\host\\share\\f") << QString();
    QTest::newRow("nothing left") << QStringLiteral("../..") << QString();
    // Built by appending: the string builder's inlined copy trips a false overflow warning in GCC 12.
    QString nulInside = QStringLiteral("a/b.exr");
    // This path also holds parent steps, which alone would refuse it; the next row has nothing
    // wrong but the NUL.
    nulInside.append(QChar(0)).append(QStringLiteral("/../../x"));
    QTest::newRow("NUL cuts no name short") << nulInside << QString();
    QTest::newRow("NUL at the end") << QString(QStringLiteral("f.exr") + QChar(0)) << QString();
}

void TestWorkers::sanitize()
{
    QFETCH(QString, server);
    QFETCH(QString, safe);
    QCOMPARE(DownloadPaths::sanitizeServerPath(server), safe);
}

// The first segment of the listing is dropped when it equals the last name of the folder and
// something follows it: job7/beauty/f.exr in /res/job7 becomes /res/job7/beauty/f.exr, not
// job7/job7. Otherwise the whole relative path goes below the folder.
void TestWorkers::folderMapping_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("local");
    QTest::newRow("listing's root is the folder") << QStringLiteral("/res/job7") << QStringLiteral("job7/beauty/f.exr")
                                                   << QStringLiteral("/res/job7/beauty/f.exr");
    QTest::newRow("root is another name") << QStringLiteral("/res/out") << QStringLiteral("job7/f.exr")
                                          << QStringLiteral("/res/out/job7/f.exr");
    // Whole names are compared: job7 is only the beginning of job77, so it is kept as a folder.
    QTest::newRow("root only part of the name") << QStringLiteral("/res/job77") << QStringLiteral("job7/f.exr")
                                                << QStringLiteral("/res/job77/job7/f.exr");
    QTest::newRow("one segment") << QStringLiteral("/res/a") << QStringLiteral("f.exr") << QStringLiteral("/res/a/f.exr");
    // Dropping the only segment would leave the folder itself as the file's path, so the name
    // stays.
    QTest::newRow("one segment named as the folder") << QStringLiteral("/res/a") << QStringLiteral("a")
                                                     << QStringLiteral("/res/a/a");
    QTest::newRow("offline project root") << QStringLiteral("/res/alice/proj") << QStringLiteral("proj/out/a.exr")
                                          << QStringLiteral("/res/alice/proj/out/a.exr");
    // Hostile listings: names of folders above the download folder are only names below it.
    QTest::newRow("names the parent") << QStringLiteral("/home/alice/res/job7") << QStringLiteral("res/x")
                                      << QStringLiteral("/home/alice/res/job7/res/x");
    QTest::newRow("names a sibling") << QStringLiteral("/home/alice/res/job7") << QStringLiteral("job8/x")
                                     << QStringLiteral("/home/alice/res/job7/job8/x");
    QTest::newRow("names the home") << QStringLiteral("/home/alice/res/job7") << QStringLiteral("alice/.profile")
                                    << QStringLiteral("/home/alice/res/job7/alice/.profile");
    QTest::newRow("names the top") << QStringLiteral("/home/alice/res/job7") << QStringLiteral("home/alice/.profile")
                                   << QStringLiteral("/home/alice/res/job7/home/alice/.profile");
    // mapFolderEntry refuses a parent step by itself, even when its caller has not run the path
    // through sanitizeServerPath.
    QTest::newRow("unsanitised escape") << QStringLiteral("/res/job7") << QStringLiteral("../x") << QString();
    QTest::newRow("nothing to place") << QStringLiteral("/res/job7") << QString() << QString();
    QTest::newRow("no folder") << QString() << QStringLiteral("x") << QString();
}

void TestWorkers::folderMapping()
{
    QFETCH(QString, folder);
    QFETCH(QString, relative);
    QFETCH(QString, local);
    QCOMPARE(DownloadPaths::mapFolderEntry(folder, relative), local);
}

void TestWorkers::insideCheck_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("inside");
    QTest::newRow("below") << QStringLiteral("/a/b/c") << QStringLiteral("/a/b") << true;
    // The folder does not count as inside itself: a file needs a name below it.
    QTest::newRow("same") << QStringLiteral("/a/b") << QStringLiteral("/a/b") << false;
    // As plain text /a/bc/d begins with /a/b, so the comparison has to stop at a separator.
    QTest::newRow("sibling prefix") << QStringLiteral("/a/bc/d") << QStringLiteral("/a/b") << false;
    // The parent steps are resolved before comparing: this path is really /etc, though its text
    // begins with the folder.
    QTest::newRow("escapes") << QStringLiteral("/a/b/../../etc") << QStringLiteral("/a/b") << false;
}

void TestWorkers::insideCheck()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(bool, inside);
    QCOMPARE(DownloadPaths::isInside(path, folder), inside);
}

// Makes a QCoreApplication, which needs no display and still gives the event loop that the waits,
// timers and deferred deletions above depend on.
QTEST_GUILESS_MAIN(TestWorkers)
#include "tst_workers.moc"
