// The two large pages of the demo farm through the whole logged-in client: the sub-jobs of the
// order with 100,000 of them in one answer, and the folder of 100,000 entries of the online web
// disk. For each: the process's peak resident memory above what it held just before the request
// (the kernel's high-water mark, reset before the request), the time until the rows are shown,
// and the longest gap between two ticks of a 5 ms timer on the GUI thread (the window's longest
// stall) from the request until a second after the rows are there.
//
// bench_largepages [subjobs|webdisk|both] [--farm-port N] [--language en-us|zh-cn] [--screens DIR]:
// with a port, a farm already running (build/bin/farmserver --port N ...) serves the client, so
// the farm's own memory of building the answer stays out of the figures; without one it runs on a
// thread of this process. With --screens, once the rows are shown the whole screen is saved into
// DIR (run it under Xvfb with a window manager).

#include "BusinessAddress.h"
#include "BusinessHandlers.h"
#include "FarmCluster.h"
#include "FormOrderList_online.h"
#include "FormSkyDrive_online.h"
#include "FormSubJobList_online.h"
#include "LocalFarmLogin.h"
#include "LoginDlg.h"
#include "MainWindow.h"
#include "ResidentMemory.h"
#include "SkyDriveBrowser.h"
#include "StallMeter.h"
#include "StartUp.h"
#include "SubJobListModel.h"
#include "DemoCases.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QPixmap>
#include <QScreen>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTranslator>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

using benchutil::resetPeak;
using benchutil::statusKb;

struct Figures
{
    qint64 baseKb = 0, peakKb = 0;
    qint64 shownMs = -1;
    double stallMs = 0;
};

template <typename Ask, typename Shown>
Figures measure(Ask ask, Shown shown)
{
    benchutil::waitFor([] { return false; }, 1500);   // what the earlier steps asked has settled
    benchutil::StallMeter meter(5);
    Figures f;
    resetPeak();
    f.baseKb = statusKb("VmRSS");
    QElapsedTimer t;
    t.start();
    meter.start();
    ask();
    if (benchutil::waitFor(shown, 120000))
        f.shownMs = t.elapsed();
    benchutil::waitFor([] { return false; }, 1000);   // painted and settled
    f.stallMs = meter.longestMs();
    f.peakKb = statusKb("VmHWM");
    return f;
}

QString s_screens;

void takeScreen(const QString &name)
{
    if (s_screens.isEmpty())
        return;
    benchutil::waitFor([] { return false; }, 1500);
    // The whole screen (window 0 is the root window), the window manager's frame included.
    QGuiApplication::primaryScreen()->grabWindow(0).save(s_screens + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void print(const char *what, const Figures &f, double answerMb)
{
    const double aboveMb = (f.peakKb - f.baseKb) / 1024.0;
    std::printf("%s: answer %.1f MB, baseline %.0f MB, peak above it %.0f MB (%.2f x the answer), shown after %lld ms, "
                "longest GUI stall %.0f ms\n",
                what, answerMb, f.baseKb / 1024.0, aboveMb, aboveMb / answerMb, static_cast<long long>(f.shownMs),
                f.stallMs);
}

int run(MainWindow *w, bool subJobs, bool webDisk)
{
    w->resize(1240, 840);
    w->move(0, 0);
    w->show();
    if (subJobs) {
        auto *orders = w->findChild<FormOrderList_online *>();
        const QString huge = QString::fromLatin1(farmdemo::kHugeSubJobsOrder);
        int row = -1;
        benchutil::waitFor([&] {
            const QList<OrderListRow_c> rows = orders->rows();
            for (int i = 0; i < rows.size(); ++i) {
                if (rows.at(i).order.TRANS_ID == huge)
                    row = i;
            }
            return row >= 0;
        }, 20000);
        if (row < 0) {
            QStringList shown;
            for (const OrderListRow_c &r : orders->rows())
                shown << r.order.TRANS_ID;
            std::fprintf(stderr, "the order %s is not on the order list's first page (%d rows: %s)\n", qPrintable(huge),
                         int(shown.size()), qPrintable(shown.mid(0, 5).join(QLatin1Char(' '))));
            return 1;
        }
        FormSubJobList_online *panel = orders->getSubJobListForm();
        const double answerMb = farmdemo::hugeSubJobPage(huge, farmdemo::kHugeCount, 1).size() / 1048576.0;
        const Figures f = measure(
            [&] {
                orders->slotCellClicked(row, 1);
                orders->button("m_pushButtonSubList")->click();
            },
            [&] { return panel->model()->subJobCount() == farmdemo::kHugeCount; });
        print("100,000 sub-jobs", f, answerMb);
        takeScreen(QStringLiteral("subjobs"));
        if (!s_screens.isEmpty()) {
            panel->table()->scrollToBottom();
            takeScreen(QStringLiteral("subjobs_end"));
        }
    }
    if (webDisk) {
        auto *view = w->findChild<FormSkyDrive_online *>(QStringLiteral("onlineSkyDrivePage"));
        SkyDriveBrowser *browser = view->browser();
        const int row = benchutil::openDemoOutputHugeFolder(w);
        if (row < 0)
            return 1;
        takeScreen(QStringLiteral("webdisk_output"));
        const double answerMb = farmdemo::hugeListing(farmdemo::kHugeFolderId, farmdemo::kHugeCount,
                                                      QString::fromLatin1(farmdemo::kHugeSubJobsOrder)).size() / 1048576.0;
        const Figures f = measure([&] { view->slotCellDoubleClicked(row, SkyDriveBrowser::ColName); },
                                  [&] { return browser->rowCount() == farmdemo::kHugeCount && !browser->isRefreshing(); });
        print("100,000 web-disk entries", f, answerMb);
        takeScreen(QStringLiteral("webdisk"));
        if (!s_screens.isEmpty()) {
            // Rows far down the listing get their cells as they come into view.
            browser->table()->verticalScrollBar()->setValue(browser->table()->verticalScrollBar()->maximum() / 2);
            takeScreen(QStringLiteral("webdisk_middle"));
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    const QStringList args = app.arguments();
    const QString which = args.value(1, QStringLiteral("both"));
    const bool subJobs = which != QLatin1String("webdisk");
    const bool webDisk = which != QLatin1String("subjobs");
    const int portAt = args.indexOf(QStringLiteral("--farm-port"));
    const int languageAt = args.indexOf(QStringLiteral("--language"));
    const int screensAt = args.indexOf(QStringLiteral("--screens"));
    if (screensAt > 0)
        s_screens = args.value(screensAt + 1);
    QTemporaryDir home;
    benchutil::useClientHome(home.path());
    QTranslator translator;
    if (languageAt > 0) {
        benchutil::setClientSetting("Language", args.value(languageAt + 1));
        benchutil::setClientSetting("InstallDir", QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"));
        benchutil::setClientSetting("IsFirstStart", QStringLiteral("0"));
        StartUp::installTranslator(translator);
    }
    std::unique_ptr<benchutil::FarmOnThread> farm;
    if (portAt > 0) {
        const QString folder = home.path() + QStringLiteral("/program");
        QDir().mkpath(folder);
        QFile ini(folder + QStringLiteral("/IPAndPort.ini"));
        if (!ini.open(QIODevice::WriteOnly)
            || ini.write(QStringLiteral("{\"IP\":\"127.0.0.1\",\"PORT\":\"%1\"}").arg(args.value(portAt + 1)).toUtf8()) <= 0)
            return 1;
        ini.close();
        BusinessAddress::setAddressFolderForTests(folder);
    } else {
        farm = std::make_unique<benchutil::FarmOnThread>(home.path() + QStringLiteral("/farm"));
        if (!farm->started()) {
            std::fprintf(stderr, "farm did not start\n");
            return 1;
        }
        // The large order and folder are demo cases, which the farm program seeds on its first start.
        QMetaObject::invokeMethod(farm->context(), [&farm] { farmbusiness::seedDemoCases(farm->farm()->business()); },
                                  Qt::BlockingQueuedConnection);
    }
    LoginDlg::setClientVersion(QStringLiteral("4.5.3.17"));
    int status = 0;
    {
        LoginDlg dlg;
        MainWindow *window = benchutil::loginAsDemo(dlg);
        status = window ? run(window, subJobs, webDisk) : 1;
        dlg.slotShutdown();
        benchutil::waitFor([] { return false; }, 500);
    }
    return status;
}
