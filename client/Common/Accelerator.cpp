/*
 * Prepares and launches the accelerator once a login has gone through. The profile is rewritten
 * first, then a running instance or a missing program ends the job early, and only after that is
 * the program started. The outcome of each launch attempt goes to the log, since nothing is
 * returned to the caller.
 */
#include "Accelerator.h"

#include "CommonFunc.h"
#include "Platform.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace {
// The log lines have been the login window's own texts.
QString tr(const char *text)
{
    return QCoreApplication::translate("LoginDlg", text);
}
} // namespace

namespace Accelerator {

namespace {
std::function<QList<quint32>(const QString &)> g_runningLookup;
} // namespace

void setRunningLookup(std::function<QList<quint32>(const QString &)> lookup)
{
    g_runningLookup = std::move(lookup);
}

QString folder()
{
    return platform::userDataHome() + QStringLiteral("/QzvAccelerator");
}

bool rewriteProfile(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = in.readAll();
    in.close();
    const int zero = bytes.indexOf('\0');
    // The text ends at the first zero byte, and whatever follows it is not written back.
    if (zero >= 0)
        bytes.truncate(zero);
    QString text = QString::fromUtf8(bytes);
    // The match is exact, quotes included. A second run finds nothing to replace and writes the
    // same text again.
    text.replace(QStringLiteral("treat target=\"Foxmail.exe\""), QStringLiteral("treat target=\"Korvane.exe\""));
    // Written beside it and renamed over it: a failed write leaves the old profile whole.
    QSaveFile out(path);
    const QByteArray data = text.toUtf8();
    // A short write counts as a failure too. Without commit() the temporary file is discarded.
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.flush() || !out.commit()) {
        CommonFunc::outputLog_Info(QStringLiteral("写入xml失败"));
        return false;
    }
    return true;
}

void startAfterLogin()
{
    const QString dir = folder();
    // The result is not needed here: a profile that can't be rewritten doesn't stop the launch.
    rewriteProfile(dir + QStringLiteral("/Profile-Default.xml"));
    const QString exe = QStringLiteral("Velocast.exe");
    if (!(g_runningLookup ? g_runningLookup(exe) : CommonFunc::getProcessIdsByName(exe)).isEmpty()) {
        CommonFunc::outputLog_Info(tr("Velocast已经打开"));
        return;
    }
    const QString program = dir + QLatin1Char('/') + platform::hostProcessName(QStringLiteral("Velocast.exe"));
    // False for a missing file as well, which is logged as not installed.
    if (!QFileInfo(program).isExecutable()) {
        CommonFunc::outputLog_Info(tr("执行qzv，结果：%1").arg(tr("未安装")));
        return;
    }
    // Started without waiting: the window stays responsive whatever the program does.
    const bool started = platform::startDetached(program, QStringList());
    CommonFunc::outputLog_Info(tr("执行qzv，结果：%1").arg(started ? tr("已启动") : tr("启动失败")));
}

} // namespace Accelerator
