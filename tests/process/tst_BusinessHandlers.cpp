// The local farm's business answers, tried the way the client meets them: the request built by
// the client's builder, answered by the farm server, the reply cut by the client's frame cutter and
// routed by the client's dispatcher (its stale-reply filter included), then its layout read.

#include "BusinessHandlers.h"
#include "OfflineJobHandlers.h"
#include "FarmServer.h"
#include "RawFrameClient.h"
#include "OrderRoadHandlers.h"
#include "RerenderHandlers.h"
#include "RecvProcess.h"
#include "SendProcess.h"
#include "TablesProcess.h"
#include "TempEnv.h"
#include "WebDiskHandlers.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using Call = std::function<void(SendProcess &)>;
Q_DECLARE_METATYPE(Call)

namespace {

// The value at a path such as "rows/0/TRANS_ID" ("" for the whole object), as a variant that
// keeps 64-bit integers exact.
QVariant valueAt(const QByteArray &body, const QString &path)
{
    QJsonValue value = QJsonDocument::fromJson(body).object();
    for (const QString &step : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        bool isIndex = false;
        const int index = step.toInt(&isIndex);
        // A step that reads as a number indexes an array, any other names a member:
        // rows/0/TRANS_ID takes the member rows, its first element, then TRANS_ID. A step that
        // leads nowhere gives an undefined value and in the end an invalid variant, so a missing
        // field shows up as a failed comparison, not as a crash.
        value = isIndex ? value.toArray().at(index) : value.toObject().value(step);
    }
    return value.toVariant();
}

} // namespace

class tst_BusinessHandlers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void exchange_data();
    void exchange();
    void webDiskRootListing();
    // Qt Test runs the slots in the order they are declared. This one adds an order to the shared
    // farm, so the total of 2 online orders in exchange holds only as long as exchange comes
    // first.
    void commitOrderAsksForFiles();
    void orderList_data();
    void orderList();
    void loginCommandsLeftToTheLoginHandlers();

private:
    // Sends what the builder emits and routes every reply that comes back; waits for one reply.
    QList<QByteArray> roundTrip(const Call &call, int frames = 1);

    // One farm and one client, built in initTestCase, are shared by the tests. What a test changes
    // in the farm's world stays for the next one unless it is put back, as orderList does.
    TempEnv *m_env = nullptr;
    FarmServer *m_server = nullptr;
    RawFrameClient *m_farm = nullptr;
    TablesProcess *m_tables = nullptr;
    SendProcess *m_builder = nullptr;
    RecvProcess *m_recv = nullptr;
};

void tst_BusinessHandlers::initTestCase()
{
    m_env = new TempEnv;
    m_server = new FarmServer(FarmRole::Business);
    installBusinessHandlers(*m_server);
    farmorder::installOrderRoadHandlers(*m_server);   // as the farm has them
    installOfflineJobHandlers(*m_server);
    installRerenderHandlers(*m_server);
    // Four installers share one server. A command claimed by two of them would leave one handler
    // replaced, so an overlap stops the run here.
    QVERIFY(m_server->replacedHandlers().isEmpty());
    QVERIFY(m_server->listen(0));
    m_farm = new RawFrameClient;
    QVERIFY(m_farm->connectTo(m_server->serverPort()));
    m_tables = new TablesProcess;
    m_builder = new SendProcess(m_tables);
    m_recv = new RecvProcess(m_tables);
    // The builder only emits finished packets. This connection hands them to the raw client, so it
    // has to stand before the first request.
    connect(m_builder, &SendProcess::signalSendData, this, [this](QByteArray data) { m_farm->send(data); });
    m_builder->slotOnlineSet_business();
}

void tst_BusinessHandlers::cleanupTestCase()
{
    delete m_recv;
    delete m_builder;
    delete m_farm;
    delete m_server;
    delete m_env;
}

QList<QByteArray> tst_BusinessHandlers::roundTrip(const Call &call, int frames)
{
    // The builder writes at once; the farm answers only once the wait runs its event loop.
    call(*m_builder);
    // The packet has already been handed over through the signal, so the exchange is given nothing
    // to send and just collects the stated number of replies.
    return m_farm->exchange(QByteArray(), frames);
}

void tst_BusinessHandlers::exchange_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("routedBy");   // the dispatcher's signal that must carry the reply
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVariant>("expected");

    const QString demoOrder = QString::fromUtf8(farmbusiness::kDemoOrder);
    const QString demoProject = QString::fromUtf8(farmbusiness::kDemoProject);
    const QByteArray order = SIGNAL(signalRecvOrderData(QByteArray));
    const QByteArray project = SIGNAL(signalRecvProjectData(QByteArray));
    const QByteArray projectList = SIGNAL(signalRecvProjectListData(QByteArray));
    const QByteArray projectJobs = SIGNAL(signalRecvProjectJobData(QByteArray));

    QTest::newRow("online orders") << Call([](SendProcess &p) { p.slotSendOrderRequest(QString(), 1, 30, QString(), QString(), 0, 0); })
                                   << order << QStringLiteral("rows/0/TRANS_ID") << QVariant(demoOrder);
    // A page of one row still reports 2: total counts the matching orders, not those on the page.
    QTest::newRow("online orders, total") << Call([](SendProcess &p) { p.slotSendOrderRequest(QString(), 1, 1, QString(), QString(), 0, 0); })
                                          << order << QStringLiteral("total") << QVariant(2);
    QTest::newRow("order search") << Call([demoOrder](SendProcess &p) { p.slotSendOrderRequest(demoOrder, 1, 30, QString(), QString(), 0, 0); })
                                  << order << QStringLiteral("rows/0/NAME") << QVariant(QStringLiteral("客厅效果图"));
    // A double holds every integer exactly only up to 2 to the power of 53, so a larger id could
    // come back changed if it passed through one.
    QTest::newRow("sub-jobs keep 64-bit ids")
        << Call([demoOrder](SendProcess &p) { p.slotSendGetSubJobList_Online(demoOrder, 1, 20, QString(), QString()); })
        << order << QStringLiteral("rows/0/id") << QVariant(qlonglong(farmbusiness::kDemoBigSubJobId));
    QTest::newRow("order detail") << Call([demoOrder](SendProcess &p) { p.slotSendOrderDetail_Online(demoOrder); })
                                  << order << QStringLiteral("status") << QVariant(QStringLiteral("00"));
    QTest::newRow("frame statistics") << Call([demoOrder](SendProcess &p) { p.slotSendGetSubJobListInfo_Online(demoOrder); })
                                      << order << QStringLiteral("TOTAL_FRAME") << QVariant(45);
    QTest::newRow("rendering queue") << Call([](SendProcess &p) { p.slotSendRendingOrderRequest(QString(), 0, 1, 60000); })
                                     << order << QStringLiteral("rows/0/trans_id") << QVariant(demoOrder);
    QTest::newRow("cancel charge") << Call([demoOrder](SendProcess &p) { p.slotSendGetJobCancelChargeRequest(demoOrder); })
                                   << order << QStringLiteral("orderNum") << QVariant(demoOrder);
    QTest::newRow("projects") << Call([](SendProcess &p) {
                                     OfflineProjectQuery_c q;
                                     q.page = 1;
                                     q.pagesize = 10;
                                     p.slotSendProjectList(q);
                                 })
                              << projectList << QStringLiteral("rows/0/PROJECT_SEQ_ID") << QVariant(demoProject);
    QTest::newRow("project detail") << Call([demoProject](SendProcess &p) { p.slotSendProjectDetail(demoProject); })
                                    << projectList << QStringLiteral("rows/0/RENDER_TYPE") << QVariant(2);
    QTest::newRow("project orders")
        << Call([demoProject](SendProcess &p) {
               OfflineJobQuery_c q;
               q.projectnum = demoProject;
               q.pagesize = 20;
               p.slotSendOrderRequest_Offline(q);
           })
        << projectJobs << QStringLiteral("rows/0/PROJECT_SEQ_ID") << QVariant(demoProject);
    QTest::newRow("batches") << Call([demoProject](SendProcess &p) { p.slotQueryBatch(demoProject); })
                             << project << QStringLiteral("rows/0/name") << QVariant(QStringLiteral("第一批"));
    // exchange looks for this row by its name to expect a second frame, so the two texts have to
    // change together.
    QTest::newRow("job commit") << Call([demoProject](SendProcess &p) {
                                       p.slotSendBatchCommitNewJob(1, demoProject, 1, QStringLiteral("2015"), QStringLiteral("301"),
                                                                   QStringLiteral("第一批"));
                                   })
                                << project << QStringLiteral("status") << QVariant(QStringLiteral("00"));
    QTest::newRow("re-render query") << Call([demoProject](SendProcess &p) { p.slotSendRerenderRequest(demoProject, QStringLiteral("XD20240301001")); })
                                     << project << QStringLiteral("MAX_FRAMES") << QVariant(QStringLiteral("1-6"));
    QTest::newRow("messages") << Call([](SendProcess &p) { p.slotSendGetMsgData(20, 1, 0); })
                              << QByteArray(SIGNAL(signalRecvMsgCenterData(QByteArray))) << QStringLiteral("total") << QVariant(3);
    QTest::newRow("message centre list") << Call([](SendProcess &p) { p.slotSendGetMsgData(20, 1, 1); })
                                         << QByteArray(SIGNAL(signalRecvMsgCenterData(QByteArray))) << QStringLiteral("total")
                                         << QVariant(2);
    QTest::newRow("announcements") << Call([](SendProcess &p) { p.slotSendGetAnnouncements(1, 10); })
                                   << QByteArray(SIGNAL(signalRecvAnnouncementData(QByteArray))) << QStringLiteral("rows/0/grade")
                                   << QVariant(QStringLiteral("3"));
    QTest::newRow("account") << Call([](SendProcess &p) { p.slotSendQueryAccount(); })
                             << QByteArray(SIGNAL(signalRecvAccountData(QByteArray))) << QStringLiteral("balance") << QVariant(125.5);
    QTest::newRow("clear days") << Call([](SendProcess &p) { p.slotSendSetAutoClearDays(15); })
                                << QByteArray(SIGNAL(signalRecvAutoClearDays(QByteArray))) << QStringLiteral("day") << QVariant(15);
    QTest::newRow("charge link") << Call([](SendProcess &p) { p.slotSendGetChargeLink(); })
                                 << QByteArray(SIGNAL(signalRecvPartnerData(QByteArray))) << QStringLiteral("chargeUrl")
                                 << QVariant(QStringLiteral("http://127.0.0.1/charge.htm"));
}

void tst_BusinessHandlers::exchange()
{
    QFETCH(Call, call);
    QFETCH(QByteArray, routedBy);
    QFETCH(QString, path);
    QFETCH(QVariant, expected);

    QSignalSpy routed(m_recv, routedBy.constData());
    // A signature that no longer matches the dispatcher gives an invalid spy; without this check
    // it would look like a reply that was never routed.
    QVERIFY(routed.isValid());
    // A job commit's answer is followed by its outcome, pushed in module 7.
    const bool outcomePushed = QLatin1String(QTest::currentDataTag()) == QLatin1String("job commit");
    const QList<QByteArray> replies = roundTrip(call, outcomePushed ? 2 : 1);
    QCOMPARE(replies.size(), outcomePushed ? 2 : 1);
    if (outcomePushed) {
        // The push is checked by its header alone and is not passed to the dispatcher, so the one
        // routed signal counted below belongs to the direct reply.
        RecvPackageHead_c push;
        QVERIFY(push.fromByteArray(replies.at(1)));
        QCOMPARE(push.nModule, proto::projectOrder::kModule);
        QCOMPARE(push.nCmd, proto::projectOrder::kCommitReply.cmd);
        QCOMPARE(push.nState, 0);
    }
    m_recv->processPackage(replies.first(), replies.first().size(), -1);
    QCOMPARE(routed.count(), 1);
    const QByteArray packet = routed.first().at(0).toByteArray();
    // The signal hands on the whole packet, header included, which is why kSize bytes are cut off
    // before the JSON is read.
    QCOMPARE(packet, replies.first());
    RecvPackageHead_c head;
    QVERIFY(head.fromByteArray(packet));
    QCOMPARE(head.nState, 0);
    QCOMPARE(valueAt(packet.mid(RecvPackageHead_c::kSize), path), expected);
}

void tst_BusinessHandlers::webDiskRootListing()
{
    // The root listing is an array of the order roots, with its own success state.
    const QList<QByteArray> replies = roundTrip([](SendProcess &p) {
        p.slotSendSkyDriveRootRequest_Online(-1, 0, 0, 0, 0, 0, 0, QString(), 0, QStringLiteral("u"));
    });
    QCOMPARE(replies.size(), 1);
    // The raw client only collects the reply; nothing is routed until processPackage is called, so
    // the spy can be set up after the round trip.
    QSignalSpy routed(m_recv, &RecvProcess::signalRecvSkyDriveData);
    m_recv->processPackage(replies.first(), replies.first().size(), -1);
    QCOMPARE(routed.count(), 1);
    RecvPackageHead_c head;
    QVERIFY(head.fromByteArray(replies.first()));
    // Here success is 131102, not the 0 that exchange expects, and an empty result by order number
    // is 131103, so a caller cannot test for zero.
    QCOMPARE(head.nState, 131102);
    const QJsonDocument doc = QJsonDocument::fromJson(replies.first().mid(RecvPackageHead_c::kSize));
    QVERIFY(doc.isArray());
    QCOMPARE(doc.array().at(0).toObject().value(QStringLiteral("fileId")).toVariant().toLongLong(), farmwebdisk::kDemoOrderRootId);
    // By order number: none found is its failure state.
    const QList<QByteArray> none = roundTrip([](SendProcess &p) {
        p.slotSendSkyDriveRootByOrderRequest_Online(-1, 0, 0, 0, 0, 0, 0, QStringLiteral("zz"), 0, QStringLiteral("u/"));
    });
    QCOMPARE(none.size(), 1);
    QVERIFY(head.fromByteArray(none.first()));
    QCOMPARE(head.nState, 131103);
}

void tst_BusinessHandlers::commitOrderAsksForFiles()
{
    // The two files are given in both accepted forms, a bare path and an object with a path. In
    // the raw string the doubled backslashes are JSON escapes, so the parsed path is
    // C:\temp\1\a.max.
    const QByteArray job = QStringLiteral(R"({"name":"插件订单","files":["C:\\temp\\1\\a.max",{"path":"C:\\temp\\1\\b.jpg"}]})").toUtf8();
    const QList<QByteArray> replies = roundTrip([job](SendProcess &p) { p.slotSendCommitOrder_Plugin(1, job); });
    QCOMPARE(replies.size(), 1);
    const QByteArray body = replies.first().mid(RecvPackageHead_c::kSize);
    QCOMPARE(valueAt(body, QStringLiteral("status")), QVariant(QStringLiteral("00")));
    QVERIFY(valueAt(body, QStringLiteral("trans_id")).toString().startsWith(QStringLiteral("DD")));
    QCOMPARE(valueAt(body, QStringLiteral("rows/1/path")), QVariant(QStringLiteral("C:\\temp\\1\\b.jpg")));
    QCOMPARE(valueAt(body, QStringLiteral("rows/0/farmID")), QVariant(1));
    // The new order is listed from now on.
    const QList<QByteArray> list = roundTrip([](SendProcess &p) { p.slotSendOrderRequest(QString(), 1, 30, QString(), QString(), 0, 0); });
    // The two demo orders and the new one, which is not removed afterwards.
    QCOMPARE(valueAt(list.first().mid(RecvPackageHead_c::kSize), QStringLiteral("total")), QVariant(3));
}

namespace {

// The arguments of slotSendOrderRequest, in its order. The defaults ask for the first page of 30
// with no search, sort or filter, so a row can stop after the last field it needs to set.
struct OrderAsk
{
    QString search;
    int page = 1;
    int pageSize = 30;
    QString column;
    QString desc;
    int days = 0;
    int state = 0;
};

} // namespace

// The macro specialises a template of the global namespace, so it has to stand outside the unnamed
// one and before the type is first used as a column.
Q_DECLARE_METATYPE(OrderAsk)

void tst_BusinessHandlers::orderList_data()
{
    QTest::addColumn<OrderAsk>("ask");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("rows");   // order numbers of the page, in order

    // One letter for each order that orderList stores, in the stored order; the expected rows are
    // written with them. The numbers of a to d are long and those of e to g short, so sorting by
    // number has different lengths to deal with.
    const QString a = QStringLiteral("DD20261216001"), b = QStringLiteral("DD20261215002"), c = QStringLiteral("DD20261201003"),
                  d = QStringLiteral("DD20261130004"), e = QStringLiteral("DD99"), f = QStringLiteral("DD100"),
                  g = QStringLiteral("DD101");
    // A braced list cannot follow the << operator, so it is passed through here to become an
    // OrderAsk.
    const auto ask = [](OrderAsk o) { return o; };
    const QString id = QStringLiteral("TRANS_ID"), desc = QStringLiteral("desc"), asc = QStringLiteral("asc");

    QTest::newRow("stored order") << ask({}) << 7 << 1 << QStringList{a, b, c, d, e, f, g};
    // Compared as text, DD99 would come first of all; by value it is the smallest, after DD101 and
    // DD100.
    QTest::newRow("number, descending: digits by value")
        << ask({QString(), 1, 30, id, desc}) << 7 << 1 << QStringList{a, b, c, d, g, f, e};
    QTest::newRow("number, ascending") << ask({QString(), 1, 30, id, asc}) << 7 << 1 << QStringList{e, f, g, d, c, b, a};
    // The digits within a name count by value too: 客厅 1, 客厅 2, 客厅 10 give a, f, d. As text, 10
    // would come before 2.
    QTest::newRow("name: 客厅 2 before 客厅 10")
        << ask({QString(), 1, 30, QStringLiteral("NAME"), asc}) << 7 << 1 << QStringList{e, b, c, a, f, d, g};
    // c and d both cost 0 and come out in the stored order, so the sort has to be stable even when
    // it descends; sorting upwards and reversing would swap them.
    QTest::newRow("cost, descending; equal costs keep their order")
        << ask({QString(), 1, 30, QStringLiteral("NATURE_MONEY"), desc}) << 7 << 1 << QStringList{a, f, b, e, g, c, d};
    QTest::newRow("created, ascending")
        << ask({QString(), 1, 30, QStringLiteral("CREATE_TIME"), asc}) << 7 << 1 << QStringList{f, d, c, e, b, a, g};
    // This order is not that of the state filter: b, in state 3, falls between d and g, which are
    // both in state 1.
    QTest::newRow("status, ascending")
        << ask({QString(), 1, 30, QStringLiteral("YW_STATUS"), asc}) << 7 << 1 << QStringList{d, b, g, e, a, c, f};
    // One state can take in several statuses: d is waiting for its upload and g is uploading, and
    // both count as state 1.
    QTest::newRow("state 1 uploading") << ask({QString(), 1, 30, QString(), QString(), 0, 1}) << 2 << 1 << QStringList{d, g};
    QTest::newRow("state 2 waiting to render") << ask({QString(), 1, 30, QString(), QString(), 0, 2}) << 1 << 1 << QStringList{e};
    QTest::newRow("state 3 rendering") << ask({QString(), 1, 30, QString(), QString(), 0, 3}) << 1 << 1 << QStringList{b};
    QTest::newRow("state 4 rendered") << ask({QString(), 1, 30, QString(), QString(), 0, 4}) << 1 << 1 << QStringList{a};
    QTest::newRow("state 5 failed") << ask({QString(), 1, 30, QString(), QString(), 0, 5}) << 1 << 1 << QStringList{f};
    QTest::newRow("state 6 cancelled") << ask({QString(), 1, 30, QString(), QString(), 0, 6}) << 1 << 1 << QStringList{c};
    // An unknown state matches nothing, whereas state 0, in the rows further up, leaves the filter
    // out.
    QTest::newRow("unknown state") << ask({QString(), 1, 30, QString(), QString(), 0, 9}) << 0 << 1 << QStringList{};
    // The clock is set to Wednesday 16 December 2026 at noon; a and g are the orders created that
    // day.
    QTest::newRow("today") << ask({QString(), 1, 30, QString(), QString(), 1}) << 2 << 1 << QStringList{a, g};
    // The week began on Monday the 14th, so e, created that morning at seven, is its earliest
    // order.
    QTest::newRow("this week, from Monday") << ask({QString(), 1, 30, QString(), QString(), 2}) << 4 << 1 << QStringList{a, b, e, g};
    // d was created at 23:59:59 on 30 November, one second before the month began, and has to stay
    // out; c, from the 1st, is in.
    QTest::newRow("this month") << ask({QString(), 1, 30, QString(), QString(), 3}) << 5 << 1 << QStringList{a, b, c, e, g};
    QTest::newRow("search by name") << ask({QStringLiteral("客厅"), 1, 30, QString(), QString()}) << 3 << 1 << QStringList{a, d, f};
    // Case is ignored, and the text has to match up to its last digit: DD20261201003 parts from
    // dd2026121 there, with a 0 for the 1.
    QTest::newRow("search by number") << ask({QStringLiteral("dd2026121"), 1, 30, QString(), QString()}) << 2 << 1 << QStringList{a, b};
    // Sorted first and cut afterwards: a b, c d, g f, e are the four pages of two.
    QTest::newRow("page 2 of a sorted list")
        << ask({QString(), 2, 2, id, desc}) << 7 << 2 << QStringList{c, d};
    QTest::newRow("last, short page") << ask({QString(), 4, 2, id, desc}) << 7 << 4 << QStringList{e};
    // A page too far is empty, yet total stays 7 and the page number comes back as asked, 5. Page
    // 0, in the next row, is answered as page 1.
    QTest::newRow("past the last page") << ask({QString(), 5, 2, id, desc}) << 7 << 5 << QStringList{};
    QTest::newRow("page 0 is the first") << ask({QString(), 0, 2, id, desc}) << 7 << 1 << QStringList{a, b};
    // Each number contains DD; this month leaves a, b, c, e and g, and state 1 leaves g of these.
    QTest::newRow("search, state and sort together")
        << ask({QStringLiteral("DD"), 1, 30, id, asc, 3, 1}) << 1 << 1 << QStringList{g};
}

void tst_BusinessHandlers::orderList()
{
    QFETCH(OrderAsk, ask);
    QFETCH(int, total);
    QFETCH(int, page);
    QFETCH(QStringList, rows);

    const auto row = [](const char *transId, const char *name, int status, double cost, const char *created) {
        return QVariantMap{{QStringLiteral("TRANS_ID"), QString::fromUtf8(transId)}, {QStringLiteral("NAME"), QString::fromUtf8(name)},
                           {QStringLiteral("YW_STATUS"), status}, {QStringLiteral("NATURE_MONEY"), cost},
                           {QStringLiteral("CREATE_TIME"), QString::fromUtf8(created)}};
    };
    // A reference to the server's own data, so the inserts below change what the farm answers
    // from. The variable before is a copy, kept to bring back the demo orders.
    QVariantMap &world = m_server->world().data;
    const QVariantMap before = world;
    world.insert(QStringLiteral("business.orders"),
                 QVariantList{row("DD20261216001", "客厅 1", proto::orderStatus::kRendered, 12.5, "2026-12-16 09:00:00"),
                              row("DD20261215002", "卧室", proto::orderStatus::kRendering, 3, "2026-12-15 10:00:00"),
                              row("DD20261201003", "厨房", proto::orderStatus::kCancelled, 0, "2026-12-01 08:00:00"),
                              row("DD20261130004", "客厅 10", proto::orderStatus::kWaitingUpload, 0, "2026-11-30 23:59:59"),
                              row("DD99", "书房", proto::orderStatus::kQueued, 1.25, "2026-12-14 07:00:00"),
                              row("DD100", "客厅 2", proto::orderStatus::kAbnormal, 7, "2026-10-01 12:00:00"),
                              row("DD101", "阳台", proto::orderStatus::kUploading, 0.5, "2026-12-16 11:00:00")});
    // Wednesday noon, on this machine's clock and zone, as the farm reads it.
    world.insert(QStringLiteral("orders.clock"), QDateTime(QDate(2026, 12, 16), QTime(12, 0)).toMSecsSinceEpoch());

    const QList<QByteArray> replies = roundTrip([ask](SendProcess &p) {
        p.slotSendOrderRequest(ask.search, ask.page, ask.pageSize, ask.column, ask.desc, ask.days, ask.state);
    });
    // Put back before the first check, because a failed QCOMPARE returns from the function and
    // would leave these orders and this clock to the tests that follow.
    world = before;
    QCOMPARE(replies.size(), 1);
    QSignalSpy routed(m_recv, &RecvProcess::signalRecvOrderData);
    m_recv->processPackage(replies.first(), replies.first().size(), -1);
    QCOMPARE(routed.count(), 1);
    const QByteArray body = replies.first().mid(RecvPackageHead_c::kSize);
    QCOMPARE(valueAt(body, QStringLiteral("total")).toInt(), total);
    QCOMPARE(valueAt(body, QStringLiteral("page")).toInt(), page);
    QStringList got;
    for (const QVariant &r : valueAt(body, QStringLiteral("rows")).toList())
        got.append(r.toMap().value(QStringLiteral("TRANS_ID")).toString());
    QCOMPARE(got, rows);
}

void tst_BusinessHandlers::loginCommandsLeftToTheLoginHandlers()
{
    // A server of its own, with the business handlers alone: the shared one also has the order
    // road's, which would hide what this installer claims.
    FarmServer server(FarmRole::Business);
    installBusinessHandlers(server);
    QVERIFY(!server.hasHandler(255, 1));
    QVERIFY(!server.hasHandler(255, 2));
    // The order list, the commit and the cancellation are the order road's.
    QVERIFY(!server.hasHandler(1, 0));
    QVERIFY(!server.hasHandler(1, 1));
    QVERIFY(!server.hasHandler(1, 2));
    // The installer does claim part of module 1, so the three refusals above are about single
    // commands and not the whole module.
    QVERIFY(server.hasHandler(1, 4));
    QVERIFY(server.replacedHandlers().isEmpty());
    // A file server gets none of these.
    FarmServer upload(FarmRole::Upload);
    installBusinessHandlers(upload);
    // The business server has just been shown to own this command, so its absence here comes from
    // the server's role.
    QVERIFY(!upload.hasHandler(1, 4));
}

QTEST_MAIN(tst_BusinessHandlers)
#include "tst_BusinessHandlers.moc"
