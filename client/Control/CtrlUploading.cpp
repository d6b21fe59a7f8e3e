#include "CtrlUploading.h"

#include "ControllerMaker.h"

#include "CommonFunc.h"
#include "FileUploadTable.h"
#include "ReplyReader.h"
#include "Protocol.h"
#include "TablesProcess.h"

#include <QDebug>
#include <QJsonObject>

CtrlUploading::CtrlUploading(QObject *parent)
    : QObject(parent)
{
}

void CtrlUploading::setTable(TablesProcess *ptable)
{
    registerTransferRecordMetaTypes();
    m_pTable = ptable ? ptable->getFileUploadTable() : nullptr;
    if (!m_pTable)
        return;
    connect(m_pTable, &FileUploadTable::recvNewData, this, &CtrlUploading::slotRecvNewData, Qt::UniqueConnection);
    connect(m_pTable, &FileUploadTable::uploadComplete, this, &CtrlUploading::slotUploadComplete, Qt::UniqueConnection);
    connect(m_pTable, &FileUploadTable::clearData, this, &CtrlUploading::slotClearData, Qt::UniqueConnection);
    connect(m_pTable, &FileUploadTable::uploadRemoved, this, &CtrlUploading::slotUploadRemoved, Qt::UniqueConnection);
    connect(m_pTable, &FileUploadTable::uploadChanged, this, &CtrlUploading::slotUploadChanged, Qt::UniqueConnection);
}

void CtrlUploading::slotGetMore(int count)
{
    if (m_pTable)
        m_pTable->slotGetMore(count);
}

void CtrlUploading::slotUpload(int id)
{
    if (!m_pTable)
        return;
    // Paused or failed rows wait again (a file changed under its upload starts afresh); the
    // scheduler picks them up on its own timer.
    m_pTable->restartMsg(id);
}

void CtrlUploading::slotSuspend(int id)
{
    emit signalSendFileUploadSuspend(id);
}

void CtrlUploading::slotRemove(int id)
{
    // The row stays until the file server confirms.
    m_cancelAsked.insert(id);
    emit signalUploadCancel(id);
}

void CtrlUploading::slotRecvNewData(FileUploadMsg_c msg)
{
    emit signalRecvNewData(msg);
}

void CtrlUploading::slotUploadComplete(FileUploadMsg_c msg)
{
    m_cancelAsked.remove(msg.localId);
    emit signalUploadComplete(msg);
}

void CtrlUploading::slotClearData()
{
    m_cancelAsked.clear();
    emit signalClearData();
}

void CtrlUploading::slotUploadRemoved(FileUploadMsg_c msg)
{
    m_cancelAsked.remove(msg.localId);
    emit signalUploadRemoved(msg);
}

void CtrlUploading::slotUploadChanged(FileUploadMsg_c msg)
{
    emit signalUploadChanged(msg);
}

void CtrlUploading::slotRecvUploadCancel(QByteArray data, int farmid)
{
    Reply_c reply = readReplyHead(data);
    if (!reply.ok || reply.cmd() != proto::upload::kCancel.cmd || reply.state() != proto::state::kUploadCancelled)
        return;
    reply.json = readReplyBody(reply.body);
    CommonFunc::outputLog_Info(QStringLiteral("取消成功"));
    qDebug().noquote() << QString::fromUtf8(reply.body);
    // Every digit of a 64-bit id, as the reader keeps it; a number that is no whole one names no row.
    qint64 fileId = 0;
    if (!reply.json.isObject || !replyfield::readInt64(reply.json.object, "fileId", fileId))
        return;
    const FileUploadMsg_c msg = recordForConfirmation(fileId, farmid);
    if (msg.localId == -1)
        return;
    m_cancelAsked.remove(msg.localId);
    emit signalStopUploadingById(msg.localId);
}

FileUploadMsg_c CtrlUploading::recordForConfirmation(qint64 uploadFileId, int farmId)
{
    if (!m_pTable)
        return FileUploadMsg_c();
    // Either kind: an online-order file is cancelled the same way as a project file. The farm's id
    // is -1 until asked and may repeat across kinds, so a row this client asked to cancel wins; an
    // unasked row goes only when it alone carries a real id.
    QList<FileUploadMsg_c> candidates;
    for (const FileUploadMsg_c &m : m_pTable->getMsgList()) {
        if (m.uploadFileId == uploadFileId && m.farmId == farmId && (m.numtype == 0 || m.numtype == 1))
            candidates.append(m);
    }
    for (const FileUploadMsg_c &m : qAsConst(candidates)) {
        if (m_cancelAsked.contains(m.localId))
            return m;
    }
    if (candidates.size() == 1 && uploadFileId != -1)
        return candidates.first();
    return FileUploadMsg_c();
}

KORVANE_CONTROLLER(CtrlUploading)
