// The local farm's sub-job commands, byte for byte: the client's requests for the demo order
// (SubJobGolden.h) and the farm's replies for a small world of its own, each written out by hand
// (reply header words big-endian: magic, length = 28 + body, sn, type, module, command, 64-bit
// value, state; then the body).

#include "BusinessHandlers.h"
#include "DemoCases.h"
#include "DemoRender.h"
#include "FarmServer.h"
#include "OrderRoadHandlers.h"
#include "PackageHead.h"
#include "PreviewPicture.h"
#include "RawFrameClient.h"
#include "SendRecords.h"
#include "SubJobGolden.h"
#include "SubJobHandlers.h"
#include "TempEnv.h"

#include <QImage>
#include <QtEndian>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Makes one stored sub-job. The job id is the same for all rows and too large for 32 bits, so a
// narrowed id would show in the replies.
QVariantMap row(qint64 id, int status, int frame, qint64 seconds)
{
    return QVariantMap{{QStringLiteral("id"), id},          {QStringLiteral("job_id"), Q_INT64_C(8000000000001)},
                       {QStringLiteral("status"), status},  {QStringLiteral("frame_from"), frame},
                       {QStringLiteral("seconds"), seconds}};
}

} // namespace

// Most tests here send one request to a server whose world holds the single order DD1 and compare
// the reply with bytes written by hand. The tests read and change that world directly, and init()
// builds it again for each row, so the order of steps matters within a test but not between tests.
// The two demo tests leave it aside and build servers of their own with the demo data.
class tst_SubJobFarm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void clientRequestsAreTheGoldenOnes();
    void pages_data();
    void pages();
    void statistics();
    void preview();
    void cancel();
    void demoOrderHasTwoPages();
    void demoCasesPlay();

private:
    TempEnv m_env;
    FarmServer *m_server = nullptr;
    RawFrameClient *m_client = nullptr;
};

void tst_SubJobFarm::init()
{
    m_server = new FarmServer(FarmRole::Business);
    // Fills the world with the demo order's sub-jobs, so it has to run before the insert below,
    // which replaces them with DD1 alone.
    installBusinessHandlers(*m_server);
    QVariantMap subJobs;
    // The three rows are a rendering frame (0), a finished one (3) and a queued one (1). The first
    // id is 2^53 + 1, which a double can't hold: passed through one it would come out as
    // 9007199254740992 and the golden bytes would differ.
    subJobs.insert(QStringLiteral("DD1"), QVariantList{row(Q_INT64_C(9007199254740993), 0, 1, 61), row(2, 3, 2, 59),
                                                       row(3, 1, 3, 3600)});
    m_server->world().data.insert(QStringLiteral("business.subjobs"), subJobs);
    // Listens on a port the system picks; the client reads it back below.
    QVERIFY(m_server->listen(0));
    m_client = new RawFrameClient;
    QVERIFY(m_client->connectTo(m_server->serverPort()));
}

void tst_SubJobFarm::cleanup()
{
    delete m_client;
    delete m_server;
}

// The builders' records write exactly the golden bodies; the header's check value is the client's.
void tst_SubJobFarm::clientRequestsAreTheGoldenOnes()
{
    using namespace subjobgolden;
    SendSubJobList_c page;
    page.trans_id = QStringLiteral("DD20240301001");
    page.page = 1;
    page.pageSize = 30;
    page.desc = QStringLiteral("asc");
    // The body is checked as text first, then the packet around it, so a failure tells which of
    // the two has changed.
    QCOMPARE(page.toJson().toUtf8(), QByteArray(kPageBody));
    QCOMPARE(buildRequestPacket(1, 4, kPageBody, 7), goldenRequest(kPageHeader, kPageBody, 7));
    // The same record is used again for page 2: what isn't set anew, such as the order and the
    // page size, carries over, and the sort direction is emptied.
    page.page = 2;
    page.desc.clear();
    QCOMPARE(buildRequestPacket(1, 4, page.toJson().toUtf8(), 8), goldenRequest(kPage2Header, kPage2Body, 8));
    SendOrderOnOff_c statistics;
    statistics.trans_id = QStringLiteral("DD20240301001");
    // From here on the record's own text goes into the packet, so one comparison covers header and
    // body.
    QCOMPARE(buildRequestPacket(1, 10, statistics.toJson().toUtf8(), 9), goldenRequest(kStatisticsHeader, kStatisticsBody, 9));
    SendSubJobPreview_c preview;
    preview.orderNum = QStringLiteral("DD20240301001");
    preview.job_id = Q_INT64_C(8000000000001);
    // This sub-job is row 33 of the demo order, which demoOrderHasTwoPages() checks to be a
    // rendering one.
    preview.sub_job_id = Q_INT64_C(4000000033);
    QCOMPARE(buildRequestPacket(1, 5, preview.toJson().toUtf8(), 10), goldenRequest(kPreviewHeader, kPreviewBody, 10));
}

// The requests differ in sorting, filter and page; the replies share a header but for the length.
// That word counts what follows it: 28 more header bytes and the body. An empty page has a body of
// 46 bytes, so 28 + 46 = 74 = 0x4a.
void tst_SubJobFarm::pages_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    // With no column given the rows keep the order they were stored in. The length is 28 + 275 =
    // 303 = 0x12f.
    QTest::newRow("every state, stored order")
        << QByteArray(R"({"onOrOff":0,"page":1,"pageSize":30,"targetId":"-1","trans_id":"DD1"})")
        << golden("11121314" "0000012f" "00000021" "00000000" "00000001" "00000004" "0000000000000000" "00000000",
                  R"({"page":1,"rows":[{"frame_from":1,"id":9007199254740993,"job_id":8000000000001,"seconds":61,"status":0},{"frame_from":2,"id":2,"job_id":8000000000001,"seconds":59,"status":3},{"frame_from":3,"id":3,"job_id":8000000000001,"seconds":3600,"status":1}],"targetId":"-1","total":3})");
    // Descending by seconds the rows are 3600, 61, 59. With two a page, page 2 holds only the 59,
    // while total still counts all three.
    QTest::newRow("sorted by render time, descending, 2 a page, page 2")
        << QByteArray(R"({"column":"seconds","desc":"desc","onOrOff":0,"page":2,"pageSize":2,"targetId":"-1","trans_id":"DD1"})")
        << golden("11121314" "00000090" "00000021" "00000000" "00000001" "00000004" "0000000000000000" "00000000",
                  R"({"page":2,"rows":[{"frame_from":2,"id":2,"job_id":8000000000001,"seconds":59,"status":3}],"targetId":"-1","total":3})");
    // The filter works before the count: total is 1 here, not 3.
    QTest::newRow("one state")
        << QByteArray(R"({"onOrOff":0,"page":1,"pageSize":30,"status":3,"targetId":"-1","trans_id":"DD1"})")
        << golden("11121314" "00000090" "00000021" "00000000" "00000001" "00000004" "0000000000000000" "00000000",
                  R"({"page":1,"rows":[{"frame_from":2,"id":2,"job_id":8000000000001,"seconds":59,"status":3}],"targetId":"-1","total":1})");
    // The page number isn't pulled back to the last page: 9 is returned with no rows and the true
    // total.
    QTest::newRow("a page above the last")
        << QByteArray(R"({"onOrOff":0,"page":9,"pageSize":30,"targetId":"-1","trans_id":"DD1"})")
        << golden("11121314" "0000004a" "00000021" "00000000" "00000001" "00000004" "0000000000000000" "00000000",
                  R"({"page":9,"rows":[],"targetId":"-1","total":3})");
    // An unknown order is no failure for this command. The state is 0 and the list is empty with
    // total 0.
    QTest::newRow("unknown order")
        << QByteArray(R"({"onOrOff":0,"page":1,"pageSize":30,"targetId":"-1","trans_id":"DD404"})")
        << golden("11121314" "0000004a" "00000021" "00000000" "00000001" "00000004" "0000000000000000" "00000000",
                  R"({"page":1,"rows":[],"targetId":"-1","total":0})");
}

void tst_SubJobFarm::pages()
{
    QFETCH(QByteArray, request);
    // The number 0x21 comes back as the third word of each expected reply.
    const QList<QByteArray> r = m_client->exchange(buildRequestPacket(1, 4, request, 0x21));
    QCOMPARE(r.size(), 1);
    // Compares with the row's reply column directly, without fetching it first.
    QTEST(r.first(), "reply");
}

void tst_SubJobFarm::statistics()
{
    // init() stores sub-jobs only; the order itself is put in here, replacing the list of orders.
    m_server->world().data.insert(QStringLiteral("business.orders"),
                                  QVariantList{QVariantMap{{QStringLiteral("TRANS_ID"), QStringLiteral("DD1")}}});
    const QList<QByteArray> r = m_client->exchange(buildRequestPacket(1, 10, R"({"onOrOff":0,"targetId":"-1","trans_id":"DD1"})", 0x31));
    QCOMPARE(r.size(), 1);
    // Counted from the sub-jobs; the answer carries the request's own number.
    const QByteArray body = r.first().mid(36);
    // The length is worked out from the body that arrived, written as eight hex digits, so this
    // checks that header and body agree and not how long the body should be.
    QCOMPARE(r.first().left(36), QByteArray::fromHex("11121314" + QByteArray::number(28 + body.size(), 16).rightJustified(8, '0')
                                                     + "00000031" "00000000" "00000001" "0000000a" "0000000000000000" "00000000"));
    // Only the counts are compared, not the fields after them. The three frames of DD1 give one
    // rendering, one finished and one untreated, 3 in total.
    QVERIFY2(body.startsWith(R"({"CANCEL_FRAME":0,"FAILURE_FRAME":0,"RENDERING_FRAME":1,"SUCCESS_FRAME":1,"TOTAL_FRAME":3,"UNTREATED_FRAME":1,)"),
             body.constData());
}

void tst_SubJobFarm::preview()
{
    // A rendering frame: its picture, a real PNG of 400 x 300.
    QList<QByteArray> r = m_client->exchange(
        buildRequestPacket(1, 5, R"({"job_id":8000000000001,"orderNum":"DD1","sub_job_id":9007199254740993,"targetId":"-1"})", 0x41));
    QCOMPARE(r.size(), 1);
    // The picture is made from the order number with the sub-job id joined to it. The id must
    // survive the trip in full, or the farm would build it from another text.
    const QByteArray picture = DemoRender::framePicture(QStringLiteral("DD19007199254740993"), 400, 300);
    QCOMPARE(r.first().left(36), QByteArray::fromHex("11121314" + QByteArray::number(28 + picture.size(), 16).rightJustified(8, '0')
                                                     + "00000041" "00000000" "00000001" "00000005" "0000000000000000" "00000000"));
    QCOMPARE(r.first().mid(36), picture);
    // Equal bytes alone would not show that the client can read them, so the picture is decoded as
    // well.
    QCOMPARE(previewpicture::decode(r.first().mid(36)).size(), QSize(400, 300));
    // A queued frame has none yet: an empty body.
    r = m_client->exchange(buildRequestPacket(1, 5, R"({"job_id":8000000000001,"orderNum":"DD1","sub_job_id":3,"targetId":"-1"})", 0x42));
    // The length is 28 = 0x1c, the header's share alone. The state is 0: no picture yet is not an
    // error.
    QCOMPARE(r.first(), golden("11121314" "0000001c" "00000042" "00000000" "00000001" "00000005" "0000000000000000" "00000000", ""));
    // An unknown sub-job: a failure with its detail.
    r = m_client->exchange(buildRequestPacket(1, 5, R"({"job_id":1,"orderNum":"DD1","sub_job_id":99,"targetId":"-1"})", 0x43));
    // State 1 goes with status "01" here. The detail is six characters of three UTF-8 bytes each,
    // which makes the body 45 bytes and the length 73 = 0x49.
    QCOMPARE(r.first(), golden("11121314" "00000049" "00000043" "00000000" "00000001" "00000005" "0000000000000000" "00000001",
                               R"({"detail":"子任务不存在","status":"01"})"));
}

// The requests below work on one world in turn: the first two change it, and the later answers
// depend on the flag set in between.
void tst_SubJobFarm::cancel()
{
    // Rendering: cancelled, with the reasons and both ids in full.
    QList<QByteArray> r = m_client->exchange(buildRequestPacket(
        1, 3, R"({"detail":"","job_id":8000000000001,"orderNum":"DD1","sub_job_id":9007199254740993,"targetId":"-1"})", 0x51));
    QCOMPARE(r.first(), golden("11121314" "00000131" "00000051" "00000000" "00000001" "00000003" "0000000000000000" "00000000",
                               R"({"detail":"子任务已取消","jobID":8000000000001,"orderNum":"DD1","reasonRows":[{"id":1,"reason":"参数设置错误"},)"
                               R"({"id":2,"reason":"场景文件有误"},{"id":3,"reason":"渲染时间太长"},{"id":4,"reason":"费用太高"}],)"
                               R"("status":"00","subJobID":9007199254740993})"));
    // The cancel is written back to the stored row, not just answered: its status goes from 0 to
    // 5.
    QCOMPARE(m_server->world().data.value(QStringLiteral("business.subjobs")).toMap().value(QStringLiteral("DD1")).toList().first()
                 .toMap().value(QStringLiteral("status")).toInt(), 5);
    // Once the user asked not to be asked again: no reasons.
    m_server->world().data.insert(QStringLiteral("business.neverAskReasons"), true);
    r = m_client->exchange(buildRequestPacket(1, 3, R"({"detail":"","job_id":8000000000001,"orderNum":"DD1","sub_job_id":3,"targetId":"-1"})", 0x52));
    // A queued frame can be cancelled too. Without the reasons the answer also leaves out jobID
    // and subJobID, which the first answer carried.
    QCOMPARE(r.first(), golden("11121314" "0000005a" "00000052" "00000000" "00000001" "00000003" "0000000000000000" "00000000",
                               R"({"detail":"子任务已取消","orderNum":"DD1","status":"00"})"));
    // Finished, or cancelled already: refused.
    r = m_client->exchange(buildRequestPacket(1, 3, R"({"detail":"","job_id":8000000000001,"orderNum":"DD1","sub_job_id":2,"targetId":"-1"})", 0x53));
    // Sub-job 2 has status 3, finished. The refusal stands in the body's status; the header's
    // state is 0.
    QCOMPARE(r.first(), golden("11121314" "00000058" "00000053" "00000000" "00000001" "00000003" "0000000000000000" "00000000",
                               R"({"detail":"子任务已结束，不能取消","status":"01"})"));
    r = m_client->exchange(buildRequestPacket(1, 3, R"({"detail":"","job_id":1,"orderNum":"DD1","sub_job_id":99,"targetId":"-1"})", 0x54));
    // The same body as for an unknown sub-job in preview(), but with state 0 where the preview has
    // 1.
    QCOMPARE(r.first(), golden("11121314" "00000049" "00000054" "00000000" "00000001" "00000003" "0000000000000000" "00000000",
                               R"({"detail":"子任务不存在","status":"01"})"));
}

void tst_SubJobFarm::demoOrderHasTwoPages()
{
    // This server doesn't listen: the test only reads the data that the install put into its
    // world.
    FarmServer demo(FarmRole::Business);
    installBusinessHandlers(demo);
    const QVariantList rows = demo.world().data.value(QStringLiteral("business.subjobs")).toMap()
                                  .value(QString::fromUtf8(farmbusiness::kDemoOrder)).toList();
    // The client asks for 30 rows a page, so more than 30 are needed for a second page to exist.
    QVERIFY(rows.size() > 30);
    QCOMPARE(rows.first().toMap().value(QStringLiteral("id")).toLongLong(), farmbusiness::kDemoBigSubJobId);
    QSet<int> states;
    for (const QVariant &r : rows)
        states.insert(r.toMap().value(QStringLiteral("status")).toInt());
    // The set must hold exactly these six, so a demo order that lacks a state, or brings a new
    // one, fails here.
    QCOMPARE(states, (QSet<int>{0, 1, 2, 3, 4, 5}));
    // Index 33 is the fourth row of page 2 with 30 a page. Its id is the one the golden preview
    // request asks for, and status 0 means it has a picture.
    QCOMPARE(rows.at(33).toMap().value(QStringLiteral("id")).toLongLong(), Q_INT64_C(4000000033));
    QCOMPARE(rows.at(33).toMap().value(QStringLiteral("status")).toInt(), 0);
}

// The demo program's farm: its rendering order opens the order list's first page (newest number
// first), and the misbehaving orders do what they are for.
void tst_SubJobFarm::demoCasesPlay()
{
    FarmServer demo(FarmRole::Business);
    installBusinessHandlers(demo);
    farmorder::installOrderRoadHandlers(demo);
    farmbusiness::seedDemoCases(demo);
    farmbusiness::seedDemoHistory(demo, farmbusiness::demoHistoryEnd(), 36);
    QVERIFY(demo.listen(0));
    RawFrameClient client;
    QVERIFY(client.connectTo(demo.serverPort()));
    // The state is the last header word: six words of 4 bytes and the 8-byte value come before it,
    // which makes 32. The body starts at 36.
    auto state = [](const QByteArray &frame) { return qFromBigEndian<qint32>(frame.constData() + 32); };
    auto object = [](const QByteArray &frame) { return QJsonDocument::fromJson(frame.mid(36)).object(); };
    QList<QByteArray> r = client.exchange(buildRequestPacket(
        1, 0, R"({"column":"TRANS_ID","currentDays":0,"desc":"desc","orderStatus":0,"page":1,"pageSize":30,"targetId":"-1"})", 0x61));
    QCOMPARE(r.size(), 1);
    const QJsonArray firstPage = object(r.first()).value(QStringLiteral("rows")).toArray();
    QCOMPARE(firstPage.size(), 30);
    QCOMPARE(firstPage.at(0).toObject().value(QStringLiteral("TRANS_ID")).toString(), QString::fromUtf8(farmbusiness::kDemoOrder));
    // The order with the huge list comes straight after the demo order, so both are found at the
    // top of the first page.
    QCOMPARE(firstPage.at(1).toObject().value(QStringLiteral("TRANS_ID")).toString(), QString::fromUtf8(farmdemo::kHugeSubJobsOrder));
    // The JSON text is cut open inside the quotes of trans_id; the order number goes in as it is
    // and the closing quote and brace follow.
    auto subJobPage = [](const char *order, int sn) {
        return buildRequestPacket(1, 4, QByteArray(R"({"onOrOff":0,"page":1,"pageSize":30,"targetId":"-1","trans_id":")") + order + "\"}", sn);
    };
    // Refused: a failure state with the farm's words.
    r = client.exchange(subJobPage(farmdemo::kRefusedSubJobsOrder, 0x62));
    QCOMPARE(r.size(), 1);
    // The refusal shows in the header's state, 2 here, besides the detail in the body.
    QCOMPARE(state(r.first()), 2);
    QCOMPARE(object(r.first()).value(QStringLiteral("detail")).toString(), QStringLiteral("该订单的子任务暂时无法查看"));
    // A hundred thousand in one page, whatever the page size asked.
    r = client.exchange(subJobPage(farmdemo::kHugeSubJobsOrder, 0x63), 1, 20000);
    QCOMPARE(r.size(), 1);
    const QJsonObject huge = object(r.first());
    QCOMPARE(huge.value(QStringLiteral("total")).toInt(), farmdemo::kHugeCount);
    // The request asked for 30 rows; total and the rows sent must both be the full count.
    QCOMPARE(huge.value(QStringLiteral("rows")).toArray().size(), farmdemo::kHugeCount);
    // Silent: the next request's answer is the only one that comes.
    client.exchange(subJobPage(farmdemo::kSilentSubJobsOrder, 0x64), 1, 0);
    r = client.exchange(subJobPage(farmdemo::kRefusedSubJobsOrder, 0x65));
    QCOMPARE(r.size(), 1);
    // The number sits at byte 8, after magic and length. It must be 0x65: a late answer to the
    // silent order would carry 0x64.
    QCOMPARE(qFromBigEndian<qint32>(r.first().constData() + 8), 0x65);
    // The slow detail answers once its time is over (shortened here).
    demo.world().data.insert(QStringLiteral("demo.slowDetails"),
                             QVariantMap{{QString::fromUtf8(farmdemo::kSlowDetailOrder), 50}});
    r = client.exchange(buildRequestPacket(1, 10, QByteArray(R"({"onOrOff":0,"targetId":"-1","trans_id":")")
                                                      + farmdemo::kSlowDetailOrder + "\"}", 0x66), 1, 10000);
    QCOMPARE(r.size(), 1);
    QCOMPARE(object(r.first()).value(QStringLiteral("status")).toString(), QStringLiteral("00"));
    // The huge folder's listing.
    QCOMPARE(QJsonDocument::fromJson(farmdemo::hugeListing(farmdemo::kHugeFolderId, 1000, QStringLiteral("O"))).array().size(), 1000);
}

QTEST_MAIN(tst_SubJobFarm)
#include "tst_SubJobFarm.moc"
