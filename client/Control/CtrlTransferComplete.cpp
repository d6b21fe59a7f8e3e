/*
 * Sits between the finished-transfer table and the list: requests go down as direct calls on the
 * table, and the table's signals come back through slots that re-emit them unchanged. Both
 * directions depend on setTable having been given a table; until then requests are dropped
 * silently.
 */
#include "CtrlTransferComplete.h"

#include "ControllerMaker.h"

#include "TablesProcess.h"
#include "TransCompleteTable.h"

CtrlTransferComplete::CtrlTransferComplete(QObject *parent)
    : QObject(parent)
{
}

void CtrlTransferComplete::setTable(TablesProcess *ptable)
{
    // Runs before the connects and even for a null table: a queued connection can carry a custom
    // type only once that type is registered.
    registerTransferRecordMetaTypes();
    m_pTable = ptable ? ptable->getTransCompleteTable() : nullptr;
    if (!m_pTable)
        return;
    // UniqueConnection keeps a second call with the same table from relaying its entries twice.
    connect(m_pTable, &TransCompleteTable::recvNewData_insert, this, &CtrlTransferComplete::slotRecvNewData_insert,
            Qt::UniqueConnection);
    connect(m_pTable, &TransCompleteTable::recvNewData_append, this, &CtrlTransferComplete::slotRecvNewData_append,
            Qt::UniqueConnection);
    connect(m_pTable, &TransCompleteTable::transCompleteRemoved, this, &CtrlTransferComplete::slotRemoveData,
            Qt::UniqueConnection);
    connect(m_pTable, &TransCompleteTable::transCompleteCleared, this, &CtrlTransferComplete::slotClearData,
            Qt::UniqueConnection);
}

void CtrlTransferComplete::slotRemove(int id)
{
    if (m_pTable)
        m_pTable->deleteMsg(id);
}

void CtrlTransferComplete::slotGetMore(int count)
{
    if (m_pTable)
        m_pTable->slotGetMore(count);
}

void CtrlTransferComplete::slotClearAll()
{
    if (m_pTable)
        m_pTable->slotClearAll();
}

void CtrlTransferComplete::slotRecvNewData_insert(TransCompleteMsg_c msg)
{
    emit signalRecvNewData_insert(msg);
}

void CtrlTransferComplete::slotRecvNewData_append(TransCompleteMsg_c msg)
{
    emit signalRecvNewData_append(msg);
}

void CtrlTransferComplete::slotRemoveData(TransCompleteMsg_c msg)
{
    emit signalRemoveData(msg);
}

void CtrlTransferComplete::slotClearData()
{
    emit signalClearData();
}

KORVANE_CONTROLLER(CtrlTransferComplete)
