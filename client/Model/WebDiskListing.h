#pragma once
// A web-disk listing body (a JSON array of entries) read into entries with their paths below the
// folder asked for, and the folders among them: one reader for the project disks and the online
// disk, each placing its entries by its own rules. The body is read a window of entries at a time
// with simdjson, never built whole; a body it does not take whole is read by the framework's parser.
//
// Entries that answer for another folder are dropped (and logged) while they are read: a name or
// suffix that holds a "/" or "\", a name that is "." or "..", no name where the row's path would
// then be the folder itself, where the disk's entries name their own path, one whose parent is
// not the folder asked for, and a folder that carries the key of the folder asked for or of one
// above it (its record would take that folder's place). An entry that names no file (its fileId is
// no id, RecordJson's ids) is left out whatever the placing, with a log line, on either road.

#include "SkyDriveTable.h"
#include "WebDiskRecords.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>

namespace webdisklisting {

// How a disk's entries become its rows.
enum class Placing {
    Read,           // as read: no path built, nothing dropped, no folders noted
    ProjectDisk,    // folder/name, files with ".suffix" when they have one; the body's own path must lie in the folder
    OnlineFolder,   // folder/name, files always with ".suffix" (a folder or a root listing of the online disk)
    OnlineByOrder,  // as OnlineFolder, but a folder's name follows the folder's path directly (an order's crumb)
};

struct Rules
{
    Placing placing = Placing::Read;
    QString folder;          // the folder asked for, no trailing "/"
    bool byLink = false;     // every entry lives on the farm whose link answered (linkFarm), whatever it says
    int linkFarm = -1;
    bool nonObjectIsEmpty = false;   // an element that is no object reads as an empty entry (else the body fails)
    // The keys (id, farm) of the folder asked for and of the folders above it: a folder entry
    // carrying one (its farm as placed) is dropped.
    QSet<QPair<qint64, int>> heldFolders;
    // Asked between windows: false once a newer listing is out, and the reading stops there (its
    // rows would only be dropped, and they would be held beside the next listing's).
    std::function<bool()> stillWanted;
};

struct Listing
{
    bool ok = false;
    QList<RecvWebDiskFile_c> files;  // in reply order, path set
    QList<SkyDrivePath_c> folders;   // the listed folders, to be found by id later
    bool stale = false;              // stopped: a newer listing was asked (ok false, nothing kept)
    int dropped = 0;                 // entries that answered for another folder
    QStringList droppedNames;        // the first few of them, for the log
};

// The body is read windowBytes of entries at a time (a window holds one entry at least).
constexpr size_t kWindowBytes = size_t(64) << 10;
// A body that is no JSON array (or, without nonObjectIsEmpty, holds an element that is no object)
// gives ok false and nothing else.
Listing read(const QByteArray &body, const Rules &rules, size_t windowBytes = kWindowBytes);

// One log line for the entries a listing dropped (nothing when it dropped none).
void logDropped(const Listing &listing, const QString &folder);

} // namespace webdisklisting
