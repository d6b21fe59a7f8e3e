#include "TcpClientSocket.h"

#include "CommonFunc.h"
#include "JobBufferPool.h"
#include "JsonShape.h"
#include "LargeBuffer.h"
#include "Protocol.h"

#include <QtEndian>

#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>

/*
 * [waiting for length] --4 bytes--> [waiting for body] --length bytes--> [done: close]
 *   (the body's room is reserved with its first byte, its memory grows with the bytes that came
 *    and is booked as it grows; the 1/1 check value and the shape check follow them as they come)
 *        \--length < 0 or beyond the cap--> [rejected: close]
 *                     |  body no JSON object (told once every byte is in) --> [rejected: close]
 *                     +--the server's total cap reached by the bytes held --> [rejected: close]
 *   either waiting state --no byte for the idle time-out--> [rejected: close]
 *                        --the plug-in closes after some bytes--> [rejected]
 *   waiting for a large body --under 64 KiB in a second, after the first--> [rejected: close]
 */

namespace {

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

constexpr qint64 kPageBytes = 4096;
// Large pages are asked for this far ahead of the bytes that came, in whole units of this size
// (the size of a large page): the parts asked for join into one mapping.
constexpr qint64 kAdviceStep = 2 * 1024 * 1024;
// What the socket's own buffer takes per notice; the rest of the job is read from the system
// straight into its body (one copy, not two).
constexpr qint64 kSocketBufferBytes = 64 * 1024;
// One read from the system at most: large pages are asked for ahead of it.
constexpr qint64 kDirectReadBytes = 1024 * 1024;

qint64 roundUp(qint64 bytes, qint64 unit)
{
    return (bytes + unit - 1) / unit * unit;
}

} // namespace

TcpClientSocket::TcpClientSocket(QObject *parent)
    : QTcpSocket(parent)
    , m_check(proto::order::kCreate.module, proto::order::kCreate.cmd)
{
    connect(this, &QTcpSocket::readyRead, this, &TcpClientSocket::slotDataReceived);
    connect(this, &QTcpSocket::disconnected, this, &TcpClientSocket::slotDisconnected);
    connect(&m_progress, &QTimer::timeout, this, &TcpClientSocket::checkProgress);
}

TcpClientSocket::~TcpClientSocket()
{
    // The base class closes the socket after this part is gone: no slot of ours may run then.
    disconnect(this, nullptr, this, nullptr);
    releaseBooking();
}

void TcpClientSocket::setBudget(Take take, Give give)
{
    m_take = std::move(take);
    m_give = std::move(give);
}

void TcpClientSocket::setIdleWatch(Clock clock, int ms)
{
    m_clock = std::move(clock);
    m_idleMs = ms;
    m_lastProgress = m_clock ? m_clock() : 0;
}

qint64 TcpClientSocket::idleDeadline() const
{
    return m_bDone || !m_clock ? -1 : m_lastProgress + m_idleMs;
}

bool TcpClientSocket::expireIdle(qint64 now)
{
    const qint64 due = idleDeadline();
    if (due < 0 || now < due)
        return false;
    reject(tr("任务数据传输超时（已收到 %1 / %2 字节）").arg(m_nFilled).arg(m_nLength), RefusedIncomplete);
    return true;
}

qint64 TcpClientSocket::heldBytes() const
{
    if (!m_bBodyStarted || m_body.isNull())
        return 0;
    return heldFor(m_nFilled);
}

void TcpClientSocket::releaseBooking()
{
    if (m_booked > 0 && m_give)
        m_give(m_booked);
    m_booked = 0;
}

// Every period after the first: the job must have grown by the minimum since the last check.
void TcpClientSocket::checkProgress()
{
    if (m_bDone)
        return;
    const qint64 got = qint64(m_nFilled) + bytesAvailable();
    if (++m_progressTicks > 1 && got - m_progressMark < kMinBytesPerPeriod) {
        reject(QStringLiteral("任务数据接收太慢 length=%1 received=%2").arg(m_nLength).arg(got), RefusedIncomplete);
        return;
    }
    m_progressMark = got;
}

void TcpClientSocket::reject(const QString &reason, Refusal kind)
{
    m_bDone = true;
    m_progress.stop();
    m_trailing.reset();   // before the buffer they read goes
    m_trailingShape.reset();
    if (m_pool && !m_body.isNull())
        m_pool->keep(std::move(m_body));   // its bytes are nothing now, its pages serve the next job
    m_body = platform::LargeBuffer();
    m_shape.reset();
    releaseBooking();
    CommonFunc::outputLog_Info(QStringLiteral("插件任务被丢弃：") + reason);
    emit signalRejected(reason, kind);
    if (state() != UnconnectedState)
        disconnectFromHost();
}

void TcpClientSocket::slotDataReceived()
{
    if (m_bDone) {
        readAll();   // nothing after the one job counts
        return;
    }
    if (m_clock)
        m_lastProgress = m_clock();   // progress
    if (!m_bLengthRead) {
        if (bytesAvailable() < 4)
            return;
        char word[4];
        read(word, 4);
        m_nLength = qFromLittleEndian<qint32>(word);
        m_bLengthRead = true;
        if (m_nLength < 0) {
            reject(tr("任务数据长度不正确（%1）").arg(m_nLength), RefusedMalformed);
            return;
        }
        if (m_nLength > kMaxJobLength) {
            reject(tr("任务过大：%1 MB，单个任务最多 %2 MB").arg(megabytes(m_nLength)).arg(megabytes(kMaxJobLength)),
                   RefusedTooLarge);
            return;
        }
        // Nothing is booked yet: an announcement holds no memory, bytes do.
        startWatch();
    }
    // At least the announced bytes: take exactly those; whatever follows is not part of the job.
    while (m_nFilled < m_nLength) {
        const bool buffered = bytesAvailable() > 0;
        // Only bytes that are there: the large pages asked for follow what came.
        const qint64 there = buffered ? bytesAvailable() : qMin(systemAvailable(), kDirectReadBytes);
        if (there <= 0)
            break;
        if (!m_bBodyStarted && !startBody())
            return;
        const qint64 want = qMin<qint64>(there, m_nLength - m_nFilled);
        if (m_nFilled + want > m_advised)
            adviseLargePages(m_nFilled + want);
        if (!book(heldFor(m_nFilled + want)))
            return;
        char *at = m_body.data() + m_nFilled;
        // The end of the connection and its errors are left to the socket: it sees them at its
        // next notice.
        const qint64 n = buffered ? read(at, want) : directRead(at, want);
        if (n <= 0)
            break;
        bodyBytes(at, n);
    }
    if (m_nFilled < m_nLength)
        return;
    if (!m_bBodyStarted && !startBody())   // an empty body
        return;
    takeBody();
}

// What the job's memory will be once its first filled bytes are in.
qint64 TcpClientSocket::heldFor(qint64 filled) const
{
    if (m_reused)
        return m_body.capacity();
    return qMin<qint64>(m_nLength, qMax(roundUp(filled, kPageBytes), m_advised));
}

// The booking follows the memory the job holds: false (the job refused) when the server's total
// has no room for what it would hold next.
bool TcpClientSocket::book(qint64 held)
{
    const qint64 more = held - m_booked;
    if (more <= 0)
        return true;
    if (m_take && !m_take(more)) {
        reject(tr("同时接收的任务数据超过上限，请稍后再提交（本任务 %1 MB）").arg(megabytes(m_nLength)), RefusedBusy);
        return false;
    }
    m_booked = held;
    return true;
}

// Large pages for the part about to be written (bytes up to end), once the job is large: from the
// body's first byte on, in whole units (a page between two parts would keep its unit in small
// pages). A large body is a mapping of its own from a unit's boundary: every unit of it, the last
// one's end included, can be one large page.
void TcpClientSocket::adviseLargePages(qint64 end)
{
    if (end < platform::kLargeBufferBytes)
        return;
    const qint64 until = qMin<qint64>(roundUp(m_nLength, kAdviceStep), roundUp(end, kAdviceStep) + kAdviceStep);
    m_body.adviseUntil(until);
    m_advised = until;
}

// From the length word on: the socket's buffer and the watch on a large job's progress.
void TcpClientSocket::startWatch()
{
    // Never hold more than the announced job in memory.
    setReadBufferSize(qBound<qint64>(1, m_nLength, kSocketBufferBytes));
    // A job that one period's minimum carries whole needs no watch beyond the idle time-out.
    if (m_nLength > kMinBytesPerPeriod)
        m_progress.start(m_progressPeriodMs);
}

// With the first byte of the body (or at once for an empty one): its room, and the checks that
// follow the bytes. False when the job was refused.
bool TcpClientSocket::startBody()
{
    m_bBodyStarted = true;
    m_nFilled = 0;
    m_advised = 0;
    // The buffer of a job before, its pages in place; else room for the whole job at once (no
    // copy as it grows), of which only the pages written are taken from the system, so that a
    // peer announcing much and sending little holds little.
    m_body = m_pool ? m_pool->take(m_nLength) : platform::LargeBuffer();
    m_reused = !m_body.isNull();
    if (m_reused)
        m_advised = m_nLength;
    else
        m_body = platform::LargeBuffer(m_nLength);
    // A kept buffer holds its pages from the start.
    if (m_reused && !book(m_body.capacity()))
        return false;
    m_check = CheckValue_c(proto::order::kCreate.module, proto::order::kCreate.cmd);
    m_shape.emplace();
    return true;
}

// A large job's checks move to threads of their own once its first megabytes have come (not on
// its length word: a peer that announces much and sends little costs no threads); they start
// again from the body's first byte.
void TcpClientSocket::startTrailing()
{
    m_shape.emplace();
    // They read where the reads write: the body's own bytes (data(), never a shared copy's).
    const char *const body = m_body.data();
    m_trailing = std::make_unique<TrailingCheck>(proto::order::kCreate.module, proto::order::kCreate.cmd, body,
                                                 m_body.size());
    // Once the bytes so far are no object the rest is not looked at: the verdict stands.
    m_trailingShape = std::make_unique<TrailingWork>(QStringLiteral("job shape"), body, m_body.size(),
                                                     [shape = &*m_shape](const char *data, qint64 size) {
                                                         return shape->feed(data, size);
                                                     });
}

// n more bytes of the body are in place at at.
void TcpClientSocket::bodyBytes(const char *at, qint64 n)
{
    m_nFilled += qint32(n);
    if (!m_trailing && m_nLength >= kTrailingBytes && m_nFilled >= kTrailingBytes)
        startTrailing();
    if (m_trailing) {
        m_trailing->advance(m_nFilled);
        m_trailingShape->advance(m_nFilled);
        return;
    }
    // While the bytes are still in the cache.
    m_check.add(at, n);
    m_shape->feed(at, n);
}

qint64 TcpClientSocket::systemAvailable() const
{
    int n = 0;
    return ::ioctl(int(socketDescriptor()), FIONREAD, &n) == 0 ? n : 0;
}

qint64 TcpClientSocket::directRead(char *at, qint64 want)
{
    for (;;) {
        const ssize_t n = ::recv(int(socketDescriptor()), at, size_t(want), MSG_DONTWAIT);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

void TcpClientSocket::takeBody()
{
    // Only its shape is checked: the job goes on byte for byte. Both checks followed the reads:
    // only their last steps are waited for.
    if (m_trailingShape)
        m_trailingShape->wait();
    m_trailingShape.reset();
    if (!m_shape->finish()) {
        reject(tr("任务数据不是JSON对象（%1 字节）").arg(m_nLength), RefusedMalformed);
        return;
    }
    // The job goes on as a view of its buffer (no copy); the buffer stays until every view has gone.
    const QByteArray body = m_body.view();
    if (m_pool)
        m_pool->keep(std::move(m_body));   // for the next job, once this one has gone on
    m_body = platform::LargeBuffer();
    m_commitText = JsonShape::memberValue(body, m_shape->members(), QStringLiteral("commitpath"));
    m_shape.reset();
    m_checkValue = m_trailing ? m_trailing->wait() : m_check.value();
    m_trailing.reset();
    m_bDone = true;
    m_progress.stop();
    releaseBooking();
    emit signalRecvData(body);
    disconnectFromHost();
}

void TcpClientSocket::slotDisconnected()
{
    // The plug-in believes it handed the job over: a job cut short is told like any refusal.
    if (!m_bDone && m_bLengthRead)
        reject(tr("任务数据不完整（已收到 %1 / %2 字节）").arg(m_nFilled).arg(m_nLength), RefusedIncomplete);
    else if (!m_bDone && bytesAvailable() > 0)
        reject(tr("任务数据不完整（已收到 %1 字节）").arg(bytesAvailable()), RefusedIncomplete);
    emit signalDisconnected(static_cast<int>(socketDescriptor()));
}
