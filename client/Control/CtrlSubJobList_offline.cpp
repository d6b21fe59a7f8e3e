#include "CtrlSubJobList_offline.h"

CtrlSubJobList_offline::CtrlSubJobList_offline(QObject *parent)
    : QObject(parent)
{
}

void CtrlSubJobList_offline::slotRecvSubJobData(QByteArray data)
{
    Q_UNUSED(data)
}

void CtrlSubJobList_offline::slotRequestSubJobList_fromSubJobList(QString orderNum, int page, int pagesize, QString column, QString desc)
{
    Q_UNUSED(orderNum)
    Q_UNUSED(page)
    Q_UNUSED(pagesize)
    Q_UNUSED(column)
    Q_UNUSED(desc)
}

void CtrlSubJobList_offline::slotCancel(QString ordernum, qint64 jobid, qint64 subjobid, QString detail)
{
    Q_UNUSED(ordernum)
    Q_UNUSED(jobid)
    Q_UNUSED(subjobid)
    Q_UNUSED(detail)
}

void CtrlSubJobList_offline::slotRequestSubJobList_fromOrderList(QString ordernum)
{
    Q_UNUSED(ordernum)
}
