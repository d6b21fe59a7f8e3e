// The order's cancellation charge.
//
//   idle --19501 (asked)--> shown --tick--> refreshing --19501--> refreshing (figures renewed)
//    ^                        |                  |
//    +---- stop: confirm, continue, a failure, or a refresh finding the notice hidden ----+
//
// Only the reply to the latest recorded query counts; stopping forgets that query, so a reply
// still on its way afterwards changes nothing.
#include "CtrlJobCancelCharge.h"
#include "ControllerMaker.h"

#include "CancelChargeReply.h"
#include "CommonFunc.h"
#include "OrderTable.h"
#include "TablesProcess.h"

#include <QDebug>

CtrlJobCancelCharge::CtrlJobCancelCharge(QObject *parent)
    : QObject(parent)
    , m_timer(this)
    , m_refreshMs(cancelcharge::kRefreshIntervalMs)
{
    connect(&m_timer, &QTimer::timeout, this, &CtrlJobCancelCharge::slotTimeOut);
}

void CtrlJobCancelCharge::setTable(TablesProcess *ptable)
{
    m_pOrderTable = ptable ? ptable->getOrderTable() : nullptr;
}

void CtrlJobCancelCharge::slotRecvOrderData(QByteArray data)
{
    if (!m_pOrderTable)
        return;
    const ChargeQuery_c query = m_pOrderTable->getChargeQuery(false);
    const CancelChargeReply_c reply = cancelcharge::read(data, proto::order::kCancelCharge, query);
    if (reply.kind == CancelChargeReply_c::Kind::Ignored)
        return;
    qDebug().noquote() << QString::fromUtf8(data.mid(36));
    if (reply.kind == CancelChargeReply_c::Kind::Failure) {
        emit signalShowDialog(-1, reply.failureDetail, query.refresh);
        return;
    }
    const CancelCharge_c &c = reply.charge;
    m_strOrderNum = c.orderNum;
    emit signalShowDialog(1, QString(), query.refresh);
    // The order notice always cancels its order: both ids are -1.
    emit signalRecvData_JobCancelCharge(c.cost, c.coreUnitPrice, c.orderName, c.orderNum, -1, -1);
    if (!m_timer.isActive())
        m_timer.start(m_refreshMs);
}

void CtrlJobCancelCharge::slotTimeOut()
{
    CommonFunc::outputLog_Info(QStringLiteral("CtrlJobCancelCharge::slotTimeOut"));
    if (m_strOrderNum.isEmpty() || !m_pOrderTable)
        return;
    m_pOrderTable->markChargeRefresh(false);
    emit signalSendRefreshJobCancelCharge(m_strOrderNum);
}

void CtrlJobCancelCharge::slotStopTimer()
{
    CommonFunc::outputLog_Info(QStringLiteral("CtrlJobCancelCharge::slotStopTimer"));
    m_timer.stop();
    if (m_pOrderTable)
        m_pOrderTable->clearChargeQuery(false);
}

void CtrlJobCancelCharge::slotCancelOrder(QString ordernum)
{
    // An empty number would ask the farm to cancel no order, or the wrong one.
    if (ordernum.isEmpty())
        return;
    emit signalSendChangeOrderStateRequest(ordernum);
}

void CtrlJobCancelCharge::slotHideJobCancelChargeDlg()
{
    emit signalHideJobCancelChargeDlg();
}

KORVANE_CONTROLLER(CtrlJobCancelCharge)
