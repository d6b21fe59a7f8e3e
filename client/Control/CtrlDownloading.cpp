#include "CtrlDownloading.h"

#include "ControllerMaker.h"

#include "FileDownloadTable.h"
#include "TablesProcess.h"

CtrlDownloading::CtrlDownloading(QObject *parent)
    : QObject(parent)
{
}

void CtrlDownloading::setTable(TablesProcess *ptable)
{
    registerTransferRecordMetaTypes();
    m_pTable = ptable ? ptable->getFileDownloadTable() : nullptr;
    if (!m_pTable)
        return;
    connect(m_pTable, &FileDownloadTable::recvNewData, this, &CtrlDownloading::slotRecvNewData, Qt::UniqueConnection);
    connect(m_pTable, &FileDownloadTable::clearData, this, &CtrlDownloading::slotClearData, Qt::UniqueConnection);
    connect(m_pTable, &FileDownloadTable::downloadComplete, this, &CtrlDownloading::slotDownloadComplete, Qt::UniqueConnection);
    connect(m_pTable, &FileDownloadTable::downloadChanged, this, &CtrlDownloading::slotDownloadChanged, Qt::UniqueConnection);
    connect(m_pTable, &FileDownloadTable::downloadRemoved, this, &CtrlDownloading::slotDownloadRemoved, Qt::UniqueConnection);
}

void CtrlDownloading::slotGetMore(int count)
{
    if (m_pTable)
        m_pTable->slotGetMore(count);
}

void CtrlDownloading::slotDownload(int id)
{
    if (!m_pTable)
        return;
    // The scheduler picks waiting rows on its own timer.
    const int state = m_pTable->getMsg(id).status;
    if (state == DOWNLOAD_PAUSED || state == DOWNLOAD_FAILED)
        m_pTable->changeMsgState(id, DOWNLOAD_WAITING);
}

void CtrlDownloading::slotSuspend(int id)
{
    emit signalSendFileDownloadSuspend(id);
}

void CtrlDownloading::slotRemove(int id)
{
    if (!m_pTable)
        return;
    const FileDownloadMsg_c msg = m_pTable->getMsg(id);
    // A waiting row may have an ask out, a running one a transfer, one in state 6 a hash check:
    // each is stopped first, and the receiver deletes it once stopped. The id is listed before the
    // request leaves, so the receiver never misses it.
    if (msg.localId != -1
        && (msg.status == DOWNLOAD_WAITING || msg.status == DOWNLOAD_RECEIVING || msg.status == DOWNLOAD_AWAITING_HASH)) {
        m_pTable->addDeleteAfterSuspend(id);
        emit signalSendFileDownloadSuspend(id);
        return;
    }
    m_pTable->deleteMsg(id);
}

void CtrlDownloading::slotRecvNewData(FileDownloadMsg_c msg)
{
    emit signalRecvNewData(msg);
}

void CtrlDownloading::slotClearData()
{
    emit signalClearData();
}

void CtrlDownloading::slotDownloadComplete(FileDownloadMsg_c msg)
{
    emit signalDownloadComplete(msg);
}

void CtrlDownloading::slotDownloadChanged(FileDownloadMsg_c msg)
{
    emit signalDownloadChanged(msg);
}

void CtrlDownloading::slotDownloadRemoved(FileDownloadMsg_c msg)
{
    emit signalDownloadRemoved(msg);
}

KORVANE_CONTROLLER(CtrlDownloading)
