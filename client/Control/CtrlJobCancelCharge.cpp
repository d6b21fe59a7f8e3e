#include "CtrlJobCancelCharge.h"

CtrlJobCancelCharge::CtrlJobCancelCharge(QObject *parent)
    : QObject(parent)
{
}

void CtrlJobCancelCharge::slotRecvOrderData(QByteArray data)
{
    Q_UNUSED(data)
}

void CtrlJobCancelCharge::slotStopTimer()
{
}

void CtrlJobCancelCharge::slotCancelOrder(QString ordernum)
{
    Q_UNUSED(ordernum)
}

void CtrlJobCancelCharge::slotHideJobCancelChargeDlg()
{
}
