// The one timer service: each client at its own period, the clients of a second served in one
// wake-up, stopped clients in no schedule, the work on the client's own thread.

#include "TickService.h"

#include <QThread>
#include <QtTest>

class tst_TickService : public QObject
{
    Q_OBJECT

private slots:
    void eachClientAtItsPeriod_data();
    void eachClientAtItsPeriod();
    void clientsOfASecondShareOneWakeUp();
    void stoppedClientCostsNothing();
    void startedAtItsOwnPhase();
    void goneOwnerGetsNoWork();
    void unwantedTickWakesNobody();
    void workRunsOnTheClientsThread();
    void processServiceEndsAndComesBack();
    void sleepingTickSleepsAndWakes();
    void wakeFromAnotherThreadWhileItWorks();
};

namespace {

struct FakeClock
{
    qint64 ms = 0;
    TickService::Clock clock()
    {
        return [this] { return ms; };
    }
};

// Moves the clock in steps up to until, serving what is due at each; the times work ran.
void runUntil(FakeClock &clock, TickService &service, qint64 until, qint64 step = 50)
{
    while (clock.ms < until) {
        clock.ms += step;
        service.runDue();
        QCoreApplication::processEvents();
    }
}

} // namespace

void tst_TickService::eachClientAtItsPeriod_data()
{
    QTest::addColumn<int>("startAt");
    QTest::addColumn<int>("period");
    QTest::addColumn<QList<qint64>>("ran");   // clock times within 10 s
    QTest::newRow("a second") << 0 << 1000 << QList<qint64>{1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000};
    QTest::newRow("a second, started between seconds: on whole seconds")
        << 300 << 1000 << QList<qint64>{2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000};
    QTest::newRow("2.5 s: kept on average") << 0 << 2500 << QList<qint64>{3000, 5000, 8000, 10000};
    QTest::newRow("61 s: not within ten") << 0 << 61000 << QList<qint64>{};
    QTest::newRow("under a second: exact") << 100 << 400 << QList<qint64>{500, 900, 1300, 1700, 2100, 2500, 2900, 3300, 3700,
                                                                          4100, 4500, 4900, 5300, 5700, 6100, 6500, 6900,
                                                                          7300, 7700, 8100, 8500, 8900, 9300, 9700};
}

void tst_TickService::eachClientAtItsPeriod()
{
    QFETCH(int, startAt);
    QFETCH(int, period);
    QFETCH(QList<qint64>, ran);
    FakeClock clock;
    TickService service(clock.clock());
    QObject owner;
    QList<qint64> times;
    TickClient client(&owner, [&] { times << clock.ms; }, &service);
    runUntil(clock, service, startAt);
    client.start(period);
    QVERIFY(client.isActive());
    QCOMPARE(client.interval(), period);
    runUntil(clock, service, 10000);
    QCOMPARE(times, ran);
}

// Queues, heartbeats and refreshes of many threads wake the process once a second, not once each.
void tst_TickService::clientsOfASecondShareOneWakeUp()
{
    FakeClock clock;
    TickService service(clock.clock());
    QObject owner;
    int runs = 0;
    std::vector<std::unique_ptr<TickClient>> clients;
    for (int period : {1000, 1000, 2000, 3000, 1000, 61000}) {
        clients.push_back(std::make_unique<TickClient>(&owner, [&] { ++runs; }, &service));
        runUntil(clock, service, clock.ms + 170);   // started at different moments
        clients.back()->start(period);
    }
    const qint64 from = service.wakeUps();
    const int runsFrom = runs;
    runUntil(clock, service, clock.ms + 6000, 10);
    QCOMPARE(service.wakeUps() - from, qint64(6));
    QCOMPARE(runs - runsFrom, 3 * 6 + 3 + 2);
}

void tst_TickService::stoppedClientCostsNothing()
{
    FakeClock clock;
    TickService service(clock.clock());
    QObject owner;
    int runs = 0;
    TickClient client(&owner, [&] { ++runs; }, &service);
    QCOMPARE(service.nextDue(), qint64(-1));   // registered, not started
    client.start(1000);
    QCOMPARE(service.nextDue(), qint64(1000));
    client.stop();
    QVERIFY(!client.isActive());
    QCOMPARE(service.nextDue(), qint64(-1));
    clock.ms = 5000;
    QCOMPARE(service.runDue(), 0);
    QCOMPARE(service.wakeUps(), qint64(0));

    // A tick posted just before the stop does not run after it.
    client.start(1000);
    clock.ms = 7000;
    QCOMPARE(service.runDue(), 1);
    client.stop();
    QCoreApplication::processEvents();
    QCOMPARE(runs, 0);
    // Started again: at its period from then.
    client.start();
    clock.ms = 7999;
    QCOMPARE(service.runDue(), 0);
    clock.ms = 8000;
    QCOMPARE(service.runDue(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(runs, 1);
}

// A client started at a time of its own keeps its phase: restarted a little after its second
// for a long period, it is due where its own schedule puts it, not a period after the restart.
void tst_TickService::startedAtItsOwnPhase()
{
    FakeClock clock;
    TickService service(clock.clock());
    QObject owner;
    QList<qint64> times;
    TickClient client(&owner, [&] { times << clock.ms; }, &service);
    clock.ms = 3003;
    client.startAt(59000, 61500);   // due at 61.5 s, served on the next second
    QCOMPARE(service.nextDue(), qint64(62000));
    clock.ms = 61999;
    QCOMPARE(service.runDue(), 0);
    clock.ms = 62000;
    QCOMPARE(service.runDue(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(times, QList<qint64>{62000});
    QCOMPARE(service.nextDue(), qint64(121000));   // then its period: 120.5 s, on the second
    clock.ms = 130000;
    // A time gone by is served at once, then the period from it.
    times.clear();
    client.startAt(1000, clock.ms - 2500);
    QVERIFY(service.nextDue() <= clock.ms);
    QCOMPARE(service.runDue(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(times, QList<qint64>{clock.ms});
}

void tst_TickService::goneOwnerGetsNoWork()
{
    FakeClock clock;
    TickService service(clock.clock());
    int runs = 0;
    auto *owner = new QObject;
    auto *client = new TickClient(owner, [&] { ++runs; }, &service);
    client->start(1000);
    clock.ms = 1000;
    QCOMPARE(service.runDue(), 1);
    delete client;
    delete owner;
    QCoreApplication::processEvents();
    QCOMPARE(runs, 0);
    QCOMPARE(service.nextDue(), qint64(-1));
}

// A client with nothing to do at a tick says so to the service: its thread is not woken, and
// the period holds for the ticks it wants.
void tst_TickService::unwantedTickWakesNobody()
{
    FakeClock clock;
    TickService service(clock.clock());
    QObject owner;
    std::atomic<bool> busy{false};
    QList<qint64> times;
    TickClient client(&owner, [&] { times << clock.ms; }, [&] { return busy.load(); }, &service);
    client.start(1000);
    runUntil(clock, service, 3000);
    QVERIFY(times.isEmpty());
    QCOMPARE(service.wakeUps(), qint64(0));
    busy = true;
    runUntil(clock, service, 5000);
    QCOMPARE(times, (QList<qint64>{4000, 5000}));
}

// The process's service, with its own thread and timer: the work of a client on another thread
// runs there, at a short period; a stopped client is not woken again.
void tst_TickService::workRunsOnTheClientsThread()
{
    QThread worker;
    worker.setObjectName(QStringLiteral("tickclient"));
    worker.start();
    QObject owner;
    owner.moveToThread(&worker);
    std::atomic<int> runs{0};
    std::atomic<QThread *> ranOn{nullptr};
    TickClient *client = nullptr;
    QMetaObject::invokeMethod(&owner, [&] {
        client = new TickClient(&owner, [&] {
            ranOn = QThread::currentThread();
            ++runs;
        });
        client->start(20);
    }, Qt::BlockingQueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(runs >= 3, 20000);
    QCOMPARE(ranOn.load(), &worker);
    QMetaObject::invokeMethod(&owner, [&] { client->stop(); }, Qt::BlockingQueuedConnection);
    const int stoppedAt = runs;
    QTest::qWait(100);   // five periods
    QCOMPARE(runs.load(), stoppedAt);
    QCOMPARE(TickService::instance().nextDue(), qint64(-1));
    QMetaObject::invokeMethod(&owner, [&] { delete client; }, Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();
}

// Quitting ends the process's thread "ticks" with the others; a client kept meanwhile waits,
// and the next use of the service starts the thread again with the client's schedule.
void tst_TickService::processServiceEndsAndComesBack()
{
    std::atomic<int> runs{0};
    QObject owner;
    TickClient client(&owner, [&] { ++runs; });
    client.start(20);
    QTRY_VERIFY_WITH_TIMEOUT(runs >= 1, 20000);
    QVERIFY(TickService::instanceRunning());
    QVERIFY(TickService::stopInstance(20000));
    QVERIFY(!TickService::instanceRunning());
    QVERIFY(TickService::stopInstance(20000));   // a second stop does nothing

    // A tick posted before the thread ended may still be waiting here: deliver it first; after
    // that nothing can come.
    QCoreApplication::sendPostedEvents();
    const int stoppedAt = runs;
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(runs.load(), stoppedAt);
    QVERIFY(client.isActive());
    TickService::instance();
    QVERIFY(TickService::instanceRunning());
    QTRY_VERIFY_WITH_TIMEOUT(runs > stoppedAt, 20000);
    client.stop();
}

// An owner that knows nothing falls due for a while sleeps through those periods in one; a wake
// brings its next call to one period on, and the call is told how many periods went by.
void tst_TickService::sleepingTickSleepsAndWakes()
{
    FakeClock clock;
    TickService service(clock.clock());
    QObject owner;
    QList<QPair<qint64, int>> calls;   // clock time, periods told
    int sleep = 1;
    SleepingTick tick(&owner, [&](int periods) {
        calls.append({clock.ms, periods});
        return sleep;
    }, &service);
    QVERIFY(!tick.isActive());
    tick.wake();   // not started: nothing
    QCOMPARE(service.nextDue(), qint64(-1));
    tick.start(1000);
    QVERIFY(tick.isActive());
    runUntil(clock, service, 2000);
    QCOMPARE(calls, (QList<QPair<qint64, int>>{{1000, 1}, {2000, 1}}));
    QCOMPARE(tick.sleepingFor(), 1);

    sleep = 5;   // answered at 3 s: the next call at 8 s, standing for five periods
    runUntil(clock, service, 12000);
    QCOMPARE(calls.mid(2), (QList<QPair<qint64, int>>{{3000, 1}, {8000, 5}}));
    QCOMPARE(tick.sleepingFor(), 5);
    const qint64 wakeUps = service.wakeUps();

    // Woken at 9.3 s: called at the next whole second after a period, told what went by.
    clock.ms = 9300;
    tick.wake();
    QCOMPARE(tick.sleepingFor(), 1);
    QCOMPARE(service.nextDue(), qint64(11000));
    sleep = 1;
    runUntil(clock, service, 13000);
    QCOMPARE(calls.mid(4), (QList<QPair<qint64, int>>{{11000, 3}, {12000, 1}, {13000, 1}}));
    QCOMPARE(service.wakeUps() - wakeUps, qint64(3));
    // Awake: a wake changes nothing.
    tick.wake();
    runUntil(clock, service, 14000);
    QCOMPARE(calls.size(), 8);
}

// A wake that comes while the owner works out a long sleep (another thread queued something)
// is not lost: the next call is one period on.
void tst_TickService::wakeFromAnotherThreadWhileItWorks()
{
    FakeClock clock;
    TickService service(clock.clock());
    QObject owner;
    QList<qint64> times;
    SleepingTick *self = nullptr;
    bool wakeInside = true;
    SleepingTick tick(&owner, [&](int) {
        times << clock.ms;
        if (wakeInside) {
            wakeInside = false;
            QThread *waker = QThread::create([&] { self->wake(); });
            waker->start();
            waker->wait();
            delete waker;
        }
        return 30;
    }, &service);
    self = &tick;
    tick.start(1000);
    runUntil(clock, service, 5000);
    QCOMPARE(times, (QList<qint64>{1000, 2000}));
    QCOMPARE(tick.sleepingFor(), 30);
    QCOMPARE(service.nextDue(), qint64(32000));
}

QTEST_GUILESS_MAIN(tst_TickService)
#include "tst_TickService.moc"
