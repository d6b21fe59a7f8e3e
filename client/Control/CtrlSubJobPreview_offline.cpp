#include "CtrlSubJobPreview_offline.h"

CtrlSubJobPreview_offline::CtrlSubJobPreview_offline(QObject *parent)
    : QObject(parent)
{
}

void CtrlSubJobPreview_offline::slotRecvPreviewData(QByteArray data)
{
    Q_UNUSED(data)
}

void CtrlSubJobPreview_offline::slotGetPreview_fromPreview()
{
}

void CtrlSubJobPreview_offline::slotGetPreview_fromSubJobList(QString ordernum, qint64 jobid, qint64 subjobid)
{
    Q_UNUSED(ordernum)
    Q_UNUSED(jobid)
    Q_UNUSED(subjobid)
}
