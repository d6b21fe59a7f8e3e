// The download queue model.
//
// One download, as the queue drives it (stored = the row in downloadfile, held = in memory):
//
//   queued (addMsg, addDownloadList, addMsgList): stored 0, not held
//        | refill (registry page read, addMsg_init)
//        v
//   [0 waiting] --updateMsg(1)--> [1 downloading] --changeMsgState(6)--> [6 hash check]
//     ^   ^                          |       |                              |      |
//     |   |  resetUnfinishedMsg,     |       | changeMsgState(3)    hash ok |      | hash bad
//     |   +--changeDownloadPath------+       v                              v      v
//     |                                 [3 paused]                    [2 complete] [4 failed]
//     +--changeMsgState(0) from 3 / 4, addDownloadList from 3,        leaves memory; stored 2,
//        changeFarmStateToState 4->0 (farm enabled)                   acknowledged -> stored 5
//
//   farm disabled / link not logged in: 1 -> 4 and 0 -> 4 with error 500000.
//   removal: deleteMsg (3, 4), or for 0, 1 and 6 stop first, then deleteMsgAfterSuspend; a row
//   that completes or goes in between leaves the pending-delete list.
//
// Paging: every refill asks for the user's oldest unfinished rows from offset 0, 20 more than
// are held; taking a row in skips local paths already held.

#include "FileDownloadTable.h"

#include "CommonFunc.h"
#include "DataBase.h"
#include "DataBaseSql.h"
#include "FileIDTable.h"
#include "QueueSeconds.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>

// Keeps the user's download queue as a list in memory that follows the rows in the store. New
// requests are written to the store alone; a later read request, sent as a signal, brings rows
// back through addMsg_init, which gives them their local id and appends them. A clock counts ticks
// and decides when that read goes out, woken early when few waiting or running records are left.
// The scheduler then takes its next id from getFirstWaitingID, high-priority ids first. Records,
// path counts and pending deletes share one mutex, while the receive-thread states have their own.
FileDownloadTable::FileDownloadTable(FileIDTable *idTable, QObject *parent, TickService *ticks)
    : QObject(parent)
    , m_idTable(idTable)
    , m_timer(this, [this](int seconds) { return onTicks(seconds); }, ticks)
{
    // Queued connections between threads can only carry argument types that are registered with
    // Qt, so this comes before the clock starts and the first signal can go out.
    registerTransferRecordMetaTypes();
    qRegisterMetaType<RecvThreadState_c>("RecvThreadState_c");
    m_timer.start(1000);
}

void FileDownloadTable::setDataBase(DataBase *db)
{
    m_store.set(db);
}

void FileDownloadTable::setUserName(QString username)
{
    QMutexLocker lock(&m_mutex);
    m_username = username;
}

QString FileDownloadTable::getUserName()
{
    QMutexLocker lock(&m_mutex);
    return m_username;
}

// ---- paging ----

void FileDownloadTable::clearMsg()
{
    QMutexLocker lock(&m_mutex);
    m_msgs.clear();
    m_heldPaths.clear();
    m_deleteAfterSuspend.clear();
    // With the count at 0 and a refill wanted, the first tick only brings the count to 1 and
    // returns; the second reaches 2 and sends the read. Receivers of clearData therefore get a
    // moment to empty their views before new rows arrive.
    m_ticks = 0;
    m_refillWanted = true;
    m_timer.wake();
    emit clearData();
}

// Paused, failed and hash-checking records do not count. A window full of paused rows thus still
// asks for more, because none of them can give the scheduler work.
int FileDownloadTable::wakedLocked() const
{
    int n = 0;
    for (const FileDownloadMsg_c &m : m_msgs) {
        if (m.status == DOWNLOAD_WAITING || m.status == DOWNLOAD_RECEIVING)
            ++n;
    }
    return n;
}

// An empty window asks for 20 rows; with 35 held the limit is 55, so that the 35 held rows cannot
// fill the whole answer. Clearing the flag and the count here, under the caller's lock, keeps one
// wish for rows from sending two reads.
void FileDownloadTable::prepareRefillLocked(QString *user, int *limit)
{
    *limit = m_msgs.isEmpty() ? m_firstPage : m_msgs.size() + 20;
    *user = m_username;
    m_ticks = 0;
    m_refillWanted = false;
}

void FileDownloadTable::readFromDataBase()
{
    QString user;
    int limit = 0;
    {
        QMutexLocker lock(&m_mutex);
        prepareRefillLocked(&user, &limit);
    }
    // Sent after the lock is released: a directly connected receiver may feed rows into
    // addMsg_init, which locks the same non-recursive mutex and would otherwise deadlock.
    emit readDataFromDataBase(user, limit, 0);
}

// The count goes out unchanged as the limit from offset 0, so rows already held use up part of it.
// The tick count and a refill already wanted stay as they are.
void FileDownloadTable::slotGetMore(int count)
{
    QString user;
    {
        QMutexLocker lock(&m_mutex);
        user = m_username;
    }
    emit readDataFromDataBase(user, count, 0);
}

void FileDownloadTable::timeout()
{
    bool request = false;
    QString user;
    int limit = 0;
    {
        QMutexLocker lock(&m_mutex);
        ++m_ticks;
        // The first tick after a reset never reads, which lets a burst of changes settle into one
        // request.
        if (m_ticks <= 1)
            return;
        if (m_refillWanted) {
            prepareRefillLocked(&user, &limit);
            request = true;
        }
        // This only raises the wish; the read follows one tick later. With 4 waiting records and
        // no other trigger, tick 11 sets the flag and tick 12 sends the request, which puts the
        // count back to 0. While 10 or more are waiting or running the count just grows, so a
        // later drop below 10 is noticed on the next tick.
        if (m_ticks > 10 && wakedLocked() < m_refillThreshold)
            m_refillWanted = true;
    }
    if (request)
        emit readDataFromDataBase(user, limit, 0);
}

int FileDownloadTable::onTicks(int seconds)
{
    // The callback locks m_mutex itself, so it has to run while that mutex is free.
    return queueseconds::run(m_mutex, m_ticks, m_refillWanted, seconds, [this] { timeout(); });
}

void FileDownloadTable::holdPathLocked(const QString &path)
{
    // A missing key starts at 0, so the first holder makes it 1. A count is needed, not a set,
    // because a changed record can end up with a path another one already has.
    ++m_heldPaths[path];
}

void FileDownloadTable::releasePathLocked(const QString &path)
{
    auto it = m_heldPaths.find(path);
    // The key must go when its count reaches 0, since callers test with contains(): a leftover
    // entry would keep addMsg_init from ever taking that path in again. With two holders the first
    // release leaves 1 and the path stays held.
    if (it != m_heldPaths.end() && --it.value() <= 0)
        m_heldPaths.erase(it);
}

// Asks for rows without reading them: timeout sends the request. The wake is needed because the
// clock may be asleep and would not see the new flag.
void FileDownloadTable::refillCheck()
{
    QMutexLocker lock(&m_mutex);
    if (wakedLocked() < m_refillThreshold) {
        m_refillWanted = true;
        m_timer.wake();
    }
}

int FileDownloadTable::addMsg_init(FileDownloadMsg_c msg)
{
    QMutexLocker lock(&m_mutex);
    // The path alone decides here, not the farm. A skipped row returns the id it came with, so the
    // result does not prove that a record was added.
    if (m_heldPaths.contains(msg.localpath))
        return msg.localId;
    // Whatever id the row brought is replaced. The new one is set before the append and the
    // signal, so the list and the receivers know the record by the same id.
    msg.localId = m_idTable->addId(2);
    m_msgs.append(msg);
    holdPathLocked(msg.localpath);
    emit recvNewData(msg);
    qCDebug(lcDb).noquote() << QStringLiteral("addMsg_init \"%1\"").arg(msg.localpath);
    return msg.localId;
}

void FileDownloadTable::clearHighPriority()
{
    QMutexLocker lock(&m_mutex);
    m_highPriority.clear();
}

void FileDownloadTable::addHighPriority(int localId)
{
    QMutexLocker lock(&m_mutex);
    // Ids are kept in the order they were asked for, and a repeated id keeps its first place.
    // Whether the record is held or waiting is not checked here but when getFirstWaitingID takes
    // it.
    if (localId != -1 && !m_highPriority.contains(localId))
        m_highPriority.append(localId);
}

QList<int> FileDownloadTable::getHighPriority()
{
    QMutexLocker lock(&m_mutex);
    return m_highPriority;
}

// ---- lookups ----

int FileDownloadTable::indexOfLocked(int localId) const
{
    for (int i = 0; i < m_msgs.size(); ++i) {
        if (m_msgs.at(i).localId == localId)
            return i;
    }
    return -1;
}

FileDownloadMsg_c FileDownloadTable::getMsg(int localId)
{
    QMutexLocker lock(&m_mutex);
    const int i = indexOfLocked(localId);
    return i < 0 ? FileDownloadMsg_c() : m_msgs.at(i);
}

FileDownloadMsg_c FileDownloadTable::getMsgBySn(int sn)
{
    QMutexLocker lock(&m_mutex);
    for (const FileDownloadMsg_c &m : qAsConst(m_msgs)) {
        if (m.sn == sn)
            return m;
    }
    return FileDownloadMsg_c();
}

bool FileDownloadTable::setMsgSn(int localId, int sn)
{
    QMutexLocker lock(&m_mutex);
    const int i = indexOfLocked(localId);
    if (i < 0)
        return false;
    m_msgs[i].sn = sn;
    return true;
}

FileDownloadMsg_c FileDownloadTable::getMsgByFileId(qint64 fileId, int onoroff, int farmId)
{
    QMutexLocker lock(&m_mutex);
    for (const FileDownloadMsg_c &m : qAsConst(m_msgs)) {
        if (m.id == fileId && m.onoroff == onoroff && m.farmId == farmId)
            return m;
    }
    return FileDownloadMsg_c();
}

FileDownloadMsg_c FileDownloadTable::getMsgDownloading()
{
    QMutexLocker lock(&m_mutex);
    for (const FileDownloadMsg_c &m : qAsConst(m_msgs)) {
        if (m.status == DOWNLOAD_RECEIVING)
            return m;
    }
    return FileDownloadMsg_c();
}

// The farm is not compared; if several held records share the path, the first in queue order is
// returned.
FileDownloadMsg_c FileDownloadTable::getMsgByLocalPath(QString localpath)
{
    QMutexLocker lock(&m_mutex);
    for (const FileDownloadMsg_c &m : qAsConst(m_msgs)) {
        if (m.localpath == localpath)
            return m;
    }
    return FileDownloadMsg_c();
}

QList<FileDownloadMsg_c> FileDownloadTable::getMsgList()
{
    QMutexLocker lock(&m_mutex);
    return m_msgs;
}

// The lock is gone when the caller gets the position, so another thread may already have shifted
// the list. Use the local id, not this number, to reach the record again.
int FileDownloadTable::indexOf(int localId)
{
    QMutexLocker lock(&m_mutex);
    return indexOfLocked(localId);
}

int FileDownloadTable::getMsgState(int localId)
{
    QMutexLocker lock(&m_mutex);
    const int i = indexOfLocked(localId);
    return i < 0 ? -1 : m_msgs.at(i).status;
}

bool FileDownloadTable::exists(qint64 fileId, int onoroff, int farmId)
{
    return getMsgByFileId(fileId, onoroff, farmId).localId != -1;
}

bool FileDownloadTable::existsLocalPath(QString localpath)
{
    QMutexLocker lock(&m_mutex);
    return m_heldPaths.contains(localpath);
}

// Memory decides whether there is an answer and the store decides what it is. A row that is stored
// but not held gives -1, as does a table without a store.
int FileDownloadTable::getDownloadState(QString localpath, int farmId)
{
    QMutexLocker lock(&m_mutex);
    for (const FileDownloadMsg_c &m : qAsConst(m_msgs)) {
        if (m.localpath == localpath && m.farmId == farmId) {
            StoreRef::Use db(m_store);
            return db ? db->getDownloadState(m_username, localpath, farmId) : -1;
        }
    }
    return -1;
}

int FileDownloadTable::getDownloadingNum()
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    for (const FileDownloadMsg_c &m : qAsConst(m_msgs)) {
        if (m.status == DOWNLOAD_RECEIVING)
            ++n;
    }
    return n;
}

int FileDownloadTable::getWakedDownloadNum()
{
    QMutexLocker lock(&m_mutex);
    return wakedLocked();
}

int FileDownloadTable::getProgess(int localId)
{
    QMutexLocker lock(&m_mutex);
    const int i = indexOfLocked(localId);
    // A size of 0 or less is caught first because it is the divisor. The bound keeps the result
    // within 0 to 100 even when the temporary file, from which completeSize may be read, is larger
    // than the expected size.
    if (i < 0 || m_msgs.at(i).filesize <= 0)
        return 0;
    return int(qBound<qint64>(0, transferScaled(m_msgs.at(i).completeSize, 100, m_msgs.at(i).filesize), 100));
}

int FileDownloadTable::getProgessByLocalPath(QString localpath)
{
    QMutexLocker lock(&m_mutex);
    for (const FileDownloadMsg_c &m : qAsConst(m_msgs)) {
        if (m.localpath == localpath)
            return m.filesize <= 0 ? 0 : int(qBound<qint64>(0, transferScaled(m.completeSize, 100, m.filesize), 100));
    }
    return 0;
}

bool FileDownloadTable::existsInDataBase(qint64 fileId, int onoroff, int farmId)
{
    // The name is copied under the table lock, which is released before the store is asked, so a
    // slow query does not hold up the queue. getUserName locks by itself and must not be called
    // with m_mutex held.
    const QString user = getUserName();
    StoreRef::Use db(m_store);
    return db && db->existsInDataBase_Download(user, fileId, onoroff, farmId);
}

QSet<qint64> FileDownloadTable::storedIds(int onoroff, int farmId)
{
    const QString user = getUserName();
    StoreRef::Use db(m_store);
    return db ? db->getDownloadIds(user, onoroff, farmId) : QSet<qint64>();
}

bool FileDownloadTable::existsLocalPathInDataBase(QString localpath)
{
    const QString user = getUserName();
    StoreRef::Use db(m_store);
    return db && db->existsInDataBase_Download(user, localpath);
}

QList<FileDownloadInfo_c> FileDownloadTable::getDownloadedFilesInfo()
{
    const QString user = getUserName();
    StoreRef::Use db(m_store);
    return db ? db->getDownloadedFilesInfo(user) : QList<FileDownloadInfo_c>();
}

void FileDownloadTable::setDownloadedConfirm(qint64 fileId, int onoroff, int farmId)
{
    const QString user = getUserName();
    if (StoreRef::Use db{m_store})
        db->setDownloadedConfirm(user, fileId, onoroff, farmId);
}

void FileDownloadTable::updateFarmIdInfo(int farmId)
{
    const QString user = getUserName();
    if (StoreRef::Use db{m_store})
        db->updateDownloadFileFarmIdInfo(user, farmId);
}

// ---- queuing, choosing, removing ----

void FileDownloadTable::addMsg(FileDownloadMsg_c msg)
{
    CommonFunc::outputLog_Info(tr("加入到表中，%1").arg(msg.filename));
    insertMsg(msg);
}

// The record does not enter m_msgs here and has no local id yet; it becomes visible to lookups and
// the scheduler once a refill has read it back.
void FileDownloadTable::insertMsg(FileDownloadMsg_c msg)
{
    if (StoreRef::Use db{m_store})
        db->saveDownloadFileInfo(msg);
    refillCheck();
}

void FileDownloadTable::addMsgList(QList<FileDownloadMsg_c> list)
{
    if (StoreRef::Use db{m_store})
        db->saveDownloadFilesInfo(list);
    refillCheck();
}

// For each entry, no known state or a completed one queues a new record, a paused one is set
// waiting again, and any other state leaves the record alone. The result counts only newly queued
// records, so a call that just resumes two paused ones returns 0.
int FileDownloadTable::addDownloadList(QList<FileDownloadMsg_c> list, int overwrite)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QMutexLocker lock(&m_mutex);
    QList<FileDownloadMsg_c> fresh;
    for (const FileDownloadMsg_c &given : qAsConst(list)) {
        int held = -1;
        for (int i = 0; i < m_msgs.size(); ++i) {
            if (m_msgs.at(i).localpath == given.localpath && m_msgs.at(i).farmId == given.farmId) {
                held = i;
                break;
            }
        }
        int state = -1;
        // The store is asked only for held records; for others the state stays -1 and the entry
        // goes on as new.
        if (held >= 0) {
            if (StoreRef::Use db{m_store})
                state = db->getDownloadState(m_username, given.localpath, given.farmId);
        }
        if (state == -1 || state == DOWNLOAD_COMPLETE) {
            if (QFileInfo::exists(given.localpath) && overwrite == 0)
                continue;
            // Built field by field so that progress, error or request number in the given record
            // are not carried into the new one. The user is the table's own, whatever the caller
            // filled in.
            FileDownloadMsg_c msg;
            msg.localpath = given.localpath;
            msg.id = given.id;
            msg.type = given.type;
            msg.onoroff = given.onoroff;
            msg.farmId = given.farmId;
            msg.status = DOWNLOAD_WAITING;
            msg.username = m_username;
            // Both slash kinds count as separators. In "D:/in/part.nc" the last one is at 5, so
            // the name starts at 6 and is "part.nc"; without a separator the whole path is the
            // name.
            const int cut = given.localpath.lastIndexOf(separators);
            msg.filename = cut < 0 ? given.localpath : given.localpath.mid(cut + 1);
            fresh.append(msg);
        } else if (state == DOWNLOAD_PAUSED) {
            m_msgs[held].status = DOWNLOAD_WAITING;
            const FileDownloadMsg_c copy = m_msgs.at(held);
            emit downloadChanged(copy);
            if (StoreRef::Use db{m_store})
                db->saveDownloadFileInfo(copy);
        }
    }
    if (StoreRef::Use db{m_store})
        db->saveDownloadFilesInfo(fresh);
    return fresh.size();
}

int FileDownloadTable::requestDownload(FileDownloadMsg_c msg)
{
    // Each request gets exactly one answer, so the list for one request is never empty and first()
    // has something to return.
    return requestDownloads({msg}).first();
}

QList<int> FileDownloadTable::requestDownloads(const QList<FileDownloadMsg_c> &msgs)
{
    QList<int> answers;
    QList<FileDownloadMsg_c> fresh;
    {
        // The lock stays held from the first check to the store write, so no other caller of this
        // table can queue the same path in between.
        QMutexLocker lock(&m_mutex);
        StoreRef::Use db(m_store);
        QSet<QString> asked;
        // Many requests: the store's states of the user's rows are read once per farm.
        QHash<int, QHash<QString, int>> storedByFarm;
        const bool many = msgs.size() > 1;
        for (const FileDownloadMsg_c &msg : msgs) {
            // The farm number contains no bar, so the first bar always ends it and two different
            // farm and path pairs cannot give the same key, even if a path has a bar of its own.
            const QString askKey = QString::number(msg.farmId) + QLatin1Char('|') + msg.localpath;
            if (asked.contains(askKey)) {
                answers.append(DOWNLOAD_WAITING);
                continue;
            }
            asked.insert(askKey);
            // The hash lookup rules out most paths without a scan. It knows nothing of farms, so a
            // hit still needs the loop to find a record with the same farm.
            const bool held = m_heldPaths.contains(msg.localpath) && [&] {
                for (const FileDownloadMsg_c &m : qAsConst(m_msgs)) {
                    if (m.localpath == msg.localpath && m.farmId == msg.farmId)
                        return true;
                }
                return false;
            }();
            int state = -1;
            if (db && many) {
                auto farm = storedByFarm.find(msg.farmId);
                if (farm == storedByFarm.end())
                    farm = storedByFarm.insert(msg.farmId, db->getDownloadStates(m_username, msg.farmId));
                state = farm->value(msg.localpath, -1);
            } else if (db) {
                state = db->getDownloadState(m_username, msg.localpath, msg.farmId);
            }
            // Out of the window: a finished row counts as not queued, a waiting one is still waiting.
            if (!held && state != DOWNLOAD_WAITING)
                state = -1;
            // A real state is never -1 here, so the answer -1 can only mean newly queued. Example:
            // a completed row that is no longer held was set to -1 above; if its file is still on
            // disk the answer is -2, and if the file is gone the download is queued again.
            if (state != -1) {
                answers.append(state);
            } else if (QFileInfo::exists(msg.localpath)) {
                answers.append(kRequestLocalFileExists);
            } else {
                answers.append(kRequestQueued);
                fresh.append(msg);
            }
        }
        if (!fresh.isEmpty()) {
            CommonFunc::outputLog_Info(tr("加入到表中，%1").arg(fresh.size() == 1 ? fresh.first().filename
                                                                                 : QString::number(fresh.size())));
            if (db)
                db->saveDownloadFilesInfo(fresh);
        }
    }
    if (!fresh.isEmpty())
        refillCheck();
    return answers;
}

// Only chooses: the record's status stays waiting. The caller has to change it before asking
// again, or the same id can come back. The result is -1 when nothing waits.
int FileDownloadTable::getFirstWaitingID()
{
    QMutexLocker lock(&m_mutex);
    int result = -1;
    if (m_highPriority.isEmpty()) {
        for (const FileDownloadMsg_c &m : qAsConst(m_msgs)) {
            if (m.status == DOWNLOAD_WAITING) {
                result = m.localId;
                break;
            }
        }
        CommonFunc::outputLog_Info(QStringLiteral("下载队列中文件个数为%1下载队列中文件id为%2")
                                       .arg(m_msgs.size()).arg(result));
        return result;
    }
    // Only a record that is still held and still waiting: one the user paused or removed since
    // its id was queued is not started again.
    while (!m_highPriority.isEmpty()) {
        // An id leaves the list whether or not it can be used. With 7 paused and 9 waiting in the
        // list 7, 9, the loop drops 7, returns 9 and leaves the list empty.
        const int id = m_highPriority.takeFirst();
        const int i = indexOfLocked(id);
        if (i >= 0 && m_msgs.at(i).status == DOWNLOAD_WAITING) {
            result = id;
            break;
        }
    }
    // The high-priority ids were all stale, so the choice falls back to queue order; otherwise
    // this call would report no work although records are waiting.
    if (result == -1) {
        for (const FileDownloadMsg_c &m : qAsConst(m_msgs)) {
            if (m.status == DOWNLOAD_WAITING) {
                result = m.localId;
                break;
            }
        }
    }
    CommonFunc::outputLog_Info(QStringLiteral("高优先级下载队列中文件个数为%1高优先级的下载队列中文件id为%2")
                                   .arg(m_highPriority.size()).arg(result));
    return result;
}

bool FileDownloadTable::removeLocked(int index)
{
    // Lets callers pass the result of indexOfLocked straight in; an unknown id changes nothing and
    // sends no signal.
    if (index < 0)
        return false;
    // Taken out as a copy, because the path, the ids and the signal below still need the record
    // after it has left the list.
    const FileDownloadMsg_c msg = m_msgs.takeAt(index);
    releasePathLocked(msg.localpath);
    m_deleteAfterSuspend.removeAll(msg.localId);
    if (StoreRef::Use db{m_store})
        db->deleteDownloadFileInfo(m_username, msg.id, msg.onoroff, msg.farmId, msg.localpath);
    emit downloadRemoved(msg);
    return true;
}

bool FileDownloadTable::deleteMsg(int localId)
{
    bool removed;
    {
        QMutexLocker lock(&m_mutex);
        removed = removeLocked(indexOfLocked(localId));
    }
    refillCheck();
    return removed;
}

bool FileDownloadTable::deleteMsgByLocalPath(QString localpath)
{
    // Lookup and removal are two separate holds of the lock. If the record goes in between,
    // deleteMsg no longer finds its id and returns false.
    const int id = getMsgByLocalPath(localpath).localId;
    return id != -1 && deleteMsg(id);
}

void FileDownloadTable::addDeleteAfterSuspend(int localId)
{
    QMutexLocker lock(&m_mutex);
    // Only held records can be marked, so an id whose record has already completed or been removed
    // leaves no mark behind.
    if (indexOfLocked(localId) >= 0 && !m_deleteAfterSuspend.contains(localId))
        m_deleteAfterSuspend.append(localId);
}

bool FileDownloadTable::isDeletePending(int localId)
{
    QMutexLocker lock(&m_mutex);
    return m_deleteAfterSuspend.contains(localId);
}

void FileDownloadTable::deleteMsgAfterSuspend(int localId)
{
    {
        QMutexLocker lock(&m_mutex);
        // Without a mark nothing is deleted, so this can be called after any stop, including a
        // plain pause by the user.
        if (m_deleteAfterSuspend.contains(localId)) {
            removeLocked(indexOfLocked(localId));
            // removeLocked clears the mark only when it finds the record; this also clears it when
            // the record is already gone.
            m_deleteAfterSuspend.removeAll(localId);
        }
    }
    refillCheck();
}

// ---- receive threads ----

void FileDownloadTable::addRecvThreadState(RecvThreadState_c state)
{
    // A mutex of its own lets receive threads report their state without waiting for store writes
    // done under the table lock.
    QMutexLocker lock(&m_threadStateMutex);
    // File id, onoroff and farm together are the key. A second report for the same key replaces
    // the entry, so there is at most one per key and the lookups can stop at the first match.
    for (RecvThreadState_c &s : m_threadStates) {
        if (s.fileId == state.fileId && s.onoroff == state.onoroff && s.farmId == state.farmId) {
            s = state;
            return;
        }
    }
    m_threadStates.append(state);
}

// Changes an existing entry only. Without an earlier addRecvThreadState it returns false and
// stores nothing.
bool FileDownloadTable::setRecvThreadState(qint64 fileId, int onoroff, int farmId, int state)
{
    QMutexLocker lock(&m_threadStateMutex);
    for (RecvThreadState_c &s : m_threadStates) {
        if (s.fileId == fileId && s.onoroff == onoroff && s.farmId == farmId) {
            s.state = state;
            return true;
        }
    }
    return false;
}

int FileDownloadTable::getRecvThreadState(qint64 fileId, int onoroff, int farmId)
{
    QMutexLocker lock(&m_threadStateMutex);
    for (const RecvThreadState_c &s : qAsConst(m_threadStates)) {
        if (s.fileId == fileId && s.onoroff == onoroff && s.farmId == farmId)
            return s.state;
    }
    return RECV_THREAD_NONE;
}

// Setting a state to ended does not drop the entry; only this call does, after which
// getRecvThreadState gives RECV_THREAD_NONE again.
bool FileDownloadTable::removeRecvThreadState(qint64 fileId, int onoroff, int farmId)
{
    QMutexLocker lock(&m_threadStateMutex);
    for (int i = 0; i < m_threadStates.size(); ++i) {
        const RecvThreadState_c &s = m_threadStates.at(i);
        if (s.fileId == fileId && s.onoroff == onoroff && s.farmId == farmId) {
            m_threadStates.removeAt(i);
            return true;
        }
    }
    return false;
}
