/*
 * Turns each slot call into one signal with the same arguments, keeping no state between calls, so
 * empty texts and any ids pass through as given.
 */
#include "CtrlCancelReason.h"

#include "ControllerMaker.h"

CtrlCancelReason::CtrlCancelReason(QObject *parent)
    : QObject(parent)
{
}

void CtrlCancelReason::slotSendCancelReason(QString selectedIds, QString reason, bool isNeverAsk, QString ordernum,
                                            qint64 subjobid, qint64 jobid)
{
    emit signalSaveJobCancelReason(selectedIds, reason, isNeverAsk, ordernum, subjobid, jobid);
}

void CtrlCancelReason::slotHideCancelReasonDlg()
{
    emit signalHideCancelReasonDlgRequest();
}

KORVANE_CONTROLLER(CtrlCancelReason)
