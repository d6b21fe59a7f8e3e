// The cancellation controllers and the online order detail, fed with reply frames: only the reply
// to the latest recorded query counts, the refresh runs on an injected period and stops, the role
// of each notice, the failure texts, and the detail of A then B.

#include "CancelChargeReply.h"
#include "CtrlCancelReason.h"
#include "CtrlJobCancelCharge.h"
#include "CtrlOrderDetail_online.h"
#include "CtrlSubJobCancelCharge.h"
#include "OrderTable.h"
#include "PackageHead.h"
#include "TablesProcess.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The state here goes into the packet's header and is separate from the "state" field inside the
// JSON body. The charge tests leave it at 0 and vary the body; detailFailures varies both.
QByteArray frame(int sn, int cmd, const QByteArray &body, int state = 0)
{
    return buildReplyPacket(sn, 0, 1, cmd, 0, state, body);
}

// kSubJob has to equal proto::order::kSubJobCancelCharge, the command chargeReply passes to the
// reader. If the two differed, the estimate and failure rows would come back as ignored.
constexpr int kJob = 195;
constexpr int kSubJob = 193;

} // namespace

// Each test plays both the sender and the server. It records a query's serial number in the order
// table, feeds a hand-built frame straight into the controller's slot, and reads the outcome from
// signal spies. No socket is involved, so a test decides exactly which reply arrives, and when.
class tst_CancellationControllers : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs chargeReply once for each row built here. The pairing is by the "_data" suffix,
    // so both names must change together.
    void chargeReply_data();
    void chargeReply();
    void jobChargeShowsRefreshesAndStops();
    void refreshFindingTheNoticeHiddenStops();
    void askedQueryAfterARefreshShows_data();
    void askedQueryAfterARefreshShows();
    void failureShowsItsTextAndLeavesTheTimer();
    void subJobChargeKeepsItsIds();
    void cancelNeedsAnOrderNumber();
    void reasonsPassUnchanged();
    void detailOfAThenB();
    void detailFailures_data();
    void detailFailures();
    void detailTitleFollowsTheOrderAsked();

private:
    // One set of tables serves all the tests, so a query left recorded by one is still there for
    // the next. Each test therefore uses serial numbers no other test uses, and those that start a
    // refresh stop it before they end.
    TablesProcess m_tables;
    OrderTable *orders() { return m_tables.getOrderTable(); }
};

// The rows are judged against the fixed query in chargeReply: serial number 7, order "X", sub-job
// 9007199254740993. A row changes one thing about the reply and says whether it still counts.
void tst_CancellationControllers::chargeReply_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("sn");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("kind");   // 0 ignored, 1 estimate, 2 failure
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("subJobId");
    QTest::addColumn<qint64>("jobId");
    // 9007199254740993 is 2^53 + 1, which a double cannot hold: read as a double it becomes
    // 9007199254740992. The first row passes only if the ids are kept as 64-bit integers the whole
    // way.
    const QByteArray full = R"({"state":19501,"cost":12.5,"coreUnitPrice":0.2,"orderName":"N","orderNum":"X","subJobID":9007199254740993,"jobID":8000000000001})";
    QTest::newRow("sub-job estimate, 64-bit ids") << kSubJob << 7 << full << 1 << "" << Q_INT64_C(9007199254740993) << Q_INT64_C(8000000000001);
    QTest::newRow("older query") << kSubJob << 6 << full << 0 << "" << qint64(-1) << qint64(-1);
    // The serial number matches, but the order command 195 does not answer a sub-job query.
    QTest::newRow("other command") << kJob << 7 << full << 0 << "" << qint64(-1) << qint64(-1);
    QTest::newRow("other order") << kSubJob << 7 << QByteArray(R"({"state":19501,"orderNum":"Y","subJobID":9007199254740993})") << 0 << "" << qint64(-1) << qint64(-1);
    QTest::newRow("other sub-job") << kSubJob << 7 << QByteArray(R"({"state":19501,"orderNum":"X","subJobID":5})") << 0 << "" << qint64(-1) << qint64(-1);
    // Ids missing from the body fall back to the query where it has them: the order becomes "X"
    // and the sub-job 9007199254740993. The query carries no job id, so that one stays -1.
    QTest::newRow("no numbers: the query's") << kSubJob << 7 << QByteArray(R"({"state":19501})") << 1 << "" << Q_INT64_C(9007199254740993) << qint64(-1);
    // The state must be a JSON number. The text "19501" is ignored, neither read as an estimate
    // nor reported as a failure.
    QTest::newRow("string state") << kSubJob << 7 << QByteArray(R"({"state":"19501","orderNum":"X"})") << 0 << "" << qint64(-1) << qint64(-1);
    QTest::newRow("no state") << kSubJob << 7 << QByteArray(R"({"orderNum":"X"})") << 0 << "" << qint64(-1) << qint64(-1);
    QTest::newRow("not JSON") << kSubJob << 7 << QByteArray("{") << 0 << "" << qint64(-1) << qint64(-1);
    // For kind 2 only the text is compared; the two ids of -1 merely fill the columns.
    QTest::newRow("19502") << kSubJob << 7 << QByteArray(R"({"state":19502})") << 2 << "任务当前费用计算失败，订单记录无法获取" << qint64(-1) << qint64(-1);
    QTest::newRow("19503") << kSubJob << 7 << QByteArray(R"({"state":19503})") << 2 << "任务当前费用计算失败，集群不可用" << qint64(-1) << qint64(-1);
    QTest::newRow("19504") << kSubJob << 7 << QByteArray(R"({"state":19504})") << 2 << "任务当前费用计算失败，集群返回信息有误" << qint64(-1) << qint64(-1);
    QTest::newRow("19505") << kSubJob << 7 << QByteArray(R"({"state":19505})") << 2 << "任务当前费用计算失败，子任务渲染完成" << qint64(-1) << qint64(-1);
    // An empty text is still a failure, kind 2, and not an ignored reply, kind 0. Callers have to
    // look at the kind, not at whether the text is empty.
    QTest::newRow("19506: empty detail") << kSubJob << 7 << QByteArray(R"({"state":19506})") << 2 << "" << qint64(-1) << qint64(-1);
}

void tst_CancellationControllers::chargeReply()
{
    QFETCH(int, cmd);
    QFETCH(int, sn);
    QFETCH(QByteArray, body);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(qint64, subJobId);
    QFETCH(qint64, jobId);
    const ChargeQuery_c query{7, QStringLiteral("X"), Q_INT64_C(9007199254740993)};
    const CancelChargeReply_c r = cancelcharge::read(frame(sn, cmd, body), proto::order::kSubJobCancelCharge, query);
    QCOMPARE(int(r.kind), kind);
    if (kind == 2)
        QCOMPARE(r.failureDetail, text);
    // The ids mean something only for an estimate, so ignored and failed replies are not checked
    // for them.
    if (kind == 1) {
        QCOMPARE(r.charge.orderNum, QStringLiteral("X"));
        QCOMPARE(r.charge.subJobId, subJobId);
        QCOMPARE(r.charge.jobId, jobId);
    }
}

void tst_CancellationControllers::jobChargeShowsRefreshesAndStops()
{
    CtrlJobCancelCharge ctrl;
    ctrl.setTable(&m_tables);
    // A period of 20 ms lets the real timer fire within the test instead of being simulated.
    ctrl.setRefreshInterval(20);
    QSignalSpy show(&ctrl, &CtrlJobCancelCharge::signalShowDialog);
    QSignalSpy data(&ctrl, &CtrlJobCancelCharge::signalRecvData_JobCancelCharge);
    QSignalSpy refresh(&ctrl, &CtrlJobCancelCharge::signalSendRefreshJobCancelCharge);
    const QByteArray body = R"({"state":19501,"cost":1234567.891,"coreUnitPrice":0.2,"orderName":"客厅","orderNum":"X","subJobID":3})";
    // A reply with no query out is nobody's.
    ctrl.slotRecvOrderData(frame(1, kJob, body));
    QCOMPARE(show.count(), 0);
    orders()->setSn_JobCancelCharge(QStringLiteral("X"), 1);
    ctrl.slotRecvOrderData(frame(1, kJob, body));
    QCOMPARE(show.count(), 1);
    // The arguments are the role (1 for an estimate, -1 for a failure), the failure text, and
    // whether a timed refresh asked. This first answer was asked for directly, so the flag is
    // false.
    QCOMPARE(show.first(), (QList<QVariant>{1, QString(), false}));
    // The cost has ten significant digits. Passing through a default six-digit text format would
    // turn it into 1.23457e+06 and fail here.
    QCOMPARE(data.first().at(0).toDouble(), 1234567.891);
    QCOMPARE(data.first().at(3).toString(), QStringLiteral("X"));
    // The order notice cancels its order whatever ids the reply names.
    QCOMPARE(data.first().at(4).toLongLong(), qint64(-1));
    QCOMPARE(data.first().at(5).toLongLong(), qint64(-1));
    QVERIFY(ctrl.isRefreshing());
    // The wait spins the event loop, without which the timer could not fire. The five seconds are
    // only an upper limit for a slow machine.
    QVERIFY(refresh.wait(5000));
    QCOMPARE(refresh.first().at(0).toString(), QStringLiteral("X"));
    // The refresh's own query is answered: the flag says a timer asked.
    orders()->setSn_JobCancelCharge(QStringLiteral("X"), 2);
    ctrl.slotRecvOrderData(frame(2, kJob, body));
    QCOMPARE(show.last(), (QList<QVariant>{1, QString(), true}));
    // Stopping forgets the query: a late answer changes nothing.
    ctrl.slotStopTimer();
    QVERIFY(!ctrl.isRefreshing());
    // getChargeQuery takes false for the order's query and true for the sub-job's; a serial number
    // of -1 means none is out.
    QCOMPARE(orders()->getChargeQuery(false).sn, -1);
    const int shown = show.count();
    ctrl.slotRecvOrderData(frame(2, kJob, body));
    QCOMPARE(show.count(), shown);
    // After a stop the next asked-for estimate shows with a clear flag and starts the timer again.
    orders()->setSn_JobCancelCharge(QStringLiteral("X"), 3);
    ctrl.slotRecvOrderData(frame(3, kJob, body));
    QCOMPARE(show.last(), (QList<QVariant>{1, QString(), false}));
    QVERIFY(ctrl.isRefreshing());
    // The stop also clears the query recorded in the shared table, so the tests that follow start
    // without it.
    ctrl.slotStopTimer();
}

void tst_CancellationControllers::refreshFindingTheNoticeHiddenStops()
{
    // The main window answers a timed estimate for a hidden notice with a stop; the controller
    // then neither asks again nor takes the late reply.
    CtrlJobCancelCharge ctrl;
    ctrl.setTable(&m_tables);
    ctrl.setRefreshInterval(10);
    QSignalSpy refresh(&ctrl, &CtrlJobCancelCharge::signalSendRefreshJobCancelCharge);
    // Being queued, the stop runs only after slotRecvOrderData has returned to the event loop. It
    // must therefore also end a refresh which that slot has just renewed.
    connect(&ctrl, &CtrlJobCancelCharge::signalShowDialog, &ctrl, [&ctrl](int sign, QString, bool timed) {
        if (sign == 1 && timed)
            ctrl.slotStopTimer();
    }, Qt::QueuedConnection);   // as the main window's answer comes back
    orders()->setSn_JobCancelCharge(QStringLiteral("X"), 10);
    ctrl.slotRecvOrderData(frame(10, kJob, R"({"state":19501,"orderNum":"X"})"));
    QVERIFY(refresh.wait(5000));
    orders()->setSn_JobCancelCharge(QStringLiteral("X"), 11);
    ctrl.slotRecvOrderData(frame(11, kJob, R"({"state":19501,"orderNum":"X"})"));
    // The queued stop needs a running event loop, so the state is polled rather than checked at
    // once.
    QTRY_VERIFY_WITH_TIMEOUT(!ctrl.isRefreshing(), 20000);
    const int asked = refresh.count();
    // 50 ms is five periods of 10 ms, so a timer still alive would have asked again by now.
    QTest::qWait(50);
    QCOMPARE(refresh.count(), asked);
}

// Two choices crossed: which controller is used, and whether the user asks before or after a due
// refresh has sent its query.
void tst_CancellationControllers::askedQueryAfterARefreshShows_data()
{
    QTest::addColumn<bool>("subJob");
    QTest::addColumn<bool>("askedBeforeTheRefreshWentOut");
    QTest::newRow("order") << false << false;
    QTest::newRow("sub-job") << true << false;
    QTest::newRow("order, asked between the tick and its query") << false << true;
    QTest::newRow("sub-job, asked between the tick and its query") << true << true;
}

// The notice was open through a refresh, then closed by its title bar: the timer still runs. The
// user asks again; that answer is the user's, so it carries a clear flag and the notice shows.
void tst_CancellationControllers::askedQueryAfterARefreshShows()
{
    QFETCH(bool, subJob);
    QFETCH(bool, askedBeforeTheRefreshWentOut);
    CtrlJobCancelCharge job;
    CtrlSubJobCancelCharge sub;
    job.setTable(&m_tables);
    sub.setTable(&m_tables);
    QObject *ctrl = subJob ? static_cast<QObject *>(&sub) : &job;
    // Both controllers declare this signal with the same signature, so the string form lets one
    // spy serve either through a QObject pointer. A changed signature would show up only at run
    // time, as an invalid spy.
    QSignalSpy show(ctrl, SIGNAL(signalShowDialog(int, QString, bool)));
    const int cmd = subJob ? kSubJob : kJob;
    // Sub-job 5 is the id named in the reply body below; another id here would make the sub-job
    // reply somebody else's.
    auto record = [&](int sn) {
        if (subJob)
            orders()->setSn_SubJobCancelCharge(QStringLiteral("X"), 5, sn);
        else
            orders()->setSn_JobCancelCharge(QStringLiteral("X"), sn);
    };
    auto reply = [&](int sn) {
        const QByteArray f = frame(sn, cmd, R"({"state":19501,"orderNum":"X","subJobID":5})");
        subJob ? sub.slotRecvOrderData(f) : job.slotRecvOrderData(f);
    };
    // The timeout slot is called directly, and nothing in this test spins the event loop, so the
    // real timer cannot add ticks of its own.
    auto tick = [&] { subJob ? sub.slotTimeOut() : job.slotTimeOut(); };
    record(60);
    reply(60);
    QCOMPARE(show.last().at(2).toBool(), false);
    tick();
    record(61);   // the refresh's own query
    reply(61);
    QCOMPARE(show.last().at(2).toBool(), true);
    // The notice is closed by its ✕ here: no stop reaches the controller.
    if (askedBeforeTheRefreshWentOut) {
        tick();
        record(62);   // the user's query reaches the wire first
        record(63);   // then the refresh
        reply(62);    // older than the refresh: nobody's
        reply(63);
    } else {
        record(63);
        reply(63);
    }
    QCOMPARE(show.last(), (QList<QVariant>{1, QString(), false}));
    job.slotStopTimer();
    sub.slotStopTimer();
}

void tst_CancellationControllers::failureShowsItsTextAndLeavesTheTimer()
{
    CtrlJobCancelCharge ctrl;
    ctrl.setTable(&m_tables);
    QSignalSpy show(&ctrl, &CtrlJobCancelCharge::signalShowDialog);
    orders()->setSn_JobCancelCharge(QStringLiteral("X"), 20);
    ctrl.slotRecvOrderData(frame(20, kJob, R"({"state":19503,"orderNum":"X"})"));
    QCOMPARE(show.count(), 1);
    QCOMPARE(show.first(), (QList<QVariant>{-1, QStringLiteral("任务当前费用计算失败，集群不可用"), false}));
    // A failure does not start the refresh; only an estimate does.
    QVERIFY(!ctrl.isRefreshing());
}

void tst_CancellationControllers::subJobChargeKeepsItsIds()
{
    CtrlSubJobCancelCharge ctrl;
    ctrl.setTable(&m_tables);
    ctrl.setRefreshInterval(10);
    QSignalSpy data(&ctrl, &CtrlSubJobCancelCharge::signalRecvData_SubJobCancelCharge);
    QSignalSpy refresh(&ctrl, &CtrlSubJobCancelCharge::signalSendRefreshSubJobCancelCharge);
    // 4000000002 is above the signed 32-bit limit of 2147483647, so an int anywhere on the way
    // would change it.
    orders()->setSn_SubJobCancelCharge(QStringLiteral("X"), Q_INT64_C(4000000002), 30);
    // A reply without "subJobID" is about the sub-job asked for.
    ctrl.slotRecvOrderData(frame(30, kSubJob, R"({"state":19501,"orderNum":"X","jobID":8000000000001})"));
    QCOMPARE(data.count(), 1);
    QCOMPARE(data.first().at(4).toLongLong(), Q_INT64_C(4000000002));
    QCOMPARE(data.first().at(5).toLongLong(), Q_INT64_C(8000000000001));
    QVERIFY(refresh.wait(5000));
    // The refresh repeats the order and sub-job of the recorded query, including the id the reply
    // left out.
    QCOMPARE(refresh.first(), (QList<QVariant>{QStringLiteral("X"), Q_INT64_C(4000000002)}));
    ctrl.slotStopTimer();
    QCOMPARE(orders()->getChargeQuery(true).sn, -1);
}

void tst_CancellationControllers::cancelNeedsAnOrderNumber()
{
    // No tables are set: cancelling takes its order and ids from the slot's arguments alone.
    CtrlJobCancelCharge job;
    CtrlSubJobCancelCharge subJob;
    QSignalSpy cancelOrder(&job, &CtrlJobCancelCharge::signalSendChangeOrderStateRequest);
    QSignalSpy cancelSubJob(&subJob, &CtrlSubJobCancelCharge::signalSendCancelSubJob);
    job.slotCancelOrder(QString());
    subJob.slotCancel(QString(), 1, 2, QString());
    QCOMPARE(cancelOrder.count(), 0);
    QCOMPARE(cancelSubJob.count(), 0);
    job.slotCancelOrder(QStringLiteral("X"));
    // The two ids differ, so swapping them on the way to the signal would fail the comparison.
    subJob.slotCancel(QStringLiteral("X"), 8000000000001, 9007199254740993, QString());
    QCOMPARE(cancelOrder.first(), (QList<QVariant>{QStringLiteral("X")}));
    QCOMPARE(cancelSubJob.first(), (QList<QVariant>{QStringLiteral("X"), Q_INT64_C(8000000000001),
                                                     Q_INT64_C(9007199254740993), QString()}));
}

void tst_CancellationControllers::reasonsPassUnchanged()
{
    CtrlCancelReason ctrl;
    QSignalSpy save(&ctrl, &CtrlCancelReason::signalSaveJobCancelReason);
    QSignalSpy hide(&ctrl, &CtrlCancelReason::signalHideCancelReasonDlgRequest);
    // The markup in the reason must come out exactly as typed, neither escaped nor stripped.
    ctrl.slotSendCancelReason(QStringLiteral("3,5"), QStringLiteral("<b>慢</b>"), true, QStringLiteral("X"), 7, 8);
    ctrl.slotHideCancelReasonDlg();
    QCOMPARE(save.first(), (QList<QVariant>{QStringLiteral("3,5"), QStringLiteral("<b>慢</b>"), true, QStringLiteral("X"),
                                             qint64(7), qint64(8)}));
    QCOMPARE(hide.count(), 1);
}

void tst_CancellationControllers::detailOfAThenB()
{
    CtrlOrderDetail_online ctrl;
    ctrl.setTable(&m_tables);
    QSignalSpy title(&ctrl, &CtrlOrderDetail_online::signalSetDialogText);
    QSignalSpy rows(&ctrl, &CtrlOrderDetail_online::signalSetOrderDetail);
    OrderMsg_c a;
    a.TRANS_ID = QStringLiteral("A");
    a.NAME = QStringLiteral("甲");
    a.detailSn = 40;
    orders()->setCurrentOrder_Online(a);
    OrderMsg_c b = a;
    b.TRANS_ID = QStringLiteral("B");
    b.NAME = QStringLiteral("乙");
    b.detailSn = 41;
    // The table keeps one current order, so this replaces A and its serial number 40; only a reply
    // numbered 41 counts from here on.
    orders()->setCurrentOrder_Online(b);   // B asked before A's reply came
    ctrl.slotRecvData(frame(40, 10, R"({"status":"00","rows":[{"SOFTWARE":"max","FRAMES":"1-9"}]})"));
    QCOMPARE(rows.count(), 0);
    ctrl.slotRecvData(frame(41, 10, R"({"status":"00","rows":[{"SOFTWARE":"maya","FRAMES":"1-5"},{"SOFTWARE":"maya"}]})"));
    QCOMPARE(title.first().at(0).toString(), QStringLiteral("订单详情:[B]乙"));
    const auto list = rows.first().at(0).value<QList<OrderDetailRow_c>>();
    // The second row has no FRAMES and is still kept: a missing field does not drop a row.
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.first().FRAMES, QStringLiteral("1-5"));
    QCOMPARE(rows.first().at(1).toBool(), false);
}

void tst_CancellationControllers::detailFailures_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("body");
    // 0 and -1 differ: 0 is one fill with an empty list, -1 means the fill signal is never sent.
    QTest::addColumn<int>("fills");     // -1: none, else the rows of the one fill
    QTest::addColumn<QString>("failure");  // empty: none
    QTest::addColumn<bool>("titled");
    const QString failed = QStringLiteral("获取订单详情失败");
    // The body alone would be a success; a nonzero header state overrides it.
    QTest::newRow("state not 0") << 1 << QByteArray(R"({"status":"00","rows":[{}]})") << -1 << failed << false;
    QTest::newRow("status 01, the farm's words")
        << 0 << QByteArray(R"({"status":"01","detail":"<b>订单不存在</b>","rows":[{}]})") << -1
        << QStringLiteral("<b>订单不存在</b>") << false;
    QTest::newRow("status 01, no words") << 0 << QByteArray(R"({"status":"01","rows":[{}]})") << -1 << failed << false;
    QTest::newRow("not JSON") << 0 << QByteArray("[") << -1 << failed << false;
    // An order without rows is a valid answer: it is titled and filled with nothing, and no
    // failure is sent.
    QTest::newRow("00, no rows") << 0 << QByteArray(R"({"status":"00","rows":[]})") << 0 << QString() << true;
}

// A failed detail says so in the dialog: the farm's words or a plain failure, never an empty table
// that looks like an order without settings.
void tst_CancellationControllers::detailFailures()
{
    QFETCH(int, state);
    QFETCH(QByteArray, body);
    QFETCH(int, fills);
    QFETCH(QString, failure);
    QFETCH(bool, titled);
    CtrlOrderDetail_online ctrl;
    ctrl.setTable(&m_tables);
    QSignalSpy title(&ctrl, &CtrlOrderDetail_online::signalSetDialogText);
    QSignalSpy rows(&ctrl, &CtrlOrderDetail_online::signalSetOrderDetail);
    QSignalSpy failed(&ctrl, &CtrlOrderDetail_online::signalOrderDetailFailed);
    OrderMsg_c a;
    a.TRANS_ID = QStringLiteral("A");
    a.detailSn = 50;
    orders()->setCurrentOrder_Online(a);
    ctrl.slotRecvData(frame(50, 10, body, state));
    QCOMPARE(rows.count(), fills < 0 ? 0 : 1);
    if (fills >= 0)
        QCOMPARE(rows.first().at(0).value<QList<OrderDetailRow_c>>().size(), fills);
    QCOMPARE(failed.count(), failure.isEmpty() ? 0 : 1);
    if (!failure.isEmpty())
        QCOMPARE(failed.first().at(0).toString(), failure);
    // A failed reply sends no title either, so the title set when the order was asked for stays.
    QCOMPARE(title.count(), titled ? 1 : 0);
}

// Asking for B titles the dialog after B at once, with B's name when B is on the list's page and
// without one when it is not, before any answer (or none) comes.
void tst_CancellationControllers::detailTitleFollowsTheOrderAsked()
{
    CtrlOrderDetail_online ctrl;
    ctrl.setTable(&m_tables);
    // The list page holds B alone, so B's name can be looked up while C's cannot.
    QJsonObject page{{QStringLiteral("page"), 1}, {QStringLiteral("total"), 1},
                     {QStringLiteral("rows"), QJsonArray{QJsonObject{{QStringLiteral("TRANS_ID"), QStringLiteral("B")},
                                                                     {QStringLiteral("NAME"), QStringLiteral("乙")}}}}};
    orders()->parseOrderList_Online(page);
    QSignalSpy title(&ctrl, &CtrlOrderDetail_online::signalSetDialogText);
    QSignalSpy ask(&ctrl, &CtrlOrderDetail_online::signalGetOrderDetail);
    ctrl.slotRequestOrderDetail(QStringLiteral("B"));
    QCOMPARE(title.count(), 1);
    QCOMPARE(title.first().at(0).toString(), QStringLiteral("订单详情:[B]乙"));
    ctrl.slotRequestOrderDetail(QStringLiteral("C"));
    QCOMPARE(title.last().at(0).toString(), QStringLiteral("订单详情:[C]"));
    QCOMPARE(ask.last().at(0).toString(), QStringLiteral("C"));
}

// This main runs a QCoreApplication without a GUI, which is enough for the timers and queued calls
// used here.
QTEST_GUILESS_MAIN(tst_CancellationControllers)
#include "tst_CancellationControllers.moc"
