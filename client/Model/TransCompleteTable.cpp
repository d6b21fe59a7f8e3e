#include "TransCompleteTable.h"

#include "DataBase.h"
#include "DataBaseSql.h"
#include "FileIDTable.h"

#include <QMutexLocker>

TransCompleteTable::TransCompleteTable(FileIDTable *idTable, QObject *parent)
    : QObject(parent)
    , m_idTable(idTable)
{
    registerTransferRecordMetaTypes();
}

void TransCompleteTable::setDataBase(DataBase *db)
{
    m_store.set(db);
}

void TransCompleteTable::setUserName(QString username)
{
    QMutexLocker lock(&m_mutex);
    m_username = username;
}

QString TransCompleteTable::getUserName()
{
    QMutexLocker lock(&m_mutex);
    return m_username;
}

bool TransCompleteTable::readFromDataBase()
{
    emit readDataFromDataBase(getUserName(), m_firstPage, 0);
    return false;
}

void TransCompleteTable::slotGetMore(int count)
{
    emit readDataFromDataBase(getUserName(), count, 0);
}

int TransCompleteTable::addMsg_init(TransCompleteMsg_c msg)
{
    qCDebug(lcDb) << "into 1";
    QMutexLocker lock(&m_mutex);
    for (const TransCompleteMsg_c &m : qAsConst(m_msgs)) {
        if (m.localpath == msg.localpath && m.status == msg.status && m.completetime == msg.completetime)
            return msg.localId;
    }
    msg.localId = m_idTable->addId(4);
    m_msgs.append(msg);
    emit recvNewData_append(msg);
    qCDebug(lcDb) << "leave 1";
    return msg.localId;
}

void TransCompleteTable::recvNewDataFromUpload(FileUploadMsg_c msg)
{
    qCDebug(lcDb) << "TransCompleteTable::recvNewDataFromUpload";
    QMutexLocker lock(&m_mutex);
    if (msg.localId == -1)
        msg.localId = m_idTable->addId(4);
    TransCompleteMsg_c entry;
    entry.username = msg.username;
    entry.filename = msg.filename;
    entry.filesize = msg.filesize;
    entry.localpath = msg.localpath;
    entry.completetime = msg.completetime;
    entry.status = tr("上传完成");
    entry.localId = msg.localId;
    m_msgs.append(entry);
    emit recvNewData_insert(entry);
}

void TransCompleteTable::recvNewDataFromDownload(FileDownloadMsg_c msg)
{
    QMutexLocker lock(&m_mutex);
    TransCompleteMsg_c entry;
    entry.username = msg.username;
    entry.filename = msg.filename;
    entry.filesize = msg.filesize;
    entry.localpath = msg.localpath;
    entry.completetime = msg.completetime;
    entry.status = tr("下载完成");
    entry.localId = msg.localId;
    m_msgs.append(entry);
    emit recvNewData_insert(entry);
}

bool TransCompleteTable::deleteMsg(int id)
{
    qCDebug(lcDb) << "into 5";
    bool found = false;
    int remaining = 0;
    {
        QMutexLocker lock(&m_mutex);
        for (int i = 0; i < m_msgs.size(); ++i) {
            if (m_msgs.at(i).localId == id) {
                const TransCompleteMsg_c entry = m_msgs.takeAt(i);
                if (StoreRef::Use db{m_store})
                    db->deleteTransCompleteFile(entry);
                emit transCompleteRemoved(entry);
                found = true;
                break;
            }
        }
        remaining = m_msgs.size();
    }
    if (remaining < m_refillThreshold)
        readFromDataBase();
    qCDebug(lcDb) << "leave 5";
    return found;
}

void TransCompleteTable::slotClearAll()
{
    QMutexLocker lock(&m_mutex);
    while (!m_msgs.isEmpty()) {
        const TransCompleteMsg_c entry = m_msgs.takeFirst();
        if (StoreRef::Use db{m_store})
            db->deleteTransCompleteFile(entry);
        emit transCompleteRemoved(entry);
    }
    if (StoreRef::Use db{m_store})
        db->clearTransCompleteFile(m_username);
}

void TransCompleteTable::clearMsg()
{
    QMutexLocker lock(&m_mutex);
    m_msgs.clear();
}

QList<TransCompleteMsg_c> TransCompleteTable::getMsgList()
{
    QMutexLocker lock(&m_mutex);
    return m_msgs;
}
