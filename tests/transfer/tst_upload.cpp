// Uploads end to end through the local farm's file servers: hashed, packed by the zip writer, sent in
// chunks on a real upload link, checked by the farm and completed; resume, the farm already
// holding the file, every refusal, a dropped link, and the errors that must not stall.

#include "TransferRig.h"

#include "LogRecorder.h"

#include "DownloadPaths.h"
#include "FarmServer.h"
#include "FarmSession.h"
#include "FileUploadTable.h"
#include "GetFileZipThread.h"
#include "IOByTcp.h"
#include "IOByTcp_Upload.h"
#include "LoginTable.h"
#include "MyTcp.h"
#include "RecvProcess_WebDisk.h"
#include "SendProcess_FileUpload.h"
#include "SendOneFile.h"
#include "SendProcess_WebDisk.h"
#include "CommonFunc.h"
#include "DataBase.h"
#include "PackageHead.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QDateTime>
#include <QThread>
#include <QtTest>

#include <atomic>

class TestUpload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sizes_data();
    void sizes();
    void chunksAtTheFarm_data();
    void chunksAtTheFarm();
    void refusalMidUploadStopsTheChunks();
    void onlineOrderFile();
    void idleSchedulerSleeps();
    void resumesFromFarmOffset();
    void farmAlreadyHasFile();
    void refusals_data();
    void refusals();
    void stuckQueues_data();
    void stuckQueues();
    void reloginRetriesOnlyCurable_data();
    void reloginRetriesOnlyCurable();
    void packing_data();
    void packing();
    void droppedLinkContinuesAfterReconnect();
    void reloginAsksTheSendingRowFirst();
    void changedFileIsNotSentAsQueued_data();
    void changedFileIsNotSentAsQueued();
    void finishAfterRefusalKeepsTheRefusal_data();
    void finishAfterRefusalKeepsTheRefusal();
    void missingLocalFileIsError();
    void badStartPoints_data();
    void badStartPoints();
    void farmDisabledMidTransfer();
    void pauseAndResume();
    void resumedWorkerIsAskedAgain();
    void lateHashChangesNothing_data();
    void lateHashChangesNothing();
    void idleLinksTakeWaitingFilesAtOnce();
    void storeRefusalStopsTheUpload_data();
    void storeRefusalStopsTheUpload();

private:
    QString localFile(const QString &name, qint64 size, int seed = 1)
    {
        const QString path = m_rig->localDir() + QStringLiteral("/src/") + name;
        return TransferRig::writeFile(path, TransferRig::pattern(size, seed)) ? path : QString();
    }
    bool waitStored(qint64 id, int kind, int status, int ms = 20000)
    {
        QDeadlineTimer deadline(ms);
        while (m_rig->storedUpload(id, kind).status != status) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(20);
        }
        return true;
    }
    // What the client has handed the upload link's socket since it connected (read on the link's
    // thread): it stays, give or take a heartbeat, once no worker sends.
    qint64 handedToLink(int which = 0)
    {
        IOByTcp_Upload *link = m_rig->uploadLink(which);
        qint64 bytes = -1;
        if (link)
            QMetaObject::invokeMethod(link, [link, &bytes] { bytes = link->myTcp()->bytesQueued(); }, Qt::BlockingQueuedConnection);
        return bytes;
    }
    TransferRig *m_rig = nullptr;
};

void TestUpload::initTestCase()
{
    // The local farm checks the archives it receives with 7za.
    if (QStandardPaths::findExecutable(QStringLiteral("7za")).isEmpty())
        QSKIP("7za is not installed");
    logrecorder::install();
}

void TestUpload::init()
{
    m_rig = new TransferRig(1);
    QVERIFY2(m_rig->start(), qPrintable(m_rig->why()));
}

void TestUpload::cleanup()
{
    DownloadPaths::setFreeSpaceFunction({});
    delete m_rig;
    m_rig = nullptr;
}

void TestUpload::sizes_data()
{
    QTest::addColumn<qint64>("size");
    QTest::newRow("0 bytes") << qint64(0);
    QTest::newRow("1 byte") << qint64(1);
    QTest::newRow("exactly one chunk") << qint64(522240);
    QTest::newRow("several chunks") << qint64(3 * 522240 + 17);
}

void TestUpload::sizes()
{
    QFETCH(qint64, size);
    const QString path = localFile(QStringLiteral("scene.max"), size);
    const qint64 id = 5000 + size % 1000;
    m_rig->queueProjectUpload(path, id);
    m_rig->goOnline();
    QVERIFY(waitStored(id, 1, 4));

    FarmFileStore &store = m_rig->store();
    QCOMPARE(store.checkState(id, 1), 110800);
    QCOMPARE(store.uploadedEntryName(id, 1), QString::number(id));       // one entry, named by the id
    QCOMPARE(TransferRig::readFile(store.uploadedFilePath(id, 1)), TransferRig::readFile(path));
    const QList<qint64> starts = store.chunkStarts(id, 1);
    QVERIFY(!starts.isEmpty());
    QCOMPARE(starts.first(), qint64(0));
    for (int i = 1; i < starts.size(); ++i)
        QCOMPARE(starts.at(i) - starts.at(i - 1), qint64(522240));
    // The packed archive is removed once the farm has checked the file.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(GetFileZipThread::zipPathFor(TransferRig::kFarm, id)), 20000);
    // The link is free again.
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->loginTable()->getFreeUploadLink(TransferRig::kFarm) != -1, 20000);
}

void TestUpload::chunksAtTheFarm_data()
{
    const qint64 c = 522240;
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("numtype");
    QTest::newRow("1 byte") << qint64(1) << 1;
    QTest::newRow("one chunk less a byte") << c - 1 << 0;
    QTest::newRow("one chunk") << c << 1;
    QTest::newRow("one chunk and a byte") << c + 1 << 1;
    QTest::newRow("two chunks less a byte") << 2 * c - 1 << 0;
    QTest::newRow("two chunks") << 2 * c << 1;
    QTest::newRow("more chunks than are read ahead") << 9 * c + 333 << 1;
}

// The chunks read ahead on the pool leave exactly as a chunk read and built on the spot: each
// one, at the farm, has the bytes of a packet built the plain way (fields, data, check value),
// in order, with rising sequence numbers, and the file ends once.
void TestUpload::chunksAtTheFarm()
{
    QFETCH(qint64, size);
    QFETCH(int, numtype);
    const int cmd = numtype == 0 ? 1101 : 1107;
    FarmServer farm(FarmRole::Upload);
    QVERIFY(farm.listen(0));
    std::atomic_bool connected{false};
    SendOneFile *worker = nullptr;
    QThread linkThread;
    linkThread.setObjectName(QStringLiteral("test-upload-link"));
    auto *link = new IOByTcp_Upload(6, FARM_LINK_UPLOAD, 0);
    link->moveToThread(&linkThread);
    linkThread.start();
    // Stopped on every way out, a failed check included: a thread destroyed while it runs aborts
    // the whole test binary, and none of the later tests runs.
    const auto stopLink = qScopeGuard([&] {
        delete worker;
        QMetaObject::invokeMethod(link, [link] { delete link; }, Qt::BlockingQueuedConnection);
        linkThread.quit();
        linkThread.wait();
    });
    connect(link, &IOByTcp::signalConnectedToServer, link, [&] { connected = true; }, Qt::DirectConnection);
    QMetaObject::invokeMethod(link, [&] { link->slotStartConnect(QHostAddress::LocalHost, farm.serverPort(), 6, 0, FARM_LINK_UPLOAD); });
    QTRY_VERIFY_WITH_TIMEOUT(connected.load(), 20000);

    const QByteArray file = TransferRig::pattern(size, 7);
    FileUploadMsg_c msg;
    msg.uploadFileId = 31000 + size % 1000;
    msg.numtype = numtype;
    msg.farmId = 6;
    msg.localId = 3;
    msg.filename = QStringLiteral("scene.max");
    msg.zipPath = m_rig->localDir() + QStringLiteral("/packed.zip");
    QVERIFY(TransferRig::writeFile(msg.zipPath, file));
    worker = new SendOneFile(msg, numtype, 0, msg.filename, link);
    QSignalSpy finished(worker, &SendOneFile::signalSendOneFileFinished);
    QSignalSpy errors(worker, &SendOneFile::signalSendOneFileError);
    worker->slotSendFile(msg.uploadFileId, numtype, 6, 0);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    const qint64 chunks = (size + 522239) / 522240;
    QTRY_COMPARE_WITH_TIMEOUT(qint64(farm.framesFor(11, cmd).size()), chunks, 10000);
    QCOMPARE(errors.count(), 0);

    int lastSn = -1;
    qint64 start = 0;
    for (const ReceivedFrame &f : farm.framesFor(11, cmd)) {
        const QByteArray data = file.mid(int(start), int(qMin<qint64>(522240, size - start)));
        const QByteArray body = CommonFunc::int64ToByteArray(msg.uploadFileId) + CommonFunc::int64ToByteArray(start)
            + CommonFunc::int64ToByteArray(size) + data;
        QVERIFY(f.checkOk);
        QCOMPARE(f.type, 3);
        QCOMPARE(f.check, getHash(11, cmd, body));
        QCOMPARE(f.length, 28 + body.size());
        QVERIFY(f.body == body);
        QVERIFY(f.sn > lastSn);
        lastSn = f.sn;
        start += data.size();
    }
    QCOMPARE(start, size);
    QCOMPARE(finished.count(), 1);
}

// The farm refuses a chunk in the middle of a large file: the row ends as an error, no chunk the
// worker had read ahead goes out after the stop, and what did reach the farm is a run of chunks
// from the start, each whole.
void TestUpload::refusalMidUploadStopsTheChunks()
{
    const qint64 id = 8800;
    const QString path = localFile(QStringLiteral("refused-mid.max"), 64 * 522240, 9);
    FarmFileStore &store = m_rig->store();
    int seen = 0;
    connect(&m_rig->farm().upload(), &FarmServer::frameReceived, this, [&](const ReceivedFrame &f) {
        if (f.cmd == 1107 && ++seen == 3)
            store.failNextChunk(id, 1, 110703);
    });
    QSignalSpy error(m_rig->recvWebDisk(), &RecvProcess_WebDisk::signalRecvFileUploadError);
    m_rig->queueProjectUpload(path, id);
    m_rig->goOnline();
    QVERIFY(waitStored(id, 1, 7));
    QCOMPARE(m_rig->storedUpload(id, 1).error, 110703);
    QCOMPARE(error.count(), 1);
    // Once the link is free again, nothing more of the file arrives.
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->loginTable()->getFreeUploadLink(TransferRig::kFarm) != -1, 20000);
    // From then on the client hands its link no more of the file (a heartbeat is far smaller than
    // a chunk). Chunks already on the wire may still reach a slow farm: those are counted below.
    const qint64 handedOn = handedToLink();
    QVERIFY(handedOn >= 0);
    QTest::qWait(1000);   // room for a chunk read ahead, were it to go out
    QVERIFY2(handedToLink() - handedOn < 522240, qPrintable(QString::number(handedToLink() - handedOn)));
    // How many of the chunks handed on before the refusal came reach the farm depends on how soon
    // the client reads the refusal beside the farm's reads (beside load, all of them may): what
    // the client hands on after it is checked above; what arrived is whole and in order.
    const QList<ReceivedFrame> chunks = m_rig->farm().upload().framesFor(11, 1107);
    for (int i = 0; i < chunks.size(); ++i) {
        QVERIFY(chunks.at(i).checkOk);
        QCOMPARE(chunks.at(i).chunkField(1), qint64(i) * 522240);
    }
}

void TestUpload::onlineOrderFile()
{
    const QString path = localFile(QStringLiteral("order.max"), 700000, 3);
    m_rig->queueOrderUpload(path, 6001);
    m_rig->goOnline();
    QVERIFY(waitStored(6001, 0, 4));
    QCOMPARE(m_rig->store().checkState(6001, 0), 110200);
    QCOMPARE(TransferRig::readFile(m_rig->store().uploadedFilePath(6001, 0)), TransferRig::readFile(path));
    const auto asks = m_rig->farm().webDisk().framesFor(11, 1100);
    QVERIFY(!asks.isEmpty());
    QCOMPARE(asks.first().json().value(QStringLiteral("orderId")).toString(), QStringLiteral("O1"));
    QCOMPARE(asks.first().json().value(QStringLiteral("hash")).toString(),
             QString::fromLatin1(QCryptographicHash::hash(TransferRig::readFile(path), QCryptographicHash::Sha1).toHex()));
}

// With nothing held and no link taken the scheduler's timer sleeps; a queued file wakes it, and
// once the file is up it sleeps again.
void TestUpload::idleSchedulerSleeps()
{
    m_rig->scheduler()->setTickInterval(10);
    m_rig->goOnline();
    QTRY_VERIFY_WITH_TIMEOUT(!m_rig->scheduler()->isTimerAwake(), 20000);
    const QString path = localFile(QStringLiteral("late.max"), 300000, 4);
    m_rig->queueProjectUpload(path, 6002);
    QVERIFY(waitStored(6002, 1, 4));
    QCOMPARE(TransferRig::readFile(m_rig->store().uploadedFilePath(6002, 1)), TransferRig::readFile(path));
    QTRY_VERIFY_WITH_TIMEOUT(!m_rig->scheduler()->isTimerAwake(), 20000);
    m_rig->scheduler()->slotStopTime();
    m_rig->scheduler()->wakeTimer();   // stopped stays stopped
    QVERIFY(!m_rig->scheduler()->isTimerAwake());
}

void TestUpload::resumesFromFarmOffset()
{
    const qint64 id = 7001;
    const QString path = localFile(QStringLiteral("big.max"), 2 * 522240 + 999, 4);
    // The archive an earlier attempt left, and the part of it the farm already holds.
    FileUploadMsg_c msg;
    msg.localpath = path;
    msg.uploadFileId = id;
    msg.zipPath = GetFileZipThread::zipPathFor(TransferRig::kFarm, id);
    GetFileZipThread pack(msg, 0, nullptr);
    QSignalSpy packed(&pack, &GetFileZipThread::signalGetFileZip);
    pack.start();
    QTRY_VERIFY_WITH_TIMEOUT(packed.count() > 0, 20000);
    QCOMPARE(packed.first().at(1).toInt(), 0);
    QVERIFY(pack.wait(5000));
    const QByteArray zip = TransferRig::readFile(msg.zipPath);
    const qint64 held = 600000;
    m_rig->store().seedPartialUpload(id, 1, zip.left(held));

    m_rig->queueProjectUpload(path, id);
    m_rig->goOnline();
    QVERIFY(waitStored(id, 1, 4));
    QCOMPARE(m_rig->store().chunkStarts(id, 1).first(), held);
    QCOMPARE(TransferRig::readFile(m_rig->store().uploadedZipPath(id, 1)), zip);
    QCOMPARE(TransferRig::readFile(m_rig->store().uploadedFilePath(id, 1)), TransferRig::readFile(path));
}

void TestUpload::farmAlreadyHasFile()
{
    const qint64 id = 7101;
    m_rig->store().addKnownUpload(id, 1);
    m_rig->queueProjectUpload(localFile(QStringLiteral("known.max"), 1000), id);
    m_rig->goOnline();
    QVERIFY(waitStored(id, 1, 4));
    QVERIFY(m_rig->store().chunkStarts(id, 1).isEmpty());
    QCOMPARE(m_rig->farm().upload().framesFor(11, 1107).size(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->loginTable()->getFreeUploadLink(TransferRig::kFarm) != -1, 20000);
}

void TestUpload::refusals_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("operation");   // of the go-ahead (state 0: the farm's own go-ahead)
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("error");
    QTest::newRow("project refused") << 1 << 110601 << 1 << 7 << 110601;
    QTest::newRow("project unknown id: an error row") << 1 << 110605 << 1 << 7 << 110605;
    QTest::newRow("project awaiting check") << 1 << 110608 << 1 << 3 << 0;
    QTest::newRow("project go-ahead for another operation") << 1 << 0 << 2 << 7 << int(RecvProcess_WebDisk::kBadGoAhead);
    QTest::newRow("order refused") << 0 << 110001 << 1 << 7 << 110001;
    QTest::newRow("order refused 110006") << 0 << 110006 << 1 << 7 << 110006;
    QTest::newRow("order unknown id: an error row") << 0 << 110005 << 1 << 7 << 110005;
    QTest::newRow("order awaiting check") << 0 << 110008 << 1 << 3 << 0;
    QTest::newRow("order web disk full") << 0 << 110002 << 1 << 7 << 110002;
    QTest::newRow("order go-ahead for another operation") << 0 << 0 << 0 << 7 << int(RecvProcess_WebDisk::kBadGoAhead);
}

void TestUpload::refusals()
{
    QFETCH(int, kind);
    QFETCH(int, state);
    QFETCH(int, operation);
    QFETCH(int, status);
    QFETCH(int, error);
    const qint64 id = 8000 + state % 1000 + operation * 7;
    if (state != 0)
        m_rig->store().setAskState(id, kind, state, -1);
    else
        m_rig->store().forceGoOperation(id, kind, operation);
    const QString path = localFile(QStringLiteral("refused.max"), 100);
    const int localId = kind == 0 ? m_rig->queueOrderUpload(path, id) : m_rig->queueProjectUpload(path, id);
    // A second file of the same job: the queue must move on to it.
    const qint64 nextId = id + 500;
    const QString nextPath = localFile(QStringLiteral("next.max"), 300, 2);
    if (kind == 0)
        m_rig->queueOrderUpload(nextPath, nextId);
    else
        m_rig->queueProjectUpload(nextPath, nextId);
    QSignalSpy full(m_rig->recvWebDisk(), &RecvProcess_WebDisk::signalSkyDriveFull);
    QSignalSpy refused(m_rig->recvWebDisk(), &RecvProcess_WebDisk::signalUploadRequestError);
    m_rig->goOnline();
    QTRY_VERIFY_WITH_TIMEOUT(refused.count() > 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->storedUpload(id, kind).status, status, 20000);
    QCOMPARE(m_rig->storedUpload(id, kind).error, error);
    if (status == 7) {   // an error row the user sees, in memory as in the store
        QCOMPARE(m_rig->uploads()->getMsg(localId).status, 7);
        QCOMPARE(m_rig->uploads()->getMsg(localId).error, error);
    }
    QCOMPARE(full.count(), state == 110002 ? 1 : 0);
    if (state == 110002)
        QCOMPARE(full.first().at(0).toString(), QStringLiteral("O1"));
    // Nothing of it was sent; the next file goes up, and the link is free again.
    QVERIFY(m_rig->store().chunkStarts(id, kind).isEmpty());
    QVERIFY(waitStored(nextId, kind, 4));
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->loginTable()->getFreeUploadLink(TransferRig::kFarm) != -1, 20000);
}

void TestUpload::stuckQueues_data()
{
    // Each case blocks the first record; the queue must end with an error row for it and the
    // next record uploaded, within a bounded time on the shortened tick.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("error");
    QTest::newRow("order start never confirmed") << QStringLiteral("unanswered 1/198") << int(SendProcess_WebDisk::OrderNotConfirmed);
    QTest::newRow("record without an id") << QStringLiteral("missing id") << int(FileUploadTable::kErrorNoFileId);
    QTest::newRow("record of another farm") << QStringLiteral("other farm") << -1;
}

void TestUpload::stuckQueues()
{
    QFETCH(QString, fault);
    QFETCH(int, error);
    m_rig->scheduler()->setTickInterval(20);
    const QString path = localFile(QStringLiteral("first.max"), 200);
    int first = -1;
    qint64 firstId = 7101;
    int kind = 0;
    if (fault == QLatin1String("unanswered 1/198")) {
        m_rig->setUnansweredOrder(QStringLiteral("SILENT"));
        first = m_rig->queueOrderUpload(path, firstId, QStringLiteral("SILENT"));
    } else if (fault == QLatin1String("missing id")) {
        firstId = -1;
        first = m_rig->queueOrderUpload(path, firstId, QStringLiteral("NOID"));
    } else {
        // Of the current project, but stored for another farm: it is checked once per tick (no
        // loop) and, with nothing in flight, its project is started afresh on the file's farm.
        kind = 1;
        first = m_rig->queueProjectUpload(path, firstId);
        FileUploadMsg_c m = m_rig->uploads()->getMsg(first);
        m_rig->uploads()->setCurrentUploadProjectNum(m.projectnum);
        m_rig->uploads()->setCurrentUploadFarmId(TransferRig::kFarm + 1);
    }
    const qint64 nextId = 7201;
    m_rig->queueOrderUpload(localFile(QStringLiteral("next.max"), 300, 2), nextId, QStringLiteral("O2"));
    // The asks and checks are counted in ticks: the bound on them is the waits' own, wide for a
    // busy machine.
    m_rig->goOnline();
    QVERIFY(waitStored(nextId, 0, 4, 60000));
    if (error == -1) {   // the record of the other farm was not failed: it went up on its farm
        QVERIFY(waitStored(firstId, kind, 4, 60000));
    } else {
        QCOMPARE(m_rig->uploads()->getMsg(first).status, 7);
        QCOMPARE(m_rig->uploads()->getMsg(first).error, error);
    }
    if (fault == QLatin1String("unanswered 1/198"))
        QCOMPARE(m_rig->orderStartAsks().count(QStringLiteral("SILENT")), SendProcess_WebDisk::kOrderAskAttempts);
}

void TestUpload::reloginRetriesOnlyCurable_data()
{
    // A farm link logs in again (an upload link, or only the web-disk link): what a reconnect
    // cures waits again, the rest stays an error until the user retries it. The row moves in
    // memory and in the store alike, by the reason the store holds.
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("storedError");
    QTest::addColumn<int>("statusAfter");
    QTest::newRow("web-disk link lost") << int(SendProcess_WebDisk::FarmUnavailable) << int(SendProcess_WebDisk::FarmUnavailable) << 1;
    QTest::newRow("order start unconfirmed") << int(SendProcess_WebDisk::OrderNotConfirmed) << int(SendProcess_WebDisk::OrderNotConfirmed) << 1;
    QTest::newRow("upload link not logged in") << 500000 << 500000 << 1;
    QTest::newRow("sender stalled") << 600004 << 600004 << 1;
    QTest::newRow("file missing stays") << int(SendProcess_WebDisk::LocalFileMissing) << int(SendProcess_WebDisk::LocalFileMissing) << 7;
    QTest::newRow("farm's refusal stays") << 110001 << 110001 << 7;
    QTest::newRow("packing error stays") << 210000 << 210000 << 7;
    QTest::newRow("path not in the job stays") << int(FileUploadTable::kErrorPathNotInJob) << int(FileUploadTable::kErrorPathNotInJob) << 7;
    QTest::newRow("held without its reason, stored with a curable one") << 0 << int(SendProcess_WebDisk::FarmUnavailable) << 1;
    QTest::newRow("held curable, stored refused") << int(SendProcess_WebDisk::FarmUnavailable) << 110001 << 7;
}

void TestUpload::reloginRetriesOnlyCurable()
{
    QFETCH(int, error);
    QFETCH(int, storedError);
    QFETCH(int, statusAfter);
    const qint64 id = 7301;
    const int localId = m_rig->queueProjectUpload(localFile(QStringLiteral("relogin.max"), 100), id);
    FileUploadMsg_c m = m_rig->uploads()->getMsg(localId);
    m.status = 7;
    m.error = error;
    m_rig->uploads()->updateMsg(m);
    m.error = storedError;
    m_rig->uploads()->insertMsg(m);   // the row alone
    QCOMPARE(m_rig->uploads()->getMsg(localId).error, error);
    QCOMPARE(m_rig->storedUpload(id, 1).error, storedError);
    m_rig->scheduler()->slotOnlineSet_farm(TransferRig::kFarm);
    QCOMPARE(m_rig->uploads()->getMsg(localId).status, statusAfter);
    QCOMPARE(m_rig->storedUpload(id, 1).status, statusAfter);
}

void TestUpload::packing_data()
{
    QTest::addColumn<QString>("case_");
    QTest::newRow("no room to pack") << QStringLiteral("no room");
    QTest::newRow("stale packed file is packed afresh") << QStringLiteral("stale zip");
}

void TestUpload::packing()
{
    QFETCH(QString, case_);
    const qint64 id = 7401;
    const QString path = localFile(QStringLiteral("pack.max"), 5000, 21);
    const QString zip = GetFileZipThread::zipPathFor(TransferRig::kFarm, id);
    if (case_ == QLatin1String("no room")) {
        DownloadPaths::setFreeSpaceFunction([](const QString &) { return quint64(4000); });
    } else {
        TransferRig::writeFile(zip, "an archive of an older version of the file");
        QFile old(zip);
        QVERIFY(old.open(QIODevice::ReadWrite));
        QVERIFY(old.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    }
    m_rig->queueProjectUpload(path, id);
    m_rig->goOnline();
    if (case_ == QLatin1String("no room")) {
        QVERIFY(waitStored(id, 1, 7));
        DownloadPaths::setFreeSpaceFunction({});
        QCOMPARE(m_rig->storedUpload(id, 1).error, int(SendProcess_WebDisk::NoRoomToPack));
        QVERIFY(!QFile::exists(zip));
        QTRY_VERIFY_WITH_TIMEOUT(m_rig->loginTable()->getFreeUploadLink(TransferRig::kFarm) != -1, 20000);
        return;
    }
    QVERIFY(waitStored(id, 1, 4));
    QCOMPARE(TransferRig::readFile(m_rig->store().uploadedFilePath(id, 1)), TransferRig::readFile(path));
}

void TestUpload::droppedLinkContinuesAfterReconnect()
{
    // Long enough that the resumed part takes many rounds of the link's write reports: a link
    // that counted the bytes lost with the old connection stalled after two chunks.
    const qint64 id = 9001;
    const QString path = localFile(QStringLiteral("drop.max"), 40 * 522240 + 99, 9);
    IOByTcp_Upload *link = m_rig->uploadLink(0);
    // What the farm link supervisor does when an upload link drops.
    connect(link, &IOByTcp::signalDisconnectedToServer, m_rig, [this] {
        const int index = m_rig->uploadLinkIndexes().first();
        m_rig->loginTable()->setConnected_FileUpload(false, TransferRig::kFarm, index);
        m_rig->loginTable()->setLoggedIn_FileUpload(false, TransferRig::kFarm, index);
        m_rig->scheduler()->slotOfflineSet_farm(TransferRig::kFarm);
    });
    QSignalSpy dropped(link, &IOByTcp::signalDisconnectedToServer);
    FarmFileStore &store = m_rig->store();
    store.setPace(40);   // the farm takes its time, so the drop comes mid-file
    m_rig->queueProjectUpload(path, id);
    m_rig->goOnline();
    // The farm hangs up once it holds part of the file.
    QTRY_VERIFY_WITH_TIMEOUT(store.uploadedBytes(id, 1) > 0, 20000);
    FarmSession *session = m_rig->farm().upload().lastSession();
    QVERIFY(session);
    const int closedId = session->id();
    session->close();
    const QPointer<FarmSession> closed(session);
    QTRY_VERIFY_WITH_TIMEOUT(dropped.count() > 0, 10000);
    QVERIFY(waitStored(id, 1, 7, 20000));
    QCOMPARE(m_rig->storedUpload(id, 1).error, int(SendProcess_WebDisk::FarmUnavailable));
    // What the farm read before it hung up is all written once the closed session is gone (the
    // farm deletes it when every frame it read is handled) and no write of the file is pending.
    QTRY_VERIFY_WITH_TIMEOUT(closed.isNull() && !store.writesPending(id, 1), 20000);
    const qint64 held = store.uploadedBytes(id, 1);
    QVERIFY(held > 0);
    QVERIFY2(held < 40 * 522240, "the farm hung up too late to leave part of the file");

    store.setPace(0);
    QVERIFY(m_rig->reconnectUploadLink(0));
    QVERIFY(waitStored(id, 1, 4, 60000));
    // The new link went on where the farm stood, and the file never started over.
    qint64 resumedAt = -1;
    for (const ReceivedFrame &f : m_rig->farm().upload().framesFor(11, 1107)) {
        if (f.sessionId != closedId) {
            resumedAt = f.chunkField(1);
            break;
        }
    }
    QCOMPARE(resumedAt, held);
    QCOMPARE(store.chunkStarts(id, 1).count(qint64(0)), 1);
    QCOMPARE(TransferRig::readFile(store.uploadedFilePath(id, 1)), TransferRig::readFile(path));
}

// The business link drops while row 960 is asked and unanswered (2) and row 961, queued after it,
// waits for the farm's check (3): after the re-login the first ask names 961, then 960, and both
// go up.
void TestUpload::reloginAsksTheSendingRowFirst()
{
    delete m_rig;
    m_rig = new TransferRig(2);
    QVERIFY2(m_rig->start(), qPrintable(m_rig->why()));
    FarmFileStore &store = m_rig->store();
    store.setAskState(960, 1, 0);   // the first ask for 960 is never answered
    store.holdEndCheck(961, 1);     // 961's check does not come before the link drops
    const QString first = localFile(QStringLiteral("asked.max"), 3000, 31);
    const QString second = localFile(QStringLiteral("sent.max"), 4000, 32);
    const int asked = m_rig->queueProjectUpload(first, 960);
    const int sent = m_rig->queueProjectUpload(second, 961);
    m_rig->goOnline();
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->uploads()->getMsgState(sent), int(UPLOAD_AWAITING_CHECK), 20000);
    QCOMPARE(m_rig->uploads()->getMsgState(asked), int(UPLOAD_SENDING));
    const int asksBefore = m_rig->farm().webDisk().framesFor(11, 1106).size();

    m_rig->dropBusinessLink();
    QCOMPARE(m_rig->uploads()->getMsgState(asked), int(UPLOAD_WAITING));
    QCOMPARE(m_rig->uploads()->getMsgState(sent), int(UPLOAD_WAITING));
    m_rig->uploads()->readFromDataBase();   // the queue's refill runs while the link is down
    m_rig->loginAgain();
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->farm().webDisk().framesFor(11, 1106).size() >= asksBefore + 2, 20000);
    const QList<ReceivedFrame> asks = m_rig->farm().webDisk().framesFor(11, 1106).mid(asksBefore);
    QCOMPARE(asks.at(0).json().value(QStringLiteral("fileId")).toVariant().toLongLong(), qint64(961));
    QCOMPARE(asks.at(1).json().value(QStringLiteral("fileId")).toVariant().toLongLong(), qint64(960));
    store.releaseEndChecks();   // the farm held 961 whole: its check comes now
    QVERIFY(waitStored(961, 1, 4));
    QVERIFY(waitStored(960, 1, 4));
    QCOMPARE(TransferRig::readFile(store.uploadedFilePath(960, 1)), TransferRig::readFile(first));
    QCOMPARE(TransferRig::readFile(store.uploadedFilePath(961, 1)), TransferRig::readFile(second));
}

// A file that changed under its queued upload: what goes to the farm and what the row says
// complete is the file as it is when sent, hashed again when it changed before anything went;
// a file emptied after it was queued, or changed once part of it is on the farm, fails visibly.
void TestUpload::changedFileIsNotSentAsQueued_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("status");   // of the row in the end
    QTest::addColumn<int>("error");
    QTest::newRow("emptied before its turn") << QStringLiteral("emptied") << 7 << int(SendProcess_WebDisk::SourceEmptied);
    QTest::newRow("grown after it was hashed") << QStringLiteral("grown after hash") << 4 << 0;
    QTest::newRow("grown after its go-ahead") << QStringLiteral("grown after go-ahead") << 4 << 0;
    QTest::newRow("changed with part of it on the farm") << QStringLiteral("changed, part sent") << 7
                                                         << int(SendProcess_WebDisk::SourceChanged);
    QTest::newRow("written again at every ask") << QStringLiteral("always written") << 7 << int(SendProcess_WebDisk::SourceChanged);
    // A row of a queue written before the modification time was kept, its file emptied since.
    QTest::newRow("older row, emptied") << QStringLiteral("older row emptied") << 7 << int(SendProcess_WebDisk::SourceEmptied);
    // Changed with part of it on the farm, then started again by the user: sent whole, afresh.
    QTest::newRow("changed, part sent, started again") << QStringLiteral("changed, part sent, restarted") << 4 << 0;
}

void TestUpload::changedFileIsNotSentAsQueued()
{
    QFETCH(QString, change);
    QFETCH(int, status);
    QFETCH(int, error);
    const qint64 id = 9601;
    const QByteArray queued = TransferRig::pattern(300000, 41);
    const QByteArray later = TransferRig::pattern(450000, 42);
    const QString path = m_rig->localDir() + QStringLiteral("/src/scene.max");
    QVERIFY(TransferRig::writeFile(path, queued));
    const int localId = m_rig->queueProjectUpload(path, id);
    FileUploadMsg_c row = m_rig->uploads()->getMsg(localId);
    QCOMPARE(row.filesize, qint64(queued.size()));
    QVERIFY(row.filemtime != 0);
    const auto sha1 = [](const QByteArray &data) { return QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex(); };
    QMetaObject::Connection watch;
    const auto unwatch = qScopeGuard([&] { disconnect(watch); });
    if (change == QLatin1String("emptied")) {
        QVERIFY(TransferRig::writeFile(path, QByteArray()));
    } else if (change == QLatin1String("older row emptied")) {
        row.filemtime = 0;
        QVERIFY(m_rig->uploads()->updateMsg(row));
        QVERIFY(TransferRig::writeFile(path, QByteArray()));
    } else if (change == QLatin1String("grown after go-ahead")) {
        // Right when the farm reads the ask, before its go-ahead leaves.
        watch = connect(&m_rig->farm().webDisk(), &FarmServer::frameReceived, this, [&](const ReceivedFrame &f) {
            if (f.cmd == proto::upload::kAskOffline.cmd && TransferRig::readFile(path) == queued)
                TransferRig::writeFile(path, later);
        });
    } else if (change == QLatin1String("always written")) {
        watch = connect(&m_rig->farm().webDisk(), &FarmServer::frameReceived, this, [&](const ReceivedFrame &f) {
            if (f.cmd == proto::upload::kAskOffline.cmd)
                TransferRig::writeFile(path, TransferRig::readFile(path) + QByteArray(1000, 'w'));
        });
    } else {
        // Hashed by an earlier attempt; with part of it on the farm in the last case.
        row.setHash(sha1(queued));
        QVERIFY(m_rig->uploads()->updateMsg(row));
        if (change.startsWith(QLatin1String("changed, part sent")))
            m_rig->store().seedPartialUpload(id, 1, QByteArray(100000, 'p'));
        QVERIFY(TransferRig::writeFile(path, later));
    }
    m_rig->goOnline();
    if (change == QLatin1String("changed, part sent, restarted")) {
        QVERIFY(waitStored(id, 1, 7));
        QCOMPARE(m_rig->storedUpload(id, 1).error, int(SendProcess_WebDisk::SourceChanged));
        QCOMPARE(uploadStatusText(7, m_rig->storedUpload(id, 1).error), QStringLiteral("文件已修改，请重试"));
        QVERIFY(m_rig->uploads()->restartMsg(localId));
        const FileUploadMsg_c restarted = m_rig->uploads()->getMsg(localId);
        QCOMPARE(restarted.status, int(UPLOAD_WAITING));
        QVERIFY(restarted.hashText().isEmpty());
        QCOMPARE(restarted.filesize, qint64(later.size()));
    }
    QVERIFY(waitStored(id, 1, status));
    const FileUploadMsg_c done = m_rig->storedUpload(id, 1);
    QCOMPARE(done.error, error);
    const QList<ReceivedFrame> asks = m_rig->farm().webDisk().framesFor(11, 1106);
    if (status == 4) {
        // The farm holds the file as it is now; the row and the last ask say so. Started again,
        // it went from its first byte, not after the old file's part.
        if (change == QLatin1String("changed, part sent, restarted"))
            QCOMPARE(m_rig->store().chunkStarts(id, 1).value(0, -1), qint64(0));
        QCOMPARE(TransferRig::readFile(m_rig->store().uploadedFilePath(id, 1)), later);
        QCOMPARE(done.filesize, qint64(later.size()));
        QVERIFY(!asks.isEmpty());
        QCOMPARE(asks.last().json().value(QStringLiteral("hash")).toString().toLatin1(), sha1(later));
        QCOMPARE(asks.last().json().value(QStringLiteral("size")).toVariant().toLongLong(), qint64(later.size()));
        return;
    }
    // Nothing of the changed file was sent.
    QVERIFY(m_rig->store().chunkStarts(id, 1).isEmpty());
    if (change == QLatin1String("emptied"))
        QVERIFY(asks.isEmpty());
    if (change == QLatin1String("always written"))   // hashed and asked again, a bounded number of times
        QCOMPARE(asks.size(), SendProcess_WebDisk::kSourceHashAttempts);
}

// The worker has handed its last chunk to the link when the farm's refusal of an earlier one is
// already in: the row stays failed with the farm's reason (later refusals of the chunks still on
// their way would otherwise find it waiting for the check and fail it again with another reason).
void TestUpload::finishAfterRefusalKeepsTheRefusal_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("after");
    QTest::newRow("still sending") << int(UPLOAD_SENDING) << 0 << int(UPLOAD_AWAITING_CHECK);
    QTest::newRow("refused meanwhile") << int(UPLOAD_FAILED) << 110703 << int(UPLOAD_FAILED);
    QTest::newRow("paused meanwhile") << int(UPLOAD_PAUSED) << 0 << int(UPLOAD_PAUSED);
}

void TestUpload::finishAfterRefusalKeepsTheRefusal()
{
    QFETCH(int, before);
    QFETCH(int, error);
    QFETCH(int, after);
    const qint64 id = 9051;
    const int localId = m_rig->queueProjectUpload(localFile(QStringLiteral("late.max"), 1000), id);
    FileUploadMsg_c msg = m_rig->uploads()->getMsg(localId);
    msg.status = before;
    msg.error = error;
    QVERIFY(m_rig->uploads()->updateMsg(msg));
    m_rig->sendUpload()->slotSendFileIsFinished(msg);
    const FileUploadMsg_c now = m_rig->uploads()->getMsg(localId);
    QCOMPARE(now.status, after);
    QCOMPARE(now.error, error);
}

void TestUpload::missingLocalFileIsError()
{
    const int localId = m_rig->queueProjectUpload(m_rig->localDir() + QStringLiteral("/src/none.max"), 9101);
    m_rig->goOnline();
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->uploads()->getMsg(localId).status, 7, 20000);
    QCOMPARE(m_rig->uploads()->getMsg(localId).error, int(SendProcess_WebDisk::LocalFileMissing));
    QCOMPARE(m_rig->farm().webDisk().framesFor(11, 1106).size(), 0);   // never asked with an empty file's hash
}

// A go-ahead whose start is no byte of the file (before its beginning, a fraction, beyond the 64-bit
// range) fails the row before anything is sent, and the link goes on; one beyond the file's end is
// the worker's to refuse, again before any chunk.
void TestUpload::badStartPoints_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QVariant>("start");   // as the farm writes it
    QTest::addColumn<bool>("beyondTheEnd");
    QTest::newRow("negative") << qint64(9201) << QVariant(qint64(-1)) << false;
    QTest::newRow("beyond the end") << qint64(9202) << QVariant(qint64(1) << 40) << true;
    QTest::newRow("a half") << qint64(9203) << QVariant(1.5) << false;
    QTest::newRow("1e300") << qint64(9204) << QVariant(1e300) << false;
    QTest::newRow("2^64") << qint64(9205) << QVariant(18446744073709551616.0) << false;
    QTest::newRow("-5") << qint64(9206) << QVariant(qint64(-5)) << false;
}

void TestUpload::badStartPoints()
{
    QFETCH(qint64, id);
    QFETCH(QVariant, start);
    QFETCH(bool, beyondTheEnd);
    m_rig->store().forceStartPoint(id, 1, start);
    logrecorder::clear();
    const int localId = m_rig->queueProjectUpload(localFile(QStringLiteral("start.max"), 5000), id);
    m_rig->goOnline();
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->uploads()->getMsg(localId).status, 7, 10000);
    const int error = m_rig->uploads()->getMsg(localId).error;
    // Refused as the go-ahead came, or by the worker before any chunk went out (the same number).
    QCOMPARE(error, beyondTheEnd ? 600001 : RecvProcess_WebDisk::kBadStartPoint);
    const QString fileId = QStringLiteral("fileid=%1 ").arg(id);
    QCOMPARE(logrecorder::linesWith(QStringLiteral("服务器给出的上传起始位置无效 ") + fileId).size(), beyondTheEnd ? 0 : 1);
    QCOMPARE(logrecorder::linesWith(QStringLiteral("上传起始位置超过文件大小 ") + fileId).size(), beyondTheEnd ? 1 : 0);
    QCOMPARE(m_rig->store().chunkStarts(id, 1), QList<qint64>());
    for (const ReceivedFrame &f : m_rig->farm().upload().framesFor(11, 1107))
        QVERIFY(f.body.size() < 8 || qFromBigEndian<qint64>(f.body.constData()) != id);
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->loginTable()->getFreeUploadLink(TransferRig::kFarm) != -1, 20000);
}

void TestUpload::farmDisabledMidTransfer()
{
    const qint64 id = 9301;
    // Large enough that the chunks already in the socket buffers when the farm goes away can't
    // be the whole file, however fast the link sends.
    const qint64 chunks = 200;
    const QString path = localFile(QStringLiteral("gone.max"), chunks * 522240, 11);
    m_rig->queueProjectUpload(path, id);
    // The farm goes away while its second chunk arrives.
    int arrived = 0;
    auto hook = connect(&m_rig->farm().upload(), &FarmServer::frameReceived, this, [&](const ReceivedFrame &f) {
        if (f.cmd == 1107 && ++arrived == 2)
            m_rig->scheduler()->slotOfflineSet_farm(TransferRig::kFarm);
    });
    m_rig->goOnline();
    QVERIFY(waitStored(id, 1, 7, 20000));
    disconnect(hook);
    QCOMPARE(m_rig->storedUpload(id, 1).error, int(SendProcess_WebDisk::FarmUnavailable));
    // The worker is gone: the client hands its link no further chunk (what was already on the
    // wire may still reach a slow farm), and the farm never held the whole file.
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->uploads()->getSendThreadIds().size(), 0, 20000);
    const qint64 handedOn = handedToLink();
    QVERIFY(handedOn >= 0);
    QTest::qWait(600);   // room for a chunk, were one to go out
    QVERIFY2(handedToLink() - handedOn < 522240, qPrintable(QString::number(handedToLink() - handedOn)));
    QVERIFY(m_rig->store().uploadedBytes(id, 1) < chunks * 522240);
    // Back online: the upload goes on from what the farm holds and completes.
    m_rig->scheduler()->slotOnlineSet_farm(TransferRig::kFarm);
    QVERIFY(waitStored(id, 1, 4));
    QCOMPARE(m_rig->store().chunkStarts(id, 1).count(qint64(0)), 1);
    QCOMPARE(TransferRig::readFile(m_rig->store().uploadedFilePath(id, 1)), TransferRig::readFile(path));
}

void TestUpload::pauseAndResume()
{
    const qint64 id = 9401;
    const QString path = localFile(QStringLiteral("pause.max"), 80 * 522240, 12);   // more than the socket buffers hold
    const int localId = m_rig->queueProjectUpload(path, id);
    // The user pauses while the second chunk arrives.
    int arrived = 0;
    auto hook = connect(&m_rig->farm().upload(), &FarmServer::frameReceived, this, [&](const ReceivedFrame &f) {
        if (f.cmd == 1107 && ++arrived == 2)
            m_rig->sendUpload()->slotSendFileUploadSuspend(localId);
    });
    m_rig->goOnline();
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->uploads()->getMsg(localId).status, 5, 20000);
    disconnect(hook);
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->uploads()->getSendThreadIds().size(), 0, 20000);
    QTest::qWait(200);
    const qint64 held = m_rig->store().uploadedBytes(id, 1);
    QVERIFY(held > 0 && held < 80 * 522240);
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->loginTable()->getFreeUploadLink(TransferRig::kFarm) != -1, 20000);
    m_rig->uploads()->changeMsgState(localId, 1);   // the user resumes it
    QVERIFY(waitStored(id, 1, 4));
    QVERIFY(m_rig->store().chunkStarts(id, 1).contains(held));
    QCOMPARE(m_rig->store().chunkStarts(id, 1).count(qint64(0)), 1);
    QCOMPARE(TransferRig::readFile(m_rig->store().uploadedFilePath(id, 1)), TransferRig::readFile(path));
}

void TestUpload::resumedWorkerIsAskedAgain()
{
    // A paused upload whose last chunk the farm had not taken yet resumes at that chunk: the link
    // had asked the paused worker for the one after it, and must ask the new worker again.
    FarmServer farm(FarmRole::Upload);
    QVERIFY(farm.listen(0));
    IOByTcp_Upload link(TransferRig::kFarm, FARM_LINK_UPLOAD, 0);
    QSignalSpy connected(&link, &IOByTcp::signalConnectedToServer);
    link.slotStartConnect(QHostAddress::LocalHost, farm.serverPort(), link.farmId(), link.index(), link.linkType());
    QVERIFY(connected.wait(5000));

    const qint64 chunk = link.getPackageSize();
    const qint64 size = 3 * chunk + 77;
    FileUploadMsg_c msg;
    msg.uploadFileId = 9402;
    msg.numtype = 1;
    msg.farmId = TransferRig::kFarm;
    msg.localId = 3;
    msg.filename = QStringLiteral("resume.max");
    msg.zipPath = localFile(QStringLiteral("resume.zip"), size, 5);

    // The workers answer the link's asks from a thread of their own, so an ask can be on its way
    // to the first one when it is paused. (A worker on its link's thread answers inside the ask.)
    SendOneFile *paused = nullptr;
    SendOneFile *resumed = nullptr;
    QThread workers;
    workers.setObjectName(QStringLiteral("test-workers"));
    workers.start();
    // Stopped on every way out, a failed check included, before the link they use goes: a thread
    // destroyed while it runs aborts the whole test binary. (The paused worker deletes itself.)
    const auto stopWorkers = qScopeGuard([&] {
        if (resumed)
            QMetaObject::invokeMethod(resumed, [&] { delete resumed; }, Qt::BlockingQueuedConnection);
        workers.quit();
        workers.wait();
    });
    paused = new SendOneFile(msg, msg.numtype, 0, msg.filename, &link);
    paused->moveToThread(&workers);
    // The first worker sends the first chunk and is paused before it answers the link's ask.
    QMetaObject::invokeMethod(paused, [&] {
        paused->slotSendFile(msg.uploadFileId, msg.numtype, msg.farmId, 0);
        paused->slotRecvDeleteRequire();
    }, Qt::BlockingQueuedConnection);
    QTRY_COMPARE_WITH_TIMEOUT(farm.frameCount(), 1, 20000);

    resumed = new SendOneFile(msg, msg.numtype, 0, msg.filename, &link);
    resumed->moveToThread(&workers);
    QSignalSpy finished(resumed, &SendOneFile::signalSendOneFileFinished);
    QMetaObject::invokeMethod(resumed, [&] { resumed->slotSendFile(msg.uploadFileId, msg.numtype, msg.farmId, 0); });
    QVERIFY(finished.wait(10000));
    QTRY_COMPARE_WITH_TIMEOUT(farm.frameCount(), 5, 20000);
    QList<qint64> starts;
    for (const ReceivedFrame &f : farm.frames())
        starts.append(f.chunkField(1));
    QCOMPARE(starts, (QList<qint64>{0, 0, chunk, 2 * chunk, 3 * chunk}));
}

void TestUpload::lateHashChangesNothing_data()
{
    // The background hasher read a waiting record; before its digest came, the record was
    // uploaded through the farm, or deleted by the user.
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("uploaded meanwhile") << QStringLiteral("uploaded");
    QTest::newRow("deleted meanwhile") << QStringLiteral("deleted");
}

void TestUpload::lateHashChangesNothing()
{
    QFETCH(QString, meanwhile);
    const QString path = localFile(QStringLiteral("late.max"), 3 * 522240 + 11, 5);
    const qint64 id = 7301;
    const int localId = m_rig->queueProjectUpload(path, id);
    FileUploadMsg_c read = m_rig->uploads()->getNoHashMsgFromDataBase();
    QCOMPARE(read.uploadFileId, id);
    if (meanwhile == QLatin1String("deleted"))
        QVERIFY(m_rig->uploads()->deleteMsg(localId));
    m_rig->goOnline();
    if (meanwhile == QLatin1String("uploaded"))
        QVERIFY(waitStored(id, 1, 4));
    FarmFileStore &store = m_rig->store();
    const int chunks = store.chunkStarts(id, 1).size();

    read.setHash(QCryptographicHash::hash(TransferRig::readFile(path), QCryptographicHash::Sha1).toHex());
    QVERIFY(!m_rig->uploads()->changeMsgHash(read));

    // The queue moves on; the first record is neither brought back nor uploaded again.
    const qint64 nextId = 7302;
    m_rig->queueProjectUpload(localFile(QStringLiteral("after-late.max"), 2000, 6), nextId);
    QVERIFY(waitStored(nextId, 1, 4));
    QTest::qWait(300);
    QCOMPARE(store.chunkStarts(id, 1).size(), chunks);
    QCOMPARE(m_rig->uploads()->getMsg(localId).localId, -1);
    if (meanwhile == QLatin1String("uploaded")) {
        QCOMPARE(m_rig->storedUpload(id, 1).status, 4);
        QCOMPARE(store.checkState(id, 1), 110800);
    } else {
        QCOMPARE(chunks, 0);
        QCOMPARE(m_rig->storedUpload(id, 1).uploadFileId, FileUploadMsg_c().uploadFileId);
    }
}


// Three links and twelve files, the scheduler's tick never coming: the first check fills every
// idle link, and each upload that ends starts the next waiting file; never more files at once
// than links, and the files go in their queue's order.
void TestUpload::idleLinksTakeWaitingFilesAtOnce()
{
    delete m_rig;
    m_rig = new TransferRig(3);
    QVERIFY2(m_rig->start(), qPrintable(m_rig->why()));
    m_rig->scheduler()->setTickInterval(3600 * 1000);
    const int kFiles = 12;
    QList<qint64> ids;
    for (int i = 0; i < kFiles; ++i) {
        const QString path = localFile(QStringLiteral("q%1.max").arg(i), 4000 + i, i + 1);
        ids.append(8100 + i);
        const int local = m_rig->queueProjectUpload(path, ids.last());
        // With the hash known the ask leaves within the check: the asks show the order taken.
        FileUploadMsg_c msg = m_rig->uploads()->getMsg(local);
        msg.setHash(QCryptographicHash::hash(TransferRig::readFile(path), QCryptographicHash::Sha1).toHex());
        m_rig->uploads()->updateMsg(msg);
    }
    QList<qint64> asked;
    int most = 0;
    auto sample = [&] { most = qMax(most, m_rig->uploads()->getUploadingNum()); };
    connect(&m_rig->farm().webDisk(), &FarmServer::frameReceived, this, [&](const ReceivedFrame &f) {
        if (f.cmd == proto::upload::kAskOffline.cmd)
            asked.append(f.json().value(QStringLiteral("fileId")).toVariant().toLongLong());
        sample();
    });
    connect(&m_rig->farm().upload(), &FarmServer::frameReceived, this, sample);
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, this, sample);
    sampler.start(1);
    // With the tick an hour away, every file that goes up was started by an upload's end.
    m_rig->goOnline();
    for (qint64 id : qAsConst(ids))
        QVERIFY2(waitStored(id, 1, 4, 60000), qPrintable(QString::number(id)));
    QCOMPARE(asked, ids);
    QCOMPARE(most, 3);
}

QTEST_GUILESS_MAIN(TestUpload)
#include "tst_upload.moc"

void TestUpload::storeRefusalStopsTheUpload_data()
{
    // From which chunk at the farm on the data folder takes no writes; 0: before the upload starts.
    QTest::addColumn<int>("fromChunk");
    QTest::newRow("before the upload starts") << 0;
    QTest::newRow("while the chunks are sent") << 3;
}

// A data folder that becomes full or read-only: the upload stops with a visible error instead of
// going on as if recorded, and the store keeps the row as it last held it.
void TestUpload::storeRefusalStopsTheUpload()
{
    QFETCH(int, fromChunk);
    const qint64 id = 8900 + fromChunk;
    const QString path = localFile(QStringLiteral("unstored.max"), 8 * 522240, 5);
    m_rig->queueProjectUpload(path, id);
    const auto restore = qScopeGuard([] { DataBase::setRefuseUploadWrites(false); });
    int seen = 0;
    connect(&m_rig->farm().upload(), &FarmServer::frameReceived, this, [&](const ReceivedFrame &f) {
        if (f.cmd == 1107 && ++seen == fromChunk)
            DataBase::setRefuseUploadWrites(true);
    });
    if (fromChunk == 0)
        DataBase::setRefuseUploadWrites(true);
    QSignalSpy complete(m_rig->uploads(), &FileUploadTable::uploadComplete);
    m_rig->goOnline();
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->uploads()->getMsgByUploadFileId(id, 1, TransferRig::kFarm).status, int(UPLOAD_FAILED), 20000);
    QCOMPARE(m_rig->uploads()->getMsgByUploadFileId(id, 1, TransferRig::kFarm).error, int(FileUploadTable::kErrorNotStored));
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->loginTable()->getFreeUploadLink(TransferRig::kFarm) != -1, 20000);
    QTest::qWait(300);
    QCOMPARE(m_rig->uploads()->getMsgByUploadFileId(id, 1, TransferRig::kFarm).status, int(UPLOAD_FAILED));
    QCOMPARE(complete.count(), 0);
    if (fromChunk == 0)
        QVERIFY(m_rig->farm().upload().framesFor(11, 1107).isEmpty());
    DataBase::setRefuseUploadWrites(false);
    const FileUploadMsg_c stored = m_rig->storedUpload(id, 1);
    QCOMPARE(stored.localpath, path);
    QVERIFY(stored.status != UPLOAD_COMPLETE && stored.status != UPLOAD_FAILED);
}
