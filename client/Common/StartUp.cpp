#include "StartUp.h"

#include "ClientVersion.h"
#include "CommonFunc.h"
#include "DailyLog.h"
#include "VersionValidator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

bool StartUp::skipsVersionCheck(const QStringList &arguments)
{
    return arguments.size() > 1 && arguments.at(1).toLower() == QLatin1String("notupdate");
}

bool StartUp::otherClientProcessRuns()
{
    return CommonFunc::getProcessIdsByName(QStringLiteral("Korvane.exe")).size() > 1;
}

QString StartUp::dataFolderPath()
{
    return CommonFunc::readReg(QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"),
                               QStringLiteral("AppData"))
        + QStringLiteral("/Korvane");
}

void StartUp::prepareDataFolder(const QString &folder)
{
    // On Windows AppData always exists; a fresh Linux account may lack the XDG data home, so make
    // the missing levels too, or the log and the database would have nowhere to go.
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
    DailyLog::setDataFolder(folder);
    DailyLog::openToday();
    pruneLogs(folder);
    const QString iconFolder = folder + QStringLiteral("/icon_temp");
    if (!QFileInfo::exists(iconFolder))
        QDir().mkdir(iconFolder);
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
    std::sort(names.begin(), names.end()); // by UTF-16 code units: case-sensitive, oldest date first

    QDir dir(folder);
    QStringList dated;
    for (const QString &name : qAsConst(names)) {
        if (name.size() == 16)
            dated << name;
        else
            dir.remove(name);
    }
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
    if (latest == VersionValidator::failedVersion())
        return VersionAnswer::Failed;
    if (latest == ClientVersion::builtIn())
        return VersionAnswer::Current;
    return VersionAnswer::Newer;
}

QString StartUp::hostsToCloseMessage(bool maxRuns, bool mayaRuns)
{
    if (maxRuns && mayaRuns)
        return QStringLiteral("您的插件需要更新，请关闭max和maya渲染软件。");
    if (maxRuns)
        return QStringLiteral("您的插件需要更新，请关闭max渲染软件。");
    if (mayaRuns)
        return QStringLiteral("您的插件需要更新，请关闭maya渲染软件。");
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
    return platform::startDetached(updaterProgram(), {version});
}

QString StartUp::translationFile()
{
    QString folder = CommonFunc::readReg(CommonFunc::settingsKey(), QStringLiteral("InstallDir"));
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("Korvane.qm");
}
