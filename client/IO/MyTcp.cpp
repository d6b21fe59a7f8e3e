#include "MyTcp.h"

#include "CommonFunc.h"
#include "LargeBuffer.h"
#include "StreamSocket.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>

/*
 * Socket:   [none] --slotStartConnect--> [connecting] --connected--> [connected]
 *              ^                              |                           |
 *              +------- disconnect() ---------+------ disconnected -------+  (socket kept until
 *                                                                             disconnect() drops it)
 * Cutter (FrameCutter): at frame start <-> frame pending; a frame beyond 64 MiB drops the link.
 * A new connection attempt, a connection and a disconnection each put the cutter back at frame start.
 * Reading: small frames are cut from a read buffer; after a large frame the next header is read
 * alone and the rest of a large frame straight into its own buffer.
 * Held bound (download links): reading <-> paused while the frames handed on and still held by
 * their readers pass the bound, or while the owner's gate says the readers are behind (the
 * business link: frames its receivers handed on to other threads count too); paused, a short
 * timer looks again.
 */

namespace {
constexpr qint64 kReadStep = 256 * 1024;   // read in steps: the bound is checked between them
constexpr qint64 kFrameBoundStep = MyTcp::kFrameBoundReadBytes;
constexpr qint64 kReadTurn = 4 << 20;      // then the link's other events get their turn
constexpr int kResumeMs = 2;
// Frames from this size on are read straight into their own buffer (file-data chunks).
constexpr qint64 kWholeFrameMin = 64 * 1024;
constexpr int kHeaderBytes = 8;
}

MyTcp::MyTcp(QObject *parent)
    : QObject(parent)
    , m_cutter(FrameCutter::kReplyHeaderSize)
{
    m_clock.start();
}

void MyTcp::setHeldLimit(qint64 bytes)
{
    m_heldLimit = qMax<qint64>(0, bytes);
    makeResumeTimer();
    applyReadBuffer();
}

void MyTcp::setHeldFrameLimit(int frames)
{
    m_heldFrameLimit = qMax(0, frames);
    makeResumeTimer();
    applyReadBuffer();
}

void MyTcp::makeResumeTimer()
{
    if (!m_resume && bounded()) {
        m_resume = new QTimer(this);
        m_resume->setSingleShot(true);
        m_resume->setInterval(kResumeMs);
        connect(m_resume, &QTimer::timeout, this, &MyTcp::slotRecvData);
    }
}

void MyTcp::applyReadBuffer()
{
    // The system's buffer grows to megabytes of small replies on a fast link: they wait in the
    // sender's buffers instead.
    if (m_socket && m_heldFrameLimit > 0 && m_socket->state() == platform::StreamSocket::Connected)
        m_socket->setReceiveBufferSize(int(kFrameBoundStep));
}

qint64 MyTcp::heldBytes()
{
    roomToRead();
    return m_heldBytes;
}

bool MyTcp::roomToRead()
{
    if (!bounded())
        return true;
    const qint64 now = heldClock();
    m_readAt = now;   // the time of the read that follows, for every frame cut from it
    // A frame held past kHeldMs stops counting only when its reader keeps it: a frame handed on
    // after it has been let go of since, or the readers let go of nothing for kHeldMs. A reader
    // that is only slow keeps the bound (what waits for it must not grow with a long flood).
    size_t lastLetGo = 0;   // one past the newest frame let go of
    for (size_t i = 0; i < m_held.size(); ++i) {
        if (m_held[i].frame.isDetached())
            lastLetGo = i + 1;
    }
    if (lastLetGo > 0)
        m_lastLetGo = now;
    const bool stalled = now - m_lastLetGo > kHeldMs;
    size_t kept = 0;
    for (size_t i = 0; i < m_held.size(); ++i) {
        Held &h = m_held[i];
        const bool handled = h.frame.isDetached();
        if (!handled && (now - h.since <= kHeldMs || (i >= lastLetGo && !stalled))) {
            if (kept != i)
                m_held[kept] = std::move(h);
            ++kept;
            continue;
        }
        m_heldBytes -= h.bytes;
        // A file-data chunk's buffer serves the next chunk.
        if (handled && h.frame.size() >= kWholeFrameMin && h.frame.size() < platform::kLargeBufferBytes)
            m_cutter.recycle(std::move(h.frame));
    }
    m_held.erase(m_held.begin() + std::ptrdiff_t(kept), m_held.end());
    return (m_heldLimit <= 0 || m_heldBytes < m_heldLimit) && (m_heldFrameLimit <= 0 || m_held.size() < size_t(m_heldFrameLimit))
           && (!m_roomGate || m_roomGate());
}

qint64 MyTcp::heldClock() const
{
    return m_heldClock ? m_heldClock() : m_clock.elapsed();
}

MyTcp::~MyTcp()
{
    if (m_socket) {
        CommonFunc::outputLog_Info(QStringLiteral("MyTcp::~MyTcp()"));
        m_socket->close();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
}

void MyTcp::makeSocket()
{
    m_socket = new platform::StreamSocket(this);   // moves with its owner between threads
    restartWriteCounts();
    m_socketError = static_cast<int>(QAbstractSocket::UnknownSocketError);
    connect(m_socket, &platform::StreamSocket::readyRead, this, &MyTcp::slotRecvData);
    connect(m_socket, &platform::StreamSocket::readyWrite, this, &MyTcp::feedSocket);
    connect(m_socket, &platform::StreamSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        m_socketError = static_cast<int>(e);
        emit signalShowConnectError(e);
    });
    connect(m_socket, &platform::StreamSocket::connected, this, &MyTcp::onConnected);
    connect(m_socket, &platform::StreamSocket::disconnected, this, &MyTcp::onDisconnected);
}

// Each connection is a stream of its own: a frame cut short by a drop is gone with it. The
// socket is used again for the next connection: the bytes counted as queued but never taken went
// with the old one, and the write marks of the next start from zero.
void MyTcp::onConnected()
{
    dropPendingFrame();
    restartWriteCounts();
    applyReadBuffer();
    emit signalConnectedToServer();
}

void MyTcp::onDisconnected()
{
    dropPendingFrame();
    restartWriteCounts();
    emit signalDisconnectedToServer();
}

void MyTcp::slotStartConnect(QHostAddress IP, int PORT)
{
    if (!m_socket)
        makeSocket();
    if (m_socket->state() != platform::StreamSocket::Unconnected)
        return;   // a connect already under way or done
    dropPendingFrame();
    restartWriteCounts();
    m_socket->connectToHost(IP, static_cast<quint16>(PORT));
    CommonFunc::outputLog_Info(QStringLiteral("connectToHost"));
}

void MyTcp::lookupHost(QString host, int port)
{
    m_nPort = port;
    QHostInfo::lookupHost(host, this, &MyTcp::slotLookedUp);
}

void MyTcp::slotLookedUp(QHostInfo host)
{
    if (host.error() != QHostInfo::NoError) {
        qDebug() << "Lookup failed:" << host.errorString() << "hostname:" << host.hostName();
        emit signalLookUpError(host.hostName());
        return;
    }
    QHostAddress last;
    for (const QHostAddress &a : host.addresses()) {
        qDebug() << "Found address:" << a.toString();
        last = a;
    }
    if (last.isNull()) {
        emit signalLookUpError(host.hostName());
        return;
    }
    slotStartConnect(last, m_nPort);
}

qint64 MyTcp::write(const char *data, qint64 len)
{
    if (!connectedNow())
        return -1;
    if (len <= 0)
        return 0;
    if (!m_unsent.isEmpty()) {   // behind what still waits
        queueUnsent(QByteArray(data, static_cast<int>(len)), 0, len);
        m_i64Queued += len;
        return len;
    }
    // The system takes what fits in its send buffer straight from the caller's bytes; only the
    // rest is copied to wait here.
    const qint64 direct = m_socket->send(data, len);
    if (direct < 0)
        return -1;
    m_i64Queued += len;
    reportLater(direct);
    if (direct < len)
        queueUnsent(QByteArray(data + direct, static_cast<int>(len - direct)), 0, len - direct);
    return len;
}

qint64 MyTcp::write(const QByteArray &data, qint64 len)
{
    if (!connectedNow())
        return -1;
    const qint64 n = qBound<qint64>(0, len, data.size());
    if (n == 0)
        return 0;
    qint64 direct = 0;
    if (m_unsent.isEmpty()) {
        direct = m_socket->send(data.constData(), n);
        if (direct < 0)
            return -1;
        reportLater(direct);
    }
    m_i64Queued += n;
    if (direct < n)
        queueUnsent(data, direct, n);
    return n;
}

void MyTcp::queueUnsent(const QByteArray &bytes, qint64 offset, qint64 end)
{
    m_unsent.append(Unsent{bytes, offset, end});
    if (m_unsent.size() == 1) {
        m_socket->setWriteWatch(true);
        feedSocket();   // the system may have room again already
    }
}

void MyTcp::feedSocket()
{
    qint64 taken = 0;
    while (m_socket && !m_unsent.isEmpty()) {
        Unsent &first = m_unsent.first();
        const qint64 n = m_socket->send(first.bytes.constData() + first.offset, qMin(kWriteStep, first.end - first.offset));
        if (n < 0) {
            dropUnsent();   // the connection has ended: nothing more reaches the peer
            return;
        }
        if (n == 0)
            break;   // the system's buffer is full: the socket says when it has room
        taken += n;
        first.offset += n;
        if (first.offset == first.end)
            m_unsent.removeFirst();
    }
    if (m_socket && m_unsent.isEmpty())
        m_socket->setWriteWatch(false);
    if (taken > 0) {
        m_i64Reported += taken;
        emit signalBytesWritten(taken);
    }
}

void MyTcp::reportLater(qint64 bytes)
{
    // Inside write() the caller is not yet ready for the report: it comes from the event loop,
    // as the socket's own reports do.
    if (bytes <= 0)
        return;
    m_i64Reported += bytes;
    const bool first = m_reportPending == 0;
    m_reportPending += bytes;
    if (!first)
        return;
    QMetaObject::invokeMethod(this, [this, connection = m_connection] {
        const qint64 n = m_reportPending;
        m_reportPending = 0;
        if (connection == m_connection && n > 0)
            emit signalBytesWritten(n);
    }, Qt::QueuedConnection);
}

void MyTcp::dropUnsent()
{
    m_unsent.clear();
    if (m_socket)
        m_socket->setWriteWatch(false);
}

void MyTcp::restartWriteCounts()
{
    dropUnsent();
    m_i64Queued = 0;
    m_i64Reported = 0;
    m_reportPending = 0;
    ++m_connection;
}

void MyTcp::disconnect()
{
    if (!m_socket)
        return;
    dropSocket();
    restartWriteCounts();
    emit signalDisconnectedToServer();
}

void MyTcp::dropPendingFrame()
{
    if (m_cutter.isPending())
        CommonFunc::outputLog_Info(QStringLiteral("连接断开，丢弃未收完的报文 已收字节=%1").arg(m_cutter.bufferedBytes()));
    m_cutter.restart();
    m_headerFirst = false;
}

void MyTcp::dropSocket()
{
    dropPendingFrame();
    dropUnsent();
    platform::StreamSocket *s = m_socket;
    m_socket = nullptr;
    m_socketError = 24;
    s->close();
    s->deleteLater();
}

bool MyTcp::isConnected() const
{
    if (!m_socket)
        return false;
    qDebug() << tr("current socketDescriptor is %1").arg(m_socket->descriptor());
    return m_socket->state() == platform::StreamSocket::Connected;
}

bool MyTcp::connectedNow() const
{
    return m_socket && m_socket->state() == platform::StreamSocket::Connected;
}

void MyTcp::slotRecvData()
{
    qint64 turn = 0;
    while (connectedNow()) {
        if (!roomToRead()) {
            m_readsHeldBack.fetch_add(1, std::memory_order_relaxed);
            m_socket->setReadWatch(false);   // the readers catch up meanwhile
            m_resume->start();
            if (turn > 0)
                emit signalReadDone();
            return;
        }
        if (turn >= kReadTurn)
            break;   // the socket asks again from the event loop
        const qint64 n = readStep();
        if (n <= 0)
            break;
        turn += n;
    }
    if (connectedNow())
        m_socket->setReadWatch(true);
    if (turn > 0)
        emit signalReadDone();
}

qint64 MyTcp::readStep()
{
    // A large frame its readers are done with goes before the next one's room is taken.
    if (!m_large.isEmpty())
        dropHandledLarge();
    // The rest of a large frame goes straight into its own buffer.
    qint64 room = 0;
    char *into = m_cutter.pendingLength() >= kWholeFrameMin ? m_cutter.pendingRoom(&room) : nullptr;
    if (into) {
        const qint64 n = m_socket->read(into, room);
        if (n > 0)
            afterFeed(m_cutter.commit(n, [this](const QByteArray &frame) { passOn(frame); }));
        return n;
    }
    // After a large frame the next one is most likely large too: its header alone first.
    if (m_headerFirst && m_cutter.pendingLength() < 0) {
        char header[kHeaderBytes];
        const qint64 n = m_socket->read(header, kHeaderBytes - m_cutter.bufferedBytes());
        if (n > 0)
            afterFeed(m_cutter.feed(header, n, [this](const QByteArray &frame) { passOn(frame); }));
        return n;
    }
    const qint64 step = m_heldFrameLimit > 0 ? kFrameBoundStep : kReadStep;
    if (m_readBuffer.size() != step)
        m_readBuffer = QByteArray(int(step), Qt::Uninitialized);
    const qint64 n = m_socket->read(m_readBuffer.data(), step);
    if (n > 0)
        afterFeed(m_cutter.feed(m_readBuffer.constData(), n, [this](const QByteArray &frame) { passOn(frame); }));
    return n;
}

void MyTcp::makePackage(QByteArray data, qint64 size)
{
    roomToRead();   // one read: what the readers let go of since the last goes now
    if (size < data.size())
        data.truncate(static_cast<int>(size));
    afterFeed(m_cutter.feed(data, [this](const QByteArray &frame) { passOn(frame); }));
    emit signalReadDone();
}

void MyTcp::passOn(const QByteArray &frame)
{
    m_headerFirst = frame.size() >= kWholeFrameMin;
    const qint64 bytes = m_heldLimit > 0 && frame.size() >= kHeldMinFrame ? frame.size() : 0;
    const bool held = bytes > 0 || m_heldFrameLimit > 0;
    if (held) {
        if (m_held.empty())
            m_lastLetGo = m_readAt;   // the readers' time to let go of something starts now
        m_held.push_back(Held{frame, m_readAt, bytes});
        m_heldBytes += bytes;
        if (m_heldBytes > m_peakHeld.load(std::memory_order_relaxed))
            m_peakHeld.store(m_heldBytes, std::memory_order_relaxed);
        if (int(m_held.size()) > m_peakHeldFrames.load(std::memory_order_relaxed))
            m_peakHeldFrames.store(int(m_held.size()), std::memory_order_relaxed);
    }
    if (frame.size() >= platform::kLargeBufferBytes)
        releaseMemoryLater(frame, held);
    if (m_frameTaker)
        m_frameTaker(frame);
    emit signalRecvPackage(frame, frame.size());
}

void MyTcp::afterFeed(FrameCutter::Status status)
{
    if (status != FrameCutter::Overflow)
        return;
    CommonFunc::outputLog_Info(QStringLiteral("收到的报文长度超过上限，断开连接 length=%1 limit=%2")
                                   .arg(m_cutter.lastTooLongLength()).arg(FrameCutter::kMaxFrameLength));
    if (!m_socket)
        return;
    // The rest of this stream can't be framed: drop the link; the supervisor reconnects.
    dropSocket();
    restartWriteCounts();
    emit signalDisconnectedToServer();
}

void MyTcp::releaseMemoryLater(const QByteArray &frame, bool held)
{
    // Kept only while its readers have it: a handled one goes at once, not with the release, so
    // large frames that come one after another are not all kept until the last has settled.
    dropHandledLarge();
    // A frame the held list keeps is watched there: a second copy here would make each copy look
    // as if a reader still had it.
    if (!held)
        m_large.append(frame);
    m_largeSince = m_clock.elapsed();
    if (!m_release) {
        m_release = new QTimer(this);
        m_release->setSingleShot(true);
        m_release->setInterval(kLargeWatchMs);
        connect(m_release, &QTimer::timeout, this, &MyTcp::releaseWhenHandled);
    }
    m_release->start();
}

void MyTcp::dropHandledLarge()
{
    // A large frame only this copy still holds is handled.
    const int before = m_large.size();
    m_large.erase(std::remove_if(m_large.begin(), m_large.end(), [](const QByteArray &f) { return f.isDetached(); }),
                  m_large.end());
    // Its room goes back to the system now: the next large frame, which often follows at once,
    // would otherwise take room of its own beside it (the release after the last one still
    // follows for what the readers free later).
    if (m_large.size() < before)
        platform::releaseFreeMemory();
}

void MyTcp::releaseWhenHandled()
{
    dropHandledLarge();
    // While a reader still parses one, what it frees later would stay with the allocator: wait for
    // it (a reader that keeps one for good does not hold this up for long).
    const bool heldLarge = std::any_of(m_held.cbegin(), m_held.cend(), [](const Held &h) {
        return h.frame.size() >= platform::kLargeBufferBytes && !h.frame.isDetached();
    });
    const qint64 since = m_clock.elapsed() - m_largeSince;
    if (since < kReleaseAfterLargeMs || ((!m_large.isEmpty() || heldLarge) && since < kReleaseWaitMs)) {
        m_release->start();
        return;
    }
    m_large.clear();
    platform::releaseFreeMemory();
}
