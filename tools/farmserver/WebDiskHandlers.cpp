#include "WebDiskHandlers.h"

#include "DemoCases.h"

#include "BusinessHandlers.h"
#include "CompactJson.h"
#include "DemoRender.h"
#include "FarmCluster.h"
#include "FarmReply.h"
#include "FarmServer.h"
#include "FarmSession.h"
#include "FileHandlers.h"
#include "OfflineJobHandlers.h"
#include "Protocol.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

using farmreply::bodyOf;
using farmreply::key;
using farmreply::listOf;
using farmreply::world;

namespace farmwebdisk {

const qint64 kDemoOrderRootId = 7000;
const qint64 kDemoOutputId = 7001;
const qint64 kDemoFirstFrameId = 7010;
const qint64 kFirstProjectEntryId = 20000;

} // namespace farmwebdisk

namespace {

const char *const kProjectDiskKey = "business.projectdisk";
constexpr int kUnknownFolder = 3;
constexpr int kRootListed = 131102;
constexpr int kRootNotFound = 131103;
constexpr int kDriveDeleteFailed = 140402;
constexpr int kDriveCreateFailed = 140202;
constexpr int kProjectListed = 4200;
constexpr int kProjectFolderUnknown = 4201;
constexpr int kProjectDiskFound = 4240;
constexpr int kProjectDiskUnknown = 4241;
constexpr int kResultDiskFound = 4250;
constexpr int kResultDiskUnknown = 4251;
constexpr int kFileDeleted = 140401;
constexpr int kFileNotDeleted = 140402;
constexpr qint64 kCapacity = Q_INT64_C(10737418240);
constexpr qint64 kUsed = Q_INT64_C(1073741824);

// An entry's name as a path shows it: with its suffix.
QString entryName(const QVariantMap &e)
{
    const QString suffix = e.value(key("suffix")).toString();
    return e.value(key("name")).toString() + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

// What a listing carries of an entry, with the disk's sizes as every entry does.
QVariantMap listed(const QVariantMap &entry)
{
    QVariantMap row;
    for (const char *k : {"fileId", "fileOrDir", "name", "suffix", "size", "modifyTime", "type", "orderId", "farmID"}) {
        if (entry.contains(key(k)))
            row.insert(key(k), entry.value(key(k)));
    }
    row.insert(key("capacity"), kCapacity);
    row.insert(key("totalSize"), kUsed);
    return row;
}

// orderField 1 name, 2 modification time, 3 size; orderType 0 up, anything else down.
void sortListing(QVariantList &rows, const QVariantMap &body)
{
    const int field = body.value(key("orderField"), 1).toInt();
    const char *column = field == 2 ? "modifyTime" : field == 3 ? "size" : "name";
    const bool down = body.value(key("orderType"), 0).toInt() != 0;
    std::stable_sort(rows.begin(), rows.end(), [&](const QVariant &a, const QVariant &b) {
        const QVariant x = a.toMap().value(key(column));
        const QVariant y = b.toMap().value(key(column));
        return down ? farmreply::lessThan(y, x) : farmreply::lessThan(x, y);
    });
}

void replyArray(FarmSession &s, const ReceivedFrame &req, int state, const QVariantList &rows)
{
    // The header carries the farm's time: the client shows today's entries by their time of day.
    s.reply(req.sn, req.module, req.cmd, state, CompactJson::write(rows), farmreply::farmClock(s.server()));
}

bool orderKnown(FarmServer &server, const QString &orderId)
{
    for (const QVariant &o : listOf(server, "business.orders")) {
        if (o.toMap().value(key("TRANS_ID")).toString() == orderId)
            return true;
    }
    return false;
}

void handleFolderListingNow(FarmServer &server, FarmSession &s, const ReceivedFrame &req);

// 13/1301: the folder fileId, or for -1 the root of the order orderId.
void handleFolderListing(FarmServer &server, FarmSession &s, const ReceivedFrame &req)
{
    const QVariantMap body = bodyOf(req);
    const qint64 fileId = body.value(key("fileId"), -1).toLongLong();
    const QString orderId = body.value(key("orderId")).toString();
    // A case folder answers huge, or late and then as any folder.
    if (fileId != -1 && farmdemo::answerFolder(s, req, server, fileId, [&server](FarmSession &later, const ReceivedFrame &r) {
            handleFolderListingNow(server, later, r);
        }))
        return;
    handleFolderListingNow(server, s, req);
}

void handleFolderListingNow(FarmServer &server, FarmSession &s, const ReceivedFrame &req)
{
    const QVariantMap body = bodyOf(req);
    const qint64 fileId = body.value(key("fileId"), -1).toLongLong();
    const QString orderId = body.value(key("orderId")).toString();
    const QVariantList entries = listOf(server, "webdisk.entries");
    qint64 folder = fileId;
    bool found = false;
    for (const QVariant &v : entries) {
        const QVariantMap e = v.toMap();
        if (e.value(key("fileOrDir")).toInt() != 1)
            continue;
        const bool match = fileId == -1 ? (e.value(key("parentId")).toLongLong() == -1 && e.value(key("orderId")).toString() == orderId)
                                        : e.value(key("fileId")).toLongLong() == fileId;
        if (match) {
            folder = e.value(key("fileId")).toLongLong();
            found = true;
            break;
        }
    }
    if (!found) {
        // An order the farm knows but that left nothing on the disk: an empty root.
        if (fileId == -1 && !orderId.isEmpty() && orderKnown(server, orderId))
            return replyArray(s, req, proto::state::kWebDiskFound, {});
        return replyArray(s, req, kUnknownFolder, {});
    }
    QVariantList rows;
    for (const QVariant &v : entries) {
        const QVariantMap e = v.toMap();
        if (e.value(key("parentId")).toLongLong() == folder)
            rows.append(listed(e));
    }
    rows += farmdemo::foreignRows(server, folder);
    sortListing(rows, body);
    replyArray(s, req, proto::state::kWebDiskFound, rows);
}

// 13/1311 lists the order roots; 13/1312 those whose order number holds searchValue.
void handleRootListing(FarmServer &server, FarmSession &s, const ReceivedFrame &req)
{
    const QVariantMap body = bodyOf(req);
    const bool byOrder = req.cmd == proto::webDisk::kListBsPage.cmd;
    const QString search = body.value(key("searchValue")).toString();
    QVariantList rows;
    for (const QVariant &v : listOf(server, "webdisk.entries")) {
        const QVariantMap e = v.toMap();
        if (e.value(key("parentId")).toLongLong() != -1)
            continue;
        if (byOrder && !e.value(key("orderId")).toString().contains(search))
            continue;
        rows.append(listed(e));
    }
    if (byOrder && rows.isEmpty())
        return replyArray(s, req, kRootNotFound, {});
    sortListing(rows, body);
    replyArray(s, req, kRootListed, rows);
}

// ---- Maya drives ---------------------------------------------------------------------------------

QVariantList drivesOf(FarmServer &server, const QString &project)
{
    return world(server).value(key("webdisk.drives")).toMap().value(project).toList();
}

void setDrives(FarmServer &server, const QString &project, const QVariantList &drives)
{
    QVariantMap all = world(server).value(key("webdisk.drives")).toMap();
    all.insert(project, drives);
    world(server).insert(key("webdisk.drives"), all);
}

// The letters a new drive may take ("D:" is compared without its colon).
const char *const kDriveLetters[] = {"D:", "E:", "F:"};

void handleDrives(FarmServer &server, FarmSession &s, const ReceivedFrame &req)
{
    const QString project = bodyOf(req).value(key("projectId")).toString();
    QVariantMap reply;
    reply.insert(key("rows"), drivesOf(server, project));
    QVariantList letters;
    for (const char *letter : kDriveLetters)
        letters.append(key(letter));
    reply.insert(key("driveRows"), letters);
    farmreply::reply(s, req, 0, reply);
}

// 14/1402: a drive under an offered letter no drive of the project has; its folder is made below
// the project's disk root and its id is the drive's. It is stored as its letter ("F:" as "F").
void handleCreateDrive(FarmServer &server, FarmSession &s, const ReceivedFrame &req)
{
    const QVariantMap body = bodyOf(req);
    const QString project = body.value(key("projectId")).toString();
    QString name = body.value(key("driveName")).toString();
    name.remove(QLatin1Char(':'));
    const bool offered = std::any_of(std::begin(kDriveLetters), std::end(kDriveLetters),
                                     [&](const char *letter) { return key(letter).remove(QLatin1Char(':')) == name; });
    QVariantList drives = drivesOf(server, project);
    const bool taken = std::any_of(drives.cbegin(), drives.cend(),
                                   [&](const QVariant &d) { return d.toMap().value(key("name")).toString() == name; });
    if (name.isEmpty() || !offered || taken)
        return farmreply::reply(s, req, kDriveCreateFailed, farmreply::failed(key("drive letter not free")));
    const qint64 root = farmwebdisk::projectDiskRoot(server, project, false);
    const qint64 id = root < 0 ? -1 : farmwebdisk::addProjectEntry(server, root, 1, name, QString(), 0);
    if (id < 0)
        return farmreply::reply(s, req, kDriveCreateFailed, farmreply::failed(key("no such project")));
    drives.append(QVariantMap{{key("id"), id}, {key("name"), name}});
    setDrives(server, project, drives);
    farmreply::reply(s, req, 0, farmreply::ok());
}

void handleDeleteDrive(FarmServer &server, FarmSession &s, const ReceivedFrame &req)
{
    const qint64 id = bodyOf(req).value(key("fileId")).toLongLong();
    QVariantMap all = world(server).value(key("webdisk.drives")).toMap();
    for (auto it = all.begin(); it != all.end(); ++it) {
        QVariantList drives = it.value().toList();
        for (int i = 0; i < drives.size(); ++i) {
            if (drives.at(i).toMap().value(key("id")).toLongLong() == id) {
                drives.removeAt(i);
                it.value() = drives;
                world(server).insert(key("webdisk.drives"), all);
                return farmreply::reply(s, req, 0, farmreply::ok());
            }
        }
    }
    farmreply::reply(s, req, kDriveDeleteFailed, farmreply::failed(key("no such drive")));
}

// ---- the project disks ---------------------------------------------------------------------------

QVariantList projectEntries(FarmServer &server)
{
    return listOf(server, kProjectDiskKey);
}

// The root of a project's disk ("files") or result disk ("results"); a project the farm knows
// gets an empty one on first sight. -1 for a project it does not know.
qint64 diskRootOf(FarmServer &server, const QString &project, const QString &disk)
{
    QVariantList entries = projectEntries(server);
    qint64 next = farmwebdisk::kFirstProjectEntryId;
    for (const QVariant &v : entries) {
        const QVariantMap e = v.toMap();
        next = qMax(next, e.value(key("fileId")).toLongLong() + 1);
        if (e.value(key("parentId")).toLongLong() == -1 && e.value(key("projectId")).toString() == project
            && e.value(key("disk")).toString() == disk)
            return e.value(key("fileId")).toLongLong();
    }
    bool known = false;
    for (const QVariant &p : listOf(server, "business.projects"))
        known = known || p.toMap().value(key("PROJECT_SEQ_ID")).toString() == project;
    if (!known || project.isEmpty())
        return -1;
    entries.append(farmwebdisk::projectEntry(next, -1, 1, project, QString(), 0, project, disk));
    world(server).insert(key(kProjectDiskKey), entries);
    return next;
}

void handleDiskId(FarmServer &server, FarmSession &s, const ReceivedFrame &req, bool results)
{
    const QString project = bodyOf(req).value(key("projectId")).toString();
    const qint64 id = diskRootOf(server, project, key(results ? "results" : "files"));
    if (id < 0)
        return farmreply::reply(s, req, results ? kResultDiskUnknown : kProjectDiskUnknown, farmreply::failed(key("no such project")));
    farmreply::reply(s, req, results ? kResultDiskFound : kProjectDiskFound, QVariantMap{{key("id"), id}});
}

// A folder of a project disk, or a Maya drive (its files hang below the drive's id).
bool projectFolderKnown(FarmServer &server, qint64 id)
{
    for (const QVariant &v : projectEntries(server)) {
        const QVariantMap e = v.toMap();
        if (e.value(key("fileId")).toLongLong() == id)
            return e.value(key("fileOrDir")).toInt() == 1;
    }
    const QVariantMap drives = world(server).value(key("webdisk.drives")).toMap();
    for (const QVariant &list : drives) {
        for (const QVariant &d : list.toList()) {
            if (d.toMap().value(key("id")).toLongLong() == id)
                return true;
        }
    }
    return false;
}

// 13/420: one page of a folder, sorted; searchValue keeps the entries whose name (searchField 3:
// suffix) holds it, in any letter case.
void handleProjectListing(FarmServer &server, FarmSession &s, const ReceivedFrame &req)
{
    const QVariantMap body = bodyOf(req);
    const qint64 folder = body.value(key("fileId"), -1).toLongLong();
    if (!projectFolderKnown(server, folder))
        return replyArray(s, req, kProjectFolderUnknown, {});
    if (farmdemo::answerMalformed(s, req, server, folder, kProjectListed))
        return;
    const QString search = body.value(key("searchValue")).toString();
    const char *field = body.value(key("searchField")).toInt() == 3 ? "suffix" : "name";
    const QVariantList entries = projectEntries(server);
    // Each row also names its own path from the disk's root, as the farm's listings do.
    QString folderPath;
    {
        QHash<qint64, QVariantMap> byId;
        for (const QVariant &v : entries)
            byId.insert(v.toMap().value(key("fileId")).toLongLong(), v.toMap());
        QStringList parts;
        for (qint64 up = folder; up != -1 && byId.contains(up) && parts.size() < 64; up = byId.value(up).value(key("parentId")).toLongLong())
            parts.prepend(entryName(byId.value(up)));
        folderPath = parts.join(QLatin1Char('/'));
    }
    QVariantList rows;
    for (const QVariant &v : entries) {
        const QVariantMap e = v.toMap();
        if (e.value(key("parentId")).toLongLong() != folder)
            continue;
        if (!search.isEmpty() && !e.value(key(field)).toString().contains(search, Qt::CaseInsensitive))
            continue;
        QVariantMap row = listed(e);
        row.insert(key("path"), folderPath.isEmpty() ? entryName(e) : folderPath + QLatin1Char('/') + entryName(e));
        rows.append(row);
    }
    rows += farmdemo::foreignRows(server, folder);
    sortListing(rows, body);
    const int size = qBound(1, body.value(key("pageSize"), 500).toInt(), 500);
    const int pageNum = qMax(1, body.value(key("pageNum"), 1).toInt());
    replyArray(s, req, kProjectListed, rows.mid((pageNum - 1) * size, size));
}

// 14/1404: an entry of a project disk goes with everything below it; a locked one stays.
void handleDeleteFile(FarmServer &server, FarmSession &s, const ReceivedFrame &req)
{
    const qint64 id = bodyOf(req).value(key("fileId"), -1).toLongLong();
    const QVariantList entries = projectEntries(server);
    QSet<qint64> gone;
    for (const QVariant &v : entries) {
        const QVariantMap e = v.toMap();
        if (e.value(key("fileId")).toLongLong() != id)
            continue;
        if (e.value(key("locked")).toBool() || e.value(key("parentId")).toLongLong() == -1)
            return farmreply::reply(s, req, kFileNotDeleted, farmreply::failed(key("the file is locked")));
        gone.insert(id);
    }
    if (gone.isEmpty())
        return farmreply::reply(s, req, kFileNotDeleted, farmreply::failed(key("no such file")));
    for (bool grew = true; grew;) {
        grew = false;
        for (const QVariant &v : entries) {
            const QVariantMap e = v.toMap();
            const qint64 fileId = e.value(key("fileId")).toLongLong();
            if (!gone.contains(fileId) && gone.contains(e.value(key("parentId")).toLongLong())) {
                gone.insert(fileId);
                grew = true;
            }
        }
    }
    QVariantList kept;
    for (const QVariant &v : entries) {
        if (!gone.contains(v.toMap().value(key("fileId")).toLongLong()))
            kept.append(v);
    }
    world(server).insert(key(kProjectDiskKey), kept);
    farmreply::reply(s, req, kFileDeleted, farmreply::ok());
}

// ---- the demo disk -------------------------------------------------------------------------------

// What a demo file holds: a picture for a picture's name (a frame opens in a viewer), a few
// lines of text for the rest (scenes, maps and notes the demo never opens). The same bytes for
// the same name, so the listing's size is the file's.
QByteArray frameBytes(const QString &name, const QString &suffix)
{
    if (suffix.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0)
        return DemoRender::framePicture(name);
    QByteArray bytes;
    const QByteArray line = "Korvane demo file " + name.toUtf8() + "\n";
    while (bytes.size() < 4096)
        bytes += line;
    return bytes;
}

// The root folder above an entry (the entry itself for a root).
qint64 rootOf(const QHash<qint64, QVariantMap> &byId, qint64 id)
{
    for (int guard = 0; guard < 64 && byId.contains(id); ++guard) {
        const qint64 parent = byId.value(id).value(key("parentId")).toLongLong();
        if (parent == -1)
            return id;
        id = parent;
    }
    return id;
}

// The files below a folder of these entries, each by its path from the folder's own name on
// ("maps/textures/brick.jpg" for the folder maps); false when no entry is that folder.
bool filesBelow(const QVariantList &entries, qint64 folderId, QList<QPair<qint64, QString>> *out)
{
    QHash<qint64, QVariantMap> byId;
    for (const QVariant &v : entries)
        byId.insert(v.toMap().value(key("fileId")).toLongLong(), v.toMap());
    const auto folder = byId.constFind(folderId);
    if (folder == byId.constEnd() || folder->value(key("fileOrDir")).toInt() != 1)
        return false;
    for (const QVariant &v : entries) {
        const QVariantMap e = v.toMap();
        if (e.value(key("fileOrDir")).toInt() != 0)
            continue;
        QStringList parts{entryName(e)};
        qint64 up = e.value(key("parentId")).toLongLong();
        for (int guard = 0; up != folderId && up != -1 && byId.contains(up) && guard < 64; ++guard) {
            parts.prepend(entryName(byId.value(up)));
            up = byId.value(up).value(key("parentId")).toLongLong();
        }
        if (up != folderId)
            continue;
        parts.prepend(entryName(*folder));
        out->append({e.value(key("fileId")).toLongLong(), parts.join(QLatin1Char('/'))});
    }
    return true;
}

// Every file entry is a file of the download link (written below base when it is missing). Its
// folders are looked up when they are asked for (filesBelow), so what is uploaded later is in them.
void offerEntries(FarmFileStore &store, const QVariantList &entries, const QString &base, bool byRoot)
{
    QHash<qint64, QVariantMap> byId;
    for (const QVariant &v : entries)
        byId.insert(v.toMap().value(key("fileId")).toLongLong(), v.toMap());
    const auto pathOf = [&](qint64 id) {
        QStringList parts;
        for (int guard = 0; id != -1 && byId.contains(id) && guard < 64; ++guard) {
            const QVariantMap e = byId.value(id);
            parts.prepend(entryName(e));
            id = e.value(key("parentId")).toLongLong();
        }
        return parts.join(QLatin1Char('/'));
    };
    for (const QVariant &v : entries) {
        const QVariantMap e = v.toMap();
        if (e.value(key("fileOrDir")).toInt() != 0)
            continue;
        const qint64 id = e.value(key("fileId")).toLongLong();
        const QString rel = pathOf(id);
        // A disk's root is named by its project: the two disks of a project keep apart by id.
        const QString disk = base + QLatin1Char('/') + (byRoot ? QString::number(rootOf(byId, id)) + QLatin1Char('/') : QString()) + rel;
        // A demo file that an older farm wrote in another shape (text named .png) is written again;
        // a file of the size its entry lists (an upload) is left as it is.
        const QByteArray bytes = frameBytes(e.value(key("name")).toString(), e.value(key("suffix")).toString());
        const qint64 listed = e.value(key("size")).toLongLong();
        if (!QFile::exists(disk) || (listed == bytes.size() && QFileInfo(disk).size() != listed)) {
            QDir().mkpath(disk.left(disk.lastIndexOf(QLatin1Char('/'))));
            QSaveFile f(disk);
            if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size())
                f.commit();
        }
        store.addDownloadFile(id, disk);
    }
}

} // namespace

namespace farmwebdisk {

QVariantMap diskEntry(qint64 id, qint64 parent, int fileOrDir, const QString &name, const QString &suffix, qint64 size,
                      const QString &orderId, int farmId)
{
    QVariantMap e;
    e.insert(key("fileId"), id);
    e.insert(key("parentId"), parent);
    e.insert(key("fileOrDir"), fileOrDir);
    e.insert(key("name"), name);
    e.insert(key("suffix"), suffix);
    e.insert(key("size"), size);
    e.insert(key("modifyTime"), key("2024-03-01 12:00:00"));
    e.insert(key("type"), 0);
    e.insert(key("orderId"), orderId);
    e.insert(key("farmID"), farmId);
    return e;
}

void seedDemoEntries(FarmServer &server)
{
    QVariantMap &d = world(server);
    const QString order = QString::fromUtf8(farmbusiness::kDemoOrder);
    if (!d.contains(key("webdisk.entries"))) {
        QVariantList entries;
        entries.append(diskEntry(kDemoOrderRootId, -1, 1, order, QString(), 0, order, 1));
        entries.append(diskEntry(kDemoOutputId, kDemoOrderRootId, 1, key("output"), QString(), 0, order, 1));
        const struct { qint64 id; const char *name; } folders[] = {{7002, "camera01"}, {7003, "camera02"}};
        for (const auto &f : folders)
            entries.append(diskEntry(f.id, kDemoOutputId, 1, key(f.name), QString(), 0, order, 1));
        // A dozen frames: four in output, four in each camera folder.
        qint64 id = kDemoFirstFrameId;
        for (qint64 parent : {kDemoOutputId, qint64(7002), qint64(7003)}) {
            for (int frame = 1; frame <= 4; ++frame) {
                const QString name = QStringLiteral("%1").arg(frame, 4, 10, QLatin1Char('0'));
                entries.append(diskEntry(id++, parent, 0, name, key("png"), frameBytes(name, key("png")).size(), order, 1));
            }
        }
        d.insert(key("webdisk.entries"), entries);
    } else {
        // A state kept by an older farm lists the demo frames at the size of the text they were:
        // they are listed at the picture's size, and the picture is written in place of the text.
        QVariantList entries = d.value(key("webdisk.entries")).toList();
        for (QVariant &v : entries) {
            QVariantMap e = v.toMap();
            const qint64 id = e.value(key("fileId")).toLongLong();
            if (id >= kDemoFirstFrameId && id < kDemoFirstFrameId + 12 && e.value(key("suffix")).toString() == key("png")) {
                e.insert(key("size"), frameBytes(e.value(key("name")).toString(), key("png")).size());
                v = e;
            }
        }
        d.insert(key("webdisk.entries"), entries);
    }
    if (!d.contains(key("webdisk.drives"))) {
        // The demo project's Maya drives: D and E.
        QVariantMap drives;
        drives.insert(QString::fromUtf8(farmbusiness::kDemoProject),
                      QVariantList{QVariantMap{{key("id"), 9000}, {key("name"), key("D")}},
                                   QVariantMap{{key("id"), 9001}, {key("name"), key("E")}}});
        d.insert(key("webdisk.drives"), drives);
    }
    if (!d.contains(key("webdisk.recycle"))) {
        QVariantList bin;
        const char *const names[][2] = {{"客厅", "max"}, {"卧室", "max"}, {"贴图", ""}, {"0001", "png"}, {"0002", "jpg"},
                                        {"场景备份", "zip"}, {"灯光", "rar"}, {"说明", "txt"}, {"材质库", "mat"}, {"旧版本", ""}};
        for (int i = 0; i < 10; ++i) {
            QVariantMap e;
            e.insert(key("fileId"), 7500 + i);
            e.insert(key("name"), key(names[i][0]));
            e.insert(key("suffix"), key(names[i][1]));
            e.insert(key("fileOrDir"), *names[i][1] ? 0 : 1);
            e.insert(key("size"), Q_INT64_C(1536) << (i * 3));
            e.insert(key("modifyTime"), QStringLiteral("2024-03-%1 1%2:30:00").arg(1 + i, 2, 10, QLatin1Char('0')).arg(i));
            e.insert(key("farmID"), 1);
            bin.append(e);
        }
        d.insert(key("webdisk.recycle"), bin);
    }
}

QVariantMap projectEntry(qint64 id, qint64 parent, int fileOrDir, const QString &name, const QString &suffix, qint64 size,
                         const QString &projectId, const QString &disk)
{
    QVariantMap e = diskEntry(id, parent, fileOrDir, name, suffix, size, QString(), 1);
    e.insert(key("projectId"), projectId);
    e.insert(key("disk"), disk);
    return e;
}

qint64 addProjectEntry(FarmServer &server, qint64 parent, int fileOrDir, const QString &name, const QString &suffix, qint64 size)
{
    QVariantList entries = projectEntries(server);
    qint64 next = kFirstProjectEntryId;
    QVariantMap above;
    for (const QVariant &v : entries) {
        const QVariantMap e = v.toMap();
        next = qMax(next, e.value(key("fileId")).toLongLong() + 1);
        if (e.value(key("fileId")).toLongLong() == parent)
            above = e;
    }
    if (above.isEmpty() || above.value(key("fileOrDir")).toInt() != 1)
        return -1;
    QVariantMap e = projectEntry(next, parent, fileOrDir, name, suffix, size, above.value(key("projectId")).toString(),
                                 above.value(key("disk")).toString());
    e.insert(key("modifyTime"), QDateTime::fromMSecsSinceEpoch(farmreply::farmClock(server)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    entries.append(e);
    world(server).insert(key(kProjectDiskKey), entries);
    return next;
}

qint64 projectDiskRoot(FarmServer &server, const QString &projectId, bool results)
{
    return diskRootOf(server, projectId, key(results ? "results" : "files"));
}

void seedProjectDisks(FarmServer &server)
{
    if (world(server).contains(key(kProjectDiskKey)))
        return;
    const QString project = QString::fromUtf8(farmbusiness::kDemoProject);
    const QString maya = QString::fromUtf8(farmoffline::kDemoMayaProject);
    QVariantList entries;
    qint64 id = kFirstProjectEntryId;
    const auto add = [&](qint64 parent, int fileOrDir, const char *name, const char *suffix, const QString &owner,
                         const char *disk) {
        const QString n = key(name);
        entries.append(projectEntry(id, parent, fileOrDir, n, key(suffix), fileOrDir == 1 ? 0 : frameBytes(n, key(suffix)).size(), owner, key(disk)));
        return id++;
    };
    // The 3ds Max demo project: scenes (a Maya one among them), maps with textures, nested folders.
    const qint64 root = add(-1, 1, farmbusiness::kDemoProject, "", project, "files");
    const qint64 input = add(root, 1, "input", "", project, "files");
    const qint64 scenes = add(input, 1, "scenes", "", project, "files");
    add(scenes, 0, "a", "max", project, "files");
    add(scenes, 0, "b", "max", project, "files");
    add(scenes, 0, "角色", "ma", project, "files");
    add(scenes, 0, "README", "", project, "files");
    const qint64 backup = add(input, 1, "backup", "", project, "files");
    const qint64 old = add(backup, 1, "2024-02", "", project, "files");
    add(old, 0, "a_v1", "max", project, "files");
    const qint64 maps = add(root, 1, "maps", "", project, "files");
    add(maps, 0, "wood", "jpg", project, "files");
    add(maps, 0, "stone", "png", project, "files");
    const qint64 textures = add(maps, 1, "textures", "", project, "files");
    add(textures, 0, "brick", "jpg", project, "files");
    add(textures, 0, "sky", "hdr", project, "files");
    // The farm refuses to delete this one: the client's failure message can be seen.
    entries.append([&] {
        QVariantMap e = projectEntry(id++, root, 0, key("勿删"), key("txt"), frameBytes(key("勿删"), key("txt")).size(), project, key("files"));
        e.insert(key("locked"), true);
        return e;
    }());
    // Its result disk: the rendered frames of its first jobs, one folder a job.
    const qint64 results = add(-1, 1, farmbusiness::kDemoProject, "", project, "results");
    for (const char *job : {"XD20240301001", "XD20240301002", "XD20240301003"}) {
        const qint64 folder = add(results, 1, job, "", project, "results");
        for (const char *frame : {"0001", "0002", "0003", "0004"})
            add(folder, 0, frame, "png", project, "results");
    }
    // The Maya demo project's results, layer by layer.
    const qint64 mayaResults = add(-1, 1, farmoffline::kDemoMayaProject, "", maya, "results");
    const qint64 job = add(mayaResults, 1, "XD2024021500" "1", "", maya, "results");
    for (const char *layer : {"masterLayer", "shadowLayer"}) {
        const qint64 folder = add(job, 1, layer, "", maya, "results");
        for (const char *frame : {"0001", "0002"})
            add(folder, 0, frame, "png", maya, "results");
    }
    world(server).insert(key(kProjectDiskKey), entries);
}

void seedDemoDisk(FarmServer &server, FarmFileStore &store, const QString &fileFolder)
{
    seedDemoEntries(server);
    offerEntries(store, listOf(server, "webdisk.entries"), fileFolder + QStringLiteral("/webdisk"), false);
    seedProjectDisks(server);
    seedMayaDrives(server);
    offerEntries(store, listOf(server, kProjectDiskKey), fileFolder + QStringLiteral("/projectdisk"), true);
}

} // namespace farmwebdisk

void farmwebdisk::installRootListings(FarmServer &business)
{
    seedDemoEntries(business);
    business.install(proto::webDisk::kListBs, [&business](FarmSession &s, const ReceivedFrame &r) { handleRootListing(business, s, r); });
    business.install(proto::webDisk::kListBsPage, [&business](FarmSession &s, const ReceivedFrame &r) { handleRootListing(business, s, r); });
}

void installWebDiskHandlers(FarmCluster &farm, FarmFileStore &store, const QString &fileFolder)
{
    FarmServer &webDisk = farm.webDisk();
    farmwebdisk::seedDemoDisk(farm.business(), store, fileFolder);
    // Every folder the disks hold can be downloaded, as it is at the time of the ask.
    store.setFolderLister([&webDisk](qint64 folderId, QList<QPair<qint64, QString>> *entries) {
        return filesBelow(projectEntries(webDisk), folderId, entries)
               || filesBelow(listOf(webDisk, "webdisk.entries"), folderId, entries);
    });
    webDisk.install(proto::webDisk::kList, [&webDisk](FarmSession &s, const ReceivedFrame &r) { handleFolderListing(webDisk, s, r); });
    webDisk.install(proto::mayaDrive::kQuery, [&webDisk](FarmSession &s, const ReceivedFrame &r) { handleDrives(webDisk, s, r); });
    webDisk.install(proto::mayaDrive::kCreate, [&webDisk](FarmSession &s, const ReceivedFrame &r) { handleCreateDrive(webDisk, s, r); });
    webDisk.install(proto::mayaDrive::kDelete, [&webDisk](FarmSession &s, const ReceivedFrame &r) { handleDeleteDrive(webDisk, s, r); });
    webDisk.install(proto::webDisk::kProjectDiskId, [&webDisk](FarmSession &s, const ReceivedFrame &r) { handleDiskId(webDisk, s, r, false); });
    webDisk.install(proto::webDisk::kResultDiskId, [&webDisk](FarmSession &s, const ReceivedFrame &r) { handleDiskId(webDisk, s, r, true); });
    webDisk.install(proto::webDisk::kListOffline, [&webDisk](FarmSession &s, const ReceivedFrame &r) { handleProjectListing(webDisk, s, r); });
    webDisk.install(proto::mayaDrive::kDeleteFile, [&webDisk](FarmSession &s, const ReceivedFrame &r) { handleDeleteFile(webDisk, s, r); });
}
