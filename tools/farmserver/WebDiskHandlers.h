#pragma once
// The farm's online web disk: folder listings on the web-disk link (13/1301), the root listings on
// the business link (13/1311 and, by order number, 13/1312) and the Maya drives of a project
// (14/1401-1403). The demo order's results lie in "<order>/output" with sub-folders and frames,
// as files of the download link.
//
// World keys:
//   "webdisk.entries": QVariantList of entries {fileId, parentId, fileOrDir, name, suffix, size,
//                      modifyTime, type, orderId, farmID}; an order's root folder has parentId -1.
//   "webdisk.recycle": the recycle bin's entries (nothing lists them: the client sends no request).
//   "webdisk.drives":  QVariantMap project number -> QVariantList of {id, name}; a drive made by
//                      14/1402 (or seeded) is a folder of the project's disk named by its letter.
//   "business.projectdisk": the projects' disks (13/427, 428, 420 and 14/1404 on the web-disk
//                      link), kept across restarts: entries as above with "projectId" and "disk"
//                      ("files" or "results"); each disk's root has parentId -1 and is named by
//                      its project; an entry with "locked" true is refused deletion (140402).
//                      A Maya drive's files hang below the drive's id.

#include <QString>
#include <QVariantMap>
#include <QtGlobal>

class FarmCluster;
class FarmFileStore;
class FarmServer;

// The web-disk link's listings and drives, and the demo disk's files.
void installWebDiskHandlers(FarmCluster &farm, FarmFileStore &store, const QString &fileFolder);

namespace farmwebdisk {

// One entry of "webdisk.entries" (modified 2024-03-01 12:00:00, type 0).
QVariantMap diskEntry(qint64 id, qint64 parent, int fileOrDir, const QString &name, const QString &suffix, qint64 size,
                      const QString &orderId, int farmId);

// The demo entries (the world's part) and, with them, their files (written below fileFolder and
// offered for download).
void seedDemoEntries(FarmServer &server);
void seedDemoDisk(FarmServer &server, FarmFileStore &store, const QString &fileFolder);
// The business link's root listings (13/1311, 13/1312); installBusinessHandlers calls it.
void installRootListings(FarmServer &business);

extern const qint64 kDemoOrderRootId;   // the demo order's root folder
extern const qint64 kDemoOutputId;      // its "output" folder
extern const qint64 kDemoFirstFrameId;  // output/0001.png
extern const qint64 kFirstProjectEntryId;  // ids of the project disks start here

// One entry of "business.projectdisk".
QVariantMap projectEntry(qint64 id, qint64 parent, int fileOrDir, const QString &name, const QString &suffix, qint64 size,
                         const QString &projectId, const QString &disk);
// Adds an entry below the folder parent (its project and disk); its id, or -1 when parent is no folder.
qint64 addProjectEntry(FarmServer &server, qint64 parent, int fileOrDir, const QString &name, const QString &suffix, qint64 size);
// The root folder id of a project's disk or result disk (made empty for a known project); -1 for an unknown one.
qint64 projectDiskRoot(FarmServer &server, const QString &projectId, bool results);
// The demo projects' disks: the 3ds Max demo's input, scenes, maps; both demos' rendered results.
void seedProjectDisks(FarmServer &server);
// The running Maya demo project's drives D and E, folders of its disk with scene folders below.
void seedMayaDrives(FarmServer &server);
extern const char *const kDemoDriveProject;  // that project

} // namespace farmwebdisk
