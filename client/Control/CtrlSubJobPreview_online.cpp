#include "CtrlSubJobPreview_online.h"

CtrlSubJobPreview_online::CtrlSubJobPreview_online(QObject *parent)
    : QObject(parent)
{
}

void CtrlSubJobPreview_online::slotRecvPreviewData(QByteArray data)
{
    Q_UNUSED(data)
}

void CtrlSubJobPreview_online::slotGetPreview_fromSubJobList(QString ordernum, qint64 jobid, qint64 subjobid)
{
    Q_UNUSED(ordernum)
    Q_UNUSED(jobid)
    Q_UNUSED(subjobid)
}

void CtrlSubJobPreview_online::slotGetPreview_fromPreview()
{
}
