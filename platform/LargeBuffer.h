#pragma once
// Buffers of tens of megabytes (a plug-in job and the request that carries it). Fresh memory is
// mapped page by page as it is first written, and on some machines every small page costs
// microseconds; such buffers ask for large pages where the system offers them.

#include <QByteArray>

namespace platform {

// From this size on a buffer is worth the advice.
constexpr int kLargeBufferBytes = 1 << 20;

// size bytes, not initialised.
QByteArray largeBuffer(int size);

// The same advice for memory already reserved (nothing below kLargeBufferBytes).
void adviseLargePages(void *data, qint64 size);

// A copy of size bytes at data, in such a buffer when large.
QByteArray largeCopy(const char *data, int size);

// Hands the memory the allocator holds free in all its heaps back to the system.
void releaseFreeMemory();
// This process's resident memory in bytes; 0 where it cannot be read.
qint64 residentBytes();

} // namespace platform
