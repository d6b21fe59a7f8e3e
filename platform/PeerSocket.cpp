#include "PeerSocket.h"

#include <QFile>
#include <QList>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::function<QByteArray(const QString &)> g_reader;
platform::SocketDiag g_diag;

QByteArray readTable(const QString &path)
{
    if (g_reader)
        return g_reader(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// "0100007F:B44D" (IPv4, the address as the kernel's 32-bit word in host order) or 32 hex digits
// of four such words (IPv6). Little-endian hosts only, as /proc prints.
bool parseEndpoint(const QByteArray &text, QHostAddress *address, quint16 *port)
{
    const int colon = text.indexOf(':');
    if (colon < 0)
        return false;
    bool ok = false;
    *port = static_cast<quint16>(text.mid(colon + 1).toUInt(&ok, 16));
    if (!ok)
        return false;
    const QByteArray hex = text.left(colon);
    if (hex.size() == 8) {
        const quint32 word = hex.toUInt(&ok, 16);
        if (!ok)
            return false;
        const quint32 ip = ((word & 0xFF) << 24) | ((word & 0xFF00) << 8) | ((word >> 8) & 0xFF00) | (word >> 24);
        *address = QHostAddress(ip);
        return true;
    }
    if (hex.size() == 32) {
        Q_IPV6ADDR bytes;
        for (int w = 0; w < 4; ++w) {
            const quint32 word = hex.mid(w * 8, 8).toUInt(&ok, 16);
            if (!ok)
                return false;
            for (int b = 0; b < 4; ++b)
                bytes[w * 4 + b] = static_cast<quint8>((word >> (8 * b)) & 0xFF);
        }
        *address = QHostAddress(bytes);
        return true;
    }
    return false;
}

// IPv4 and its IPv6-mapped form are the same endpoint.
bool sameAddress(const QHostAddress &a, const QHostAddress &b)
{
    return a.isEqual(b, QHostAddress::TolerantConversion);
}

// The address in the diagnostics' form (network order, four words); false for other families.
bool diagAddress(const QHostAddress &address, int family, __be32 out[4])
{
    std::memset(out, 0, 4 * sizeof(__be32));
    bool v4 = false;
    const quint32 ip = address.toIPv4Address(&v4);
    if (family == AF_INET) {
        if (!v4)
            return false;
        out[0] = htonl(ip);
        return true;
    }
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    std::memcpy(out, bytes.c, 16);
    return true;
}

// One request, one answer: the kernel looks the socket up by its four ends (no walk over the
// others) and sends back one message, or an error.
qint64 askSocketDiag(const QHostAddress &peer, quint16 peerPort, const QHostAddress &local, quint16 localPort)
{
    bool peerV4 = false, localV4 = false;
    peer.toIPv4Address(&peerV4);
    local.toIPv4Address(&localV4);
    if (peerV4 != localV4)
        return -2;
    const int family = peerV4 ? AF_INET : AF_INET6;
    struct Request
    {
        nlmsghdr head;
        inet_diag_req_v2 diag;
    } request;
    std::memset(&request, 0, sizeof request);
    request.head.nlmsg_len = sizeof request;
    request.head.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.head.nlmsg_flags = NLM_F_REQUEST;   // no dump: this one socket
    request.head.nlmsg_seq = 1;
    request.diag.sdiag_family = quint8(family);
    request.diag.sdiag_protocol = IPPROTO_TCP;
    request.diag.idiag_states = ~0U;
    request.diag.id.idiag_sport = htons(peerPort);
    request.diag.id.idiag_dport = htons(localPort);
    request.diag.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.diag.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    if (!diagAddress(peer, family, request.diag.id.idiag_src) || !diagAddress(local, family, request.diag.id.idiag_dst))
        return -2;

    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return -2;
    // The kernel answers at once; the bound only guards against a kernel that never does.
    const timeval bound{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    qint64 uid = -2;
    if (::sendto(fd, &request, sizeof request, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof kernel)
        == ssize_t(sizeof request)) {
        alignas(nlmsghdr) char answer[1024];
        ssize_t n;
        do {
            n = ::recv(fd, answer, sizeof answer, 0);
        } while (n < 0 && errno == EINTR);
        const auto *head = reinterpret_cast<const nlmsghdr *>(answer);
        if (n >= ssize_t(sizeof(nlmsghdr)) && NLMSG_OK(head, quint32(n))) {
            if (head->nlmsg_type == NLMSG_ERROR && head->nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr))) {
                const auto *error = static_cast<const nlmsgerr *>(NLMSG_DATA(head));
                // No such socket: the peer is gone (or never was). Anything else: not answered.
                uid = error->error == -ENOENT ? -1 : -2;
            } else if (head->nlmsg_type == SOCK_DIAG_BY_FAMILY && head->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
                const auto *msg = static_cast<const inet_diag_msg *>(NLMSG_DATA(head));
                // Only the socket asked for: a listener that happens to own the port is not the peer.
                const bool same = msg->id.idiag_sport == request.diag.id.idiag_sport
                                  && msg->id.idiag_dport == request.diag.id.idiag_dport
                                  && std::memcmp(msg->id.idiag_src, request.diag.id.idiag_src, 16) == 0
                                  && std::memcmp(msg->id.idiag_dst, request.diag.id.idiag_dst, 16) == 0;
                uid = same ? qint64(msg->idiag_uid) : -1;
            }
        }
    }
    ::close(fd);
    return uid;
}

} // namespace

namespace platform {

qint64 tcpSocketUid(const QByteArray &procNetTcp, const QHostAddress &peer, quint16 peerPort,
                    const QHostAddress &local, quint16 localPort)
{
    const QList<QByteArray> lines = procNetTcp.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        // sl local rem st tx:rx tr:when retrnsmt uid ...
        if (fields.size() < 8)
            continue;
        QHostAddress lineLocal, lineRemote;
        quint16 lineLocalPort = 0, lineRemotePort = 0;
        if (!parseEndpoint(fields.at(1), &lineLocal, &lineLocalPort)
            || !parseEndpoint(fields.at(2), &lineRemote, &lineRemotePort))
            continue;
        if (lineLocalPort != peerPort || lineRemotePort != localPort || !sameAddress(lineLocal, peer)
            || !sameAddress(lineRemote, local))
            continue;
        bool ok = false;
        const qint64 uid = fields.at(7).toLongLong(&ok);
        if (ok)
            return uid;
    }
    return -1;
}

qint64 socketDiagUid(const QHostAddress &peer, quint16 peerPort, const QHostAddress &local, quint16 localPort)
{
    if (g_diag)
        return g_diag(peer, peerPort, local, localPort);
    return askSocketDiag(peer, peerPort, local, localPort);
}

bool socketDiagFindsListener(const QHostAddress &address, quint16 port)
{
    // A listener is looked up by its own end; its other end is the unspecified address, port 0.
    bool v4 = false;
    address.toIPv4Address(&v4);
    const QHostAddress any(v4 ? QHostAddress::AnyIPv4 : QHostAddress::AnyIPv6);
    return socketDiagUid(address, port, any, 0) >= 0;
}

qint64 peerSocketUid(const QHostAddress &peer, quint16 peerPort, const QHostAddress &local, quint16 localPort,
                     bool diagFinds)
{
    const qint64 asked = socketDiagUid(peer, peerPort, local, localPort);
    if (asked >= 0 || (asked == -1 && diagFinds))
        return asked;
    for (const char *path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        const qint64 uid = tcpSocketUid(readTable(QString::fromLatin1(path)), peer, peerPort, local, localPort);
        if (uid >= 0)
            return uid;
    }
    return -1;
}

qint64 currentUid()
{
    return static_cast<qint64>(::geteuid());
}

void setProcNetTcpReader(std::function<QByteArray(const QString &path)> reader)
{
    g_reader = std::move(reader);
}

void setSocketDiag(SocketDiag diag)
{
    g_diag = std::move(diag);
}

} // namespace platform
