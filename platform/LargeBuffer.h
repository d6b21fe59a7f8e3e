#pragma once
// Buffers of tens of megabytes (a plug-in job and the request that carries it). Fresh memory is
// mapped page by page as it is first written, and on some machines every small page costs
// microseconds; such buffers ask for large pages where the system offers them.

#include <QByteArray>

namespace platform {

// From this size on a buffer is worth the advice.
constexpr int kLargeBufferBytes = 1 << 20;

// size bytes, not initialised, advised for large pages before any of them is written.
QByteArray largeBuffer(int size);

// From this size on a buffer gets a mapping of its own that large pages can back whole.
constexpr int kAlignedBufferBytes = 4 << 20;
// The size of a large page, the unit of the advice.
constexpr qint64 kLargePageBytes = 2 << 20;

// size bytes, not initialised and not advised. From kAlignedBufferBytes on, its room is rounded up
// so that the allocator maps it on its own from one large-page boundary to another (up to one
// large page more than size; what is never written costs nothing), and
// alignedStart(buffer) is that boundary.
QByteArray alignedBuffer(int size);
// Where the mapping of an alignedBuffer starts (a large-page boundary, just before its first byte),
// null for any other buffer: the advice then covers whole units from there.
char *alignedStart(const QByteArray &buffer);
// Advises size bytes from a large-page boundary (alignedStart) for large pages. The first unit
// already holds the allocator's header in a small page: it is made one large page at once where
// the system can, so that its other pages cost no fault each.
void adviseFromBoundary(char *start, qint64 size);

// The same advice for memory already reserved (nothing below kLargeBufferBytes).
void adviseLargePages(void *data, qint64 size);

// A copy of size bytes at data, in such a buffer when large.
QByteArray largeCopy(const char *data, int size);

// Hands the memory the allocator holds free in all its heaps back to the system.
void releaseFreeMemory();
// This process's resident memory in bytes; 0 where it cannot be read.
qint64 residentBytes();

} // namespace platform
