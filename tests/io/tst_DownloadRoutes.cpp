// A download's route on its link: which chunks the link takes itself, which go to the dispatcher,
// and that the file's order holds across the verdicts.

#include "DownloadRoutes.h"
#include "PackageHead.h"
#include "Protocol.h"

#include <QCoreApplication>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

QByteArray chunk(qint64 fileId, int sn, qint64 start, int bytes = 8, int cmd = proto::download::kData.cmd,
                 int state = proto::state::kDataChunk)
{
    QByteArray body(16, '\0');
    qToBigEndian<qint64>(fileId, reinterpret_cast<uchar *>(body.data()));
    qToBigEndian<qint64>(start, reinterpret_cast<uchar *>(body.data()) + 8);
    body += QByteArray(bytes, char('a' + start % 26));
    return buildReplyPacket(sn, 3, proto::download::kModule, cmd, 0, state, body);
}

qint64 startOf(const QByteArray &frame)
{
    return qFromBigEndian<qint64>(frame.constData() + 44);
}

struct Rig
{
    QObject link;   // the link's thread is this one
    std::shared_ptr<DownloadRoutes> routes = std::make_shared<DownloadRoutes>(&link);
    std::shared_ptr<DownloadRoute> route = std::make_shared<DownloadRoute>(7, 0);
    std::vector<qint64> taken;   // starts, in the order the writer got them
    int ends = 0;

    Rig()
    {
        routes->add(route);
        route->arm([this](const QByteArray &frame) { taken.push_back(startOf(frame)); }, [this] { ++ends; });
    }
    // The dispatcher's verdict on a chunk it was handed, delivered on the link's thread.
    void verdict(const QByteArray &frame, int sn)
    {
        route->taken(frame, sn);
        QCoreApplication::sendPostedEvents();
    }
    void dropped(const QByteArray &frame)
    {
        route->dropped(frame);
        QCoreApplication::sendPostedEvents();
    }
    // The first chunk of request sn, let through by the dispatcher.
    bool letThrough(int sn)
    {
        const QByteArray first = chunk(7, sn, 0);
        if (routes->take(first))
            return false;   // the first chunk of a request is the dispatcher's to judge
        verdict(first, sn);
        return true;
    }
};

void settle()
{
    QCoreApplication::sendPostedEvents();
}

// Another thread's progress, looked at each millisecond, within a bound.
template <class Condition>
bool waitFor(Condition condition)
{
    QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(1);
    }
    return true;
}

} // namespace

class TestDownloadRoutes : public QObject
{
    Q_OBJECT

private slots:
    void firstChunkWaitsForTheDispatcher();
    void orderHoldsAcrossTheVerdicts();
    void otherFramesPassOn_data();
    void otherFramesPassOn();
    void droppedChunksAreNotWritten();
    void olderRequestGivesWay();
    void nothingAfterClose();
    void endComesAfterTheChunks();
    void unarmedRouteTakesNothing();
    void verdictOnACopyOfTheChunk();
    void verdictAnswersForThoseBefore();
    void heldChunksAreBounded();
    void closeWhileTheLinkTakes();
};

void TestDownloadRoutes::firstChunkWaitsForTheDispatcher()
{
    Rig rig;
    const QByteArray first = chunk(7, 11, 0);
    QVERIFY(!rig.routes->take(first));   // to the dispatcher
    QVERIFY(rig.taken.empty());
    rig.route->taken(first, 11);
    settle();
    QCOMPARE(rig.taken, (std::vector<qint64>{0}));
    // Let through: the next chunks of that request are the link's.
    QVERIFY(rig.routes->take(chunk(7, 11, 8)));
    QVERIFY(rig.routes->take(chunk(7, 11, 16)));
    QCOMPARE(rig.taken, (std::vector<qint64>{0, 8, 16}));
}

void TestDownloadRoutes::orderHoldsAcrossTheVerdicts()
{
    Rig rig;
    const QByteArray a = chunk(7, 11, 0);
    const QByteArray b = chunk(7, 11, 8);
    QVERIFY(!rig.routes->take(a));
    QVERIFY(!rig.routes->take(b));   // no verdict yet: the dispatcher's too
    rig.verdict(a, 11);
    // Read while b waits for its verdict: held here, behind it.
    QVERIFY(rig.routes->take(chunk(7, 11, 16)));
    QVERIFY(rig.routes->take(chunk(7, 11, 24)));
    QCOMPARE(rig.taken, (std::vector<qint64>{0}));
    rig.verdict(b, 11);
    QCOMPARE(rig.taken, (std::vector<qint64>{0, 8, 16, 24}));
    QVERIFY(rig.routes->take(chunk(7, 11, 32)));
    QCOMPARE(rig.taken.back(), qint64(32));
}

void TestDownloadRoutes::otherFramesPassOn_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("another file") << chunk(8, 11, 8);
    QTest::newRow("the offline kind") << chunk(7, 11, 8, 8, proto::download::kDataOffline.cmd);
    QTest::newRow("the end of the file") << chunk(7, 11, 8, 8, proto::download::kData.cmd, proto::state::kDataFinished);
    QTest::newRow("a failure") << chunk(7, 11, 8, 8, proto::download::kData.cmd, proto::state::kDataRefused);
    QTest::newRow("a frame too short for its file id") << chunk(7, 11, 8).left(43);
    QTest::newRow("another module") << buildReplyPacket(11, 3, 11, proto::download::kData.cmd, 0, proto::state::kDataChunk, QByteArray(24, 'x'));
}

void TestDownloadRoutes::otherFramesPassOn()
{
    QFETCH(QByteArray, frame);
    Rig rig;
    QVERIFY(rig.letThrough(11));
    QVERIFY(!rig.routes->take(frame));
    QCOMPARE(rig.taken, (std::vector<qint64>{0}));
    // And they hold up nothing of the file.
    QVERIFY(rig.routes->take(chunk(7, 11, 8)));
}

void TestDownloadRoutes::droppedChunksAreNotWritten()
{
    Rig rig;
    const QByteArray foreign = chunk(7, 99, 0);
    QVERIFY(!rig.routes->take(foreign));
    rig.dropped(foreign);
    QVERIFY(rig.taken.empty());
    // Still nothing let through: the next chunk asks the dispatcher again.
    QVERIFY(!rig.routes->take(chunk(7, 99, 0)));
}

void TestDownloadRoutes::olderRequestGivesWay()
{
    Rig rig;
    QVERIFY(rig.letThrough(11));
    // A chunk of another request goes to the dispatcher; one of the old request behind it waits.
    const QByteArray renewed = chunk(7, 12, 0);
    QVERIFY(!rig.routes->take(renewed));
    QVERIFY(rig.routes->take(chunk(7, 11, 8)));
    rig.verdict(renewed, 12);
    // The old request's chunk is no longer the file's; the new one's are taken from now on.
    QCOMPARE(rig.taken, (std::vector<qint64>{0, 0}));
    const QByteArray stale = chunk(7, 11, 16);
    QVERIFY(!rig.routes->take(stale));
    rig.dropped(stale);
    QVERIFY(rig.routes->take(chunk(7, 12, 8)));
    QCOMPARE(rig.taken, (std::vector<qint64>{0, 0, 8}));
}

void TestDownloadRoutes::nothingAfterClose()
{
    Rig rig;
    const QByteArray first = chunk(7, 11, 0);
    const QByteArray second = chunk(7, 11, 8);
    QVERIFY(!rig.routes->take(first));
    QVERIFY(!rig.routes->take(second));
    rig.route->taken(first, 11);
    rig.route->close();
    rig.route->taken(second, 11);
    settle();
    QVERIFY(rig.taken.empty());
    QVERIFY(rig.route->isClosed());
    // The link forgets it: its chunks go to the dispatcher, which drops them.
    QVERIFY(!rig.routes->take(chunk(7, 11, 0)));
    rig.route->ended();
    settle();
    QCOMPARE(rig.ends, 0);
}

void TestDownloadRoutes::endComesAfterTheChunks()
{
    Rig rig;
    const QByteArray b = chunk(7, 11, 8);
    QVERIFY(rig.letThrough(11));
    QVERIFY(!rig.routes->take(chunk(7, 12, 0)));   // waits for a verdict that never comes
    QVERIFY(rig.routes->take(b));                  // held behind it
    rig.route->ended();
    rig.route->arm([](const QByteArray &) {}, [] {});   // armed once: the first taker stays
    settle();
    QCOMPARE(rig.taken, (std::vector<qint64>{0, 8}));
    QCOMPARE(rig.ends, 1);
}

void TestDownloadRoutes::unarmedRouteTakesNothing()
{
    QObject link;
    auto routes = std::make_shared<DownloadRoutes>(&link);
    auto route = std::make_shared<DownloadRoute>(7, 0);
    routes->add(route);
    const QByteArray first = chunk(7, 11, 0);
    QVERIFY(!routes->take(first));
    route->taken(first, 11);   // its worker is not wired yet: nothing is written
    settle();
    QVERIFY(!routes->take(chunk(7, 11, 8)));
    route->close();
}

// The dispatcher gets a small frame as a copy of its own: its verdict still names the chunk.
void TestDownloadRoutes::verdictOnACopyOfTheChunk()
{
    Rig rig;
    QVERIFY(rig.letThrough(11));
    const QByteArray renewed = chunk(7, 12, 0);
    QVERIFY(!rig.routes->take(renewed));
    QVERIFY(!rig.routes->take(chunk(7, 12, 8)));   // not let through yet: the dispatcher's too
    const QByteArray copy(renewed.constData(), renewed.size());
    rig.verdict(copy, 12);
    QVERIFY(rig.routes->take(chunk(7, 12, 16)));   // parked behind the second
    rig.verdict(QByteArray(chunk(7, 12, 8).constData(), chunk(7, 12, 8).size()), 12);
    QCOMPARE(rig.taken, (std::vector<qint64>{0, 0, 8, 16}));
    QCOMPARE(rig.route->heldBytes(), qint64(0));
    QVERIFY(rig.routes->take(chunk(7, 12, 24)));
    QCOMPARE(rig.taken.back(), qint64(24));
}

// The dispatcher judges in the link's order: a verdict answers for the chunks handed over before
// it, which would otherwise hold the file's next chunks for good.
void TestDownloadRoutes::verdictAnswersForThoseBefore()
{
    Rig rig;
    QVERIFY(rig.letThrough(11));
    const QByteArray passedOver = chunk(7, 99, 8);
    const QByteArray foreign = chunk(7, 98, 8);
    QVERIFY(!rig.routes->take(passedOver));
    QVERIFY(!rig.routes->take(foreign));
    QVERIFY(rig.routes->take(chunk(7, 11, 8)));   // parked behind both
    rig.dropped(foreign);
    QCOMPARE(rig.taken, (std::vector<qint64>{0, 8}));
    QCOMPARE(rig.route->heldBytes(), qint64(0));
}

// While verdicts are behind, what a route holds for them stops the link's reading at its bound;
// the verdict lets it read on, and what it held is taken in order.
void TestDownloadRoutes::heldChunksAreBounded()
{
    Rig rig;
    QVERIFY(rig.letThrough(11));
    const int bytes = 512 * 1024;
    const QByteArray renewed = chunk(7, 12, 0, bytes);
    QVERIFY(!rig.routes->take(renewed));
    QVERIFY(rig.routes->room());
    int parked = 0;
    for (qint64 start = bytes; rig.routes->room(); start += bytes) {
        QVERIFY(parked < 64);
        QVERIFY(!rig.routes->take(chunk(7, 12, start, bytes)));   // not let through: handed over too
        ++parked;
    }
    QVERIFY(rig.route->heldBytes() >= DownloadRoute::kHeldBytes);
    QVERIFY(rig.route->heldBytes() < DownloadRoute::kHeldBytes + 2 * (bytes + 52));
    rig.verdict(renewed, 12);
    QVERIFY(rig.route->heldBytes() > 0);   // the others still wait for theirs
    for (int i = 1; i <= parked; ++i)
        rig.verdict(chunk(7, 12, qint64(i) * bytes, bytes), 12);
    QVERIFY(rig.routes->room());
    QCOMPARE(int(rig.taken.size()), 2 + parked);
    // A closed route holds the link back no more, whatever it held.
    const QByteArray next = chunk(7, 13, 0, bytes);
    for (int i = 0; rig.routes->room(); ++i) {
        QVERIFY(i < 64);
        rig.routes->take(i == 0 ? next : chunk(7, 13, qint64(i) * bytes, bytes));
    }
    rig.route->close();
    QVERIFY(rig.routes->room());
    settle();
    QCOMPARE(rig.route->heldBytes(), qint64(0));
}

// The link's thread takes chunks as fast as it can while this one closes the route: once close()
// has returned, no chunk reaches the taker, and one being taken was waited for. The threads meet
// only through the route and atomics (a plain thread, not an event loop: the sanitizer sees all).
void TestDownloadRoutes::closeWhileTheLinkTakes()
{
    for (int round = 0; round < 200; ++round) {
        auto route = std::make_shared<DownloadRoute>(7, 0);
        std::atomic<int> inside{0};
        std::atomic<int> takes{0};
        std::atomic<int> attempts{0};
        std::atomic<bool> reading{true};
        route->arm([&](const QByteArray &) {
            ++inside;
            ++takes;
            --inside;
        }, [] {});
        std::thread linkThread([&] {
            QObject link;   // the link lives on this thread
            auto routes = std::make_shared<DownloadRoutes>(&link);
            routes->add(route);
            const QByteArray first = chunk(7, 11, 0);
            routes->take(first);
            route->taken(first, 11);
            QCoreApplication::sendPostedEvents(&link);   // the verdict, here on the link's thread
            for (qint64 start = 8; reading.load(); start += 8) {
                routes->take(chunk(7, 11, start));
                ++attempts;
            }
        });
        // Closed at a different point of the stream each round.
        const bool started = waitFor([&] { return takes.load() > round % 13; });
        if (started)
            route->close();
        const int insideAtClose = inside.load();
        const int atClose = takes.load();
        const int attemptsAtClose = attempts.load();
        const bool readOn = started && waitFor([&] { return attempts.load() > attemptsAtClose + 50; });
        reading = false;
        linkThread.join();
        QVERIFY(started);
        QCOMPARE(insideAtClose, 0);
        QVERIFY(readOn);
        QCOMPARE(takes.load(), atClose);
    }
}

QTEST_GUILESS_MAIN(TestDownloadRoutes)
#include "tst_DownloadRoutes.moc"
