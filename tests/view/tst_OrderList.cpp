// The online order page: page summary and paging, render-state texts, check marks kept across
// refreshes, commit date or time, cost texts, empty, refreshing and timed-out looks, sorting from
// the header, the requests it sends (the silent refresh only while shown and online), and the
// model under the model tester.

#include "BusinessHandlers.h"
#include "FarmServer.h"
#include "FormOrderList_online.h"
#include "HeaderViewOrder.h"
#include "LineEditPageNum.h"
#include "MyLineEdit.h"
#include "OrderListModel.h"
#include "OrderRoadHandlers.h"
#include "PackageHead.h"
#include "RawFrameClient.h"
#include "Screenshots.h"
#include "TextChecks.h"
#include "ToolRowLooks.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTableView>
#include <QTranslator>
#include <QtTest>

namespace {

// The stage, status and result defaults 2, 1 and 0 give an order whose state reads as uploading.
// The creation time is fixed, so tests choose between time and date by the server date they send
// along with the orders.
OrderMsg_c order(const QString &transId, int stage = 2, int status = 1, int result = 0)
{
    OrderMsg_c o;
    o.TRANS_ID = transId;
    o.NAME = QStringLiteral("job-") + transId;
    o.onlineStage = stage;
    o.onlineStatus = status;
    o.onlineResult = result;
    o.CREATE_TIME = QStringLiteral("2016-04-01 09:30:00");
    // toInt() gives 0 for a text that is not a number, so pass digits here when the id matters.
    o.id = transId.toInt();
    return o;
}

// Orders with consecutive numbers: orders(31, 30) holds 31 to 60, the second page at 30 a page. A
// count of 0 gives an empty list.
QList<OrderMsg_c> orders(int first, int count)
{
    QList<OrderMsg_c> list;
    for (int i = 0; i < count; ++i)
        list << order(QString::number(first + i));
    return list;
}

// The counts are stored as given and need not add up to the total: with total 10, 2 done and 1
// failed, 7 frames stay unaccounted for, which is the case the "open" row below tests.
OrderMsg_c frames(int stage, int status, int result, int total, int ok, int failed, int cancelled)
{
    OrderMsg_c o = order(QStringLiteral("1"), stage, status, result);
    o.TOTAL_FRAME = total;
    o.SUCCESS_FRAME = ok;
    o.FAILURE_FRAME = failed;
    o.CANCEL_FRAME = cancelled;
    return o;
}

// One request to the farm and its reply's body.
QJsonObject ask(RawFrameClient &farm, int module, int cmd, const QByteArray &body)
{
    const QList<QByteArray> frames = farm.exchange(buildRequestPacket(module, cmd, body));
    // With no reply the object is empty, so callers read empty texts and lists, and their
    // comparison with the expected text fails.
    if (frames.isEmpty())
        return QJsonObject();
    // The body starts right behind the fixed-size reply header. A body that is not JSON also ends
    // as an empty object.
    return QJsonDocument::fromJson(frames.first().mid(FrameCutter::kReplyHeaderSize)).object();
}

// The render-state cell of every order the farm lists, by order number.
QMap<QString, QString> farmStates(RawFrameClient &socket)
{
    // Rows go through readJson() and the model's state column, so the farm's field names and its
    // state codes are checked together with the text. One page of 30 is fetched; orders beyond it
    // would be missing from the map.
    QList<OrderListRow_c> rows;
    for (const QJsonValue &v : ask(socket, 1, 0, R"({"targetId":"-1","page":1,"pageSize":30})").value(QStringLiteral("rows")).toArray()) {
        OrderListRow_c row;
        row.order.readJson(v.toObject());
        rows << row;
    }
    OrderListModel model;
    model.setRows(rows, QString());
    QMap<QString, QString> states;
    // The map is keyed by order number, so callers need not know the order in which the farm lists
    // its rows.
    for (int r = 0; r < model.rowCount(); ++r)
        states.insert(model.rowAt(r).order.TRANS_ID, model.index(r, OrderListModel::ColState).data().toString());
    return states;
}

} // namespace

// The tests play the controller's part: slotRecvData() hands a page its orders, the total, the
// page number and, as last argument, the server date, while signal spies catch what the page asks
// for. Each test builds its own page or model, so marks, sorting and paging never leak from one
// test into the next. No reply comes by itself: after a request a page stays refreshing until the
// test sends one or its clock runs out.
class TestOrderList : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the slot of the same name plus _data and runs it once per row.
    // Rename both together, or QFETCH finds no columns.
    void pageSummary_data();
    void pageSummary();
    void stateTexts_data();
    void stateTexts();
    void stateTableIsComplete();
    void farmOrdersShowTheirState();
    void checksKeptAcrossRefreshes();
    void timeOrDate_data();
    void timeOrDate();
    void costTexts_data();
    void costTexts();
    void emptyAndRefreshingLooks();
    void emptyPageAskedWithATypedText_data();
    void emptyPageAskedWithATypedText();
    void orderCreatedWhileTyping_data();
    void orderCreatedWhileTyping();
    void refreshingRowTimesOut();
    void requestsAndPaging();
    void silentRefreshOnlyWhenSeen_data();
    void silentRefreshOnlyWhenSeen();
    void refreshTimerOnlyWhileShown();
    void headerSorting();
    void nameTakesTheRoomLeft_data();
    void nameTakesTheRoomLeft();
    void refreshAnnouncesChangesOnly();
    void modelPassesTester();
    void actionButtonsFollowTheRow();
    void toolRowStandsStillWhileTheListLoads();
    void transferButtonShowsRunningTransfers();
};

// The page count is the total divided by 30, rounded up, but at least 1: 0 gives 1, 30 still gives
// 1, 31 gives 2, and 65 gives 3.
void TestOrderList::pageSummary_data()
{
    QTest::addColumn<qlonglong>("total");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pages");
    QTest::newRow("0") << qlonglong(0) << QStringLiteral("共0条记录，每页30条，共1页") << 1;
    QTest::newRow("30") << qlonglong(30) << QStringLiteral("共30条记录，每页30条，共1页") << 1;
    QTest::newRow("31") << qlonglong(31) << QStringLiteral("共31条记录，每页30条，共2页") << 2;
    QTest::newRow("65") << qlonglong(65) << QStringLiteral("共65条记录，每页30条，共3页") << 3;
}

void TestOrderList::pageSummary()
{
    QFETCH(qlonglong, total);
    FormOrderList_online page;
    // A reply carries at most one page of orders while the total travels beside it: a total of 65
    // comes with 30 orders. The template argument is needed because total and 30 have different
    // types.
    page.slotRecvData(orders(1, int(qMin<qlonglong>(total, 30))), total, 1, 0, -1, QStringLiteral("2016-04-01"));
    QTEST(page.pageSummary(), "text");
    QTEST(page.pageCount(), "pages");
    // Page 1 has nothing before it, and the next button depends on the page count alone, not on
    // the number of rows received.
    QVERIFY(!page.button("m_pushButtonPrePage")->isEnabled());
    QCOMPARE(page.button("m_pushButtonNextPage")->isEnabled(), page.pageCount() > 1);
}

void TestOrderList::stateTexts_data()
{
    // An order can be a data column because the Qt meta-type system can hold its type; the row
    // keeps its own copy.
    QTest::addColumn<OrderMsg_c>("o");
    QTest::addColumn<QString>("text");
    // The frame counts decide the stage 7 texts. When done, failed and cancelled add up to the
    // total, the mix picks the text: 4 + 3 + 3 of 10 is partly failed, 0 + 7 + 3 is failed, and 0
    // + 0 + 10 is cancelled.
    QTest::newRow("stage 7 all done") << frames(7, 2, 1, 10, 10, 0, 0) << QStringLiteral("渲染成功");
    QTest::newRow("stage 7 partly failed") << frames(7, 2, 1, 10, 4, 3, 3) << QStringLiteral("部分失败");
    QTest::newRow("stage 7 all cancelled") << frames(7, 2, 1, 10, 0, 0, 10) << QStringLiteral("已取消");
    // A total of 0 frames counts as cancelled, not as done, although "all frames done" would hold
    // for 0 of 0 as well.
    QTest::newRow("stage 7 nothing") << frames(7, 2, 1, 0, 0, 0, 0) << QStringLiteral("已取消");
    QTest::newRow("stage 7 failed") << frames(7, 2, 1, 10, 0, 7, 3) << QStringLiteral("渲染失败");
    // 2 + 1 + 0 accounts for 3 of 10 frames, so the order has left frames open and reads as
    // abnormal.
    QTest::newRow("stage 7 open") << frames(7, 2, 1, 10, 2, 1, 0) << QStringLiteral("任务异常");
    // Stage 6 with result 2 looks at the counts too: 8 failed and 2 cancelled fill the 10 and read
    // as failed, while 5 + 3 in the next row leaves 2 open and reads as abnormal.
    QTest::newRow("stage 6 failed") << frames(6, 2, 2, 10, 0, 8, 2) << QStringLiteral("渲染失败");
    QTest::newRow("stage 6 error") << frames(6, 2, 2, 10, 5, 3, 0) << QStringLiteral("任务异常");
    // From here a row's name is stage/status/result. These orders have no frame counts set, so the
    // text comes from the three codes.
    QTest::newRow("1/2/1") << order(QStringLiteral("1"), 1, 2, 1) << QStringLiteral("待上传");
    QTest::newRow("1/1/0") << order(QStringLiteral("1"), 1, 1, 0) << QString();
    QTest::newRow("2/1/3") << order(QStringLiteral("1"), 2, 1, 3) << QStringLiteral("上传中");
    QTest::newRow("2/2/2") << order(QStringLiteral("1"), 2, 2, 2) << QStringLiteral("上传失败");
    QTest::newRow("2/3/0") << order(QStringLiteral("1"), 2, 3, 0) << QStringLiteral("上传中断");
    QTest::newRow("3/2/2") << order(QStringLiteral("1"), 3, 2, 2) << QStringLiteral("准备失败");
    QTest::newRow("4/3/1") << order(QStringLiteral("1"), 4, 3, 1) << QStringLiteral("准备中");
    QTest::newRow("5/2/1") << order(QStringLiteral("1"), 5, 2, 1) << QStringLiteral("排队中");
    QTest::newRow("6/1/2") << order(QStringLiteral("1"), 6, 1, 2) << QStringLiteral("渲染中");
    QTest::newRow("6/2/1") << order(QStringLiteral("1"), 6, 2, 1) << QStringLiteral("渲染成功");
    QTest::newRow("6/2/3") << order(QStringLiteral("1"), 6, 2, 3) << QStringLiteral("已取消");
    // Result 0 has no text under status 2, although the same stage has one under status 3 with
    // result 0.
    QTest::newRow("2/2/0") << order(QStringLiteral("1"), 2, 2, 0) << QString();
    QTest::newRow("stage 0") << order(QStringLiteral("1"), 0, 1, 1) << QString();
    QTest::newRow("status 0") << order(QStringLiteral("1"), 3, 0, 1) << QString();
    // Codes outside the known ranges, negative ones included, must end in an empty text and not in
    // a lookup past the table.
    QTest::newRow("outside") << order(QStringLiteral("1"), 12, 9, -4) << QString();
}

// A wide (maximised) window gives the name column the room the other columns leave; in a window
// too narrow for that it keeps its own width.
void TestOrderList::nameTakesTheRoomLeft_data()
{
    QTest::addColumn<int>("userType");
    QTest::newRow("with the submitter column") << 2;
    QTest::newRow("without it") << 1;
}

void TestOrderList::nameTakesTheRoomLeft()
{
    QFETCH(int, userType);
    FormOrderList_online page;
    page.setUserType(userType);
    auto *table = page.findChild<QTableView *>(QStringLiteral("m_tableWidget"));
    QVERIFY(table);
    const QHeaderView *header = table->horizontalHeader();
    const int name = int(OrderListModel::ColName);
    // Works from the current sizes at every call, so the expected width follows each resize.
    // Hidden columns are left out because they take no room.
    const auto roomLeft = [&] {
        int others = 0;
        for (int c = 0; c < header->count(); ++c) {
            if (c != name && !header->isSectionHidden(c))
                others += header->sectionSize(c);
        }
        return table->viewport()->width() - others;
    };
    QCOMPARE(header->isSectionHidden(int(OrderListModel::ColSubmitter)), userType != 2);
    page.resize(1600, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Both sides are evaluated again on every try, since the layout may need several turns of the
    // event loop after the window shows.
    QTRY_COMPARE_WITH_TIMEOUT(header->sectionSize(name), roomLeft(), 20000);
    const int wide = header->sectionSize(name);
    QVERIFY2(wide > 700, qPrintable(QString::number(wide)));
    // Narrow again, to a room 30 wider than its own width: never below its own width, never
    // wider than the room.
    page.resize(page.width() - (roomLeft() - 160), 600);
    // The window was made narrower by roomLeft() - 160: a room of 900 shrinks it by 740 and leaves
    // 160, which is 30 above the name's own 130. The expected value is taken from the room really
    // left, in case the window ends at another size.
    QTRY_COMPARE_WITH_TIMEOUT(header->sectionSize(name), qMax(130, roomLeft()), 20000);
    QVERIFY(header->sectionSize(name) < wide);
    // A column that gets wider takes its room from the name.
    const int before = header->sectionSize(name);
    // The 20 come off the name until it meets its floor: 160 becomes 140, but 145 would stop at
    // 130.
    table->horizontalHeader()->resizeSection(int(OrderListModel::ColTransId), header->sectionSize(int(OrderListModel::ColTransId)) + 20);
    // A plain comparison without retries: the name has to give way within the resizeSection() call
    // itself.
    QCOMPARE(header->sectionSize(name), qMax(130, before - 20));
}

void TestOrderList::stateTexts()
{
    QFETCH(OrderMsg_c, o);
    QTEST(FormOrderList_online::stateText(o), "text");
}

void TestOrderList::stateTableIsComplete()
{
    // Every stage 1..6 row: status 2 with result 3 is cancelled; status 1 and 3 ignore the result.
    for (int stage = 1; stage <= 6; ++stage) {
        QCOMPARE(FormOrderList_online::stateText(order(QStringLiteral("1"), stage, 2, 3)), QStringLiteral("已取消"));
        for (int result = 0; result <= 3; ++result) {
            // Result 0 serves as the reference, so this proves that the result makes no difference
            // without repeating the texts, which stateTexts() checks.
            QCOMPARE(FormOrderList_online::stateText(order(QStringLiteral("1"), stage, 1, result)),
                     FormOrderList_online::stateText(order(QStringLiteral("1"), stage, 1, 0)));
            QCOMPARE(FormOrderList_online::stateText(order(QStringLiteral("1"), stage, 3, result)),
                     FormOrderList_online::stateText(order(QStringLiteral("1"), stage, 3, 0)));
            // Status 0 has no text in any stage, whatever the result.
            QCOMPARE(FormOrderList_online::stateText(order(QStringLiteral("1"), stage, 0, result)), QString());
        }
    }
    // The error code tool tip of a failed step.
    QCOMPARE(OrderListModel::stateToolTip(order(QStringLiteral("1"), 3, 2, 2)), QStringLiteral("内部错误码：ERR322"));
    QCOMPARE(OrderListModel::stateToolTip(order(QStringLiteral("1"), 3, 2, 1)), QString());
}

// The local farm's orders as the list shows them: each one has a render state, through a new
// order, a cancel and missing files.
void TestOrderList::farmOrdersShowTheirState()
{
    FarmServer farm(FarmRole::Business);
    installBusinessHandlers(farm);
    farmorder::installOrderRoadHandlers(farm);
    // Port 0 lets the system choose a free port, so test runs side by side do not collide; the
    // client asks the server which one it got.
    QVERIFY(farm.listen(0));
    RawFrameClient socket;
    QVERIFY(socket.connectTo(farm.serverPort()));

    const QString demo = QString::fromLatin1(farmbusiness::kDemoOrder);
    QMap<QString, QString> states = farmStates(socket);
    QCOMPARE(states.value(demo), QStringLiteral("渲染中"));
    QCOMPARE(states.value(QStringLiteral("DD20240228007")), QStringLiteral("排队中"));

    // The steps build on each other: the new order first waits for its upload, command 198 moves
    // it to uploading, and command 196 then makes it a failed upload. The farm keeps the state, so
    // their order matters.
    const QString created = ask(socket, 1, 1, R"({"name":"a","files":["C:\\temp\\a.max"]})").value(QStringLiteral("trans_id")).toString();
    QVERIFY(!created.isEmpty());
    QCOMPARE(farmStates(socket).value(created), QStringLiteral("待上传"));
    ask(socket, 1, 198, QStringLiteral(R"({"orderId":"%1","totalSize":10})").arg(created).toUtf8());
    QCOMPARE(farmStates(socket).value(created), QStringLiteral("上传中"));
    ask(socket, 1, 196, QStringLiteral(R"({"orderId":"%1","uploadFileId":1})").arg(created).toUtf8());
    // The reply is not looked at; the cancel is judged by the list fetched next, where the demo
    // order has gone from rendering to cancelled.
    ask(socket, 1, 2, QStringLiteral(R"({"trans_id":"%1","targetId":"-1"})").arg(demo).toUtf8());
    states = farmStates(socket);
    QCOMPARE(states.value(created), QStringLiteral("上传失败"));
    QCOMPARE(states.value(demo), QStringLiteral("已取消"));
    // Covers the orders this test never touched as well. A blank text would mean the farm uses a
    // combination of codes that the state table does not know.
    for (auto it = states.cbegin(); it != states.cend(); ++it)
        QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
}

void TestOrderList::checksKeptAcrossRefreshes()
{
    FormOrderList_online page;
    page.slotRecvData(orders(1, 3), 3, 1, 0, -1, QString());
    // A click in column 0 marks its row and leaves the other marks alone, so orders 1 and 3 are
    // now checked.
    page.slotCellClicked(0, 0);
    page.slotCellClicked(2, 0);
    QCOMPARE(page.rows().at(0).isChecked, true);
    QCOMPARE(page.rows().at(2).isChecked, true);
    // A click into a data column leaves only that row checked.
    page.slotCellClicked(1, 4);
    QCOMPARE(page.rows().at(0).isChecked, false);
    QCOMPARE(page.rows().at(1).isChecked, true);
    // Adds order 1 to order 2, so the marks to carry over are 1 and 2.
    page.slotCellClicked(0, 0);
    // Order 2 and 1 stay, 3 goes; the new order 4 comes unchecked.
    QList<OrderMsg_c> next{order(QStringLiteral("4")), order(QStringLiteral("2")), order(QStringLiteral("1"))};
    // Marks follow the order number and not the row: order 4 now stands in row 0, which was
    // checked, and has to come up unchecked.
    page.slotRecvData(next, 3, 1, 0, -1, QString());
    QCOMPARE(page.rows().at(0).isChecked, false);
    QCOMPARE(page.rows().at(1).isChecked, true);
    QCOMPARE(page.rows().at(2).isChecked, true);
    // Row 1 is order 2, whose mark came through the refresh; its highlight must have come along
    // with it.
    QCOMPARE(page.model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(QStringLiteral("#d3e2f4")));
    // The refresh button's refreshing row keeps the marks for the page it asks for.
    page.slotRefreshOrderList();
    // The refreshing row is no order, so rows() is empty while the marks wait for the reply.
    QCOMPARE(page.rows().size(), 0);
    page.slotRecvData({order(QStringLiteral("1")), order(QStringLiteral("5"))}, 2, 1, 0, -1, QString());
    QCOMPARE(page.rows().at(0).isChecked, true);
    QCOMPARE(page.rows().at(1).isChecked, false);
    // Order 2 was checked but missing from the last reply. Now that it is back in row 1 it is
    // unchecked: a mark is dropped as soon as a page arrives without its order.
    page.slotRecvData(next, 3, 1, 0, -1, QString());
    QCOMPARE(page.rows().at(1).isChecked, false);
    // Select all from the header, and off again.
    page.slotSelectAll(true);
    QVERIFY(page.headerView()->isChecked());
    page.slotSelectAll(false);
    QVERIFY(!page.headerView()->isChecked());
}

void TestOrderList::timeOrDate_data()
{
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("serverDate");
    QTest::addColumn<QString>("shown");
    // The text is split at the space. If the date part equals the server date the time part is
    // shown, otherwise the date part.
    QTest::newRow("today") << QStringLiteral("2016-04-01 09:30:00") << QStringLiteral("2016-04-01") << QStringLiteral("09:30:00");
    QTest::newRow("other day") << QStringLiteral("2016-03-30 09:30:00") << QStringLiteral("2016-04-01") << QStringLiteral("2016-03-30");
    QTest::newRow("no space") << QStringLiteral("yesterday") << QStringLiteral("2016-04-01") << QStringLiteral("yesterday");
    // The date matches, but there is no time part to show, so the whole text stays instead of an
    // empty cell.
    QTest::newRow("no space, today") << QStringLiteral("2016-04-01") << QStringLiteral("2016-04-01") << QStringLiteral("2016-04-01");
    // An empty server date equals no date, so an order is never taken for today's without it.
    QTest::newRow("no server date") << QStringLiteral("2016-04-01 09:30:00") << QString() << QStringLiteral("2016-04-01");
}

void TestOrderList::timeOrDate()
{
    QFETCH(QString, created);
    QFETCH(QString, serverDate);
    FormOrderList_online page;
    OrderMsg_c o = order(QStringLiteral("7"));
    o.CREATE_TIME = created;
    page.slotRecvData({o}, 1, 1, 0, -1, serverDate);
    QTEST(page.model()->index(0, OrderListModel::ColTime).data().toString(), "shown");
}

void TestOrderList::costTexts_data()
{
    QTest::addColumn<double>("cost");
    QTest::addColumn<QString>("text");
    // Exactly 0 is shown as a dash, while a cost that merely rounds to nothing, such as 0.001
    // below, keeps its digits as 0.00.
    QTest::newRow("0") << 0.0 << QStringLiteral("-");
    QTest::newRow("12.5") << 12.5 << QStringLiteral("12.50");
    QTest::newRow("1234567") << 1234567.0 << QStringLiteral("1234567.00");
    QTest::newRow("0.005 rounds up") << 0.005 << QStringLiteral("0.01");
    QTest::newRow("below a cent") << 0.001 << QStringLiteral("0.00");
    // Negative costs round to the nearest cent as well: -3.456 lies closer to -3.46 than to -3.45.
    QTest::newRow("negative") << -3.456 << QStringLiteral("-3.46");
}

void TestOrderList::costTexts()
{
    QFETCH(double, cost);
    QTEST(OrderListModel::costText(cost), "text");
}

void TestOrderList::emptyAndRefreshingLooks()
{
    FormOrderList_online page;
    QSignalSpy noRows(&page, &FormOrderList_online::signalNoRows);
    page.slotRecvData({}, 0, 1, 0, -1, QString());
    QCOMPARE(page.emptyText(), QStringLiteral("暂无任务"));
    QCOMPARE(page.model()->rowCount(), 0);
    // The last emission counts, so the page may announce the same state more than once.
    QCOMPARE(noRows.last().at(0).toBool(), true);
    QVERIFY(page.headerView()->hasNoRows());

    page.slotRefreshOrderList();
    QVERIFY(page.isRefreshing());
    QCOMPARE(page.emptyText(), QStringLiteral("正在刷新……"));
    // The refreshing text sits in the first cell and needs it stretched over all columns;
    // otherwise it would be cut to the width of the first one.
    QCOMPARE(page.table()->columnSpan(0, 0), OrderListModel::ColumnCount);
    page.slotCellClicked(0, 0);  // the refreshing row takes no clicks

    // After a search an empty reply means that nothing matched, so the same empty list gets
    // another text than at the start of this test.
    page.slotSearchOrder();
    page.slotRecvData({}, 0, 1, 0, -1, QString());
    QVERIFY(!page.isRefreshing());
    QCOMPARE(page.emptyText(), QStringLiteral("没有查询到符合条件的记录"));

    page.slotRecvData(orders(1, 2), 2, 1, 0, -1, QString());
    QCOMPARE(page.emptyText(), QString());
    QCOMPARE(noRows.last().at(0).toBool(), false);
    // The span has to be taken back when orders arrive, or the first order would show its first
    // cell across the whole row.
    QCOMPARE(page.table()->columnSpan(0, 0), 1);
}

void TestOrderList::emptyPageAskedWithATypedText_data()
{
    // The letters in the search box, no search run; how the page is asked for; the empty page's
    // text, in Chinese and in English.
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("ask");
    QTest::addColumn<QString>("text");
    const struct
    {
        const char *name;
        const char *typed;
        const char *ask;
        // True selects the text for a list that is simply empty, false the one for a search
        // without hits.
        bool matches;
    } cases[] = {
        {"typed, the refresh button", "qwerty", "refresh", false},
        {"typed, the silent refresh", "qwerty", "timer", false},
        {"typed, a page typed into the page box", "DD7", "page box", false},
        {"typed, a sort click", "DD7", "sort", false},
        {"nothing typed, the refresh button", "", "refresh", true},
    };
    // Five cases in two languages make ten rows, with names such as "English, typed, a sort
    // click".
    for (const bool english : {false, true}) {
        for (const auto &c : cases) {
            const QString text = c.matches ? (english ? QStringLiteral("No jobs yet") : QStringLiteral("暂无任务"))
                                           : (english ? QStringLiteral("No records match the search")
                                                      : QStringLiteral("没有查询到符合条件的记录"));
            QTest::addRow("%s, %s", english ? "English" : "Chinese", c.name)
                << english << QString::fromLatin1(c.typed) << QString::fromLatin1(c.ask) << text;
        }
    }
}

// A page asked for with a text in the search box (which it carries) and answered with no order:
// nothing matched the text; with nothing typed the list is just empty.
void TestOrderList::emptyPageAskedWithATypedText()
{
    QFETCH(bool, english);
    QFETCH(QString, typed);
    QFETCH(QString, ask);
    QTranslator translator;
    // A failed check returns from the test at once, so the guard takes the translator out on every
    // path, before the translator itself is destroyed. Left installed, it would carry its language
    // into the tests that follow.
    const auto restore = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    // The language is set before the page is built, so texts made during construction already come
    // in the row's language.
    QVERIFY(speak(translator, english, QStringLiteral(KORVANE_QM)));
    FormOrderList_online page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.slotRecvData(orders(1, 3), 3, 1, 0, -1, QString());
    QTest::keyClicks(page.findChild<MyLineEdit *>(QStringLiteral("le_SearchContent")), typed);
    // The spy starts after the typing, so the count of 1 below belongs to the asking alone.
    QSignalSpy refresh(&page, &FormOrderList_online::signalRefreshOrderList);
    if (ask == QLatin1String("refresh"))
        page.button("m_pushButtonRefresh")->click();
    else if (ask == QLatin1String("timer"))
        page.slotTimeOut();
    else if (ask == QLatin1String("page box"))
        page.slotGotoPage(1);
    else
        page.headerView()->slotHeaderClicked(8);
    QCOMPARE(refresh.count(), 1);
    // Argument 3 of the signal is the search text: what stands in the box goes along with any of
    // these requests, though no search was started.
    QCOMPARE(refresh.last().at(3).toString(), typed);
    page.slotRecvData({}, 0, 1, 0, -1, QString());
    QVERIFY(page.hasNoRows());
    QTEST(page.emptyText(), "text");
}

void TestOrderList::orderCreatedWhileTyping_data()
{
    // Where the keys are when the new order's reply arrives.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("kept");
    QTest::newRow("in the search box") << QStringLiteral("search box") << true;
    QTest::newRow("in the page box") << QStringLiteral("page box") << false;
    QTest::newRow("in another window") << QStringLiteral("another window") << false;
}

// An order created while the user types into the search box leaves the letters there, and the
// next ones follow them; the page comes again for the letters. Anywhere else the keys may be, the
// box is emptied and the new order shows.
void TestOrderList::orderCreatedWhileTyping()
{
    QFETCH(QString, keys);
    QFETCH(bool, kept);
    FormOrderList_online page;
    page.resize(1240, 700);
    page.show();
    // The window must be active and not merely exposed, because a widget gets the keyboard focus
    // only in the active window.
    QVERIFY(QTest::qWaitForWindowActive(&page));
    page.slotRecvData(orders(1, 3), 3, 1, 0, -1, QString());
    auto *box = page.findChild<MyLineEdit *>(QStringLiteral("le_SearchContent"));
    QVERIFY(box);
    box->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(box->hasFocus());
    // The keys go to whichever widget has the focus, as a user's would. Sent straight to the box,
    // they would arrive there even if it had lost the focus.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("DD77"));
    QCOMPARE(box->text(), QStringLiteral("DD77"));
    QWidget other;
    auto *otherField = new QLineEdit(&other);
    if (keys == QLatin1String("page box")) {
        // The list's own (the sub-job panel beside it has one too, hidden).
        for (LineEditPageNum *pageBox : page.findChildren<LineEditPageNum *>()) {
            // findChildren() returns the hidden box too, and a hidden widget cannot take the
            // focus.
            if (pageBox->isVisible())
                pageBox->setFocus(Qt::MouseFocusReason);
        }
    } else if (keys == QLatin1String("another window")) {
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        otherField->setFocus(Qt::MouseFocusReason);
    }
    // Focus changes may arrive late from the window system. The slot below depends on where the
    // focus is, so the test waits until it has settled.
    QTRY_COMPARE(box->hasFocus(), kept);

    QSignalSpy refresh(&page, &FormOrderList_online::signalRefreshOrderList);
    page.slotClearQueryConditions();
    QCOMPARE(box->text(), kept ? QStringLiteral("DD77") : QString());
    QCOMPARE(refresh.count(), 1);
    // Whether the box was kept or emptied, the request carries its content: DD77 in the first row,
    // an empty text in the others.
    QCOMPARE(refresh.last().at(3).toString(), box->text());
    QVERIFY(page.isRefreshing());
    if (kept) {
        // Typed while the page is still refreshing: the request must have left both the focus and
        // the cursor where they were, so that 01 follows DD77.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("01"));
        QCOMPARE(box->text(), QStringLiteral("DD7701"));
        // Nothing carries the letters typed so far: the page says so.
        page.slotRecvData({}, 0, 1, 0, -1, QString());
        QCOMPARE(page.emptyText(), QStringLiteral("没有查询到符合条件的记录"));
        // The rest belongs to an emptied box, where the unfiltered list comes with the new order
        // on top.
        return;
    }
    page.slotRecvData(QList<OrderMsg_c>{order(QStringLiteral("9"))} + orders(1, 3), 4, 1, 0, -1, QString());
    QCOMPARE(page.model()->orderCount(), 4);
    QCOMPARE(page.rows().first().order.TRANS_ID, QStringLiteral("9"));
    QCOMPARE(page.emptyText(), QString());
}

// An unanswered request ends in a visible error after 30 s on the page's clock; the next page
// replaces it, and a new request shows the refreshing row again.
void TestOrderList::refreshingRowTimesOut()
{
    FormOrderList_online page;
    page.resize(1200, 640);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    qint64 now = 0;
    // The status row reads this variable as its time, so the test moves the clock by assigning to
    // it instead of waiting 30 s.
    page.statusRow()->setClock([&now] { return now; });
    page.slotRecvData(orders(1, 2), 2, 1, 0, -1, QString());
    page.slotRefreshOrderList();
    // The limit itself counts as timed out: one millisecond before it the row still waits, and
    // exactly at it the error appears.
    now = ListStatusRow::kTimeoutMs - 1;
    page.statusRow()->checkTimeout();
    QVERIFY(page.isRefreshing());
    now = ListStatusRow::kTimeoutMs;
    page.statusRow()->checkTimeout();
    QVERIFY(!page.isRefreshing());
    QCOMPARE(page.emptyText(), QStringLiteral("刷新超时，请检查网络后重试"));
    QVERIFY(keepScreenshot(&page, QStringLiteral("orderlist-timed-out.png")));
    QCOMPARE(page.table()->columnSpan(0, 0), OrderListModel::ColumnCount);
    // rowCount() counts the error row, while orderCount() counts orders only. An empty list, by
    // contrast, has no row at all.
    QCOMPARE(page.model()->rowCount(), 1);
    page.slotCellClicked(0, 0);  // the error row takes no clicks
    // With no order to tick, selecting all must leave the header box unticked.
    page.slotSelectAll(true);
    QVERIFY(!page.headerView()->isChecked());

    page.slotRecvData(orders(1, 2), 2, 1, 0, -1, QString());
    QCOMPARE(page.emptyText(), QString());
    QCOMPARE(page.model()->orderCount(), 2);
    QCOMPARE(page.table()->columnSpan(0, 0), 1);
    // Two orders make a single page, yet asking for the next one still sends the page into its
    // refreshing look.
    page.slotGetNextPage();
    QVERIFY(page.isRefreshing());
    QCOMPARE(page.emptyText(), QStringLiteral("正在刷新……"));
}

void TestOrderList::requestsAndPaging()
{
    FormOrderList_online page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QSignalSpy refresh(&page, &FormOrderList_online::signalRefreshOrderList);
    QSignalSpy search(&page, &FormOrderList_online::signalSearchOrder);
    // 95 orders at 30 a page make 4 pages, and orders 31 to 60 are the second, so there is a page
    // on either side.
    page.slotRecvData(orders(31, 30), 95, 2, 0, -1, QString());
    QCOMPARE(page.currentPage(), 2);
    QVERIFY(page.button("m_pushButtonPrePage")->isEnabled());

    page.slotGetNextPage();
    QCOMPARE(refresh.last().at(2).toInt(), 3);
    // Page numbers are held within 1 and the page count: 0 becomes 1, and 99 below becomes 4.
    page.slotGotoPage(0);
    QCOMPARE(refresh.last().at(2).toInt(), 1);
    page.slotGotoPage(99);
    QCOMPARE(refresh.last().at(2).toInt(), 4);
    // No reply has come since page 4 was asked for, and the step back still gives 3: it counts
    // from the page last requested, not from the one last received.
    page.slotGetPreviousPage();
    QCOMPARE(refresh.last().at(2).toInt(), 3);

    // The timer asks silently for the page shown, with whatever the search box holds.
    page.slotRecvData(orders(31, 30), 95, 2, 0, -1, QString());
    page.slotSearchContentChanged(QStringLiteral("A1"));
    page.slotTimeOut();
    QVERIFY(!page.isRefreshing());
    // The arguments begin with the sort column, its direction, the page and the search text. Page
    // 2 is asked for again because the reply above put the page back there.
    QCOMPARE(refresh.last(), (QList<QVariant>{QStringLiteral("TRANS_ID"), 1, 2, QStringLiteral("A1"), 0, 0}));

    // A search starts at page 1 and a state filter searches at once.
    page.slotOrderStatusChanged(3);
    // The page shown was 2, but a narrower list may not have that many pages, so the search goes
    // back to the first. Argument 5 is the chosen state.
    QCOMPARE(search.last().at(2).toInt(), 1);
    QCOMPARE(search.last().at(5).toInt(), 3);

    // The refresh timer's period is the page's own, injectable.
    page.setRefreshInterval(5);
    const int before = refresh.count();
    // At 5 ms several ticks may pass before the check, so it asks for more requests than before
    // and not for an exact number.
    QTRY_VERIFY_WITH_TIMEOUT(refresh.count() > before, 20000);
}

void TestOrderList::silentRefreshOnlyWhenSeen_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("asks");
    QTest::newRow("shown, online") << true << true << true;
    QTest::newRow("hidden") << false << true << false;
    QTest::newRow("link down") << true << false << false;
    QTest::newRow("hidden, link down") << false << false << false;
}

void TestOrderList::silentRefreshOnlyWhenSeen()
{
    QFETCH(bool, shown);
    QFETCH(bool, online);
    QWidget window;
    // The page is a child here, so it can be hidden while its window stays on screen, like a page
    // behind another.
    auto *page = new FormOrderList_online(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    page->setVisible(shown);
    page->setOnline(online);
    QSignalSpy refresh(page, &FormOrderList_online::signalRefreshOrderList);
    page->slotTimeOut();
    QTEST(!refresh.isEmpty(), "asks");
    // The link back up and the page shown again: the next tick asks.
    page->setOnline(true);
    page->show();
    page->slotTimeOut();
    QVERIFY(!refresh.isEmpty());
    // A visible request goes out whatever the link: the user sees it wait, then time out.
    refresh.clear();
    page->setOnline(false);
    page->slotRefreshOrderList();
    QCOMPARE(refresh.count(), 1);
}

// The window hidden to the tray, or the page behind another: the refresh timer stops (no wake-up
// every ten seconds for nothing); shown again, it runs at its period.
void TestOrderList::refreshTimerOnlyWhileShown()
{
    QWidget window;
    auto *page = new FormOrderList_online(&window);
    // The timer waits for the first show; building the page does not start it.
    QVERIFY(!page->isRefreshRunning());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(page->isRefreshRunning());
    // Hiding the window sends a hide event to the page inside it as well, though nobody called
    // hide() on the page.
    window.hide();
    QVERIFY(!page->isRefreshRunning());
    window.show();
    // No waiting is needed: Qt delivers the show event within show(), and that is when the timer
    // has to start again.
    QVERIFY(page->isRefreshRunning());
    page->hide();
    QVERIFY(!page->isRefreshRunning());
    page->show();
    QVERIFY(page->isRefreshRunning());
    QSignalSpy refresh(page, &FormOrderList_online::signalRefreshOrderList);
    page->setOnline(true);
    // The timer is already running, so the new period has to reach it without the page being
    // hidden and shown again.
    page->setRefreshInterval(5);
    QTRY_VERIFY_WITH_TIMEOUT(!refresh.isEmpty(), 20000);
}

void TestOrderList::headerSorting()
{
    FormOrderList_online page;
    QSignalSpy sorted(page.headerView(), &SortableHeaderView::signalHeaderClicked);
    QSignalSpy refresh(&page, &FormOrderList_online::signalRefreshOrderList);
    // A first click on a section sorts with direction 0, and further clicks swap between 1 and 0.
    page.headerView()->slotHeaderClicked(2);
    page.headerView()->slotHeaderClicked(2);
    page.headerView()->slotHeaderClicked(2);
    QCOMPARE(sorted.count(), 3);
    QCOMPARE(sorted.at(0).at(1).toInt(), 0);
    QCOMPARE(sorted.at(1).at(1).toInt(), 1);
    QCOMPARE(sorted.at(2).at(1).toInt(), 0);
    page.headerView()->slotHeaderClicked(8);
    // Section 8 starts at direction 0 whatever section 2 was left at. Section 2 then reports -1,
    // which means no arrow, so one section at a time shows the sorting.
    QCOMPARE(sorted.last(), (QList<QVariant>{8, 0}));
    QCOMPARE(page.headerView()->sortState(2), -1);
    QCOMPARE(refresh.last().at(0).toString(), QStringLiteral("CREATE_TIME"));
    QCOMPARE(refresh.last().at(1).toInt(), 0);
    // Other sections send nothing and change no arrow.
    page.headerView()->slotHeaderClicked(5);
    // Still the three clicks on section 2 and the one on section 8.
    QCOMPARE(sorted.count(), 4);
    QCOMPARE(page.headerView()->sortState(8), 0);
}

void TestOrderList::refreshAnnouncesChangesOnly()
{
    FormOrderList_online page;
    page.slotRecvData(orders(1, 5), 5, 1, 0, -1, QString());
    // Both spies start after the first page, so filling the empty model does not count.
    QSignalSpy reset(page.model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(page.model(), &QAbstractItemModel::dataChanged);
    QList<OrderMsg_c> next = orders(1, 5);
    // One field of the fourth order differs. The refresh must find that single cell by comparison;
    // a model reset would throw away the view's selection and current cell.
    next[3].uploadProgress = 40;
    page.slotRecvData(next, 5, 1, 0, -1, QString());
    QCOMPARE(reset.count(), 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), page.model()->index(3, OrderListModel::ColProgress));
    // The controller's progress push reaches the order's progress cell only.
    changed.clear();
    OrderMsg_c progress = order(QStringLiteral("2"));
    progress.uploadProgress = 70;
    // The order is matched by its number: "2" stands in row 1, and the value pushed here can be
    // read back from that row.
    page.slotUpdateProgress(progress);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(page.model()->index(1, OrderListModel::ColProgress).data(OrderListModel::ProgressRole).toInt(), 70);
}

void TestOrderList::modelPassesTester()
{
    FormOrderList_online page;
    // Attached before the first page, so the tester checks the model's signals and indexes through
    // every change below: orders, hover, check mark, refreshing row, other orders and the empty
    // list. Any breach fails the test.
    QAbstractItemModelTester tester(page.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    page.slotRecvData(orders(1, 4), 4, 1, 0, -1, QStringLiteral("2016-04-01"));
    page.slotCellEnter(2, 1);
    page.slotCellClicked(1, 0);
    page.slotRefreshOrderList();
    page.slotRecvData(orders(2, 3), 3, 1, 0, -1, QString());
    page.slotSearchOrder();
    page.slotRecvData({}, 0, 1, 0, -1, QString());
}

void TestOrderList::actionButtonsFollowTheRow()
{
    FormOrderList_online page;
    // One frame of one is done, so the order is finished and there is nothing left to cancel.
    page.slotRecvData({frames(7, 2, 1, 1, 1, 0, 0)}, 1, 1, 0, -1, QString());
    page.slotCellClicked(0, 1);
    QVERIFY(page.rows().at(0).isChecked);
    // A rendered order: its sub-jobs and its record, nothing to cancel.
    QVERIFY(page.button("m_pushButtonSubList")->isEnabled());
    QVERIFY(page.button("m_pushButtonDeleteRecord")->isEnabled());
    QVERIFY(!page.button("m_pushButtonCancel")->isEnabled());
    QVERIFY(page.button("m_pushButtonRefresh")->isEnabled());
    // isHidden() and not isVisible(): the page was never shown, so isVisible() would be false for
    // every button and prove nothing.
    QVERIFY(page.button("m_pushButtonOrderDispatch")->isHidden());
    // Account type 2 sees the submitter column, the others do not.
    page.setUserType(1);
    QVERIFY(page.table()->isColumnHidden(OrderListModel::ColSubmitter));
    FormOrderList_online typeTwo;
    typeTwo.setUserType(2);
    QVERIFY(!typeTwo.table()->isColumnHidden(OrderListModel::ColSubmitter));
}

// From the first paint on the tool row stands as a list with nothing ticked leaves it: neither the
// request nor the list's arrival moves or changes a button.
void TestOrderList::toolRowStandsStillWhileTheListLoads()
{
    FormOrderList_online page;
    page.resize(1240, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QWidget *row = page.button("m_pushButtonSubList")->parentWidget();
    // The looks of the row's buttons as texts, so two moments can be compared in one go and a
    // difference shows up as readable lines.
    const QStringList first = toolRowLooks(&page, row);
    printToolRow("first paint", first);
    page.slotRefreshOrderList();
    // A layout applies its changes later through the event loop. Without settling, the snapshot
    // could be taken before a button has moved.
    settleLayouts();
    QCOMPARE(toolRowLooks(&page, row), first);
    // A total of 100000 gives 3334 pages, so the summary grows to long figures while the page
    // still holds 30 orders.
    page.slotRecvData(orders(1, 30), 100000, 1, 0, -1, QStringLiteral("2016-04-01"));
    settleLayouts();
    const QStringList shown = toolRowLooks(&page, row);
    printToolRow("list shown", shown);
    QCOMPARE(shown, first);
}

void TestOrderList::transferButtonShowsRunningTransfers()
{
    FormOrderList_online page;
    auto *button = page.findChild<QPushButton *>(QStringLiteral("m_pushButtonTransListCover"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("传输列表"));
    // QIcon has no comparison, so the icons are compared as images drawn at one fixed size.
    const QImage idle = button->icon().pixmap(17, 17).toImage();
    QVERIFY(!idle.isNull());
    page.slotShowTransBtn(1);
    const QImage running = button->icon().pixmap(17, 17).toImage();
    QVERIFY(running != idle);
    // With the count back at 0 the idle icon must return pixel for pixel.
    page.slotShowTransBtn(0);
    QCOMPARE(button->icon().pixmap(17, 17).toImage(), idle);
}

// Supplies main() with the QApplication that widgets need. The moc file is included below because
// a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestOrderList)
#include "tst_OrderList.moc"
