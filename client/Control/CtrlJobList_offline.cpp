/*
 * Passes job list queries and cancellations on as signals, and sorts the farm's replies by
 * command. A list reply must match the order table's current sequence number before its rows or
 * refusal go out. The query kept at request time supplies what the page needs beyond the rows, so
 * it has to be stored before any reply is handled.
 */
#include "CtrlJobList_offline.h"

#include "ControllerMaker.h"

#include "OrderTable.h"
#include "Protocol.h"
#include "ReplyLog.h"
#include "ReplyReader.h"
#include "TablesProcess.h"

#include <QDebug>

CtrlJobList_offline::CtrlJobList_offline(QObject *parent)
    : QObject(parent)
{
    // Queued signals between threads copy their arguments through Qt's metatype system, which has
    // to know the record types first.
    registerOfflineRecordMetaTypes();
}

void CtrlJobList_offline::setTable(TablesProcess *ptable)
{
    m_pOrderTable = ptable ? ptable->getOrderTable() : nullptr;
}

void CtrlJobList_offline::slotRequestJobs(OfflineJobQuery_c query)
{
    m_query = query;
    emit signalSendOrderRequest_Offline(query);
}

void CtrlJobList_offline::slotChangeOrderState(QString ordernum)
{
    emit signalSendChangeOrderStateRequest(ordernum);
}

void CtrlJobList_offline::slotRecvJobData(QByteArray data)
{
    // The list's body is read here, row by row, as the project list's is: a project's every job
    // in one answer is never built whole.
    const Reply_c reply = readReplyHead(data);
    if (!reply.ok || reply.module() != proto::project::kModule)
        return;
    switch (reply.cmd()) {
    case proto::project::kProjectOrders.cmd:
        onJobList(reply);
        break;
    case proto::project::kCancel.cmd: {
        // The head reader leaves the body unparsed, so a copy takes the JSON that onCancelled
        // expects.
        Reply_c cancelled = reply;
        cancelled.json = readReplyBody(reply.body);
        onCancelled(cancelled);
        break;
    }
    default:
        break;
    }
}

void CtrlJobList_offline::onJobList(const Reply_c &reply)
{
    // Every answer ends the page's wait, a refusal and one a newer request made stale too.
    emit signalJobListAnswered();
    // Without a table no reply counts as latest: the wait still ends, but neither rows nor a
    // refusal go out.
    const bool latest = m_pOrderTable && reply.sn() == m_pOrderTable->getSn_OrderList_Offline();
    if (reply.state() != 0) {
        qDebug() << "获取订单列表失败" << reply.state();
        if (latest)
            emit signalJobListRefused(replyfield::stringOf(readReplyBody(reply.body).object, "detail"));
        return;
    }
    if (!latest)
        return;
    // The body ends at its first NUL: with one at index 7, seven bytes are read. The cut view
    // shares reply.body's memory, so it must not outlive reply.
    const int nul = reply.body.indexOf('\0');
    const QByteArray body = nul < 0 ? reply.body : QByteArray::fromRawData(reply.body.constData(), nul);
    replylog::logBody(body, "project job list");
    if (!m_pOrderTable->readOrderList_Offline(body))
        return;
    OfflineJobPage_c page;
    page.projectnum = m_query.projectnum;
    page.prostate = m_query.prostate;
    page.rows = m_pOrderTable->getOrderList_Offline();
    page.total = m_pOrderTable->total_Offline;
    page.page = m_pOrderTable->page_Offline;
    page.pagesize = m_query.pagesize;
    page.usertype = m_userType;
    page.userid = m_userId;
    emit signalRecvData_OrderOffline(page);
}

// With state 0 the account is refreshed whatever the status, even when the body is no JSON object;
// only "00" reloads the list.
void CtrlJobList_offline::onCancelled(const Reply_c &reply)
{
    if (reply.state() != 0) {
        qDebug() << "取消订单失败";
        return;
    }
    if (reply.json.isObject) {
        const QString detail = replyfield::stringOf(reply.json.object, "detail");
        if (replyfield::stringOf(reply.json.object, "status") == QLatin1String("00")) {
            qDebug().noquote() << QStringLiteral("取消订单成功：") + detail;
            emit signalNeedUpdateData_OrderOffline();
        } else {
            qDebug().noquote() << QStringLiteral("取消订单失败:") + detail;
        }
    }
    emit signalRefreshAccount();
}

KORVANE_CONTROLLER(CtrlJobList_offline)
