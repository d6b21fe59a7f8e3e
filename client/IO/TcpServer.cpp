#include "TcpServer.h"

#include "TcpClientSocket.h"

#include "CommonFunc.h"
#include "ListenBacklog.h"
#include "PeerSocket.h"
#include "SteadyClock.h"

#include <QHostAddress>

#include <limits>
#include <memory>

namespace {

// A connect refused for want of descriptors stays queued: accepting waits this long, then goes on.
constexpr int kResumeAcceptingMs = 1000;

} // namespace

TcpServer::TcpServer(QObject *parent)
    : QTcpServer(parent)
    , m_pool(this)   // moves with the server (and leaves its children first, as a member)
{
    setClock({});
    m_idleSweep.setSingleShot(true);
    m_idleSweep.setTimerType(Qt::PreciseTimer);
    connect(&m_idleSweep, &QTimer::timeout, this, &TcpServer::sweepIdle);
    // Out of descriptors the server stops accepting: it tries again a little later, not never.
    m_resumeAccepting.setSingleShot(true);
    m_resumeAccepting.setInterval(kResumeAcceptingMs);
    connect(&m_resumeAccepting, &QTimer::timeout, this, &TcpServer::resumeAccepting);
    connect(this, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError error) {
        CommonFunc::outputLog_Info(QStringLiteral("插件端口暂停接收连接: %1 (%2)").arg(errorString()).arg(int(error)));
        pauseAccepting();
        m_resumeAccepting.start();
    });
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
    if (!listen(QHostAddress::LocalHost, port))
        return false;
    // The framework's queue of 50 fills in a millisecond of connects while this thread is busy.
    if (!platform::setListenBacklog(socketDescriptor(), kListenBacklog))
        CommonFunc::outputLog_Info(QStringLiteral("插件端口无法加深连接队列"));
    // A kernel without socket diagnostics for TCP says "no such socket" for every peer: then the
    // socket tables are read, or every plug-in would be refused.
    m_diagFindsPeers = platform::socketDiagFindsListener(serverAddress(), serverPort());
    if (!m_diagFindsPeers)
        CommonFunc::outputLog_Info(QStringLiteral("插件端口的套接字诊断查不到监听端口，改读套接字表"));
    return true;
}

void TcpServer::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock(&steadyMs);
}

void TcpServer::sweepIdle()
{
    const qint64 at = now();
    m_sweepAt = -1;
    qint64 next = -1;
    // A closed one leaves the list (and is deleted) later, from the event loop.
    const QList<TcpClientSocket *> sockets = m_listSocket;
    for (TcpClientSocket *socket : sockets) {
        if (socket->expireIdle(at))
            continue;
        const qint64 due = socket->idleDeadline();
        if (due >= 0 && (next < 0 || due < next))
            next = due;
    }
    if (next >= 0)
        armIdleSweep(next);
}

void TcpServer::armIdleSweep(qint64 due)
{
    if (m_sweepAt >= 0 && m_sweepAt <= due && m_idleSweep.isActive())
        return;
    m_sweepAt = due;
    m_idleSweep.start(int(qBound<qint64>(0, due - now(), std::numeric_limits<int>::max())));
}

void TcpServer::incomingConnection(qintptr handle)
{
    ++m_accepted;
    auto *socket = new TcpClientSocket(this);
    socket->setIdleWatch(m_clock, m_idleMs);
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
    armIdleSweep(socket->idleDeadline());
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
                                               socket->localPort(), m_diagFindsPeers);
    if (uid >= 0 && uid == platform::currentUid())
        return true;
    CommonFunc::outputLog_Info(QStringLiteral("插件端口拒绝连接: %1:%2, uid %3")
                                   .arg(socket->peerAddress().toString())
                                   .arg(socket->peerPort())
                                   .arg(uid < 0 ? QStringLiteral("unknown") : QString::number(uid)));
    return false;
}
