// Farm pushes that name a farm the client does not hold, against the whole client logged in to
// the local farm (the farm on a thread of its own): 2,000 disable pushes (20/2011) a second for
// farm 99, then a balance of 777 on the business link; handled when the main window shows it.
// The reference, in the same run: the same flood of a reply the client does not know (module 1,
// command 9999), which costs the link's reading, its log meter and the dispatcher's look at it.
// The farm writes on as the client reads, its own buffers small (the farm's hook, ReplyFlood),
// so what waits after the flood waits in the client. The log goes to a daily file as the
// program's does. Prints for each flood the frames sent, the client's CPU time during it (its
// threads, not the farm's), the time from the flood's planned end (and from the marked reply's
// write) to its handling, when each worker thread of the client (builders,
// dispatchers, the link supervisor) is through what the flood left queued for it (a probe posted
// to each as the marked reply is written), and the lines and bytes the flood added to the log.
// Exits non-zero when the links do not log in, a marked reply is never handled or a worker thread
// is not seen through its queue.
//
// The client's download history holds rows (finished downloads of the user: a long-used
// client keeps thousands) put into its database beside it before the flood.
//
// bench_farm_push_flood [seconds] [pushes a second] [download history rows]

#include "CommonFunc.h"
#include "CreateNewThread.h"
#include "LoginProcess.h"
#include "DailyLog.h"
#include "FarmCluster.h"
#include "FarmSession.h"
#include "FloodBenchCommon.h"
#include "LocalFarmLogin.h"
#include "LoginDlg.h"
#include "MainWindow.h"
#include "PackageHead.h"
#include "Protocol.h"
#include "ReplyFlood.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

using floodbench::balanceReply;
using floodbench::LogSize;
using floodbench::nowUs;

std::atomic<qint64> g_markedAt{0};
std::atomic<qint64> g_startedAt{0};
std::atomic<qint64> g_floodFrames{0};

QByteArray disablePush(int farmId)
{
    return buildReplyPacket(0, 0, proto::farmSystem::kDisable.module, proto::farmSystem::kDisable.cmd, 0, 0,
                            "{\"farmID\":" + QByteArray::number(farmId) + "}");
}

LogSize logSize()
{
    return floodbench::logSize(QStringLiteral("收到禁用农场"));
}

// Finished downloads in the client's database, written beside the client through a connection of
// this program's own; false when the database is not found or a write fails.
bool addDownloadHistory(const QString &home, int rows)
{
    QDirIterator it(home, {QStringLiteral("*.db")}, QDir::Files, QDirIterator::Subdirectories);
    QString file;
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.contains(QLatin1String("/farm/")))
            file = path;
    }
    if (file.isEmpty())
        return false;
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench history"));
        db.setDatabaseName(file);
        if (db.open() && db.transaction()) {
            QSqlQuery q(db);
            ok = q.prepare(QStringLiteral("insert into downloadfile (username, localpath, id, filename, hash, filesize, status, "
                                          "createtime, completetime, type, onoroff, farmId, error) values "
                                          "('demo', ?, ?, 'f.exr', '', 1000, 3, '', '', 0, 0, 1, 0)"));
            for (int i = 0; ok && i < rows; ++i) {
                q.addBindValue(QStringLiteral("/results/h/f%1.exr").arg(i));
                q.addBindValue(qint64(1000000 + i));
                ok = q.exec();
            }
            ok = db.commit() && ok;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench history"));
    return ok;
}

QByteArray unknownReply()
{
    return buildReplyPacket(0, 0, proto::order::kModule, 9999, 0, 0, "{\"n\":1}");
}

// CPU seconds of the client's threads so far (the in-process farm's threads, named "farm…", left out).
double clientCpuSeconds()
{
    double ticks = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("farm"))
            continue;
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // After the name's closing parenthesis: state is field 3, utime 14, stime 15.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            ticks += fields.at(11).toDouble() + fields.at(12).toDouble();
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

QByteArray loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}

} // namespace

// One flood of frame on the business link, then the marked balance; false when it is not handled
// or a worker thread is not seen through what the flood left queued for it.
static bool runFlood(const char *label, const QByteArray &frame, int seconds, int perSecond, benchutil::FarmOnThread &farm,
              LoginDlg &dlg, QLabel *balance, int mark)
{
    FloodPlan plan;
    plan.frame = frame;
    plan.perSecond = perSecond;
    plan.durationMs = seconds * 1000;
    plan.marked = balanceReply(mark);
    plan.maxUnsent = 16 * 1024;
    const LogSize before = logSize();
    const double cpuBefore = clientCpuSeconds();
    g_markedAt = 0;
    bool started = false;
    QMetaObject::invokeMethod(farm.context(), [&] {
        FarmSession *session = farm.farm()->business().lastSession();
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
    if (!started) {
        std::fprintf(stderr, "no business session\n");
        return false;
    }
    // The worker threads, probed once the marked reply is written.
    QList<QThread *> workers;
    if (auto *startUp = dlg.findChild<CreateNewThread *>())
        workers = startUp->sendThreads() + startUp->recvThreads();
    if (LoginProcess *process = dlg.loginProcess())
        workers << process->thread();
    struct Probe
    {
        QString thread;
        std::shared_ptr<std::atomic<qint64>> ranAt = std::make_shared<std::atomic<qint64>>(0);
    };
    std::vector<Probe> probes;
    bool handled = benchutil::waitFor([&] { return g_markedAt.load() != 0; }, seconds * 1000 + 120000);
    for (QThread *thread : workers) {
        Probe probe{thread->objectName()};
        auto *anchor = new QObject;
        anchor->moveToThread(thread);
        QMetaObject::invokeMethod(anchor, [anchor, ranAt = probe.ranAt] {
            ranAt->store(nowUs());
            anchor->deleteLater();
        }, Qt::QueuedConnection);
        probes.push_back(probe);
    }
    const QString shown = QString::number(mark) + QStringLiteral(".00");
    handled = handled && benchutil::waitFor([&] { return balance->text() == shown; }, 120000);
    const qint64 at = nowUs();
    const double cpu = clientCpuSeconds() - cpuBefore;
    const bool drained = !probes.empty() && benchutil::waitFor([&] {
        for (const Probe &p : probes) {
            if (!p.ranAt->load())
                return false;
        }
        return true;
    }, 120000);
    std::printf("  %s: %lld frames, client CPU %.2f s, the marked reply handled %s %.3f s after it was written, "
                "%.3f s after the flood's planned end\n", label, static_cast<long long>(g_floodFrames.load()), cpu,
                handled ? "" : "(not seen)", (at - g_markedAt.load()) / 1e6,
                (at - g_startedAt.load() - qint64(seconds) * 1000000) / 1e6);
    const qint64 plannedEnd = g_startedAt.load() + qint64(seconds) * 1000000;
    const Probe *slowest = nullptr;
    for (const Probe &p : probes) {
        if (!slowest || !p.ranAt->load() || (slowest->ranAt->load() && p.ranAt->load() > slowest->ranAt->load()))
            slowest = &p;
    }
    if (slowest && slowest->ranAt->load())
        std::printf("    every worker thread through its queue %.3f s after the flood's planned end (the last: %s)\n",
                    (slowest->ranAt->load() - plannedEnd) / 1e6, qPrintable(slowest->thread));
    else if (slowest)
        std::printf("    the worker thread %s not through its queue (not seen)\n", qPrintable(slowest->thread));
    else
        std::printf("    no worker thread to probe (not seen)\n");
    benchutil::waitFor([] { return false; }, 1500);
    const LogSize after = logSize();
    std::printf("    daily log: %lld lines (%lld of them \"收到禁用农场\"), %lld bytes during the flood\n",
                static_cast<long long>(after.lines - before.lines), static_cast<long long>(after.counted - before.counted),
                static_cast<long long>(after.bytes - before.bytes));
    std::fflush(stdout);
    return handled && drained;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    const int perSecond = argc > 2 ? std::atoi(argv[2]) : 2000;
    const int historyRows = argc > 3 ? std::atoi(argv[3]) : 20000;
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
    if (historyRows > 0 && !addDownloadHistory(home.path(), historyRows)) {
        std::fprintf(stderr, "the download history could not be written\n");
        return 1;
    }
    DailyLog::setDataFolder(home.path() + QStringLiteral("/data"));
    DailyLog::openToday();
    const QtMessageHandler previous = qInstallMessageHandler(logMessageHandler);
    std::printf("reply after %d s of %d frames a second, %d download history rows (load %s)\n", seconds, perSecond,
                historyRows, loadAverage().constData());
    const bool pushes = runFlood("disable pushes for farm 99 (not held)", disablePush(99), seconds, perSecond, farm, dlg,
                                 balance, 777);
    const bool unknown = runFlood("reference, unknown replies", unknownReply(), seconds, perSecond, farm, dlg, balance, 778);
    std::printf("  (load %s)\n", loadAverage().constData());
    qInstallMessageHandler(previous);
    dlg.slotShutdown();
    return pushes && unknown ? 0 : 1;
}
