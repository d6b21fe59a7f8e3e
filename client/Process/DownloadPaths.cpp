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

QString DownloadPaths::mapFolderEntry(const QString &folderLocal, const QString &relative, bool online, const QString &user)
{
    QString base = folderLocal;
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool absolute = base.startsWith(QLatin1Char('/'));
    const QStringList parts = segments(base);
    const QStringList rel = segments(relative);
    QStringList chosen = parts;
    if (online && !rel.isEmpty()) {
        const int at = parts.indexOf(rel.first());
        if (at >= 0)
            chosen = parts.mid(0, at);
    } else if (!online && !user.isEmpty()) {
        const int at = parts.indexOf(user);
        if (at >= 0)
            chosen = parts.mid(0, at + 1);
    }
    QString out = (absolute ? QStringLiteral("/") : QString()) + chosen.join(QLatin1Char('/'));
    if (!relative.isEmpty())
        out += (out.isEmpty() || out.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + rel.join(QLatin1Char('/'));
    return QDir::cleanPath(out);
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
