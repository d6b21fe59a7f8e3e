/*
 * Bytes from the socket pass through the frame cutter, and each frame it yields goes to m_frames
 * or, once a handler is set, to that handler. Reading is started both by readyRead and by the
 * polling loop in waitForFrames. A connection has to stand before anything is sent.
 */
#include "RawFrameClient.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QtTest>

RawFrameClient::RawFrameClient()
{
    QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, [this] { readFrames(); });
}

bool RawFrameClient::connectTo(quint16 port)
{
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    return m_socket.waitForConnected(5000);
}

void RawFrameClient::send(const QByteArray &bytes)
{
    m_socket.write(bytes);
    m_socket.flush();
}

QList<QByteArray> RawFrameClient::exchange(const QByteArray &request, int n, int waitMs)
{
    m_frames.clear();
    if (!request.isEmpty())
        send(request);
    return waitForFrames(n, waitMs);
}

QList<QByteArray> RawFrameClient::waitForFrames(int n, int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    while (m_frames.size() < n && !deadline.hasExpired()) {
        QTest::qWait(5);
        readFrames();
    }
    return m_frames;
}

void RawFrameClient::routeFrames(std::function<void(const QByteArray &)> handler)
{
    m_handler = std::move(handler);
}

void RawFrameClient::readFrames()
{
    // With two callers, one often finds that the other has already emptied the socket.
    if (m_socket.bytesAvailable() <= 0)
        return;
    m_cutter.feed(m_socket.readAll(), [this](const QByteArray &frame) {
        if (m_handler)
            m_handler(frame);
        else
            m_frames.append(frame);
    });
}
