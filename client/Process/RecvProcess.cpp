/*
 * Routes replies from the business connection to Qt signals. A packet enters at the slot, its
 * header is parsed once, and the module number picks a dispatch function or emits directly; the
 * packet is then passed on whole, header included. Where a command answers one particular request,
 * its serial number is first compared with the one the shared tables hold, so an answer to a
 * superseded request goes no further. The tables are only read here, through pointers taken in the
 * constructor. The web token is the one reply whose body is read in this class.
 */
#include "RecvProcess.h"

// Dispatch of one reply:
//
//   packet --header--> (module, cmd, sn)
//        |                 |
//        |     filtered row? -- sn not the stored one --> dropped, no log
//        |                 |
//        +-------------> signal(packet)            unknown (module, cmd) --> dropped, no log
//
// Module 255 (except the heartbeat 255/0) always goes to the login window first, then to the
// command's own consumer, if any.

#include "CommonFunc.h"
#include "IOByTcp.h"
#include "LoginTable.h"
#include "OrderTable.h"
#include "PackageHead.h"
#include "ProjectTable.h"
#include "LogMask.h"
#include "Protocol.h"
#include "ReplyReader.h"
#include "RequestFrame.h"
#include "RendingOrderTable.h"
#include "SkyDriveTable.h"
#include "SubJobTable.h"
#include "TablesProcess.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

// A stored -1 means "no request of that kind is pending": no reply ever matches it.
bool matches(int sn, int stored)
{
    // The first test matters because sn comes from the packet and could itself be -1: stored -1
    // with sn -1 gives false, stored 7 with sn 7 gives true, stored 8 with sn 7 gives false.
    return stored != -1 && sn == stored;
}

// A sub-job reply (3 cancel, 4 list, 5 preview) is taken when it answers the request pending on
// its side: the business module's orders or the project module's.
bool subJobReplyAwaited(SubJobTable *subJobs, bool offline, int cmd, int sn)
{
    // Without the table nothing can be compared, so the reply counts as not awaited and is
    // dropped.
    if (!subJobs)
        return false;
    // The labels are the order module's constants, yet dispatchProject passes its own command
    // numbers in as well. This works only while both modules number cancel, list and preview
    // alike; a project command with a different number would reach the default and be dropped.
    switch (cmd) {
    case proto::order::kCancelSubJob.cmd:
        // Cancels and previews are looked up by serial number, with -1 meaning no request is known
        // under it. The list is compared with a single stored number per side, so only the request
        // holding that number can be answered.
        return (offline ? subJobs->getIdFromSn_CancelSubJob_Offline(sn)
                        : subJobs->getIdFromSn_CancelSubJob(sn)) != -1;
    case proto::order::kSubJobList.cmd:
        return matches(sn, offline ? subJobs->getSn_SubJobList_Offline() : subJobs->getSn_SubJobList_Online());
    case proto::order::kPreview.cmd:
        return (offline ? subJobs->getIdFromSn_Previw_Offline(sn) : subJobs->getIdFromSn_Previw(sn)) != -1;
    default:
        return false;
    }
}

} // namespace

// The table pointers are copied once. If TablesProcess gets another table object later, this class
// goes on using the one it saw here.
RecvProcess::RecvProcess(TablesProcess *tables, QObject *parent)
    : QObject(parent)
    , m_pTablesProcess(tables)
{
    if (tables) {
        m_pFileDownloadTable = tables->m_pFileDownloadTable;
        m_pFileIDTable = tables->m_pFileIDTable;
        m_pFileUploadTable = tables->m_pFileUploadTable;
        m_pOrderTable = tables->m_pOrderTable;
        m_pSubJobTable = tables->m_pSubJobTable;
        m_pRendingOrderTable = tables->m_pRendingOrderTable;
        m_pSkyDriveTable = tables->m_pSkyDriveTable;
        m_pProjectTable = tables->m_pProjectTable;
    }
    // Falls back to the shared login table when the bundle or its login table is null, so the
    // connection can still be found. If there is no connection at this moment, it is not looked up
    // again here and the log line is the only sign.
    LoginTable *links = (tables && tables->m_pLoginTable) ? tables->m_pLoginTable : LoginTable::instance();
    m_pIOByTcp_Business = links->getIOByTcp_Business();
    if (m_pIOByTcp_Business)
        m_frames.attach(m_pIOByTcp_Business);
    else
        CommonFunc::outputLog_Info(QStringLiteral("RecvProcess 业务连接不存在，收不到回复"));
}

void RecvProcess::setUserName(QString name)
{
    m_strUserName = name;
}

void RecvProcess::slotRecvPackage(QByteArray package, qlonglong length, int farmid, int index)
{
    Q_UNUSED(index);
    // length matters only to the user module's login signal and farmid only to the web disk
    // replies; the other branches ignore both.
    processPackage(package, length, farmid);
}

void RecvProcess::processPackage(QByteArray package, qint64 length, int farmid)
{
    RecvPackageHead_c head;
    if (!head.fromByteArray(package.left(RecvPackageHead_c::kSize)))
        return;   // the framing never delivers less; nothing to route
    const int sn = head.nSn;
    const int cmd = head.nCmd;

    switch (head.nModule) {
    case proto::partner::kModule:
        if (cmd == proto::partner::kMachineInfo.cmd)
            emit signalRecvLumenoLogin(package);
        else if (cmd == proto::partner::kSessionId.cmd)
            emit signalRecvSessionId(package);
        break;
    case proto::order::kModule:
        dispatchOrder(package, cmd, sn);
        break;
    case proto::projectOrder::kModule:
        // Both commands leave through one signal, so a receiver that treats them differently has
        // to read the command from the header again.
        if (cmd == proto::projectOrder::kCommit.cmd || cmd == proto::projectOrder::kCommitReply.cmd)
            emit signalRecvCommitJobData(package);
        break;
    case proto::thirdParty::kModule:
        if (cmd == proto::thirdParty::kRechargeLink.cmd)
            emit signalRecvPartnerData(package);
        break;
    case proto::webDisk::kModule:
        dispatchSkyDrive(package, cmd, sn, farmid);
        break;
    case proto::farmSystem::kModule:
        // A range, inclusive at both ends: a command numbered between the two is let through
        // without being named here, while one beyond either end is dropped until the bounds are
        // moved.
        if (cmd >= proto::farmSystem::kEnable.cmd && cmd <= proto::farmSystem::kRechargeSuccess.cmd)
            emit signalRecvSystemData(package);
        break;
    case proto::project::kModule:
        dispatchProject(package, cmd, sn);
        break;
    case proto::user::kModule:
        dispatchUser(package, length, cmd);
        break;
    default:
        break;
    }
}

// The cases only decide accept, and the signal is emitted once after the switch. A reply that
// satisfies several conditions therefore still goes out a single time. A missing table means
// refusal for the commands that need it.
void RecvProcess::dispatchOrder(const QByteArray &package, int cmd, int sn)
{
    OrderTable *orders = m_pOrderTable;
    SubJobTable *subJobs = m_pSubJobTable;
    bool accept = false;
    switch (cmd) {
    case proto::order::kList.cmd:
        accept = orders && matches(sn, orders->getSn_OrderList_Online());
        break;
    case proto::order::kCancelSubJob.cmd:
    case proto::order::kSubJobList.cmd:
    case proto::order::kPreview.cmd:
        accept = subJobReplyAwaited(subJobs, false, cmd, sn);
        break;
    // Any one of the three numbers is enough: with detailSn -1, online statistics 12 and offline
    // statistics -1, a reply with sn 12 is accepted.
    case proto::order::kDetail.cmd:
        // Order detail and sub-job statistics share the command: one emission at most.
        accept = (orders && matches(sn, orders->getCurrentOrder_Online().detailSn))
                 || (subJobs && matches(sn, subJobs->getSn_SubJobListInfo_Online()))
                 || (subJobs && matches(sn, subJobs->getSn_SubJobListInfo_Offline()));
        break;
    case proto::order::kDispatchList.cmd:
        accept = m_pRendingOrderTable && matches(sn, m_pRendingOrderTable->getSn_RendingOrder());
        break;
    // These pass whatever their serial number is. A new order command has to be added here or
    // given a check of its own, since the default leaves accept false.
    case proto::order::kCreate.cmd:
    case proto::order::kCancel.cmd:
    case proto::order::kDispatch.cmd:
    case proto::order::kStatePush.cmd:
    case proto::order::kSubJobCancelCharge.cmd:
    case proto::order::kCancelCharge.cmd:
    case proto::order::kFileNotFound.cmd:
    case proto::order::kDeleteOnline.cmd:
    case proto::order::kUploadStarted.cmd:
        accept = true;
        break;
    default:
        break;
    }
    if (accept)
        emit signalRecvOrderData(package);
}

// Each accepted reply goes to the one signal of its receiver: the sub-job list, the preview, the
// project list, the job list, or the project mode.
void RecvProcess::dispatchProject(const QByteArray &package, int cmd, int sn)
{
    OrderTable *orders = m_pOrderTable;
    SubJobTable *subJobs = m_pSubJobTable;
    ProjectTable *projects = m_pProjectTable;
    switch (cmd) {
    case proto::project::kCancelSubJob.cmd:
    case proto::project::kSubJobList.cmd:
        // The true selects the offline numbers, so a request pending on the order module's side
        // cannot let a project reply through.
        if (subJobReplyAwaited(subJobs, true, cmd, sn))
            emit signalRecvProjectSubJobData(package);
        break;
    case proto::project::kPreview.cmd:
        if (subJobReplyAwaited(subJobs, true, cmd, sn))
            emit signalRecvProjectPreviewData(package);
        break;
    // The order of the tests decides the receiver: a number matching the sub-job summary goes to
    // the sub-job signal, and the order lookup is then not tried.
    case proto::project::kDetail.cmd:
        // A job's detail and its sub-jobs' summary share the command: one emission at most.
        if (subJobs && matches(sn, subJobs->getSn_SubJobListInfo_Offline()))
            emit signalRecvProjectSubJobData(package);
        else if (orders && orders->getOrderIDFromSn_OrderDetail_Offline(sn) != -1)
            emit signalRecvProjectData(package);
        break;
    case proto::project::kProjectList.cmd:
        if (projects && matches(sn, projects->getSn_ProjectList()))
            emit signalRecvProjectListData(package);
        break;
    case proto::project::kProjectOrders.cmd:
        if (orders && matches(sn, orders->getSn_OrderList_Offline()))
            emit signalRecvProjectJobData(package);
        break;
    // Not compared with any serial number, unlike the order list that shares its signal.
    case proto::project::kCancel.cmd:
        emit signalRecvProjectJobData(package);
        break;
    case proto::project::kProjectDetail.cmd:
        if (projects && matches(sn, projects->getSn_ProjectDetail()))
            emit signalRecvProjectListData(package);
        break;
    case proto::project::kRerenderQuery.cmd:
        if (orders && matches(sn, orders->getSn_Rerender()))
            emit signalRecvProjectData(package);
        break;
    case proto::project::kBatchQuery.cmd: {
        // The newest ask of its project: the list is that project's pages', whatever was asked since
        // for other projects.
        QString projectNum;
        // Only the return value decides. The project number the lookup fills in is not sent along
        // with the signal.
        if (projects && projects->getProjectNum_BatchQuery(sn, &projectNum))
            emit signalRecvProjectData(package);
        break;
    }
    case proto::project::kBatchChange.cmd: {
        // A save this client sent, whether or not the batch window still waits for it.
        QString projectNum;
        if (projects && projects->getProjectNum_BatchChange(sn, &projectNum))
            emit signalRecvProjectData(package);
        break;
    }
    // Commits, rerenders and continue choices go through unfiltered to the project signal, so
    // several answers may arrive for them in any order.
    case proto::project::kMayaCommit.cmd:
    case proto::project::kMayaBatchCommit.cmd:
    case proto::project::kMaxCommit.cmd:
    case proto::project::kMaxBatchCommit.cmd:   // the batch commit's answer, like the other three commits'
    case proto::project::kMaxManualRerender.cmd:
    case proto::project::kMaxAutoRerender.cmd:
    case proto::project::kMayaManualRerender.cmd:
    case proto::project::kMayaAutoRerender.cmd:
    case proto::project::kContinueChoice.cmd:
    case proto::project::kContinueChoiceReply.cmd:
        emit signalRecvProjectData(package);
        break;
    default:
        break;
    }
}

void RecvProcess::dispatchSkyDrive(const QByteArray &package, int cmd, int sn, int farmid)
{
    SkyDriveTable *disk = m_pSkyDriveTable;
    if (!disk)
        return;
    // Taken before the signal is emitted: directly connected slots run inside the emit, and the
    // trace line printed afterwards still shows when the reply came in.
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The plain list and the paged one are checked against the same stored number, so the command
    // alone tells them apart. The recycle list has its own number and can be pending beside them.
    if (cmd == proto::webDisk::kListBs.cmd && matches(sn, disk->getSn_Online())) {
        emit signalRecvSkyDriveData(package, farmid);
        qDebug().noquote() << (QStringLiteral("收到查询网盘列表回复：") + now);
    } else if (cmd == proto::webDisk::kListBsPage.cmd && matches(sn, disk->getSn_Online())) {
        emit signalRecvSkyDriveData(package, farmid);
        qDebug().noquote() << (QStringLiteral("收到查询网盘列表（搜索订单）回复：") + now);
    } else if (cmd == proto::webDisk::kRecycleList.cmd && matches(sn, disk->getSn_Recycle())) {
        emit signalRecvSkyDriveData(package, farmid);
    }
}

void RecvProcess::dispatchUser(const QByteArray &package, qint64 length, int cmd)
{
    // Has to stand before the login signal, or every heartbeat answer would be delivered to the
    // login receiver.
    if (cmd == proto::user::kHeartbeat.cmd)
        return;   // heartbeat answer
    emit signalRecvLoginData(package, length);
    switch (cmd) {
    case proto::user::kMessages.cmd:
        emit signalRecvMsgCenterData(package);
        break;
    case proto::user::kDeleteMessages.cmd:
        emit signalRecvMsgDel(package);
        break;
    case proto::user::kAnnouncements.cmd:
        emit signalRecvAnnouncementData(package);
        break;
    case proto::user::kBalance.cmd:
        emit signalRecvAccountData(package);
        break;
    case proto::user::kWebToken.cmd:
        processRecvWebToken(package);
        break;
    case proto::user::kOfflinePackage.cmd:
        emit signalRecvOfflineTaocanMsg(package);
        break;
    case proto::user::kSetClearDays.cmd:
    case proto::user::kAskClearDays.cmd:
        emit signalRecvAutoClearDays(package);
        break;
    // Not a drop, unlike the defaults in the other dispatch functions: the login signal has
    // already carried the packet.
    default:
        break;
    }
}

// Emits the token signal only for a well-read reply with state 0 and a JSON object as body. In the
// other cases it returns without that signal, so whoever waits for the token gets no answer from
// here.
void RecvProcess::processRecvWebToken(QByteArray package)
{
    CommonFunc::outputLog_Info(QStringLiteral("RecvProcess::processRecvWebToken"));
    const Reply_c reply = readReply(package);
    if (!reply.ok || reply.cmd() != proto::user::kWebToken.cmd || reply.state() != 0)
        return;
    if (!reply.json.isObject) {
        // Prints the size alone, so an unparsed body does not reach the console unmasked.
        qDebug().noquote() << QStringLiteral("web token reply is no JSON object (%1 bytes)").arg(reply.body.size());
        return;
    }
    // The token is a secret: the console trace shows the body with it masked.
    qDebug().noquote() << maskSecrets(QString::fromUtf8(reply.body));
    // Both fields are passed on even though the state was 0, so the receiver can see an error text
    // beside the token.
    emit signalSendWebTokenRequest(replyfield::stringOf(reply.json.object, "token"),
                                   replyfield::stringOf(reply.json.object, "error"));
}
