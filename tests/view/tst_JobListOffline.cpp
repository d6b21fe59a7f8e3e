// A project's job list and its search panel: state texts and tool tips, page maths and paging,
// checks kept by order number, the enabling of cancel and one-click re-render, the actions of the
// buttons (folders, cancellation with its confirmation, re-render, back) and the row menu, and the
// search panel's conditions.

#include "FormJobList_offline.h"
#include "FormSearchOfflineOrders.h"
#include "FormSubJobList_offline.h"
#include "FormSubJobList_online.h"
#include "Paging.h"
#include "PagingBar.h"
#include "WidgetAnnouncement.h"
#include "SubJobListModel.h"
#include "HeaderViewOrderOffline.h"
#include "LineEditPageNum.h"
#include "ModalAnswer.h"
#include "Screenshots.h"
#include "TempEnv.h"
#include "ToolRowLooks.h"
#include "ClientSettings.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QAbstractItemModelTester>
#include <QTableView>
#include <QtTest>
#include <QTranslator>

namespace {

// A cell of the job table as the view shows it.
QString cell(const FormJobList_offline &page, int row, int column, int role = Qt::DisplayRole)
{
    // An invalid index also reads as an empty string, so an empty expectation by itself does not
    // prove that the row exists.
    return page.model()->index(row, column).data(role).toString();
}

// The defaults make a job that reads 渲染中 (stage 5, status 1, result 0) and that user 1001 both
// owns and pays for. That is the user openPage() passes by default, so such a job may be cancelled
// unless a test changes its ids, stage, status or result.
OrderMsg_c job(const QString &transId, int stage = 5, int status = 1, int result = 0)
{
    OrderMsg_c o;
    o.TRANS_ID = transId;
    o.NAME = QStringLiteral("镜头") + transId;
    o.offlineStage = stage;
    o.offlineStatus = status;
    o.offlineResult = result;
    o.USER_ID = 1001;
    o.FEE_USER_ID = 1001;
    // The numeric id is whatever follows the two-letter prefix: "XD11" gives 11. Tests that expect
    // an id in a signal rely on this; a rest that is not a number would give 0.
    o.id = transId.mid(2).toInt();
    return o;
}

// Builds a job at stage 5, status 2, where the frame counts take part in choosing the state text.
// The counts need not add up to the total; the "frames missing" case depends on that. The order
// number is XD1 every time, so a test that needs several distinct jobs of this kind on one page
// overwrites TRANS_ID.
OrderMsg_c frames(int result, int total, int ok, int failed, int cancelled)
{
    OrderMsg_c o = job(QStringLiteral("XD1"), 5, 2, result);
    o.TOTAL_FRAME = total;
    o.SUCCESS_FRAME = ok;
    o.FAILURE_FRAME = failed;
    o.CANCEL_FRAME = cancelled;
    return o;
}

// The row is found by its object name, so renaming that widget in the form makes findChild return
// null here although the page itself still builds.
QStringList toolRow(const FormJobList_offline &page)
{
    return toolRowLooks(&page, page.findChild<QWidget *>(QStringLiteral("m_widget_joblist_1")));
}

// Order numbers run on from first: jobs(91, 10) gives XD91 to XD100, the last page of a list of
// 100. A count of 0 gives an empty list.
QList<OrderMsg_c> jobs(int first, int count)
{
    QList<OrderMsg_c> list;
    for (int i = 0; i < count; ++i)
        list << job(QStringLiteral("XD%1").arg(first + i));
    return list;
}

} // namespace

// Tests here act as the farm and the user at once: they hand a page or panel its reply by calling
// slotRecvData, click cells and buttons or call the slots behind them, then read the model, the
// button states and the emitted signals through QSignalSpy. Requests leave the widgets as signals,
// so a reply arrives only when a test sends one, and tests can look at the state in between.
class TestJobListOffline : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs the private slots as tests in the order declared. A slot named with _data is not
    // a test of its own: it fills the table, and the slot of the same name without the suffix runs
    // once for each of its rows.
    void stateText_data();
    void stateText();
    void pageMaths_data();
    void pageMaths();
    void paging_data();
    void paging();
    void emptyLaterPageAsksForPageOneOnce();
    void noReplyEndsInAVisibleError();
    void checksKeptByOrderNumber();
    void cancelEnabling_data();
    void cancelEnabling();
    void noUserNeverCancels();
    void rerenderEnabling();
    void toolRowStandsStillWhileTheListLoads();
    void openFolder_data();
    void openFolder();
    void cancelOne();
    void cancelSeveralActsOnWhatWasChecked();
    void cancelDeclinedSendsNothing();
    void rerenderSendsOncePerEligibleJob();
    void backCarriesTheLastSort();
    void rowMenuDisabledEntries();
    void subJobPanelNarrowsTheTable();
    void endDateFollowsToday();
    void searchPanelTypeSwitch();
    void searchPanelClear();
    void searchPanelBatchListResetsTheChoice();
    void searchPanelTakesWhatASaveSaved_data();
    void searchPanelTakesWhatASaveSaved();
    void subJobsOfAMayaJob();
    void subJobCancelSkipsFinishedRows();
    void subJobPanelFollowsTheJobNamed();
    void panelShowsTheCheckedJobOnly();
    void anotherJobLeavesNoOldCounts();
    void refusedSubJobPageShowsTheErrorAtOnce();
    void modelPassesTester();
    void bottomRowHoldsTickerAndPaging();
    void emptySubJobPanelShowsItsRow();
    void subJobMenuActsOnTheCurrentRow();
    void screens_data();
    void screens();

private:
    // Built with the test object before the first test and destroyed after the last, so the tests
    // share one environment and do not get a fresh one each.
    TempEnv m_env;
    // The default user type 1 and user id 1001 go with the ids that job() sets. To pass a user
    // type, a caller must spell out total and page as well.
    void openPage(FormJobList_offline &page, const QList<OrderMsg_c> &list, qint64 total = -1, int page_ = 1,
                  int userType = 1, qint64 userId = 1001);
};

void TestJobListOffline::openPage(FormJobList_offline &page, const QList<OrderMsg_c> &list, qint64 total, int page_,
                                  int userType, qint64 userId)
{
    // A negative total stands for the length of the list, so five jobs without a total are
    // announced as 5 records. An explicit 0 is sent as it is, which lets a test send an empty page
    // with or without records elsewhere.
    page.slotRecvData(0, QStringLiteral("XM1"), list, total < 0 ? list.size() : total, page_, 0, -1, userType, userId);
}

// Row names that start with digits give stage/status and, where there is a third digit, the
// result. Plain string literals may fill the QString columns because QtTest converts them from
// UTF-8.
void TestJobListOffline::stateText_data()
{
    QTest::addColumn<OrderMsg_c>("order");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tip");
    // With result 1 at 5/2 the counts decide: 10 of 10 succeeded is a success, 10 of 10 cancelled
    // is a cancellation, 4 failed plus 6 cancelled is a failure, and 5 of 10 accounted for is an
    // abnormal job.
    QTest::newRow("5/2 all rendered") << frames(1, 10, 10, 0, 0) << "渲染成功" << "";
    QTest::newRow("5/2 all cancelled") << frames(1, 10, 0, 0, 10) << "已取消" << "";
    QTest::newRow("5/2 failed or cancelled") << frames(1, 10, 0, 4, 6) << "渲染失败" << "";
    // The digits after ERR are the stage, status and result in that order: 5/2/2 gives ERR522, and
    // the rows below give ERR122 for 1/2/2 and ERR422 for 4/2/2. The failure with result 1 above
    // carries no code.
    QTest::newRow("5/2 partly failed") << frames(2, 10, 5, 3, 2) << "部分失败" << "内部错误码：ERR522";
    QTest::newRow("5/2 frames missing") << frames(1, 10, 5, 0, 0) << "任务异常" << "";
    // Result 3 wins over the counts: ten of ten frames succeeded, yet the job reads as cancelled.
    QTest::newRow("5/2 result 3 whatever the counts") << frames(3, 10, 10, 0, 0) << "已取消" << "";
    QTest::newRow("4/2/1 queued") << job(QStringLiteral("XD1"), 4, 2, 1) << "排队中" << "";
    QTest::newRow("1/2/2 prepare failed") << job(QStringLiteral("XD1"), 1, 2, 2) << "准备失败" << "内部错误码：ERR122";
    QTest::newRow("4/2/2 tip") << job(QStringLiteral("XD1"), 4, 2, 2) << "准备失败" << "内部错误码：ERR422";
    QTest::newRow("5/1 rendering") << job(QStringLiteral("XD1"), 5, 1, 0) << "渲染中" << "";
    // From here on the combinations have no text, and both text and tip must come out empty. Stage
    // 6 and -1 and result 4 and -1 are among them, so the mapping from numbers to texts has to
    // cope with values beyond either end.
    QTest::newRow("stage 2 is empty") << job(QStringLiteral("XD1"), 2, 1, 1) << "" << "";
    QTest::newRow("status 0 is empty") << job(QStringLiteral("XD1"), 3, 0, 1) << "" << "";
    QTest::newRow("status 5 does not reach the next stage") << job(QStringLiteral("XD1"), 3, 5, 0) << "" << "";
    QTest::newRow("stage 6") << job(QStringLiteral("XD1"), 6, 1, 0) << "" << "";
    QTest::newRow("stage -1") << job(QStringLiteral("XD1"), -1, 1, 0) << "" << "";
    QTest::newRow("result 4") << job(QStringLiteral("XD1"), 5, 1, 4) << "" << "";
    QTest::newRow("result -1") << job(QStringLiteral("XD1"), 4, 1, -1) << "" << "";
}

void TestJobListOffline::stateText()
{
    QFETCH(OrderMsg_c, order);
    QFETCH(QString, text);
    QFETCH(QString, tip);
    // The same expectation is checked twice, on the static functions and then on the page's cell,
    // so the model cannot hand the view a text or tool tip other than the one the functions
    // compute.
    QCOMPARE(OfflineJobListModel::stateText(order), text);
    QCOMPARE(OfflineJobListModel::stateToolTip(order), tip);
    FormJobList_offline page;
    openPage(page, {order});
    QCOMPARE(cell(page, 0, FormJobList_offline::ColState), text);
    QCOMPARE(cell(page, 0, FormJobList_offline::ColState, Qt::ToolTipRole), tip);
}

void TestJobListOffline::pageMaths_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("summary");
    // Pages are the total divided by 30 and rounded up, but at least one: 0 and 30 records give
    // one page, and 31 give two.
    QTest::newRow("0") << qint64(0) << 1 << "共0条记录，每页30条，共1页";
    QTest::newRow("30") << qint64(30) << 1 << "共30条记录，每页30条，共1页";
    QTest::newRow("31") << qint64(31) << 2 << "共31条记录，每页30条，共2页";
}

void TestJobListOffline::pageMaths()
{
    QFETCH(qint64, total);
    QFETCH(int, pages);
    QFETCH(QString, summary);
    FormJobList_offline page;
    // Before any reply the summary says 0 pages. A reply with a total of 0 says 1 page, so
    // "nothing known yet" and "known to be empty" stay distinct.
    QCOMPARE(page.pageSummary(), QStringLiteral("共0条记录，每页30条，共0页"));
    QSignalSpy noRows(&page, &FormJobList_offline::signalNoRows);
    // The list is capped at one page's worth of rows, as in a real reply: a total of 31 comes with
    // 30 jobs, and the second page exists only through the total.
    openPage(page, jobs(1, int(qMin<qint64>(total, 30))), total);
    QCOMPARE(page.pageCount(), pages);
    QCOMPARE(page.pageSummary(), summary);
    // The signal goes out for a filled list too, carrying false, so a listener can take back what
    // it did for an empty one.
    QCOMPARE(noRows.last().first().toBool(), total == 0);
    if (total == 0) {
        // An empty list still has one model row, the notice 空 spanning all columns. A row count of
        // 1 therefore does not mean that there is a job, and code that acts on rows has to tell
        // the two apart.
        QCOMPARE(page.model()->rowCount(), 1);
        QCOMPARE(cell(page, 0, 0), QStringLiteral("空"));
        QCOMPARE(page.table()->columnSpan(0, 0), int(FormJobList_offline::ColumnCount));
        // With no job to act on, the three buttons that need one stay disabled.
        for (const char *name : {"m_pushButtonSubList", "m_pushButtonRerenderAuto", "m_pushButtonCancel"})
            QVERIFY2(!page.button(name)->isEnabled(), name);
    }
}

// The asked column is the page the request must end up on after clamping. With 100 records at 30 a
// page there are 4 pages, so page 0 becomes 1 and page 99 becomes 4.
void TestJobListOffline::paging_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("argument");
    QTest::addColumn<int>("asked");
    QTest::newRow("goto 0") << "goto" << 0 << 1;
    QTest::newRow("goto 99 of 4") << "goto" << 99 << 4;
    QTest::newRow("next on the last page") << "next-last" << 0 << 4;
    QTest::newRow("previous on page 1") << "previous" << 0 << 1;
}

void TestJobListOffline::paging()
{
    QFETCH(QString, action);
    QFETCH(int, argument);
    QFETCH(int, asked);
    FormJobList_offline page;
    openPage(page, jobs(1, 30), 100);
    // To stand on the last page, the test sends a reply for page 4 with the ten jobs left over,
    // XD91 to XD100.
    if (action == QLatin1String("next-last"))
        openPage(page, jobs(91, 10), 100, 4);
    QSignalSpy requests(&page, &FormJobList_offline::signalRefreshOrderList);
    if (action == QLatin1String("goto"))
        page.slotGotoPage(argument);
    else if (action == QLatin1String("next-last"))
        page.slotGetNextPage();
    else
        page.slotGetPreviousPage();
    // A request leaves even when clamping leads back to the page already shown: "next" on page 4
    // asks for page 4 again.
    QCOMPARE(requests.count(), 1);
    QCOMPARE(page.currentPage(), asked);
    // The current page has moved before any reply, and the notice row has taken the place of the
    // jobs until one arrives.
    QVERIFY(page.statusRow()->waitsForPage());
    QCOMPARE(cell(page, 0, 0), QStringLiteral("正在刷新……"));
}

void TestJobListOffline::emptyLaterPageAsksForPageOneOnce()
{
    FormJobList_offline page;
    openPage(page, jobs(1, 30), 100);
    // Page 3 is inside the four pages of 100 records, so it is taken unclamped.
    page.slotGotoPage(3);
    // The spy starts after the jump to page 3, so that request is not counted; what it sees below
    // is what the page asks for by itself.
    QSignalSpy requests(&page, &FormJobList_offline::signalRefreshOrderList);
    openPage(page, {}, 100, 3);
    // The empty reply for page 3 makes the page go back to page 1 and ask for it without any
    // action by the user.
    QCOMPARE(requests.count(), 1);
    QCOMPARE(page.currentPage(), 1);
    // A farm that answers page 1 with an empty page 3 again gets no second request.
    openPage(page, {}, 0, 3);
    QCOMPARE(requests.count(), 1);
    QCOMPARE(cell(page, 0, 0), QStringLiteral("空"));
}

void TestJobListOffline::noReplyEndsInAVisibleError()
{
    FormJobList_offline page;
    qint64 now = 0;
    // The clock reads the local variable by reference, so the test moves time by assigning to it
    // and does not have to wait.
    page.statusRow()->setClock([&now] { return now; });
    page.slotRefreshOrderList();
    // The request was made at time 0, so one millisecond more than the limit is past it. The check
    // is then called directly and does not depend on a running timer.
    now = ListStatusRow::kTimeoutMs + 1;
    page.statusRow()->checkTimeout();
    QCOMPARE(page.statusRow()->state(), ListStatusRow::TimedOut);
    QCOMPARE(cell(page, 0, 0), page.statusRow()->text(ListStatusRow::TimedOut));
    // The comparison above would also hold if both texts were empty, so this makes sure that the
    // user has something to read.
    QVERIFY(!cell(page, 0, 0).isEmpty());
}

void TestJobListOffline::checksKeptByOrderNumber()
{
    FormJobList_offline page;
    openPage(page, jobs(1, 5));
    // A click in column 0 toggles that row and leaves the others as they are, so after both clicks
    // XD2 and XD4 are checked.
    page.slotCellClicked(1, 0);
    page.slotCellClicked(3, 0);
    // Reads page.rows() afresh on each call, because a reply replaces the rows.
    const auto checkedRows = [&page] {
        QList<bool> checked;
        for (const OrderListRow_c &r : page.rows())
            checked << r.isChecked;
        return checked;
    };
    // XD2 stays on the page (elsewhere), XD4 moved away.
    const QList<OrderMsg_c> next{job(QStringLiteral("XD9")), job(QStringLiteral("XD5")), job(QStringLiteral("XD2"))};
    openPage(page, next);
    // XD2 was at row 1 and is now at row 2, and its check went with it. Had checks been kept by
    // row, the second entry, now XD5, would be the checked one.
    QCOMPARE(checkedRows(), (QList<bool>{false, false, true}));
    // The job a commit asks to see arrives: it alone is checked, once.
    page.setPreCheckOrderNum(QStringLiteral("XD9"));
    openPage(page, next);
    QCOMPARE(checkedRows(), (QList<bool>{true, false, false}));
    // The request to check a job is used up by the reply that contains the job.
    QVERIFY(page.pendingOrderNum().isEmpty());
    // This click unchecks XD9. The next reply brings XD9 again and must leave it unchecked; a
    // request still pending would check it against the user's choice.
    page.slotCellClicked(0, 0);
    openPage(page, {job(QStringLiteral("XD9"))});
    QCOMPARE(page.rows().first().isChecked, false);
    // A click on a data cell leaves that row alone checked.
    openPage(page, jobs(1, 4));
    page.slotCellClicked(0, 0);
    page.slotCellClicked(2, 0);
    // Two checked rows disable the sub-job button, which needs exactly one job. The data-cell
    // click below brings the selection back to one and enables it.
    QVERIFY(!page.button("m_pushButtonSubList")->isEnabled());
    page.slotCellClicked(3, 2);
    QCOMPARE(page.rows().at(0).isChecked, false);
    QCOMPARE(page.rows().at(3).isChecked, true);
    QVERIFY(page.button("m_pushButtonSubList")->isEnabled());
}

// The viewer is user 1001 in each row, from openPage()'s default. User type 1 needs to be the
// owner or the payer, while type 5 may cancel a stranger's job.
void TestJobListOffline::cancelEnabling_data()
{
    QTest::addColumn<int>("userType");
    QTest::addColumn<qint64>("owner");
    QTest::addColumn<qint64>("payer");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("own rendering job") << 1 << qint64(1001) << qint64(1001) << 0 << true;
    QTest::newRow("another user's job") << 1 << qint64(7) << qint64(7) << 0 << false;
    QTest::newRow("another user's job, operator") << 5 << qint64(7) << qint64(7) << 0 << true;
    QTest::newRow("paid by the user alone") << 1 << qint64(7) << qint64(1001) << 0 << true;
    // Here ids and user type would allow it, so the result alone must block the cancellation: 2
    // and 3 are already over.
    QTest::newRow("failed") << 5 << qint64(1001) << qint64(1001) << 2 << false;
    QTest::newRow("cancelled") << 5 << qint64(1001) << qint64(1001) << 3 << false;
}

void TestJobListOffline::cancelEnabling()
{
    QFETCH(int, userType);
    QFETCH(qint64, owner);
    QFETCH(qint64, payer);
    QFETCH(int, result);
    QFETCH(bool, enabled);
    OrderMsg_c o = job(QStringLiteral("XD1"), 5, 1, result);
    o.USER_ID = owner;
    o.FEE_USER_ID = payer;
    FormJobList_offline page;
    openPage(page, {o}, 1, 1, userType);
    // A click outside column 0 checks this row alone, which is the selection the cancel button is
    // judged by.
    page.slotCellClicked(0, 1);
    QCOMPARE(page.button("m_pushButtonCancel")->isEnabled(), enabled);
    // Rendered at stage 5 status 2 result 1 is never cancelled.
    openPage(page, {frames(1, 10, 10, 0, 0)}, 1, 1, userType);
    page.slotCellClicked(0, 1);
    // Runs for each data row, so neither ownership nor user type 5 makes a finished job
    // cancellable.
    QVERIFY(!page.button("m_pushButtonCancel")->isEnabled());
}

// A job that names no user (its ids none) is nobody's: a user whose own id reads -1 may not cancel it.
void TestJobListOffline::noUserNeverCancels()
{
    OrderMsg_c o = job(QStringLiteral("XD1"), 5, 1, 0);
    o.readJson(QJsonDocument::fromJson(R"({"USER_ID":-1,"FEE_USER_ID":null})").object());
    // The viewer's id -1 equals the USER_ID in the JSON, so a bare comparison of the two numbers
    // would allow the cancellation. User type 5 does not depend on ownership and may still cancel.
    QVERIFY(!OfflineJobListModel::mayCancel(o, 1, -1));
    QVERIFY(OfflineJobListModel::mayCancel(o, 5, -1));
}

void TestJobListOffline::rerenderEnabling()
{
    FormJobList_offline page;
    OrderMsg_c failedJob = frames(2, 10, 7, 3, 0);
    OrderMsg_c rendering = job(QStringLiteral("XD2"), 5, 1, 0);
    // Failed frames are not enough while the job is still rendering (5/1), so this job must not
    // enable the button.
    rendering.FAILURE_FRAME = 3;
    openPage(page, {failedJob, rendering, frames(1, 10, 10, 0, 0)});
    page.slotCellClicked(1, 0);
    QVERIFY(!page.button("m_pushButtonRerenderAuto")->isEnabled());
    page.slotCellClicked(2, 0);
    QVERIFY(!page.button("m_pushButtonRerenderAuto")->isEnabled());
    // Clicks in column 0 add up, so by now all three rows are checked. One eligible job among them
    // is enough to enable the button; sending then has to leave out the others.
    page.slotCellClicked(0, 0);
    QVERIFY(page.button("m_pushButtonRerenderAuto")->isEnabled());
}

// While a project's list is on its way the tool row stands as a list with nothing ticked leaves
// it: the sub-job, re-render and cancel buttons greyed with their pictures (a picture widens its
// button), so the list's arrival moves nothing and a click meant for ⟳ reaches it.
void TestJobListOffline::toolRowStandsStillWhileTheListLoads()
{
    FormJobList_offline listed;
    // Both pages get the same size, since the looks of their tool rows and the click position
    // further down are compared between them.
    listed.resize(1240, 700);
    listed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&listed));
    openPage(listed, jobs(1, 30), 100000);
    settleLayouts();
    const QStringList shown = toolRow(listed);
    printToolRow("list shown", shown);
    // A picture whose file is missing would take its room in the button and show nothing.
    for (const QString &look : shown)
        QVERIFY2(!look.endsWith(QLatin1String("picture blank")), qPrintable(look));
    for (const char *name : {"m_pushButtonSubList", "m_pushButtonRerenderAuto", "m_pushButtonCancel"})
        QVERIFY2(!listed.button(name)->isEnabled(), name);

    // This page gets no reply until the end of the test, so it stays in its loading state while
    // the row is compared and clicked.
    FormJobList_offline loading;
    QSignalSpy asked(&loading, &FormJobList_offline::signalRefreshOrderList);
    loading.resize(1240, 700);
    loading.show();
    QVERIFY(QTest::qWaitForWindowExposed(&loading));
    // A new page waits for its list from the start; nothing had to call a refresh first.
    QVERIFY(loading.statusRow()->waitsForPage());
    printToolRow("list loading", toolRow(loading));
    QCOMPARE(toolRow(loading), shown);
    // A click where ⟳ stands once the list is shown, made while the list loads.
    const QPushButton *refresh = listed.button("m_pushButtonRefresh");
    // The point is taken from the page with its list shown, in that page's coordinates, and used
    // on the loading page. It hits the same button only if nothing in the row has shifted.
    const QPoint place = refresh->mapTo(&listed, refresh->rect().center());
    // childAt returns null where no child lies. The click then goes to the page itself, so a
    // shifted row shows up as a failed comparison and not as a crash.
    QWidget *hit = loading.childAt(place);
    QWidget *target = hit ? hit : &loading;
    // mouseClick expects a position in the target's own coordinates, hence the mapping from the
    // page.
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(&loading, place));
    QCOMPARE(asked.count(), 1);
    QCOMPARE(hit, loading.button("m_pushButtonRefresh"));
    openPage(loading, jobs(1, 30), 100000);
    settleLayouts();
    // The other half of the promise: the arrival of the list leaves the row as it was while
    // loading.
    QCOMPARE(toolRow(loading), shown);
}

// Exactly one checked job opens that job's folder; none or several open the project's result
// folder. The last row adds an open sub-job panel to the one-job case.
void TestJobListOffline::openFolder_data()
{
    QTest::addColumn<int>("checkedRows");
    QTest::addColumn<bool>("panelOpen");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("one") << 1 << false;
    QTest::newRow("two") << 2 << false;
    QTest::newRow("one, panel open") << 1 << true;
}

void TestJobListOffline::openFolder()
{
    QFETCH(int, checkedRows);
    QFETCH(bool, panelOpen);
    FormJobList_offline page;
    // The jobs start at XD11, so the first has the id 11, which the signal below must carry and
    // which cannot be mistaken for a row number.
    openPage(page, jobs(11, 3));
    for (int r = 0; r < checkedRows; ++r)
        page.slotCellClicked(r, 0);
    if (panelOpen)
        page.showSubJobPanel();
    QSignalSpy orderDir(&page, &FormJobList_offline::signalOpenOrderDir);
    QSignalSpy resultDir(&page, &FormJobList_offline::signalOpenResultDir);
    page.button("m_pushButtonOpenFolder")->click();
    // Opening a folder also closes the sub-job panel if it was open; in the other cases it was
    // closed anyway.
    QVERIFY(!page.isSubJobPanelShown());
    if (checkedRows == 1) {
        QCOMPARE(orderDir.count(), 1);
        QCOMPARE(orderDir.first(), (QList<QVariant>{11, QStringLiteral("XM1")}));
        QCOMPARE(resultDir.count(), 0);
    } else {
        QCOMPARE(orderDir.count(), 0);
        QCOMPARE(resultDir.first(), (QList<QVariant>{QStringLiteral("XM1")}));
    }
}

void TestJobListOffline::cancelOne()
{
    FormJobList_offline page;
    openPage(page, jobs(1, 3));
    page.slotCellClicked(1, 1);
    QSignalSpy cancelled(&page, &FormJobList_offline::signalChangeOrderState);
    // Must be in place before the click, because the click opens the question and returns only
    // when it is answered. The 0 is the index of the button to press, here 确定.
    ModalAnswer answer({0});
    page.button("m_pushButtonCancel")->click();
    QCOMPARE(answer.seen.size(), 1);
    QCOMPARE(answer.seen.first().title, QStringLiteral("取消订单"));
    QCOMPARE(answer.seen.first().text, QStringLiteral("确定取消订单吗？"));
    // The order of the buttons is part of what is checked, since answers are given by index.
    QCOMPARE(answer.seen.first().buttons, (QStringList{QStringLiteral("确定"), QStringLiteral("取消")}));
    QCOMPARE(cancelled.count(), 1);
    QCOMPARE(cancelled.first().first().toString(), QStringLiteral("XD2"));
}

void TestJobListOffline::cancelSeveralActsOnWhatWasChecked()
{
    FormJobList_offline page;
    QList<OrderMsg_c> list = jobs(1, 3);
    list[1] = frames(3, 10, 0, 0, 10);   // cancelled already: skipped
    // frames() names its job XD1, which the first row already has, so the name is set back to keep
    // three distinct orders.
    list[1].TRANS_ID = QStringLiteral("XD2");
    openPage(page, list);
    for (int r = 0; r < 3; ++r)
        page.slotCellClicked(r, 0);
    QSignalSpy cancelled(&page, &FormJobList_offline::signalChangeOrderState);
    ModalAnswer answer({0});
    // A refresh arrives while the question is open: it unchecks nothing of what was asked about.
    QTimer::singleShot(1, &page, [&page] { page.slotRecvData(0, QStringLiteral("XM1"), jobs(7, 2), 2, 1, 0, -1, 1, 1001); });
    // The refresh queued above runs inside the question's event loop, before this call returns. By
    // then the page holds XD7 and XD8, so the orders to cancel must have been collected before
    // asking.
    page.button("m_pushButtonCancel")->click();
    QCOMPARE(answer.seen.size(), 1);
    // Several checked jobs get another question than a single one, whose text cancelOne() checks.
    QCOMPARE(answer.seen.first().text, QStringLiteral("取消渲染会自动结束任务，重新渲染需要发起新的订单。确定取消渲染吗？"));
    QStringList sent;
    for (const QList<QVariant> &args : cancelled)
        sent << args.first().toString();
    // One signal for each job that can still be cancelled, in row order. XD2 was checked too but
    // is already cancelled, and XD7 and XD8 from the refresh do not appear.
    QCOMPARE(sent, (QStringList{QStringLiteral("XD1"), QStringLiteral("XD3")}));
}

void TestJobListOffline::cancelDeclinedSendsNothing()
{
    // Index 1 is the second button, 取消, and -1 is no button's index; only an explicit 确定 may
    // cancel.
    for (int answerIndex : {1, -1}) {
        FormJobList_offline page;
        openPage(page, jobs(1, 2));
        page.slotCellClicked(0, 0);
        page.slotCellClicked(1, 0);
        QSignalSpy cancelled(&page, &FormJobList_offline::signalChangeOrderState);
        ModalAnswer answer({answerIndex});
        page.button("m_pushButtonCancel")->click();
        QCOMPARE(answer.seen.size(), 1);
        QCOMPARE(cancelled.count(), 0);
        // Declining keeps the checks, so the user can go on with the same selection.
        QCOMPARE(page.rows().at(0).isChecked, true);
    }
}

void TestJobListOffline::rerenderSendsOncePerEligibleJob()
{
    FormJobList_offline page;
    OrderMsg_c a = frames(2, 10, 7, 3, 0);
    OrderMsg_c b = frames(2, 10, 7, 3, 0);
    // Gives the second failed job its own order number; otherwise it would count as a repeat of
    // the first and be sent once with it.
    b.TRANS_ID = QStringLiteral("XD2");
    OrderMsg_c clean = frames(1, 10, 10, 0, 0);
    clean.TRANS_ID = QStringLiteral("XD3");
    // The same job twice on a page (a farm's slip) is still re-rendered once.
    openPage(page, {a, clean, b, a});
    for (int r = 0; r < 4; ++r)
        page.slotCellClicked(r, 0);
    QSignalSpy rerender(&page, &FormJobList_offline::signalRerenderAuto);
    // No answers are prepared, because re-rendering is expected to ask nothing; a question would
    // show up in seen.
    ModalAnswer answer;
    page.button("m_pushButtonRerenderAuto")->click();
    QCOMPARE(answer.seen.size(), 0);
    // Four rows are checked and two requests leave: the job without failures is skipped and the
    // repeated XD1 goes out once.
    QCOMPARE(rerender.count(), 2);
    QCOMPARE(rerender.at(0), (QList<QVariant>{QStringLiteral("XM1"), QStringLiteral("XD1")}));
    QCOMPARE(rerender.at(1), (QList<QVariant>{QStringLiteral("XM1"), QStringLiteral("XD2")}));
}

void TestJobListOffline::backCarriesTheLastSort()
{
    FormJobList_offline page;
    openPage(page, jobs(1, 2));
    QSignalSpy requests(&page, &FormJobList_offline::signalRefreshOrderList);
    QSignalSpy back(&page, &FormJobList_offline::signalBackToProject);
    page.button("m_pushButtonBack")->click();
    // Without a sort so far, both the column and the order go back as empty strings.
    QCOMPARE(back.first(), (QList<QVariant>{QString(), QString()}));
    // The second argument is the direction: 1 is descending and 0 ascending, as in Qt::SortOrder.
    page.slotHeaderClicked(8, 1);
    page.slotHeaderClicked(5, 0);   // not sortable: the column stays, the order follows
    // The click on the unsortable column asks as well, since it changed the direction.
    QCOMPARE(requests.count(), 2);
    QCOMPARE(requests.last().at(1).toString(), QStringLiteral("CREATE_TIME"));
    QCOMPARE(requests.last().at(2).toString(), QStringLiteral("asc"));
    page.button("m_pushButtonBack")->click();
    QCOMPARE(back.last(), (QList<QVariant>{QStringLiteral("CREATE_TIME"), QStringLiteral("asc")}));
}

void TestJobListOffline::rowMenuDisabledEntries()
{
    FormJobList_offline page;
    // A stranger's job, in which both the owner and the payer differ from user 1001; changing one
    // alone would still allow the cancellation.
    OrderMsg_c other = job(QStringLiteral("XD2"));
    other.USER_ID = 7;
    other.FEE_USER_ID = 7;
    openPage(page, {job(QStringLiteral("XD1")), other, frames(2, 10, 7, 3, 0)});
    QVERIFY(!page.createRowMenu());   // no current row yet
    // Checks another row first, so that the checks below can show the menu moving the selection to
    // its own row.
    page.slotCellClicked(0, 0);
    // Stands in for the press of the right mouse button, which makes a row current. The menu is
    // built from the current index and not from a position.
    page.table()->setCurrentIndex(page.model()->index(1, 1));
    // The caller owns the returned menu, so it is held in a unique_ptr here and freed on reset and
    // at the end.
    std::unique_ptr<QMenu> menu(page.createRowMenu());
    QVERIFY(menu);
    // The right-clicked row alone is checked.
    QCOMPARE(page.rows().at(0).isChecked, false);
    QCOMPARE(page.rows().at(1).isChecked, true);
    QStringList texts;
    QList<bool> enabled;
    for (QAction *a : menu->actions()) {
        texts << a->text();
        enabled << a->isEnabled();
    }
    QCOMPARE(texts, (QStringList{QStringLiteral("查看子任务"), QStringLiteral("打开本地目录"), QStringLiteral("查看详情"),
                                 QStringLiteral("一键重渲"), QStringLiteral("取消渲染")}));
    // This job is still rendering and belongs to user 7, so re-rendering and cancelling are greyed
    // while the entries that only look at it stay available.
    QCOMPARE(enabled, (QList<bool>{true, true, true, false, false}));
    page.table()->setCurrentIndex(page.model()->index(2, 1));
    menu.reset(page.createRowMenu());
    // Row 2 finished with 3 of 10 frames failed, which makes one-click re-render available in the
    // menu as it does in the tool row.
    QCOMPARE(menu->actions().at(3)->isEnabled(), true);
    QSignalSpy detail(&page, &FormJobList_offline::signalGetOrderDetail);
    menu->actions().at(2)->trigger();
    // The detail request carries the job's numeric id, 1 from frames()'s XD1, and not the row,
    // which is 2.
    QCOMPARE(detail.first().first().toInt(), 1);
}

void TestJobListOffline::subJobPanelNarrowsTheTable()
{
    FormJobList_offline page;
    openPage(page, jobs(1, 3));
    page.slotCellClicked(0, 1);
    QSignalSpy subJobs(&page, &FormJobList_offline::signalGetSubJobList);
    page.button("m_pushButtonSubList")->click();
    QVERIFY(page.isSubJobPanelShown());
    QCOMPARE(subJobs.count(), 1);
    // From ColName to the last column everything is hidden, so that the narrowed table leaves room
    // for the panel beside it.
    for (int c = FormJobList_offline::ColName; c < FormJobList_offline::ColumnCount; ++c)
        QVERIFY(page.table()->isColumnHidden(c));
    QCOMPARE(page.table()->maximumWidth(), 34 + 150 + 2);
    QVERIFY(!page.headerView()->isCheckBoxEnabled());
    // With the panel open a click picks the job; select-all does nothing.
    page.slotCellClicked(2, 0);
    // With the panel closed a click in column 0 would toggle a check. Here it makes XD3 the one
    // chosen job and asks for its sub-jobs.
    QCOMPARE(subJobs.last().first().toString(), QStringLiteral("XD3"));
    page.slotSelectAll(true);
    QCOMPARE(page.rows().at(0).isChecked, false);
    page.button("m_pushButtonSubList")->click();
    QVERIFY(!page.isSubJobPanelShown());
    // Closing has to lift the narrow limit as well as show the columns again; with the old limit
    // the returned columns would have no room.
    QCOMPARE(page.table()->maximumWidth(), 100100);
    QVERIFY(!page.table()->isColumnHidden(FormJobList_offline::ColTime));
}

void TestJobListOffline::endDateFollowsToday()
{
    QDate today(2024, 3, 1);
    FormJobList_offline page;
    // The clock captures today by reference, so changing the variable is enough to pass midnight
    // for the page and the panels.
    page.setClock([&today] { return today; });
    QSignalSpy requests(&page, &FormJobList_offline::signalRefreshOrderList);
    page.slotRefreshOrderList();
    // In the refresh signal argument 8 is the start date and 9 the end date.
    QCOMPARE(requests.last().at(9).toString(), QStringLiteral("2024-03-01"));
    QCOMPARE(requests.last().at(8).toString(), QStringLiteral("2015-01-01"));
    today = today.addDays(1);   // past midnight
    page.slotRefreshOrderList();
    // The end date is worked out when the request is made. Had it been fixed when the page was
    // built, a client left open overnight would miss the new day's jobs.
    QCOMPARE(requests.last().at(9).toString(), QStringLiteral("2024-03-02"));

    FormSearchOfflineOrders panel;
    panel.setClock([&today] { return today; });
    QSignalSpy searched(&panel, &FormSearchOfflineOrders::signalSearchOrderList);
    panel.findChild<QPushButton *>(QStringLiteral("m_pushButtonMySearch"))->click();
    // The panel's own signal has a shorter list of arguments: 3 is the start date and 4 the end
    // date.
    QCOMPARE(searched.last().at(4).toString(), QStringLiteral("2024-03-02"));
    today = today.addDays(1);
    panel.findChild<QPushButton *>(QStringLiteral("m_pushButtonMySearch"))->click();
    QCOMPARE(searched.last().at(4).toString(), QStringLiteral("2024-03-03"));
    // The date edit moves along with the search, so what is displayed and what is sent agree.
    QCOMPARE(panel.findChild<QDateEdit *>(QStringLiteral("m_dateEditCommitTime_End"))->date(), today);
    // A date the user picked stays.
    panel.findChild<QDateEdit *>(QStringLiteral("m_dateEditCommitTime_End"))->setDate(QDate(2024, 2, 1));
    today = today.addDays(1);
    panel.findChild<QPushButton *>(QStringLiteral("m_pushButtonMySearch"))->click();
    // The day moved on again, but once the user has set the end date it no longer follows the
    // clock.
    QCOMPARE(searched.last().at(4).toString(), QStringLiteral("2024-02-01"));

    // After a search or a clear with the panel's end date untouched, the list still follows the day.
    FormSearchOfflineOrders untouched;
    untouched.setClock([&today] { return today; });
    // From here a search in the panel reaches the page's slot, and the page sends its own request.
    // The dates are read from that request, at the end of the chain.
    connect(&untouched, &FormSearchOfflineOrders::signalSearchOrderList, &page, &FormJobList_offline::slotSearchOrderList);
    // Both ways of leaving the end date untouched are tried. Each pass checks the day of the
    // search and then a plain refresh on the day after, which must not reuse the date received
    // with the search.
    for (const char *button : {"m_pushButtonMySearch", "m_pushButtonMyClean"}) {
        untouched.findChild<QPushButton *>(QLatin1String(button))->click();
        QCOMPARE(requests.last().at(9).toString(), today.toString(QStringLiteral("yyyy-MM-dd")));
        today = today.addDays(1);
        page.slotRefreshOrderList();
        QCOMPARE(requests.last().at(9).toString(), today.toString(QStringLiteral("yyyy-MM-dd")));
    }
    // A date picked in the panel stays through midnight.
    connect(&panel, &FormSearchOfflineOrders::signalSearchOrderList, &page, &FormJobList_offline::slotSearchOrderList);
    // Two panels now feed the same page; this search carries the picked date and replaces what the
    // untouched panel sent.
    panel.findChild<QPushButton *>(QStringLiteral("m_pushButtonMySearch"))->click();
    today = today.addDays(1);
    page.slotRefreshOrderList();
    QCOMPARE(requests.last().at(9).toString(), QStringLiteral("2024-02-01"));
}

// Argument 0 of the search signal takes the text for search type 0 and argument 1 the text for
// type 1. The other one has to be empty.
void TestJobListOffline::searchPanelTypeSwitch()
{
    FormSearchOfflineOrders panel;
    auto *type = panel.findChild<QComboBox *>(QStringLiteral("m_comboBoxMySearchType"));
    auto *text = panel.findChild<QLineEdit *>(QStringLiteral("m_lineEditSearchContent"));
    text->setText(QStringLiteral("A1"));
    // The type is switched after the text was typed, and the text is left alone.
    type->setCurrentIndex(1);
    QSignalSpy searched(&panel, &FormSearchOfflineOrders::signalSearchOrderList);
    panel.on_m_pushButtonMySearch_clicked();
    // A1 still goes out under the type it was typed for: switching the type does not move an
    // existing text. Only the edit to A12 below moves the condition to the newly chosen type.
    QCOMPARE(searched.last().at(0).toString(), QStringLiteral("A1"));
    QCOMPARE(searched.last().at(1).toString(), QString());
    text->setText(QStringLiteral("A12"));
    panel.on_m_pushButtonMySearch_clicked();
    QCOMPARE(searched.last().at(0).toString(), QString());
    QCOMPARE(searched.last().at(1).toString(), QStringLiteral("A12"));
    // A start after the end is sent as it is.
    panel.findChild<QDateEdit *>(QStringLiteral("m_dateEditCommitTime_Start"))->setDate(QDate(2030, 1, 1));
    panel.on_m_pushButtonMySearch_clicked();
    // The end date is earlier than 2030, and the start is neither swapped nor limited to it.
    QCOMPARE(searched.last().at(3).toString(), QStringLiteral("2030-01-01"));
}

void TestJobListOffline::searchPanelClear()
{
    FormSearchOfflineOrders panel;
    panel.setClock([] { return QDate(2024, 3, 1); });
    // The batch box begins with 全部, so the single batch delivered here sits at index 1.
    panel.slotGetProjectBatch({RecvProjectBatch_c{1, QStringLiteral("第一批")}}, false);
    panel.findChild<QComboBox *>(QStringLiteral("m_comboBoxMyBatch"))->setCurrentIndex(1);
    panel.findChild<QComboBox *>(QStringLiteral("m_comboBoxMyRenderState"))->setCurrentIndex(4);
    panel.findChild<QComboBox *>(QStringLiteral("m_comboBoxMySearchType"))->setCurrentIndex(1);
    panel.findChild<QLineEdit *>(QStringLiteral("m_lineEditSearchContent"))->setText(QStringLiteral("客厅"));
    QCOMPARE(panel.batch(), QStringLiteral("第一批"));
    QCOMPARE(panel.state(), 4);
    QSignalSpy searched(&panel, &FormSearchOfflineOrders::signalSearchOrderList);
    panel.findChild<QPushButton *>(QStringLiteral("m_pushButtonMyClean"))->click();
    QCOMPARE(searched.count(), 1);
    // Arguments in order: the two text conditions, the batch, the start date, the end date and the
    // state. Clearing empties or resets them all and searches at once, exactly one time.
    QCOMPARE(searched.first(), (QList<QVariant>{QString(), QString(), QString(), QStringLiteral("2015-01-01"),
                                                QStringLiteral("2024-03-01"), 0}));
    // The search type is no condition in itself and survives the clearing.
    QCOMPARE(panel.findChild<QComboBox *>(QStringLiteral("m_comboBoxMySearchType"))->currentIndex(), 1);
}

void TestJobListOffline::searchPanelBatchListResetsTheChoice()
{
    FormSearchOfflineOrders panel;
    auto *batches = panel.findChild<QComboBox *>(QStringLiteral("m_comboBoxMyBatch"));
    panel.slotGetProjectBatch({RecvProjectBatch_c{1, QStringLiteral("第一批")}, RecvProjectBatch_c{2, QStringLiteral("第二批")}}, false);
    // Index 2 is the second batch, because index 0 is 全部.
    batches->setCurrentIndex(2);
    QCOMPARE(panel.batch(), QStringLiteral("第二批"));
    panel.slotGetProjectBatch({RecvProjectBatch_c{3, QStringLiteral("第三批")}}, true);
    // The new list replaces the old one and does not add to it: 全部 plus the one batch delivered.
    QCOMPARE(batches->count(), 2);
    QCOMPARE(batches->currentText(), QStringLiteral("全部"));
    // 全部 is a label for the user; as a condition it is an empty string.
    QCOMPARE(panel.batch(), QString());
}

// A save's rows join the panel's batches by id, of its own project only; the batch chosen there
// stays chosen, and is searched by the name the farm gave it.
void TestJobListOffline::searchPanelTakesWhatASaveSaved_data()
{
    QTest::addColumn<QString>("project");   // the save's
    QTest::addColumn<QString>("saved");     // id=name, ...
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("batch");     // the panel's batch condition after it
    QTest::newRow("the saved row") << "P1" << "3=第三批" << "全部,第一批,第二批,第三批" << "第二批";
    QTest::newRow("the whole list") << "P1" << "1=第一批,2=第二批,3=第三批" << "全部,第一批,第二批,第三批" << "第二批";
    // Batch 2 comes back under another name. As rows are matched by id, the entry is renamed in
    // place and no second one appears, and the condition follows the new name.
    QTest::newRow("the chosen batch renamed") << "P1" << "2=二批,3=第三批" << "全部,第一批,二批,第三批" << "二批";
    QTest::newRow("another project's save") << "P2" << "3=第三批" << "全部,第一批,第二批" << "第二批";
}

void TestJobListOffline::searchPanelTakesWhatASaveSaved()
{
    QFETCH(QString, project);
    QFETCH(QString, saved);
    QFETCH(QString, offered);
    QFETCH(QString, batch);
    FormSearchOfflineOrders panel;
    auto *batches = panel.findChild<QComboBox *>(QStringLiteral("m_comboBoxMyBatch"));
    // The panel has to know its project before rows arrive, since each delivery names the project
    // it belongs to and P2's rows must not get in.
    panel.setProjectNum(QStringLiteral("P1"));
    panel.slotGetProjectBatchOf({RecvProjectBatch_c{1, QStringLiteral("第一批")}, RecvProjectBatch_c{2, QStringLiteral("第二批")}},
                                true, QString(), QStringLiteral("P1"));
    // Chooses batch 2, the choice the merge has to preserve.
    batches->setCurrentIndex(2);
    QList<RecvProjectBatch_c> rows;
    // Turns "3=第三批" into the id 3 and the name 第三批. The name is everything after the first equals
    // sign.
    for (const QString &row : saved.split(QLatin1Char(',')))
        rows.append({row.section(QLatin1Char('='), 0, 0).toLongLong(), row.section(QLatin1Char('='), 1)});
    panel.slotMergeSavedBatchesOf(rows, -1, project);
    QStringList items;
    for (int i = 0; i < batches->count(); ++i)
        items << batches->itemText(i);
    QCOMPARE(items.join(QLatin1Char(',')), offered);
    // The choice is compared by position as well as by name, so a merge that put new batches in
    // front would fail here.
    QCOMPARE(batches->currentIndex(), 2);
    QCOMPARE(panel.batch(), batch);
    QSignalSpy searched(&panel, &FormSearchOfflineOrders::signalSearchOrderList);
    panel.on_m_pushButtonMySearch_clicked();
    QCOMPARE(searched.last().at(2).toString(), batch);
}

namespace {

// Makes a sub-job of a single frame: start and end are both the last two digits of the id, so id 3
// is frame 3. Job id 77 and order XD9 are fixed and turn up again in the expected preview and
// cancel signals.
RecvOrderSubJob_c subJob(qint64 id, int status)
{
    RecvOrderSubJob_c s;
    s.id = id;
    s.job_id = 77;
    s.status = status;
    s.frame_from = s.frame_to = int(id % 100);
    s.orderNum = QStringLiteral("XD9");
    s.camera = QStringLiteral("Camera001");
    s.maya_layer = QStringLiteral("masterLayer");
    return s;
}

} // namespace

void TestJobListOffline::subJobsOfAMayaJob()
{
    FormSubJobList_offline panel;
    panel.slotRecvData({subJob(1, 0), subJob(2, 3)}, 2, 1, -1, true, QStringLiteral("XD9"), QStringLiteral("XM2"), true);
    QVERIFY(!panel.table()->isColumnHidden(SubJobListModel::ColLayer));
    QVERIFY(panel.table()->isColumnHidden(SubJobListModel::ColCamera));
    // The panel is never shown in this test, so isVisible() would be false for any of its widgets.
    // isHidden() tells whether the button itself was hidden.
    QVERIFY(panel.button("m_pushButtonPreView")->isHidden());
    QVERIFY(panel.button("m_pushButtonRerenderManual")->isEnabled());
    panel.slotCellClicked(0, 3);
    QVERIFY(!panel.button("m_pushButtonPreView")->isEnabled());
    QSignalSpy preview(&panel, &FormSubJobList_offline::signalPreview);
    // The slot is called directly, past the hidden button, so it has to refuse on its own.
    panel.on_m_pushButtonPreView_clicked();
    QCOMPARE(preview.count(), 0);
    // Row 1 has status 3, and its first two entries, preview and cancel, are greyed.
    std::unique_ptr<QMenu> menu(panel.contextMenuFor(1));
    QCOMPARE(menu->actions().at(0)->isEnabled(), false);
    QCOMPARE(menu->actions().at(1)->isEnabled(), false);
    // The re-render hands over the project and the job, no row needed.
    QSignalSpy rerender(&panel, &FormSubJobList_offline::signalRerenderManual);
    panel.button("m_pushButtonRerenderManual")->click();
    QCOMPARE(rerender.first(), (QList<QVariant>{QStringLiteral("XM2"), QStringLiteral("XD9")}));
    // A 3ds Max job: the camera, and the preview of a rendering frame.
    panel.slotRecvData({subJob(1, 0)}, 1, 1, -1, false, QStringLiteral("XD9"), QStringLiteral("XM2"), false);
    QVERIFY(panel.table()->isColumnHidden(SubJobListModel::ColLayer));
    QVERIFY(!panel.table()->isColumnHidden(SubJobListModel::ColCamera));
    QVERIFY(!panel.button("m_pushButtonRerenderManual")->isEnabled());
    // No cell is clicked after this second reply; the row checked earlier is back in it with the
    // same id 1.
    panel.on_m_pushButtonPreView_clicked();
    QCOMPARE(preview.count(), 1);
    // The order number, the job id and the sub-job's id, the latter two as 64-bit values.
    QCOMPARE(preview.first(), (QList<QVariant>{QStringLiteral("XD9"), qint64(77), qint64(1)}));
}

void TestJobListOffline::subJobCancelSkipsFinishedRows()
{
    FormSubJobList_offline panel;
    // The panel has to be told its job before the reply; the last argument gives it the right to
    // cancel.
    panel.slotRecvUpdateSubJobListRequest(QStringLiteral("XM1"), QStringLiteral("XD9"), true);
    // This is 2 to the power of 53 plus 1, the first whole number a double cannot hold. An id that
    // went through a double on the way would come out as 9007199254740992 and fail below.
    const qint64 big = Q_INT64_C(9007199254740993);
    // The statuses are 0, 3 and 2. Only the row with status 3 counts as finished, so of the three
    // checked rows the first and the last are cancelled.
    panel.slotRecvData({subJob(big, 0), subJob(2, 3), subJob(3, 2)}, 3, 1, -1, false, QStringLiteral("XD9"),
                       QStringLiteral("XM1"), true);
    for (int r = 0; r < 3; ++r)
        panel.slotCellClicked(r, 0);
    QVERIFY(panel.button("m_pushButtonCancel")->isEnabled());
    QSignalSpy cancelled(&panel, &FormSubJobList_offline::signalCancel);
    {
        // Kept in its own block so that the declining answer is gone before the accepting one is
        // set up.
        ModalAnswer no({1});
        panel.button("m_pushButtonCancel")->click();
        QCOMPARE(no.seen.first().title, QStringLiteral("取消子任务"));
        QCOMPARE(no.seen.first().text, QStringLiteral("被取消的子任务将不再渲染。"));
        QCOMPARE(cancelled.count(), 0);
    }
    ModalAnswer yes({0});
    // A page arriving during the question changes nothing of what is cancelled.
    QTimer::singleShot(1, &panel, [&panel] {
        panel.slotRecvData({subJob(9, 0)}, 1, 1, -1, false, QStringLiteral("XD9"), QStringLiteral("XM1"), true);
    });
    panel.button("m_pushButtonCancel")->click();
    // One signal for each unfinished row that was checked when the question opened. Sub-job 9,
    // which arrived meanwhile, is not among them.
    QCOMPARE(cancelled.count(), 2);
    QCOMPARE(cancelled.at(0), (QList<QVariant>{QStringLiteral("XD9"), qint64(77), big, QString()}));
    QCOMPARE(cancelled.at(1).at(2).toLongLong(), qint64(3));
    // Without the right to cancel nothing leaves, whichever way.
    panel.setCanBeCancelled(false);
    // Calls the slot directly, since a disabled button would not let a click through and the slot
    // has to check the right itself.
    panel.slotCancel(0);
    QCOMPARE(cancelled.count(), 2);
}

void TestJobListOffline::subJobPanelFollowsTheJobNamed()
{
    FormSubJobList_offline panel;
    QSignalSpy asked(&panel, &FormSubJobList_offline::signalGetSubJobList);
    panel.slotRecvUpdateSubJobListRequest(QStringLiteral("XM1"), QStringLiteral("XD1"), true);
    // The arguments are the order, the page, the page size, the sort column and the direction; a
    // panel not yet sorted sends the last two empty.
    QCOMPARE(asked.last(), (QList<QVariant>{QStringLiteral("XD1"), 1, 30, QString(), QString()}));
    QVERIFY(panel.isRefreshing());
    // With 40 rows at 30 a page there is a second page, and this reply puts the panel on it.
    panel.slotRecvData({subJob(1, 0)}, 40, 2, -1, false, QStringLiteral("XD1"), QStringLiteral("XM1"), true);
    panel.slotHeaderClicked(7, 1);
    // Sorting stays on page 2 and does not go back to the first.
    QCOMPARE(asked.last(), (QList<QVariant>{QStringLiteral("XD1"), 2, 30, QStringLiteral("seconds"), QStringLiteral("desc")}));
    // The same job again keeps its right to cancel; another job takes its own, with the last sort.
    panel.slotRecvUpdateSubJobListRequest(QStringLiteral("XM1"), QStringLiteral("XD1"), false);
    QVERIFY(panel.canBeCancelled());
    panel.slotRecvUpdateSubJobListRequest(QStringLiteral("XM1"), QStringLiteral("XD2"), false);
    QVERIFY(!panel.canBeCancelled());
    // Another job starts at page 1, as the old page number means nothing for it, but the sort
    // chosen by the user is kept.
    QCOMPARE(asked.last(), (QList<QVariant>{QStringLiteral("XD2"), 1, 30, QStringLiteral("seconds"), QStringLiteral("desc")}));
}

// The sub-job panel never shows a job other than the checked one: it follows the job a commit asks
// to see, and closes when a page leaves no job checked.
void TestJobListOffline::panelShowsTheCheckedJobOnly()
{
    FormJobList_offline page;
    FormSubJobList_offline *panel = page.getSubJobListForm();
    // The controller names the asked job to the panel, as the screens' wiring does.
    connect(&page, &FormJobList_offline::signalGetSubJobList, panel,
            [panel](const QString &job) { panel->slotRecvUpdateSubJobListRequest(QStringLiteral("XM1"), job, true); });
    // Counts the page's requests for sub-jobs, to tell a panel that really changes its job from
    // one that merely sees another refresh.
    QSignalSpy asked(&page, &FormJobList_offline::signalGetSubJobList);
    openPage(page, jobs(1, 3));
    page.slotCellClicked(0, 0);
    page.on_m_pushButtonSubList_clicked();
    QVERIFY(page.isSubJobPanelShown());
    QCOMPARE(panel->orderNum(), QStringLiteral("XD1"));
    // A refresh with the shown job still checked asks for nothing.
    openPage(page, jobs(1, 3));
    // The single request is the one made when the panel was opened.
    QCOMPARE(asked.count(), 1);
    // "查看任务" of a new job: it alone is checked and the panel follows it.
    page.setPendingOrderNum(QStringLiteral("XD3"));
    openPage(page, jobs(1, 3));
    QCOMPARE(page.rows().at(0).isChecked, false);
    QCOMPARE(page.rows().at(2).isChecked, true);
    // The panel was open already, so the new job is asked for without a click on the sub-job
    // button.
    QCOMPARE(asked.count(), 2);
    QCOMPARE(asked.last().first().toString(), QStringLiteral("XD3"));
    QCOMPARE(panel->orderNum(), QStringLiteral("XD3"));
    QVERIFY(page.isSubJobPanelShown());
    // A page without the checked job closes the panel.
    openPage(page, jobs(10, 2), 32, 2);
    QVERIFY(!page.isSubJobPanelShown());
    // Closing the panel asks for nothing more.
    QCOMPARE(asked.count(), 2);
}

// Another job in the panel: nothing of the job before (its rows, its frame counts) stays while
// the new job's page is on its way, or when it never comes.
void TestJobListOffline::anotherJobLeavesNoOldCounts()
{
    FormSubJobList_offline panel;
    panel.slotRecvUpdateSubJobListRequest(QStringLiteral("XM1"), QStringLiteral("XD1"), true);
    panel.slotRecvData({subJob(1, 0), subJob(2, 0)}, 42, 1, -1, false, QStringLiteral("XD1"), QStringLiteral("XM1"), true);
    // The counts arrive apart from the rows, in a call that names no job, so they have to be
    // cleared when the job changes.
    panel.slotRecvData_SubJobListInfo(QStringLiteral("队列中：2  渲染中：0  渲染暂停：0  已完成：40  渲染失败：0  已取消：0  总帧数：42"));
    QVERIFY(!panel.infoText().isEmpty());
    panel.slotRecvUpdateSubJobListRequest(QStringLiteral("XM1"), QStringLiteral("XD2"), true);
    QCOMPARE(panel.orderNum(), QStringLiteral("XD2"));
    QVERIFY(panel.infoText().isEmpty());
    QCOMPARE(panel.model()->subJobCount(), 0);
    // Compared with the summary of an empty list on page 1, so the 42 rows of the job before are
    // gone from the page line too.
    QCOMPARE(panel.pageSummary(), Paging_c(0, FormSubJobList_offline::kPageSize, 1).summary());
    QVERIFY(panel.isRefreshing());
}

// A refused page request shows the error row with its retry at once, not after the time-out;
// the rows behind it keep their check marks for the page that follows.
void TestJobListOffline::refusedSubJobPageShowsTheErrorAtOnce()
{
    FormSubJobList_offline panel;
    panel.resize(700, 500);
    // The panel has to be on screen, as the tip and the retry button are checked with isVisible()
    // below.
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    qint64 now = 0;
    panel.statusRow()->setClock([&now] { return now; });
    panel.slotRecvUpdateSubJobListRequest(QStringLiteral("XM1"), QStringLiteral("XD1"), true);
    panel.slotRecvData({subJob(1, 0), subJob(2, 0)}, 2, 1, -1, false, QStringLiteral("XD1"), QStringLiteral("XM1"), true);
    panel.slotCellClicked(1, 0);
    QSignalSpy asked(&panel, &FormSubJobList_offline::signalGetSubJobList);
    panel.slotUpdatePage();
    QVERIFY(panel.statusRow()->state() == ListStatusRow::Refreshing);
    // The refusal comes without a reason, and the general text 刷新失败，请稍后重试 stands in for it.
    panel.slotSubJobListRefused(QString());
    QVERIFY(panel.statusRow()->state() == ListStatusRow::Refused);
    // The error is shown in the tip widget and not as a spanning row of the table.
    QVERIFY(!panel.model()->showsSpan());
    QVERIFY(panel.findChild<QWidget *>(QStringLiteral("m_widgetSubjobSpaceTip"))->isVisible());
    QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("m_labelTip"))->text(), QStringLiteral("刷新失败，请稍后重试"));
    auto *retry = panel.findChild<QPushButton *>(QStringLiteral("m_pushButtonRetry"));
    QVERIFY(retry->isVisible());
    // The clock running on changes nothing: the time-out has nothing left to do.
    now = ListStatusRow::kTimeoutMs;
    panel.statusRow()->checkTimeout();
    QVERIFY(panel.statusRow()->state() == ListStatusRow::Refused);
    QTest::mouseClick(retry, Qt::LeftButton);
    // One request came from slotUpdatePage() and one from the retry button.
    QCOMPARE(asked.count(), 2);
    QCOMPARE(asked.last(), (QList<QVariant>{QStringLiteral("XD1"), 1, 30, QString(), QString()}));
    QVERIFY(panel.isRefreshing());
    panel.slotRecvData({subJob(1, 0), subJob(2, 0)}, 2, 1, -1, false, QStringLiteral("XD1"), QStringLiteral("XM1"), true);
    QVERIFY(panel.statusRow()->state() == ListStatusRow::Rows);
    QVERIFY(!retry->isVisible());
    // Row 1 was checked before the refusal and never clicked again; its check outlived the error
    // and the new reply.
    QCOMPARE(panel.rows().at(1).checked, true);
    QCOMPARE(panel.rows().at(0).checked, false);
}

// Every state of the page runs under the model tester: refreshing, rows, checks, hover, empty.
void TestJobListOffline::modelPassesTester()
{
    FormJobList_offline page;
    // Attached before the first reply, so that it watches every later change. In this mode a
    // broken model rule fails the test instead of just being logged.
    QAbstractItemModelTester tester(page.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    openPage(page, jobs(1, 5));
    QCOMPARE(page.model()->rowCount(), 5);
    QCOMPARE(cell(page, 2, FormJobList_offline::ColTransId), QStringLiteral("XD3"));
    page.slotCellClicked(1, 0);
    page.slotCellEnter(3, 2);
    QCOMPARE(page.model()->hoverRow(), 3);
    page.slotRefreshOrderList();
    // The five jobs give way to the one notice row while the page waits.
    QCOMPARE(page.model()->rowCount(), 1);
    openPage(page, jobs(1, 2));
    // Row 3 no longer exists in a page of two. A hover row kept from before would point past the
    // end.
    QCOMPARE(page.model()->hoverRow(), -1);
    // XD2 keeps its check through the refresh, although its row was gone from the model meanwhile.
    QCOMPARE(page.rows().at(1).isChecked, true);
    openPage(page, {});
    QCOMPARE(cell(page, 0, 0), QStringLiteral("空"));
}

// The project pages' ticker and transfer button sit in the bottom row with the paging controls,
// the ticker at its whole height, and no bar above the tool row.
void TestJobListOffline::bottomRowHoldsTickerAndPaging()
{
    FormJobList_offline page;
    page.resize(900, 630);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Makes the transfer button visible; its place in the row is checked below.
    page.slotShowTransBtn(1);
    auto *row = page.findChild<QWidget *>(QStringLiteral("m_widget_joblist_PageInfo"));
    QVERIFY(row);
    WidgetAnnouncement *ticker = page.announcementStrip();
    QCOMPARE(ticker->objectName(), QStringLiteral("widget_Annoncement"));
    QCOMPARE(ticker->parentWidget(), row);
    QCOMPARE(page.transListButton()->parentWidget()->objectName(), QStringLiteral("widgetTransBtn"));
    QCOMPARE(page.transListButton()->parentWidget()->parentWidget(), row);
    QCOMPARE(page.pagingBar()->parentWidget(), row);
    QVERIFY(page.findChild<QWidget *>(QStringLiteral("m_widgetAnnouncementBar"))->isHidden());
    QVERIFY(page.transListButton()->isVisible());
    // Uses the visible region and not the widget's height, because a strip clipped by its parent
    // would still report its full height.
    QCOMPARE(ticker->visibleRegion().boundingRect().height(), 44);
    // Left to right: the transfer button, the ticker, then the paging at the right.
    const QPoint button = page.transListButton()->mapTo(&page, QPoint());
    const QPoint strip = ticker->mapTo(&page, QPoint());
    const QPoint paging = page.pagingBar()->mapTo(&page, QPoint());
    QVERIFY(button.x() < strip.x());
    // The ticker must end before the paging begins. Comparing the left edges alone would let the
    // two overlap.
    QVERIFY(strip.x() + ticker->width() <= paging.x());
    // Maps the right edge of the paging bar, so a bar pushed out of the window at this width is
    // noticed.
    QVERIFY(page.pagingBar()->mapTo(&page, QPoint(page.pagingBar()->width(), 0)).x() <= page.width());
}

// The project panel shows an empty job as the table's spanning row "空" and no page-count line;
// the online panel keeps its tip and its page line.
void TestJobListOffline::emptySubJobPanelShowsItsRow()
{
    FormSubJobList_offline panel;
    panel.resize(645, 376);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.slotRecvUpdateSubJobListRequest(QStringLiteral("XM1"), QStringLiteral("XD1"), true);
    panel.slotRecvData({}, 0, 1, -1, false, QStringLiteral("XD1"), QStringLiteral("XM1"), true);
    // hasNoRows() speaks of sub-jobs, while the model counts the notice as a row, hence true here
    // and 1 on the next line.
    QVERIFY(panel.hasNoRows());
    QCOMPARE(panel.model()->rowCount(), 1);
    QCOMPARE(panel.model()->index(0, 0).data().toString(), QStringLiteral("空"));
    QCOMPARE(panel.table()->columnSpan(0, 0), int(SubJobListModel::ColumnCount));
    QVERIFY(!panel.findChild<QWidget *>(QStringLiteral("m_widgetSubjobSpaceTip"))->isVisible());
    QVERIFY(!panel.findChild<QLabel *>(QStringLiteral("m_labelPageCount"))->isVisible());
    panel.slotRecvData({subJob(1, 0)}, 1, 1, -1, false, QStringLiteral("XD1"), QStringLiteral("XM1"), true);
    QCOMPARE(panel.model()->index(0, SubJobListModel::ColCamera).data().toString(), QStringLiteral("Camera001"));
    // The span of the notice has to be undone when rows arrive, or the first cell would cover the
    // rest of its row.
    QCOMPARE(panel.table()->columnSpan(0, 0), 1);

    FormSubJobList_online online;
    online.resize(510, 381);
    online.show();
    QVERIFY(QTest::qWaitForWindowExposed(&online));
    online.slotRecvData({}, 0, 1, -1, false, QStringLiteral("XD1"));
    QVERIFY(online.findChild<QWidget *>(QStringLiteral("m_widgetSubjobSpaceTip"))->isVisible());
    QCOMPARE(online.findChild<QLabel *>(QStringLiteral("m_labelTip"))->text(), QStringLiteral("暂无子任务"));
    QVERIFY(online.findChild<QLabel *>(QStringLiteral("m_labelPageCount"))->isVisible());
}

// The sub-job panel's menu acts on the table's current row (the row last pressed), as the job
// list's does, not on the point the menu was asked at.
void TestJobListOffline::subJobMenuActsOnTheCurrentRow()
{
    FormSubJobList_offline panel;
    panel.slotRecvUpdateSubJobListRequest(QStringLiteral("XM1"), QStringLiteral("XD9"), true);
    panel.slotRecvData({subJob(1, 0), subJob(2, 3), subJob(3, 1)}, 3, 1, -1, false, QStringLiteral("XD9"),
                       QStringLiteral("XM1"), true);
    // Without a current row there is nothing to act on, and the result is null.
    QVERIFY(!panel.createRowMenu());
    // Checks row 0, so that the test can show the check moving to the row the menu is made for.
    panel.slotCellClicked(0, 0);
    panel.table()->setCurrentIndex(panel.model()->index(1, 2));
    std::unique_ptr<QMenu> menu(panel.createRowMenu());
    QVERIFY(menu);
    QCOMPARE(panel.rows().at(0).checked, false);
    QCOMPARE(panel.rows().at(1).checked, true);
    QCOMPARE(panel.rows().at(2).checked, false);
    // Row 1 is finished: neither its preview nor its cancellation is offered.
    QCOMPARE(menu->actions().at(0)->isEnabled(), false);
    QCOMPARE(menu->actions().at(1)->isEnabled(), false);
}

void TestJobListOffline::screens_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh-cn") << QStringLiteral("zh-cn");
    QTest::newRow("en-us") << QStringLiteral("en-us");
}

// The job list at the default size and maximised, and with its sub-job panel open on an empty
// job, for a person to look at (kept under KORVANE_SCREENSHOT_DIR).
void TestJobListOffline::screens()
{
    QFETCH(QString, language);
    QTranslator translator;
    if (language == QLatin1String("en-us")) {
        // The texts in the code are Chinese, so a translation is loaded only for English.
        // KORVANE_QM has to come from the build as a string literal with the path of the file.
        QVERIFY(translator.load(QStringLiteral(KORVANE_QM)));
        // Installed before the page is built, so that texts set during construction are translated
        // too.
        QCoreApplication::installTranslator(&translator);
    }
    QVERIFY(ClientSettings::write(QStringLiteral("Language"), language));
    // A failing QVERIFY returns from the function at once. The guard still runs then, so later
    // code does not find the English language left over.
    const auto restore = qScopeGuard([&translator] {
        QCoreApplication::removeTranslator(&translator);
        ClientSettings::write(QStringLiteral("Language"), QStringLiteral("zh-cn"));
    });
    FormJobList_offline page;
    QList<OrderMsg_c> list;
    for (int i = 0; i < 12; ++i) {
        // Mixes the states so the picture shows several of them: i = 1 gives 4/2/2, a failed
        // preparation, and i = 2 gives 4/2/1, a queued job. Every third job is at stage 5. The
        // numbers run from XD202403100 to XD202403111.
        OrderMsg_c o = job(QStringLiteral("XD2024031%1").arg(i, 2, 10, QLatin1Char('0')), i % 3 == 0 ? 5 : 4, 2, i % 4 == 1 ? 2 : 1);
        o.BATCH = QStringLiteral("B%1").arg(i % 3 + 1);
        o.NICKNAME = QStringLiteral("demo");
        o.CREATE_TIME = QStringLiteral("2026-12-16 09:%1").arg(i, 2, 10, QLatin1Char('0'));
        o.TOTAL_FRAME = 100;
        o.SUCCESS_FRAME = i % 3 == 0 ? 100 : 0;
        list << o;
    }
    // The total of 45 gives the paging bar two pages to show, though the list holds 12 jobs.
    openPage(page, list, 45);
    page.slotShowTransBtn(1);
    page.slotRecvAnnounceData({QStringLiteral("项目渲染农场今晚维护")}, {QString()}, 1);
    page.slotShowAnnouncement(0);
    page.slotCellClicked(1, 0);
    page.resize(900, 630);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(keepScreenshot(&page, QStringLiteral("joblist-offline-%1-900x630.png").arg(language)));
    page.showMaximized();
    // KORVANE_SCREEN_PAUSE_MS holds the maximised window for a picture of the whole screen.
    QTest::qWait(qMax(200, qEnvironmentVariableIntValue("KORVANE_SCREEN_PAUSE_MS")));
    QVERIFY(keepScreenshot(&page, QStringLiteral("joblist-offline-%1-maximised.png").arg(language)));
    page.showNormal();
    page.resize(900, 630);
    // A click on a data cell leaves row 1 alone checked, as the sub-job panel needs exactly one
    // job.
    page.slotCellClicked(1, 2);
    page.on_m_pushButtonSubList_clicked();
    // Nothing is connected to the page's request here, so the test names the job to the panel
    // itself before handing it the empty reply.
    page.getSubJobListForm()->slotRecvUpdateSubJobListRequest(QStringLiteral("XM1"), list.at(1).TRANS_ID, true);
    page.getSubJobListForm()->slotRecvData({}, 0, 1, -1, false, list.at(1).TRANS_ID, QStringLiteral("XM1"), false);
    page.setSubJobListInfo(QStringLiteral("总帧数:0"));
    QTest::qWait(200);
    QVERIFY(page.getSubJobListForm()->isVisible());
    QVERIFY(keepScreenshot(&page, QStringLiteral("joblist-offline-%1-subjobs-empty.png").arg(language)));
}

// Creates the application object before the test object, which the widgets need. The moc file is
// included after it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestJobListOffline)
#include "tst_JobListOffline.moc"
