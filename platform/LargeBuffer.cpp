#include "LargeBuffer.h"

#include <QMutex>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

#ifdef Q_OS_LINUX
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#endif

namespace platform {

namespace {

// Only whole pages inside [data, data + size); advice the system does not take changes nothing.
void adviseWholePages(void *data, qint64 size)
{
#ifdef Q_OS_LINUX
    if (!data || size <= 0)
        return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    const std::uintptr_t last = (start + static_cast<std::uintptr_t>(size)) & ~(page - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

} // namespace

void adviseLargePages(void *data, qint64 size)
{
    if (size >= kLargeBufferBytes)
        adviseWholePages(data, size);
}

#if defined(Q_OS_LINUX) && !defined(MADV_COLLAPSE)
#define MADV_COLLAPSE 25
#endif

namespace {

qint64 roundUp(qint64 bytes, qint64 unit)
{
    return (bytes + unit - 1) / unit * unit;
}

// Mappings of buffers gone, each with the view its readers still share.
struct Retired
{
    void *base;
    qint64 length;
    QByteArray view;
};

// Never destroyed: buffers may go on threads that outlive the statics at the process's end.
QMutex &retiredLock()
{
    static QMutex *const lock = new QMutex;
    return *lock;
}

std::vector<Retired> &retired()
{
    static std::vector<Retired> *const list = new std::vector<Retired>;
    return *list;
}

#ifdef Q_OS_LINUX
// length bytes (whole large pages) from a large-page boundary; null where the system has none.
char *mapUnits(qint64 length)
{
    // The system places a mapping on a small-page boundary: one unit more, the ends cut off.
    const size_t room = size_t(length + kLargePageBytes);
    void *const at = mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (at == MAP_FAILED)
        return nullptr;
    const auto from = reinterpret_cast<std::uintptr_t>(at);
    const std::uintptr_t start = (from + std::uintptr_t(kLargePageBytes) - 1) & ~std::uintptr_t(kLargePageBytes - 1);
    if (start > from)
        munmap(at, start - from);
    const std::uintptr_t end = start + std::uintptr_t(length);
    if (from + room > end)
        munmap(reinterpret_cast<void *>(end), from + room - end);
    return reinterpret_cast<char *>(start);
}
#endif

void unmap(void *base, qint64 length)
{
#ifdef Q_OS_LINUX
    munmap(base, size_t(length));
#else
    Q_UNUSED(base);
    Q_UNUSED(length);
#endif
}

} // namespace

LargeBuffer::LargeBuffer(qint64 size)
{
    releaseRetiredBuffers();
    if (size < 0 || size >= std::numeric_limits<int>::max())
        return;
#ifdef Q_OS_LINUX
    if (size >= kAlignedBufferBytes) {
        // Room for the zero behind the bytes that a view shows.
        const qint64 length = roundUp(size + 1, kLargePageBytes);
        if (char *const at = mapUnits(length)) {
            m_data = at;
            m_size = size;
            m_mapped = length;
            return;
        }
    }
#endif
    m_small = QByteArray(int(size), Qt::Uninitialized);
    m_data = const_cast<char *>(m_small.constData());   // never data(): that would copy a shared one
    m_size = size;
}

LargeBuffer LargeBuffer::advised(qint64 size)
{
    LargeBuffer buffer(size);
    buffer.adviseUntil(size);
    return buffer;
}

LargeBuffer::~LargeBuffer()
{
    release();
}

LargeBuffer::LargeBuffer(LargeBuffer &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_mapped(std::exchange(other.m_mapped, 0))
    , m_advised(std::exchange(other.m_advised, 0))
    , m_small(std::move(other.m_small))
    , m_view(std::move(other.m_view))
{
    other.m_small = QByteArray();
    other.m_view = QByteArray();
}

LargeBuffer &LargeBuffer::operator=(LargeBuffer &&other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapped = std::exchange(other.m_mapped, 0);
        m_advised = std::exchange(other.m_advised, 0);
        m_small = std::move(other.m_small);
        m_view = std::move(other.m_view);
        other.m_small = QByteArray();
        other.m_view = QByteArray();
    }
    return *this;
}

void LargeBuffer::release()
{
    if (m_mapped > 0) {
        if (!m_view.isNull() && !m_view.isDetached()) {
            // Readers still hold it: the mapping stays until the last of them lets go.
            QMutexLocker lock(&retiredLock());
            retired().push_back({m_data, m_mapped, std::move(m_view)});
        } else {
            std::atomic_thread_fence(std::memory_order_acquire);   // the readers' last reads come first
            unmap(m_data, m_mapped);
        }
    }
    m_view = QByteArray();
    m_small = QByteArray();
    m_data = nullptr;
    m_size = 0;
    m_mapped = 0;
    m_advised = 0;
    releaseRetiredBuffers();
}

qint64 LargeBuffer::capacity() const
{
    return m_mapped > 0 ? m_mapped - 1 : m_small.capacity();
}

bool LargeBuffer::resize(qint64 size)
{
    if (isNull() || size < 0 || size > capacity() || inUse())
        return false;
    if (m_mapped == 0) {
        m_small.resize(int(size));   // not shared, within its room: the same memory
        m_data = const_cast<char *>(m_small.constData());
    }
    m_size = size;
    m_view = QByteArray();
    return true;
}

void LargeBuffer::adviseUntil(qint64 until)
{
    if (isNull())
        return;
    if (m_mapped == 0) {
        const qint64 end = qMin(until, m_size);
        if (end > m_advised && m_size >= kLargeBufferBytes)
            adviseWholePages(m_data + m_advised, end - m_advised);
        m_advised = qMax(m_advised, end);
        return;
    }
#ifdef Q_OS_LINUX
    // The last unit holds the zero behind the bytes too.
    const qint64 end = until >= m_size ? m_mapped : qMin(roundUp(until, kLargePageBytes), m_mapped);
    if (end <= m_advised)
        return;
    if (madvise(m_data + m_advised, size_t(end - m_advised), MADV_HUGEPAGE) != 0)
        return;   // no large pages here: small ones, as without the advice
    // Fails where the system cannot (older kernels, no large page free): small pages in that unit.
    if (m_advised == 0)
        madvise(m_data, size_t(kLargePageBytes), MADV_COLLAPSE);
    m_advised = end;
#endif
}

QByteArray LargeBuffer::view()
{
    if (m_mapped == 0)
        return m_small;   // shared, not copied
    if (m_size == 0)
        return QByteArray(0, Qt::Uninitialized);
    if (m_view.size() != m_size) {
        m_data[m_size] = '\0';   // as every QByteArray has
        m_view = QByteArray::fromRawData(m_data, int(m_size));
    }
    return m_view;
}

bool LargeBuffer::inUse() const
{
    const QByteArray &held = m_mapped > 0 ? m_view : m_small;
    if (held.isNull() || held.isDetached()) {
        // The views let go of it on other threads: what they did with it comes first.
        std::atomic_thread_fence(std::memory_order_acquire);
        return false;
    }
    return true;
}

void releaseRetiredBuffers()
{
    QMutexLocker lock(&retiredLock());
    std::vector<Retired> &list = retired();
    for (auto it = list.begin(); it != list.end();) {
        if (it->view.isDetached()) {
            std::atomic_thread_fence(std::memory_order_acquire);
            unmap(it->base, it->length);
            it = list.erase(it);
        } else {
            ++it;
        }
    }
}

qint64 retiredBufferBytes()
{
    QMutexLocker lock(&retiredLock());
    qint64 bytes = 0;
    for (const Retired &r : retired())
        bytes += r.length;
    return bytes;
}

QByteArray largeBuffer(int size)
{
    QByteArray bytes(qMax(size, 0), Qt::Uninitialized);
    adviseLargePages(bytes.data(), bytes.size());
    return bytes;
}

QByteArray largeCopy(const char *data, int size)
{
    if (size < kLargeBufferBytes)
        return QByteArray(data, qMax(size, 0));
    QByteArray bytes = largeBuffer(size);
    std::memcpy(bytes.data(), data, static_cast<size_t>(size));
    return bytes;
}

void mapLargeBlocks()
{
#ifdef Q_OS_LINUX
    static std::once_flag once;
    std::call_once(once, [] {
        // A fixed bound also fixes when a heap's top goes back: twice the bound, as the
        // allocator's own adjustment would have it.
        mallopt(M_MMAP_THRESHOLD, kLargeBufferBytes);
        mallopt(M_TRIM_THRESHOLD, 2 * kLargeBufferBytes);
    });
#endif
}

void releaseFreeMemory()
{
    releaseRetiredBuffers();
#ifdef Q_OS_LINUX
    malloc_trim(0);
#endif
}

qint64 residentBytes()
{
#ifdef Q_OS_LINUX
    FILE *statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    long long size = 0, resident = 0;
    const bool read = std::fscanf(statm, "%lld %lld", &size, &resident) == 2;
    std::fclose(statm);
    return read ? qint64(resident) * sysconf(_SC_PAGESIZE) : 0;
#else
    return 0;
#endif
}

} // namespace platform
