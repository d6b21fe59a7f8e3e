// The farm floods the business link with replies, then sends a marked one. The link's receiver
// hands every reply on to a consumer on a third thread (as the reply dispatcher hands replies to
// the windows); the consumer is held until the flood is over. What waits in the client between
// the threads stays within the link's bound in frames, not the whole flood, and the marked reply
// is handled once the consumer goes.

#include "FarmServer.h"
#include "FarmSession.h"
#include "IOByTcp.h"
#include "LinkFrames.h"
#include "MyTcp.h"
#include "PackageHead.h"
#include "ReplyFlood.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {

constexpr int kMarkedSn = 777777;

QByteArray reply(int sn)
{
    return buildReplyPacket(sn, 0, 255, 21, 0, 0, QByteArrayLiteral(R"({"balance":1,"fee_dj":0})"));
}

// The windows' side: handles each reply handed on, once let go.
class Consumer : public QObject
{
    Q_OBJECT
public:
    std::atomic<bool> go{false};
    std::atomic<qint64> handled{0};
    std::atomic<bool> markedHandled{false};
    std::atomic<qint64> *handedOn = nullptr;
    std::atomic<qint64> mostWaiting{0};

public slots:
    void take(QByteArray frame)
    {
        // The most replies handed on and not yet handled, as the first one of them is reached.
        const qint64 waiting = handedOn->load() - handled.load();
        if (waiting > mostWaiting.load())
            mostWaiting = waiting;
        while (!go.load())
            QThread::msleep(1);
        RecvPackageHead_c head;
        if (head.fromByteArray(frame) && head.nSn == kMarkedSn)
            markedHandled = true;
        ++handled;
    }
};

// The reply dispatcher's side: every reply goes on, queued, to the consumer.
class Dispatcher : public QObject
{
    Q_OBJECT
public:
    std::atomic<qint64> handedOn{0};
    LinkFrames frames{this, &Dispatcher::take};

signals:
    void handOn(QByteArray frame);

public slots:
    void take(QByteArray frame, qlonglong, int, int)
    {
        ++handedOn;
        emit handOn(frame);
    }
};

class Threads
{
public:
    Threads()
    {
        for (QThread *t : {&link, &dispatch, &consume})
            t->start();
    }
    ~Threads()
    {
        for (QThread *t : {&link, &dispatch, &consume}) {
            t->quit();
            t->wait();
        }
    }
    QThread link, dispatch, consume;
};

} // namespace

class tst_ReplyFlood : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false")); }   // a log line per reply
    void whatWaitsBehindTheLinkIsBounded();
};

void tst_ReplyFlood::whatWaitsBehindTheLinkIsBounded()
{
    FarmServer server(FarmRole::Business);
    QVERIFY(server.listen(0));
    Threads threads;
    IOByTcp *link = nullptr;
    Dispatcher *dispatcher = nullptr;
    Consumer *consumer = nullptr;
    QObject linkHome, dispatchHome, consumeHome;
    linkHome.moveToThread(&threads.link);
    dispatchHome.moveToThread(&threads.dispatch);
    consumeHome.moveToThread(&threads.consume);
    QMetaObject::invokeMethod(&linkHome, [&] { link = new IOByTcp(-1, FARM_LINK_BUSINESS, 0); }, Qt::BlockingQueuedConnection);
    QMetaObject::invokeMethod(&consumeHome, [&] { consumer = new Consumer; }, Qt::BlockingQueuedConnection);
    QMetaObject::invokeMethod(&dispatchHome, [&] {
        dispatcher = new Dispatcher;
        dispatcher->frames.attach(link);
    }, Qt::BlockingQueuedConnection);
    consumer->handedOn = &dispatcher->handedOn;
    QObject::connect(dispatcher, &Dispatcher::handOn, consumer, &Consumer::take, Qt::QueuedConnection);
    const auto cleanup = qScopeGuard([&] {
        consumer->go = true;
        QMetaObject::invokeMethod(dispatcher, [&] { delete dispatcher; }, Qt::BlockingQueuedConnection);
        QMetaObject::invokeMethod(consumer, [&] { delete consumer; }, Qt::BlockingQueuedConnection);
        QMetaObject::invokeMethod(link, [&] { delete link; }, Qt::BlockingQueuedConnection);
    });

    QSignalSpy opened(&server, &FarmServer::sessionOpened);
    QMetaObject::invokeMethod(link, [&] {
        link->slotStartConnect(QHostAddress::LocalHost, server.serverPort(), -1, 0, FARM_LINK_BUSINESS);
    });
    QVERIFY(opened.wait(10000));
    FloodPlan plan;
    plan.frame = reply(1);
    plan.perSecond = 20000;
    plan.durationMs = 2000;
    plan.marked = reply(kMarkedSn);
    plan.maxUnsent = 16 * 1024;
    auto *flood = new ReplyFlood(server.lastSession(), plan);
    QSignalSpy marked(flood, &ReplyFlood::markedSent);
    flood->start();
    QVERIFY(marked.wait(30000));
    const qint64 sent = marked.first().first().toLongLong();
    // The flood is over and the consumer has not handled a reply yet: everything the client took
    // in waits between its threads, and that is no more than the link's bound and one read.
    QTRY_VERIFY_WITH_TIMEOUT(dispatcher->handedOn.load() > 0, 10000);
    // The bound is looked at between reads: one read (the system's buffer, twice the size asked
    // for) may come on top.
    const qint64 bound = IOByTcp::kBusinessHeldFrames + 2 * MyTcp::kFrameBoundReadBytes / plan.frame.size() + 1;
    // The farm wanted to send far more: the client's reading held it back.
    QVERIFY2(sent < qint64(plan.perSecond) * plan.durationMs / 1000, qPrintable(QString::number(sent)));
    QVERIFY2(dispatcher->handedOn.load() <= bound,
             qPrintable(QStringLiteral("%1 of %2 replies handed on, none handled").arg(dispatcher->handedOn.load()).arg(sent)));
    QVERIFY(dispatcher->frames.peakOutstanding() <= bound);
    // Once the consumer goes, the flood and the marked reply behind it are handled.
    consumer->go = true;
    QTRY_VERIFY_WITH_TIMEOUT(consumer->markedHandled.load(), 30000);
    QCOMPARE(consumer->handled.load(), sent + 1);
    QVERIFY(consumer->mostWaiting.load() <= bound);
}

QTEST_MAIN(tst_ReplyFlood)
#include "tst_ReplyFlood.moc"
