#pragma once
// The program catalogue: the programs the profile manager offers and shows for app rules, each
// with a display name, its path and an icon. Filled from the Start-menu shortcuts (the .desktop
// entries of the XDG application folders) and from the programs the profiles name; answers
// look-ups by program name or path.
//
// The catalogue key of a path is its file name lower-cased; it exists for a ".exe" name and for
// an executable regular file. Paths that differ only in their folders share one entry: the first
// one made wins.

#include <QList>
#include <QString>
#include <QStringList>

#include <map>

class CDesktopShortcut;
class CProfileHelper;

struct AppInfo
{
    QString name; // display name
    QString path; // as given when the entry was made
    QString icon; // theme icon name or image path; empty when none
};

class CAppHelper
{
public:
    struct ListedApp
    {
        const AppInfo *app;
        QString name; // display name, with " [file name]" when another entry has the same name
    };

    static CAppHelper *Instance();
    static void resetForTest();

    // Where the Start menu's shortcuts are: the user's ($XDG_DATA_HOME/applications) and the
    // common ones ($XDG_DATA_DIRS/applications) unless set.
    void setStartMenuFolders(const QStringList &user, const QStringList &common);

    // Scans the Start menu and adds the programs of the model's default and user lists.
    void Discover();
    void Discover(const CProfileHelper &defaults, const CProfileHelper &users);
    bool discovered() const { return m_discovered; }

    // The entry of the path's key, made when missing; null when the path has no key.
    const AppInfo *GetAppInfo(const QString &path, const CDesktopShortcut *shortcut = nullptr);
    QString GetIcon(const QString &nameOrPath) const;
    QString GetDescription(const QString &nameOrPath) const;
    void ListApps(QList<ListedApp> *list) const;
    void AddProfilePrograms(const CProfileHelper &defaults, const CProfileHelper &users);
    // Empties the catalogue for good: a later discovery scans nothing.
    void Stop();
    int count() const { return static_cast<int>(m_apps.size()); }

    // Empty when the path has no key.
    static QString catalogueKey(const QString &path);
    // The file name of a path whose folders are separated by "\" or "/".
    static QString fileNameOf(const QString &path);

private:
    CAppHelper() = default;
    void ScanFolder(const QString &folder, QStringList *visited);
    void AddShortcut(const QString &file);
    const AppInfo *find(const QString &nameOrPath) const;

    std::map<QString, AppInfo> m_apps; // by key, plain code-unit order; nodes never move
    bool m_discovered = false;
    bool m_cancel = false;
    bool m_foldersSet = false;
    QStringList m_userFolders;
    QStringList m_commonFolders;
};
