// The business reply dispatcher: (module, command, stored sequence number, reply state) -> the
// signals that fire, in order; stale replies are dropped without a trace.

#include "OrderTable.h"
#include "PackageHead.h"
#include "ProjectTable.h"
#include "RecvProcess.h"
#include "RendingOrderTable.h"
#include "SkyDriveTable.h"
#include "SubJobTable.h"
#include "TablesProcess.h"
#include "TempEnv.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <functional>

// Puts the tables into the state a request left; returns nothing, may do nothing.
using Prepare = std::function<void(TablesProcess &)>;
// Registers the std::function type with Qt's meta-type system, so a preparer can be a column of
// the data table and be read back with QFETCH. The macro has to stand at global scope, which is
// why the alias is declared outside the unnamed namespace below.
Q_DECLARE_METATYPE(Prepare)

namespace {

// This is 2^53 + 1, which a double cannot hold: it would round to 9007199254740992. A sub-job id
// that passed through a double on its way would no longer match the row stored under it.
const qint64 kBigId = Q_INT64_C(9007199254740993);

// Every signal of the dispatcher, recorded by name in emission order.
class Recorder : public QObject
{
public:
    // Each connection uses this object as its context, so all of them end when the recorder is
    // destroyed. Both objects live in the test's thread, so the slots run directly inside each
    // emit and the list is complete when slotRecvPackage returns.
    explicit Recorder(RecvProcess *p)
    {
        // Builds a slot without parameters. Qt lets a functor take fewer arguments than the signal
        // sends, so the same helper fits signals of different signatures. Only the pointer to the
        // name is captured, so a caller must pass text that outlives the recorder, as the string
        // literals below do.
        const auto note = [this](const char *name) { return [this, name]() { names.append(QLatin1String(name)); }; };
        connect(p, &RecvProcess::signalRecvLoginData, this, note("login"));
        connect(p, &RecvProcess::signalRecvAutoClearDays, this, note("clearDays"));
        connect(p, &RecvProcess::signalRecvSessionId, this, note("sessionId"));
        connect(p, &RecvProcess::signalRecvLumenoLogin, this, note("partnerLogin"));
        connect(p, &RecvProcess::signalRecvSkyDriveData, this, note("skyDrive"));
        connect(p, &RecvProcess::signalRecvOrderData, this, note("order"));
        connect(p, &RecvProcess::signalRecvAccountData, this, note("account"));
        connect(p, &RecvProcess::signalRecvAnnouncementData, this, note("announcement"));
        connect(p, &RecvProcess::signalRecvCommitJobData, this, note("commitJob"));
        connect(p, &RecvProcess::signalRecvMsgCenterData, this, note("msgCenter"));
        connect(p, &RecvProcess::signalRecvMsgDel, this, note("msgDel"));
        connect(p, &RecvProcess::signalSendWebTokenRequest, this, note("webToken"));
        connect(p, &RecvProcess::signalRecvProjectData, this, note("project"));
        connect(p, &RecvProcess::signalRecvProjectListData, this, note("projectList"));
        connect(p, &RecvProcess::signalRecvProjectJobData, this, note("projectJobs"));
        connect(p, &RecvProcess::signalRecvProjectSubJobData, this, note("projectSubJobs"));
        connect(p, &RecvProcess::signalRecvProjectPreviewData, this, note("projectPreview"));
        connect(p, &RecvProcess::signalRecvOfflineTaocanMsg, this, note("offlinePackage"));
        connect(p, &RecvProcess::signalRecvPartnerData, this, note("partner"));
        connect(p, &RecvProcess::signalRecvSystemData, this, note("system"));
    }
    // One list shared by all the signals, because the order between different signals matters; a
    // separate QSignalSpy for each would give the counts but not that order.
    QStringList names;
};

// A minimal sub-job for the preparers that keep a request number against a sub-job's id. Every row
// gets the same job_id, 1, so only the id tells sub-jobs apart.
RecvOrderSubJob_c subJob(qint64 id)
{
    RecvOrderSubJob_c job;
    job.id = id;
    job.job_id = 1;
    return job;
}

} // namespace

class tst_RecvProcess : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dispatch_data();
    void dispatch();
    void packetPassedWhole();
    void newerRequestMakesOlderReplyStale();
    void webToken_data();
    void webToken();

private:
    TempEnv *m_env = nullptr;
    TablesProcess *m_tables = nullptr;
    RecvProcess *m_recv = nullptr;
};

// QtTest calls this before each test function and again before each row of a data-driven one. A
// request number stored by one row therefore cannot make the next row's reply look current.
void tst_RecvProcess::init()
{
    m_env = new TempEnv;
    m_tables = new TablesProcess;   // fresh tables: every stored number starts at -1
    // The dispatcher works on the same tables object that the tests write to through m_tables, so
    // a number set after this point still counts when a packet arrives.
    m_recv = new RecvProcess(m_tables);
}

void tst_RecvProcess::cleanup()
{
    delete m_recv;
    delete m_env;
}

// Each row streams its values in the order of the columns added here, with matching types. The
// preparers are therefore stored in variables of type Prepare first: a bare lambda has a type of
// its own, which the column would not take.
void tst_RecvProcess::dispatch_data()
{
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("sn");
    QTest::addColumn<int>("state");
    QTest::addColumn<Prepare>("prepare");
    QTest::addColumn<QStringList>("expected");

    // An empty std::function, meaning that no request was made. Calling it would throw
    // std::bad_function_call, so dispatch() tests it first.
    const Prepare none;
    const QStringList nothing;
    const QStringList order{QStringLiteral("order")};
    const QStringList project{QStringLiteral("project")};
    // Expected list for the user module: "login" comes first, then the command's own signal. A
    // null argument means that the login signal is the only one, so login("account") gives {login,
    // account} and login(nullptr) gives {login}.
    const auto login = [](const char *then) {
        return then ? QStringList{QStringLiteral("login"), QLatin1String(then)} : QStringList{QStringLiteral("login")};
    };

    // User module: the login window first, then the command's own consumer.
    QTest::newRow("255/0 heartbeat") << 255 << 0 << 1 << 0 << none << nothing;
    QTest::newRow("255/1 login") << 255 << 1 << 1 << 0 << none << login(nullptr);
    QTest::newRow("255/2 captcha") << 255 << 2 << 1 << 0 << none << login(nullptr);
    // The non-zero state 300 must not hold the reply back: the login signal fires just as it does
    // for state 0.
    QTest::newRow("255/30 session end") << 255 << 30 << 1 << 300 << none << login(nullptr);
    QTest::newRow("255/3 messages") << 255 << 3 << 1 << 0 << none << login("msgCenter");
    QTest::newRow("255/4 delete messages") << 255 << 4 << 1 << 0 << none << login("msgDel");
    QTest::newRow("255/5 announcements") << 255 << 5 << 1 << 0 << none << login("announcement");
    QTest::newRow("255/6 account") << 255 << 6 << 1 << 0 << none << login("account");
    QTest::newRow("255/11 offline package") << 255 << 11 << 1 << 0 << none << login("offlinePackage");
    QTest::newRow("255/40 clear days set") << 255 << 40 << 1 << 0 << none << login("clearDays");
    QTest::newRow("255/41 clear days asked") << 255 << 41 << 1 << 0 << none << login("clearDays");
    QTest::newRow("255/15 speed answer") << 255 << 15 << 1 << 0 << none << login(nullptr);

    QTest::newRow("0/71 partner login") << 0 << 71 << 1 << 0 << none << QStringList{QStringLiteral("partnerLogin")};
    QTest::newRow("0/50 session id") << 0 << 50 << 1 << 0 << none << QStringList{QStringLiteral("sessionId")};
    // A command without a route in a known module ends in silence, and no fallback signal is
    // expected.
    QTest::newRow("0/99 unknown") << 0 << 99 << 1 << 0 << none << nothing;

    // Online orders.
    const Prepare orderList = [](TablesProcess &t) { t.m_pOrderTable->setSn_OrderList_Online(40); };
    // The stored number is 40, so a reply numbered 40 passes and one numbered 39 is dropped.
    QTest::newRow("1/0 current list") << 1 << 0 << 40 << 0 << orderList << order;
    QTest::newRow("1/0 stale list") << 1 << 0 << 39 << 0 << orderList << nothing;
    // Fresh tables hold -1 for "nothing asked", so a bare equality test would accept a reply
    // numbered -1. This row requires that the unset value never counts as a match.
    QTest::newRow("1/0 nothing asked, reply sn -1") << 1 << 0 << -1 << 0 << none << nothing;
    // No preparer runs, so 777 matches no stored number, yet each of these commands must still get
    // through. newRow keeps its own copy of the tag, so the temporary string from qPrintable lives
    // long enough.
    for (int cmd : {1, 2, 20, 100, 193, 195, 196, 197, 198})
        QTest::newRow(qPrintable(QStringLiteral("1/%1 unfiltered").arg(cmd))) << 1 << cmd << 777 << 0 << none << order;
    // 194 is the gap in the run from 193 to 198 above. Replacing the separate commands by a range
    // check would route it and break this row.
    QTest::newRow("1/194 has no route") << 1 << 194 << 1 << 0 << none << nothing;
    // The number is kept for one sub-job, not for the whole table, so the sub-job is added before
    // its number is set. The packet's body is just {}, so the match can rest only on the number 50
    // and not on an id in the reply.
    const Prepare cancel = [](TablesProcess &t) {
        t.m_pSubJobTable->addSubJob_Online(subJob(kBigId));
        t.m_pSubJobTable->setSn_CancelSubJob(kBigId, 50);
    };
    QTest::newRow("1/3 pending cancel") << 1 << 3 << 50 << 0 << cancel << order;
    QTest::newRow("1/3 no such cancel") << 1 << 3 << 51 << 0 << cancel << nothing;
    const Prepare subList = [](TablesProcess &t) { t.m_pSubJobTable->setSn_SubJobList_Online(60); };
    QTest::newRow("1/4 current sub-jobs") << 1 << 4 << 60 << 0 << subList << order;
    QTest::newRow("1/4 stale sub-jobs") << 1 << 4 << 59 << 0 << subList << nothing;
    // Previews follow the pattern of cancels but have a number of their own: with 70 stored for
    // the sub-job, reply 70 passes and 71 does not.
    const Prepare preview = [](TablesProcess &t) {
        t.m_pSubJobTable->addSubJob_Online(subJob(kBigId));
        t.m_pSubJobTable->setSn_Previw(kBigId, 70);
    };
    QTest::newRow("1/5 pending preview") << 1 << 5 << 70 << 0 << preview << order;
    QTest::newRow("1/5 no such preview") << 1 << 5 << 71 << 0 << preview << nothing;
    // Command 10 answers three different requests, so three distinct numbers are stored: 80 in the
    // current order, 81 for the online statistics and 82 for the offline ones. A reply matching
    // any one of them fires the order signal, and 83 matches none.
    const Prepare detail = [](TablesProcess &t) {
        OrderMsg_c current;
        current.detailSn = 80;
        t.m_pOrderTable->setCurrentOrder_Online(current);
        t.m_pSubJobTable->setSn_SubJobListInfo_Online(81);
        t.m_pSubJobTable->setSn_SubJobListInfo_Offline(82);
    };
    QTest::newRow("1/10 order detail") << 1 << 10 << 80 << 0 << detail << order;
    QTest::newRow("1/10 online statistics") << 1 << 10 << 81 << 0 << detail << order;
    QTest::newRow("1/10 project statistics") << 1 << 10 << 82 << 0 << detail << order;
    QTest::newRow("1/10 none of them") << 1 << 10 << 83 << 0 << detail << nothing;
    // The same number, 90, is stored in two of the places command 10 is compared with. The tests
    // must act as one condition: an emit for each match would record {order, order} instead of
    // {order}.
    const Prepare both = [](TablesProcess &t) {
        OrderMsg_c current;
        current.detailSn = 90;
        t.m_pOrderTable->setCurrentOrder_Online(current);
        t.m_pSubJobTable->setSn_SubJobListInfo_Online(90);
    };
    QTest::newRow("1/10 matching twice emits once") << 1 << 10 << 90 << 0 << both << order;
    const Prepare queue = [](TablesProcess &t) { t.m_pRendingOrderTable->setSn_RendingOrder(95); };
    QTest::newRow("1/21 current queue") << 1 << 21 << 95 << 0 << queue << order;
    QTest::newRow("1/21 stale queue") << 1 << 21 << 94 << 0 << queue << nothing;
    // The number alone decides whether the reply is routed. State 5 does not stop it, so receivers
    // of the order signal have to look at the state themselves.
    QTest::newRow("1/21 failed state still routed") << 1 << 21 << 95 << 5 << queue << order;

    QTest::newRow("7/0 commit job") << 7 << 0 << 1 << 0 << none << QStringList{QStringLiteral("commitJob")};
    QTest::newRow("7/1 commit job") << 7 << 1 << 1 << 0 << none << QStringList{QStringLiteral("commitJob")};
    QTest::newRow("9/901 charge link") << 9 << 901 << 1 << 0 << none << QStringList{QStringLiteral("partner")};

    // Web disk on the business link.
    const Prepare disk = [](TablesProcess &t) {
        t.m_pSkyDriveTable->setSn_Online(100);
        t.m_pSkyDriveTable->setSn_Recycle(101);
    };
    const QStringList sky{QStringLiteral("skyDrive")};
    // Commands 1311 and 1312 are both checked against the online number, 100, while 1313 has its
    // own, 101. Setting one does not make the other current.
    QTest::newRow("13/1311 current") << 13 << 1311 << 100 << 0 << disk << sky;
    QTest::newRow("13/1312 same stored number") << 13 << 1312 << 100 << 0 << disk << sky;
    QTest::newRow("13/1311 stale") << 13 << 1311 << 99 << 0 << disk << nothing;
    QTest::newRow("13/1313 recycle") << 13 << 1313 << 101 << 0 << disk << sky;
    // 100 is current for the online list but not for the recycle list, so this row fails if 1313
    // is compared with the wrong number.
    QTest::newRow("13/1313 stale recycle") << 13 << 1313 << 100 << 0 << disk << nothing;
    // The number 100 would let 1311 through, so here the drop is due to the command and not to a
    // stale number.
    QTest::newRow("13/1301 web-disk link command dropped") << 13 << 1301 << 100 << 0 << disk << nothing;
    QTest::newRow("13/420 web-disk link command dropped") << 13 << 420 << 100 << 0 << disk << nothing;

    // Pushes answer no request: they come with number 0 and no preparer, and must fire all the
    // same. Both ends of the range are included, and 2015 below is the first value past it.
    for (int cmd = 2010; cmd <= 2014; ++cmd)
        QTest::newRow(qPrintable(QStringLiteral("20/%1 push").arg(cmd))) << 20 << cmd << 0 << 0 << none
                                                                        << QStringList{QStringLiteral("system")};
    QTest::newRow("20/2015 unknown push") << 20 << 2015 << 0 << 0 << none << nothing;

    // Projects: each reply to its one receiver.
    const QStringList projectList{QStringLiteral("projectList")};
    const QStringList projectJobs{QStringLiteral("projectJobs")};
    const QStringList projectSubJobs{QStringLiteral("projectSubJobs")};
    const QStringList projectPreview{QStringLiteral("projectPreview")};
    // Number 5 matches nothing stored, so these commands must pass without a check. All ten go to
    // the general project signal; command 2 below is just as unfiltered but has a different
    // receiver.
    for (int cmd : {800, 801, 820, 821, 828, 829, 830, 831, 872, 873})
        QTest::newRow(qPrintable(QStringLiteral("247/%1 unfiltered").arg(cmd))) << 247 << cmd << 5 << 0 << none << project;
    QTest::newRow("247/2 unfiltered, the job list's") << 247 << 2 << 5 << 0 << none << projectJobs;
    // 822 lies right after the routed 820 and 821, so it shows that the commands are matched one
    // by one.
    QTest::newRow("247/822 has no route") << 247 << 822 << 5 << 0 << none << nothing;
    // The counterpart of the online cancel: both the sub-job and its number go in through the
    // offline calls. The matching reply comes from module 247 and fires the sub-job signal instead
    // of the order signal.
    const Prepare cancelOff = [](TablesProcess &t) {
        t.m_pSubJobTable->addSubJob_Offline(subJob(kBigId));
        t.m_pSubJobTable->setSn_CancelSubJob_Offline(kBigId, 110);
    };
    QTest::newRow("247/3 pending cancel") << 247 << 3 << 110 << 0 << cancelOff << projectSubJobs;
    QTest::newRow("247/3 no such cancel") << 247 << 3 << 111 << 0 << cancelOff << nothing;
    const Prepare subListOff = [](TablesProcess &t) { t.m_pSubJobTable->setSn_SubJobList_Offline(120); };
    QTest::newRow("247/4 current") << 247 << 4 << 120 << 0 << subListOff << projectSubJobs;
    QTest::newRow("247/4 stale") << 247 << 4 << 121 << 0 << subListOff << nothing;
    const Prepare previewOff = [](TablesProcess &t) {
        t.m_pSubJobTable->addSubJob_Offline(subJob(kBigId));
        t.m_pSubJobTable->setSn_Previw_Offline(kBigId, 130);
    };
    QTest::newRow("247/5 pending preview") << 247 << 5 << 130 << 0 << previewOff << projectPreview;
    QTest::newRow("247/5 no such preview") << 247 << 5 << 129 << 0 << previewOff << nothing;
    // Only the statistics number is stored, with no order detail asked for, so command 10 has to
    // recognise 140 without finding any order to compare with.
    const Prepare infoOff = [](TablesProcess &t) { t.m_pSubJobTable->setSn_SubJobListInfo_Offline(140); };
    QTest::newRow("247/10 statistics without a detail") << 247 << 10 << 140 << 0 << infoOff << projectSubJobs;
    QTest::newRow("247/10 neither") << 247 << 10 << 141 << 0 << infoOff << nothing;
    // The detail number is kept against an order's id, so an order must exist first. It is made by
    // parsing a one-row list, and the id is then read back from the table; first() needs a
    // non-empty list, so the parse must yield a row.
    const Prepare detailOff = [](TablesProcess &t) {
        const QJsonObject order{{QStringLiteral("TRANS_ID"), QStringLiteral("XD1")}};
        t.m_pOrderTable->parseOrderList_Offline({{QStringLiteral("rows"), QJsonArray{order}}});
        t.m_pOrderTable->setSn_OrderDetail_Offline(t.m_pOrderTable->getOrderList_Offline().first().id, 142);
        t.m_pSubJobTable->setSn_SubJobListInfo_Offline(140);
    };
    // With both numbers stored, the one that matches chooses the receiver of command 10: 142 is
    // the detail and goes to the project signal, 140 is the summary and goes to the sub-job
    // signal.
    QTest::newRow("247/10 a job's detail, the mode's") << 247 << 10 << 142 << 0 << detailOff << project;
    QTest::newRow("247/10 the sub-jobs' summary beside a detail") << 247 << 10 << 140 << 0 << detailOff << projectSubJobs;
    // Four neighbouring numbers, one for each kind of request. The stale rows borrow a number that
    // is current for another command: 151 is right for 862 but stale for 860, so comparing with
    // the wrong table entry makes a row fail.
    const Prepare projects = [](TablesProcess &t) {
        t.m_pProjectTable->setSn_ProjectList(150);
        t.m_pProjectTable->setSn_ProjectDetail(151);
        t.m_pOrderTable->setSn_OrderList_Offline(152);
        t.m_pOrderTable->setSn_Rerender(153, QStringLiteral("XM1"), QStringLiteral("XD1"));
    };
    QTest::newRow("247/860 current") << 247 << 860 << 150 << 0 << projects << projectList;
    QTest::newRow("247/860 stale") << 247 << 860 << 151 << 0 << projects << nothing;
    QTest::newRow("247/862 current") << 247 << 862 << 151 << 0 << projects << projectList;
    QTest::newRow("247/862 stale") << 247 << 862 << 150 << 0 << projects << nothing;
    QTest::newRow("247/861 current") << 247 << 861 << 152 << 0 << projects << projectJobs;
    QTest::newRow("247/861 stale") << 247 << 861 << 153 << 0 << projects << nothing;
    QTest::newRow("247/863 current") << 247 << 863 << 153 << 0 << projects << project;
    QTest::newRow("247/863 stale") << 247 << 863 << 152 << 0 << projects << nothing;
    // A batch list reaches the pages when it answers the newest ask of its project, whatever was
    // asked since for another project; an older ask of the same project's does not.
    const Prepare batchAsk = [](TablesProcess &t) {
        // The second call replaces 153 by 154 for XM1, and the third leaves XM1 alone and stores
        // 156 for XM2. If one number were shared by all projects, only 156 would remain and the
        // row with 154 would fail.
        t.m_pProjectTable->setSn_BatchQuery(QStringLiteral("XM1"), 153);
        t.m_pProjectTable->setSn_BatchQuery(QStringLiteral("XM1"), 154);
        t.m_pProjectTable->setSn_BatchQuery(QStringLiteral("XM2"), 156);
    };
    QTest::newRow("247/851 the newest ask") << 247 << 851 << 154 << 0 << batchAsk << project;
    QTest::newRow("247/851 another project's ask made since") << 247 << 851 << 156 << 0 << batchAsk << project;
    QTest::newRow("247/851 an older ask") << 247 << 851 << 153 << 0 << batchAsk << nothing;
    // No project has asked for anything, so the reply number -1 must not be taken for an unset
    // entry.
    QTest::newRow("247/851 none awaited") << 247 << 851 << -1 << 0 << none << nothing;
    // A batch save this client sent, the newest or an earlier one (its project's pages take the
    // list whether or not the batch window still waits); no other number.
    const Prepare batchSave = [](TablesProcess &t) {
        // Numbers are added here, not replaced as with the queries above: after both calls 154 and
        // 155 are each accepted, while 153 was never sent.
        t.m_pProjectTable->addSn_BatchChange(QStringLiteral("XM1"), 154);
        t.m_pProjectTable->addSn_BatchChange(QStringLiteral("XM2"), 155);
    };
    QTest::newRow("247/850 the newest save") << 247 << 850 << 155 << 0 << batchSave << project;
    QTest::newRow("247/850 an earlier save") << 247 << 850 << 154 << 0 << batchSave << project;
    QTest::newRow("247/850 no save sent") << 247 << 850 << 153 << 0 << batchSave << nothing;
    QTest::newRow("247/850 none awaited") << 247 << 850 << -1 << 0 << none << nothing;

    QTest::newRow("unknown module") << 99 << 1 << 1 << 0 << none << nothing;
}

// The order of steps matters: the preparer stores the request numbers first, because the
// dispatcher compares them when the packet arrives, and the recorder is connected before the
// packet is delivered.
void tst_RecvProcess::dispatch()
{
    QFETCH(int, module);
    QFETCH(int, cmd);
    QFETCH(int, sn);
    QFETCH(int, state);
    QFETCH(Prepare, prepare);
    QFETCH(QStringList, expected);

    if (prepare)
        prepare(*m_tables);
    Recorder recorder(m_recv);
    const QByteArray packet = buildReplyPacket(sn, 0, module, cmd, 0, state, QByteArray("{}"));
    m_recv->slotRecvPackage(packet, packet.size(), -1, 0);
    // Comparing whole lists checks the names, their order and the number of emits at once. An
    // empty expected list demands complete silence.
    QCOMPARE(recorder.names, expected);
}

// Checks what the signals carry, not just that they fire: receivers get the packet byte for byte,
// header included, and read it themselves.
void tst_RecvProcess::packetPassedWhole()
{
    m_tables->m_pSkyDriveTable->setSn_Online(7);
    QSignalSpy disk(m_recv, &RecvProcess::signalRecvSkyDriveData);
    QSignalSpy login(m_recv, &RecvProcess::signalRecvLoginData);
    // The body holds an id above 2^53 and non-ASCII text, so parsing the packet and writing it out
    // again on the way could show up as changed bytes.
    const QByteArray body = QStringLiteral(R"({"rows":[{"fileId":9007199254740993,"name":"客厅.max"}]})").toUtf8();
    // The value 2^40 does not fit in 32 bits, so the 64-bit header field is exercised as well.
    const QByteArray packet = buildReplyPacket(7, 0, 13, 1311, Q_INT64_C(1) << 40, 0, body);
    m_recv->slotRecvPackage(packet, packet.size(), 3, 0);
    QCOMPARE(disk.count(), 1);
    QCOMPARE(disk.first().at(0).toByteArray(), packet);
    // The 3 given to slotRecvPackage as its third argument comes out as the second argument of the
    // disk signal.
    QCOMPARE(disk.first().at(1).toInt(), 3);

    // Number 8 was stored nowhere, and the account reply still reaches the login signal. There the
    // second argument is the packet's size.
    const QByteArray account = buildReplyPacket(8, 0, 255, 6, 0, 0, QByteArray(R"({"balance":1})"));
    m_recv->slotRecvPackage(account, account.size(), -1, 0);
    QCOMPARE(login.count(), 1);
    QCOMPARE(login.first().at(0).toByteArray(), account);
    QCOMPARE(login.first().at(1).toLongLong(), qlonglong(account.size()));
}

// Replies come back in the order of the requests, but the table remembers only the latest number.
// After the second set it holds 11, so reply 10 is dropped although it was asked for, and reply 11
// passes.
void tst_RecvProcess::newerRequestMakesOlderReplyStale()
{
    QSignalSpy orders(m_recv, &RecvProcess::signalRecvOrderData);
    m_tables->m_pOrderTable->setSn_OrderList_Online(10);   // first request
    m_tables->m_pOrderTable->setSn_OrderList_Online(11);   // second one before any reply
    const QByteArray first = buildReplyPacket(10, 0, 1, 0, 0, 0, QByteArray("{}"));
    const QByteArray second = buildReplyPacket(11, 0, 1, 0, 0, 0, QByteArray("{}"));
    m_recv->slotRecvPackage(first, first.size(), -1, 0);
    QCOMPARE(orders.count(), 0);
    m_recv->slotRecvPackage(second, second.size(), -1, 0);
    QCOMPARE(orders.count(), 1);
    // The count alone would not show which reply came through, so the bytes are compared with the
    // second packet.
    QCOMPARE(orders.first().at(0).toByteArray(), second);
}

// The token signal needs state 0 and a body that is a JSON object. For rows where fires is false,
// the token and error columns are only fillers and are not compared.
void tst_RecvProcess::webToken_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("fires");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("error");

    QTest::newRow("token") << 0 << QByteArray(R"({"token":"abc123"})") << true << QStringLiteral("abc123") << QString();
    QTest::newRow("error text") << 0 << QStringLiteral(R"({"error":"密码错误"})").toUtf8() << true << QString()
                                << QStringLiteral("密码错误");
    // A token that is a number counts as no token: the 5 is not turned into "5", and the error
    // text beside it is still passed on.
    QTest::newRow("token not a string") << 0 << QByteArray(R"({"token":5,"error":"bad"})") << true << QString()
                                        << QStringLiteral("bad");
    QTest::newRow("failed state") << 3 << QByteArray(R"({"token":"abc"})") << false << QString() << QString();
    QTest::newRow("not json") << 0 << QByteArray("token=abc") << false << QString() << QString();
    QTest::newRow("an array") << 0 << QByteArray(R"(["abc"])") << false << QString() << QString();
    QTest::newRow("empty body") << 0 << QByteArray() << false << QString() << QString();
}

void tst_RecvProcess::webToken()
{
    QFETCH(int, state);
    QFETCH(QByteArray, body);
    QFETCH(bool, fires);
    QFETCH(QString, token);
    QFETCH(QString, error);

    QSignalSpy login(m_recv, &RecvProcess::signalRecvLoginData);
    QSignalSpy spy(m_recv, &RecvProcess::signalSendWebTokenRequest);
    const QByteArray packet = buildReplyPacket(1, 0, 255, 10, 0, state, body);
    m_recv->slotRecvPackage(packet, packet.size(), -1, 0);
    // The login signal fires for every row, including the failed state and the unreadable bodies;
    // only the token signal depends on what the reply holds.
    QCOMPARE(login.count(), 1);
    QCOMPARE(spy.count(), fires ? 1 : 0);
    // Without an emit the spy is empty and first() would have no element to return. A wrong count
    // does not get this far either, since a failed QCOMPARE leaves the function.
    if (fires) {
        QCOMPARE(spy.first().at(0).toString(), token);
        QCOMPARE(spy.first().at(1).toString(), error);
    }
}

QTEST_MAIN(tst_RecvProcess)
#include "tst_RecvProcess.moc"
