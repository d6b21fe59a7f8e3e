// The online sub-job list and preview controllers: the requests they send and what they remember,
// the latest reply only, the summary line, the cancellation reply, and the preview's picture,
// texts and dialog sizes (the picture decoded here, the screen area given by the GUI side).

#include "CtrlSubJobList_online.h"
#include "CtrlSubJobPreview_online.h"
#include "OrderTable.h"
#include "PackageHead.h"
#include "PreviewPicture.h"
#include "SubJobTable.h"
#include "TablesProcess.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

// Plain digits only: pageBody pastes it between quotes without escaping, so a quote or backslash
// here would break the JSON.
const QString kOrder = QStringLiteral("2016040100001");
// A double can't hold this value and rounds it to 9007199254740992, so an id that passes through
// floating point anywhere comes out one too small and the comparisons fail.
const qint64 kBig = 9007199254740993LL;  // 2^53 + 1

// The tests vary only the request number, the command and the state; the other header values stay
// fixed. Commands used here: 3 is a cancellation reply, 4 a sub-job page, 5 a preview and 10 the
// summary. State 0 is success, and the tests use several nonzero values for failure.
QByteArray packet(int sn, int cmd, int state, const QByteArray &body)
{
    return buildReplyPacket(sn, 0, 1, cmd, 0, state, body);
}

// Encodes a real PNG in memory, so no picture files are needed. One flat colour keeps even a 6000
// x 3000 picture small when compressed; the tests compare sizes, not pixels.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A sub-job page reply body; ids written as integer literals, every digit kept.
QByteArray pageBody(const QList<qint64> &ids, qint64 total, int page)
{
    QByteArray rows;
    for (qint64 id : ids) {
        // The comma goes in front of each row but the first, so an empty id list still gives a
        // valid empty array.
        if (!rows.isEmpty())
            rows += ',';
        // Camera and frame come from the last three digits of the id, so a test can tell from a
        // name which row it belongs to: kBig gives Cam993 and frame 993, id 7 gives Cam7 and frame
        // 7.
        rows += "{\"id\":" + QByteArray::number(id) + ",\"job_id\":" + QByteArray::number(kBig)
                + ",\"status\":0,\"camera\":\"Cam" + QByteArray::number(id % 1000) + "\",\"frame_from\":"
                + QByteArray::number(id % 1000) + ",\"frame_to\":" + QByteArray::number(id % 1000) + ",\"orderNum\":\""
                + kOrder.toLatin1() + "\"}";
    }
    // The total is passed in and not counted from the ids, because a page holds only part of the
    // whole: two rows may come with a total of 31.
    return "{\"targetId\":\"-1\",\"page\":" + QByteArray::number(page) + ",\"total\":" + QByteArray::number(total)
           + ",\"rows\":[" + rows + "]}";
}

// Makes kOrder the one order on the order list. The controller learns the software of an order
// from this table, so tests of the Maya flag call it before the controller needs the order.
void listOrder(TablesProcess &tables, const QString &software)
{
    QJsonObject order{{QStringLiteral("TRANS_ID"), kOrder}, {QStringLiteral("SOFTWARE"), software},
                      {QStringLiteral("onlineStage"), 6}, {QStringLiteral("onlineStatus"), 1}, {QStringLiteral("id"), 5}};
    tables.getOrderTable()->parseOrderList_Online(
        QJsonObject{{QStringLiteral("total"), 1}, {QStringLiteral("page"), 1}, {QStringLiteral("rows"), QJsonArray{order}}});
}

} // namespace

// Qt Test runs the private slots in the order declared, and runs each test once for every row of
// the function with the same name plus _data. Each test builds its own tables and controllers, so
// none depends on what an earlier one left behind.
class TestSubJobControllers : public QObject
{
    Q_OBJECT

private slots:
    void firstRequest();
    void sameOrderKeepsPageAndSort();
    void latestPageOnly_data();
    void latestPageOnly();
    void mayaOrders_data();
    void mayaOrders();
    void panelKeepsItsOrderWhenTheListPages();
    void refusedPageIsTold_data();
    void refusedPageIsTold();
    void summaryLine();
    void summaryOnlyForItsRequest_data();
    void summaryOnlyForItsRequest();
    void answersTakenOnce_data();
    void answersTakenOnce();
    void cancelReply_data();
    void cancelReply();
    void chargePassesThrough();

    void decode_data();
    void decode();
    void dialogSize_data();
    void dialogSize();
    void previewAsksAndWaits();
    void previewReplies_data();
    void previewReplies();
    void stalePreviewReply();
    void refreshButtonAsksAgain();
    void previewDecodesOffTheThreadAtShownSize();
    void samePictureIsNotDecodedAgain();
    void decodeForAnEarlierSubJobIsDropped();
};

void TestSubJobControllers::firstRequest()
{
    // No table is set: sending a request has to work without one, even though taking a page reply
    // needs it.
    CtrlSubJobList_online ctrl;
    QSignalSpy page(&ctrl, &CtrlSubJobList_online::signalSendGetSubJobList);
    QSignalSpy info(&ctrl, &CtrlSubJobList_online::signalSendGetSubJobListInfo);
    ctrl.slotRequestSubJobList_fromOrderList(kOrder);
    QCOMPARE(page.count(), 1);
    // The defaults for an order opened for the first time: page 1, 30 rows, no sort column,
    // ascending. The summary is asked for along with the page.
    QCOMPARE(page.at(0), (QList<QVariant>{kOrder, 1, 30, QString(), QStringLiteral("asc")}));
    QCOMPARE(info.count(), 1);
    QCOMPARE(info.at(0), (QList<QVariant>{kOrder}));
}

void TestSubJobControllers::sameOrderKeepsPageAndSort()
{
    CtrlSubJobList_online ctrl;
    QSignalSpy page(&ctrl, &CtrlSubJobList_online::signalSendGetSubJobList);
    ctrl.slotRequestSubJobList_fromOrderList(kOrder);
    // Paging or sorting in the panel is what the controller remembers; opening the same order
    // again must then repeat page 3 and the sort on start_time.
    ctrl.slotRequestSubJobList_fromSubJobList(kOrder, 3, 30, QStringLiteral("start_time"), QStringLiteral("desc"));
    ctrl.slotRequestSubJobList_fromOrderList(kOrder);
    QCOMPARE(page.last(), (QList<QVariant>{kOrder, 3, 30, QStringLiteral("start_time"), QStringLiteral("desc")}));
    // Another order starts at page 1 and keeps the sort; the order numbers compare exactly.
    const QString other = kOrder + QStringLiteral("x");
    // The number differs from kOrder only by a trailing letter, so a comparison by prefix or by
    // numeric value would wrongly keep page 3.
    ctrl.slotRequestSubJobList_fromOrderList(other);
    QCOMPARE(page.last(), (QList<QVariant>{other, 1, 30, QStringLiteral("start_time"), QStringLiteral("desc")}));
    // One page request for each of the four slot calls, none doubled or swallowed.
    QCOMPARE(page.count(), 4);
}

void TestSubJobControllers::latestPageOnly_data()
{
    QTest::addColumn<int>("sn");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("jsonBody");
    QTest::addColumn<bool>("taken");
    // The table expects number 7. Each later row breaks just one condition: the number, the state
    // or the body.
    QTest::newRow("latest") << 7 << 0 << true << true;
    QTest::newRow("older request") << 6 << 0 << true << false;
    QTest::newRow("failed") << 7 << 1 << true << false;
    QTest::newRow("not JSON") << 7 << 0 << false << false;
}

void TestSubJobControllers::latestPageOnly()
{
    QFETCH(int, sn);
    QFETCH(int, state);
    QFETCH(bool, jsonBody);
    TablesProcess tables;
    listOrder(tables, QStringLiteral("3ds Max 2014"));
    CtrlSubJobList_online ctrl;
    ctrl.setTable(&tables);
    // Done by hand here because no request builder is connected: the table holds the number and
    // the order of the latest request, and the controller checks the reply against them.
    tables.getSubJobTable()->setSn_SubJobList_Online(7);
    tables.getSubJobTable()->setOrderNum_Online(kOrder);
    QSignalSpy rows(&ctrl, &CtrlSubJobList_online::signalRecvData_SubJobList);
    // The two rows are fewer than the total of 31, so a total counted from the rows would show up
    // as 2.
    ctrl.slotRecvSubJobData(packet(sn, 4, state, jsonBody ? pageBody({kBig, 2}, 31, 2) : QByteArray("\x89PNG garbage")));
    // QTEST compares with the named column of the current data row.
    QTEST(rows.count() == 1, "taken");
    // For the refused rows the test ends here, since there is no emission to look into.
    if (rows.isEmpty())
        return;
    const QList<RecvOrderSubJob_c> list = rows.at(0).at(0).value<QList<RecvOrderSubJob_c>>();
    QCOMPARE(list.size(), 2);
    // Both ids must arrive with every digit; read as doubles they would end in 2 instead of 3.
    QCOMPARE(list.at(0).id, kBig);
    QCOMPARE(list.at(0).job_id, kBig);
    QCOMPARE(rows.at(0).at(1).toLongLong(), qint64(31));
    QCOMPARE(rows.at(0).at(2).toInt(), 2);
    QCOMPARE(rows.at(0).at(3).toInt(), -1);
    // The flag for a Maya order, false because the order was listed with 3ds Max.
    QCOMPARE(rows.at(0).at(4).toBool(), false);
    QCOMPARE(rows.at(0).at(5).toString(), kOrder);
}

void TestSubJobControllers::mayaOrders_data()
{
    QTest::addColumn<QString>("software");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("maya");
    // The name is matched anywhere in the text and without regard to case, so a vendor prefix or a
    // version after it makes no difference.
    QTest::newRow("Maya") << "Maya" << true << true;
    QTest::newRow("MAYA 2016") << "MAYA 2016" << true << true;
    QTest::newRow("autodesk maya2015") << "autodesk maya2015" << true << true;
    QTest::newRow("3ds Max") << "3ds Max 2014" << true << false;
    // The software is unknown when the order isn't listed, so the flag is false although the
    // column says Maya.
    QTest::newRow("not in the list") << "Maya" << false << false;
}

void TestSubJobControllers::mayaOrders()
{
    QFETCH(QString, software);
    QFETCH(bool, listed);
    TablesProcess tables;
    if (listed)
        listOrder(tables, software);
    CtrlSubJobList_online ctrl;
    ctrl.setTable(&tables);
    tables.getSubJobTable()->setSn_SubJobList_Online(3);
    tables.getSubJobTable()->setOrderNum_Online(kOrder);
    QSignalSpy rows(&ctrl, &CtrlSubJobList_online::signalRecvData_SubJobList);
    ctrl.slotRecvSubJobData(packet(3, 4, 0, pageBody({1}, 1, 1)));
    QCOMPARE(rows.count(), 1);
    QTEST(rows.at(0).at(4).toBool(), "maya");
    // The page names the order it was asked for, listed or not.
    QCOMPARE(rows.at(0).at(5).toString(), kOrder);
}

// The panel was opened for a Maya order on the order list's page 2; the order list then shows
// page 1. The panel's own paging still names that order and keeps its Maya flag.
void TestSubJobControllers::panelKeepsItsOrderWhenTheListPages()
{
    TablesProcess tables;
    listOrder(tables, QStringLiteral("Maya 2016"));
    CtrlSubJobList_online ctrl;
    ctrl.setTable(&tables);
    QSignalSpy asked(&ctrl, &CtrlSubJobList_online::signalSendGetSubJobList);
    QSignalSpy rows(&ctrl, &CtrlSubJobList_online::signalRecvData_SubJobList);
    // Asked while the order is still listed: this is the moment when the controller keeps its own
    // copy of the order.
    ctrl.slotRequestSubJobList_fromOrderList(kOrder);
    QJsonObject other{{QStringLiteral("TRANS_ID"), QStringLiteral("P1")}, {QStringLiteral("SOFTWARE"), QStringLiteral("3ds Max")}};
    tables.getOrderTable()->parseOrderList_Online(
        QJsonObject{{QStringLiteral("total"), 31}, {QStringLiteral("page"), 1}, {QStringLiteral("rows"), QJsonArray{other}}});
    // Checks the setup: parsing a page replaces the listed orders, and looking up one that is gone
    // gives an empty record. Without this the test could pass by reading the table.
    QVERIFY(tables.getOrderTable()->getOrderByTransId_Online(kOrder).TRANS_ID.isEmpty());
    // Paging must not look the order up again, or the copy would be overwritten by the empty
    // record and the software lost.
    ctrl.slotRequestSubJobList_fromSubJobList(kOrder, 2, 30, QStringLiteral("frame_from"), QStringLiteral("desc"));
    QCOMPARE(asked.last().at(0).toString(), kOrder);
    QCOMPARE(ctrl.order().SOFTWARE, QStringLiteral("Maya 2016"));
    tables.getSubJobTable()->setSn_SubJobList_Online(9);
    tables.getSubJobTable()->setOrderNum_Online(kOrder);
    ctrl.slotRecvSubJobData(packet(9, 4, 0, pageBody({1, 2}, 32, 2)));
    QCOMPARE(rows.count(), 1);
    // The table no longer knows the order, so true can come only from the copy kept at the first
    // request.
    QCOMPARE(rows.at(0).at(4).toBool(), true);
    QCOMPARE(rows.at(0).at(5).toString(), kOrder);
}

void TestSubJobControllers::refusedPageIsTold_data()
{
    QTest::addColumn<int>("sn");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("told");     // 0: nothing
    QTest::addColumn<QString>("detail");
    // The detail text is handed on word for word; with no body the failure is still told, with an
    // empty detail.
    QTest::newRow("latest, the farm's words") << 4 << QByteArray(R"({"detail":"订单已删除"})") << 1 << QStringLiteral("订单已删除");
    QTest::newRow("latest, no body") << 4 << QByteArray() << 1 << QString();
    // A refusal of an outdated request stays silent, as the user has already moved on to the newer
    // one.
    QTest::newRow("an older request's") << 3 << QByteArray(R"({"detail":"x"})") << 0 << QString();
}

void TestSubJobControllers::refusedPageIsTold()
{
    QFETCH(int, sn);
    QFETCH(QByteArray, body);
    TablesProcess tables;
    CtrlSubJobList_online ctrl;
    ctrl.setTable(&tables);
    tables.getSubJobTable()->setSn_SubJobList_Online(4);
    tables.getSubJobTable()->setOrderNum_Online(kOrder);
    QSignalSpy failed(&ctrl, &CtrlSubJobList_online::signalSubJobListFailed);
    QSignalSpy rows(&ctrl, &CtrlSubJobList_online::signalRecvData_SubJobList);
    ctrl.slotRecvSubJobData(packet(sn, 4, 2, body));
    // The cast matches the int column: QTEST needs equal types, and count() is wider than int in
    // Qt 6.
    QTEST(int(failed.count()), "told");
    QCOMPARE(rows.count(), 0);
    if (!failed.isEmpty())
        QTEST(failed.first().at(0).toString(), "detail");
}

void TestSubJobControllers::summaryLine()
{
    TablesProcess tables;
    CtrlSubJobList_online ctrl;
    ctrl.setTable(&tables);
    // The summary has a request number of its own, apart from that of the page.
    tables.getSubJobTable()->setSn_SubJobListInfo_Online(11);
    QSignalSpy info(&ctrl, &CtrlSubJobList_online::signalRecvData_SubJobListInfo);
    ctrl.slotRecvSubJobData(packet(11, 10, 0,
                                   R"({"status":"00","UNTREATED_FRAME":12,"RENDERING_FRAME":3,"SUCCESS_FRAME":20,)"
                                   R"("FAILURE_FRAME":1,"CANCEL_FRAME":4,"TOTAL_FRAME":40})"));
    QCOMPARE(info.count(), 1);
    // The body has no count of paused frames, and the missing field shows as 0 and not as a gap.
    // The total is the one the reply gives in TOTAL_FRAME.
    QCOMPARE(info.at(0).at(0).toString(),
             QStringLiteral("队列中：12  渲染中：3  渲染暂停：0  已完成：20  渲染失败：1  已取消：4  总帧数：40"));
}

void TestSubJobControllers::summaryOnlyForItsRequest_data()
{
    QTest::addColumn<int>("sn");
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("body");
    // Each row fails one condition for the expected number 11. The status must be the string "00",
    // so a numeric 0 is refused as well, and so is valid JSON that is an array.
    QTest::newRow("the detail dialog's number") << 12 << 0 << QByteArray(R"({"status":"00","TOTAL_FRAME":1})");
    QTest::newRow("failed state") << 11 << 3 << QByteArray(R"({"status":"00","TOTAL_FRAME":1})");
    QTest::newRow("status not 00") << 11 << 0 << QByteArray(R"({"status":"01","TOTAL_FRAME":1})");
    QTest::newRow("status as a number") << 11 << 0 << QByteArray(R"({"status":0,"TOTAL_FRAME":1})");
    QTest::newRow("not an object") << 11 << 0 << QByteArray("[1,2]");
}

void TestSubJobControllers::summaryOnlyForItsRequest()
{
    QFETCH(int, sn);
    QFETCH(int, state);
    QFETCH(QByteArray, body);
    TablesProcess tables;
    CtrlSubJobList_online ctrl;
    ctrl.setTable(&tables);
    tables.getSubJobTable()->setSn_SubJobListInfo_Online(11);
    QSignalSpy info(&ctrl, &CtrlSubJobList_online::signalRecvData_SubJobListInfo);
    ctrl.slotRecvSubJobData(packet(sn, 10, state, body));
    QCOMPARE(info.count(), 0);
}

// A page or summary answer reaches the panel once, for the request it answers: a second answer of
// the same number, or the answer to the request before a new one, changes nothing.
void TestSubJobControllers::answersTakenOnce_data()
{
    QTest::addColumn<int>("cmd");
    // With a new request out, the old number must stop counting at once, before the new request
    // has been given its own.
    QTest::addColumn<bool>("askedAgain");   // a new request left before the answer came
    QTest::addColumn<int>("taken");         // of two answers of the number
    QTest::newRow("page, answered twice") << 4 << false << 1;
    QTest::newRow("page, answered after a new request") << 4 << true << 0;
    QTest::newRow("summary, answered twice") << 10 << false << 1;
    QTest::newRow("summary, answered after a new request") << 10 << true << 0;
}

void TestSubJobControllers::answersTakenOnce()
{
    QFETCH(int, cmd);
    QFETCH(bool, askedAgain);
    TablesProcess tables;
    listOrder(tables, QStringLiteral("3ds Max 2014"));
    CtrlSubJobList_online ctrl;
    ctrl.setTable(&tables);
    SubJobTable *subJobs = tables.getSubJobTable();
    // Both kinds of request get number 7, so the same packets serve for pages and summaries and
    // only the command differs.
    subJobs->setSn_SubJobList_Online(7);
    subJobs->setSn_SubJobListInfo_Online(7);
    subJobs->setOrderNum_Online(kOrder);
    QSignalSpy pages(&ctrl, &CtrlSubJobList_online::signalRecvData_SubJobList);
    QSignalSpy lines(&ctrl, &CtrlSubJobList_online::signalRecvData_SubJobListInfo);
    // The slot alone has to make number 7 invalid; the test deliberately sets no new number
    // afterwards.
    if (askedAgain)
        ctrl.slotRequestSubJobList_fromOrderList(kOrder);
    // The two answers carry different totals, 40 or 31 against 1, so the checks below show which
    // of them was taken.
    const QByteArray first = cmd == 4 ? pageBody({1, 2}, 31, 1) : QByteArray(R"({"status":"00","TOTAL_FRAME":40})");
    const QByteArray second = cmd == 4 ? pageBody({3}, 1, 1) : QByteArray(R"({"status":"00","TOTAL_FRAME":1})");
    ctrl.slotRecvSubJobData(packet(7, cmd, 0, first));
    ctrl.slotRecvSubJobData(packet(7, cmd, 0, second));
    QFETCH(int, taken);
    // Counts only the signal that belongs to the command under test. One means the first answer
    // used up the number; zero means the new request had already done so.
    QCOMPARE((cmd == 4 ? pages : lines).count(), taken);
    if (taken && cmd == 4)
        QCOMPARE(pages.first().at(1).toLongLong(), qint64(31));
    if (taken && cmd == 10)
        QVERIFY(lines.first().first().toString().endsWith(QStringLiteral("总帧数：40")));
}

void TestSubJobControllers::cancelReply_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<int>("reasons");  // -1: no reasons dialog
    QTest::addColumn<qint64>("subJobId");
    QTest::addColumn<qint64>("jobId");
    // Spliced into the raw JSON as text, since the ids have to reach the parser as whole integer
    // literals.
    const QByteArray big = QByteArray::number(kBig);
    QTest::newRow("cancelled") << 0 << QByteArray(R"({"status":"00","detail":"ok","orderNum":"T1"})") << true << "ok" << -1
                               << qint64(0) << qint64(0);
    // The job id is one above the sub-job id, 9007199254740994 against 9007199254740993, so mixed
    // up or rounded ids are noticed.
    QTest::newRow("with reasons and 64-bit ids")
        << 0
        << QByteArray(R"({"status":"00","orderNum":"T1","reasonRows":[{"id":1,"reason":"a"},{"id":2,"reason":"b"}],"subJobID":)"
                      + big + R"(,"jobID":)" + QByteArray::number(kBig + 1) + "}")
        << true << "" << 2 << kBig << kBig + 1;
    // Of the three reasons only id 1 counts: 2.5 isn't whole and "3" is a string, which leaves
    // one.
    QTest::newRow("reasons named by no whole id are left out")
        << 0 << QByteArray(R"({"status":"00","orderNum":"T1","reasonRows":[{"id":1,"reason":"a"},{"id":2.5,"reason":"b"},{"id":"3","reason":"c"}],)"
                           R"("subJobID":7,"jobID":8})")
        << true << "" << 1 << qint64(7) << qint64(8);
    // An empty list still opens the reasons dialog, because the presence of reasonRows decides and
    // not its length. Ids missing from the reply become -1.
    QTest::newRow("reasons without ids") << 0 << QByteArray(R"({"status":"00","reasonRows":[]})") << true << "" << 0
                                         << qint64(-1) << qint64(-1);
    // From here on no dialog is expected, so the two id columns are only fillers and never
    // compared.
    QTest::newRow("refused with detail") << 0 << QByteArray(R"({"status":"01","detail":"已完成，不能取消"})") << false
                                         << "已完成，不能取消" << -1 << qint64(0) << qint64(0);
    QTest::newRow("status as a number") << 0 << QByteArray(R"({"status":0,"detail":"x"})") << false << "x" << -1
                                        << qint64(0) << qint64(0);
    // The body looks like a success, but the state in the packet header wins: no success, and not
    // even its detail is passed on.
    QTest::newRow("failed state hides the body") << 5 << QByteArray(R"({"status":"00","detail":"x"})") << false << "" << -1
                                                 << qint64(0) << qint64(0);
    QTest::newRow("not JSON") << 0 << QByteArray("oops") << false << "" << -1 << qint64(0) << qint64(0);
}

void TestSubJobControllers::cancelReply()
{
    QFETCH(int, state);
    QFETCH(QByteArray, body);
    QFETCH(int, reasons);
    CtrlSubJobList_online ctrl;
    QSignalSpy outcome(&ctrl, &CtrlSubJobList_online::signalRecvData_CancelSubJob);
    QSignalSpy dialog(&ctrl, &CtrlSubJobList_online::signalShowReasonsDlg);
    QSignalSpy list(&ctrl, &CtrlSubJobList_online::signalCancelReasons);
    // Number 99 was never registered and no table is set: a cancellation reply isn't matched
    // against a request number, unlike pages and summaries.
    ctrl.slotRecvSubJobData(packet(99, 3, state, body));
    // Exactly one outcome for each reply, unreadable ones included, so whoever waits for the
    // result is always told.
    QCOMPARE(outcome.count(), 1);
    QTEST(outcome.at(0).at(0).toBool(), "success");
    QTEST(outcome.at(0).at(1).toString(), "detail");
    // The dialog and its list of reasons go together: both signals once, or neither.
    QCOMPARE(dialog.count(), reasons < 0 ? 0 : 1);
    QCOMPARE(list.count(), reasons < 0 ? 0 : 1);
    if (reasons < 0)
        return;
    QCOMPARE(list.at(0).at(0).value<QList<CancelReason_c>>().size(), reasons);
    QTEST(list.at(0).at(2).toLongLong(), "subJobId");
    QTEST(list.at(0).at(3).toLongLong(), "jobId");
}

void TestSubJobControllers::chargePassesThrough()
{
    CtrlSubJobList_online ctrl;
    QSignalSpy sent(&ctrl, &CtrlSubJobList_online::signalSendGetSubJobCancelChargeRequest);
    ctrl.slotGetSubJobCancelCharge(kOrder, kBig);
    // The order number and the 64-bit sub-job id leave exactly as they came in.
    QCOMPARE(sent.at(0), (QList<QVariant>{kOrder, kBig}));
}

// ---- preview ----

void TestSubJobControllers::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");  // invalid: no picture
    QTest::newRow("400 x 300") << png(400, 300) << QSize(400, 300);
    // A side of 8192 is accepted, while 9000 is refused whether it is the width or the height. The
    // other side is tiny, so it is the length of a side that decides and not the number of pixels.
    QTest::newRow("8192 x 1") << png(8192, 1) << QSize(8192, 1);
    QTest::newRow("9000 x 10") << png(9000, 10) << QSize();
    QTest::newRow("10 x 9000") << png(10, 9000) << QSize();
    QTest::newRow("empty") << QByteArray() << QSize();
    QByteArray random(4096, '\0');
    // A fixed seed gives the same bytes on every run, so a failure can be repeated. The unsigned
    // arithmetic wraps at 32 bits by definition, and the top byte of each step is used.
    quint32 x = 12345;
    for (char &c : random)
        c = char((x = x * 1103515245u + 12345u) >> 24);
    QTest::newRow("random bytes") << random << QSize();
    // Cut after 80 bytes, the PNG still has its header and hence a readable size, but not all its
    // pixels. The result must be no picture rather than a partly filled one.
    QTest::newRow("truncated PNG") << png(400, 300).left(80) << QSize();
}

void TestSubJobControllers::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    const QImage image = previewpicture::decode(bytes);
    // A default QSize is invalid and stands for "no picture", so null image and invalid size have
    // to go together.
    QCOMPARE(image.isNull(), !size.isValid());
    if (size.isValid())
        QCOMPARE(image.size(), size);
}

void TestSubJobControllers::dialogSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QSize>("dialog");
    // The dialog adds 100 to the width and 180 to the height of the picture: 400 x 300 becomes 500
    // x 480.
    QTest::newRow("400 x 300") << QSize(400, 300) << QSize(1920, 1040) << QSize(500, 480);
    QTest::newRow("4000 x 3000 on 1920 x 1080") << QSize(4000, 3000) << QSize(1920, 1080) << QSize(1920, 1080);
    // Each side is limited by itself: 1900 + 100 is cut to 1920, while 100 + 180 stays 280.
    QTest::newRow("wide only") << QSize(1900, 100) << QSize(1920, 1040) << QSize(1920, 280);
    // With an invalid area there is no limit, so the full 4100 x 3180 comes out.
    QTest::newRow("no area known") << QSize(4000, 3000) << QSize() << QSize(4100, 3180);
}

void TestSubJobControllers::dialogSize()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, area);
    QTEST(previewpicture::dialogSize(picture, area), "dialog");
}

// A rig: the table with one listed sub-job, the controller and the spies on its signals.
struct PreviewRig
{
    // The order of the members matters: the spies need a finished controller, and since members
    // are destroyed in reverse, the tables outlive the controller that was given their address.
    TablesProcess tables;
    CtrlSubJobPreview_online ctrl;
    QSignalSpy show{&ctrl, &CtrlSubJobPreview_online::signalShowDialogCenter};
    QSignalSpy move{&ctrl, &CtrlSubJobPreview_online::signalMoveDialogToCenter};
    // signalSetPic exists for a picture and for a text. Each overload gets its own spy, so the
    // tests can tell which of the two was shown.
    QSignalSpy picture{&ctrl, QOverload<QImage>::of(&CtrlSubJobPreview_online::signalSetPic)};
    QSignalSpy text{&ctrl, QOverload<QString>::of(&CtrlSubJobPreview_online::signalSetPic)};
    QSignalSpy name{&ctrl, &CtrlSubJobPreview_online::signalSetName};
    QSignalSpy button{&ctrl, &CtrlSubJobPreview_online::signalSetBtn};
    QSignalSpy sent{&ctrl, &CtrlSubJobPreview_online::signalSendPreview};
    // Raised before use, so the first ask goes out as number 41 and every later one has a new
    // number.
    int sn = 40;

    PreviewRig()
    {
        // The screen area belongs to previewpicture and not to the controller, so it is set anew
        // for every rig; the expected dialog sizes rest on 1920 x 1040.
        previewpicture::setScreenArea(QSize(1920, 1040));
        ctrl.setTable(&tables);
        // Both sub-jobs used by the preview tests are on the page, because the controller finds
        // camera and frame for the dialog's name there.
        tables.getSubJobTable()->parseSubJobList_Online(QJsonDocument::fromJson(pageBody({kBig, 7}, 2, 1)).object());
    }
    // What the request builder does when the preview goes out.
    void ask(qint64 subJob)
    {
        ctrl.slotGetPreview_fromSubJobList(kOrder, kBig, subJob);
        // Comes after the slot, as in a real request, and leaves the new number in sn, where
        // answer picks it up.
        tables.getSubJobTable()->setPreview_Online(kOrder, kBig, subJob, ++sn);
    }
    // A picture is decoded on a thread of its own: its answer is in when the button is set.
    void answer(int state, const QByteArray &body)
    {
        // Counted beforehand because the button may already be set inside the slot, as for an
        // empty body or a picture that is already decoded. Waiting then would run into the
        // timeout.
        const int before = button.count();
        ctrl.slotRecvPreviewData(packet(sn, 5, state, body));
        // A failed reply decodes nothing and may leave the button alone, so only state 0 is waited
        // for. The wait runs the event loop and ends as soon as the button is set.
        if (state == 0 && button.count() == before)
            QVERIFY(button.wait(10000));
    }
};

void TestSubJobControllers::previewAsksAndWaits()
{
    PreviewRig rig;
    rig.ask(kBig);
    QCOMPARE(rig.show.count(), 1);
    QCOMPARE(rig.button.last().at(0).toString(), QStringLiteral("刷新"));
    QCOMPARE(rig.text.last().at(0).toString(), QStringLiteral("正在刷新……"));
    QCOMPARE(rig.name.last().at(0).toString(), QStringLiteral("Cam993 第993帧"));
    // Screen width and height come first, then the dialog size: 200 x 100 is the small dialog that
    // shows only the waiting text.
    QCOMPARE(rig.move.last(), (QList<QVariant>{1920, 1040, 200, 100}));
    QCOMPARE(rig.sent.last(), (QList<QVariant>{kOrder, kBig, kBig}));
    // The same sub-job before its picture: waiting again, the name stays.
    rig.ask(kBig);
    QCOMPARE(rig.text.count(), 2);
    QCOMPARE(rig.move.count(), 2);
    // The name is sent only when the sub-job changes, so asking for the same one again leaves the
    // count at 1.
    QCOMPARE(rig.name.count(), 1);
    // After its picture: the picture stays until the answer replaces it.
    rig.answer(0, png(400, 300));
    QVERIFY(rig.ctrl.isPictureShown());
    QCOMPARE(rig.picture.count(), 1);
    QCOMPARE(rig.move.last(), (QList<QVariant>{1920, 1040, 500, 480}));
    rig.ask(kBig);
    // With a picture on show, asking again neither puts the waiting text over it nor shrinks the
    // dialog: both counts stand still while the request itself goes out as the third.
    QCOMPARE(rig.text.count(), 2);
    QCOMPARE(rig.move.count(), 3);
    QCOMPARE(rig.sent.count(), 3);
    // Another sub-job of the same order: waiting, with its own name at once.
    rig.ask(7);
    QVERIFY(!rig.ctrl.isPictureShown());
    QCOMPARE(rig.text.last().at(0).toString(), QStringLiteral("正在刷新……"));
    QCOMPARE(rig.name.last().at(0).toString(), QStringLiteral("Cam7 第7帧"));
    QCOMPARE(rig.move.last(), (QList<QVariant>{1920, 1040, 200, 100}));
}

void TestSubJobControllers::previewReplies_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QString>("text");    // empty: no text
    QTest::addColumn<QString>("button");  // empty: the button keeps its text
    QTest::addColumn<QSize>("dialog");    // invalid: the dialog keeps its size
    const QString none = QStringLiteral("当前没有可供预览的图片，请稍后再试！");
    QTest::newRow("400 x 300") << 0 << png(400, 300) << true << QString() << "刷新" << QSize(500, 480);
    // 4100 x 3180 would be needed, so both sides are cut to the screen area.
    QTest::newRow("4000 x 3000") << 0 << png(4000, 3000) << true << QString() << "刷新" << QSize(1920, 1040);
    // An empty body with state 0 is a normal answer: the text tells that there is no picture yet,
    // and the button goes back to its usual label.
    QTest::newRow("no frame yet") << 0 << QByteArray() << false << none << "刷新" << QSize();
    QTest::newRow("random bytes") << 0 << QByteArray("\x13\x37 not a picture at all", 25) << false << none << "刷新" << QSize();
    QTest::newRow("9000 x 10") << 0 << png(9000, 10) << false << none << "刷新" << QSize();
    // The ampersand is doubled because Qt button labels read a single one as the mark of a
    // shortcut key.
    QTest::newRow("failed with detail") << 1 << QByteArray(R"({"detail":"节点离线 & 重启中"})") << false << QString()
                                        << "刷新（节点离线 && 重启中）" << QSize();
    // Without a usable detail string a failed reply changes nothing, so text, button and dialog
    // all stay as they were.
    QTest::newRow("failed without detail") << 1 << QByteArray(R"({"status":"01"})") << false << QString() << QString() << QSize();
    QTest::newRow("failed, detail a number") << 1 << QByteArray(R"({"detail":5})") << false << QString() << QString() << QSize();
    QTest::newRow("failed, not JSON") << 1 << QByteArray("boom") << false << QString() << QString() << QSize();
}

void TestSubJobControllers::previewReplies()
{
    QFETCH(int, state);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QFETCH(QString, button);
    QFETCH(QSize, dialog);
    PreviewRig rig;
    rig.ask(kBig);
    // Taken after asking, so the comparisons below measure only what the reply itself caused.
    const int moves = rig.move.count(), texts = rig.text.count(), buttons = rig.button.count();
    rig.answer(state, body);
    QTEST(rig.picture.count() == 1, "picture");
    QTEST(rig.ctrl.isPictureShown(), "picture");
    QCOMPARE(rig.text.count(), texts + (text.isEmpty() ? 0 : 1));
    if (!text.isEmpty())
        QCOMPARE(rig.text.last().at(0).toString(), text);
    QCOMPARE(rig.button.count(), buttons + (button.isEmpty() ? 0 : 1));
    if (!button.isEmpty())
        QCOMPARE(rig.button.last().at(0).toString(), button);
    QCOMPARE(rig.move.count(), moves + (dialog.isValid() ? 1 : 0));
    if (dialog.isValid())
        QCOMPARE(rig.move.last(), (QList<QVariant>{1920, 1040, dialog.width(), dialog.height()}));
    // A text after no picture: asking again waits with the small dialog.
    if (!rig.ctrl.isPictureShown()) {
        // The picture left no trace, so the next request starts from the waiting state again,
        // whether the reply was a failure or had no usable picture.
        rig.ask(kBig);
        QCOMPARE(rig.move.last(), (QList<QVariant>{1920, 1040, 200, 100}));
    }
}

void TestSubJobControllers::stalePreviewReply()
{
    PreviewRig rig;
    rig.ask(kBig);
    // Number 41 is kept before the second ask moves the table on to 42.
    const int late = rig.sn;
    rig.ask(7);
    // Sent straight to the slot: a dropped reply doesn't set the button, so answer would wait in
    // vain.
    rig.ctrl.slotRecvPreviewData(packet(late, 5, 0, png(400, 300)));
    QCOMPARE(rig.picture.count(), 0);
    QVERIFY(!rig.ctrl.isPictureShown());
    // Another command of the module is not a preview.
    rig.ctrl.slotRecvPreviewData(packet(rig.sn, 4, 0, png(400, 300)));
    QCOMPARE(rig.picture.count(), 0);
    // The right answer is still taken, so neither of the dropped packets used up the expected
    // number. Its size of 40 x 30 sets it apart from theirs.
    rig.answer(0, png(40, 30));
    QCOMPARE(rig.picture.count(), 1);
    QCOMPARE(rig.picture.at(0).at(0).value<QImage>().size(), QSize(40, 30));
}

void TestSubJobControllers::refreshButtonAsksAgain()
{
    PreviewRig rig;
    rig.ask(kBig);
    // The button passes no ids; order, job and sub-job have to come from what the controller
    // remembers of the last request.
    rig.ctrl.slotGetPreview_fromPreview();
    QCOMPARE(rig.sent.count(), 2);
    QCOMPARE(rig.sent.last(), (QList<QVariant>{kOrder, kBig, kBig}));
    // The sub-job left the page meanwhile: its answer still arrives.
    rig.tables.getSubJobTable()->parseSubJobList_Online(QJsonDocument::fromJson(pageBody({1}, 1, 1)).object());
    // The refresh went out through the controller alone, so the new number is entered here by hand
    // instead of through ask.
    rig.tables.getSubJobTable()->setPreview_Online(kOrder, kBig, kBig, ++rig.sn);
    rig.answer(0, png(400, 300));
    QCOMPARE(rig.picture.count(), 1);
    // The table no longer lists this sub-job, so the name must be the one already set and not a
    // new lookup.
    QCOMPARE(rig.name.last().at(0).toString(), QStringLiteral("Cam993 第993帧"));
}

// The controllers' thread hands the bytes over and goes on; the picture comes decoded at the size
// the window shows it, while the dialog is sized from the picture's own size.
void TestSubJobControllers::previewDecodesOffTheThreadAtShownSize()
{
    PreviewRig rig;
    rig.ask(kBig);
    // Both sides lie below the limit of decode, yet the picture is far larger than the screen
    // area, so it has to be scaled down.
    const QByteArray big = png(6000, 3000);
    rig.ctrl.slotRecvPreviewData(packet(rig.sn, 5, 0, big));
    // Checked before the event loop runs again: a picture here would mean that the slot had
    // decoded it itself.
    QCOMPARE(rig.picture.count(), 0);   // not decoded on this thread
    // The result comes back to this thread through the event loop, which runs only inside this
    // wait.
    QVERIFY(rig.button.wait(10000));
    QCOMPARE(rig.picture.count(), 1);
    const QImage shown = rig.picture.last().at(0).value<QImage>();
    // 1920 x 1040 less the margins leaves 1820 x 860: 6000 x 3000 fits as 1720 x 860.
    QCOMPARE(shown.size(), QSize(1720, 860));
    // The height is the limit: 860 / 3000 of 6000 is 1720, which still fits into 1820. The signal
    // and the helper must agree on this size.
    QCOMPARE(shown.size(), previewpicture::shownSize(QSize(6000, 3000), QSize(1920, 1040)));
    // From the picture's own size the dialog needs 6100 x 3180, cut to 1920 x 1040. Worked out
    // from the shown 1720 x 860 it would be only 1820 wide.
    QCOMPARE(rig.move.last(), (QList<QVariant>{1920, 1040, 1920, 1040}));
    // A picture that fits is never enlarged.
    QCOMPARE(previewpicture::shownSize(QSize(400, 300), QSize(1920, 1040)), QSize(400, 300));
}

void TestSubJobControllers::samePictureIsNotDecodedAgain()
{
    PreviewRig rig;
    rig.ask(kBig);
    const QByteArray bytes = png(400, 300);
    rig.answer(0, bytes);
    QCOMPARE(rig.ctrl.decodeCount(), 1);
    // Refreshed, the same bytes: shown again at once, not decoded.
    rig.ctrl.slotGetPreview_fromPreview();
    // The refresh is a new request with its own number; without this the second answer would be
    // dropped as already taken.
    rig.tables.getSubJobTable()->setPreview_Online(kOrder, kBig, kBig, ++rig.sn);
    rig.answer(0, bytes);
    // The count stands still while the picture signal comes a second time, so the image kept from
    // the first decoding was sent again.
    QCOMPARE(rig.ctrl.decodeCount(), 1);
    QCOMPARE(rig.picture.count(), 2);
    QCOMPARE(rig.picture.last().at(0).value<QImage>().size(), QSize(400, 300));
    // Other bytes are decoded.
    rig.ctrl.slotGetPreview_fromPreview();
    rig.tables.getSubJobTable()->setPreview_Online(kOrder, kBig, kBig, ++rig.sn);
    rig.answer(0, png(40, 30));
    QCOMPARE(rig.ctrl.decodeCount(), 2);
    QCOMPARE(rig.picture.last().at(0).value<QImage>().size(), QSize(40, 30));
}

// The user steps to another sub-job while a picture is decoded: that picture never shows.
void TestSubJobControllers::decodeForAnEarlierSubJobIsDropped()
{
    PreviewRig rig;
    rig.ask(kBig);
    // Handed over without waiting, so its result can't be delivered before the next line: nothing
    // runs the event loop in between.
    rig.ctrl.slotRecvPreviewData(packet(rig.sn, 5, 0, png(3000, 2000)));
    // From now on a finished picture of the earlier sub-job must be recognised as outdated, though
    // its reply was valid when it came in.
    rig.ask(7);
    rig.answer(0, png(40, 30));
    // Results come back in order: the earlier one was in (and dropped) before this one.
    QCOMPARE(rig.picture.count(), 1);
    // The size shows that it is the picture of sub-job 7; the dropped one would have been scaled
    // down from 3000 x 2000.
    QCOMPARE(rig.picture.last().at(0).value<QImage>().size(), QSize(40, 30));
    QCOMPARE(rig.name.last().at(0).toString(), QStringLiteral("Cam7 第7帧"));
}

// Creates the application object whose event loop the waits above depend on. The moc file has to
// be included below because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestSubJobControllers)
#include "tst_SubJobControllers.moc"
