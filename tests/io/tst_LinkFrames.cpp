// A link's frames reach a receiver on another thread in batches: in order, none lost when the
// link goes away, none after a detach; a receiver on the link's own thread gets each at once.

#include "IOByTcp.h"
#include "LinkFrames.h"
#include "MyTcp.h"
#include "PackageHead.h"

#include <QLoggingCategory>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

QByteArray replies(int first, int count)
{
    QByteArray stream;
    for (int i = first; i < first + count; ++i)
        stream += buildReplyPacket(i, 0, 1, 1003, 0, 0, QByteArrayLiteral(R"({"error":0})"));
    return stream;
}

// One reply of about `size` bytes (its body filled with a byte of its number).
QByteArray replyOfSize(int sn, int size)
{
    return buildReplyPacket(sn, 0, 1, 1003, 0, 0, QByteArray(qMax(0, size - 36), char('a' + sn % 26)));
}

int snOf(const QByteArray &frame)
{
    RecvPackageHead_c head;
    return head.fromByteArray(frame) ? head.nSn : -1;
}

class Sink : public QObject
{
    Q_OBJECT
public:
    QList<int> sns;
    QList<QByteArray> frames;
    QList<QPair<int, int>> from;   // farm id and index of each frame
    int wakeUps = 0;
    QThread *calledOn = nullptr;
    std::function<void()> afterTake;

    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::MetaCall)
            ++wakeUps;
        return QObject::event(e);
    }

public slots:
    void take(QByteArray frame, qlonglong length, int farmid, int index)
    {
        QCOMPARE(length, qlonglong(frame.size()));
        sns.append(snOf(frame));
        frames.append(frame);
        from.append({farmid, index});
        calledOn = QThread::currentThread();
        if (afterTake)
            afterTake();
    }
};

// A link on a thread of its own, fed bytes as if its socket had read them.
class LinkOnThread
{
public:
    LinkOnThread()
    {
        m_thread.setObjectName(QStringLiteral("test-link"));
        m_thread.start();
        QObject home;
        home.moveToThread(&m_thread);
        QMetaObject::invokeMethod(&home, [this] { link = new IOByTcp(7, FARM_LINK_QUERY, 2); }, Qt::BlockingQueuedConnection);
    }
    ~LinkOnThread() { stop(); }

    // Returns once the link has cut and passed on every frame of the bytes.
    void feed(const QByteArray &bytes)
    {
        QMetaObject::invokeMethod(link, [l = link, bytes] { l->myTcp()->makePackage(bytes, bytes.size()); }, Qt::BlockingQueuedConnection);
    }
    // The link is deleted on its thread and the thread ends.
    void stop()
    {
        if (!m_thread.isRunning())
            return;
        if (link)
            QMetaObject::invokeMethod(link, [l = link] { delete l; }, Qt::BlockingQueuedConnection);
        link = nullptr;
        m_thread.quit();
        m_thread.wait();
    }

    IOByTcp *link = nullptr;

private:
    QThread m_thread;
};

QList<int> range(int first, int count)
{
    QList<int> out;
    for (int i = first; i < first + count; ++i)
        out.append(i);
    return out;
}

} // namespace

class tst_LinkFrames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false")); }   // a log line per reply
    void orderKeptAcrossManyFrames();
    void framesWaitingAreBatched();
    void noFrameLostWhenTheLinkStops();
    void oneWakeUpPerRead();
    void linkDeletedRightAfterItsRead();
    void framesAfterDetachNotDelivered();
    void receiverGoneWithFramesWaiting();
    void attachedOnce();
    void sameThreadReceiverGetsFramesAtOnce();
    void framesWholeAcrossReads_data();
    void framesWholeAcrossReads();
    void heldTillHandledThenLetGo();
    void receiverGoneWhileDraining();
    void sameThreadReceiverDetachingMidRead();
};

void tst_LinkFrames::orderKeptAcrossManyFrames()
{
    LinkOnThread l;
    Sink sink;
    LinkFrames frames(&sink, &Sink::take);
    QVERIFY(frames.attach(l.link));
    const int kFrames = 50000;
    const QByteArray stream = replies(0, kFrames);
    // Fed in reads of odd sizes while the receiver drains: batches of every length meet.
    std::unique_ptr<QThread> feeder(QThread::create([&] {
        for (int pos = 0; pos < stream.size(); pos += 4093)
            l.feed(stream.mid(pos, 4093));
    }));
    feeder->start();
    QTRY_COMPARE_WITH_TIMEOUT(sink.sns.size(), kFrames, 30000);
    QVERIFY(feeder->wait(30000));
    QCOMPARE(sink.sns, range(0, kFrames));
    QCOMPARE(sink.from.first(), qMakePair(7, 2));
    QCOMPARE(sink.from.count(qMakePair(7, 2)), kFrames);
    QCOMPARE(sink.calledOn, QThread::currentThread());
    QVERIFY2(sink.wakeUps < kFrames / 10, qPrintable(QString::number(sink.wakeUps)));
}

void tst_LinkFrames::framesWaitingAreBatched()
{
    LinkOnThread l;
    Sink sink;
    LinkFrames frames(&sink, &Sink::take);
    frames.attach(l.link);
    l.feed(replies(0, 500));   // the receiver's thread is busy meanwhile
    l.feed(replies(500, 500));
    QTRY_COMPARE_WITH_TIMEOUT(sink.sns.size(), 1000, 20000);
    QCOMPARE(sink.wakeUps, 1);
    QCOMPARE(sink.sns, range(0, 1000));
}

void tst_LinkFrames::noFrameLostWhenTheLinkStops()
{
    LinkOnThread l;
    Sink sink;
    LinkFrames frames(&sink, &Sink::take);
    frames.attach(l.link);
    l.feed(replies(0, 300));
    l.stop();   // link deleted, its thread ended, before the receiver looked
    QVERIFY(!frames.isAttached(nullptr));
    QTRY_COMPARE_WITH_TIMEOUT(sink.sns.size(), 300, 20000);
    QCOMPARE(sink.sns, range(0, 300));
}

void tst_LinkFrames::oneWakeUpPerRead()
{
    // The receiver waits in its event loop all the while: each read still wakes it once, after
    // the link has cut every frame of it, not once per frame it could catch in between.
    LinkOnThread l;
    Sink sink;
    LinkFrames frames(&sink, &Sink::take);
    frames.attach(l.link);
    std::unique_ptr<QThread> feeder(QThread::create([&] {
        for (int read = 0; read < 4; ++read)
            l.feed(replies(read * 2000, 2000));
    }));
    // An event loop that takes each wake-up the moment it comes (a test wait would sleep between).
    QEventLoop loop;
    sink.afterTake = [&] {
        if (sink.sns.size() == 8000)
            loop.quit();
    };
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    feeder->start();
    loop.exec();
    QVERIFY(feeder->wait(5000));
    QCOMPARE(sink.sns, range(0, 8000));
    QVERIFY2(sink.wakeUps <= 4, qPrintable(QString::number(sink.wakeUps)));
}

void tst_LinkFrames::linkDeletedRightAfterItsRead()
{
    // The wake-up that waited on the link's thread goes with the link: the frames still come.
    LinkOnThread l;
    Sink sink;
    LinkFrames frames(&sink, &Sink::take);
    frames.attach(l.link);
    const QByteArray bytes = replies(0, 200);
    QMetaObject::invokeMethod(l.link, [link = l.link, bytes] {
        link->myTcp()->makePackage(bytes, bytes.size());
        delete link;
    }, Qt::BlockingQueuedConnection);
    l.link = nullptr;
    l.stop();
    QTRY_COMPARE_WITH_TIMEOUT(sink.sns.size(), 200, 20000);
    QCOMPARE(sink.sns, range(0, 200));
}

void tst_LinkFrames::framesAfterDetachNotDelivered()
{
    LinkOnThread l;
    Sink sink, marker;
    LinkFrames frames(&sink, &Sink::take);
    frames.attach(l.link);
    l.feed(replies(0, 5));
    QTRY_COMPARE_WITH_TIMEOUT(sink.sns.size(), 5, 20000);

    l.feed(replies(5, 3));   // taken in before the detach: still delivered
    frames.detach(l.link);
    QVERIFY(!frames.isAttached(l.link));
    l.feed(replies(8, 4));   // after it: never

    // A second receiver on this thread sees a frame sent after all of them: by then anything
    // posted for the first one has been delivered.
    LinkFrames markerFrames(&marker, &Sink::take);
    markerFrames.attach(l.link);
    l.feed(replies(99, 1));
    QTRY_COMPARE_WITH_TIMEOUT(marker.sns, QList<int>{99}, 20000);
    QCOMPARE(sink.sns, range(0, 8));

    QVERIFY(frames.attach(l.link));   // attached again: frames flow again
    l.feed(replies(12, 2));
    QTRY_COMPARE_WITH_TIMEOUT(sink.sns, range(0, 8) + range(12, 2), 20000);
}

void tst_LinkFrames::receiverGoneWithFramesWaiting()
{
    LinkOnThread l;
    Sink marker;
    LinkFrames markerFrames(&marker, &Sink::take);
    markerFrames.attach(l.link);
    {
        auto sink = std::make_unique<Sink>();
        LinkFrames frames(sink.get(), &Sink::take);
        frames.attach(l.link);
        l.feed(replies(0, 50));   // posted, not delivered yet
    }
    l.feed(replies(50, 50));   // the receiver is gone: its frames go nowhere
    QTRY_COMPARE_WITH_TIMEOUT(marker.sns.size(), 100, 20000);
}

void tst_LinkFrames::attachedOnce()
{
    LinkOnThread l;
    Sink sink;
    LinkFrames frames(&sink, &Sink::take);
    QVERIFY(frames.attach(l.link));
    QVERIFY(!frames.attach(l.link));
    QVERIFY(!frames.attach(nullptr));
    l.feed(replies(0, 3));
    QTRY_COMPARE_WITH_TIMEOUT(sink.sns.size(), 3, 20000);
    QCOMPARE(sink.sns, range(0, 3));
}

void tst_LinkFrames::sameThreadReceiverGetsFramesAtOnce()
{
    IOByTcp link(4, FARM_LINK_UPLOAD, 1);
    Sink sink;
    LinkFrames frames(&sink, &Sink::take);
    frames.attach(&link);
    const QByteArray bytes = replies(0, 3);
    link.myTcp()->makePackage(bytes, bytes.size());
    QCOMPARE(sink.sns, range(0, 3));
    QCOMPARE(sink.from.first(), qMakePair(4, 1));
    QCOMPARE(sink.wakeUps, 0);
}

void tst_LinkFrames::framesWholeAcrossReads_data()
{
    // Small frames are copied to the receiver, large ones shared: either way in order, whole,
    // once, however the reads cut them.
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<int>("readSize");
    QTest::newRow("small, header split") << QList<int>{48, 48, 48, 48} << 20;
    QTest::newRow("small, one byte a read") << QList<int>{40, 41, 42} << 1;
    QTest::newRow("large between small") << QList<int>{60, 9000, 60, 60, 20000, 60} << 3001;
    QTest::newRow("at the copy bound") << QList<int>{4095, 4096, 4097, 100} << 4096;
    QTest::newRow("large in one read") << QList<int>{100000, 50} << 200000;
}

void tst_LinkFrames::framesWholeAcrossReads()
{
    QFETCH(QList<int>, sizes);
    QFETCH(int, readSize);
    LinkOnThread l;
    Sink sink;
    LinkFrames frames(&sink, &Sink::take);
    QVERIFY(frames.attach(l.link));
    QList<QByteArray> sent;
    QByteArray stream;
    for (int i = 0; i < sizes.size(); ++i) {
        sent.append(replyOfSize(i, sizes.at(i)));
        stream += sent.last();
    }
    for (int pos = 0; pos < stream.size(); pos += readSize)
        l.feed(stream.mid(pos, readSize));
    QTRY_COMPARE_WITH_TIMEOUT(sink.frames.size(), sent.size(), 10000);
    QCOMPARE(sink.frames, sent);
    QCOMPARE(sink.from.count(qMakePair(7, 2)), sent.size());
}

void tst_LinkFrames::heldTillHandledThenLetGo()
{
    // The link's frames stay held while the receiver has not handled them (the link's bound on
    // waiting frames counts them), and are let go once it has, small and large alike.
    LinkOnThread l;
    Sink sink;
    LinkFrames frames(&sink, &Sink::take);
    frames.attach(l.link);
    QList<QByteArray> kept;   // the link's own frames, as its socket owner passed them on
    QMetaObject::invokeMethod(l.link, [&] {
        QObject::connect(l.link->myTcp(), &MyTcp::signalRecvPackage, l.link,
                         [&kept](const QByteArray &frame, qlonglong) { kept.append(frame); });
    }, Qt::BlockingQueuedConnection);
    const QByteArray stream = replyOfSize(1, 80) + replyOfSize(2, 9000) + replyOfSize(3, 80);
    l.feed(stream);   // this thread has not drained yet
    QCOMPARE(kept.size(), 3);
    for (const QByteArray &frame : kept)
        QVERIFY(!frame.isDetached());
    QTRY_COMPARE_WITH_TIMEOUT(sink.sns, (QList<int>{1, 2, 3}), 20000);
    sink.frames.clear();   // the receiver's copy of the large one
    // Let go of on the link's thread after the receiver's call.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(kept.begin(), kept.end(), [](const QByteArray &f) { return f.isDetached(); }), 20000);
}

void tst_LinkFrames::receiverGoneWhileDraining()
{
    // The receiver's end in the middle of a batch: nothing more reaches it, nothing is left held.
    LinkOnThread l;
    Sink marker;
    LinkFrames markerFrames(&marker, &Sink::take);
    markerFrames.attach(l.link);
    QList<QByteArray> kept;
    QMetaObject::invokeMethod(l.link, [&] {
        QObject::connect(l.link->myTcp(), &MyTcp::signalRecvPackage, l.link,
                         [&kept](const QByteArray &frame, qlonglong) { kept.append(frame); });
    }, Qt::BlockingQueuedConnection);
    auto sink = std::make_unique<Sink>();
    auto frames = std::make_unique<LinkFrames>(sink.get(), &Sink::take);
    frames->attach(l.link);
    int seen = 0;
    sink->afterTake = [&] {
        ++seen;
        if (seen == 3)
            frames.reset();   // as a receiver whose members go while it handles a frame
    };
    l.feed(replies(0, 10) + replyOfSize(10, 9000) + replies(11, 5));
    QTRY_COMPARE_WITH_TIMEOUT(marker.sns.size(), 16, 20000);
    QCOMPARE(seen, 3);
    QCOMPARE(sink->sns, (QList<int>{0, 1, 2}));
    l.feed(replies(16, 4));   // nobody attached for it any more
    QTRY_COMPARE_WITH_TIMEOUT(marker.sns.size(), 20, 20000);
    QCOMPARE(seen, 3);
    marker.frames.clear();
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(kept.begin(), kept.end(), [](const QByteArray &f) { return f.isDetached(); }), 20000);
}

void tst_LinkFrames::sameThreadReceiverDetachingMidRead()
{
    IOByTcp link(4, FARM_LINK_UPLOAD, 1);
    Sink sink;
    LinkFrames frames(&sink, &Sink::take);
    frames.attach(&link);
    sink.afterTake = [&] {
        if (sink.sns.size() == 2)
            frames.detach(&link);
    };
    const QByteArray bytes = replies(0, 5);
    link.myTcp()->makePackage(bytes, bytes.size());
    QCOMPARE(sink.sns, range(0, 2));
    link.myTcp()->makePackage(bytes, bytes.size());
    QCOMPARE(sink.sns, range(0, 2));
}

QTEST_GUILESS_MAIN(tst_LinkFrames)
#include "tst_LinkFrames.moc"
