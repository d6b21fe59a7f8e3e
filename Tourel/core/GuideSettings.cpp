/*
 * Wraps the platform registry calls for the guide's values and, for English, turns the stored
 * InstallDir into a translation file to load.
 */
#include "GuideSettings.h"

#include "ClientSettings.h"
#include "QtRegistry.h"
#include "WinPath.h"

#include <QDebug>
#include <QTranslator>

namespace GuideSettings {

QString settingsKey()
{
    return ClientSettings::settingsKey();
}

QString readReg(const QString &key, const QString &name)
{
    const QString value = platform::regReadText(platform::RegHive::CurrentUser, key, name, 1024);
    qDebug().noquote() << QStringLiteral("注册表函数获取路径：") + QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

bool writeIsFirstStart(const QString &text)
{
    const bool ok = platform::regWriteString(platform::RegHive::CurrentUser, settingsKey(),
                                             QStringLiteral("IsFirstStart"), text);
    // The failure is logged here as well as returned, so it leaves a trace even when the caller
    // ignores the result.
    if (!ok)
        qWarning().noquote() << "cannot write IsFirstStart to the settings store";
    return ok;
}

QString translatorFile(const QString &installDir)
{
    // Without this check an empty folder would give "\Tourel.qm", a path at the drive root.
    if (installDir.isEmpty())
        return QString();
    return QString::fromStdString(platform::windowsToHostPath(QString(installDir + QStringLiteral("\\Tourel.qm")).toStdString()));
}

bool loadTranslator(QTranslator *translator)
{
    // Compared exactly: "en-US" or a missing value returns false before InstallDir is read.
    if (readReg(settingsKey(), QStringLiteral("Language")) != QLatin1String("en-us"))
        return false;
    const QString file = translatorFile(readReg(settingsKey(), QStringLiteral("InstallDir")));
    qDebug().noquote() << file;
    return !file.isEmpty() && translator->load(file);
}

} // namespace GuideSettings
