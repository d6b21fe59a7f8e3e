/*
 * Opens the archive afresh for each call, so no state is kept between listing the names and
 * unpacking an entry.
 */
#include "FarmZipReader.h"

#include "ZipArchive.h"

#include <QFile>

#include <limits>

QStringList FarmZipReader::entries(const QString &zip)
{
    const platform::ZipArchive archive(zip);
    return archive.isOpen() ? archive.names() : QStringList();
}

bool FarmZipReader::extract(const QString &zip, const QString &entry, const QString &target)
{
    platform::ZipArchive archive(zip);
    if (!archive.isOpen() || !archive.contains(entry))
        return false;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The callback reports a short write as failure, and its result decides whether the target
    // file is kept.
    const bool ok = archive.read(entry, std::numeric_limits<qint64>::max(), [&out](const char *data, qint64 n) {
        return out.write(data, n) == n;
    });
    out.close();
    if (!ok)
        QFile::remove(target);   // no half-written file is left for the hash
    return ok;
}
