#pragma once
// The local farm's project file upload (module 11 on the web-disk link):
//
//   11/1105 [{"fileLocalPath","fileUploadPath","projectNum","isOverride","uploadDir","isFile"}...]
//     --> 110500 [{"fileLocalPath","fileUploadPath","projectNum","id"}...]   upload ids, one per file
//     --> 110505 the request's array as sent    a file (isFile "true") or the folder uploadDir is
//                                               on the project's disk already and isOverride is not "true"
//     --> 110501 {"status":"01","detail"}       no array, an unknown project, an unsafe path
//
// A file asked for this way then travels the kind-1 upload road (1106 / 1107 / 1108 of
// FileHandlers); once it passes the end check it becomes an entry of the project's disk
// (replacing one of the same path), its bytes offered for download under the entry's id.
// "fileUploadPath" is relative to the project's "input" folder when uploadDir lies in it, else to
// the project's root folder.
//
// World keys:
//   "projectupload.nextId"   qint64, the next upload id (kept across restarts, as the pending ones)
//   "projectupload.pending"  QVariantMap id -> {projectNum, path (from the disk's root), uploadDir}
//   "projectupload.silentNames" QStringList: an ask (1105) for a file of one of these names (the
//                            last part of its fileUploadPath) is never answered (seeded with
//                            "无应答.max" for trying by hand)

#include <QString>

class FarmCluster;
class FarmFileStore;

void installProjectUploadHandlers(FarmCluster &farm, FarmFileStore &store, const QString &fileFolder);
