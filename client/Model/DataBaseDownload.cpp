// Download queue store: the table downloadfile.

#include "DataBase.h"
#include "DataBaseSql.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kDownloadColumns = QStringLiteral(
    "username, localpath, id, filename, hash, filesize, status, createtime, completetime, type, "
    "onoroff, farmId, error");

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
    info.farmId = q.value(11).toInt();  // NULL (rows older than the column) reads as 0
    info.error = q.value(12).toInt();
    return info;
}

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

bool DataBase::writeDownloadRow(const FileDownloadMsg_c &msg)
{
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("replace into downloadfile (") + kDownloadColumns
              + QStringLiteral(") values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(dbText(msg.username));
    q.addBindValue(dbText(msg.localpath));
    q.addBindValue(msg.id);
    q.addBindValue(dbText(msg.filename));
    q.addBindValue(dbText(msg.hashText()));
    q.addBindValue(msg.filesize);
    q.addBindValue(msg.status);
    q.addBindValue(dbText(msg.createtime));
    q.addBindValue(dbText(msg.completetime));
    q.addBindValue(msg.type);
    q.addBindValue(msg.onoroff);
    q.addBindValue(msg.farmId);
    q.addBindValue(msg.error);
    return q.exec();
}

int DataBase::storedDownloadStatus(const FileDownloadMsg_c &msg, bool *found)
{
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("select status from downloadfile where username = ? and id = ? and "
                             "onoroff = ? and localpath = ?"));
    q.addBindValue(dbText(msg.username));
    q.addBindValue(msg.id);
    q.addBindValue(msg.onoroff);
    q.addBindValue(dbText(msg.localpath));
    *found = q.exec() && q.next();
    return *found ? q.value(0).toInt() : -1;
}

QList<FileDownloadInfo_c> DataBase::selectDownloads(QSqlQuery &q)
{
    QList<FileDownloadInfo_c> list;
    if (run(q)) {
        while (q.next())
            list.append(downloadFromRow(q));
    }
    return list;
}

bool DataBase::updateDownloadFileFarmIdInfo(int farmid)
{
    StoreLock lock(this);
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("update downloadfile set farmId = ? where farmId is null"));
    q.addBindValue(farmid);
    const bool ok = q.exec();
    lock.unlock();
    qCDebug(lcDb).noquote() << QStringLiteral("\"%1\"").arg(q.lastQuery()) << ok;
    return ok;
}

bool DataBase::saveDownloadFilesInfo(QList<FileDownloadMsg_c> list)
{
    QElapsedTimer timer;
    timer.start();
    bool ok = true;
    {
        StoreLock lock(this, nullptr, true);
        runPlain(QStringLiteral("BEGIN"));
        for (const FileDownloadMsg_c &msg : list)
            ok = writeDownloadRow(msg) && ok;
        ok = runPlain(QStringLiteral("COMMIT")) && ok;
    }
    qCDebug(lcDb).noquote() << QStringLiteral("下载插入（批处理）数据库处理时间：%1").arg(timer.elapsed());
    return ok;
}

bool DataBase::saveDownloadFileInfo(FileDownloadMsg_c msg)
{
    bool ok = false;
    bool wasComplete = false;
    {
        StoreLock lock(this, nullptr, true);
        if (msg.status == 2) {
            bool found = false;
            const int before = storedDownloadStatus(msg, &found);
            wasComplete = found && (before == 2 || before == 5);
        }
        ok = writeDownloadRow(msg);
    }
    // A completed download enters the completed list once: saving it again adds nothing.
    if (msg.status == 2 && !wasComplete) {
        TransCompleteMsg_c done;
        done.username = msg.username;
        done.filename = msg.filename;
        done.filesize = msg.filesize;
        done.localpath = msg.localpath;
        done.completetime = msg.completetime;
        done.status = tr("下载完成");
        saveTransCompleteInfo(done);
    }
    return ok;
}

bool DataBase::setDownloadedConfirm(QString username, qint64 fileid, int onoroff, int farmid)
{
    StoreLock lock(this);
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("update downloadfile set status = 5 where username = ? and id = ? and "
                             "onoroff = ? and farmId = ?"));
    q.addBindValue(dbText(username));
    q.addBindValue(fileid);
    q.addBindValue(onoroff);
    q.addBindValue(farmid);
    return q.exec();
}

bool DataBase::deleteDownloadFileInfo(QString username, qint64 fileid, int onoroff, int farmid, QString localpath)
{
    StoreLock lock(this);
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("delete from downloadfile where username = ? and id = ? and onoroff = ? "
                             "and farmId = ? and localpath = ?"));
    q.addBindValue(dbText(username));
    q.addBindValue(fileid);
    q.addBindValue(onoroff);
    q.addBindValue(farmid);
    q.addBindValue(dbText(localpath));
    const bool ok = q.exec();
    lock.unlock();
    qCDebug(lcDb).noquote() << QStringLiteral("\"%1\"").arg(q.lastQuery()) << ok;
    return ok;
}

QList<FileDownloadInfo_c> DataBase::readDownloadFileInfo(QString username, int limit, int offset)
{
    StoreLock lock(this);
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("select ") + kDownloadColumns
              + QStringLiteral(" from downloadfile where username = ? and status <> 2 and status <> 5 "
                               "order by createtime asc limit ? offset ?"));
    q.addBindValue(dbText(username));
    q.addBindValue(limit);
    q.addBindValue(offset);
    return selectDownloads(q);
}

QList<FileDownloadInfo_c> DataBase::getDownloadedFilesInfo(QString username)
{
    StoreLock lock(this);
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("select ") + kDownloadColumns
              + QStringLiteral(" from downloadfile where username = ? and status = 2 order by createtime asc"));
    q.addBindValue(dbText(username));
    return selectDownloads(q);
}

int DataBase::getDownloadState(QString username, QString localpath, int farmid)
{
    StoreLock lock(this);
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("select status from downloadfile where username = ? and localpath = ? and farmId = ?"));
    q.addBindValue(dbText(username));
    q.addBindValue(dbText(localpath));
    q.addBindValue(farmid);
    if (run(q) && q.next())
        return q.value(0).toInt();
    return -1;
}

bool DataBase::existsInDataBase_Download(QString username, qint64 fileid, int onoroff, int farmid)
{
    StoreLock lock(this);
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("select count(*) from downloadfile where username = ? and id = ? and "
                             "onoroff = ? and farmId = ?"));
    q.addBindValue(dbText(username));
    q.addBindValue(fileid);
    q.addBindValue(onoroff);
    q.addBindValue(farmid);
    if (q.exec() && q.next())
        return q.value(0).toLongLong() != 0;
    qCDebug(lcDb).noquote() << q.lastError().text();
    return false;
}

bool DataBase::existsInDataBase_Download(QString username, QString localpath)
{
    StoreLock lock(this);
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("select count(*) from downloadfile where username = ? and localpath = ?"));
    q.addBindValue(dbText(username));
    q.addBindValue(dbText(localpath));
    if (q.exec() && q.next())
        return q.value(0).toLongLong() != 0;
    qCDebug(lcDb).noquote() << q.lastError().text();
    return false;
}

void DataBase::changeFarmDownloadStateToState(int farmid, QString username, int fromState, int toState, int error)
{
    StoreLock lock(this);
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("select ") + kDownloadColumns
              + QStringLiteral(" from downloadfile where username = ? and farmId = ? and status = ? "
                               "order by id asc"));
    q.addBindValue(dbText(username));
    q.addBindValue(farmid);
    q.addBindValue(fromState);
    const QList<FileDownloadInfo_c> rows = selectDownloads(q);
    runPlain(QStringLiteral("BEGIN"));
    for (const FileDownloadInfo_c &info : rows) {
        FileDownloadMsg_c msg = msgFromInfo(info);
        msg.status = toState;
        msg.error = error;
        writeDownloadRow(msg);
    }
    runPlain(QStringLiteral("COMMIT"));
}
