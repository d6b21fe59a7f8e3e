#include "CtrlCancelReason.h"

CtrlCancelReason::CtrlCancelReason(QObject *parent)
    : QObject(parent)
{
}

void CtrlCancelReason::slotSendCancelReason(QString selectedIds, QString reason, bool isNeverAsk, QString ordernum, qint64 subjobid, qint64 jobid)
{
    Q_UNUSED(selectedIds)
    Q_UNUSED(reason)
    Q_UNUSED(isNeverAsk)
    Q_UNUSED(ordernum)
    Q_UNUSED(subjobid)
    Q_UNUSED(jobid)
}

void CtrlCancelReason::slotHideCancelReasonDlg()
{
}
