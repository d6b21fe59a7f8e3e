#include "DownloadPaths.h"

#include "Platform.h"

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
    return unified.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString DownloadPaths::sanitizeServerPath(const QString &serverPath)
{
    if (serverPath.contains(QChar(0)))
        return QString();
    QStringList kept;
    for (QString segment : segments(serverPath)) {
        segment = segment.trimmed();
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            continue;
        // A drive prefix ("C:", "C:x") or any other colon marks no folder of ours.
        const int colon = segment.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0)
            segment = segment.mid(colon + 1).trimmed();
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            continue;
        kept.append(segment);
    }
    return kept.join(QLatin1Char('/'));
}

QString DownloadPaths::mapFolderEntry(const QString &folderLocal, const QString &relative)
{
    QString base = folderLocal;
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    base = QDir::cleanPath(base);
    const QStringList parts = segments(base);
    QStringList rel = segments(relative);
    if (parts.isEmpty() || rel.isEmpty())
        return QString();
    // The listing names its own root first ("job7/beauty/f.exr" for the folder job7).
    if (rel.size() > 1 && rel.first() == parts.last())
        rel.removeFirst();
    const QString out = QDir::cleanPath(base + QLatin1Char('/') + rel.join(QLatin1Char('/')));
    return isInside(out, base) ? out : QString();
}

bool DownloadPaths::isInside(const QString &path, const QString &folder)
{
    QString p = path, f = folder;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    p = QDir::cleanPath(p);
    f = QDir::cleanPath(f);
    if (f.isEmpty() || p.length() <= f.length())
        return false;
    return p.startsWith(f) && (f.endsWith(QLatin1Char('/')) || p.at(f.length()) == QLatin1Char('/'));
}

quint64 DownloadPaths::freeSpaceFor(const QString &localPath)
{
    QString folder = QFileInfo(localPath).absolutePath();
    while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).absolutePath();
        if (up == folder)
            break;
        folder = up;
    }
    {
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
