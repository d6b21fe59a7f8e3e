#include "LargeBuffer.h"

#include <cstring>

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
