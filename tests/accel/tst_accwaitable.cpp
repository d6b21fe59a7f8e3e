// The waitable set on Qt's event loop.

#include "AccEvent.h"
#include "CWinWaitableSet.h"

#include <QtTest>

#include <ctime>
#include <functional>

namespace {

struct Waitable : IWinWaitable
{
    int fd = -1;
    std::uint32_t timeout = 0xFFFFFFFFu;
    int asked = 0;
    QList<bool> fired;
    std::function<void()> onAsk;
    std::function<void(bool)> onFire;

    std::uint32_t GetWaitHandle(int *handle) override
    {
        ++asked;
        *handle = fd;
        if (onAsk)
            onAsk();
        return timeout;
    }
    void OnSignaled(bool signaled) override
    {
        fired << signaled;
        if (onFire)
            onFire(signaled);
    }
};

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

} // namespace

class TestAccWaitable : public QObject
{
    Q_OBJECT
private slots:
    void emptySetReturnsAtOnce();
    void thirtyThirdRefused();
    void removalInsideGetWaitHandle();
    void allInfiniteWaitsForTheHandle();
    void nullHandleServedByTimeout();
    void failingHandleDropped();
    void reentryGuarded();
    void idleBetweenWakeups();
};

void TestAccWaitable::emptySetReturnsAtOnce()
{
    CWinWaitableSet set;
    QVERIFY(set.Wait());
    Waitable w;
    QVERIFY(set.Add(&w));
    QVERIFY(!set.Wait());
    set.Clear();
    QCOMPARE(set.Count(), 0u);
    QVERIFY(!w.m_set);
}

void TestAccWaitable::thirtyThirdRefused()
{
    CWinWaitableSet full, other;
    Waitable ws[32];
    for (Waitable &w : ws)
        QVERIFY(full.Add(&w));
    Waitable extra;
    QVERIFY(other.Add(&extra));
    QCOMPARE(other.Count(), 1u);
    QVERIFY(!full.Add(&extra));
    QVERIFY(!extra.m_set);
    QCOMPARE(other.Count(), 0u);
    QCOMPARE(full.Count(), 32u);
    // Destroying a member takes it out.
    {
        Waitable brief;
        full.Remove(&ws[0]);
        QVERIFY(full.Add(&brief));
    }
    QCOMPARE(full.Count(), 31u);
}

void TestAccWaitable::removalInsideGetWaitHandle()
{
    CWinWaitableSet set;
    platform::acc::Event first, second;
    Waitable a, b;
    a.fd = first.fd();
    b.fd = second.fd();
    QVERIFY(set.Add(&a));
    QVERIFY(set.Add(&b));
    a.onAsk = [&] { set.Remove(&a); };
    set.Wait();
    QCOMPARE(a.asked, 1);
    QCOMPARE(b.asked, 1); // moved into a's slot and still asked
    QCOMPARE(set.Count(), 1u);
    first.set(); // a is not waited on
    second.set();
    QTRY_COMPARE_WITH_TIMEOUT(b.fired.size() >= 1, true, 20000);
    second.reset();
    QCOMPARE(b.fired.first(), true);
    QVERIFY(a.fired.isEmpty());
    set.Stop();
}

void TestAccWaitable::allInfiniteWaitsForTheHandle()
{
    CWinWaitableSet set;
    platform::acc::Event event;
    Waitable a, b;
    a.fd = event.fd();
    QVERIFY(set.Add(&a));
    QVERIFY(set.Add(&b));
    set.Wait();
    QTest::qWait(50);
    QVERIFY(a.fired.isEmpty());
    QVERIFY(b.fired.isEmpty());
    a.onFire = [&](bool) { event.reset(); };
    event.set();
    QTRY_COMPARE_WITH_TIMEOUT(a.fired.size(), 1, 20000);
    QCOMPARE(a.fired, QList<bool>{true});
    QCOMPARE(b.fired, QList<bool>{false}); // called too, not signalled
    QCOMPARE(a.asked, 2);                  // asked again before the next wait
    set.Stop();
}

void TestAccWaitable::nullHandleServedByTimeout()
{
    CWinWaitableSet set;
    Waitable w; // no handle
    w.timeout = 20;
    QVERIFY(set.Add(&w));
    set.Wait();
    QTRY_VERIFY_WITH_TIMEOUT(w.fired.size() >= 2, 20000);
    QVERIFY(!w.fired.contains(true));
    // Served by its time-out, not at once: no busy loop.
    // The bound follows the time that really passed: a busy machine may stretch the wait.
    const int before = w.fired.size();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(100);
    const int fired = w.fired.size() - before;
    QVERIFY2(fired <= int(wall.elapsed() / 20) + 1, qPrintable(QString::number(fired)));
    set.Stop();
}

void TestAccWaitable::failingHandleDropped()
{
    CWinWaitableSet set;
    Waitable bad, good;
    bad.fd = 100000; // not an open descriptor
    good.timeout = 10;
    QVERIFY(set.Add(&bad));
    QVERIFY(set.Add(&good));
    set.Wait();
    QCOMPARE(set.Count(), 1u);
    QVERIFY(!bad.m_set);
    QTRY_VERIFY_WITH_TIMEOUT(!good.fired.isEmpty(), 20000);
    QVERIFY(bad.fired.isEmpty());
    set.Stop();
}

void TestAccWaitable::reentryGuarded()
{
    CWinWaitableSet set;
    Waitable w;
    w.timeout = 5;
    int nested = 0;
    w.onFire = [&](bool) {
        QVERIFY(set.Busy());
        set.Wait(); // a nested loop does not wait on the set again
        ++nested;
    };
    QVERIFY(set.Add(&w));
    set.Wait();
    QTRY_VERIFY_WITH_TIMEOUT(nested >= 2, 20000);
    QVERIFY(!set.Busy());
    set.Stop();
}

void TestAccWaitable::idleBetweenWakeups()
{
    // An eventfd and a time-out (scaled down from 4000 ms): between wake-ups nothing runs.
    CWinWaitableSet set;
    platform::acc::Event event;
    Waitable w;
    w.fd = event.fd();
    w.timeout = 60;
    QVERIFY(set.Add(&w));
    const double cpu = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    set.Wait();
    // Served by its time-out however slowly the machine lets the thread run; never more often.
    QTRY_VERIFY_WITH_TIMEOUT(w.fired.size() >= 5, 30000);
    const double used = cpuSeconds() - cpu;
    const qint64 elapsed = wall.elapsed();
    set.Stop();
    QVERIFY2(w.fired.size() <= int(elapsed / 60) + 1, qPrintable(QString::number(w.fired.size())));
    QVERIFY2(used < 0.1, qPrintable(QStringLiteral("%1 s of CPU").arg(used)));
}

QTEST_GUILESS_MAIN(TestAccWaitable)
#include "tst_accwaitable.moc"
