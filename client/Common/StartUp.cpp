/*
 * Holds the separate steps of a client start: finding another client of the session, preparing the
 * data folder and its log, comparing versions, starting the updater and loading translations.
 * prepareDataFolder() names the log's folder, so it belongs before the steps that log;
 * logAnotherClientRuns() calls it itself. The two translator methods test the same language
 * setting the opposite way, so one start in one language installs at most one of them.
 */
#include "StartUp.h"

#include "ClientVersion.h"
#include "CommonFunc.h"
#include "DailyLog.h"
#include "VersionValidator.h"
#include "Platform.h"
#include "QtRegistry.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTranslator>

#include <algorithm>

bool StartUp::skipsVersionCheck(const QStringList &arguments)
{
    // Argument 0 is the program itself, so the word counts only as the first real argument, in any
    // letter case.
    return arguments.size() > 1 && arguments.at(1).toLower() == QLatin1String("notupdate");
}

bool StartUp::otherClientProcessRuns()
{
    // One client per user session: the single-instance socket lives in the session's runtime
    // folder, so the count is of this user's clients of the same runtime folder. A client whose
    // environment cannot be read is counted (it may be this session's).
    const QString name = platform::hostProcessName(QStringLiteral("Korvane.exe"));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    int count = 0;
    for (quint32 pid : platform::processIdsByName(name, platform::currentUserId())) {
        bool readable = false;
        const QString theirs = platform::processEnvironmentValue(pid, "XDG_RUNTIME_DIR", &readable);
        if (!readable || theirs == runtime)
            ++count;
    }
    // This process is expected among the matches, so a count of 1 means no other client and 2
    // means one more.
    return count > 1;
}

QString StartUp::dataFolderPath()
{
    QString home = CommonFunc::readReg(QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"),
                                       QStringLiteral("AppData"));
    if (home.isEmpty())
        home = platform::userDataHome();   // the store's answer failed: the XDG data home
    return home + QStringLiteral("/Korvane");
}

QString StartUp::registryProblem()
{
    quint32 type = 0;
    QByteArray data;
    const platform::RegResult result = platform::regReadValue(
        platform::RegHive::CurrentUser, QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"),
        QStringLiteral("AppData"), &type, &data);
    // Only a corrupt store or a read error is reported; any other result returns an empty string,
    // which means no problem to show.
    if (result != platform::RegResult::StoreCorrupt && result != platform::RegResult::IoError)
        return QString();
    return QStringLiteral("无法读取注册表文件（%1）：%2")
        .arg(QString::fromLocal8Bit(platform::regResultText(result)),
             platform::registryLocation() + QStringLiteral("/HKEY_CURRENT_USER.reg"));
}

void StartUp::prepareDataFolder(const QString &folder)
{
    // On Windows AppData always exists; a fresh Linux account may lack the XDG data home, so make
    // the missing levels too, or the log and the database would have nowhere to go. The folder
    // holds order names, paths and the queues: only its owner may look in.
    QString why;
    if (!platform::makePrivateFolder(folder, &why)) // the reason names the folder
        qWarning().noquote() << QStringLiteral("数据文件夹无法设为仅本用户可用：") + (why.isEmpty() ? folder : why);
    // The log learns its folder before today's file is opened, and pruning follows both.
    DailyLog::setDataFolder(folder);
    DailyLog::openToday();
    pruneLogs(folder);
    const QString iconFolder = folder + QStringLiteral("/icon_temp");
    // mkdir makes one level only, so it relies on the data folder having been made above.
    if (!QFileInfo::exists(iconFolder))
        QDir().mkdir(iconFolder);
}

void StartUp::logAnotherClientRuns(const QString &why)
{
    // This start ends early, so the folder and the log are set up here or the line would have
    // nowhere to go.
    prepareDataFolder(dataFolderPath());
    // Qt's messages go to logMessageHandler only while the line is written; the earlier handler is
    // put back afterwards.
    const QtMessageHandler previous = qInstallMessageHandler(logMessageHandler);
    CommonFunc::outputLog_Info(QStringLiteral("本用户的客户端已在运行，本次启动结束（") + why + QStringLiteral("）"));
    qInstallMessageHandler(previous);
}

void StartUp::pruneLogs(const QString &folder)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files, QDir::NoSort);
    QStringList names;
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (name.startsWith(QLatin1String("log")) && name.endsWith(QLatin1String(".txt")))
            names << name;
    }
    // The trimming loop at the end depends on this order, since the directory was read unsorted.
    std::sort(names.begin(), names.end()); // by UTF-16 code units: case-sensitive, oldest date first

    QDir dir(folder);
    QStringList dated;
    for (const QString &name : qAsConst(names)) {
        // "log" and ".txt" take 7 characters, so a kept name has exactly 9 between them; a log
        // name of any other length is deleted at once.
        if (name.size() == 16)
            dated << name;
        else
            dir.remove(name);
    }
    // The list is still sorted, so the first name is the oldest. takeFirst() shortens the list
    // even when the removal fails, so the loop always ends.
    while (dated.size() > keptLogFiles)
        dir.remove(dated.takeFirst());
}

void StartUp::logRunBanner()
{
    const QString line(38, QLatin1Char('-'));
    CommonFunc::outputLog_Info(line);
    CommonFunc::outputLog_Info(QStringLiteral("---------------NEW RUN----------------"));
    CommonFunc::outputLog_Info(line);
}

StartUp::VersionAnswer StartUp::compareVersion(const QString &latest)
{
    // Tested first, or a failed query would fall through and be reported as Newer.
    if (latest == VersionValidator::failedVersion())
        return VersionAnswer::Failed;
    if (latest == ClientVersion::builtIn())
        return VersionAnswer::Current;
    // Versions are compared as text for equality, not for order, so every other answer counts as
    // Newer, a lower number included.
    return VersionAnswer::Newer;
}

QString StartUp::hostsToCloseMessage(bool maxRuns, bool mayaRuns)
{
    // The case of both comes first; otherwise the message for max alone would be returned and maya
    // left out.
    if (maxRuns && mayaRuns)
        return QStringLiteral("您的插件需要更新，请关闭max和maya渲染软件。");
    if (maxRuns)
        return QStringLiteral("您的插件需要更新，请关闭max渲染软件。");
    if (mayaRuns)
        return QStringLiteral("您的插件需要更新，请关闭maya渲染软件。");
    // Empty means that neither program has to be closed.
    return QString();
}

bool StartUp::maxRuns()
{
    return !CommonFunc::getProcessIdsByName(QStringLiteral("3dsmax.exe")).isEmpty();
}

bool StartUp::mayaRuns()
{
    return !CommonFunc::getProcessIdsByName(QStringLiteral("maya.exe")).isEmpty();
}

QString StartUp::updaterProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Korvaneu-160401");
}

bool StartUp::startUpdater(const QString &version)
{
    // The updater runs detached, so it can outlive this client, and gets the version as its only
    // argument.
    return platform::startDetached(updaterProgram(), {version});
}

QString StartUp::translationFile()
{
    QString folder = ClientSettings::installDir();
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    // The folder may be written with backslashes; they are turned before the check for a closing
    // slash, so that "D:\App\" gets no second one.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("Korvane.qm");
}

bool StartUp::installTranslator(QTranslator &translator)
{
    // False means either that the language is not English or that the file failed to load; only
    // the second case leaves a log line.
    if (!ClientSettings::isEnglish())
        return false;
    qDebug("------------------------------------------En Version-------------------------------------");
    const QString file = translationFile();
    qDebug().noquote() << (QLatin1Char('"') + file + QLatin1Char('"'));
    if (!translator.load(file)) {
        CommonFunc::outputLog_Info(QStringLiteral("无法加载英文翻译文件：") + file);
        return false;
    }
    // Qt keeps a pointer and takes no ownership, so the caller's translator must live as long as
    // its texts are needed.
    QCoreApplication::installTranslator(&translator);
    return true;
}

bool StartUp::installQtTranslator(QTranslator &translator)
{
    if (ClientSettings::isEnglish())
        return false;
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    // "qt_" gathers every module's file; some systems ship only the base module's.
    for (const char *name : {"qt_zh_CN", "qtbase_zh_CN"}) {
        // The first file that loads wins, so the base module's file is tried only when the full
        // one is absent or unreadable.
        if (translator.load(QLatin1String(name), folder)) {
            QCoreApplication::installTranslator(&translator);
            return true;
        }
    }
    CommonFunc::outputLog_Info(QStringLiteral("无法加载Qt的中文翻译：") + folder);
    return false;
}
