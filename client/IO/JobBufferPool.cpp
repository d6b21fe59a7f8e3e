#include "JobBufferPool.h"

/*
 *   [empty] --keep(large buffer)--> [kept, its job going on] --every view gone--> [kept, free]
 *   [kept, free] --take(size <= its capacity)--> [empty]   (take while in use: null, stays kept)
 *   [kept, *] --keep(another)--> [kept: the other]    [kept, *] --kKeepMs untaken--> [empty]
 */

JobBufferPool::JobBufferPool(QObject *parent)
    : QObject(parent)
{
    m_forget.setSingleShot(true);
    m_forget.setInterval(kKeepMs);
    connect(&m_forget, &QTimer::timeout, this, [this] { letGo(m_kept); });
    m_sweep.setInterval(kSweepMs);
    connect(&m_sweep, &QTimer::timeout, this, [this] {
        platform::releaseRetiredBuffers();
        if (platform::retiredBufferBytes() == 0)
            m_sweep.stop();
    });
}

// Views still read are not cut short: the mapping goes once the last of them has gone.
void JobBufferPool::letGo(platform::LargeBuffer &buffer)
{
    buffer = platform::LargeBuffer();
    if (platform::retiredBufferBytes() > 0 && !m_sweep.isActive())
        m_sweep.start();
}

platform::LargeBuffer JobBufferPool::take(int size)
{
    if (size < kMinBytes || m_kept.isNull() || m_kept.capacity() < size || m_kept.inUse())
        return platform::LargeBuffer();
    platform::LargeBuffer buffer = std::move(m_kept);
    m_forget.stop();
    buffer.resize(size);   // within its capacity: the same memory
    return buffer;
}

void JobBufferPool::keep(platform::LargeBuffer &&buffer)
{
    if (buffer.isNull() || buffer.capacity() < kMinBytes)
        return;
    letGo(m_kept);
    m_kept = std::move(buffer);
    m_forget.start();
}
