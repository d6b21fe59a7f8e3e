#include "ProjectDiskListing.h"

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
        out.files.append(file);
    }
    out.ok = true;
    return out;
}

QString replyDate(const Reply_c &reply)
{
    return QDateTime::fromMSecsSinceEpoch(reply.head.i64Value).toString(QStringLiteral("yyyy-MM-dd"));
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
