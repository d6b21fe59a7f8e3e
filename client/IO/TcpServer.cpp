#include "TcpServer.h"

#include "TcpClientSocket.h"

#include "CommonFunc.h"
#include "PeerSocket.h"

#include <QHostAddress>

TcpServer::TcpServer(QObject *parent)
    : QTcpServer(parent)
    , m_pool(this)   // moves with the server (and leaves its children first, as a member)
{
}

TcpServer::~TcpServer()
{
    // The sockets go with this object's children, after its own members: no booking back then.
    for (TcpClientSocket *socket : findChildren<TcpClientSocket *>()) {
        socket->setBudget({}, {});
        socket->setBufferPool(nullptr);
    }
}

bool TcpServer::listenLocal(quint16 port)
{
    return listen(QHostAddress::LocalHost, port);
}

void TcpServer::incomingConnection(qintptr handle)
{
    auto *socket = new TcpClientSocket(this);
    socket->setIdleTimeout(m_idleMs);
    socket->setProgressPeriod(m_progressMs);
    socket->setBufferPool(&m_pool);
    socket->setBudget(
        [this](qint64 bytes) {
            if (m_booked + bytes > m_cap)
                return false;
            m_booked += bytes;
            return true;
        },
        [this](qint64 bytes) { m_booked -= bytes; });
    qRegisterMetaType<QByteArray>("QByteArray");
    connect(socket, &TcpClientSocket::signalRecvData, this, &TcpServer::slotRecvData);
    connect(socket, &TcpClientSocket::signalRejected, this, &TcpServer::signalJobRefused);
    // Finished sockets go: by pointer, since a closed socket's descriptor is -1 for all of them.
    connect(socket, &TcpClientSocket::signalDisconnected, this, [this, socket](int) {
        m_listSocket.removeOne(socket);
        socket->deleteLater();
    });
    if (!socket->setSocketDescriptor(handle, QAbstractSocket::ConnectedState, QIODevice::ReadWrite)) {
        socket->deleteLater();
        return;
    }
    if (!socket->peerAddress().isLoopback() || !peerIsThisUser(socket)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    m_listSocket.append(socket);
}

qint64 TcpServer::heldBytes() const
{
    qint64 held = m_pool.keptBytes();
    for (const TcpClientSocket *socket : m_listSocket)
        held += socket->heldBytes();
    return held;
}

void TcpServer::slotRecvData(QByteArray data)
{
    const auto *socket = qobject_cast<const TcpClientSocket *>(sender());
    if (socket) {
        m_delivering = data;
        m_deliveringCheck = socket->checkValue();
        m_deliveringCommit = socket->commitText();
    }
    emit signalRecvData(data);
    m_delivering = QByteArray();
    m_deliveringCommit = QByteArray();
}

bool TcpServer::checkValueOf(const QByteArray &job, int *check, QByteArray *commitText) const
{
    if (m_delivering.isNull() || !job.isSharedWith(m_delivering))
        return false;
    *check = m_deliveringCheck;
    if (commitText)
        *commitText = m_deliveringCommit;
    return true;
}

void TcpServer::slotDisconnected(int descriptor)
{
    for (TcpClientSocket *s : m_listSocket) {
        if (s->socketDescriptor() == descriptor) {
            m_listSocket.removeOne(s);
            s->deleteLater();
            return;
        }
    }
}

// Any local program may connect to the port; only this user's own programs (the plug-in inside
// this user's 3ds Max) may hand over jobs that are paid for from this user's account.
bool TcpServer::peerIsThisUser(const QTcpSocket *socket) const
{
    const qint64 uid = platform::peerSocketUid(socket->peerAddress(), socket->peerPort(), socket->localAddress(),
                                               socket->localPort());
    if (uid >= 0 && uid == platform::currentUid())
        return true;
    CommonFunc::outputLog_Info(QStringLiteral("插件端口拒绝连接: %1:%2, uid %3")
                                   .arg(socket->peerAddress().toString())
                                   .arg(socket->peerPort())
                                   .arg(uid < 0 ? QStringLiteral("unknown") : QString::number(uid)));
    return false;
}
