/*
 * Runs a non-blocking stream socket on the Qt event loop. A connection attempt ends when the write
 * notifier fires; after that the caller switches the read and write watches and moves bytes with
 * calls that do not wait. A failure in any of these steps closes the descriptor at once but is
 * reported later, from the event loop. A generation number ties each report to its connection, so
 * closing or reconnecting cancels one still pending.
 */
#include "StreamSocket.h"

#include <QMetaObject>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

StreamSocket::StreamSocket(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
}

StreamSocket::~StreamSocket()
{
    dropDescriptor();
}

QAbstractSocket::SocketError StreamSocket::errorFor(int errnoValue)
{
    switch (errnoValue) {
    case ECONNREFUSED: return QAbstractSocket::ConnectionRefusedError;
    // Zero is no errno value: read() passes it when recv returns 0, the peer's orderly end of
    // stream.
    case 0:
    case ECONNRESET:
    case EPIPE: return QAbstractSocket::RemoteHostClosedError;
    case ETIMEDOUT: return QAbstractSocket::SocketTimeoutError;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN: return QAbstractSocket::NetworkError;
    case EACCES:
    case EPERM: return QAbstractSocket::SocketAccessError;
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM: return QAbstractSocket::SocketResourceError;
    case EADDRNOTAVAIL:
    case EAFNOSUPPORT: return QAbstractSocket::UnsupportedSocketOperationError;
    default: return QAbstractSocket::UnknownSocketError;
    }
}

void StreamSocket::connectToHost(const QHostAddress &address, quint16 port)
{
    if (m_state != Unconnected)
        return;
    sockaddr_storage storage{};
    socklen_t length = 0;
    bool v4 = false;
    const quint32 ip4 = address.toIPv4Address(&v4);
    if (v4) {
        auto *in = reinterpret_cast<sockaddr_in *>(&storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        in->sin_addr.s_addr = htonl(ip4);
        length = sizeof(sockaddr_in);
    } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR ip6 = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, &ip6, sizeof ip6);
        in6->sin6_scope_id = address.scopeId().toUInt();
        length = sizeof(sockaddr_in6);
    }
    // Counted before anything can fail, so a failure of this attempt carries the new number and a
    // pending report of the previous loss is dropped.
    ++m_generation;
    m_state = Connecting;
    // The length is still 0 when the address is neither IPv4 nor IPv6; no socket is made then and
    // the error becomes EAFNOSUPPORT.
    const int fd = length ? ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0) : -1;
    if (fd < 0) {
        const int why = length ? errno : EAFNOSUPPORT;
        lost(why);
        return;
    }
    m_fd = fd;
    int rc;
    do {
        rc = ::connect(m_fd, reinterpret_cast<const sockaddr *>(&storage), length);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0 && errno != EINPROGRESS) {
        lost(errno);
        return;
    }
    // Writability marks the end of a pending connect, so this notifier starts enabled, while
    // reading waits for finishConnect().
    m_writeNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Write, this);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &StreamSocket::onWritable);
    m_readNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    m_readNotifier->setEnabled(false);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &StreamSocket::readyRead);
    // A connection made at once is still reported from the event loop, as any other.
}

void StreamSocket::onWritable()
{
    if (m_state == Connecting) {
        finishConnect();
        return;
    }
    emit readyWrite();
}

void StreamSocket::finishConnect()
{
    // A writable descriptor says only that the attempt has ended; SO_ERROR tells whether it
    // succeeded.
    int soError = 0;
    socklen_t size = sizeof soError;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &soError, &size) != 0)
        soError = errno;
    if (soError != 0) {
        lost(soError);
        return;
    }
    m_state = Connected;
    // A connected socket is writable nearly all the time, so leaving this watch on would keep
    // waking the loop. A read watch asked for earlier takes effect now.
    m_writeNotifier->setEnabled(false);
    m_readNotifier->setEnabled(m_readWatch);
    emit connected();
}

// Returns the bytes received, 0 when none are waiting or max is not positive, and -1 when not
// connected or just lost. End of stream is therefore -1, not 0.
qint64 StreamSocket::read(char *into, qint64 max)
{
    if (m_state != Connected)
        return -1;
    if (max <= 0)
        return 0;
    for (;;) {
        const ssize_t n = ::recv(m_fd, into, static_cast<size_t>(max), 0);
        if (n > 0)
            return n;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0;
        lost(n == 0 ? 0 : errno);
        return -1;
    }
}

qint64 StreamSocket::send(const char *data, qint64 size)
{
    if (m_state != Connected)
        return -1;
    if (size <= 0)
        return 0;
    for (;;) {
        // The kernel may take only part of the data, so the caller must continue from the returned
        // count. With MSG_NOSIGNAL a closed connection gives EPIPE here instead of raising
        // SIGPIPE.
        const ssize_t n = ::send(m_fd, data, static_cast<size_t>(size), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        lost(errno);
        return -1;
    }
}

void StreamSocket::setReadWatch(bool on)
{
    // Kept even without a connection; finishConnect() applies it.
    m_readWatch = on;
    if (m_readNotifier && m_state == Connected)
        m_readNotifier->setEnabled(on);
}

void StreamSocket::setWriteWatch(bool on)
{
    // Ignored while connecting, when this notifier is the one waiting for the connect to end, and
    // not remembered for later.
    if (m_writeNotifier && m_state == Connected)
        m_writeNotifier->setEnabled(on);
}

void StreamSocket::setReceiveBufferSize(int bytes)
{
    if (m_fd >= 0)
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

void StreamSocket::close()
{
    // Makes a queued report stale: one queued under generation 5 finds 6 and emits nothing.
    ++m_generation;
    dropDescriptor();
    m_state = Unconnected;
}

void StreamSocket::dropDescriptor()
{
    // The notifiers go before the descriptor they watch.
    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void StreamSocket::lost(int errnoValue)
{
    // Taken before the state changes, because an attempt that never connected reports
    // errorOccurred() without disconnected().
    const bool wasConnected = m_state == Connected;
    dropDescriptor();
    m_state = Unconnected;
    m_error = errorFor(errnoValue);
    // From the event loop: the reader or writer that found the end finishes its step first.
    QMetaObject::invokeMethod(this, [this, generation = m_generation, wasConnected, error = m_error] {
        if (generation != m_generation)
            return;   // a new connection began meanwhile, or the socket was closed
        emit errorOccurred(error);
        // Compared again because a slot on errorOccurred() may have closed or reconnected the
        // socket.
        if (wasConnected && generation == m_generation)
            emit disconnected();
    }, Qt::QueuedConnection);
}

} // namespace platform
