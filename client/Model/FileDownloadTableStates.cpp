// Status changes of held downloads (the diagram is at the top of FileDownloadTable.cpp).
// Each change, its signal and its stored row happen under one hold of the table lock.

#include "FileDownloadTable.h"

#include "DataBase.h"

#include <QFileInfo>
#include <QMutexLocker>

bool FileDownloadTable::changeOneLocked(int index, const FileDownloadMsg_c &changed)
{
    // Returns true when the download became complete and left memory.
    const bool complete = changed.status == DOWNLOAD_COMPLETE;
    releasePathLocked(m_msgs.at(index).localpath);
    if (complete) {
        emit downloadComplete(changed);
        m_msgs.removeAt(index);
    } else {
        m_msgs[index] = changed;
        holdPathLocked(changed.localpath);
        emit downloadChanged(changed);
    }
    if (StoreRef::Use db{m_store})
        db->saveDownloadFileInfo(changed);
    return complete;
}

bool FileDownloadTable::changeMsgState(int localId, int status)
{
    bool complete;
    {
        QMutexLocker lock(&m_mutex);
        const int i = indexOfLocked(localId);
        if (i < 0)
            return false;
        FileDownloadMsg_c changed = m_msgs.at(i);
        changed.status = status;
        complete = changeOneLocked(i, changed);
    }
    if (complete)
        refillCheck();
    return true;
}

bool FileDownloadTable::changeMsgStateByLocalPath(QString localpath, int farmId, int status)
{
    bool complete;
    {
        QMutexLocker lock(&m_mutex);
        int i = -1;
        for (int k = 0; k < m_msgs.size(); ++k) {
            if (m_msgs.at(k).localpath == localpath) {
                i = k;
                break;
            }
        }
        if (i < 0)
            return false;
        FileDownloadMsg_c changed = m_msgs.at(i);
        changed.status = status;
        changed.farmId = farmId;
        complete = changeOneLocked(i, changed);
    }
    if (complete)
        refillCheck();
    return true;
}

bool FileDownloadTable::updateMsg(int localId, FileDownloadMsg_c msg)
{
    bool complete;
    {
        QMutexLocker lock(&m_mutex);
        const int i = indexOfLocked(localId);
        if (i < 0)
            return false;
        complete = changeOneLocked(i, msg);
    }
    if (complete)
        refillCheck();
    return true;
}

void FileDownloadTable::changeFarmStateToState(int farmId, int fromState, int toState, int error)
{
    QMutexLocker lock(&m_mutex);
    for (FileDownloadMsg_c &m : m_msgs) {
        if (m.farmId == farmId && m.status == fromState) {
            m.status = toState;
            m.error = error;
            emit downloadChanged(m);
        }
    }
    if (StoreRef::Use db{m_store})
        db->changeFarmDownloadStateToState(farmId, m_username, fromState, toState, error);
}

void FileDownloadTable::resetUnfinishedMsg()
{
    QMutexLocker lock(&m_mutex);
    for (FileDownloadMsg_c &m : m_msgs) {
        if (m.status != DOWNLOAD_RECEIVING)
            continue;
        m.status = DOWNLOAD_WAITING;
        const FileDownloadMsg_c copy = m;
        emit downloadChanged(copy);
        if (StoreRef::Use db{m_store})
            db->saveDownloadFileInfo(copy);
        m_highPriority.append(copy.localId);
    }
}

void FileDownloadTable::changeDownloadPath(QString oldFolder, QString newFolder)
{
    QMutexLocker lock(&m_mutex);
    for (FileDownloadMsg_c &m : m_msgs) {
        if (m.status == DOWNLOAD_COMPLETE)
            continue;
        const QString oldPath = m.localpath;
        QString newPath = oldPath;
        newPath.replace(oldFolder, newFolder, Qt::CaseSensitive);
        releasePathLocked(oldPath);
        m.localpath = newPath;
        holdPathLocked(newPath);
        const FileDownloadMsg_c copy = m;
        emit downloadChanged(copy);
        if (StoreRef::Use db{m_store}) {
            db->saveDownloadFileInfo(copy);
            if (newPath != oldPath)
                db->deleteDownloadFileInfo(m_username, copy.id, copy.onoroff, copy.farmId, oldPath);
        }
    }
    for (FileDownloadMsg_c &m : m_msgs) {
        if (m.status != DOWNLOAD_RECEIVING)
            continue;
        m.status = DOWNLOAD_WAITING;
        const FileDownloadMsg_c copy = m;
        emit downloadChanged(copy);
        if (StoreRef::Use db{m_store})
            db->saveDownloadFileInfo(copy);
    }
}

bool FileDownloadTable::setCompleteSizeFromTempFile(qint64 fileId, int onoroff, int farmId)
{
    QMutexLocker lock(&m_mutex);
    for (FileDownloadMsg_c &m : m_msgs) {
        if (m.id == fileId && m.onoroff == onoroff && m.farmId == farmId) {
            const QFileInfo temp(m.localpath + QStringLiteral(".Bexo_temp"));
            m.completeSize = temp.exists() ? temp.size() : 0;
            emit downloadChanged(m);
            return true;
        }
    }
    return false;
}
