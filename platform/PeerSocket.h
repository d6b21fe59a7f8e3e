#pragma once
// Who owns the other end of a loopback TCP connection. The kernel lists every TCP socket of this
// network namespace in /proc/net/tcp and /proc/net/tcp6 with its owner's uid; the peer's socket
// is the line whose local address is the peer's and whose remote address is ours.

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <functional>

namespace platform {

// The uid of the socket at (peer, peerPort) connected to (local, localPort) in one table's text;
// -1 when no line matches.
qint64 tcpSocketUid(const QByteArray &procNetTcp, const QHostAddress &peer, quint16 peerPort,
                    const QHostAddress &local, quint16 localPort);

// The same over /proc/net/tcp, then /proc/net/tcp6; -1 when the peer is not found.
qint64 peerSocketUid(const QHostAddress &peer, quint16 peerPort, const QHostAddress &local, quint16 localPort);

// The uid this process runs as.
qint64 currentUid();

// Tests replace the reader of the two tables (given "/proc/net/tcp" or "/proc/net/tcp6"); an
// empty function restores the real files.
void setProcNetTcpReader(std::function<QByteArray(const QString &path)> reader);

} // namespace platform
