// The process collector on fakes with a clock that moves only when told.

#include "AccEvent.h"
#include "AccFixture.h"
#include "AccProcesses.h"
#include "AccWinCodes.h"
#include "CAccMap.h"
#include "CProcInfoCollector.h"

#include <QtTest>

using platform::acc::ProcessesFake;
using platform::acc::SocketRow;

namespace {
const std::uint32_t kLan = ProcessesFake::ipv4(192, 168, 1, 2);
const std::uint32_t kLoop = ProcessesFake::ipv4(127, 0, 0, 1);
// Values of the Windows TCP state table. Rows in the last two states do not make a process count
// as using the network.
constexpr std::uint32_t ESTABLISHED = 5, CLOSED = 1, DELETE_TCB = 12;
}

// Runs the process collector over fake process and socket tables, a fake driver and a manual
// clock. A test fills the tables, calls start(), then changes the tables, the rules or the flag
// word and drives the collector through UpdateAll, OnSignaled or SetEngineFlags. Results are read
// from the collector's list and from the last block the driver recorded. The tables must be filled
// before start(), because with bit 0x80 set the first scan happens there.
class TestAccCollector : public QObject
{
    Q_OBJECT
    AccFixture f;
    std::unique_ptr<ProcessesFake> procs;
    std::unique_ptr<CProcInfoCollector> c;

    void rules(const QString &apps)
    {
        QFile file(CMeta::DefaultProfilesPath());
        QDir().mkpath(QFileInfo(file).path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("<profiles><profile name=\"P\"><map type=\"app\">") + apps.toUtf8() +
                   QByteArray("</map></profile></profiles>"));
        // The file is closed before the rules are loaded so that the loader reads the whole text
        // and not what was flushed so far. A test may call this again in mid-run to replace the
        // rules.
        file.close();
        CAccMap::LoadProfileRules(QString(), false);
    }
    void process(std::uint32_t pid, const char *path, std::int32_t parent = -1)
    {
        // Indexing creates the entry if the id is new. An existing entry would keep its class and
        // start time, so a test that reuses an id erases it first.
        procs->processes[pid].path = path;
        procs->processes[pid].parent = parent;
    }
    QList<std::uint32_t> pids() const
    {
        QList<std::uint32_t> list;
        for (const auto &p : c->Processes())
            list << p.pid;
        return list;
    }
    // Gives nullptr for an id the collector does not hold. Ask again after every update rather
    // than keep the pointer, since the list changes under it.
    const CProcInfoCollector::CProcess *record(std::uint32_t pid) const
    {
        for (const auto &p : c->Processes())
            if (p.pid == pid)
                return &p;
        return nullptr;
    }
    // The last process block the driver got; empty when none since the calls were cleared.
    QByteArray lastBlock() const
    {
        // Process blocks have 0 in the high half of byte 3; content-type blocks have 2. Empty
        // input is tested first so that byte 3 exists. A list without processes is still sent as
        // four zero bytes, so an empty result here means that nothing was sent at all.
        const auto &calls = f.driver->calls();
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->code == CEngine::IOCTL_CONFIG_PROFILES && !it->input.empty() && (it->input[3] >> 4) == 0)
                return QByteArray(reinterpret_cast<const char *>(it->input.data()), int(it->input.size()));
        return QByteArray();
    }
    void start(std::uint32_t flags = 0x80u | 0x4u)
    {
        f.driver->script().flags = flags;
        CEngine::Init(4518, false);
        f.driver->script().flags = flags; // Init wrote its initial word; the test picks the current one
        // A separate object, not the shared instance, so that each test starts with no processes
        // and no saved classes.
        c = std::make_unique<CProcInfoCollector>();
        c->Start();
    }

private slots:
    void init()
    {
        // The fixture comes first because rules() writes below the profiles path it sets up, and
        // the fake tables must be installed before a collector looks for them.
        f.setUp();
        procs = std::make_unique<ProcessesFake>();
        platform::acc::setProcesses(procs.get());
        rules(QStringLiteral("<treat target=\"korvane.exe\" priority=\"2\"/><treat target=\"system\" priority=\"3\"/>"
                             "<treat target=\"firefox.exe\" priority=\"3\" dscp=\"10\"/>"
                             "<treat target=\"tool.exe\" priority=\"3\" proc-use=\"true\"/>"));
    }
    void cleanup()
    {
        // The collector goes first, while the rules, the fake tables and the driver it works with
        // are still in place.
        c.reset();
        CAccMap::Clear();
        platform::acc::setProcesses(nullptr);
        f.tearDown();
    }

    void rowsThatCount();
    void korvaneBlock();
    void systemProcess();
    void pluginContainerInherits();
    void notificationPids();
    void dscpOnlyChange();
    void exitedProcessLeaves();
    void flag80RisingAndFalling();
    void cpuClassRestored();
    void cpuClassKeyedByStartTime_data();
    void cpuClassKeyedByStartTime();
    void startTimeFromProc_data();
    void startTimeFromProc();
    void ticks();
    void withoutWriteAccess();
};

void TestAccCollector::rowsThatCount()
{
    for (std::uint32_t pid : {10u, 11u, 12u, 13u, 14u, 15u})
        process(pid, "/usr/bin/tool");
    // Of these, 10 has a loopback address, 11 and 12 are in states that do not count, and 13
    // stays. In the UDP table 14 is bound to address 0, which counts as reachable from outside,
    // and 15 is loopback again.
    procs->tcp = {{kLoop, ESTABLISHED, 10}, {kLan, CLOSED, 11}, {kLan, DELETE_TCB, 12}, {kLan, ESTABLISHED, 13}};
    procs->udp = {{0, 0, 14}, {kLoop, 0, 15}};
    start();
    QCOMPARE(pids(), (QList<std::uint32_t>{13, 14}));
    // A table that cannot be read is skipped, the other still counts.
    procs->tcpFails = true;
    f.clock->advanceMs(5000);
    c->UpdateAll(platform::acc::clock().nowMs(), false);
    QCOMPARE(pids(), (QList<std::uint32_t>{13, 14})); // 13 is rechecked and kept: it still runs
}

void TestAccCollector::korvaneBlock()
{
    process(30, "/opt/farm/Korvane");
    process(31, "/opt/farm/Korvane");
    procs->tcp = {{kLan, ESTABLISHED, 30}, {kLoop, ESTABLISHED, 31}};
    start();
    const QByteArray block = lastBlock();
    // One record takes 112 bytes and the rest of the block 76, which makes 188. The checks below
    // skip the first four bytes: at 100 lies the process id, 30 or 0x1e, low byte first, and at 48
    // the pair 03 03 for the rule's priority 2.
    QCOMPARE(block.size(), 188);
    QCOMPARE(block.mid(4 + 100, 4), QByteArray::fromHex("1e000000"));
    QCOMPARE(block.mid(4 + 48, 2), QByteArray::fromHex("0303"));
    // The collector adds ".exe" to the Linux file name, which lets a rule written for korvane.exe
    // match without regard to case.
    QCOMPARE(record(30)->name, QStringLiteral("Korvane.exe"));
    // The same program, but its one socket is on loopback, so the rule never comes into play.
    QVERIFY(!record(31));
}

void TestAccCollector::systemProcess()
{
    // Id 4 has a socket row but no entry in the process table, so there is no path to take a name
    // from. It must still be matched by the "system" rule.
    procs->udp = {{0, 0, 4}};
    start();
    QVERIFY(record(4));
    QCOMPARE(int(record(4)->matched), 1);
    QCOMPARE(int(record(4)->priority), 3);
}

void TestAccCollector::pluginContainerInherits()
{
    process(20, "/usr/lib/firefox/firefox");
    // No rule names plugin-container. It takes priority, match and DSCP from its parent 20, which
    // the record keeps as its host.
    process(21, "/usr/lib/firefox/plugin-container", 20);
    procs->tcp = {{kLan, ESTABLISHED, 20}, {kLan, ESTABLISHED, 21}};
    start();
    QCOMPARE(record(21)->host, 20);
    QCOMPARE(int(record(21)->priority), 3);
    QCOMPARE(int(record(21)->matched), 1);
    QCOMPARE(int(record(21)->dscp), 10);
    // The browser leaves: the plug-in host falls back to priority 1, unmatched.
    procs->tcp = {{kLan, ESTABLISHED, 21}};
    // Dropping the socket row alone would not do: a process already listed is kept for as long as
    // it runs, as rowsThatCount() shows.
    procs->processes.erase(20);
    f.clock->advanceMs(3000);
    // The result is true when the scan changed something, here a removed process and a record that
    // lost its host.
    QVERIFY(c->UpdateAll(platform::acc::clock().nowMs(), false));
    QVERIFY(!record(20));
    QCOMPARE(int(record(21)->priority), 1);
    QCOMPARE(int(record(21)->matched), 0);
}

void TestAccCollector::notificationPids()
{
    process(7, "/opt/farm/Korvane");
    process(9, "/usr/bin/other");
    start();
    QVERIFY(pids().isEmpty());
    int handle = -1;
    // Asking for the wait handle is also what hands the driver a buffer for process ids; before
    // that a report would have nowhere to go.
    c->GetWaitHandle(&handle); // arms the notification
    QVERIFY(f.driver->logic.pidsArmed());
    f.driver->logic.clearCalls();
    // Both socket tables are empty, so the ids can come from this report alone. The repeats of 7
    // collapse into one record.
    f.driver->logic.reportPids({7, 7, 9, 7});
    QVERIFY(_ENGINE_PRIVATE::GetEvent()->isSet());
    c->OnSignaled(true);
    QCOMPARE(pids(), (QList<std::uint32_t>{7, 9}));
    // 9 is listed too, but no rule names it, so the block has room for one record.
    QCOMPARE(lastBlock().size(), 188); // only 7 is matched
}

void TestAccCollector::dscpOnlyChange()
{
    process(20, "/usr/lib/firefox/firefox");
    procs->tcp = {{kLan, ESTABLISHED, 20}};
    start();
    QCOMPARE(quint8(lastBlock()[4 + 44]), quint8(10));
    rules(QStringLiteral("<treat target=\"firefox.exe\" priority=\"3\" dscp=\"20\"/>"));
    f.driver->logic.clearCalls();
    f.clock->advanceMs(3000);
    // Priority and match stay the same and just the DSCP goes from 10 to 20. The scan must still
    // report a change, or the driver would keep marking with the old value.
    QVERIFY(c->UpdateAll(platform::acc::clock().nowMs(), false));
    c->PushProcessProfiles();
    QCOMPARE(quint8(lastBlock()[4 + 44]), quint8(20));
}

void TestAccCollector::exitedProcessLeaves()
{
    process(30, "/opt/farm/Korvane");
    process(32, "/opt/farm/Korvane");
    procs->tcp = {{kLan, ESTABLISHED, 30}, {kLan, ESTABLISHED, 32}};
    start();
    // Two records: 112 * 2 + 76 = 300 bytes. After one has left, 112 + 76 = 188.
    QCOMPARE(lastBlock().size(), 112 * 2 + 76);
    procs->processes.erase(30);
    procs->tcp = {{kLan, ESTABLISHED, 32}};
    f.driver->logic.clearCalls();
    // The refresh slot 12000 ms on pushes the block without it.
    f.clock->advanceMs(12000);
    c->OnSignaled(false);
    QCOMPARE(pids(), (QList<std::uint32_t>{32}));
    QCOMPARE(lastBlock().size(), 188);
}

void TestAccCollector::flag80RisingAndFalling()
{
    process(30, "/opt/farm/Korvane");
    procs->tcp = {{kLan, ESTABLISHED, 30}};
    start(0x4); // 0x80 clear: nothing scanned
    QVERIFY(pids().isEmpty());
    // The rise of 0x80 scans and pushes within this call, without any movement of the clock.
    c->SetEngineFlags(0x84, false);
    QCOMPARE(pids(), (QList<std::uint32_t>{30}));
    QCOMPARE(lastBlock().size(), 188);
    f.driver->logic.clearCalls();
    c->SetEngineFlags(0x84, false); // the same word: nothing
    QVERIFY(f.driver->calls().empty());
    // The fall empties the list and tells the driver so with a block of no records; otherwise it
    // would go on using the last one.
    c->SetEngineFlags(0x04, false);
    QVERIFY(pids().isEmpty());
    QCOMPARE(lastBlock(), QByteArray::fromHex("00000000"));
}

void TestAccCollector::cpuClassRestored()
{
    process(40, "/usr/bin/tool");
    procs->processes[40].cls = platform::acc::HIGH_PRIORITY_CLASS_;
    process(41, "/usr/bin/tool");
    procs->processes[41].cls = platform::acc::IDLE_PRIORITY_CLASS_;
    // This process refuses the change of class, so nothing of it may be saved and nothing set back
    // later.
    procs->processes[41].refuseClass = true;
    procs->tcp = {{kLan, ESTABLISHED, 40}, {kLan, ESTABLISHED, 41}};
    rules(QStringLiteral("<treat target=\"tool.exe\" priority=\"0\" proc-use=\"1\"/>"));
    start();
    // Priority 0 together with proc-use lowers the running process from HIGH to BELOW_NORMAL; the
    // class it had is remembered for the fall of 0x80.
    QCOMPARE(procs->processes[40].cls, std::uint32_t(platform::acc::BELOW_NORMAL_PRIORITY_CLASS_));
    // The fall of 0x80 gives each changed process back the class it had, not NORMAL.
    c->SetEngineFlags(0x04, false);
    QCOMPARE(procs->processes[40].cls, std::uint32_t(platform::acc::HIGH_PRIORITY_CLASS_));
    QCOMPARE(procs->processes[41].cls, std::uint32_t(platform::acc::IDLE_PRIORITY_CLASS_)); // refused: untouched
}

void TestAccCollector::cpuClassKeyedByStartTime_data()
{
    QTest::addColumn<QString>("next");      // what has pid 40 after the first tool ended
    QTest::addColumn<bool>("restored");     // the fall of 0x80 sets a class on pid 40
    QTest::addColumn<std::uint32_t>("cls"); // and which
    QTest::newRow("the same program reuses the id") << "tool" << true << std::uint32_t(platform::acc::IDLE_PRIORITY_CLASS_);
    QTest::newRow("another program reuses the id") << "other" << false << std::uint32_t(0);
    QTest::newRow("nothing reuses the id") << "" << false << std::uint32_t(0);
}

// A saved class belongs to one process, known by its id and start time together. Here HIGH is
// saved for id 40 started at 1000. When a process started at 2000 holds the same id, that entry
// must not be applied to it: another tool gets its own IDLE back, and any other program is left
// alone.
void TestAccCollector::cpuClassKeyedByStartTime()
{
    QFETCH(QString, next);
    QFETCH(bool, restored);
    QFETCH(std::uint32_t, cls);
    process(40, "/usr/bin/tool");
    procs->processes[40].cls = platform::acc::HIGH_PRIORITY_CLASS_;
    procs->processes[40].start = 1000;
    procs->tcp = {{kLan, ESTABLISHED, 40}};
    rules(QStringLiteral("<treat target=\"tool.exe\" priority=\"0\" proc-use=\"1\"/>"));
    start();
    QCOMPARE(procs->processes[40].cls, std::uint32_t(platform::acc::BELOW_NORMAL_PRIORITY_CLASS_));
    QCOMPARE(c->SavedClassCount(), std::size_t(1));

    // The tool ends; a new process may take its id, started later and at its own class. A second
    // tool that comes with it makes the scan push (and set classes) again.
    procs->processes.erase(40);
    process(50, "/usr/bin/tool");
    procs->tcp = {{kLan, ESTABLISHED, 50}};
    if (!next.isEmpty()) {
        process(40, next == QLatin1String("tool") ? "/usr/bin/tool" : "/usr/bin/other");
        procs->processes[40].cls = platform::acc::IDLE_PRIORITY_CLASS_;
        procs->processes[40].start = 2000;
        procs->tcp.push_back({kLan, ESTABLISHED, 40});
    }
    f.clock->advanceMs(12000);
    c->OnSignaled(false);
    // The ended tool's saved class is gone; a new tool under its id has one of its own.
    QCOMPARE(c->SavedClassCount(), std::size_t(restored ? 2 : 1));
    // Drops the changes made by the scans, so that what follows shows just the restoring. Process
    // 50 is restored too, hence the filter on id 40.
    procs->classChanges.clear();
    c->SetEngineFlags(0x04, false);
    QVERIFY(c->SavedClassCount() == 0);
    std::vector<std::uint32_t> to40;
    for (const auto &change : procs->classChanges)
        if (change.first == 40)
            to40.push_back(change.second);
    // Never HIGH, the ended tool's class.
    QCOMPARE(to40, restored ? std::vector<std::uint32_t>{cls} : std::vector<std::uint32_t>{});
}

void TestAccCollector::startTimeFromProc_data()
{
    // Field 22 of /proc/<pid>/stat, after a name that may hold blanks and parentheses.
    QString tail;
    // Each filler field holds its own number, so a parser that is off by one would return 21 or 23
    // and not the expected start time.
    for (int field = 4; field <= 21; ++field)
        tail += QStringLiteral(" %1").arg(field);
    QTest::addColumn<QString>("stat"); // "" : no such process
    QTest::addColumn<bool>("ok");
    QTest::addColumn<quint64>("start");
    QTest::newRow("plain") << QStringLiteral("77 (tool) S") + tail + QStringLiteral(" 123456789 23 24\n") << true
                           << quint64(123456789);
    // Splitting at blanks or at the first closing parenthesis would count the rest of the name as
    // fields. Counting has to begin after the last one, which leads to 42.
    QTest::newRow("name with blanks and parentheses") << QStringLiteral("77 (a) b (c) S") + tail + QStringLiteral(" 42 23\n")
                                                      << true << quint64(42);
    QTest::newRow("cut short") << QStringLiteral("77 (tool) S 4 5 6") << false << quint64(0);
    QTest::newRow("gone") << QString() << false << quint64(0);
}

void TestAccCollector::startTimeFromProc()
{
    QFETCH(QString, stat);
    QFETCH(bool, ok);
    QFETCH(quint64, start);
    const QString root = f.env->root() + QStringLiteral("/proc");
    QVERIFY(QDir().mkpath(root + QStringLiteral("/77")));
    // For the "gone" row the folder exists but holds no stat file, so the open fails.
    if (!stat.isEmpty()) {
        QFile file(root + QStringLiteral("/77/stat"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(stat.toUtf8());
    }
    platform::acc::LinuxProcesses fromProc(root.toStdString());
    // Starts at 0 because the failing rows also expect 0: a failure must not leave half a result
    // here.
    std::uint64_t got = 0;
    QCOMPARE(fromProc.startTime(77, &got), ok);
    QCOMPARE(quint64(got), start);
}

void TestAccCollector::ticks()
{
    start();
    int handle = -1;
    // The wait is the time left to the next slot: 12000 after the start, 7000 once 5000 have
    // passed.
    QCOMPARE(c->GetWaitHandle(&handle), 12000u);
    QCOMPARE(handle, _ENGINE_PRIVATE::GetEvent()->fd());
    f.clock->advanceMs(5000);
    QCOMPARE(c->GetWaitHandle(&handle), 7000u);
    f.clock->advanceMs(7000);
    // At exactly 12000 the slot is due and the answer is a short wait of 100, not 0, which keeps a
    // caller's loop from spinning.
    QCOMPARE(c->GetWaitHandle(&handle), 100u); // due: the overdue wait
    f.clock->advanceMs(50);
    c->OnSignaled(false);
    // The new period counts from the moment the slot was served, 50 ms late, and not from the
    // moment it was due.
    QCOMPARE(c->GetWaitHandle(&handle), 12000u);
    // Injected periods.
    c->SetPeriods(300, 20, 5);
    f.clock->advanceMs(400);
    // 400 ms exceed the first period of 300, so the slot is overdue and the injected overdue wait
    // of 5 replaces the 100.
    QCOMPARE(c->GetWaitHandle(&handle), 5u);
}

void TestAccCollector::withoutWriteAccess()
{
    // The grant is scripted before Init because access is requested there.
    f.driver->script().grant = platform::acc::FakeDriverScript::Grant::No;
    process(30, "/opt/farm/Korvane");
    procs->tcp = {{kLan, ESTABLISHED, 30}};
    f.driver->script().flags = 0x84;
    CEngine::Init(4518, false);
    c = std::make_unique<CProcInfoCollector>();
    c->Start();
    int handle = -1;
    // 0xFFFFFFFF is the endless wait of Windows: without write access there is no block to refresh
    // and so no slot to wake up for.
    QCOMPARE(c->GetWaitHandle(&handle), 0xFFFFFFFFu); // nothing to time
    QVERIFY(!f.driver->logic.pidsArmed());
    QVERIFY(lastBlock().isEmpty());
    // Either outcome is accepted: the process is not listed at all, or it is listed without a rule
    // applied.
    QVERIFY(!record(30) || record(30)->matched == 0);
}

QTEST_GUILESS_MAIN(TestAccCollector)
#include "tst_acccollector.moc"
