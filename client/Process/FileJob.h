#pragma once
// One piece of file work (a whole file hashed or packed) run on the file-worker pool, not on a
// thread of its own:
//
//   [created] --start--> waiting for a pool thread --> work() (checks m_abort) --> finished()
//   stop (owner, or the destructor): abort asked; a job still waiting never runs; a running one
//   is waited for
//
// What work() emits reaches receivers queued (it runs on a pool thread). A derived class calls
// stop() in its destructor, so work() never runs on a half-destroyed object.

#include <QObject>
#include <QThread>

#include <atomic>
#include <climits>
#include <memory>

class FileJob : public QObject
{
    Q_OBJECT

public:
    explicit FileJob(QObject *parent = nullptr);
    ~FileJob() override;

    // Queues the work on the pool (priority is the pool's: the argument is taken as callers of a
    // thread give it). A second start does nothing.
    void start(QThread::Priority priority = QThread::InheritPriority);
    void requestAbort() { m_abort.store(true); }
    bool isAbortRequested() const { return m_abort.load(); }
    bool isRunning() const;    // started and not ended
    bool isFinished() const;   // ended (or stopped before it ran)
    // True once the work has ended (or will never run); false after ms.
    bool wait(unsigned long ms = ULONG_MAX);
    bool stop(unsigned long ms = ULONG_MAX);

signals:
    void finished();

protected:
    virtual void work() = 0;

    std::atomic_bool m_abort{false};

private:
    struct State;
    std::shared_ptr<State> m_state;
};
