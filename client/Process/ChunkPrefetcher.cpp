#include "ChunkPrefetcher.h"

#include "PackageHead.h"

#include <QFile>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QtEndian>

#include <atomic>
#include <cstring>
#include <future>

/*
 * One prepared chunk:
 *
 *   launched (queued on the pool) --a pool thread--> read + fields + check value --> ready
 *       |                                                 '-- short read ------------> failed
 *       '-- dropped before it ran --> skipped (nothing read)
 *   ready --take(start)--> header written in place --> handed to the link
 *
 * The queue holds consecutive chunks; a take or prefetch at another start than the queue's first
 * drops it all (the link asked again from elsewhere, after a reconnect).
 */

namespace {

QThreadPool &preparePool()
{
    // Shared by every upload: three links of four chunks ahead keep the cores busy, not more.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setObjectName(QStringLiteral("upload-prepare"));
        // Idle threads end after a second: a stopped client (or farm) keeps none of them.
        p->setExpiryTimeout(1000);
        p->setMaxThreadCount(qBound(2, QThread::idealThreadCount(), 8));
        return p;
    }();
    return *pool;
}

} // namespace

struct ChunkPrefetcher::Source
{
    QFile file;
    QMutex mutex;   // seek and read of one chunk at a time; the check values run outside it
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

    void run(Source &source, qint64 uploadFileId, int cmd)
    {
        if (!dropped.load()) {
            packet = QByteArray(static_cast<int>(kHeaderAndFields + size), Qt::Uninitialized);
            char *p = packet.data();
            qint64 got = -1;
            {
                QMutexLocker lock(&source.mutex);
                if (source.file.seek(start))
                    got = source.file.read(p + kHeaderAndFields, size);
            }
            if (got == size) {
                qToBigEndian<qint64>(uploadFileId, p + 28);
                qToBigEndian<qint64>(start, p + 36);
                qToBigEndian<qint64>(total, p + 44);
                check = getHash(11, cmd, p + 28, 24 + size);
                ok = true;
            } else {
                packet.clear();
            }
        }
        done.set_value();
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
    QMutexLocker lock(&m_source->mutex);
    if (m_source->file.isOpen())
        return true;
    // Unbuffered: each chunk is read straight into its packet.
    return m_source->file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 ChunkPrefetcher::size() const
{
    QMutexLocker lock(&m_source->mutex);
    return m_source->file.isOpen() ? m_source->file.size() : -1;
}

std::shared_ptr<ChunkPrefetcher::Job> ChunkPrefetcher::launch(qint64 start, qint64 total)
{
    auto job = std::make_shared<Job>();
    job->start = start;
    job->size = qMin(m_chunkSize, total - start);
    job->total = total;
    std::shared_ptr<Source> source = m_source;
    const qint64 id = m_uploadFileId;
    const int cmd = m_cmd;
    preparePool().start([job, source, id, cmd] { job->run(*source, id, cmd); });
    return job;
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
        job->run(*m_source, m_uploadFileId, m_cmd);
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
    qint64 next = m_queue.empty() ? start : m_queue.back()->start + m_queue.back()->size;
    while (static_cast<int>(m_queue.size()) < kAhead && next >= 0 && next < total) {
        m_queue.push_back(launch(next, total));
        next += m_queue.back()->size;
    }
}

void ChunkPrefetcher::drop()
{
    for (const std::shared_ptr<Job> &job : m_queue)
        job->dropped.store(true);
    m_queue.clear();
}
