/*
 * Resolves the results folder in steps: the stored setting, the default in place of a blank one,
 * then a cleaned absolute path.
 */
#include "ResultFolder.h"

#include "ClientSettings.h"
#include "WinPath.h"

#include <QDir>
#include <QStandardPaths>

QString ResultFolder::defaultFolder()
{
    QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (downloads.isEmpty())
        downloads = QDir::homePath();
    return QDir::cleanPath(downloads + QStringLiteral("/KorvaneResults"));
}

QString ResultFolder::setting()
{
    return ClientSettings::read(QStringLiteral("ResultDir"));
}

QString ResultFolder::shown(const QString &setting)
{
    const QString folder = setting.trimmed();
    // A setting of spaces only counts as empty, because it is trimmed first.
    return folder.isEmpty() ? defaultFolder() : folder;
}

QString ResultFolder::localBase(const QString &setting)
{
    QString base = shown(setting);
    if (platform::hasDrivePrefix(base.toStdString()))
        base = QString::fromStdString(platform::windowsToHostPath(base.toStdString()));
    base = QDir::cleanPath(QDir::fromNativeSeparators(base).replace(QLatin1Char('\\'), QLatin1Char('/')));
    // A relative setting such as "Results" gives an empty string, so callers must test for that
    // before building paths.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        return QString();
    return base;
}
