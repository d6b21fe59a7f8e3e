// The composition root without any window: it starts every thread of a run, takes a session up
// and down, and stops everything in its declared order.

#include "ClientRoot.h"
#include "TickService.h"
#include "WorkerThread.h"
#include "CreateIOThread.h"
#include "DataBase.h"
#include "FarmCluster.h"
#include "FileWorkerPool.h"
#include "HeldThread.h"
#include "IOByTcp.h"
#include "IOByTcp_Upload.h"
#include "LargeBlockReturn.h"
#include "LogCapture.h"
#include "LoginHandlers.h"
#include "LoginProcess.h"
#include "LoginTable.h"
#include "MayaJobImportThread.h"
#include "PackageHead.h"
#include "RecvProcess.h"
#include "SendProcess.h"
#include "SendProcess_FileDownload.h"
#include "TablesProcess.h"
#include "TempEnv.h"
#include "ThreadForCreateCtrl.h"
#include "Wiring.h"

#include <QCryptographicHash>
#include <QDir>
#include <QHostAddress>
#include <QJsonDocument>
#include <QPointer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

int osThreadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// Index of the step an entry of the stop record belongs to ("step" or "step: thread").
int stepIndex(const QStringList &order, const QString &entry)
{
    return order.indexOf(entry.section(QStringLiteral(": "), 0, 0));
}

// A farm link whose thread a call holds until the gate opens (at most two minutes): a link that
// ends within no bound. The gate opens when this goes, at the latest.
struct HeldLink
{
    QPointer<QThread> thread;
    QString name;
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
    std::shared_ptr<std::atomic_bool> letGo = std::make_shared<std::atomic_bool>(false);

    // True once the call runs on the link's thread.
    bool hold(QObject *link)
    {
        thread = link->thread();
        name = thread->objectName();
        auto entered = std::make_shared<QSemaphore>();
        QMetaObject::invokeMethod(link, [gate = gate, entered, letGo = letGo] {
            entered->release();
            gate->tryAcquire(1, 120000);
            letGo->store(true);
        }, Qt::QueuedConnection);
        return entered->tryAcquire(1, 20000);
    }
    ~HeldLink() { gate->release(); }
};

} // namespace

class tst_ClientRoot : public QObject
{
    Q_OBJECT

private:
    struct Rig
    {
        TempEnv env;
        FarmCluster farm;
        ClientRoot root;
        QObject context;
        bool linkUp = false;
        bool joined = false;

        Rig()
        {
            installLoginHandlers(farm);
            farm.start();
        }
    };

    // Connects the business link, logs in as the demo user the way the login window does, and
    // takes the session up: the five farm links of the demo farm come up.
    static void logIn(Rig &rig)
    {
        ClientRoot &root = rig.root;
        QTRY_VERIFY_WITH_TIMEOUT(root.workers().send && root.workers().recv && root.loginProcess(), 15000);
        IOByTcp *io = root.businessLink();
        QVERIFY(io);
        if (!rig.joined) {
            rig.joined = true;
            connect(io, &IOByTcp::signalConnectedToServer, &rig.context, [&rig] { rig.linkUp = true; }, Qt::QueuedConnection);
            connect(io, &IOByTcp::signalDisconnectedToServer, &rig.context, [&rig] { rig.linkUp = false; }, Qt::QueuedConnection);
        }
        RecvLogin_c login;
        bool answered = false;
        QObject context;
        connect(root.workers().recv, &RecvProcess::signalRecvLoginData, &context,
                [&login, &answered](QByteArray data, qlonglong) {
                    RecvPackageHead_c head;
                    head.fromByteArray(data);
                    if (head.nCmd != 1 || head.nState != 0)
                        return;
                    login.readJson(QJsonDocument::fromJson(data.mid(RecvPackageHead_c::kSize)).object());
                    answered = true;
                }, Qt::QueuedConnection);
        if (!rig.linkUp) {
            const quint16 port = rig.farm.ports().business;
            QMetaObject::invokeMethod(io, [io, port] {
                io->slotStartConnect(QHostAddress(QHostAddress::LocalHost), port, -1, 0, FARM_LINK_BUSINESS);
            });
            QTRY_VERIFY_WITH_TIMEOUT(rig.linkUp, 15000);
        }
        SendProcess *send = root.workers().send;
        const QString digest = QString::fromLatin1(QCryptographicHash::hash("demo123", QCryptographicHash::Md5).toHex());
        QMetaObject::invokeMethod(send, [send, digest] {
            send->slotSendLogin(QStringLiteral("4.5.3.17"), QStringLiteral("demo"), digest, QString(), true, false, QString());
        });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 15000);
        QCOMPARE(login.rows.size(), 1);
        root.startSession(login);
        root.sessionOnline(true);
        QTRY_COMPARE_WITH_TIMEOUT(linkThreads(root), 5, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.farm.upload().sessions().size(), 3, 15000);
    }

    // Counted on the supervisor's own thread.
    static int linkThreads(ClientRoot &root)
    {
        LoginProcess *process = root.loginProcess();
        int count = -1;
        if (process)
            QMetaObject::invokeMethod(process, [process, &count] { count = process->linkThreadCount(); },
                                      Qt::BlockingQueuedConnection);
        return count;
    }

private slots:
    void initTestCase();
    void startsEveryPartInOrder();
    void userSwitchTwiceDuplicatesNothing();
    void quitStopsEveryThreadInDeclaredOrder();
    void stopBeforeTheStoreIsUp();
    void largeBlocksGoBackWhereverFreed();
    void quitPastAHeldThreadStillEnds_data();
    void quitPastAHeldThreadStillEnds();
    void aLinkPastItsBoundAtAUserSwitchIsNamedAtTheQuit();
    void aLinkLeftAtAUserSwitchIsNotWaitedForAtTheNext();
    void aThreadLeftDuringTheSessionIsNamedAtTheQuit_data();
    void aThreadLeftDuringTheSessionIsNamedAtTheQuit();
};

void tst_ClientRoot::initTestCase()
{
    ClientRoot::setWorkerKinds(CreateNewThread::kAllKinds);
    // Qt's own network helper threads start with the first socket and stay for the life of the
    // process: have them up before any count.
    Rig warmUp;
    warmUp.root.start();
    logIn(warmUp);
}

void tst_ClientRoot::startsEveryPartInOrder()
{
    Rig rig;
    QSignalSpy store(&rig.root, &ClientRoot::signalStoreReady);
    QSignalSpy ready(&rig.root, &ClientRoot::signalTransportReady);
    rig.root.start();
    rig.root.start();   // a second start makes nothing twice
    QVERIFY(store.wait(10000));
    QVERIFY(rig.root.tables() && rig.root.dataBase());
    QCOMPARE(rig.root.tables()->getLoginTable(), LoginTable::instance());
    QVERIFY(ready.count() == 1 || ready.wait(10000));
    QVERIFY(rig.root.ctrlCreator() && rig.root.ctrlCreator()->isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(rig.root.ctrlCreator()->table() == rig.root.tables(), 20000);
    const TransportWorkers_c &w = rig.root.workers();
    QTRY_VERIFY_WITH_TIMEOUT(w.sendUpload && w.sendDownload && w.sendWebDisk && w.recvUpload && w.recvDownload
                                 && w.recvWebDisk && w.business && w.loginProcess, 10000);
    QCOMPARE(rig.root.transport()->sendThreads().size(), 4);
    QCOMPARE(rig.root.transport()->recvThreads().size(), 4);
    QCOMPARE(rig.root.transport()->missingConnections(), 0);
    QCOMPARE(ready.count(), 1);
    QCOMPARE(store.count(), 1);
}

void tst_ClientRoot::userSwitchTwiceDuplicatesNothing()
{
    Rig rig;
    const int failuresBefore = wiring::failureCount();
    rig.root.start();
    logIn(rig);
    if (QTest::currentTestFailed())
        return;
    const int threadsInSession = osThreadCount();
    const int childThreads = rig.root.findChildren<QThread *>().size();

    for (int round = 0; round < 2; ++round) {
        auto *window = new QObject;
        QPointer<QObject> watched = window;
        rig.root.attachMainWindow(window);
        const int recorded = rig.root.stopRecord().size();
        rig.root.endSession();
        // The session's steps ran in the declared order; the threads of the run stay.
        const QStringList steps = rig.root.stopRecord().mid(recorded);
        QCOMPARE(steps, ClientRoot::sessionStopOrder());
        QCOMPARE(linkThreads(rig.root), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!watched, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.farm.upload().sessions().size(), 0, 10000);
        QVERIFY(rig.root.transport()->isRunning() && rig.root.ctrlCreator()->isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.linkUp, 10000);

        logIn(rig);
        if (QTest::currentTestFailed())
            return;
        // Nothing was made twice: the same threads, one upload session per link, one login each.
        QCOMPARE(rig.root.findChildren<QThread *>().size(), childThreads);
        // Not more: a pooled thread counted in the first session may have ended since.
        QTRY_VERIFY2_WITH_TIMEOUT(osThreadCount() <= threadsInSession,
                                  qPrintable(QString::number(osThreadCount() - threadsInSession)), 10000);
        QCOMPARE(rig.farm.business().framesFor(255, 1).size(), round + 2);
    }
    QCOMPARE(rig.root.transport()->missingConnections(), 0);
    QCOMPARE(wiring::failureCount(), failuresBefore);
}

void tst_ClientRoot::quitStopsEveryThreadInDeclaredOrder()
{
    const int baseline = osThreadCount();
    QList<QPointer<QThread>> threads;
    QStringList record;
    {
        Rig rig;
        rig.root.start();
        logIn(rig);
        if (QTest::currentTestFailed())
            return;
        auto *window = new QObject;
        QPointer<QObject> watched = window;
        rig.root.attachMainWindow(window);
        for (QThread *t : rig.root.findChildren<QThread *>())
            threads << t;
        for (QThread *t : rig.root.transport()->sendThreads() + rig.root.transport()->recvThreads())
            threads << t;
        threads << rig.root.businessLink()->thread() << rig.root.loginProcess()->thread();
        // Store, controllers, start-up, business link, 4 builders, 4 dispatchers.
        QSet<QThread *> distinct;
        for (const QPointer<QThread> &t : threads)
            distinct << t.data();
        QCOMPARE(distinct.size(), 12);

        // Work on the file-worker pool as the quit comes (a read-ahead or a hash in its last
        // block): it ends once the controllers have gone, and the quit waits for it. Idle threads
        // stay long here, so only the quit's own end of them counts.
        FileWorkerPool &pool = FileWorkerPool::instance();
        pool.setIdleMs(600000);
        const auto idleBack = qScopeGuard([&pool] { pool.setIdleMs(FileWorkerPool::kIdleMs); });
        auto release = std::make_shared<QSemaphore>();
        auto entered = std::make_shared<QSemaphore>();
        auto ended = std::make_shared<std::atomic_int>(0);
        pool.runShort([release, entered, ended] {
            entered->release();
            release->tryAcquire(1, 60000);
            ended->fetch_add(1);
        });
        for (int i = 0; i < 3; ++i)
            pool.runShort([ended] { ended->fetch_add(1); });
        QVERIFY(entered->tryAcquire(1, 10000));
        connect(rig.root.ctrlCreator(), &QThread::finished, [release] { release->release(); });
        QVERIFY(pool.liveThreads() > 0);

        rig.root.stopAll();
        QCOMPARE(ended->load(), 4);
        QCOMPARE(pool.liveThreads(), 0);
        QVERIFY(rig.root.isStopped());
        record = rig.root.stopRecord();
        for (const QPointer<QThread> &t : qAsConst(threads))
            QVERIFY2(!t || !t->isRunning(), t ? qPrintable(t->objectName()) : "");
        QTRY_VERIFY_WITH_TIMEOUT(!watched, 20000);
        rig.root.stopAll();   // a second stop does nothing
        QCOMPARE(rig.root.stopRecord(), record);
        QVERIFY(!rig.root.tables());
    }
    // Every step in the declared order, each thread of it named once it had ended.
    const QStringList &order = ClientRoot::exitStopOrder();
    QStringList steps;
    int last = -1;
    for (const QString &entry : qAsConst(record)) {
        const int index = stepIndex(order, entry);
        QVERIFY2(index >= last, qPrintable(entry));
        last = index;
        if (!entry.contains(QStringLiteral(": ")))
            steps << entry;
    }
    QCOMPARE(steps, order);
    QCOMPARE(record.filter(QStringLiteral("request builders: ")).size(), 4);
    QCOMPARE(record.filter(QStringLiteral("reply dispatchers: ")).size(), 4);
    for (const QString &step : {QStringLiteral("business link: "), QStringLiteral("transport start-up: "),
                                QStringLiteral("controllers: "), QStringLiteral("store: "), QStringLiteral("file workers: "),
                                QStringLiteral("ticks: ")})
        QCOMPARE(record.filter(step).size(), 1);
    // The periodic work's clock ended too: nothing runs when the process exits.
    QVERIFY(!TickService::instanceRunning());
    // The process is back to the threads it had before.
    QTRY_VERIFY_WITH_TIMEOUT(osThreadCount() <= baseline, 20000);
}

void tst_ClientRoot::stopBeforeTheStoreIsUp()
{
    const int baseline = osThreadCount();
    {
        TempEnv env;
        ClientRoot root;
        root.start();
        root.stopAll();
        QVERIFY(!root.transport() || !root.transport()->isRunning());
        QCOMPARE(root.stopRecord().first(), QStringLiteral("store"));
        // A store that reports after the stop starts nothing.
        QCoreApplication::sendPostedEvents();
        QVERIFY(!root.transport());
        QVERIFY(!root.ctrlCreator());
    }
    QTRY_VERIFY_WITH_TIMEOUT(osThreadCount() <= baseline, 20000);
}

// A large frame or listing is made on one thread and freed on another: in the client its room goes
// back to the system then, also after a larger block has gone before it.
void tst_ClientRoot::largeBlocksGoBackWhereverFreed()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the sanitizer's allocator keeps freed blocks a while (its quarantine)");
#endif
    ClientRoot root;
    const QString stayed = largeblock::staysResident();
    QVERIFY2(stayed.isEmpty(), qPrintable(stayed));
}

void tst_ClientRoot::quitPastAHeldThreadStillEnds_data()
{
    QTest::addColumn<QString>("held");   // whose thread is held as the quit comes
    QTest::addColumn<QString>("logged");   // the line the quit logs for it (the thread's name follows)
    QTest::newRow("a farm link") << "upload link" << "连接线程未能按时结束：";
    QTest::newRow("a request builder (heard at business offline too)")
        << "download builder" << "线程未能按时结束：";
    QTest::newRow("a reply dispatcher") << "business dispatcher" << "线程未能按时结束：";
    QTest::newRow("the business link") << "business link" << "线程未能按时结束：";
    QTest::newRow("the controllers") << "controllers" << "线程未能按时结束：";
    QTest::newRow("the store") << "store" << "线程未能按时结束：";
    QTest::newRow("the file workers") << "file workers" << "文件工作线程未能按时结束";
    QTest::newRow("the ticks") << "ticks" << "线程未能按时结束：";
    // Last: its farm links stay up (their supervisor never hears the stop) until it is let go.
    QTest::newRow("the transport start-up (business offline, farm links unanswered)")
        << "supervisor" << "线程未能按时结束：";
}

// A thread held past the bound at any step: the quit still ends, logs the thread, leaves it
// undeleted and running, and runs every later step; let go, the thread still ends.
void tst_ClientRoot::quitPastAHeldThreadStillEnds()
{
    QFETCH(QString, held);
    QFETCH(QString, logged);
    WorkerThreadBase::setStopBoundMsForTests(1000);
    const auto boundBack = qScopeGuard([] { WorkerThreadBase::setStopBoundMsForTests(0); });
    Rig rig;
    rig.root.start();
    logIn(rig);
    if (QTest::currentTestFailed())
        return;
    const TransportWorkers_c &w = rig.root.workers();
    QObject *target = nullptr;
    if (held == QLatin1String("download builder"))
        target = w.sendDownload;
    else if (held == QLatin1String("business dispatcher"))
        target = w.recv;
    else if (held == QLatin1String("upload link")) {
        const auto farmLink = [&rig]() -> QObject * {
            LoginTable *table = LoginTable::instance();
            const int farm = rig.root.login().rows.first().farmID;
            for (int index = 0; index < 3; ++index) {
                if (QObject *link = table->getIOByTcp_FileUpload(farm, index))
                    return link;
            }
            if (QObject *link = table->getIOByTcp_FileDownload(farm))
                return link;
            return table->getIOByTcp_WebDisk(farm);
        };
        QTRY_VERIFY_WITH_TIMEOUT(farmLink(), 20000);
        target = farmLink();
    }
    else if (held == QLatin1String("business link"))
        target = rig.root.businessLink();
    else if (held == QLatin1String("controllers"))
        target = rig.root.ctrlCreator()->workerObject();
    else if (held == QLatin1String("store"))
        target = rig.root.dataBase();
    else if (held == QLatin1String("ticks"))
        target = &TickService::instance();
    else if (held == QLatin1String("supervisor"))
        target = rig.root.loginProcess();
    QVERIFY(target || held == QLatin1String("file workers"));
    auto gate = std::make_shared<QSemaphore>();
    auto entered = std::make_shared<QSemaphore>();
    const auto hold = [gate, entered] {
        entered->release();
        gate->tryAcquire(1, 120000);
    };
    QPointer<QThread> heldThread;
    if (target) {
        heldThread = target->thread();
        QMetaObject::invokeMethod(target, hold, Qt::QueuedConnection);
    } else {
        FileWorkerPool::instance().runShort(hold);
    }
    QVERIFY(entered->tryAcquire(1, 20000));
    const QString name = heldThread ? heldThread->objectName() : QStringLiteral("file-workers");

    rig.root.attachMainWindow(new QObject);
    LogCapture log;
    rig.root.stopAll();
    const QStringList lines = log.lines();
    const auto release = qScopeGuard([gate] { gate->release(); });

    QVERIFY2(rig.root.leftRunning().contains(name), qPrintable(rig.root.leftRunning().join(QLatin1Char(','))));
    const QString line = target ? logged + name : logged;
    QVERIFY2(!lines.filter(line).isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
    QStringList steps;
    for (const QString &entry : rig.root.stopRecord()) {
        if (!entry.contains(QStringLiteral(": ")))
            steps << entry;
    }
    QCOMPARE(steps, ClientRoot::exitStopOrder());
    for (const QString &entry : rig.root.stopRecord())
        QVERIFY2(!entry.endsWith(QStringLiteral(": ") + name), qPrintable(entry));
    // Left as it is: neither deleted nor ended.
    if (held == QLatin1String("ticks"))
        QVERIFY(TickService::instanceRunning());
    else if (target)
        QVERIFY(heldThread && heldThread->isRunning());

    // Let go, it ends; what nobody deletes any more goes here.
    gate->release();
    if (held == QLatin1String("ticks")) {
        QTRY_VERIFY_WITH_TIMEOUT(!TickService::instanceRunning(), 20000);
    } else if (!target) {
        QVERIFY(FileWorkerPool::stopInstance(20000));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!heldThread || heldThread->isFinished(), 20000);
        if (held != QLatin1String("supervisor"))
            delete heldThread.data();
    }
}

// A farm link held past its bound at a user switch: logged then, and the next session comes up
// beside it; it stays counted, so the later quit waits for it within the farm links' bound, names
// it and ends with it still running.
void tst_ClientRoot::aLinkPastItsBoundAtAUserSwitchIsNamedAtTheQuit()
{
    WorkerThreadBase::setStopBoundMsForTests(1000);
    const auto boundBack = qScopeGuard([] { WorkerThreadBase::setStopBoundMsForTests(0); });
    Rig rig;
    rig.root.start();
    logIn(rig);
    if (QTest::currentTestFailed())
        return;
    const int farm = rig.root.login().rows.first().farmID;
    QTRY_VERIFY_WITH_TIMEOUT(LoginTable::instance()->getIOByTcp_WebDisk(farm), 20000);
    HeldLink held;
    QVERIFY(held.hold(LoginTable::instance()->getIOByTcp_WebDisk(farm)));
    const QPointer<QThread> &heldThread = held.thread;
    const QString name = held.name;

    {
        LogCapture log;
        rig.root.endSession();
        QVERIFY2(!log.lines().filter(QStringLiteral("连接线程未能按时结束：") + name).isEmpty(), qPrintable(log.lines().join(QLatin1Char('\n'))));
    }
    QVERIFY(heldThread && heldThread->isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!rig.linkUp, 10000);
    logIn(rig);   // the session goes on beside it
    if (QTest::currentTestFailed())
        return;

    LogCapture log;
    rig.root.stopAll();
    const QStringList lines = log.lines();
    QVERIFY2(rig.root.leftRunning().contains(name), qPrintable(rig.root.leftRunning().join(QLatin1Char(','))));
    QVERIFY2(!lines.filter(QStringLiteral("连接线程未能按时结束：") + name).isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY(heldThread && heldThread->isRunning());

    held.gate->release();
    QTRY_VERIFY_WITH_TIMEOUT(!heldThread || heldThread->isFinished(), 20000);
    delete heldThread.data();
}

// A farm link left past its bound at a user switch is waited for there, once. The next switch, with
// a long bound, does not wait for it again: it returns while the link is still held and logs
// nothing of it (a wait would have run out the bound and said so); only the quit waits for it,
// within its own bound, and names it.
void tst_ClientRoot::aLinkLeftAtAUserSwitchIsNotWaitedForAtTheNext()
{
    constexpr unsigned long kShortBoundMs = 500;
    constexpr unsigned long kLongBoundMs = 10000;
    WorkerThreadBase::setStopBoundMsForTests(kShortBoundMs);
    const auto boundBack = qScopeGuard([] { WorkerThreadBase::setStopBoundMsForTests(0); });
    Rig rig;
    rig.root.start();
    logIn(rig);
    if (QTest::currentTestFailed())
        return;
    const int farm = rig.root.login().rows.first().farmID;
    QTRY_VERIFY_WITH_TIMEOUT(LoginTable::instance()->getIOByTcp_WebDisk(farm), 20000);
    HeldLink held;
    QVERIFY(held.hold(LoginTable::instance()->getIOByTcp_WebDisk(farm)));
    const QPointer<QThread> &heldThread = held.thread;
    const QString name = held.name;

    // The first switch waits for it within the bound, as ever.
    {
        LogCapture log;
        rig.root.endSession();
        QCOMPARE(log.lines().filter(QStringLiteral("连接线程未能按时结束：") + name).size(), 1);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!rig.linkUp, 10000);
    logIn(rig);
    if (QTest::currentTestFailed())
        return;

    WorkerThreadBase::setStopBoundMsForTests(kLongBoundMs);
    {
        LogCapture log;
        rig.root.endSession();
        QVERIFY2(!held.letGo->load() && heldThread && heldThread->isRunning(), "the link is no longer held");
        QVERIFY2(log.lines().filter(QStringLiteral("连接线程未能按时结束：")).isEmpty(), qPrintable(log.lines().join(QLatin1Char('\n'))));
        // This session's own links went.
        QCOMPARE(linkThreads(rig.root), 0);
        QTRY_COMPARE_WITH_TIMEOUT(rig.farm.upload().sessions().size(), 0, 10000);
    }

    WorkerThreadBase::setStopBoundMsForTests(kShortBoundMs);
    LogCapture log;
    rig.root.stopAll();
    const QStringList lines = log.lines();
    QVERIFY2(!held.letGo->load(), "the link is no longer held");
    QCOMPARE(rig.root.leftRunning().count(name), 1);
    QCOMPARE(lines.filter(QStringLiteral("连接线程未能按时结束：") + name).size(), 1);

    held.gate->release();
    QTRY_VERIFY_WITH_TIMEOUT(!heldThread || heldThread->isFinished(), 20000);
    delete heldThread.data();
}

void tst_ClientRoot::aThreadLeftDuringTheSessionIsNamedAtTheQuit_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("past its bound during the session") << QStringLiteral("stopOrLeave");
    QTest::newRow("at once during the session") << QStringLiteral("leave");
    QTest::newRow("at once, as the quit's main window goes after the steps") << QStringLiteral("leave after");
}

// A workbook read its window left during the session (or as the quit's main window goes, after
// the steps) is named by the quit, which does not wait for it again.
void tst_ClientRoot::aThreadLeftDuringTheSessionIsNamedAtTheQuit()
{
    QFETCH(QString, how);
    WorkerThreadBase::setStopBoundMsForTests(200);
    const auto boundBack = qScopeGuard([] { WorkerThreadBase::setStopBoundMsForTests(0); });
    TempEnv env;
    ClientRoot root;
    root.start();
    QPointer<MayaJobImportThread> read;
    {
        HeldThread held(QStringLiteral("workbook-import"));
        read = new MayaJobImportThread(QStringLiteral("/nowhere/book.xlsx"));
        read->start();
        QVERIFY(held.waitHeld());
        if (how == QLatin1String("stopOrLeave"))
            JobThread::stopOrLeave(read);
        else if (how == QLatin1String("leave"))
            JobThread::leave(read);
        root.stopAll();
        if (how == QLatin1String("leave after"))
            JobThread::leave(read);
        QVERIFY(read && read->isRunning());
        QVERIFY2(root.leftRunning().contains(QStringLiteral("workbook-import")), qPrintable(root.leftRunning().join(QLatin1Char(','))));
        QVERIFY(read && read->isRunning());
    }
    QTRY_VERIFY_WITH_TIMEOUT(read.isNull(), 20000);
}

QTEST_MAIN(tst_ClientRoot)
#include "tst_ClientRoot.moc"
