#pragma once
// Read-ahead of one upload's chunk packets: the packed file stays open for the whole upload, and
// up to kAhead chunks after the one the link last took are read and given their check value on
// the file-worker pool, several at once: a bounded ring that the link's thread drains, one chunk
// at a time as the socket takes them. Each chunk is one buffer laid out as the packet goes on the
// wire (header, the three 64-bit fields, the data); its 28-byte header is written in place when
// the chunk is taken, so the sequence numbers still follow the order the chunks leave in.
//
// Everything but the pool's work runs on the owner's thread.

#include <QByteArray>
#include <QString>

#include <deque>
#include <memory>

class ChunkPrefetcher
{
public:
    static constexpr int kAhead = 32;
    static constexpr int kGroup = 16;   // chunks one pool task reads and check-values side by side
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
    // some are prepared, new ones are launched kGroup at a time.
    void prefetch(qint64 start);
    // Forgets every prepared chunk (a chunk still being read is left to finish on its own).
    void drop();
    // A packet handed to the link: once the link has let go of it, its buffer is read into again
    // (no fresh pages per chunk).
    void recycle(QByteArray packet);
    int preparedCount() const { return static_cast<int>(m_queue.size()); }

private:
    struct Source;
    struct Job;
    void launch(qint64 start, qint64 total, int count);   // up to count chunks from start, kGroup a task
    QByteArray spareBuffer();

    const qint64 m_uploadFileId;
    const int m_cmd;
    const qint64 m_chunkSize;
    std::shared_ptr<Source> m_source;
    std::deque<std::shared_ptr<Job>> m_queue;   // consecutive chunks, the next one to leave first
    std::deque<QByteArray> m_sent;              // packets handed on, oldest first: later buffers
};
