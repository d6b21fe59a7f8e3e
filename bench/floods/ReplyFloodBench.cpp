// A marked reply after a long flood, the whole client logged in to the local farm (on a thread of
// its own, as it would run in its own process):
//  - business link: 5,000 balance replies a second, then a balance of 777; handled when the main
//    window shows it;
//  - mixed: the same on the business link, every other reply of a command the client does not know;
//  - download link: 2,000 file-data frames of 64 KiB a second (of no download), then an order
//    state push; handled when the main window has read it.
// The farm writes on as the client reads, its own buffers small (the farm's hook, ReplyFlood).
// The log goes to a daily file as the program's does (each line written as it comes).
// Prints, per flood, the frames sent, the time from the marked reply's write and from the flood's
// planned end to its handling, and the lines and bytes the flood added to the daily log. Exits
// non-zero when the links do not log in or a marked reply is never handled.
//
// bench_reply_flood [seconds] [business|mixed|download|both]

#include "CommonFunc.h"
#include "DailyLog.h"
#include "FarmCluster.h"
#include "FarmSession.h"
#include "FloodBenchCommon.h"
#include "LoginDlg.h"
#include "LocalFarmLogin.h"
#include "MainWindow.h"
#include "PackageHead.h"
#include "Protocol.h"
#include "RecvProcess.h"
#include "ReplyFlood.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

using floodbench::balanceReply;
using floodbench::logSize;
using floodbench::LogSize;
using floodbench::nowUs;

std::atomic<qint64> g_markedAt{0};
std::atomic<qint64> g_startedAt{0};
std::atomic<qint64> g_floodFrames{0};
std::atomic<qint64> g_pushHandledAt{0};
QtMessageHandler g_previous = nullptr;

// The main window's reading of an order push shows as its debug line.
void watchLines(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg && message.startsWith(QLatin1String("cmd: 100 ")))
        g_pushHandledAt.store(nowUs());
    logMessageHandler(type, context, message);
}

QByteArray dataFrame()
{
    const QByteArray body = CommonFunc::int64ToByteArray(987654321) + CommonFunc::int64ToByteArray(0)
                            + QByteArray(64 * 1024 - 36 - 16, 'd');
    return buildReplyPacket(0, 3, proto::download::kData.module, proto::download::kData.cmd, 0,
                            proto::state::kDataChunk, body);
}

// A reply of module 1 that no part of the client reads.
QByteArray unknownReply()
{
    return buildReplyPacket(0, 0, proto::order::kModule, 9999, 0, 0, "{\"n\":1}");
}

void printLog(const LogSize &before)
{
    const LogSize after = logSize();
    std::printf("    daily log: %lld lines, %lld bytes during the flood\n", static_cast<long long>(after.lines - before.lines),
                static_cast<long long>(after.bytes - before.bytes));
}

bool play(benchutil::FarmOnThread &farm, FarmServer &(FarmCluster::*role)(), const FloodPlan &plan)
{
    g_markedAt = 0;
    bool started = false;
    QMetaObject::invokeMethod(farm.context(), [&] {
        FarmServer &server = (farm.farm()->*role)();
        FarmSession *session = server.lastSession();
        if (!session)
            return;
        auto *flood = new ReplyFlood(session, plan);
        QObject::connect(flood, &ReplyFlood::markedSent, flood, [](qint64 frames) {
            g_floodFrames = frames;
            g_markedAt = nowUs();
        });
        g_startedAt = nowUs();
        flood->start();
        started = true;
    }, Qt::BlockingQueuedConnection);
    return started;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    const QByteArray which = argc > 2 ? QByteArray(argv[2]) : QByteArray("both");
    QTemporaryDir home;
    benchutil::useClientHome(home.path());
    benchutil::FarmOnThread farm(home.path() + QStringLiteral("/farm"));
    if (!farm.started()) {
        std::fprintf(stderr, "the local farm did not start\n");
        return 1;
    }
    LoginDlg::setClientVersion(QStringLiteral("4.5.3.17"));
    LoginDlg dlg;
    MainWindow *window = benchutil::loginAsDemo(dlg);
    if (!window)
        return 1;
    auto *balance = window->findChild<QLabel *>(QStringLiteral("balanceLabel"));
    if (!benchutil::waitLinksLoggedIn(60000))
        return 1;
    // The log goes where the program's goes: a daily file, every line written as it comes.
    DailyLog::setDataFolder(home.path() + QStringLiteral("/data"));
    DailyLog::openToday();
    g_previous = qInstallMessageHandler(watchLines);
    bool allHandled = true;
    std::printf("reply after a flood of %d s (load %s)\n", seconds, qPrintable(QString::fromLatin1([] {
                    QFile f(QStringLiteral("/proc/loadavg"));
                    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
                }())));
    if (which == "business" || which == "mixed" || which == "both") {
        const bool mixed = which == "mixed";
        FloodPlan plan;
        // Mixed: two replies a unit, a known and an unknown one, 5,000 replies a second in all.
        plan.frame = mixed ? balanceReply(1) + unknownReply() : balanceReply(1);
        plan.perSecond = mixed ? 2500 : 5000;
        const LogSize before = logSize();
        plan.durationMs = seconds * 1000;
        plan.marked = balanceReply(777);
        plan.maxUnsent = 16 * 1024;   // what waits ahead of the marked reply waits in the client
        if (!play(farm, &FarmCluster::business, plan)) {
            std::fprintf(stderr, "no business session\n");
            return 1;
        }
        const bool handled = benchutil::waitFor([&] { return g_markedAt.load() && balance->text() == QLatin1String("777.00"); },
                                                seconds * 1000 + 120000);
        allHandled = allHandled && handled;
        const qint64 at = nowUs();
        // The farm writes only as the client reads: a slow client stretches the flood, and its
        // lateness shows against the flood's planned end, not against the marked reply's write.
        std::printf("  %s: %lld replies, the marked one handled %s %.3f s after it was written, %.3f s after the flood's "
                    "planned end\n", mixed ? "mixed" : "business", static_cast<long long>(g_floodFrames.load() * (mixed ? 2 : 1)),
                    handled ? "" : "(not seen)", (at - g_markedAt.load()) / 1e6,
                    (at - g_startedAt.load() - qint64(seconds) * 1000000) / 1e6);
        benchutil::waitFor([] { return false; }, 500);
        printLog(before);
        std::fflush(stdout);
    }
    if (which == "download" || which == "both") {
        FloodPlan plan;
        plan.frame = dataFrame();
        plan.perSecond = 2000;
        plan.durationMs = seconds * 1000;
        plan.marked = buildReplyPacket(0, 0, proto::order::kStatePush.module, proto::order::kStatePush.cmd, 0, 0, "{}");
        plan.maxUnsent = 256 * 1024;
        g_pushHandledAt = 0;
        if (!play(farm, &FarmCluster::download, plan)) {
            std::fprintf(stderr, "no download session\n");
            return 1;
        }
        const bool handled = benchutil::waitFor([&] { return g_markedAt.load() && g_pushHandledAt.load() >= g_markedAt.load(); },
                                                seconds * 1000 + 120000);
        allHandled = allHandled && handled;
        std::printf("  download: %lld frames of 64 KiB, the marked reply handled %s %.3f s after it was written\n",
                    static_cast<long long>(g_floodFrames.load()), handled ? "" : "(not seen)",
                    ((handled ? g_pushHandledAt.load() : nowUs()) - g_markedAt.load()) / 1e6);
        std::fflush(stdout);
    }
    qInstallMessageHandler(g_previous);
    dlg.slotShutdown();
    return allHandled ? 0 : 1;
}
