#include "TcpClientSocket.h"
#include "TcpServer.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtEndian>
#include <QtTest>

namespace {

QByteArray lengthWord(qint32 n)
{
    QByteArray w(4, Qt::Uninitialized);
    qToLittleEndian<qint32>(n, w.data());
    return w;
}

} // namespace

class tst_TcpServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void jobDelivery_data();
    void jobDelivery();
    void rejected_data();
    void rejected();
    void twoPluginsAtOnce();
    void loopbackOnly();

private:
    TcpServer *m_server = nullptr;
};

void tst_TcpServer::init()
{
    m_server = new TcpServer();
    QVERIFY(m_server->listenLocal(0));
}

void tst_TcpServer::cleanup()
{
    delete m_server;
    m_server = nullptr;
}

void tst_TcpServer::jobDelivery_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QList<int>>("pieces");   // sizes of the writes; the rest in a last one
    QTest::addColumn<QByteArray>("trailing");
    const QByteArray job = QStringLiteral(R"({"orderName":"场景01","frames":"1-100"})").toUtf8();
    QTest::newRow("one piece") << job << QList<int>{} << QByteArray();
    QTest::newRow("body in three pieces") << job << QList<int>{4 + 5, 10} << QByteArray();
    QTest::newRow("length word split") << job << QList<int>{2} << QByteArray();
    QTest::newRow("more than announced") << job << QList<int>{} << QByteArray("extra bytes");
}

void tst_TcpServer::jobDelivery()
{
    QFETCH(QByteArray, json);
    QFETCH(QList<int>, pieces);
    QFETCH(QByteArray, trailing);
    QSignalSpy jobs(m_server, &TcpServer::signalRecvData);

    QTcpSocket plugin;
    plugin.connectToHost(QHostAddress::LocalHost, m_server->serverPort());
    QVERIFY(plugin.waitForConnected(5000));
    const QByteArray frame = lengthWord(json.size()) + json + trailing;
    int pos = 0;
    for (int n : pieces) {
        plugin.write(frame.mid(pos, n));
        QVERIFY(plugin.waitForBytesWritten(5000));
        QTest::qWait(20);   // separate reads on the server side
        QCOMPARE(jobs.size(), 0);
        pos += n;
    }
    plugin.write(frame.mid(pos));
    QVERIFY(jobs.wait(5000));
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs.first().first().toByteArray(), json);
    // One job per connection: the server closes it and forgets the socket.
    QTRY_COMPARE(plugin.state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE(m_server->socketCount(), 0);
    QCOMPARE(jobs.size(), 1);
}

void tst_TcpServer::rejected_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("length beyond the cap") << lengthWord(TcpClientSocket::kMaxJobLength + 1) + QByteArray("{}");
    QTest::newRow("negative length") << lengthWord(-1);
    QTest::newRow("not JSON") << lengthWord(9) + QByteArray("not json!");
    QTest::newRow("JSON array") << lengthWord(7) + QByteArray("[1,2,3]");
    QTest::newRow("empty body") << lengthWord(0);
}

void tst_TcpServer::rejected()
{
    QFETCH(QByteArray, frame);
    QSignalSpy jobs(m_server, &TcpServer::signalRecvData);
    QTcpSocket plugin;
    plugin.connectToHost(QHostAddress::LocalHost, m_server->serverPort());
    QVERIFY(plugin.waitForConnected(5000));
    plugin.write(frame);
    // The server hangs up without a job.
    QTRY_COMPARE_WITH_TIMEOUT(plugin.state(), QAbstractSocket::UnconnectedState, 5000);
    QTRY_COMPARE(m_server->socketCount(), 0);
    QCOMPARE(jobs.size(), 0);
}

void tst_TcpServer::twoPluginsAtOnce()
{
    QSignalSpy jobs(m_server, &TcpServer::signalRecvData);
    QTcpSocket a, b;
    a.connectToHost(QHostAddress::LocalHost, m_server->serverPort());
    b.connectToHost(QHostAddress::LocalHost, m_server->serverPort());
    QVERIFY(a.waitForConnected(5000));
    QVERIFY(b.waitForConnected(5000));
    QTRY_COMPARE(m_server->socketCount(), 2);
    const QByteArray ja("{\"id\":1}"), jb("{\"id\":2}");
    a.write(lengthWord(ja.size()) + ja.left(3));
    b.write(lengthWord(jb.size()) + jb);
    QVERIFY(jobs.wait(5000));
    a.write(ja.mid(3));
    QTRY_COMPARE(jobs.size(), 2);
    QCOMPARE(jobs.at(0).first().toByteArray(), jb);
    QCOMPARE(jobs.at(1).first().toByteArray(), ja);
    QTRY_COMPARE(m_server->socketCount(), 0);
}

void tst_TcpServer::loopbackOnly()
{
    QCOMPARE(m_server->serverAddress(), QHostAddress(QHostAddress::LocalHost));
}

QTEST_GUILESS_MAIN(tst_TcpServer)
#include "tst_TcpServer.moc"
