#include "CtrlSubJobList_online.h"

CtrlSubJobList_online::CtrlSubJobList_online(QObject *parent)
    : QObject(parent)
{
}

void CtrlSubJobList_online::slotRecvSubJobData(QByteArray data)
{
    Q_UNUSED(data)
}

void CtrlSubJobList_online::slotRequestSubJobList_fromOrderList(QString orderNum)
{
    Q_UNUSED(orderNum)
}

void CtrlSubJobList_online::slotRequestSubJobList_fromSubJobList(QString orderNum, int page, int pagesize, QString column, QString desc)
{
    Q_UNUSED(orderNum)
    Q_UNUSED(page)
    Q_UNUSED(pagesize)
    Q_UNUSED(column)
    Q_UNUSED(desc)
}

void CtrlSubJobList_online::slotGetSubJobCancelCharge(QString ordernum, qint64 subjobid)
{
    Q_UNUSED(ordernum)
    Q_UNUSED(subjobid)
}
