// The plug-in port takes a job only from a peer socket of the same user: the kernel's socket
// tables read as text (fixed lines below), and the server over a replaced table reader.

#include "PeerSocket.h"
#include "TcpServer.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

namespace {

// The kernel's form of an endpoint: the address word in host (little-endian) order, the port big.
QByteArray v4(quint32 ip, quint16 port)
{
    const quint32 word = ((ip & 0xFF) << 24) | ((ip & 0xFF00) << 8) | ((ip >> 8) & 0xFF00) | (ip >> 24);
    return QByteArray::number(word, 16).toUpper().rightJustified(8, '0') + ':'
           + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
}

QByteArray line(int sl, const QByteArray &local, const QByteArray &remote, int uid)
{
    return QByteArray::number(sl).rightJustified(4, ' ') + ": " + local + ' ' + remote
           + " 01 00000000:00000000 00:00000000 00000000  " + QByteArray::number(uid)
           + "        0 123456 1 0000000000000000 20 4 30 10 -1\n";
}

const QByteArray kHeader = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";

QByteArray frameOf(const QByteArray &json)
{
    QByteArray frame(4, '\0');
    const quint32 n = static_cast<quint32>(json.size());
    for (int i = 0; i < 4; ++i)
        frame[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return frame + json;
}

} // namespace

class tst_PluginPortPeer : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { platform::setProcNetTcpReader({}); }

    void tableLines_data();
    void tableLines();
    void realTableFindsOwnSocket();
    void serverTakesOnlyThisUser_data();
    void serverTakesOnlyThisUser();
};

void tst_PluginPortPeer::tableLines_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<qint64>("uid");
    const quint32 lo = 0x7F000001;
    const QByteArray listen = line(0, v4(lo, 46157), v4(0, 0), 1000);
    const QByteArray accepted = line(1, v4(lo, 46157), v4(lo, 50000), 1000);
    QTest::newRow("peer of another user") << kHeader + listen + accepted + line(2, v4(lo, 50000), v4(lo, 46157), 1001) << qint64(1001);
    QTest::newRow("peer of this user") << kHeader + accepted + line(2, v4(lo, 50000), v4(lo, 46157), 1000) << qint64(1000);
    QTest::newRow("only our own end") << kHeader + listen + accepted << qint64(-1);
    QTest::newRow("other port") << kHeader + line(2, v4(lo, 50001), v4(lo, 46157), 0) << qint64(-1);
    QTest::newRow("truncated line") << kHeader + QByteArray("   2: 0100007F:C350 0100007F:B44D 01\n") << qint64(-1);
    QTest::newRow("empty") << QByteArray() << qint64(-1);
    // tcp6: ::ffff:127.0.0.1 as four host-order words.
    QTest::newRow("v6 mapped") << kHeader
                                      + QByteArray("   0: 0000000000000000FFFF00000100007F:C350 0000000000000000FFFF00000100007F:B44D 01 "
                                                   "00000000:00000000 00:00000000 00000000   77        0 1 1\n")
                               << qint64(77);
}

void tst_PluginPortPeer::tableLines()
{
    QFETCH(QByteArray, table);
    QFETCH(qint64, uid);
    const QHostAddress lo(QHostAddress::LocalHost);
    QCOMPARE(platform::tcpSocketUid(table, lo, 50000, lo, 46157), uid);
}

void tst_PluginPortPeer::realTableFindsOwnSocket()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QVERIFY(client.waitForConnected(5000));
    QCOMPARE(platform::peerSocketUid(client.localAddress(), client.localPort(), QHostAddress(QHostAddress::LocalHost),
                                     server.serverPort()),
             platform::currentUid());
}

void tst_PluginPortPeer::serverTakesOnlyThisUser_data()
{
    QTest::addColumn<int>("uidDelta");  // added to this user's uid in the replaced table; -1: no line
    QTest::addColumn<bool>("taken");
    QTest::newRow("same user") << 0 << true;
    QTest::newRow("another user") << 1 << false;
    QTest::newRow("peer not found") << -1 << false;
}

void tst_PluginPortPeer::serverTakesOnlyThisUser()
{
    QFETCH(int, uidDelta);
    QFETCH(bool, taken);
    TcpServer server;
    QVERIFY(server.listenLocal(0));
    QTcpSocket plugin;
    plugin.bind(QHostAddress(QHostAddress::LocalHost), 0);
    const quint16 pluginPort = plugin.localPort();
    const quint16 serverPort = server.serverPort();
    platform::setProcNetTcpReader([=](const QString &path) -> QByteArray {
        if (path != QLatin1String("/proc/net/tcp") || uidDelta < 0)
            return kHeader;
        return kHeader
               + line(0, v4(0x7F000001, pluginPort), v4(0x7F000001, serverPort),
                      static_cast<int>(platform::currentUid() + uidDelta));
    });
    QSignalSpy jobs(&server, &TcpServer::signalRecvData);
    plugin.connectToHost(QHostAddress::LocalHost, serverPort);
    QVERIFY(plugin.waitForConnected(5000));
    plugin.write(frameOf(R"({"orderName":"a"})"));
    plugin.flush();
    if (taken) {
        QVERIFY(jobs.wait(5000));
        QCOMPARE(jobs.first().first().toByteArray(), QByteArray(R"({"orderName":"a"})"));
    } else {
        QTRY_COMPARE(plugin.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(jobs.count(), 0);
        QCOMPARE(server.socketCount(), 0);
    }
}

QTEST_MAIN(tst_PluginPortPeer)
#include "tst_PluginPortPeer.moc"
