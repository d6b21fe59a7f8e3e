// Download queue store: the table downloadfile.

#include "DataBase.h"
#include "DataBaseSql.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Keeps users' queued and finished downloads in the table downloadfile and answers questions about
// them. The entry methods take the store mutex through StoreLock, bind their values and run one
// statement; whole rows come back through selectDownloads and downloadFromRow. A state change
// rewrites the full row through msgFromInfo and writeDownloadRow, which takes no lock and relies
// on its caller holding the mutex. Saving a completed download also adds an entry to the completed
// list, once the mutex is released. The column order below is shared by reading and writing, so
// both sides must change with it.
const QString kDownloadColumns = QStringLiteral(
    "username, localpath, id, filename, hash, filesize, status, createtime, completetime, type, "
    "onoroff, farmId, error");

// A select of whole download rows; tail starts at "where".
QString downloadSelect(const QString &tail)
{
    return QStringLiteral("select ") + kDownloadColumns + QStringLiteral(" from downloadfile ") + tail;
}

// Reads by position, so q must come from downloadSelect: index 0 is username and index 12 is
// error, as in kDownloadColumns. q must already stand on a row, that is, next() has returned true.
FileDownloadInfo_c downloadFromRow(const QSqlQuery &q)
{
    FileDownloadInfo_c info;
    info.username = q.value(0).toString();
    info.localpath = q.value(1).toString();
    info.id = q.value(2).toLongLong();
    info.filename = q.value(3).toString();
    info.setHash(q.value(4).toString());
    info.filesize = q.value(5).toLongLong();
    info.status = q.value(6).toInt();
    info.createtime = q.value(7).toString();
    info.completetime = q.value(8).toString();
    info.type = q.value(9).toInt();
    info.onoroff = q.value(10).toInt();
    // NULL (rows older than the column) is no farm yet, never farm 0.
    info.farmId = q.value(11).isNull() ? -1 : q.value(11).toInt();
    info.error = q.value(12).toInt();
    return info;
}

// Runs a count(*) select: true when it counts any row; a failure is written and counts none.
bool countIsNonZero(QSqlQuery &q)
{
    // A count(*) select gives one row even when nothing matches, so a false next() here means
    // trouble and not an empty table.
    if (q.exec() && q.next())
        return q.value(0).toLongLong() != 0;
    qCDebug(lcDb).noquote() << q.lastError().text();
    return false;
}

// Turns a row as read into the form writeDownloadRow takes, so that a caller can change a few
// fields and write the rest back as they were. A field not copied here would be lost, since the
// row is replaced as a whole.
FileDownloadMsg_c msgFromInfo(const FileDownloadInfo_c &info)
{
    FileDownloadMsg_c msg;
    msg.username = info.username;
    msg.localpath = info.localpath;
    msg.id = info.id;
    msg.filename = info.filename;
    msg.hash = info.hash;
    msg.filesize = info.filesize;
    msg.status = info.status;
    msg.createtime = info.createtime;
    msg.completetime = info.completetime;
    msg.type = info.type;
    msg.onoroff = info.onoroff;
    msg.farmId = info.farmId;
    msg.error = info.error;
    return msg;
}

} // namespace

// Inserts the row or replaces the one with the same unique key. It neither locks nor asks
// refusesDownloadWrites; both are left to the callers.
bool DataBase::writeDownloadRow(const FileDownloadMsg_c &msg)
{
    // Built once, on the first call. The 13 marks and the 13 bound values follow kDownloadColumns,
    // so a new column needs a name, a mark and a value at the same place, and an index in
    // downloadFromRow.
    static const QString sql = QStringLiteral("replace into downloadfile (") + kDownloadColumns
                               + QStringLiteral(") values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    return runPrepared(sql,
                       {dbText(msg.username), dbText(msg.localpath), msg.id, dbText(msg.filename),
                        dbText(msg.hashText()), msg.filesize, msg.status, dbText(msg.createtime),
                        dbText(msg.completetime), msg.type, msg.onoroff, msg.farmId, msg.error});
}

// found tells a stored status from a missing row. The farm is not part of the lookup, so a row is
// recognised whatever its farmId.
int DataBase::storedDownloadStatus(const FileDownloadMsg_c &msg, bool *found)
{
    return selectPreparedInt(QStringLiteral("select status from downloadfile where username = ? and id = ? and "
                                            "onoroff = ? and localpath = ?"),
                             {dbText(msg.username), msg.id, msg.onoroff, dbText(msg.localpath)}, found);
}

QList<FileDownloadInfo_c> DataBase::selectDownloads(QSqlQuery &q)
{
    QList<FileDownloadInfo_c> list;
    // A query that fails gives an empty list, the same as one that matches nothing.
    if (run(q)) {
        while (q.next())
            list.append(downloadFromRow(q));
    }
    return list;
}

// Fills in the farm only where the column is NULL; a row that already holds a value keeps it.
bool DataBase::updateDownloadFileFarmIdInfo(QString username, int farmid)
{
    if (farmid < 0)
        return false;   // no farm to give them yet
    StoreLock lock(this);
    QSqlQuery q(connection());
    // Only the logged-in user's own rows.
    prepareBound(q, QStringLiteral("update downloadfile set farmId = ? where farmId is null and username = ?"),
                 {farmid, dbText(username)});
    return execUnlockedLog(q, lock);
}

// Stores the rows in one transaction. Unlike saveDownloadFileInfo it adds nothing to the completed
// list, whatever status the rows carry.
bool DataBase::saveDownloadFilesInfo(QList<FileDownloadMsg_c> list)
{
    QElapsedTimer timer;
    timer.start();
    bool ok = true;
    {
        StoreLock lock(this, nullptr, true);
        runPlain(QStringLiteral("BEGIN"));
        // The write stands left of && so that it runs even after a failure: if the second of three
        // rows fails, the third is still written and the result is false.
        for (const FileDownloadMsg_c &msg : list)
            ok = writeDownloadRow(msg) && ok;
        ok = runPlain(QStringLiteral("COMMIT")) && ok;
    }
    qCDebug(lcDb).noquote() << QStringLiteral("下载插入（批处理）数据库处理时间：%1").arg(timer.elapsed());
    return ok;
}

bool DataBase::saveDownloadFileInfo(FileDownloadMsg_c msg)
{
    if (refusesDownloadWrites()) {
        qCWarning(lcDb).noquote() << "download row not stored (writes refused)" << msg.localpath;
        return false;
    }
    bool ok = false;
    bool wasComplete = false;
    {
        // The status lookup and the write share one lock. With two separate locks, two threads
        // could both find the row unfinished and both add a completed entry.
        StoreLock lock(this, nullptr, true);
        if (msg.status == DOWNLOAD_COMPLETE) {
            bool found = false;
            // Must come before the write, which replaces the stored status. An acknowledged row
            // was completed earlier, so it counts as already listed.
            const int before = storedDownloadStatus(msg, &found);
            wasComplete = found && (before == DOWNLOAD_COMPLETE || before == DOWNLOAD_ACKNOWLEDGED);
        }
        ok = writeDownloadRow(msg);
    }
    // A completed download enters the completed list once: saving it again adds nothing.
    if (msg.status == DOWNLOAD_COMPLETE && !wasComplete) {
        saveTransCompleteInfo(completedEntry(msg, downloadCompleteText()));
    }
    return ok;
}

// Status 5 takes the row out of both getDownloadedFilesInfo, which wants 2, and
// readDownloadFileInfo, which leaves out 5. The result says that the statement ran, not that a row
// matched.
bool DataBase::setDownloadedConfirm(QString username, qint64 fileid, int onoroff, int farmid)
{
    StoreLock lock(this);
    QSqlQuery q(connection());
    prepareBound(q,
                 QStringLiteral("update downloadfile set status = 5 where username = ? and id = ? and "
                                "onoroff = ? and farmId = ?"),
                 {dbText(username), fileid, onoroff, farmid});
    return q.exec();
}

// All five values must match. A row whose farmId is NULL is never deleted here, because a
// comparison with NULL is not true.
bool DataBase::deleteDownloadFileInfo(QString username, qint64 fileid, int onoroff, int farmid, QString localpath)
{
    StoreLock lock(this);
    QSqlQuery q(connection());
    prepareBound(q,
                 QStringLiteral("delete from downloadfile where username = ? and id = ? and onoroff = ? "
                                "and farmId = ? and localpath = ?"),
                 {dbText(username), fileid, onoroff, farmid, dbText(localpath)});
    return execUnlockedLog(q, lock);
}

// Reads one page of the unfinished rows, oldest createtime first: limit 50 and offset 100 give
// rows 101 to 150. A row that leaves the queue between two calls shifts the later pages.
QList<FileDownloadInfo_c> DataBase::readDownloadFileInfo(QString username, int limit, int offset)
{
    StoreLock lock(this);
    QSqlQuery q(connection());
    prepareBound(q,
                 downloadSelect(QStringLiteral("where username = ? and status <> 2 and status <> 5 "
                                               "order by createtime asc limit ? offset ?")),
                 {dbText(username), limit, offset});
    return selectDownloads(q);
}

QList<FileDownloadInfo_c> DataBase::getDownloadedFilesInfo(QString username)
{
    StoreLock lock(this);
    QSqlQuery q(connection());
    prepareBound(q, downloadSelect(QStringLiteral("where username = ? and status = 2 order by createtime asc")),
                 {dbText(username)});
    return selectDownloads(q);
}

// The -1 stands for both no matching row and a failed query.
int DataBase::getDownloadState(QString username, QString localpath, int farmid)
{
    StoreLock lock(this);
    QSqlQuery q(connection());
    prepareBound(q,
                 QStringLiteral("select status from downloadfile where username = ? and localpath = ? and "
                                "farmId = ?"),
                 {dbText(username), dbText(localpath), farmid});
    if (run(q) && q.next())
        return q.value(0).toInt();
    return -1;
}

// Fetches in one query what getDownloadState would ask path by path. If several rows share a
// localpath, the one read last wins; a path without a row has no key.
QHash<QString, int> DataBase::getDownloadStates(QString username, int farmid)
{
    StoreLock lock(this);
    QSqlQuery q(connection());
    prepareBound(q, QStringLiteral("select localpath, status from downloadfile where username = ? and farmId = ?"),
                 {dbText(username), farmid});
    QHash<QString, int> states;
    if (run(q)) {
        while (q.next())
            states.insert(q.value(0).toString(), q.value(1).toInt());
    }
    return states;
}

QSet<qint64> DataBase::getDownloadIds(QString username, int onoroff, int farmid)
{
    StoreLock lock(this);
    QSqlQuery q(connection());
    prepareBound(q, QStringLiteral("select id from downloadfile where username = ? and onoroff = ? and farmId = ?"),
                 {dbText(username), onoroff, farmid});
    QSet<qint64> ids;
    if (run(q)) {
        while (q.next())
            ids.insert(q.value(0).toLongLong());
    }
    return ids;
}

bool DataBase::existsInDataBase_Download(QString username, qint64 fileid, int onoroff, int farmid)
{
    StoreLock lock(this);
    QSqlQuery q(connection());
    prepareBound(q,
                 QStringLiteral("select count(*) from downloadfile where username = ? and id = ? and "
                                "onoroff = ? and farmId = ?"),
                 {dbText(username), fileid, onoroff, farmid});
    return countIsNonZero(q);
}

// Looks across all farms and file ids of the user, unlike the overload that takes them.
bool DataBase::existsInDataBase_Download(QString username, QString localpath)
{
    StoreLock lock(this);
    QSqlQuery q(connection());
    prepareBound(q, QStringLiteral("select count(*) from downloadfile where username = ? and localpath = ?"),
                 {dbText(username), dbText(localpath)});
    return countIsNonZero(q);
}

// Moves a farm's rows from one status to another and gives each changed row the same new error.
// The mutex is held from the select to the COMMIT, so no other holder can change the rows in
// between.
void DataBase::changeFarmDownloadStateToState(int farmid, QString username, int fromState, int toState, int error,
                                              const QList<int> &onlyErrors)
{
    StoreLock lock(this);
    QSqlQuery q(connection());
    prepareBound(q,
                 downloadSelect(QStringLiteral("where username = ? and farmId = ? and status = ? "
                                               "order by id asc")),
                 {dbText(username), farmid, fromState});
    // All rows are in memory before the first write, so the loop does not depend on a select over
    // the table it is changing.
    const QList<FileDownloadInfo_c> rows = selectDownloads(q);
    runPlain(QStringLiteral("BEGIN"));
    for (const FileDownloadInfo_c &info : rows) {
        // An empty filter lets every row through. With onlyErrors holding 3 and 7, a row with
        // error 5 keeps its status and error.
        if (!onlyErrors.isEmpty() && !onlyErrors.contains(info.error))
            continue;
        FileDownloadMsg_c msg = msgFromInfo(info);
        msg.status = toState;
        msg.error = error;
        writeDownloadRow(msg);
    }
    runPlain(QStringLiteral("COMMIT"));
}

// farmid is not a condition here but a new value: each row of the user with this path gets the
// farm and the status, and its error is cleared to 0.
bool DataBase::changeDownloadStateByLocalPath(QString username, QString localpath, int farmid, int status)
{
    if (refusesDownloadWrites())
        return false;
    StoreLock lock(this);
    QSqlQuery q(connection());
    prepareBound(q, downloadSelect(QStringLiteral("where username = ? and localpath = ?")),
                 {dbText(username), dbText(localpath)});
    const QList<FileDownloadInfo_c> rows = selectDownloads(q);
    // No match and a failed select both end here, before a transaction is opened.
    if (rows.isEmpty())
        return false;
    bool ok = runPlain(QStringLiteral("BEGIN"));
    for (const FileDownloadInfo_c &info : rows) {
        FileDownloadMsg_c msg = msgFromInfo(info);
        msg.status = status;
        msg.farmId = farmid;
        msg.error = 0;
        ok = writeDownloadRow(msg) && ok;
    }
    return runPlain(QStringLiteral("COMMIT")) && ok;
}
