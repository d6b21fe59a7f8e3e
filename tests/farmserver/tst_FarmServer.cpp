#include "FarmCluster.h"
#include "FarmServer.h"
#include "FarmSession.h"
#include "FileHandlers.h"
#include "Platform.h"
#include "PackageHead.h"
#include "RawFrameClient.h"
#include "PinnedToOneCore.h"
#include "TempEnv.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

namespace {

int stateOf(const QByteArray &frame)
{
    RecvPackageHead_c h;
    h.fromByteArray(frame);
    return h.nState;
}

} // namespace

class tst_FarmServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void recordsAndAnswers();
    void wrongCheckValueIsNotAnswered_data();
    void wrongCheckValueIsNotAnswered();
    void requestSplitAndWithGarbage();
    void largeFrameInParts_data();
    void largeFrameInParts();
    void streamedFramesBackToBack_data();
    void streamedFramesBackToBack();
    void streamedBodyServesTheNext_data();
    void streamedBodyServesTheNext();
    void warmBodySharedBySessions();
    void chunkFramesInParts_data();
    void chunkFramesInParts();
    void chunkGroupsOfAnySize_data();
    void chunkGroupsOfAnySize();
    void checkPoolsFollowTheCores();
    void scripting_data();
    void scripting();
    void dropAfterReceived();
    void loopbackOnlyAndSeveralInstances();
    void clusterAndHttpSide();

private:
    TempEnv m_env;
};

void tst_FarmServer::initTestCase()
{
    qRegisterMetaType<ReceivedFrame>("ReceivedFrame");
}

void tst_FarmServer::recordsAndAnswers()
{
    FarmServer server;
    QVERIFY(server.listen(0));
    server.setHandler(255, 1, [](FarmSession &s, const ReceivedFrame &req) {
        s.state().insert(QStringLiteral("loggedIn"), true);
        s.replyJson(req, 0, QJsonObject{{QStringLiteral("nickname"), QStringLiteral("演示")}}, 99);
    });
    QSignalSpy seen(&server, &FarmServer::frameReceived);
    RawFrameClient c;
    QVERIFY(c.connectTo(server.serverPort()));
    const QByteArray body = QStringLiteral(R"({"username":"demo"})").toUtf8();
    c.send(buildRequestPacket(255, 1, body, 31) + buildRequestPacket(255, 0, QByteArray(), 32));
    const QList<QByteArray> replies = c.waitForFrames(2);
    QCOMPARE(replies.size(), 2);
    RecvPackageHead_c h;
    QVERIFY(h.fromByteArray(replies.at(0)));
    QCOMPARE(h.nSn, 31);
    QCOMPARE(h.i64Value, qint64(99));
    QCOMPARE(QJsonDocument::fromJson(replies.at(0).mid(36)).object().value(QStringLiteral("nickname")).toString(),
             QStringLiteral("演示"));
    QVERIFY(h.fromByteArray(replies.at(1)));   // heartbeat answered by default
    QCOMPARE(h.nLength, 28);
    QCOMPARE(h.nSn, 32);

    QCOMPARE(server.frameCount(), 2);
    QCOMPARE(seen.size(), 2);
    const ReceivedFrame f = server.framesFor(255, 1).first();
    QVERIFY(f.checkOk);
    QCOMPARE(f.body, body);
    QCOMPARE(f.json().value(QStringLiteral("username")).toString(), QStringLiteral("demo"));
    QCOMPARE(server.lastSession()->state().value(QStringLiteral("loggedIn")).toBool(), true);
}

void tst_FarmServer::wrongCheckValueIsNotAnswered_data()
{
    QTest::addColumn<bool>("closeOnBadCheck");
    QTest::newRow("ignored") << false;
    QTest::newRow("closed") << true;
}

void tst_FarmServer::wrongCheckValueIsNotAnswered()
{
    QFETCH(bool, closeOnBadCheck);
    FarmServer server;
    QVERIFY(server.listen(0));
    server.setCloseOnBadCheck(closeOnBadCheck);
    RawFrameClient c;
    QVERIFY(c.connectTo(server.serverPort()));
    QByteArray bad = buildRequestPacket(255, 0, QByteArray(), 5);
    bad[19] = char(bad[19] ^ 0x01);   // one bit of the check value
    c.send(bad);
    QTRY_COMPARE(server.badCheckCount(), 1);
    QCOMPARE(server.frames().first().checkOk, false);
    if (closeOnBadCheck) {
        QTRY_COMPARE(c.socket().state(), QAbstractSocket::UnconnectedState);
    } else {
        c.send(buildRequestPacket(255, 0, QByteArray(), 6));
        c.waitForFrames(1);   // the answer that must come, however slow the machine
        const QList<QByteArray> r = c.waitForFrames(2, 300);
        QCOMPARE(r.size(), 1);   // only the good one is answered
        RecvPackageHead_c h;
        h.fromByteArray(r.first());
        QCOMPARE(h.nSn, 6);
    }
}

void tst_FarmServer::requestSplitAndWithGarbage()
{
    FarmServer server;
    QVERIFY(server.listen(0));
    RawFrameClient c;
    QVERIFY(c.connectTo(server.serverPort()));
    const QByteArray p = buildRequestPacket(1, 0, "{\"page\":1}", 40);
    c.send(QByteArray("noise") + p.left(3));
    QTest::qWait(20);
    c.send(p.mid(3));
    QTRY_COMPARE(server.frameCount(), 1);
    QVERIFY(server.frames().first().checkOk);
    QCOMPARE(server.badHeaderCount(), 1);
}

void tst_FarmServer::largeFrameInParts_data()
{
    // A frame of megabytes has its check value worked out as its parts come: a wrong bit anywhere
    // counts.
    QTest::addColumn<int>("flipAt");   // -1: none; else the byte of the frame changed
    QTest::addColumn<bool>("good");
    QTest::newRow("whole") << -1 << true;
    QTest::newRow("bit in the check value") << 19 << false;
    QTest::newRow("bit in the first part") << 60 << false;
    QTest::newRow("bit in the last part") << 4999990 << false;
}

void tst_FarmServer::largeFrameInParts()
{
    QFETCH(int, flipAt);
    QFETCH(bool, good);
    FarmServer server;
    QVERIFY(server.listen(0));
    RawFrameClient c;
    QVERIFY(c.connectTo(server.serverPort()));
    QByteArray body(5000000 - 28, '\0');   // beyond what the farm waits for whole
    for (int i = 0; i < body.size(); ++i)
        body[i] = char(i * 13 + (i >> 8));
    QByteArray frame = buildRequestPacket(1, 1, body, 50);
    if (flipAt >= 0)
        frame[flipAt] = char(frame[flipAt] ^ 0x04);
    const QByteArray after = buildRequestPacket(255, 0, QByteArray(), 51);
    const QList<int> cuts{0, 20, 100, 70000, 2500000, 4999000, frame.size()};
    for (int i = 0; i + 1 < cuts.size(); ++i) {
        const bool last = i + 2 == cuts.size();
        c.send(frame.mid(cuts.at(i), cuts.at(i + 1) - cuts.at(i)) + (last ? after : QByteArray()));
        QTest::qWait(15);   // each part a read of its own
    }
    QTRY_COMPARE(server.frameCount(), 2);
    const ReceivedFrame f = server.frames().first();
    QCOMPARE(f.sn, 50);
    QCOMPARE(f.checkOk, good);
    QCOMPARE(server.badCheckCount(), good ? 0 : 1);
    if (good)
        QVERIFY(f.body == body);
    QVERIFY(server.frames().at(1).checkOk);   // the frame behind it is its own
}

void tst_FarmServer::streamedFramesBackToBack_data()
{
    // Frames beyond 4 MiB are read from the system straight into their bodies; the frames behind
    // them come through the socket's own buffer again, however the sends cut them.
    QTest::addColumn<QList<int>>("cuts");   // where the stream is cut into sends
    QTest::addColumn<int>("pace");          // the server's read pace (ms; 0: none)
    QTest::addColumn<bool>("record");       // the server keeps the bodies
    const int first = 28 + 5000000;
    QTest::newRow("all at once") << QList<int>{} << 0 << true;
    QTest::newRow("the next header right after the body") << QList<int>{first, first + 28} << 0 << true;
    QTest::newRow("inside the next header, inside the second body")
        << QList<int>{10, 28, 70000, first - 1, first + 5, first + 28 + 29, first + 28 + 40 + 3000000} << 0 << true;
    QTest::newRow("paced reads") << QList<int>{first + 3} << 30 << true;
    QTest::newRow("bodies not kept") << QList<int>{} << 0 << false;
}

void tst_FarmServer::streamedFramesBackToBack()
{
    QFETCH(QList<int>, cuts);
    QFETCH(int, pace);
    QFETCH(bool, record);
    FarmServer server;
    server.setReadPace(pace);
    server.setRecordBodies(record);
    QVERIFY(server.listen(0));
    RawFrameClient c;
    QVERIFY(c.connectTo(server.serverPort()));
    QList<QByteArray> bodies;
    QByteArray stream;
    for (int i = 0; i < 4; ++i) {
        // A job, a heartbeat, a larger job, a heartbeat.
        QByteArray body(i % 2 ? 0 : (i ? 6000000 : 5000000) - 28, Qt::Uninitialized);
        for (int j = 0; j < body.size(); ++j)
            body[j] = char(j * 11 + i * 5 + (j >> 10));
        bodies.append(body);
        stream += i % 2 ? buildRequestPacket(255, 0, body, 70 + i) : buildRequestPacket(1, 1, body, 70 + i);
    }
    int from = 0;
    for (const int cut : cuts + QList<int>{stream.size()}) {
        c.send(stream.mid(from, cut - from));
        QTest::qWait(15);   // each part a read of its own
        from = cut;
    }
    QTRY_COMPARE_WITH_TIMEOUT(server.frameCount(), 4, 10000);
    const QList<ReceivedFrame> frames = server.frames();
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(frames.at(i).sn, 70 + i);
        QVERIFY(frames.at(i).checkOk);
        QCOMPARE(frames.at(i).length, qint64(28 + bodies.at(i).size()));
        QVERIFY(frames.at(i).body == (record ? bodies.at(i) : bodies.at(i).left(64)));
    }
    QCOMPARE(server.bytesReceived(), qint64(stream.size()));
}

void tst_FarmServer::streamedBodyServesTheNext_data()
{
    QTest::addColumn<qint64>("warmBytes");   // the body the server makes when it starts listening
    QTest::newRow("made ahead") << FarmServer::kWarmBodyBytes;
    QTest::newRow("none made ahead: the first one kept") << qint64(0);
}

// The body of a streamed frame its readers let go of is read into again, with the next frame's
// bytes and check value only; one still held is not.
void tst_FarmServer::streamedBodyServesTheNext()
{
    QFETCH(qint64, warmBytes);
    FarmServer server;
    server.setWarmBodyBytes(warmBytes);
    QVERIFY(server.listen(0));
    RawFrameClient c;
    QVERIFY(c.connectTo(server.serverPort()));
    const auto job = [](int size, int seed) {
        QByteArray body(size, Qt::Uninitialized);
        for (int j = 0; j < size; ++j)
            body[j] = char(j * 3 + seed + (j >> 9));
        return body;
    };
    const auto bodyOf = [&](int frame) { return server.frames().at(frame).body; };
    const QByteArray a = job(20000000, 1);
    c.send(buildRequestPacket(1, 1, a, 80));
    QTRY_COMPARE_WITH_TIMEOUT(server.frameCount(), 1, 10000);
    const char *const memory = bodyOf(0).constData();
    QVERIFY(bodyOf(0) == a);
    server.clearFrames();   // nothing holds it now

    QByteArray b = job(19000000, 2);
    QByteArray frame = buildRequestPacket(1, 1, b, 81);
    c.send(frame);
    QTRY_COMPARE_WITH_TIMEOUT(server.frameCount(), 1, 10000);
    QCOMPARE(static_cast<const void *>(bodyOf(0).constData()), static_cast<const void *>(memory));
    QVERIFY(bodyOf(0) == b);
    QVERIFY(server.frames().at(0).checkOk);

    // Still recorded (held): the next one gets a body of its own; a wrong bit is still found.
    const QByteArray held = bodyOf(0);
    QByteArray d = job(18000000, 3);
    frame = buildRequestPacket(1, 1, d, 82);
    frame[frame.size() - 7] = char(frame[frame.size() - 7] ^ 0x20);
    c.send(frame);
    QTRY_COMPARE_WITH_TIMEOUT(server.frameCount(), 2, 10000);
    QVERIFY(bodyOf(1).constData() != memory);
    QVERIFY(!server.frames().at(1).checkOk);
    QVERIFY(held == b);

    // A larger one than the body kept: a body of its own, whole.
    server.clearFrames();
    const QByteArray e = job(21000000, 4);
    c.send(buildRequestPacket(1, 1, e, 83));
    QTRY_COMPARE_WITH_TIMEOUT(server.frameCount(), 1, 10000);
    QVERIFY(bodyOf(0) == e);
    QVERIFY(server.frames().at(0).checkOk);
}

// The business server reads large frames into one body it makes when it starts listening and
// keeps: its sessions take it one after the other; one that reads a large frame while another
// holds it gets a body of its own, and each body is whole.
void tst_FarmServer::warmBodySharedBySessions()
{
    QCOMPARE(FarmServer(FarmRole::Business).warmBodyBytes(), qint64(0));
    QCOMPARE(FarmServer(FarmRole::Upload).warmBodyBytes(), qint64(0));

    const int kept = 24000000;
    FarmServer server(FarmRole::Business);
    server.setWarmBodyBytes(kept);
    QVERIFY(server.listen(0));
    QVERIFY(server.warmBodyTouchNs() > 0);
    const auto job = [](int size, int seed) {
        QByteArray body(size, Qt::Uninitialized);
        for (int j = 0; j < size; ++j)
            body[j] = char(j * 7 + seed + (j >> 11));
        return body;
    };
    const auto frameWithSn = [&](int sn) {
        for (const ReceivedFrame &f : server.frames())
            if (f.sn == sn)
                return f;
        return ReceivedFrame();
    };

    // One job on each of two sessions, one after the other: the same memory.
    RawFrameClient first;
    QVERIFY(first.connectTo(server.serverPort()));
    const QByteArray a = job(20000000, 1);
    first.send(buildRequestPacket(1, 1, a, 90));
    QTRY_COMPARE_WITH_TIMEOUT(server.frameCount(), 1, 10000);
    const char *const memory = server.frames().at(0).body.constData();
    QVERIFY(server.frames().at(0).checkOk);
    QVERIFY(server.frames().at(0).body == a);
    server.clearFrames();
    RawFrameClient second;
    QVERIFY(second.connectTo(server.serverPort()));
    const QByteArray b = job(kept, 2);   // as large as it is
    second.send(buildRequestPacket(1, 1, b, 91));
    QTRY_COMPARE_WITH_TIMEOUT(server.frameCount(), 1, 10000);
    QCOMPARE(static_cast<const void *>(server.frames().at(0).body.constData()), static_cast<const void *>(memory));
    QVERIFY(server.frames().at(0).checkOk);
    QVERIFY(server.frames().at(0).body == b);
    server.clearFrames();

    // Two at once: the session whose frame began first holds the kept body while the other's
    // frame comes whole into a body of its own.
    RawFrameClient slow;
    RawFrameClient quick;
    QVERIFY(slow.connectTo(server.serverPort()));
    QVERIFY(quick.connectTo(server.serverPort()));
    const QByteArray c = job(15000000, 3);
    const QByteArray cFrame = buildRequestPacket(1, 1, c, 92);
    const int part = 28 + 6000000;
    const qint64 before = server.bytesReceived();
    slow.send(cFrame.left(part));
    QTRY_COMPARE_WITH_TIMEOUT(server.bytesReceived(), before + part, 10000);
    const QByteArray d = job(18000000, 4);
    quick.send(buildRequestPacket(1, 1, d, 93));
    QTRY_COMPARE_WITH_TIMEOUT(server.frameCount(), 1, 10000);
    QCOMPARE(server.frames().at(0).sn, 93);
    QVERIFY(server.frames().at(0).body.constData() != memory);
    slow.send(cFrame.mid(part));
    QTRY_COMPARE_WITH_TIMEOUT(server.frameCount(), 2, 10000);
    QCOMPARE(static_cast<const void *>(frameWithSn(92).body.constData()), static_cast<const void *>(memory));
    for (const auto &[sn, body] : {std::pair<int, QByteArray>{92, c}, {93, d}}) {
        QVERIFY(frameWithSn(sn).checkOk);
        QVERIFY(frameWithSn(sn).body == body);
    }
    server.clearFrames();

    // The kept body stays the one made at start (the smaller one read beside it is not kept too).
    quick.send(buildRequestPacket(1, 1, d, 94));
    QTRY_COMPARE_WITH_TIMEOUT(server.frameCount(), 1, 10000);
    QCOMPARE(static_cast<const void *>(server.frames().at(0).body.constData()), static_cast<const void *>(memory));
    QVERIFY(server.frames().at(0).body == d);
    server.clearFrames();

    // A frame beyond it: a body of its own, whole, kept from then on in its place.
    const QByteArray e = job(kept + 3000000, 5);
    first.send(buildRequestPacket(1, 1, e, 95));
    QTRY_COMPARE_WITH_TIMEOUT(server.frameCount(), 1, 10000);
    const char *const larger = server.frames().at(0).body.constData();
    QVERIFY(larger != memory);
    QVERIFY(server.frames().at(0).checkOk);
    QVERIFY(server.frames().at(0).body == e);
    server.clearFrames();
    second.send(buildRequestPacket(1, 1, a, 96));
    QTRY_COMPARE_WITH_TIMEOUT(server.frameCount(), 1, 10000);
    QCOMPARE(static_cast<const void *>(server.frames().at(0).body.constData()), static_cast<const void *>(larger));
    QVERIFY(server.frames().at(0).body == a);
}

void tst_FarmServer::chunkFramesInParts_data()
{
    // Chunk-sized frames however the reads cut them; the upload server reads them past its
    // socket's buffer, straight into their bodies.
    QTest::addColumn<bool>("upload");
    QTest::addColumn<QList<int>>("cuts");   // where the stream of three frames is cut into sends
    QTest::addColumn<int>("flipAt");        // -1: none; else this byte of the first frame changed
    const int chunk = 28 + 24 + 522240;
    for (const bool upload : {true, false}) {
        const char *role = upload ? "upload" : "business";
        QTest::newRow(QByteArray(role).append(": all at once").constData()) << upload << QList<int>{} << -1;
        QTest::newRow(QByteArray(role).append(": inside the length, then the header").constData()) << upload << QList<int>{5, 20} << -1;
        QTest::newRow(QByteArray(role).append(": inside the body and at the next frame's header").constData())
            << upload << QList<int>{40, 70000, 300000, chunk + 3, chunk + 28 + 200} << -1;
        QTest::newRow(QByteArray(role).append(": a bit in the body").constData()) << upload << QList<int>{100000} << 400000;
    }
}

void tst_FarmServer::chunkFramesInParts()
{
    QFETCH(bool, upload);
    QFETCH(QList<int>, cuts);
    QFETCH(int, flipAt);
    FarmServer server(upload ? FarmRole::Upload : FarmRole::Business);
    QVERIFY(server.listen(0));
    RawFrameClient c;
    QVERIFY(c.connectTo(server.serverPort()));
    QList<QByteArray> bodies;
    QByteArray stream;
    for (int i = 0; i < 3; ++i) {
        // A chunk, a small request, a second chunk: each frame in the order sent, its bytes its own.
        QByteArray body(i == 1 ? 30 : 24 + 522240, Qt::Uninitialized);
        for (int j = 0; j < body.size(); ++j)
            body[j] = char(j * 7 + i * 31 + (j >> 9));
        bodies.append(body);
        QByteArray frame = buildRequestPacket(11, 1107, body, 60 + i);
        if (i == 0 && flipAt >= 0)
            frame[flipAt] = char(frame[flipAt] ^ 0x10);
        stream += frame;
    }
    int from = 0;
    for (const int cut : cuts + QList<int>{stream.size()}) {
        c.send(stream.mid(from, cut - from));
        QTest::qWait(15);   // each part a read of its own
        from = cut;
    }
    QTRY_COMPARE(server.frameCount(), 3);
    const QList<ReceivedFrame> frames = server.frames();
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(frames.at(i).sn, 60 + i);
        QCOMPARE(frames.at(i).checkOk, i != 0 || flipAt < 0);
        if (frames.at(i).checkOk)
            QVERIFY(frames.at(i).body == bodies.at(i));
    }
}

void tst_FarmServer::chunkGroupsOfAnySize_data()
{
    // An upload session checks chunks in groups: a group not full is checked all the same, when
    // the file ends, when another request follows, or when the client sends nothing more.
    QTest::addColumn<int>("chunks");
    QTest::addColumn<bool>("endsFile");     // the last chunk reaches the file's end
    QTest::addColumn<bool>("thenRequest");  // a small request follows the chunks
    QTest::addColumn<int>("flipped");       // -1: none; else this chunk has a bit changed
    QTest::newRow("one, the whole file") << 1 << true << false << -1;
    QTest::newRow("fifteen, the whole file") << 15 << true << false << -1;
    QTest::newRow("sixteen, the whole file") << 16 << true << false << -1;
    QTest::newRow("seventeen, the whole file, the last one bad") << 17 << true << false << 16;
    QTest::newRow("three of a longer file, then silence") << 3 << false << false << -1;
    QTest::newRow("twenty of a longer file, then silence, one bad") << 20 << false << false << 18;
    QTest::newRow("five of a longer file, then a request") << 5 << false << true << 2;
    QTest::newRow("thirty-three, the whole file, one bad") << 33 << true << false << 7;
}

void tst_FarmServer::chunkGroupsOfAnySize()
{
    QFETCH(int, chunks);
    QFETCH(bool, endsFile);
    QFETCH(bool, thenRequest);
    QFETCH(int, flipped);
    FarmServer server(FarmRole::Upload);
    QVERIFY(server.listen(0));
    RawFrameClient c;
    QVERIFY(c.connectTo(server.serverPort()));
    const int data = 70000;   // past the size whose check is worked out on the pool
    const qint64 total = qint64(data) * chunks + (endsFile ? 0 : data);
    QList<QByteArray> bodies;
    QByteArray stream;
    for (int i = 0; i < chunks; ++i) {
        QByteArray body(24 + data, Qt::Uninitialized);
        qToBigEndian<qint64>(77, body.data());
        qToBigEndian<qint64>(qint64(i) * data, body.data() + 8);
        qToBigEndian<qint64>(total, body.data() + 16);
        for (int j = 24; j < body.size(); ++j)
            body[j] = char(j * 13 + i * 5 + (j >> 7));
        bodies.append(body);
        QByteArray frame = buildRequestPacket(11, 1101, body, 100 + i);
        if (i == flipped)
            frame[28 + 24 + 999] = char(frame[28 + 24 + 999] ^ 0x04);
        stream += frame;
    }
    if (thenRequest)
        stream += buildRequestPacket(255, 0, QByteArray(), 100 + chunks);
    c.send(stream);
    const int frames = chunks + (thenRequest ? 1 : 0);
    QTRY_COMPARE_WITH_TIMEOUT(server.frameCount(), frames, 10000);
    const QList<ReceivedFrame> got = server.frames();
    for (int i = 0; i < chunks; ++i) {
        QCOMPARE(got.at(i).sn, 100 + i);
        QCOMPARE(got.at(i).checkOk, i != flipped);
        if (i != flipped)
            QVERIFY(got.at(i).body == bodies.at(i));
    }
    if (thenRequest)
        QCOMPARE(got.last().sn, 100 + chunks);
}

void tst_FarmServer::scripting_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("expectedState");   // -1: no answer
    QTest::newRow("handler") << QStringLiteral("handler") << 0;
    QTest::newRow("error state") << QStringLiteral("error") << 10099;
    QTest::newRow("scripted reply") << QStringLiteral("script") << 7;
    QTest::newRow("hang one command") << QStringLiteral("hangcmd") << -1;
    QTest::newRow("hang all") << QStringLiteral("hang") << -1;
}

void tst_FarmServer::scripting()
{
    QFETCH(QString, mode);
    QFETCH(int, expectedState);
    FarmServer server;
    QVERIFY(server.listen(0));
    server.setHandler(1, 0, [](FarmSession &s, const ReceivedFrame &req) { s.replyJson(req, 0, QJsonObject()); });
    if (mode == QLatin1String("error"))
        server.injectErrorState(1, 0, 10099, 1);
    if (mode == QLatin1String("script")) {
        ScriptedReply r;
        r.state = 7;
        r.body = "{\"x\":1}";
        server.scriptReply(1, 0, r);
    }
    if (mode == QLatin1String("hangcmd"))
        server.hangCommand(1, 0);
    if (mode == QLatin1String("hang"))
        server.setHang(true);

    RawFrameClient c;
    QVERIFY(c.connectTo(server.serverPort()));
    c.send(buildRequestPacket(1, 0, "{}", 1));
    if (expectedState < 0) {
        c.send(buildRequestPacket(255, 0, QByteArray(), 2));   // the heartbeat shows the link is alive
        QTRY_COMPARE_WITH_TIMEOUT(server.frameCount(), 2, 5000);
        if (mode != QLatin1String("hang"))
            c.waitForFrames(1);   // the heartbeat's answer, however slow the machine
        const QList<QByteArray> r = c.waitForFrames(2, 300);   // waits out a second answer that must not come
        QCOMPARE(r.size(), mode == QLatin1String("hang") ? 0 : 1);
        QCOMPARE(server.frameCount(), 2);   // recorded all the same
        return;
    }
    const QList<QByteArray> r = c.waitForFrames(1);
    QCOMPARE(r.size(), 1);
    QCOMPARE(stateOf(r.first()), expectedState);
    if (mode == QLatin1String("error")) {   // once only: the handler answers the next
        c.send(buildRequestPacket(1, 0, "{}", 3));
        QCOMPARE(c.waitForFrames(2).size(), 2);
        QCOMPARE(stateOf(c.frames().at(1)), 0);
    }
}

// The farm's pools take the cores the process may use (taskset, a container), not every online one.
void tst_FarmServer::checkPoolsFollowTheCores()
{
    QCOMPARE(FarmSession::checkThreads(), platform::poolThreads(8));
    QTemporaryDir dir;
    PinnedToOneCore pin;
    QVERIFY(pin.ok());
    const int pinned = FarmFileStore(dir.path()).endCheckThreads();
    pin.restore();
    QCOMPARE(pinned, 1);
    QCOMPARE(FarmFileStore(dir.path()).endCheckThreads(), platform::poolThreads(2));
}

void tst_FarmServer::dropAfterReceived()
{
    FarmServer server(FarmRole::Upload);
    QVERIFY(server.listen(0));
    server.setDropAfterReceived(100);
    RawFrameClient c;
    QVERIFY(c.connectTo(server.serverPort()));
    c.send(buildRequestPacket(11, 1101, QByteArray(500, 'd'), 1));
    QTRY_COMPARE(c.socket().state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(server.bytesReceived(), qint64(100));
    QCOMPARE(server.frameCount(), 0);
}

void tst_FarmServer::loopbackOnlyAndSeveralInstances()
{
    FarmServer a(FarmRole::Business), b(FarmRole::Download);
    QVERIFY(a.listen(0));
    QVERIFY(b.listen(0));
    QVERIFY(a.serverPort() != b.serverPort());
    // A taken port is reported, not fatal.
    FarmServer c;
    QVERIFY(!c.listen(a.serverPort()));
    QVERIFY(!c.errorString().isEmpty());
}

void tst_FarmServer::clusterAndHttpSide()
{
    FarmCluster farm;
    QVERIFY(farm.start());
    const QVariantMap ports = farm.world().data.value(QStringLiteral("ports")).toMap();
    QCOMPARE(ports.value(QStringLiteral("upload")).toInt(), int(farm.upload().serverPort()));
    farm.world().data.insert(QStringLiteral("latestVersion"), QStringLiteral("4.5.3.18"));
    QCOMPARE(farm.business().world().data.value(QStringLiteral("latestVersion")).toString(), QStringLiteral("4.5.3.18"));

    QNetworkAccessManager nam;
    QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/getUpdateVersion.htm").arg(farm.http().serverPort()))));
    QSignalSpy done(reply, &QNetworkReply::finished);
    QVERIFY(done.wait(5000));
    QCOMPARE(reply->readAll(), QByteArray("4.5.3.18"));
    delete reply;

    reply = nam.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/nothing").arg(farm.http().serverPort()))));
    QSignalSpy done2(reply, &QNetworkReply::finished);
    QVERIFY(done2.wait(5000));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    delete reply;
}

QTEST_GUILESS_MAIN(tst_FarmServer)
#include "tst_FarmServer.moc"
