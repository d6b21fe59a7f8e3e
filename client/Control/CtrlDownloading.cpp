#include "CtrlDownloading.h"

CtrlDownloading::CtrlDownloading(QObject *parent)
    : QObject(parent)
{
}

void CtrlDownloading::slotDownload(int id)
{
    Q_UNUSED(id)
}

void CtrlDownloading::slotSuspend(int id)
{
    Q_UNUSED(id)
}

void CtrlDownloading::slotRemove(int id)
{
    Q_UNUSED(id)
}

void CtrlDownloading::slotGetMore(int count)
{
    Q_UNUSED(count)
}
