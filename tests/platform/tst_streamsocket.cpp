// The links' own socket against a Qt server on loopback: connecting, bytes both ways, the ends of
// a connection (refused, peer closed, peer reset) and a close that reports nothing.

#include "StreamSocket.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using platform::StreamSocket;

// Drives one StreamSocket against a QTcpServer on loopback, with both ends living in the same
// thread. connectPair makes the connection for most slots; the spies and lambdas then record what
// the socket reports while the event loop runs. Nothing moves between the ends through signals
// unless a wait or a QTRY macro turns that loop. The slots pin down the socket's contract: a
// positive count for bytes moved, 0 from send when the system has no room, -1 once there is no
// connection, and one report for each loss that the peer caused.
class tst_StreamSocket : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy stores arguments as QVariant, so the enum must be registered before a spy watches
    // errorOccurred; QtTest runs this slot first.
    void initTestCase() { qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError"); }
    void refusedIsAnError();
    void bytesBothWays_data();
    void bytesBothWays();
    void peerEnds_data();
    void peerEnds();
    void closeReportsNothing();
    void lossOfAnOldConnectionIsNotReportedForTheNext();

private:
    // A connected pair: ours and the server's end.
    bool connectPair(QTcpServer &server, StreamSocket &socket, QTcpSocket *&peer, const QHostAddress &host = QHostAddress::LocalHost)
    {
        // Port 0 lets the system choose a free port, which serverPort() then tells.
        if (!server.listen(host, 0))
            return false;
        // The spy must exist before connectToHost, or an early signal would go uncounted.
        QSignalSpy connected(&socket, &StreamSocket::connected);
        socket.connectToHost(host, server.serverPort());
        // The wait may already have let the server accept the connection, so the pending queue is
        // asked before waiting for a new one.
        if (!connected.wait(5000) || !(server.hasPendingConnections() || server.waitForNewConnection(5000)))
            return false;
        // The server owns this socket as its child: callers don't delete it, and it must not be
        // used after the server is gone.
        peer = server.nextPendingConnection();
        return peer && socket.state() == StreamSocket::Connected;
    }
};

void tst_StreamSocket::refusedIsAnError()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    // Read before close(), since a server that isn't listening reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();   // nobody listens there now
    StreamSocket socket;
    QSignalSpy errors(&socket, &StreamSocket::errorOccurred);
    QSignalSpy connected(&socket, &StreamSocket::connected);
    QSignalSpy gone(&socket, &StreamSocket::disconnected);
    socket.connectToHost(QHostAddress::LocalHost, port);
    QCOMPARE(socket.state(), StreamSocket::Connecting);
    // The wait counts only signals that arrive while it runs, so the refusal has to come from the
    // event loop and not from inside connectToHost.
    QVERIFY(errors.wait(5000));
    QCOMPARE(errors.first().first().value<QAbstractSocket::SocketError>(), QAbstractSocket::ConnectionRefusedError);
    QCOMPARE(socket.state(), StreamSocket::Unconnected);
    QCOMPARE(connected.count(), 0);
    QCOMPARE(gone.count(), 0);   // it never was connected
    char byte;
    QCOMPARE(socket.read(&byte, 1), qint64(-1));
    QCOMPARE(socket.send("x", 1), qint64(-1));
}

void tst_StreamSocket::bytesBothWays_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("bytes");
    QTest::newRow("IPv4, a few bytes") << QStringLiteral("127.0.0.1") << 17;
    QTest::newRow("IPv4, more than the system's buffers") << QStringLiteral("127.0.0.1") << 24 * 1024 * 1024 + 3;
    QTest::newRow("IPv6") << QStringLiteral("::1") << 100000;
}

void tst_StreamSocket::bytesBothWays()
{
    QFETCH(QString, host);
    QFETCH(int, bytes);
    QByteArray data(bytes, Qt::Uninitialized);
    // The first term repeats every 256 bytes; the shift changes the pattern every 2048, so
    // displaced blocks show up. Byte 0 is 0, and byte 2048 is 1.
    for (int i = 0; i < bytes; ++i)
        data[i] = char(i * 31 + (i >> 11));
    QTcpServer server;
    StreamSocket socket;
    QTcpSocket *peer = nullptr;
    // This listen only probes for IPv6; the other rows skip it through the short-circuit.
    if (host == QLatin1String("::1") && !server.listen(QHostAddress(host), 0))
        QSKIP("this machine has no IPv6 loopback");
    // connectPair calls listen itself, which fails on a server that is already listening.
    server.close();
    QVERIFY(connectPair(server, socket, peer, QHostAddress(host)));

    // Ours to the peer: what the system does not take at once goes when it has room.
    qint64 sent = 0;
    QByteArray got;
    connect(peer, &QTcpSocket::readyRead, this, [&] { got += peer->readAll(); });
    // Sends until the system takes nothing more or all is gone, and keeps the write watch on only
    // while bytes remain. readyWrite then calls it again to go on from sent.
    auto sendMore = [&] {
        for (;;) {
            const qint64 n = socket.send(data.constData() + sent, data.size() - sent);
            QVERIFY(n >= 0);
            sent += n;
            if (n == 0 || sent == data.size())
                break;
        }
        socket.setWriteWatch(sent < data.size());
    };
    connect(&socket, &StreamSocket::readyWrite, this, sendMore);
    // The first round is started by hand, because the write watch is switched on only inside
    // sendMore.
    sendMore();
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), data.size(), 20000);
    QVERIFY(got == data);

    // The peer's to ours, read as it comes.
    QByteArray back;
    connect(&socket, &StreamSocket::readyRead, this, [&] {
        char buffer[65536];
        qint64 n;
        while ((n = socket.read(buffer, sizeof buffer)) > 0)
            back.append(buffer, int(n));
    });
    peer->write(data);
    QTRY_COMPARE_WITH_TIMEOUT(back.size(), data.size(), 20000);
    QVERIFY(back == data);
}

void tst_StreamSocket::peerEnds_data()
{
    QTest::addColumn<bool>("reset");   // the peer drops with our bytes unread: the system resets
    QTest::newRow("peer closes") << false;
    QTest::newRow("peer resets") << true;
}

void tst_StreamSocket::peerEnds()
{
    QFETCH(bool, reset);
    QTcpServer server;
    StreamSocket socket;
    QTcpSocket *peer = nullptr;
    QVERIFY(connectPair(server, socket, peer));
    QSignalSpy errors(&socket, &StreamSocket::errorOccurred);
    QSignalSpy gone(&socket, &StreamSocket::disconnected);
    QByteArray received;
    bool ended = false;
    connect(&socket, &StreamSocket::readyRead, this, [&] {
        char buffer[4096];
        qint64 n;
        while ((n = socket.read(buffer, sizeof buffer)) > 0)
            received.append(buffer, int(n));
        // A negative read marks the end of the connection; 0 only means that nothing is there now.
        ended = ended || n < 0;
    });
    if (reset) {
        // Still in the peer's system buffer (its event loop has not run): closing it resets.
        QCOMPARE(socket.send("unread", 6), qint64(6));
        peer->abort();
    } else {
        peer->write("last words");
        // Hands the text to the system before the close begins, so the end arrives behind it.
        QVERIFY(peer->waitForBytesWritten(5000));
        peer->disconnectFromHost();
    }
    QVERIFY(gone.wait(5000));
    QVERIFY(ended);
    if (!reset)
        QCOMPARE(received, QByteArray("last words"));   // what came before the end is read first
    // A close and a reset by the peer look the same to the user of the socket: one
    // RemoteHostClosedError and one disconnected.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().value<QAbstractSocket::SocketError>(), QAbstractSocket::RemoteHostClosedError);
    QCOMPARE(gone.count(), 1);
    QCOMPARE(socket.state(), StreamSocket::Unconnected);
    QCOMPARE(socket.descriptor(), qintptr(-1));
    QCOMPARE(socket.send("x", 1), qint64(-1));
}

void tst_StreamSocket::closeReportsNothing()
{
    QTcpServer server;
    StreamSocket socket;
    QTcpSocket *peer = nullptr;
    QVERIFY(connectPair(server, socket, peer));
    QSignalSpy errors(&socket, &StreamSocket::errorOccurred);
    QSignalSpy gone(&socket, &StreamSocket::disconnected);
    socket.close();
    QCOMPARE(socket.state(), StreamSocket::Unconnected);
    QTRY_COMPARE_WITH_TIMEOUT(peer->state(), QAbstractSocket::UnconnectedState, 20000);   // the peer sees the end
    // Gives a late report time to arrive; counting at once could pass before the event loop had
    // delivered it.
    QTest::qWait(50);
    QCOMPARE(errors.count(), 0);
    QCOMPARE(gone.count(), 0);
}

void tst_StreamSocket::lossOfAnOldConnectionIsNotReportedForTheNext()
{
    QTcpServer server;
    StreamSocket socket;
    QTcpSocket *peer = nullptr;
    QVERIFY(connectPair(server, socket, peer));
    peer->abort();
    // The lambda is called anew at each try, until a read has noticed the loss.
    QTRY_VERIFY_WITH_TIMEOUT([&] { char b; return socket.read(&b, 1) < 0; }(), 20000);
    // Connected again before the old loss was reported from the event loop.
    QSignalSpy errors(&socket, &StreamSocket::errorOccurred);
    QSignalSpy gone(&socket, &StreamSocket::disconnected);
    QSignalSpy connected(&socket, &StreamSocket::connected);
    // The server still listens, so the same port serves again. There is no close() in between:
    // connecting itself has to drop the pending report of the old loss.
    socket.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QVERIFY(connected.wait(5000));
    QTest::qWait(20);
    QCOMPARE(errors.count(), 0);
    QCOMPARE(gone.count(), 0);
    QCOMPARE(socket.state(), StreamSocket::Connected);
}

QTEST_GUILESS_MAIN(tst_StreamSocket)
#include "tst_streamsocket.moc"
