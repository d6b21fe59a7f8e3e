// Status changes of held downloads (the diagram is at the top of FileDownloadTable.cpp).
// Each change, its signal and its stored row happen under one hold of the table lock.

#include "FileDownloadTable.h"

#include "CommonFunc.h"
#include "DataBase.h"

#include <QDir>
#include <QFile>

#include <QFileInfo>
#include <QMutexLocker>

bool FileDownloadTable::changeOneLocked(int index, const FileDownloadMsg_c &changed, bool *stored)
{
    // Returns true when the download became complete and left memory.
    const bool complete = changed.status == DOWNLOAD_COMPLETE;
    if (complete) {
        // Stored first: a completion the store cannot keep (read-only or full folder) is no
        // completion; the record stays as it was for the caller to fail visibly.
        bool ok = true;
        if (StoreRef::Use db{m_store})
            ok = db->saveDownloadFileInfo(changed);
        if (stored)
            *stored = ok;
        if (!ok)
            return false;
        releasePathLocked(m_msgs.at(index).localpath);
        // Finished: a later pause of the same id must not delete anything.
        m_deleteAfterSuspend.removeAll(changed.localId);
        emit downloadComplete(changed);
        m_msgs.removeAt(index);
        return true;
    }
    releasePathLocked(m_msgs.at(index).localpath);
    m_msgs[index] = changed;
    holdPathLocked(changed.localpath);
    emit downloadChanged(changed);
    bool ok = true;
    if (StoreRef::Use db{m_store})
        ok = db->saveDownloadFileInfo(changed);
    if (stored)
        *stored = ok;
    return false;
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
        if (i < 0) {
            // Outside the loaded window: the stored row changes, and a waiting one is taken in by
            // the next refill.
            StoreRef::Use db(m_store);
            if (!db || !db->changeDownloadStateByLocalPath(m_username, localpath, farmId, status))
                return false;
            if (status == DOWNLOAD_WAITING)
                m_refillWanted = true;
            return true;
        }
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
    bool stored = true;
    {
        QMutexLocker lock(&m_mutex);
        const int i = indexOfLocked(localId);
        if (i < 0)
            return false;
        complete = changeOneLocked(i, msg, &stored);
    }
    if (complete)
        refillCheck();
    return stored;
}

void FileDownloadTable::changeFarmStateToState(int farmId, int fromState, int toState, int error, const QList<int> &onlyErrors)
{
    QMutexLocker lock(&m_mutex);
    for (FileDownloadMsg_c &m : m_msgs) {
        if (m.farmId == farmId && m.status == fromState && (onlyErrors.isEmpty() || onlyErrors.contains(m.error))) {
            m.status = toState;
            m.error = error;
            emit downloadChanged(m);
        }
    }
    if (StoreRef::Use db{m_store})
        db->changeFarmDownloadStateToState(farmId, m_username, fromState, toState, error, onlyErrors);
}

void FileDownloadTable::resetUnfinishedMsg()
{
    QMutexLocker lock(&m_mutex);
    // The downloads under way before the link went go first again, in the window's order.
    int front = 0;
    for (FileDownloadMsg_c &m : m_msgs) {
        if (m.status != DOWNLOAD_RECEIVING)
            continue;
        m.status = DOWNLOAD_WAITING;
        const FileDownloadMsg_c copy = m;
        emit downloadChanged(copy);
        if (StoreRef::Use db{m_store})
            db->saveDownloadFileInfo(copy);
        m_highPriority.removeAll(copy.localId);
        m_highPriority.insert(front++, copy.localId);
    }
}

namespace {

// newFolder + the rest of path when path lies below oldFolder (by whole segments); else empty.
QString movedPath(const QString &path, QString oldFolder, const QString &newFolder)
{
    while (oldFolder.size() > 1 && (oldFolder.endsWith(QLatin1Char('/')) || oldFolder.endsWith(QLatin1Char('\\'))))
        oldFolder.chop(1);
    if (!path.startsWith(oldFolder))
        return QString();
    const QString rest = path.mid(oldFolder.size());
    if (rest.isEmpty() || (rest.at(0) != QLatin1Char('/') && rest.at(0) != QLatin1Char('\\')))
        return QString();
    QString base = newFolder;
    while (base.size() > 1 && (base.endsWith(QLatin1Char('/')) || base.endsWith(QLatin1Char('\\'))))
        base.chop(1);
    return base + rest;
}

// The kept partial data follows its row; false when it is there and could not be moved.
bool moveTempFile(const QString &oldPath, const QString &newPath)
{
    const QString from = oldPath + QStringLiteral(".Bexo_temp");
    const QString to = newPath + QStringLiteral(".Bexo_temp");
    if (!QFileInfo::exists(from))
        return true;
    QDir().mkpath(QFileInfo(to).absolutePath());
    if (QFileInfo::exists(to))
        QFile::remove(to);
    if (QFile::rename(from, to))
        return true;
    if (QFile::copy(from, to)) {
        QFile::remove(from);
        return true;
    }
    return false;
}

} // namespace

bool FileDownloadTable::changeDownloadPath(QString oldFolder, QString newFolder)
{
    if (oldFolder.trimmed().isEmpty() || newFolder.trimmed().isEmpty()) {
        CommonFunc::outputLog_Info(QStringLiteral("下载目录修改被拒绝：原目录或新目录为空"));
        return false;
    }
    QMutexLocker lock(&m_mutex);
    for (FileDownloadMsg_c &m : m_msgs) {
        if (m.status == DOWNLOAD_COMPLETE)
            continue;
        const QString oldPath = m.localpath;
        const QString newPath = movedPath(oldPath, oldFolder, newFolder);
        if (newPath.isEmpty() || newPath == oldPath)
            continue;   // not below the old folder: it keeps its own place
        if (!moveTempFile(oldPath, newPath)) {
            CommonFunc::outputLog_Info(QStringLiteral("下载临时文件无法移动：") + oldPath + QStringLiteral(".Bexo_temp"));
            continue;   // the row stays with its data
        }
        releasePathLocked(oldPath);
        m.localpath = newPath;
        holdPathLocked(newPath);
        if (m.status == DOWNLOAD_FAILED && m.error == kErrorNoRoom)
            m.status = DOWNLOAD_WAITING;   // the new folder may have room
        const FileDownloadMsg_c copy = m;
        emit downloadChanged(copy);
        if (StoreRef::Use db{m_store}) {
            db->saveDownloadFileInfo(copy);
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
    return true;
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

void FileDownloadTable::CompleteSizePace::update(FileDownloadTable *table, qint64 fileId, int onoroff, int farmId)
{
    if (!table || (fileId == m_fileId && m_clock.isValid() && m_clock.elapsed() < kMs))
        return;
    m_fileId = fileId;
    m_clock.start();
    table->setCompleteSizeFromTempFile(fileId, onoroff, farmId);
}
