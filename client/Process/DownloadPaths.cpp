/*
 * Turns server-named paths into local ones and finds the free space for a download. Backslashes
 * become slashes before paths are split or compared, so both spellings act alike. The only shared
 * state is a replaceable free-space function, guarded by a mutex.
 */
#include "DownloadPaths.h"

#include "Platform.h"
#include "ServerPath.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace {
QMutex g_spaceMutex;
std::function<quint64(const QString &)> g_freeSpace;
}

QStringList DownloadPaths::segments(const QString &path)
{
    QString unified = path;
    unified.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Empty parts are dropped, so "a//b/" gives just a and b.
    return unified.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString DownloadPaths::sanitizeServerPath(const QString &serverPath)
{
    // The one check for server-named paths: any unsafe segment refuses the whole path.
    std::vector<std::string> parts;
    if (!platform::splitServerPath(serverPath.toStdString(), &parts))
        return QString();
    QStringList kept;
    for (const std::string &part : parts)
        kept.append(QString::fromStdString(part));
    return kept.join(QLatin1Char('/'));
}

QString DownloadPaths::mapFolderEntry(const QString &folderLocal, const QString &relative)
{
    QString base = folderLocal;
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    base = QDir::cleanPath(base);
    const QStringList parts = segments(base);
    // With folderLocal "D:\out\job7", the entry "job7/beauty/f.exr" loses its first segment and
    // maps to "D:/out/job7/beauty/f.exr". A lone "job7" is kept as a file name.
    QStringList rel = segments(relative);
    if (parts.isEmpty() || rel.isEmpty())
        return QString();
    // The listing names its own root first ("job7/beauty/f.exr" for the folder job7).
    if (rel.size() > 1 && rel.first() == parts.last())
        rel.removeFirst();
    const QString out = QDir::cleanPath(base + QLatin1Char('/') + rel.join(QLatin1Char('/')));
    // cleanPath has resolved any ".." by now, so an entry that climbed out shows up here and gives
    // an empty string.
    return isInside(out, base) ? out : QString();
}

bool DownloadPaths::isInside(const QString &path, const QString &folder)
{
    QString p = path, f = folder;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    p = QDir::cleanPath(p);
    f = QDir::cleanPath(f);
    // The folder itself does not count as inside.
    return p != f && platform::isPathInside(p.toStdString(), f.toStdString());
}

quint64 DownloadPaths::freeSpaceFor(const QString &localPath)
{
    QString folder = QFileInfo(localPath).absolutePath();
    // The target folder may not exist yet, so this climbs to the nearest one that does; at a root
    // the parent equals the folder and the climb ends.
    while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).absolutePath();
        if (up == folder)
            break;
        folder = up;
    }
    {
        // The lock is held during the call, so the function must not call setFreeSpaceFunction
        // itself.
        QMutexLocker lock(&g_spaceMutex);
        if (g_freeSpace)
            return g_freeSpace(folder);
    }
    return platform::diskFreeBytes(folder);
}

void DownloadPaths::setFreeSpaceFunction(std::function<quint64(const QString &)> function)
{
    QMutexLocker lock(&g_spaceMutex);
    g_freeSpace = std::move(function);
}
