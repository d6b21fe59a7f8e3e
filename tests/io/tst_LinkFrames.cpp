// A link's frames reach a receiver on another thread in batches: in order, none lost when the
// link goes away, none after a detach; a receiver on the link's own thread gets each at once.

#include "IOByTcp.h"
#include "LinkFrames.h"
#include "MyTcp.h"
#include "PackageHead.h"

#include <QLoggingCategory>
#include <QThread>
#include <QtTest>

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
    QTRY_COMPARE(sink.sns.size(), 1000);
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
    QTRY_COMPARE(sink.sns.size(), 300);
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
    QTRY_COMPARE(sink.sns.size(), 200);
    QCOMPARE(sink.sns, range(0, 200));
}

void tst_LinkFrames::framesAfterDetachNotDelivered()
{
    LinkOnThread l;
    Sink sink, marker;
    LinkFrames frames(&sink, &Sink::take);
    frames.attach(l.link);
    l.feed(replies(0, 5));
    QTRY_COMPARE(sink.sns.size(), 5);

    l.feed(replies(5, 3));   // taken in before the detach: still delivered
    frames.detach(l.link);
    QVERIFY(!frames.isAttached(l.link));
    l.feed(replies(8, 4));   // after it: never

    // A second receiver on this thread sees a frame sent after all of them: by then anything
    // posted for the first one has been delivered.
    LinkFrames markerFrames(&marker, &Sink::take);
    markerFrames.attach(l.link);
    l.feed(replies(99, 1));
    QTRY_COMPARE(marker.sns, QList<int>{99});
    QCOMPARE(sink.sns, range(0, 8));

    QVERIFY(frames.attach(l.link));   // attached again: frames flow again
    l.feed(replies(12, 2));
    QTRY_COMPARE(sink.sns, range(0, 8) + range(12, 2));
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
    QTRY_COMPARE(marker.sns.size(), 100);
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
    QTRY_COMPARE(sink.sns.size(), 3);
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

QTEST_GUILESS_MAIN(tst_LinkFrames)
#include "tst_LinkFrames.moc"
