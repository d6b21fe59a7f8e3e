// The business request builder: every slot's packet is read back by the local farm server's own
// frame parser (module, command, check value, exact body bytes), and the tables hold the
// sequence number where the dispatcher will look for it, already at the moment of the emission.

#include "FileUploadTable.h"
#include "OrderTable.h"
#include "ProcessFixture.h"
#include "ProjectTable.h"
#include "RendingOrderTable.h"
#include "SendProcess.h"
#include "SkyDriveTable.h"
#include "SubJobTable.h"
#include "TablesProcess.h"
#include "TempEnv.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QMutex>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <functional>

using Call = std::function<void(SendProcess &)>;
// Whether the tables hold sn where the reply's dispatcher looks; null when nothing is stored.
using Stored = std::function<bool(TablesProcess &, int sn)>;
// QFETCH and addColumn carry their values through Qt's meta-type system, so both function types
// have to be registered. The macro specialises a Qt template and therefore stands at global scope,
// ahead of the unnamed namespace and of the first column that uses it.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(Stored)

namespace {

// A double would round this to 9007199254740992, so a row that expects the digits ending in 993
// fails as soon as an id passes through a floating-point JSON number.
const qint64 kBigId = Q_INT64_C(9007199254740993);   // 2^53 + 1: lost by any double on the way
// A batch id as the local farm hands them out (seconds since 1970 x 100): past 32 bits. Not a
// constant, so that a 32-bit parameter on the way cuts it as the build allows.
qint64 wideBatchId = Q_INT64_C(179757613004);
// Past 32 bits but well below 2^53: it catches an int on the way, while kBigId also catches a
// double.
const qint64 kJobId = Q_INT64_C(8000000000001);

// Takes the bytes up to the terminating zero, so a body that itself holds a zero byte cannot be
// written with this helper; that row builds its QByteArray with an explicit length.
QByteArray utf8(const char *text)
{
    return QByteArray(text);
}

// Lower-case hex of the MD5 over the UTF-8 bytes. The encoding matters for the Chinese passwords
// used below: another charset would give another digest.
QString md5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// One packet as the builder handed it to the link. run() fills it by brace initialisation, so the
// field order here must stay the order of the values there. The defaults of farmid and index
// differ from the -1 and 0 that request() expects, so a value that was not filled in shows up as a
// failure.
struct Emitted
{
    QByteArray packet;
    qlonglong length = 0;
    int type = -1;
    int farmid = 0;
    int index = -1;
    int linktype = -1;
};

} // namespace

// One builder, one set of tables and one frame parser serve the whole run, so sequence numbers and
// table entries carry over from test to test. Tests therefore compare against the number read from
// the packet they just caught and never against a fixed one; what must start fresh is reset in
// init() or built locally.
class tst_SendProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void request_data();
    void request();
    void login();
    void loginSequenceReuse();
    void messageCentreNeedsOnline();
    void webTokenSendsThePasswordAsHandedAndNeverLogsIt_data();
    void webTokenSendsThePasswordAsHandedAndNeverLogsIt();
    void startUploadReportsSpeed();
    void orderDetailAndStatisticsRoutedApart();
    void sequenceNumbersUniqueAcrossThreads();
    void startUploadConfirmRelaysOnly();
    void checkedPacketMatchesTheHashedOne_data();
    void checkedPacketMatchesTheHashedOne();
    void largeBodiesAreLoggedBySize_data();
    void largeBodiesAreLoggedBySize();

private:
    // Runs one slot call and returns every packet it emitted, in order.
    QList<Emitted> run(const Call &call, const Stored &stored = Stored(), bool *storedAtEmission = nullptr);

    // Created in initTestCase() and shared by the tests. The builder is given the same tables
    // object that the checks read, which is what makes a stored sequence number visible to them.
    TempEnv *m_env = nullptr;
    TablesProcess *m_tables = nullptr;
    SendProcess *m_builder = nullptr;
    WireCheck *m_wire = nullptr;
};

// Builds the shared objects once, the environment first. A failed check here makes Qt Test skip
// the test functions, so none of them runs against a parser that is not ready.
void tst_SendProcess::initTestCase()
{
    m_env = new TempEnv;
    m_tables = new TablesProcess;
    m_builder = new SendProcess(m_tables);
    m_wire = new WireCheck;
    QVERIFY(m_wire->isReady());

    // Sub-jobs that cancel and preview requests name, so their per-row numbers can be found.
    RecvOrderSubJob_c job;
    // Both ids must equal the ones that the cancel and preview rows pass (kBigId and kJobId).
    // Those rows look the request up by its number and expect something other than -1.
    job.id = kBigId;
    job.job_id = kJobId;
    job.orderNum = QStringLiteral("DD1");
    // The same record goes into both tables with only the order number changed: DD1 is the online
    // sub-job, XD1 the one of a project order.
    m_tables->m_pSubJobTable->addSubJob_Online(job);
    job.orderNum = QStringLiteral("XD1");
    m_tables->m_pSubJobTable->addSubJob_Offline(job);
}

void tst_SendProcess::cleanupTestCase()
{
    delete m_wire;
    delete m_builder;
    delete m_env;
}

// Qt Test calls this before each test function and each data row. Without it the online state set
// by messageCentreNeedsOnline would depend on where a test stops, and that test relies on starting
// offline.
void tst_SendProcess::init()
{
    m_builder->slotOfflineSet_business();
}

// Listens to both ways a packet can leave, performs the call, and stops listening. When a check is
// given, it is put to the tables from inside the emission; with several packets the last answer
// wins, so callers that use it also expect exactly one packet.
QList<Emitted> tst_SendProcess::run(const Call &call, const Stored &stored, bool *storedAtEmission)
{
    QList<Emitted> out;
    // The direct connection is essential: the lambda runs inside the emit statement, before the
    // slot can do anything more. A queued one would look at the tables later and could not tell a
    // number stored in time from one stored too late.
    QMetaObject::Connection c = connect(m_builder, &SendProcess::signalSendData, this,
        [&](QByteArray data, qlonglong length, sendType_e type, int farmid, int index, farmLinkType_e link) {
            // An empty std::function tests false, and calling one would throw. Rows that pass
            // Stored() are skipped here, as are callers that give no place for the answer.
            if (stored && storedAtEmission) {
                ParsedRequestHead_c head;
                // The number is read from the packet itself, as the builder offers no return
                // value: what counts is that the number on the wire is the one in the table.
                head.fromByteArray(data);
                *storedAtEmission = stored(*m_tables, head.nSn);
            }
            out.append({data, length, int(type), farmid, index, int(link)});
        }, Qt::DirectConnection);
    // A large body comes apart from its header: the link writes the two as one frame.
    QMetaObject::Connection parts = connect(m_builder, &SendProcess::signalSendRequest, this,
        [&](QByteArray head, QByteArray body, int farmid, int index, farmLinkType_e link) {
            // The header alone is enough to find the sequence number, so the body need not be
            // joined before the tables are asked.
            ParsedRequestHead_c parsed;
            parsed.fromByteArray(head);
            if (stored && storedAtEmission)
                *storedAtEmission = stored(*m_tables, parsed.nSn);
            // Joined here so that the tests see one frame whichever signal was used. This signal
            // has no length or type argument, so both are filled in: the joined size, and the
            // request type that request() compares with.
            const QByteArray data = head + body;
            out.append({data, data.size(), int(SEND_TYPE_REQUEST), farmid, index, int(link)});
        }, Qt::DirectConnection);
    // The slot runs on this thread, so once it returns, everything it emitted directly is already
    // in the list.
    call(*m_builder);
    // Both lambdas hold references to locals of this function. If they stayed connected, the next
    // call on the shared builder would write into a dead list, and packets would be counted twice.
    disconnect(c);
    disconnect(parts);
    return out;
}

// A row gives the call, the module and command expected in the header, the exact body bytes, and a
// check on the tables. Bodies are compared byte for byte, so the expected JSON is compact and has
// its keys sorted by code point, as QJsonObject writes them: capitals come first, as in YW_STATUS
// before onOrOff. A row with an empty Stored() makes no claim about the tables.
void tst_SendProcess::request_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Stored>("stored");

    // These checks compare the number the table holds now with the one in the packet. They change
    // nothing, which matters because request() asks twice.
    auto orderListOnline = [](TablesProcess &t, int sn) { return t.m_pOrderTable->getSn_OrderList_Online() == sn; };
    auto orderListOffline = [](TablesProcess &t, int sn) { return t.m_pOrderTable->getSn_OrderList_Offline() == sn; };
    auto diskOnline = [](TablesProcess &t, int sn) { return t.m_pSkyDriveTable->getSn_Online() == sn; };
    auto subJobList = [](TablesProcess &t, int sn) { return t.m_pSubJobTable->getSn_SubJobList_Online() == sn; };
    auto subJobListOff = [](TablesProcess &t, int sn) { return t.m_pSubJobTable->getSn_SubJobList_Offline() == sn; };
    // Statistics have a number of their own, apart from that of the sub-job list, and separately
    // for online and project orders. A check against the wrong one fails, as the numbers differ.
    auto infoOnline = [](TablesProcess &t, int sn) { return t.m_pSubJobTable->getSn_SubJobListInfo_Online() == sn; };
    auto infoOffline = [](TablesProcess &t, int sn) { return t.m_pSubJobTable->getSn_SubJobListInfo_Offline() == sn; };

    // Session.
    QTest::newRow("heartbeat") << Call([](SendProcess &p) { p.slotSendOneHeartBeat(7, 3); })
                               << 255 << 0 << QByteArray() << Stored();
    QTest::newRow("captcha") << Call([](SendProcess &p) { p.slotSendAskNewCaptcha(); })
                             << 255 << 2 << QByteArray() << Stored();
    QTest::newRow("init finished") << Call([](SendProcess &p) { p.slotSendInitFinished(); })
                                   << 255 << 12 << QByteArray() << Stored();
    QTest::newRow("ask clear days") << Call([](SendProcess &p) { p.slotSendAskAutoClearDays(); })
                                    << 255 << 41 << QByteArray() << Stored();
    QTest::newRow("net test url") << Call([](SendProcess &p) { p.slotSendGetNetTestUrl(); })
                                  << 20 << 2013 << QByteArray() << Stored();
    QTest::newRow("charge link") << Call([](SendProcess &p) { p.slotSendGetChargeLink(); })
                                 << 9 << 901 << QByteArray() << Stored();
    QTest::newRow("session id") << Call([](SendProcess &p) { p.slotSendAskSessionId(QStringLiteral("4.5.3")); })
                                << 0 << 50 << utf8(R"({"version":"4.5.3"})") << Stored();

    // Account, messages, bookkeeping.
    QTest::newRow("account") << Call([](SendProcess &p) { p.slotSendQueryAccount(); })
                             << 255 << 6 << utf8(R"({"targetId":"-1"})") << Stored();
    // Paging values go out as JSON numbers while targetId is the text "-1". Login is different:
    // there targetId is a number.
    QTest::newRow("announcements") << Call([](SendProcess &p) { p.slotSendGetAnnouncements(1, 10); })
                                   << 255 << 5 << utf8(R"({"page":1,"pageSize":10,"targetId":"-1"})") << Stored();
    QTest::newRow("delete messages") << Call([](SendProcess &p) { p.slotSendDelMsg(QStringLiteral("1,2")); })
                                     << 255 << 4 << utf8(R"({"ids":"1,2","targetId":"-1"})") << Stored();
    // The arguments map to the keys in another order than they are sent: 1000 is upload_size, 250
    // is uploading_size, 50 is speed and 2 is state. The distinct values make a swap visible.
    QTest::newRow("order speed") << Call([](SendProcess &p) { p.slotSendOrderSpeed(QStringLiteral("DD1"), 1000, 250, 50, 2); })
                                 << 255 << 15
                                 << utf8(R"({"speed":50,"state":2,"trans_id":"DD1","upload_size":1000,"uploading_size":250})")
                                 << Stored();
    QTest::newRow("offline package") << Call([](SendProcess &p) { p.slotSendRequestOfflineTaocan(); })
                                     << 255 << 11 << utf8(R"({"targetId":"-1"})") << Stored();
    QTest::newRow("set clear days") << Call([](SendProcess &p) { p.slotSendSetAutoClearDays(7); })
                                    << 255 << 40 << utf8(R"({"day":7})") << Stored();
    // The digest is passed in already worked out and must come out the same, not hashed a second
    // time. The expected body is put together from pieces because the digest is computed at run
    // time.
    QTest::newRow("web token, digest kept")
        << Call([](SendProcess &p) { p.slotSendGetWebToken(QStringLiteral("张三"), md5(QStringLiteral("pw"))); })
        << 255 << 10
        << (utf8(R"({"password":")") + md5(QStringLiteral("pw")).toUtf8() + utf8(R"(","targetId":"-2","username":"张三"})"))
        << Stored();

    // Plug-in orders and render results: the caller's bytes go out unchanged.
    QTest::newRow("render result") << Call([](SendProcess &p) { p.slotSendGetRenderResult(QStringLiteral(R"({"isRefuse":0})")); })
                                   << 1 << 199 << utf8(R"({"isRefuse":0})") << Stored();
    // The explicit length is 7 bytes of JSON, the zero byte and 4 more, 12 in all. Treating the
    // data as a C string anywhere would cut it to 7, so the packet would be 35 bytes long instead
    // of 40.
    QTest::newRow("plug-in order with a zero byte")
        << Call([](SendProcess &p) { p.slotSendCommitOrder_Plugin(5, QByteArray("{\"a\":1}\0tail", 12)); })
        << 1 << 1 << QByteArray("{\"a\":1}\0tail", 12) << Stored();
    // The check value the job port worked out goes in the header as given (the test reads it back).
    const QByteArray checkedJob("{\"a\":2}");
    // The hash covers module, command and body, so it must be worked out with the same 1 and 1
    // that the slot puts in the header. With any other pair the parser would report a wrong check
    // value.
    QTest::newRow("plug-in order, checked at the port")
        << Call([checkedJob](SendProcess &p) { p.slotSendCheckedOrder_Plugin(7, checkedJob, getHash(1, 1, checkedJob), QByteArray()); })
        << 1 << 1 << checkedJob << Stored();
    // A large job's sources are read apart while the request is built; kept before it leaves.
    const QByteArray largeJob = R"({"commitpath":{"renderfiles":"C\\temp\\big_1\\a.max","externalfiles":[]},"pad":")"
                                + QByteArray(1536 * 1024, 'x') + "\"}";
    // The padding alone is 1536 x 1024 = 1572864 bytes. The check requires the job to be known in
    // the upload table under its number while the packet is being emitted, so registering it
    // afterwards would fail the row.
    QTest::newRow("large plug-in order")
        << Call([largeJob](SendProcess &p) { p.slotSendCommitOrder_Plugin(6, largeJob); }) << 1 << 1 << largeJob
        << Stored([](TablesProcess &t, int sn) { return t.m_pFileUploadTable->hasCommittedJob(sn); });

    // Online web disk on the business link.
    QTest::newRow("disk listing, search, big id")
        << Call([](SendProcess &p) {
               // The numbers differ where they can, to show which argument lands where: 4 becomes
               // orderField. The values 2 and 3 and the path do not appear in the body, and the
               // page size 500 is not passed in, so the slot supplies it.
               p.slotSendSkyDriveRootRequest_Online(kBigId, 1, 2, 3, 4, 2, 0, QStringLiteral("客厅"), 0, QStringLiteral("/场景"));
           })
        << 13 << 1311
        << utf8(R"({"fileId":9007199254740993,"orderField":4,"orderType":1,"pageNum":1,"pageSize":500,"searchField":1,"searchValue":"客厅"})")
        << Stored(diskOnline);
    // A separate command, 1312 instead of 1311, but the number is kept in the same place as for
    // the plain listing. Without a search text the two search keys are still sent, with 0 and an
    // empty value.
    QTest::newRow("disk by order, no search")
        << Call([](SendProcess &p) {
               p.slotSendSkyDriveRootByOrderRequest_Online(-1, 0, 0, 0, 1, 0, 1, QString(), 0, QString());
           })
        << 13 << 1312
        << utf8(R"({"fileId":-1,"orderField":1,"orderType":0,"pageNum":1,"pageSize":500,"searchField":0,"searchValue":""})")
        << Stored(diskOnline);
    QTest::newRow("disk capacity") << Call([](SendProcess &p) { p.slotSendSkyDriveCapacity_Online(QStringLiteral("张三"), 1); })
                                   << 13 << 1314 << utf8(R"({"orderType":1,"uId":"张三"})") << Stored();

    // Online orders.
    QTest::newRow("order list, no texts")
        << Call([](SendProcess &p) { p.slotSendOrderRequest(QString(), 1, 30, QString(), QString(), 7, 0); })
        << 1 << 0 << utf8(R"({"currentDays":7,"orderStatus":0,"page":1,"pageSize":30,"targetId":"-1"})")
        << Stored(orderListOnline);
    // With texts given, the keys column, desc and trans_id appear; in the row above, where they
    // are null, the keys are missing altogether. The key desc carries the direction that was
    // passed in.
    QTest::newRow("order list, search and sort")
        << Call([](SendProcess &p) {
               p.slotSendOrderRequest(QStringLiteral("DD1"), 2, 30, QStringLiteral("CREATE_TIME"), QStringLiteral("desc"), 30, 1);
           })
        << 1 << 0
        << utf8(R"({"column":"CREATE_TIME","currentDays":30,"desc":"desc","orderStatus":1,"page":2,"pageSize":30,"targetId":"-1","trans_id":"DD1"})")
        << Stored(orderListOnline);
    // Here the key is spelled pagesize, unlike pageSize in the order list, and an empty project
    // number is sent and not dropped. Both are part of the byte comparison.
    QTest::newRow("rendering queue")
        << Call([](SendProcess &p) { p.slotSendRendingOrderRequest(QString(), 0, 1, 60000); })
        << 1 << 21 << utf8(R"({"page":1,"pagesize":60000,"project_seq_id":"","render_flag":0})")
        << Stored([](TablesProcess &t, int sn) { return t.m_pRendingOrderTable->getSn_RendingOrder() == sn; });
    // The flag goes out as a JSON boolean, not as 0 or 1, and the target id must keep all its
    // digits, while the moved ids stay one comma-separated text.
    QTest::newRow("task arrange")
        << Call([](SendProcess &p) { p.slotMyTaskArrange(kBigId, QStringLiteral("12,15"), false); })
        << 1 << 20 << utf8(R"({"insert_after_position":false,"job_id_to":9007199254740993,"job_ids_from":"12,15"})")
        << Stored();
    // The order was never put into the tables. The body then carries status -1 and an empty
    // trans_id, not the number that was asked for.
    QTest::newRow("cancel unknown order")
        << Call([](SendProcess &p) { p.slotSendChangeOrderStateRequest(QStringLiteral("DD404")); })
        << 1 << 2 << utf8(R"({"YW_STATUS":-1,"onOrOff":0,"targetId":"-1","trans_id":""})") << Stored();
    QTest::newRow("delete order records")
        << Call([](SendProcess &p) { p.slotSendDelOrdersRequest(QStringLiteral("DD1,DD2"), 1); })
        << 1 << 197 << utf8(R"({"isDel":1,"orders":"DD1,DD2"})") << Stored();
    QTest::newRow("upload file not found")
        << Call([](SendProcess &p) { p.slotOrderUploadFileNotFound(QStringLiteral("DD1"), kBigId); })
        << 1 << 196 << utf8(R"({"orderId":"DD1","uploadFileId":9007199254740993})") << Stored();

    // Online sub-jobs.
    QTest::newRow("order detail by number")
        << Call([](SendProcess &p) { p.slotSendOrderDetail_Online(QStringLiteral("DD1")); })
        << 1 << 10 << utf8(R"({"onOrOff":0,"targetId":"-1","trans_id":"DD1"})")
        << Stored([](TablesProcess &t, int sn) { return t.m_pOrderTable->getCurrentOrder_Online().detailSn == sn; });
    // Module, command and body are the same as for the order detail above. What differs is the
    // table that keeps the number, and so the place where the reply will be matched.
    QTest::newRow("statistics by number")
        << Call([](SendProcess &p) { p.slotSendGetSubJobListInfo_Online(QStringLiteral("DD1")); })
        << 1 << 10 << utf8(R"({"onOrOff":0,"targetId":"-1","trans_id":"DD1"})") << Stored(infoOnline);
    // The slot takes an id and has to look up the order number. 404 is not in the tables, so
    // trans_id goes out empty, yet the packet is still sent and its number stored.
    QTest::newRow("statistics by unknown id")
        << Call([](SendProcess &p) { p.slotSendOrderGetSubJobListInfo_Online(404); })
        << 1 << 10 << utf8(R"({"onOrOff":0,"targetId":"-1","trans_id":""})") << Stored(infoOnline);
    // Besides the number, the table must already hold the order number DD1, so that the list can
    // be tied to its order when the reply comes.
    QTest::newRow("sub-job list by number")
        << Call([](SendProcess &p) { p.slotSendGetSubJobList_Online(QStringLiteral("DD1"), 1, 20, QString(), QString()); })
        << 1 << 4 << utf8(R"({"onOrOff":0,"page":1,"pageSize":20,"targetId":"-1","trans_id":"DD1"})")
        << Stored([](TablesProcess &t, int sn) {
               return t.m_pSubJobTable->getSn_SubJobList_Online() == sn
                      && t.m_pSubJobTable->getOrderNum_Online() == QStringLiteral("DD1");
           });
    // The status is translated on its way out: 2 becomes 0. Page -1 drops pageSize as well,
    // although 20 was passed; the project list below treats -1 differently and keeps its page
    // size.
    QTest::newRow("sub-job list status 2 is sent as 0, page -1 sends no paging")
        << Call([](SendProcess &p) { p.slotSendOrderGetSubJob_Online(404, 2, -1, 20, QStringLiteral("id"), QString()); })
        << 1 << 4 << utf8(R"({"column":"id","onOrOff":0,"status":0,"targetId":"-1","trans_id":""})")
        << Stored(subJobList);
    // Together with its neighbours this pins the translation: 5 becomes 4 and 2 becomes 0. The
    // project row by id further down shows 1 passing unchanged.
    QTest::newRow("sub-job list status 5 is sent as 4")
        << Call([](SendProcess &p) { p.slotSendOrderGetSubJob_Online(404, 5, 1, 20, QString(), QString()); })
        << 1 << 4 << utf8(R"({"onOrOff":0,"page":1,"pageSize":20,"status":4,"targetId":"-1","trans_id":""})")
        << Stored(subJobList);
    // Status 0 leaves the key out, which is not the same as sending 0: that value stands on the
    // wire for status 2 in the row before last.
    QTest::newRow("sub-job list status 0 sends no status")
        << Call([](SendProcess &p) { p.slotSendOrderGetSubJob_Online(404, 0, 1, 20, QString(), QString()); })
        << 1 << 4 << utf8(R"({"onOrOff":0,"page":1,"pageSize":20,"targetId":"-1","trans_id":""})")
        << Stored(subJobList);
    // A null detail leaves out its key; the project row below passes one and has it. The lookup
    // finds its entry because initTestCase() added a sub-job with these two ids.
    QTest::newRow("cancel sub-job, big ids, no detail")
        << Call([](SendProcess &p) { p.slotSendCancelSubJobRequest(QStringLiteral("DD1"), kJobId, kBigId, QString()); })
        << 1 << 3 << utf8(R"({"job_id":8000000000001,"orderNum":"DD1","sub_job_id":9007199254740993,"targetId":"-1"})")
        << Stored([](TablesProcess &t, int sn) { return t.m_pSubJobTable->getIdFromSn_CancelSubJob(sn) != -1; });
    // The number is needed in two places: the per-row lookup by number, and the current preview.
    // The row fails if either one is missing when the packet leaves.
    QTest::newRow("preview sub-job")
        << Call([](SendProcess &p) { p.slotSendPreviewSubJob_Online(QStringLiteral("DD1"), kJobId, kBigId); })
        << 1 << 5 << utf8(R"({"job_id":8000000000001,"orderNum":"DD1","sub_job_id":9007199254740993,"targetId":"-1"})")
        << Stored([](TablesProcess &t, int sn) {
               return t.m_pSubJobTable->getIdFromSn_Previw(sn) != -1
                      && t.m_pSubJobTable->getPreview_Online().previewSn == sn;
           });
    QTest::newRow("cancel reason, typed text escaped, no ids")
        << Call([](SendProcess &p) {
               // The typed text holds a quote, a closing brace and a backslash, which would end
               // the string or the object early if pasted into the JSON unescaped. The flag true
               // is sent as 1, and the two ids of -1 leave no key behind.
               p.slotSendJobCancelReason(QStringLiteral("1,3"), QStringLiteral("太慢了\"}\\"), true, QStringLiteral("DD1"), -1, -1);
           })
        << 1 << 194 << utf8(R"({"neverAsk":1,"orderNum":"DD1","otherReason":"太慢了\"}\\","reasonIDs":"1,3"})")
        << Stored();
    QTest::newRow("job cancel charge, unknown order has no name")
        << Call([](SendProcess &p) { p.slotSendGetJobCancelChargeRequest(QStringLiteral("DD404")); })
        << 1 << 195 << utf8(R"({"orderNum":"DD404","targetId":"-1"})") << Stored();
    // The key is subJobID here, while the cancel and preview requests call it sub_job_id.
    QTest::newRow("sub-job cancel charge")
        << Call([](SendProcess &p) { p.slotSendGetSubJobCancelChargeRequest(QStringLiteral("DD404"), kBigId); })
        << 1 << 193 << utf8(R"({"orderNum":"DD404","subJobID":9007199254740993,"targetId":"-1"})") << Stored();

    // Projects: lists, detail, batches.
    QTest::newRow("project list, defaults")
        << Call([](SendProcess &p) {
               // Fields left at their defaults must add no key, so the body holds just the two
               // values set here and the fixed targetId.
               OfflineProjectQuery_c q;
               q.page = 1;
               q.pagesize = 10;
               p.slotSendProjectList(q);
           })
        << 247 << 860 << utf8(R"({"page":1,"pageSize":10,"targetId":"-1"})")
        << Stored([](TablesProcess &t, int sn) { return t.m_pProjectTable->getSn_ProjectList() == sn; });
    QTest::newRow("project list, status text, type swapped, page -1")
        << Call([](SendProcess &p) {
               // Three conversions at once: the status number 2 becomes the text "2", type 1
               // becomes 2, and page -1 drops page but leaves pageSize in place.
               OfflineProjectQuery_c q;
               q.status = 2;
               q.page = -1;
               q.pagesize = 10;
               q.projectnum = QStringLiteral("XM1");
               q.projectname = QStringLiteral("城市");
               q.type = 1;
               q.from = QStringLiteral("2024-01-01");
               p.slotSendProjectList(q);
           })
        << 247 << 860
        << utf8(R"({"pageSize":10,"project_fromdate":"2024-01-01","project_name":"城市","project_seq_id":"XM1","project_type":2,"status":"2","targetId":"-1"})")
        << Stored([](TablesProcess &t, int sn) { return t.m_pProjectTable->getSn_ProjectList() == sn; });
    // An empty project number is still sent as a key with an empty value, unlike the unset filters
    // of the project list, which are left out.
    QTest::newRow("project detail, empty number")
        << Call([](SendProcess &p) { p.slotSendProjectDetail(QString()); })
        << 247 << 862 << utf8(R"({"project_seq_id":"","targetId":"-1"})")
        << Stored([](TablesProcess &t, int sn) { return t.m_pProjectTable->getSn_ProjectDetail() == sn; });
    QTest::newRow("batch query") << Call([](SendProcess &p) { p.slotQueryBatch(QStringLiteral("XM1")); })
                                 << 247 << 851 << utf8(R"({"project_seq_id":"XM1"})")
                                 << Stored([](TablesProcess &t, int sn) {
                                        // The number is kept per project: XM1 has to give it back,
                                        // and XM2, for which nothing was asked, has to give -1. A
                                        // single shared number would pass the first half and fail
                                        // the second.
                                        return t.m_pProjectTable->getSn_BatchQuery(QStringLiteral("XM1")) == sn
                                               && t.m_pProjectTable->getSn_BatchQuery(QStringLiteral("XM2")) == -1;
                                    });
    QTest::newRow("batch change, two new")
        << Call([](SendProcess &p) {
               // Neither batchId nor type is set, so the expected -1 and 0 come from the defaults
               // of the struct. The second batch is a copy with another name, and the array must
               // keep the order of the list.
               ProjectBatch_c a;
               a.batchName = QStringLiteral("第一批");
               a.project_seq_id = QStringLiteral("XM1");
               ProjectBatch_c b = a;
               b.batchName = QStringLiteral("第二批");
               p.slotProcessBatchChange({a, b});
           })
        << 247 << 850
        << utf8(R"({"rows":[{"batchId":-1,"batchName":"第一批","project_seq_id":"XM1","type":0},{"batchId":-1,"batchName":"第二批","project_seq_id":"XM1","type":0}]})")
        << Stored([](TablesProcess &t, int sn) { return t.m_pProjectTable->getSn_BatchChange() == sn; });

    // Projects: job commits.
    QTest::newRow("3ds Max picture job")
        << Call([](SendProcess &p) {
               // The batch id is a text here and is sent in quotes, unlike in the batch commit
               // below. The two arguments of -1 and the null text between them concern priority
               // frames, and none of them leaves a key.
               p.slotSendCommitNewJob(5, QStringLiteral("XM1"), 1, QStringLiteral("2015"), kBigId, QStringLiteral("3"), 1,
                                      QStringLiteral("Camera001,Camera002"), -1, QString(), -1, QStringLiteral("批次A"));
           })
        << 247 << 820
        << utf8(R"({"batchId":"3","batchName":"批次A","cameras":"Camera001,Camera002","fileId":9007199254740993,"maxNode":5,"orderId":"XM1","orderType":1,"picOrAnimation":1,"renderType":1,"version":"2015"})")
        << Stored([](TablesProcess &t, int sn) {
               // Looked at twice: put back once seen.
               const bool noted = t.m_pProjectTable->takeSn_MaxCommit(sn);
               // request() asks once during the emission and again after the frame has been
               // parsed. Taking the number removes it, so without putting it back the second
               // question would be answered no.
               if (noted)
                   t.m_pProjectTable->addSn_MaxCommit(sn);
               return noted;
           });
    QTest::newRow("3ds Max animation job with priority frames")
        << Call([](SendProcess &p) {
               // A first argument of -1 drops maxNode, and the null camera list drops cameras.
               // Passing 2 as the third argument gives renderType 0, whereas 1 in the row above
               // gives 1.
               p.slotSendCommitNewJob(-1, QStringLiteral("XM1"), 2, QStringLiteral("2014"), 7, QStringLiteral("3"), 0, QString(), 1,
                                      QStringLiteral("1,5,10"), 1, QStringLiteral("b"));
           })
        << 247 << 820
        << utf8(R"({"afterFirstFrameMode":1,"batchId":"3","batchName":"b","fileId":7,"firstFrames":"1,5,10","orderId":"XM1","orderType":1,"picOrAnimation":0,"renderType":0,"version":"2014"})")
        << Stored();
    QTest::newRow("3ds Max animation job without priority frames")
        << Call([](SendProcess &p) {
               // The frame list and the mode are passed all the same, but the 0 in front of them
               // switches priority frames off, so both firstFrames and afterFirstFrameMode must be
               // missing.
               p.slotSendCommitNewJob(-1, QStringLiteral("XM1"), 0, QStringLiteral("2014"), 7, QStringLiteral("3"), 0, QString(), 0,
                                      QStringLiteral("1,5"), 1, QStringLiteral("b"));
           })
        << 247 << 820
        << utf8(R"({"batchId":"3","batchName":"b","fileId":7,"orderId":"XM1","orderType":1,"picOrAnimation":0,"renderType":0,"version":"2014"})")
        << Stored();
    QTest::newRow("3ds Max batch: batchId is a number")
        << Call([](SendProcess &p) {
               // In this request the batch id is a JSON number, 3 without quotes. The project also
               // goes under projectId here, where the single 3ds Max commit uses orderId.
               p.slotSendBatchCommitNewJob(3, QStringLiteral("XM1"), 1, QStringLiteral("2015"), QStringLiteral("1,2,3"), QStringLiteral("b"));
           })
        << 247 << 821
        << utf8(R"({"batchId":3,"batchName":"b","fileIds":"1,2,3","orderType":1,"projectId":"XM1","renderType":1,"version":"2015"})")
        << Stored();
    QTest::newRow("3ds Max batch, batch id past 32 bits")
        << Call([](SendProcess &p) {
               // Cut to a signed 32-bit int the id would become -631013428: 179757613004 less 41 x
               // 4294967296 leaves 3663953868, which wraps below zero. The digits in the expected
               // body show that the slot's parameter and the JSON number are both wide enough.
               p.slotSendBatchCommitNewJob(wideBatchId, QStringLiteral("XM1"), 1, QStringLiteral("2015"), QStringLiteral("7,8"),
                                           QStringLiteral("2026"));
           })
        << 247 << 821
        << utf8(R"({"batchId":179757613004,"batchName":"2026","fileIds":"7,8","orderType":1,"projectId":"XM1","renderType":1,"version":"2015"})")
        << Stored();
    QTest::newRow("batch change, batch id past 32 bits")
        << Call([](SendProcess &p) {
               // The same wide id, this time through the field of the struct and the rows array,
               // so a narrow field would be caught even if the slot parameters are wide.
               ProjectBatch_c a;
               a.batchId = wideBatchId;
               a.batchName = QStringLiteral("2026");
               a.project_seq_id = QStringLiteral("XM1");
               p.slotProcessBatchChange({a});
           })
        << 247 << 850
        << utf8(R"({"rows":[{"batchId":179757613004,"batchName":"2026","project_seq_id":"XM1","type":0}]})")
        << Stored([](TablesProcess &t, int sn) { return t.m_pProjectTable->getSn_BatchChange() == sn; });
    QTest::newRow("single Maya job, no layer")
        << Call([](SendProcess &p) {
               // Null layer, no frame choice: the body must hold neither a layer nor a frame key.
               // The batch id is text again, and the file id 11 a number.
               p.slotSendSingleCommitNewMayaJob(QStringLiteral("XM1"), QStringLiteral("3"), 0, QStringLiteral("2016"), QString(),
                                                false, QStringLiteral("1"), true, 11);
           })
        << 247 << 800
        << utf8(R"({"batchId":"3","fileId":11,"orderType":1,"projectId":"XM1","renderType":0,"version":"2016"})")
        << Stored();
    QTest::newRow("Maya batch, rows in order")
        << Call([](SendProcess &p) {
               // The priority frames of the row are not set. Inside a row an unset text is sent as
               // an empty value and its key is kept, unlike the optional keys at the top level of
               // other requests.
               CreateMayaJobParams_c row;
               row.fileName = QStringLiteral("a.mb");
               row.layerName = QStringLiteral("层1");
               row.frames = QStringLiteral("1-10");
               p.slotSendBatchCommitNewMayaJob(QStringLiteral("XM1"), QStringLiteral("3"), 1, QStringLiteral("2016"),
                                               QStringLiteral("1,2"), {row}, QStringLiteral("b"));
           })
        << 247 << 801
        << utf8(R"({"batchId":"3","batchName":"b","fileIds":"1,2","orderType":1,"projectId":"XM1","renderType":1,"rows":[{"fileName":"a.mb","firstFrames":"","frames":"1-10","layerName":"层1"}],"version":"2016"})")
        << Stored();
    // An empty list has to give an empty array, not a missing key, and the null file ids and batch
    // name are sent as empty texts.
    QTest::newRow("Maya batch, no rows")
        << Call([](SendProcess &p) {
               p.slotSendBatchCommitNewMayaJob(QStringLiteral("XM1"), QStringLiteral("3"), 0, QStringLiteral("2016"), QString(), {},
                                               QString());
           })
        << 247 << 801
        << utf8(R"({"batchId":"3","batchName":"","fileIds":"","orderType":1,"projectId":"XM1","renderType":0,"rows":[],"version":"2016"})")
        << Stored();

    // Projects: orders and sub-jobs.
    QTest::newRow("project orders, state 5")
        << Call([](SendProcess &p) {
               // The page is not set on the query, and page 1 is expected in the body. State 5 is
               // passed on unchanged as offlineOrderStatus.
               OfflineJobQuery_c q;
               q.projectnum = QStringLiteral("XM1");
               q.state = 5;
               q.pagesize = 20;
               q.ordername_search = QStringLiteral("镜头");
               p.slotSendOrderRequest_Offline(q);
           })
        << 247 << 861
        << utf8(R"({"offlineOrderStatus":5,"page":1,"pageSize":20,"project_seq_id":"XM1","targetId":"-1","trans_name":"镜头"})")
        << Stored(orderListOffline);
    QTest::newRow("project orders, state 6, empty project")
        << Call([](SendProcess &p) {
               // State 6 sends no offlineOrderStatus at all, while the project number is sent even
               // when empty.
               OfflineJobQuery_c q;
               q.state = 6;
               q.pagesize = 20;
               p.slotSendOrderRequest_Offline(q);
           })
        << 247 << 861 << utf8(R"({"page":1,"pageSize":20,"project_seq_id":"","targetId":"-1"})") << Stored(orderListOffline);
    // The command is the same 2 as for an online order; the module 247 and onOrOff 1 mark it as a
    // project order.
    QTest::newRow("cancel unknown project order")
        << Call([](SendProcess &p) { p.slotSendChangeOrderStateRequest_Offline(QStringLiteral("XD404")); })
        << 247 << 2 << utf8(R"({"YW_STATUS":-1,"onOrOff":1,"targetId":"-1","trans_id":""})") << Stored();
    QTest::newRow("project statistics by number")
        << Call([](SendProcess &p) { p.slotSendGetSubJobListInfo_Offline(QStringLiteral("XD1")); })
        << 247 << 10 << utf8(R"({"onOrOff":1,"targetId":"-1","trans_id":"XD1"})") << Stored(infoOffline);
    // On this path by number onOrOff is 0, while the path by id in the next row sends 1. The byte
    // comparison pins both, so changing one shows up here.
    QTest::newRow("project sub-jobs by number")
        << Call([](SendProcess &p) { p.slotSendGetSubJobList_Offline(QStringLiteral("XD1"), 1, 20, QString(), QString()); })
        << 247 << 4 << utf8(R"({"onOrOff":0,"page":1,"pageSize":20,"targetId":"-1","trans_id":"XD1"})")
        << Stored([](TablesProcess &t, int sn) {
               return t.m_pSubJobTable->getSn_SubJobList_Offline() == sn
                      && t.m_pSubJobTable->getOrderNum_Offline() == QStringLiteral("XD1");
           });
    QTest::newRow("project sub-jobs by id")
        << Call([](SendProcess &p) { p.slotSendOrderGetSubJob_Offline(404, 1, 1, 20, QString(), QStringLiteral("asc")); })
        << 247 << 4 << utf8(R"({"desc":"asc","onOrOff":1,"page":1,"pageSize":20,"status":1,"targetId":"-1","trans_id":""})")
        << Stored(subJobListOff);
    QTest::newRow("cancel project sub-job")
        << Call([](SendProcess &p) { p.slotSendCancelSubJobRequest_Offline(QStringLiteral("XD1"), kJobId, kBigId, QStringLiteral("重复")); })
        << 247 << 3
        << utf8(R"({"detail":"重复","job_id":8000000000001,"orderNum":"XD1","sub_job_id":9007199254740993,"targetId":"-1"})")
        << Stored([](TablesProcess &t, int sn) { return t.m_pSubJobTable->getIdFromSn_CancelSubJob_Offline(sn) != -1; });
    // A null order number leaves out orderNum, and the sub-job must still be found from its two
    // ids: the lookup by number may not give -1.
    QTest::newRow("preview project sub-job")
        << Call([](SendProcess &p) { p.slotSendPreviewSubJob_Offline(QString(), kJobId, kBigId); })
        << 247 << 5 << utf8(R"({"job_id":8000000000001,"sub_job_id":9007199254740993,"targetId":"-1"})")
        << Stored([](TablesProcess &t, int sn) { return t.m_pSubJobTable->getIdFromSn_Previw_Offline(sn) != -1; });

    // Re-render and the Maya render choice.
    QTest::newRow("re-render query")
        << Call([](SendProcess &p) { p.slotSendRerenderRequest(QStringLiteral("XM1"), QStringLiteral("XD1")); })
        << 247 << 863 << utf8(R"({"trans_id":"XD1"})")
        << Stored([](TablesProcess &t, int sn) {
               // The project number is not part of the body, so the table is the one place where a
               // reply could be matched to its project. It must hold both numbers and the sequence
               // number before the packet leaves.
               return t.m_pOrderTable->getSn_Rerender() == sn && t.m_pOrderTable->getProjectNum_Rerender() == QStringLiteral("XM1")
                      && t.m_pOrderTable->getOrderNum_Rerender() == QStringLiteral("XD1");
           });
    QTest::newRow("manual re-render 3ds Max: no layer")
        << Call([](SendProcess &p) {
               // The 3ds Max form has its own command 828 and never mentions a layer; the Maya
               // form below uses 830 and sends the layer even when it is empty.
               p.slotSendRerenderManual_max(0, QStringLiteral("XM1"), QStringLiteral("XD1"), QStringLiteral("1-5"), QStringLiteral("Camera001"));
           })
        << 247 << 828 << utf8(R"({"camera":"Camera001","frames":"1-5","orderId":"XD1","projectId":"XM1","type":0})") << Stored();
    QTest::newRow("manual re-render Maya: empty layer sent")
        << Call([](SendProcess &p) {
               p.slotSendRerenderManual_maya(1, QStringLiteral("XM1"), QStringLiteral("XD1"), QStringLiteral("3"), QString(), QString());
           })
        << 247 << 830 << utf8(R"({"camera":"","frames":"3","layer":"","orderId":"XD1","projectId":"XM1","type":1})") << Stored();
    QTest::newRow("automatic re-render of an unknown project")
        << Call([](SendProcess &p) { p.slotSendRerenderAuto(QStringLiteral("XM404"), QStringLiteral("XD1")); })
        << 247 << 831 << utf8(R"({"orderId":"XD1","projectId":"XM404"})") << Stored();
    QTest::newRow("render choice: cancel")
        << Call([](SendProcess &p) { p.slotSendMayaRenderInfo(QStringLiteral("XD1"), QStringLiteral("王五"), 1); })
        << 247 << 872 << utf8(R"({"OPERATOR":"王五","TRANS_ID":"XD1","renderOrCancel":1})") << Stored();
}

// Runs one row of the table: exactly one packet, the right routing, a frame the parser accepts,
// and the sequence number in the tables both during the emission and afterwards.
void tst_SendProcess::request()
{
    QFETCH(Call, call);
    QFETCH(int, module);
    QFETCH(int, cmd);
    QFETCH(QByteArray, body);
    QFETCH(Stored, stored);

    bool storedAtEmission = false;
    const QList<Emitted> out = run(call, stored, &storedAtEmission);
    // Checked before the first element is taken, as first() on an empty list is not allowed.
    QCOMPARE(out.size(), 1);
    const Emitted &e = out.first();
    // The header is 28 bytes long. The length passed with the signal and the real size of the data
    // are compared separately, since a receiver may rely on either.
    QCOMPARE(e.length, qlonglong(body.size() + 28));
    QCOMPARE(e.packet.size(), body.size() + 28);
    QCOMPARE(e.type, int(SEND_TYPE_REQUEST));
    QCOMPARE(e.farmid, -1);
    QCOMPARE(e.index, 0);
    QCOMPARE(e.linktype, int(FARM_LINK_BUSINESS));

    ReceivedFrame frame;
    // From here on the values come from the parser and not from the builder, so a mistake shared
    // by the builder and its own header code would still be noticed.
    QVERIFY(m_wire->deliver(e.packet, &frame));
    QCOMPARE(frame.module, module);
    QCOMPARE(frame.cmd, cmd);
    QCOMPARE(frame.type, 0);
    QVERIFY(frame.checkOk);
    QCOMPARE(frame.length, qint64(body.size() + 28));
    QCOMPARE(frame.body, body);
    // The big-endian length at offset 4 does not count the first 8 bytes of the packet. For the
    // 9-byte body {"day":7} the packet has 37 bytes and this field holds 29.
    QCOMPARE(qFromBigEndian<qint32>(e.packet.constData() + 4), body.size() + 20);

    if (stored) {
        // Asked during the emission: a number stored only after the signal would be too late for a
        // quick reply. The next line asks again to show that the entry stays in place once the
        // slot has returned.
        QVERIFY2(storedAtEmission, "sequence number not stored before the packet left");
        QVERIFY(stored(*m_tables, frame.sn));
    }
}

void tst_SendProcess::login()
{
    // Made before the call so that the lines written by the login are caught.
    ClientLog logs;
    const QList<Emitted> out = run([](SendProcess &p) {
        p.slotSendLogin(QString(), QStringLiteral("张三"), QStringLiteral("秘密pw"), QString(), false, false, QString());
    });
    QCOMPARE(out.size(), 1);
    ReceivedFrame frame;
    QVERIFY(m_wire->deliver(out.first().packet, &frame));
    QCOMPARE(frame.module, 255);
    QCOMPARE(frame.cmd, 1);
    QVERIFY(frame.checkOk);
    // Read as JSON and not compared as bytes, because the body describes the computer the test
    // runs on and differs from one machine to the next.
    const QJsonObject body = frame.json();
    // The flag after the captcha is false, so the password counts as plain text and must arrive as
    // its digest.
    QCOMPARE(body.value(QStringLiteral("password")).toString(), md5(QStringLiteral("秘密pw")));
    QCOMPARE(body.value(QStringLiteral("userName")).toString(), QStringLiteral("张三"));
    // Checked for its type first: in the other requests targetId is the text "-1", while login
    // sends a number.
    QVERIFY(body.value(QStringLiteral("targetId")).isDouble());
    QCOMPARE(body.value(QStringLiteral("targetId")).toInt(), -1);
    QCOMPARE(body.value(QStringLiteral("os")).toString(), QStringLiteral("other"));
    // The values depend on the machine, so only their type is checked: they must be present and be
    // texts, even the screen sizes.
    for (const char *k : {"cpu", "diskNo", "mac", "screenW", "screenH"})
        QVERIFY2(body.value(QLatin1String(k)).isString(), k);
    // Null arguments must leave their keys out, not send them empty.
    for (const char *k : {"captcha", "version", "logID", "maxVersions"})
        QVERIFY2(!body.contains(QLatin1String(k)), k);
    // The builder remembers the number of its login; loginSequenceReuse shows how a repeated login
    // uses it.
    QCOMPARE(m_builder->loginSn(), frame.sn);

    // The password never reaches a log line, in any form.
    QVERIFY(logs.anyContains(QStringLiteral("sendprocess slotSendLogin")));
    // The two positive checks come first: they show that the login was logged and caught, without
    // which the absence of the password would prove nothing.
    QVERIFY(logs.anyContains(QStringLiteral("登录申请")));
    QVERIFY(!logs.anyContains(QStringLiteral("秘密pw")));
    QVERIFY(!logs.anyContains(md5(QStringLiteral("秘密pw"))));

    // An encoded password goes out unchanged; captcha, version and the host list when given.
    const QList<Emitted> again = run([](SendProcess &p) {
        // The flag after the captcha is now true, meaning already encoded. The value abc does not
        // look like a digest, so the flag alone must decide that it is left unhashed.
        p.slotSendLogin(QStringLiteral("4.5.3"), QStringLiteral("u"), QStringLiteral("abc"), QStringLiteral("x7"), true, false,
                        QStringLiteral("2014,2015"));
    });
    QVERIFY(m_wire->deliver(again.first().packet, &frame));
    QCOMPARE(frame.json().value(QStringLiteral("password")).toString(), QStringLiteral("abc"));
    QCOMPARE(frame.json().value(QStringLiteral("captcha")).toString(), QStringLiteral("x7"));
    QCOMPARE(frame.json().value(QStringLiteral("version")).toString(), QStringLiteral("4.5.3"));
    QCOMPARE(frame.json().value(QStringLiteral("maxVersions")).toString(), QStringLiteral("2014,2015"));

    // The machine description after a partner login: logID when not 0, never a password.
    const QList<Emitted> machine = run([](SendProcess &p) { p.slotSendMachineInfo(42, QStringLiteral("2015")); });
    QVERIFY(m_wire->deliver(machine.first().packet, &frame));
    QCOMPARE(frame.module, 0);
    QCOMPARE(frame.cmd, 71);
    QCOMPARE(frame.json().value(QStringLiteral("logID")).toInt(), 42);
    QVERIFY(!frame.json().contains(QStringLiteral("password")));
    // A log id of 0 means none, so the key has to be absent and not sent as 0.
    const QList<Emitted> noLog = run([](SendProcess &p) { p.slotSendMachineInfo(0, QString()); });
    QVERIFY(m_wire->deliver(noLog.first().packet, &frame));
    QVERIFY(!frame.json().contains(QStringLiteral("logID")));
}

void tst_SendProcess::loginSequenceReuse()
{
    // A builder of its own, because the shared one may have kept a number from login(). The first
    // call needs one that has none.
    SendProcess fresh(m_tables);
    QList<int> sns;
    // The lambda takes just the first argument of the signal, which Qt allows. Sender and receiver
    // live on this thread, so the numbers are appended in the order of the calls.
    connect(&fresh, &SendProcess::signalSendData, this, [&](QByteArray data) {
        ParsedRequestHead_c head;
        head.fromByteArray(data);
        sns.append(head.nSn);
    });
    const QString user = QStringLiteral("u");
    // The second-last argument asks for the kept number to be reused. With A and B as the numbers
    // drawn, the four calls must give A, A, B, B: the first finds none and draws A, and the third
    // refuses reuse and replaces A by B.
    fresh.slotSendLogin(QString(), user, QStringLiteral("p"), QString(), false, true, QString());  // none kept: new
    fresh.slotSendLogin(QString(), user, QStringLiteral("p"), QString(), false, true, QString());  // reuses
    fresh.slotSendLogin(QString(), user, QStringLiteral("p"), QString(), false, false, QString()); // new, kept
    fresh.slotSendLogin(QString(), user, QStringLiteral("p"), QString(), false, true, QString());  // reuses that
    QCOMPARE(sns.size(), 4);
    QCOMPARE(sns.at(1), sns.at(0));
    QVERIFY(sns.at(2) > sns.at(1));
    QCOMPARE(sns.at(3), sns.at(2));
    // The builder must report the number of the latest fresh login, as that is the one the last
    // call went out with.
    QCOMPARE(fresh.loginSn(), sns.at(2));
}

void tst_SendProcess::messageCentreNeedsOnline()
{
    ClientLog logs;
    QCOMPARE(run([](SendProcess &p) { p.slotSendGetMsgData(20, 1, 0); }).size(), 0);
    // Offline the request is dropped before anything is logged, so a log line never speaks of a
    // request that was not sent.
    QVERIFY(logs.lines().isEmpty());
    // Everything else goes out offline.
    QCOMPARE(run([](SendProcess &p) { p.slotSendQueryAccount(); }).size(), 1);

    m_builder->slotOnlineSet_business();
    // The page size comes first and the page second: 20 and 1 arrive as pageSize 20 and page 1.
    const QList<Emitted> out = run([](SendProcess &p) { p.slotSendGetMsgData(20, 1, 0); });
    QCOMPARE(out.size(), 1);
    ReceivedFrame frame;
    QVERIFY(m_wire->deliver(out.first().packet, &frame));
    QCOMPARE(frame.cmd, 3);
    QCOMPARE(frame.body, utf8(R"({"page":1,"pageSize":20,"status":0,"targetId":"-1"})"));
    QVERIFY(logs.anyContains(QStringLiteral("sendprocess slotSendGetMsgData")));
    QVERIFY(logs.anyContains(QStringLiteral("消息中心查询")));

    // Going back offline has to close the gate again; a flag that is set once and never cleared
    // would pass the checks above.
    m_builder->slotOfflineSet_business();
    QCOMPARE(run([](SendProcess &p) { p.slotSendGetMsgData(20, 1, 0); }).size(), 0);
}

void tst_SendProcess::webTokenSendsThePasswordAsHandedAndNeverLogsIt_data()
{
    QTest::addColumn<QString>("password");
    // A digest and a readable text must be treated alike: nothing may be guessed from the form of
    // the value.
    QTest::newRow("the session's digest") << md5(QStringLiteral("pw"));
    QTest::newRow("a text as handed") << QStringLiteral("明文密码");
}

// The farm's web service takes {"targetId":"-2","username","password"} with the value the main
// window hands over; the value never reaches a log line.
void tst_SendProcess::webTokenSendsThePasswordAsHandedAndNeverLogsIt()
{
    QFETCH(QString, password);
    ClientLog logs;
    const QList<Emitted> out = run([&password](SendProcess &p) { p.slotSendGetWebToken(QStringLiteral("demo"), password); });
    QCOMPARE(out.size(), 1);
    ReceivedFrame frame;
    QVERIFY(m_wire->deliver(out.first().packet, &frame));
    QCOMPARE(frame.module, 255);
    QCOMPARE(frame.cmd, 10);
    QCOMPARE(frame.json().value(QStringLiteral("password")).toString(), password);
    QCOMPARE(frame.json().value(QStringLiteral("username")).toString(), QStringLiteral("demo"));
    QCOMPARE(frame.json().value(QStringLiteral("targetId")).toString(), QStringLiteral("-2"));
    // Shows that the request was logged, so that the following check on the password means
    // something.
    QVERIFY(logs.anyContains(QStringLiteral("获取token")));
    QVERIFY(!logs.anyContains(password));
}

// A Maya commit of many scenes goes whole on the wire, but its log line names only its size and
// command; a commit of one scene is logged whole.
void tst_SendProcess::largeBodiesAreLoggedBySize_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("whole");
    QTest::newRow("one scene") << 1 << true;
    // A row of the array takes about 130 bytes, so the body comes to roughly 1.3 million, far
    // above the 500000 that the test demands.
    QTest::newRow("ten thousand scenes") << 10000 << false;
}

// Sends the same kind of commit once small and once large and compares what is logged with what is
// on the wire. run() joins header and body, so it does not matter here by which signal the packet
// left.
void tst_SendProcess::largeBodiesAreLoggedBySize()
{
    QFETCH(int, rows);
    QFETCH(bool, whole);
    QList<CreateMayaJobParams_c> list;
    for (int i = 0; i < rows; ++i) {
        CreateMayaJobParams_c row;
        // The number is padded to five digits and put in at both places: 42 gives
        // seq00042/scene_00042_lighting_final.mb. The file names therefore have one length and
        // differ from each other.
        row.fileName = QStringLiteral("D:/projects/shots/seq%1/scene_%1_lighting_final.mb").arg(i, 5, 10, QLatin1Char('0'));
        row.layerName = QStringLiteral("masterLayer");
        row.frames = QStringLiteral("1-100");
        list.append(row);
    }
    ClientLog logs;
    const QList<Emitted> out = run([&](SendProcess &p) {
        p.slotSendBatchCommitNewMayaJob(QStringLiteral("XM1"), QStringLiteral("3"), 1, QStringLiteral("2016"), QString(), list,
                                        QStringLiteral("b"));
    });
    QCOMPARE(out.size(), 1);
    const int bodyBytes = out.first().packet.size() - 28;
    // Guards the test itself: should the large body shrink below this, the row would no longer
    // show what happens to a large one.
    QVERIFY(bodyBytes > (whole ? 0 : 500000));
    const QStringList lines = logs.lines().filter(QStringLiteral("批量提交maya任务"));
    QCOMPARE(lines.size(), 1);
    if (whole) {
        // Skips the 28 header bytes; the rest of the packet must be the end of the log line,
        // character for character.
        QVERIFY(lines.first().endsWith(QString::fromUtf8(out.first().packet.mid(28))));
    } else {
        // The size named in the log has to be the size of the body alone, without the header.
        QVERIFY(lines.first().endsWith(QStringLiteral("module=247 cmd=801 body of %1 bytes").arg(bodyBytes)));
        QVERIFY(!lines.first().contains(QStringLiteral("scene_")));
    }
    // Looks at all the lines caught and not just the one of the commit, so a body written out
    // whole by some other line would be noticed too.
    int longest = 0;
    for (const QString &line : logs.lines())
        longest = qMax(longest, line.size());
    QVERIFY2(longest < 4096, qPrintable(QString::number(longest)));
}

void tst_SendProcess::startUploadReportsSpeed()
{
    // No byte of an unknown order has gone: the start is followed by the speed report.
    const QList<Emitted> out = run([](SendProcess &p) { p.slotSendOrderStartUpload(QStringLiteral("DD9")); });
    QCOMPARE(out.size(), 2);
    ReceivedFrame first;
    ReceivedFrame second;
    QVERIFY(m_wire->deliver(out.at(0).packet, &first));
    QVERIFY(m_wire->deliver(out.at(1).packet, &second));
    QCOMPARE(first.module, 1);
    QCOMPARE(first.cmd, 198);
    QCOMPARE(first.body, utf8(R"({"orderId":"DD9","totalSize":0})"));
    QCOMPARE(second.module, 255);
    QCOMPARE(second.cmd, 15);
    QCOMPARE(second.body, utf8(R"({"speed":0,"state":0,"trans_id":"DD9","upload_size":0,"uploading_size":0})"));
    // The numbers must rise in the order of sending, so the start is drawn before the report that
    // follows it.
    QVERIFY(second.sn > first.sn);
}

void tst_SendProcess::orderDetailAndStatisticsRoutedApart()
{
    QList<int> sns;
    // Collects the number of each packet a call emits. Exactly two numbers after two calls show
    // that neither call sent anything extra.
    const auto grab = [&](const Call &call) {
        for (const Emitted &e : run(call)) {
            ParsedRequestHead_c head;
            head.fromByteArray(e.packet);
            sns.append(head.nSn);
        }
    };
    grab([](SendProcess &p) { p.slotSendOrderDetail_Online(QStringLiteral("DD7")); });
    grab([](SendProcess &p) { p.slotSendGetSubJobListInfo_Online(QStringLiteral("DD7")); });
    QCOMPARE(sns.size(), 2);
    // As the two requests have the same module, command and body, the number is all that can tell
    // their replies apart. Each table must hold its own: had one request overwritten the other's
    // entry, one of these comparisons would fail.
    QCOMPARE(m_tables->m_pOrderTable->getCurrentOrder_Online().detailSn, sns.at(0));
    QCOMPARE(m_tables->m_pSubJobTable->getSn_SubJobListInfo_Online(), sns.at(1));
    QVERIFY(sns.at(0) != sns.at(1));
}

void tst_SendProcess::sequenceNumbersUniqueAcrossThreads()
{
    // Two builders on two threads and this thread draw from the one counter at once.
    QSet<int> seen;
    // Guards the set, not the counter. The numbers are drawn outside the lock, so that the draws
    // really overlap; taking the lock first would put them in line and hide a counter that is not
    // atomic.
    QMutex mutex;
    const auto hammer = [&]() {
        for (int i = 0; i < 500; ++i) {
            const int sn = takeSequenceNumber();
            QMutexLocker lock(&mutex);
            seen.insert(sn);
        }
    };
    // Both workers draw straight from takeSequenceNumber(), while this thread goes through the
    // shared builder, so the number in a sent packet is tested against the same counter.
    QThread *a = QThread::create(hammer);
    QThread *b = QThread::create(hammer);
    a->start();
    b->start();
    // Counts the packets really caught, so that the total below does not assume how many a call
    // emits.
    int local = 0;
    for (int i = 0; i < 100; ++i) {
        for (const Emitted &e : run([](SendProcess &p) { p.slotSendAskNewCaptcha(); })) {
            ParsedRequestHead_c head;
            head.fromByteArray(e.packet);
            QMutexLocker lock(&mutex);
            seen.insert(head.nSn);
            ++local;
        }
    }
    // Both threads must have ended before the set is read without the lock and before the objects
    // are deleted: destroying a QThread that still runs aborts the program.
    QVERIFY(a->wait(5000));
    QVERIFY(b->wait(5000));
    delete a;
    delete b;
    // A set keeps a duplicate once, so a single number drawn twice makes it too small. With one
    // packet per call the sum is 2 x 500 + 100 = 1100.
    QCOMPARE(seen.size(), 1000 + local);
}

void tst_SendProcess::startUploadConfirmRelaysOnly()
{
    // The spy has to be in place before the call. The slot must pass its two arguments on through
    // the signal and send no packet of its own.
    QSignalSpy relay(m_builder, &SendProcess::signalOrderStartUploadConfirm);
    QCOMPARE(run([](SendProcess &p) { p.slotOrderStartUploadConfirm(QStringLiteral("DD1"), 3); }).size(), 0);
    QCOMPARE(relay.count(), 1);
    QCOMPARE(relay.first().at(0).toString(), QStringLiteral("DD1"));
    QCOMPARE(relay.first().at(1).toInt(), 3);
}

// Generates main(). It needs the complete class, which stands above; the bodies of the test
// functions may follow it.
QTEST_MAIN(tst_SendProcess)
void tst_SendProcess::checkedPacketMatchesTheHashedOne_data()
{
    QTest::addColumn<QByteArray>("body");
    QByteArray job = "{\"name\":\"渲染\",\"scene\":[";
    // The 64 spare bytes cover the overshoot: the loop can start its last round one byte below two
    // megabytes, then adds at most 31 bytes, and the closing takes 3 more.
    job.reserve(2 * 1024 * 1024 + 64); // else each append may copy the whole job
    while (job.size() < 2 * 1024 * 1024)
        job += "{\"node\":\"Box\",\"verts\":" + QByteArray::number(job.size()) + "},";
    // The loop leaves a comma at the end of the array. The 0 serves as a last element, so the text
    // stays valid JSON.
    job += "0]}";
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("small") << QByteArray("{\"page\":1}");
    QTest::newRow("job of two megabytes") << job;
}

void tst_SendProcess::checkedPacketMatchesTheHashedOne()
{
    // The check worked out while the body is copied in is the check of the body.
    QFETCH(QByteArray, body);
    // Both packets get the same module, command, body and fixed number 4242, so the way the check
    // value is worked out is the one thing that can make them differ.
    const RequestPacket_c checked = RequestFrame::buildCheckedPacket(1, 1, body, 4242);
    const RequestPacket_c hashed = RequestFrame::buildPacket(1, 1, body, getHash(1, 1, body), 4242);
    QCOMPARE(checked.sn, 4242);
    // Compares header and body together: this shows that the check value agrees and also that the
    // body was copied whole, even when it is empty or two megabytes long.
    QVERIFY(checked.data == hashed.data);
    QCOMPARE(checked.data.size(), 28 + body.size());
}

#include "tst_SendProcess.moc"
