#include "JobBufferPool.h"
#include "JsonShape.h"
#include "LargeBuffer.h"
#include "PackageHead.h"
#include "Protocol.h"
#include "TcpClientSocket.h"
#include "TcpServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtEndian>
#include <QtTest>

#include <fcntl.h>
#include <sys/resource.h>

#include <memory>
#include <vector>

namespace {

QByteArray lengthWord(qint32 n)
{
    QByteArray w(4, Qt::Uninitialized);
    qToLittleEndian<qint32>(n, w.data());
    return w;
}

QString notObject(qint64 bytes)
{
    return QStringLiteral("任务数据不是JSON对象（%1 字节）").arg(bytes);
}

// A job of exactly size bytes: its commit paths, then a pad.
QByteArray jobOfSize(int size)
{
    QByteArray job = R"({"commitpath":{"renderfiles":"C:\\temp\\s_1\\s.max","externalfiles":[]},"pad":")";
    job += QByteArray(size - job.size() - 2, 'p');
    job += "\"}";
    return job;
}

// What a plug-in connection delivered: the job's bytes (copied only when asked), where they were,
// and what the port worked out as they came.
struct Delivery
{
    QByteArray bytes;
    const char *memory = nullptr;
    int check = 0;
    QByteArray commitText;
    bool known = false;
};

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
    void stalledConnections_data();
    void stalledConnections();
    void totalCapAcrossConnections();
    void bookingHeldOnlyWhileBytesCome_data();
    void bookingHeldOnlyWhileBytesCome();
    void largestJob_data();
    void largestJob();
    void refusals_data();
    void refusals();
    void memoryFollowsTheBytes();
    void silentAnnouncementsHoldNoRoom();
    void idleStorm();
    void largeAnnouncementsStartNoThreads();
    void acceptingGoesOnAfterDescriptorsRanOut();
    void checkValueWorkedOutAsItCame_data();
    void checkValueWorkedOutAsItCame();
    void shapeCheckedAsItComes_data();
    void shapeCheckedAsItComes();
    void thresholdSizes_data();
    void thresholdSizes();
    void cutOff_data();
    void cutOff();
    void bufferOfTheLastJobServesTheNext();

private:
    // Sends the frame in pieces (each a read of its own), the first pieces sizes given; the rest in
    // pieces of stride bytes (0: in one write).
    void sendInPieces(QTcpSocket &plugin, const QByteArray &frame, const QList<int> &first, int stride);
    // Connects, sends one job whole and waits for its delivery (copied when keep) or its refusal.
    bool deliver(const QByteArray &job, Delivery *delivery, bool keep, QString *refusal = nullptr);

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
    QTRY_COMPARE_WITH_TIMEOUT(plugin.state(), QAbstractSocket::UnconnectedState, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->socketCount(), 0, 20000);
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
    QTRY_COMPARE_WITH_TIMEOUT(plugin.state(), QAbstractSocket::UnconnectedState, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->socketCount(), 0, 20000);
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
    QTRY_COMPARE_WITH_TIMEOUT(m_server->socketCount(), 2, 20000);
    const QByteArray ja("{\"id\":1}"), jb("{\"id\":2}");
    a.write(lengthWord(ja.size()) + ja.left(3));
    b.write(lengthWord(jb.size()) + jb);
    QVERIFY(jobs.wait(5000));
    a.write(ja.mid(3));
    QTRY_COMPARE_WITH_TIMEOUT(jobs.size(), 2, 20000);
    QCOMPARE(jobs.at(0).first().toByteArray(), jb);
    QCOMPARE(jobs.at(1).first().toByteArray(), ja);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->socketCount(), 0, 20000);
}

void tst_TcpServer::stalledConnections_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("half a length word") << QByteArray("\x10\x00", 2);
    QTest::newRow("fewer bytes than announced") << lengthWord(100) + QByteArray("{\"orderName\":");
}

// A plug-in that stops sending is hung up on after the idle time-out, its booking given back.
// Two connections stall alike: the one opened first with a long time-out is still open when the
// one opened after it with a short time-out has been closed. So the close comes from the idle
// time-out, not from the stall itself, whatever the machine's speed.
void tst_TcpServer::stalledConnections()
{
    QFETCH(QByteArray, sent);
    const qint64 booking = sent.size() >= 4 ? qint64(100) : qint64(0);
    QSignalSpy jobs(m_server, &TcpServer::signalRecvData);
    m_server->setIdleTimeout(600000);
    QTcpSocket patient;
    patient.connectToHost(QHostAddress::LocalHost, m_server->serverPort());
    QVERIFY(patient.waitForConnected(10000));
    patient.write(sent);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->socketCount(), 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->bookedBytes(), booking, 20000);

    m_server->setIdleTimeout(200);
    QTcpSocket plugin;
    plugin.connectToHost(QHostAddress::LocalHost, m_server->serverPort());
    QVERIFY(plugin.waitForConnected(10000));
    plugin.write(sent);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->socketCount(), 2, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(plugin.state(), QAbstractSocket::UnconnectedState, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->socketCount(), 1, 20000);
    QCOMPARE(m_server->bookedBytes(), booking);   // the closed one's given back
    QCOMPARE(patient.state(), QAbstractSocket::ConnectedState);

    patient.disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->socketCount(), 0, 20000);
    QCOMPARE(m_server->bookedBytes(), qint64(0));
    QCOMPARE(jobs.size(), 0);
    QCOMPARE(TcpClientSocket::kIdleTimeoutMs, 30000);
}

// Many connections announcing big jobs together hold no more than the server's cap: the one that
// would pass it is refused, the others still deliver.
void tst_TcpServer::totalCapAcrossConnections()
{
    m_server->setTotalCap(1000);
    QSignalSpy jobs(m_server, &TcpServer::signalRecvData);
    const QByteArray job = QByteArray("{\"pad\":\"") + QByteArray(390, 'x') + QByteArray("\"}");   // 400 bytes
    QTcpSocket a, b, c;
    for (QTcpSocket *s : {&a, &b, &c}) {
        s->connectToHost(QHostAddress::LocalHost, m_server->serverPort());
        QVERIFY(s->waitForConnected(5000));
    }
    a.write(lengthWord(job.size()) + job.left(10));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->bookedBytes(), qint64(job.size()), 20000);
    b.write(lengthWord(job.size()) + job.left(10));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->bookedBytes(), qint64(2 * job.size()), 20000);
    c.write(lengthWord(job.size()) + job.left(10));   // 1200 > 1000
    QTRY_COMPARE_WITH_TIMEOUT(c.state(), QAbstractSocket::UnconnectedState, 20000);
    QCOMPARE(m_server->bookedBytes(), qint64(2 * job.size()));
    a.write(job.mid(10));
    b.write(job.mid(10));
    QTRY_COMPARE_WITH_TIMEOUT(jobs.size(), 2, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->bookedBytes(), qint64(0), 20000);
    QCOMPARE(TcpServer::kTotalJobBytes, qint64(1024) * 1024 * 1024);
}

void tst_TcpServer::bookingHeldOnlyWhileBytesCome_data()
{
    QTest::addColumn<int>("announced");
    QTest::addColumn<bool>("closed");
    QTest::newRow("large job, one byte at a time") << 1024 * 1024 << true;
    // A job within one period's minimum is left to the idle time-out.
    QTest::newRow("small job, one byte at a time") << 400 << false;
}

// A large job must keep coming (64 KiB a period after its first): a trickle that holds the booking
// is closed and the booking given back.
void tst_TcpServer::bookingHeldOnlyWhileBytesCome()
{
    QFETCH(int, announced);
    QFETCH(bool, closed);
    m_server->setProgressPeriod(40);
    QTcpSocket plugin;
    plugin.connectToHost(QHostAddress::LocalHost, m_server->serverPort());
    QVERIFY(plugin.waitForConnected(5000));
    plugin.write(lengthWord(announced) + "{");
    QTRY_VERIFY_WITH_TIMEOUT(m_server->bookedBytes() > 0, 20000);
    const qint64 booked = m_server->bookedBytes();
    QVERIFY(booked <= qMax<qint64>(announced, 4096));
    QElapsedTimer t;
    t.start();
    // Ten periods of single bytes, far more than a first period and a second.
    while (t.elapsed() < 400 && plugin.state() == QAbstractSocket::ConnectedState) {
        plugin.write(" ");
        plugin.flush();
        QTest::qWait(10);
    }
    if (closed) {
        QTRY_COMPARE_WITH_TIMEOUT(plugin.state(), QAbstractSocket::UnconnectedState, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->bookedBytes(), qint64(0), 20000);
    } else {
        QCOMPARE(plugin.state(), QAbstractSocket::ConnectedState);
        QCOMPARE(m_server->bookedBytes(), booked);
    }
    QCOMPARE(TcpClientSocket::kProgressPeriodMs, 1000);
    QCOMPARE(TcpClientSocket::kMinBytesPerPeriod, qint64(64 * 1024));
}

void tst_TcpServer::loopbackOnly()
{
    QCOMPARE(m_server->serverAddress(), QHostAddress(QHostAddress::LocalHost));
}

void tst_TcpServer::largestJob_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("50 MB") << 50000000;
    QTest::newRow("100 MB") << 100000000;
}

// The largest job is taken whole, and the request that carries it on still fits the farm link:
// one byte more would be a frame the link drops.
void tst_TcpServer::largestJob()
{
    QFETCH(int, size);
    QByteArray job(size, 'x');
    job.replace(0, 9, "{\"name\":\"");
    job.replace(size - 2, 2, "\"}");
    QSignalSpy jobs(m_server, &TcpServer::signalRecvData);
    QTcpSocket plugin;
    plugin.connectToHost(QHostAddress::LocalHost, m_server->serverPort());
    QVERIFY(plugin.waitForConnected(5000));
    plugin.write(lengthWord(size) + job);
    QTRY_COMPARE_WITH_TIMEOUT(jobs.size(), 1, 60000);
    QCOMPARE(jobs.first().first().toByteArray().size(), size);
    QVERIFY(jobs.first().first().toByteArray() == job);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->bookedBytes(), qint64(0), 20000);

    QByteArray head(FrameCutter::kRequestHeaderSize, '\0');
    head[0] = 0x11;
    head[1] = 0x12;
    head[2] = 0x13;
    head[3] = 0x14;
    const qint64 frame = qint64(FrameCutter::kRequestHeaderSize) + TcpClientSocket::kMaxJobLength;
    qToBigEndian<qint32>(qint32(frame - 8), head.data() + 4);
    const qint64 link = FrameCutter::kMaxRequestLength; // what the farm takes in a request
    QCOMPARE(FrameCutter::cut(head.constData(), head.size(), FrameCutter::kRequestHeaderSize, link).kind, FrameCutter::NeedMore);
    qToBigEndian<qint32>(qint32(frame - 8 + 1), head.data() + 4);
    QCOMPARE(FrameCutter::cut(head.constData(), head.size(), FrameCutter::kRequestHeaderSize, link).kind, FrameCutter::TooLong);
}

// A refused job is told with a reason a user can read.
void tst_TcpServer::refusals_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("closes");   // the plug-in hangs up after the frame
    QTest::newRow("600 MB: too large") << lengthWord(600 * 1024 * 1024) + QByteArray("{\"name\":")
                                       << QStringLiteral("任务过大：600.0 MB，单个任务最多 512.0 MB") << false;
    QTest::newRow("one byte beyond 512 MiB") << lengthWord(512 * 1024 * 1024 + 1) << QStringLiteral("任务过大：512.0 MB，单个任务最多 512.0 MB") << false;
    QTest::newRow("negative length") << lengthWord(-1) << QStringLiteral("任务数据长度不正确（-1）") << false;
    QTest::newRow("not JSON") << lengthWord(3) + QByteArray("abc") << QStringLiteral("任务数据不是JSON对象（3 字节）") << false;
    const QByteArray cut = QStringLiteral(R"({"name":"场景)").toUtf8();
    QTest::newRow("body cut mid-string") << lengthWord(cut.size()) + cut << QStringLiteral("任务数据不是JSON对象（15 字节）") << false;
    const QByteArray badUtf8("{\"name\":\"\xe5\x9c\xff\"}");
    QTest::newRow("bad UTF-8") << lengthWord(badUtf8.size()) + badUtf8 << QStringLiteral("任务数据不是JSON对象（14 字节）") << false;
    const QByteArray deep = "{\"a\":" + QByteArray(1100, '[') + QByteArray(1100, ']') + "}";
    QTest::newRow("nesting beyond the bound") << lengthWord(deep.size()) + deep << QStringLiteral("任务数据不是JSON对象（2206 字节）") << false;
    // Jobs of megabytes have their check value worked out on a thread of their own: a refusal
    // stops it, whatever the job's bytes were.
    const int large = 5 * 1024 * 1024;
    auto notObject = [](int bytes) { return QStringLiteral("任务数据不是JSON对象（%1 字节）").arg(bytes); };
    const QByteArray pad(large - 12, 'x');
    QTest::newRow("large: not JSON") << lengthWord(large) + QByteArray(large, 'x')
                                     << notObject(large) << false;
    const QByteArray array = "[\"" + pad + "\",1,2]";
    QTest::newRow("large: an array, no object") << lengthWord(array.size()) + array
                                                << notObject(array.size()) << false;
    const QByteArray open = "{\"name\":\"" + pad + "\"";
    QTest::newRow("large: object never closed") << lengthWord(open.size()) + open
                                                << notObject(open.size()) << false;
    const QByteArray badTail = "{\"name\":\"" + pad + "\xff\"}";
    QTest::newRow("large: bad UTF-8 at the end") << lengthWord(badTail.size()) + badTail
                                                 << notObject(badTail.size()) << false;
    // The plug-in only knows it handed the job over: one that closes early is told like a refusal.
    QTest::newRow("closed after half a length word") << QByteArray("\x10\x00", 2)
                                                     << QStringLiteral("任务数据不完整（已收到 2 字节）") << true;
    QTest::newRow("closed after part of the body") << lengthWord(100) + QByteArray("{\"orderName\":")
                                                   << QStringLiteral("任务数据不完整（已收到 13 / 100 字节）") << true;
    QTest::newRow("large: closed after part of the body") << lengthWord(2 * large) + "{\"name\":\"" + pad
                                                          << QStringLiteral("任务数据不完整（已收到 %1 / %2 字节）").arg(9 + pad.size()).arg(2 * large) << true;
}

void tst_TcpServer::refusals()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, reason);
    QFETCH(bool, closes);
    QSignalSpy refused(m_server, &TcpServer::signalJobRefused);
    QSignalSpy jobs(m_server, &TcpServer::signalRecvData);
    QTcpSocket plugin;
    plugin.connectToHost(QHostAddress::LocalHost, m_server->serverPort());
    QVERIFY(plugin.waitForConnected(5000));
    plugin.write(frame);
    if (closes) {
        QVERIFY(plugin.waitForBytesWritten(5000));
        plugin.disconnectFromHost();
    }
    QTRY_COMPARE_WITH_TIMEOUT(refused.size(), 1, 20000);
    QCOMPARE(refused.first().first().toString(), reason);
    QTRY_COMPARE_WITH_TIMEOUT(plugin.state(), QAbstractSocket::UnconnectedState, 20000);
    QCOMPARE(jobs.size(), 0);
    QCOMPARE(m_server->bookedBytes(), qint64(0));
}

// A peer that announces 500 MB and sends a little holds a little, and books what it holds: the
// memory and the booking come with the bytes.
void tst_TcpServer::memoryFollowsTheBytes()
{
    QTcpSocket plugin;
    plugin.connectToHost(QHostAddress::LocalHost, m_server->serverPort());
    QVERIFY(plugin.waitForConnected(5000));
    plugin.write(lengthWord(500 * 1000 * 1000));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->socketCount(), 1, 20000);
    plugin.write(QByteArray(1000, 'x'));
    QTRY_VERIFY_WITH_TIMEOUT(m_server->heldBytes() >= 1000, 20000);
    QVERIFY2(m_server->heldBytes() < 1024 * 1024, qPrintable(QString::number(m_server->heldBytes())));
    QCOMPARE(m_server->bookedBytes(), m_server->heldBytes());
    QByteArray more(4 * 1024 * 1024, 'y');
    plugin.write(more);
    QTRY_VERIFY_WITH_TIMEOUT(m_server->heldBytes() >= 1000 + more.size(), 20000);
    QVERIFY(m_server->heldBytes() <= 2 * (1000 + more.size()));
    QCOMPARE(m_server->bookedBytes(), m_server->heldBytes());
}

// Connections that announce large jobs and then send nothing hold no room: a plug-in's small job
// and one that brings its megabytes are taken while they stay open, though together they announced
// more than the whole cap.
void tst_TcpServer::silentAnnouncementsHoldNoRoom()
{
    constexpr int kSilent = 40;
    const qint64 each = TcpServer::kTotalJobBytes / 16;   // sixteen of them fill the cap
    // They stay open all through (the watch on their progress would close them after a second).
    m_server->setProgressPeriod(600000);
    m_server->setIdleTimeout(600000);
    QSignalSpy jobs(m_server, &TcpServer::signalRecvData);
    QSignalSpy refused(m_server, &TcpServer::signalJobRefused);
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (int i = 0; i < kSilent; ++i) {
        silent.push_back(std::make_unique<QTcpSocket>());
        silent.back()->connectToHost(QHostAddress::LocalHost, m_server->serverPort());
        QVERIFY(silent.back()->waitForConnected(5000));
        silent.back()->write(lengthWord(qint32(each)));
        QVERIFY(silent.back()->waitForBytesWritten(5000));
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_server->socketCount(), kSilent, 20000);
    const QByteArray small = jobOfSize(60);
    const QByteArray large = jobOfSize(5 * 1024 * 1024);
    QTcpSocket a, b;
    for (QTcpSocket *s : {&a, &b}) {
        s->connectToHost(QHostAddress::LocalHost, m_server->serverPort());
        QVERIFY(s->waitForConnected(5000));
    }
    a.write(lengthWord(small.size()) + small);
    b.write(lengthWord(large.size()) + large);
    QTRY_COMPARE_WITH_TIMEOUT(jobs.size(), 2, 30000);
    QCOMPARE(refused.size(), 0);
    QCOMPARE(m_server->bookedBytes(), qint64(0));
    for (const auto &s : silent)
        QCOMPARE(s->state(), QAbstractSocket::ConnectedState);
}

// A storm of idle local connections: all are taken into the port (none waits for a second try
// behind a full queue), a plug-in's job sent in the middle of it goes through while they stay
// open, and each is closed once its own time-out has passed on the port's clock, not before.
void tst_TcpServer::idleStorm()
{
    constexpr int kIdle = 300;
    constexpr int kTimeoutMs = 30000;
    qint64 clock = 1000;
    m_server->setClock([&clock] { return clock; });
    m_server->setIdleTimeout(kTimeoutMs);
    QSignalSpy jobs(m_server, &TcpServer::signalRecvData);
    QSignalSpy refused(m_server, &TcpServer::signalJobRefused);
    // Each half connects while the port's thread does nothing else (a connect is done once the
    // system has queued it): a queue of fifty would hold the rest back for seconds. The second
    // half comes a time-out's half later on the port's clock.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    const QByteArray job = jobOfSize(200);
    QTcpSocket plugin;
    for (int half = 0; half < 2; ++half) {
        for (int i = 0; i < kIdle / 2; ++i) {
            idle.push_back(std::make_unique<QTcpSocket>());
            idle.back()->connectToHost(QHostAddress::LocalHost, m_server->serverPort());
            QVERIFY2(idle.back()->waitForConnected(5000), qPrintable(QString::number(idle.size())));
            if (half == 1 && i == 0) {
                plugin.connectToHost(QHostAddress::LocalHost, m_server->serverPort());
                QVERIFY(plugin.waitForConnected(5000));
                plugin.write(lengthWord(job.size()) + job);
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_server->acceptedCount(), qint64(half == 0 ? kIdle / 2 : kIdle + 1), 5000);
        clock += kTimeoutMs / 2;
    }
    clock -= kTimeoutMs / 2;
    QTRY_COMPARE_WITH_TIMEOUT(jobs.size(), 1, 5000);
    QCOMPARE(jobs.first().first().toByteArray(), job);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->socketCount(), kIdle, 5000);

    // Just before the first half's time-out: nothing closes.
    clock = 1000 + kTimeoutMs - 1;
    m_server->sweepIdle();
    QCOMPARE(refused.size(), 0);
    // At it: the first half goes, the second stays.
    clock = 1000 + kTimeoutMs;
    m_server->sweepIdle();
    QCOMPARE(refused.size(), kIdle / 2);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->socketCount(), kIdle / 2, 5000);
    for (int i = 0; i < kIdle; ++i)
        QTRY_COMPARE_WITH_TIMEOUT(idle[size_t(i)]->state() == QAbstractSocket::UnconnectedState, i < kIdle / 2, 5000);
    clock += kTimeoutMs / 2;
    m_server->sweepIdle();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->socketCount(), 0, 5000);
    QCOMPARE(refused.size(), kIdle);
    QCOMPARE(refused.last().first().toString(), QStringLiteral("任务数据传输超时（已收到 0 / 0 字节）"));
    QCOMPARE(m_server->bookedBytes(), qint64(0));
}

// Connections that announce large jobs and send their first byte start none of the threads a
// large job's checks run on: those come with the job's first megabytes, not with its length word.
void tst_TcpServer::largeAnnouncementsStartNoThreads()
{
    constexpr int kPeers = 30;
    const auto threads = [] { return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
    m_server->setProgressPeriod(600000);
    const int before = threads();
    std::vector<std::unique_ptr<QTcpSocket>> peers;
    for (int i = 0; i < kPeers; ++i) {
        peers.push_back(std::make_unique<QTcpSocket>());
        peers.back()->connectToHost(QHostAddress::LocalHost, m_server->serverPort());
        QVERIFY(peers.back()->waitForConnected(5000));
        peers.back()->write(lengthWord(64 * 1024 * 1024) + "{");
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_server->socketCount(), kPeers, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(m_server->heldBytes() >= kPeers, 20000);
    QVERIFY2(threads() - before < kPeers / 2, qPrintable(QStringLiteral("%1 threads more").arg(threads() - before)));
    // One of them goes on to its megabytes: its checks start then, and it is taken whole.
    QSignalSpy jobs(m_server, &TcpServer::signalRecvData);
    QTcpSocket plugin;
    plugin.connectToHost(QHostAddress::LocalHost, m_server->serverPort());
    QVERIFY(plugin.waitForConnected(5000));
    const QByteArray job = jobOfSize(int(TcpClientSocket::kTrailingBytes) + 4096);
    plugin.write(lengthWord(job.size()) + job.left(1000));
    QVERIFY(plugin.waitForBytesWritten(5000));
    QTRY_VERIFY_WITH_TIMEOUT(m_server->heldBytes() >= kPeers + 1000, 20000);
    plugin.write(job.mid(1000));
    QTRY_COMPARE_WITH_TIMEOUT(jobs.size(), 1, 30000);
    QVERIFY(jobs.first().first().toByteArray() == job);
}

// With no descriptor left the framework stops accepting for good; the port pauses, tries again,
// and takes the connects that waited once descriptors are free. The plug-ins connect from a
// process of their own, so this one's limit is the port's alone.
void tst_TcpServer::acceptingGoesOnAfterDescriptorsRanOut()
{
    constexpr int kPlugins = 6;
    m_server->setResumeDelay(0);
    QSignalSpy errors(m_server, &QTcpServer::acceptError);
    rlimit limit{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &limit) == 0);
    const rlimit saved = limit;
    auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_NOFILE, &saved); });
    QProcess plugins;
    plugins.start(QStringLiteral("python3"),
                  {QStringLiteral("-c"),
                   QStringLiteral("import socket,sys\n"
                                  "s=[socket.create_connection(('127.0.0.1',%1)) for i in range(%2)]\n"
                                  "print('connected',flush=True)\nsys.stdin.read()")
                       .arg(m_server->serverPort())
                       .arg(kPlugins)});
    auto stopPlugins = qScopeGuard([&] {
        plugins.closeWriteChannel();
        plugins.waitForFinished(5000);
    });
    // No descriptor left for one more socket: the lowest free one is the limit.
    int lowestFree = 3;
    while (::fcntl(lowestFree, F_GETFD) != -1)
        ++lowestFree;
    limit.rlim_cur = rlim_t(lowestFree);
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &limit) == 0);
    QVERIFY(plugins.waitForStarted(5000));
    QVERIFY(plugins.waitForReadyRead(10000));
    QVERIFY(errors.wait(10000));
    QCOMPARE(m_server->acceptedCount(), qint64(0));
    restore.dismiss();
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &saved) == 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->acceptedCount(), qint64(kPlugins), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->socketCount(), kPlugins, 10000);
}

void tst_TcpServer::checkValueWorkedOutAsItCame_data()
{
    QTest::addColumn<QByteArray>("job");
    QTest::addColumn<int>("piece");
    QTest::addColumn<QByteArray>("commit");   // the "commitpath" text handed on with it
    QTest::newRow("small, one write") << QStringLiteral(R"({"orderName":"场景01"})").toUtf8() << 0 << QByteArray();
    // Bytes from 0x80 on enter the check value as negative numbers.
    const QByteArray large = "{\"pad\":\"" + QStringLiteral("渲").toUtf8().repeated(1024 * 1024) + "\"}";
    QTest::newRow("3 MiB with signed bytes, in pieces") << large << 100000 << QByteArray();
    // From 4 MiB the check value is worked out on a thread of its own, behind the reads.
    const QByteArray commit = R"({"renderfiles":"C:\\temp\\a_1\\a.max","externalfiles":[]})";
    const QByteArray larger = "{\"commitpath\":" + commit + ",\"pad\":\"" + QStringLiteral("渲").toUtf8().repeated(2 * 1024 * 1024) + "\"}";
    QTest::newRow("6 MiB with commit paths, in pieces") << larger << 250000 << commit;
    // Only the shape is checked: a member of another type goes on as it is, the last of two counts.
    QTest::newRow("commit paths of another type") << QByteArray(R"({"commitpath":[1,"a"],"name":"x"})") << 0
                                                  << QByteArray(R"([1,"a"])");
    QTest::newRow("commit paths twice") << QByteArray(R"({"commitpath":{"a":1}, "commitpath" : {"b":2} })") << 7
                                        << QByteArray(R"({"b":2})");
}

// The 1/1 that carries the job on gets the check value the port worked out as the bytes came:
// the same as one pass over the whole job, and only for the job being handed on.
void tst_TcpServer::checkValueWorkedOutAsItCame()
{
    QFETCH(QByteArray, job);
    QFETCH(int, piece);
    QFETCH(QByteArray, commit);
    int check = 0;
    QByteArray commitText("unset");
    bool known = false;
    connect(m_server, &TcpServer::signalRecvData, this, [&](const QByteArray &data) {
        known = m_server->checkValueOf(data, &check, &commitText);
        QByteArray changed = data;
        changed[0] = ' ';
        int other = 0;
        QVERIFY(!m_server->checkValueOf(changed, &other));
    });
    QSignalSpy jobs(m_server, &TcpServer::signalRecvData);
    QTcpSocket plugin;
    plugin.connectToHost(QHostAddress::LocalHost, m_server->serverPort());
    QVERIFY(plugin.waitForConnected(5000));
    const QByteArray frame = lengthWord(job.size()) + job;
    for (int pos = 0; pos < frame.size(); pos += piece ? piece : frame.size()) {
        plugin.write(frame.mid(pos, piece ? piece : -1));
        plugin.flush();
    }
    QVERIFY(jobs.wait(10000));
    QVERIFY(jobs.first().first().toByteArray() == job);
    QVERIFY(known);
    QCOMPARE(check, getHash(proto::order::kCreate, job));
    QCOMPARE(commitText, commit);
    int after = 0;
    QVERIFY(!m_server->checkValueOf(jobs.first().first().toByteArray(), &after));
}

void tst_TcpServer::sendInPieces(QTcpSocket &plugin, const QByteArray &frame, const QList<int> &first, int stride)
{
    int pos = 0;
    const auto piece = [&](int n) {
        plugin.write(frame.mid(pos, n));
        plugin.flush();
        QTest::qWait(2);   // a read of its own on the server's side
        pos += n;
    };
    for (int n : first)
        piece(qMin(n, frame.size() - pos));
    while (pos < frame.size())
        piece(stride > 0 ? stride : frame.size() - pos);
}

bool tst_TcpServer::deliver(const QByteArray &job, Delivery *delivery, bool keep, QString *refusal)
{
    bool delivered = false;
    const QMetaObject::Connection taken = connect(m_server, &TcpServer::signalRecvData, this, [&](const QByteArray &data) {
        delivered = true;
        delivery->memory = data.constData();
        delivery->known = m_server->checkValueOf(data, &delivery->check, &delivery->commitText);
        delivery->bytes = keep ? data : QByteArray();
    });
    bool refused = false;
    const QMetaObject::Connection told = connect(m_server, &TcpServer::signalJobRefused, this, [&](const QString &reason) {
        refused = true;
        if (refusal)
            *refusal = reason;
    });
    QTcpSocket plugin;
    plugin.connectToHost(QHostAddress::LocalHost, m_server->serverPort());
    if (plugin.waitForConnected(5000)) {
        plugin.write(lengthWord(job.size()) + job);
        if (QTest::qWaitFor([&] { return delivered || refused; }, 20000))
            (void)QTest::qWaitFor([&] { return m_server->socketCount() == 0; }, 5000);
    }
    disconnect(taken);
    disconnect(told);
    return delivered;
}

void tst_TcpServer::shapeCheckedAsItComes_data()
{
    QTest::addColumn<QByteArray>("job");
    QTest::addColumn<int>("stride");   // the job's bytes after the length word, in pieces of this size
    // The bodies the shape check's own tests use (taken, refused), and the plug-in's kind.
    const QList<QPair<const char *, QByteArray>> bodies{
        {"commit paths", QStringLiteral(R"({"name":"场景01","commitpath":{"renderfiles":"C:\\temp\\a_1\\a.max","externalfiles":["D:\\贴图\\a.jpg"]},"frames":"1-100"})").toUtf8()},
        {"every kind of value", QByteArray(R"({"a":-1.5e+3,"b":"x\"\u00e9","c":[true,false,null,[],{}],"commitpath":{"x":[1]}})")},
        {"white space around", QByteArray(" \r\n{ \"commitpath\" : 7 } \n")},
        {"not JSON", QByteArray("not json!")},
        {"JSON array", QByteArray("[1,2,3]")},
        {"cut mid-string", QStringLiteral(R"({"name":"场景)").toUtf8()},
        {"bad UTF-8", QByteArray("{\"name\":\"\xe5\x9c\xff\"}")},
        {"trailing comma", QByteArray(R"({"a":1,})")},
        {"trailing garbage", QByteArray(R"({"a":1}x)")},
        {"leading zero", QByteArray(R"({"a":01})")},
        {"short unicode escape", QByteArray(R"({"a":"\u12"})")},
        {"misspelt literal", QByteArray(R"({"a":tru})")},
        {"nesting beyond the bound", "{\"a\":" + QByteArray(1100, '[') + QByteArray(1100, ']') + "}"},
    };
    // Small jobs are checked on the port's thread as their pieces come, jobs of megabytes on a
    // thread of their own: the same bodies behind megabytes of white space (the verdict the same).
    const QByteArray space(int(TcpClientSocket::kTrailingBytes), ' ');
    for (const auto &body : bodies) {
        // A large job must keep coming (64 KiB a second after its first): long bodies in longer pieces.
        const QList<int> strides = body.second.size() <= 160 ? QList<int>{1, 3, 7} : QList<int>{61, 331};
        for (const int stride : strides) {
            QTest::addRow("%s, pieces of %d", body.first, stride) << body.second << stride;
            QTest::addRow("large: %s, pieces of %d", body.first, stride) << space + body.second << stride;
        }
    }
}

// However the reads cut the job (inside its length word, a name, a string, an escape, a character,
// a number, a literal), the port's verdict is the one scan of the whole, its commit paths and
// check value those of the whole.
void tst_TcpServer::shapeCheckedAsItComes()
{
    QFETCH(QByteArray, job);
    QFETCH(int, stride);
    QVector<JsonShape::Member> members;
    const bool object = JsonShape::scanObject(job, &members);
    QSignalSpy refused(m_server, &TcpServer::signalJobRefused);
    Delivery delivery;
    const QMetaObject::Connection taken = connect(m_server, &TcpServer::signalRecvData, this, [&](const QByteArray &data) {
        delivery.bytes = data;
        delivery.known = m_server->checkValueOf(data, &delivery.check, &delivery.commitText);
    });
    QTcpSocket plugin;
    plugin.connectToHost(QHostAddress::LocalHost, m_server->serverPort());
    QVERIFY(plugin.waitForConnected(5000));
    const QByteArray frame = lengthWord(job.size()) + job;
    // The length word in two, then the white space whole, then the rest in pieces.
    const int space = job.size() - job.trimmed().size() > 1000 ? job.indexOf(job.trimmed().left(1)) : 0;
    sendInPieces(plugin, frame, space > 0 ? QList<int>{2, 2, space} : QList<int>{2}, stride);
    QTRY_VERIFY_WITH_TIMEOUT(!delivery.bytes.isNull() || refused.size() == 1, 10000);
    disconnect(taken);
    if (object) {
        QVERIFY(delivery.bytes == job);
        QVERIFY(delivery.known);
        QCOMPARE(delivery.check, getHash(proto::order::kCreate, job));
        QCOMPARE(delivery.commitText, JsonShape::memberValue(job, members, QStringLiteral("commitpath")));
        QCOMPARE(refused.size(), 0);
    } else {
        QCOMPARE(refused.first().first().toString(), notObject(job.size()));
        QVERIFY(delivery.bytes.isNull());
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_server->socketCount(), 0, 20000);
    QCOMPARE(m_server->bookedBytes(), qint64(0));
}

void tst_TcpServer::thresholdSizes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("broken");   // its last byte wrong
    const QList<QPair<const char *, qint64>> sizes{
        {"the progress minimum", TcpClientSocket::kMinBytesPerPeriod},
        {"a large buffer", platform::kLargeBufferBytes},
        {"the kept-buffer least", JobBufferPool::kMinBytes},
        {"the checks' own threads", TcpClientSocket::kTrailingBytes},
    };
    for (const auto &size : sizes) {
        for (const int off : {-1, 0, 1}) {
            QTest::addRow("%s %+d", size.first, off) << int(size.second + off) << false;
            QTest::addRow("%s %+d, broken at the end", size.first, off) << int(size.second + off) << true;
        }
    }
}

// Jobs at each size where the port works differently (watch of the progress, large pages, a
// kept buffer, the checks on threads of their own): delivered with their check value and commit
// paths, or refused, as one pass over the whole says.
void tst_TcpServer::thresholdSizes()
{
    QFETCH(int, size);
    QFETCH(bool, broken);
    QByteArray job = jobOfSize(size);
    QCOMPARE(job.size(), size);
    if (broken)
        job[size - 1] = ']';
    Delivery delivery;
    QString refusal;
    const bool delivered = deliver(job, &delivery, true, &refusal);
    QCOMPARE(delivered, !broken);
    if (broken) {
        QCOMPARE(refusal, notObject(size));
    } else {
        QVERIFY(delivery.bytes == job);
        QVERIFY(delivery.known);
        QCOMPARE(delivery.check, getHash(proto::order::kCreate, job));
        QCOMPARE(delivery.commitText, QByteArray(R"({"renderfiles":"C:\\temp\\s_1\\s.max","externalfiles":[]})"));
    }
    QCOMPARE(m_server->bookedBytes(), qint64(0));
}

void tst_TcpServer::cutOff_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("sent");   // bytes of the job sent before the plug-in closes
    const int trailing = int(TcpClientSocket::kTrailingBytes);
    QTest::newRow("small: nothing of the body") << 1000 << 0;
    QTest::newRow("small: all but one byte") << 1000 << 999;
    QTest::newRow("large: nothing of the body") << 2 * trailing << 0;
    QTest::newRow("large: one byte") << 2 * trailing << 1;
    QTest::newRow("large: in a name") << 2 * trailing << 5;
    QTest::newRow("large: at the socket buffer's size") << 2 * trailing << 64 * 1024;
    QTest::newRow("large: at the checks' threshold") << 2 * trailing << trailing;
    QTest::newRow("large: all but one byte") << 2 * trailing << 2 * trailing - 1;
    QTest::newRow("at the threshold: all but one byte") << trailing << trailing - 1;
}

// A plug-in that closes before the whole job is in: refused with what came, the checks that
// followed the bytes stopped, the booking given back.
void tst_TcpServer::cutOff()
{
    QFETCH(int, size);
    QFETCH(int, sent);
    QSignalSpy refused(m_server, &TcpServer::signalJobRefused);
    QSignalSpy jobs(m_server, &TcpServer::signalRecvData);
    QTcpSocket plugin;
    plugin.connectToHost(QHostAddress::LocalHost, m_server->serverPort());
    QVERIFY(plugin.waitForConnected(5000));
    plugin.write(lengthWord(size) + jobOfSize(size).left(sent));
    QTRY_COMPARE_WITH_TIMEOUT(plugin.bytesToWrite(), qint64(0), 10000);   // the server reads meanwhile
    plugin.disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(refused.size(), 1, 10000);
    QCOMPARE(refused.first().first().toString(), QStringLiteral("任务数据不完整（已收到 %1 / %2 字节）").arg(sent).arg(size));
    QCOMPARE(jobs.size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->socketCount(), 0, 20000);
    QCOMPARE(m_server->bookedBytes(), qint64(0));
}

// A large job is read into the buffer of the job before, once that one has gone on; never into a
// job that is still held somewhere.
void tst_TcpServer::bufferOfTheLastJobServesTheNext()
{
    const int large = 6 * 1024 * 1024;
    const QByteArray first = jobOfSize(large);
    Delivery a;
    QVERIFY(deliver(first, &a, false));
    QVERIFY(a.known);
    // Its own mapping from a large-page boundary, whatever the allocator (the sanitizer's too).
    QCOMPARE(quintptr(a.memory) % quintptr(platform::kLargePageBytes), quintptr(0));
    QVERIFY(m_server->bufferPool().keptBytes() >= large);
    QVERIFY(m_server->heldBytes() >= large);   // the kept buffer counts

    // Nothing holds the first job any more: the second is read into its buffer.
    QByteArray second = jobOfSize(large - 1000);
    second.replace(second.size() - 12, 5, "22222");
    Delivery b;
    QVERIFY(deliver(second, &b, true));
    QCOMPARE(b.memory, a.memory);
    QVERIFY(b.bytes == second);
    QCOMPARE(b.check, getHash(proto::order::kCreate, second));

    // The second is still held (by b): the third gets a buffer of its own, the second stays whole.
    QByteArray third = jobOfSize(large - 2000);
    third.replace(third.size() - 12, 5, "33333");
    Delivery c;
    QVERIFY(deliver(third, &c, true));
    QVERIFY(c.memory != b.memory);
    QVERIFY(b.bytes == second);
    QVERIFY(c.bytes == third);
    QCOMPARE(c.check, getHash(proto::order::kCreate, third));

    // A refused job gives its buffer back too; the job after it gets exactly its own bytes.
    b = Delivery();
    c = Delivery();
    QByteArray broken = jobOfSize(large);
    broken[large - 1] = ']';
    Delivery none;
    QString refusal;
    QVERIFY(!deliver(broken, &none, false, &refusal));
    QCOMPARE(refusal, notObject(large));
    const QByteArray fourth = jobOfSize(large - 3000);
    Delivery d;
    QVERIFY(deliver(fourth, &d, true));
    QVERIFY(d.bytes == fourth);
    QCOMPARE(d.check, getHash(proto::order::kCreate, fourth));
    QCOMPARE(d.commitText, QByteArray(R"({"renderfiles":"C:\\temp\\s_1\\s.max","externalfiles":[]})"));

    // Small jobs keep nothing.
    TcpServer *const used = m_server;
    TcpServer fresh;
    QVERIFY(fresh.listenLocal(0));
    m_server = &fresh;
    Delivery small;
    const bool smallDelivered = deliver(jobOfSize(int(JobBufferPool::kMinBytes) - 1), &small, false);
    m_server = used;
    QVERIFY(smallDelivered);
    QCOMPARE(fresh.bufferPool().keptBytes(), qint64(0));
}

QTEST_GUILESS_MAIN(tst_TcpServer)
#include "tst_TcpServer.moc"
