#include "CtrlTransferComplete.h"

CtrlTransferComplete::CtrlTransferComplete(QObject *parent)
    : QObject(parent)
{
}

void CtrlTransferComplete::slotGetMore(int count)
{
    Q_UNUSED(count)
}

void CtrlTransferComplete::slotRemove(int id)
{
    Q_UNUSED(id)
}

void CtrlTransferComplete::slotClearAll()
{
}
