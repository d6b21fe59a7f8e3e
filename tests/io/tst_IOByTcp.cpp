#include "CommonFunc.h"
#include "CreateIOThread.h"
#include "FarmServer.h"
#include "IOByTcp.h"
#include "IOByTcp_Upload.h"
#include "LargeBuffer.h"
#include "LogCapture.h"
#include "MyTcp.h"
#include "PackageHead.h"
#include "TickService.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QScopeGuard>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <atomic>



namespace {

void connectLink(IOByTcp &link, FarmServer &server)
{
    QSignalSpy connected(&link, &IOByTcp::signalConnectedToServer);
    link.slotStartConnect(QHostAddress::LocalHost, server.serverPort(), link.farmId(), link.index(), link.linkType());
    QVERIFY(connected.wait(5000));
    QTRY_COMPARE(server.sessions().size(), 1);
}

void send(IOByTcp &link, const QByteArray &packet, sendType_e type = SEND_TYPE_REQUEST)
{
    link.slotSendData(packet, packet.size(), type, link.farmId(), link.index(), link.linkType());
}

// A chunk packet as the upload worker builds it.
QByteArray chunkPacket(qint64 fileId, qint64 start, const QByteArray &data, qint64 total, int cmd = 1101)
{
    const QByteArray body = CommonFunc::int64ToByteArray(fileId) + CommonFunc::int64ToByteArray(start)
        + CommonFunc::int64ToByteArray(total) + data;
    SendPackageHead_c head(20 + body.size(), 3, getHash(11, cmd, body), 11, cmd);
    return head.toByteArray() + body;
}

} // namespace

class tst_IOByTcp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void requestAndReply_data();
    void requestAndReply();
    void requestInTwoParts_data();
    void requestInTwoParts();
    void identityFilter_data();
    void identityFilter();
    void notConnectedDropsSilently();
    void heartbeat_data();
    void heartbeat();
    void firstHeartbeatOnTheSixtyFirstTick_data();
    void firstHeartbeatOnTheSixtyFirstTick();
    void oversizedReplyDropsTheLink();
    void reconnectInMidFrame_data();
    void reconnectInMidFrame();
    void downloadDataIsCountedAndReported();
    void idleDownloadLinkSleeps();
    void linkThreads_data();
    void linkThreads();
    void threeChunkUpload();
    void uploadKindAndSpeedReport();
    void uploadTickOnlyWhileCounting();
    void heldFramesBoundTheReading();
    void slowReaderKeepsTheBound();
    void largePacketKeepsItsPlaceInTheStream();
    void largeFramesGiveTheirMemoryBack();
    void handledLargeFramesAreNotKept();
    void framesWholeHoweverTheStreamIsCut_data();
    void framesWholeHoweverTheStreamIsCut();
    void floodIsLoggedAsCounts();
    void chunkLinesAreMetered();
    void countsAreSaidByTheTick_data();
    void countsAreSaidByTheTick();
};

void tst_IOByTcp::initTestCase()
{
    qRegisterMetaType<QHostAddress>("QHostAddress");
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
    registerPackageMetaTypes();
    registerIdAndSpeedMetaTypes();
}

void tst_IOByTcp::requestAndReply_data()
{
    QTest::addColumn<int>("splitBytes");
    QTest::addColumn<bool>("coalesce");
    QTest::addColumn<QByteArray>("garbage");
    QTest::newRow("plain") << 0 << false << QByteArray();
    QTest::newRow("split in 7-byte pieces") << 7 << false << QByteArray();
    QTest::newRow("coalesced") << 0 << true << QByteArray();
    QTest::newRow("garbage before each frame") << 0 << false << QByteArray("\x00\x01garbage", 9);
}

void tst_IOByTcp::requestAndReply()
{
    QFETCH(int, splitBytes);
    QFETCH(bool, coalesce);
    QFETCH(QByteArray, garbage);

    FarmServer server(FarmRole::Business);
    QVERIFY(server.listen(0));
    DeliveryOptions d;
    d.splitBytes = splitBytes;
    d.coalesce = coalesce;
    d.garbageBefore = garbage;
    server.setDelivery(d);
    // Two replies per request, so coalescing has something to join.
    server.setHandler(1, 0, [](FarmSession &s, const ReceivedFrame &req) {
        s.replyJson(req, 0, QJsonObject{{QStringLiteral("page"), 1}, {QStringLiteral("name"), QStringLiteral("渲染")}});
        s.replyJson(req, 10002, QJsonObject{{QStringLiteral("page"), 2}});
    });

    IOByTcp link(-1, FARM_LINK_BUSINESS, 0);
    connectLink(link, server);
    QSignalSpy frames(&link, &IOByTcp::signalRecvPackage);
    int sn = -1;
    const QByteArray body = QByteArrayLiteral("{\"page\":1}");
    send(link, buildRequestPacket(1, 0, body, -1, &sn));

    QTRY_COMPARE_WITH_TIMEOUT(frames.size(), 2, 5000);
    QCOMPARE(server.frameCount(), 1);
    const ReceivedFrame got = server.frames().first();
    QVERIFY(got.checkOk);
    QCOMPARE(got.sn, sn);
    QCOMPARE(got.body, body);

    RecvPackageHead_c head;
    QVERIFY(head.fromByteArray(frames.at(0).at(0).toByteArray()));
    QCOMPARE(head.nSn, sn);
    QCOMPARE(head.nState, 0);
    const QJsonObject o = QJsonDocument::fromJson(frames.at(0).at(0).toByteArray().mid(36)).object();
    QCOMPARE(o.value(QStringLiteral("name")).toString(), QStringLiteral("渲染"));
    QVERIFY(head.fromByteArray(frames.at(1).at(0).toByteArray()));
    QCOMPARE(head.nState, 10002);
    QCOMPARE(frames.at(1).at(2).toInt(), -1);   // the link's farm id travels with the frame
}

// A request handed over as its header and its body (a large job, not copied behind its header) is
// one frame on the wire, and the request after it is its own.
void tst_IOByTcp::requestInTwoParts_data()
{
    QTest::addColumn<int>("bodyBytes");
    QTest::newRow("small body") << 10;
    QTest::newRow("6 MiB body, read by the farm as it comes") << 6 * 1024 * 1024;
}

void tst_IOByTcp::requestInTwoParts()
{
    QFETCH(int, bodyBytes);
    FarmServer server(FarmRole::Business);
    QVERIFY(server.listen(0));
    IOByTcp link(-1, FARM_LINK_BUSINESS, 0);
    connectLink(link, server);
    QByteArray body(bodyBytes, Qt::Uninitialized);
    for (int i = 0; i < body.size(); ++i)
        body[i] = char(i * 7 + (i >> 9));
    const SendPackageHead_c head(body.size() + 20, 0, getHash(1, 1, body), 1, 1, 70);
    link.slotSendRequest(head.toByteArray(), body, link.farmId(), link.index(), link.linkType());
    send(link, buildRequestPacket(1, 0, "{\"page\":1}", 71));

    QTRY_COMPARE_WITH_TIMEOUT(server.frameCount(), 2, 10000);
    const ReceivedFrame job = server.frames().at(0);
    QCOMPARE(job.sn, 70);
    QVERIFY(job.checkOk);
    QCOMPARE(job.length, qint64(28 + bodyBytes));
    QVERIFY(job.body == body);
    QCOMPARE(server.frames().at(1).sn, 71);
    QVERIFY(server.frames().at(1).checkOk);
    QCOMPARE(server.badHeaderCount(), 0);
}

void tst_IOByTcp::identityFilter_data()
{
    QTest::addColumn<int>("farm");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("type");
    QTest::newRow("other farm") << 8 << 1 << int(FARM_LINK_UPLOAD);
    QTest::newRow("other index") << 7 << 2 << int(FARM_LINK_UPLOAD);
    QTest::newRow("other kind") << 7 << 1 << int(FARM_LINK_DOWNLOAD);
}

void tst_IOByTcp::identityFilter()
{
    QFETCH(int, farm);
    QFETCH(int, index);
    QFETCH(int, type);
    FarmServer server(FarmRole::Upload);
    QVERIFY(server.listen(0));
    IOByTcp link(7, FARM_LINK_UPLOAD, 1);
    connectLink(link, server);

    link.slotSendData(buildRequestPacket(11, 1100, "{}", 900), 30, SEND_TYPE_REQUEST, farm, index, farmLinkType_e(type));
    send(link, buildRequestPacket(11, 1100, "{}", 901));
    QTRY_COMPARE(server.frameCount(), 1);
    QCOMPARE(server.frames().first().sn, 901);
}

void tst_IOByTcp::notConnectedDropsSilently()
{
    IOByTcp link(-1, FARM_LINK_BUSINESS, 0);
    QVERIFY(!link.isConnected());
    QCOMPARE(link.getSocketError(), 24);   // no socket yet
    send(link, buildRequestPacket(1, 0, "{}"));   // nothing to write to, nothing happens
    QVERIFY(!link.isConnected());
}

void tst_IOByTcp::heartbeat_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("cmd");
    QTest::newRow("business") << int(FARM_LINK_BUSINESS) << 255 << 0;
    QTest::newRow("upload") << int(FARM_LINK_UPLOAD) << 10 << 1000;
    QTest::newRow("download") << int(FARM_LINK_DOWNLOAD) << 10 << 1000;
    QTest::newRow("web disk") << int(FARM_LINK_QUERY) << 10 << 1000;
}

void tst_IOByTcp::heartbeat()
{
    QFETCH(int, type);
    QFETCH(int, module);
    QFETCH(int, cmd);
    FarmServer server(FarmRole::Business);
    QVERIFY(server.listen(0));
    const farmLinkType_e kind = farmLinkType_e(type);
    IOByTcp link(kind == FARM_LINK_BUSINESS ? -1 : 3, kind, 0);
    // Ticks by hand first: the link's own one-second tick must not add one on a slow machine.
    link.setTickInterval(600000);
    connectLink(link, server);
    QSignalSpy replies(&link, &IOByTcp::signalRecvPackage);

    // Nothing during the first 60 ticks, one on the 61st.
    for (int i = 0; i < 60; ++i)
        link.slotTimeout();
    const QByteArray marker = buildRequestPacket(1, 5, "{}");
    send(link, marker);   // written after anything the ticks wrote: once it arrives, nothing else did
    QTRY_COMPARE(server.frameCount(), 1);
    QCOMPARE(server.frames().first().cmd, 5);
    link.slotTimeout();
    QTRY_COMPARE(server.frameCount(), 2);
    const ReceivedFrame hb = server.frames().at(1);
    QCOMPARE(hb.module, module);
    QCOMPARE(hb.cmd, cmd);
    QCOMPARE(hb.length, qint64(28));
    QVERIFY(hb.body.isEmpty());
    QVERIFY(hb.checkOk);
    // The server answers heartbeats; the reply reaches the dispatchers like any frame.
    QTRY_VERIFY_WITH_TIMEOUT(replies.size() >= 1, 5000);

    // A shortened tick drives the same on its own.
    link.setTickInterval(2);
    QTRY_VERIFY_WITH_TIMEOUT(server.frameCount() >= 3, 5000);
    QCOMPARE(server.frames().at(2).module, module);
}

void tst_IOByTcp::firstHeartbeatOnTheSixtyFirstTick_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("traffic");   // bytes while the download link sleeps
    QTest::newRow("download, idle") << int(FARM_LINK_DOWNLOAD) << false;
    QTest::newRow("download, bytes between sweeps") << int(FARM_LINK_DOWNLOAD) << true;
    QTest::newRow("web disk") << int(FARM_LINK_QUERY) << false;
    QTest::newRow("business") << int(FARM_LINK_BUSINESS) << false;
}

// Every link sends its first heartbeat on its 61st tick after it was made, the next 61 ticks on:
// a download link's sweeps that sleep and wake between must not move its ticks, however late in
// its second a tick's work runs. The service's clock is the test's.
void tst_IOByTcp::firstHeartbeatOnTheSixtyFirstTick()
{
    QFETCH(int, type);
    QFETCH(bool, traffic);
    const farmLinkType_e kind = farmLinkType_e(type);
    const bool business = kind == FARM_LINK_BUSINESS;
    FarmServer server(business ? FarmRole::Business : FarmRole::Download);
    QVERIFY(server.listen(0));
    server.setHandler(12, 1202, [](FarmSession &s, const ReceivedFrame &req) {
        s.reply(req.sn, 12, 1202, 0, CommonFunc::int64ToByteArray(79) + QByteArray(300, 'd'), 0, 3);
    });
    qint64 clock = 500;   // the link is made half a second into the service's second
    TickService ticks([&clock] { return clock; });
    IOByTcp link(business ? -1 : 3, kind, 0, nullptr, &ticks);
    connectLink(link, server);
    QSignalSpy frames(&link, &IOByTcp::signalRecvPackage);
    const auto heartbeats = [&server, business] {
        return server.framesFor(business ? 255 : 10, business ? 0 : 1000).size();
    };
    // The service wakes on its second; the work it posts runs a few milliseconds later.
    const auto secondAt = [&](qint64 at) {
        clock = at;
        ticks.runDue();
        clock = at + 3;
        QCoreApplication::sendPostedEvents();
    };
    // What the link wrote so far has reached the farm once a request written after it has.
    int marks = 0;
    const auto written = [&] {
        send(link, buildRequestPacket(1, 5, "{}"));
        ++marks;
        QTRY_COMPARE_WITH_TIMEOUT(server.framesFor(1, 5).size(), marks, 10000);
    };
    for (qint64 at = 1000; at <= 61000; at += 1000) {
        secondAt(at);
        if (traffic && (at == 3000 || at == 20000)) {
            clock = at + 700;   // bytes in the middle of a sleeping second
            send(link, buildRequestPacket(12, 1202, "{}"));
            const int before = frames.size();
            QTRY_VERIFY_WITH_TIMEOUT(frames.size() > before, 10000);   // the data frame came back
        }
    }
    written();
    QCOMPARE(heartbeats(), 0);   // 60 ticks: 61.0 s after the link was made
    secondAt(62000);             // the 61st tick, due at 61.5 s, served on the next second
    QTRY_COMPARE_WITH_TIMEOUT(heartbeats(), 1, 10000);
    for (qint64 at = 63000; at <= 122000; at += 1000)
        secondAt(at);
    written();
    QCOMPARE(heartbeats(), 1);
    secondAt(123000);
    QTRY_COMPARE_WITH_TIMEOUT(heartbeats(), 2, 10000);
}

void tst_IOByTcp::oversizedReplyDropsTheLink()
{
    FarmServer server(FarmRole::Business);
    QVERIFY(server.listen(0));
    server.setHandler(1, 0, [](FarmSession &s, const ReceivedFrame &req) {
        QByteArray head = buildReplyPacket(req.sn, 0, 1, 0, 0, 0, QByteArray());
        qToBigEndian<qint32>(qint32(200 * 1024 * 1024), head.data() + 4);
        s.sendRaw(head);
    });
    IOByTcp link(-1, FARM_LINK_BUSINESS, 0);
    connectLink(link, server);
    QSignalSpy gone(&link, &IOByTcp::signalDisconnectedToServer);
    QSignalSpy frames(&link, &IOByTcp::signalRecvPackage);
    send(link, buildRequestPacket(1, 0, "{}"));
    QVERIFY(gone.wait(5000));
    QCOMPARE(frames.size(), 0);
    QVERIFY(!link.isConnected());
}

void tst_IOByTcp::reconnectInMidFrame_data()
{
    QTest::addColumn<int>("cutAt");   // bytes of the first login reply that arrive before the drop
    QTest::newRow("in the magic") << 2;
    QTest::newRow("in the length word") << 6;
    QTest::newRow("in the header") << 20;
    QTest::newRow("in the body") << 40;
}

// The server drops the connection in the middle of a reply; the link connects again and the new
// connection's login and heartbeat replies arrive whole, with nothing of the old stream in them.
void tst_IOByTcp::reconnectInMidFrame()
{
    QFETCH(int, cutAt);
    FarmServer server(FarmRole::Download);
    QVERIFY(server.listen(0));
    int logins = 0;
    server.setHandler(10, 1001, [&logins, cutAt](FarmSession &s, const ReceivedFrame &req) {
        const QByteArray reply = buildReplyPacket(req.sn, 0, 10, 1001, 0, 100102,
                                                  QByteArrayLiteral("{\"note\":\"a long enough body\"}"));
        if (++logins == 1) {
            s.sendRaw(reply.left(cutAt));
            s.close();
            return;
        }
        s.sendRaw(reply);
    });
    IOByTcp link(1, FARM_LINK_DOWNLOAD, 0);
    connectLink(link, server);
    QSignalSpy frames(&link, &IOByTcp::signalRecvPackage);
    QSignalSpy gone(&link, &IOByTcp::signalDisconnectedToServer);
    send(link, buildRequestPacket(10, 1001, "{\"code\":\"x\",\"connectType\":2}"));
    QVERIFY(gone.wait(5000));
    QCOMPARE(link.myTcp()->cutter().isPending(), false);

    QSignalSpy connected(&link, &IOByTcp::signalConnectedToServer);
    link.slotStartConnect(QHostAddress::LocalHost, server.serverPort(), 1, 0, FARM_LINK_DOWNLOAD);
    QVERIFY(connected.wait(5000));
    int loginSn = -1;
    send(link, buildRequestPacket(10, 1001, "{\"code\":\"x\",\"connectType\":2}", -1, &loginSn));
    QTRY_COMPARE_WITH_TIMEOUT(frames.size(), 1, 5000);
    link.sendOneHeartBeat();
    QTRY_COMPARE_WITH_TIMEOUT(frames.size(), 2, 5000);

    RecvPackageHead_c head;
    QVERIFY(head.fromByteArray(frames.at(0).at(0).toByteArray()));
    QCOMPARE(head.nSn, loginSn);
    QCOMPARE(head.nCmd, 1001);
    QCOMPARE(head.nState, 100102);
    QCOMPARE(frames.at(0).at(0).toByteArray().size(), head.nLength + 8);
    QVERIFY(head.fromByteArray(frames.at(1).at(0).toByteArray()));
    QCOMPARE(head.nCmd, 1000);
    QCOMPARE(frames.at(1).at(0).toByteArray().size(), 36);
    QVERIFY(!link.myTcp()->cutter().isPending());
    QCOMPARE(link.myTcp()->cutter().badHeaders(), qint64(0));
}

void tst_IOByTcp::downloadDataIsCountedAndReported()
{
    FarmServer server(FarmRole::Download);
    QVERIFY(server.listen(0));
    server.setHandler(12, 1202, [](FarmSession &s, const ReceivedFrame &req) {
        // Three data frames of file 77 and one too short to carry a file id.
        for (int i = 0; i < 3; ++i)
            s.reply(req.sn, 12, 1202, 0, CommonFunc::int64ToByteArray(77) + QByteArray(1000, 'd'), 0, 3);
        s.reply(req.sn, 12, 1202, 0, QByteArray(7, 's'), 0, 3);
    });
    IOByTcp link(5, FARM_LINK_DOWNLOAD, 0);
    link.setTickInterval(600000);   // swept by hand only: a tick of its own would take the counts first
    connectLink(link, server);
    QSignalSpy frames(&link, &IOByTcp::signalRecvPackage);
    QSignalSpy speed(&link, &IOByTcp::signalSpeed);
    send(link, buildRequestPacket(12, 1202, "{}"));
    QTRY_COMPARE_WITH_TIMEOUT(frames.size(), 4, 5000);   // every frame passes, the short one too

    speed.clear();
    link.slotTimeout();
    QCOMPARE(speed.size(), 1);
    const QList<IdAndSpeed_c> list = speed.first().at(2).value<QList<IdAndSpeed_c>>();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().fileId, qint64(77));
    QCOMPARE(list.first().type, 2);
    QCOMPARE(list.first().speed, qint64(3 * (36 + 8 + 1000)));
    QCOMPARE(speed.first().at(1).toLongLong(), qint64(3 * 1044));   // received, the short frame not counted

    // An empty sweep still reports.
    link.slotTimeout();
    QCOMPARE(speed.size(), 2);
    QCOMPARE(speed.last().at(1).toLongLong(), qint64(0));
}

// Idle, a download link reports one empty sweep and then wakes only for its heartbeat (61
// ticks on); bytes wake it to a report each tick again.
void tst_IOByTcp::idleDownloadLinkSleeps()
{
    FarmServer server(FarmRole::Download);
    QVERIFY(server.listen(0));
    server.setHandler(12, 1202, [](FarmSession &s, const ReceivedFrame &req) {
        s.reply(req.sn, 12, 1202, 0, CommonFunc::int64ToByteArray(78) + QByteArray(500, 'd'), 0, 3);
    });
    IOByTcp link(5, FARM_LINK_DOWNLOAD, 0);
    QSignalSpy speed(&link, &IOByTcp::signalSpeed);
    link.setTickInterval(20);
    connectLink(link, server);
    QTRY_VERIFY_WITH_TIMEOUT(!speed.isEmpty(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(speed.last().at(1).toLongLong(), qint64(0), 5000);
    const int reports = speed.size();
    QTest::qWait(200);   // ten ticks
    QCOMPARE(speed.size(), reports);
    // Still its heartbeat, 61 ticks after the last.
    const auto heartbeats = [&server] {
        const QList<ReceivedFrame> frames = server.frames();
        return std::count_if(frames.cbegin(), frames.cend(), [](const ReceivedFrame &f) { return f.module == 10 && f.cmd == 1000; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(heartbeats() >= 1, 5000);
    send(link, buildRequestPacket(12, 1202, "{}"));
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(speed.cbegin(), speed.cend(), [](const QList<QVariant> &r) { return r.at(1).toLongLong() > 0; }),
                             5000);
}

void tst_IOByTcp::linkThreads_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("upload") << int(FARM_LINK_UPLOAD);
    QTest::newRow("download") << int(FARM_LINK_DOWNLOAD);
    QTest::newRow("business") << int(FARM_LINK_BUSINESS);
}

void tst_IOByTcp::linkThreads()
{
    QFETCH(int, type);
    const farmLinkType_e kind = farmLinkType_e(type);
    FarmServer server(FarmRole::Business);
    QVERIFY(server.listen(0));

    auto *thread = new CreateIOThread(4, kind, 2);
    QSignalSpy plain(thread, &CreateIOThread::signalGetIOByTcp);
    QSignalSpy upload(thread, &CreateIOThread::signalGetIOByTcp_upload);
    thread->start();
    QTRY_COMPARE(plain.size() + upload.size(), 1);
    QCOMPARE(upload.size(), kind == FARM_LINK_UPLOAD ? 1 : 0);
    IOByTcp *link = thread->link();
    QVERIFY(link);
    QCOMPARE(link->thread(), static_cast<QThread *>(thread));
    QCOMPARE(link->index(), kind == FARM_LINK_UPLOAD ? 2 : 0);   // only upload links keep the index
    if (kind == FARM_LINK_UPLOAD)
        QCOMPARE(upload.first().at(2).toInt(), 2);

    // Reached across threads by queued calls, as the builders do.
    QSignalSpy connected(link, &IOByTcp::signalConnectedToServer);
    QMetaObject::invokeMethod(link, "slotStartConnect", Q_ARG(QHostAddress, QHostAddress(QHostAddress::LocalHost)),
                              Q_ARG(int, server.serverPort()), Q_ARG(int, 4), Q_ARG(int, link->index()),
                              Q_ARG(farmLinkType_e, kind));
    // Emitted on the link's thread, possibly before this thread would start waiting.
    QTRY_VERIFY_WITH_TIMEOUT(connected.count() >= 1, 5000);
    const QByteArray packet = buildRequestPacket(255, 5, "{}");
    QMetaObject::invokeMethod(link, "slotSendData", Q_ARG(QByteArray, packet), Q_ARG(qlonglong, packet.size()),
                              Q_ARG(sendType_e, SEND_TYPE_REQUEST), Q_ARG(int, 4), Q_ARG(int, link->index()),
                              Q_ARG(farmLinkType_e, kind));
    QTRY_COMPARE(server.frameCount(), 1);

    thread->quit();
    QVERIFY(thread->wait(5000));
    delete thread;   // schedules the link's deletion
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_IOByTcp::threeChunkUpload()
{
    FarmServer server(FarmRole::Upload);
    QVERIFY(server.listen(0));
    IOByTcp_Upload link(9, FARM_LINK_UPLOAD, 1);
    connectLink(link, server);

    // The worker's side: answer every ask with the chunk at that position, end at the file's size.
    const qint64 chunk = link.getPackageSize();
    const qint64 size = 2 * chunk + 1000;
    const qint64 fileId = 4242;
    QList<qint64> asked;
    bool finished = false;
    auto sendAt = [&](qint64 pos) {
        const QByteArray data(int(qMin(chunk, size - pos)), char('a' + pos / chunk));
        const QByteArray p = chunkPacket(fileId, pos, data, size);
        link.slotSendData(p, p.size(), SEND_TYPE_FILE_DATA, 9, 1, FARM_LINK_UPLOAD);
    };
    connect(&link, &IOByTcp_Upload::signalSendNext, this, [&](qlonglong id, int kind, int farm, qlonglong pos) {
        QCOMPARE(id, fileId);
        QCOMPARE(kind, 0);
        QCOMPARE(farm, 9);
        asked.append(pos);
        if (pos == size) {
            FileUploadMsg_c msg;
            msg.uploadFileId = fileId;
            msg.numtype = 0;
            link.slotSendFileIsFinished(msg);
            finished = true;
        } else {
            sendAt(pos);
        }
    });
    sendAt(0);
    QTRY_VERIFY_WITH_TIMEOUT(finished, 10000);
    QCOMPARE(asked, (QList<qint64>{chunk, 2 * chunk, size}));
    QCOMPARE(link.currentUploadFileId(), qint64(-1));

    QTRY_COMPARE(server.frameCount(), 3);
    QList<qint64> offsets;
    qint64 bytes = 0;
    for (const ReceivedFrame &f : server.frames()) {
        QVERIFY(f.checkOk);
        QCOMPARE(f.type, 3);
        QCOMPARE(f.chunkField(0), fileId);
        QCOMPARE(f.chunkField(2), size);   // the third field: the packed file's total size
        offsets.append(f.chunkField(1));
        bytes += f.body.size() - 24;
    }
    QCOMPARE(offsets, (QList<qint64>{0, chunk, 2 * chunk}));
    QCOMPARE(bytes, size);

    // Late write reports after the end ask for nothing.
    link.slotBytesWritten(100);
    QCOMPARE(asked.size(), 3);
}

void tst_IOByTcp::uploadKindAndSpeedReport()
{
    FarmServer server(FarmRole::Upload);
    QVERIFY(server.listen(0));
    IOByTcp_Upload link(2, FARM_LINK_UPLOAD, 0);
    link.setUploadTickInterval(600000);   // reported by hand only: a tick of its own would report first
    connectLink(link, server);
    QSignalSpy next(&link, &IOByTcp_Upload::signalSendNext);
    QSignalSpy speed(&link, &IOByTcp_Upload::signalSpeed_upload);

    const QByteArray p = chunkPacket(11, 0, QByteArray(5000, 'p'), 5000, 1107);
    link.slotSendData(p, p.size(), SEND_TYPE_FILE_DATA, 2, 0, FARM_LINK_UPLOAD);
    QCOMPARE(link.currentKind(), 1);
    // Asked at once when this is the only packet waiting, else when the socket reports it written.
    QVERIFY(next.count() > 0 || next.wait(5000));
    QCOMPARE(next.first().at(1).toInt(), 1);
    QCOMPARE(next.first().at(3).toLongLong(), qint64(5000));

    // A request on the upload link never touches the chunk in flight.
    const QByteArray req = buildRequestPacket(11, 1100, "{}");
    link.slotSendData(req, req.size(), SEND_TYPE_REQUEST, 2, 0, FARM_LINK_UPLOAD);
    QCOMPARE(link.currentUploadFileId(), qint64(11));

    link.slotTimeoutUpload();
    QCOMPARE(speed.size(), 1);
    const IdAndSpeed_c r = speed.first().at(2).value<IdAndSpeed_c>();
    QCOMPARE(r.fileId, qint64(11));
    QCOMPARE(r.type, 1);
    QCOMPARE(r.speed, qint64(p.size()));

    // A finished report of another kind leaves the chunk in flight; an error from another farm too.
    FileUploadMsg_c msg;
    msg.uploadFileId = 11;
    msg.numtype = 0;
    link.slotSendFileIsFinished(msg);
    QCOMPARE(link.currentUploadFileId(), qint64(11));
    msg.numtype = 1;
    msg.farmId = 3;
    link.slotSendFileThreadError(msg, 0);
    QCOMPARE(link.currentUploadFileId(), qint64(11));
    msg.farmId = 2;
    link.slotSendFileThreadError(msg, 0);
    QCOMPARE(link.currentUploadFileId(), qint64(-1));
    // Cleared: the next tick drops the record and reports nothing.
    link.slotTimeoutUpload();
    QCOMPARE(speed.size(), 1);
}

// An idle upload link has no tick of its own: the first chunk starts it, and the first tick after
// its file is done finds nothing to report and stops it; the next chunk starts it again.
void tst_IOByTcp::uploadTickOnlyWhileCounting()
{
    FarmServer server(FarmRole::Upload);
    QVERIFY(server.listen(0));
    IOByTcp_Upload link(2, FARM_LINK_UPLOAD, 0);
    link.setUploadTickInterval(20);
    connectLink(link, server);
    QVERIFY(!link.uploadTickActive());
    QSignalSpy speed(&link, &IOByTcp_Upload::signalSpeed_upload);

    // A request or a heartbeat counts no file: still asleep.
    const QByteArray req = buildRequestPacket(11, 1100, "{}");
    link.slotSendData(req, req.size(), SEND_TYPE_REQUEST, 2, 0, FARM_LINK_UPLOAD);
    QVERIFY(!link.uploadTickActive());

    const QByteArray p = chunkPacket(12, 0, QByteArray(3000, 'q'), 6000);
    link.slotSendData(p, p.size(), SEND_TYPE_FILE_DATA, 2, 0, FARM_LINK_UPLOAD);
    QVERIFY(link.uploadTickActive());
    QTRY_VERIFY_WITH_TIMEOUT(!speed.isEmpty(), 5000);
    // The bytes before the tick started (the request) are no part of the first report.
    QCOMPARE(speed.first().at(0).toLongLong(), qint64(p.size()));
    QCOMPARE(speed.first().at(2).value<IdAndSpeed_c>().fileId, qint64(12));

    FileUploadMsg_c msg;
    msg.uploadFileId = 12;
    msg.numtype = 0;
    msg.farmId = 2;
    link.slotSendFileIsFinished(msg);
    QTRY_VERIFY_WITH_TIMEOUT(!link.uploadTickActive(), 5000);
    const int reports = speed.size();
    QTest::qWait(100);   // five periods: nothing
    QCOMPARE(speed.size(), reports);

    const QByteArray again = chunkPacket(13, 0, QByteArray(100, 'r'), 100);
    link.slotSendData(again, again.size(), SEND_TYPE_FILE_DATA, 2, 0, FARM_LINK_UPLOAD);
    QVERIFY(link.uploadTickActive());
    QTRY_VERIFY_WITH_TIMEOUT(speed.size() > reports, 5000);
    QCOMPARE(speed.last().at(2).value<IdAndSpeed_c>().fileId, qint64(13));
}

// The farm sends far faster than the reader gets rid of the frames (it keeps every one): the
// link stops reading at the bound, and the sender is held back by TCP; once the reader lets the
// frames go, the rest arrives, whole and in order.
void tst_IOByTcp::heldFramesBoundTheReading()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const int kFrames = 48;
    const int kData = 512 * 1024;
    QByteArray stream;
    for (int i = 0; i < kFrames; ++i)
        stream += buildReplyPacket(i, 3, 12, 1202, 0, 3228, QByteArray(kData, char('a' + i % 26)));
    QTcpSocket *peer = nullptr;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        peer = server.nextPendingConnection();
        peer->write(stream);   // all at once: the kernel and Qt take what they can
    });
    MyTcp tcp;
    const qint64 limit = 4 << 20;
    tcp.setHeldLimit(limit);
    QList<QByteArray> kept;
    connect(&tcp, &MyTcp::signalRecvPackage, this, [&](const QByteArray &frame, qlonglong) { kept.append(frame); });
    tcp.slotStartConnect(QHostAddress(QHostAddress::LocalHost), server.serverPort());
    QTRY_VERIFY(kept.size() * qint64(kData) >= limit);
    QTest::qWait(300);   // time enough to take everything, were there no bound
    const int heldFrames = kept.size();
    QVERIFY2(heldFrames * qint64(kData) <= limit + 2 * kData, qPrintable(QString::number(heldFrames)));
    QVERIFY(tcp.heldBytes() <= limit + 2 * kData);
    QVERIFY(peer && peer->bytesToWrite() > 0);   // the farm waits on TCP, not the client's memory
    // The reader writes its frames away (drops its copies) as it goes from now on.
    int total = kept.size();
    kept.clear();
    disconnect(&tcp, &MyTcp::signalRecvPackage, this, nullptr);
    int nextSn = total;
    bool inOrder = true;
    connect(&tcp, &MyTcp::signalRecvPackage, this, [&](const QByteArray &frame, qlonglong) {
        RecvPackageHead_c head;
        inOrder = inOrder && head.fromByteArray(frame) && head.nSn == nextSn++;
        ++total;
    });
    QTRY_COMPARE_WITH_TIMEOUT(total, kFrames, 10000);
    QVERIFY(inOrder);
    QCOMPARE(tcp.heldBytes(), qint64(0));
}

// Frames held longer than the lapse still count while their reader is only slow (it lets go of
// them in order, the older first): what waits for it does not grow with a long flood. They stop
// counting once the reader is seen to keep them: it let go of a later one, or of nothing for the
// lapse. The held frames' clock is the test's.
void tst_IOByTcp::slowReaderKeepsTheBound()
{
    qint64 clock = 0;
    MyTcp tcp;
    tcp.setHeldClock([&clock] { return clock; });
    tcp.setHeldLimit(4 << 20);
    QList<QByteArray> kept;
    connect(&tcp, &MyTcp::signalRecvPackage, this, [&](const QByteArray &frame, qlonglong) { kept.append(frame); });
    const int kData = 512 * 1024;
    const auto feed = [&](int first, int count) {
        for (int i = first; i < first + count; ++i) {
            const QByteArray frame = buildReplyPacket(i, 3, 12, 1202, 0, 3228, QByteArray(kData, 'c'));
            tcp.makePackage(frame, frame.size());
        }
    };
    const qint64 frameBytes = 36 + kData;
    feed(0, 8);
    QCOMPARE(tcp.heldBytes(), 8 * frameBytes);
    clock = 4000;
    kept.removeFirst();   // the reader handles the oldest
    QCOMPARE(tcp.heldBytes(), 7 * frameBytes);
    clock = 6000;         // the rest waited past the lapse behind a slow reader
    QCOMPARE(tcp.heldBytes(), 7 * frameBytes);
    kept.removeLast();    // the newest is let go of: the six before it are kept by the reader
    QCOMPARE(tcp.heldBytes(), qint64(0));
    kept.clear();
    // A reader that lets go of nothing: after the lapse its frames no longer count.
    feed(8, 2);
    QCOMPARE(tcp.heldBytes(), 2 * frameBytes);
    clock = 6000 + MyTcp::kHeldMs;
    QCOMPARE(tcp.heldBytes(), 2 * frameBytes);
    clock = 6001 + MyTcp::kHeldMs;
    QCOMPARE(tcp.heldBytes(), qint64(0));
}

// Large listings that come one after another, each let go of by its reader: the link keeps none
// of those handled before, only the frames a reader still has and the newest (until a look later).
void tst_IOByTcp::handledLargeFramesAreNotKept()
{
    MyTcp tcp;
    QByteArray reading;   // the frame a reader still has
    connect(&tcp, &MyTcp::signalRecvPackage, this, [&](const QByteArray &frame, qlonglong) { reading = frame; });
    const auto feed = [&tcp](int sn) {
        const QByteArray frame = buildReplyPacket(sn, 0, 13, 1301, 0, 130102, QByteArray(2 << 20, 'x'));
        tcp.makePackage(frame, frame.size());
    };
    for (int sn = 1; sn <= 4; ++sn) {
        feed(sn);
        QCOMPARE(reading.size(), 36 + (2 << 20));
        reading = QByteArray();   // read and dropped
    }
    QCOMPARE(tcp.largeFramesKept(), 1);
    // One still read is kept beside the next.
    feed(5);
    QByteArray stillRead = reading;
    feed(6);
    QCOMPARE(tcp.largeFramesKept(), 2);
    reading = QByteArray();
    stillRead = QByteArray();
    QTRY_COMPARE_WITH_TIMEOUT(tcp.largeFramesKept(), 0, 10000);
}

// Five large login replies and five large farm pushes, each parsed and dropped as the receivers
// do: within 10 s the process holds no more than 32 MiB above what it held before them.
void tst_IOByTcp::largeFramesGiveTheirMemoryBack()
{
    QByteArray rows;
    for (int i = 0; rows.size() < 10 * 1000 * 1000; ++i)
        rows += QByteArray(i ? "," : "") + R"({"farmID":)" + QByteArray::number(i) + R"(,"IP_U":"127.0.0.1","note":")"
                + QByteArray(1000, 'x') + "\"}";
    const QByteArray body = "{\"rows\":[" + rows + "]}";
    rows.clear();
    const QByteArray login = buildReplyPacket(1, 0, 255, 1, 0, 0, body);
    const QByteArray push = buildReplyPacket(0, 0, 20, 2011, 0, 0, body);

    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket *peer = nullptr;
    connect(&server, &QTcpServer::newConnection, this, [&] { peer = server.nextPendingConnection(); });
    MyTcp tcp;
    // Each kind is read on a thread of its own, as the receivers do.
    std::atomic<int> handled{0};
    QThread readers[2];
    QObject reader[2];
    for (int i = 0; i < 2; ++i) {
        readers[i].setObjectName(QStringLiteral("reader %1").arg(i));
        reader[i].moveToThread(&readers[i]);
        readers[i].start();
        connect(&tcp, &MyTcp::signalRecvPackage, &reader[i], [&handled, i](const QByteArray &frame, qlonglong) {
            RecvPackageHead_c head;
            if (!head.fromByteArray(frame) || (head.nModule == 255) != (i == 0))
                return;
            const QJsonDocument doc = QJsonDocument::fromJson(frame.mid(RecvPackageHead_c::kSize));
            handled += doc.object().value(QStringLiteral("rows")).toArray().isEmpty() ? 0 : 1;
        });
    }
    const auto stop = qScopeGuard([&] {
        for (QThread &t : readers) {
            t.quit();
            t.wait();
        }
    });
    tcp.slotStartConnect(QHostAddress(QHostAddress::LocalHost), server.serverPort());
    QTRY_VERIFY(peer);
    // One of each first: what a first large frame leaves behind for good is not counted.
    peer->write(login);
    peer->write(push);
    QTRY_COMPARE_WITH_TIMEOUT(handled.load(), 2, 20000);
    platform::releaseFreeMemory();
    const qint64 before = platform::residentBytes();
    QVERIFY(before > 0);
    for (int i = 0; i < 5; ++i) {
        peer->write(login);
        peer->write(push);
        QTRY_COMPARE_WITH_TIMEOUT(handled.load(), 4 + 2 * i, 20000);
    }
    QTRY_VERIFY2_WITH_TIMEOUT(platform::residentBytes() <= before + 32 * 1024 * 1024,
                              qPrintable(QStringLiteral("%1 MiB before, %2 MiB now").arg(before >> 20).arg(platform::residentBytes() >> 20)),
                              20000);
}

void tst_IOByTcp::framesWholeHoweverTheStreamIsCut_data()
{
    QTest::addColumn<int>("piece");     // the peer writes the stream in pieces of this many bytes
    QTest::addColumn<bool>("bounded");  // a download link's held bound
    QTest::newRow("byte by byte") << 1 << true;
    QTest::newRow("7 bytes") << 7 << false;
    QTest::newRow("a header's length word") << 8 << true;
    QTest::newRow("9 bytes") << 9 << true;
    QTest::newRow("64 KiB + 1") << 65537 << false;
    QTest::newRow("300 KiB") << 300 * 1024 << true;
    QTest::newRow("all at once") << 0 << true;
    QTest::newRow("all at once, unbounded") << 0 << false;
}

// Small replies and file-data chunks mixed (the chunks read straight into their own buffers,
// the small ones cut from a read buffer) arrive whole and in order however the peer's writes cut
// the stream.
void tst_IOByTcp::framesWholeHoweverTheStreamIsCut()
{
    QFETCH(int, piece);
    QFETCH(bool, bounded);
    const QList<int> sizes{10, 522240 + 16, 0, 522240 + 16, 522240 + 16, 70000, 3, 100000, 5};
    QList<QByteArray> sent;
    QByteArray stream;
    for (int i = 0; i < sizes.size(); ++i) {
        QByteArray body(sizes.at(i), Qt::Uninitialized);
        for (int j = 0; j < body.size(); ++j)
            body[j] = char(i * 17 + j * 13 + (j >> 10));
        sent.append(buildReplyPacket(i, body.size() > 1000 ? 3 : 0, 12, 1202, 0, 3228, body));
        stream += sent.last();
    }
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket *peer = nullptr;
    connect(&server, &QTcpServer::newConnection, this, [&] { peer = server.nextPendingConnection(); });
    MyTcp tcp;
    if (bounded)
        tcp.setHeldLimit(IOByTcp::kDownloadHeldBytes);
    QList<QByteArray> got;
    connect(&tcp, &MyTcp::signalRecvPackage, this, [&](const QByteArray &frame, qlonglong length) {
        QCOMPARE(length, qlonglong(frame.size()));
        got.append(frame);
    });
    tcp.slotStartConnect(QHostAddress(QHostAddress::LocalHost), server.serverPort());
    QTRY_VERIFY(peer);
    // Cut points: every piece bytes; small pieces only around the start of each frame.
    QList<int> cuts;
    if (piece >= 10) {
        for (int at = piece; at < stream.size(); at += piece)
            cuts.append(at);
    } else if (piece > 0) {
        int start = 0;
        for (const QByteArray &frame : qAsConst(sent)) {
            for (int at = qMax(1, start - 40); at < qMin(stream.size(), start + 40); at += piece)
                cuts.append(at);
            start += frame.size();
        }
    }
    cuts.append(stream.size());
    int from = 0;
    for (int to : qAsConst(cuts)) {
        if (to <= from)
            continue;
        peer->write(stream.mid(from, to - from));
        QVERIFY(peer->waitForBytesWritten(5000));   // each piece goes on its own
        from = to;
    }
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), sent.size(), 20000);
    for (int i = 0; i < sent.size(); ++i)
        QVERIFY2(got.at(i) == sent.at(i), qPrintable(QStringLiteral("frame %1").arg(i)));
    QVERIFY(!tcp.cutter().isPending());
    QCOMPARE(tcp.cutter().badHeaders(), qint64(0));
}

// A flood of small replies, of a command the client reads and of one it does not know, writes a
// few lines a second and then its counts; every reply is either logged or counted. A small body
// is logged whole, a large one by its size.
void tst_IOByTcp::floodIsLoggedAsCounts()
{
    qint64 clock = 1000;
    TickService ticks([&clock] { return clock; });
    // The daily log's lines as outputLog_Info writes them (marker removed).
    const LogCapture log(LogCapture::PassOn::NotKept, LogCapture::marked(CommonFunc::logMarker()));
    const QByteArray balance = buildReplyPacket(0, 0, 255, 12, 0, 0, "{\"balance\":1}");
    const QByteArray unknown = buildReplyPacket(0, 0, 1, 9999, 0, 0, "{\"n\":1}");
    const QByteArray large = buildReplyPacket(7, 0, 247, 4, 0, 0, "{\"rows\":[\"" + QByteArray(6000, 'r') + "\"]}");
    const auto lines = [&log](const QString &text) { return log.linesWith(text).size(); };
    {
        IOByTcp link(-1, FARM_LINK_BUSINESS, 0, nullptr, &ticks);
        for (int second = 0; second < 3; ++second) {
            for (int i = 0; i < 5000; ++i) {
                clock = 1000 + second * 1000 + i / 5;
                link.slotRecvPackage(i % 2 ? unknown : balance, i % 2 ? unknown.size() : balance.size());
            }
        }
        const int n = ReplyLogMeter::kLinesPerSecond;
        QCOMPARE(lines(QStringLiteral("接收回应：")), 3 * n);
        QCOMPARE(lines(QStringLiteral("{\"balance\":1}")) + lines(QStringLiteral("{\"n\":1}")), 3 * n);
        // The first two seconds' counts are out; the third's come with the next reply.
        QCOMPARE(lines(QStringLiteral("未逐条记录的回应：module=255 cmd=12 共2490个")), 2);
        QCOMPARE(lines(QStringLiteral("未逐条记录的回应：module=1 cmd=9999 共2490个")), 2);
        clock = 4500;
        link.slotRecvPackage(large, large.size());
        QCOMPARE(lines(QStringLiteral("未逐条记录的回应：module=255 cmd=12 共2490个")), 3);
        QCOMPARE(lines(QStringLiteral("未逐条记录的回应：module=1 cmd=9999 共2490个")), 3);
        QCOMPARE(lines(QStringLiteral("module=247 cmd=4 state=0 length=")), 1);
        QCOMPARE(lines(QStringLiteral("module=247 cmd=4 body of %1 bytes").arg(large.size() - 36)), 1);
        QVERIFY(!log.linesWith(QStringLiteral("rrrr")).size());
        // What is counted when the link goes is logged too.
        for (int i = 0; i < 100; ++i)
            link.slotRecvPackage(balance, balance.size());
    }
    QCOMPARE(lines(QStringLiteral("未逐条记录的回应：module=255 cmd=12 共81个")), 1);
    int longest = 0;
    for (const QString &line : log.lines())
        longest = qMax(longest, line.size());
    QVERIFY(longest < 3000);
}

// A download link logs a line per file-data chunk through the same meter: a flood of chunks writes
// a few a second, and the rest are said as a count once the second is over.
void tst_IOByTcp::chunkLinesAreMetered()
{
    qint64 clock = 1000;
    TickService ticks([&clock] { return clock; });
    // The daily log's lines as outputLog_Info writes them (marker removed).
    const LogCapture log(LogCapture::PassOn::NotKept, LogCapture::marked(CommonFunc::logMarker()));
    QByteArray body(16, '\0');
    qToBigEndian<qint64>(4242, reinterpret_cast<uchar *>(body.data()));
    const QByteArray chunk = buildReplyPacket(9, 3, 12, 1202, 0, 3228, body + QByteArray(64, 'c'));
    IOByTcp link(3, FARM_LINK_DOWNLOAD, 0, nullptr, &ticks);
    const int n = 5000;
    for (int i = 0; i < n; ++i)
        link.slotRecvPackage(chunk, chunk.size());
    const int lines = ReplyLogMeter::kLinesPerSecond;
    QCOMPARE(log.linesWith(QStringLiteral(" 下载文件 fileid=4242")).size(), lines);
    clock += ReplyLogMeter::kSecondMs;
    link.slotRecvPackage(chunk, chunk.size());
    QCOMPARE(log.linesWith(QStringLiteral("未逐条记录的回应：module=12 cmd=1202 共%1个").arg(n - lines)).size(), 1);
    QCOMPARE(log.linesWith(QStringLiteral(" 下载文件 fileid=4242")).size(), lines + 1);
}

void tst_IOByTcp::countsAreSaidByTheTick_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("business") << int(FARM_LINK_BUSINESS);
    QTest::newRow("web disk") << int(FARM_LINK_QUERY);
    QTest::newRow("download") << int(FARM_LINK_DOWNLOAD);
}

// A flood that stops while the link sleeps: its count is said by the link's tick within a second
// of its second's end, though no reply comes after it; then the link sleeps again till its
// heartbeat, which keeps its place. The service's clock is the test's.
void tst_IOByTcp::countsAreSaidByTheTick()
{
    QFETCH(int, type);
    const farmLinkType_e kind = farmLinkType_e(type);
    qint64 clock = 500;   // the link is made half a second into the service's second
    TickService ticks([&clock] { return clock; });
    // The daily log's lines as outputLog_Info writes them (marker removed).
    const LogCapture log(LogCapture::PassOn::NotKept, LogCapture::marked(CommonFunc::logMarker()));
    IOByTcp link(kind == FARM_LINK_BUSINESS ? -1 : 3, kind, 0, nullptr, &ticks);
    const auto secondAt = [&](qint64 at) {
        clock = at;
        ticks.runDue();
        clock = at + 3;
        QCoreApplication::sendPostedEvents();
    };
    const auto lines = [&log](const QString &text) { return log.linesWith(text).size(); };
    // The 61st tick after the link was made, served on the next whole second.
    const qint64 heartbeatAt = 62000;
    for (qint64 at = 1000; at <= 5000; at += 1000)
        secondAt(at);
    QCOMPARE(ticks.nextDue(), heartbeatAt);   // asleep

    clock = 5300;
    const QByteArray reply = buildReplyPacket(0, 0, 255, 77, 0, 0, "{\"n\":1}");
    const int n = ReplyLogMeter::kLinesPerSecond + 80;
    for (int i = 0; i < n; ++i)
        link.slotRecvPackage(reply, reply.size());
    const QString count = QStringLiteral("未逐条记录的回应：module=255 cmd=77 共80个");
    QCOMPARE(lines(count), 0);
    secondAt(6000);   // the counted second lasts till 6300
    QCOMPARE(lines(count), 0);
    secondAt(7000);
    QCOMPARE(lines(count), 1);

    // Nothing held: asleep again (a download link after one more sweep of its bytes).
    secondAt(8000);
    secondAt(9000);
    QCOMPARE(ticks.nextDue(), heartbeatAt);
    const qint64 wakeUps = ticks.wakeUps();
    for (qint64 at = 10000; at < heartbeatAt; at += 1000)
        secondAt(at);
    QCOMPARE(ticks.wakeUps(), wakeUps);
    QCOMPARE(lines(QStringLiteral("IOByTcp::sendOneHeartBeat")), 0);
    secondAt(heartbeatAt);
    QCOMPARE(lines(QStringLiteral("IOByTcp::sendOneHeartBeat")), 1);
    QCOMPARE(lines(count), 1);
}

QTEST_GUILESS_MAIN(tst_IOByTcp)
void tst_IOByTcp::largePacketKeepsItsPlaceInTheStream()
{
    // A packet of several write steps goes to the socket piece by piece; what is written after
    // it (here at once, and while it is still being handed on) follows it on the wire.
    FarmServer server(FarmRole::Business);
    QVERIFY(server.listen(0));
    IOByTcp link(-1, FARM_LINK_BUSINESS, 0);
    connectLink(link, server);
    QByteArray large(int(3 * MyTcp::kWriteStep + 12345), '\0');
    for (int i = 0; i < large.size(); ++i)
        large[i] = char(i * 7 + (i >> 12));
    const QByteArray first = buildRequestPacket(1, 1, large, 900);
    const QByteArray second = buildRequestPacket(1, 0, QByteArrayLiteral("{\"page\":1}"), 901);
    const QByteArray third = buildRequestPacket(1, 0, QByteArrayLiteral("{\"page\":2}"), 902);
    send(link, first);
    send(link, second);
    QVERIFY(link.myTcp()->bytesQueued() == first.size() + second.size());
    QTRY_VERIFY_WITH_TIMEOUT(server.bytesReceived() > 0, 5000);
    send(link, third);

    QTRY_COMPARE_WITH_TIMEOUT(server.frameCount(), 3, 10000);
    const QList<ReceivedFrame> frames = server.frames();
    QCOMPARE(frames.at(0).sn, 900);
    QCOMPARE(frames.at(1).sn, 901);
    QCOMPARE(frames.at(2).sn, 902);
    for (const ReceivedFrame &f : frames)
        QVERIFY(f.checkOk);
    QVERIFY(frames.at(0).body == large);
    QCOMPARE(frames.at(2).body, QByteArrayLiteral("{\"page\":2}"));
    QTRY_COMPARE(link.myTcp()->bytesReported(), qint64(first.size() + second.size() + third.size()));
    QCOMPARE(link.myTcp()->bytesQueued(), link.myTcp()->bytesReported());
}

#include "tst_IOByTcp.moc"
