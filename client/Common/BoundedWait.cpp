/*
 * Lets one thread wait for another without outliving its deadline. callWithin() queues a call and
 * blocks on a semaphore, while ThreadEndLatch keeps a table of running threads that their finished
 * signals empty. Both waits take a QDeadlineTimer.
 */
#include "BoundedWait.h"

#include <QMutexLocker>
#include <QObject>
#include <QSemaphore>
#include <QThread>

#include <limits>

bool callWithin(QObject *target, std::function<void()> call, QDeadlineTimer deadline)
{
    if (!target)
        return false;
    QThread *thread = target->thread();
    // Queued to its own thread, the call could not run while that thread blocks below.
    if (thread == QThread::currentThread()) {
        call();
        return true;
    }
    if (!thread || !thread->isRunning())
        return false;
    auto done = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(target, [done, call = std::move(call)] {
        call();
        done->release();
    }, Qt::QueuedConnection);
    // False does not withdraw the call: it may still run later, so whatever it captures must stay
    // valid until then.
    return done->tryAcquire(1, msLeft(deadline));
}

int msLeft(QDeadlineTimer deadline)
{
    if (deadline.isForever())
        return -1;
    // An expired deadline gives 0, a poll without waiting; -1 above means no limit to
    // tryAcquire().
    return int(qBound<qint64>(0, deadline.remainingTime(), std::numeric_limits<int>::max()));
}

std::shared_ptr<ThreadEndLatch> ThreadEndLatch::make()
{
    return std::shared_ptr<ThreadEndLatch>(new ThreadEndLatch);
}

void ThreadEndLatch::add(QThread *thread)
{
    if (!thread)
        return;
    {
        QMutexLocker lock(&m_mutex);
        if (m_running.contains(thread))
            return;
        m_running.insert(thread, thread->objectName());
    }
    // Told on the ending thread itself: nothing of the owner's thread is needed for it.
    const std::weak_ptr<ThreadEndLatch> self = shared_from_this();
    // Connected before isRunning() is checked, so an end in between is not missed; being removed
    // twice does no harm.
    QObject::connect(thread, &QThread::finished, thread, [self, thread] {
        if (const std::shared_ptr<ThreadEndLatch> latch = self.lock())
            latch->ended(thread);
    }, Qt::DirectConnection);
    // Ended already, or never started.
    if (!thread->isRunning())
        ended(thread);
}

void ThreadEndLatch::ended(const QThread *thread)
{
    QMutexLocker lock(&m_mutex);
    m_running.remove(thread);
    m_endedOne.wakeAll();
}

bool ThreadEndLatch::wait(QDeadlineTimer deadline)
{
    QMutexLocker lock(&m_mutex);
    while (!m_running.isEmpty()) {
        if (!m_endedOne.wait(&m_mutex, deadline))
            return m_running.isEmpty();
    }
    return true;
}

QStringList ThreadEndLatch::running() const
{
    QMutexLocker lock(&m_mutex);
    // Names were copied in add(), so no thread object is touched here.
    QStringList names = m_running.values();
    names.sort();
    return names;
}
