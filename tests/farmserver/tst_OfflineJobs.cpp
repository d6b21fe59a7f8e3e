// The local farm's project jobs: the job page with its search conditions and sort, the demo
// project's jobs, and, byte for byte (header words big-endian: magic, length = 28 + body, sn,
// type, module, command, 64-bit value, state; then the body, written out by hand), the answers to
// a sub-job's cancellation and to the one-click re-render.

#include "BusinessHandlers.h"
#include "FarmServer.h"
#include "OfflineJobHandlers.h"
#include "OrderRoadHandlers.h"
#include "PackageHead.h"
#include "RawFrameClient.h"
#include "TempEnv.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Drives a business farm server through a real socket, with a new server and client for each test.
// Most checks send a JSON body and read the JSON answer, comparing one command's view of the demo
// jobs with another's. Where the exact wire form matters, the whole packet is compared with
// hand-written header words and body. Tests that change state then ask again, to see that the
// change shows in the counters and lists.
class tst_OfflineJobs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void demoProjectHasEveryState();
    void projectCardsCountTheirJobs();
    void jobPage_data();
    void jobPage();
    void cancelSubJob();
    void autoRerender();
    void preview();

private:
    QJsonObject ask(int cmd, const QByteArray &body, int sn = 7);

    // Shared by all tests of the class, unlike the server and client, which init() makes anew for
    // each one.
    TempEnv m_env;
    FarmServer *m_server = nullptr;
    RawFrameClient *m_client = nullptr;
};

void tst_OfflineJobs::init()
{
    m_server = new FarmServer(FarmRole::Business);
    installBusinessHandlers(*m_server);
    farmorder::installOrderRoadHandlers(*m_server);
    installOfflineJobHandlers(*m_server);
    // The three installers fill one handler table. An empty list here shows that none of them took
    // over a command that another had already registered.
    QVERIFY(m_server->replacedHandlers().isEmpty());
    // Port 0 lets the system pick a free port, which is why the client asks the server for the
    // number afterwards.
    QVERIFY(m_server->listen(0));
    m_client = new RawFrameClient;
    QVERIFY(m_client->connectTo(m_server->serverPort()));
}

void tst_OfflineJobs::cleanup()
{
    // The client goes first, so the connection is closed from its side while the server still
    // exists.
    delete m_client;
    delete m_server;
}

// Sends one request to module 247 and gives the answer's body as JSON, with the header cut off and
// its state word not looked at. Anything but exactly one message gives an empty object, whose
// numbers read as 0 and strings as empty. A caller therefore notices a lost answer only if it
// expects some other value.
QJsonObject tst_OfflineJobs::ask(int cmd, const QByteArray &body, int sn)
{
    const QList<QByteArray> r = m_client->exchange(buildRequestPacket(247, cmd, body, sn));
    if (r.size() != 1)
        return QJsonObject();
    return QJsonDocument::fromJson(r.first().mid(RecvPackageHead_c::kSize)).object();
}

void tst_OfflineJobs::demoProjectHasEveryState()
{
    // A page size of 100 is larger than the 35 jobs, so one page holds them all and the loop below
    // sees the whole project.
    const QJsonObject page = ask(861, R"({"page":1,"pageSize":100,"project_seq_id":"XM20240301"})");
    QCOMPARE(page.value(QStringLiteral("total")).toInt(), 35);
    QSet<int> filters;
    for (const QJsonValue &v : page.value(QStringLiteral("rows")).toArray()) {
        const QJsonObject job = v.toObject();
        filters << farmoffline::stateFilterOf(job.toVariantMap());
        // Each job's counters are its sub-jobs'.
        const QJsonObject subJobs = ask(4, QStringLiteral(R"({"onOrOff":0,"page":1,"pageSize":30,"trans_id":"%1"})")
                                              .arg(job.value(QStringLiteral("TRANS_ID")).toString()).toUtf8());
        // The zero check comes first, because two missing totals would both read as 0 and pass the
        // comparison that follows.
        QVERIFY(subJobs.value(QStringLiteral("total")).toInt() > 0);
        QCOMPARE(subJobs.value(QStringLiteral("total")).toInt(), job.value(QStringLiteral("TOTAL_FRAME")).toInt());
        for (const char *k : {"USER_ID", "FEE_USER_ID", "DIFF_RENDER", "YW_STATUS", "SOFTWARE", "offlineStage", "offlineStatus", "offlineResult"})
            QVERIFY2(job.contains(QLatin1String(k)), k);
    }
    // Set equality works both ways: a state that no job has fails the test, and so does a value
    // outside 1 to 5.
    QCOMPARE(filters, (QSet<int>{1, 2, 3, 4, 5}));
    const QJsonObject failed = ask(861, R"({"page":1,"pageSize":30,"project_seq_id":"XM20240301","trans_id":"XD20240301009"})")
                                   .value(QStringLiteral("rows")).toArray().first().toObject();
    QCOMPARE(failed.value(QStringLiteral("offlineStage")).toInt(), 5);
    QCOMPARE(failed.value(QStringLiteral("offlineStatus")).toInt(), 2);
    QCOMPARE(failed.value(QStringLiteral("FAILURE_FRAME")).toInt(), 3);
    // The Maya project's frames carry their layers.
    const QJsonObject layered = ask(4, R"({"onOrOff":0,"page":1,"pageSize":30,"trans_id":"XD20240215001"})");
    QCOMPARE(layered.value(QStringLiteral("rows")).toArray().first().toObject().value(QStringLiteral("maya_layer")).toString(),
             QStringLiteral("masterLayer"));
}

// Every demo project's card (860) and detail (862) count the jobs its job list (861) pages
// through, and a committed job counts at once.
void tst_OfflineJobs::projectCardsCountTheirJobs()
{
    // Reads the cards afresh at each call, keyed by project number. A card without an orderCount
    // gives -1, which can't be mistaken for a project with no jobs.
    const auto cards = [this] {
        QMap<QString, int> counts;
        const QJsonObject list = ask(860, R"({"page":1,"pageSize":100})");
        for (const QJsonValue &v : list.value(QStringLiteral("rows")).toArray())
            counts.insert(v[QStringLiteral("PROJECT_SEQ_ID")].toString(), v[QStringLiteral("orderCount")].toInt(-1));
        return counts;
    };
    // The total counts the matches over all pages, so a page size of 30 is enough even for the
    // project with 35 jobs.
    const auto listed = [this](const QString &project) {
        return ask(861, QStringLiteral(R"({"page":1,"pageSize":30,"project_seq_id":"%1"})").arg(project).toUtf8())
            .value(QStringLiteral("total"))
            .toInt(-1);
    };
    const QMap<QString, int> counts = cards();
    // The map holds one entry per project number, so a repeated card would shrink it below 25.
    QCOMPARE(counts.size(), 25);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        QVERIFY2(it.value() == listed(it.key()), qPrintable(QStringLiteral("%1: the card says %2, the job list has %3")
                                                                .arg(it.key()).arg(it.value()).arg(listed(it.key()))));
    // Pins one project to a fixed figure. The loop above shows just that card and list agree,
    // which they would also do if both were wrong in the same way.
    QCOMPARE(counts.value(QStringLiteral("XM20240301")), 35);
    QCOMPARE(counts.value(QStringLiteral("XM20240228")), listed(QStringLiteral("XM20240228")));

    // A commit puts a job into the list (its answer and the outcome push both come back).
    QCOMPARE(m_client->exchange(buildRequestPacket(247, 820, R"({"batchId":"1","batchName":"第一批","fileId":7,"orderId":"XM20240301","orderType":1,"picOrAnimation":1,"renderType":1,"version":"2015"})", 9), 2).size(), 2);
    // The exchange above waited for two messages, the answer and the push. Had the push been left
    // unread, the next ask() on this connection could take it for its own answer. The list, the
    // card and the detail must now all have gone from 35 to 36.
    QCOMPARE(listed(QStringLiteral("XM20240301")), 36);
    QCOMPARE(cards().value(QStringLiteral("XM20240301")), 36);
    const QJsonObject detail = ask(862, R"({"project_seq_id":"XM20240301"})");
    QCOMPARE(detail.value(QStringLiteral("rows")).toArray().first()[QStringLiteral("orderCount")].toInt(), 36);
}

// Each row gives a request, the number of matches over all pages, and the order numbers the page
// must begin with. The shared piece p has no commas around it, so what follows it starts with one.
void tst_OfflineJobs::jobPage_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("total");
    QTest::addColumn<QStringList>("first");   // the first rows' order numbers
    const QByteArray p = R"("project_seq_id":"XM20240301")";
    // Page 2 of 30 skips rows 1 to 30 and starts at job 031. Five rows remain, of which the first
    // two are named here, while the total stays 35.
    QTest::newRow("page 2 of 30") << "{" + p + R"(,"page":2,"pageSize":30})" << 35
                                  << QStringList{QStringLiteral("XD20240301031"), QStringLiteral("XD20240301032")};
    // Page 9 would start at row 241. The answer is an empty page that still reports 35, not an
    // error.
    QTest::newRow("page past the end") << "{" + p + R"(,"page":9,"pageSize":30})" << 35 << QStringList();
    // Part of a number is enough: 0301009 is found inside XD20240301009.
    QTest::newRow("number search") << "{" + p + R"(,"page":1,"pageSize":30,"trans_id":"0301009"})" << 1
                                   << QStringList{QStringLiteral("XD20240301009")};
    QTest::newRow("name search") << "{" + p + R"(,"page":1,"pageSize":30,"trans_name":"镜头08"})" << 1
                                 << QStringList{QStringLiteral("XD20240301008")};
    // Eleven jobs match but the page size is 2, so the total is taken after filtering and before
    // the page is cut.
    QTest::newRow("submitter") << "{" + p + R"(,"commit_person":"王芳","page":1,"pageSize":2})" << 11
                               << QStringList{QStringLiteral("XD20240301003"), QStringLiteral("XD20240301006")};
    QTest::newRow("batch") << "{" + p + R"(,"batch":"第二批","page":1,"pageSize":2})" << 8
                           << QStringList{QStringLiteral("XD20240301004"), QStringLiteral("XD20240301008")};
    QTest::newRow("cancelled") << "{" + p + R"(,"offlineOrderStatus":5,"page":1,"pageSize":30})" << 5
                               << QStringList{QStringLiteral("XD20240301004"), QStringLiteral("XD20240301008")};
    // Start and end are the same day and three jobs still match, so both ends of the range belong
    // to it.
    QTest::newRow("commit dates") << "{" + p + R"(,"commitTime_end":"2024-02-29","commitTime_start":"2024-02-29","page":1,"pageSize":30})"
                                  << 3 << QStringList{QStringLiteral("XD20240301004"), QStringLiteral("XD20240301005")};
    // The order is reversed before the page is cut: page 1 has jobs 035 and 034, not 002 and 001.
    QTest::newRow("sorted by number, descending") << "{" + p + R"(,"column":"TRANS_ID","desc":"desc","page":1,"pageSize":2})" << 35
                                                  << QStringList{QStringLiteral("XD20240301035"), QStringLiteral("XD20240301034")};
    QTest::newRow("another project") << QByteArray(R"({"page":1,"pageSize":30,"project_seq_id":"XM20240215"})") << 3
                                     << QStringList{QStringLiteral("XD20240215001")};
}

void tst_OfflineJobs::jobPage()
{
    QFETCH(QByteArray, body);
    QFETCH(int, total);
    QFETCH(QStringList, first);
    const QJsonObject page = ask(861, body);
    QCOMPARE(page.value(QStringLiteral("total")).toInt(), total);
    const QJsonArray rows = page.value(QStringLiteral("rows")).toArray();
    // Comes before the loop so that at(i) stays within the array. A page may hold more rows than
    // the test names.
    QVERIFY(rows.size() >= first.size());
    for (int i = 0; i < first.size(); ++i)
        QCOMPARE(rows.at(i).toObject().value(QStringLiteral("TRANS_ID")).toString(), first.at(i));
    // With no expected rows the loop checks nothing, so the empty page needs its own check.
    if (first.isEmpty())
        QCOMPARE(rows.size(), 0);
}

void tst_OfflineJobs::cancelSubJob()
{
    // The demo project's first job: frames finished, finished, rendering, rendering, queued, queued.
    QList<QByteArray> r = m_client->exchange(buildRequestPacket(
        247, 3, R"({"job_id":7000000000,"orderNum":"XD20240301001","sub_job_id":5000000002,"targetId":"-1"})", 41));
    // The body is 96 bytes, as each Chinese character takes three in UTF-8, and 28 + 96 = 124 =
    // 0x7c. The sn 41 comes back as 0x29. The sub-job id is above 4294967295, so it doesn't fit 32
    // bits and must come back digit for digit.
    QCOMPARE(r.first(), golden("11121314" "0000007c" "00000029" "00000000" "000000f7" "00000003" "0000000000000000" "00000000",
                               R"({"detail":"子任务已取消","orderNum":"XD20240301001","status":"00","sub_job_id":5000000002})"));
    r = m_client->exchange(buildRequestPacket(
        247, 3, R"({"job_id":7000000000,"orderNum":"XD20240301001","sub_job_id":5000000000,"targetId":"-1"})", 42));
    // A refusal still has state 0 in the header; the "01" in the body is what tells it from
    // success.
    QCOMPARE(r.first(), golden("11121314" "0000008b" "0000002a" "00000000" "000000f7" "00000003" "0000000000000000" "00000000",
                               R"({"detail":"子任务已结束，不能取消","orderNum":"XD20240301001","status":"01","sub_job_id":5000000000})"));
    // Of the two rendering frames one was cancelled, which leaves one in each counter.
    const QJsonObject counts = ask(10, R"({"onOrOff":1,"targetId":"-1","trans_id":"XD20240301001"})");
    QCOMPARE(counts.value(QStringLiteral("CANCEL_FRAME")).toInt(), 1);
    QCOMPARE(counts.value(QStringLiteral("RENDERING_FRAME")).toInt(), 1);
    QCOMPARE(ask(3, R"({"orderNum":"XD9","sub_job_id":1})").value(QStringLiteral("detail")).toString(), QStringLiteral("订单不存在"));
}

void tst_OfflineJobs::autoRerender()
{
    QList<QByteArray> r = m_client->exchange(buildRequestPacket(247, 829, R"({"orderId":"XD20240301009","projectId":"XM20240301"})", 51));
    // 829 is 0x33d in the command word. The outcome is given twice in the body, as resolvingStatus
    // and as status.
    QCOMPARE(r.first(), golden("11121314" "00000086" "00000033" "00000000" "000000f7" "0000033d" "0000000000000000" "00000000",
                               R"({"detail":"失败帧已重新提交渲染","orderId":"XD20240301009","resolvingStatus":"00","status":"00"})"));
    // The failed frames are queued again: asking a second time finds none.
    r = m_client->exchange(buildRequestPacket(247, 829, R"({"orderId":"XD20240301009","projectId":"XM20240301"})", 52));
    QCOMPARE(r.first(), golden("11121314" "0000007a" "00000034" "00000000" "000000f7" "0000033d" "0000000000000000" "00000000",
                               R"({"detail":"没有失败的帧","orderId":"XD20240301009","resolvingStatus":"01","status":"01"})"));
    const QJsonObject job = ask(861, R"({"page":1,"pageSize":30,"project_seq_id":"XM20240301","trans_id":"XD20240301009"})")
                                .value(QStringLiteral("rows")).toArray().first().toObject();
    // The failed frames were 3 and the status 2 in the untouched demo data; the re-render takes
    // them to 0 and 1.
    QCOMPARE(job.value(QStringLiteral("FAILURE_FRAME")).toInt(), 0);
    QCOMPARE(job.value(QStringLiteral("offlineStatus")).toInt(), 1);
    // The Maya one tells it as "status" alone.
    QVERIFY(!ask(831, R"({"orderId":"XD20240215002","projectId":"XM20240215"})").contains(QStringLiteral("resolvingStatus")));
    const QVariantList asked = m_server->world().data.value(QStringLiteral("offline.autoRerenders")).toList();
    // Two requests with 829 and one with 831 make three. The one that found no failed frames is
    // recorded too, and the newest stands last.
    QCOMPARE(asked.size(), 3);
    QCOMPARE(asked.last().toMap().value(QStringLiteral("cmd")).toInt(), 831);
    QCOMPARE(asked.last().toMap().value(QStringLiteral("orderId")).toString(), QStringLiteral("XD20240215002"));
}

void tst_OfflineJobs::preview()
{
    // The first job's third frame renders: its picture comes as the body itself.
    QList<QByteArray> r = m_client->exchange(buildRequestPacket(
        247, 5, R"({"job_id":7000000000,"orderNum":"XD20240301001","sub_job_id":5000000002,"targetId":"-1"})", 61));
    RecvPackageHead_c head;
    QVERIFY(head.fromByteArray(r.first()));
    QCOMPARE(head.nState, 0);
    QCOMPARE(head.nSn, 61);
    // Bytes that are no picture would give a null image of size 0 by 0, so the size check also
    // proves that the body decodes.
    QCOMPARE(QImage::fromData(r.first().mid(RecvPackageHead_c::kSize)).size(), QSize(320, 180));
    // A finished frame: no picture.
    r = m_client->exchange(buildRequestPacket(247, 5, R"({"orderNum":"XD20240301001","sub_job_id":5000000000})", 62));
    // The length 0x1c is 28, so there is no body at all, and the state is still 0. A client has to
    // tell this from a picture by the empty body.
    QCOMPARE(r.first(), golden("11121314" "0000001c" "0000003e" "00000000" "000000f7" "00000005" "0000000000000000" "00000000", ""));
    r = m_client->exchange(buildRequestPacket(247, 5, R"({"orderNum":"XD20240301001","sub_job_id":1})", 63));
    // An unknown sub-job differs from a frame without a picture: state 2, and a JSON body of 45
    // bytes (28 + 45 = 73 = 0x49).
    QCOMPARE(r.first(), golden("11121314" "00000049" "0000003f" "00000000" "000000f7" "00000005" "0000000000000000" "00000002",
                               R"({"detail":"子任务不存在","status":"01"})"));
}

QTEST_GUILESS_MAIN(tst_OfflineJobs)
#include "tst_OfflineJobs.moc"
