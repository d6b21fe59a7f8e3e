#include "TrailingCheck.h"

#include "PackageHead.h"

namespace {
// A stop request is seen within this many bytes of hashing.
constexpr qint64 kStep = 1 << 20;
} // namespace

TrailingCheck::TrailingCheck(int module, int cmd, const char *data, qint64 size, std::function<void(int)> onDone)
    : m_data(data)
    , m_size(qMax<qint64>(size, 0))
    , m_onDone(std::move(onDone))
{
    m_thread = std::thread([this, module, cmd] { run(module, cmd); });
}

TrailingCheck::~TrailingCheck()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    m_thread.join();
}

void TrailingCheck::advance(qint64 filled)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_filled = qBound<qint64>(m_filled, filled, m_size);
    }
    m_cv.notify_all();
}

int TrailingCheck::wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait(lock, [this] { return m_done; });
    return m_value;
}

void TrailingCheck::run(int module, int cmd)
{
    CheckValue_c check(module, cmd);
    qint64 hashed = 0;
    while (hashed < m_size) {
        qint64 until;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cv.wait(lock, [&] { return m_stop || m_filled > hashed; });
            if (m_stop)
                return;
            until = qMin(m_filled, hashed + kStep);
        }
        check.add(m_data + hashed, until - hashed);
        hashed = until;
    }
    const int value = check.value();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_value = value;
        m_done = true;
    }
    m_cv.notify_all();
    if (m_onDone)
        m_onDone(value);
}
