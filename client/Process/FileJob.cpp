/*
 * Runs one job on the shared pool and lets its owner wait for it or cancel it. The flags live in a
 * State held by both the object and the queued lambda, so a cancelled job can still wake after its
 * object is deleted. Whoever sets claimed first, pool thread or stop, decides whether work() runs.
 */
#include "FileJob.h"

#include "CommonFunc.h"
#include "FileWorkerPool.h"

#include <condition_variable>
#include <mutex>

struct FileJob::State
{
    std::mutex mutex;
    std::condition_variable ended;
    bool started = false;
    bool claimed = false;   // a pool thread took it, or a stop cancelled it first
    bool done = false;
};

FileJob::FileJob(QObject *parent)
    : QObject(parent)
    , m_state(std::make_shared<State>())
{
}

FileJob::~FileJob()
{
    stop();
}

void FileJob::start(QThread::Priority priority)
{
    Q_UNUSED(priority)
    std::shared_ptr<State> state = m_state;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->started)
            return;
        state->started = true;
    }
    FileWorkerPool::instance().runLong([this, state] {
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            // Only state may be touched until this check has passed.
            if (state->claimed)
                return;   // stopped while it waited: this object may be gone
            state->claimed = true;
        }
        work();
        // Sent before done is set, so a receiver may still see isRunning() as true.
        emit finished();
        // Nothing of this object is touched after this: its owner may delete it once it is done.
        std::lock_guard<std::mutex> lock(state->mutex);
        state->done = true;
        state->ended.notify_all();
    });
}

bool FileJob::isRunning() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // Also true while the job waits for a pool thread.
    return m_state->started && !m_state->done;
}

bool FileJob::isFinished() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->done;
}

bool FileJob::wait(unsigned long ms)
{
    std::unique_lock<std::mutex> lock(m_state->mutex);
    // A job never started has nothing to wait for.
    if (!m_state->started)
        return true;
    const auto ended = [this] { return m_state->done; };
    if (ms == ULONG_MAX) {
        m_state->ended.wait(lock, ended);
        return true;
    }
    // The predicate is checked again on each wake, so a spurious one does not end the wait.
    return m_state->ended.wait_for(lock, std::chrono::milliseconds(ms), ended);
}

bool FileJob::stop(unsigned long ms)
{
    requestAbort();
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        // A job cancelled here counts as done but never emits finished().
        if (m_state->started && !m_state->claimed) {
            m_state->claimed = true;   // never runs now
            m_state->done = true;
            return true;
        }
    }
    // The abort is only a request, so the wait lasts until work() notices it and returns, or ms
    // runs out.
    if (wait(ms))
        return true;
    CommonFunc::outputLog_Info(QStringLiteral("线程未能按时结束：") + objectName());
    return false;
}
