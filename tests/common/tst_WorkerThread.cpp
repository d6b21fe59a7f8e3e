/*
 * Checks threads that own a worker object and threads that run one piece of work: where the worker
 * is made and deleted, how a stop ends or refuses, and what happens when a thread will not end in
 * time. Probe writes the deleting thread into an atomic that belongs to the test, so the answer
 * can still be read once the object is gone. Most tests wait for signalWorkerReady before they
 * touch the worker. The case that ends the process runs in a child: the test starts this same
 * program with an environment variable set, and main() then branches to runHeldChild().
 */
#include "WorkerThread.h"

#include "ChildRun.h"

#include <QAbstractEventDispatcher>
#include <QPointer>
#include <QSemaphore>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <atomic>

// Records on which thread it was made and on which it was deleted.
class Probe : public QObject
{
    Q_OBJECT
public:
    // The atomic stays the caller's and must outlive the probe, whose destructor writes to it. The
    // tests therefore declare it before the thread.
    explicit Probe(std::atomic<QThread *> *deletedOn) : m_deletedOn(deletedOn), madeOn(QThread::currentThread()) {}
    // Stores the thread that runs the destructor, not the one the object belongs to, so a deletion
    // from the wrong thread shows.
    ~Probe() override { m_deletedOn->store(QThread::currentThread()); }

    std::atomic<QThread *> *m_deletedOn;
    QThread *madeOn;

public slots:
    void slotPing() { ++pings; }

public:
    // Atomic because the slot raises it on the worker's thread while the test polls it from its
    // own.
    std::atomic_int pings{0};
};

// A named thread: its own typed announcement, as the builders' threads have.
class NamedThread : public WorkerThreadBase
{
    Q_OBJECT
public:
    explicit NamedThread(std::atomic<QThread *> *deletedOn) : WorkerThreadBase(QStringLiteral("named")), m_deletedOn(deletedOn) {}
    // Stops here and not just in the base class: once this destructor is over, the overrides below
    // and m_deletedOn no longer exist for a thread that still runs.
    ~NamedThread() override { stop(); }

signals:
    void signalGetProbe(Probe *probe);

protected:
    QObject *createWorker() override { return new Probe(m_deletedOn); }
    // The cast holds because createWorker() makes nothing but a Probe.
    void announce(QObject *worker) override { emit signalGetProbe(static_cast<Probe *>(worker)); }

private:
    std::atomic<QThread *> *m_deletedOn;
};

// Times itself, without a QTimer.
class SelfTimed : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    std::atomic_int events{0};

protected:
    // With the 60 s interval the test sets, no event is due while it runs. What matters there is
    // whether the timer is still registered.
    void timerEvent(QTimerEvent *) override { ++events; }
};

// One piece of work that runs until it is asked to abort.
class SpinJob : public JobThread
{
    Q_OBJECT
public:
    SpinJob() : JobThread(QStringLiteral("spin")) {}
    std::atomic_bool started{false};
    std::atomic_bool aborted{false};

protected:
    // Spins on the inherited abort flag and sets aborted only after the loop, so a true value
    // shows that the work left because it was asked to.
    void work() override
    {
        started.store(true);
        while (!m_abort.load())
            QThread::yieldCurrentThread();
        aborted.store(true);
    }
};

class tst_WorkerThread : public QObject
{
    Q_OBJECT

private slots:
    void workerLivesAndDiesOnItsThread();
    void ownerEndStopsTheThread();
    void namedThreadAnnouncesTyped();
    void deferredDeletesGoWithTheThread();
    void stopFromItsOwnThreadRefuses();
    void workerThatEndsItselfIsNotDeletedTwice();
    void jobThreadAbortsAndIsWaitedFor();
    void settledTreeMovesUntimed_data();
    void settledTreeMovesUntimed();
    void stopPastItsBoundLeavesTheThread();
    void destructorPastItsBoundEndsTheProcess_data();
    void destructorPastItsBoundEndsTheProcess();
};

namespace {

// Both switch and argument: being set makes main() run the child, and its value picks the thread,
// "job" for a job thread and anything else for a worker thread.
constexpr char kHeldChildVariable[] = "WORKERTHREAD_HELD_CHILD";

// In a child process: a thread held past a short stop bound is deleted. The destructor must end
// the process (exit code 1, logged) rather than wait for good or abort.
int runHeldChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The bound of 100 ms is far below the 120 s the work is held, so the destructor is sure to
    // run past it.
    WorkerThreadBase::setStopBoundMsForTests(100);
    // Shared ownership through the lambda keeps both semaphores alive for as long as the work uses
    // them, whichever side ends first.
    auto held = std::make_shared<QSemaphore>();
    auto entered = std::make_shared<QSemaphore>();
    // Releasing entered reports that the work has begun. Nothing in this function releases held,
    // so the work then sits in tryAcquire for up to 120 s.
    const auto hold = [held, entered] {
        entered->release();
        held->tryAcquire(1, 120000);
    };
    if (qgetenv(kHeldChildVariable) == "job") {
        // Its work lives outside the object, which goes while the work still runs.
        static std::function<void()> s_hold;
        s_hold = hold;
        class HeldJob : public JobThread
        {
        public:
            HeldJob() : JobThread(QStringLiteral("held")) {}

        protected:
            void work() override { s_hold(); }
        };
        auto *job = new HeldJob;
        job->start();
        // Waits until the work is really running. Deleting earlier could meet a thread that has
        // not started its work yet.
        entered->tryAcquire(1, 20000);
        delete job;
    } else {
        auto *thread = new WorkerThread<QObject>(QStringLiteral("held"), [] { return new QObject; });
        // Direct, so the lambda runs on the thread that emits. A queued call would go to the main
        // thread, which runs no event loop here. The hold itself is queued to the worker, so it
        // blocks the worker's loop and not the announcement.
        QObject::connect(thread, &WorkerThreadBase::signalWorkerReady, thread, [hold](QObject *worker) {
            QMetaObject::invokeMethod(worker, hold, Qt::QueuedConnection);
        }, Qt::DirectConnection);
        thread->start();
        entered->tryAcquire(1, 20000);
        delete thread;
    }
    return 0;   // not reached when the destructor keeps its bound
}

} // namespace

void tst_WorkerThread::workerLivesAndDiesOnItsThread()
{
    std::atomic<QThread *> deletedOn{nullptr};
    WorkerThread<Probe> thread(QStringLiteral("probe"), [&] { return new Probe(&deletedOn); });
    QCOMPARE(thread.objectName(), QStringLiteral("probe"));
    QSignalSpy ready(&thread, &WorkerThreadBase::signalWorkerReady);
    thread.start();
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 20000);
    Probe *probe = thread.worker();
    QVERIFY(probe);
    QCOMPARE(probe->madeOn, static_cast<QThread *>(&thread));
    QCOMPARE(probe->thread(), static_cast<QThread *>(&thread));
    // A QObject must live on the same thread as its parent, and the thread object belongs to the
    // test's thread, so the worker can have none.
    QVERIFY(!probe->parent());
    // The queued call is carried out only if the worker's thread runs an event loop.
    QMetaObject::invokeMethod(probe, &Probe::slotPing, Qt::QueuedConnection);
    QTRY_COMPARE_WITH_TIMEOUT(probe->pings.load(), 1, 20000);

    QVERIFY(thread.stop(5000));
    QVERIFY(thread.isFinished());
    QCOMPARE(deletedOn.load(), static_cast<QThread *>(&thread));
    // After a stop worker() gives null, so a caller cannot reach the deleted object through it.
    QVERIFY(!thread.worker());
}

void tst_WorkerThread::ownerEndStopsTheThread()
{
    // Declared outside the block because the probe writes to it while the block ends.
    std::atomic<QThread *> deletedOn{nullptr};
    QPointer<Probe> probe;
    {
        WorkerThread<Probe> thread(QStringLiteral("forgotten"), [&] { return new Probe(&deletedOn); });
        QSignalSpy ready(&thread, &WorkerThreadBase::signalWorkerReady);
        thread.start();
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 20000);
        QVERIFY(thread.isRunning());
        // No stop here: the owner's end quits and waits.
    }
    // Non-null proves that the probe was deleted, and the next check that it was not this thread
    // that did it. The thread object itself is gone by now, so it cannot be compared.
    QVERIFY(deletedOn.load());
    QVERIFY(deletedOn.load() != QThread::currentThread());
}

void tst_WorkerThread::namedThreadAnnouncesTyped()
{
    // The spy keeps the signal's argument in a QVariant, which needs the pointer type to be known
    // as a meta type.
    qRegisterMetaType<Probe *>("Probe*");
    std::atomic<QThread *> deletedOn{nullptr};
    NamedThread thread(&deletedOn);
    QSignalSpy typed(&thread, &NamedThread::signalGetProbe);
    thread.start();
    QTRY_COMPARE_WITH_TIMEOUT(typed.count(), 1, 20000);
    auto *probe = typed.first().first().value<Probe *>();
    QCOMPARE(probe, static_cast<Probe *>(thread.workerObject()));
    QVERIFY(thread.stop(5000));
    QCOMPARE(deletedOn.load(), static_cast<QThread *>(&thread));
}

void tst_WorkerThread::deferredDeletesGoWithTheThread()
{
    std::atomic<QThread *> deletedOn{nullptr};
    std::atomic<QThread *> leftoverDeletedOn{nullptr};
    WorkerThread<Probe> thread(QStringLiteral("leftovers"), [&] { return new Probe(&deletedOn); });
    QSignalSpy ready(&thread, &WorkerThreadBase::signalWorkerReady);
    thread.start();
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 20000);
    Probe *probe = thread.worker();
    // Something the worker hands to deferred deletion just before the loop ends.
    QMetaObject::invokeMethod(probe, [&leftoverDeletedOn] {
        (new Probe(&leftoverDeletedOn))->deleteLater();
        // Quits in the same call that posted the deletion, so the leftover has to be deleted while
        // the thread winds down and not in an ordinary turn of the loop.
        QThread::currentThread()->quit();
    }, Qt::QueuedConnection);
    // No stop() is called: the thread ends by itself, and both objects must be gone when wait()
    // returns.
    QVERIFY(thread.wait(5000));
    QCOMPARE(leftoverDeletedOn.load(), static_cast<QThread *>(&thread));
    QCOMPARE(deletedOn.load(), static_cast<QThread *>(&thread));
}

void tst_WorkerThread::stopFromItsOwnThreadRefuses()
{
    std::atomic<QThread *> deletedOn{nullptr};
    WorkerThread<Probe> thread(QStringLiteral("self"), [&] { return new Probe(&deletedOn); });
    QSignalSpy ready(&thread, &WorkerThreadBase::signalWorkerReady);
    thread.start();
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 20000);
    // The -1 stands for "not run", so the 0 expected below can only come from a stop() that
    // returned false.
    std::atomic_int answer{-1};
    // A thread cannot wait for its own end, so stop() has to refuse at once. The blocking call
    // ensures that the answer is written before it is compared.
    QMetaObject::invokeMethod(thread.worker(), [&thread, &answer] { answer = thread.stop(10) ? 1 : 0; },
                              Qt::BlockingQueuedConnection);
    QCOMPARE(answer.load(), 0);
    QVERIFY(thread.stop(5000));
}

void tst_WorkerThread::workerThatEndsItselfIsNotDeletedTwice()
{
    std::atomic<QThread *> deletedOn{nullptr};
    WorkerThread<Probe> thread(QStringLiteral("self-ending"), [&] { return new Probe(&deletedOn); });
    QSignalSpy ready(&thread, &WorkerThreadBase::signalWorkerReady);
    thread.start();
    QVERIFY(ready.wait(5000));
    Probe *probe = thread.worker();
    QVERIFY(probe);
    // The probe lives on the other thread, so the default connection type queues this call to its
    // loop.
    QMetaObject::invokeMethod(probe, [probe] { probe->deleteLater(); });
    QTRY_COMPARE_WITH_TIMEOUT(deletedOn.load(), static_cast<QThread *>(&thread), 20000);
    // The worker is already gone here, so a stop that deleted it again would touch freed memory.
    QVERIFY(thread.stop(5000));
}

void tst_WorkerThread::jobThreadAbortsAndIsWaitedFor()
{
    auto *job = new SpinJob;
    QCOMPARE(job->objectName(), QStringLiteral("spin"));
    job->start();
    // Without this wait the abort could come before work() has begun, and nothing would be
    // interrupted.
    QTRY_VERIFY_WITH_TIMEOUT(job->started.load(), 20000);
    QVERIFY(job->isRunning());
    // The owner goes while the work runs: the destructor asks it to abort and waits.
    QPointer<QThread> guard(job);
    delete job;
    QVERIFY(!guard);

    // The second round calls stop() on a job that lives on, so its flags can be read afterwards.
    SpinJob stopped;
    stopped.start();
    QTRY_VERIFY_WITH_TIMEOUT(stopped.started.load(), 20000);
    QVERIFY(stopped.stop(5000));
    QVERIFY(stopped.aborted.load());
    QVERIFY(stopped.isFinished());
}

void tst_WorkerThread::settledTreeMovesUntimed_data()
{
    QTest::addColumn<bool>("rootGoes");
    QTest::newRow("a tree with timers and a deferred deletion") << false;
    QTest::newRow("its root left for deferred deletion") << true;
}

// Settled on its own thread, a tree moves with nothing timed (neither a QTimer nor an object's own
// timer) and what it left for deferred deletion goes on the thread it leaves.
void tst_WorkerThread::settledTreeMovesUntimed()
{
    QFETCH(bool, rootGoes);
    QThread from;
    from.setObjectName(QStringLiteral("settle-from"));
    from.start();
    // Ends the thread on each way out, a failed check included, because a QThread must not be
    // destroyed while it runs.
    const auto end = qScopeGuard([&] {
        from.quit();
        from.wait(20000);
    });
    // Lives on the other thread just to give invokeMethod a target there, so the tree is built,
    // settled and sent off on the thread that owns it.
    QObject anchor;
    anchor.moveToThread(&from);
    QPointer<QObject> root;
    QTimer *timer = nullptr;
    SelfTimed *selfTimed = nullptr;
    std::atomic<QThread *> leftOn{nullptr};
    bool settled = false;
    QThread *const to = QThread::currentThread();
    // Blocking, so the captured locals stay valid and their new values can be read as soon as the
    // call returns.
    QMetaObject::invokeMethod(&anchor, [&] {
        root = new QObject;
        timer = new QTimer(root);
        timer->start(60000);
        selfTimed = new SelfTimed(root);
        selfTimed->startTimer(60000);
        (new Probe(&leftOn))->setParent(root);
        // Posted but not yet carried out. Settling has to finish it here, or the deletion would
        // travel along and happen on the new thread.
        root->findChild<Probe *>()->deleteLater();
        if (rootGoes)
            root->deleteLater();
        settled = settleBeforeMove(root);
        // When the root was itself due for deletion, settling returns false and root is null, so
        // there is nothing to move. Qt also wants moveToThread() called from the thread the object
        // is leaving.
        if (settled)
            root->moveToThread(to);
    }, Qt::BlockingQueuedConnection);
    QCOMPARE(leftOn.load(), &from);
    // The two rows are opposites: with rootGoes false the tree is settled and still there, with
    // true it is not settled and root has become null.
    QCOMPARE(settled, !rootGoes);
    QCOMPARE(root.isNull(), rootGoes);
    if (rootGoes)
        return;
    QCoreApplication::processEvents();   // what Qt queued for the moved tree runs here
    QVERIFY(!timer->isActive());
    // Qt starts active timers again on the thread an object moves to, so this thread's dispatcher
    // would list any timer that came along.
    QAbstractEventDispatcher *here = QAbstractEventDispatcher::instance();
    QVERIFY(here->registeredTimers(root).isEmpty());
    QVERIFY(here->registeredTimers(timer).isEmpty());
    QVERIFY(here->registeredTimers(selfTimed).isEmpty());
    delete root;
}

// Past its bound a stop says so and leaves the thread and its worker as they are; the thread
// still ends once it is let go.
void tst_WorkerThread::stopPastItsBoundLeavesTheThread()
{
    std::atomic<QThread *> deletedOn{nullptr};
    WorkerThread<Probe> thread(QStringLiteral("held here"), [&] { return new Probe(&deletedOn); });
    QSignalSpy ready(&thread, &WorkerThreadBase::signalWorkerReady);
    thread.start();
    QVERIFY(ready.wait(20000));
    auto held = std::make_shared<QSemaphore>();
    auto entered = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(thread.worker(), [held, entered] {
        entered->release();
        held->tryAcquire(1, 120000);
    }, Qt::QueuedConnection);
    QVERIFY(entered->tryAcquire(1, 20000));
    // Has to be set before the stop that logs it. The text must match exactly, with the inner
    // quotes that qDebug puts around a QString.
    QTest::ignoreMessage(QtDebugMsg, "\"##outputLog_Info##线程未能按时结束：held here\"");
    // The worker's loop is blocked for up to 120 s, so 50 ms cannot be enough and stop() must
    // return false.
    QVERIFY(!thread.stop(50));
    QVERIFY(thread.isRunning());
    QVERIFY(thread.worker());
    QVERIFY(!deletedOn.load());
    // Lets the queued function return, after which the loop can act on the request to quit and the
    // second stop succeeds.
    held->release();
    QVERIFY(thread.stop(20000));
    QCOMPARE(deletedOn.load(), static_cast<QThread *>(&thread));
}

void tst_WorkerThread::destructorPastItsBoundEndsTheProcess_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::newRow("worker thread") << QByteArray("worker");
    QTest::newRow("job thread") << QByteArray("job");
}

void tst_WorkerThread::destructorPastItsBoundEndsTheProcess()
{
    QFETCH(QByteArray, kind);
    // Starts this program again with the variable set to the row's kind, so the end of the process
    // hits the child and not the test run.
    const ChildEnd_c end = runThisProgramWith(kHeldChildVariable, QString::fromLatin1(kind));
    const QString &err = end.err;
    QVERIFY2(end.ended, "the held thread's destructor did not end");
    QCOMPARE(end.status, QProcess::NormalExit);
    // The child returns 0 if the destructor comes back, so 1 shows that the destructor ended the
    // process.
    QCOMPARE(end.code, 1);
    // Two lines are expected, both ending in the thread's name: first that it did not end in time,
    // then that the process ends because it still runs.
    QVERIFY2(err.contains(QStringLiteral("线程未能按时结束：held")), qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("线程仍在运行，进程结束：held")), qPrintable(err));
}

int main(int argc, char **argv)
{
    // Comes before the application object is made, since a process may hold just one and
    // runHeldChild() makes its own. This branch is why the file has its own main().
    if (qEnvironmentVariableIsSet(kHeldChildVariable))
        return runHeldChild(argc, argv);
    QCoreApplication app(argc, argv);
    tst_WorkerThread test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_WorkerThread.moc"
