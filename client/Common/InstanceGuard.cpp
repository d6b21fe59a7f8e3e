#include "InstanceGuard.h"

#include "Platform.h"

#include <QLocalServer>
#include <QStandardPaths>

QString InstanceGuard::defaultName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!folder.isEmpty())
        folder = platform::socketFolder(folder, socketName().size());
    if (folder.isEmpty())
        return socketName();
    return folder + QLatin1Char('/') + socketName();
}

InstanceGuard::InstanceGuard(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
}

InstanceGuard::~InstanceGuard()
{
    if (m_server)
        m_server->close();
}

bool InstanceGuard::mayRemoveStaleName(QLocalSocket::LocalSocketError probeError)
{
    return probeError == QLocalSocket::ServerNotFoundError
        || probeError == QLocalSocket::ConnectionRefusedError;
}

InstanceGuard::Outcome InstanceGuard::start(int probeTimeoutMs)
{
    QLocalSocket probe;
    probe.connectToServer(m_name, QIODevice::ReadWrite);
    if (probe.waitForConnected(probeTimeoutMs)) {
        probe.close();
        return Outcome::AnotherAnswered;
    }
    const QLocalSocket::LocalSocketError probeError = probe.error();
    probe.abort();

    if (mayRemoveStaleName(probeError))
        QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceGuard::slotConnectionEstablished);
    return m_server->listen(m_name) ? Outcome::Listening : Outcome::NotListening;
}

bool InstanceGuard::isListening() const
{
    return m_server && m_server->isListening();
}

void InstanceGuard::slotConnectionEstablished()
{
    // Take every waiting connection so the server's queue never fills.
    while (m_server->hasPendingConnections()) {
        QLocalSocket *socket = m_server->nextPendingConnection();
        socket->close();
        socket->deleteLater();
        emit showUp();
    }
}
