// The main window after a login, left alone: the process CPU time it takes per second of wall
// time with the eight announcement strips scrolling (one pixel a step, at their own rate), beside the same
// window with the strips stopped. The window has its worker objects (no server: requests go
// nowhere) and runs its own timers at their real periods. Prints one line per run and the ratio.
//
// bench_mainwindow_idle SECONDS --logged-in: the whole client logged in to the local farm (on a
// thread of its own, not counted), left alone shown and then hidden to the tray: the client's
// threads' share of one core and their wake-ups a second (voluntary and forced context switches
// of /proc), beside the goal of 0.2% and 2 a second; the threads that woke most are listed.

#include "DataBase.h"
#include "LocalFarmLogin.h"
#include "LoginDlg.h"
#include "MainWindow.h"
#include "RecvProcess.h"
#include "RecvProcess_FileDownload.h"
#include "RecvProcess_FileUpload.h"
#include "RecvProcess_WebDisk.h"
#include "SendProcess.h"
#include "SendProcess_FileDownload.h"
#include "SendProcess_FileUpload.h"
#include "SendProcess_WebDisk.h"
#include "TablesProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Runs the event loop for ms and returns the CPU share of one core, in percent.
double idleShare(int ms)
{
    const double cpu0 = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(ms, qApp, &QCoreApplication::quit);
    qApp->exec();
    return 100.0 * (processCpuSeconds() - cpu0) / (wall.elapsed() / 1000.0);
}

struct ThreadCounts
{
    QString name;
    qint64 runNs = 0;
    qint64 switches = 0;
};

QString readProc(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

QMap<int, ThreadCounts> threadCounts()
{
    QMap<int, ThreadCounts> out;
    for (const QString &tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString dir = QStringLiteral("/proc/self/task/") + tid;
        ThreadCounts c;
        c.name = readProc(dir + QStringLiteral("/comm")).trimmed();
        c.runNs = readProc(dir + QStringLiteral("/schedstat")).section(QLatin1Char(' '), 0, 0).toLongLong();
        for (const QString &line : readProc(dir + QStringLiteral("/status")).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("voluntary_ctxt_switches")) || line.startsWith(QLatin1String("nonvoluntary_ctxt_switches")))
                c.switches += line.section(QLatin1Char(':'), 1).trimmed().toLongLong();
        }
        out.insert(tid.toInt(), c);
    }
    return out;
}

// ms of the event loop; the client's threads only (those in skip are the farm's).
void measureClient(const char *label, int ms, const QSet<int> &skip)
{
    const QMap<int, ThreadCounts> before = threadCounts();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(ms, qApp, &QCoreApplication::quit);
    qApp->exec();
    const double seconds = wall.elapsed() / 1000.0;
    const QMap<int, ThreadCounts> after = threadCounts();
    qint64 runNs = 0, switches = 0;
    QList<QPair<qint64, QString>> busiest;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (skip.contains(it.key()))
            continue;
        const ThreadCounts was = before.value(it.key());
        runNs += it->runNs - was.runNs;
        switches += it->switches - was.switches;
        busiest.append({it->switches - was.switches, it->name});
    }
    std::sort(busiest.begin(), busiest.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::printf("logged in, %s: %.3f%% of one core, %.2f wake-ups a second over %.0f s (goal 0.2%%, 2)\n", label,
                100.0 * runNs / 1e9 / seconds, switches / seconds, seconds);
    QStringList top;
    for (int i = 0; i < busiest.size() && i < 16 && busiest.at(i).first > 0; ++i)
        top << QStringLiteral("%1 %2/s").arg(busiest.at(i).second).arg(busiest.at(i).first / seconds, 0, 'f', 2);
    std::printf("  woke most: %s\n", qPrintable(top.join(QStringLiteral(", "))));
    std::fflush(stdout);
}

int loggedIn(int seconds)
{
    QTemporaryDir home;
    benchutil::useClientHome(home.path());
    benchutil::FarmOnThread farm(home.path() + QStringLiteral("/farm"));
    if (!farm.started()) {
        std::fprintf(stderr, "farm did not start\n");
        return 1;
    }
    // Every thread so far but this one is the farm's.
    QSet<int> skip;
    for (int tid : threadCounts().keys()) {
        if (tid != getpid())
            skip.insert(tid);
    }
    LoginDlg::setClientVersion(QStringLiteral("4.5.3.17"));
    int status = 0;
    {
        LoginDlg dlg;
        MainWindow *window = benchutil::loginAsDemo(dlg);
        if (!window) {
            status = 1;
        } else {
            benchutil::waitFor([] { return false; }, 3000);   // the start-up requests settle
            measureClient("shown", seconds * 1000, skip);
            window->close();   // to the tray, as the close button does
            benchutil::waitFor([] { return false; }, 500);
            measureClient("hidden", seconds * 1000, skip);
        }
        dlg.slotShutdown();
        benchutil::waitFor([] { return false; }, 500);
    }
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && QByteArray(argv[2]) == "--logged-in") {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
        return loggedIn(QString::fromLocal8Bit(argv[1]).toInt());
    }
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10;
    QTemporaryDir dir;
    qputenv("KORVANE_REGISTRY_DIR", dir.filePath(QStringLiteral("registry")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());

    DataBase db(dir.filePath(QStringLiteral("qd4_2.db")));
    TablesProcess tables;
    tables.setDataBase(&db);
    SendProcess send(&tables);
    SendProcess_FileUpload sendUp(&tables);
    SendProcess_FileDownload sendDown(&tables);
    SendProcess_WebDisk sendDisk(&tables);
    RecvProcess recv(&tables);
    RecvProcess_FileUpload recvUp(&tables);
    RecvProcess_FileDownload recvDown(&tables);
    RecvProcess_WebDisk recvDisk(&tables);

    MainWindow window;
    window.setSendProcess(&send, &sendUp, &sendDown, &sendDisk);
    window.setRecvProcess(&recv, &recvUp, &recvDown, &recvDisk);
    window.setTablesProcess(&tables);
    window.setUserName(QStringLiteral("bench"));
    window.setPluginPort(0);
    window.initView(nullptr, QString(), 1, 1, false);
    window.show();
    // Two announcements, as the local farm sends them.
    QList<QString> texts{QStringLiteral("系统维护通知：本周六凌晨维护两小时"), QStringLiteral("新功能上线")};
    emit window.signalSendAnnounceData(texts, {QString(), QString()}, 2);
    emit window.signalShowAnnouncement(0);
    idleShare(1000);  // settle: first paint, first timers

    const int ms = seconds * 1000;
    window.setTickersRunning(true);
    const double running = idleShare(ms);
    window.setTickersRunning(false);
    const double stopped = idleShare(ms);
    std::printf("idle main window, strips running: %.3f%% of one core (%d s)\n", running, seconds);
    std::printf("idle main window, strips stopped: %.3f%% of one core (%d s)\n", stopped, seconds);
    std::printf("ratio running/stopped: %.2f\n", stopped > 0 ? running / stopped : 0.0);
    return 0;
}
