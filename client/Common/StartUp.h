#pragma once
// The steps of the client's start-up that need no window: the data folder, the daily log and its
// pruning, the version decision and the updater start. main() runs them in order.

#include <QString>
#include <QStringList>

class StartUp
{
public:
    static constexpr int keptLogFiles = 7;

    // The first argument, in any letter case, "notupdate" skips the version check; later ones are ignored.
    static bool skipsVersionCheck(const QStringList &arguments);

    // True when another process runs the client's program (this one is always counted).
    static bool otherClientProcessRuns();

    // AppData (as the registry names it) + "/Korvane".
    static QString dataFolderPath();

    // Creates the data folder (one level), opens today's log and prunes the old ones, creates the
    // icon cache folder. Failures are not fatal: log lines are lost, start-up goes on.
    static void prepareDataFolder(const QString &folder);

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
};
