#pragma once
// Who owns the other end of a loopback TCP connection. The kernel's socket diagnostics are asked
// for exactly that one socket (the one whose local address is the peer's and whose remote address
// is ours) and answer with its owner's uid. Where they cannot be asked, or find no socket at all
// (not even the caller's own listener), the socket tables in
// /proc/net/tcp and /proc/net/tcp6 are read instead: every socket of the namespace, printed by the
// kernel as text, which costs milliseconds once thousands of connections are open.

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <functional>

namespace platform {

// The uid of the socket at (peer, peerPort) connected to (local, localPort) in one table's text;
// -1 when no line matches.
qint64 tcpSocketUid(const QByteArray &procNetTcp, const QHostAddress &peer, quint16 peerPort,
                    const QHostAddress &local, quint16 localPort);

// The uid of that one socket as the socket diagnostics give it: -1 when there is no such socket,
// -2 when the diagnostics cannot be asked (no netlink socket, an unknown address family).
qint64 socketDiagUid(const QHostAddress &peer, quint16 peerPort, const QHostAddress &local, quint16 localPort);

// Whether the socket diagnostics find this host's TCP sockets at all, asked once for a socket that
// is surely there: the caller's own listener at (address, port). The kernel says "no such socket"
// both for a socket that is not there and when it has no diagnostics for the family or protocol
// (no tcp_diag, or a module it cannot load); only a socket known to exist tells the two apart.
bool socketDiagFindsListener(const QHostAddress &address, quint16 port);

// The peer's uid: the socket diagnostics, else the tables; -1 when the peer is not found.
// diagFinds false (socketDiagFindsListener said so): a "no such socket" of the diagnostics
// proves nothing, and the tables are read.
qint64 peerSocketUid(const QHostAddress &peer, quint16 peerPort, const QHostAddress &local, quint16 localPort,
                     bool diagFinds = true);

// The uid this process runs as.
qint64 currentUid();

// Tests replace the reader of the two tables (given "/proc/net/tcp" or "/proc/net/tcp6"); an
// empty function restores the real files.
void setProcNetTcpReader(std::function<QByteArray(const QString &path)> reader);

// Tests replace the socket diagnostics (answering as socketDiagUid does); an empty function
// restores the kernel's.
using SocketDiag = std::function<qint64(const QHostAddress &peer, quint16 peerPort, const QHostAddress &local,
                                        quint16 localPort)>;
void setSocketDiag(SocketDiag diag);

} // namespace platform
