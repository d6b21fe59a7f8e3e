/*
 * Sorts out the replies about a project's disks without keeping any state. takeListing checks the
 * request number and the state first, then passes the body behind the fixed-size head to
 * readListing, which sets the rules for the shared web-disk reader and logs what was dropped. The
 * remaining functions each derive one value from a reply or a project number.
 */
#include "ProjectDiskListing.h"

#include "ProjectTable.h"

#include <QDateTime>

namespace projectdisk {

Listing_c readListing(const QByteArray &body, const QString &folder, int farmid, size_t windowBytes)
{
    webdisklisting::Rules rules;
    rules.placing = webdisklisting::Placing::ProjectDisk;
    rules.folder = folder;
    rules.byLink = true;
    rules.linkFarm = farmid;
    Listing_c listing = webdisklisting::read(body, rules, windowBytes);
    webdisklisting::logDropped(listing, folder);
    return listing;
}

Outcome takeListing(const RecvPackageHead_c &head, const QByteArray &packet, int latestSn, const QString &folder, int farmid,
                    Listing_c *out)
{
    // Only the answer to the latest listing counts, a failure too.
    if (head.nSn != latestSn)
        return Outcome::Stale;
    if (head.nState != kListed)
        return Outcome::Failed;
    // The body read in place: the packet outlives the reading.
    const QByteArray body = QByteArray::fromRawData(packet.constData() + RecvPackageHead_c::kSize,
                                                    packet.size() - RecvPackageHead_c::kSize);
    *out = readListing(body, folder, farmid);
    // out is untouched for Stale and for a state other than kListed, but overwritten even when the
    // body cannot be read, so it counts only after Listed.
    return out->ok ? Outcome::Listed : Outcome::Failed;
}

RecvProjectList_c projectNamed(ProjectTable *projects, const QString &number)
{
    RecvProjectList_c project = projects ? projects->getProject(number) : RecvProjectList_c();
    // Covers a null table as well as a record that came back without its number.
    if (project.PROJECT_SEQ_ID.isEmpty())
        project.PROJECT_SEQ_ID = number;
    return project;
}

QString replyDate(const RecvPackageHead_c &head)
{
    return QDateTime::fromMSecsSinceEpoch(head.i64Value).toString(QStringLiteral("yyyy-MM-dd"));
}

qint64 rootIdOf(const Reply_c &reply)
{
    if (!reply.json.isObject)
        return -1;
    const QJsonValue id = reply.json.object.value(QStringLiteral("id"));
    // A quoted number, as in {"id": "12"}, is not accepted and gives -1.
    if (!id.isDouble())
        return -1;
    return replyfield::int64Of(reply.json.object, "id", -1);
}

} // namespace projectdisk
