/*
 * Connects a client socket to a farm server in the same process and, for each packet written,
 * polls until that server has recorded another frame.
 */
#include "ProcessFixture.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTest>

WireCheck::WireCheck()
{
    if (!server.listen(0))
        return;
    socket.connectToHost(QHostAddress::LocalHost, server.serverPort());
    socket.waitForConnected(5000);
}

bool WireCheck::isReady() const
{
    return server.isListening() && socket.state() == QAbstractSocket::ConnectedState;
}

bool WireCheck::deliver(const QByteArray &packet, ReceivedFrame *frame)
{
    // Taken before the write, so that only a frame recorded after it ends the wait.
    const int before = server.frameCount();
    socket.write(packet);
    socket.flush();
    QDeadlineTimer deadline(20000);
    while (server.frameCount() == before && !deadline.hasExpired())
        QTest::qWait(5);
    if (server.frameCount() == before)
        return false;
    *frame = server.frames().last();
    return true;
}
