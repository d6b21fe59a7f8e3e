#pragma once
// The one pool of the file workers: hashing, packing and the uploads' read-ahead run on a few
// threads sized to the upload links, never on a thread started for one file.
//   short jobs (read-ahead of a chunk the link will want soon): taken before any waiting long one
//   long jobs (a whole file hashed or packed): at most size() - 1 at once, so read-ahead always
//     finds a thread while big files are hashed or packed
// Idle threads end after kIdleMs, so a client that stopped uploading keeps none of them; a client
// that quits ends them at once (stopInstance), with the other threads.

#include <QThreadPool>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

class FileWorkerPool
{
public:
    static constexpr int kUploadLinks = 3;   // upload links a farm opens
    static constexpr int kIdleMs = 1000;

    static FileWorkerPool &instance();
    // Waits (at most ms) for the jobs of the shared pool, if it was ever made, and ends its
    // threads, idle ones too; false when a job was still running after ms. The pool takes jobs
    // again afterwards (new threads).
    static bool stopInstance(int ms);
    // Threads for that many links on that many usable processors: one a link and one for the
    // read-ahead, not more than the processors, never fewer than two.
    static int sizeFor(int links, int processors);

    explicit FileWorkerPool(int size);
    ~FileWorkerPool();
    FileWorkerPool(const FileWorkerPool &) = delete;
    FileWorkerPool &operator=(const FileWorkerPool &) = delete;

    void runShort(std::function<void()> job);
    void runLong(std::function<void()> job);

    int size() const { return m_size; }
    // Pool threads that ever ran a job (a thread ended while idle and made again counts twice).
    int threadsStarted() const { return m_threadsStarted.load(); }
    // Threads of this pool that ran a job and have not ended (idle ones included).
    int liveThreads() const { return m_liveThreads.load(); }
    int longJobsWaiting() const;
    // Every job queued or running has ended, and with them the pool's threads; false after ms
    // without that.
    bool waitForDone(int ms);
    // Tests keep idle threads longer.
    void setIdleMs(int ms) { m_pool.setExpiryTimeout(ms); }

private:
    QRunnable *wrap(std::function<void()> job);
    void longEnded();

    const int m_size;
    QThreadPool m_pool;
    std::atomic_int m_threadsStarted{0};
    std::atomic_int m_liveThreads{0};
    mutable std::mutex m_mutex;
    std::deque<std::function<void()>> m_waitingLong;
    int m_runningLong = 0;
};
