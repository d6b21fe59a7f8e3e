// The job port under a storm of idle loopback connections (with --client as the fourth argument:
// the port of the whole client logged in to the local farm). A thread connects N plain sockets that
// send nothing (or, when asked, a 64 MiB length word and nothing after it) while the port runs on
// this thread's event loop; one real job goes in the middle of the storm. The reference is a raw
// accept loop on a thread with the same backlog (50) that only keeps the descriptors.

#include "BenchFigures.h"
#include "Dialog.h"
#include "LocalFarmLogin.h"
#include "LoginDlg.h"
#include "MainWindow.h"
#include "TcpServer.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

qint64 rssKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

double loadNow()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').first().toDouble() : -1;
}

int connectTo(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void writeAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += n;
    }
}

QByteArray lengthWord(qint32 n)
{
    QByteArray w(4, '\0');
    for (int i = 0; i < 4; ++i)
        w[i] = char((quint32(n) >> (8 * i)) & 0xFF);
    return w;
}

// The reference: accept() in a loop, nothing else.
double rawAcceptMs(int count, int backlog)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::listen(listener, backlog);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len);
    const quint16 port = ntohs(a.sin_port);
    std::vector<int> accepted;
    std::thread server([&] {
        while (int(accepted.size()) < count) {
            const int fd = ::accept(listener, nullptr, nullptr);
            if (fd >= 0)
                accepted.push_back(fd);
        }
    });
    QElapsedTimer t;
    t.start();
    std::vector<int> clients;
    for (int i = 0; i < count; ++i)
        clients.push_back(connectTo(port));
    server.join();
    const double ms = t.nsecsElapsed() / 1e6;
    for (int fd : clients)
        ::close(fd);
    for (int fd : accepted)
        ::close(fd);
    ::close(listener);
    return ms;
}

struct Storm
{
    double acceptMs = 0;
    double jobMs = -1;
    double firstCloseMs = 1e18;   // the shortest and longest an idle one stayed open after its connect
    double lastCloseMs = 0;
    int neverClosed = 0;
    qint64 rssBefore = 0, rssPeak = 0, rssAfter = 0;
};

Storm portStorm(TcpServer &server, int count, int idleMs, int silentAnnouncements)
{
    Storm s;
    server.setIdleTimeout(idleMs);
    const quint16 port = server.serverPort();
    s.rssBefore = rssKiB();
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> jobSentNs{-1};
    std::atomic<bool> done{false};
    std::vector<int> fds(size_t(count), -1);
    std::vector<qint64> connectedNs(size_t(count), 0);
    std::vector<qint64> closedNs(size_t(count), -1);
    std::thread storm([&] {
        const QByteArray job = "{\"commitpath\":{\"renderfiles\":\"C:\\\\temp\\\\s_1\\\\s.max\",\"externalfiles\":[]}}";
        for (int i = 0; i < count; ++i) {
            if (i == count / 2) {
                const int fd = connectTo(port);
                jobSentNs = clock.nsecsElapsed();
                writeAll(fd, lengthWord(job.size()) + job);
                ::close(fd);
            }
            fds[size_t(i)] = connectTo(port);
            connectedNs[size_t(i)] = clock.nsecsElapsed();
            if (silentAnnouncements != 0 && fds[size_t(i)] >= 0)
                writeAll(fds[size_t(i)], lengthWord(64 * 1024 * 1024) + (silentAnnouncements == 2 ? "{" : ""));
        }
        // Each idle one: when the port hangs up on it.
        int open = count;
        std::vector<pollfd> p(static_cast<size_t>(count), pollfd{});
        while (open > 0 && clock.elapsed() < qint64(idleMs) * 4 + 60000) {
            for (int i = 0; i < count; ++i)
                p[size_t(i)] = pollfd{closedNs[size_t(i)] < 0 ? fds[size_t(i)] : -1, POLLIN, 0};
            if (::poll(p.data(), p.size(), 200) <= 0)
                continue;
            for (int i = 0; i < count; ++i) {
                if (p[size_t(i)].fd >= 0 && (p[size_t(i)].revents & (POLLIN | POLLHUP | POLLERR))) {
                    char c;
                    if (::recv(fds[size_t(i)], &c, 1, MSG_DONTWAIT) <= 0) {
                        closedNs[size_t(i)] = clock.nsecsElapsed();
                        --open;
                    }
                }
            }
        }
        done = true;
    });
    qint64 jobTakenNs = -1;
    const QMetaObject::Connection taken = QObject::connect(&server, &TcpServer::signalRecvData, &server,
                                                           [&](QByteArray) { jobTakenNs = clock.nsecsElapsed(); });
    int acceptedTotal = 0;
    // Every connection that reaches the port counts once, the job's too.
    QObject::connect(&server, &TcpServer::newConnection, &server, [] {});
    QTimer watch;
    watch.setInterval(5);
    qint64 allAcceptedNs = -1;
    QObject::connect(&watch, &QTimer::timeout, &server, [&] {
        s.rssPeak = qMax(s.rssPeak, rssKiB());
        acceptedTotal = server.acceptedCount();
        if (allAcceptedNs < 0 && acceptedTotal >= count + 1)
            allAcceptedNs = clock.nsecsElapsed();
        if (done && server.socketCount() == 0)
            QCoreApplication::quit();
    });
    watch.start();
    QCoreApplication::exec();
    QObject::disconnect(taken);
    storm.join();
    s.acceptMs = allAcceptedNs / 1e6;
    if (jobTakenNs >= 0 && jobSentNs >= 0)
        s.jobMs = (jobTakenNs - jobSentNs) / 1e6;
    for (int i = 0; i < count; ++i) {
        if (closedNs[size_t(i)] < 0) {
            ++s.neverClosed;
        } else {
            const double open = (closedNs[size_t(i)] - connectedNs[size_t(i)]) / 1e6;
            s.firstCloseMs = qMin(s.firstCloseMs, open);
            s.lastCloseMs = qMax(s.lastCloseMs, open);
        }
        if (fds[size_t(i)] >= 0)
            ::close(fds[size_t(i)]);
    }
    // What is left once the sockets have gone (their deletion is deferred) and the window has
    // settled.
    benchutil::waitFor([] { return false; }, 2000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    s.rssAfter = rssKiB();
    return s;
}

void printStorm(const Storm &s, int idleMs, double reference, double deep)
{
    benchutil::ratioLine("all accepted / raw accept loop, backlog 50", s.acceptMs, reference);
    benchutil::ratioLine("all accepted / raw accept loop, backlog 1024", s.acceptMs, deep);
    std::printf("  a job sent mid-storm taken after             %10.3f ms\n", s.jobMs);
    std::printf("  idle ones closed %.0f to %.0f ms after their connect (time-out %d ms), %d never\n", s.firstCloseMs,
                s.lastCloseMs, idleMs, s.neverClosed);
    std::printf("  memory: before %lld KiB, peak %lld KiB, after %lld KiB (%+lld KiB)\n", s.rssBefore, s.rssPeak,
                s.rssAfter, s.rssAfter - s.rssBefore);
}

// The whole client logged in to the local farm (on a thread of its own), its window on the
// platform of the environment: the storm reaches the window's own port, and the notices it
// opens are counted.
int clientStorm(int count, int idleMs, int silentMode)
{
    QTemporaryDir home;
    benchutil::useClientHome(home.path());
    benchutil::FarmOnThread farm(home.path() + QStringLiteral("/farm"));
    if (!farm.started()) {
        std::fprintf(stderr, "farm did not start\n");
        return 1;
    }
    LoginDlg::setClientVersion(QStringLiteral("4.5.3.17"));
    int status = 0;
    {
        LoginDlg dlg;
        MainWindow *window = benchutil::loginAsDemo(dlg);
        if (!window || !window->tcpServer()) {
            status = 1;
        } else {
            benchutil::waitFor([] { return false; }, 3000);   // the start-up requests settle
            const double reference = rawAcceptMs(count, 50);
            const double deep = rawAcceptMs(count, TcpServer::kListenBacklog);
            const Storm s = portStorm(*window->tcpServer(), count, idleMs, silentMode);
            int notices = 0;
            for (const Dialog *d : window->findChildren<Dialog *>())
                notices += d->isVisible() && d->objectName() == QLatin1String("pluginRefusalNotice") ? 1 : 0;
            std::printf("the whole client logged in, load %.2f\n", loadNow());
            printStorm(s, idleMs, reference, deep);
            std::printf("  notices of refused jobs open: %d\n", notices);
        }
        dlg.slotShutdown();
        benchutil::waitFor([] { return false; }, 500);
    }
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    const bool client = argc > 4 && QByteArray(argv[4]) == "--client";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int idleMs = argc > 2 ? std::atoi(argv[2]) : 5000;
    // 1: each announces 64 MiB and sends nothing more; 2: and one byte of it.
    const int silentMode = argc > 3 ? std::atoi(argv[3]) : 0;
    std::printf("job port storm: %d idle loopback connections%s, idle time-out %d ms, load %.2f\n", count,
                silentMode == 1 ? " (each announcing 64 MiB, sending nothing more)"
                : silentMode == 2 ? " (each announcing 64 MiB, sending one byte of it)" : "", idleMs, loadNow());
    if (client) {
        const int status = clientStorm(count, idleMs, silentMode);
        std::printf("  load at the end %.2f\n", loadNow());
        return status;
    }
    // The reference with the framework's backlog (50), and with the port's own, before and after.
    const double reference = rawAcceptMs(count, 50);
    const double deep = rawAcceptMs(count, TcpServer::kListenBacklog);
    TcpServer server;
    if (!server.listenLocal(0)) {
        std::fprintf(stderr, "listen failed\n");
        return 1;
    }
    const Storm s = portStorm(server, count, idleMs, silentMode);
    const double reference2 = rawAcceptMs(count, 50);
    const double deep2 = rawAcceptMs(count, TcpServer::kListenBacklog);
    printStorm(s, idleMs, (reference + reference2) / 2, (deep + deep2) / 2);
    std::printf("  load at the end %.2f\n", loadNow());
    return 0;
}
