#include "ZipWriter.h"

#include "Platform.h"

// Layout of the archive, one entry at offset 0:
//
//   local header [zip64 extra] | entry data | central header [zip64 extra]
//   | [zip64 end record, zip64 locator] | end record
//
// The local header is written first with blank sizes and CRC and written again in place at the
// end, so the entry needs no data descriptor. Its length does not depend on the method, so a
// deflated entry that did not shrink is replaced by the stored bytes in the same place.
//
// Deflate road: the calling thread reads blocks in order, worker threads deflate them, the calling
// thread writes the results in order. Each block is a raw deflate run primed with the 32 KiB that
// precede it and ended by a sync flush (byte-aligned, not final); the last one ends the stream.
//
// Every byte is read, check-summed and written once. A block whose sample does not shrink is
// written as it was read; which form it takes depends on the blocks before it:
//
//   first block --does not shrink--> raw: the entry is stored; every later block is written as
//        |                           read (a later block that would shrink is stored too)
//        +--shrinks--> deflate: a later block that does not shrink goes in as stored deflate
//                      blocks; only a stream that ends no smaller than the file is stored again
//                      in a second pass (rare: its gains must be under five bytes per 64 KiB)

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr quint64 kZip32Limit = 0xFFFFFFFFull;
constexpr int kWindow = 32 * 1024;
constexpr quint16 kMethodStore = 0;
constexpr quint16 kMethodDeflate = 8;

std::atomic_bool g_forceZip64{false};
std::atomic_int g_blockSize{1 << 20};

void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void put64(QByteArray &out, quint64 v)
{
    char b[8];
    qToLittleEndian(v, b);
    out.append(b, 8);
}

struct EntryFacts {
    QByteArray name;
    quint16 method = kMethodDeflate;
    quint32 crc = 0;
    quint64 compressed = 0;
    quint64 size = 0;
    bool zip64 = false;
    quint16 dosTime = 0;
    quint16 dosDate = 0;

    quint16 versionNeeded() const { return zip64 ? 45 : (method == kMethodDeflate ? 20 : 10); }
    // Bits 1-2 say "super fast" for a deflated entry.
    quint16 flags() const { return method == kMethodDeflate ? 0x0006 : 0; }
    quint32 size32(quint64 v) const { return zip64 ? quint32(kZip32Limit) : quint32(v); }
};

void putZip64Sizes(QByteArray &out, const EntryFacts &e)
{
    put16(out, 0x0001);
    put16(out, 16);
    put64(out, e.size);
    put64(out, e.compressed);
}

QByteArray localHeader(const EntryFacts &e)
{
    QByteArray out;
    put32(out, 0x04034b50);
    put16(out, e.versionNeeded());
    put16(out, e.flags());
    put16(out, e.method);
    put16(out, e.dosTime);
    put16(out, e.dosDate);
    put32(out, e.crc);
    put32(out, e.size32(e.compressed));
    put32(out, e.size32(e.size));
    put16(out, quint16(e.name.size()));
    put16(out, e.zip64 ? 20 : 0);
    out.append(e.name);
    if (e.zip64)
        putZip64Sizes(out, e);
    return out;
}

QByteArray centralAndEnd(const EntryFacts &e, quint64 centralOffset)
{
    QByteArray central;
    put32(central, 0x02014b50);
    put16(central, e.versionNeeded());   // made by: MS-DOS attributes
    put16(central, e.versionNeeded());
    put16(central, e.flags());
    put16(central, e.method);
    put16(central, e.dosTime);
    put16(central, e.dosDate);
    put32(central, e.crc);
    put32(central, e.size32(e.compressed));
    put32(central, e.size32(e.size));
    put16(central, quint16(e.name.size()));
    put16(central, e.zip64 ? 20 : 0);
    put16(central, 0);   // comment
    put16(central, 0);   // disk
    put16(central, 0);   // internal attributes
    put32(central, 0);   // external attributes
    put32(central, 0);   // the local header is at the start
    central.append(e.name);
    if (e.zip64)
        putZip64Sizes(central, e);

    QByteArray out = central;
    const bool bigEnd = e.zip64 || centralOffset >= kZip32Limit;
    if (bigEnd) {
        const quint64 recordOffset = centralOffset + quint64(central.size());
        put32(out, 0x06064b50);
        put64(out, 44);
        put16(out, 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put64(out, 1);
        put64(out, 1);
        put64(out, quint64(central.size()));
        put64(out, centralOffset);
        put32(out, 0x07064b50);
        put32(out, 0);
        put64(out, recordOffset);
        put32(out, 1);
    }
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, 1);
    put16(out, 1);
    put32(out, quint32(central.size()));
    put32(out, centralOffset >= kZip32Limit ? quint32(kZip32Limit) : quint32(centralOffset));
    put16(out, 0);
    return out;
}

void setDosTime(EntryFacts &e, const QDateTime &modified)
{
    QDateTime t = modified.toLocalTime();
    if (!t.isValid() || t.date().year() < 1980)
        t = QDateTime(QDate(1980, 1, 1), QTime(0, 0));
    if (t.date().year() > 2107)
        t = QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58));
    e.dosTime = quint16((t.time().hour() << 11) | (t.time().minute() << 5) | (t.time().second() / 2));
    e.dosDate = quint16(((t.date().year() - 1980) << 9) | (t.date().month() << 5) | t.date().day());
}

bool readFully(QFile &file, char *to, qint64 length)
{
    while (length > 0) {
        const qint64 got = file.read(to, length);
        if (got <= 0)
            return false;
        to += got;
        length -= got;
    }
    return true;
}

bool writeFully(QFile &file, const char *from, qint64 length)
{
    while (length > 0) {
        const qint64 put = file.write(from, length);
        if (put <= 0)
            return false;
        from += put;
        length -= put;
    }
    return true;
}

// A buffer that is not zeroed first: blocks are filled by read() or deflate().
struct Bytes {
    std::unique_ptr<char[]> data;
    size_t size = 0;
    size_t capacity = 0;

    void resize(size_t n)
    {
        if (n > capacity) {
            std::unique_ptr<char[]> bigger(new char[n]);
            if (size > 0)
                memcpy(bigger.get(), data.get(), size);
            data = std::move(bigger);
            capacity = n;
        }
        size = n;
    }
};

// One block: `input` holds up to 32 KiB of the data before it, then its own bytes.
struct Block {
    Bytes input;
    int dictionary = 0;
    bool last = false;
    Bytes output;
    quint32 crc = 0;
    bool incompressible = false;   // its sample did not shrink: no output, the input is the data
    bool done = false;
    bool failed = false;

    qint64 length() const { return qint64(input.size) - dictionary; }
};

// Data that does not shrink (already compressed scenes, textures, archives) is not worth a full
// deflate pass: a sample of each block decides. The writer then puts such a block in as it was
// read, or as stored deflate blocks inside a deflated entry.
constexpr int kSample = 16 * 1024;
constexpr int kStoredMax = 65535;

void appendStored(Block &b)
{
    const char *from = b.input.data.get() + b.dictionary;
    size_t left = size_t(b.length());
    const size_t pieces = std::max<size_t>(1, (left + kStoredMax - 1) / kStoredMax);
    b.output.resize(left + pieces * 5);
    char *to = b.output.data.get();
    do {
        const size_t n = std::min<size_t>(left, kStoredMax);
        left -= n;
        // The stream is byte-aligned here: every block before ended with a sync flush or a copy.
        *to++ = char(b.last && left == 0 ? 1 : 0);
        *to++ = char(n & 0xff);
        *to++ = char(n >> 8);
        *to++ = char(~n & 0xff);
        *to++ = char((~n >> 8) & 0xff);
        memcpy(to, from, n);
        to += n;
        from += n;
    } while (left > 0);
    b.output.resize(size_t(to - b.output.data.get()));
}

// An ISA-L deflate stream per worker, begun anew for each block. Its fastest level with a
// compressing Huffman code (level 1) packs text several times faster than zlib's level 1 and a
// little smaller; the stream it writes is ordinary deflate.
class BlockDeflater
{
public:
    BlockDeflater() : m_levelBuffer(new uint8_t[kLevelBuffer]) {}
    BlockDeflater(const BlockDeflater &) = delete;
    BlockDeflater &operator=(const BlockDeflater &) = delete;

    // The check value and whether the block is worth deflating.
    bool judge(Block &b)
    {
        auto *data = reinterpret_cast<uint8_t *>(b.input.data.get());
        const size_t length = size_t(b.length());
        b.crc = crc32_gzip_refl(0, data + b.dictionary, length);
        bool shrinks = true;
        if (!sampleShrinks(data + b.dictionary, std::min<size_t>(length, kSample), &shrinks))
            return false;
        b.incompressible = !shrinks;
        return true;
    }

    bool deflateBlock(Block &b)
    {
        auto *data = reinterpret_cast<uint8_t *>(b.input.data.get());
        const size_t length = size_t(b.length());
        begin(b.last ? NO_FLUSH : SYNC_FLUSH, b.last);
        if (b.dictionary > 0 && isal_deflate_set_dict(&m_zs, data, uint32_t(b.dictionary)) != COMP_OK)
            return false;
        // Room for a block that does not shrink, its block headers and the sync marker; more if
        // it is ever short.
        b.output.resize(length + length / 16 + 1024);
        m_zs.next_in = data + b.dictionary;
        m_zs.avail_in = uint32_t(length);
        size_t produced = 0;
        for (;;) {
            m_zs.next_out = reinterpret_cast<uint8_t *>(b.output.data.get() + produced);
            m_zs.avail_out = uint32_t(b.output.size - produced);
            if (isal_deflate(&m_zs) != COMP_OK)
                return false;
            produced = b.output.size - m_zs.avail_out;
            // Done when all input is in and the flush or the end of the stream is written.
            const int state = m_zs.internal_state.state;
            if (m_zs.avail_in == 0 && (b.last ? state == ZSTATE_END : state == ZSTATE_NEW_HDR))
                break;
            // Deflate never needs twice its input: a stream that does not end is an error.
            if (b.output.size > 2 * length + 65536)
                return false;
            b.output.resize(b.output.size * 2);
        }
        b.output.resize(produced);
        return true;
    }

private:
    static constexpr uint32_t kLevelBuffer = ISAL_DEF_LVL1_DEFAULT;

    void begin(uint16_t flush, bool last)
    {
        isal_deflate_init(&m_zs);
        m_zs.level = 1;
        m_zs.level_buf = m_levelBuffer.get();
        m_zs.level_buf_size = kLevelBuffer;
        m_zs.flush = flush;
        m_zs.end_of_stream = last ? 1 : 0;
        m_zs.gzip_flag = IGZIP_DEFLATE;
    }

    bool sampleShrinks(uint8_t *data, size_t length, bool *shrinks)
    {
        *shrinks = true;
        if (length < 4096)
            return true;   // too little to judge; deflate it
        begin(NO_FLUSH, true);
        m_scratch.resize(length * 2 + 1024);
        m_zs.next_in = data;
        m_zs.avail_in = uint32_t(length);
        m_zs.next_out = reinterpret_cast<uint8_t *>(m_scratch.data.get());
        m_zs.avail_out = uint32_t(m_scratch.size);
        if (isal_deflate(&m_zs) != COMP_OK || m_zs.internal_state.state != ZSTATE_END)
            return false;
        *shrinks = m_zs.total_out < length;
        return true;
    }

    isal_zstream m_zs{};
    std::unique_ptr<uint8_t[]> m_levelBuffer;
    Bytes m_scratch;
};

// Worker threads over a queue of blocks; results are collected in order by the caller. One
// thread's worth is the caller itself: a small file starts no thread.
class DeflatePool
{
public:
    explicit DeflatePool(int threads)
    {
        for (int i = 0; threads > 1 && i < threads; ++i)
            m_threads.emplace_back([this] { work(); });
    }
    ~DeflatePool()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (auto &t : m_threads)
            t.join();
    }

    // Only the caller waits for a block, so a block finished here needs no lock.
    void submit(Block *b)
    {
        if (!m_inline)
            m_inline = std::make_unique<BlockDeflater>();
        // The check value and the sample cost little beside the read: done here, a block that is
        // stored never waits for a worker to be scheduled (seconds a gigabyte on a busy machine).
        if (!m_inline->judge(*b)) {
            b->failed = true;
            b->done = true;
            return;
        }
        if (b->incompressible || m_threads.empty()) {
            b->failed = !b->incompressible && !m_inline->deflateBlock(*b);
            b->done = true;
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_back(b);
        }
        m_wake.notify_one();
    }

    void waitFor(const Block *b)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_finished.wait(lock, [b] { return b->done; });
    }

private:
    void work()
    {
        BlockDeflater deflater;
        for (;;) {
            Block *b = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
                if (m_queue.empty())
                    return;
                b = m_queue.front();
                m_queue.pop_front();
            }
            const bool ok = deflater.deflateBlock(*b);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                b->failed = !ok;
                b->done = true;
            }
            m_finished.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    std::deque<Block *> m_queue;
    std::vector<std::thread> m_threads;
    std::unique_ptr<BlockDeflater> m_inline;
    bool m_stop = false;
};

bool aborted(const std::atomic_bool *abort)
{
    return abort && abort->load(std::memory_order_relaxed);
}

qint64 framedLength(qint64 length)
{
    return length + 5 * std::max<qint64>(1, (length + kStoredMax - 1) / kStoredMax);
}

// The first `count` blocks (each `blockSize` long, none the last) went into the archive as read;
// a later block shrinks, so the entry is deflated after all and they become stored deflate blocks,
// moved from the last to the first so that none is overwritten before it is read.
ZipWriter::Result frameRawBlocks(QFile &out, qint64 dataOffset, qint64 blockSize, qint64 count,
                                 const std::atomic_bool *abort)
{
    Block b;
    for (qint64 i = count - 1; i >= 0; --i) {
        if (aborted(abort))
            return ZipWriter::Aborted;
        b.input.resize(size_t(blockSize));
        if (!out.seek(dataOffset + i * blockSize) || !readFully(out, b.input.data.get(), blockSize))
            return ZipWriter::WriteFailed;
        appendStored(b);
        if (!out.seek(dataOffset + i * framedLength(blockSize))
            || !writeFully(out, b.output.data.get(), qint64(b.output.size)))
            return ZipWriter::WriteFailed;
    }
    return out.seek(dataOffset + count * framedLength(blockSize)) ? ZipWriter::Ok : ZipWriter::WriteFailed;
}

// Deflates `size` bytes of `in` into `out` after the header; fills crc and compressed size.
ZipWriter::Result deflateEntry(QFile &in, QFile &out, EntryFacts &e, int threads, const std::atomic_bool *abort)
{
    const qint64 blockSize = std::max(1, g_blockSize.load());
    const qint64 blocks = std::max<qint64>(1, (qint64(e.size) + blockSize - 1) / blockSize);
    threads = int(std::min<qint64>(std::max(1, threads), blocks));
    const size_t inFlight = size_t(threads) * 2;

    DeflatePool pool(threads);
    std::deque<std::unique_ptr<Block>> pending;
    std::vector<std::unique_ptr<Block>> spare;
    std::vector<char> tail;   // the last 32 KiB read, the next block's dictionary
    qint64 readSoFar = 0;
    qint64 nextBlock = 0;
    e.crc = 0;
    e.compressed = 0;
    const qint64 dataOffset = out.pos();
    bool raw = true;         // every block so far was incompressible and went in as read
    qint64 rawBlocks = 0;
    ZipWriter::Result result = ZipWriter::Ok;

    while (result == ZipWriter::Ok && (nextBlock < blocks || !pending.empty())) {
        if (aborted(abort)) {
            result = ZipWriter::Aborted;
            break;
        }
        if (nextBlock < blocks && pending.size() < inFlight) {
            // Blocks are used again: fresh memory for every megabyte costs a page fault per page.
            std::unique_ptr<Block> b;
            if (spare.empty()) {
                b = std::make_unique<Block>();
            } else {
                b = std::move(spare.back());
                spare.pop_back();
                b->incompressible = false;
                b->done = false;
                b->failed = false;
                b->crc = 0;
            }
            const qint64 length = std::min<qint64>(blockSize, qint64(e.size) - readSoFar);
            b->dictionary = int(tail.size());
            b->input.resize(size_t(b->dictionary + length));
            if (!tail.empty())
                memcpy(b->input.data.get(), tail.data(), tail.size());
            if (!readFully(in, b->input.data.get() + b->dictionary, length)) {
                result = ZipWriter::ReadFailed;
                break;
            }
            readSoFar += length;
            b->last = ++nextBlock == blocks;
            const qint64 keep = std::min<qint64>(kWindow, qint64(b->input.size));
            const char *end = b->input.data.get() + b->input.size;
            tail.assign(end - keep, end);
            pool.submit(b.get());
            pending.push_back(std::move(b));
            continue;
        }
        Block *front = pending.front().get();
        pool.waitFor(front);
        if (front->failed) {
            result = ZipWriter::DeflateFailed;
            break;
        }
        if (raw && !front->incompressible && rawBlocks > 0) {
            result = frameRawBlocks(out, dataOffset, blockSize, rawBlocks, abort);
            if (result != ZipWriter::Ok)
                break;
            e.compressed = quint64(rawBlocks) * quint64(framedLength(blockSize));
        }
        raw = raw && front->incompressible;
        const char *data = front->output.data.get();
        qint64 length = qint64(front->output.size);
        if (raw) {
            data = front->input.data.get() + front->dictionary;
            length = front->length();
            ++rawBlocks;
        } else if (front->incompressible) {
            appendStored(*front);
            data = front->output.data.get();
            length = qint64(front->output.size);
        }
        if (!writeFully(out, data, length)) {
            result = ZipWriter::WriteFailed;
            break;
        }
        e.crc = quint32(crc32_combine64(e.crc, front->crc, front->length()));
        e.compressed += quint64(length);
        spare.push_back(std::move(pending.front()));
        pending.pop_front();
    }
    // Blocks still queued must finish before the pool and the blocks go away.
    for (auto &b : pending)
        pool.waitFor(b.get());
    if (result == ZipWriter::Ok && raw)
        e.method = kMethodStore;
    return result;
}

// Replaces the entry data after the header with the source's bytes as they are.
ZipWriter::Result storeEntry(QFile &in, QFile &out, qint64 dataOffset, EntryFacts &e, const std::atomic_bool *abort)
{
    if (!in.seek(0))
        return ZipWriter::ReadFailed;
    if (!out.seek(dataOffset))
        return ZipWriter::WriteFailed;
    std::vector<char> buffer(size_t(4) << 20);
    quint32 crc = 0;
    for (qint64 left = qint64(e.size); left > 0;) {
        if (aborted(abort))
            return ZipWriter::Aborted;
        const qint64 length = std::min<qint64>(left, qint64(buffer.size()));
        if (!readFully(in, buffer.data(), length))
            return ZipWriter::ReadFailed;
        crc = quint32(crc32(crc, reinterpret_cast<const Bytef *>(buffer.data()), uInt(length)));
        if (!writeFully(out, buffer.data(), length))
            return ZipWriter::WriteFailed;
        left -= length;
    }
    // The file changed between the two reads: neither copy can be trusted.
    if (crc != e.crc)
        return ZipWriter::ReadFailed;
    if (!out.resize(dataOffset + qint64(e.size)) || !out.seek(dataOffset + qint64(e.size)))
        return ZipWriter::WriteFailed;
    e.method = kMethodStore;
    e.compressed = e.size;
    return ZipWriter::Ok;
}

} // namespace

void ZipWriter::setForceZip64(bool on)
{
    g_forceZip64.store(on);
}

void ZipWriter::setBlockSize(int bytes)
{
    g_blockSize.store(bytes > 0 ? bytes : (1 << 20));
}

ZipWriter::Result ZipWriter::writeSingleEntry(const QString &source, const QString &archive,
                                              const QString &entryName, const std::atomic_bool *abort,
                                              int threads)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return ReadFailed;
    QFile out(archive);
    if (!out.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
        return WriteFailed;

    EntryFacts e;
    e.name = entryName.toUtf8();
    e.size = quint64(in.size());
    e.zip64 = g_forceZip64.load() || e.size >= kZip32Limit;
    setDosTime(e, QFileInfo(source).lastModified());

    const QByteArray blank = localHeader(e);
    if (!writeFully(out, blank.constData(), blank.size()))
        return WriteFailed;
    if (threads <= 0)
        threads = platform::usableProcessors();

    Result result = deflateEntry(in, out, e, threads, abort);
    if (result == Ok && e.method == kMethodDeflate && e.compressed >= e.size)
        result = storeEntry(in, out, blank.size(), e, abort);
    if (result != Ok)
        return result;

    const quint64 centralOffset = quint64(blank.size()) + e.compressed;
    const QByteArray end = centralAndEnd(e, centralOffset);
    const QByteArray header = localHeader(e);
    if (!writeFully(out, end.constData(), end.size()) || !out.seek(0)
        || !writeFully(out, header.constData(), header.size()) || !out.flush())
        return WriteFailed;
    out.close();
    return out.error() == QFileDevice::NoError ? Ok : WriteFailed;
}
