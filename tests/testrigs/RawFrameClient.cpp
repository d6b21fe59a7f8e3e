#include "RawFrameClient.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QtTest>

bool RawFrameClient::connectTo(quint16 port)
{
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    return m_socket.waitForConnected(5000);
}

QList<QByteArray> RawFrameClient::exchange(const QByteArray &request, int n, int waitMs)
{
    m_frames.clear();
    if (!request.isEmpty()) {
        m_socket.write(request);
        m_socket.flush();
    }
    QElapsedTimer t;
    t.start();
    while (m_frames.size() < n && t.elapsed() < waitMs) {
        QTest::qWait(5);
        if (m_socket.bytesAvailable() > 0)
            m_cutter.feed(m_socket.readAll(), [this](const QByteArray &f) { m_frames.append(f); });
    }
    return m_frames;
}
