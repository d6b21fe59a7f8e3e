#include "RecvOneFile.h"

#include "CommonFunc.h"
#include "Protocol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <atomic>

/*
 * receiving --chunk at the file's end--> appended      (short write: error 2, nothing more taken)
 *     |     --chunk elsewhere---------> error 4 (once; the file resumes from its end on the next ask)
 *     |     --chunk past the announced size--> error 5 (once; nothing of it written)
 *     |     --end of file------------> signalDownloadComplete (with the SHA-1 taken as written)
 *     |     --quiet for the stall time-> error 3 (once)
 *     +--delete requested--> next tick or chunk: ready-to-be-deleted (once) --> deleted
 */

namespace {
std::atomic_int g_stallSeconds{90};
std::atomic_int g_tickMs{1000};
constexpr int kOpenAttempts = 5;
}

void RecvOneFile::setStallSeconds(int seconds) { g_stallSeconds.store(seconds > 0 ? seconds : 90); }
void RecvOneFile::setTickMs(int ms) { g_tickMs.store(ms > 0 ? ms : 1000); }

namespace {
std::atomic_bool g_digestHooked{false};   // looked at per chunk: no lock unless a test set a hook
QMutex g_digestHookMutex;
std::function<void()> g_digestChunkHook;
void digestChunkHook()
{
    if (!g_digestHooked.load(std::memory_order_acquire))
        return;
    std::function<void()> hook;
    {
        QMutexLocker lock(&g_digestHookMutex);
        hook = g_digestChunkHook;
    }
    if (hook)
        hook();
}
} // namespace

SharedReplyLog &RecvOneFile::chunkLog()
{
    static SharedReplyLog log([](const ReplyLogMeter::Count_c &c) {
        CommonFunc::outputLog_Info(QStringLiteral("下载线程写入的数据块 未逐条记录：module=") + QString::number(c.module)
                                   + QStringLiteral(" cmd=") + QString::number(c.cmd) + QStringLiteral(" 共")
                                   + QString::number(c.replies) + QStringLiteral("个"));
    });
    return log;
}

void RecvOneFile::setDigestChunkHookForTests(std::function<void()> hook)
{
    QMutexLocker lock(&g_digestHookMutex);
    g_digestHooked.store(bool(hook), std::memory_order_release);
    g_digestChunkHook = std::move(hook);
}

RecvOneFile::RecvOneFile(qint64 fileid, int onoroff, int farmid, QString localpath, QObject *parent, qint64 expectedSize)
    : QObject(parent), m_localPath(std::move(localpath)), m_fileId(fileid), m_onoroff(onoroff), m_farmId(farmid),
      m_expectedSize(expectedSize)
{
    QString folder = QFileInfo(m_localPath).absolutePath();
    if (m_localPath.isEmpty()) {
        CommonFunc::outputLog_Info(QStringLiteral("路径为空无法创建！"));
        folder.clear();
    }
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        if (!folder.isEmpty())
            CommonFunc::outputLog_Info(QStringLiteral("路径：") + folder + QStringLiteral(" 无法创建！"));
        CommonFunc::outputLog_Info(QStringLiteral("recvonefile:下载路径错误"));
        // Reported once the thread has wired the worker; the worker goes on all the same.
        QMetaObject::invokeMethod(this, [this] {
            emit signalRecvOneFileError(m_fileId, m_onoroff, m_farmId, FolderFailed);
        }, Qt::QueuedConnection);
    }
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &RecvOneFile::slotTimeOut);
    m_timer->start(g_tickMs.load());
    if (m_expectedSize >= kDigestThreadMin)
        startDigestThread();
}

RecvOneFile::~RecvOneFile()
{
    stopDigestThread();
    closeTemp();
    if (m_timer) {
        m_timer->disconnect(this);
        m_timer->stop();
    }
}

void RecvOneFile::slotRecvData(qlonglong fileid, int onoroff, int farmid, QByteArray baData, int state, int offset)
{
    if (fileid != m_fileId || onoroff != m_onoroff || farmid != m_farmId)
        return;
    if (m_deleteRequested) {
        answerDelete();
        return;
    }
    if (state == 1)
        takeEnd();
    else
        takeChunk(baData, offset);
}

void RecvOneFile::takeEnd()
{
    m_quietTicks = 0;
    if (m_failed)
        return;   // a file that stopped at an error is not complete
    closeTemp();
    // A file of no bytes gets no chunk: its (empty) temporary file is made here.
    if (!QFileInfo::exists(tempPath())) {
        QFile empty(tempPath());
        if (!empty.open(QIODevice::WriteOnly | QIODevice::Append))
            CommonFunc::outputLog_Info(QStringLiteral("无法创建下载临时文件：") + tempPath());
    }
    // All of it was kept from before when no chunk came: it is read here, once.
    hashKeptPart(QFileInfo(tempPath()).size());
    const bool cut = m_sha1Broken;
    if (!m_digestThread) {
        emit signalDownloadComplete(m_fileId, m_farmId, m_onoroff, cut || m_digest->broken ? QByteArray() : m_digest->sha1.finish());
        return;
    }
    // Reported here once the digest has taken every chunk before the end.
    toDigest([this, cut](Digest &d) {
        const QByteArray sum = cut || d.broken ? QByteArray() : d.sha1.finish();
        QMetaObject::invokeMethod(this, [this, sum] { emit signalDownloadComplete(m_fileId, m_farmId, m_onoroff, sum); },
                                  Qt::QueuedConnection);
    });
}

void RecvOneFile::takeChunk(const QByteArray &baData, int offset)
{
    m_quietTicks = 0;
    const qint64 length = baData.size() - qMax(0, offset);
    if (m_failed || offset < 0 || length < 16)
        return;
    const char *payload = baData.constData() + offset;
    const qint64 start = qFromBigEndian<qint64>(payload + 8);
    qint64 size = 0;
    if (m_temp.isOpen()) {
        size = m_tempSize;
    } else {
        const QFileInfo temp(tempPath());
        size = temp.exists() ? temp.size() : 0;
    }
    if (size != start) {
        // Never silent: the rest would stream on behind a gap. The kept data ends at the last good
        // offset, where the next ask resumes.
        m_failed = true;
        closeTemp();
        CommonFunc::outputLog_Info(QStringLiteral("下载数据位置不符 fileid=%1 收到起始位置%2 本地大小%3").arg(m_fileId).arg(start).arg(size));
        emit signalRecvOneFileError(m_fileId, m_onoroff, m_farmId, BadOffset);
        return;
    }
    if (m_expectedSize >= 0 && start + (length - 16) > m_expectedSize) {
        m_failed = true;
        closeTemp();
        CommonFunc::outputLog_Info(QStringLiteral("下载数据超出文件大小 fileid=%1 起始位置%2 数据%3 文件大小%4")
                                       .arg(m_fileId).arg(start).arg(length - 16).arg(m_expectedSize));
        emit signalRecvOneFileError(m_fileId, m_onoroff, m_farmId, Overrun);
        return;
    }
    // Lines per chunk: built only when they go somewhere, and metered with every worker's.
    m_chunkLine = CommonFunc::logOn() && chunkLog().take(proto::download::kModule,
                                                               m_onoroff ? proto::download::kDataOffline.cmd : proto::download::kData.cmd);
    if (m_chunkLine)
        CommonFunc::outputLog_Info(QStringLiteral("收到文件%1，起始位置%2").arg(m_fileId).arg(start));
    const bool written = writeToTempFile(baData, qMax(0, offset) + 16, length - 16);
    m_chunkLine = true;
    if (!written) {
        m_failed = true;
        closeTemp();
        emit signalRecvOneFileError(m_fileId, m_onoroff, m_farmId, WriteFailed);
    }
}

bool RecvOneFile::openTemp()
{
    if (m_temp.isOpen())
        return true;
    m_temp.setFileName(tempPath());
    int attempts = 0;
    // Chunks go to the system as they come (no second copy through a buffer of the file's).
    while (!m_temp.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        if (++attempts >= kOpenAttempts) {
            CommonFunc::outputLog_Info(QStringLiteral("无法打开下载临时文件：") + tempPath() + QStringLiteral(" ") + m_temp.errorString());
            return false;
        }
        QThread::msleep(100);
    }
    m_tempSize = m_temp.size();
    return true;
}

void RecvOneFile::closeTemp()
{
    if (m_temp.isOpen())
        m_temp.close();
}

bool RecvOneFile::writeToTempFile(const char *data, qint64 size)
{
    if (size <= 0)
        return true;
    // The digest's thread may take the bytes after the caller has let go of them: it gets a copy.
    const QByteArray bytes = m_digestThread ? QByteArray(data, static_cast<int>(size)) : QByteArray::fromRawData(data, static_cast<int>(size));
    return writeToTempFile(bytes, 0, size);
}

bool RecvOneFile::writeToTempFile(const QByteArray &data, qint64 offset, qint64 size)
{
    if (size <= 0)
        return true;
    if (offset < 0 || offset + size > data.size())
        return false;
    if (!openTemp())
        return false;
    const qint64 before = m_tempSize;
    hashKeptPart(before);
    // The digest's thread starts on the chunk while it is written. The chunk's own buffer, shared:
    // the link counts it as held until the digest has taken it.
    toDigest(data, offset, size);
    const qint64 written = m_temp.write(data.constData() + offset, size);
    const bool flushed = m_temp.flush();   // in the file per chunk: what the next ask resumes from
    if (m_chunkLine && CommonFunc::logOn())
        CommonFunc::outputLog_Info(QStringLiteral("写入") + QString::number(written));
    if (written != size || !flushed) {
        // A partial chunk would make every later chunk mismatch: cut it off again.
        m_temp.close();
        QFile::resize(tempPath(), before);
        CommonFunc::outputLog_Info(QStringLiteral("下载临时文件写入不完整：") + tempPath());
        m_sha1Broken = true;   // the digest holds the chunk, the file no longer does
        return false;
    }
    m_tempSize += written;
    return true;
}

void RecvOneFile::hashKeptPart(qint64 size)
{
    if (m_sha1Started)
        return;
    m_sha1Started = true;
    if (size <= 0)
        return;
    // Only the kept part is read; the chunks appended meanwhile lie beyond it.
    toDigest([path = tempPath(), size](Digest &d) {
        const FileHasher::Outcome kept = FileHasher::addFile(d.sha1, path, size);
        if (kept.result != FileHasher::Ok) {
            CommonFunc::outputLog_Info(QStringLiteral("续传数据无法读取，完成后整体校验：") + kept.error);
            d.broken = true;
        }
    });
}

void RecvOneFile::startDigestThread()
{
    // The digest runs beside the writes: one core hashes while another writes. The chunks pass
    // through a ring, not the thread's event queue: no lock and no allocation per chunk.
    m_digestRing = std::make_unique<DigestRing>();
    m_digestThread = QThread::create([ring = m_digestRing.get(), digest = m_digest] {
        DigestStep step;
        while (ring->pop(step)) {
            if (step.other) {
                step.other(*digest);
            } else {
                digestChunkHook();
                digest->sha1.add(step.data.constData() + step.offset, step.size);
            }
            step = DigestStep();   // the chunk's buffer goes back to the link now
        }
    });
    m_digestThread->setObjectName(QStringLiteral("download-digest-") + QString::number(m_fileId));
    m_digestThread->start();
}

void RecvOneFile::toDigest(std::function<void(Digest &)> step)
{
    if (!m_digestThread) {
        step(*m_digest);
        return;
    }
    DigestStep next;
    next.other = std::move(step);
    m_digestRing->push(std::move(next));
}

void RecvOneFile::toDigest(const QByteArray &data, qint64 offset, qint64 size)
{
    if (!m_digestThread) {
        m_digest->sha1.add(data.constData() + offset, size);
        return;
    }
    DigestStep next;
    // The chunk's own buffer, shared: the link counts it as held until the digest has taken it.
    next.data = data;
    next.offset = offset;
    next.size = size;
    m_digestRing->push(std::move(next));
}

void RecvOneFile::stopDigestThread()
{
    if (!m_digestThread)
        return;
    // Steps not yet run go (and the chunk buffers they hold with them).
    m_digestRing->stop();
    m_digestThread->wait();
    delete m_digestThread;
    m_digestThread = nullptr;
    m_digestRing->drain();
    m_digestRing.reset();
}

void RecvOneFile::slotTimeOut()
{
    chunkLog().sayDue();
    if (m_deleteRequested) {
        answerDelete();
        return;
    }
    if (m_failed)
        return;
    if (++m_quietTicks >= g_stallSeconds.load()) {
        m_failed = true;
        CommonFunc::outputLog_Info(QStringLiteral("下载超时，没有收到数据 fileid=") + QString::number(m_fileId));
        emit signalRecvOneFileError(m_fileId, m_onoroff, m_farmId, Stalled);
    }
}

void RecvOneFile::slotRecvDeleteRequire()
{
    m_deleteRequested = true;
}

void RecvOneFile::answerDelete()
{
    closeTemp();
    if (m_timer) {
        m_timer->stop();
        m_timer->deleteLater();
        m_timer = nullptr;
    }
    if (m_deleteAnswered)
        return;
    m_deleteAnswered = true;
    emit signalReadyToBeDeleted();
}
