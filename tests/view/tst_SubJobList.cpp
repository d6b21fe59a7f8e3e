// The online sub-job panel on the shared sub-job list body: paging and its summary, render-time
// and state texts, check marks kept by sub-job id, the header's sort toggle, the buttons a
// selection enables, the row menu, the refreshing row and its time-out with a retry, the preview
// and cancel requests with full 64-bit ids, and the cancellation outcome.

#include "CachedTextDelegate.h"
#include "Dialog.h"
#include "FormSubJobList_online.h"
#include "FormSubJobPreview.h"
#include "HeaderViewSubJobList.h"
#include "LineEditPageNum.h"
#include "ModalAnswer.h"
#include "SubJobListModel.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QtTest>

namespace {

// The order number that subJob() writes into its rows and fill() passes with its pages. Request
// checks compare against it, so a panel that lost or mixed up its order fails them.
const QString kOrder = QStringLiteral("2016040100001");

// Both frame ends come from the id, so a row can be recognised by its frames text: id 31 gives
// frames 31 to 31, shown as "31", while id 103 gives "3". Ids that differ by 100 share a frame, so
// tests that read frames keep their ids below 100.
RecvOrderSubJob_c subJob(qint64 id, int status = 0)
{
    RecvOrderSubJob_c s;
    s.id = id;
    s.job_id = 9007199254740993LL;  // above 2^53: a double would name another job
    s.status = status;
    s.frame_from = id % 100;
    s.frame_to = id % 100;
    s.camera = QStringLiteral("Camera001");
    s.orderNum = kOrder;
    // Shown as "1分1秒", one minute and one second.
    s.seconds = 61;
    return s;
}

// Ids run without gaps from first, so subJobs(31, 30) is 31 to 60, the content of a second page. A
// count of 0 gives an empty list.
QList<RecvOrderSubJob_c> subJobs(qint64 first, int count, int status = 0)
{
    QList<RecvOrderSubJob_c> list;
    for (int i = 0; i < count; ++i)
        list << subJob(first + i, status);
    return list;
}

// The page as the controller fills it, with a total of its own.
void fill(FormSubJobList_online &page, const QList<RecvOrderSubJob_c> &list, qint64 total, int page_ = 1, bool maya = false)
{
    // The total is passed apart from the list, so 30 rows can stand for page 1 of 31 records. The
    // order number goes along each time: a panel that was never switched to an order takes kOrder
    // from this call, and its later requests name it.
    page.slotRecvData(list, total, page_, -1, maya, kOrder);
}

// Collects ids in row order, not in the order of the clicks. Expected lists have to follow the
// places of the rows on the page.
QList<qint64> checkedIds(const FormSubJobList_online &page)
{
    QList<qint64> ids;
    for (const SubJobListRow_c &row : page.rows()) {
        if (row.checked)
            ids << row.subJob.id;
    }
    return ids;
}

} // namespace

// Qt Test runs the private slots in the order declared here and calls X once per row that X_data
// adds. Each test builds its own panel, so no check mark, sort or page number carries over from
// one test or data row to the next.
class TestSubJobList : public QObject
{
    Q_OBJECT

private slots:
    void renderTime_data();
    void renderTime();
    void stateTexts_data();
    void stateTexts();
    void framesText();
    void paging_data();
    void paging();
    void pageRequests_data();
    void pageRequests();
    void checksKeptById();
    void headerToggle_data();
    void headerToggle();
    void sortClickAsksSamePage();
    void selectionEnablesButtons_data();
    void selectionEnablesButtons();
    void rowMenu_data();
    void rowMenu();
    void emptyOrder();
    void refreshingTimesOutWithRetry();
    void switchedOrderWaitsForItsPage();
    void refusedPageSaysSo();
    void farmNumbersAreShownClamped_data();
    void farmNumbersAreShownClamped();
    void previewAndCancelCarryFullIds();
    void stepping();
    void cancelOutcome_data();
    void cancelOutcome();
    void backCarriesSort();
    void modelPassesTester();
    void pageChangeKeepsTheView();
    void textsPaintAsTheStyle_data();
    void textsPaintAsTheStyle();
    void previewPage();
};

// The text starts at the largest unit reached and then names each smaller one, also when it is
// zero: 3600 is "1小时0分0秒", not "1小时". The rows sit on both sides of each change of unit, 59/60,
// 3599/3600 and 86399/86400. A negative value is not split into units.
void TestSubJobList::renderTime_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("negative") << qint64(-5) << QStringLiteral("-5秒");
    QTest::newRow("0") << qint64(0) << QStringLiteral("0秒");
    QTest::newRow("59") << qint64(59) << QStringLiteral("59秒");
    QTest::newRow("60") << qint64(60) << QStringLiteral("1分0秒");
    QTest::newRow("61") << qint64(61) << QStringLiteral("1分1秒");
    QTest::newRow("3599") << qint64(3599) << QStringLiteral("59分59秒");
    QTest::newRow("3600") << qint64(3600) << QStringLiteral("1小时0分0秒");
    QTest::newRow("86399") << qint64(86399) << QStringLiteral("23小时59分59秒");
    QTest::newRow("86400") << qint64(86400) << QStringLiteral("1天0小时0分0秒");
    // 86400 + 3600 + 60 + 1, so each unit is exactly 1 and a swapped or dropped unit would show.
    QTest::newRow("90061") << qint64(90061) << QStringLiteral("1天1小时1分1秒");
    // 100000000 days of 86400 seconds plus 61 seconds. The number does not fit 32 bits, so a
    // narrowing anywhere in the calculation changes the text.
    QTest::newRow("64-bit") << qint64(8640000000061LL) << QStringLiteral("100000000天0小时1分1秒");
}

void TestSubJobList::renderTime()
{
    QFETCH(qint64, seconds);
    // QTEST compares with the "text" column of the current data row. The call is static and needs
    // no panel.
    QTEST(SubJobListBase::renderTimeText(seconds), "text");
}

// The known states run from 0 to 5. The rows 6 and -1 lie just outside and expect an empty text,
// so an unknown number from the server shows nothing rather than a wrong state.
void TestSubJobList::stateTexts_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << QStringLiteral("渲染中");
    QTest::newRow("1") << 1 << QStringLiteral("队列中");
    QTest::newRow("2") << 2 << QStringLiteral("已暂停");
    QTest::newRow("3") << 3 << QStringLiteral("已完成");
    QTest::newRow("4") << 4 << QStringLiteral("渲染失败");
    QTest::newRow("5") << 5 << QStringLiteral("已取消");
    QTest::newRow("6") << 6 << QString();
    QTest::newRow("-1") << -1 << QString();
}

void TestSubJobList::stateTexts()
{
    QFETCH(int, status);
    FormSubJobList_online page;
    // The status travels through the panel into its model and is read back as the cell's display
    // text, so the check covers the column as well as the wording.
    fill(page, {subJob(1, status)}, 1);
    QTEST(page.model()->index(0, SubJobListModel::ColState).data().toString(), "text");
}

// Equal ends collapse to one number, different ends are joined by a hyphen.
void TestSubJobList::framesText()
{
    RecvOrderSubJob_c s = subJob(1);
    s.frame_from = 5;
    s.frame_to = 5;
    QCOMPARE(SubJobListModel::framesText(s), QStringLiteral("5"));
    s.frame_from = 1;
    s.frame_to = 10;
    QCOMPARE(SubJobListModel::framesText(s), QStringLiteral("1-10"));
}

// The page count is the total divided by 30, rounded up, and at least 1: 31 records need 2 pages
// and 0 records still count as 1. Previous is enabled above page 1, next below the last page, so a
// single page disables both.
void TestSubJobList::paging_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");
    QTest::addColumn<QString>("summary");
    QTest::newRow("30 rows") << 30 << qint64(30) << 1 << 1 << false << false << QStringLiteral("共30条记录，每页30条，共1页");
    QTest::newRow("31, first page") << 30 << qint64(31) << 1 << 2 << false << true << QStringLiteral("共31条记录，每页30条，共2页");
    QTest::newRow("31, second page") << 1 << qint64(31) << 2 << 2 << true << false << QStringLiteral("共31条记录，每页30条，共2页");
    QTest::newRow("none") << 0 << qint64(0) << 1 << 1 << false << false << QStringLiteral("共0条记录，每页30条，共1页");
    // 333 full pages hold 9990 records and the remaining 10 make page 334. Page 7 has neighbours
    // on both sides, so both buttons are enabled.
    QTest::newRow("middle of 10000") << 30 << qint64(10000) << 7 << 334 << true << true
                                     << QStringLiteral("共10000条记录，每页30条，共334页");
}

void TestSubJobList::paging()
{
    QFETCH(int, rows);
    QFETCH(qint64, total);
    QFETCH(int, page);
    FormSubJobList_online form;
    fill(form, subJobs(1, rows), total, page);
    QCOMPARE(form.currentPage(), page);
    QTEST(form.pageCount(), "pageCount");
    QTEST(form.findChild<QPushButton *>(QStringLiteral("m_pushButtonPrePage"))->isEnabled(), "previous");
    QTEST(form.findChild<QPushButton *>(QStringLiteral("m_pushButtonNextPage"))->isEnabled(), "next");
    QTEST(form.pageSummary(), "summary");
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("m_labelPageCount"))->text(), form.pageSummary());
    QCOMPARE(form.findChild<LineEditPageNum *>(QStringLiteral("m_lineEditPageIndex"))->text(), QString::number(page));
    // isHidden() asks whether the button itself was hidden. This form is never shown, so
    // isVisible() would be false for its other children too and prove nothing.
    QVERIFY(form.findChild<QPushButton *>(QStringLiteral("m_pushButtonFirstPage"))->isHidden());
    QVERIFY(form.findChild<QPushButton *>(QStringLiteral("m_pushButtonLastPage"))->isHidden());
}

// Requests outside the range are clamped rather than dropped: previous on page 1 asks for page 1
// again, next on page 2 of 2 asks for 2, a typed 9 becomes 2 and a typed 0 becomes 1.
void TestSubJobList::pageRequests_data()
{
    QTest::addColumn<int>("shown");   // page shown of 2 pages
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("asked");
    QTest::newRow("previous on 1") << 1 << "previous" << 1;
    QTest::newRow("previous on 2") << 2 << "previous" << 1;
    QTest::newRow("next on 1") << 1 << "next" << 2;
    QTest::newRow("next on the last") << 2 << "next" << 2;
    QTest::newRow("first") << 2 << "first" << 1;
    QTest::newRow("last") << 1 << "last" << 2;
    QTest::newRow("update") << 2 << "update" << 2;
    QTest::newRow("typed above the last") << 1 << "goto 9" << 2;
    QTest::newRow("typed 0") << 2 << "goto 0" << 1;
}

void TestSubJobList::pageRequests()
{
    QFETCH(int, shown);
    QFETCH(QString, how);
    FormSubJobList_online page;
    // 31 records make a full first page of 30 rows and a second page with one.
    fill(page, subJobs(1, shown == 1 ? 30 : 1), 31, shown);
    QSignalSpy requests(&page, &SubJobListBase::signalGetSubJobList);
    // The names map to the panel's slots. The rest are "goto N": mid(5) drops "goto " and leaves
    // the number, which is sent as the line edit's own signal so that its connection to the panel
    // is tested too.
    if (how == QLatin1String("previous"))
        page.slotPrePage();
    else if (how == QLatin1String("next"))
        page.slotNextPage();
    else if (how == QLatin1String("first"))
        page.slotFirstPage();
    else if (how == QLatin1String("last"))
        page.slotLastPage();
    else if (how == QLatin1String("update"))
        page.slotUpdatePage();
    else
        emit page.findChild<LineEditPageNum *>()->signalEnterPressed(how.mid(5).toInt());
    QCOMPARE(requests.count(), 1);
    QFETCH(int, asked);
    // Order, page, page size, sort field and direction. No header section was clicked, so the last
    // two are empty.
    QCOMPARE(requests.at(0), (QList<QVariant>{kOrder, asked, 30, QString(), QString()}));
    QVERIFY(page.isRefreshing());
    // Nothing answers the request here, so the panel stays in its refreshing state: the 30 rows or
    // single row give way to one row whose text spans the columns.
    QCOMPARE(page.model()->rowCount(), 1);
    QCOMPARE(page.model()->spanText(), QStringLiteral("正在刷新……"));
    QCOMPARE(page.table()->columnSpan(0, 0), SubJobListModel::ColumnCount);
}

// A click in column 0 toggles that row's mark and leaves the others alone, while a click in
// another column makes its row the only checked one. The marks belong to sub-job ids, so they have
// to survive a reordered page but not an absence from it.
void TestSubJobList::checksKeptById()
{
    FormSubJobList_online page;
    fill(page, subJobs(100, 5), 5);
    page.slotCellClicked(1, 0);
    page.slotCellClicked(3, 0);
    QCOMPARE(checkedIds(page), (QList<qint64>{101, 103}));
    // A refresh puts the same sub-jobs in other places: the marks follow the ids.
    page.slotUpdatePage();
    page.slotCellClicked(0, 0);  // the refreshing row takes no clicks
    // Row 0 now holds 103. Had the click on the refreshing row counted, the mark of the sub-job in
    // that place would have changed.
    fill(page, {subJob(103), subJob(104), subJob(101), subJob(105)}, 4);
    QCOMPARE(checkedIds(page), (QList<qint64>{103, 101}));
    // A sub-job that left the page is forgotten.
    fill(page, {subJob(104)}, 1);
    // 101 was checked before it left with the previous page. Its return does not bring the mark
    // back, so a cancel cannot hit a row ticked on an earlier page.
    fill(page, {subJob(101), subJob(104)}, 2);
    QVERIFY(checkedIds(page).isEmpty());
    // A data cell leaves only its row checked, also a row that was checked.
    page.slotCellClicked(0, 0);
    // Both rows are now checked. The following click in column 4 hits row 1, which is already
    // marked: a plain toggle would clear it, but it has to stay as the single marked row.
    page.slotCellClicked(1, 0);
    page.slotCellClicked(1, 4);
    QCOMPARE(checkedIds(page), (QList<qint64>{104}));
    // Colours: checked and hover rows are blue, others alternate.
    QCOMPARE(page.model()->index(1, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(QStringLiteral("#d3e2f4")));
    QCOMPARE(page.model()->index(0, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(QStringLiteral("#ffffff")));
    // Entering any column of a row colours the whole row, so column 2 turns blue after an enter at
    // column 3.
    page.slotCellEnter(0, 3);
    QCOMPARE(page.model()->index(0, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(QStringLiteral("#d3e2f4")));
    // The page has two rows, so row 5 does not exist. Entering it takes the hover off row 0
    // without marking another row.
    page.slotCellEnter(5, 3);
    QCOMPARE(page.model()->index(0, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(QStringLiteral("#ffffff")));
    // A fresh page with new ids has neither marks nor hover, so row 1 shows the alternate stripe
    // colour.
    fill(page, subJobs(1, 2), 2);
    QCOMPARE(page.model()->index(1, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(QStringLiteral("#f2f7fd")));
}

// Each field is the name sent in a page request when that section is sorted. Changing a section's
// place means changing its field here and in the model together.
void TestSubJobList::headerToggle_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("sorts");
    QTest::newRow("0 check box") << 0 << QString() << false;
    QTest::newRow("1 layer") << 1 << "maya_layer" << true;
    QTest::newRow("2 camera") << 2 << "camera" << true;
    QTest::newRow("3 frames") << 3 << "frame_from" << true;
    QTest::newRow("4 state") << 4 << "status" << true;
    QTest::newRow("5 start") << 5 << "start_time" << true;
    QTest::newRow("6 end") << 6 << "end_time" << true;
    QTest::newRow("7 render time") << 7 << "seconds" << true;
    // This section has a field name but takes no sort click, which is why "sorts" is a column of
    // its own and is not derived from an empty field.
    QTest::newRow("8 download") << 8 << "download_status" << false;
}

void TestSubJobList::headerToggle()
{
    QFETCH(int, section);
    QFETCH(bool, sorts);
    QFETCH(QString, field);
    QCOMPARE(SubJobListModel::sortField(section), field);
    FormSubJobList_online page;
    fill(page, subJobs(1, 3), 3);
    HeaderViewSubJobList *header = page.headerView();
    // -1 stands for no sorted section and no direction; 0 is ascending and 1 descending.
    QCOMPARE(header->getSortIndex(), -1);
    QCOMPARE(header->getSortOrder(), -1);
    // Another section sorted descending first: a click on a sortable section clears it.
    emit header->sectionClicked(section == 5 ? 2 : 5);
    // The second click on the same section turns ascending into descending. Section 5 is used, or
    // 2 when 5 is the one under test, so the earlier sort is never on the tested section.
    emit header->sectionClicked(section == 5 ? 2 : 5);
    const int before = header->getSortIndex();
    // Both spies start after the two preparing clicks, so they count just the three clicks below.
    QSignalSpy clicked(header, &SortableHeaderView::signalHeaderClicked);
    QSignalSpy asked(&page, &SubJobListBase::signalGetSubJobList);
    for (int i = 0; i < 3; ++i)
        emit header->sectionClicked(section);
    // Clicks on a section that does not sort send nothing and leave the earlier sort as it was,
    // still descending on the other section.
    if (!sorts) {
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(header->getSortIndex(), before);
        QCOMPARE(header->getSortOrder(), 1);
        return;
    }
    QCOMPARE(clicked.count(), 3);
    // The tested section starts at ascending although the other one was descending: the directions
    // run 0, 1, 0 and end ascending.
    QCOMPARE(clicked.at(0), (QList<QVariant>{section, 0}));
    QCOMPARE(clicked.at(1), (QList<QVariant>{section, 1}));
    QCOMPARE(clicked.at(2), (QList<QVariant>{section, 0}));
    // One section sorts at a time, so the earlier one falls back to -1.
    QCOMPARE(header->sortState(before), -1);
    QCOMPARE(header->getSortIndex(), section);
    QCOMPARE(header->getSortOrder(), 0);
    QCOMPARE(asked.last(), (QList<QVariant>{kOrder, 1, 30, field, QStringLiteral("asc")}));
    // Later page requests carry the header's sort.
    page.slotUpdatePage();
    QCOMPARE(asked.last(), (QList<QVariant>{kOrder, 1, 30, field, QStringLiteral("asc")}));
}

void TestSubJobList::sortClickAsksSamePage()
{
    FormSubJobList_online page;
    fill(page, subJobs(31, 30), 90, 2);
    QSignalSpy asked(&page, &SubJobListBase::signalGetSubJobList);
    // Section 3 is the frames column and direction 1 becomes "desc". With 90 records on 3 pages
    // the request stays on page 2; sorting does not jump back to page 1.
    page.slotHeaderClicked(3, 1);
    QCOMPARE(asked.at(0), (QList<QVariant>{kOrder, 2, 30, QStringLiteral("frame_from"), QStringLiteral("desc")}));
    QCOMPARE(page.sortColumn(), QStringLiteral("frame_from"));
    QCOMPARE(page.sortDesc(), QStringLiteral("desc"));
}

// Preview needs exactly one checked row that is rendering, status 0, in an order that is not Maya.
// Cancel needs exactly one checked row with status 0, 1 or 2. Two rendering rows disable both,
// since either action works on a single sub-job.
void TestSubJobList::selectionEnablesButtons_data()
{
    QTest::addColumn<QList<int>>("statuses");  // one row each
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<bool>("maya");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("none") << QList<int>{0, 0} << QList<int>{} << false << false << false;
    QTest::newRow("one rendering") << QList<int>{0, 1} << QList<int>{0} << false << true << true;
    QTest::newRow("one queued") << QList<int>{0, 1} << QList<int>{1} << false << false << true;
    QTest::newRow("one paused") << QList<int>{2} << QList<int>{0} << false << false << true;
    QTest::newRow("one finished") << QList<int>{3} << QList<int>{0} << false << false << false;
    QTest::newRow("one failed") << QList<int>{4} << QList<int>{0} << false << false << false;
    QTest::newRow("one cancelled") << QList<int>{5} << QList<int>{0} << false << false << false;
    QTest::newRow("two rendering") << QList<int>{0, 0} << QList<int>{0, 1} << false << false << false;
    QTest::newRow("Maya rendering") << QList<int>{0} << QList<int>{0} << true << false << true;
}

void TestSubJobList::selectionEnablesButtons()
{
    QFETCH(QList<int>, statuses);
    QFETCH(QList<int>, ticked);
    QFETCH(bool, maya);
    FormSubJobList_online page;
    QList<RecvOrderSubJob_c> list;
    for (int i = 0; i < statuses.size(); ++i)
        list << subJob(i + 1, statuses.at(i));
    fill(page, list, list.size(), 1, maya);
    for (int row : ticked)
        page.slotCellClicked(row, 0);
    QTEST(page.previewButton()->isEnabled(), "preview");
    QTEST(page.cancelButton()->isEnabled(), "cancel");
    // A Maya order hides the preview button altogether and shows the layer column, which stays
    // hidden for other orders.
    QCOMPARE(page.previewButton()->isHidden(), maya);
    QCOMPARE(page.table()->isColumnHidden(SubJobListModel::ColLayer), !maya);
    // The header's check box follows the rows: it is checked when each row of the page is ticked,
    // so one ticked row on a one-row page is enough, while one of two is not.
    QCOMPARE(page.headerView()->isChecked(), !ticked.isEmpty() && ticked.size() == statuses.size());
}

// The menu follows the same status rules as the buttons, but for the row it is opened on; no row
// is clicked first. For a Maya order the preview entry stays in the menu disabled, where the
// button is hidden.
void TestSubJobList::rowMenu_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("maya");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("rendering") << 0 << false << true << true;
    QTest::newRow("rendering, Maya") << 0 << true << false << true;
    QTest::newRow("queued") << 1 << false << false << true;
    QTest::newRow("paused") << 2 << false << false << true;
    QTest::newRow("finished") << 3 << false << false << false;
    QTest::newRow("failed") << 4 << false << false << false;
    QTest::newRow("cancelled") << 5 << false << false << false;
}

void TestSubJobList::rowMenu()
{
    QFETCH(int, status);
    QFETCH(bool, maya);
    FormSubJobList_online page;
    fill(page, {subJob(1, status)}, 1, 1, maya);
    // The test owns the returned menu and deletes it at the end of its scope. The menu is
    // inspected without being opened, so nothing waits for a click.
    QScopedPointer<QMenu> menu(page.contextMenuFor(0));
    const QList<QAction *> actions = menu->actions();
    QCOMPARE(actions.size(), 2);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("实时预览"));
    QCOMPARE(actions.at(1)->text(), QStringLiteral("取消渲染"));
    QTEST(actions.at(0)->isEnabled(), "preview");
    QTEST(actions.at(1)->isEnabled(), "cancel");
}

void TestSubJobList::emptyOrder()
{
    FormSubJobList_online page;
    page.resize(510, 381);
    // isVisible() is true only inside a window that is shown, so the tip can be checked properly
    // only after the panel is on screen.
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QSignalSpy noRows(&page, &SubJobListBase::signalNoRows);
    fill(page, {}, 0);
    QCOMPARE(noRows.last().at(0).toBool(), true);
    QVERIFY(page.hasNoRows());
    QVERIFY(page.headerView()->hasNoRows());
    QCOMPARE(page.pageCount(), 1);
    auto *tip = page.findChild<QWidget *>(QStringLiteral("m_widgetSubjobSpaceTip"));
    QVERIFY(tip->isVisible());
    QCOMPARE(page.findChild<QLabel *>(QStringLiteral("m_labelTip"))->text(), QStringLiteral("暂无子任务"));
    QVERIFY(page.findChild<QPushButton *>(QStringLiteral("m_pushButtonRetry"))->isHidden());
    // Select-all on an empty list has no row to mark, and the header's check box must not stay
    // checked over nothing.
    page.slotSelectAll(true);
    QVERIFY(!page.headerView()->isChecked());
    // The first rows to arrive take the tip away and send the signal again with false, so a
    // listener can undo what it did for the empty list.
    fill(page, subJobs(1, 2), 2);
    QCOMPARE(noRows.last().at(0).toBool(), false);
    QVERIFY(!tip->isVisible());
}

void TestSubJobList::refreshingTimesOutWithRetry()
{
    FormSubJobList_online page;
    page.resize(510, 381);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    qint64 now = 0;
    // The status row reads its time from "now", so the test moves the clock by assignment and
    // calls checkTimeout() itself instead of waiting out the real limit.
    page.statusRow()->setClock([&now] { return now; });
    fill(page, subJobs(1, 3), 3);
    page.slotCellClicked(1, 0);
    QSignalSpy asked(&page, &SubJobListBase::signalGetSubJobList);
    page.slotUpdatePage();
    // One millisecond below the limit is still refreshing; reaching the limit exactly is already a
    // time-out.
    now = ListStatusRow::kTimeoutMs - 1;
    page.statusRow()->checkTimeout();
    QVERIFY(page.statusRow()->state() == ListStatusRow::Refreshing);
    now = ListStatusRow::kTimeoutMs;
    page.statusRow()->checkTimeout();
    QVERIFY(page.statusRow()->state() == ListStatusRow::TimedOut);
    QCOMPARE(page.findChild<QLabel *>(QStringLiteral("m_labelTip"))->text(), QStringLiteral("刷新超时，请检查网络后重试"));
    auto *retry = page.findChild<QPushButton *>(QStringLiteral("m_pushButtonRetry"));
    QVERIFY(retry->isVisible());
    page.slotCellClicked(0, 0);  // nothing to click while the error shows
    QTest::mouseClick(retry, Qt::LeftButton);
    // One request came from slotUpdatePage() and one from the retry, which repeats the same page
    // and sort.
    QCOMPARE(asked.count(), 2);
    QCOMPARE(asked.last(), (QList<QVariant>{kOrder, 1, 30, QString(), QString()}));
    QVERIFY(page.statusRow()->state() == ListStatusRow::Refreshing);
    fill(page, subJobs(1, 3), 3);
    QVERIFY(!retry->isVisible());
    // Row 1 held id 2, and its mark lasted through the time-out and the retry. The click on row 0
    // during the error added no mark for id 1.
    QCOMPARE(checkedIds(page), (QList<qint64>{2}));
}

// Switched to an order whose page never comes: none of the first order's rows, summary or page line
// stay to be previewed or cancelled; the refreshing row shows at once and times out after 30 s. A
// page that names no order keeps the panel on its own.
void TestSubJobList::switchedOrderWaitsForItsPage()
{
    FormSubJobList_online page;
    page.resize(510, 381);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    qint64 now = 0;
    page.statusRow()->setClock([&now] { return now; });
    page.slotShowOrder(kOrder, false);
    // 45 records make two pages, and the number 45 then appears in both the summary and the info
    // text. That makes anything left over from this order easy to find after the switch.
    fill(page, subJobs(1, 30), 45, 1);
    page.slotRecvData_SubJobListInfo(QStringLiteral("队列中：45"));
    page.slotCellClicked(0, 0);
    QVERIFY(page.previewButton()->isEnabled());
    // The switch alone has to clear the old order. No page for B2 has arrived when the checks
    // below run.
    page.slotShowOrder(QStringLiteral("B2"), true);
    QCOMPARE(page.orderNum(), QStringLiteral("B2"));
    QVERIFY(page.isMaya());
    QVERIFY(page.statusRow()->state() == ListStatusRow::Refreshing);
    QCOMPARE(page.rows().size(), 0);
    QCOMPARE(page.infoText(), QString());
    QVERIFY(!page.pageSummary().contains(QStringLiteral("45")));
    QVERIFY(!page.previewButton()->isEnabled());
    QVERIFY(!page.cancelButton()->isEnabled());
    QSignalSpy asked(&page, &FormSubJobList_online::signalGetSubJobCancelCharge);
    // The slot is called directly, past the disabled button, so the handler itself has to find
    // that no row is selected and send nothing.
    page.on_m_pushButtonCancel_clicked();
    QCOMPARE(asked.count(), 0);
    now = ListStatusRow::kTimeoutMs;
    page.statusRow()->checkTimeout();
    QVERIFY(page.statusRow()->state() == ListStatusRow::TimedOut);
    // The panel's own requests still name the order it was switched to.
    QSignalSpy pages(&page, &SubJobListBase::signalGetSubJobList);
    page.findChild<QPushButton *>(QStringLiteral("m_pushButtonRetry"))->click();
    QCOMPARE(pages.count(), 1);
    QCOMPARE(pages.first().at(0).toString(), QStringLiteral("B2"));
    // Called without fill(), which would name kOrder. The empty order number must not overwrite
    // B2, or the next requests would go out without an order.
    page.slotRecvData(subJobs(1, 2), 2, 1, -1, true, QString());
    QCOMPARE(page.orderNum(), QStringLiteral("B2"));
    page.slotNextPage();
    page.slotUpdatePage();
    QCOMPARE(pages.last().at(0).toString(), QStringLiteral("B2"));
}

// A refusal ends the refreshing state with its reason and the retry button. An empty reason gets a
// general text, a given one is shown as it came, and a second refusal replaces the first text. The
// next page that arrives restores the rows.
void TestSubJobList::refusedPageSaysSo()
{
    FormSubJobList_online page;
    page.resize(510, 381);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    fill(page, subJobs(1, 3), 3);
    page.slotUpdatePage();
    page.slotSubJobListRefused(QString());
    QVERIFY(page.statusRow()->state() == ListStatusRow::Refused);
    auto *tip = page.findChild<QLabel *>(QStringLiteral("m_labelTip"));
    QCOMPARE(tip->text(), QStringLiteral("刷新失败，请稍后重试"));
    QVERIFY(page.findChild<QPushButton *>(QStringLiteral("m_pushButtonRetry"))->isVisible());
    page.slotSubJobListRefused(QStringLiteral("订单已删除"));
    QCOMPARE(tip->text(), QStringLiteral("订单已删除"));
    fill(page, subJobs(1, 3), 3);
    QVERIFY(page.statusRow()->state() == ListStatusRow::Rows);
}

// The page is held between 1 and the page count, the total between 0 and the largest 32-bit int.
// With 45 records, page -5 becomes 1 and page 9 becomes 2.
void TestSubJobList::farmNumbersAreShownClamped_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("shownPage");
    QTest::addColumn<QString>("summary");
    QTest::newRow("negative page") << qint64(45) << -5 << 1 << QStringLiteral("共45条记录，每页30条，共2页");
    QTest::newRow("past the last page") << qint64(45) << 9 << 2 << QStringLiteral("共45条记录，每页30条，共2页");
    // 2^62 is cut to 2147483647. Divided by 30 that is 71582788 full pages with 7 records left
    // over, so 71582789 pages; page 3 lies inside and is kept.
    QTest::newRow("a total of 2^62") << (Q_INT64_C(1) << 62) << 3 << 3 << QStringLiteral("共2147483647条记录，每页30条，共71582789页");
    QTest::newRow("a negative total") << qint64(-7) << 1 << 1 << QStringLiteral("共0条记录，每页30条，共1页");
}

void TestSubJobList::farmNumbersAreShownClamped()
{
    QFETCH(qint64, total);
    QFETCH(int, page);
    FormSubJobList_online panel;
    fill(panel, subJobs(1, 3), total, page);
    QTEST(panel.currentPage(), "shownPage");
    QCOMPARE(panel.findChild<LineEditPageNum *>()->text(), QString::number(panel.currentPage()));
    QTEST(panel.pageSummary(), "summary");
}

void TestSubJobList::previewAndCancelCarryFullIds()
{
    FormSubJobList_online page;
    // 2^53 + 1, the first whole number a double cannot hold. Passing it through a double anywhere
    // would turn it into 9007199254740992 and name another sub-job.
    const qint64 big = 9007199254740993LL;
    fill(page, {subJob(1, 3), subJob(big, 0)}, 2);
    // signalPreview has two overloads, so each spy needs QOverload to pick one. One preview
    // request sends both: the order with job id and sub-job id, and the sub-job id alone.
    QSignalSpy preview(&page, QOverload<QString, qint64, qint64>::of(&FormSubJobList_online::signalPreview));
    QSignalSpy previewId(&page, QOverload<qint64>::of(&FormSubJobList_online::signalPreview));
    QSignalSpy charge(&page, &FormSubJobList_online::signalGetSubJobCancelCharge);
    // Two rows checked: nothing.
    page.slotCellClicked(0, 0);
    page.slotCellClicked(1, 0);
    // Preview works on a single sub-job, so with two rows checked the handler does nothing, also
    // when called past its button.
    page.on_m_pushButtonPreView_clicked();
    QCOMPARE(preview.count(), 0);
    // A double click on a data cell: its first click left the row alone checked.
    page.slotCellClicked(1, 2);
    page.slotCellDoubleClicked(1, 2);
    QCOMPARE(preview.count(), 1);
    QCOMPARE(preview.at(0), (QList<QVariant>{kOrder, 9007199254740993LL, big}));
    QCOMPARE(previewId.at(0).at(0).toLongLong(), big);
    QCOMPARE(page.previewRow(), 1);
    // Cancelling starts by asking for the charge of the one checked sub-job, by order number and
    // id.
    page.on_m_pushButtonCancel_clicked();
    QCOMPARE(charge.count(), 1);
    QCOMPARE(charge.at(0), (QList<QVariant>{kOrder, big}));
    // A finished row previews nothing and cancels nothing.
    page.slotCellClicked(0, 2);
    // Row 0 has status 3, finished. Both handlers check the state themselves, so the counts stay
    // at the 1 reached above.
    page.on_m_pushButtonPreView_clicked();
    page.on_m_pushButtonCancel_clicked();
    QCOMPARE(preview.count(), 1);
    QCOMPARE(charge.count(), 1);
}

// Stepping moves a preview position through the rows and wraps at both ends. The rows here are
// finished, status 3, so unlike the preview button stepping does not ask for a rendering sub-job.
void TestSubJobList::stepping()
{
    FormSubJobList_online page;
    QSignalSpy preview(&page, QOverload<QString, qint64, qint64>::of(&FormSubJobList_online::signalPreview));
    page.slotNextPreview();  // no rows: nothing
    QCOMPARE(preview.count(), 0);
    fill(page, subJobs(10, 3, 3), 3);
    page.slotNextPreview();
    page.slotNextPreview();
    page.slotNextPreview();
    page.slotNextPreview();
    page.slotPrePreview();
    page.slotPrePreview();
    QList<qint64> ids;
    for (const QList<QVariant> &args : preview)
        ids << args.at(2).toLongLong();
    // The first step forward starts at the first row, then 11 and 12 follow and the fourth step
    // wraps to 10. The first step back wraps from 10 to 12, the second gives 11.
    QCOMPARE(ids, (QList<qint64>{10, 11, 12, 10, 12, 11}));
}

// The answer is the index of the button: 0 is 确定, 1 is 取消, -1 a dialog closed without either.
// After a failure only 0 reloads the list. A detail is put after a colon with its tags kept as
// plain characters; without a detail the colon is left out too.
void TestSubJobList::cancelOutcome_data()
{
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("reloads");
    QTest::newRow("success") << true << QString() << 0 << QString() << true;
    QTest::newRow("failed, no detail, reload") << false << QString() << 0
                                               << QStringLiteral("取消子任务失败\r\n是否刷新子任务列表？") << true;
    QTest::newRow("failed, detail, cancel") << false << QStringLiteral("<b>已结束</b>") << 1
                                            << QStringLiteral("取消子任务失败:<b>已结束</b>\r\n是否刷新子任务列表？") << false;
    QTest::newRow("failed, closed") << false << QStringLiteral("x") << -1
                                    << QStringLiteral("取消子任务失败:x\r\n是否刷新子任务列表？") << false;
}

void TestSubJobList::cancelOutcome()
{
    QFETCH(bool, success);
    QFETCH(QString, detail);
    QFETCH(int, answer);
    QFETCH(QString, text);
    FormSubJobList_online page;
    fill(page, subJobs(1, 2), 2);
    QSignalSpy asked(&page, &SubJobListBase::signalGetSubJobList);
    // The answer has to be ready before the outcome arrives, because the question is asked and
    // answered within the slot call that follows.
    ModalAnswer answers({answer});
    page.slotRecvData_CancelSubJob(success, detail);
    QFETCH(bool, reloads);
    QCOMPARE(asked.count(), reloads ? 1 : 0);
    // A success reloads the list at once and asks nothing.
    if (success) {
        QVERIFY(answers.seen.isEmpty());
        return;
    }
    QCOMPARE(answers.seen.size(), 1);
    QCOMPARE(answers.seen.at(0).title, QStringLiteral("Korvane提示"));
    // The text browser shows "\r\n" as one line break.
    QCOMPARE(answers.seen.at(0).text, QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QCOMPARE(answers.seen.at(0).buttons, (QStringList{QStringLiteral("确定"), QStringLiteral("取消")}));
}

void TestSubJobList::backCarriesSort()
{
    FormSubJobList_online page;
    QSignalSpy back(&page, &SubJobListBase::signalReturnToMyTask);
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("m_pushButtonBack")), Qt::LeftButton);
    // The button works before any page has arrived; without a sort both values are empty.
    QCOMPARE(back.at(0), (QList<QVariant>{QString(), QString()}));
    fill(page, subJobs(1, 2), 2);
    // Section 7 is the render time and direction 0 is ascending, so going back hands over
    // "seconds" and "asc".
    page.slotHeaderClicked(7, 0);
    page.slotReturnToMyTask();
    QCOMPARE(back.at(1), (QList<QVariant>{QStringLiteral("seconds"), QStringLiteral("asc")}));
}

void TestSubJobList::modelPassesTester()
{
    FormSubJobList_online page;
    // The tester follows the model's signals and fails the test when rows change without matching
    // notices. It is attached before the first page so that it also sees the steps from empty to
    // filled, to the single refreshing row, to fewer rows and back to empty.
    QAbstractItemModelTester tester(page.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    fill(page, subJobs(1, 31), 31);
    page.slotUpdatePage();
    fill(page, subJobs(5, 3), 3);
    page.slotCellEnter(1, 1);
    page.slotCellClicked(2, 0);
    fill(page, {}, 0);
}

// Paging never resets the table: the refreshing row and the next page only change the rows that
// differ, and the view shows what the model holds at every step.
void TestSubJobList::pageChangeKeepsTheView()
{
    FormSubJobList_online page;
    page.resize(510, 381);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QAbstractItemModelTester tester(page.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    fill(page, subJobs(1, 30), 95);
    // Set up after the first page, so a reset counted here can only come from the page changes
    // below.
    QSignalSpy resets(page.model(), &QAbstractItemModel::modelReset);
    // Reads the frames through the table's own model. The ids stay below 100, so each text equals
    // the row's id.
    const auto shown = [&page] {
        QStringList texts;
        for (int r = 0; r < page.table()->model()->rowCount(); ++r)
            texts << page.table()->model()->index(r, SubJobListModel::ColFrames).data().toString();
        return texts;
    };
    page.slotNextPage();
    QCOMPARE(page.model()->rowCount(), 1);
    QCOMPARE(page.table()->columnSpan(0, 0), int(SubJobListModel::ColumnCount));
    QCOMPARE(page.model()->index(0, 0).data().toString(), QStringLiteral("正在刷新……"));
    fill(page, subJobs(31, 30), 95, 2);
    QCOMPARE(page.model()->rowCount(), 30);
    // The refreshing row spanned the columns. If that span stayed, the first sub-job of the new
    // page would show a single cell across the table.
    QCOMPARE(page.table()->columnSpan(0, 0), 1);
    QCOMPARE(shown().first(), QStringLiteral("31"));
    QCOMPARE(shown().last(), QStringLiteral("60"));
    // A refresh of the page keeps its check marks, then the short last page.
    page.slotCellClicked(2, 0);
    page.slotUpdatePage();
    // The same ids come back, and row 2 of a page starting at 31 is 33.
    fill(page, subJobs(31, 30), 95, 2);
    QCOMPARE(checkedIds(page), (QList<qint64>{33}));
    // 95 records give 4 pages, the last holding 91 to 95. The table shrinks from the refreshing
    // state to 5 rows, not back to 30.
    page.slotLastPage();
    fill(page, subJobs(91, 5), 95, 4);
    QCOMPARE(shown().join(QLatin1Char(',')), QStringLiteral("91,92,93,94,95"));
    // The centre of the last row's cell must lead back to a valid index, which shows that the
    // view's geometry has the five rows too and not just the model.
    QVERIFY(page.table()->indexAt(page.table()->visualRect(page.model()->index(4, 1)).center()).isValid());
    QCOMPARE(resets.count(), 0);
}

// Each row names a state of the table to be painted; textsPaintAsTheStyle() sets it up before it
// takes the pictures.
void TestSubJobList::textsPaintAsTheStyle_data()
{
    QTest::addColumn<QString>("shown");
    QTest::newRow("rows") << QStringLiteral("rows");
    QTest::newRow("hovered and checked") << QStringLiteral("marks");
    QTest::newRow("texts elided") << QStringLiteral("narrow");
    QTest::newRow("refreshing row") << QStringLiteral("refreshing");
}

// The panel keeps its texts' layouts between paints and paints its table as opaque: the pixels
// stay those of the style's own drawing, row colours, hover, elided texts and the refreshing row
// included.
void TestSubJobList::textsPaintAsTheStyle()
{
    QFETCH(QString, shown);
    FormSubJobList_online page;
    page.resize(760, 520);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // The panel must really use the caching delegate and the opaque viewport. Without these two
    // checks the comparison at the end could pass by comparing the style's drawing with itself.
    QVERIFY(qobject_cast<CachedTextDelegate *>(page.table()->itemDelegate()));
    QVERIFY(page.table()->viewport()->testAttribute(Qt::WA_OpaquePaintEvent));
    QList<RecvOrderSubJob_c> list = subJobs(1, 12);
    // The rows differ so that many kinds of text are painted: each of the six states twice, times
    // from 7 seconds up to 44007 seconds, single frames and ranges, empty end times, and long
    // names in mixed scripts on every third row.
    for (int i = 0; i < list.size(); ++i) {
        list[i].status = i % 6;
        list[i].seconds = qint64(i) * 4000 + 7;
        list[i].frame_to = list[i].frame_from + i;
        list[i].start_time = QStringLiteral("2024-03-01 10:05:00");
        list[i].end_time = i % 2 ? QStringLiteral("2024-03-01 10:40:00") : QString();
        list[i].camera = i % 3 ? QStringLiteral("Camera%1").arg(i) : QStringLiteral("镜头_一个很长很长的摄像机名字_%1").arg(i);
        list[i].download_state = i % 2 ? QStringLiteral("未下载") : QStringLiteral("已下载");
    }
    fill(page, list, 12);
    if (shown == QLatin1String("marks")) {
        page.slotCellEnter(1, 2);
        page.slotCellClicked(3, 0);
    } else if (shown == QLatin1String("narrow")) {
        // Widths of 30 pixels and a little more are too narrow for the dates and long names, so
        // those texts have to be shortened.
        for (int c = SubJobListModel::ColCamera; c < SubJobListModel::ColDownload; ++c)
            page.table()->setColumnWidth(c, 30 + c);
    } else if (shown == QLatin1String("refreshing")) {
        page.slotUpdatePage();
    }
    // The table grows from its empty height once the layout has run.
    QTRY_VERIFY_WITH_TIMEOUT(page.table()->viewport()->height() > 300, 20000);
    // Twice: the second paint draws from the kept layouts.
    page.grab();
    // This is the picture to be judged. The grab before it only fills the kept layouts, so a fault
    // in reusing them shows up here.
    const QImage kept = page.grab().toImage();
    // The style's own drawing, with Qt painting the panel and the table beneath the rows.
    page.table()->setItemDelegate(new QStyledItemDelegate(page.table()));
    // Without the opaque attribute Qt clears the background before the rows are painted. If the
    // panel's own painting left a spot uncovered, the two pictures would differ there.
    page.table()->viewport()->setAttribute(Qt::WA_OpaquePaintEvent, false);
    const QImage plain = page.grab().toImage();
    // Sizes are compared first, so a layout change is reported as such and not as a mere
    // difference in pixels. The images themselves must match exactly, with no tolerance.
    QCOMPARE(kept.size(), plain.size());
    QVERIFY(kept == plain);
}

// The preview page shows either a picture or a text, and takes its name and button caption from
// outside. No sub-job is ever set here, so what its refresh sends is the empty starting state.
void TestSubJobList::previewPage()
{
    FormSubJobPreview page;
    QVERIFY(page.picText().isEmpty());
    QCOMPARE(page.buttonText(), QStringLiteral("刷新"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    page.slotSetPic(image);
    QVERIFY(page.hasPicture());
    QCOMPARE(page.picture().size(), QSize(40, 30));
    // A text replaces the picture; the copy of the picture stays.
    page.slotSetPic(QStringLiteral("<b>当前没有可供预览的图片</b>"));
    QVERIFY(!page.hasPicture());
    QCOMPARE(page.picText(), QStringLiteral("<b>当前没有可供预览的图片</b>"));
    // Plain text shows the tags as characters; an automatic format would read the message as
    // markup and drop them.
    QCOMPARE(page.findChild<QLabel *>(QStringLiteral("m_labelPic"))->textFormat(), Qt::PlainText);
    QCOMPARE(page.picture().size(), QSize(40, 30));
    page.slotSetName(QStringLiteral("Camera001 第5帧"));
    QCOMPARE(page.nameText(), QStringLiteral("Camera001 第5帧"));
    page.slotSetBtn(QStringLiteral("刷新（离线）"));
    QCOMPARE(page.buttonText(), QStringLiteral("刷新（离线）"));
    QSignalSpy refresh(&page, &FormSubJobPreview::signalRefreshPic);
    QSignalSpy ask(&page, &FormSubJobPreview::signalGetPreview);
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("pb_Refresh")), Qt::LeftButton);
    // One click sends both signals once. With no sub-job set, the refresh carries an empty order
    // and two zero ids.
    QCOMPARE(refresh.count(), 1);
    QCOMPARE(refresh.at(0), (QList<QVariant>{QString(), qint64(0), qint64(0)}));
    QCOMPARE(ask.count(), 1);
    // A release inside the page stays there.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // A new event starts out accepted, so the check at the end would pass even if the page did
    // nothing. Ignoring it first means the page itself has to accept it, which keeps the release
    // from going on to a parent.
    release.ignore();
    QApplication::sendEvent(&page, &release);
    QVERIFY(release.isAccepted());
}

// Supplies main() with the application object the widgets need. The class is declared in this
// source file, so its generated meta-object code has to be included below.
QTEST_MAIN(TestSubJobList)
#include "tst_SubJobList.moc"
