// The online order list's controller: page requests, and the cancellation and deletion replies.

#include "CtrlOrderList_online.h"
#include "FileUploadTable.h"
#include "PackageHead.h"
#include "TablesProcess.h"
#include "TempEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

// The sequence number 3 and module 1 are fixed, as the tests here vary only the command, the
// header state and the body.
QByteArray packet(int cmd, int state, const QByteArray &body)
{
    return buildReplyPacket(3, 0, 1, cmd, 0, state, body);
}

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

// There is no init() here: each test makes its own controller, so spies and timers start fresh,
// while the environment is shared by the whole run.
class TestCtrlOrderList : public QObject
{
    Q_OBJECT

private slots:
    void pageRequest_data();
    void pageRequest();
    void cancelReply_data();
    void cancelReply();
    void deletionReplyRefreshesWhateverItsState();
    void deletionRefusalSaysSo_data();
    void deletionRefusalSaysSo();
    void progressTicksOnlyWhileAnOrderUploads();

private:
    // As a member it exists before the first test starts and until the last has ended.
    TempEnv m_env;
};

// Only 0 sorts ascending; the -1 row shows that any other value, not just 1, means descending.
void TestCtrlOrderList::pageRequest_data()
{
    QTest::addColumn<int>("desc");
    QTest::addColumn<QString>("direction");
    QTest::newRow("0 is asc") << 0 << "asc";
    QTest::newRow("1 is desc") << 1 << "desc";
    QTest::newRow("-1 is desc") << -1 << "desc";
}

// Refreshing and searching must produce the same request from the same arguments.
void TestCtrlOrderList::pageRequest()
{
    QFETCH(int, desc);
    QFETCH(QString, direction);
    CtrlOrderList_online ctrl;
    QSignalSpy sent(&ctrl, &CtrlOrderList_online::signalSendOrderRequest);
    ctrl.slotRefreshOrder(QStringLiteral("time"), desc, 3, QStringLiteral("T1"), 7, 2);
    ctrl.slotSendSearchOrder(QStringLiteral("time"), desc, 3, QStringLiteral("T1"), 7, 2);
    QCOMPARE(sent.count(), 2);
    // The order number moves to the front, the flag becomes a word, and 30 is not among the
    // caller's arguments: the controller adds it after the page number 3.
    const QList<QVariant> expected{QStringLiteral("T1"), 3, 30, QStringLiteral("time"), direction, 7, 2};
    QCOMPARE(sent.at(0), expected);
    QCOMPARE(sent.at(1), expected);
}

// stopped, refreshed and account are signal counts. reasons is the length of the list passed on,
// where 0 still means a dialog with an empty list and -1 means no dialog.
void TestCtrlOrderList::cancelReply_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("stopped");
    QTest::addColumn<int>("refreshed");
    QTest::addColumn<int>("reasons");   // -1: no dialog
    QTest::addColumn<int>("account");
    const QString s = QStringLiteral("status"), n = QStringLiteral("orderNum"), r = QStringLiteral("reasonRows");
    const QJsonArray two{QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("reason"), QStringLiteral("a")}},
                         QJsonObject{{QStringLiteral("id"), 2}, {QStringLiteral("reason"), QStringLiteral("b")}}};
    QTest::newRow("cancelled with reasons") << 0 << json({{s, QStringLiteral("00")}, {n, QStringLiteral("T1")}, {r, two}}) << 1 << 1 << 2 << 1;
    const QJsonArray named{QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("reason"), QStringLiteral("a")}},
                           QJsonObject{{QStringLiteral("id"), 1.5}, {QStringLiteral("reason"), QStringLiteral("b")}},
                           QJsonObject{{QStringLiteral("reason"), QStringLiteral("c")}}};
    // Three reasons go in with the ids 1, 1.5 and none, and one comes out: the rest cannot be
    // identified.
    QTest::newRow("reasons named by no whole id are left out") << 0 << json({{s, QStringLiteral("00")}, {n, QStringLiteral("T1")}, {r, named}}) << 1 << 1 << 1 << 1;
    QTest::newRow("empty reasons still open the dialog") << 0 << json({{s, QStringLiteral("00")}, {n, QStringLiteral("T1")}, {r, QJsonArray()}}) << 1 << 1 << 0 << 1;
    QTest::newRow("reasons not an array") << 0 << json({{s, QStringLiteral("00")}, {n, QStringLiteral("T1")}, {r, 5}}) << 1 << 1 << -1 << 1;
    // The cancellation itself still counts, so the list is refreshed; only the stopping of uploads
    // needs the order number.
    QTest::newRow("no order number: nothing to clean up") << 0 << json({{s, QStringLiteral("00")}}) << 0 << 1 << -1 << 1;
    // Success is the text "00". The number 0 is not taken for it, so neither the uploads nor the
    // list are touched.
    QTest::newRow("status as a number is a failure") << 0 << json({{s, 0}, {n, QStringLiteral("T1")}}) << 0 << 0 << -1 << 1;
    QTest::newRow("not JSON") << 0 << QByteArray("{") << 0 << 0 << -1 << 1;
    // A failed header state ends the handling before the body counts: even the account refresh,
    // which the unparsable body still brings, is left out.
    QTest::newRow("header state not 0") << 4 << json({{s, QStringLiteral("00")}, {n, QStringLiteral("T1")}}) << 0 << 0 << -1 << 0;
}

// Delivers one reply to command 2 and compares all five signals, so an effect that should not have
// happened is caught too.
void TestCtrlOrderList::cancelReply()
{
    QFETCH(int, state);
    QFETCH(QByteArray, body);
    QFETCH(int, stopped);
    QFETCH(int, refreshed);
    QFETCH(int, reasons);
    QFETCH(int, account);
    CtrlOrderList_online ctrl;
    QSignalSpy stop(&ctrl, &CtrlOrderList_online::signalStopUploadingByOrder);
    QSignalSpy refresh(&ctrl, &CtrlOrderList_online::signalNeedUpdateData_OrderOnline);
    QSignalSpy dialog(&ctrl, &CtrlOrderList_online::signalShowReasonsDlg);
    QSignalSpy list(&ctrl, &CtrlOrderList_online::signalCancelReasons);
    QSignalSpy money(&ctrl, &CtrlOrderList_online::signalRefreshAccount);
    ctrl.slotRecvOrderData(packet(2, state, body));
    QCOMPARE(stop.count(), stopped);
    QCOMPARE(refresh.count(), refreshed);
    // The dialog and its list belong together: either both signals come or neither does.
    QCOMPARE(dialog.count(), reasons < 0 ? 0 : 1);
    QCOMPARE(list.count(), reasons < 0 ? 0 : 1);
    if (reasons >= 0) {
        QCOMPARE(list.first().at(0).value<QList<CancelReason_c>>().size(), reasons);
        QCOMPARE(list.first().at(2).toLongLong(), -1LL);
        QCOMPARE(list.first().at(3).toLongLong(), -1LL);
    }
    QCOMPARE(money.count(), account);
}

// Both replies to command 197 refresh the list, the failed one with an unreadable body included;
// command 195 adds nothing, which leaves the count at 2.
void TestCtrlOrderList::deletionReplyRefreshesWhateverItsState()
{
    CtrlOrderList_online ctrl;
    QSignalSpy refresh(&ctrl, &CtrlOrderList_online::signalNeedUpdateData_OrderOnline);
    ctrl.slotRecvOrderData(packet(197, 0, QByteArray()));
    ctrl.slotRecvOrderData(packet(197, 9, QByteArray("x")));
    ctrl.slotRecvOrderData(packet(195, 0, QByteArray("{}")));  // another controller's reply
    QCOMPARE(refresh.count(), 2);
}

void TestCtrlOrderList::deletionRefusalSaysSo_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");   // empty: none
    QTest::newRow("deleted") << 0 << QByteArray(R"({"status":"00"})") << QString();
    // The detail from the reply is appended to the message as it came, markup included, so
    // whatever displays the signal receives the raw text.
    QTest::newRow("refused") << 0 << QByteArray(R"({"status":"01","detail":"<b>忙</b>"})")
                             << QStringLiteral("删除订单记录失败：<b>忙</b>");
    // A failed header state outweighs a body that reports success. The message then ends after the
    // colon, as there is no detail to add.
    QTest::newRow("header state") << 3 << QByteArray(R"({"status":"00"})") << QStringLiteral("删除订单记录失败：");
    QTest::newRow("not JSON") << 0 << QByteArray("x") << QStringLiteral("删除订单记录失败：");
}

// The spy looks at the second argument for the text; a successful deletion must stay silent.
void TestCtrlOrderList::deletionRefusalSaysSo()
{
    QFETCH(int, state);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    CtrlOrderList_online ctrl;
    QSignalSpy shown(&ctrl, &CtrlOrderList_online::signalDialogShowMessage1);
    ctrl.slotRecvOrderData(packet(197, state, body));
    QCOMPARE(shown.count(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(shown.first().at(1).toString(), message);
}

// No order uploading: no tick. The upload table's current order starts it (each period reports
// that order's progress); a project taking over, or no current order, stops it.
void TestCtrlOrderList::progressTicksOnlyWhileAnOrderUploads()
{
    // Declared before the controller so that it is destroyed after it: the controller keeps using
    // the tables it was given.
    TablesProcess tables;
    CtrlOrderList_online ctrl;
    // A short period of 20 ms keeps the wait for two ticks below brief.
    ctrl.setProgressInterval(20);
    QSignalSpy progress(&ctrl, &CtrlOrderList_online::signalUpdateProgress);
    QVERIFY(!ctrl.isProgressRunning());
    ctrl.setTable(&tables);
    // Running and ticking are separate: having tables makes progress reporting run, but it ticks
    // only while there is a current order.
    QVERIFY(ctrl.isProgressRunning());
    QVERIFY(!ctrl.isProgressTicking());

    FileUploadTable *uploads = tables.getFileUploadTable();
    uploads->setCurrentUploadOrderNum(QStringLiteral("T7"));
    QVERIFY(ctrl.isProgressTicking());
    // The 20 seconds are a ceiling for slow machines, since the macro returns as soon as two ticks
    // have been seen. Two are asked for to show that the timer repeats.
    QTRY_VERIFY_WITH_TIMEOUT(progress.count() >= 2, 20000);
    // Naming a project is enough to stop the ticks; the order number is not cleared by the test
    // first.
    uploads->setCurrentUploadProjectNum(QStringLiteral("P1"));
    QVERIFY(!ctrl.isProgressTicking());
    uploads->setCurrentUploadOrderNum(QStringLiteral("T8"));
    QVERIFY(ctrl.isProgressTicking());
    uploads->setCurrentUploadOrderNum(QString());
    QVERIFY(!ctrl.isProgressTicking());

    // Tables given while an order uploads: ticking at once; no tables: stopped.
    uploads->setCurrentUploadOrderNum(QStringLiteral("T9"));
    CtrlOrderList_online late;
    // T9 was set before this controller knew the tables, so it cannot wait for a change to be
    // announced and has to look at the current order when the tables are given.
    late.setTable(&tables);
    QVERIFY(late.isProgressTicking());
    // Taking the tables away must end both states, or a later tick would reach for tables that are
    // no longer set.
    late.setTable(nullptr);
    QVERIFY(!late.isProgressTicking());
    QVERIFY(!late.isProgressRunning());
}

QTEST_GUILESS_MAIN(TestCtrlOrderList)
#include "tst_CtrlOrderList_online.moc"
