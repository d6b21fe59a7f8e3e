// The sub-job's cancellation charge.
//
//   idle --19501 (asked)--> shown --tick--> refreshing --19501--> refreshing (figures renewed)
//    ^                        |                  |
//    +---- stop: confirm, continue, a failure, or a refresh finding the notice hidden ----+
//
// As for orders: only the reply to the latest recorded query counts, and stopping forgets it.
#include "CtrlSubJobCancelCharge.h"
#include "ControllerMaker.h"

#include "CancelChargeReply.h"
#include "OrderTable.h"
#include "TablesProcess.h"

#include <QDebug>

// The timer has this object as its parent so that moveToThread takes it along; a member without a
// parent would stay on the old thread.
CtrlSubJobCancelCharge::CtrlSubJobCancelCharge(QObject *parent)
    : QObject(parent)
    , m_timer(this)
    , m_refreshMs(cancelcharge::kRefreshIntervalMs)
{
    connect(&m_timer, &QTimer::timeout, this, &CtrlSubJobCancelCharge::slotTimeOut);
}

void CtrlSubJobCancelCharge::setTable(TablesProcess *ptable)
{
    m_pOrderTable = ptable ? ptable->getOrderTable() : nullptr;
}

void CtrlSubJobCancelCharge::slotRecvOrderData(QByteArray data)
{
    if (!m_pOrderTable)
        return;
    // Read once, so the refresh flag passed to the dialog belongs to the same query the reply was
    // matched against.
    const ChargeQuery_c query = m_pOrderTable->getChargeQuery(true);
    const CancelChargeReply_c reply = cancelcharge::read(data, proto::order::kSubJobCancelCharge, query);
    if (reply.kind == CancelChargeReply_c::Kind::Ignored)
        return;
    qDebug().noquote() << QString::fromUtf8(data.mid(36));
    if (reply.kind == CancelChargeReply_c::Kind::Failure) {
        // Neither the timer nor the remembered ids change here; the ticks end only through
        // slotStopTimer.
        emit signalShowDialog(-1, reply.failureDetail, query.refresh);
        return;
    }
    const CancelCharge_c &c = reply.charge;
    m_strOrderNum = c.orderNum;
    m_subJobId = c.subJobId;
    emit signalShowDialog(1, QString(), query.refresh);
    emit signalRecvData_SubJobCancelCharge(c.cost, c.coreUnitPrice, c.orderName, c.orderNum, c.subJobId, c.jobId);
    // A running timer is not restarted, so replies do not delay the ticks: with a 5000 ms interval
    // and a reply after 300 ms, the next tick still comes at 5000, not 5300. A changed interval
    // therefore waits for the next start.
    if (!m_timer.isActive())
        m_timer.start(m_refreshMs);
}

void CtrlSubJobCancelCharge::slotTimeOut()
{
    if (m_strOrderNum.isEmpty() || !m_pOrderTable)
        return;
    m_pOrderTable->markChargeRefresh(true);
    emit signalSendRefreshSubJobCancelCharge(m_strOrderNum, m_subJobId);
}

void CtrlSubJobCancelCharge::slotStopTimer()
{
    // Stopping the timer is not enough: the reply to a refresh already sent would show the notice
    // again and restart it, so the recorded query is cleared too.
    m_timer.stop();
    if (m_pOrderTable)
        m_pOrderTable->clearChargeQuery(true);
}

void CtrlSubJobCancelCharge::slotCancel(QString ordernum, qint64 jobid, qint64 subjobid, QString detail)
{
    if (ordernum.isEmpty())
        return;
    emit signalSendCancelSubJob(ordernum, jobid, subjobid, detail);
}

void CtrlSubJobCancelCharge::slotHideSubJobCancelChargeDlg()
{
    emit signalHideSubJobCancelChargeDlg();
}

KORVANE_CONTROLLER(CtrlSubJobCancelCharge)
