#pragma once
// Pure path rules of downloads. A path that comes from the farm (a folder listing) can never
// leave the download folder the user chose: it is checked segment by segment by the shared
// server-path check ("..", ".", drive prefixes, UNC names and NUL refuse the whole path), joined
// below the folder and checked again after the join.

#include <QString>
#include <QStringList>

#include <functional>

class DownloadPaths
{
public:
    // The server's path as safe relative segments joined by "/"; empty when any segment is unsafe
    // (a NUL among them: a name cut short there would name another file).
    static QString sanitizeServerPath(const QString &serverPath);

    // The local path of one file of a listed folder. folderLocal is the folder record's local
    // path (the download folder), relative the sanitised server path. The listing's own root (the
    // first segment, when it names the folder itself, that is equals folderLocal's last segment)
    // is dropped; nothing else of folderLocal is ever matched. Empty when the joined, cleaned
    // result does not lie inside folderLocal.
    static QString mapFolderEntry(const QString &folderLocal, const QString &relative);

    // True when path lies inside folder (both cleaned, by whole segments).
    static bool isInside(const QString &path, const QString &folder);

    static QString tempPath(const QString &localPath) { return localPath + QStringLiteral(".Bexo_temp"); }
    static QString errorPath(const QString &localPath) { return localPath + QStringLiteral(".Bexo_error"); }

    // Free bytes for a download to localPath (the volume of its nearest existing folder).
    static quint64 freeSpaceFor(const QString &localPath);
    // Tests fake the free-space answer; an empty function restores the platform's.
    static void setFreeSpaceFunction(std::function<quint64(const QString &)> function);

private:
    static QStringList segments(const QString &path);
};
