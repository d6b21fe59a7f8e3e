#pragma once
// The one owner type of a worker thread:
//
//   [created] --start--> run: worker made here (no parent), announced, event loop
//       --stop (owner: quit, then wait)--> loop ends --> worker retired on this thread --> [finished]
//
// The worker belongs to the thread from birth, so its timers, sockets and queued slots all run
// there; retiring deletes it there too (a named thread may keep it instead, see retire). The
// owner stops the thread with stop() before it goes; the destructor stops it as well, so a
// forgotten stop cannot leave a running thread behind.
//
// Every stop waits within a bound (stopBoundMs(), 10 s). An owner whose thread is past it logs it
// and leaves the thread object (and its worker) undeleted: deleting a running thread aborts the
// process. A destructor cannot leave it, so a destructor past the bound ends the process instead,
// logged, rather than hang or abort: only the quit may get there, so an owner that goes during a
// session leaves its thread rather than delete it running (JobThread::leave).
//
// Named threads (the builders', the dispatchers', the links', the per-file download threads) are
// thin users: they say how their worker is made and which typed signal announces it.
// WorkerThread<T> serves the rest with a function that makes the worker. JobThread serves the
// threads that run one piece of work and end (a folder scan); hashing and packing run on the
// file-worker pool instead (FileJob).

#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>

class WorkerThreadBase : public QThread
{
    Q_OBJECT

public:
    explicit WorkerThreadBase(const QString &name, QObject *parent = nullptr);
    ~WorkerThreadBase() override;

    // Quit and wait; true once the thread has ended (a time-out is logged). Never from the thread itself.
    bool stop(unsigned long ms = stopBoundMs());
    // The worker while the thread runs (null before it is made and after it is retired).
    QObject *workerObject() const { return m_worker.load(); }

    // Tests only: called on every such thread (and every JobThread) as its run begins, before its
    // worker is made or its work runs, with the thread's name. A test holds a thread there to start
    // it late, as a loaded machine may, or past its stop's bound, as a stalled read would.
    using StartHook = std::function<void(const QString &name)>;
    static void setStartHookForTests(StartHook hook);

    // How long a stop waits for a thread (the quit's bound for each of its steps too).
    static unsigned long stopBoundMs();
    // Tests only: a short bound, so that a thread held past it shows without a wait of 10 s.
    static void setStopBoundMsForTests(unsigned long ms);

signals:
    void signalWorkerReady(QObject *worker);

protected:
    // In a destructor (a derived one, before its members go): stops the thread within the bound;
    // past it, logs the thread and ends the process (the thread object cannot outlive its
    // destructor, and deleting it running aborts).
    void stopOrEndProcess();

    // Runs on this thread: the worker, without a parent (null for a thread that has none).
    virtual QObject *createWorker() = 0;
    // Runs on this thread right after createWorker: the typed announcement of a named thread.
    virtual void announce(QObject *worker);
    // Runs on this thread once its loop has ended: deletes the worker (and whatever it left for
    // deferred deletion) here.
    virtual void retire(QObject *worker);

private:
    void run() final;

    std::atomic<QObject *> m_worker{nullptr};
};

// On root's own thread, before root and its children move to another thread: what this thread
// left for deferred deletion goes here, and every timer of the tree stops here. Qt carries a
// running timer over by a call queued on the new thread; a stop or a deletion that runs there
// before that call leaves the timer registered for an object that is gone. False when root itself
// went with the deferred deletions.
bool settleBeforeMove(QObject *root);

template <typename T>
class WorkerThread : public WorkerThreadBase
{
public:
    using Make = std::function<T *()>;

    WorkerThread(const QString &name, Make make, QObject *parent = nullptr)
        : WorkerThreadBase(name, parent)
        , m_make(std::move(make))
    {
    }
    ~WorkerThread() override { stopOrEndProcess(); }

    T *worker() const { return static_cast<T *>(workerObject()); }

protected:
    QObject *createWorker() override { return m_make ? m_make() : nullptr; }

private:
    Make m_make;
};

// A thread that runs one piece of work and ends:
//
//   [created] --start--> work() (checks m_abort between steps) --> [finished]
//   stop (owner, or the destructor): abort asked, then wait
//
// Never destroyed while running: the destructor asks the work to abort and waits for it within
// the bound, past which it ends the process (as a worker thread's destructor does). An owner that
// goes during a session therefore hands its thread to leave rather than delete it.
class JobThread : public QThread
{
    Q_OBJECT

public:
    explicit JobThread(const QString &name, QObject *parent = nullptr);
    ~JobThread() override;

    // Makes the work stop at its next check; what it reports then is the aborted result.
    void requestAbort() { m_abort.store(true); }
    bool isAbortRequested() const { return m_abort.load(); }
    // Abort and wait; true once the thread has ended (a time-out is logged). Never from the thread itself.
    bool stop(unsigned long ms = WorkerThreadBase::stopBoundMs());

    // For a window that goes during a session while its thread may still run (closed during a
    // read): asks the work to stop and leaves the thread at once, without waiting on the window's
    // thread. One that has ended is deleted; one still running is logged and left, never deleted
    // running nor the process ended: without a parent, it deletes itself once it ends, and until
    // then it is named in leftRunning(). Called on the thread object's own thread.
    static void leave(JobThread *thread);
    // For an owner that goes at the quit, inside a step's bound (a controller): stops the thread
    // within ms and deletes it; past that, logged and left as leave() leaves it.
    static void stopOrLeave(JobThread *thread, unsigned long ms = WorkerThreadBase::stopBoundMs());
    // The threads leave and stopOrLeave left that still run, by name: the quit names them.
    static QStringList leftRunning();

protected:
    // In a derived destructor, before its members go: stops the thread within the bound; past it,
    // logs the thread and ends the process. The base's own stop then finds it ended (one bound).
    void stopOrEndProcess();

    virtual void work() = 0;

    std::atomic_bool m_abort{false};

private:
    void run() final;
};
