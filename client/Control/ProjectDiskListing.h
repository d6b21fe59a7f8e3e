#pragma once
// A listing reply of a project's disk or result disk, read whole before anything is stored: the
// entries with their full paths below the requested folder, the folders to register, and the
// farm's date. A body that is not a JSON array of objects is a failed listing.

#include "ReplyReader.h"
#include "SkyDriveTable.h"
#include "WebDiskListing.h"
#include "WebDiskRecords.h"

#include <QList>

class ProjectTable;
#include <QString>

namespace projectdisk {

// The listing reply's states.
constexpr int kListed = 4200;
constexpr int kNotFound = 4201;
// The root-id replies: the project's disk (427) and its result disk (428).
constexpr int kDiskIdFound = 4240;
constexpr int kResultDiskIdFound = 4250;

// The entries in reply order, farmID the link's, path set; the listed folders, to be found by id later.
using Listing_c = webdisklisting::Listing;

// folder: the requested folder's path (no trailing "/"); farmid: the link the reply came on.
// The body is read windowBytes of entries at a time (a window holds one entry at least). Entries
// that answer for another folder are dropped and logged.
constexpr size_t kListingWindowBytes = webdisklisting::kWindowBytes;
Listing_c readListing(const QByteArray &body, const QString &folder, int farmid, size_t windowBytes = kListingWindowBytes);

// A listing reply as a disk's controller takes it: Stale (not the latest request: nothing to do),
// Failed (the page stops waiting) or Listed (out holds it).
enum class Outcome { Stale, Failed, Listed };
Outcome takeListing(const RecvPackageHead_c &head, const QByteArray &packet, int latestSn, const QString &folder, int farmid,
                    Listing_c *out);
// The project a root id answers: the project list's record, or one with only its number.
RecvProjectList_c projectNamed(ProjectTable *projects, const QString &number);
// The farm's date of a reply ("yyyy-MM-dd", local time of its millisecond clock).
QString replyDate(const RecvPackageHead_c &head);
// The folder id of a root-id body {"id": n}; -1 when it holds no number there.
qint64 rootIdOf(const Reply_c &reply);

} // namespace projectdisk
