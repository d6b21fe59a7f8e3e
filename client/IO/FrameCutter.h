#pragma once
// Cuts whole frames out of a received byte stream. A frame starts with the magic bytes
// 11 12 13 14 and a big-endian length word; it is that word + 8 bytes long.
//
// cut() is the pure step over bytes; FrameCutter keeps the bytes of a pending frame between
// reads and loops over cut(). Replies carry a 36-byte header, requests a 28-byte one.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

class FrameCutter
{
public:
    static constexpr int kReplyHeaderSize = 36;
    static constexpr int kRequestHeaderSize = 28;
    // Nothing legitimate comes near this; beyond it the peer is broken and the link is dropped.
    static constexpr qint64 kMaxFrameLength = Q_INT64_C(64) * 1024 * 1024;
    // A request carries at most one plug-in job (512 MiB) behind its header: what the farm takes.
    static constexpr qint64 kMaxRequestLength = Q_INT64_C(512) * 1024 * 1024 + kRequestHeaderSize;

    enum Kind {
        Frame,      // length: the whole frame is at the start of the bytes
        NeedMore,   // length: the frame's length when the length word has arrived, else -1
        Bad,        // length: bytes to skip, up to the next possible magic
        TooLong,    // length: the announced frame length, beyond the cap
    };

    struct Cut
    {
        Kind kind;
        qint64 length;
    };

    // One step over the bytes at data: what starts there.
    static Cut cut(const char *data, qint64 size, int headerSize, qint64 maxFrame = kMaxFrameLength);

    enum Status { Ok, Overflow };

    explicit FrameCutter(int headerSize = kReplyHeaderSize, qint64 maxFrame = kMaxFrameLength);

    // Feeds one chunk of received bytes and calls onFrame for every whole frame, in order.
    // Overflow: a frame announced more than the cap; the pending bytes are gone and the caller
    // must drop the link (the rest of the stream can't be trusted).
    Status feed(const QByteArray &chunk, const std::function<void(const QByteArray &)> &onFrame);
    // The same over bytes the caller keeps: every frame is a copy of its own (none shares them).
    Status feed(const char *data, qint64 size, const std::function<void(const QByteArray &)> &onFrame);

    // A pending frame whose length is known is gathered in a buffer of that length: a reader may
    // put up to *room bytes of the frame straight at the returned place, then commit() them.
    // Null (room 0) when no such frame is pending.
    char *pendingRoom(qint64 *room);
    Status commit(qint64 bytes, const std::function<void(const QByteArray &)> &onFrame);
    // A large frame's buffer nobody else holds any more: the next pending frame that fits is
    // gathered in it (a few are kept; fresh memory of that size costs a page fault per page).
    void recycle(QByteArray &&buffer);
    static constexpr int kSpareBuffers = 4;

    void reset();
    // A new stream (a new connection): nothing of the old one may be joined with its bytes.
    void restart();
    bool isPending() const { return !m_buffer.isEmpty(); }
    qint64 pendingLength() const { return m_length; }     // -1 while the length word is missing
    qint64 bufferedBytes() const { return m_buffer.size(); }
    const QByteArray &pendingBytes() const { return m_buffer; }   // the pending frame so far
    qint64 badHeaders() const { return m_badHeaders; }
    qint64 lastTooLongLength() const { return m_tooLong; }

    // Process-wide count that numbers the framing error lines of every link.
    static int takeErrorNumber();

private:
    Status feedBytes(const char *data, qint64 size, const QByteArray *whole,
                     const std::function<void(const QByteArray &)> &onFrame);
    void noteBadHeader();
    void takeSpare();
    // The pending frame, once all of it is there, goes to onFrame and the cutter is at frame start.
    bool passOnIfWhole(const std::function<void(const QByteArray &)> &onFrame);

    int m_headerSize;
    qint64 m_maxFrame;
    QByteArray m_buffer;     // bytes of the pending frame
    QList<QByteArray> m_spare;   // recycled buffers
    qint64 m_length = -1;    // its length once known
    qint64 m_badHeaders = 0;
    bool m_skipping = false;  // inside a run of bad bytes: one error line per run
    qint64 m_tooLong = 0;
};
