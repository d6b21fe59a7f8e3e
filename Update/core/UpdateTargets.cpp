/*
 * Turns the items of a version list into target file paths and refuses those that would land
 * outside their root. clientFile, updateFile and pluginFile each choose a root and hand it to
 * below, which joins root, folder segments and name, then checks the result first as text and then
 * against the real folders on disk. Only pluginFile consults the registry, through hostFolder and
 * the reader given to the constructor. *target is written only when the outcome is Target.
 */
#include "UpdateTargets.h"

#include "HostTable.h"
#include "QtRegistry.h"
#include "ServerPath.h"
#include "WinPath.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {

bool safeSegments(const QString &path, QStringList *segments)
{
    std::vector<std::string> parts;
    if (!platform::splitServerPath(path.toStdString(), &parts))
        return false;
    segments->clear();
    for (const std::string &p : parts)
        *segments << QString::fromStdString(p);
    return true;
}

// The deepest folder of path that exists, resolved through links.
QString realExistingFolder(QString path)
{
    // Climbs one parent at a time, because a target's folders may not have been created yet. A
    // path that is its own parent, such as "/", ends the climb with an empty result.
    while (!path.isEmpty()) {
        const QFileInfo info(path);
        if (info.exists())
            return info.canonicalFilePath();
        const QString parent = info.path();
        if (parent == path)
            break;
        path = parent;
    }
    return QString();
}

} // namespace

UpdateTargets::UpdateTargets(const QString &currentDir, RegistryReader readReg)
    : m_currentDir(QDir::cleanPath(currentDir))
    , m_readReg(readReg ? std::move(readReg) : RegistryReader(&UpdateTargets::readReg))
{
}

UpdateTargets::Outcome UpdateTargets::below(const QString &root, const QStringList &segments, const QString &name,
                                            QString *target) const
{
    if (!platform::isSafeServerSegment(name.toStdString()))
        return Refused;
    QString path = root;
    for (const QString &s : segments)
        path += QLatin1Char('/') + s;
    path += QLatin1Char('/') + name;
    if (!platform::isPathInside(path.toStdString(), root.toStdString()))
        return Refused;
    // A link inside the root must not carry the file somewhere else.
    const QString realRoot = realExistingFolder(root);
    // The parent is resolved rather than the file, which may not exist yet. If "update" is still
    // missing, root and parent both resolve to the same existing folder above it.
    const QString realParent = realExistingFolder(QFileInfo(path).path());
    if (!realRoot.isEmpty() && !platform::isPathInside(realParent.toStdString(), realRoot.toStdString()))
        return Refused;
    *target = path;
    return Target;
}

UpdateTargets::Outcome UpdateTargets::clientFile(const FileItem &item, QString *target) const
{
    QStringList segments;
    if (!safeSegments(item.path, &segments))
        return Refused;
    return below(m_currentDir, segments, item.name, target);
}

UpdateTargets::Outcome UpdateTargets::updateFile(const QString &name, QString *target) const
{
    return below(m_currentDir + QStringLiteral("/update"), QStringList(), name, target);
}

UpdateTargets::Outcome UpdateTargets::pluginFile(const PluginItem &item, QString *target) const
{
    QString path = item.path;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // These segments are dropped: kind and year are read by position from the raw split below,
    // where empty parts still count.
    QStringList ignored;
    if (!safeSegments(path, &ignored) || !platform::isSafeServerSegment(item.name.toStdString()))
        return Refused;
    // Part 0 is not used ("/1/2014/..." has an empty one), 1 is the host kind, 2 the year.
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() < 3)
        return NoHost;
    // Tested before hostFolder, which also returns empty text for an unknown kind or year and
    // would turn NoHost into HostMissing.
    if (platform::updaterHostKeys(parts[1].toStdString(), parts[2].toStdString()).empty())
        return NoHost;
    const QString folder = hostFolder(parts[1], parts[2]);
    if (folder.isEmpty())
        return HostMissing;
    // For "/1/2014/plugins" the parts are "", "1", "2014", "plugins", so only "plugins" is left to
    // go below the host folder.
    QStringList below3;
    for (int i = 3; i < parts.size(); ++i) {
        if (!parts[i].isEmpty())
            below3 << parts[i];
    }
    return below(folder, below3, item.name, target);
}

QString UpdateTargets::hostFolder(const QString &kind, const QString &year) const
{
    QString folder;
    // Keys are tried in the order given, and the first non-empty value wins.
    for (const platform::HostFolderKey &k : platform::updaterHostKeys(kind.toStdString(), year.toStdString())) {
        folder = m_readReg(QString::fromStdString(k.key), QString::fromStdString(k.value));
        if (!folder.isEmpty())
            break;
    }
    if (folder.isEmpty())
        return QString();
    const QString host = QString::fromStdString(platform::windowsToHostPath(folder.toStdString()));
    return host.isEmpty() ? QString() : QDir::cleanPath(host);
}

QString UpdateTargets::readReg(const QString &key, const QString &value)
{
    const QString text = platform::regReadText(platform::RegHive::LocalMachine, key, value, 1024);
    qDebug().noquote() << QStringLiteral("注册表函数获取路径：") + QLatin1Char('"') + text + QLatin1Char('"');
    return text;
}
