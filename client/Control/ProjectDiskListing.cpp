#include "ProjectDiskListing.h"

#include "ProjectTable.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace projectdisk {

Listing_c readListing(const QByteArray &body, const QString &folder, int farmid)
{
    Listing_c out;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return out;
    const QJsonArray rows = doc.array();
    out.files.reserve(rows.size());
    for (const QJsonValue &v : rows) {
        if (!v.isObject())
            return Listing_c();
        RecvWebDiskFile_c file;
        file.readJson(v.toObject());
        // The entry lives on the farm whose link answered, whatever the body says.
        file.farmID = farmid;
        if (file.fileOrDir == 1) {
            file.path = folder + QLatin1Char('/') + file.name;
            out.folders.append(SkyDrivePath_c{file.path, file.fileId, file.type, farmid});
        } else if (file.fileOrDir == 0) {
            // A file without a suffix keeps its bare name.
            file.path = folder + QLatin1Char('/') + file.name;
            if (!file.suffix.isEmpty())
                file.path += QLatin1Char('.') + file.suffix;
        }
        out.files.append(std::move(file));
    }
    out.ok = true;
    return out;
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
    return out->ok ? Outcome::Listed : Outcome::Failed;
}

RecvProjectList_c projectNamed(ProjectTable *projects, const QString &number)
{
    RecvProjectList_c project = projects ? projects->getProject(number) : RecvProjectList_c();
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
    if (!id.isDouble())
        return -1;
    return replyfield::int64Of(reply.json.object, "id", -1);
}

} // namespace projectdisk
