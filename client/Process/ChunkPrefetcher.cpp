#include "ChunkPrefetcher.h"

#include "PackageHead.h"

#include <QFile>
#include <QThread>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <vector>

/*
 * One prepared chunk:
 *
 *   launched (queued for the reader) --the reader--> read + fields + check value --> ready
 *       |                                                 '-- short read --------> failed
 *       '-- dropped before or while it is read --> left at the next step (nothing sent)
 *   ready --take(start)--> header written in place --> handed to the link
 *
 * The queue holds consecutive chunks; a take or prefetch at another start than the queue's first
 * drops it all (the link asked again from elsewhere, after a reconnect). The upload's reader
 * thread reads the chunks in order and takes their check values itself, right after each read:
 * no pool stands between the read and the link. It holds up to kGroup chunks side by side, one a
 * lane: a chunk is read whole into its packet as it enters a lane, and each step carries the check
 * values of every lane on over the next kSlice bytes together (the serial loop of one chunk leaves
 * most of a core idle; sixteen of them fill the lanes of one vector register). Chunks enter the
 * lanes one a step, so they end one a step too: the link takes each as it is done while the reader
 * goes on with the next ones. A step with lanes left empty waits for the next chunk, unless the
 * link waits for one in a lane (the file's last chunks).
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
    Q_NEVER_INLINE void writeFields(char *p, qint64 uploadFileId) const
    {
        qToBigEndian<qint64>(uploadFileId, p + 28);
        qToBigEndian<qint64>(start, p + 36);
        qToBigEndian<qint64>(total, p + 44);
    }

    void prepare(qint64 uploadFileId)
    {
        const int bytes = static_cast<int>(kHeaderAndFields + size);
        if (packet.isDetached() && packet.capacity() >= bytes)
            packet.resize(bytes);   // a recycled buffer: its pages are there already
        else
            packet = QByteArray(bytes, Qt::Uninitialized);
        writeFields(packet.data(), uploadFileId);
        ok = true;
    }

    // Reads every chunk of the group a slice at a time and carries their check values on over
    // each slice while it is in the cache. Every chunk's done is set, read, failed or dropped.
    static void run(const std::vector<std::shared_ptr<Job>> &group, Source &source, qint64 uploadFileId, int cmd)
    {
        const int n = static_cast<int>(group.size());
        qint64 longest = 0;
        for (const std::shared_ptr<Job> &job : group) {
            if (!job->dropped.load()) {
                job->prepare(uploadFileId);
                longest = qMax(longest, job->size);
            }
        }
        CheckValueLanes_c values(11, cmd, n);
        std::vector<const char *> parts(static_cast<size_t>(n));
        std::vector<qint64> sizes(static_cast<size_t>(n));
        // The three fields first: the check value covers the body from offset 28 on.
        for (int j = 0; j < n; ++j) {
            parts[size_t(j)] = group[size_t(j)]->ok ? group[size_t(j)]->packet.constData() + 28 : nullptr;
            sizes[size_t(j)] = group[size_t(j)]->ok ? 24 : 0;
        }
        values.add(parts.data(), sizes.data());
        for (qint64 at = 0; at < longest; at += kSlice) {
            bool any = false;
            for (int j = 0; j < n; ++j) {
                Job &job = *group[size_t(j)];
                sizes[size_t(j)] = 0;
                if (!job.ok || at >= job.size)
                    continue;
                if (job.dropped.load()) {
                    job.ok = false;   // no one takes it: the rest of it is not read
                    continue;
                }
                const qint64 want = qMin(kSlice, job.size - at);
                char *into = job.packet.data() + kHeaderAndFields + at;
                if (readAt(source.fd, into, want, job.start + at) != want) {
                    job.ok = false;   // the file is shorter than it was, or unreadable
                    continue;
                }
                parts[size_t(j)] = into;
                sizes[size_t(j)] = want;
                any = true;
            }
            if (!any)
                break;
            values.add(parts.data(), sizes.data());
        }
        for (int j = 0; j < n; ++j) {
            Job &job = *group[size_t(j)];
            if (job.ok)
                job.check = values.value(j);
            else
                job.packet.clear();
            job.done.set_value();
        }
    }
};

struct ChunkPrefetcher::Reader
{
    // One thread an upload, fed chunks in order; stopped and joined with the read-ahead. Up to
    // kGroup chunks are check-valued side by side, each in its own lane, kSlice bytes of each a
    // step. A lane that ends takes the next chunk, one new chunk a step: the lanes stay a step
    // apart, so a chunk is done at nearly every step (the link's thread is never left waiting for
    // a whole group) while the vector stays full.
    struct Lane
    {
        std::shared_ptr<Job> job;
        qint64 at = 0;   // bytes of the body (the three fields, then the data) hashed
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Job>> waiting;
    bool stop = false;
    bool linkWaits = false;   // the owner waits for a chunk that is in a lane
    std::unique_ptr<QThread> thread;

    Reader(std::shared_ptr<Source> source, qint64 uploadFileId, int cmd)
    {
        thread.reset(QThread::create([this, source = std::move(source), uploadFileId, cmd] { run(*source, uploadFileId, cmd); }));
        thread->setObjectName(QStringLiteral("upload-read"));
        thread->start();
    }
    ~Reader()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;   // chunks not begun are left unread: they were dropped
        }
        wake.notify_one();
        thread->wait();
    }
    // The owner's wait for a chunk handed to the reader.
    void await(Job &job)
    {
        if (job.ready.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            linkWaits = true;
        }
        wake.notify_one();
        job.ready.wait();
        std::lock_guard<std::mutex> lock(mutex);
        linkWaits = false;
    }
    void add(std::shared_ptr<Job> job)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            waiting.push_back(std::move(job));
        }
        wake.notify_one();
    }

    static void finish(Lane &lane, CheckValueLanes_c &values, int index, bool ok)
    {
        Job &job = *lane.job;
        job.ok = ok;
        if (ok)
            job.check = values.value(index);
        else
            job.packet.clear();
        job.done.set_value();
        lane.job.reset();
    }

    void run(Source &source, qint64 uploadFileId, int cmd)
    {
        Lane lanes[kGroup];
        int active = 0;
        CheckValueLanes_c values(11, cmd, kGroup);
        const char *parts[kGroup];
        qint64 sizes[kGroup];
        for (;;) {
            std::shared_ptr<Job> next;
            {
                std::unique_lock<std::mutex> lock(mutex);
                // Lanes left empty waste the vector: a step with some empty waits for the next chunk
                // unless the link waits for one already in a lane.
                wake.wait(lock, [this, active] { return stop || !waiting.empty() || (active > 0 && (active == kGroup || linkWaits)); });
                if (stop)
                    return;
                if (active < kGroup && !waiting.empty()) {
                    next = std::move(waiting.front());
                    waiting.pop_front();
                }
            }
            if (next && next->dropped.load()) {
                next->done.set_value();
                next.reset();
            }
            if (next) {
                for (int l = 0; l < kGroup; ++l) {
                    if (!lanes[l].job) {
                        // Read whole as it enters (one call a chunk); hashed from the cache over
                        // the next steps, the newest chunk first in line.
                        Job &job = *next;
                        job.prepare(uploadFileId);
                        if (readAt(source.fd, job.packet.data() + kHeaderAndFields, job.size, job.start) != job.size) {
                            lanes[l].job = std::move(next);
                            finish(lanes[l], values, l, false);   // the file is shorter than it was, or unreadable
                            break;
                        }
                        lanes[l].job = std::move(next);
                        lanes[l].at = 0;
                        values.restart(l);
                        ++active;
                        break;
                    }
                }
            }
            if (active == 0)
                continue;
            // One step: a slice of every lane's chunk hashed, side by side.
            for (int l = 0; l < kGroup; ++l) {
                sizes[l] = 0;
                parts[l] = nullptr;
                Lane &lane = lanes[l];
                if (!lane.job)
                    continue;
                Job &job = *lane.job;
                if (job.dropped.load()) {
                    finish(lane, values, l, false);   // no one takes it
                    --active;
                    continue;
                }
                parts[l] = job.packet.constData() + 28 + lane.at;
                sizes[l] = qMin(kSlice, 24 + job.size - lane.at);
            }
            values.add(parts, sizes);
            for (int l = 0; l < kGroup; ++l) {
                Lane &lane = lanes[l];
                if (!lane.job || sizes[l] == 0)
                    continue;
                lane.at += sizes[l];
                if (lane.at == 24 + lane.job->size) {
                    finish(lane, values, l, true);
                    --active;
                }
            }
        }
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
    m_reader.reset();   // leaves the chunks in its lanes at the next step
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
    if (!m_reader)
        m_reader = std::make_unique<Reader>(m_source, m_uploadFileId, m_cmd);
    qint64 next = start;
    for (int launched = 0; launched < count && next < total; next += m_chunkSize, ++launched) {
        auto job = std::make_shared<Job>();
        job->start = next;
        job->size = qMin(m_chunkSize, total - next);
        job->total = total;
        job->packet = spareBuffer();
        m_queue.push_back(job);
        m_reader->add(std::move(job));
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
        if (m_reader)
            m_reader->await(*job);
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
    // Handed on a few at a time, so the reader is woken once for several; all at once when
    // nothing is prepared.
    if (next >= 0 && next < total && (room >= kLaunchStep || (room > 0 && m_queue.empty())))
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
