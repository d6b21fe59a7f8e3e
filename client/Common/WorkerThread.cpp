#include "WorkerThread.h"

#include "BoundedWait.h"
#include "CommonFunc.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QTimer>

#include <cstdlib>

namespace {
QMutex g_startHookMutex;
WorkerThreadBase::StartHook g_startHook;   // guarded by g_startHookMutex
// Long enough for a worker to finish the piece of work it is in (a hash block, a database write).
constexpr unsigned long kStopBoundMs = 10000;
std::atomic<unsigned long> g_stopBoundMs{kStopBoundMs};

void runStartHook(const QString &name)
{
    WorkerThreadBase::StartHook hook;
    {
        QMutexLocker lock(&g_startHookMutex);
        hook = g_startHook;
    }
    if (hook)
        hook(name);
}

// The threads left past their bound during a session, until each ends.
ThreadEndLatch &leftThreads()
{
    static const std::shared_ptr<ThreadEndLatch> latch = ThreadEndLatch::make();
    return *latch;
}
} // namespace

unsigned long WorkerThreadBase::stopBoundMs()
{
    return g_stopBoundMs.load();
}

void WorkerThreadBase::setStopBoundMsForTests(unsigned long ms)
{
    g_stopBoundMs.store(ms ? ms : kStopBoundMs);
}

namespace {
void stopOrEnd(QThread *thread, const std::function<bool(unsigned long)> &stop)
{
    if (QThread::currentThread() == thread || stop(WorkerThreadBase::stopBoundMs()) || !thread->isRunning())
        return;
    // Past its bound (logged by the stop): the process ends here, as a quit past its bounds does.
    CommonFunc::outputLog_Info(QStringLiteral("线程仍在运行，进程结束：") + thread->objectName());
    std::_Exit(EXIT_FAILURE);
}
} // namespace

void WorkerThreadBase::stopOrEndProcess()
{
    stopOrEnd(this, [this](unsigned long ms) { return stop(ms); });
}

void WorkerThreadBase::setStartHookForTests(StartHook hook)
{
    QMutexLocker lock(&g_startHookMutex);
    g_startHook = std::move(hook);
}

WorkerThreadBase::WorkerThreadBase(const QString &name, QObject *parent)
    : QThread(parent)
{
    setObjectName(name);
}

WorkerThreadBase::~WorkerThreadBase()
{
    stopOrEndProcess();
}

bool WorkerThreadBase::stop(unsigned long ms)
{
    if (QThread::currentThread() == this)
        return false;
    quit();
    if (wait(ms))
        return true;
    CommonFunc::outputLog_Info(QStringLiteral("线程未能按时结束：") + objectName());
    return false;
}

void WorkerThreadBase::announce(QObject *worker)
{
    Q_UNUSED(worker)
}

void WorkerThreadBase::retire(QObject *worker)
{
    delete worker;
}

void WorkerThreadBase::run()
{
    runStartHook(objectName());
    QObject *worker = createWorker();
    // A worker may end itself (deleteLater) while the loop runs: retire only what is still there.
    const QPointer<QObject> alive(worker);
    m_worker.store(worker);
    announce(worker);
    emit signalWorkerReady(worker);
    exec();
    m_worker.store(nullptr);
    retire(alive.data());
    // What the worker left for deferred deletion goes on this thread as well.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool settleBeforeMove(QObject *root)
{
    if (!root || root->thread() != QThread::currentThread())
        return root != nullptr;
    const QPointer<QObject> alive(root);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!alive)
        return false;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return true;
    QObjectList tree = root->findChildren<QObject *>();
    tree.prepend(root);
    for (QObject *object : qAsConst(tree)) {
        const QList<QAbstractEventDispatcher::TimerInfo> timers = dispatcher->registeredTimers(object);
        if (timers.isEmpty())
            continue;
        if (auto *timer = qobject_cast<QTimer *>(object)) {
            timer->stop();
            continue;
        }
        for (const QAbstractEventDispatcher::TimerInfo &info : timers)
            object->killTimer(info.timerId);
    }
    return true;
}

JobThread::JobThread(const QString &name, QObject *parent)
    : QThread(parent)
{
    setObjectName(name);
}

JobThread::~JobThread()
{
    stopOrEndProcess();
}

void JobThread::stopOrEndProcess()
{
    stopOrEnd(this, [this](unsigned long ms) { return stop(ms); });
}

namespace {
// Deleting a running thread object would end the process: it goes by itself once it has ended.
void leaveRunning(JobThread *thread)
{
    thread->setParent(nullptr);
    leftThreads().add(thread);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    if (thread->isFinished())
        thread->deleteLater();
}
} // namespace

void JobThread::leave(JobThread *thread)
{
    if (!thread)
        return;
    thread->requestAbort();
    if (!thread->isRunning()) {
        delete thread;
        return;
    }
    CommonFunc::outputLog_Info(QStringLiteral("线程仍在运行，不再等待：") + thread->objectName());
    leaveRunning(thread);
}

void JobThread::stopOrLeave(JobThread *thread, unsigned long ms)
{
    if (!thread)
        return;
    if (thread->stop(ms) || !thread->isRunning()) {
        delete thread;
        return;
    }
    // Past its bound (logged by the stop).
    leaveRunning(thread);
}

QStringList JobThread::leftRunning()
{
    return leftThreads().running();
}

bool JobThread::stop(unsigned long ms)
{
    if (QThread::currentThread() == this)
        return false;
    requestAbort();
    if (wait(ms))
        return true;
    CommonFunc::outputLog_Info(QStringLiteral("线程未能按时结束：") + objectName());
    return false;
}

void JobThread::run()
{
    runStartHook(objectName());
    work();
}
