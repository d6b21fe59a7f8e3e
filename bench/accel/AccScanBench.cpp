// The process collector's scans.
//  1. A /proc/net/tcp fixture of 10,000 rows owned by 1,000 processes (10 sockets each), read
//     with its owners (inode to pid through every process's fd folder), beside awk reading the
//     same rows.
//  2. 10,000 rows merged into the collector's list on fakes, beside std::sort plus std::unique
//     of their pids.
//
//   bench_accscan [rounds]     (default 20)

#include "AccClock.h"
#include "AccFakeDriver.h"
#include "AccProcesses.h"
#include "CAccMap.h"
#include "CEngine.h"
#include "CMeta.h"
#include "CProcInfoCollector.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// Builds a small copy of the proc tree under root and returns the path of its tcp table. Row i
// belongs to pid 2000 + i / 10 through a link in that pid's fd folder whose text names the row's
// inode. Row 1234, for example, has inode 501234 and is linked from 2123/fd/7. The links point at
// nothing that exists; only their text counts.
QString makeFixture(const QString &root)
{
    // Makes root as well, and has to come before the table is written, since opening a file
    // doesn't create its folder.
    QDir().mkpath(root + QStringLiteral("/net"));
    QByteArray tcp = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
    for (int i = 0; i < 10000; ++i) {
        const int pid = 2000 + i / 10;
        const QString dir = root + QStringLiteral("/%1/fd").arg(pid);
        // Ten consecutive rows share a pid, so only the first of them makes the folder, and it
        // does so before the first symlink needs it.
        if (i % 10 == 0)
            QDir().mkpath(dir);
        // The inode is the key that joins a table row to its owner, so the same number goes into
        // the link text and into the row.
        const unsigned inode = 500000 + unsigned(i);
        ::symlink(QStringLiteral("socket:[%1]").arg(inode).toLocal8Bit().constData(),
                  (dir + QStringLiteral("/%1").arg(3 + i % 10)).toLocal8Bit().constData());
        // Addresses are hex in little-endian byte order, as a little-endian kernel prints them:
        // 0201A8C0 is 192.168.1.2. Local ports run from 1024 to 11023, so four hex digits hold
        // them; row 1234 gets 2258, written 08D2. toUpper gives the hex digits the kernel's upper
        // case.
        tcp += QStringLiteral("%1: 0201A8C0:%2 0500000A:01BB 01 00000000:00000000 00:00000000 00000000  1000        0 %3 1 0000000000000000 20 4 30 10 -1\n")
                   .arg(i, 4)
                   .arg(1024 + i % 60000, 4, 16, QLatin1Char('0'))
                   .arg(inode)
                   .toUpper()
                   .toLatin1();
    }
    QFile file(root + QStringLiteral("/net/tcp"));
    file.open(QIODevice::WriteOnly);
    file.write(tcp);
    return root + QStringLiteral("/net/tcp");
}

// Average milliseconds per round; rounds must not be 0.
double ms(const QElapsedTimer &t, int rounds)
{
    return double(t.nsecsElapsed()) / 1e6 / rounds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is no number, and max lifts that to 1, so ms() never divides by
    // zero.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/proc");
    const QString tcpPath = makeFixture(root);

    platform::acc::LinuxProcesses procfs(root.toStdString());
    std::vector<platform::acc::SocketRow> rows;
    // An untimed scan first: it fills rows for the owner count and lets the timed rounds start
    // with warm caches.
    procfs.tcpTable(&rows);
    std::size_t owned = 0;
    for (const auto &r : rows)
        owned += r.pid != 0;
    QElapsedTimer t;
    t.start();
    for (int r = 0; r < rounds; ++r)
        procfs.tcpTable(&rows);
    const double scan = ms(t, rounds);
    t.restart();
    for (int r = 0; r < rounds; ++r) {
        // Summing NF makes awk split each line into fields instead of just passing over it. A new
        // process runs each round, so its start-up is part of the figure.
        if (QProcess::execute(QStringLiteral("awk"), {QStringLiteral("{ n += NF } END { print n > \"/dev/null\" }"), tcpPath}) != 0) {
            std::fprintf(stderr, "awk failed\n");
            return 1;
        }
    }
    const double awk = ms(t, rounds);
    std::printf("/proc/net/tcp, %zu rows (%zu with their owner) over 1000 processes, %d rounds\n", rows.size(), owned, rounds);
    std::printf("  rows with owners (LinuxProcesses)  %8.3f ms\n", scan);
    std::printf("  awk reading the rows               %8.3f ms\n", awk);
    std::printf("  ratio                              %8.2f\n", scan / awk);

    // 2. The merge on fakes.
    qputenv("KORVANE_REGISTRY_DIR", (dir.path() + QStringLiteral("/registry")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (dir.path() + QStringLiteral("/data")).toLocal8Bit());
    platform::acc::FakeDriver driver;
    driver.script().flags = 0x84;
    platform::acc::ManualClock clock;
    platform::acc::ProcessesFake fake;
    for (int i = 0; i < 10000; ++i) {
        // 7919 shares no factor with 5000, so the 10,000 rows hit each pid from 3000 to 7999
        // exactly twice, in scattered order: row 0 gives 3000, row 1 gives 5919, and row 5000
        // gives 3000 again.
        const std::uint32_t pid = std::uint32_t(3000 + (i * 7919) % 5000);
        fake.tcp.push_back({platform::acc::ProcessesFake::ipv4(192, 168, 1, 2), 5, pid});
        // The second row of a pid writes the same path again. With 50 different paths, 100 pids
        // share each one.
        fake.processes[pid].path = "/usr/bin/app" + std::to_string(pid % 50);
    }
    // The three ports hold pointers to locals of main, so they are set before the engine starts
    // and cleared before those locals go away.
    platform::acc::setDevicePort(&driver);
    platform::acc::setClock(&clock);
    platform::acc::setProcesses(&fake);
    CMeta::SetProgramPathForTests(dir.path() + QStringLiteral("/app/Velocast"));
    CMeta::ReadOSVersion();
    CMeta::InitConfigPaths();
    CEngine::Init(4518, false);
    // Set again after CEngine::Init, so the collector starts with this value even if Init changed
    // the script.
    driver.script().flags = 0x84;
    CProcInfoCollector collector;
    collector.Start();
    t.restart();
    for (int r = 0; r < rounds; ++r) {
        // Each round gets a time 3 seconds later than the last without any real waiting.
        clock.advanceMs(3000);
        collector.UpdateAll(clock.nowMs(), false);
    }
    const double merge = ms(t, rounds);
    t.restart();
    std::size_t unique = 0;
    for (int r = 0; r < rounds; ++r) {
        // Filled anew inside the timed loop, because sorting the pids of the round before would
        // mean sorting a list already in order.
        std::vector<std::uint32_t> pids;
        pids.reserve(fake.tcp.size());
        for (const auto &row : fake.tcp)
            pids.push_back(row.pid);
        std::sort(pids.begin(), pids.end());
        unique = std::size_t(std::unique(pids.begin(), pids.end()) - pids.begin());
    }
    const double sortUnique = ms(t, rounds);
    std::printf("10000 rows, %zu processes, merged into the list (%zu kept), %d rounds\n", unique,
                collector.Processes().size(), rounds);
    std::printf("  UpdateAll (scan, classify, merge)  %8.3f ms\n", merge);
    std::printf("  std::sort + std::unique of pids    %8.3f ms\n", sortUnique);
    std::printf("  ratio                              %8.1f\n", merge / sortUnique);
    // Every fixture row has its owner, and every process of the fakes is listed once.
    int status = 0;
    // rows was reused by every timed scan, so its size also shows whether repeated calls still
    // leave exactly one table in it.
    if (rows.size() != 10000 || owned != rows.size()) {
        std::printf("  WRONG: %zu rows, %zu with their owner, of 10000\n", rows.size(), owned);
        status = 1;
    }
    if (unique != 5000 || collector.Processes().size() != unique) {
        std::printf("  WRONG: %zu processes kept of %zu\n", collector.Processes().size(), unique);
        status = 1;
    }
    // Taken down in the reverse order of the set-up: collector, engine, then the ports, while the
    // fakes they point to are still alive.
    collector.Stop();
    CEngine::Uninit();
    platform::acc::setProcesses(nullptr);
    platform::acc::setClock(nullptr);
    platform::acc::setDevicePort(nullptr);
    return status;
}
