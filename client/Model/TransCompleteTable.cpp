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
    // The held entries are the newest stored ones (this run's finished transfers are stored as
    // they finish), so only the rows after them are read; a repeat is still skipped when held.
    QString user;
    int held = 0;
    {
        QMutexLocker lock(&m_mutex);
        user = m_username;
        held = m_msgs.size();
    }
    if (count > held)
        emit readDataFromDataBase(user, count - held, held);
}

QString TransCompleteTable::heldKey(const TransCompleteMsg_c &msg)
{
    return msg.localpath + QChar(0) + msg.status + QChar(0) + msg.completetime;
}

void TransCompleteTable::holdLocked(const TransCompleteMsg_c &msg, bool first)
{
    if (first)
        m_msgs.prepend(msg);
    else
        m_msgs.append(msg);
    ++m_held[heldKey(msg)];
}

int TransCompleteTable::addMsg_init(TransCompleteMsg_c msg)
{
    QMutexLocker lock(&m_mutex);
    // A stored record already held (loaded before, or finished in this run) is not added twice.
    if (m_held.contains(heldKey(msg)))
        return msg.localId;
    msg.localId = m_idTable->addId(4);
    holdLocked(msg, false);
    emit recvNewData_append(msg);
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
    entry.status = uploadCompleteText();
    entry.localId = msg.localId;
    holdLocked(entry, true);
    emit recvNewData_insert(entry);
}

void TransCompleteTable::recvNewDataFromDownload(FileDownloadMsg_c msg)
{
    // A download keeps the id of its queue row.
    QMutexLocker lock(&m_mutex);
    TransCompleteMsg_c entry;
    entry.username = msg.username;
    entry.filename = msg.filename;
    entry.filesize = msg.filesize;
    entry.localpath = msg.localpath;
    entry.completetime = msg.completetime;
    entry.status = downloadCompleteText();
    entry.localId = msg.localId;
    holdLocked(entry, true);
    emit recvNewData_insert(entry);
}

void TransCompleteTable::addFailedEntry(TransCompleteMsg_c entry)
{
    if (StoreRef::Use db{m_store}) {
        if (!db->saveTransCompleteInfo(entry))
            qCWarning(lcDb).noquote() << "refused entry not stored:" << entry.localpath;
    }
    QMutexLocker lock(&m_mutex);
    entry.localId = m_idTable->addId(4);
    holdLocked(entry, true);
    emit recvNewData_insert(entry);
}

bool TransCompleteTable::deleteMsg(int id)
{
    bool found = false;
    int remaining = 0;
    {
        QMutexLocker lock(&m_mutex);
        for (int i = 0; i < m_msgs.size(); ++i) {
            if (m_msgs.at(i).localId != id)
                continue;
            const TransCompleteMsg_c entry = m_msgs.at(i);
            bool stored = true;
            if (StoreRef::Use db{m_store})
                stored = db->deleteTransCompleteFile(entry);
            if (!stored) {
                // Kept on both sides: the list never shows less than the store holds.
                qCWarning(lcDb).noquote() << "completed record not deleted:" << entry.localpath;
                break;
            }
            m_msgs.removeAt(i);
            if (--m_held[heldKey(entry)] <= 0)
                m_held.remove(heldKey(entry));
            emit transCompleteRemoved(entry);
            found = true;
            break;
        }
        remaining = m_msgs.size();
    }
    if (found && remaining < m_refillThreshold)
        readFromDataBase();
    return found;
}

void TransCompleteTable::slotClearAll()
{
    // Every finished record of the user goes, loaded or not, in one statement; the list says so
    // once (a list empties itself at once), then reports each of its entries, top first.
    QList<TransCompleteMsg_c> gone;
    QMutexLocker lock(&m_mutex);
    bool stored = true;
    if (StoreRef::Use db{m_store})
        stored = db->clearTransCompleteFile(m_username);
    if (!stored) {
        qCWarning(lcDb).noquote() << "completed records of" << m_username << "not cleared";
        return;
    }
    gone.swap(m_msgs);
    m_held.clear();
    emit transCompleteCleared();
    for (const TransCompleteMsg_c &entry : qAsConst(gone))
        emit transCompleteRemoved(entry);
}

void TransCompleteTable::clearMsg()
{
    QMutexLocker lock(&m_mutex);
    m_msgs.clear();
    m_held.clear();
}

QList<TransCompleteMsg_c> TransCompleteTable::getMsgList()
{
    QMutexLocker lock(&m_mutex);
    return m_msgs;
}
