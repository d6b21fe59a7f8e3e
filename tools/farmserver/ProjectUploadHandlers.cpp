/*
 * Brings uploaded files onto a project's web disk in two steps. The first request checks all its
 * rows, looks for entries already there and hands out an upload id per file, noting project and
 * path under that id in "projectupload.pending". When the file store later signals that an upload
 * passed its check, placeUpload takes the note, creates or updates the entry in
 * "business.projectdisk" and copies the file to where downloads find it. The upload id is the only
 * link between the steps.
 */
#include "ProjectUploadHandlers.h"

#include "CompactJson.h"
#include "FarmCluster.h"
#include "FarmReply.h"
#include "FarmServer.h"
#include "FarmSession.h"
#include "FileHandlers.h"
#include "Protocol.h"
#include "WebDiskHandlers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using farmreply::key;
using farmreply::listOf;
using farmreply::world;

namespace {

constexpr int kRefused = 110501;
// The lowest upload id handed out; the stored counter takes over once it is higher.
constexpr qint64 kFirstUploadId = 660000;
const char *const kDiskKey = "business.projectdisk";
const char *const kPendingKey = "projectupload.pending";
const char *const kNextIdKey = "projectupload.nextId";
const char *const kSilentNamesKey = "projectupload.silentNames";

// A path the farm keeps: relative, each segment a plain name.
bool safeRelative(const QString &path)
{
    if (path.isEmpty())
        return false;
    // The split keeps empty segments, so a leading, trailing or doubled slash is refused:
    // "a/b.max" passes, while "/a", "a/", "a//b" and "a/../b" do not. This matters because the
    // path later becomes part of a real file's path.
    for (const QString &segment : path.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..") || segment.contains(QLatin1Char('\\'))
            || segment.contains(QLatin1Char(':')) || segment.contains(QChar(0)))
            return false;
    }
    return true;
}

// The entry's full name as a listing shows it.
QString fullName(const QVariantMap &e)
{
    const QString suffix = e.value(key("suffix")).toString();
    return e.value(key("name")).toString() + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

// The entry named name (a folder when folder) right below parent, or an empty map.
QVariantMap childOf(FarmServer &server, qint64 parent, const QString &name, bool folder)
{
    // Name and suffix are stored apart, so the joined name is compared: "a.max" finds name "a"
    // with suffix "max". A file and a folder of the same name are kept apart by "fileOrDir", which
    // is 1 for a folder.
    for (const QVariant &v : listOf(server, kDiskKey)) {
        const QVariantMap e = v.toMap();
        if (e.value(key("parentId")).toLongLong() == parent && fullName(e) == name && (e.value(key("fileOrDir")).toInt() == 1) == folder)
            return e;
    }
    return {};
}

// The entry at path below the disk's root (-1: none); folders along the way made when make.
qint64 entryAt(FarmServer &server, qint64 root, const QString &path, bool file, bool make)
{
    // Goes down one segment at a time. For the file "input/tex/b.max" it looks for the folders
    // "input" and "tex", then for the file "b.max"; only the last segment can be a file.
    const QStringList segments = path.split(QLatin1Char('/'));
    qint64 at = root;
    for (int i = 0; i < segments.size(); ++i) {
        const bool last = i == segments.size() - 1;
        const QVariantMap e = childOf(server, at, segments.at(i), !(last && file));
        if (!e.isEmpty()) {
            at = e.value(key("fileId")).toLongLong();
            continue;
        }
        // A missing file gives -1 even when make is set. Only folders are made here, since a
        // file's entry needs a size that placeUpload knows.
        if (!make || (last && file))
            return -1;
        at = farmwebdisk::addProjectEntry(server, at, 1, segments.at(i), QString(), 0);
        if (at < 0)
            return -1;
    }
    return at;
}

// The path below the project's disk root that a request names: the input folder's part when the
// folder lies in it.
QString diskPath(const QString &project, const QString &uploadDir, const QString &uploadPath)
{
    // The slash in the test keeps "XM1/input2" from passing as the input folder. With "XM1/input"
    // as upload folder, "tex/b.max" becomes "input/tex/b.max".
    const QString input = project + QStringLiteral("/input");
    return uploadDir == input || uploadDir.startsWith(input + QLatin1Char('/')) ? QStringLiteral("input/") + uploadPath : uploadPath;
}

// One checked row, held back until all rows have passed, so that a refused request uses up no ids.
// The original row is kept because its two paths are repeated in the answer.
struct Asked_c
{
    QJsonObject row;
    QString project;
    QString path;   // below the disk's root
};

void refuse(FarmSession &s, const ReceivedFrame &req, const QString &why)
{
    farmreply::reply(s, req, kRefused, farmreply::failed(why));
}

// Works through the whole request before changing anything: silent names first, then the checks,
// then the search for existing entries, and ids last. A single bad row refuses all of them.
void handleUploadIds(FarmServer &server, FarmSession &s, const ReceivedFrame &req)
{
    const QJsonDocument doc = QJsonDocument::fromJson(req.body);
    // An empty list is refused too, because the code below reads the first row.
    if (!doc.isArray() || doc.array().isEmpty())
        return refuse(s, req, key("请求不是文件列表"));
    QList<Asked_c> asked;
    bool exists = false;
    qint64 root = -1;
    const QJsonArray rows = doc.array();
    // Chosen by the names of the files asked for: never answered.
    const QStringList silent = world(server).value(key(kSilentNamesKey)).toStringList();
    for (const QJsonValue &v : rows) {
        // Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole path is the
        // name.
        const QString path = v.toObject().value(QStringLiteral("fileUploadPath")).toString();
        if (silent.contains(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1)))
            return;
    }
    for (const QJsonValue &v : rows) {
        const QJsonObject o = v.toObject();
        Asked_c a{o, o.value(QStringLiteral("projectNum")).toString(), QString()};
        const QString uploadPath = o.value(QStringLiteral("fileUploadPath")).toString();
        const QString uploadDir = o.value(QStringLiteral("uploadDir")).toString();
        if (!safeRelative(uploadPath) || !safeRelative(uploadDir))
            return refuse(s, req, key("路径不合法：") + uploadPath);
        root = farmwebdisk::projectDiskRoot(server, a.project, false);
        if (root < 0)
            return refuse(s, req, key("项目不存在：") + a.project);
        a.path = diskPath(a.project, uploadDir, uploadPath);
        // The flag travels as text. Anything but the exact "true", a JSON boolean included, means
        // the file must not be replaced.
        const bool overwrite = o.value(QStringLiteral("isOverride")).toString() == QLatin1String("true");
        if (!overwrite && entryAt(server, root, a.path, true, false) >= 0)
            exists = true;
        asked.append(a);
    }
    const QJsonObject first = rows.first().toObject();
    const bool overwrite = first.value(QStringLiteral("isOverride")).toString() == QLatin1String("true");
    const bool isFile = first.value(QStringLiteral("isFile")).toString() == QLatin1String("true");
    // The first row decides the kind of upload. For a folder, whether the folder exists replaces
    // what the file checks above found.
    if (!overwrite && !isFile) {
        // A folder upload asks about the folder itself.
        const QString project = asked.first().project;
        const QString dir = first.value(QStringLiteral("uploadDir")).toString();
        // The disk's root already stands for the project, so its number is cut off:
        // "XM1/input/tex" becomes "input/tex".
        const QString below = dir.startsWith(project + QLatin1Char('/')) ? dir.mid(project.size() + 1) : dir;
        exists = !below.isEmpty() && entryAt(server, root, below, false, false) >= 0;
    }
    // The request's own body goes back, and no id is used up.
    if (exists)
        return s.reply(req.sn, req.module, req.cmd, proto::state::kUploadOnDiskOffline, req.body);

    QVariantMap &w = world(server);
    // A world without a counter reads as 0, so the first id is 660000; after three files the next
    // request starts at 660003.
    qint64 next = qMax(kFirstUploadId, w.value(key(kNextIdKey)).toLongLong());
    QVariantMap pending = w.value(key(kPendingKey)).toMap();
    QVariantList answer;
    for (const Asked_c &a : qAsConst(asked)) {
        const qint64 id = next++;
        pending.insert(QString::number(id), QVariantMap{{key("projectNum"), a.project}, {key("path"), a.path}});
        answer.append(QVariantMap{{key("fileLocalPath"), a.row.value(QStringLiteral("fileLocalPath")).toString()},
                                  {key("fileUploadPath"), a.row.value(QStringLiteral("fileUploadPath")).toString()},
                                  {key("projectNum"), a.project},
                                  {key("id"), id}});
    }
    // The counter and the notes are stored before the ids go out, so a note is in place by the
    // time its upload arrives.
    w.insert(key(kNextIdKey), next);
    w.insert(key(kPendingKey), pending);
    s.reply(req.sn, req.module, req.cmd, proto::state::kUploadIdsGivenOffline, CompactJson::write(answer));
}

// A checked upload becomes (or replaces) the disk's entry at its path.
void placeUpload(FarmServer &server, FarmFileStore &store, const QString &fileFolder, qint64 uploadId)
{
    // The note is removed before anything else happens, so a repeated signal for the same id, or
    // one for an upload not asked for here, finds nothing and changes nothing.
    QVariantMap &w = world(server);
    QVariantMap pending = w.value(key(kPendingKey)).toMap();
    const QVariantMap p = pending.take(QString::number(uploadId)).toMap();
    w.insert(key(kPendingKey), pending);
    if (p.isEmpty())
        return;
    const QString project = p.value(key("projectNum")).toString();
    const QString path = p.value(key("path")).toString();
    const qint64 root = farmwebdisk::projectDiskRoot(server, project, false);
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // Missing folders are made only now, so ids that are asked for but never used leave no empty
    // folders on the disk.
    const qint64 folder = slash < 0 ? root : entryAt(server, root, path.left(slash), false, true);
    if (root < 0 || folder < 0)
        return;
    const QString name = path.mid(slash + 1);
    const QString received = store.uploadedFilePath(uploadId, 1);
    const qint64 size = QFileInfo(received).size();
    // The entry is looked up again, as the disk may have changed since the id was given.
    qint64 id = entryAt(server, root, path, true, false);
    if (id < 0) {
        // The last dot parts name and suffix: "a.tar.gz" gives "a.tar" and "gz". A name without a
        // dot, or with its only dot in front like ".cfg", is kept whole.
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        id = dot > 0 ? farmwebdisk::addProjectEntry(server, folder, 0, name.left(dot), name.mid(dot + 1), size)
                     : farmwebdisk::addProjectEntry(server, folder, 0, name, QString(), size);
    } else {
        // A replaced file keeps its entry and id; only size and time change. The list is a copy,
        // so it has to be stored back afterwards.
        QVariantList entries = listOf(server, kDiskKey);
        for (QVariant &v : entries) {
            QVariantMap e = v.toMap();
            if (e.value(key("fileId")).toLongLong() != id)
                continue;
            e.insert(key("size"), size);
            e.insert(key("modifyTime"), QDateTime::fromMSecsSinceEpoch(farmreply::farmClock(server)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
            v = e;
        }
        w.insert(key(kDiskKey), entries);
    }
    if (id < 0)
        return;
    // Where the disk's files lie: below the disk's root id, by their path from the root.
    const QString target = fileFolder + QStringLiteral("/projectdisk/%1/%2/%3").arg(root).arg(project, path);
    // QFile::copy neither creates folders nor overwrites a file, so the folder is made and the old
    // file removed first.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
    if (!QFile::copy(received, target))
        return;
    // The download is registered under the disk entry's id, not the upload id, and only once the
    // copy is in place.
    store.addDownloadFile(id, target);
}

} // namespace

void installProjectUploadHandlers(FarmCluster &farm, FarmFileStore &store, const QString &fileFolder)
{
    FarmServer &webDisk = farm.webDisk();
    webDisk.install(proto::upload::kAskUploadIdOffline,
                    [&webDisk](FarmSession &s, const ReceivedFrame &r) { handleUploadIds(webDisk, s, r); });
    // The web disk server is the connection's context, so the connection ends with it. The store
    // and the server are captured by reference, while fileFolder is copied because the caller's
    // string may be gone when the signal comes.
    QObject::connect(&store, &FarmFileStore::uploadChecked, &webDisk, [&webDisk, &store, fileFolder](qint64 fileId, int kind, int state) {
        if (kind == 1 && state == proto::state::kCheckPassedOffline)
            placeUpload(webDisk, store, fileFolder, fileId);
    });
}
