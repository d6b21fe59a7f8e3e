#include "MyTcp.h"

#include "CommonFunc.h"
#include "LargeBuffer.h"
#include "Platform.h"

#include <QDebug>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

/*
 * Socket:   [none] --slotStartConnect--> [connecting] --connected--> [connected]
 *              ^                              |                           |
 *              +------- disconnect() ---------+------ disconnected -------+  (socket kept until
 *                                                                             disconnect() drops it)
 * Cutter (FrameCutter): at frame start <-> frame pending; a frame beyond 64 MiB drops the link.
 * A new connection attempt, a connection and a disconnection each put the cutter back at frame start.
 * Held bound (download links): reading <-> paused while the frames handed on and still held by
 * their readers pass the bound; paused, a short timer looks again.
 */

namespace {
constexpr qint64 kReadStep = 256 * 1024;   // read in steps: the bound is checked between them
constexpr int kResumeMs = 2;
// From this size on a write that finds the socket's own buffer empty goes to the system at once.
constexpr qint64 kDirectWriteMin = 64 * 1024;
// Frames from this size on are read whole on their own (file-data chunks).
constexpr qint64 kWholeFrameMin = 64 * 1024;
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
    // Without a bound on its buffer the socket would take in all the sender gives while the
    // frames wait.
    if (m_pTcpSocket && bounded())
        m_pTcpSocket->setReadBufferSize(qMax<qint64>(kReadStep, m_heldLimit / 4));
    // Nor the system's, which grows to megabytes of small replies on a fast link.
    if (m_pTcpSocket && m_heldFrameLimit > 0 && m_pTcpSocket->state() == QAbstractSocket::ConnectedState)
        m_pTcpSocket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, int(kReadStep));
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
    const qint64 now = m_clock.elapsed();
    const auto gone = std::remove_if(m_held.begin(), m_held.end(), [&](const Held &h) {
        if (!h.frame.isDetached() && now - h.since <= kHeldMs)
            return false;
        m_heldBytes -= h.bytes;
        return true;
    });
    m_held.erase(gone, m_held.end());
    return (m_heldLimit <= 0 || m_heldBytes < m_heldLimit) && (m_heldFrameLimit <= 0 || m_held.size() < m_heldFrameLimit);
}

MyTcp::~MyTcp()
{
    if (m_pTcpSocket) {
        CommonFunc::outputLog_Info(QStringLiteral("MyTcp::~MyTcp()"));
        m_pTcpSocket->deleteLater();
        m_pTcpSocket = nullptr;
    }
}

void MyTcp::slotStartConnect(QHostAddress IP, int PORT)
{
    if (!m_pTcpSocket) {
        m_pTcpSocket = new QTcpSocket(this);   // moves with its owner between threads
        restartWriteCounts();
        m_socketError = static_cast<int>(QAbstractSocket::UnknownSocketError);
        connect(m_pTcpSocket, &QTcpSocket::readyRead, this, &MyTcp::slotRecvData, Qt::DirectConnection);
        qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
        connect(m_pTcpSocket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            m_socketError = static_cast<int>(e);
            emit signalShowConnectError(e);
        });
        // Each connection is a stream of its own: a frame cut short by a drop is gone with it.
        // The socket is used again for the next connection: the bytes counted as queued but never
        // reported written went with the old one, and the write marks of the next start from zero.
        connect(m_pTcpSocket, &QTcpSocket::connected, this, [this] {
            m_cutter.restart();
            restartWriteCounts();
            applyReadBuffer();
            emit signalConnectedToServer();
        });
        connect(m_pTcpSocket, &QTcpSocket::disconnected, this, [this] {
            dropPendingFrame();
            restartWriteCounts();
            emit signalDisconnectedToServer();
        });
        connect(m_pTcpSocket, &QTcpSocket::bytesWritten, this, [this](qint64 n) {
            m_i64Reported += n;
            feedSocket();
            emit signalBytesWritten(n);
        });
        applyReadBuffer();
    }
    if (m_pTcpSocket->state() != QAbstractSocket::UnconnectedState)
        return;   // a connect already under way or done
    dropPendingFrame();
    m_pTcpSocket->connectToHost(IP, static_cast<quint16>(PORT), QIODevice::ReadWrite);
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
    if (!m_pTcpSocket)
        return -1;
    if (!m_unsent.isEmpty() && len > 0) {   // behind the large packet still being handed on
        m_unsent.append(QByteArray(data, static_cast<int>(len)));
        m_i64Queued += len;
        feedSocket();
        return len;
    }
    // A large packet with nothing waiting before it: the system takes what fits in its send
    // buffer straight from the caller's bytes, and only the rest is copied into the socket's own
    // buffer. The part taken at once is reported written from the event loop, as the socket
    // reports its own writes.
    const qint64 direct = len >= kDirectWriteMin ? writeDirect(data, len) : 0;
    qint64 n = direct;
    if (direct < len) {
        const qint64 rest = m_pTcpSocket->write(data + direct, len - direct);
        if (rest < 0 && direct == 0)
            return rest;
        n += qMax<qint64>(0, rest);
    }
    if (n > 0)
        m_i64Queued += n;
    return n;
}

qint64 MyTcp::writeDirect(const char *data, qint64 len)
{
    if (m_pTcpSocket->bytesToWrite() != 0 || m_pTcpSocket->state() != QAbstractSocket::ConnectedState)
        return 0;
    const qint64 direct = qMax<qint64>(0, platform::sendWithoutWaiting(m_pTcpSocket->socketDescriptor(), data, len));
    if (direct > 0) {
        m_i64Reported += direct;
        QMetaObject::invokeMethod(this, [this, socket = QPointer<QTcpSocket>(m_pTcpSocket), direct] {
            if (socket && socket == m_pTcpSocket)
                emit signalBytesWritten(direct);
        }, Qt::QueuedConnection);
    }
    return direct;
}

qint64 MyTcp::write(const QByteArray &data, qint64 len)
{
    if (!m_pTcpSocket)
        return -1;
    const qint64 n = qBound<qint64>(0, len, data.size());
    if (m_unsent.isEmpty() && (n <= kWriteStep || m_pTcpSocket->state() != QAbstractSocket::ConnectedState))
        return write(data.constData(), n);
    // What the system takes at once goes as above; the rest waits here, shared.
    const qint64 direct = m_unsent.isEmpty() ? writeDirect(data.constData(), n) : 0;
    m_i64Queued += n;
    if (direct < n) {
        if (m_unsent.isEmpty())
            m_unsentOffset = direct;
        m_unsent.append(n == data.size() ? data : data.left(static_cast<int>(n)));
    }
    feedSocket();
    return n;
}

void MyTcp::feedSocket()
{
    while (m_pTcpSocket && !m_unsent.isEmpty() && m_pTcpSocket->bytesToWrite() < kWriteStep) {
        const QByteArray &first = m_unsent.first();
        const qint64 step = qMin<qint64>(kWriteStep, first.size() - m_unsentOffset);
        if (m_pTcpSocket->write(first.constData() + m_unsentOffset, step) != step) {
            dropUnsent();   // the socket is closing: nothing more reaches the peer
            return;
        }
        m_unsentOffset += step;
        if (m_unsentOffset == first.size()) {
            m_unsent.removeFirst();
            m_unsentOffset = 0;
        }
    }
}

void MyTcp::dropUnsent()
{
    m_unsent.clear();
    m_unsentOffset = 0;
}

void MyTcp::restartWriteCounts()
{
    dropUnsent();
    m_i64Queued = 0;
    m_i64Reported = 0;
}

void MyTcp::disconnect()
{
    if (!m_pTcpSocket)
        return;
    if (m_pTcpSocket->state() != QAbstractSocket::ConnectedState)
        emit signalDisconnectedToServer();
    dropSocket();
}

void MyTcp::dropPendingFrame()
{
    if (m_cutter.isPending())
        CommonFunc::outputLog_Info(QStringLiteral("连接断开，丢弃未收完的报文 已收字节=%1").arg(m_cutter.bufferedBytes()));
    m_cutter.restart();
}

void MyTcp::dropSocket()
{
    dropPendingFrame();
    dropUnsent();
    QTcpSocket *s = m_pTcpSocket;
    m_pTcpSocket = nullptr;
    m_socketError = 24;
    s->close();
    s->deleteLater();
}

bool MyTcp::isConnected() const
{
    if (!m_pTcpSocket)
        return false;
    qDebug() << tr("current socketDescriptor is %1").arg(m_pTcpSocket->socketDescriptor());
    return m_pTcpSocket->state() == QAbstractSocket::ConnectedState;
}

bool MyTcp::connectedNow() const
{
    return m_pTcpSocket && m_pTcpSocket->state() == QAbstractSocket::ConnectedState;
}

qint64 MyTcp::nextReadSize()
{
    // A large frame is read on its own once it is all in the socket's buffer, and the rest of a
    // pending frame exactly to its end: the cutter then hands large frames on as they were read,
    // without joining them piece by piece. 0: read as usual.
    if (m_cutter.isPending()) {
        const qint64 need = m_cutter.pendingLength() - m_cutter.bufferedBytes();
        return m_cutter.pendingLength() >= kWholeFrameMin && need > 0 ? need : 0;
    }
    char start[8];
    if (m_pTcpSocket->bytesAvailable() < 8 || m_pTcpSocket->peek(start, 8) != 8)
        return 0;
    const FrameCutter::Cut c = FrameCutter::cut(start, 8, FrameCutter::kReplyHeaderSize);
    if (c.kind != FrameCutter::NeedMore || c.length < kWholeFrameMin || m_pTcpSocket->bytesAvailable() < c.length)
        return 0;
    return c.length;
}

void MyTcp::slotRecvData()
{
    while (m_pTcpSocket && m_pTcpSocket->bytesAvailable() > 0) {
        if (!roomToRead()) {
            m_resume->start();   // the readers catch up meanwhile
            return;
        }
        const qint64 exact = nextReadSize();
        const QByteArray chunk = exact > 0 ? m_pTcpSocket->read(exact)
                                           : (bounded() ? m_pTcpSocket->read(kReadStep) : m_pTcpSocket->readAll());
        makePackage(chunk, chunk.size());
    }
    // A read that asks no more than the socket holds leaves it not reading further once its
    // buffer had filled up: one that asks beyond (here nothing is left) lets it read on.
    if (m_pTcpSocket && m_pTcpSocket->state() == QAbstractSocket::ConnectedState && m_pTcpSocket->bytesAvailable() == 0) {
        char none;
        m_pTcpSocket->read(&none, 1);
    }
}

void MyTcp::releaseMemoryLater(const QByteArray &frame, bool held)
{
    // A frame the held list keeps is watched there: a second copy here would make each copy look
    // as if a reader still had it.
    if (!held)
        m_large.append(frame);
    m_largeSince = m_clock.elapsed();
    if (!m_release) {
        m_release = new QTimer(this);
        m_release->setSingleShot(true);
        m_release->setInterval(kReleaseAfterLargeMs);
        connect(m_release, &QTimer::timeout, this, &MyTcp::releaseWhenHandled);
    }
    m_release->start();
}

void MyTcp::releaseWhenHandled()
{
    // A large frame only this copy still holds is handled; while a reader still parses one, what
    // it frees later would stay with the allocator: wait for it (a reader that keeps one for good
    // does not hold this up for long).
    m_large.erase(std::remove_if(m_large.begin(), m_large.end(), [](const QByteArray &f) { return f.isDetached(); }),
                  m_large.end());
    const bool heldLarge = std::any_of(m_held.cbegin(), m_held.cend(), [](const Held &h) {
        return h.frame.size() >= platform::kLargeBufferBytes && !h.frame.isDetached();
    });
    if ((!m_large.isEmpty() || heldLarge) && m_clock.elapsed() - m_largeSince < kReleaseWaitMs) {
        m_release->start();
        return;
    }
    m_large.clear();
    platform::releaseFreeMemory();
}

void MyTcp::makePackage(QByteArray data, qint64 size)
{
    if (size < data.size())
        data.truncate(static_cast<int>(size));
    const FrameCutter::Status st = m_cutter.feed(data, [this](const QByteArray &frame) {
        const qint64 bytes = m_heldLimit > 0 && frame.size() >= kHeldMinFrame ? frame.size() : 0;
        const bool held = bytes > 0 || m_heldFrameLimit > 0;
        if (held) {
            m_held.append(Held{frame, m_clock.elapsed(), bytes});
            m_heldBytes += bytes;
            if (m_heldBytes > m_peakHeld.load(std::memory_order_relaxed))
                m_peakHeld.store(m_heldBytes, std::memory_order_relaxed);
        }
        if (frame.size() >= platform::kLargeBufferBytes)
            releaseMemoryLater(frame, held);
        emit signalRecvPackage(frame, frame.size());
    });
    if (st == FrameCutter::Overflow) {
        CommonFunc::outputLog_Info(QStringLiteral("收到的报文长度超过上限，断开连接 length=%1 limit=%2")
                                       .arg(m_cutter.lastTooLongLength()).arg(FrameCutter::kMaxFrameLength));
        if (m_pTcpSocket) {
            // The rest of this stream can't be framed: drop the link; the supervisor reconnects.
            QTcpSocket *s = m_pTcpSocket;
            m_pTcpSocket = nullptr;
            m_socketError = 24;
            dropUnsent();
            const bool wasConnected = s->state() == QAbstractSocket::ConnectedState;
            s->abort();   // reports disconnected() itself when it was connected
            s->deleteLater();
            if (!wasConnected)
                emit signalDisconnectedToServer();
        }
    }
}
