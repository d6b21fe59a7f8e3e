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
//   "webdisk.drives":  QVariantMap project number -> QVariantList of {id, name}.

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

} // namespace farmwebdisk
