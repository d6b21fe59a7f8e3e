#include "LargeBuffer.h"

#include <cstdint>
#include <cstring>
#include <limits>

#ifdef Q_OS_LINUX
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#endif

namespace platform {

void adviseLargePages(void *data, qint64 size)
{
#ifdef Q_OS_LINUX
    if (!data || size < kLargeBufferBytes)
        return;
    // Only whole pages inside the buffer; advice the system does not take changes nothing.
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

#if defined(Q_OS_LINUX) && !defined(MADV_COLLAPSE)
#define MADV_COLLAPSE 25
#endif

namespace {

// What the allocator and QByteArray put before the first byte of a buffer that has a mapping of
// its own (the allocator's chunk head, 16 bytes, and the array's header), and what they add to
// the request behind it (the array's terminating zero, the chunk's size word, rounding).
constexpr qint64 kHeadBytes = 16 + qint64(sizeof(QByteArrayData));
constexpr qint64 kOverheadBytes = 64 + qint64(sizeof(QByteArrayData)) + 1;

} // namespace

QByteArray alignedBuffer(int size)
{
    size = qMax(size, 0);
#ifdef Q_OS_LINUX
    if (size >= kAlignedBufferBytes) {
        // A mapping whose length is a whole number of large pages starts on one (the system places
        // it so): the request is sized to make the allocator's mapping exactly that long.
        const qint64 units = (qint64(size) + kOverheadBytes + kLargePageBytes - 1) / kLargePageBytes;
        const qint64 room = units * kLargePageBytes - kOverheadBytes;
        if (room <= std::numeric_limits<int>::max()) {
            QByteArray bytes;
            bytes.reserve(int(room));
            bytes.resize(size);   // within the room: the same memory
            return bytes;
        }
    }
#endif
    return QByteArray(size, Qt::Uninitialized);
}

char *alignedStart(const QByteArray &buffer)
{
#ifdef Q_OS_LINUX
    if (buffer.capacity() < kAlignedBufferBytes)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(buffer.constData()) - std::uintptr_t(kHeadBytes);
    if (start % std::uintptr_t(kLargePageBytes) != 0)
        return nullptr;   // not placed so (the heap's own memory, another allocator)
#ifdef __GLIBC__
    // The chunk's size word says whether it is a mapping of its own (a heap chunk may sit on a
    // boundary by chance).
    constexpr std::uintptr_t kMapped = 2;
    if ((*reinterpret_cast<const std::uintptr_t *>(start + 8) & kMapped) == 0)
        return nullptr;
#endif
    return reinterpret_cast<char *>(start);
#else
    Q_UNUSED(buffer);
    return nullptr;
#endif
}

void adviseFromBoundary(char *start, qint64 size)
{
#ifdef Q_OS_LINUX
    if (!start || size <= 0)
        return;
    if (madvise(start, size_t(size), MADV_HUGEPAGE) != 0)
        return;   // no large pages here: small ones, as without the advice
    // Fails where the system cannot (older kernels, no large page free): small pages in that unit.
    if (size >= kLargePageBytes)
        madvise(start, size_t(kLargePageBytes), MADV_COLLAPSE);
#else
    Q_UNUSED(start);
    Q_UNUSED(size);
#endif
}

QByteArray largeBuffer(int size)
{
    QByteArray bytes = alignedBuffer(size);
    if (char *const start = alignedStart(bytes))
        adviseFromBoundary(start, kHeadBytes + bytes.capacity());
    else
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

void releaseFreeMemory()
{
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
