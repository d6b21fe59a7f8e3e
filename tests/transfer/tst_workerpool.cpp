// The file-worker pool: hashing, packing and read-ahead on a few threads sized to the links, no
// thread started for a file, read-ahead never held up by long jobs, a failing file holding up no
// other, an upload's worker made on its link's thread, and nothing timed moving with a link whose
// thread has ended.

#include "CreateIOThread.h"
#include "FarmServer.h"
#include "FileJob.h"
#include "FileUploadTable.h"
#include "FileIDTable.h"
#include "FileWorkerPool.h"
#include "GetFileHashThread.h"
#include "GetFileZipThread.h"
#include "IOByTcp_Upload.h"
#include "LogCapture.h"
#include "MyTcp.h"
#include "SendFileThread.h"
#include "SendOneFile.h"
#include "SendProcess_FileUpload.h"
#include "TickService.h"
#include "TransferRecords.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QHostAddress>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <optional>

namespace {

// Upload workers deleted so far (each says so as it goes), whatever thread they went on. The
// capture is made once and never dropped: a worker's thread may log until the program ends.
LogCapture *g_workerLog = nullptr;
const char kWorkerGone[] = "销毁发送文件线程SendOneFile";

void installWorkerLog()
{
    if (g_workerLog)
        return;
    g_workerLog = new LogCapture(LogCapture::PassOn::All,
                                 [](QtMsgType, const QMessageLogContext &, const QString &message) -> std::optional<QString> {
                                     if (message.contains(QString::fromUtf8(kWorkerGone)))
                                         return message;
                                     return std::nullopt;
                                 });
}

int workersGone()
{
    return g_workerLog ? g_workerLog->linesWith(QString::fromUtf8(kWorkerGone)).size() : 0;
}

int osThreadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// Counts its runs; blocks until released when told to.
class CountJob : public FileJob
{
    Q_OBJECT
public:
    explicit CountJob(std::atomic_int *runs, QObject *parent = nullptr) : FileJob(parent), m_runs(runs) {}
    ~CountJob() override { stop(); }

protected:
    void work() override { m_runs->fetch_add(1); }

private:
    std::atomic_int *m_runs;
};

} // namespace

class TestWorkerPool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerTransferRecordMetaTypes();
        registerPackageMetaTypes();
        qRegisterMetaType<QHostAddress>("QHostAddress");
        QVERIFY(m_dir.isValid());
        installWorkerLog();
    }
    void sizedToTheLinks_data();
    void sizedToTheLinks();
    void noThreadPerJob();
    void waitEndsEveryThread();
    void readAheadPassesLongJobs();
    void failingFileHoldsUpNoOther();
    void stoppedBeforeItRunsNeverRuns();
    void uploadWorkersStartNoThread();
    void linkThreadEndedStillAnswers_data();
    void linkThreadEndedStillAnswers();
    void stopOutlivesTheLinksThread_data();
    void stopOutlivesTheLinksThread();
    void stopIsBoundedWhateverTheLinkDoes();
    void timersEndBeforeTheLinkMoves_data();
    void timersEndBeforeTheLinkMoves();

private:
    // An upload worker made and ready on the link of linkThread (connected to farm when given),
    // its entry already "stopping" (the builder's ready report then starts nothing).
    SendFileThread *readyUpload(CreateIOThread &linkThread, SendProcess_FileUpload &builder, FileUploadTable &uploads,
                                FarmServer *farm = nullptr)
    {
        linkThread.start();
        if (!QTest::qWaitFor([&] { return linkThread.workerObject() != nullptr; }, 20000))
            return nullptr;
        auto *link = static_cast<IOByTcp_Upload *>(linkThread.workerObject());
        if (farm) {
            std::atomic_bool connected{false};
            auto c = connect(link, &IOByTcp::signalConnectedToServer, link, [&connected] { connected = true; }, Qt::DirectConnection);
            const quint16 port = farm->serverPort();
            QMetaObject::invokeMethod(link, [link, port] { link->slotStartConnect(QHostAddress::LocalHost, port, 2, 0, FARM_LINK_UPLOAD); });
            const bool up = QTest::qWaitFor([&] { return connected.load(); }, 20000);
            disconnect(c);
            if (!up)
                return nullptr;
        }
        FileUploadMsg_c msg;
        msg.localId = 88;
        msg.uploadFileId = 8800;
        msg.numtype = 1;
        msg.farmId = 2;
        msg.filename = QStringLiteral("stop.max");
        msg.zipPath = write(QStringLiteral("stop.zip"), QByteArray(3 * 522240, 's'));
        SendThreadState_c entry;
        entry.state = SEND_THREAD_STOPPING;
        entry.id = msg.localId;
        entry.farmId = msg.farmId;
        uploads.addSendThreadState(entry);
        auto *handle = new SendFileThread(msg, 0, 0, link, &builder);
        connect(handle, &SendFileThread::finished, handle, &QObject::deleteLater);   // as the builder does
        std::atomic_bool ready{false};
        auto c = connect(handle, &SendFileThread::signalSendIsReady, handle, [&ready](int) { ready = true; }, Qt::DirectConnection);
        handle->start();
        const bool made = QTest::qWaitFor([&] { return ready.load(); }, 20000);
        disconnect(c);
        return made ? handle : nullptr;
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QString();
        return path;
    }
    QTemporaryDir m_dir;
};

void TestWorkerPool::sizedToTheLinks_data()
{
    QTest::addColumn<int>("links");
    QTest::addColumn<int>("processors");
    QTest::addColumn<int>("size");
    QTest::newRow("three links, eight processors") << 3 << 8 << 4;
    QTest::newRow("three links, pinned to two") << 3 << 2 << 2;
    QTest::newRow("three links, one processor") << 3 << 1 << 2;
    QTest::newRow("three links, four processors") << 3 << 4 << 4;
    QTest::newRow("one link") << 1 << 8 << 2;
    QTest::newRow("more links than processors") << 9 << 6 << 6;
}

void TestWorkerPool::sizedToTheLinks()
{
    QFETCH(int, links);
    QFETCH(int, processors);
    QFETCH(int, size);
    QCOMPARE(FileWorkerPool::sizeFor(links, processors), size);
    QCOMPARE(FileWorkerPool(FileWorkerPool::sizeFor(links, processors)).size(), size);
}

// A thousand jobs, long and short mixed, run on the pool's few threads: none started per job.
void TestWorkerPool::noThreadPerJob()
{
    const int before = osThreadCount();
    FileWorkerPool pool(3);
    std::atomic_int runs{0};
    std::atomic_int peakThreads{0};
    for (int i = 0; i < 1000; ++i) {
        const auto job = [&] {
            runs.fetch_add(1);
            const int now = osThreadCount();
            int seen = peakThreads.load();
            while (now > seen && !peakThreads.compare_exchange_weak(seen, now)) {
            }
        };
        if (i % 2)
            pool.runLong(job);
        else
            pool.runShort(job);
    }
    QVERIFY(pool.waitForDone(20000));
    QCOMPARE(runs.load(), 1000);
    QVERIFY2(pool.threadsStarted() <= pool.size(), qPrintable(QString::number(pool.threadsStarted())));
    QVERIFY(peakThreads.load() <= before + pool.size() + 2);   // the test's own threads may come and go
}

// Waiting for the pool ends its threads, idle ones too (a client that quits keeps none of them
// running); a job that does not end in time makes the wait fail, not hang; the pool then works on.
void TestWorkerPool::waitEndsEveryThread()
{
    FileWorkerPool pool(3);
    pool.setIdleMs(600000);   // idle threads would outlive the test
    QSemaphore release;
    QSemaphore entered;
    std::atomic_int runs{0};
    pool.runLong([&] {
        entered.release();
        release.tryAcquire(1, 60000);
        runs.fetch_add(1);
    });
    for (int i = 0; i < 20; ++i)
        pool.runShort([&] { runs.fetch_add(1); });
    QVERIFY(entered.tryAcquire(1, 10000));
    QVERIFY(!pool.waitForDone(50));
    QVERIFY(pool.liveThreads() >= 1);
    release.release();
    QVERIFY(pool.waitForDone(20000));
    QCOMPARE(runs.load(), 21);
    QCOMPARE(pool.liveThreads(), 0);
    pool.runShort([&] { runs.fetch_add(1); });
    QVERIFY(pool.waitForDone(20000));
    QCOMPARE(runs.load(), 22);
    QCOMPARE(pool.liveThreads(), 0);
}

// While long jobs fill every thread they may take, a short one (the read-ahead an upload waits
// for) still runs at once; the waiting long ones follow in order.
void TestWorkerPool::readAheadPassesLongJobs()
{
    FileWorkerPool pool(3);
    QSemaphore release;
    QSemaphore entered;
    QList<int> order;
    QMutex orderMutex;
    for (int i = 0; i < 5; ++i) {
        pool.runLong([&, i] {
            {
                QMutexLocker lock(&orderMutex);
                order.append(i);
            }
            entered.release();
            release.acquire();
        });
    }
    QVERIFY(entered.tryAcquire(2, 5000));   // two at once: the third thread stays for read-ahead
    QCOMPARE(pool.longJobsWaiting(), 3);
    QSemaphore shortRan;
    pool.runShort([&] { shortRan.release(); });
    QVERIFY(shortRan.tryAcquire(1, 5000));
    for (int next = 2; next < 5; ++next) {   // one ends: the next waiting one starts, in the order given
        release.release(1);
        QVERIFY(entered.tryAcquire(1, 5000));
        QMutexLocker lock(&orderMutex);
        QCOMPARE(order.size(), next + 1);
        QCOMPARE(order.last(), next);
    }
    release.release(2);
    QVERIFY(pool.waitForDone(10000));
    QCOMPARE(pool.longJobsWaiting(), 0);
}

// Files that cannot be hashed or packed (gone, a folder, empty path) report their error and the
// others beside them complete all the same.
void TestWorkerPool::failingFileHoldsUpNoOther()
{
    QObject owner;
    QList<FileUploadMsg_c> msgs;
    for (int i = 0; i < 60; ++i) {
        FileUploadMsg_c msg;
        msg.uploadFileId = 300 + i;
        msg.farmId = 2;
        switch (i % 3) {
        case 0: msg.localpath = write(QStringLiteral("ok-%1.max").arg(i), QByteArray(10240 + i, char('a' + i % 26))); break;
        case 1: msg.localpath = m_dir.filePath(QStringLiteral("gone-%1.max").arg(i)); break;
        default: msg.localpath = m_dir.path(); break;   // a folder, not a file
        }
        msg.zipPath = m_dir.filePath(QStringLiteral("zip/%1.zip").arg(i));
        msgs.append(msg);
    }
    QHash<qint64, QString> hashes;
    QHash<qint64, int> packed;
    for (const FileUploadMsg_c &msg : qAsConst(msgs)) {
        auto *hash = new GetFileHashThread(msg, &owner);
        connect(hash, QOverload<FileUploadMsg_c>::of(&GetFileHashThread::signalGetFileHash), this,
                [&](FileUploadMsg_c back) { hashes.insert(back.uploadFileId, back.hashText()); });
        connect(hash, &GetFileHashThread::finished, hash, &QObject::deleteLater);
        hash->start();
        auto *pack = new GetFileZipThread(msg, 0, &owner);
        connect(pack, &GetFileZipThread::signalGetFileZip, this, [&](FileUploadMsg_c back, int result) { packed.insert(back.uploadFileId, result); });
        connect(pack, &GetFileZipThread::finished, pack, &QObject::deleteLater);
        pack->start();
    }
    QTRY_COMPARE_WITH_TIMEOUT(hashes.size(), msgs.size(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(packed.size(), msgs.size(), 20000);
    for (int i = 0; i < msgs.size(); ++i) {
        const qint64 id = msgs.at(i).uploadFileId;
        QCOMPARE(hashes.value(id).isEmpty(), i % 3 != 0);
        QCOMPARE(packed.value(id) == 0, i % 3 == 0);
        QCOMPARE(QFile::exists(msgs.at(i).zipPath), i % 3 == 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(owner.findChildren<FileJob *>().size(), 0, 20000);   // each went when done
}

// A job stopped (its owner going) while it waits for a thread is never run; one that ran is
// waited for.
void TestWorkerPool::stoppedBeforeItRunsNeverRuns()
{
    FileWorkerPool &pool = FileWorkerPool::instance();
    QSemaphore release;
    QSemaphore entered;
    const int longSlots = pool.size() - 1;
    for (int i = 0; i < longSlots; ++i) {
        pool.runLong([&] {
            entered.release();
            release.acquire();
        });
    }
    QVERIFY(entered.tryAcquire(longSlots, 5000));
    std::atomic_int runs{0};
    {
        CountJob waiting(&runs);
        QSignalSpy finished(&waiting, &FileJob::finished);
        waiting.start();
        QVERIFY(waiting.isRunning());
        QVERIFY(!waiting.wait(50));   // still waiting for a thread
    }   // gone before a thread was free
    release.release(longSlots);
    QVERIFY(pool.waitForDone(10000));
    QCOMPARE(runs.load(), 0);

    CountJob ran(&runs);
    QSignalSpy finished(&ran, &FileJob::finished);
    ran.start();
    QVERIFY(ran.wait(5000));
    QVERIFY(ran.isFinished());
    QCOMPARE(runs.load(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
}

// Fifty uploads started and ended through the handshake: each worker is made on its link's
// thread, and not one thread is started for them; each handle goes once its worker has.
void TestWorkerPool::uploadWorkersStartNoThread()
{
    QThread linkThread;
    linkThread.setObjectName(QStringLiteral("test-upload-link"));
    linkThread.start();
    IOByTcp_Upload *link = nullptr;
    QObject home;
    home.moveToThread(&linkThread);
    QMetaObject::invokeMethod(&home, [&] { link = new IOByTcp_Upload(2, FARM_LINK_UPLOAD, 0); }, Qt::BlockingQueuedConnection);
    // Also when a check fails: a thread destroyed running ends the whole test program.
    const auto endLink = qScopeGuard([&] {
        QMetaObject::invokeMethod(&home, [&] { delete link; }, Qt::BlockingQueuedConnection);
        linkThread.quit();
        linkThread.wait(5000);
    });

    FileIDTable ids;
    FileUploadTable uploads(&ids);
    SendProcess_FileUpload builder(&uploads, nullptr);
    const int before = osThreadCount();
    std::atomic_int onLinkThread{0};
    for (int i = 0; i < 50; ++i) {
        FileUploadMsg_c msg;
        msg.localId = 100 + i;
        msg.uploadFileId = 5000 + i;
        msg.numtype = 1;
        msg.farmId = 2;
        msg.filename = QStringLiteral("f%1.max").arg(i);
        auto *handle = new SendFileThread(msg, 0, 0, link, &builder);
        connect(handle, &SendFileThread::finished, handle, &QObject::deleteLater);   // as the builder does
        // Told where its worker was made: the ready report comes from there.
        connect(handle, &SendFileThread::signalSendIsReady, handle, [&](int) {
            if (QThread::currentThread() == &linkThread)
                onLinkThread.fetch_add(1);
        }, Qt::DirectConnection);
        SendThreadState_c entry;
        entry.state = SEND_THREAD_CREATED;
        entry.id = msg.localId;
        entry.farmId = msg.farmId;
        uploads.addSendThreadState(entry);
        handle->start();
    }
    QTRY_COMPARE_WITH_TIMEOUT(onLinkThread.load(), 50, 20000);
    // Fewer is fine: a thread an earlier case waited for may still be leaving the process.
    QVERIFY2(osThreadCount() <= before, qPrintable(QString::number(osThreadCount() - before)));
    // None of them is in the queue: each ends through the handshake as soon as it is ready.
    QTRY_COMPARE_WITH_TIMEOUT(uploads.getSendThreadIds().size(), 0, 20000);
    QVERIFY2(osThreadCount() <= before, qPrintable(QString::number(osThreadCount() - before)));
    QTRY_COMPARE_WITH_TIMEOUT(builder.findChildren<SendFileThread *>().size(), 0, 20000);
}

void TestWorkerPool::linkThreadEndedStillAnswers_data()
{
    QTest::addColumn<bool>("workerMade");
    QTest::newRow("the worker was made there") << true;
    QTest::newRow("the link's thread ended before the worker was made") << false;
}

// A farm that goes away ends its links' threads: an upload on one of them still answers the
// deletion handshake (nothing is left "stopping" for good), whether its worker was made there or
// the thread ended first.
void TestWorkerPool::linkThreadEndedStillAnswers()
{
    QFETCH(bool, workerMade);
    QThread linkThread;
    linkThread.setObjectName(QStringLiteral("test-upload-link"));
    linkThread.start();
    IOByTcp_Upload *link = nullptr;
    QObject home;
    home.moveToThread(&linkThread);
    QMetaObject::invokeMethod(&home, [&] { link = new IOByTcp_Upload(2, FARM_LINK_UPLOAD, 0); }, Qt::BlockingQueuedConnection);

    QObject owner;   // no builder: the handshake is driven by hand
    FileUploadMsg_c msg;
    msg.localId = 77;
    msg.uploadFileId = 7700;
    msg.numtype = 1;
    msg.farmId = 2;
    auto *handle = new SendFileThread(msg, 0, 0, link, &owner);
    QSignalSpy ready(handle, &SendFileThread::signalSendIsReady);
    QSignalSpy answered(handle, &SendFileThread::signalReadyToBeDeleted);
    if (workerMade) {
        handle->start();
        // The worker may answer on the link's thread before a wait for the signal begins.
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 20000);
    }
    linkThread.quit();
    QVERIFY(linkThread.wait(5000));
    if (!workerMade)
        handle->start();
    handle->slotDeleteThread(msg.localId);
    QTRY_COMPARE_WITH_TIMEOUT(answered.count(), 1, 20000);
    QCOMPARE(answered.first().at(0).toInt(), msg.localId);
    QCOMPARE(ready.count(), workerMade ? 1 : 0);
    handle->quit();
    QVERIFY(handle->wait(0));
    delete handle;
    // What was left on the link's thread goes there: the thread runs again to let it go.
    linkThread.start();
    QMetaObject::invokeMethod(&home, [&] { delete link; }, Qt::BlockingQueuedConnection);
    linkThread.quit();
    QVERIFY(linkThread.wait(5000));
}

void TestWorkerPool::stopOutlivesTheLinksThread_data()
{
    QTest::addColumn<bool>("asLoopEnds");
    // The farm's links go a moment after the stop is asked: it is queued behind the link's quit.
    QTest::newRow("stop queued as the link's loop ends") << true;
    // The builder gets to the stop once the link's thread has ended and the link moved on.
    QTest::newRow("stop after the link's thread ended") << false;
}

// The link's thread ends before the worker runs its stop: the stop still completes (the worker's
// answer or its deletion), the worker is deleted and the entry removed.
void TestWorkerPool::stopOutlivesTheLinksThread()
{
    QFETCH(bool, asLoopEnds);
    FileIDTable ids;
    FileUploadTable uploads(&ids);
    SendProcess_FileUpload builder(&uploads, nullptr);
    CreateIOThread linkThread(2, FARM_LINK_UPLOAD, 0);
    const int goneBefore = workersGone();
    QPointer<SendFileThread> handle = readyUpload(linkThread, builder, uploads);
    QVERIFY(handle);
    QObject *link = linkThread.workerObject();
    if (asLoopEnds) {
        // The link's thread is told to quit, as the farm-link supervisor does, and the stop comes
        // while that last call runs: it is queued behind the end of the loop.
        QSemaphore quitting, release;
        QMetaObject::invokeMethod(link, [&] {
            linkThread.quit();
            quitting.release();
            release.acquire();
        }, Qt::QueuedConnection);
        QVERIFY(quitting.tryAcquire(1, 20000));
        emit builder.signalDeleteSendFileThread(88);
        release.release();
        QVERIFY(linkThread.wait(20000));
    } else {
        QVERIFY(linkThread.stop(20000));
        emit builder.signalDeleteSendFileThread(88);
    }
    QTRY_COMPARE_WITH_TIMEOUT(uploads.getSendThreadState(88), int(SEND_THREAD_NONE), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(handle.isNull(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(workersGone(), goneBefore + 1, 20000);
}

// A link's thread that neither runs the stop nor ends (held in one long call): the stop is
// answered once the bound has passed on the builder's clock, not a moment before, and the
// worker, when its thread runs again, hands the link nothing more and goes.
void TestWorkerPool::stopIsBoundedWhateverTheLinkDoes()
{
    std::atomic<qint64> now{0};
    TickService ticks([&now] { return now.load(); });
    FileIDTable ids;
    FileUploadTable uploads(&ids);
    SendProcess_FileUpload builder(&uploads, nullptr);
    builder.setTickService(&ticks);
    FarmServer farm(FarmRole::Upload);
    QVERIFY(farm.listen(0));
    CreateIOThread linkThread(2, FARM_LINK_UPLOAD, 0);
    const int goneBefore = workersGone();
    QPointer<SendFileThread> handle = readyUpload(linkThread, builder, uploads, &farm);
    QVERIFY(handle);
    auto *link = static_cast<IOByTcp_Upload *>(linkThread.workerObject());
    const auto handedToLink = [link] {
        qint64 bytes = -1;
        QMetaObject::invokeMethod(link, [link, &bytes] { bytes = link->myTcp()->bytesQueued(); }, Qt::BlockingQueuedConnection);
        return bytes;
    };
    const qint64 handedBefore = handedToLink();

    QSemaphore held, release;
    QMetaObject::invokeMethod(link, [&] {
        held.release();
        release.acquire();
        // The link asks the worker for a chunk before the worker's own stop has run.
        emit link->signalSendNext(8800, 1, 2, 0);
    }, Qt::QueuedConnection);
    QVERIFY(held.tryAcquire(1, 20000));
    const auto settle = [&] {
        ticks.runDue();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    emit builder.signalDeleteSendFileThread(88);
    now += SendFileThread::kStopBoundMs - 1;
    settle();
    QCOMPARE(uploads.getSendThreadState(88), int(SEND_THREAD_STOPPING));
    QVERIFY(handle);
    now += 1;
    settle();
    QTRY_COMPARE_WITH_TIMEOUT(uploads.getSendThreadState(88), int(SEND_THREAD_NONE), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(handle.isNull(), 20000);

    release.release();
    QTRY_COMPARE_WITH_TIMEOUT(workersGone(), goneBefore + 1, 20000);
    QCOMPARE(handedToLink(), handedBefore);
    QVERIFY(farm.framesFor(11, 1107).isEmpty());
    QVERIFY(linkThread.stop(20000));
}

void TestWorkerPool::timersEndBeforeTheLinkMoves_data()
{
    QTest::addColumn<bool>("connected");
    // The sender's last chunk went nowhere: its stall timer runs as the link's loop ends.
    QTest::newRow("stop queued behind the quit, stall timer running") << false;
    // The file went into the socket whole: the link's upload tick runs, and its socket is open.
    QTest::newRow("stop queued behind the quit, upload tick running") << true;
}

// The farm's links go while an upload's stop is still queued to its sender: the link's thread ends
// with timers running in the link's tree, and the link moves to the thread that owns its thread
// object (this one), where the queued stop runs. Nothing of the tree may arrive here timed: past
// the stall time this thread holds no timer for any object that was in the tree (a timer of one
// that is gone would be delivered to freed memory).
void TestWorkerPool::timersEndBeforeTheLinkMoves()
{
    QFETCH(bool, connected);
    constexpr int kStallMs = 1000;
    SendOneFile::setStallTimeoutMs(kStallMs);
    const auto restoreStall = qScopeGuard([] { SendOneFile::setStallTimeoutMs(0); });
    FileIDTable ids;
    FileUploadTable uploads(&ids);
    SendProcess_FileUpload builder(&uploads, nullptr);
    FarmServer farm(FarmRole::Upload);
    QVERIFY(farm.listen(0));
    CreateIOThread linkThread(2, FARM_LINK_UPLOAD, 0);
    const int goneBefore = workersGone();
    QPointer<SendFileThread> handle = readyUpload(linkThread, builder, uploads, connected ? &farm : nullptr);
    QVERIFY(handle);
    auto *link = static_cast<IOByTcp_Upload *>(linkThread.workerObject());

    // The link's tree as its thread ends, by address: a gone object's is compared, never followed.
    struct Member
    {
        QObject *object;
        QPointer<QObject> alive;
        QString kind;
        bool timed;
    };
    QVector<Member> tree;
    std::atomic<QThread *> senderGoneOn{nullptr};
    QSemaphore quitting, release;
    QMetaObject::invokeMethod(link, [&] {
        auto *sender = link->findChild<SendOneFile *>();
        if (sender)
            connect(sender, &QObject::destroyed, [&senderGoneOn] { senderGoneOn = QThread::currentThread(); });
        emit link->signalSendNext(8800, 1, 2, 0);   // a chunk, as the link asks for one
        linkThread.quit();
        quitting.release();
        release.acquire();
        QObjectList objects = link->findChildren<QObject *>();
        objects.prepend(link);
        QAbstractEventDispatcher *here = QAbstractEventDispatcher::instance();
        for (QObject *o : qAsConst(objects))
            tree.append({o, o, QString::fromLatin1(o->metaObject()->className()) + QStringLiteral(" of ")
                                   + QString::fromLatin1(o->parent() ? o->parent()->metaObject()->className() : "nothing"),
                         !here->registeredTimers(o).isEmpty()});
    }, Qt::QueuedConnection);
    QVERIFY(quitting.tryAcquire(1, 20000));
    // The stop comes while that last call runs: queued behind the end of the loop.
    emit builder.signalDeleteSendFileThread(88);
    release.release();
    QVERIFY(linkThread.wait(20000));
    QVERIFY2(std::any_of(tree.cbegin(), tree.cend(), [](const Member &m) { return m.timed; }),
             "nothing of the link's tree was timed as its thread ended");

    QTRY_COMPARE_WITH_TIMEOUT(uploads.getSendThreadState(88), int(SEND_THREAD_NONE), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(handle.isNull(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(workersGone(), goneBefore + 1, 20000);
    // Deleted where it worked, its queued stop with it (its deletion was the answer).
    QCOMPARE(senderGoneOn.load(), static_cast<QThread *>(&linkThread));
    // The tree's timers this thread holds (looked at here, by address). One of an object that is
    // gone is taken off, so that the program lives to report it.
    QAbstractEventDispatcher *here = QAbstractEventDispatcher::instance();
    const auto carried = [&] {
        QStringList kinds;
        for (const Member &m : qAsConst(tree)) {
            if (here->registeredTimers(m.object).isEmpty())
                continue;
            kinds << m.kind + (m.alive ? QString() : QStringLiteral(" (gone)"));
            if (!m.alive)
                here->unregisterTimers(m.object);
        }
        return kinds.join(QStringLiteral(", "));
    };
    const QString carriedAtMove = carried();
    // Past the stall time here: any of the tree's timers would have come before this one.
    QTimer past;
    past.setTimerType(Qt::PreciseTimer);
    past.setSingleShot(true);
    QSignalSpy passed(&past, &QTimer::timeout);
    past.start(2 * kStallMs);
    QVERIFY(passed.wait(20000));
    const QString carriedLater = carried();
    QVERIFY2(carriedAtMove.isEmpty(), qPrintable(QStringLiteral("timers carried to the link's new thread: ") + carriedAtMove));
    QVERIFY2(carriedLater.isEmpty(), qPrintable(QStringLiteral("timers of the link's tree started on its new thread: ") + carriedLater));
}

QTEST_GUILESS_MAIN(TestWorkerPool)
#include "tst_workerpool.moc"
