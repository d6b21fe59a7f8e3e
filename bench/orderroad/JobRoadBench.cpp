// A plug-in job of N MiB from the plug-in's hand-off (its frame written to the client's job port)
// until the local farm holds the whole 1/1, through the client as the login window builds it,
// beside a raw loopback copy of the same frame and the job's check value worked out twice (the
// client's and the farm's, one after the other: what the road cannot take less than). The farm runs on a thread of its own, as it would
// in its own process; every figure is one run, the sizes alternate with their reference.
// The first job of the process is set beside its warm jobs and beside the touch of a fresh buffer
// of the same size advised for large pages (timed in the same run, after the first job), with the
// page faults of each job, the large-page mode, the start-up time and the resident memory. The
// farm reads jobs into the body its business server made when it started, as the farm's own
// long-running server has one in place: its start is timed apart from the client's.

#include "BenchFigures.h"
#include "FarmCluster.h"
#include "LocalFarmLogin.h"
#include "FarmServer.h"
#include "LoginDlg.h"
#include "LargeBuffer.h"
#include "LoginTable.h"
#include "MainWindow.h"
#include "PackageHead.h"
#include "TcpServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

namespace {

// A job of about the given size: the commit paths the plug-in writes and a large scene part
// (the client never reads it; the farm gets it as it came).
QByteArray jobOf(qint64 bytes)
{
    QByteArray job = "{\"name\":\"bench\",\"commitpath\":{\"renderfiles\":\"C\\\\temp\\\\bench_1\\\\bench.max\","
                     "\"externalfiles\":[]},\"scene\":[";
    const QByteArray tail = "]}";
    for (int i = 0; job.size() + tail.size() < bytes; ++i) {
        QByteArray item = "{\"node\":\"Box" + QByteArray::number(i) + "\",\"material\":\"mat_" + QByteArray::number(i % 97)
                          + "\",\"verts\":" + QByteArray::number(i * 8) + "}";
        if (i)
            item.prepend(',');
        if (job.size() + item.size() + tail.size() > bytes)
            break;
        job += item;
    }
    job += tail;
    return job;
}

QByteArray frameOf(const QByteArray &job)
{
    QByteArray frame(4, Qt::Uninitialized);
    qToLittleEndian<qint32>(job.size(), frame.data());
    return frame + job;
}

bool writeAll(int s, const QByteArray &bytes)
{
    for (qint64 done = 0; done < bytes.size();) {
        const ssize_t n = ::write(s, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

int connectTo(quint16 port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// The yardstick: the same bytes from one thread to a reader thread over loopback.
double rawCopyMs(const QByteArray &frame)
{
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    if (::bind(server, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0 || ::listen(server, 1) != 0)
        return -1;
    ::getsockname(server, reinterpret_cast<sockaddr *>(&a), &len);
    QElapsedTimer clock;
    std::atomic<qint64> done{-1};
    std::thread reader([&] {
        const int peer = ::accept(server, nullptr, nullptr);
        std::vector<char> buffer(1 << 20);
        qint64 received = 0;
        ssize_t n;
        while (received < frame.size() && (n = ::read(peer, buffer.data(), buffer.size())) > 0)
            received += n;
        done = clock.nsecsElapsed();
        ::close(peer);
    });
    clock.start();
    const int s = connectTo(ntohs(a.sin_port));
    const bool ok = s >= 0 && writeAll(s, frame);
    if (s >= 0)
        ::close(s);
    reader.join();
    ::close(server);
    return ok ? done / 1e6 : -1;
}

// The part of the road no transfer can hide: the job's check value, a serial chain over every
// byte, is worked out by the client before its header leaves and by the farm again (its header
// goes before the body, so the farm's cannot start before the client's has ended).
double checkFloorMs(const char *job, qint64 size)
{
    QElapsedTimer clock;
    clock.start();
    volatile int sum = getHash(1, 1, job, size);
    sum = sum + getHash(1, 1, job, size);
    return clock.nsecsElapsed() / 1e6;
}

struct Faults
{
    long minor = 0;
    long major = 0;
};

Faults faultsNow()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {usage.ru_minflt, usage.ru_majflt};
}

// A line of /proc/self/status in KiB (VmRSS, VmHWM).
long statusKb(const char *name)
{
    FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kb = -1;
    const size_t n = std::strlen(name);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, name, n) == 0 && line[n] == ':')
            kb = std::atol(line + n + 1);
    std::fclose(status);
    return kb;
}

QByteArray firstLine(const char *path)
{
    QFile f(QString::fromLatin1(path));
    return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed() : QByteArray("(unreadable)");
}

void printMemory(const char *when)
{
    std::printf("memory %s: VmRSS %.1f MiB, VmHWM %.1f MiB\n", when, statusKb("VmRSS") / 1024.0, statusKb("VmHWM") / 1024.0);
}

struct Touch
{
    double ms = -1;
    long faults = 0;
};

// A fresh mapping of the job's size, one byte written per small page: advised for large pages
// (2 MiB aligned, as the advice wants) or as it comes.
Touch touchFresh(qint64 bytes, bool advise)
{
    constexpr qint64 kAlign = 2 << 20;
    const size_t mapped = size_t(bytes + kAlign);
    void *map = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED)
        return {};
    char *const p = reinterpret_cast<char *>((quintptr(map) + kAlign - 1) & ~quintptr(kAlign - 1));
    if (advise)
        ::madvise(p, size_t(bytes), MADV_HUGEPAGE);
    const Faults before = faultsNow();
    QElapsedTimer clock;
    clock.start();
    for (qint64 i = 0; i < bytes; i += 4096)
        p[i] = 1;
    Touch t{clock.nsecsElapsed() / 1e6, faultsNow().minor - before.minor};
    ::munmap(map, mapped);
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QTemporaryDir home;
    benchutil::usePrivateHome(home.path());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("BENCH_VERBOSE"))
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));

    QList<int> sizes;
    int runs = 3;
    // What a job port holding one buffer from start-up would give: its pool gets a buffer of the
    // first size, every page written, before the first job (the client does not do this itself).
    bool touchedBefore = false;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size())
            runs = args.at(++i).toInt();
        else if (args.at(i) == QLatin1String("--touched-before"))
            touchedBefore = true;
        else if (args.at(i).toInt() > 0)
            sizes << args.at(i).toInt();
    }
    if (sizes.isEmpty())
        sizes = {10, 50};

    // The farm's start is its own (a server elsewhere, started long before): it is timed apart,
    // with the body its business server makes and touches for jobs, and the client's start-up is
    // timed from there.
    const Faults beforeFarm = faultsNow();
    QElapsedTimer farmStart;
    farmStart.start();
    benchutil::FarmOnThread farmOnThread(home.path() + QStringLiteral("/farm"));
    if (!farmOnThread.started()) {
        std::fprintf(stderr, "farm did not start\n");
        return 1;
    }
    FarmCluster *farm = farmOnThread.farm();
    {
        const double farmMs = farmStart.nsecsElapsed() / 1e6;
        const Faults afterFarm = faultsNow();
        std::printf("the farm's start (its thread, its servers listening) %.1f ms, %ld minor page faults; of it the business "
                    "server's kept body of %lld MiB made and touched %.1f ms\n",
                    farmMs, afterFarm.minor - beforeFarm.minor,
                    static_cast<long long>(farm->business().warmBodyBytes() >> 20), farm->business().warmBodyTouchNs() / 1e6);
        printMemory("after the farm's start");
    }
    QElapsedTimer clientStart;
    clientStart.start();
    const Faults beforeClient = faultsNow();
    QObject &farmContext = *farmOnThread.context();
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> arrived{-1};
    std::atomic<qint64> arrivedLength{0};
    QObject::connect(&farm->business(), &FarmServer::frameReceived, &farmContext, [&](const ReceivedFrame &f) {
        if (f.module == 1 && f.cmd == 1) {
            arrivedLength = f.length;
            arrived = clock.nsecsElapsed();
        }
    }, Qt::DirectConnection);

    benchutil::setClientSetting("PluginJobPort", QStringLiteral("0"));
    benchutil::setClientSetting("ResultDir", home.path() + QStringLiteral("/results"));
    LoginDlg::setBusinessRetryDelays(100, 200, 400);
    LoginDlg::setClientVersion(QStringLiteral("4.5.3.17"));
    int status = 0;
    {
        LoginDlg dlg;
        MainWindow *window = benchutil::loginAsDemo(dlg);
        if (!window)
            status = 1;
        if (status == 0 && touchedBefore) {
            platform::LargeBuffer held = platform::LargeBuffer::advised((qint64(sizes.first()) << 20) + 4096);
            QElapsedTimer touching;
            touching.start();
            std::memset(held.data(), 0, size_t(held.size()));
            std::printf("a buffer of %d MiB touched for the job port before the first job: %.1f ms\n", sizes.first(),
                        touching.nsecsElapsed() / 1e6);
            window->tcpServer()->bufferPool().keep(std::move(held));
        }
        benchutil::waitFor([] { return false; }, 1000);   // the start-up requests settle
        const quint16 port = status == 0 ? window->tcpServer()->serverPort() : 0;
        const Faults startUp = faultsNow();
        std::printf("the client's start-up (after the farm's start, to the job port taking jobs, start-up requests settled: "
                    "1000 ms of it a fixed wait) %.0f ms, %ld minor and %ld major page faults; main to here %.0f ms\n",
                    clientStart.nsecsElapsed() / 1e6, startUp.minor - beforeClient.minor, startUp.major - beforeClient.major,
                    sinceStart.nsecsElapsed() / 1e6);
        printMemory("after start-up (the farm's kept body in it)");
        std::printf("large pages: enabled %s, defrag %s\n", firstLine("/sys/kernel/mm/transparent_hugepage/enabled").constData(),
                    firstLine("/sys/kernel/mm/transparent_hugepage/defrag").constData());
        std::vector<double> firstOfSize(size_t(sizes.size()), -1), firstAtWindow(size_t(sizes.size()), -1);
        std::vector<std::vector<double>> warm(size_t(sizes.size())), warmAtWindow(size_t(sizes.size()));
        std::vector<Touch> advised(size_t(sizes.size())), plain(size_t(sizes.size()));
        Faults firstFaults;

        std::printf("%-28s %10s %12s %12s %8s %14s\n", "job", "bytes", "road ms", "raw ms", "ratio", "2 checks ms");
        for (int run = 1; run <= runs && status == 0; ++run) {
            for (int si = 0; si < sizes.size(); ++si) {
                const int mib = sizes.at(si);
                const QByteArray frame = frameOf(jobOf(qint64(mib) << 20));
                const double raw = rawCopyMs(frame);
                const double floor = checkFloorMs(frame.constData() + 4, frame.size() - 4);
                arrived = -1;
                std::atomic<qint64> written{-1};
                qint64 delivered = -1;
                qint64 firstByte = -1;
                qint64 lastByte = -1;
                const qint64 farmBytes = farm->business().bytesReceived();
                const QMetaObject::Connection taken = QObject::connect(window->tcpServer(), &TcpServer::signalRecvData,
                                                                       [&] { delivered = clock.nsecsElapsed(); });
                QEventLoop loop;
                QTimer poll;
                QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                    const qint64 atFarm = farm->business().bytesReceived() - farmBytes;
                    if (firstByte < 0 && atFarm > (1 << 20))
                        firstByte = clock.nsecsElapsed();
                    if (lastByte < 0 && atFarm >= frame.size() - 4 + 28)
                        lastByte = clock.nsecsElapsed();
                    if (arrived >= 0)
                        loop.quit();
                });
                poll.start(1);
                const Faults faultsBefore = faultsNow();
                timespec monotonic{};
                clock_gettime(CLOCK_MONOTONIC, &monotonic);   // where the job lies in a profile's time line
                const qint64 start = clock.nsecsElapsed();
                std::thread plugin([&] {
                    const int s = connectTo(port);
                    if (s >= 0) {
                        writeAll(s, frame);
                        written = clock.nsecsElapsed();
                        ::close(s);
                    }
                });
                QTimer::singleShot(120000, &loop, &QEventLoop::quit);
                loop.exec();
                plugin.join();
                QObject::disconnect(taken);
                if (arrived < 0) {
                    std::printf("%d MiB job: no 1/1 at the farm within 120 s\n", mib);
                    status = 1;
                    break;
                }
                const Faults faultsAfter = faultsNow();
                const double road = (arrived - start) / 1e6;
                std::printf("run %d: %3d MiB job %17lld %12.1f %12.1f %8.2f %14.1f   page faults %ld minor, %ld major\n", run, mib,
                            static_cast<long long>(frame.size() - 4), road, raw, raw > 0 ? road / raw : 0.0, floor,
                            faultsAfter.minor - faultsBefore.minor, faultsAfter.major - faultsBefore.major);
                if (run == 1 && si == 0)
                    firstFaults = {faultsAfter.minor - faultsBefore.minor, faultsAfter.major - faultsBefore.major};
                const double atWindow = (delivered - start) / 1e6;
                if (firstOfSize[size_t(si)] < 0) {
                    firstOfSize[size_t(si)] = road;
                    firstAtWindow[size_t(si)] = atWindow;
                    // What fresh memory of the job's size costs here now (after the job: its own
                    // pages are not given to the job).
                    advised[size_t(si)] = touchFresh(frame.size(), true);
                    plain[size_t(si)] = touchFresh(frame.size(), false);
                } else {
                    warm[size_t(si)].push_back(road);
                    warmAtWindow[size_t(si)].push_back(atWindow);
                }
                // The stages, from the hand-off: the plug-in's last byte taken by the system, the job
                // at the window (read, its shape and check value known), the first MiB and the last
                // byte at the farm (polled each millisecond), the farm's whole 1/1 (its check value
                // known).
                if (qEnvironmentVariableIsSet("BENCH_STAGES"))
                    std::printf("  plug-in done writing %.1f ms, job at the window %.1f ms, first MiB at the farm %.1f ms, "
                                "last byte at the farm %.1f ms, 1/1 whole %.1f ms\n",
                                (written - start) / 1e6, (delivered - start) / 1e6, (firstByte - start) / 1e6,
                                (lastByte < 0 ? arrived.load() - start : lastByte - start) / 1e6, road);
                if (qEnvironmentVariableIsSet("BENCH_STAGES"))
                    std::printf("  on the monotonic clock from %.6f s to %.6f s\n", monotonic.tv_sec + monotonic.tv_nsec / 1e9,
                                monotonic.tv_sec + monotonic.tv_nsec / 1e9 + road / 1e3);
                std::fflush(stdout);
                if (arrivedLength != frame.size() - 4 + 28)
                    std::printf("  the farm's 1/1 is %lld bytes, expected %lld\n", static_cast<long long>(arrivedLength.load()),
                                static_cast<long long>(frame.size() - 4 + 28));
                benchutil::waitFor([] { return false; }, 1500);   // the farm's answer and its rows settle
                QMetaObject::invokeMethod(&farmContext, [&] { farm->business().clearFrames(); }, Qt::BlockingQueuedConnection);
            }
        }
        for (int si = 0; si < sizes.size() && status == 0; ++si) {
            const double w = benchutil::median(warm[size_t(si)]);
            std::printf("%d MiB: %s job %.1f ms, warm median %.1f ms (%zu), first / warm %.2f; fresh %d MiB touched: advised %.1f ms "
                        "(%ld faults), not advised %.1f ms (%ld faults); first - warm %.1f ms\n",
                        sizes.at(si), si == 0 ? "first" : "first of its size", firstOfSize[size_t(si)], w, warm[size_t(si)].size(),
                        w > 0 ? firstOfSize[size_t(si)] / w : 0.0, sizes.at(si), advised[size_t(si)].ms, advised[size_t(si)].faults,
                        plain[size_t(si)].ms, plain[size_t(si)].faults, firstOfSize[size_t(si)] - w);
            // The road fills two fresh buffers of the job's size one after the other: the client's
            // job (read whole before its header leaves) and the farm's 1/1.
            const double ww = benchutil::median(warmAtWindow[size_t(si)]);
            std::printf("  its parts, first / warm: the job at the window %.1f / %.1f ms, the window to the farm's whole 1/1 "
                        "%.1f / %.1f ms\n",
                        firstAtWindow[size_t(si)], ww, firstOfSize[size_t(si)] - firstAtWindow[size_t(si)], w - ww);
        }
        if (status == 0)
            std::printf("first job of the process: %ld minor, %ld major page faults\n", firstFaults.minor, firstFaults.major);
        printMemory("at the end");
        dlg.slotShutdown();
        benchutil::waitFor([] { return false; }, 500);
    }
    return status;
}
