// The main window after a login, left alone: the process CPU time it takes per second of wall
// time with the eight announcement strips scrolling (one pixel a step, at their own rate), beside the same
// window with the strips stopped. The window has its worker objects (no server: requests go
// nowhere) and runs its own timers at their real periods. Prints one line per run and the ratio.

#include "DataBase.h"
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

#include <cstdio>
#include <ctime>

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

} // namespace

int main(int argc, char **argv)
{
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
