/*
 * Builds a catalogue of programs and answers look-ups in it by file name or path. Discover first
 * scans the user's shortcut folders, then the common ones, and last adds the programs that profile
 * rules name. Each source ends in GetAppInfo, which keeps an existing entry, so this order decides
 * which source wins when file names match. The entries live in m_apps, and callers get pointers
 * into it that hold until Stop or resetForTest.
 */
#include "CAppHelper.h"

#include "AsciiCase.h"
#include "CDesktopShortcut.h"
#include "CFileVersion.h"
#include "CMainControl.h"
#include "CProfileHelper.h"
#include "Registry.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <mutex>
#include <set>

namespace {

// A function-local static is built on first use, so Instance also works while other static objects
// are still being set up.
std::mutex &instanceLock()
{
    static std::mutex lock;
    return lock;
}

// Returns the pointer by reference so that Instance and resetForTest can replace it; both hold
// instanceLock while they do.
CAppHelper *&instanceSlot()
{
    static CAppHelper *helper = nullptr;
    return helper;
}

// The variable holds folders separated by colons: "/a:/b" gives "/a/applications" and
// "/b/applications". The order is kept because earlier folders win, and an unset or empty variable
// means the fallback.
QStringList xdgApplicationFolders(const QByteArray &variable, const QStringList &fallback)
{
    const QString value = QString::fromLocal8Bit(qgetenv(variable.constData()));
    const QStringList roots = value.isEmpty() ? fallback : value.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    QStringList folders;
    for (const QString &root : roots)
        folders << QDir(root).filePath(QStringLiteral("applications"));
    return folders;
}

// "%s\%s" of ref-path and target; a Linux folder keeps its own separator.
QString ruleProgramPath(const QString &refPath, const QString &target)
{
    // "/opt/tool" and "run" give "/opt/tool/run", while "C:\Tools" and "a.exe" give
    // "C:\Tools\a.exe". An empty folder gives "\a.exe", from which fileNameOf still gets "a.exe".
    if (!refPath.isEmpty() && refPath.contains(QLatin1Char('/')) && !refPath.contains(QLatin1Char('\\')))
        return refPath + QLatin1Char('/') + target;
    return refPath + QLatin1Char('\\') + target;
}

} // namespace

CAppHelper *CAppHelper::Instance()
{
    std::lock_guard<std::mutex> guard(instanceLock());
    if (!instanceSlot())
        instanceSlot() = new CAppHelper; // lives until the process ends
    return instanceSlot();
}

// Pointers to the helper or to its entries are dangling after this call.
void CAppHelper::resetForTest()
{
    std::lock_guard<std::mutex> guard(instanceLock());
    delete instanceSlot();
    instanceSlot() = nullptr;
}

// Call this before Discover. The flag makes even empty lists count as set, so the XDG folders are
// then not looked up.
void CAppHelper::setStartMenuFolders(const QStringList &user, const QStringList &common)
{
    m_userFolders = user;
    m_commonFolders = common;
    m_foldersSet = true;
}

QString CAppHelper::fileNameOf(const QString &path)
{
    // With no separator both searches give -1, so the cut starts at 0 and the whole text is the
    // name. A path that ends in a separator gives an empty name.
    const int cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QString CAppHelper::catalogueKey(const QString &path)
{
    const QString name = fileNameOf(path);
    if (name.isEmpty())
        return QString();
    // An ".exe" name needs no file on disk, so profile rules for programs that are not present
    // still get an entry. Other names must belong to an executable regular file.
    if (AsciiCase::endsWith(name, QStringLiteral(".exe")))
        return name.toLower();
    const QFileInfo info(path);
    if (info.isFile() && info.isExecutable())
        return name.toLower();
    return QString();
}

void CAppHelper::Discover()
{
    const CMainControl *model = CMainControl::instance();
    Discover(model->defaultList(), model->userList());
}

void CAppHelper::Discover(const CProfileHelper &defaults, const CProfileHelper &users)
{
    if (!m_foldersSet) {
        m_userFolders = QStringList{QDir(QString::fromStdString(platform::xdgDataHome())).filePath(QStringLiteral("applications"))};
        m_commonFolders = xdgApplicationFolders("XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
    }
    QStringList visited;
    for (const QString &folder : m_userFolders) {
        if (!m_cancel)
            ScanFolder(folder, &visited);
    }
    for (const QString &folder : m_commonFolders) {
        if (!m_cancel)
            ScanFolder(folder, &visited);
    }
    if (!m_cancel)
        AddProfilePrograms(defaults, users);
    m_discovered = true;
}

// Depth first, no depth limit; a folder reached twice (a link back up the tree) is scanned once.
void CAppHelper::ScanFolder(const QString &folder, QStringList *visited)
{
    // The canonical path resolves links, which is what ends a loop of links, and it is empty for a
    // folder that does not exist.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || visited->contains(canonical))
        return;
    visited->append(canonical);
    // Sorting by name keeps the scan order, and with it the winner among equal keys, the same from
    // run to run.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (m_cancel)
            return;
        if (entry.isDir())
            ScanFolder(entry.filePath(), visited);
        else if (AsciiCase::endsWith(entry.fileName(), QStringLiteral(".desktop")))
            AddShortcut(entry.filePath());
    }
}

void CAppHelper::AddShortcut(const QString &file)
{
    CDesktopShortcut shortcut;
    if (!shortcut.load(file))
        return;
    const QString target = shortcut.targetPath();
    if (target.isEmpty() || !QFileInfo::exists(target))
        return;
    CFileVersion::rememberDesktopName(target, shortcut.name());
    GetAppInfo(target, &shortcut);
}

const AppInfo *CAppHelper::GetAppInfo(const QString &path, const CDesktopShortcut *shortcut)
{
    const QString key = catalogueKey(path);
    if (key.isEmpty())
        return nullptr;
    const auto it = m_apps.find(key);
    // An existing entry is returned unchanged, even if this call brings a shortcut whose icon the
    // entry lacks.
    if (it != m_apps.end())
        return &it->second;

    AppInfo info;
    // The name falls back in steps, from file description to product name to file name, and each
    // is trimmed first so that blanks alone count as empty.
    info.name = GetFileDescriptionOf(path).trimmed();
    if (info.name.isEmpty())
        info.name = GetProductNameOf(path).trimmed();
    if (info.name.isEmpty())
        info.name = fileNameOf(path).trimmed();
    info.path = path;
    // Linux programs carry no icon of their own: only a shortcut names one.
    if (shortcut)
        info.icon = shortcut->icon();
    return &m_apps.emplace(key, info).first->second;
}

// Unlike catalogueKey, this does not look at the disk, so a bare program name finds its entry too.
const AppInfo *CAppHelper::find(const QString &nameOrPath) const
{
    const QString name = fileNameOf(nameOrPath);
    if (name.isEmpty())
        return nullptr;
    const auto it = m_apps.find(name.toLower());
    return it == m_apps.end() ? nullptr : &it->second;
}

QString CAppHelper::GetIcon(const QString &nameOrPath) const
{
    const AppInfo *app = find(nameOrPath);
    return app ? app->icon : QString();
}

QString CAppHelper::GetDescription(const QString &nameOrPath) const
{
    const AppInfo *app = find(nameOrPath);
    return app ? app->name : QString();
}

void CAppHelper::ListApps(QList<ListedApp> *list) const
{
    QList<ListedApp> apps;
    for (const auto &entry : m_apps)
        apps.append({&entry.second, entry.second.name});
    std::stable_sort(apps.begin(), apps.end(), [](const ListedApp &a, const ListedApp &b) {
        return AsciiCase::compare(a.name, b.name) < 0;
    });
    // Sorting has put equal names side by side, so each pass handles one run of them. Two entries
    // called "Player" become "Player [a.exe]" and "Player [b.exe]". The run's end is found before
    // any name changes, since the comparison needs the original names.
    for (int i = 0; i < apps.size();) {
        int end = i + 1;
        while (end < apps.size() && AsciiCase::equal(apps.at(end).name, apps.at(i).name))
            ++end;
        if (end - i > 1) {
            for (int k = i; k < end; ++k)
                apps[k].name += QStringLiteral(" [") + fileNameOf(apps.at(k).app->path) + QLatin1Char(']');
        }
        i = end;
    }
    list->append(apps);
}

void CAppHelper::AddProfilePrograms(const CProfileHelper &defaults, const CProfileHelper &users)
{
    // The set drops repeats across profiles and fixes the order: of two new paths with the same
    // key, the one that sorts first makes the entry.
    std::set<QString> paths;
    for (const CProfileHelper *list : {&defaults, &users}) {
        for (const BvlProfile &profile : list->profiles()) {
            for (const BvlProfileRule &rule : profile.appRules)
                paths.insert(ruleProgramPath(rule.refPath, rule.target));
        }
    }
    for (const QString &path : paths)
        GetAppInfo(path);
}

void CAppHelper::Stop()
{
    // The flag stays set, so a later Discover skips its scans. Clearing the map invalidates the
    // entry pointers handed out earlier, including those in lists from ListApps.
    m_cancel = true;
    m_apps.clear();
    m_discovered = false;
}
