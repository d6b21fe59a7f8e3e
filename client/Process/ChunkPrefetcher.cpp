#include "ChunkPrefetcher.h"

#include "FileWorkerPool.h"
#include "PackageHead.h"

#include <QFile>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <future>
#include <vector>

/*
 * One prepared chunk:
 *
 *   launched (queued on the pool) --a pool thread--> read + fields + check value --> ready
 *       |                                                 '-- short read ------------> failed
 *       '-- dropped before it ran --> skipped (nothing read)
 *   ready --take(start)--> header written in place --> handed to the link
 *
 * The queue holds consecutive chunks; a take or prefetch at another start than the queue's first
 * drops it all (the link asked again from elsewhere, after a reconnect). Chunks are launched
 * kGroup at a time, one pool task each group: the task reads them one after the other and
 * computes their check values side by side (the serial loop of one chunk leaves most of a core
 * idle; sixteen of them fill the lanes of one vector register), so the read-ahead costs a fraction
 * of the processor time of one task per chunk, and the link's thread meets the pool once every
 * kGroup chunks. Two groups are on their way at once: the link takes one while the next is read.
 */

namespace {

// The bytes at offset, as many as the file holds up to size; -1 on an error.
qint64 readAt(int fd, char *into, qint64 size, qint64 offset)
{
    qint64 got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, into + got, static_cast<size_t>(size - got), offset + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;   // the file is shorter than it was
        got += n;
    }
    return got;
}

} // namespace

struct ChunkPrefetcher::Source
{
    // Opened on the owner's thread before any chunk is launched, closed with its last holder.
    // Chunks are read by position, several at once: no lock that the link's thread would wait on.
    QFile file;
    int fd = -1;
};

struct ChunkPrefetcher::Job
{
    qint64 start = 0;
    qint64 size = 0;    // data bytes
    qint64 total = 0;   // the packed file's size when the chunk was read
    QByteArray packet;
    qint32 check = 0;
    bool ok = false;
    std::atomic_bool dropped{false};
    std::promise<void> done;
    std::future<void> ready = done.get_future();

    // Out of line: inlined, the compiler takes the packet's buffer for the empty one and warns.
    Q_NEVER_INLINE bool fill(int fd, char *p, qint64 uploadFileId) const
    {
        if (readAt(fd, p + kHeaderAndFields, size, start) != size)
            return false;
        qToBigEndian<qint64>(uploadFileId, p + 28);
        qToBigEndian<qint64>(start, p + 36);
        qToBigEndian<qint64>(total, p + 44);
        return true;
    }

    // Reads the chunk into its packet and writes the three fields; the check value comes after.
    void read(Source &source, qint64 uploadFileId)
    {
        if (dropped.load())
            return;
        const int bytes = static_cast<int>(kHeaderAndFields + size);
        if (packet.isDetached() && packet.capacity() >= bytes)
            packet.resize(bytes);   // a recycled buffer: its pages are there already
        else
            packet = QByteArray(bytes, Qt::Uninitialized);
        ok = fill(source.fd, packet.data(), uploadFileId);
        if (!ok)
            packet.clear();
    }

    // Reads every chunk of the group, then gives those read their check values together.
    static void run(const std::vector<std::shared_ptr<Job>> &group, Source &source, qint64 uploadFileId, int cmd)
    {
        for (const std::shared_ptr<Job> &job : group)
            job->read(source, uploadFileId);
        std::vector<Job *> read;
        std::vector<const char *> bodies;
        std::vector<qint64> sizes;
        for (const std::shared_ptr<Job> &job : group) {
            if (job->ok) {
                read.push_back(job.get());
                bodies.push_back(job->packet.constData() + 28);
                sizes.push_back(24 + job->size);
            }
        }
        std::vector<int> checks(read.size());
        getHashes(11, cmd, bodies.data(), sizes.data(), checks.data(), static_cast<int>(read.size()));
        for (size_t i = 0; i < read.size(); ++i)
            read[i]->check = checks[i];
        for (const std::shared_ptr<Job> &job : group)
            job->done.set_value();
    }
};

ChunkPrefetcher::ChunkPrefetcher(QString path, qint64 uploadFileId, int cmd, qint64 chunkSize)
    : m_uploadFileId(uploadFileId)
    , m_cmd(cmd)
    , m_chunkSize(chunkSize > 0 ? chunkSize : 1)
    , m_source(std::make_shared<Source>())
{
    m_source->file.setFileName(path);
}

ChunkPrefetcher::~ChunkPrefetcher()
{
    drop();
}

bool ChunkPrefetcher::open()
{
    if (m_source->fd >= 0)
        return true;
    // Unbuffered: each chunk is read straight into its packet.
    if (!m_source->file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    m_source->fd = m_source->file.handle();
    if (m_source->fd < 0)
        m_source->file.close();
    return m_source->fd >= 0;
}

qint64 ChunkPrefetcher::size() const
{
    // Asked of the descriptor: the pool's reads of the same file do not hold it up.
    struct stat st;
    if (m_source->fd < 0 || ::fstat(m_source->fd, &st) != 0)
        return -1;
    return static_cast<qint64>(st.st_size);
}

void ChunkPrefetcher::launch(qint64 start, qint64 total, int count)
{
    qint64 next = start;
    for (int launched = 0; launched < count && next < total;) {
        std::vector<std::shared_ptr<Job>> group;
        for (; static_cast<int>(group.size()) < kGroup && launched < count && next < total; next += m_chunkSize, ++launched) {
            auto job = std::make_shared<Job>();
            job->start = next;
            job->size = qMin(m_chunkSize, total - next);
            job->total = total;
            job->packet = spareBuffer();
            group.push_back(job);
            m_queue.push_back(job);
        }
        std::shared_ptr<Source> source = m_source;
        const qint64 id = m_uploadFileId;
        const int cmd = m_cmd;
        FileWorkerPool::instance().runShort([group = std::move(group), source, id, cmd] { Job::run(group, *source, id, cmd); });
    }
}

QByteArray ChunkPrefetcher::spareBuffer()
{
    for (auto it = m_sent.begin(); it != m_sent.end(); ++it) {
        if (it->isDetached()) {   // the link's copies are gone
            // The link's thread let go of it: what it did with the bytes comes before our writes.
            std::atomic_thread_fence(std::memory_order_acquire);
            QByteArray buffer = std::move(*it);
            m_sent.erase(it);
            return buffer;
        }
    }
    return QByteArray();
}

QByteArray ChunkPrefetcher::take(qint64 start)
{
    const qint64 total = size();
    if (total < 0 || start < 0 || start >= total)
        return QByteArray();
    std::shared_ptr<Job> job;
    if (!m_queue.empty() && m_queue.front()->start == start && m_queue.front()->total == total) {
        job = m_queue.front();
        m_queue.pop_front();
        job->ready.wait();
    } else {
        // Not prepared (the first chunk, or the link asked from elsewhere, or the file changed
        // size since): read it here, as it is now.
        drop();
        job = std::make_shared<Job>();
        job->start = start;
        job->size = qMin(m_chunkSize, total - start);
        job->total = total;
        job->packet = spareBuffer();
        Job::run({job}, *m_source, m_uploadFileId, m_cmd);
    }
    if (!job->ok)
        return QByteArray();
    const SendPackageHead_c head(static_cast<int>(job->size + 44), 3, job->check, 11, m_cmd);
    QByteArray packet = std::move(job->packet);
    std::memcpy(packet.data(), head.toByteArray().constData(), SendPackageHead_c::kSize);
    return packet;
}

void ChunkPrefetcher::prefetch(qint64 start)
{
    const qint64 total = size();
    if (total < 0)
        return;
    if (!m_queue.empty() && (m_queue.front()->start != start || m_queue.front()->total != total))
        drop();
    const qint64 next = m_queue.empty() ? start : m_queue.back()->start + m_queue.back()->size;
    const int room = kAhead - static_cast<int>(m_queue.size());
    // A group at a time (one task checks them side by side), unless nothing is prepared.
    if (next >= 0 && next < total && (room >= kGroup || (room > 0 && m_queue.empty())))
        launch(next, total, room);
}

void ChunkPrefetcher::drop()
{
    for (const std::shared_ptr<Job> &job : m_queue)
        job->dropped.store(true);
    m_queue.clear();
}

void ChunkPrefetcher::recycle(QByteArray packet)
{
    if (packet.capacity() < kHeaderAndFields + m_chunkSize)
        return;
    m_sent.push_back(std::move(packet));
    // No more than the read-ahead can use; a buffer the link still holds is forgotten first.
    while (static_cast<int>(m_sent.size()) > kAhead)
        m_sent.pop_front();
}
