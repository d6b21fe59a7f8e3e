/*
 * Launches the guide program as a child process and reports its end through a callback.
 * startIfFirstRun checks the setting and the executable; start then connects the signals before
 * launching, so that even an immediate failure reaches ended.
 */
#include "FirstStartGuide.h"

#include "ClientSettings.h"
#include "CommonFunc.h"
#include "Platform.h"

#include <QFileInfo>
#include <QProcess>

namespace FirstStartGuide {

namespace {

void start(QObject *owner, const QString &installDir, const QString &program, const std::function<void()> &ended)
{
    auto *guide = new QProcess(owner);
    guide->setObjectName(QStringLiteral("guideProcess"));
    guide->setProcessChannelMode(QProcess::ForwardedChannels);
    guide->setWorkingDirectory(installDir);
    auto finish = [guide, ended] {
        // Runs inside the process's own signal, so deletion waits for the event loop.
        guide->deleteLater();
        if (ended)
            ended();
    };
    QObject::connect(guide, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), owner, finish);
    QObject::connect(guide, &QProcess::errorOccurred, owner, [finish](QProcess::ProcessError error) {
        // A crash also emits finished, but a failed launch does not; this test keeps ended to one
        // call.
        if (error == QProcess::FailedToStart)
            finish();
    });
    guide->start(program, QStringList());
}

} // namespace

bool startIfFirstRun(QObject *owner, const std::function<void()> &ended)
{
    if (ClientSettings::read(QStringLiteral("IsFirstStart")) == QLatin1String("0"))
        return false;
    CommonFunc::outputLog_Info(QStringLiteral("运行操作引导页面"));
    const QString installDir = ClientSettings::installDir();
    const QString guide = installDir + QLatin1Char('/') + platform::hostProcessName(QStringLiteral("Tourel.exe"));
    // With an empty folder the path would begin at the root.
    if (installDir.isEmpty() || !QFileInfo(guide).isExecutable()) {
        CommonFunc::outputLog_Info(QStringLiteral("操作引导页面无法启动：") + guide);
        return false;
    }
    start(owner, installDir, guide, ended);
    // True means a launch was requested; its failure arrives through ended.
    return true;
}

} // namespace FirstStartGuide
