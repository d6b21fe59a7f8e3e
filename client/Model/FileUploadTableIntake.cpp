// The edges of the upload queue: plug-in order intake, the reset after a reconnection and the
// clean-up of leftover job copies and packed files.

#include "FileUploadTable.h"

#include "CommonFunc.h"
#include "DataBase.h"
#include "JsonShape.h"
#include "LeftoverScan.h"
#include "RecordJson.h"
#include "UploadFolders.h"
#include "WinPath.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSet>

namespace {

// A root whose clean-up would reach the user's own files is never cleaned.
bool isSafeCleanupRoot(const QString &root)
{
    const QString resolved = QFileInfo(root).canonicalFilePath();
    if (resolved.isEmpty())
        return false;
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    if (resolved == QDir::rootPath() || resolved == home)
        return false;
    const QString homeSlash = home + QLatin1Char('/');
    return !homeSlash.startsWith(resolved + QLatin1Char('/'));
}

} // namespace

QString FileUploadTable::normaliseJobPath(const QString &path)
{
    QString p = path;
#ifdef Q_OS_WIN
    // The plug-in writes "C\temp\..." (drive colon removed).
    p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (p.startsWith(QLatin1String("C\\")))
        p = QStringLiteral("C:\\") + p.mid(2);
#endif
    return UploadFolders::toLocalPath(p);
}

QString FileUploadTable::farmUploadPath(const QString &path)
{
    // The farm keeps the Windows form: backslashes, drive colon restored, no leading "\\".
    QString p = path;
    p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (p.startsWith(QLatin1String("C\\")))
        p = QStringLiteral("C:\\") + p.mid(2);
    if (p.startsWith(QLatin1String("\\\\")))
        p = p.mid(2);
    return p;
}

QString FileUploadTable::jobSourcePath(const QString &path)
{
    return jobSourcePath(path, platform::currentWinPathRoots());
}

QString FileUploadTable::jobSourcePath(const QString &path, const platform::WinPathRoots &roots)
{
    if (path.isEmpty())
        return QString();
    QString p = path;
    const bool hostRooted = p.startsWith(QLatin1Char('/'))
                            || (p.startsWith(QLatin1Char('\\')) && !p.startsWith(QLatin1String("\\\\")));
    if (hostRooted) {
        // A path of this computer, whichever separator it was written with.
        p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    } else {
        // The plug-in writes "C\temp\..." (the drive's colon removed).
        p.replace(QLatin1Char('/'), QLatin1Char('\\'));
        if (p.startsWith(QLatin1String("C\\"), Qt::CaseInsensitive))
            p = p.left(1) + QStringLiteral(":\\") + p.mid(2);
    }
    const QString mapped = QString::fromStdString(platform::windowsToHostPath(p.toStdString(), roots));
    if (mapped.isEmpty() || !QDir::isAbsolutePath(mapped))
        return QString();
    return QDir::cleanPath(mapped);
}

QHash<QString, QString> FileUploadTable::jobUploadSources(const QByteArray &baJson, const QString &jobRoot)
{
    // Only the commit paths are read; the rest of a large job is not parsed (the one scan that
    // finds them also finds that the job is no object).
    return commitUploadSources(JsonShape::memberValue(baJson, QStringLiteral("commitpath")), jobRoot);
}

QHash<QString, QString> FileUploadTable::commitUploadSources(const QByteArray &commitText, const QString &jobRoot)
{
    QHash<QString, QString> sources;
    const QJsonObject commit =
        QJsonDocument::fromJson("{\"c\":" + commitText + '}').object().value(QStringLiteral("c")).toObject();
    const QString root = QDir::cleanPath(jobRoot);
    // The path map's settings are read once for all of the job's files.
    const platform::WinPathRoots roots = platform::currentWinPathRoots();
    const QJsonValue render = commit.value(QStringLiteral("renderfiles"));
    if (render.isString()) {
        const QString local = jobSourcePath(render.toString(), roots);
        // The scene copy is the plug-in's own: it lies in a commit folder below the job root.
        if (!local.isEmpty() && !root.isEmpty() && local.startsWith(root + QLatin1Char('/')))
            sources.insert(local.toCaseFolded(), local);
        else if (!render.toString().isEmpty())
            CommonFunc::outputLog_Info(QStringLiteral("渲染文件不在插件任务目录中：") + render.toString());
    }
    const QJsonValue external = commit.value(QStringLiteral("externalfiles"));
    for (const QJsonValue &v : external.toArray()) {
        const QJsonValue file = v.toObject().value(QStringLiteral("file"));
        const QString local = file.isString() ? jobSourcePath(file.toString(), roots) : QString();
        if (!local.isEmpty())
            sources.insert(local.toCaseFolded(), local);
    }
    return sources;
}

void FileUploadTable::addCommittedJob(QByteArray baJson, int sn)
{
    addCommittedSources(committedJobSources(baJson), sn);
}

QHash<QString, QString> FileUploadTable::committedJobSources(const QByteArray &baJson)
{
    return jobUploadSources(baJson, UploadFolders::pluginJobRoot());
}

QHash<QString, QString> FileUploadTable::committedSourcesOf(const QByteArray &commitText)
{
    return commitUploadSources(commitText, UploadFolders::pluginJobRoot());
}

void FileUploadTable::addCommittedSources(const QHash<QString, QString> &sources, int sn)
{
    QMutexLocker lock(&m_jobMutex);
    if (!m_committedBySn.contains(sn))
        m_committedSns.append(sn);
    m_committedBySn.insert(sn, sources);
    while (m_committedSns.size() > kMaxCommittedJobs)
        m_committedBySn.remove(m_committedSns.takeFirst());
}

bool FileUploadTable::hasCommittedJob(int sn)
{
    QMutexLocker lock(&m_jobMutex);
    return m_committedBySn.contains(sn);
}

FileUploadMsg_c FileUploadTable::refusedRow(const QString &user, const QString &ordernum, const QString &path,
                                            qint64 uploadFileId, int farmId, int error)
{
    FileUploadMsg_c msg;
    msg.username = user;
    msg.numtype = 0;
    msg.ordernum = ordernum;
    msg.filename = UploadFolders::fileNameOf(normaliseJobPath(path));
    msg.uploadpath = farmUploadPath(path);
    if (msg.uploadpath.isEmpty())   // the row's key: one row per refused entry
        msg.uploadpath = QStringLiteral("?") + QString::number(uploadFileId);
    msg.uploadFileId = uploadFileId;
    msg.farmId = farmId;
    msg.status = UPLOAD_FAILED;
    msg.error = error;
    return msg;
}

void FileUploadTable::slotUploadFileAndOrder(QByteArray baJson)
{
    slotUploadFileAndOrder(baJson, -1);
}

void FileUploadTable::slotUploadFileAndOrder(QByteArray baJson, int sn)
{
    takeOrderReply(baJson, sn);
}

bool FileUploadTable::takeOrderReply(const QByteArray &baJson, int sn)
{
    QHash<QString, QString> sources;
    {
        QMutexLocker lock(&m_jobMutex);
        const auto job = m_committedBySn.constFind(sn);
        if (job == m_committedBySn.constEnd()) {
            lock.unlock();
            CommonFunc::outputLog_Info(QStringLiteral("订单回复的序号未知，已忽略：sn=%1").arg(sn));
            return false;
        }
        sources = *job;
        m_committedBySn.remove(sn);
        m_committedSns.removeOne(sn);
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(baJson, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return true;
    const QJsonObject obj = doc.object();
    const QJsonValue trans = obj.value(QStringLiteral("trans_id"));
    const QString ordernum = trans.isString() ? trans.toString() : QString();
    if (!obj.contains(QStringLiteral("rows")))
        return true;

    const QString user = getUserName();
    const platform::WinPathRoots roots = platform::currentWinPathRoots();
    QList<FileUploadMsg_c> batch;
    const QJsonValue rowsValue = obj.value(QStringLiteral("rows"));
    if (rowsValue.isArray()) {
        const QJsonArray rows = rowsValue.toArray();
        CommonFunc::outputLog_Info(QStringLiteral("订单文件个数：%1").arg(rows.size()));
        for (const QJsonValue &v : rows) {
            const QJsonObject row = v.toObject();
            const QJsonValue pathValue = row.value(QStringLiteral("path"));
            qint64 uploadFileId = RecordJson::kNoId;
            RecordJson::readId(row, RecordJson::k("id"), uploadFileId);
            const QString path = pathValue.isString() ? pathValue.toString() : QString();
            int farmId = RecordJson::kNoId;   // none: the row is marked as having no farm when its turn comes
            RecordJson::readReference(row, RecordJson::k("farmID"), farmId, QStringLiteral("订单文件"));

            if (uploadFileId == -1) {   // the farm gave no id: no ask could ever name this file
                CommonFunc::outputLog_Info(QStringLiteral("订单文件没有id，标记为异常：") + path);
                batch.append(refusedRow(user, ordernum, path, uploadFileId, farmId, kErrorNoFileId));
                continue;
            }
            // The farm names the files; only those this job itself named may leave this computer,
            // and the file read is the one the job named.
            const QString mapped = jobSourcePath(path, roots);
            const QString local = mapped.isEmpty() ? QString() : sources.value(mapped.toCaseFolded());
            if (local.isEmpty()) {
                CommonFunc::outputLog_Info(QStringLiteral("拒绝上传任务中没有的文件：") + path);
                emit signalOrderUploadFileOntFound(ordernum, uploadFileId);
                // An error row the user sees; it names no local file, so no retry can send one.
                batch.append(refusedRow(user, ordernum, path, uploadFileId, farmId, kErrorPathNotInJob));
                continue;
            }

            FileUploadMsg_c msg;
            msg.username = user;
            msg.numtype = 0;
            msg.ordernum = ordernum;
            msg.localpath = local;
            msg.filename = UploadFolders::fileNameOf(local);
            msg.uploadpath = farmUploadPath(path);
            msg.uploadFileId = uploadFileId;
            msg.farmId = farmId;
            const QFileInfo info(local);
            if (info.isFile()) {
                msg.status = UPLOAD_WAITING;
                stampUploadSource(msg, local);   // what is queued: its turn compares the file with this
                CommonFunc::outputLog_Info(QStringLiteral("文件：") + path);
            } else {
                msg.status = UPLOAD_FAILED;
                msg.filesize = 10000;
                CommonFunc::outputLog_Info(QStringLiteral("未找到文件：") + path);
                emit signalOrderUploadFileOntFound(ordernum, uploadFileId);
            }
            batch.append(msg);
        }
    }

    QMutexLocker lock(&m_mutex);
    if (StoreRef::Use db{m_store})
        db->saveUploadFilesInfo(batch);
    refillCheckLocked();
    return true;
}

template <typename Match>
void FileUploadTable::resumeFirstLocked(Match match, bool sendingToo)
{
    // The row whose data went is nearest to done: a check under way first, then chunks sent,
    // then rows only asked (or hashing, packing), each in the window's order.
    const auto rank = [](const FileUploadMsg_c &m) {
        if (m.status == UPLOAD_AWAITING_CHECK)
            return 0;
        return m.completeSize > 0 ? 1 : 2;
    };
    QList<int> order[3];
    for (FileUploadMsg_c &m : m_msgs) {
        if (!match(m) || !(m.status == UPLOAD_AWAITING_CHECK || (sendingToo && m.status == UPLOAD_SENDING)))
            continue;
        const int r = rank(m);
        m.status = UPLOAD_WAITING;
        const FileUploadMsg_c copy = m;
        emit uploadChanged(copy);
        if (StoreRef::Use db{m_store})
            db->saveUploadFileInfo(copy);
        order[r].append(copy.localId);
    }
    const QList<int> front = order[0] + order[1] + order[2];
    for (int id : front) {
        m_resumeFirst.removeAll(id);
        m_highPriority.removeAll(id);
    }
    m_resumeFirst = front + m_resumeFirst;
}

void FileUploadTable::resetUnfinishedMsg()
{
    QMutexLocker lock(&m_mutex);
    // Only interrupted farm checks go back to waiting: a complete file is never sent again.
    // They were under way before the link went, so they go first again, ahead of every other
    // urgent row, in the window's order.
    resumeFirstLocked([](const FileUploadMsg_c &) { return true; }, false);
}

void FileUploadTable::requeueInterrupted(const QString &ordernum, const QString &projectnum)
{
    QMutexLocker lock(&m_mutex);
    resumeFirstLocked([&](const FileUploadMsg_c &m) {
        return (!ordernum.isEmpty() && m.ordernum == ordernum) || (!projectnum.isEmpty() && m.projectnum == projectnum);
    }, true);
}

void FileUploadTable::clearUselessTempFiles()
{
    startScan(UploadFolders::pluginJobRoot(), false);
}

void FileUploadTable::clearUselessZipFiles()
{
    startScan(UploadFolders::uploadZipRoot(), true);
}

void FileUploadTable::startScan(const QString &folder, bool zip)
{
    if (!isSafeCleanupRoot(folder)) {
        emit signalCleanupDone(0);
        return;
    }
    auto *scan = new LeftoverScan(folder);
    if (zip)
        connect(scan, &LeftoverScan::signalUploadFiles, this, &FileUploadTable::slotGetZipFiles);
    else
        connect(scan, &LeftoverScan::signalUploadFiles, this, &FileUploadTable::slotGetTempFiles);
    scan->start(QThread::InheritPriority);
}

void FileUploadTable::slotGetTempFiles(QStringList list)
{
    const QString root = UploadFolders::pluginJobRoot();
    int deleted = 0;
    if (isSafeCleanupRoot(root)) {
        QList<QString> paths;
        for (const QString &p : qAsConst(list)) {
            const QString local = UploadFolders::toLocalPath(p);
            if (UploadFolders::isInsideCommitFolder(local, root))
                paths.append(local);
        }
        bool stored = false;
        QList<QString> stale;
        if (StoreRef::Use db{m_store}) {
            bool recordedOk = false;
            const QList<QString> recorded = db->getRecordedFiles(paths, &recordedOk);
            stored = recordedOk;
            if (recordedOk)
                stale = staleJobFiles(root, paths, recorded, db->getUselessFiles(paths));
        }
        for (const QString &p : qAsConst(stale)) {
            if (UploadFolders::isInsideCommitFolder(p, root) && QFileInfo(p).isFile() && QFile::remove(p))
                ++deleted;
        }
        if (stored)
            removeEmptySubfolders(root);
    }
    emit signalCleanupDone(deleted);
}

// A commit folder some upload record names was handed over: its files no unfinished upload needs
// go. A folder no record names holds a job the client never took (a failed hand-off, or one made
// while the client was closed): it goes only once it is a day old, and is logged while it stays.
QList<QString> FileUploadTable::staleJobFiles(const QString &root, const QList<QString> &paths,
                                              const QList<QString> &recorded, const QList<QString> &useless)
{
    const QString rootResolved = QFileInfo(root).canonicalFilePath() + QLatin1Char('/');
    auto folderOf = [&root, &rootResolved](const QString &path) {
        const QString resolved = QFileInfo(path).canonicalFilePath();
        const QString rest = resolved.startsWith(rootResolved) ? resolved.mid(rootResolved.size()) : QString();
        return QDir(root).filePath(rest.section(QLatin1Char('/'), 0, 0));
    };
    QHash<QString, QList<QString>> byFolder;
    for (const QString &p : paths)
        byFolder[folderOf(p)].append(p);
    QSet<QString> handedOver;
    for (const QString &p : recorded)
        handedOver.insert(folderOf(p));
    const QDateTime dayAgo = QDateTime::currentDateTimeUtc().addDays(-1);
    QList<QString> stale;
    for (auto it = byFolder.cbegin(); it != byFolder.cend(); ++it) {
        if (handedOver.contains(it.key())) {
            for (const QString &p : it.value()) {
                if (useless.contains(p))
                    stale.append(p);
            }
            continue;
        }
        QDateTime newest = QFileInfo(it.key()).lastModified().toUTC();
        for (const QString &p : it.value())
            newest = qMax(newest, QFileInfo(p).lastModified().toUTC());
        if (newest < dayAgo) {
            stale.append(it.value());
        } else {
            CommonFunc::outputLog_Info(QStringLiteral("保留未交给客户端的任务文件夹（不足一天）：") + it.key());
        }
    }
    return stale;
}

void FileUploadTable::slotGetZipFiles(QStringList list)
{
    const QString root = UploadFolders::uploadZipRoot();
    int deleted = 0;
    if (isSafeCleanupRoot(root)) {
        QList<QString> paths;
        for (const QString &p : qAsConst(list)) {
            const QString local = UploadFolders::toLocalPath(p);
            if (UploadFolders::isInsidePackingFolder(local, root))
                paths.append(local);
        }
        bool stored = false;
        QList<QString> stale;
        if (StoreRef::Use db{m_store}) {
            stored = true;
            stale = db->getUselessZipFiles(paths);
        }
        for (const QString &p : qAsConst(stale)) {
            if (UploadFolders::isInsidePackingFolder(p, root) && QFileInfo(p).isFile() && QFile::remove(p))
                ++deleted;
        }
        if (stored)
            removeEmptySubfolders(root);
    }
    emit signalCleanupDone(deleted);
}

void FileUploadTable::removeEmptySubfolders(QString folder)
{
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink())
            continue;
        QDir sub(entry.absoluteFilePath());
        if (sub.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty())
            dir.rmdir(entry.fileName());
    }
}
