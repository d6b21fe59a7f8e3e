#include "FileWorkerPool.h"

#include "Platform.h"

#include <QElapsedTimer>
#include <QThread>

#include <memory>

namespace {
std::atomic<FileWorkerPool *> s_made{nullptr};
} // namespace

FileWorkerPool &FileWorkerPool::instance()
{
    // Made at first use and kept to the end: jobs may still be ending while statics go.
    static FileWorkerPool *pool = [] {
        auto *made = new FileWorkerPool(sizeFor(kUploadLinks, platform::usableProcessors()));
        s_made.store(made);
        return made;
    }();
    return *pool;
}

bool FileWorkerPool::stopInstance(int ms)
{
    FileWorkerPool *pool = s_made.load();
    return !pool || pool->waitForDone(ms);
}

int FileWorkerPool::sizeFor(int links, int processors)
{
    return qMax(2, qMin(links + 1, processors));
}

FileWorkerPool::FileWorkerPool(int size)
    : m_size(qMax(2, size))
{
    m_pool.setObjectName(QStringLiteral("file-workers"));
    m_pool.setMaxThreadCount(m_size);
    m_pool.setExpiryTimeout(kIdleMs);
}

FileWorkerPool::~FileWorkerPool()
{
    m_pool.waitForDone();
}

QRunnable *FileWorkerPool::wrap(std::function<void()> job)
{
    return QRunnable::create([this, job = std::move(job)] {
        thread_local bool counted = false;
        if (!counted) {
            counted = true;
            m_threadsStarted.fetch_add(1);
            m_liveThreads.fetch_add(1);
            QThread *thread = QThread::currentThread();
            thread->setObjectName(QStringLiteral("file-worker"));
            // Told on this thread as it ends, before a wait for it returns. The pool may start
            // the same thread object again later: one connection for each run of it.
            auto once = std::make_shared<QMetaObject::Connection>();
            *once = QObject::connect(thread, &QThread::finished, [this, once] {
                m_liveThreads.fetch_sub(1);
                QObject::disconnect(*once);
            });
        }
        job();
    });
}

void FileWorkerPool::runShort(std::function<void()> job)
{
    m_pool.start(wrap(std::move(job)), 1);
}

void FileWorkerPool::runLong(std::function<void()> job)
{
    auto chained = [this, job = std::move(job)] {
        job();
        longEnded();
    };
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_runningLong >= m_size - 1) {
            m_waitingLong.emplace_back(std::move(chained));
            return;
        }
        ++m_runningLong;
    }
    m_pool.start(wrap(std::move(chained)), 0);
}

void FileWorkerPool::longEnded()
{
    std::function<void()> next;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_waitingLong.empty()) {
            --m_runningLong;
            return;
        }
        next = std::move(m_waitingLong.front());
        m_waitingLong.pop_front();
    }
    // The slot passes on: the next long job takes it, the count stays.
    m_pool.start(wrap(std::move(next)), 0);
}

int FileWorkerPool::longJobsWaiting() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_waitingLong.size());
}

bool FileWorkerPool::waitForDone(int ms)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (m_pool.waitForDone(qMax(1, ms - int(t.elapsed())))) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_waitingLong.empty() && m_runningLong == 0)
                return true;
        }
        if (t.elapsed() >= ms)
            return false;
        QThread::msleep(1);
    }
}
