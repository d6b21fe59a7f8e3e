/*
 * Locates the folders that uploads use, normalises paths written with either separator, and
 * decides whether a path lies deep enough below a root. Both containment checks go through
 * isBelow, which compares link-resolved paths against the file system as it is at the call. The
 * paths read from a job document are returned as written, so toLocalPath and the checks are
 * separate steps for the caller. Nothing here creates or changes a folder.
 */
#include "UploadFolders.h"

#include "ClientSettings.h"

#include <Platform.h>
#include <QtRegistry.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

const QRegularExpression &separators()
{
    static const QRegularExpression re(QStringLiteral("[/\\\\]"));
    return re;
}

// The canonical form of a folder, or its cleaned absolute form when it does not exist.
QString resolvedFolder(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

// True when path lies at least `depth` levels below root once links are resolved.
bool isBelow(const QString &path, const QString &root, int depth)
{
    if (path.isEmpty() || root.isEmpty())
        return false;
    // A root that does not exist still gets a cleaned absolute form, while a path whose parent
    // folder is missing is refused below.
    const QString rootResolved = resolvedFolder(root);
    // The file itself may be a link (removing it removes the link); its folder must be real.
    const QFileInfo info(path);
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (parent.isEmpty())
        return false;
    const QString full = parent + QLatin1Char('/') + info.fileName();
    // The added slash keeps a sibling out: with root /jobs, /jobs2/a/f does not start with
    // "/jobs/".
    if (!full.startsWith(rootResolved + QLatin1Char('/')))
        return false;
    // For root /jobs and path /jobs/c1/a.max the rest is "c1/a.max", two parts, which meets depth
    // 2; /jobs/a.max leaves one part and fails.
    const QString rest = full.mid(rootResolved.size() + 1);
    return rest.split(QLatin1Char('/'), Qt::SkipEmptyParts).size() >= depth;
}

} // namespace

QString UploadFolders::settingsKey()
{
    return ClientSettings::settingsKey();
}

QString UploadFolders::defaultPluginJobRoot()
{
    return platform::userDataHome() + QStringLiteral("/halvorn/jobs");
}

QString UploadFolders::pluginJobRoot()
{
    bool found = false;
    const QString value = platform::regReadString(platform::RegHive::CurrentUser, settingsKey(),
                                                  QStringLiteral("PluginJobRoot"), &found);
    // A value of blanks alone counts as not set and gives the default.
    if (found && !value.trimmed().isEmpty())
        return toLocalPath(value.trimmed());
    return defaultPluginJobRoot();
}

QString UploadFolders::uploadZipRoot()
{
    return platform::userDataHome() + QStringLiteral("/Korvane/uploadZip");
}

QString UploadFolders::toLocalPath(const QString &path)
{
    if (path.isEmpty())
        return QString();
    QString unified = path;
    // Must come before cleanPath, which outside Windows takes a backslash for an ordinary
    // character: "/jobs/a\..\b" becomes "/jobs/a/../b" and then "/jobs/b".
    unified.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::toNativeSeparators(QDir::cleanPath(unified));
}

QString UploadFolders::fileNameOf(const QString &path)
{
    // A path ending in a separator gives an empty name.
    const int cut = path.lastIndexOf(separators());
    return cut < 0 ? path : path.mid(cut + 1);
}

bool UploadFolders::isInsideCommitFolder(const QString &path, const QString &root)
{
    // root/<commit folder>/<file>: at least two levels below the root.
    return isBelow(path, root, 2);
}

bool UploadFolders::isInsidePackingFolder(const QString &path, const QString &zipRoot)
{
    return isBelow(path, zipRoot, 2);
}

QStringList UploadFolders::jobDocumentPaths(const QByteArray &jobJson)
{
    QStringList paths;
    const QJsonDocument doc = QJsonDocument::fromJson(jobJson);
    if (!doc.isObject())
        return paths;
    // A missing key or a value of another type turns into an empty object, so the lookups that
    // follow find nothing instead of failing.
    const QJsonObject commit = doc.object().value(QStringLiteral("commitpath")).toObject();
    const QJsonValue render = commit.value(QStringLiteral("renderfiles"));
    if (render.isString() && !render.toString().isEmpty())
        paths.append(render.toString());
    const QJsonValue external = commit.value(QStringLiteral("externalfiles"));
    if (external.isArray()) {
        // Entries without a non-empty "file" string are skipped; duplicates are kept, in document
        // order after the render file.
        for (const QJsonValue &v : external.toArray()) {
            const QJsonValue file = v.toObject().value(QStringLiteral("file"));
            if (file.isString() && !file.toString().isEmpty())
                paths.append(file.toString());
        }
    }
    return paths;
}
