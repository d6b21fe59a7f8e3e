// A waitable set with one eventfd and a 4000 ms time-out: the CPU time the process uses between
// wake-ups, over a real period.
//
//   bench_accwait [seconds]     (default 12)

#include "AccEvent.h"
#include "CWinWaitableSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

struct Ticker : IWinWaitable
{
    platform::acc::Event event;
    int wakeups = 0;
    std::uint32_t GetWaitHandle(int *handle) override
    {
        *handle = event.fd();
        return 4000;
    }
    void OnSignaled(bool) override { ++wakeups; }
};

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 12;
    Ticker ticker;
    CWinWaitableSet set;
    set.Add(&ticker);
    const double cpu = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    set.Wait();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    const double used = cpuSeconds() - cpu;
    std::printf("waitable set, eventfd + 4000 ms time-out, %.1f s: %d wake-ups, %.3f ms CPU (%.4f%%)\n",
                double(wall.elapsed()) / 1000, ticker.wakeups, used * 1000, used * 100000 / double(wall.elapsed()));
    set.Stop();
    // Nothing signals the event: at most one wake-up per time-out, or the set spins.
    const qint64 allowed = wall.elapsed() / 4000 + 1;
    if (ticker.wakeups > allowed) {
        std::printf("  WRONG: %d wake-ups, more than %lld\n", ticker.wakeups, allowed);
        return 1;
    }
    return 0;
}
