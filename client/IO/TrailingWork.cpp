#include "TrailingWork.h"

#include <QThread>

/*
 *   [waiting for bytes] --advance beyond what was stepped over--> [stepping] --caught up--> [waiting]
 *   [stepping] --every byte stepped over / the step says stop--> done() --> [ended]
 *   any state --destroyed--> [stopped] (within one step; done() is not called)
 */

TrailingWork::TrailingWork(const QString &name, const char *data, qint64 size, Step step, std::function<void()> done)
    : m_data(data)
    , m_size(qMax<qint64>(size, 0))
    , m_step(std::move(step))
    , m_done(std::move(done))
{
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->setObjectName(name);
    m_thread->start();
}

TrailingWork::~TrailingWork()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    m_thread->wait();
}

void TrailingWork::advance(qint64 filled)
{
    bool wake;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_filled = qBound<qint64>(m_filled, filled, m_size);
        wake = m_asleep;
    }
    // A thread that is stepping sees the new mark when it next looks: no system call for it.
    if (wake)
        m_cv.notify_all();
}

void TrailingWork::wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait(lock, [this] { return m_ended; });
}

void TrailingWork::run()
{
    qint64 stepped = 0;
    bool going = true;
    while (going && stepped < m_size) {
        qint64 until;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_stop && m_filled <= stepped) {
                m_asleep = true;
                m_cv.wait(lock, [&] { return m_stop || m_filled > stepped; });
                m_asleep = false;
            }
            if (m_stop)
                return;
            until = qMin(m_filled, stepped + kStep);
        }
        going = m_step(m_data + stepped, until - stepped);
        stepped = until;
    }
    // Before the end is told: what done() works out is there for whoever waited.
    if (m_done)
        m_done();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = true;
    }
    m_cv.notify_all();
}
