// The composition root without any window: it starts every thread of a run, takes a session up
// and down, and stops everything in its declared order.

#include "ClientRoot.h"
#include "TickService.h"
#include "CreateIOThread.h"
#include "FarmCluster.h"
#include "FileWorkerPool.h"
#include "IOByTcp.h"
#include "LargeBlockReturn.h"
#include "LoginHandlers.h"
#include "LoginProcess.h"
#include "LoginTable.h"
#include "PackageHead.h"
#include "RecvProcess.h"
#include "SendProcess.h"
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

QTEST_MAIN(tst_ClientRoot)
#include "tst_ClientRoot.moc"
