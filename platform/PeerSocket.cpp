#include "PeerSocket.h"

#include <QFile>
#include <QList>

#include <unistd.h>

namespace {

std::function<QByteArray(const QString &)> g_reader;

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

qint64 peerSocketUid(const QHostAddress &peer, quint16 peerPort, const QHostAddress &local, quint16 localPort)
{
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

} // namespace platform
