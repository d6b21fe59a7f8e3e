#pragma once
// The steps of the client's start-up that need no window: the data folder, the daily log and its
// pruning, the version decision and the updater start. main() runs them in order.

#include <QString>
#include <QStringList>

class QTranslator;

class StartUp
{
public:
    static constexpr int keptLogFiles = 7;

    // The first argument, in any letter case, "notupdate" skips the version check; later ones are ignored.
    static bool skipsVersionCheck(const QStringList &arguments);

    // True when another process of this user and this session (the same runtime folder, where
    // the single-instance socket lives) runs the client's program; this one is always counted.
    // Other users' and other sessions' clients are theirs.
    static bool otherClientProcessRuns();

    // AppData (as the registry names it) + "/Korvane"; when the store gives no folder (a damaged
    // store), the XDG data home + "/Korvane", never a folder at the root.
    static QString dataFolderPath();
    // A readable text when the user's registry store cannot be read; empty when it can.
    static QString registryProblem();

    // Creates the data folder (with missing parents; the folder itself 0700), opens today's log
    // and prunes the old ones, creates the icon cache folder. Failures are not fatal: log lines
    // are lost, start-up goes on.
    static void prepareDataFolder(const QString &folder);

    // Start-up ends because another client of this user runs: one log line in the data folder's
    // daily log (opened for it) saying so. why names the check that saw it.
    static void logAnotherClientRuns(const QString &why);

    // Keeps at most seven daily log files in folder. Only files named log*.txt take part (case-sensitive);
    // those not exactly "log-" + 8 characters + ".txt" long are deleted; then the lowest names go.
    static void pruneLogs(const QString &folder);

    static void logRunBanner();

    enum class VersionAnswer { Failed, Current, Newer };
    static VersionAnswer compareVersion(const QString &latest);

    // The text asking the user to close the host programs; empty when neither runs.
    static QString hostsToCloseMessage(bool maxRuns, bool mayaRuns);
    static bool maxRuns();
    static bool mayaRuns();

    // The updater lives next to the client's own program, whatever the working folder is.
    static QString updaterProgram();
    static bool startUpdater(const QString &version);

    // The English translation file: the install folder the registry names, else the program's folder.
    static QString translationFile();
    // With Language "en-us": loads translationFile() into translator and installs it. False when
    // English is not chosen or the file cannot be loaded (logged; the texts stay Chinese).
    static bool installTranslator(QTranslator &translator);
    // Qt's own texts (file dialogs, the buttons of message boxes) in the client's language: with
    // Chinese, the system's Qt translation is loaded into translator and installed. False with
    // English (Qt's own language) or when no translation is installed (logged; Qt stays English).
    static bool installQtTranslator(QTranslator &translator);
};
