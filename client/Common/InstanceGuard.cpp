#include "InstanceGuard.h"

#include "Platform.h"
#include "PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

QString InstanceGuard::defaultName(QString *why)
{
    // No shared name in the temporary folder when no private folder can be had: whoever listens
    // there first would be taken for this user's client.
    const QString folder = platform::socketFolder(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
                                                  socketName().size(), why);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + socketName();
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
    m_problem.clear();
    if (m_name.isEmpty()) {
        m_problem = QStringLiteral("没有本用户私有的套接字文件夹");
        return Outcome::NotListening;
    }
    // In a folder that is this user's alone another user's name can be taken back, and nobody
    // else can come back into it; anywhere else it is left as it is.
    const QString path = QFileInfo(m_name).isAbsolute() ? m_name : QDir::tempPath() + QLatin1Char('/') + m_name;
    const QString folder = QFileInfo(path).path();
    const auto inOwnFolder = [&folder] { return platform::isPrivateFolder(QFile::encodeName(folder).toStdString()); };
    QLocalSocket probe;
    probe.connectToServer(m_name, QIODevice::ReadWrite);
    bool squatted = false;
    if (probe.waitForConnected(probeTimeoutMs)) {
        const qint64 peer = platform::localPeerUid(probe.socketDescriptor());
        probe.close();
        if (peer == qint64(::geteuid()))
            return Outcome::AnotherAnswered;
        // Another user's process listens under this user's name: it is not this user's client.
        m_problem = QStringLiteral("%1 由其他用户（uid %2）监听").arg(m_name).arg(peer);
        if (!inOwnFolder())
            return Outcome::NotListening;
        squatted = true;
    }
    const QLocalSocket::LocalSocketError probeError = probe.error();
    const QString probeProblem = probe.errorString();
    probe.abort();
    struct stat st;
    const bool standing = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
    // A plain user may not even connect to another user's listener: its socket is not this
    // user's to write. Taken back, like one that answered, only from this user's own folder.
    if (probeError == QLocalSocket::SocketAccessError && standing && st.st_uid != ::geteuid()) {
        m_problem = QStringLiteral("%1 属于其他用户（uid %2）").arg(m_name).arg(st.st_uid);
        if (!inOwnFolder())
            return Outcome::NotListening;
        squatted = true;
    }

    if (squatted || mayRemoveStaleName(probeError)) {
        QLocalServer::removeServer(m_name);
    } else if (standing) {
        // Listening renames a new socket into the name's place: a name the probe did not clear
        // (a busy client's) stays its owner's.
        m_problem = m_name + QStringLiteral("：") + probeProblem;
        return Outcome::NotListening;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceGuard::slotConnectionEstablished);
    if (m_server->listen(m_name))
        return Outcome::Listening;
    m_problem = m_name + QStringLiteral("：") + m_server->errorString();
    return Outcome::NotListening;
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
