/*
 * Keeps two separate pages of sub-job rows, online and project, each behind its own mutex and with
 * its own counter of local ids. The takeAnswer methods let through the reply whose number was
 * stored last; its body is read into paging values and rows, and merge swaps the rows in, carrying
 * over the local ids and pending numbers of rows already held. Cancel and preview numbers are kept
 * in the rows, and idFromSn leads from such a number back to a local id. The previewed sub-job is
 * a copy under its own mutex, so it outlives a change of page.
 */
#include "SubJobTable.h"

#include "DataBaseSql.h"
#include "RecordJson.h"

#include <QHash>
#include <QJsonArray>
#include <QPair>
#include <QMutexLocker>

namespace {
// Local ids of each list, process-wide; touched only under the list's lock.
int s_onlineCounter = 0;
int s_offlineCounter = 0;
} // namespace

SubJobTable::SubJobTable(QObject *parent)
    : QObject(parent)
{
    registerOrderRecordMetaTypes();
}

// ---- shared algorithms ----

void SubJobTable::readPaging(const QJsonObject &obj, SubJobListReply_c *reply)
{
    RecordJson::readPaging(obj, &reply->targetId, &reply->page, &reply->total);
}

// hasRows tells only that the key is there, not that it holds an array: a rows of null gives true
// and an empty list. An element that is not an object reaches readJson as an empty object, and a
// row readJson refuses is left out.
QList<RecvOrderSubJob_c> SubJobTable::readRows(const QJsonObject &obj, bool *hasRows)
{
    QList<RecvOrderSubJob_c> rows;
    *hasRows = obj.contains(QStringLiteral("rows"));
    const QJsonValue value = obj.value(QStringLiteral("rows"));
    if (value.isArray()) {
        for (const QJsonValue &v : value.toArray()) {
            RecvOrderSubJob_c job;
            if (job.readJson(v.toObject()))
                rows.append(job);
        }
    }
    return rows;
}

// Example: with the counter at 7 and an old row (id 10, job 3) of local id 5, new rows (10, 3) and
// (11, 3) get 5 and 8. Old rows missing from the new page are dropped together with their pending
// numbers.
void SubJobTable::merge(SubJobList &list, int &counter, QList<RecvOrderSubJob_c> rows)
{
    QMutexLocker lock(&list.mutex);
    // The rows read are kept as they are, not copied: a page of a hundred thousand is held once.
    // The rows kept so far, found by sub-job and job, give their local ids and pending numbers in
    // one pass. Of two old rows with one key the first counts.
    QHash<QPair<qint64, qint64>, int> oldAt;
    oldAt.reserve(list.rows.size());
    // Backwards because insert overwrites: for one key at 2 and 5, index 5 goes in first and 2
    // then replaces it.
    for (int i = list.rows.size() - 1; i >= 0; --i)
        oldAt.insert(qMakePair(list.rows.at(i).id, list.rows.at(i).job_id), i);
    for (RecvOrderSubJob_c &row : rows) {
        const auto at = oldAt.constFind(qMakePair(row.id, row.job_id));
        if (at != oldAt.constEnd()) {
            // The reference and the indexes in oldAt hold only while list.rows is unchanged, so
            // the swap has to come after this loop.
            const RecvOrderSubJob_c &old = list.rows.at(at.value());
            row.localId = old.localId;
            row.cancelSn = old.cancelSn;
            row.previewSn = old.previewSn;
        }
        // Counting up before use makes the first id 1, so a local id given here cannot be mistaken
        // for the -1 of a row without one.
        if (row.localId == -1)
            row.localId = ++counter;
    }
    // The old rows go after the lock is given back.
    list.rows.swap(rows);
}

// The loop runs to the end, so of several rows with this id the last is returned. Without a match
// the caller gets a default record, not an error.
RecvOrderSubJob_c SubJobTable::findById(SubJobList &list, qint64 subJobId)
{
    QMutexLocker lock(&list.mutex);
    RecvOrderSubJob_c found;
    for (const RecvOrderSubJob_c &row : qAsConst(list.rows)) {
        if (row.id == subJobId)
            found = row;
    }
    return found;
}

// Returns the row's local id, not the sub-job's id from the reply; cancel chooses which of the two
// pending numbers is compared. No match gives -1 too.
int SubJobTable::idFromSn(SubJobList &list, int sn, bool cancel)
{
    // Rows without a pending request carry -1: a reply numbered -1 names none of them.
    if (sn < 0)
        return -1;
    QMutexLocker lock(&list.mutex);
    for (const RecvOrderSubJob_c &row : qAsConst(list.rows)) {
        if ((cancel ? row.cancelSn : row.previewSn) == sn)
            return row.localId;
    }
    return -1;
}

// Writes the first row with this id and does nothing if the sub-job is not on the page. The number
// lives in the row, so once a merge drops that row idFromSn no longer finds it.
void SubJobTable::setRowSn(SubJobList &list, qint64 subJobId, int sn, bool cancel)
{
    QMutexLocker lock(&list.mutex);
    for (RecvOrderSubJob_c &row : list.rows) {
        if (row.id == subJobId) {
            (cancel ? row.cancelSn : row.previewSn) = sn;
            return;
        }
    }
}

// Both locks are held across search and copy, so no merge can change the row halfway. The result
// tells whether the preview has the row's fields or just the ids and the number.
bool SubJobTable::setPreview(QMutex &previewMutex, RecvOrderSubJob_c &preview, SubJobList &list,
                             const QString &orderNum, qint64 jobId, qint64 subJobId, int sn)
{
    // Lock order: the preview, then the list.
    QMutexLocker previewLock(&previewMutex);
    QMutexLocker listLock(&list.mutex);
    for (const RecvOrderSubJob_c &row : qAsConst(list.rows)) {
        if (row.orderNum == orderNum && row.job_id == jobId && row.id == subJobId) {
            preview = row;
            // Only the copy gets the number; the row in the list keeps its own previewSn, which
            // setRowSn writes.
            preview.previewSn = sn;
            return true;
        }
    }
    // A sub-job no longer on the page shown (the preview window's refresh after paging): its
    // answer must still be taken, so the ids and the number are kept without the row's fields.
    preview = RecvOrderSubJob_c();
    preview.orderNum = orderNum;
    preview.job_id = jobId;
    preview.id = subJobId;
    preview.previewSn = sn;
    return false;
}

// ---- online ----

void SubJobTable::setOrderId_Online(int orderId) { m_orderId_Online.storeRelaxed(orderId); }
int SubJobTable::getOrderId_Online() { return m_orderId_Online.loadRelaxed(); }

void SubJobTable::setOrderNum_Online(QString orderNum)
{
    // Unlike the order id, an atomic int, a QString cannot be read while another thread assigns
    // it, hence the mutex here and in the getter.
    QMutexLocker lock(&m_orderNumMutex_Online);
    m_orderNum_Online = orderNum;
}

QString SubJobTable::getOrderNum_Online()
{
    QMutexLocker lock(&m_orderNumMutex_Online);
    return m_orderNum_Online;
}

// Test and reset are one atomic step, so of two threads holding the same reply one gets true. With
// 42 stored, reply 41 is refused and 42 stays; reply 42 passes and leaves -1, so a second 42 is
// refused. The check for -1 is needed because an idle slot holds -1 and would match it.
bool SubJobTable::takeSn(QAtomicInt &stored, int sn)
{
    return sn != -1 && stored.testAndSetOrdered(sn, -1);
}

bool SubJobTable::takeAnswer_SubJobList_Online(int sn) { return takeSn(m_sn_SubJobList_Online, sn); }
bool SubJobTable::takeAnswer_SubJobListInfo_Online(int sn) { return takeSn(m_sn_SubJobListInfo_Online, sn); }
bool SubJobTable::takeAnswer_SubJobList_Offline(int sn) { return takeSn(m_sn_SubJobList_Offline, sn); }
bool SubJobTable::takeAnswer_SubJobListInfo_Offline(int sn) { return takeSn(m_sn_SubJobListInfo_Offline, sn); }

// Storing a newer number overwrites the earlier one, so a reply to the earlier request no longer
// passes takeAnswer.
void SubJobTable::setSn_SubJobList_Online(int sn) { m_sn_SubJobList_Online.storeRelaxed(sn); }
int SubJobTable::getSn_SubJobList_Online() { return m_sn_SubJobList_Online.loadRelaxed(); }
void SubJobTable::setSn_SubJobListInfo_Online(int sn) { m_sn_SubJobListInfo_Online.storeRelaxed(sn); }
int SubJobTable::getSn_SubJobListInfo_Online() { return m_sn_SubJobListInfo_Online.loadRelaxed(); }

void SubJobTable::parseSubJobList_Online(QJsonObject obj)
{
    readPaging(obj, &listReply_Online);
    bool hasRows = false;
    const QList<RecvOrderSubJob_c> rows = readRows(obj, &hasRows);
    if (!hasRows) {
        clearSubJobList_Online();
        return;
    }
    updateSubJobList_Online(rows);
}

// False means the body could not be read; the rows and the paging values are then as they were. A
// readable body without a rows key counts as success and empties the list.
bool SubJobTable::parseSubJobListBody_Online(const QByteArray &body)
{
    QList<RecvOrderSubJob_c> rows;
    bool hasRows = false;
    if (!readListBody(body, &listReply_Online, &rows, &hasRows))
        return false;
    if (!hasRows) {
        clearSubJobList_Online();
        return true;
    }
    // Moved all the way into merge: a second holder of the list would make merge's writing loop
    // detach and copy every row.
    updateSubJobList_Online(std::move(rows));
    return true;
}

// The returned list is a snapshot: Qt shares the data until one side writes, so later merges do
// not show in it.
QList<RecvOrderSubJob_c> SubJobTable::getSubJobList_Online()
{
    QMutexLocker lock(&m_online.mutex);
    return m_online.rows;
}

void SubJobTable::clearSubJobList_Online()
{
    QMutexLocker lock(&m_online.mutex);
    m_online.rows.clear();
}

// Any local id already in job is replaced. The returned one is the handle that update and delete
// look for.
int SubJobTable::addSubJob_Online(RecvOrderSubJob_c job)
{
    QMutexLocker lock(&m_online.mutex);
    job.localId = ++s_onlineCounter;
    m_online.rows.append(job);
    return job.localId;
}

void SubJobTable::updateSubJobList_Online(QList<RecvOrderSubJob_c> list)
{
    merge(m_online, s_onlineCounter, std::move(list));
}

RecvOrderSubJob_c SubJobTable::getSubJob(qint64 subJobId)
{
    return findById(m_online, subJobId);
}

// The record is replaced whole, local id and pending numbers included. A job that does not carry
// the same localId can no longer be found by it afterwards.
bool SubJobTable::updateSubJob_Online(int localId, RecvOrderSubJob_c job)
{
    QMutexLocker lock(&m_online.mutex);
    for (RecvOrderSubJob_c &row : m_online.rows) {
        if (row.localId == localId) {
            row = job;
            return true;
        }
    }
    return false;
}

bool SubJobTable::deleteSubJob_Online(int localId)
{
    QMutexLocker lock(&m_online.mutex);
    for (int i = 0; i < m_online.rows.size(); ++i) {
        if (m_online.rows.at(i).localId == localId) {
            // Returning straight after the removal matters, since the later rows have moved down
            // one index.
            m_online.rows.removeAt(i);
            return true;
        }
    }
    return false;
}

void SubJobTable::setSn_CancelSubJob(qint64 subJobId, int sn) { setRowSn(m_online, subJobId, sn, true); }

// -1 means either that no row has this id or that its row has no cancel pending.
int SubJobTable::getSn_CancelSubJob(qint64 subJobId)
{
    QMutexLocker lock(&m_online.mutex);
    for (const RecvOrderSubJob_c &row : qAsConst(m_online.rows)) {
        if (row.id == subJobId)
            return row.cancelSn;
    }
    return -1;
}

int SubJobTable::getIdFromSn_CancelSubJob(int sn) { return idFromSn(m_online, sn, true); }

void SubJobTable::setSn_Previw(qint64 subJobId, int sn)
{
    {
        // The block gives the lock back before setRowSn takes the same mutex; QMutex is not
        // recursive by default, so holding it would deadlock.
        QMutexLocker lock(&m_online.mutex);
        qCDebug(lcDb) << "setSn_Previw rows" << m_online.rows.size();
    }
    setRowSn(m_online, subJobId, sn, false);
}

int SubJobTable::getIdFromSn_Previw(int sn) { return idFromSn(m_online, sn, false); }

void SubJobTable::setPreview_Online(QString orderNum, qint64 jobId, qint64 subJobId, int sn)
{
    setPreview(m_previewMutex_Online, m_preview_Online, m_online, orderNum, jobId, subJobId, sn);
}

RecvOrderSubJob_c SubJobTable::getPreview_Online()
{
    QMutexLocker lock(&m_previewMutex_Online);
    return m_preview_Online;
}

// ---- project ----

void SubJobTable::setOrderId_Offline(int orderId) { m_orderId_Offline.storeRelaxed(orderId); }
int SubJobTable::getOrderId_Offline() { return m_orderId_Offline.loadRelaxed(); }

void SubJobTable::setOrderNum_Offline(QString orderNum)
{
    QMutexLocker lock(&m_orderNumMutex_Offline);
    m_orderNum_Offline = orderNum;
}

QString SubJobTable::getOrderNum_Offline()
{
    QMutexLocker lock(&m_orderNumMutex_Offline);
    return m_orderNum_Offline;
}

void SubJobTable::setSn_SubJobList_Offline(int sn) { m_sn_SubJobList_Offline.storeRelaxed(sn); }
int SubJobTable::getSn_SubJobList_Offline() { return m_sn_SubJobList_Offline.loadRelaxed(); }
void SubJobTable::setSn_SubJobListInfo_Offline(int sn) { m_sn_SubJobListInfo_Offline.storeRelaxed(sn); }
int SubJobTable::getSn_SubJobListInfo_Offline() { return m_sn_SubJobListInfo_Offline.loadRelaxed(); }

void SubJobTable::parseSubJobList_Offline(QJsonObject obj)
{
    readPaging(obj, &listReply_Offline);
    bool hasRows = false;
    const QList<RecvOrderSubJob_c> rows = readRows(obj, &hasRows);
    takeRows_Offline(rows, hasRows);
}

bool SubJobTable::parseSubJobListBody_Offline(const QByteArray &body)
{
    QList<RecvOrderSubJob_c> rows;
    bool hasRows = false;
    if (!readListBody(body, &listReply_Offline, &rows, &hasRows))
        return false;
    takeRows_Offline(rows, hasRows);
    return true;
}

// The common end of both project readings. A missing rows key clears the list, while an empty
// array goes through merge with the same result.
void SubJobTable::takeRows_Offline(const QList<RecvOrderSubJob_c> &rows, bool hasRows)
{
    if (!hasRows) {
        clearSubJobList_Offline();
        return;
    }
    // The project list counts on its own, so a local id such as 3 can exist in both lists and
    // means something only together with its list.
    merge(m_offline, s_offlineCounter, rows);
}

QList<RecvOrderSubJob_c> SubJobTable::getSubJobList_Offline()
{
    QMutexLocker lock(&m_offline.mutex);
    return m_offline.rows;
}

void SubJobTable::clearSubJobList_Offline()
{
    QMutexLocker lock(&m_offline.mutex);
    m_offline.rows.clear();
}

int SubJobTable::addSubJob_Offline(RecvOrderSubJob_c job)
{
    QMutexLocker lock(&m_offline.mutex);
    job.localId = ++s_offlineCounter;
    m_offline.rows.append(job);
    return job.localId;
}

void SubJobTable::updateSubJobList_Offline(QList<RecvOrderSubJob_c> list)
{
    merge(m_offline, s_offlineCounter, list);
}

// Searches by the local id given here, whereas getSubJob_Offline takes the sub-job's own id. An
// unknown id gives a default record.
RecvOrderSubJob_c SubJobTable::getSubJobFromId_Offline(int localId)
{
    QMutexLocker lock(&m_offline.mutex);
    RecvOrderSubJob_c found;
    for (const RecvOrderSubJob_c &row : qAsConst(m_offline.rows)) {
        if (row.localId == localId)
            found = row;
    }
    return found;
}

RecvOrderSubJob_c SubJobTable::getSubJob_Offline(qint64 subJobId)
{
    return findById(m_offline, subJobId);
}

// As online, job must bring the row's localId and pending numbers with it, because nothing of the
// old row is kept.
bool SubJobTable::updateSubJob_Offline(int localId, RecvOrderSubJob_c job)
{
    QMutexLocker lock(&m_offline.mutex);
    for (RecvOrderSubJob_c &row : m_offline.rows) {
        if (row.localId == localId) {
            row = job;
            return true;
        }
    }
    return false;
}

bool SubJobTable::deleteSubJob_Offline(int localId)
{
    QMutexLocker lock(&m_offline.mutex);
    for (int i = 0; i < m_offline.rows.size(); ++i) {
        if (m_offline.rows.at(i).localId == localId) {
            m_offline.rows.removeAt(i);
            return true;
        }
    }
    return false;
}

void SubJobTable::setSn_CancelSubJob_Offline(qint64 subJobId, int sn) { setRowSn(m_offline, subJobId, sn, true); }

// Takes the local id, unlike getSn_CancelSubJob, which takes the sub-job's id.
int SubJobTable::getSnFromId_CancelSubJob_Offline(int localId)
{
    QMutexLocker lock(&m_offline.mutex);
    for (const RecvOrderSubJob_c &row : qAsConst(m_offline.rows)) {
        if (row.localId == localId)
            return row.cancelSn;
    }
    return -1;
}

int SubJobTable::getIdFromSn_CancelSubJob_Offline(int sn) { return idFromSn(m_offline, sn, true); }
void SubJobTable::setSn_Previw_Offline(qint64 subJobId, int sn) { setRowSn(m_offline, subJobId, sn, false); }
int SubJobTable::getIdFromSn_Previw_Offline(int sn) { return idFromSn(m_offline, sn, false); }

void SubJobTable::setPreview_Offline(QString orderNum, qint64 jobId, qint64 subJobId, int sn)
{
    setPreview(m_previewMutex_Offline, m_preview_Offline, m_offline, orderNum, jobId, subJobId, sn);
}

RecvOrderSubJob_c SubJobTable::getPreview_Offline()
{
    QMutexLocker lock(&m_previewMutex_Offline);
    return m_preview_Offline;
}

// The locks are taken one after another, never nested, so this cannot clash with setPreview's
// order of preview, then list. The local id counters run on, so ids of the previous user's rows
// are not handed out again.
void SubJobTable::clearUserData()
{
    clearSubJobList_Online();
    clearSubJobList_Offline();
    m_orderId_Online.storeRelaxed(-1);
    m_orderId_Offline.storeRelaxed(-1);
    // With -1 stored, takeSn refuses replies still on their way for the previous user.
    m_sn_SubJobList_Online.storeRelaxed(-1);
    m_sn_SubJobListInfo_Online.storeRelaxed(-1);
    m_sn_SubJobList_Offline.storeRelaxed(-1);
    m_sn_SubJobListInfo_Offline.storeRelaxed(-1);
    setOrderNum_Online(QString());
    setOrderNum_Offline(QString());
    {
        QMutexLocker lock(&m_previewMutex_Online);
        m_preview_Online = RecvOrderSubJob_c();
    }
    QMutexLocker lock(&m_previewMutex_Offline);
    m_preview_Offline = RecvOrderSubJob_c();
}
