#pragma once
// Read-ahead of one upload's chunk packets: the packed file stays open for the whole upload, and
// up to kAhead chunks after the one the link last took are read on a thread of the upload's own,
// which takes each chunk's check value right after it has read it (sixteen chunks side by side):
// a bounded ring that the link's thread drains, one chunk at a time as the socket takes them. Each chunk is one buffer laid out as the packet goes on the wire
// (header, the three 64-bit fields, the data); its 28-byte header is written in place when the
// chunk is taken, so the sequence numbers still follow the order the chunks leave in.
//
// Everything but the reader's work runs on the owner's thread.

#include <QByteArray>
#include <QString>

#include <deque>
#include <memory>

class ChunkPrefetcher
{
public:
    static constexpr int kAhead = 32;
    static constexpr int kGroup = 16;   // chunks the reader reads and check-values side by side
    // Of each chunk in the reader's lanes, hashed per step: a chunk of the wire's size takes about
    // kGroup steps, so every lane is busy and one chunk ends at each step.
    static constexpr qint64 kSlice = 32 * 1024;
    static constexpr int kLaunchStep = kGroup / 2;   // chunks handed to the reader at once
    static constexpr int kHeaderAndFields = 52;

    ChunkPrefetcher(QString path, qint64 uploadFileId, int cmd, qint64 chunkSize);
    ~ChunkPrefetcher();
    ChunkPrefetcher(const ChunkPrefetcher &) = delete;
    ChunkPrefetcher &operator=(const ChunkPrefetcher &) = delete;

    bool open();                 // false: the file cannot be opened for reading
    qint64 size() const;         // the packed file's size now, -1 when it cannot be told

    // The whole packet of the chunk at start (start < size()), its header written: prepared ahead
    // when it was, else read now. Empty when the file could not be read to the chunk's end.
    QByteArray take(qint64 start);
    // Prepares the chunks from start on, up to kAhead of them, none past the file's end; while
    // some are prepared, new ones are handed to the reader kLaunchStep or more at a time.
    void prefetch(qint64 start);
    // Forgets every prepared chunk (the reader leaves a dropped chunk at its next step).
    void drop();
    // A packet handed to the link: once the link has let go of it, its buffer is read into again
    // (no fresh pages per chunk).
    void recycle(QByteArray packet);
    int preparedCount() const { return static_cast<int>(m_queue.size()); }

private:
    struct Source;
    struct Job;
    struct Reader;
    void launch(qint64 start, qint64 total, int count);   // up to count chunks from start
    QByteArray spareBuffer();

    const qint64 m_uploadFileId;
    const int m_cmd;
    const qint64 m_chunkSize;
    std::shared_ptr<Source> m_source;
    std::unique_ptr<Reader> m_reader;           // started with the first chunks read ahead
    std::deque<std::shared_ptr<Job>> m_queue;   // consecutive chunks, the next one to leave first
    std::deque<QByteArray> m_sent;              // packets handed on, oldest first: later buffers
};
