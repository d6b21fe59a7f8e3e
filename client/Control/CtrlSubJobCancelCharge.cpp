#include "CtrlSubJobCancelCharge.h"

CtrlSubJobCancelCharge::CtrlSubJobCancelCharge(QObject *parent)
    : QObject(parent)
{
}

void CtrlSubJobCancelCharge::slotRecvOrderData(QByteArray data)
{
    Q_UNUSED(data)
}

void CtrlSubJobCancelCharge::slotStopTimer()
{
}

void CtrlSubJobCancelCharge::slotCancel(QString ordernum, qint64 jobid, qint64 subjobid, QString detail)
{
    Q_UNUSED(ordernum)
    Q_UNUSED(jobid)
    Q_UNUSED(subjobid)
    Q_UNUSED(detail)
}

void CtrlSubJobCancelCharge::slotHideSubJobCancelChargeDlg()
{
}
