/*
 * Connects a local socket to the client's name and reports one result, whichever of connection,
 * error or time limit comes first.
 */
#include "ClientWaker.h"

#include "InstanceGuard.h"

#include <QLocalSocket>
#include <QTimer>

#include <memory>

LocalSocketWaker::LocalSocketWaker(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name.isEmpty() ? InstanceGuard::defaultName() : name)
{
}

void LocalSocketWaker::wake(int timeoutMs, std::function<void(bool connected)> done)
{
    auto *socket = new QLocalSocket(this);
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    auto answered = std::make_shared<bool>(false);
    // The shared flag stops a second report, and the socket's signals are cut before abort() so
    // that closing it cannot start one. deleteLater() is needed because this runs inside a signal
    // of the socket or of its child timer.
    auto answer = [socket, done, answered](bool connected) {
        if (*answered)
            return;
        *answered = true;
        socket->disconnect();
        if (connected)
            socket->disconnectFromServer();
        socket->abort();
        socket->deleteLater();
        done(connected);
    };
    connect(socket, &QLocalSocket::connected, socket, [answer] { answer(true); });
    connect(socket, &QLocalSocket::errorOccurred, socket, [answer](QLocalSocket::LocalSocketError) { answer(false); });
    connect(timer, &QTimer::timeout, socket, [answer] { answer(false); });
    timer->start(timeoutMs);
    // Started last, since connecting may succeed or fail before the call returns.
    socket->connectToServer(m_name, QIODevice::ReadWrite);
}
