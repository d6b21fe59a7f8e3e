/*
 * Stands in for the malloc family and keeps a running total of usable block sizes along with its
 * peak. The replacements forward to glibc and book sizes through add, which updates two atomics
 * shared by all threads. Sizes come from malloc_usable_size on allocation and release alike, so
 * both sides of the count match.
 */
#include "HeapMeter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

#include <malloc.h>

// glibc's own entry points: the ones below only count around them.
extern "C" {
void *__libc_malloc(size_t size);
void __libc_free(void *p);
void *__libc_calloc(size_t n, size_t size);
void *__libc_realloc(void *p, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
}

namespace {

std::atomic<long long> s_held{0};
std::atomic<long long> s_peak{0};

void add(long long bytes)
{
    const long long now = s_held.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    long long peak = s_peak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once another thread has stored a higher
    // one. With 100 held and a peak of 120, adding 30 lifts the peak to 130.
    while (now > peak && !s_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed))
        ;
}

void *counted(void *p)
{
    if (p)
        add(static_cast<long long>(malloc_usable_size(p)));
    return p;
}

} // namespace

extern "C" {

void *malloc(size_t size) { return counted(__libc_malloc(size)); }

void free(void *p)
{
    // The size must be read before __libc_free, while the block still exists.
    if (p)
        add(-static_cast<long long>(malloc_usable_size(p)));
    __libc_free(p);
}

void *calloc(size_t n, size_t size) { return counted(__libc_calloc(n, size)); }

void *realloc(void *p, size_t size)
{
    // Read first, since p may be gone after the call. A failed resize keeps the old block and the
    // total.
    const long long before = p ? static_cast<long long>(malloc_usable_size(p)) : 0;
    void *q = __libc_realloc(p, size);
    if (q)
        add(static_cast<long long>(malloc_usable_size(q)) - before);
    else if (p && size == 0)
        add(-before);   // freed
    return q;
}

void *memalign(size_t alignment, size_t size) { return counted(__libc_memalign(alignment, size)); }

void *aligned_alloc(size_t alignment, size_t size) { return counted(__libc_memalign(alignment, size)); }

int posix_memalign(void **out, size_t alignment, size_t size)
{
    // An alignment of 24 is refused: 24 & 23 is 16, not 0.
    if (alignment < sizeof(void *) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void *p = counted(__libc_memalign(alignment, size));
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

} // extern "C"

namespace heapmeter {

qint64 heldBytes() { return s_held.load(); }

qint64 peakBytes() { return s_peak.load(); }

void markPeak() { s_peak.store(s_held.load()); }

} // namespace heapmeter
