#include "CtrlSubJobList_online.h"

#include "ControllerMaker.h"

#include "OrderTable.h"
#include "Protocol.h"
#include "ReplyReader.h"
#include "SubJobTable.h"
#include "TablesProcess.h"

#include <QJsonArray>

CtrlSubJobList_online::CtrlSubJobList_online(QObject *parent)
    : QObject(parent)
{
}

void CtrlSubJobList_online::setTable(TablesProcess *ptable)
{
    m_pTablesProcess = ptable;
    m_pOrderTable = ptable ? ptable->getOrderTable() : nullptr;
    m_pSubJobTable = ptable ? ptable->getSubJobTable() : nullptr;
}

// ---- requests ----

void CtrlSubJobList_online::sendRequest()
{
    // Until the new requests have their numbers, no answer is awaited: one to the requests
    // before them must not reach the panel meanwhile.
    if (m_pSubJobTable) {
        m_pSubJobTable->setSn_SubJobList_Online(-1);
        m_pSubJobTable->setSn_SubJobListInfo_Online(-1);
    }
    emit signalSendGetSubJobList(m_orderNum, m_page, m_pageSize, m_sortColumn, m_sortDesc);
    emit signalSendGetSubJobListInfo(m_orderNum);
}

// The order is read while the order list shows it; its page may be gone by the time the panel
// pages, sorts or its page arrives, so the panel's order is kept here with the requests.
void CtrlSubJobList_online::keepOrder(const QString &orderNum)
{
    const OrderMsg_c listed = m_pOrderTable ? m_pOrderTable->getOrderByTransId_Online(orderNum) : OrderMsg_c();
    if (!listed.TRANS_ID.isEmpty()) {
        m_order = listed;
    } else if (orderNum != m_order.TRANS_ID) {
        m_order = OrderMsg_c();
        m_order.TRANS_ID = orderNum;
    }
}

// The order list names an order: the same order stays on the page and sort the user chose.
void CtrlSubJobList_online::slotRequestSubJobList_fromOrderList(QString orderNum)
{
    keepOrder(orderNum);
    if (orderNum != m_orderNum) {
        m_page = 1;
        m_orderNum = orderNum;
    }
    sendRequest();
}

void CtrlSubJobList_online::slotRequestSubJobList_fromSubJobList(QString orderNum, int page, int pagesize, QString column,
                                                                 QString desc)
{
    if (orderNum != m_order.TRANS_ID)
        keepOrder(orderNum);
    m_orderNum = orderNum;
    m_page = page;
    m_pageSize = pagesize;
    m_sortColumn = column;
    m_sortDesc = desc;
    sendRequest();
}

void CtrlSubJobList_online::slotGetSubJobCancelCharge(QString ordernum, qint64 subjobid)
{
    emit signalSendGetSubJobCancelChargeRequest(ordernum, subjobid);
}

// ---- replies ----

void CtrlSubJobList_online::slotRecvSubJobData(QByteArray data)
{
    const Reply_c reply = readReplyHead(data);
    if (!reply.ok)
        return;
    switch (reply.cmd()) {
    case proto::order::kSubJobList.cmd: onSubJobPage(reply.sn(), reply.state(), reply.body); break;
    case proto::order::kDetail.cmd: onStatistics(reply.sn(), reply.state(), reply.body); break;
    case proto::order::kCancelSubJob.cmd: onCancelled(reply.state(), reply.body); break;
    default: break;
    }
}

// Only the first answer to the latest page request reaches the panel.
void CtrlSubJobList_online::onSubJobPage(int sn, int state, const QByteArray &body)
{
    if (!m_pSubJobTable || !m_pSubJobTable->takeAnswer_SubJobList_Online(sn))
        return;
    if (state != 0) {
        // The panel says the farm refused instead of waiting out its time-out.
        const ReplyBody_c json = readReplyBody(body);
        emit signalSubJobListFailed(json.isObject ? replyfield::stringOf(json.object, "detail") : QString());
        return;
    }
    if (!m_pSubJobTable->parseSubJobListBody_Online(body))
        return;
    const QString recorded = m_pSubJobTable->getOrderNum_Online();
    OrderMsg_c order = m_order;
    if (recorded != order.TRANS_ID) {
        order = m_pOrderTable ? m_pOrderTable->getOrderByTransId_Online(recorded) : OrderMsg_c();
        order.TRANS_ID = recorded;
    }
    const bool isMaya = order.SOFTWARE.toLower().contains(QLatin1String("maya"));
    const SubJobListReply_c &paging = m_pSubJobTable->listReply_Online;
    emit signalRecvData_SubJobList(m_pSubJobTable->getSubJobList_Online(), paging.total, paging.page, -1, isMaya,
                                   recorded);
}

QString CtrlSubJobList_online::summaryText(const OrderInfo_c &info)
{
    // The reply carries no paused count.
    return tr("队列中：") + QString::number(info.UNTREATED_FRAME) + tr("  渲染中：") + QString::number(info.RENDERING_FRAME)
           + tr("  渲染暂停：") + QString::number(0) + tr("  已完成：") + QString::number(info.SUCCESS_FRAME)
           + tr("  渲染失败：") + QString::number(info.FAILURE_FRAME) + tr("  已取消：") + QString::number(info.CANCEL_FRAME)
           + tr("  总帧数：") + QString::number(info.TOTAL_FRAME);
}

// The order detail dialog asks the same command with numbers of its own: those are left to it.
void CtrlSubJobList_online::onStatistics(int sn, int state, const QByteArray &body)
{
    if (!m_pSubJobTable || !m_pSubJobTable->takeAnswer_SubJobListInfo_Online(sn) || state != 0)
        return;
    const ReplyBody_c json = readReplyBody(body);
    if (!json.isObject)
        return;
    OrderInfo_c info;
    info.readJson(json.object);
    if (info.status != QLatin1String("00"))
        return;
    emit signalRecvData_SubJobListInfo(summaryText(info));
}

void CtrlSubJobList_online::onCancelled(int state, const QByteArray &body)
{
    bool success = false;
    QString detail;
    const ReplyBody_c json = state == 0 ? readReplyBody(body) : ReplyBody_c();
    if (json.isObject) {
        const QJsonObject &obj = json.object;
        detail = replyfield::stringOf(obj, "detail");
        if (replyfield::stringOf(obj, "status") == QLatin1String("00")) {
            success = true;
            const QString orderNum = replyfield::stringOf(obj, "orderNum");
            const QJsonValue reasons = obj.value(QStringLiteral("reasonRows"));
            if (reasons.isArray()) {
                QList<CancelReason_c> list;
                for (const QJsonValue &v : reasons.toArray()) {
                    CancelReason_c reason;
                    if (reason.readJson(v.toObject()))
                        list.append(reason);
                }
                // Every digit of the ids: a 32-bit read would name another sub-job.
                const qint64 subJobId = replyfield::int64Of(obj, "subJobID", -1);
                const qint64 jobId = replyfield::int64Of(obj, "jobID", -1);
                emit signalShowReasonsDlg();
                emit signalCancelReasons(list, orderNum, subJobId, jobId);
            }
        }
    }
    emit signalRecvData_CancelSubJob(success, detail);
}

KORVANE_CONTROLLER(CtrlSubJobList_online)
