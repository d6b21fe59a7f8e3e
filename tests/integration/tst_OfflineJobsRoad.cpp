// A project's jobs on the whole stack against the complete local farm: opening the demo project
// asks for its first job page; an empty later page brings one request for page 1; a job's frame
// tasks are asked for with their summary; cancelling a rendering, a finished and a queued frame
// after the question sends two cancellations in table order, each answer followed by the page and
// the summary again; the one-click re-render of the job with failed frames sends one request. The
// farm's recorded bodies are compared with the ones written here by hand (keys sorted).

#include "CommonFunc.h"
#include "Dialog.h"
#include "FarmServer.h"
#include "FormFloatMessage.h"
#include "FormJobList_offline.h"
#include "FormSubJobList_offline.h"
#include "LargeListBodies.h"
#include "LoginDlg.h"
#include "MainWindow.h"
#include "ModalAnswer.h"
#include "Screenshots.h"
#include "StackRig.h"
#include "StartUp.h"
#include "ToolRowLooks.h"
#include "QtRegistry.h"

#include <QPushButton>
#include <QScrollBar>
#include <QScopeGuard>
#include <QTableView>
#include <QTableWidget>
#include <QTranslator>
#include <QtTest>

using namespace stackrig;

namespace {

QStringList bodies(FarmServer &farm, int cmd)
{
    QStringList out;
    for (const ReceivedFrame &f : farm.framesFor(247, cmd)) {
        // A frame whose check value the farm found wrong never equals a body written here.
        out << (f.checkOk ? QString::fromUtf8(f.body) : QStringLiteral("check value wrong"));
    }
    return out;
}

// The commands of module 247 the client sent, in order, from the index on.
QList<int> commandsFrom(FarmServer &farm, int from)
{
    QList<int> out;
    const QList<ReceivedFrame> frames = farm.frames();
    for (int i = from; i < frames.size(); ++i) {
        if (frames.at(i).module == 247)
            out << frames.at(i).cmd;
    }
    return out;
}

} // namespace

class tst_OfflineJobsRoad : public QObject
{
    Q_OBJECT

private slots:
    void jobsSubJobsCancelAndRerender_data();
    void jobsSubJobsCancelAndRerender();
    void largeListLeavesTheToolRowStill_data();
    void largeListLeavesTheToolRowStill();
};

void tst_OfflineJobsRoad::jobsSubJobsCancelAndRerender_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh-cn") << QStringLiteral("zh-cn");
    QTest::newRow("en-us") << QStringLiteral("en-us");
}

void tst_OfflineJobsRoad::jobsSubJobsCancelAndRerender()
{
    QFETCH(QString, language);
    const bool english = language == QLatin1String("en-us");
    LocalFarm rig;
    QTranslator translator;
    QCOMPARE(useLanguage(language, translator), english);
    const auto removeTranslator = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    FarmServer &farm = rig.farm.business();
    LoginDlg dlg;
    const auto shutdown = qScopeGuard([&dlg] { shutDown(dlg); });
    // The operator account works in the project mode: the job list is the page shown.
    loginAs(dlg, QStringLiteral("op"), QStringLiteral("op123"));
    if (QTest::currentTestFailed())
        return;
    MainWindow *w = dlg.mainWindow();
    auto *jobs = w->findChild<FormJobList_offline *>();
    QVERIFY(jobs);
    jobs->setClock([] { return QDate(2026, 12, 16); });

    // Opening the project: its first page, 30 rows.
    w->slotCheckProject(QStringLiteral("XM20240301"));
    QTRY_COMPARE_WITH_TIMEOUT(jobs->rows().size(), 30, 10000);
    if (!english)
        QCOMPARE(jobs->pageSummary(), QStringLiteral("共35条记录，每页30条，共2页"));
    QCOMPARE(bodies(farm, 861), QStringList{QStringLiteral(R"({"page":1,"pageSize":30,"project_seq_id":"XM20240301","targetId":"-1"})")});

    // An empty answer for page 3 brings one request for page 1.
    farm.scriptReply(247, 861, ScriptedReply{0, R"({"page":3,"rows":[],"targetId":"-1","total":35})", 0, 0, 1});
    jobs->slotRefreshOrderList();
    QTRY_COMPARE_WITH_TIMEOUT(bodies(farm, 861).size(), 3, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!jobs->statusRow()->waitsForPage(), 10000);
    QCOMPARE(jobs->currentPage(), 1);
    QCOMPARE(bodies(farm, 861).last(),
             QStringLiteral(R"({"commitTime_end":"2026-12-16","commitTime_start":"2015-01-01","page":1,"pageSize":30,"project_seq_id":"XM20240301","targetId":"-1"})"));
    QTest::qWait(200);
    QCOMPARE(bodies(farm, 861).size(), 3);

    // The first job's frame tasks: finished, finished, rendering, rendering, queued, queued.
    FormSubJobList_offline *panel = jobs->getSubJobListForm();
    jobs->slotCellClicked(0, 1);
    jobs->button("m_pushButtonSubList")->click();
    QVERIFY(jobs->isSubJobPanelShown());
    QTRY_COMPARE_WITH_TIMEOUT(panel->rows().size(), 6, 10000);
    QCOMPARE(bodies(farm, 4), QStringList{QStringLiteral(R"({"onOrOff":0,"page":1,"pageSize":30,"targetId":"-1","trans_id":"XD20240301001"})")});
    // The summary (10) leaves after the page (4) and may reach the farm after the page's answer.
    QTRY_COMPARE_WITH_TIMEOUT(bodies(farm, 10), QStringList{QStringLiteral(R"({"onOrOff":1,"targetId":"-1","trans_id":"XD20240301001"})")}, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(panel->infoText().contains(QLatin1String("6")), 10000);
    if (!english)
        QCOMPARE(panel->infoText(), QStringLiteral("队列中：2  渲染中：2  渲染暂停：0  已完成：2  渲染失败：0  已取消：0  总帧数：6"));
    w->resize(1500, 860);
    QVERIFY(keepScreenshot(w, QStringLiteral("offline-jobs-subjobs-%1.png").arg(language)));
    // The search panel drops down under its button, clicked where a user clicks it; the button
    // stays under the pointer, so a second click there closes the panel.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QPushButton *filter = jobs->button("m_pushButtonSearchOrders");
    const QPoint at = filter->mapTo(w, filter->rect().center());
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    Dialog *searchPanel = w->searchPanelDialog();
    QTRY_VERIFY_WITH_TIMEOUT(searchPanel->isVisible(), 20000);
    const QRect button(filter->mapTo(w, QPoint(0, 0)), filter->size());
    const QRect dropDown(searchPanel->mapTo(w, QPoint(0, 0)), searchPanel->size());
    QCOMPARE(dropDown.size(), QSize(296, 236));
    QCOMPARE(dropDown.top(), button.bottom() + 2);
    QCOMPARE(dropDown.left(), button.left() - 230);
    QVERIFY(!dropDown.intersects(button));
    QCOMPARE(w->childAt(at), static_cast<QWidget *>(filter));
    QVERIFY(keepScreenshot(w, QStringLiteral("offline-search-panel-%1.png").arg(language)));
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    QTRY_VERIFY_WITH_TIMEOUT(!searchPanel->isVisible(), 20000);

    // Rendering (row 2), finished (row 0) and queued (row 4) ticked; two cancellations leave.
    for (int row : {2, 0, 4})
        panel->slotCellClicked(row, 0);
    const int before = farm.frames().size();
    QVERIFY(panel->button("m_pushButtonCancel")->isEnabled());
    {
        ModalAnswer yes({0});
        panel->button("m_pushButtonCancel")->click();
        QCOMPARE(yes.seen.size(), 1);
    }
    QTRY_COMPARE_WITH_TIMEOUT(bodies(farm, 3).size(), 2, 10000);
    QCOMPARE(bodies(farm, 3), (QStringList{
        QStringLiteral(R"({"job_id":7000000000,"orderNum":"XD20240301001","sub_job_id":5000000002,"targetId":"-1"})"),
        QStringLiteral(R"({"job_id":7000000000,"orderNum":"XD20240301001","sub_job_id":5000000004,"targetId":"-1"})")}));
    QTRY_COMPARE_WITH_TIMEOUT(commandsFrom(farm, before), (QList<int>{3, 3, 4, 10, 4, 10}), 10000);
    if (!english)
        QTRY_COMPARE_WITH_TIMEOUT(panel->infoText(),
                                  QStringLiteral("队列中：1  渲染中：1  渲染暂停：0  已完成：2  渲染失败：0  已取消：2  总帧数：6"), 10000);


    // The finished job with failed frames: one re-render, no question.
    jobs->slotReturnOfflineSubTaskSortInfo(QString(), QString());
    jobs->slotCellClicked(8, 1);
    QCOMPARE(jobs->rows().at(8).order.TRANS_ID, QStringLiteral("XD20240301009"));
    {
        ModalAnswer none;
        jobs->button("m_pushButtonRerenderAuto")->click();
        QTest::qWait(50);
        QCOMPARE(none.seen.size(), 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(bodies(farm, 829).size(), 1, 10000);
    QCOMPARE(bodies(farm, 829), QStringList{QStringLiteral(R"({"orderId":"XD20240301009","projectId":"XM20240301"})")});
    QCOMPARE(bodies(farm, 831).size(), 0);
    QCOMPARE(farm.world().data.value(QStringLiteral("offline.autoRerenders")).toList().size(), 1);
    // Its outcome is told in the corner.
    const QString told = QCoreApplication::translate("MainWindow", "订单:%1重新渲染命令提交成功！").arg(QStringLiteral("XD20240301009"));
    const auto cornerTells = [&told] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            const auto *page = top->isVisible() ? top->findChild<FormFloatMessage *>() : nullptr;
            if (page && page->message() == told)
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(cornerTells(), 10000);
    QVERIFY(keepScreenshot(w, QStringLiteral("offline-jobs-%1.png").arg(language)));
}

void tst_OfflineJobsRoad::largeListLeavesTheToolRowStill_data()
{
    jobsSubJobsCancelAndRerender_data();
}

// As op, a project whose job list comes as 100,000 jobs in one answer: while it is read the tool
// row already stands as the list leaves it (the sub-job, re-render and cancel buttons greyed with
// their pictures), so its arrival moves nothing in the window. KORVANE_SCREENSHOT_DIR keeps the
// window while the list loads and once it is shown.
void tst_OfflineJobsRoad::largeListLeavesTheToolRowStill()
{
    QFETCH(QString, language);
    const bool english = language == QLatin1String("en-us");
    constexpr int kJobs = 100000;
    LocalFarm rig;
    QTranslator translator;
    QCOMPARE(useLanguage(language, translator), english);
    const auto removeTranslator = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    LoginDlg dlg;
    const auto shutdown = qScopeGuard([&dlg] { shutDown(dlg); });
    loginAs(dlg, QStringLiteral("op"), QStringLiteral("op123"));
    if (QTest::currentTestFailed())
        return;
    MainWindow *w = dlg.mainWindow();
    w->resize(1280, 800);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto *jobs = w->findChild<FormJobList_offline *>();
    QVERIFY(jobs);
    rig.farm.business().scriptReply(247, 861, ScriptedReply{0, largebodies::jobListBody(kJobs), 0, 0, 1});
    w->slotCheckProject(QStringLiteral("XM20240301"));
    // Laid out, but the answer not yet taken: it reaches this thread as a queued call.
    settleLayouts();
    QVERIFY(jobs->isVisible());
    QVERIFY(jobs->statusRow()->waitsForPage());
    const QWidget *row = jobs->findChild<QWidget *>(QStringLiteral("m_widget_joblist_1"));
    const QStringList loading = toolRowLooks(w, row);
    printToolRow("list loading", loading);
    QVERIFY(keepScreenshot(w, QStringLiteral("joblist-100000-loading-%1.png").arg(language)));
    QTRY_COMPARE_WITH_TIMEOUT(jobs->rows().size(), kJobs, 120000);
    // The table lays its rows out on a timer of its own: shown once its scroll bar is.
    QTRY_VERIFY_WITH_TIMEOUT(jobs->table()->verticalScrollBar()->isVisible(), 20000);
    settleLayouts();
    const QStringList shown = toolRowLooks(w, row);
    printToolRow("list shown", shown);
    QVERIFY(keepScreenshot(w, QStringLiteral("joblist-100000-shown-%1.png").arg(language)));
    QCOMPARE(shown, loading);
}

QTEST_MAIN(tst_OfflineJobsRoad)
#include "tst_OfflineJobsRoad.moc"
