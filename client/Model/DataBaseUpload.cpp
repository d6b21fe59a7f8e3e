// Upload queue store: the table uploadfile.

#include "DataBase.h"
#include "DataBaseSql.h"

#include "CommonFunc.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// Keeps the upload queue in the table uploadfile: saves rows, changes their farm or status, reads
// pages of work, sums up an order and tells which local files are still needed. Selects of whole
// rows pass through uploadSelect, and uploadFromRow reads them by the column positions fixed
// below. Changes to many rows read everything first and write it back through rewriteUploads,
// writeBatched and writeUploadRow, under one StoreLock taken by the entry method. Successive calls
// of readReadyUploadFileInfo are tied together by m_readyCursor, which moves forward with the rows
// handed out.
const QString kUploadColumns = QStringLiteral(
    "username, localpath, uploadpath, filename, hash, filesize, ordernum, projectnum, numtype, "
    "status, createtime, completetime, uploadFileId, farmId, error, filemtime");

// A select of whole upload rows; tail starts at "where".
QString uploadSelect(const QString &tail)
{
    return QStringLiteral("select ") + kUploadColumns + QStringLiteral(" from uploadfile ") + tail;
}

// Batches and rewrites commit after every row whose index is a non-zero multiple of this.
constexpr int kCommitEvery = 100;

// q must stand on a row of an uploadSelect query. NULL ids become -1, the value deleteUploadFile
// tests for, and a NULL error becomes 0. A rewrite then stores these numbers in place of the
// NULLs.
FileUploadMsg_c uploadFromRow(const QSqlQuery &q)
{
    FileUploadMsg_c msg;
    msg.username = q.value(0).toString();
    msg.localpath = q.value(1).toString();
    msg.uploadpath = q.value(2).toString();
    msg.filename = q.value(3).toString();
    msg.setHash(q.value(4).toString());
    msg.filesize = q.value(5).toLongLong();
    msg.ordernum = q.value(6).toString();
    msg.projectnum = q.value(7).toString();
    msg.numtype = q.value(8).toInt();
    msg.status = q.value(9).toInt();
    msg.createtime = q.value(10).toString();
    msg.completetime = q.value(11).toString();
    msg.uploadFileId = q.value(12).isNull() ? -1 : q.value(12).toLongLong();
    msg.farmId = q.value(13).isNull() ? -1 : q.value(13).toInt();
    msg.error = q.value(14).isNull() ? 0 : q.value(14).toInt();
    msg.filemtime = q.value(15).isNull() ? 0 : q.value(15).toLongLong();   // 0: an older client's row
    return msg;
}

// Writes the rows in transactions of kCommitEvery rows; a row that fails does not stop the others.
// True when every row and the last COMMIT went through.
template <typename WriteRow, typename RunPlain>
bool writeBatched(const QList<FileUploadMsg_c> &rows, WriteRow writeRow, RunPlain runPlain)
{
    // Splitting the work keeps a long list from being one huge transaction, but the list is not
    // all or nothing: batches already committed stay when a later row fails. An empty list runs
    // just BEGIN and COMMIT.
    bool ok = true;
    runPlain(QStringLiteral("BEGIN"));
    for (int i = 0; i < rows.size(); ++i) {
        // The write is evaluated first, so an earlier failure does not skip it.
        ok = writeRow(rows.at(i)) && ok;
        // The first batch has one row more than the others. With 250 rows the commits follow index
        // 100 (101 rows) and index 200 (100 rows), and the last COMMIT takes the remaining 49.
        if (i != 0 && i % kCommitEvery == 0) {
            runPlain(QStringLiteral("COMMIT"));
            runPlain(QStringLiteral("BEGIN"));
        }
    }
    return runPlain(QStringLiteral("COMMIT")) && ok;
}

// Accepts digits with an optional minus sign. When the pattern does not match, value is left
// untouched, so callers set it beforehand.
bool isNumber(const QString &text, qint64 *value)
{
    static const QRegularExpression re(QStringLiteral("^-?[0-9]+$"));
    if (!re.match(text).hasMatch())
        return false;
    // The pattern does not limit the length: twenty nines match it but do not fit into 64 bits,
    // and only the conversion turns them away.
    bool ok = false;
    *value = text.toLongLong(&ok);
    return ok;
}

} // namespace

// Replaces the whole row with the same unique key, so each column must be given. storageFileId is
// written as -1 every time and is not among the columns read back. The names, the 17 marks and the
// values must stay in the same order. Locking and the check for refused writes are left to the
// callers.
bool DataBase::writeUploadRow(const FileUploadMsg_c &msg)
{
    return runPrepared(QStringLiteral("replace into uploadfile (username, localpath, uploadpath, filename, "
                                "hash, filesize, ordernum, projectnum, numtype, status, createtime, "
                                "completetime, uploadFileId, storageFileId, farmId, error, filemtime) "
                                "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {dbText(msg.username), dbText(msg.localpath), dbText(msg.uploadpath), dbText(msg.filename),
                  dbText(msg.hashText()), msg.filesize, dbText(msg.ordernum), dbText(msg.projectnum),
                  msg.numtype, msg.status, dbText(msg.createtime), dbText(msg.completetime),
                  msg.uploadFileId, qint64(-1), msg.farmId, msg.error, msg.filemtime});
}

// Finds the row by the same four columns that deleteUploadFile uses for a row without an id. found
// tells a missing row from a stored status.
int DataBase::storedUploadStatus(const FileUploadMsg_c &msg, bool *found)
{
    return selectPreparedInt(QStringLiteral("select status from uploadfile where username = ? and ordernum = ? "
                                            "and projectnum = ? and uploadpath = ?"),
                             {dbText(msg.username), dbText(msg.ordernum), dbText(msg.projectnum), dbText(msg.uploadpath)},
                             found);
}

// Stores one row and, when this save is the one that completes the upload, also adds it to the
// completed list. Refused writes are turned away before the mutex is taken.
bool DataBase::saveUploadFileInfo(FileUploadMsg_c msg)
{
    if (refusesUploadWrites()) {
        qCWarning(lcDb).noquote() << "upload row not stored (writes refused)" << msg.localpath;
        return false;
    }
    qCDebug(lcDb).noquote() << QStringLiteral("\"%1\"").arg(msg.filename) << msg.status;
    bool ok = false;
    bool wasComplete = false;
    {
        StoreLock lock(this, "saveUploadFileInfo");
        // Only a completed row can add a completed entry: only then is the stored state asked.
        if (msg.status == UPLOAD_COMPLETE) {
            bool found = false;
            // Asked before the write, because afterwards the old status is gone. A row already in
            // UPLOAD_RENDERING has been completed before, so saving it as complete again must not
            // list it twice.
            const int before = storedUploadStatus(msg, &found);
            wasComplete = found && (before == UPLOAD_COMPLETE || before == UPLOAD_RENDERING);
        }
        ok = writeUploadRow(msg);
        // Released before the end of the block so that the messages are written without making
        // other users of the store wait. The lookup and the write above must both stay ahead of
        // this line.
        lock.unlock();
        qCDebug(lcDb).noquote() << "replace into uploadfile" << ok;
        qCDebug(lcDb).noquote() << QStringLiteral("数据库上传表收到：\"%1\"").arg(msg.localpath);
    }
    // A completed upload enters the completed list once: saving it again adds nothing, and a
    // row the store did not take is not listed as completed.
    if (ok && msg.status == UPLOAD_COMPLETE && !wasComplete) {
        // Runs after the mutex is released, so the list entry is not part of the same locked step
        // as the row.
        saveTransCompleteInfo(completedEntry(msg, uploadCompleteText()));
    }
    return ok;
}

// Stores many rows under one lock. False means that at least one row or the last COMMIT failed;
// the other rows may still be stored. No completed entries are added here, even for rows that are
// complete.
bool DataBase::saveUploadFilesInfo(QList<FileUploadMsg_c> list)
{
    if (refusesUploadWrites()) {
        qCWarning(lcDb).noquote() << "upload rows not stored (writes refused)" << list.size();
        return false;
    }
    QElapsedTimer timer;
    // Started before the lock is taken, so the time written includes waiting for the mutex.
    timer.start();
    bool ok = true;
    {
        StoreLock lock(this, "saveUploadFilesInfo");
        ok = writeBatched(list, [this](const FileUploadMsg_c &msg) { return writeUploadRow(msg); },
                          [this](const QString &sql) { return runPlain(sql); });
    }
    qCDebug(lcDb).noquote() << QStringLiteral("上传插入（批处理）数据库处理时间：\"%1\"")
                                   .arg(timer.elapsed());
    return ok;
}

// Mode 0 gives each selected row the farm in value and ignores fromState and onlyErrors. Any other
// mode sets the status to value, but only on rows in fromState whose error passes the filter. The
// result holds the rows as changed, or nothing when a write failed, although earlier batches may
// already be committed.
QList<FileUploadMsg_c> DataBase::rewriteUploads(const char *name, QSqlQuery &select, int mode, int value, int fromState,
                                               const QList<int> &onlyErrors)
{
    // Runs with the mutex held from the query to the last COMMIT.
    QList<FileUploadMsg_c> rows = selectUploads(select);
    QList<FileUploadMsg_c> changed;
    for (FileUploadMsg_c &msg : rows) {
        if (mode == 0) {
            msg.farmId = value;
            changed.append(msg);
        } else if (msg.status == fromState && (onlyErrors.isEmpty() || onlyErrors.contains(msg.error))) {
            msg.status = value;
            changed.append(msg);
        }
    }
    // Writes back all selected rows, not just the changed ones, so the cost follows the size of
    // the selection.
    const bool ok = writeBatched(rows, [this](const FileUploadMsg_c &msg) { return writeUploadRow(msg); },
                                 [this](const QString &sql) { return runPlain(sql); });
    Q_UNUSED(name)
    return ok ? changed : QList<FileUploadMsg_c>();
}

// Takes no lock; the caller holds it while the rows are read. A failed query gives an empty list.
QList<FileUploadMsg_c> DataBase::selectUploads(QSqlQuery &q)
{
    QList<FileUploadMsg_c> list;
    if (run(q)) {
        while (q.next())
            list.append(uploadFromRow(q));
    }
    return list;
}

// Gives every file of the order the same farm, replacing a farm set before. The last argument of
// the call below has no effect in mode 0.
void DataBase::setOrderFarmid(QString username, QString ordernum, int farmid)
{
    StoreLock lock(this, "setOrderFarmid");
    QSqlQuery q(connection());
    prepareBound(q,
                 uploadSelect(QStringLiteral("where username = ? and ordernum = ? "
                                             "order by uploadFileId asc")),
                 {dbText(username), dbText(ordernum)});
    rewriteUploads("setOrderFarmid", q, 0, farmid, 0);
}

// Selects the whole order and leaves the check of fromState to rewriteUploads. With no error
// filter given, each row in fromState changes.
void DataBase::changeOrderUploadStateToState(QString ordernum, QString username, int fromState, int toState)
{
    StoreLock lock(this, "changeOrderUploadStateToState");
    QSqlQuery q(connection());
    prepareBound(q,
                 uploadSelect(QStringLiteral("where username = ? and ordernum = ? "
                                             "order by uploadFileId asc")),
                 {dbText(username), dbText(ordernum)});
    rewriteUploads("changeOrderUploadStateToState", q, 1, toState, fromState);
}

// Returns the changed rows so that the caller can act on them. An empty list means that nothing
// matched or that a write failed.
QList<FileUploadMsg_c> DataBase::changeFarmUploadStateToState(int farmid, QString username, int fromState, int toState,
                                                              const QList<int> &onlyErrors)
{
    StoreLock lock(this, "changeFarmUploadStateToState");
    QSqlQuery q(connection());
    prepareBound(q,
                 uploadSelect(QStringLiteral("where username = ? and farmId = ? "
                                             "order by uploadFileId asc")),
                 {dbText(username), farmid});
    return rewriteUploads("changeFarmUploadStateToState", q, 1, toState, fromState, onlyErrors);
}

// Pages through the unfinished rows. uploadFileId settles the order of rows created at the same
// time, which keeps pages steady. A row with a NULL status is left out, since NULL <> 4 is not
// true.
QList<FileUploadMsg_c> DataBase::readUploadFileInfo(QString username, int limit, int offset)
{
    StoreLock lock(this, "readUploadFileInfo");
    QSqlQuery q(connection());
    prepareBound(q,
                 uploadSelect(QStringLiteral("where username = ? and status <> 4 and status <> 6 "
                                             "order by createtime asc, uploadFileId asc limit ? offset ?")),
                 {dbText(username), limit, offset});
    return selectUploads(q);
}

// Returns the last row of the page, not the first: limit 1 and offset 0 give the oldest row
// without a hash, while limit 5 gives the fifth, or the newest if there are fewer. A default
// message means none was found or the query failed.
FileUploadMsg_c DataBase::readNoHashUploadFileInfo(QString username, int limit, int offset)
{
    StoreLock lock(this, "readNoHashUploadFileInfo");
    QSqlQuery q(connection());
    prepareBound(q,
                 uploadSelect(QStringLiteral("where username = ? and status <> 4 and "
                                             "(hash = '' or hash is null) order by createtime asc, "
                                             "uploadFileId asc limit ? offset ?")),
                 {dbText(username), limit, offset});
    const QList<FileUploadMsg_c> rows = selectUploads(q);
    return rows.isEmpty() ? FileUploadMsg_c() : rows.last();
}

// Stores a computed hash only if the row still waits for one. The conditions sit in the update
// itself, so a hash stored meanwhile, or a row that has reached status 4 or 6, is not overwritten.
bool DataBase::setUploadHashIfWaiting(QString username, FileUploadMsg_c msg)
{
    StoreLock lock(this, "setUploadHashIfWaiting");
    QSqlQuery q(connection());
    prepareBound(q,
                 QStringLiteral("update uploadfile set hash = ? where username = ? and uploadFileId = ? and numtype = ? "
                                "and localpath = ? and status <> 4 and status <> 6 and (hash = '' or hash is null)"),
                 {dbText(msg.hashText()), dbText(username), msg.uploadFileId, msg.numtype, dbText(msg.localpath)});
    // A statement that runs but matches nothing also gives false, which tells the caller that the
    // hash was not needed any more.
    return q.exec() && q.numRowsAffected() > 0;
}

// Not limited to a user: the id, numtype and farm name the row. A default message stands for no
// match or a failed query.
FileUploadMsg_c DataBase::readUploadFileInfoByUploadId(qint64 uploadFileId, int numtype, int farmid)
{
    StoreLock lock(this, "readUploadFileInfoByUploadId");
    QSqlQuery q(connection());
    prepareBound(q,
                 uploadSelect(QStringLiteral("where uploadFileId = ? and numtype = ? and farmId = ?")),
                 {uploadFileId, numtype, farmid});
    const QList<FileUploadMsg_c> rows = selectUploads(q);
    return rows.isEmpty() ? FileUploadMsg_c() : rows.last();
}

// Hands out rows with status 1 and a hash in rising id order, each call going on after the last id
// returned. With the cursor at 10, ids 11, 12 and 13 and limit 2, the first call gives 11 and 12
// and the next gives 13. The offset counts from the cursor, not from the start of the order.
QList<FileUploadMsg_c> DataBase::readReadyUploadFileInfo(QString username, QString ordernum, int limit, int offset)
{
    StoreLock lock(this, "readReadyUploadFileInfo");
    QSqlQuery q(connection());
    prepareBound(q,
                 uploadSelect(QStringLiteral("where username = ? and ordernum = ? and status = 1 "
                                             "and hash <> '' and uploadFileId > ? order by uploadFileId asc "
                                             "limit ? offset ?")),
                 {dbText(username), dbText(ordernum), m_readyCursor, limit, offset});
    QList<FileUploadMsg_c> list;
    if (run(q)) {
        while (q.next()) {
            // The rising order matters: it leaves the cursor at the highest id handed out. A call
            // that finds nothing leaves it where it was.
            list.append(uploadFromRow(q));
            if (!q.value(12).isNull())
                m_readyCursor = q.value(12).toLongLong();
        }
    }
    return list;
}

bool DataBase::deleteUploadFile(QString username, FileUploadMsg_c msg)
{
    StoreLock lock(this, "deleteUploadFile");
    QSqlQuery q(connection());
    // uploadFromRow also gives -1 for a NULL id, so rows read from the table take this branch too.
    // Deleting by -1 itself could hit several rows, as the value is shared by all files without an
    // id.
    if (msg.uploadFileId == -1) {
        // Without a farm id yet the row is named by its key.
        prepareBound(q,
                     QStringLiteral("delete from uploadfile where username = ? and ordernum = ? and "
                                    "projectnum = ? and uploadpath = ?"),
                     {dbText(username), dbText(msg.ordernum), dbText(msg.projectnum), dbText(msg.uploadpath)});
    } else {
        prepareBound(q,
                     QStringLiteral("delete from uploadfile where username = ? and uploadFileId = ? "
                                    "and numtype = ? and farmId = ?"),
                     {dbText(username), msg.uploadFileId, msg.numtype, msg.farmId});
    }
    return execUnlockedLog(q, lock);
}

void DataBase::deleteUploadFileByOrder(QString username, QString ordernum)
{
    // dbText stores a missing order number as an empty text, so an empty argument would match each
    // of the user's rows that has no order.
    if (ordernum.isEmpty())
        return;
    StoreLock lock(this, "deleteUploadFileByOrder");
    QSqlQuery q(connection());
    prepareBound(q, QStringLiteral("delete from uploadfile where username = ? and ordernum = ?"),
                 {dbText(username), dbText(ordernum)});
    execUnlockedLog(q, lock);
}

void DataBase::deleteUploadFileByProject(QString username, QString projectnum)
{
    // An empty number would name every order file of the user.
    if (projectnum.isEmpty())
        return;
    StoreLock lock(this, "deleteUploadFileByProject");
    QSqlQuery q(connection());
    prepareBound(q, QStringLiteral("delete from uploadfile where username = ? and projectnum = ?"),
                 {dbText(username), dbText(projectnum)});
    execUnlockedLog(q, lock);
}

// Sums the file sizes of an order and, apart from that, of its finished files. With a complete
// file of 100 bytes and a waiting one of 300, totalSize grows by 400 and completeSize by 100. A
// failed query adds nothing to either.
UploadSizeInfo DataBase::getUploadSizeInfo(QString username, QString ordernum)
{
    UploadSizeInfo info;
    {
        StoreLock lock(this, "getUploadSizeInfo");
        QSqlQuery q(connection());
        prepareBound(q,
                     QStringLiteral("select filesize, status from uploadfile where username = ? and ordernum = ?"),
                     {dbText(username), dbText(ordernum)});
        if (run(q)) {
            while (q.next()) {
                const qint64 size = q.value(0).toLongLong();
                const int status = q.value(1).toInt();
                info.totalSize += size;
                if (status == UPLOAD_COMPLETE || status == UPLOAD_RENDERING)
                    info.completeSize += size;
            }
        }
    }
    info.orderNum = ordernum;
    return info;
}

// Derives the state of an order from counts of its rows. The counting is done under the lock, the
// decision and the log line after it.
int DataBase::getOrderUploadState(QString username, QString ordernum)
{
    int total = 0, waiting = 0, uploading = 0, complete = 0;
    {
        StoreLock lock(this, "getOrderUploadState");
        QSqlQuery q(connection());
        prepareBound(q,
                     QStringLiteral("select status from uploadfile where username = ? and ordernum = ?"),
                     {dbText(username), dbText(ordernum)});
        if (run(q)) {
            while (q.next()) {
                ++total;
                switch (q.value(0).toInt()) {
                case UPLOAD_WAITING: ++waiting; break;
                case UPLOAD_SENDING: ++uploading; break;
                case UPLOAD_COMPLETE: ++complete; break;
                // A row in any other status counts only in total, which keeps both waiting and
                // complete from reaching it.
                default: break;
                }
            }
        }
    }
    int state = ORDER_UPLOAD_NOTHING_TO_SEND;
    // The order of the tests decides. Two waiting and one complete give ORDER_UPLOAD_PART_WAITING;
    // one being sent beside them gives ORDER_UPLOAD_SENDING. Two complete and one in another
    // status match no test and keep the starting value. An order without rows, or a failed query,
    // has 0 equal to 0 and so counts as all waiting.
    if (waiting == total)
        state = ORDER_UPLOAD_ALL_WAITING;
    else if (uploading > 0)
        state = ORDER_UPLOAD_SENDING;
    else if (waiting > 0)
        state = ORDER_UPLOAD_PART_WAITING;
    else if (complete == total)
        state = ORDER_UPLOAD_COMPLETE;
    CommonFunc::outputLog_Info(QStringLiteral("等待上传的个数：%1正在上传的个数：%2上传完成的个数：%3总个数：%4订单状态：%5")
                                   .arg(waiting).arg(uploading).arg(complete).arg(total).arg(state));
    return state;
}

// Gives only 0 or 100, never a share: the first row whose status is not 4 ends the loop with 0.
int DataBase::UploadProgressForOrder(QString username, QString ordernum)
{
    StoreLock lock(this, "UploadProgressForOrder");
    QSqlQuery q(connection());
    prepareBound(q,
                 QStringLiteral("select filesize, status from uploadfile where username = ? and ordernum = ?"),
                 {dbText(username), dbText(ordernum)});
    int rows = 0;
    if (run(q)) {
        while (q.next()) {
            ++rows;
            if (q.value(1).toInt() != 4)
                return 0;
        }
    }
    // Without this test an order with no rows, or a failed query, would be reported as done.
    return rows > 0 ? 100 : 0;
}

// Returns those of the paths that have an upload row, whatever the user or status. ok must point
// to a bool; it turns true only at the end, so an empty list with ok true really means that none
// is recorded.
QList<QString> DataBase::getRecordedFiles(const QList<QString> &paths, bool *ok)
{
    *ok = false;
    StoreLock lock(this, nullptr, true);
    if (!runPlain(QStringLiteral("BEGIN")))
        return {};
    QSqlQuery q(connection());
    // Prepared once and run again for each path with a new value; limit 1 is enough, as only the
    // existence of a row counts.
    q.prepare(QStringLiteral("select 1 from uploadfile where localpath = ? limit 1"));
    QList<QString> recorded;
    for (const QString &path : paths) {
        q.bindValue(0, dbText(path));
        if (!run(q)) {
            runPlain(QStringLiteral("COMMIT"));
            return {};
        }
        if (q.next())
            recorded.append(path);
        // Ends the current result so that the statement can be bound and run again for the next
        // path.
        q.finish();
    }
    runPlain(QStringLiteral("COMMIT"));
    *ok = true;
    return recorded;
}

// Leftover files. Fail safe: when any query cannot run, no path is reported useless, so the
// caller deletes nothing.
QList<QString> DataBase::getUselessFiles(QList<QString> paths)
{
    StoreLock lock(this, nullptr, true);
    if (!runPlain(QStringLiteral("BEGIN")))
        return {};
    QSqlQuery q(connection());
    // The test for NULL is needed: NULL <> 4 is not true, so a row without a status would
    // otherwise not protect its file.
    q.prepare(QStringLiteral("select 1 from uploadfile where localpath = ? and "
                             "(status is null or status <> 4) limit 1"));
    int i = 0;
    // Removes the paths still in use and returns the rest: those without a row and those whose
    // rows all have status 4. After a removal i stays, because the next path has moved into its
    // place: taking b out of a, b, c leaves c at index 1.
    while (i < paths.size()) {
        q.bindValue(0, dbText(paths.at(i)));
        if (!run(q)) {
            runPlain(QStringLiteral("COMMIT"));
            return {};
        }
        if (q.next())
            paths.removeAt(i);
        else
            ++i;
        q.finish();
    }
    runPlain(QStringLiteral("COMMIT"));
    return paths;
}

// Does for packed files what getUselessFiles does for plain ones, but finds the row by the farm
// and file id read from the path. When a query fails, the list comes back empty, even if earlier
// paths had been settled.
QList<QString> DataBase::getUselessZipFiles(QList<QString> paths)
{
    StoreLock lock(this, nullptr, true);
    if (!runPlain(QStringLiteral("BEGIN")))
        return {};
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("select 1 from uploadfile where farmId = ? and uploadFileId = ? and "
                             "(status is null or status <> 4) limit 1"));
    // Both kinds of slash separate, so mixed paths split alike. A leading slash gives an empty
    // first part, which counts towards the three required.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    int i = 0;
    while (i < paths.size()) {
        const QStringList parts = paths.at(i).split(separators);
        if (parts.size() < 3) {
            // Not <folder>/<farm id>/<file>: not one of ours, keep it.
            paths.removeAt(i);
            continue;
        }
        // For data/12/345.zip the farm is 12 and the id is 345. The name is cut at its first dot,
        // so 345.a.zip also gives 345.
        const QString farmText = parts.at(parts.size() - 2);
        const QString last = parts.last();
        const int dot = last.indexOf(QLatin1Char('.'));
        const QString idText = dot < 0 ? last : last.left(dot);
        qint64 farm = 0, id = 0;
        bool used = false;
        // Only a path with two readable numbers is looked up; for others no query is run and used
        // stays false.
        if (isNumber(farmText, &farm) && isNumber(idText, &id)) {
            q.bindValue(0, farm);
            q.bindValue(1, id);
            if (!run(q)) {
                runPlain(QStringLiteral("COMMIT"));
                return {};
            }
            // Read before finish(), which drops the result.
            used = q.next();
            q.finish();
        }
        if (used)
            paths.removeAt(i);
        else
            ++i;
    }
    runPlain(QStringLiteral("COMMIT"));
    return paths;
}
