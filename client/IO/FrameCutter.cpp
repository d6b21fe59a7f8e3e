#include "FrameCutter.h"

#include "LargeBuffer.h"
#include "PackageHead.h"

#include <QDebug>
#include <QtEndian>
#include <atomic>
#include <cstring>

/*
 * Cutter states:
 *
 *            +---------------- frame emitted ----------------+
 *            v                                                |
 *   [at frame start] --fewer than 8 bytes--> [header pending] |
 *        |    ^   \                               | joined with the next chunk, judged again
 *        |    |    \--length known, short--> [frame pending: trust the length, append]
 *        |    |                                              |
 *        |    +-- bad header: skip to the next magic         +--> TooLong: drop everything,
 *        +-- length beyond the cap -------------------------------> the link is dropped
 */

namespace {

std::atomic<int> g_errorNumber{0};

bool magicPrefixMatches(const char *data, qint64 size)
{
    const qint64 n = qMin<qint64>(size, 4);
    return std::memcmp(data, kPackageMagic, static_cast<size_t>(n)) == 0;
}

// Bytes to skip from the start of bad bytes: up to the next full magic, or up to a tail that
// could still be the beginning of one.
qint64 skipToNextMagic(const char *data, qint64 size)
{
    for (qint64 i = 1; i < size; ++i) {
        if (data[i] != kPackageMagic[0])
            continue;
        if (magicPrefixMatches(data + i, size - i))
            return i;
    }
    return size;
}

} // namespace

FrameCutter::Cut FrameCutter::cut(const char *data, qint64 size, int headerSize, qint64 maxFrame)
{
    if (size <= 0)
        return {NeedMore, -1};
    if (!magicPrefixMatches(data, size))
        return {Bad, skipToNextMagic(data, size)};
    if (size < 8)
        return {NeedMore, -1};
    const qint64 length = static_cast<qint64>(qFromBigEndian<qint32>(data + 4)) + 8;
    if (length < headerSize)
        return {Bad, skipToNextMagic(data, size)};
    if (length > maxFrame)
        return {TooLong, length};
    if (size < length)
        return {NeedMore, length};
    return {Frame, length};
}

FrameCutter::FrameCutter(int headerSize, qint64 maxFrame)
    : m_headerSize(headerSize)
    , m_maxFrame(maxFrame)
{
}

int FrameCutter::takeErrorNumber()
{
    return g_errorNumber.fetch_add(1);
}

void FrameCutter::reset()
{
    m_buffer.clear();
    m_length = -1;
}

void FrameCutter::restart()
{
    reset();
    m_skipping = false;
}

void FrameCutter::noteBadHeader()
{
    if (m_skipping)
        return;
    m_skipping = true;
    ++m_badHeaders;
    qDebug() << "------------ERROR!!!!!-------------" << takeErrorNumber();
    qDebug() << QStringLiteral("------------报文头不正确-------------");
}

FrameCutter::Status FrameCutter::feed(const QByteArray &chunk, const std::function<void(const QByteArray &)> &onFrame)
{
    return feedBytes(chunk.constData(), chunk.size(), &chunk, onFrame);
}

FrameCutter::Status FrameCutter::feed(const char *data, qint64 size, const std::function<void(const QByteArray &)> &onFrame)
{
    return feedBytes(data, size, nullptr, onFrame);
}

void FrameCutter::recycle(QByteArray &&buffer)
{
    if (!buffer.isDetached() || m_spare.size() >= kSpareBuffers)
        return;
    // The last reader let go of it on its own thread: what it did with the bytes comes first.
    std::atomic_thread_fence(std::memory_order_acquire);
    buffer.resize(0);   // the reserved room stays
    if (buffer.capacity() > 0)
        m_spare.append(std::move(buffer));
}

void FrameCutter::takeSpare()
{
    // One that fits without holding much more than the frame needs.
    for (int i = 0; i < m_spare.size(); ++i) {
        const qint64 capacity = m_spare.at(i).capacity();
        if (capacity >= m_length && capacity <= 2 * m_length) {
            m_buffer = m_spare.takeAt(i);
            return;
        }
    }
}

char *FrameCutter::pendingRoom(qint64 *room)
{
    *room = 0;
    if (m_buffer.isEmpty() || m_length <= 0)
        return nullptr;
    if (m_buffer.capacity() < m_length)
        m_buffer.reserve(static_cast<int>(m_length));
    *room = m_length - m_buffer.size();
    return m_buffer.data() + m_buffer.size();
}

FrameCutter::Status FrameCutter::commit(qint64 bytes, const std::function<void(const QByteArray &)> &onFrame)
{
    if (bytes <= 0 || m_buffer.isEmpty() || m_length <= 0)
        return Ok;
    // Within the room reserved: the size grows over the bytes already there, nothing moves.
    m_buffer.resize(static_cast<int>(qMin<qint64>(m_length, m_buffer.size() + bytes)));
    passOnIfWhole(onFrame);
    return Ok;
}

bool FrameCutter::passOnIfWhole(const std::function<void(const QByteArray &)> &onFrame)
{
    if (m_buffer.size() < m_length)
        return false;
    const QByteArray frame = m_buffer;
    reset();
    m_skipping = false;
    onFrame(frame);
    return true;
}

FrameCutter::Status FrameCutter::feedBytes(const char *chunkData, qint64 chunkSize, const QByteArray *whole,
                                           const std::function<void(const QByteArray &)> &onFrame)
{
    QByteArray joined;
    const char *data = chunkData;
    qint64 size = chunkSize;
    qint64 pos = 0;

    if (!m_buffer.isEmpty()) {
        if (m_length > 0) {
            // A pending frame with a known length: whatever comes is its data, magic or not.
            const qint64 take = qMin<qint64>(m_length - m_buffer.size(), chunkSize);
            m_buffer.append(chunkData, static_cast<int>(take));
            pos = take;
            if (!passOnIfWhole(onFrame))
                return Ok;
        } else {
            // The length word had not arrived: judge the joined bytes from their start.
            joined = m_buffer;
            reset();
            joined.append(chunkData, static_cast<int>(chunkSize));
            data = joined.constData();
            size = joined.size();
            whole = &joined;
        }
    }

    while (pos < size) {
        const Cut c = cut(data + pos, size - pos, m_headerSize, m_maxFrame);
        switch (c.kind) {
        case Frame:
            m_skipping = false;
            if (whole && pos == 0 && c.length == size)
                onFrame(*whole);   // shares the chunk, no copy
            else
                onFrame(QByteArray(data + pos, static_cast<int>(c.length)));
            pos += c.length;
            break;
        case NeedMore:
            m_length = c.length;
            if (m_length > 0)
                m_skipping = false;
            if (m_length > 0) {
                takeSpare();
                if (m_buffer.capacity() < m_length) {
                    m_buffer.reserve(static_cast<int>(m_length));
                    platform::adviseLargePages(m_buffer.data(), m_buffer.capacity());
                }
            }
            m_buffer.append(data + pos, static_cast<int>(size - pos));
            return Ok;
        case Bad:
            noteBadHeader();
            pos += c.length;
            break;
        case TooLong:
            m_tooLong = c.length;
            reset();
            return Overflow;
        }
    }
    return Ok;
}
