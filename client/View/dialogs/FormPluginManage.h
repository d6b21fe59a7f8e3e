#pragma once
// The plug-in installer page: lists every 3ds Max, 3ds Max Design and Maya installation found on
// the machine that carries the client's plug-in (current or faulty) and runs the one-click add,
// which copies the shipped plug-in files into every found installation.
//
// The shipped tree lies below the program's own folder:
//   plugins/1/<3ds Max year>/plugins/Trelvix<year>.gup
//   plugins/2/<Maya version>/{bin/quorbel.pyc, bin/plug-ins/korvane.py, scripts/usersetup.mel}
// The installations are found through the registry store (HKEY_LOCAL_MACHINE, see HostTable.h).
//
// One installation, one pass:
//   check mode:   missing -> 0 (not listed)   equal -> 1 "right"   different/unreadable -> 2 "wrong"
//   install mode: host program running -> warning (重试 again / 确定, 取消, close -> 3, root ends)
//                 missing -> copied (1 added) | different -> replaced (1 repaired)
//                 a copy that fails -> 4, the installed file is left as it was
// Files are written to a temporary file beside the target and renamed over it, so a failed copy
// never leaves a half file or removes the old one.

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QThread;

class PluginTable;
class QPushButton;
class QTableWidget;

class FormPluginManage : public QWidget
{
    Q_OBJECT
public:
    explicit FormPluginManage(QWidget *parent = nullptr);
    ~FormPluginManage() override;

    // Refresh: a new entry table and a pass over both roots (an install pass when checkOnly is false).
    void LoadInfo(bool checkOnly);

    // The 3ds Max versions found since the page was built, joined with ",".
    QString installedMaxVersions() const { return m_installedMaxVersions; }
    QString maxVersions() const { return m_installedMaxVersions; }
    PluginTable *pluginTable() const { return m_pluginTable; }
    QTableWidget *tableWidget() const { return m_tableWidget; }

    // The folder holding the shipped tree: the program's own folder unless a test set another.
    static QString programFolder();
    static void setProgramFolder(const QString &folder);
    // Tests replace the process lookup ("3dsmax.exe" -> id or 0); an empty function restores it.
    static void setProcessLookup(std::function<quint32(const QString &)> lookup);

    enum PluginState { NotInstalled = 0, Current = 1, Different = 2, Cancelled = 3, CopyFailed = 4, Pending = 5 };

    // True while installed plug-in files are being read off the GUI thread; the list is refreshed
    // when they are done.
    bool isChecking() const { return m_hashThread != nullptr; }

    // Building blocks, public for the tests and the benchmark.
    struct FoundHost
    {
        QString folder;  // installation folder, ending with "/"
        QString key;     // 3ds Max: the table key it was found under ("2014_3"); Maya: empty
    };
    QList<FoundHost> getRegSettings(const QString &version, int hostType) const;
    static QString readReg(const QString &keyPath, const QString &valueName);
    static bool hostExeExists(int hostType, const QString &folder);
    static quint32 getProcessIdByName(const QString &exeName);
    static int compareFileSha1(const QString &setupFile, const QString &installFile);
    static int replaceFile(const QString &setupFile, const QString &installFile);
    // The name a host installation is listed under.
    static QString hostDisplayName(int hostType, const QString &version, const QString &key);
    // "Trelvix" + year + ".gup".
    static QString maxPluginFileName(const QString &year);

public slots:
    void slotOneFixPlugin();
    void slotOneAddPlugin();

signals:
    void signalPluginState(int nState);
    // The check reads files (true) or is done (false): the settings page's buttons wait meanwhile.
    void signalChecking(bool busy);

private:
    void setupUi();
    void fillList();
    void setStateCells(int row, const QString &state, const QString &stateText);
    int copyFileOrFix(const QString &versionInfo, const QString &setupFile, const QString &installFile,
                      bool checkOnly, int hostType);
    int installHostFiles(const QString &root, const QString &version, const QList<FoundHost> &hosts,
                         int index, int hostType, bool checkOnly);
    void scanPluginRoot(const QString &root, int hostType, bool checkOnly);
    int askHostRunning(const QString &hostWord);
    int compareWithShipped(const QString &setupFile, const QString &installFile);
    void showResultMessage();

public:
    // Outcome of install passes since the last add pass.
    bool m_added = false;
    bool m_repaired = false;
    bool m_copyFailed = false;
    QString m_installedMaxVersions;

private:
    QString m_workPath;
    QString m_maxPluginRoot;
    QString m_mayaPluginRoot;
    QString m_resultMessage;
    QStringList m_foundMaxVersions;
    // File -> (size:mtime, SHA-1): each file is read again only after it changed.
    QHash<QString, QPair<QString, QByteArray>> m_shippedHashes;
    QByteArray cachedSha1(const QString &path, bool *pending);
    void hashInBackground(const QStringList &files);
    bool m_deferHashing = false;
    bool m_followUpAllowed = true;
    int m_hostsSeen = 0;   // installations found by the last add pass
    QStringList m_toHash;
    QThread *m_hashThread = nullptr;   // "PluginCheck", a JobThread
    PluginTable *m_pluginTable = nullptr;

    QWidget *m_widget3 = nullptr;
    QTableWidget *m_tableWidget = nullptr;
    QWidget *m_buttonBar = nullptr;
    QPushButton *m_pbOneFix = nullptr;
    QPushButton *m_pbOneAdd = nullptr;
};
