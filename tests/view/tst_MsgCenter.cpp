// The message centre: its controller's requests and replies, and the page's paging, ticks,
// deletions and pop-ups.

#include "CtrlMsgCenter.h"
#include "Dialog.h"
#include "FormFloatMessage.h"
#include "FormMsgCenter.h"
#include "HeaderViewMsgCenter.h"
#include "ModalAnswer.h"
#include "PackageHead.h"

#include <QDateTime>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

namespace {

// Packs a body the way slotRecvData takes it, leaving the tests to vary the command, state, body
// and value. Command 3 brings a message list and 4 the outcome of a deletion. The value is a time
// stamp in milliseconds, from which the list reply takes its day; tests that don't look at the day
// leave it at 0.
QByteArray reply(int cmd, int state, const QByteArray &body, qint64 value = 0)
{
    return buildReplyPacket(1, 0, 255, cmd, value, state, body);
}

// Ids run on from first, so a test can work out what each table row must hold: rows(11, 3) gives
// ids 11, 12 and 13 with the texts 消息11 to 消息13. A status of 1 puts a row in the page's list, 0
// makes it a pop-up. A count of 0 gives an empty list.
QList<MsgCenterRow_c> rows(int first, int count, int status = 1, const QString &time = QStringLiteral("2016-04-01 09:30:00"))
{
    QList<MsgCenterRow_c> list;
    for (int i = 0; i < count; ++i) {
        MsgCenterRow_c row;
        row.ID = first + i;
        row.MESSAGE_CONTENT = QStringLiteral("消息%1").arg(first + i);
        row.TX_TYPE = QStringLiteral("订单");
        row.TX_TIME = time;
        row.STATUS = status;
        list << row;
    }
    return list;
}

// Turns one recorded request into a list of its three numbers, so that a single comparison covers
// them together: page length, page and kind. The caller must know that emission i exists, since
// the spy is indexed without a check.
QList<int> request(const QSignalSpy &spy, int i)
{
    return {spy.at(i).at(0).toInt(), spy.at(i).at(1).toInt(), spy.at(i).at(2).toInt()};
}

// Closing may delete a dialog or leave it alive, so the work takes two passes over QPointers,
// which turn null once their dialog is gone. The second pass deletes what close() left, at once
// and without waiting for the event loop, and skips the null entries.
void closePopups(FormMsgCenter &page)
{
    for (const QPointer<Dialog> &d : page.popups())
        if (d)
            d->close();
    for (const QPointer<Dialog> &d : page.popups())
        if (d)
            delete d.data();
}

} // namespace

// Slots ending in _data run before the slot of the same name and fill the table that it reads with
// QFETCH, one run per row. The tests build their own controller or page, so they don't depend on
// the order they run in.
class TestMsgCenter : public QObject
{
    Q_OBJECT
private slots:
    // QSignalSpy stores signal arguments as QVariant, and listReplies reads a
    // QList<MsgCenterRow_c> back out of one. The registration therefore has to come before the
    // first spy, and initTestCase runs ahead of the other tests.
    void initTestCase() { registerMessageRecordMetaTypes(); }
    void controllerRequests();
    void pollsOnlyWhileLoggedIn();
    void listReplies_data();
    void listReplies();
    void deletionReplies_data();
    void deletionReplies();
    void paging_data();
    void paging();
    void stepsBackBehindTheLastPage();
    void timeColumn_data();
    void timeColumn();
    void ticksSurviveARefresh();
    void clicksAndSelectAll();
    void batchDeleteSendsCheckedIds();
    void rowDeleteSendsItsOwnId();
    void popupsOncePerIdAtMostFive();
    void popupsGoWithTheCentre();
    void otherKindKeepsTheListAndPopsUp();
    void floatMessageWraps();
    void fullPageHasNoSideScroll();
    void headerBoxStandsOverTheRowBoxes();
};

// The page given to slotRefresh is remembered and used again by slotRefreshMsgCenter. The float
// request sits between the two on purpose: it asks for page 1 of kind 0, and the third request
// must still name page 3, so it may not disturb the remembered page.
void TestMsgCenter::controllerRequests()
{
    CtrlMsgCenter ctrl;
    QSignalSpy asks(&ctrl, &CtrlMsgCenter::signalSendGetMsgData);
    QSignalSpy deletes(&ctrl, &CtrlMsgCenter::signalSendDelMsg);
    QCOMPARE(ctrl.currentPage(), 1);
    ctrl.slotRefresh(3);
    ctrl.slotRefreshFloatMsg();
    ctrl.slotRefreshMsgCenter();
    QCOMPARE(asks.count(), 3);
    QCOMPARE(request(asks, 0), (QList<int>{20, 3, 1}));
    QCOMPARE(request(asks, 1), (QList<int>{20, 1, 0}));
    QCOMPARE(request(asks, 2), (QList<int>{20, 3, 1}));
    // The ids travel as one comma-separated string, which the controller hands on unchanged.
    ctrl.slotSendDelMsg(QStringLiteral("12,15"));
    QCOMPARE(deletes.count(), 1);
    QCOMPARE(deletes.at(0).at(0).toString(), QStringLiteral("12,15"));
}

void TestMsgCenter::pollsOnlyWhileLoggedIn()
{
    CtrlMsgCenter ctrl;
    // Short intervals let both polls fire well within the waits below.
    ctrl.setIntervals(5, 7);
    QSignalSpy asks(&ctrl, &CtrlMsgCenter::signalSendGetMsgData);
    QVERIFY(!ctrl.isPolling());
    ctrl.slotRefresh(2);
    // slotRefresh(2) sends {20, 2, 1} itself, the very request the centre poll is expected to
    // send. Without the clear it would pass for a poll.
    asks.clear();
    ctrl.slotSetPolling(true);
    QVERIFY(ctrl.isPolling());
    // Two requests need not be one of each sort, since one timer can fire twice before the other
    // fires at all. The loop below sorts out which have come so far.
    QTRY_VERIFY_WITH_TIMEOUT(asks.count() >= 2, 20000);
    bool sawFloat = false, sawCentre = false;
    for (int i = 0; i < asks.count(); ++i) {
        sawFloat |= request(asks, i) == QList<int>{20, 1, 0};
        sawCentre |= request(asks, i) == QList<int>{20, 2, 1};
    }
    // If the first look found no request for the centre, the lambda scans the growing spy again on
    // each try until one turns up. Page 2 in it shows that the poll asks for the page last chosen,
    // not for page 1.
    QTRY_VERIFY_WITH_TIMEOUT(sawCentre || [&] {
        for (int i = 0; i < asks.count(); ++i)
            if (request(asks, i) == QList<int>{20, 2, 1})
                return true;
        return false;
    }(), 20000);
    QVERIFY(sawFloat);
    ctrl.slotSetPolling(false);
    QVERIFY(!ctrl.isPolling());
}

// Where emitted is 0, the row count, total and kind are fillers: listReplies returns before it
// looks at them.
void TestMsgCenter::listReplies_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("stamp");
    QTest::addColumn<int>("emitted");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<qlonglong>("total");
    QTest::addColumn<int>("kind");
    // The id is 4294967296 + 15, so it would come out as 15 if it were cut to 32 bits anywhere on
    // the way. The total of 45 beside a single row shows that the total is taken from the reply
    // and not counted from the rows.
    QTest::newRow("rows") << 0
                          << QByteArray(R"({"page":1,"total":45,"status":1,"rows":[{"ID":4294967311,"MESSAGE_CONTENT":"a","STATUS":1,"TX_TIME":"2016-04-01 09:30:00","TX_TYPE":"订单"}]})")
                          << qint64(1459474200000) << 1 << 1 << qlonglong(45) << 1;
    // A reply without a rows key is still a valid answer: the signal goes out with an empty list
    // and keeps the total of 7.
    QTest::newRow("no rows") << 0 << QByteArray(R"({"total":7,"status":0})") << qint64(0) << 1 << 0 << qlonglong(7) << 0;
    // The body here would parse well, so it is the state alone that stops the signal. The two rows
    // after it have state 0 and fail on the body: one is cut off, the other is an array where an
    // object is needed.
    QTest::newRow("state not 0") << 1 << QByteArray(R"({"total":7,"status":1})") << qint64(0) << 0 << 0 << qlonglong(0) << 0;
    QTest::newRow("not JSON") << 0 << QByteArray("{\"total\":") << qint64(0) << 0 << 0 << qlonglong(0) << 0;
    QTest::newRow("not an object") << 0 << QByteArray("[1,2]") << qint64(0) << 0 << 0 << qlonglong(0) << 0;
}

void TestMsgCenter::listReplies()
{
    QFETCH(int, state);
    QFETCH(QByteArray, body);
    QFETCH(qint64, stamp);
    QFETCH(int, emitted);
    QFETCH(int, rowCount);
    QFETCH(qlonglong, total);
    QFETCH(int, kind);
    CtrlMsgCenter ctrl;
    QSignalSpy shown(&ctrl, &CtrlMsgCenter::signalShowMessage);
    ctrl.slotRecvData(reply(3, state, body, stamp));
    QCOMPARE(shown.count(), emitted);
    // With no emission recorded there is no shown.at(0) to read.
    if (!emitted)
        return;
    const auto list = shown.at(0).at(0).value<QList<MsgCenterRow_c>>();
    QCOMPARE(list.size(), rowCount);
    QCOMPARE(shown.at(0).at(1).toLongLong(), total);
    QCOMPARE(shown.at(0).at(2).toInt(), kind);
    // The expected day is worked out from the same stamp in local time, so the comparison holds in
    // whatever time zone the test runs.
    QCOMPARE(shown.at(0).at(3).toString(), QDateTime::fromMSecsSinceEpoch(stamp).toString(QStringLiteral("yyyy-MM-dd")));
    if (rowCount)
        QCOMPARE(list.first().ID, Q_INT64_C(4294967311));
}

// Success is the string "00" and nothing looser: the number 0 in the last row does not count as
// done.
void TestMsgCenter::deletionReplies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("done");
    QTest::newRow("00") << QByteArray(R"({"status":"00","detail":"删除成功"})") << true;
    QTest::newRow("01") << QByteArray(R"({"status":"01","detail":"失败"})") << false;
    QTest::newRow("number") << QByteArray(R"({"status":0})") << false;
}

// A successful deletion has two effects, a notice with the reply's own detail text and a new
// request for the current page, so that the deleted rows leave the list. A refused one causes
// neither signal.
void TestMsgCenter::deletionReplies()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, done);
    CtrlMsgCenter ctrl;
    // Moves off the default page 1, so that the request after the deletion proves the page was
    // kept. It stands before the spies because it sends a request of its own, which would upset
    // the count.
    ctrl.slotRefresh(3);
    QSignalSpy asks(&ctrl, &CtrlMsgCenter::signalSendGetMsgData);
    QSignalSpy notice(&ctrl, &CtrlMsgCenter::signalDialogShowMessage1);
    ctrl.slotRecvData(reply(4, 0, body));
    QCOMPARE(notice.count(), done ? 1 : 0);
    QCOMPARE(asks.count(), done ? 1 : 0);
    if (done) {
        QCOMPARE(notice.at(0).at(0).toString(), QStringLiteral("提示"));
        QCOMPARE(notice.at(0).at(1).toString(), QStringLiteral("删除成功"));
        QCOMPARE(notice.at(0).at(2).toString(), QStringLiteral("确定"));
        QCOMPARE(notice.at(0).at(3).toInt(), -1);
        QCOMPARE(request(asks, 0), (QList<int>{20, 3, 1}));
    }
}

// The page count is the total divided by 20, rounded up: 45 gives 3, 40 gives exactly 2 and 0
// gives 0. Next is enabled while a later page exists, and previous from page 2 on.
void TestMsgCenter::paging_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("count");
    QTest::addColumn<qlonglong>("total");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");
    QTest::newRow("45, page 1") << 1 << 20 << qlonglong(45) << QStringLiteral("共45条记录，每页20条，共3页") << false << true;
    // The last page holds what two full ones leave over: 45 - 40 = 5 rows.
    QTest::newRow("45, page 3") << 3 << 5 << qlonglong(45) << QStringLiteral("共45条记录，每页20条，共3页") << true << false;
    QTest::newRow("40, page 2") << 2 << 20 << qlonglong(40) << QStringLiteral("共40条记录，每页20条，共2页") << true << false;
    QTest::newRow("empty") << 1 << 0 << qlonglong(0) << QStringLiteral("共0条记录，每页20条，共0页") << false << false;
}

void TestMsgCenter::paging()
{
    QFETCH(int, page);
    QFETCH(int, count);
    QFETCH(qlonglong, total);
    QFETCH(QString, label);
    QFETCH(bool, previous);
    QFETCH(bool, next);
    FormMsgCenter form;
    QSignalSpy asks(&form, &FormMsgCenter::signalRefreshMsg);
    form.refreshFirstPage();
    // Steps forward from page 1 through the form's own slot, so page 3 takes two rounds. The form
    // counts its pages itself and needs no reply between the steps.
    for (int p = 1; p < page; ++p)
        form.findChild<QPushButton *>(QStringLiteral("pb_Next"))->setEnabled(true), form.slotGetNextPage();
    // The reply shown next carries no page number, so the label and buttons rest on the page the
    // form believes it is on. This checks that page first.
    QCOMPARE(asks.last().at(0).toInt(), page);
    form.slotShowMessage(rows(1, count), total, 1, QStringLiteral("2016-04-01"));
    QCOMPARE(form.pageInfo(), label);
    QCOMPARE(form.table()->rowCount(), count);
    QCOMPARE(form.findChild<QPushButton *>(QStringLiteral("pb_Previous"))->isEnabled(), previous);
    QCOMPARE(form.findChild<QPushButton *>(QStringLiteral("pb_Next"))->isEnabled(), next);
    QCOMPARE(form.headerView()->hasNoRows(), count == 0);
}

// A page can vanish when its messages are deleted. The form stands on page 3 while a total of 40
// fills just 2 pages, so the empty reply must make it ask for page 2.
void TestMsgCenter::stepsBackBehindTheLastPage()
{
    FormMsgCenter form;
    QSignalSpy asks(&form, &FormMsgCenter::signalRefreshMsg);
    form.refreshFirstPage();
    form.slotGetNextPage();
    form.slotGetNextPage();
    // Drops the requests of the walk to page 3, leaving the spy to record what the empty reply
    // sets off.
    asks.clear();
    form.slotShowMessage({}, 40, 1, QString());
    QCOMPARE(asks.count(), 1);
    QCOMPARE(asks.at(0).at(0).toInt(), 2);
    // Page 1 empty while messages exist: shown empty, not asked for again and again.
    form.refreshFirstPage();
    asks.clear();
    form.slotShowMessage({}, 40, 1, QString());
    QCOMPARE(asks.count(), 0);
    QCOMPARE(form.table()->rowCount(), 0);
    QCOMPARE(form.pageInfo(), QStringLiteral("共40条记录，每页20条，共2页"));
}

// A time is split at its blank: on the day given as today the part after it is shown, on another
// day the part before it. Without a blank there is nothing to split, and the text stays whole even
// if it equals today.
void TestMsgCenter::timeColumn_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("today");
    QTest::addColumn<QString>("shown");
    QTest::newRow("today") << QStringLiteral("2016-04-01 09:30:00") << QStringLiteral("2016-04-01") << QStringLiteral("09:30:00");
    QTest::newRow("other day") << QStringLiteral("2016-04-01 09:30:00") << QStringLiteral("2016-04-02") << QStringLiteral("2016-04-01");
    QTest::newRow("no blank") << QStringLiteral("2016-04-01") << QStringLiteral("2016-04-01") << QStringLiteral("2016-04-01");
}

void TestMsgCenter::timeColumn()
{
    QFETCH(QString, time);
    QFETCH(QString, today);
    QFETCH(QString, shown);
    FormMsgCenter form;
    form.slotShowMessage(rows(1, 1, 1, time), 1, 1, today);
    QCOMPARE(form.table()->item(0, 3)->text(), shown);
}

// Ticks belong to ids, not to row numbers. Ids 1 and 3 are ticked at rows 0 and 2; after the
// refresh id 3 stands at row 1 and takes its tick along, while the newcomers at rows 0 and 2 must
// not inherit the ticks of those positions.
void TestMsgCenter::ticksSurviveARefresh()
{
    FormMsgCenter form;
    form.slotShowMessage(rows(1, 3), 3, 1, QString());
    form.onRowClicked(0);
    form.onRowClicked(2);
    form.slotShowMessage(rows(2, 3), 3, 1, QString());   // ids 2, 3, 4: 1 is gone
    const auto listed = form.rows();
    QCOMPARE(listed.size(), 3);
    QCOMPARE(listed.at(0).checked, false);
    QCOMPARE(listed.at(1).checked, true);   // id 3 kept its tick
    QCOMPARE(listed.at(2).checked, false);
    // The first cell carries the message id under Qt::UserRole, which ties a table row to its
    // message.
    QCOMPARE(form.table()->item(1, 0)->data(Qt::UserRole).toInt(), 3);
    // The colour of a ticked row, which replaces the plain white that row 1 has when unticked.
    QCOMPARE(form.table()->item(1, 1)->background().color(), QColor(QStringLiteral("#e3ebf1")));
}

// Column 0 toggles the tick of its own row and leaves the others alone; a click on the text clears
// the other ticks and selects that row. The batch button follows whether something is ticked, the
// header box whether the whole list is.
void TestMsgCenter::clicksAndSelectAll()
{
    FormMsgCenter form;
    form.slotShowMessage(rows(1, 3), 3, 1, QString());
    auto *batch = form.findChild<QPushButton *>(QStringLiteral("pb_BatchDel"));
    QVERIFY(!batch->isEnabled());
    // Two ticks are set first, so that the click on the text has something to clear.
    form.slotCellClicked(0, 0);
    form.slotCellClicked(1, 0);
    form.slotCellClicked(2, 2);   // a click on the text selects that row alone
    QCOMPARE(form.rows().at(0).checked, false);
    QCOMPARE(form.rows().at(1).checked, false);
    QCOMPARE(form.rows().at(2).checked, true);
    form.slotCellClicked(1, 0);   // the box adds a row
    QCOMPARE(form.rows().at(1).checked, true);
    QVERIFY(batch->isEnabled());
    // Two of three rows are ticked here, which is not enough for the header box. The third tick
    // sets it, and taking that one away clears it again.
    QVERIFY(!form.headerView()->isChecked());
    form.slotCellClicked(0, 0);
    QVERIFY(form.headerView()->isChecked());
    form.slotCellClicked(0, 0);
    QVERIFY(!form.headerView()->isChecked());
    form.slotSelectAll(false);
    QVERIFY(!batch->isEnabled());
    // Unticked rows go back to the striped background, which goes by row number: row 1 is white,
    // row 0 tinted.
    QCOMPARE(form.table()->item(1, 1)->background().color(), QColor(QStringLiteral("#ffffff")));
    QCOMPARE(form.table()->item(0, 1)->background().color(), QColor(QStringLiteral("#f0f4f8")));
}

void TestMsgCenter::batchDeleteSendsCheckedIds()
{
    FormMsgCenter form;
    auto list = rows(11, 5);   // ids 11..15
    form.slotShowMessage(list, 5, 1, QString());
    QSignalSpy deletes(&form, &FormMsgCenter::signalSendDelMsg);
    {
        // Stands ready before the slot runs, because the question is answered while slotBatchDel
        // is still at work. The number is the index of the button to press, and seen records the
        // dialogs that came up. The block ends its life before the next one is set up.
        ModalAnswer answer({0});
        form.slotBatchDel();
        QCOMPARE(answer.seen.size(), 1);
        QCOMPARE(answer.seen.at(0).text, QStringLiteral("您当前没有选择任何需要删除的消息！"));
        QCOMPARE(answer.seen.at(0).title, QStringLiteral("Korvane提示"));
    }
    QCOMPARE(deletes.count(), 0);
    form.onRowClicked(1);
    form.onRowClicked(4);
    {
        // Button 1 declines: nothing is sent and the ticks stay, as the next block shows by
        // sending them without a new click.
        ModalAnswer answer({1});
        form.slotBatchDel();
        QCOMPARE(answer.seen.at(0).text, QStringLiteral("确定要删除这些消息吗？"));
    }
    QCOMPARE(deletes.count(), 0);
    {
        ModalAnswer answer({0});
        form.slotBatchDel();
    }
    QCOMPARE(deletes.count(), 1);
    // Rows 1 and 4 of a list starting at id 11 give 12 and 15, joined in row order.
    QCOMPARE(deletes.at(0).at(0).toString(), QStringLiteral("12,15"));
}

void TestMsgCenter::rowDeleteSendsItsOwnId()
{
    FormMsgCenter form;
    form.slotShowMessage(rows(11, 3), 3, 1, QString());
    // Ticks a different row, so that a deletion going by ticks would send 11 and be caught. The
    // row's own button must send 13 and leave the tick out of it.
    form.onRowClicked(0);
    QSignalSpy deletes(&form, &FormMsgCenter::signalSendDelMsg);
    auto *cell = form.table()->cellWidget(2, 4);
    QVERIFY(cell);
    ModalAnswer answer({0});
    // The button is looked up inside the cell of row 2, which ties the click to that row.
    cell->findChild<QPushButton *>(QStringLiteral("btnRemove"))->click();
    QCOMPARE(answer.seen.size(), 1);
    QCOMPARE(answer.seen.at(0).title, QStringLiteral("删除"));
    QCOMPARE(answer.seen.at(0).text, QStringLiteral("你确定要删除该条消息吗？"));
    QCOMPARE(answer.seen.at(0).buttons, (QStringList{QStringLiteral("删除"), QStringLiteral("取消")}));
    QCOMPARE(deletes.count(), 1);
    QCOMPARE(deletes.at(0).at(0).toString(), QStringLiteral("13"));
}

// A message opens its pop-up once per id, however often the poll repeats it, and no more than five
// stand at a time. Messages that find no room must not count as shown, or they could not open
// later.
void TestMsgCenter::popupsOncePerIdAtMostFive()
{
    FormMsgCenter form;
    form.setThirdPart(true);
    form.slotShowMessage(rows(100, 3, 0), 3, 0, QString());
    QCOMPARE(form.openPopups(), 3);
    // Stacked upward from the corner, each above the one before, none over another.
    const QList<QPointer<Dialog>> shown = form.popups();
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // The place is waited for rather than read once, since the dialogs may reach it only after
    // some turns of the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(shown.at(0)->geometry().bottom(), work.bottom(), 20000);
    // QRect::bottom() is the last row of pixels inside the rectangle, so a neighbour directly
    // above ends at top() - 1, with neither gap nor overlap.
    for (int i = 1; i < shown.size(); ++i)
        QTRY_COMPARE_WITH_TIMEOUT(shown.at(i)->geometry().bottom(), shown.at(i - 1)->geometry().top() - 1, 20000);
    QCOMPARE(form.popups().first()->getTitle(), QStringLiteral("Korvane•Lumeno渲版消息"));
    QCOMPARE(form.popups().first()->findChild<FormFloatMessage *>()->message(), QStringLiteral("消息100"));
    // The next poll brings the same messages: nothing new opens.
    form.slotShowMessage(rows(100, 3, 0), 3, 0, QString());
    QCOMPARE(form.openPopups(), 3);
    QCOMPARE(form.popups().size(), 3);
    // Four new ones: two open, two wait.
    form.slotShowMessage(rows(200, 4, 0), 4, 0, QString());
    // 3 open and 4 new would make 7; the limit stops at 5.
    QCOMPARE(form.openPopups(), 5);
    // Closing one lets a waiting one in at the next poll.
    QPointer<Dialog> first = form.popups().first();
    first->findChild<QPushButton *>(QStringLiteral("closeBtn"))->click();
    // The QPointer turns null when the dialog is deleted, not merely hidden. Deletion may need the
    // event loop, hence the wait before the open ones are counted.
    QTRY_VERIFY_WITH_TIMEOUT(!first, 20000);
    QCOMPARE(form.openPopups(), 4);
    form.slotShowMessage(rows(200, 4, 0), 4, 0, QString());
    // One place was free, so 4 + 1 = 5: one of the two waiting messages opens and the other goes
    // on waiting.
    QCOMPARE(form.openPopups(), 5);
    closePopups(form);
}

void TestMsgCenter::popupsGoWithTheCentre()
{
    // Declared outside the block, so the pointers outlive the form and can tell whether its
    // pop-ups were destroyed with it. There is no turn of the event loop in between, so a deletion
    // put off until later would fail here.
    QList<QPointer<Dialog>> open;
    {
        FormMsgCenter form;
        form.slotShowMessage(rows(100, 2, 0), 2, 0, QString());
        open = form.popups();
        QCOMPARE(open.size(), 2);
    }
    for (const QPointer<Dialog> &d : open)
        QVERIFY(!d);
}

void TestMsgCenter::otherKindKeepsTheListAndPopsUp()
{
    FormMsgCenter form;
    form.slotShowMessage(rows(1, 2), 2, 1, QString());
    // The reply is announced as kind 1, but its rows carry status 0, and the rows decide: ids 50
    // and 51 pop up, and the list keeps ids 1 and 2.
    form.slotShowMessage(rows(50, 2, 0), 2, 1, QString());
    QCOMPARE(form.rows().size(), 2);
    QCOMPARE(form.rows().at(0).row.ID, qint64(1));
    QCOMPARE(form.openPopups(), 2);
    closePopups(form);
}

// Message text is shown as plain text, so a tag in it appears as typed and message() returns the
// string unchanged. The width stays at 200 and a long text wraps inside it.
void TestMsgCenter::floatMessageWraps()
{
    FormFloatMessage page;
    const QString text = QStringLiteral("您的订单已经渲染完成，结果文件已经推送到下载列表，请注意查收。<b>不是粗体</b>");
    page.showMessage(text);
    auto *label = page.findChild<QLabel *>(QStringLiteral("label_Msg"));
    QVERIFY(label->wordWrap());
    QCOMPARE(label->width(), 200);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(page.message(), text);
}

// A full page in the window the main window opens: every column is seen without scrolling
// sideways, with or without the vertical bar.
void TestMsgCenter::fullPageHasNoSideScroll()
{
    auto *form = new FormMsgCenter;
    Dialog dialog(form, QStringLiteral("消息中心"), false, false, false);
    form->slotShowMessage(rows(1, 20), 45, 1, QStringLiteral("2016-04-01"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTableWidget *table = form->table();
    // The vertical bar takes its width from the viewport, so the columns are measured once it is
    // there.
    QTRY_VERIFY_WITH_TIMEOUT(table->verticalScrollBar()->isVisible(), 20000);
    QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
    QVERIFY(!table->horizontalScrollBar()->isVisible());
    // Adds up the column widths as a second check that doesn't lean on the scroll bar's own state.
    int used = 0;
    for (int c = 0; c < table->columnCount(); ++c)
        used += table->columnWidth(c);
    QVERIFY(used <= table->viewport()->width());
    // Saves a picture when the environment variable names a file for it; a normal run skips this.
    if (!qEnvironmentVariableIsEmpty("MSGCENTER_SCREENSHOT"))
        dialog.grab().save(qEnvironmentVariable("MSGCENTER_SCREENSHOT"));

    // Two rows: no vertical bar either, and still nothing to scroll sideways.
    form->slotShowMessage(rows(1, 2), 2, 1, QStringLiteral("2016-04-01"));
    QTRY_VERIFY_WITH_TIMEOUT(!table->verticalScrollBar()->isVisible(), 20000);
    QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
}

// Where a check-box picture is drawn inside a rectangle of a picture of the table: its border's
// colour is found nowhere else (header, rows and lines have colours of their own).
QRect boxIn(const QImage &picture, const QRect &area)
{
    const QRgb border = qRgb(200, 210, 224);
    QRect found;
    // QRect's bottom() and right() lie inside the rectangle, hence <=. The area must lie within
    // the picture, because pixel() needs valid coordinates.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Starting from a null rectangle, each matching pixel widens the result to the
            // smallest rectangle around them. Without a match it stays empty, which the caller
            // checks for.
            if (picture.pixel(x, y) == border)
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

void TestMsgCenter::headerBoxStandsOverTheRowBoxes()
{
    auto *form = new FormMsgCenter;
    Dialog dialog(form, QStringLiteral("消息中心"), false, false, false);
    form->slotShowMessage(rows(1, 3), 3, 1, QStringLiteral("2016-04-01"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTableWidget *table = form->table();
    QHeaderView *header = table->horizontalHeader();
    // One picture of the whole table puts header and rows in the same coordinates. Section and row
    // positions are relative to the viewport, so its offset is added to them below.
    const QImage picture = table->grab().toImage();
    const int left = table->viewport()->x() + header->sectionViewportPosition(0);
    const int width = header->sectionSize(0);
    const QRect headerCell(left, header->y(), width, header->height());
    const QRect headerBox = boxIn(picture, headerCell);
    QVERIFY(!headerBox.isEmpty());
    for (int row = 0; row < 3; ++row) {
        const QRect cell(left, table->viewport()->y() + table->rowViewportPosition(row), width, table->rowHeight(row));
        const QRect rowBox = boxIn(picture, cell);
        QVERIFY(!rowBox.isEmpty());
        // One column of boxes, each in the middle of its cell's height.
        QCOMPARE(rowBox.left(), headerBox.left());
        QCOMPARE(rowBox.size(), headerBox.size());
        // A leftover of odd height cannot be halved evenly: 17 spare pixels split into 8 and 9.
        // One pixel of difference is therefore allowed. The message names the row that failed.
        QVERIFY2(qAbs((rowBox.top() - cell.top()) - (cell.bottom() - rowBox.bottom())) <= 1, qPrintable(QString::number(row)));
    }
    QVERIFY(qAbs((headerBox.top() - headerCell.top()) - (headerCell.bottom() - headerBox.bottom())) <= 1);
}

QTEST_MAIN(TestMsgCenter)
#include "tst_MsgCenter.moc"
