#pragma once
// Waits across threads that end by a deadline: a call run on another object's thread, and the end
// of threads that another thread owns. Both keep what the waited-for side touches in a shared
// state, so a side that comes late (a call still queued behind a stuck thread, a thread that ends
// after its waiter has given up) reaches nothing that has gone with the waiter's stack.

#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QWaitCondition>

#include <functional>
#include <memory>

class QObject;
class QThread;

// Runs call on target's thread, queued behind what is there already, and waits for it until the
// deadline; true once it has run. Runs it at once on target's own thread; false for no target or
// a target whose thread does not run.
bool callWithin(QObject *target, std::function<void()> call, QDeadlineTimer deadline);

// Milliseconds left before the deadline, never negative.
int msLeft(QDeadlineTimer deadline);

// The threads added, until each has ended. Added on the thread that owns their thread objects
// (so none goes while it is added), waited for on any thread.
class ThreadEndLatch : public std::enable_shared_from_this<ThreadEndLatch>
{
public:
    static std::shared_ptr<ThreadEndLatch> make();

    void add(QThread *thread);
    // True once every thread added has ended; false at the deadline.
    bool wait(QDeadlineTimer deadline);
    // The names of the threads added that have not ended.
    QStringList running() const;

private:
    ThreadEndLatch() = default;
    void ended(const QThread *thread);

    mutable QMutex m_mutex;
    QWaitCondition m_endedOne;
    QHash<const QThread *, QString> m_running;   // guarded by m_mutex
};
