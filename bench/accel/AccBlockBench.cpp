// The 8192-entry process block built and sent to the fake driver daemon through CEngine, beside
// a raw unix-socket write of the same bytes to a reader that only drains them.
//
//   bench_accblock [rounds]     (default 100; starts build/bin/fakedriver itself)

#include "AccDaemonDevice.h"
#include "AccSystem.h"
#include "CEngine.h"
#include "CMeta.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Fixed, repeatable input: process ids 1000 to 9191 without duplicates, priorities cycling 0 to 3,
// and dscp 46 on every third entry (i = 0, 3, 6 and so on), 0 on the rest.
std::vector<CEngine::CLSF_ENTRY> entries()
{
    std::vector<CEngine::CLSF_ENTRY> list(8192);
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i].pid = std::uint32_t(1000 + i);
        list[i].priority = std::uint8_t(i % 4);
        list[i].dscp = std::uint8_t(i % 3 ? 0 : 46);
    }
    return list;
}

// Returns the mean milliseconds per round, or -1 when no socket pair can be made. A round ends
// once the kernel has taken the last byte, not when the reader has seen it.
double rawWrite(const std::vector<std::uint8_t> &block, int rounds)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return -1;
    // The reader keeps the socket buffer from filling up, which would block the writer for good.
    // It stops when read reports end of stream.
    std::thread reader([fd = fds[1]] {
        char buffer[65536];
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
    });
    QElapsedTimer t;
    t.start();
    for (int r = 0; r < rounds; ++r) {
        // A stream socket may take part of the block, so the rest is sent from where the last
        // write stopped.
        std::size_t done = 0;
        while (done < block.size()) {
            const ssize_t n = ::write(fds[0], block.data() + done, block.size() - done);
            if (n <= 0)
                break;
            done += std::size_t(n);
        }
    }
    // Taken before the close and the join, so the teardown is not counted.
    const double ms = double(t.nsecsElapsed()) / 1e6 / rounds;
    ::close(fds[0]);
    // Joining works because the write end is already closed; with it open, read would wait
    // forever. The read end is closed after the thread has finished with it.
    reader.join();
    ::close(fds[1]);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is no number; the lower bound of 1 keeps the divisions by rounds
    // valid.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    QTemporaryDir dir;
    // The daemon's socket goes in a short private folder of its own under /tmp: the temporary
    // folder may lie deep in the build tree, past the length a socket's name may have.
    char runtime[] = "/tmp/accblock-XXXXXX";
    // mkdtemp writes the final name over the X's, so the array must be writable and holds the real
    // path afterwards.
    if (!::mkdtemp(runtime)) {
        std::fprintf(stderr, "bench_accblock: cannot make a runtime folder in /tmp\n");
        return 1;
    }
    // Both variables must be set before the daemon starts, because the child inherits the
    // environment as it is at that moment.
    qputenv("XDG_RUNTIME_DIR", runtime);
    qputenv("KORVANE_REGISTRY_DIR", (dir.path() + QStringLiteral("/registry")).toLocal8Bit());

    QProcess daemon;
    daemon.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/fakedriver"), QStringList());
    // Waits for the first output as well as the start, since a running process need not be ready
    // to serve yet.
    if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000)) {
        std::fprintf(stderr, "bench_accblock: the fake driver daemon did not start\n");
        QDir(QString::fromLocal8Bit(runtime)).removeRecursively();
        return 1;
    }
    // Declared outside the try block so that it outlives the engine, on the failure path too.
    platform::acc::DaemonDevice device;
    platform::acc::setDevicePort(&device);
    CMeta::ReadOSVersion();
    int rc = 0;
    try {
        CEngine::Init(4518, false);
        const std::vector<CEngine::CLSF_ENTRY> list = entries();
        CEngine engine;
        engine.Open(CEngine::OPEN_READ | CEngine::OPEN_WRITE);
        engine.ConfigProcessProfiles(&list); // warm-up
        QElapsedTimer t;
        t.start();
        for (int r = 0; r < rounds; ++r)
            engine.ConfigProcessProfiles(&list);
        // Nanoseconds to milliseconds per round: 250,000,000 ns over 100 rounds is 2.5 ms.
        const double viaDaemon = double(t.nsecsElapsed()) / 1e6 / rounds;

        t.restart();
        std::vector<std::uint8_t> block;
        // Each round replaces the block; the last one is what rawWrite sends.
        for (int r = 0; r < rounds; ++r)
            block = CEngine::BuildProcessBlock(list.data(), 8192, 4518, 5);
        const double build = double(t.nsecsElapsed()) / 1e6 / rounds;
        const double raw = rawWrite(block, rounds);
        std::printf("8192-entry process block, %zu bytes, %d rounds\n", block.size(), rounds);
        std::printf("  build alone                   %8.3f ms\n", build);
        std::printf("  built and sent to the daemon  %8.3f ms (answer included)\n", viaDaemon);
        std::printf("  raw unix-socket write         %8.3f ms\n", raw);
        std::printf("  ratio daemon / raw            %8.1f\n", viaDaemon / raw);
        // Either condition makes the figures above meaningless, so the run ends with exit code 1.
        if (raw < 0 || block.empty()) {
            std::printf("  WRONG: %s\n", block.empty() ? "no block built" : "the reference's socket pair failed");
            rc = 1;
        }
        engine.Close();
        CEngine::Uninit();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_accblock: %s failed\n", e.what());
        rc = 1;
    }
    // Reached after success and after a caught exception alike. The port is cleared while device
    // still exists, before the daemon is stopped.
    platform::acc::setDevicePort(nullptr);
    daemon.terminate();
    daemon.waitForFinished(5000);
    // Unlike the QTemporaryDir, a folder from mkdtemp does not remove itself.
    QDir(QString::fromLocal8Bit(runtime)).removeRecursively();
    return rc;
}
