// Teaming on the collector's tick: the in-process fake driver's WAN records, a clock that moves
// only when told, and the stand-in GUI library that keeps the last interface list reported.

#include "AccFixture.h"
#include "AccProcesses.h"
#include "CAccMap.h"
#include "CBvlUI.h"
#include "CProcInfoCollector.h"
#include "CQzvException.h"

#include <QtTest>

#include <dlfcn.h>

namespace {

// Drives the collector's teaming step by step and watches both of its outlets. wan() scripts the
// driver's interface records, and tick() moves the clock and calls OnSignaled(), which samples the
// records, works out rates and chooses an interface. The choice arrives in the fake driver as
// teamingLuid, and the list with its rates goes to the stub library, whose exports the helpers
// read. Records must be set before startTeaming(), because starting already takes the first
// sample, and a rate needs two.
QString library(const char *name)
{
    return qEnvironmentVariable("KORVANE_TEST_BIN") + QLatin1Char('/') + QLatin1String(name);
}

// One interface as the tests describe it. They fill it by position, so a change in the field order
// would silently shift their values. rx and tx are running byte totals, not rates, while the
// capacities are in units of 1000 bytes/s, the unit in which they are compared with the rate.
struct Wan
{
    std::uint64_t luid;
    std::uint64_t rx = 0, tx = 0;
    std::uint8_t kind = 3;
    std::uint32_t metric = 0;
    bool rxCongested = false, txCongested = false;
    std::uint32_t rxCapacity = 0, txCapacity = 0;
};

// Lays the fields out at fixed offsets in a 64-byte record instead of copying the struct, whose
// padding and order differ. Bytes 8 to 23, 51 and 56 to 63 stay zero.
std::vector<std::uint8_t> record(const Wan &w)
{
    std::vector<std::uint8_t> r(64, 0);
    // Writes the low byte first, whatever the host's byte order: 500000 is 0x07A120, so at offset
    // 24 it becomes 20 A1 07 followed by five zero bytes.
    const auto put = [&r](int at, std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            r[std::size_t(at + i)] = std::uint8_t(v >> (8 * i));
    };
    put(0, w.luid, 8);
    put(24, w.rx, 8);
    put(32, w.tx, 8);
    put(40, w.rxCapacity, 4);
    put(44, w.txCapacity, 4);
    r[48] = w.rxCongested;
    r[49] = w.txCongested;
    r[50] = w.kind;
    put(52, w.metric, 4);
    return r;
}

} // namespace

class TestAccTeaming : public QObject
{
    Q_OBJECT
    AccFixture f;
    std::unique_ptr<platform::acc::ProcessesFake> procs;
    std::unique_ptr<CBvlUI::CDll> dll;
    std::unique_ptr<CProcInfoCollector> c;
    // A second reference to the library that dll has loaded, used only to look up the stub's own
    // functions.
    void *stub = nullptr;

    template <typename T>
    T fn(const char *name) const
    {
        // The cast is unchecked: T has to match the export's real signature, and a misspelt name
        // gives a null pointer that crashes when called.
        return reinterpret_cast<T>(dlsym(stub, name));
    }
    // Replaces the whole list, so an interface left out has gone away. The collector notices at
    // its next sample, not at once.
    void wan(const std::vector<Wan> &list)
    {
        f.driver->script().wanRecords.clear();
        for (const Wan &w : list)
            f.driver->script().wanRecords.push_back(record(w));
    }
    // The teaming mode as the library's configuration gives it.
    void mode(int profile)
    {
        // The value first goes into the stub's configuration. TeamingMode() follows only when
        // ApplyConfig() reads it from there.
        fn<void (*)(std::uint32_t, std::int32_t)>("Stub_SetTeaming")(0, profile);
        dll->ApplyConfig();
        QCOMPARE(CBvlUI::CDll::TeamingMode(), profile);
    }
    // One due tick of the collector, 4000 ms on.
    void tick(std::uint32_t ms = 4000)
    {
        // The clock moves first, since OnSignaled() samples only when the period is over. Passing
        // false makes the call look like a time-out and not a signalled handle.
        f.clock->advanceMs(ms);
        c->OnSignaled(false);
    }
    std::uint32_t reported() const { return fn<std::uint32_t (*)()>("Stub_InterfaceCount")(); }
    // Counts the reports received, which tells a repeated identical report from none at all.
    int updates() const { return fn<int (*)()>("Stub_Updates")(); }
    std::int32_t in(std::uint32_t i) const { return fn<std::int32_t (*)(std::uint32_t)>("Stub_InterfaceIn")(i); }
    std::int32_t out(std::uint32_t i) const { return fn<std::int32_t (*)(std::uint32_t)>("Stub_InterfaceOut")(i); }
    QString name(std::uint32_t i) const
    {
        return QString::fromUtf16(fn<const char16_t *(*)(std::uint32_t)>("Stub_InterfaceName")(i));
    }
    int teamingWrites() const
    {
        int n = 0;
        // Counts attempts, failed ones included, since the last clearCalls(). The retry test
        // depends on failures being logged too.
        for (const auto &call : f.driver->calls())
            n += call.code == CEngine::IOCTL_SET_TEAMING;
        return n;
    }
    void startTeaming()
    {
        c->Teaming().Start(dll.get());
        QVERIFY(c->Teaming().Running());
        QCOMPARE(c->TeamingPeriodMs(), 4000u);
    }

private slots:
    void init()
    {
        f.setUp();
        procs = std::make_unique<platform::acc::ProcessesFake>();
        platform::acc::setProcesses(procs.get());
        f.driver->script().flags = 0x4;
        // The high half is there to be lost: Init() keeps only 0x0001, which lets later checks
        // tell the teaming bit 0x10000 from leftovers.
        f.driver->script().options = 0x12340001;
        CEngine::Init(4518, false);
        f.driver->script().flags = 0x4;
        CBvlUI::CDll::SetLibraryPathForTests(library("libbvl_stub.so"));
        dll = std::make_unique<CBvlUI::CDll>();
        dll->Load();
        // RTLD_NOLOAD returns a handle only if Load() has already brought the library in, so the
        // helpers and dll share one set of stub variables. The handle still counts as a reference
        // and needs its own dlclose().
        stub = dlopen(QFile::encodeName(library("libbvl_stub.so")).constData(), RTLD_NOW | RTLD_NOLOAD);
        QVERIFY(stub);
        // The mode is static and outlives a test, so it is put back to 0 before a new collector
        // starts.
        mode(0);
        c = std::make_unique<CProcInfoCollector>();
        c->Start();
        // Drops the calls made during start-up, so that a test counts only its own.
        f.driver->logic.clearCalls();
    }
    void cleanup()
    {
        // The collector goes first because its teaming was given a plain pointer to dll. The
        // library's remaining reference is closed after that.
        c.reset();
        dll.reset();
        if (stub)
            dlclose(stub);
        stub = nullptr;
        CBvlUI::CDll::SetLibraryPathForTests(QString());
        CProcInfoCollector::Instance().Stop();
        CAccMap::Clear();
        platform::acc::setProcesses(nullptr);
        procs.reset();
        f.tearDown();
    }

    void rateOverFourSeconds();
    void newInterfaceStartsAtZero();
    void modeOneKinds_data();
    void modeOneKinds();
    void modeTwoLowestMetric();
    void allCongestedOnReceive();
    void samplesTooClose();
    void holdOffSixteen();
    void failingWriteRetriedAtMost128Times();
    void statisticsUnreadable();
    void noInterfaceWritesNothing_data();
    void noInterfaceWritesNothing();
    void stop();
    void failedOptionWriteStartsAgain();
    void withoutWriteAccess();
};

void TestAccTeaming::rateOverFourSeconds()
{
    wan({{7, 0, 0}});
    startTeaming();
    // The first sample records the counters, reports rates 0 and sends no interface.
    QCOMPARE(reported(), 1u);
    QCOMPARE(in(0), 0);
    // 0 means that no interface is chosen. The start sets 0x10000 in the driver's options and
    // leaves the low half as it was.
    QCOMPARE(f.driver->logic.teamingLuid, 0ull);
    QVERIFY(f.driver->logic.script.options & 0x10000u);
    QCOMPARE(f.driver->logic.script.options & 0xFFFFu, 0x0001u);

    wan({{7, 500000, 40000}});
    tick();
    QCOMPARE(reported(), 1u);
    QCOMPARE(in(0), 1000);   // 500000 bytes in 4 s: 125 x 1000 bytes/s, 1000 kbit/s
    // 40000 bytes in 4 s are 10 x 1000 bytes/s, times 8 bits makes 80 kbit/s.
    QCOMPARE(out(0), 80);
    QCOMPARE(name(0), CEngine::GetInterfaceName(7));
    QVERIFY(!name(0).isEmpty());
    QCOMPARE(f.driver->logic.teamingLuid, 7ull);
}

void TestAccTeaming::newInterfaceStartsAtZero()
{
    wan({{1, 0, 0}});
    startTeaming();
    wan({{1, 400000, 0, 3, 0, true}, {2, 900000, 900000}});
    tick();
    QCOMPARE(reported(), 2u);
    QCOMPARE(in(0), 800);
    // Counted from zero, its 900000 bytes would look like a burst of 1800 kbit/s.
    QCOMPARE(in(1), 0); // no earlier sample of interface 2
    QCOMPARE(out(1), 0);
    // 1 is congested and held off; 2 is new with no hold-off: chosen.
    QCOMPARE(f.driver->logic.teamingLuid, 2ull);
}

void TestAccTeaming::modeOneKinds_data()
{
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<QList<int>>("luids");
    QTest::newRow("1, 3, 4: only 3 and 4") << QList<int>{1, 3, 4} << QList<int>{2, 3};
    QTest::newRow("no 3 or 4: all") << QList<int>{1, 2} << QList<int>{1, 2};
}

void TestAccTeaming::modeOneKinds()
{
    QFETCH(QList<int>, kinds);
    QFETCH(QList<int>, luids);
    mode(1);
    std::vector<Wan> list;
    // The luid is the position plus one, so kinds 1, 3, 4 become luids 1, 2, 3, and the kinds 3
    // and 4 that remain are luids 2 and 3.
    for (int i = 0; i < kinds.size(); ++i)
        list.push_back({std::uint64_t(i + 1), 0, 0, std::uint8_t(kinds[i])});
    wan(list);
    startTeaming();
    tick();
    QCOMPARE(int(reported()), luids.size());
    for (int i = 0; i < luids.size(); ++i)
        QCOMPARE(name(std::uint32_t(i)), CEngine::GetInterfaceName(std::uint64_t(luids[i])));
    QCOMPARE(f.driver->logic.teamingLuid, std::uint64_t(luids.first()));
}

void TestAccTeaming::modeTwoLowestMetric()
{
    mode(2);
    wan({{11, 0, 0, 3, 20}, {12, 0, 0, 3, 10}});
    startTeaming();
    tick();
    QCOMPARE(f.driver->logic.teamingLuid, 12ull);
    // Mode 0 takes the first free one.
    mode(0);
    tick();
    QCOMPARE(f.driver->logic.teamingLuid, 11ull);
}

void TestAccTeaming::allCongestedOnReceive()
{
    // All congested on receive: the most receive capacity left over the rate wins
    // (1000 - 800 = 200, 5000 - 4000 = 1000, 3000 - 2900 = 100).
    wan({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    startTeaming();
    // The transmit capacities point the other way, 9000 against 1 for interface 2, so a choice
    // based on the wrong direction would show.
    wan({{1, 3200000, 0, 3, 0, true, false, 1000, 9000},
         {2, 16000000, 0, 3, 0, true, false, 5000, 1},
         {3, 11600000, 0, 3, 0, true, false, 3000, 9000}});
    tick();
    QCOMPARE(in(0), 6400); // 800 x 1000 bytes/s
    QCOMPARE(in(1), 32000);
    QCOMPARE(f.driver->logic.teamingLuid, 2ull);
}

void TestAccTeaming::samplesTooClose()
{
    wan({{5, 0, 0}});
    startTeaming();
    wan({{5, 1000000, 0}});
    tick();
    QCOMPARE(in(0), 2000);
    QCOMPARE(f.driver->logic.teamingLuid, 5ull);
    // Less than 1000 ms later: the choice and the rates of the last sample.
    wan({{5, 9000000, 0}});
    f.clock->advanceMs(500);
    // Called directly because no tick is due after 500 ms. If the sample counted, 8000000 bytes in
    // half a second would report 128000 kbit/s.
    c->Teaming().UpdateRates(platform::acc::clock().systemTime());
    QCOMPARE(in(0), 2000);
    QCOMPARE(f.driver->logic.teamingLuid, 5ull);
}

void TestAccTeaming::holdOffSixteen()
{
    wan({{1, 0, 0}, {2, 0, 0}});
    startTeaming();
    wan({{1, 0, 0, 3, 0, true}, {2, 0, 0}});
    tick();
    QCOMPARE(f.driver->logic.teamingLuid, 2ull);
    wan({{1, 0, 0}, {2, 0, 0}});
    // A single congested sample puts an interface aside for 16 free ones. This keeps the choice
    // from swinging back at the first quiet moment.
    for (int free = 1; free <= 16; ++free) {
        tick();
        QVERIFY2(f.driver->logic.teamingLuid == 2ull, qPrintable(QString::number(free)));
    }
    tick(); // the 17th free sample: interface 1 is back
    QCOMPARE(f.driver->logic.teamingLuid, 1ull);
}

void TestAccTeaming::failingWriteRetriedAtMost128Times()
{
    wan({{3, 0, 0}});
    startTeaming();
    f.driver->script().failures[CEngine::IOCTL_SET_TEAMING] = 31;
    f.driver->logic.clearCalls();
    // 200 ticks run well past the limit of 128 retries, so a collector that never gave up would be
    // caught.
    for (int i = 0; i < 200; ++i)
        tick();
    QCOMPARE(teamingWrites(), 1 + 128); // the change, then one retry per sample
    QCOMPARE(reported(), 1u);           // the report goes on all the same
    // A write that works ends the retries.
    f.driver->script().failures.clear();
    // The retries for interface 3 are used up, so only a different choice brings about another
    // write. Once that one succeeds, further ticks with the same choice write nothing.
    wan({{4, 0, 0}});
    tick();
    f.driver->logic.clearCalls();
    tick();
    tick();
    QCOMPARE(teamingWrites(), 0);
}

void TestAccTeaming::statisticsUnreadable()
{
    wan({{3, 0, 0}});
    startTeaming();
    const int before = updates();
    f.driver->script().failures[CEngine::IOCTL_GET_WAN_STATS] = 31;
    f.driver->logic.clearCalls();
    tick();
    // Without statistics the tick does nothing: it sends no empty list and leaves the driver's
    // choice alone. The next readable sample goes on without a restart.
    QCOMPARE(updates(), before);
    QCOMPARE(teamingWrites(), 0);
    f.driver->script().failures.clear();
    tick();
    QCOMPARE(updates(), before + 1);
}

void TestAccTeaming::noInterfaceWritesNothing_data()
{
    QTest::addColumn<bool>("hadOne");      // an interface was chosen first
    QTest::addColumn<bool>("writeFailing"); // and its write is still being retried when it goes
    QTest::newRow("none from the start") << false << false;
    QTest::newRow("the only one goes away") << true << false;
    QTest::newRow("it goes away while its write is retried") << true << true;
}

void TestAccTeaming::noInterfaceWritesNothing()
{
    QFETCH(bool, hadOne);
    QFETCH(bool, writeFailing);
    if (hadOne)
        wan({{9, 0, 0}});
    else
        wan({});
    startTeaming();
    if (hadOne) {
        if (writeFailing)
            f.driver->script().failures[CEngine::IOCTL_SET_TEAMING] = 31;
        tick();
        // The choice is kept even while its write fails, so this value tells what teaming wants
        // and not what the driver has.
        QCOMPARE(c->Teaming().CurrentInterface(), 9ull);
        wan({});
    }
    f.driver->logic.clearCalls();
    for (int i = 0; i < 10; ++i)
        tick();
    // Losing the last interface is not written to the driver as 0, and a pending retry for the
    // lost one is dropped.
    QCOMPARE(teamingWrites(), 0);
    QCOMPARE(reported(), 0u);
}

void TestAccTeaming::stop()
{
    wan({{9, 0, 0}});
    startTeaming();
    tick();
    QCOMPARE(f.driver->logic.teamingLuid, 9ull);
    QCOMPARE(reported(), 1u);
    c->Teaming().Stop();
    QVERIFY(!c->Teaming().Running());
    QCOMPARE(c->TeamingPeriodMs(), 0xFFFFFFFFu);
    // Stop() undoes what the start did: an empty list for the library, luid 0 and no 0x10000 bit
    // for the driver, and an endless period so that teaming asks for no more wake-ups.
    QCOMPARE(reported(), 0u);
    QCOMPARE(f.driver->logic.teamingLuid, 0ull);
    QCOMPARE(f.driver->logic.script.options, 0x00000001u); // Init kept the low half only
    // Stopped: ticks sample nothing.
    const int before = updates();
    tick();
    QCOMPARE(updates(), before);
}

void TestAccTeaming::failedOptionWriteStartsAgain()
{
    wan({{9, 0, 0}});
    f.driver->script().failures[CEngine::IOCTL_SET_OPTIONS] = 31;
    bool raised = false;
    try {
        c->Teaming().Start(dll.get());
    } catch (const CQzvException &) {
        raised = true;
    }
    QVERIFY(raised);
    // The failed start must not leave teaming half on, or the second Start() below would find it
    // running.
    QVERIFY(!c->Teaming().Running());
    f.driver->script().failures.clear();
    startTeaming();
    QVERIFY(f.driver->logic.script.options & 0x10000u);
}

void TestAccTeaming::withoutWriteAccess()
{
    // The collector is released before the engine it uses. The grant is changed before Init() so
    // that the engine opens without write access.
    c.reset();
    CEngine::Uninit();
    f.driver->script().grant = platform::acc::FakeDriverScript::Grant::No;
    CEngine::Init(4518, false);
    c = std::make_unique<CProcInfoCollector>();
    c->Start();
    c->Teaming().Start(dll.get());
    // Here the start declines quietly, with no exception, unlike a start whose option write fails.
    QVERIFY(!c->Teaming().Running());
}

QTEST_MAIN(TestAccTeaming)
#include "tst_accteaming.moc"
