#include "JobBufferPool.h"

#include <atomic>

/*
 *   [empty] --keep(large buffer)--> [kept, its job going on] --every copy gone--> [kept, free]
 *   [kept, free] --take(size <= its capacity)--> [empty]   (take while in use: null, stays kept)
 *   [kept, *] --keep(another)--> [kept: the other]    [kept, *] --kKeepMs untaken--> [empty]
 */

JobBufferPool::JobBufferPool(QObject *parent)
    : QObject(parent)
{
    m_forget.setSingleShot(true);
    m_forget.setInterval(kKeepMs);
    connect(&m_forget, &QTimer::timeout, this, [this] { m_kept = QByteArray(); });
}

QByteArray JobBufferPool::take(int size)
{
    if (size < kMinBytes || m_kept.capacity() < size || !m_kept.isDetached())
        return QByteArray();
    // The copies let go of it on other threads: what they did with it comes first.
    std::atomic_thread_fence(std::memory_order_acquire);
    QByteArray buffer = std::move(m_kept);
    m_kept = QByteArray();
    m_forget.stop();
    buffer.resize(size);   // within its capacity: the same memory
    return buffer;
}

void JobBufferPool::keep(const QByteArray &buffer)
{
    if (buffer.capacity() < kMinBytes)
        return;
    m_kept = buffer;
    m_forget.start();
}
