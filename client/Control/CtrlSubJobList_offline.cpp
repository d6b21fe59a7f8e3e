#include "CtrlSubJobList_offline.h"

#include "ControllerMaker.h"

#include "CommonFunc.h"
#include "CtrlSubJobList_online.h"
#include "OrderTable.h"
#include "Protocol.h"
#include "ReplyLog.h"
#include "SubJobTable.h"
#include "TablesProcess.h"

#include <QDebug>
#include <QJsonDocument>
#include <QLoggingCategory>

namespace {

// The bodies are written out only while someone reads the debug lines.
Q_LOGGING_CATEGORY(lcSubJobs, "korvane.subjobs.offline")

// Order states that forbid cancelling sub-jobs: rendered, cancelled, files missing.
bool stateAllowsCancel(int ywStatus)
{
    return ywStatus != 3 && ywStatus != 4 && ywStatus != 9;
}

QString bodyText(const ReplyBody_c &body)
{
    return QString::fromUtf8(QJsonDocument(body.object).toJson(QJsonDocument::Compact));
}

} // namespace

CtrlSubJobList_offline::CtrlSubJobList_offline(QObject *parent)
    : QObject(parent)
{
}

void CtrlSubJobList_offline::setTable(TablesProcess *ptable)
{
    m_pTablesProcess = ptable;
    m_pOrderTable = ptable ? ptable->getOrderTable() : nullptr;
    m_pSubJobTable = ptable ? ptable->getSubJobTable() : nullptr;
}

OrderMsg_c CtrlSubJobList_offline::orderOf(const QString &ordernum) const
{
    return m_pOrderTable ? m_pOrderTable->getOrderByTransId_Offline(ordernum) : OrderMsg_c();
}

bool CtrlSubJobList_offline::canBeCancelled(const OrderMsg_c &order, int userType, qint64 userId)
{
    const bool allowed = stateAllowsCancel(order.YW_STATUS);
    if (userType == 5)
        return allowed;
    return order.DIFF_RENDER != 0 && order.namesUser(userId) && allowed;
}

bool CtrlSubJobList_offline::canBeRerendered(const OrderMsg_c &order, int userType, qint64 userId)
{
    return userType == 5 || order.namesUser(userId);
}

QString CtrlSubJobList_offline::summaryText(const OrderInfo_c &info)
{
    // The same line as an online order's.
    return CtrlSubJobList_online::summaryText(info);
}

// ---- requests -------------------------------------------------------------------------------

void CtrlSubJobList_offline::slotRequestSubJobList_fromOrderList(QString ordernum)
{
    const OrderMsg_c order = orderOf(ordernum);
    emit signalRecvUpdateSubJobListRequest(order.PROJECT_SEQ_ID, ordernum,
                                           canBeCancelled(order, m_nUserType, m_nUserId));
}

void CtrlSubJobList_offline::slotRequestSubJobList_fromSubJobList(QString orderNum, int page, int pagesize,
                                                                 QString column, QString desc)
{
    m_strOrderNum = orderNum;
    m_nPage = page;
    m_nPageSize = pagesize;
    m_strColumn = column;
    m_strDesc = desc;
    reload();
}

void CtrlSubJobList_offline::slotCancel(QString ordernum, qint64 jobid, qint64 subjobid, QString detail)
{
    emit signalSendCancelSubJob(ordernum, jobid, subjobid, detail);
}

void CtrlSubJobList_offline::reload()
{
    // Until the new requests have their numbers, no answer is awaited: one to the requests
    // before them (another job's) must not reach the panel meanwhile.
    if (m_pSubJobTable) {
        m_pSubJobTable->setSn_SubJobList_Offline(-1);
        m_pSubJobTable->setSn_SubJobListInfo_Offline(-1);
    }
    emit signalSendGetSubJobList(m_strOrderNum, m_nPage, m_nPageSize, m_strColumn, m_strDesc);
    emit signalSendGetSubJobListInfo(m_strOrderNum);
}

// ---- replies --------------------------------------------------------------------------------

void CtrlSubJobList_offline::slotRecvSubJobData(QByteArray data)
{
    // The list's body is read by the sub-job table straight from its bytes.
    Reply_c reply = readReplyHead(data);
    if (!reply.ok || reply.module() != proto::project::kModule)
        return;
    if (reply.cmd() == proto::project::kSubJobList.cmd) {
        onSubJobList(reply);
        return;
    }
    reply.json = readReplyBody(reply.body);
    if (reply.cmd() == proto::project::kDetail.cmd)
        onSummary(reply);
    else if (reply.cmd() == proto::project::kCancelSubJob.cmd)
        onCancel(reply);
}

void CtrlSubJobList_offline::onSubJobList(const Reply_c &reply)
{
    // Only the first answer to the latest page request reaches the panel.
    const bool awaited = m_pSubJobTable && m_pSubJobTable->takeAnswer_SubJobList_Offline(reply.sn());
    if (reply.state() != 0) {
        // To the daily log: a refusal is no time-out, and support must be able to tell them apart.
        CommonFunc::outputLog_Info(QStringLiteral("获取子任务列表失败 %1").arg(reply.state()));
        // The panel shows the refusal at once instead of waiting out the time-out; an older
        // request's refusal leaves it alone.
        if (awaited) {
            const ReplyBody_c json = readReplyBody(reply.body);
            emit signalSubJobListFailed(json.isObject ? replyfield::stringOf(json.object, "detail") : QString());
        }
        return;
    }
    // A page may hold a hundred thousand rows: a large body is logged by its size.
    if (lcSubJobs().isDebugEnabled())
        replylog::logBody(reply.body, "project sub-job list");
    if (!awaited || !m_pSubJobTable->parseSubJobListBody_Offline(reply.body))
        return;
    const QString ordernum = m_pSubJobTable->getOrderNum_Offline();
    const OrderMsg_c order = orderOf(ordernum);
    const bool isMaya = order.SOFTWARE.toLower().contains(QStringLiteral("maya"));
    emit signalRecvData_SubJobList(m_pSubJobTable->getSubJobList_Offline(), m_pSubJobTable->listReply_Offline.total,
                                   m_pSubJobTable->listReply_Offline.page, -1, isMaya, ordernum, order.PROJECT_SEQ_ID,
                                   canBeRerendered(order, m_nUserType, m_nUserId));
}

void CtrlSubJobList_offline::onSummary(const Reply_c &reply)
{
    if (reply.state() != 0 || !reply.json.isObject)
        return;
    qCDebug(lcSubJobs) << bodyText(reply.json);
    OrderInfo_c info;
    info.readJson(reply.json.object);
    qCDebug(lcSubJobs) << "status" << info.status << "rows" << info.rows.size();
    if (info.status == QLatin1String("00") && m_pSubJobTable
        && m_pSubJobTable->takeAnswer_SubJobListInfo_Offline(reply.sn()))
        emit signalRecvData_SubJobListInfo(summaryText(info));
}

void CtrlSubJobList_offline::onCancel(const Reply_c &reply)
{
    if (reply.state() != 0) {
        emit signalDialogShowMessage1(tr("提示"), tr("取消子任务渲染失败，错误码（%1）").arg(reply.state()), tr("确定"), -1);
        reload();
        return;
    }
    if (!reply.json.isObject)
        return;
    if (replyfield::stringOf(reply.json.object, "status") != QLatin1String("00")) {
        emit signalDialogShowMessage1(tr("提示"), tr("取消子任务渲染失败"), tr("确定"), -1);
        reload();
        return;
    }
    // A reply whose number names no pending cancellation changes nothing.
    const int localId = m_pSubJobTable ? m_pSubJobTable->getIdFromSn_CancelSubJob_Offline(reply.sn()) : -1;
    if (localId == -1)
        return;
    m_pSubJobTable->deleteSubJob_Offline(localId);
    reload();
}

KORVANE_CONTROLLER(CtrlSubJobList_offline)
