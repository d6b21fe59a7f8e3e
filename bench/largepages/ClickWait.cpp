// The large pages as the client runs them: the answer read on a controllers' thread of its own and
// shown by its page on the window's thread. For each page: the heap at its peak above the heap
// before the answer, over the answer's bytes (counted by the allocator, HeapMeter); how long an
// event posted to the window's thread when the answer's last byte is in waits to be handled; and
// the longest the window's event loop was blocked from then until a second after the rows are
// shown (what a click at the worst moment waits).
//
// bench_largepages_clickwait [--log] [kind...]: kinds subjobs, offlinesubjobs, projects, jobs,
// jobs2000, selectfile (the file picker's tree; not in the default: all the others); --log runs the client's log handler with its debug lines on. Shows the pages on the environment's platform (QT_QPA_PLATFORM=offscreen, or
// under Xvfb); --screens DIR [--language en-us] saves the screen with the pages shown. Built from
// this tree and from an older one, the two programs measure both codes.

#include "CtrlJobList_offline.h"
#include "DailyLog.h"
#include "CtrlProjectList_offline.h"
#include "CtrlSubJobList_offline.h"
#include "CtrlSubJobList_online.h"
#include "DemoCases.h"
#include "FormJobList_offline.h"
#include "FormProject.h"
#include "FormSubJobList_offline.h"
#include "FormSubJobList_online.h"
#include "HeapMeter.h"
#include "LargeListBodies.h"
#include "LocalFarmLogin.h"
#include "OrderTable.h"
#include "PackageHead.h"
#include "ProjectTable.h"
#include "SelectFileDialog.h"
#include "StallMeter.h"
#include "StartUp.h"
#include "Protocol.h"
#include "SubJobListModel.h"
#include "SubJobTable.h"
#include "TablesProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QPixmap>
#include <QScreen>
#include <QTableView>
#include <QTranslator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

constexpr int kSn = 41;
constexpr int kHuge = 100000;

using largebodies::jobListBody;
using largebodies::projectListBody;

// Whether done came true within ms.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return done();
}

// Pages that did not show all their rows: their figures mean nothing, and the run fails.
int s_wrong = 0;

RecvWebDiskFile_c folderEntry(const QString &path, qint64 id, int fileOrDir)
{
    RecvWebDiskFile_c e;
    e.path = path;
    e.fileId = id;
    e.fileOrDir = fileOrDir;
    return e;
}

double s_pageMs = 0;

// The time of a page's slot, on the window's thread.
struct Timed
{
    QElapsedTimer clock;
    Timed() { clock.start(); }
    ~Timed() { s_pageMs = clock.nsecsElapsed() / 1e6; }
};

struct Page
{
    const char *name;
    QByteArray packet;
    QObject *controller;
    std::function<void(const QByteArray &)> receive;   // on the controllers' thread
    std::function<bool()> shown;
};

void measure(const Page &page)
{
    waitFor([] { return false; }, 300);
    const qint64 answer = page.packet.size();
    heapmeter::markPeak();
    const qint64 before = heapmeter::heldBytes() - answer;
    benchutil::StallMeter meter(2);
    QObject windowSide;
    QElapsedTimer clock;
    qint64 postedWaitNs = -1;
    meter.start();
    clock.start();
    // The answer's last byte is in: the reader gets it, and a click lands on the window.
    QMetaObject::invokeMethod(page.controller, [&] { page.receive(page.packet); });
    QMetaObject::invokeMethod(&windowSide, [&] { postedWaitNs = clock.nsecsElapsed(); }, Qt::QueuedConnection);
    const bool shown = waitFor(page.shown, 120000);
    const double shownMs = clock.nsecsElapsed() / 1e6;
    waitFor([] { return false; }, 1000);
    const double stall = meter.longestMs();
    const qint64 peak = heapmeter::peakBytes() - before;
    std::printf("%-24s answer %5.1f MB, heap peak %6.1f MB (%.2f x), shown after %6.0f ms, posted event waited %5.1f ms,"
                " longest block %5.0f ms, the page's slot %5.0f ms\n",
                page.name, answer / 1048576.0, peak / 1048576.0, double(peak) / double(answer), shownMs, postedWaitNs / 1e6,
                stall, s_pageMs);
    if (!shown) {
        std::printf("%-24s WRONG: its rows were not all shown\n", page.name);
        ++s_wrong;
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList kinds = app.arguments().mid(1);
    // --screens DIR [--language en-us]: once the pages are shown, the whole screen into DIR (run
    // it under Xvfb with a window manager).
    QString screens, language = QStringLiteral("zh-cn");
    const int screensAt = kinds.indexOf(QStringLiteral("--screens"));
    if (screensAt >= 0) {
        screens = kinds.value(screensAt + 1);
        kinds.erase(kinds.begin() + screensAt, kinds.begin() + qMin(screensAt + 2, kinds.size()));
    }
    const int languageAt = kinds.indexOf(QStringLiteral("--language"));
    if (languageAt >= 0) {
        language = kinds.value(languageAt + 1);
        kinds.erase(kinds.begin() + languageAt, kinds.begin() + qMin(languageAt + 2, kinds.size()));
    }
    QTemporaryDir home;
    benchutil::usePrivateHome(home.path());
    QTranslator translator;
    if (language != QLatin1String("zh-cn")) {
        benchutil::setClientSetting("Language", language);
        benchutil::setClientSetting("InstallDir", QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"));
        StartUp::installTranslator(translator);
    }
    // --log: the client's own log handler and its debug lines, as the client runs (the daily file
    // in a folder of its own; the echo goes to standard error).
    QTemporaryDir logs;
    if (kinds.removeAll(QStringLiteral("--log")) > 0) {
        DailyLog::setDataFolder(logs.path());
        DailyLog::openToday();
        qInstallMessageHandler(logMessageHandler);
    } else {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    }
    if (kinds.isEmpty())
        kinds = QStringLiteral("subjobs offlinesubjobs projects jobs jobs2000").split(QLatin1Char(' '));
    {
        QFile f(QStringLiteral("/proc/loadavg"));
        std::printf("load average %s", f.open(QIODevice::ReadOnly) ? f.readAll().constData() : "?\n");
    }
    TablesProcess tables;
    CtrlSubJobList_online subJobs;
    CtrlSubJobList_offline offlineSubJobs;
    CtrlProjectList_offline projects;
    CtrlJobList_offline jobs;
    subJobs.setTable(&tables);
    offlineSubJobs.setTable(&tables);
    offlineSubJobs.setUserType(5);
    projects.setTable(&tables);
    jobs.setTable(&tables);
    FormSubJobList_online panel;
    FormSubJobList_offline offlinePanel;
    FormProject projectPage;
    FormJobList_offline jobPage;
    for (QWidget *w : std::initializer_list<QWidget *>{&panel, &offlinePanel, &projectPage, &jobPage}) {
        w->resize(1240, 800);
        w->show();
    }
    // Each page's taking of its rows is timed: the window's thread's share.
    QObject::connect(&subJobs, &CtrlSubJobList_online::signalRecvData_SubJobList, &panel,
                     [&panel](QList<RecvOrderSubJob_c> list, qint64 total, int page, int id, bool maya, QString order) {
                         Timed t;
                         panel.slotRecvData(list, total, page, id, maya, order);
                     });
    QObject::connect(&offlineSubJobs, &CtrlSubJobList_offline::signalRecvData_SubJobList, &offlinePanel,
                     [&offlinePanel](QList<RecvOrderSubJob_c> list, qint64 total, int page, int id, bool maya, QString order,
                                     QString project, bool rerender) {
                         Timed t;
                         offlinePanel.slotRecvData(list, total, page, id, maya, order, project, rerender);
                     });
    QObject::connect(&projects, &CtrlProjectList_offline::signalRecvData_Project, &projectPage,
                     [&projectPage](const OfflineProjectPage_c &page) {
                         Timed t;
                         projectPage.setPage(page);
                     });
    QObject::connect(&jobs, &CtrlJobList_offline::signalRecvData_OrderOffline, &jobPage,
                     [&jobPage](const OfflineJobPage_c &page) {
                         Timed t;
                         jobPage.setPage(page);
                     });
    QThread controllers;
    controllers.setObjectName(QStringLiteral("controllers"));
    for (QObject *c : std::initializer_list<QObject *>{&subJobs, &offlineSubJobs, &projects, &jobs})
        c->moveToThread(&controllers);
    controllers.start();
    SubJobTable *subJobTable = tables.getSubJobTable();
    const QString hugeOrder = QString::fromLatin1(farmdemo::kHugeSubJobsOrder);
    for (const QString &kind : qAsConst(kinds)) {
        Page page{};
        if (kind == QLatin1String("subjobs")) {
            subJobTable->setSn_SubJobList_Online(kSn);
            page = {"100,000 sub-jobs", buildReplyPacket(kSn, 0, proto::order::kModule, proto::order::kSubJobList.cmd, 0, 0,
                                                         farmdemo::hugeSubJobPage(hugeOrder, kHuge, 1)),
                    &subJobs, [&](const QByteArray &p) { subJobs.slotRecvSubJobData(p); },
                    [&] { return panel.model()->subJobCount() == kHuge; }};
        } else if (kind == QLatin1String("offlinesubjobs")) {
            subJobTable->setOrderNum_Offline(hugeOrder);
            subJobTable->setSn_SubJobList_Offline(kSn);
            page = {"100,000 project sub-jobs",
                    buildReplyPacket(kSn, 0, proto::project::kModule, proto::project::kSubJobList.cmd, 0, 0,
                                     farmdemo::hugeSubJobPage(hugeOrder, kHuge, 1)),
                    &offlineSubJobs, [&](const QByteArray &p) { offlineSubJobs.slotRecvSubJobData(p); },
                    [&] { return offlinePanel.model()->subJobCount() == kHuge; }};
        } else if (kind == QLatin1String("projects")) {
            tables.getProjectTable()->setSn_ProjectList(kSn);
            page = {"100,000 projects",
                    buildReplyPacket(kSn, 0, proto::project::kModule, proto::project::kProjectList.cmd, 0, 0, projectListBody(kHuge)),
                    &projects, [&](const QByteArray &p) { projects.slotRecvProjectListData(p); },
                    [&] { return tables.getProjectTable()->getProjectList().size() == kHuge && projectPage.shownRowCount() > 0; }};
        } else if (kind == QLatin1String("jobs") || kind == QLatin1String("jobs2000")) {
            const int count = kind == QLatin1String("jobs") ? kHuge : 2000;
            tables.getOrderTable()->setSn_OrderList_Offline(kSn);
            page = {count == kHuge ? "100,000 jobs" : "2,000 jobs",
                    buildReplyPacket(kSn, 0, proto::project::kModule, proto::project::kProjectOrders.cmd, 0, 0, jobListBody(count)),
                    &jobs, [&](const QByteArray &p) { jobs.slotRecvJobData(p); },
                    [&jobPage, count] { return jobPage.model()->jobCount() == count; }};
        } else if (kind == QLatin1String("selectfile")) {
            // No reader here: the picker takes a listing already read, on its caller's thread.
            SelectFileDialog dialog;
            dialog.show();
            dialog.slotRequestResult({folderEntry(QStringLiteral("P1"), 1, 1), folderEntry(QStringLiteral("P1/in"), 2, 1)});
            QList<RecvWebDiskFile_c> listing;
            for (int i = 0; i < kHuge; ++i)
                listing << folderEntry(QStringLiteral("P1/in/frame_%1.exr").arg(i), 10 + i, 0);
            waitFor([] { return false; }, 300);
            benchutil::StallMeter meter(2);
            QElapsedTimer clock;
            meter.start();
            clock.start();
            dialog.slotRequestResult(listing);
            const double callMs = clock.nsecsElapsed() / 1e6;
            const bool all = waitFor([&] { return dialog.records().size() == kHuge + 2; }, 120000);
            const double allMs = clock.nsecsElapsed() / 1e6;
            waitFor([] { return false; }, 300);
            std::printf("%-24s %d entries: the call %.0f ms, all in the tree after %.0f ms, longest block %.0f ms\n",
                        "file picker", kHuge, callMs, allMs, meter.longestMs());
            if (!all) {
                std::printf("%-24s WRONG: it holds %d entries\n", "file picker", int(dialog.records().size()));
                ++s_wrong;
            }
            std::fflush(stdout);
            continue;
        } else {
            std::fprintf(stderr, "unknown kind %s\n", qPrintable(kind));
            ++s_wrong;
            continue;
        }
        measure(page);
    }
    if (!screens.isEmpty()) {
        const auto shoot = [&](QWidget *shown, const QString &name) {
            shown->raise();
            shown->activateWindow();
            waitFor([] { return false; }, 1500);
            QGuiApplication::primaryScreen()->grabWindow(0).save(screens + QLatin1Char('/') + name + QLatin1Char('-') + language
                                                                 + QStringLiteral(".png"));
        };
        shoot(&panel, QStringLiteral("subjobs"));
        shoot(&jobPage, QStringLiteral("jobs"));
        // The job list with its panel open on the job of a hundred thousand sub-jobs.
        jobPage.slotCellClicked(0, 1);
        jobPage.on_m_pushButtonSubList_clicked();
        FormSubJobList_offline *inPage = jobPage.getSubJobListForm();
        inPage->slotRecvUpdateSubJobListRequest(QStringLiteral("XM1"), hugeOrder, true);
        inPage->slotRecvData(subJobTable->getSubJobList_Offline(), kHuge, 1, -1, false, hugeOrder, QStringLiteral("XM1"), true);
        shoot(&jobPage, QStringLiteral("jobs-panel"));
        inPage->table()->scrollToBottom();
        shoot(&jobPage, QStringLiteral("jobs-panel-end"));
    }
    QMetaObject::invokeMethod(&subJobs, [&] {
        for (QObject *c : std::initializer_list<QObject *>{&subJobs, &offlineSubJobs, &projects, &jobs})
            c->moveToThread(app.thread());
    }, Qt::BlockingQueuedConnection);
    controllers.quit();
    controllers.wait();
    return s_wrong == 0 ? 0 : 1;
}
