#include "CtrlUploading.h"

CtrlUploading::CtrlUploading(QObject *parent)
    : QObject(parent)
{
}

void CtrlUploading::slotRecvUploadCancel(QByteArray data, int farmid)
{
    Q_UNUSED(data)
    Q_UNUSED(farmid)
}

void CtrlUploading::slotUpload(int id)
{
    Q_UNUSED(id)
}

void CtrlUploading::slotSuspend(int id)
{
    Q_UNUSED(id)
}

void CtrlUploading::slotRemove(int id)
{
    Q_UNUSED(id)
}

void CtrlUploading::slotGetMore(int count)
{
    Q_UNUSED(count)
}
