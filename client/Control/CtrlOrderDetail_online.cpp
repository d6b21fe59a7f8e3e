#include "CtrlOrderDetail_online.h"

CtrlOrderDetail_online::CtrlOrderDetail_online(QObject *parent)
    : QObject(parent)
{
}

void CtrlOrderDetail_online::slotRecvData(QByteArray data)
{
    Q_UNUSED(data)
}

void CtrlOrderDetail_online::slotRequestOrderDetail(QString ordernum)
{
    Q_UNUSED(ordernum)
}
