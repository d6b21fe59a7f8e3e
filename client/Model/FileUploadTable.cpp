// The upload queue model.
//
// One upload, as the queue and its callers drive it:
//
//   saved (addMsg, addMsgList, plug-in intake) --refill--> [1 waiting] <-----------------+
//                                                              | scheduler              |
//                                                              v                        |
//   [5 paused] <--user-- [2 uploading] --all bytes sent--> [3 farm check]               |
//                            |                                  | farm ok      reset after a
//                            v farm refuses / file missing      v              reconnection
//                       [7 failed, error]               [4 complete] leaves     (3 -> 1)
//                                                       the window, uploadComplete
//
//   On a refill, stored 2 and 3 (and 7 of an online order) come back as 1 and first in line.

#include "FileUploadTable.h"

#include "CommonFunc.h"
#include "DataBase.h"
#include "DataBaseSql.h"
#include "FileIDTable.h"
#include "QueueSeconds.h"

#include <QFile>
#include <QMutexLocker>

FileUploadTable::FileUploadTable(FileIDTable *idTable, QObject *parent, TickService *ticks)
    : QObject(parent)
    , m_idTable(idTable)
    , m_timer(this, [this](int seconds) { return onTicks(seconds); }, ticks)
{
    // Queued signal connections copy their arguments, which Qt can do only for registered types.
    // This has to happen before the first such signal crosses threads.
    registerTransferRecordMetaTypes();
    qRegisterMetaType<SendThreadState_c>("SendThreadState_c");
    m_timer.start(1000);
}

void FileUploadTable::setDataBase(DataBase *db)
{
    m_store.set(db);
}

void FileUploadTable::setUserName(QString username)
{
    QMutexLocker lock(&m_mutex);
    m_username = username;
}

QString FileUploadTable::getUserName()
{
    QMutexLocker lock(&m_mutex);
    return m_username;
}

// ---- internal ----

int FileUploadTable::indexOfLocked(int id) const
{
    for (int i = 0; i < m_msgs.size(); ++i) {
        if (m_msgs.at(i).localId == id)
            return i;
    }
    return -1;
}

// Matches on all three values, so the same uploadFileId under another farm or another numtype
// counts as a different record.
int FileUploadTable::indexByUploadIdLocked(qint64 uploadFileId, int numtype, int farmId) const
{
    for (int i = 0; i < m_msgs.size(); ++i) {
        const FileUploadMsg_c &m = m_msgs.at(i);
        if (m.uploadFileId == uploadFileId && m.numtype == numtype && m.farmId == farmId)
            return i;
    }
    return -1;
}

// Finds a record by the file it stands for rather than by an id, so a row fresh from the database,
// which has no local id yet, can be compared with the window.
int FileUploadTable::indexByFileKeyLocked(const FileUploadMsg_c &msg) const
{
    for (int i = 0; i < m_msgs.size(); ++i) {
        const FileUploadMsg_c &m = m_msgs.at(i);
        if (m.uploadpath == msg.uploadpath && m.ordernum == msg.ordernum && m.projectnum == msg.projectnum)
            return i;
    }
    return -1;
}

// Counts the records that still have sending ahead of them. Paused, failed and checking ones are
// left out, so a window filled with those still asks for more rows. The caller holds m_mutex.
int FileUploadTable::wakedLocked() const
{
    int n = 0;
    for (const FileUploadMsg_c &m : m_msgs) {
        if (m.status == UPLOAD_WAITING || m.status == UPLOAD_SENDING)
            ++n;
    }
    return n;
}

int FileUploadTable::getWakedUploadNum()
{
    return wakedLocked();
}

void FileUploadTable::refillCheckLocked()
{
    // Only raises the flag and wakes the timer; the database is read later, in timeout(). A burst
    // of adds or removals therefore ends in one read instead of one per call.
    if (wakedLocked() < m_refillThreshold) {
        m_refillWanted = true;
        m_timer.wake();
    }
}

void FileUploadTable::refillLocked(int count, bool fromTimer)
{
    m_highPriority.clear();
    QList<FileUploadMsg_c> rows;
    if (StoreRef::Use db{m_store})
        rows = db->readUploadFileInfo(m_username, count, 0);
    for (const FileUploadMsg_c &row : rows) {
        if (row.status == UPLOAD_COMPLETE)
            continue;
        // The record is built field by field. What is not copied, such as sn, zipSize, zipPath and
        // completeSize, starts at its default, so the progress of an earlier run is not carried
        // over.
        FileUploadMsg_c msg;
        msg.hash = row.hash;
        msg.filesize = row.filesize;
        msg.filemtime = row.filemtime;
        msg.createtime = row.createtime;
        msg.localpath = row.localpath;
        msg.filename = row.filename;
        msg.uploadpath = row.uploadpath;
        msg.ordernum = row.ordernum;
        msg.projectnum = row.projectnum;
        msg.numtype = row.numtype;
        msg.username = row.username;
        msg.completetime = row.completetime;
        msg.uploadFileId = row.uploadFileId;
        msg.farmId = row.farmId;
        // Why it failed, as stored: shown on the row, and what a farm's new login asks of it.
        msg.error = row.error;

        // The reloaded status is set in memory only; this method does not write it back to the
        // row.
        const UploadReload_c reload = uploadStateOnReload(row.numtype, row.status);
        const bool urgent = reload.urgent;
        msg.status = reload.status;

        const int held = indexByFileKeyLocked(msg);
        // The window's record wins over its stored row, because its state and progress may be
        // newer. Only the hash is taken over. Without this check a file being sent would enter the
        // window a second time under another local id.
        if (held >= 0) {
            if (m_msgs.at(held).hash != msg.hash)
                m_msgs[held].hash = msg.hash;
            continue;
        }
        // The id is taken after the duplicate check, so rows already held use up no numbers. A
        // file loaded again after clearMsg() gets a new one.
        msg.localId = m_idTable->addId(msg.numtype);
        m_msgs.append(msg);
        emit recvNewData(msg);
        if (urgent)
            m_highPriority.append(msg.localId);
    }
    // A read asked for with a count of its own (slotGetMore) leaves the tick count and a pending
    // request as they are, so the regular refill still follows.
    if (fromTimer) {
        m_ticks = 0;
        m_refillWanted = false;
    }
}

// ---- paging ----

void FileUploadTable::timeout()
{
    QMutexLocker lock(&m_mutex);
    // m_ticks counts the calls since the last regular refill. After one, call 1 returns at once
    // and call 2 may read if a refill was asked for. If nobody asked, call 11 is the first to look
    // for a low count and raise the flag, and call 12 does the read.
    ++m_ticks;
    if (m_ticks <= 1)
        return;
    // The count covers what is already held plus 20 more: with 50 records in the window it asks
    // for 70 rows, and refillLocked() skips those it recognises.
    if (m_refillWanted)
        refillLocked(m_msgs.isEmpty() ? m_firstPage : m_msgs.size() + 20, true);
    if (m_ticks > 10 && wakedLocked() < m_refillThreshold)
        m_refillWanted = true;
}

int FileUploadTable::onTicks(int seconds)
{
    return queueseconds::run(m_mutex, m_ticks, m_refillWanted, seconds, [this] { timeout(); });
}

bool FileUploadTable::readFromDataBase()
{
    QMutexLocker lock(&m_mutex);
    // Reads at once instead of waiting for the ticks, and settles a pending refill request as the
    // timer would.
    refillLocked(m_msgs.isEmpty() ? m_firstPage : m_msgs.size() + 20, true);
    return false;
}

void FileUploadTable::slotGetMore(int count)
{
    QMutexLocker lock(&m_mutex);
    refillLocked(count, false);
}

void FileUploadTable::clearMsg()
{
    QMutexLocker lock(&m_mutex);
    // The two priority lists hold local ids of window records, so they are emptied together with
    // it. Stored rows are not touched. With the ticks at 0 and the flag up, the next read comes on
    // the second call of timeout().
    m_msgs.clear();
    m_highPriority.clear();
    m_resumeFirst.clear();
    m_ticks = 0;
    m_refillWanted = true;
    m_timer.wake();
    // The screens drop the previous user's rows.
    emit clearData();
}

// ---- lookups ----

FileUploadMsg_c FileUploadTable::getMsg(int id)
{
    QMutexLocker lock(&m_mutex);
    const int i = indexOfLocked(id);
    // An unknown id yields a default-built record, not an error, so the caller has to tell the two
    // apart by the fields.
    return i < 0 ? FileUploadMsg_c() : m_msgs.at(i);
}

FileUploadMsg_c FileUploadTable::getMsgBySn(int sn)
{
    QMutexLocker lock(&m_mutex);
    for (const FileUploadMsg_c &m : qAsConst(m_msgs)) {
        if (m.sn == sn)
            return m;
    }
    return FileUploadMsg_c();
}

FileUploadMsg_c FileUploadTable::getMsgByUploadFileId(qint64 uploadFileId, int numtype, int farmId)
{
    QMutexLocker lock(&m_mutex);
    const int i = indexByUploadIdLocked(uploadFileId, numtype, farmId);
    return i < 0 ? FileUploadMsg_c() : m_msgs.at(i);
}

FileUploadMsg_c FileUploadTable::getMsgByUploadFildIdFromDataBase(qint64 uploadFileId, int numtype, int farmId)
{
    QMutexLocker lock(&m_mutex);
    StoreRef::Use db(m_store);
    return db ? db->readUploadFileInfoByUploadId(uploadFileId, numtype, farmId) : FileUploadMsg_c();
}

int FileUploadTable::getMsgState(int id)
{
    QMutexLocker lock(&m_mutex);
    const int i = indexOfLocked(id);
    // -1 stands for a record that is not in the window; it may still have a row in the database.
    return i < 0 ? -1 : m_msgs.at(i).status;
}

bool FileUploadTable::exists(int sn)
{
    QMutexLocker lock(&m_mutex);
    for (const FileUploadMsg_c &m : qAsConst(m_msgs)) {
        if (m.sn == sn)
            return true;
    }
    return false;
}

int FileUploadTable::getProgess(int id)
{
    QMutexLocker lock(&m_mutex);
    const int i = indexOfLocked(id);
    if (i < 0)
        return 0;
    // Percent of what goes on the wire: the packed file once there is one, else the file itself.
    const FileUploadMsg_c &m = m_msgs.at(i);
    // With a completeSize of 50 and a zipSize of 200 the result is 25, whatever the size of the
    // unpacked file. A measure of zero gives 0 rather than a division by zero, and the bounds hold
    // the result within 0 to 100.
    const qint64 measure = m.zipSize > 0 ? m.zipSize : m.filesize;
    if (measure <= 0)
        return 0;
    return int(qBound<qint64>(0, transferScaled(m.completeSize, 100, measure), 100));
}

int FileUploadTable::getUploadingNum()
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    for (const FileUploadMsg_c &m : qAsConst(m_msgs)) {
        if (m.status == UPLOAD_SENDING)
            ++n;
    }
    return n;
}

QList<int> FileUploadTable::getUploadingID()
{
    QMutexLocker lock(&m_mutex);
    QList<int> ids;
    for (const FileUploadMsg_c &m : qAsConst(m_msgs)) {
        if (m.status == UPLOAD_SENDING)
            ids.append(m.localId);
    }
    return ids;
}

QList<FileUploadMsg_c> FileUploadTable::getMsgUploading()
{
    QMutexLocker lock(&m_mutex);
    QList<FileUploadMsg_c> list;
    for (const FileUploadMsg_c &m : qAsConst(m_msgs)) {
        if (m.status == UPLOAD_SENDING)
            list.append(m);
    }
    return list;
}

QList<FileUploadMsg_c> FileUploadTable::getMsgChecking()
{
    QMutexLocker lock(&m_mutex);
    QList<FileUploadMsg_c> list;
    for (const FileUploadMsg_c &m : qAsConst(m_msgs)) {
        if (m.status == UPLOAD_AWAITING_CHECK)
            list.append(m);
    }
    return list;
}

QList<FileUploadMsg_c> FileUploadTable::getMsgMoving()
{
    QMutexLocker lock(&m_mutex);
    QList<FileUploadMsg_c> list;
    for (const FileUploadMsg_c &m : qAsConst(m_msgs)) {
        if (m.status == UPLOAD_COMPLETE && m.numtype == 0)
            list.append(m);
    }
    return list;
}

QList<FileUploadMsg_c> FileUploadTable::getMsgList()
{
    QMutexLocker lock(&m_mutex);
    return m_msgs;
}

qint64 FileUploadTable::getUploadingFileCompleteSize(QString ordernum)
{
    qCDebug(lcDb) << "into 21";
    QMutexLocker lock(&m_mutex);
    qint64 sum = 0;
    for (const FileUploadMsg_c &m : qAsConst(m_msgs)) {
        if (m.ordernum != ordernum)
            continue;
        // For a file of 1000 bytes packed into 400, with 100 of them sent, this adds 250. A record
        // being sent that has no packed size yet adds nothing, while one awaiting the farm's check
        // counts in full, as its bytes have all gone out.
        if ((m.status == UPLOAD_SENDING || m.status == UPLOAD_PAUSED) && m.zipSize > 0)   // packed bytes sent, on the file's scale
            sum += qBound<qint64>(0, transferScaled(m.completeSize, m.filesize, m.zipSize), m.filesize);
        else if (m.status == UPLOAD_AWAITING_CHECK)
            sum += m.filesize;
    }
    qCDebug(lcDb) << "leave 20";
    return sum;
}

int FileUploadTable::getFirstWaitingID()
{
    QMutexLocker lock(&m_mutex);
    // Three sources are tried in order: m_resumeFirst, m_highPriority, then the window from its
    // front. The id returned is not taken off its list, so asking again gives the same one until
    // the caller moves that record out of the waiting state.
    while (!m_resumeFirst.isEmpty()) {
        const int id = m_resumeFirst.first();
        const int i = indexOfLocked(id);
        if (i >= 0 && m_msgs.at(i).status == UPLOAD_WAITING) {
            CommonFunc::outputLog_Info(QStringLiteral("断线前正在上传的文件优先，个数为%1文件id为%2").arg(m_resumeFirst.size()).arg(id));
            return id;
        }
        // The head has left the window or is no longer waiting. It is dropped for good: if the
        // record is paused and resumed later, it no longer takes precedence through this entry.
        m_resumeFirst.removeFirst();
    }
    while (!m_highPriority.isEmpty()) {
        const int id = m_highPriority.first();
        const int i = indexOfLocked(id);
        if (i >= 0 && m_msgs.at(i).status == UPLOAD_WAITING) {
            CommonFunc::outputLog_Info(QStringLiteral("高优先级上传队列中文件个数为%1高优先级的上传队列中文件id为%2")
                                           .arg(m_highPriority.size()).arg(id));
            return id;
        }
        m_highPriority.removeFirst();
    }
    // Stays -1 when nothing in the window is waiting, even if the database holds further waiting
    // rows; those have to come in by a refill first.
    int result = -1;
    for (const FileUploadMsg_c &m : qAsConst(m_msgs)) {
        if (m.status == UPLOAD_WAITING) {
            result = m.localId;
            break;
        }
    }
    CommonFunc::outputLog_Info(QStringLiteral("上传队列中文件个数为%1上传队列中文件id为%2")
                                   .arg(m_msgs.size()).arg(result));
    return result;
}

bool FileUploadTable::isAllFileUploaded(QString ordernum)
{
    // getUserName() takes and releases m_mutex by itself, so the window is not locked while the
    // database works. Without a store the answer is false, the same as for an unfinished order.
    const QString user = getUserName();
    StoreRef::Use db(m_store);
    return db && db->UploadProgressForOrder(user, ordernum) == 100;
}

FileUploadMsg_c FileUploadTable::getNoHashMsgFromDataBase()
{
    const QString user = getUserName();
    StoreRef::Use db(m_store);
    return db ? db->readNoHashUploadFileInfo(user, 1, 0) : FileUploadMsg_c();
}

QList<FileUploadMsg_c> FileUploadTable::getReadyMsgFromDataBase(QString ordernum)
{
    const QString user = getUserName();
    StoreRef::Use db(m_store);
    return db ? db->readReadyUploadFileInfo(user, ordernum, 5, 0) : QList<FileUploadMsg_c>();
}

QString FileUploadTable::getCurrentUploadOrderNum()
{
    QMutexLocker lock(&m_mutex);
    return m_currentOrderNum;
}

QString FileUploadTable::getCurrentUploadProjectNum()
{
    QMutexLocker lock(&m_mutex);
    return m_currentProjectNum;
}

int FileUploadTable::getCurrentUploadFarmId()
{
    QMutexLocker lock(&m_mutex);
    return m_currentFarmId;
}

QList<int> FileUploadTable::getHighPriority()
{
    QMutexLocker lock(&m_mutex);
    return m_highPriority;
}

int FileUploadTable::getSendThreadState(int id)
{
    // Sender states have a mutex of their own, so these calls need not wait for a refill or a save
    // that holds m_mutex.
    QMutexLocker lock(&m_sendThreadMutex);
    for (const SendThreadState_c &s : qAsConst(m_sendThreads)) {
        if (s.id == id)
            return s.state;
    }
    return SEND_THREAD_NONE;
}

QList<int> FileUploadTable::getActiveSendThreadIds()
{
    QMutexLocker lock(&m_sendThreadMutex);
    QList<int> ids;
    for (const SendThreadState_c &s : qAsConst(m_sendThreads)) {
        // A sender counts as active from its creation, before it sends anything. Entries in other
        // states are listed only by getSendThreadIds().
        if (s.state == SEND_THREAD_CREATED || s.state == SEND_THREAD_SENDING)
            ids.append(s.id);
    }
    return ids;
}

QList<int> FileUploadTable::getSendThreadIds()
{
    QMutexLocker lock(&m_sendThreadMutex);
    QList<int> ids;
    for (const SendThreadState_c &s : qAsConst(m_sendThreads))
        ids.append(s.id);
    return ids;
}

// ---- writers ----

void FileUploadTable::setCurrentUploadOrderNum(QString ordernum)
{
    bool changed;
    {
        QMutexLocker lock(&m_mutex);
        // Compared before the assignment, so that setting the same order again sends no signal. A
        // non-empty order ends the current project; an empty one clears only itself and leaves the
        // project alone.
        changed = m_currentOrderNum != ordernum;
        m_currentOrderNum = ordernum;
        if (!ordernum.isEmpty())
            m_currentProjectNum.clear();
    }
    // Told without the lock: a listener may read the table at once.
    if (changed)
        emit currentOrderChanged(ordernum);
}

void FileUploadTable::setCurrentUploadProjectNum(QString projectnum)
{
    bool orderEnded = false;
    {
        QMutexLocker lock(&m_mutex);
        m_currentProjectNum = projectnum;
        if (!projectnum.isEmpty()) {
            // Noted before the order is cleared, or the signal below would have nothing to go by.
            // With order A current, setting project P announces an empty order; setting an empty
            // project leaves A in place and says nothing.
            orderEnded = !m_currentOrderNum.isEmpty();
            m_currentOrderNum.clear();
        }
    }
    if (orderEnded)
        emit currentOrderChanged(QString());
}

void FileUploadTable::setCurrentUploadFarmId(int farmId)
{
    QMutexLocker lock(&m_mutex);
    m_currentFarmId = farmId;
}

int FileUploadTable::addMsg(FileUploadMsg_c msg)
{
    qCDebug(lcDb).noquote() << QStringLiteral("往数据库中添加：\"%1\"ordernum:\"%2\"").arg(msg.localpath, msg.ordernum);
    QMutexLocker lock(&m_mutex);
    // The record goes to the database only and does not join the window here. A refill brings it
    // in once few enough records are waiting or uploading, which keeps a large intake out of
    // memory.
    if (StoreRef::Use db{m_store})
        db->saveUploadFileInfo(msg);
    refillCheckLocked();
    return msg.localId;
}

void FileUploadTable::addMsgList(QList<FileUploadMsg_c> list)
{
    QMutexLocker lock(&m_mutex);
    // The whole list goes to the store in one call, followed by one refill check.
    if (StoreRef::Use db{m_store})
        db->saveUploadFilesInfo(list);
    refillCheckLocked();
}

void FileUploadTable::insertMsg(FileUploadMsg_c msg)
{
    // A row without either number would belong to no order and no project, so it is not saved.
    // Otherwise the row is stored without asking for a refill and waits for the next one.
    if (msg.ordernum.isEmpty() && msg.projectnum.isEmpty())
        return;
    if (StoreRef::Use db{m_store})
        db->saveUploadFileInfo(msg);
}

int FileUploadTable::addMsg_init(FileUploadMsg_c msg)
{
    QMutexLocker lock(&m_mutex);
    // The opposite of addMsg(): the record enters the window directly and is not saved here. If
    // the file is already held, just its hash is updated and no second record or signal arises.
    const int held = indexByFileKeyLocked(msg);
    if (held >= 0) {
        if (m_msgs.at(held).hash != msg.hash)
            m_msgs[held].hash = msg.hash;
        return msg.localId;
    }
    msg.localId = m_idTable->addId(msg.numtype);
    m_msgs.append(msg);
    emit recvNewData(msg);
    return msg.localId;
}

bool FileUploadTable::updateMsg(FileUploadMsg_c msg)
{
    QMutexLocker lock(&m_mutex);
    const int i = indexByUploadIdLocked(msg.uploadFileId, msg.numtype, msg.farmId);
    if (i < 0)
        return false;   // no record matched: nothing completed
    // The caller's copy is matched by its upload id and may carry another local id. The held one
    // is kept, because the rest of the program knows the record by it.
    msg.localId = m_msgs.at(i).localId;
    // Has to run before the status is looked at: a failed save turns msg into a failed record,
    // which then takes the second branch and stays visible instead of being announced as complete.
    const bool stored = storeLocked(msg);
    if (msg.status == UPLOAD_COMPLETE) {
        m_msgs.removeAt(i);
        refillCheckLocked();
        emit uploadComplete(msg);
    } else {
        m_msgs[i] = msg;
        emit uploadChanged(msg);
    }
    return stored;
}

bool FileUploadTable::storeLocked(FileUploadMsg_c &msg)
{
    // Takes the record by reference because a failed save changes it. Callers must keep and
    // announce the record as it is after this call. With no database attached there is nothing to
    // fail, and the result is true.
    StoreRef::Use db{m_store};
    if (!db || db->saveUploadFileInfo(msg))
        return true;
    // A full or read-only data folder: the upload must not go on as if its row were recorded.
    // The store keeps the row as it last held it; this one stops with a visible error.
    CommonFunc::outputLog_Info(QStringLiteral("上传记录无法写入数据库（数据文件夹只读或已满），停止上传 fileid=")
                               + QString::number(msg.uploadFileId) + QStringLiteral(" ") + msg.localpath);
    // A record that had already failed keeps its own error, so the first cause is not hidden by
    // the storage problem.
    if (msg.status != UPLOAD_FAILED) {
        msg.status = UPLOAD_FAILED;
        msg.error = kErrorNotStored;
    }
    msg.completetime.clear();
    return false;
}

bool FileUploadTable::applyStateLocked(int index, int state)
{
    // Returns true when the record left the window (state 4).
    FileUploadMsg_c copy = m_msgs.at(index);
    copy.status = state;
    storeLocked(copy);
    // Read from the copy after saving, not from the requested state: asked for 4 with a save that
    // fails, the copy holds 7 and the record stays. When this returns true, the index already
    // names the next record or the end of the list.
    const bool left = copy.status == UPLOAD_COMPLETE;
    if (left) {
        m_msgs.removeAt(index);
        emit uploadComplete(copy);
    } else {
        m_msgs[index] = copy;
        emit uploadChanged(copy);
    }
    return left;
}

bool FileUploadTable::changeMsgState(int id, int state)
{
    QMutexLocker lock(&m_mutex);
    qCDebug(lcDb) << "into 06" << id << state << m_msgs.size();
    const int i = indexOfLocked(id);
    if (i < 0)
        return false;
    // A refill is asked for only when a record has left. After a pause or a failure the low count
    // is noticed by timeout() instead.
    if (applyStateLocked(i, state))
        refillCheckLocked();
    qCDebug(lcDb) << "leave 06";
    return true;
}

bool FileUploadTable::restartMsg(int id)
{
    QMutexLocker lock(&m_mutex);
    const int i = indexOfLocked(id);
    if (i < 0)
        return false;
    FileUploadMsg_c copy = m_msgs.at(i);
    // The path and the reason for the failure are read before restartUpload() works on the copy,
    // since it may change those fields.
    const QString zip = copy.zipPath;
    const bool afresh = copy.status == UPLOAD_FAILED && copy.error == kUploadSourceChanged;
    // A refused restart ends here with the window, the row and the packed file untouched, because
    // only the copy was handed over.
    if (!restartUpload(copy))
        return false;
    if (afresh && !zip.isEmpty())
        QFile::remove(zip);   // packed from the old file
    storeLocked(copy);
    m_msgs[i] = copy;
    emit uploadChanged(copy);
    return true;
}

bool FileUploadTable::changeMsgStateByFileUploadId(qint64 uploadFileId, int numtype, int farmId, int state)
{
    return changeByUploadId(uploadFileId, numtype, farmId, std::nullopt, state);
}

bool FileUploadTable::changeMsgStateByFileUploadIdFrom(qint64 uploadFileId, int numtype, int farmId, int from, int state)
{
    return changeByUploadId(uploadFileId, numtype, farmId, from, state);
}

bool FileUploadTable::changeByUploadId(qint64 uploadFileId, int numtype, int farmId, std::optional<int> from, int state)
{
    QMutexLocker lock(&m_mutex);
    const int i = indexByUploadIdLocked(uploadFileId, numtype, farmId);
    // The expected state is tested under the same lock that covers the change, so no other thread
    // can move the record in between. With from at 2, a record the user has just paused (5) is
    // left alone; without a from, any state is accepted.
    if (i < 0 || (from && m_msgs.at(i).status != *from))
        return false;
    if (applyStateLocked(i, state))
        refillCheckLocked();
    return true;
}

// The field is passed as a member pointer, so orders and projects share one loop. The result tells
// whether a record matched, not whether its save succeeded.
bool FileUploadTable::changeStateWhereLocked(QString FileUploadMsg_c::*field, const QString &value, int state)
{
    bool any = false, left = false;
    int i = 0;
    while (i < m_msgs.size()) {
        if (m_msgs.at(i).*field != value) {
            ++i;
            continue;
        }
        any = true;
        // A removed record lets the next one move into its place.
        if (applyStateLocked(i, state))
            left = true;
        else
            ++i;
    }
    // One check after the loop is enough, however many records left.
    if (left)
        refillCheckLocked();
    return any;
}

bool FileUploadTable::changeMsgStateByOrderNum(QString ordernum, int state)
{
    QMutexLocker lock(&m_mutex);
    return changeStateWhereLocked(&FileUploadMsg_c::ordernum, ordernum, state);
}

bool FileUploadTable::changeMsgStateByProjectNum(QString projectnum, int state)
{
    QMutexLocker lock(&m_mutex);
    return changeStateWhereLocked(&FileUploadMsg_c::projectnum, projectnum, state);
}

void FileUploadTable::changeOrderStateToState(QString ordernum, int fromState, int toState)
{
    QMutexLocker lock(&m_mutex);
    for (FileUploadMsg_c &m : m_msgs) {
        if (m.ordernum == ordernum && m.status == fromState) {
            m.status = toState;
            // Runs before the signal, since a failed save turns m into a failed record and
            // listeners should see that. Records are changed in place and none is removed, which
            // keeps the loop's references valid.
            storeLocked(m);
            emit uploadChanged(m);
        }
    }
}

void FileUploadTable::changeProjectStateToState(QString projectnum, int fromState, int toState)
{
    QMutexLocker lock(&m_mutex);
    for (FileUploadMsg_c &m : m_msgs) {
        if (m.projectnum == projectnum && m.status == fromState) {
            m.status = toState;
            storeLocked(m);
            emit uploadChanged(m);
        }
    }
}

void FileUploadTable::changeFarmStateToState(int farmId, int fromState, int toState, const QList<int> &onlyErrors)
{
    QMutexLocker lock(&m_mutex);
    // Uses the same three fields as indexByFileKeyLocked(). The line breaks keep neighbouring
    // values apart: without them order 1 with project 23 and order 12 with project 3 would give
    // the same key.
    const auto key = [](const FileUploadMsg_c &m) -> QString {
        return m.ordernum + QLatin1Char('\n') + m.projectnum + QLatin1Char('\n') + m.uploadpath;
    };
    // The store decides, row by row (it holds the rows beyond the window too), and the window
    // moves the same rows: a held record whose error differs from its row's moves with the row.
    bool stored = false;
    QSet<QString> moved;
    if (StoreRef::Use db{m_store}) {
        stored = true;
        for (const FileUploadMsg_c &row : db->changeFarmUploadStateToState(farmId, m_username, fromState, toState, onlyErrors))
            moved.insert(key(row));
    }
    for (FileUploadMsg_c &m : m_msgs) {
        if (m.farmId != farmId || m.status != fromState)
            continue;
        // Without a store the record's own error decides, and an empty list of errors means no
        // restriction.
        if (stored ? moved.contains(key(m)) : (onlyErrors.isEmpty() || onlyErrors.contains(m.error))) {
            // No save here: with a store attached, its rows were handled by the call above.
            m.status = toState;
            emit uploadChanged(m);
        }
    }
}

bool FileUploadTable::changeMsgErrorByOrderNum(QString ordernum, int error)
{
    QMutexLocker lock(&m_mutex);
    bool any = false;
    for (FileUploadMsg_c &m : m_msgs) {
        if (m.ordernum != ordernum)
            continue;
        any = true;
        // Sets the error and leaves the status as it is. If the save then fails on a record that
        // had not failed yet, storeLocked() replaces this error with its own, and the signal
        // carries that one.
        m.error = error;
        storeLocked(m);
        emit uploadChanged(m);
        qCDebug(lcDb).noquote() << "保存结果到数据库中";
    }
    return any;
}

bool FileUploadTable::changeMsgErrorByProjectNum(QString projectnum, int error)
{
    QMutexLocker lock(&m_mutex);
    bool any = false;
    for (FileUploadMsg_c &m : m_msgs) {
        if (m.projectnum != projectnum)
            continue;
        any = true;
        m.error = error;
        storeLocked(m);
        emit uploadChanged(m);
        qCDebug(lcDb).noquote() << "保存结果到数据库中";
    }
    return any;
}

bool FileUploadTable::changeMsgHash(FileUploadMsg_c msg)
{
    // A late digest: matched by the record's own id (and file), written only while the record
    // still waits without one; never a whole row written back over a newer state.
    QMutexLocker lock(&m_mutex);
    int i = -1;
    for (int k = 0; k < m_msgs.size(); ++k) {
        const FileUploadMsg_c &m = m_msgs.at(k);
        // The farm id is left out of this match and the local path is compared instead, so the
        // shared lookup by upload id can't be used.
        if (m.uploadFileId == msg.uploadFileId && m.numtype == msg.numtype && m.localpath == msg.localpath) {
            i = k;
            break;
        }
    }
    if (i >= 0) {
        const FileUploadMsg_c &held = m_msgs.at(i);
        if (!held.hashText().isEmpty() || held.status == UPLOAD_COMPLETE || held.status == UPLOAD_RENDERING) {
            qCDebug(lcDb) << "late hash dropped" << msg.uploadFileId;
            return false;
        }
        m_msgs[i].hash = msg.hash;
        // A hash that arrives normally is not announced. The signal goes out only when the failed
        // save has changed the record's state.
        if (!storeLocked(m_msgs[i]))
            emit uploadChanged(m_msgs.at(i));
        return true;
    }
    // The record may be waiting in the database beyond the window, so the store is asked to make
    // the same conditional change there.
    StoreRef::Use db(m_store);
    return db && db->setUploadHashIfWaiting(m_username, msg);
}

bool FileUploadTable::changeMsgZipSize(FileUploadMsg_c msg)
{
    QMutexLocker lock(&m_mutex);
    const int i = indexByFileKeyLocked(msg);
    if (i < 0)
        return false;
    // Kept in memory only, without a save or a signal. From here on getProgess() measures against
    // the packed size.
    m_msgs[i].zipSize = msg.zipSize;
    return true;
}

bool FileUploadTable::changeMsgZipPath(FileUploadMsg_c msg)
{
    QMutexLocker lock(&m_mutex);
    const int i = indexByFileKeyLocked(msg);
    if (i < 0)
        return false;
    m_msgs[i].zipPath = msg.zipPath;
    return true;
}

bool FileUploadTable::changeMsgCompleteSize(qint64 uploadFileId, int numtype, int farmId, qint64 sent)
{
    QMutexLocker lock(&m_mutex);
    const int i = indexByUploadIdLocked(uploadFileId, numtype, farmId);
    if (i < 0)
        return false;
    // Progress is announced but not written to the database, so frequent reports cost no disk
    // access.
    m_msgs[i].completeSize = sent;
    emit uploadChanged(m_msgs.at(i));
    return true;
}

bool FileUploadTable::changeMsgAsked(const FileUploadMsg_c &msg)
{
    QMutexLocker lock(&m_mutex);
    const int i = indexByUploadIdLocked(msg.uploadFileId, msg.numtype, msg.farmId);
    if (i < 0)
        return false;
    // Only these two fields are taken from the caller's copy, so a newer state, hash or progress
    // in the window survives. False means either no such record or a failed save; in the second
    // case the signal shows the record as failed.
    m_msgs[i].sn = msg.sn;
    m_msgs[i].filesize = msg.filesize;
    const bool stored = storeLocked(m_msgs[i]);
    emit uploadChanged(m_msgs.at(i));
    return stored;
}

void FileUploadTable::setOrderFarmId(QString ordernum, int farmId)
{
    QMutexLocker lock(&m_mutex);
    // farmId is part of the key for lookups by upload id, so once it is set here, callers must
    // pass the new farm to find these records. The store call below also covers rows of the order
    // outside the window.
    for (FileUploadMsg_c &m : m_msgs) {
        if (m.ordernum == ordernum)
            m.farmId = farmId;
    }
    if (StoreRef::Use db{m_store})
        db->setOrderFarmid(m_username, ordernum, farmId);
}

bool FileUploadTable::deleteMsg(int id)
{
    QMutexLocker lock(&m_mutex);
    const int i = indexOfLocked(id);
    if (i >= 0) {
        // Taken out as a copy, because both the signal and the database deletion still need its
        // fields. An id outside the window deletes nothing, even if the file has a row.
        const FileUploadMsg_c msg = m_msgs.takeAt(i);
        emit uploadRemoved(msg);
        if (StoreRef::Use db{m_store})
            db->deleteUploadFile(m_username, msg);
    }
    refillCheckLocked();
    return i >= 0;
}

void FileUploadTable::deleteMsgByOrder(QString ordernum)
{
    // An empty number would name every project file of the window.
    if (ordernum.isEmpty())
        return;
    // Uploading records go too (their senders are stopped by the caller): one kept in memory
    // would write its deleted row back on its next save.
    QMutexLocker lock(&m_mutex);
    int i = 0;
    while (i < m_msgs.size()) {
        // takeAt() moves the next record into place i, so the index advances only when nothing was
        // removed.
        if (m_msgs.at(i).ordernum == ordernum)
            emit uploadRemoved(m_msgs.takeAt(i));
        else
            ++i;
    }
    // Called even if no record of the window matched, as the order may have rows that were never
    // loaded.
    if (StoreRef::Use db{m_store})
        db->deleteUploadFileByOrder(m_username, ordernum);
    refillCheckLocked();
}

void FileUploadTable::deleteMsgByProject(QString projectnum)
{
    // The counterpart of the check in deleteMsgByOrder(): an empty project number would match the
    // files that belong to orders.
    if (projectnum.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    int i = 0;
    while (i < m_msgs.size()) {
        if (m_msgs.at(i).projectnum == projectnum)
            emit uploadRemoved(m_msgs.takeAt(i));
        else
            ++i;
    }
    if (StoreRef::Use db{m_store})
        db->deleteUploadFileByProject(m_username, projectnum);
    refillCheckLocked();
}

void FileUploadTable::addSendThreadState(SendThreadState_c entry)
{
    QMutexLocker lock(&m_sendThreadMutex);
    // An existing entry is replaced, so an id added through here has at most one and the other
    // methods can stop at the first match.
    for (SendThreadState_c &s : m_sendThreads) {
        if (s.id == entry.id) {
            s = entry;
            return;
        }
    }
    m_sendThreads.append(entry);
}

bool FileUploadTable::setSendThreadState(int id, int state)
{
    QMutexLocker lock(&m_sendThreadMutex);
    // Changes existing entries only. A late report from a sender that has already been removed
    // returns false and does not bring its entry back.
    for (SendThreadState_c &s : m_sendThreads) {
        if (s.id == id) {
            s.state = state;
            return true;
        }
    }
    return false;
}

bool FileUploadTable::removeSendThreadState(int id)
{
    QMutexLocker lock(&m_sendThreadMutex);
    for (int i = 0; i < m_sendThreads.size(); ++i) {
        if (m_sendThreads.at(i).id == id) {
            // From here on getSendThreadState() answers SEND_THREAD_NONE for this id. Returning at
            // once also matters because the removal has shifted the later entries.
            m_sendThreads.removeAt(i);
            return true;
        }
    }
    return false;
}
