#pragma once
// Buffers of tens of megabytes (a plug-in job and the request that carries it). Fresh memory is
// mapped page by page as it is first written, and on some machines every small page costs
// microseconds; such buffers ask for large pages where the system offers them.

#include <QByteArray>

namespace platform {

// From this size on a buffer is worth the advice.
constexpr int kLargeBufferBytes = 1 << 20;

// size bytes, not initialised, its whole pages advised for large pages.
QByteArray largeBuffer(int size);

// From this size on a LargeBuffer is a mapping of its own that large pages can back whole.
constexpr int kAlignedBufferBytes = 4 << 20;
// The size of a large page, the unit of the mapping and of the advice.
constexpr qint64 kLargePageBytes = 2 << 20;

// A buffer that is filled in place and then read by others. From kAlignedBufferBytes on it is a
// mapping of its own: whole large pages from a large-page boundary, advised before its first byte
// is written and unmapped when it goes (no allocator's memory, so nothing of an allocator is read
// or assumed). A QByteArray cannot hold such memory (it hands its own to free()), so readers get
// views: QByteArrays over the bytes themselves, not copies. The mapping outlives every view: a
// buffer that goes while a view of it is still held leaves its mapping to be unmapped once the
// last view has gone (releaseRetiredBuffers, and whenever a buffer is made or goes). Smaller
// buffers are the allocator's, their view the QByteArray that holds them.
//
//   LargeBuffer buffer(size);                 // nothing written, nothing held yet
//   buffer.adviseUntil(end);                  // ahead of the bytes about to be written
//   read(buffer.data() + done, ...);
//   emit job(buffer.view());                  // no copy; readers must not write into it
//   if (!buffer.inUse()) ... fill it again    // every view has gone
//
// One thread uses a buffer; its views may go on any thread.
class LargeBuffer
{
public:
    LargeBuffer() = default;
    // size bytes, not initialised and not advised (none for a size beyond a QByteArray's).
    explicit LargeBuffer(qint64 size);
    // The same, advised whole at once.
    static LargeBuffer advised(qint64 size);
    ~LargeBuffer();
    LargeBuffer(LargeBuffer &&other) noexcept;
    LargeBuffer &operator=(LargeBuffer &&other) noexcept;
    LargeBuffer(const LargeBuffer &) = delete;
    LargeBuffer &operator=(const LargeBuffer &) = delete;

    bool isNull() const { return !m_data; }
    // A mapping of its own (not the allocator's memory).
    bool isMapped() const { return m_mapped > 0; }
    char *data() { return m_data; }
    const char *constData() const { return m_data; }
    qint64 size() const { return m_size; }
    // The bytes it can hold without new memory.
    qint64 capacity() const;
    // Within its capacity, while no view of it is held; false otherwise (nothing changes).
    bool resize(qint64 size);
    // Advises the buffer from its start to until (rounded up to whole large pages, within the
    // mapping) for large pages; the part advised before stays. The first advice also makes the
    // first unit one large page at once where the system can.
    void adviseUntil(qint64 until);
    qint64 advisedBytes() const { return m_advised; }
    // The bytes as a QByteArray that shares them (a zero behind the last); null for a null buffer.
    QByteArray view();
    // A view of it is still held somewhere (what its readers did with it is visible once false).
    bool inUse() const;

private:
    void release();

    char *m_data = nullptr;
    qint64 m_size = 0;
    qint64 m_mapped = 0;    // the mapping's length; 0: the allocator's memory, held by m_small
    qint64 m_advised = 0;
    QByteArray m_small;
    QByteArray m_view;      // the one all views handed out are copies of
};

// Unmaps what buffers gone left behind once their last views have gone.
void releaseRetiredBuffers();
// The bytes mapped for buffers gone whose views are still held.
qint64 retiredBufferBytes();

// The same advice for memory already reserved (nothing below kLargeBufferBytes).
void adviseLargePages(void *data, qint64 size);

// A copy of size bytes at data, in such a buffer when large.
QByteArray largeCopy(const char *data, int size);

// Hands the memory the allocator holds free in all its heaps back to the system (and what
// releaseRetiredBuffers can).
void releaseFreeMemory();
// From now on in this process every block of kLargeBufferBytes or more the allocator hands out is
// a mapping of its own, given back to the system when it is freed, on whichever thread frees it.
// Otherwise the allocator raises that bound after the first large block it frees, later ones come
// from the heap of the thread that made them, and one freed at the top of a thread's heap stays
// resident (releaseFreeMemory cannot shrink that top). Once per process; later calls do nothing.
void mapLargeBlocks();
// This process's resident memory in bytes; 0 where it cannot be read.
qint64 residentBytes();

} // namespace platform
