#include "WebDiskHandlers.h"

#include "BusinessHandlers.h"
#include "CompactJson.h"
#include "FarmCluster.h"
#include "FarmReply.h"
#include "FarmServer.h"
#include "FarmSession.h"
#include "FileHandlers.h"
#include "Protocol.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>

using farmreply::bodyOf;
using farmreply::key;
using farmreply::listOf;
using farmreply::world;

namespace farmwebdisk {

const qint64 kDemoOrderRootId = 7000;
const qint64 kDemoOutputId = 7001;
const qint64 kDemoFirstFrameId = 7010;

} // namespace farmwebdisk

namespace {

constexpr int kFolderListed = 130102;
constexpr int kUnknownFolder = 3;
constexpr int kRootListed = 131102;
constexpr int kRootNotFound = 131103;
constexpr int kDriveDeleteFailed = 140402;
constexpr qint64 kCapacity = Q_INT64_C(10737418240);
constexpr qint64 kUsed = Q_INT64_C(1073741824);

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

// 13/1301: the folder fileId, or for -1 the root of the order orderId.
void handleFolderListing(FarmServer &server, FarmSession &s, const ReceivedFrame &req)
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
            return replyArray(s, req, kFolderListed, {});
        return replyArray(s, req, kUnknownFolder, {});
    }
    QVariantList rows;
    for (const QVariant &v : entries) {
        const QVariantMap e = v.toMap();
        if (e.value(key("parentId")).toLongLong() == folder)
            rows.append(listed(e));
    }
    sortListing(rows, body);
    replyArray(s, req, kFolderListed, rows);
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

void handleDrives(FarmServer &server, FarmSession &s, const ReceivedFrame &req)
{
    const QString project = bodyOf(req).value(key("projectId")).toString();
    QVariantMap reply;
    reply.insert(key("rows"), drivesOf(server, project));
    // The letters a new drive may take ("D:" is compared without its colon).
    reply.insert(key("driveRows"), QVariantList{key("D:"), key("E:"), key("F:")});
    farmreply::reply(s, req, 0, reply);
}

void handleCreateDrive(FarmServer &server, FarmSession &s, const ReceivedFrame &req)
{
    const QVariantMap body = bodyOf(req);
    const QString project = body.value(key("projectId")).toString();
    const QString name = body.value(key("driveName")).toString();
    QVariantList drives = drivesOf(server, project);
    qint64 next = 9000;
    for (const QVariant &d : drives)
        next = qMax(next, d.toMap().value(key("id")).toLongLong() + 1);
    QVariantMap drive;
    drive.insert(key("id"), next);
    drive.insert(key("name"), name);
    drives.append(drive);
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

// ---- the demo disk -------------------------------------------------------------------------------

QByteArray frameBytes(const QString &name)
{
    QByteArray bytes;
    const QByteArray line = "Korvane demo frame " + name.toUtf8() + "\n";
    while (bytes.size() < 4096)
        bytes += line;
    return bytes;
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
                entries.append(diskEntry(id++, parent, 0, name, key("png"), frameBytes(name).size(), order, 1));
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

void seedDemoDisk(FarmServer &server, FarmFileStore &store, const QString &fileFolder)
{
    seedDemoEntries(server);
    // Every file entry is a file of the download link; every folder a folder of it.
    const QVariantList entries = listOf(server, "webdisk.entries");
    QHash<qint64, QVariantMap> byId;
    for (const QVariant &v : entries)
        byId.insert(v.toMap().value(key("fileId")).toLongLong(), v.toMap());
    const auto pathOf = [&](qint64 id) {
        QStringList parts;
        for (int guard = 0; id != -1 && byId.contains(id) && guard < 64; ++guard) {
            const QVariantMap e = byId.value(id);
            const QString suffix = e.value(key("suffix")).toString();
            parts.prepend(e.value(key("name")).toString() + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
            id = e.value(key("parentId")).toLongLong();
        }
        return parts.join(QLatin1Char('/'));
    };
    const QString base = fileFolder + QStringLiteral("/webdisk");
    QHash<qint64, QList<QPair<qint64, QString>>> folderFiles;
    for (const QVariant &v : entries) {
        const QVariantMap e = v.toMap();
        if (e.value(key("fileOrDir")).toInt() != 0)
            continue;
        const qint64 id = e.value(key("fileId")).toLongLong();
        const QString rel = pathOf(id);
        const QString disk = base + QLatin1Char('/') + rel;
        if (!QFile::exists(disk)) {
            QDir().mkpath(disk.left(disk.lastIndexOf(QLatin1Char('/'))));
            QFile f(disk);
            if (f.open(QIODevice::WriteOnly))
                f.write(frameBytes(e.value(key("name")).toString()));
        }
        store.addDownloadFile(id, disk);
        // Each folder above the file offers it, by its path below that folder (its own name first).
        for (qint64 up = e.value(key("parentId")).toLongLong(); up != -1 && byId.contains(up);
             up = byId.value(up).value(key("parentId")).toLongLong()) {
            const QString folderPath = pathOf(up);
            const QString parent = folderPath.contains(QLatin1Char('/')) ? folderPath.left(folderPath.lastIndexOf(QLatin1Char('/')) + 1) : QString();
            folderFiles[up].append({id, rel.mid(parent.size())});
        }
    }
    for (auto it = folderFiles.constBegin(); it != folderFiles.constEnd(); ++it)
        store.addDownloadFolder(it.key(), it.value());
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
    webDisk.install(proto::webDisk::kList, [&webDisk](FarmSession &s, const ReceivedFrame &r) { handleFolderListing(webDisk, s, r); });
    webDisk.install(proto::mayaDrive::kQuery, [&webDisk](FarmSession &s, const ReceivedFrame &r) { handleDrives(webDisk, s, r); });
    webDisk.install(proto::mayaDrive::kCreate, [&webDisk](FarmSession &s, const ReceivedFrame &r) { handleCreateDrive(webDisk, s, r); });
    webDisk.install(proto::mayaDrive::kDelete, [&webDisk](FarmSession &s, const ReceivedFrame &r) { handleDeleteDrive(webDisk, s, r); });
}
