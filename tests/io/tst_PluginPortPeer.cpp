// The plug-in port takes a job only from a peer socket of the same user: the kernel's socket
// diagnostics asked for the one peer socket, the socket tables read as text where they cannot be
// asked (fixed lines below), and the server over replaced answers of both.

#include "PeerSocket.h"
#include "TcpServer.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

#include <memory>
#include <vector>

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

constexpr int kNone = -100;
constexpr int kUnasked = -200;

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
    void cleanup()
    {
        platform::setProcNetTcpReader({});
        platform::setSocketDiag({});
    }

    void tableLines_data();
    void tableLines();
    void realTableFindsOwnSocket();
    void socketDiagFindsOneSocket();
    void connectionsReadNoTable();
    void serverTakesOnlyThisUser_data();
    void serverTakesOnlyThisUser();
    void socketDiagFindsTheListener();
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

// The diagnostics name the one socket asked for: the peer's end of a connection, not our end of
// it, and nothing for ends that are not connected to each other.
void tst_PluginPortPeer::socketDiagFindsOneSocket()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QVERIFY(client.waitForConnected(5000));
    QVERIFY(server.waitForNewConnection(5000));
    const QHostAddress lo(QHostAddress::LocalHost);
    QCOMPARE(platform::socketDiagUid(lo, client.localPort(), lo, server.serverPort()), platform::currentUid());
    // Ends that are not one connection: the client's port towards another port.
    QCOMPARE(platform::socketDiagUid(lo, client.localPort(), lo, quint16(server.serverPort() + 1)), qint64(-1));
    QTcpServer other;
    QVERIFY(other.listen(QHostAddress::LocalHost, 0));
    // A listener's port is no peer of ours.
    QCOMPARE(platform::socketDiagUid(lo, other.serverPort(), lo, server.serverPort()), qint64(-1));
    // IPv6 loopback is asked in its own family.
    QTcpServer server6;
    if (server6.listen(QHostAddress::LocalHostIPv6, 0)) {
        QTcpSocket client6;
        client6.connectToHost(QHostAddress::LocalHostIPv6, server6.serverPort());
        QVERIFY(client6.waitForConnected(5000));
        QCOMPARE(platform::socketDiagUid(QHostAddress(QHostAddress::LocalHostIPv6), client6.localPort(),
                                         QHostAddress(QHostAddress::LocalHostIPv6), server6.serverPort()),
                 platform::currentUid());
    }
}

// Each connection costs one lookup of its own peer, not a read of every socket of the machine:
// with the diagnostics there, the tables are never read however many connect.
void tst_PluginPortPeer::connectionsReadNoTable()
{
    int tableReads = 0;
    platform::setProcNetTcpReader([&](const QString &path) {
        ++tableReads;
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    });
    TcpServer server;
    QVERIFY(server.listenLocal(0));
    QSignalSpy jobs(&server, &TcpServer::signalRecvData);
    constexpr int kPlugins = 20;
    std::vector<std::unique_ptr<QTcpSocket>> plugins;
    for (int i = 0; i < kPlugins; ++i) {
        plugins.push_back(std::make_unique<QTcpSocket>());
        plugins.back()->connectToHost(QHostAddress::LocalHost, server.serverPort());
        QVERIFY(plugins.back()->waitForConnected(5000));
        plugins.back()->write(frameOf(R"({"orderName":"a"})"));
    }
    QTRY_COMPARE_WITH_TIMEOUT(jobs.size(), kPlugins, 20000);
    QCOMPARE(tableReads, 0);
}

void tst_PluginPortPeer::serverTakesOnlyThisUser_data()
{
    // What the diagnostics answer for the plug-in's socket, and what the tables hold for it (both
    // as a delta to this user's uid; kNone: no such socket, kUnasked: the diagnostics can't be
    // asked), and whether the diagnostics find the server's own listener when it starts: a kernel
    // without diagnostics for TCP answers "no such socket" for every socket, that one too.
    QTest::addColumn<int>("diag");
    QTest::addColumn<bool>("listener");
    QTest::addColumn<int>("table");
    QTest::addColumn<bool>("taken");
    QTest::newRow("same user") << 0 << true << kNone << true;
    QTest::newRow("another user") << 1 << true << 0 << false;
    // The diagnostics work and name no such socket: the tables are not asked to say otherwise.
    QTest::newRow("peer not found") << kNone << true << 0 << false;
    QTest::newRow("no diagnostics: same user in the table") << kUnasked << false << 0 << true;
    QTest::newRow("no diagnostics: another user in the table") << kUnasked << false << 1 << false;
    QTest::newRow("no diagnostics: not in the table") << kUnasked << false << kNone << false;
    QTest::newRow("no handler: same user in the table") << kNone << false << 0 << true;
    QTest::newRow("no handler: another user in the table") << kNone << false << 1 << false;
    QTest::newRow("no handler: not in the table") << kNone << false << kNone << false;
}

void tst_PluginPortPeer::serverTakesOnlyThisUser()
{
    QFETCH(int, diag);
    QFETCH(bool, listener);
    QFETCH(int, table);
    QFETCH(bool, taken);
    TcpServer server;
    QTcpSocket plugin;
    plugin.bind(QHostAddress(QHostAddress::LocalHost), 0);
    const quint16 pluginPort = plugin.localPort();
    int listenerAsked = 0;
    // In place before the server listens: it asks for its own listener then.
    platform::setSocketDiag([=, &server, &listenerAsked](const QHostAddress &peer, quint16 peerPort, const QHostAddress &local,
                                                         quint16 localPort) {
        if (diag == kUnasked)
            return qint64(-2);
        if (peer.isLoopback() && peerPort == server.serverPort() && local == QHostAddress(QHostAddress::AnyIPv4)
            && localPort == 0) {
            ++listenerAsked;
            return listener ? platform::currentUid() : qint64(-1);
        }
        const bool plugin = peer.isLoopback() && peerPort == pluginPort && localPort == server.serverPort();
        return plugin && diag != kNone ? platform::currentUid() + diag : qint64(-1);
    });
    int tableReads = 0;
    platform::setProcNetTcpReader([=, &server, &tableReads](const QString &path) -> QByteArray {
        ++tableReads;
        if (path != QLatin1String("/proc/net/tcp") || table == kNone)
            return kHeader;
        return kHeader
               + line(0, v4(0x7F000001, pluginPort), v4(0x7F000001, server.serverPort()),
                      static_cast<int>(platform::currentUid() + table));
    });
    QVERIFY(server.listenLocal(0));
    QCOMPARE(listenerAsked, diag == kUnasked ? 0 : 1);
    QSignalSpy jobs(&server, &TcpServer::signalRecvData);
    plugin.connectToHost(QHostAddress::LocalHost, server.serverPort());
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
    // The listener is asked once, at listen; the tables only where the diagnostics can't tell.
    QCOMPARE(listenerAsked, diag == kUnasked ? 0 : 1);
    QCOMPARE(tableReads > 0, diag == kUnasked || !listener);
}

// The kernel's diagnostics find the server's own listener (on a kernel with tcp_diag).
void tst_PluginPortPeer::socketDiagFindsTheListener()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const QHostAddress lo(QHostAddress::LocalHost);
    if (platform::socketDiagUid(lo, server.serverPort(), QHostAddress(QHostAddress::AnyIPv4), 0) == -2)
        QSKIP("this kernel's socket diagnostics cannot be asked");
    QVERIFY(platform::socketDiagFindsListener(lo, server.serverPort()));
    // A connected socket's end is no listener.
    QTcpSocket client;
    client.connectToHost(lo, server.serverPort());
    QVERIFY(client.waitForConnected(5000));
    QVERIFY(!platform::socketDiagFindsListener(lo, client.localPort()));
}

QTEST_MAIN(tst_PluginPortPeer)
#include "tst_PluginPortPeer.moc"
