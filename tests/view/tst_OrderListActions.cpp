// The online order list's actions: the buttons and menu entries the ticked rows' stage, status and
// result enable; what delete, open folder, cancel, detail and web disk send; the sub-job panel
// opening, switching orders and closing; the submitter column for account type 2 only.

#include "FormOrderList_online.h"
#include "FormSubJobList_online.h"
#include "HeaderViewOrder.h"
#include "OrderListModel.h"

#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

namespace {

// One order's three state numbers, the only part the tests vary. It is a plain aggregate, so the
// data rows can write {6, 1, 0} and mean stage, status, result in the order of the fields.
struct RowState
{
    int stage;
    int status;
    int result;
};

// Builds order n, counted from 1. The expected values in the tests follow from these formulas:
// order 3 has TRANS_ID "T3", id 3 and farmID 13.
OrderMsg_c order(int n, const RowState &state)
{
    OrderMsg_c o;
    o.TRANS_ID = QStringLiteral("T%1").arg(n);
    o.NAME = QStringLiteral("job-%1").arg(n);
    o.id = n;
    // Ten apart from the id, so a signal that carried the id in place of the farm number would
    // fail its comparison.
    o.farmID = 10 + n;
    o.onlineStage = state.stage;
    o.onlineStatus = state.status;
    o.onlineResult = state.result;
    o.CREATE_TIME = QStringLiteral("2016-04-01 09:30:00");
    return o;
}

// Gives the page one order for each state, through the slot that also takes a refresh. Rows count
// from 0 and orders from 1, so a tick on row 0 means T1 and one on row 1 means T2.
void fill(FormOrderList_online &page, const QList<RowState> &states)
{
    QList<OrderMsg_c> list;
    for (int i = 0; i < states.size(); ++i)
        list << order(i + 1, states.at(i));
    page.slotRecvData(list, list.size(), 1, 0, -1, QString());
}

} // namespace

// Lets QVariant carry the list, which addColumn and QFETCH need. The macro specialises a Qt
// template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<RowState>)

class TestOrderListActions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the function ending in _data first and then runs its partner once for each
    // row. Each run builds a page of its own, so no tick carries over from one row to the next.
    void buttonsAndMenu_data();
    void buttonsAndMenu();
    void deleteSendsFinishedOnly_data();
    void deleteSendsFinishedOnly();
    void openFolder_data();
    void openFolder();
    void cancelAndSingleRowActions();
    void clicksCheckRows();
    void subJobPanel();
    void submitterColumn_data();
    void submitterColumn();
    void queueButton();
};

// Rendering: stage 6 status 1; just rendered: stage 6 status 2 result 1; done: stage 7 status 2.
void TestOrderListActions::buttonsAndMenu_data()
{
    // The values of a row must follow the order of these columns, and the names must match the
    // strings given to QFETCH and QTEST below.
    QTest::addColumn<QList<RowState>>("rows");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<bool>("subJobs");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("remove");
    // Menu of the first ticked row: web disk, cancel, delete (-1: not looked at).
    QTest::addColumn<int>("menuWebDisk");
    QTest::addColumn<int>("menuCancel");
    QTest::addColumn<int>("menuDelete");
    // A rendering order is listed, but without a tick neither it nor any button follows from its
    // state.
    QTest::newRow("nothing ticked") << QList<RowState>{{6, 1, 0}} << QList<int>{} << false << false << false << -1 << -1 << -1;
    QTest::newRow("rendering") << QList<RowState>{{6, 1, 0}} << QList<int>{0} << true << true << false << 1 << 1 << 0;
    // Status and result alone part this row from the one above: cancel goes off, yet delete does
    // not come on until stage 7.
    QTest::newRow("just rendered (6/2/1)") << QList<RowState>{{6, 2, 1}} << QList<int>{0} << true << false << false << 1 << 0 << 0;
    QTest::newRow("done (7/2)") << QList<RowState>{{7, 2, 1}} << QList<int>{0} << true << false << true << 1 << 0 << 1;
    // Stage 7 by itself does not make an order deletable; status 2 has to come with it.
    QTest::newRow("stage 7 not yet status 2") << QList<RowState>{{7, 1, 0}} << QList<int>{0} << true << false << false << 1 << 0 << 0;
    QTest::newRow("stage 3") << QList<RowState>{{3, 1, 0}} << QList<int>{0} << true << true << false << 0 << 1 << 0;
    // The same status 2 and result 1 as the just rendered order, but at stage 5 cancel is still
    // offered and the web disk is not.
    QTest::newRow("stage 5 queued") << QList<RowState>{{5, 2, 1}} << QList<int>{0} << true << true << false << 0 << 1 << 0;
    QTest::newRow("upload failed") << QList<RowState>{{2, 2, 2}} << QList<int>{0} << true << false << true << 0 << 0 << 1;
    // Result 3 in place of 1 at the same 6/2: the order counts as finished and can be deleted.
    QTest::newRow("cancelled") << QList<RowState>{{6, 2, 3}} << QList<int>{0} << true << false << true << 1 << 0 << 1;
    // One finished order among the ticked ones is enough for delete. Sub-jobs and cancel need
    // exactly one tick, so they are off although row 0 alone would allow both.
    QTest::newRow("two, one finished") << QList<RowState>{{6, 1, 0}, {7, 2, 1}} << QList<int>{0, 1} << false << false << true
                                       << -1 << -1 << -1;
    QTest::newRow("two rendering") << QList<RowState>{{6, 1, 0}, {6, 1, 0}} << QList<int>{0, 1} << false << false << false
                                   << -1 << -1 << -1;
}

void TestOrderListActions::buttonsAndMenu()
{
    QFETCH(QList<RowState>, rows);
    QFETCH(QList<int>, ticked);
    FormOrderList_online page;
    fill(page, rows);
    // Clicks in column 0 add to the ticks already there, which the rows with two orders rely on. A
    // click in column 1 would leave just its own row ticked.
    for (int row : ticked)
        page.slotCellClicked(row, 0);
    QTEST(page.button("m_pushButtonSubList")->isEnabled(), "subJobs");
    QTEST(page.button("m_pushButtonCancel")->isEnabled(), "cancel");
    QTEST(page.button("m_pushButtonDeleteRecord")->isEnabled(), "remove");
    // Enabled in every row of the data, even with nothing ticked, because the button then opens
    // the result folder.
    QVERIFY(page.button("m_pushButtonOpenFolder")->isEnabled());
    QFETCH(int, menuWebDisk);
    // Besides skipping the menu, this keeps ticked.first() below from being called on an empty
    // list.
    if (menuWebDisk < 0)
        return;
    // The menu is deleted here at the end of the test, also when a check fails and returns early.
    QScopedPointer<QMenu> menu(page.contextMenuFor(ticked.first()));
    const QList<QAction *> actions = menu->actions();
    QStringList texts;
    for (QAction *a : actions)
        texts << a->text();
    // Fixes the number and the order of the entries. The checks below pick entries by index, and a
    // failed comparison returns before they could reach past the end.
    QCOMPARE(texts, (QStringList{QStringLiteral("查看子任务"), QStringLiteral("查看云端结果"), QStringLiteral("打开本地目录"),
                                 QStringLiteral("查看任务详情"), QStringLiteral("取消渲染"), QStringLiteral("删除记录")}));
    QCOMPARE(actions.at(1)->isEnabled(), menuWebDisk == 1);
    // QTEST reads the column as the type of the value it is given, so the bool is turned into an
    // int to match the int column.
    QTEST(int(actions.at(4)->isEnabled()), "menuCancel");
    QTEST(int(actions.at(5)->isEnabled()), "menuDelete");
    for (int i : {0, 2, 3})
        QVERIFY(actions.at(i)->isEnabled());
}

void TestOrderListActions::deleteSendsFinishedOnly_data()
{
    QTest::addColumn<QList<RowState>>("rows");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QString>("orders");  // empty: no dialog at all
    QTest::addColumn<QList<int>>("farms");
    // T2 is still rendering and is left out. The ids are joined by commas, and the farm numbers 10
    // + 1 and 10 + 3 come in the same order as the ids.
    QTest::newRow("finished and unfinished") << QList<RowState>{{7, 2, 1}, {6, 1, 0}, {2, 2, 3}} << QList<int>{0, 1, 2}
                                             << "T1,T3" << QList<int>{11, 13};
    QTest::newRow("one finished") << QList<RowState>{{6, 1, 0}, {7, 2, 1}} << QList<int>{1} << "T2" << QList<int>{12};
    QTest::newRow("none finished") << QList<RowState>{{6, 1, 0}} << QList<int>{0} << QString() << QList<int>{};
    QTest::newRow("none ticked") << QList<RowState>{{7, 2, 1}} << QList<int>{} << QString() << QList<int>{};
}

void TestOrderListActions::deleteSendsFinishedOnly()
{
    QFETCH(QList<RowState>, rows);
    QFETCH(QList<int>, ticked);
    QFETCH(QString, orders);
    QFETCH(QList<int>, farms);
    FormOrderList_online page;
    fill(page, rows);
    for (int row : ticked)
        page.slotCellClicked(row, 0);
    QSignalSpy asked(&page, &FormOrderList_online::signalShowDelOrderRecord);
    // Called directly, since a click on a disabled button would do nothing: the slot itself has to
    // keep quiet when no ticked order is finished.
    page.on_m_pushButtonDeleteRecord_clicked();
    QCOMPARE(asked.count(), orders.isEmpty() ? 0 : 1);
    // With no signal recorded there is no asked.at(0) to look at.
    if (orders.isEmpty())
        return;
    QCOMPARE(asked.at(0).at(0).toString(), orders);
    QCOMPARE(asked.at(0).at(1).value<QList<int>>(), farms);
    // The menu entry acts only for at most one ticked row.
    page.slotDeleteRecord_menu();
    // One tick: the menu entry asks a second time. Three ticks, as in the first row: it does
    // nothing and the count stays 1.
    QCOMPARE(asked.count(), ticked.size() <= 1 ? 2 : 1);
}

void TestOrderListActions::openFolder_data()
{
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<int>("orderDir");  // -1: none
    QTest::addColumn<int>("resultDir");
    QTest::newRow("0 rows: the result folder") << QList<int>{} << -1 << 1;
    // Row 1 holds order 2, so the signal carries its id 2 and not its farm number 12.
    QTest::newRow("1 row: its folder") << QList<int>{1} << 2 << 0;
    QTest::newRow("2 rows: the result folder") << QList<int>{0, 1} << -1 << 1;
}

void TestOrderListActions::openFolder()
{
    QFETCH(QList<int>, ticked);
    QFETCH(int, orderDir);
    FormOrderList_online page;
    fill(page, {{7, 2, 1}, {6, 1, 0}});
    for (int row : ticked)
        page.slotCellClicked(row, 0);
    QSignalSpy order(&page, &FormOrderList_online::signalOpenOrderDir);
    QSignalSpy result(&page, &FormOrderList_online::signalOpenResultDir);
    // The button and the menu entry on the next line must do the same, so each expected signal is
    // counted twice.
    QTest::mouseClick(page.button("m_pushButtonOpenFolder"), Qt::LeftButton);
    page.slotOpenOrderDir_menu();
    QCOMPARE(order.count(), orderDir < 0 ? 0 : 2);
    if (orderDir >= 0)
        QCOMPARE(order.at(0).at(0).toInt(), orderDir);
    QFETCH(int, resultDir);
    // 1 stands for two signals, one from each way in, and 0 for none.
    QCOMPARE(result.count(), resultDir * 2);
}

void TestOrderListActions::cancelAndSingleRowActions()
{
    FormOrderList_online page;
    // Row 0 is rendering and can be cancelled; row 1 is just rendered and cannot.
    fill(page, {{6, 1, 0}, {6, 2, 1}});
    QSignalSpy charge(&page, &FormOrderList_online::signalGetJobCancelCharge);
    QSignalSpy detail(&page, &FormOrderList_online::signalGetOrderDetail);
    QSignalSpy disk(&page, &FormOrderList_online::signalMoveToSkyDrive);
    page.slotCellClicked(0, 0);
    page.slotCellClicked(1, 0);
    // Two ticked: none of them.
    page.on_m_pushButtonCancel_clicked();
    page.slotGetOrderDetail_menu();
    page.slotMoveToSkyDrive_menu();
    // Counts are never negative, so a sum of 0 proves that none of the three signals was sent.
    QCOMPARE(charge.count() + detail.count() + disk.count(), 0);
    // A click outside the tick column while both rows are ticked leaves row 0 alone, which the
    // three menu slots need.
    page.slotCellClicked(0, 1);
    page.slotChangeOrderState_menu();
    page.slotGetOrderDetail_menu();
    page.slotMoveToSkyDrive_menu();
    QCOMPARE(charge.at(0), (QList<QVariant>{QStringLiteral("T1")}));
    QCOMPARE(detail.at(0), (QList<QVariant>{QStringLiteral("T1")}));
    // The web disk needs the farm number as well: 10 + 1 for T1.
    QCOMPARE(disk.at(0), (QList<QVariant>{QStringLiteral("T1"), 11}));
    // A just rendered order cannot be cancelled.
    page.slotCellClicked(1, 1);
    page.on_m_pushButtonCancel_clicked();
    // The one signal is still that of T1 from above.
    QCOMPARE(charge.count(), 1);
}

void TestOrderListActions::clicksCheckRows()
{
    FormOrderList_online page;
    fill(page, {{6, 1, 0}, {6, 1, 0}, {6, 1, 0}});
    page.slotCellClicked(0, 0);
    page.slotCellClicked(2, 0);
    // The name of a row while two are ticked: only that row stays.
    page.slotCellClicked(1, 1);
    QList<bool> checked;
    for (const OrderListRow_c &row : page.rows())
        checked << row.isChecked;
    QCOMPARE(checked, (QList<bool>{false, true, false}));
    page.slotSelectAll(true);
    // The header's box follows the rows: it is checked once all of them are.
    QVERIFY(page.headerView()->isChecked());
    // The argument counts orders from 1, so 3 ends up as row index 2.
    page.slotProgressClicked(3);  // the progress cell of order 3: that row alone
    checked.clear();
    for (const OrderListRow_c &row : page.rows())
        checked << row.isChecked;
    QCOMPARE(checked, (QList<bool>{false, false, true}));
    // The range is given from the bottom up and still has to cover rows 0 to 2, as the header's
    // box shows.
    page.checkRowRange(2, 0);
    QVERIFY(page.headerView()->isChecked());
}

void TestOrderListActions::subJobPanel()
{
    FormOrderList_online page;
    // Type 2 shows the submitter column too, so that columns 2 to 9 can all be expected back when
    // the panel closes.
    page.setUserType(2);
    page.resize(1400, 700);
    page.show();
    // The visibility checks and mouse clicks below need a page that is really on screen: isVisible
    // is false while a parent is not shown.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    fill(page, {{6, 1, 0}, {7, 2, 1}});
    QSignalSpy asked(&page, &FormOrderList_online::signalGetSubJobList);
    // Ticks T1 alone first, because the sub-job button is enabled for exactly one ticked row.
    page.slotCellClicked(0, 1);
    QTest::mouseClick(page.button("m_pushButtonSubList"), Qt::LeftButton);
    QCOMPARE(asked.at(0), (QList<QVariant>{QStringLiteral("T1")}));
    QVERIFY(page.isSubJobPanelShown());
    QVERIFY(page.getSubJobListForm()->isVisible());
    for (int c = 2; c <= 9; ++c)
        QVERIFY(page.table()->isColumnHidden(c));
    // Beside the panel the table is held to its first two columns, plus 12 pixels if its rows need
    // scrolling and 2 if they do not.
    const int scroll = page.table()->verticalScrollBar()->maximum() > 0 ? 12 : 2;
    QCOMPARE(page.table()->maximumWidth(), page.table()->columnWidth(0) + page.table()->columnWidth(1) + scroll);
    QVERIFY(!page.headerView()->isCheckBoxEnabled());
    // A click on another order switches the panel to it, that order alone ticked.
    page.slotCellClicked(1, 1);
    QCOMPARE(asked.last(), (QList<QVariant>{QStringLiteral("T2")}));
    // The panel is T2's at once, waiting for its page: none of T1's rows stay to act on.
    QCOMPARE(page.getSubJobListForm()->orderNum(), QStringLiteral("T2"));
    QVERIFY(page.getSubJobListForm()->isRefreshing());
    QVERIFY(!page.rows().at(0).isChecked);
    QVERIFY(page.rows().at(1).isChecked);
    page.slotSelectAll(true);  // ignored while the panel is open
    QVERIFY(!page.rows().at(0).isChecked);
    // The timer's refresh keeps it open; the panel's back button closes it.
    page.slotRecvData({order(1, {6, 1, 0}), order(2, {7, 2, 1})}, 2, 1, 0, -1, QString());
    QVERIFY(page.isSubJobPanelShown());
    QTest::mouseClick(page.getSubJobListForm()->findChild<QPushButton *>(QStringLiteral("m_pushButtonBack")), Qt::LeftButton);
    QVERIFY(!page.isSubJobPanelShown());
    QVERIFY(!page.getSubJobListForm()->isVisible());
    for (int c = 2; c <= 9; ++c)
        QVERIFY(!page.table()->isColumnHidden(c));
    // Closed again, the limit is this fixed width and no longer the sum of two columns.
    QCOMPARE(page.table()->maximumWidth(), 100100);
    // Cancel and delete close an open panel first.
    page.on_m_pushButtonSubList_clicked();
    QVERIFY(page.isSubJobPanelShown());
    page.on_m_pushButtonDeleteRecord_clicked();
    QVERIFY(!page.isSubJobPanelShown());
    // The panel's own buttons are its own: the order list's cancel is not pressed by them.
    QSignalSpy charge(&page, &FormOrderList_online::signalGetJobCancelCharge);
    page.on_m_pushButtonSubList_clicked();
    // Both forms have a button of this object name. It is looked up in the panel's form, and
    // pressing it must not reach the order list's slot.
    page.getSubJobListForm()->findChild<QPushButton *>(QStringLiteral("m_pushButtonCancel"))->click();
    QCOMPARE(charge.count(), 0);
}

void TestOrderListActions::submitterColumn_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("shown");
    QTest::newRow("type 1") << 1 << false;
    QTest::newRow("type 2") << 2 << true;
    QTest::newRow("type 5") << 5 << false;
}

void TestOrderListActions::submitterColumn()
{
    QFETCH(int, type);
    QFETCH(bool, shown);
    FormOrderList_online page;
    // The type is set before the orders arrive, and the column has to keep to it after the fill.
    page.setUserType(type);
    fill(page, {{7, 2, 1}});
    QCOMPARE(!page.table()->isColumnHidden(OrderListModel::ColSubmitter), shown);
    page.slotCellClicked(0, 1);
    page.on_m_pushButtonSubList_clicked();
    // The panel is open at this point. The call must leave the submitter column as the account
    // type wants it: shown for 2, hidden for 1 and 5.
    page.slotReturnSortInfo(QString(), QString());
    QCOMPARE(!page.table()->isColumnHidden(OrderListModel::ColSubmitter), shown);
}

void TestOrderListActions::queueButton()
{
    FormOrderList_online page;
    // isHidden reads the button's own flag and so works on a page that was never shown, where
    // isVisible would be false for every button.
    QVERIFY(page.button("m_pushButtonOrderDispatch")->isHidden());
    QSignalSpy queue(&page, &FormOrderList_online::signalTaskArrangement);
    // Called directly because the button is hidden. No orders were filled in, so these are the
    // values sent for an empty page.
    page.on_m_pushButtonOrderDispatch_clicked();
    QCOMPARE(queue.at(0), (QList<QVariant>{QString(), 0, 1, 60000}));
    page.slotSendTaskArrangeEnabled(false);
    QVERIFY(!page.button("m_pushButtonOrderDispatch")->isEnabled());
}

// Makes the QApplication that widgets need. The moc output is included after it because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestOrderListActions)
#include "tst_OrderListActions.moc"
