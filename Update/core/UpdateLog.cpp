/*
 * Appends each Qt message as one formatted line to a log file whose path is fixed by the first
 * call.
 */
#include "UpdateLog.h"

#include "WinPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

namespace {

QString label(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return QStringLiteral("Debug:");
    case QtWarningMsg: return QStringLiteral("Warning:");
    case QtCriticalMsg: return QStringLiteral("Critical:");
    case QtFatalMsg: return QStringLiteral("Fatal:");
    // Other types, such as QtInfoMsg, get an empty label, so their lines start with a space.
    default: return QString();
    }
}

} // namespace

QString updaterLogLine(QtMsgType type, const char *file, int line, const QString &message, const QDateTime &when)
{
    // Qt passes a null file name when the build leaves out the message context.
    const QString position = QStringLiteral("File:(%1) Line:(%2)").arg(QString::fromUtf8(file ? file : "")).arg(line);
    const QString time = QStringLiteral("(%1)").arg(when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz ddd")));
    // All four texts go into one arg() call, so a "%1" inside the message is kept as it is and not
    // filled in.
    return QStringLiteral("%1 %2 %3 %4").arg(label(type), position, message, time);
}

QString updaterLogWindowsName(const QDateTime &when)
{
    // The time has no colons, which Windows file names do not allow: 14:07:09 becomes "140709".
    return QStringLiteral("C:\\Ulog-%1.txt").arg(when.toString(QStringLiteral("yyyyMMdd hhmmss")));
}

QString updaterLogFile(const QDateTime &when)
{
    return QString::fromStdString(platform::windowsToHostPath(updaterLogWindowsName(when).toStdString()));
}

void updaterMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    const QDateTime now = QDateTime::currentDateTime();
    // One file per run: named after the moment of the run's first message.
    static const QString path = updaterLogFile(now);
    if (path.isEmpty())
        return;
    // Windows always has its C:\; here the folder that stands for it may still be missing.
    QDir().mkpath(QFileInfo(path).path());
    // Opened and closed for each message, so lines already logged survive a crash of the program.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(updaterLogLine(type, context.file, context.line, message, now).toUtf8() + "\r\n");
    file.flush();
    file.close();
}
