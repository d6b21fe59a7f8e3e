#pragma once
// The updater's optional log: every message of the run appended to "C:\Ulog-<yyyyMMdd hhmmss>.txt"
// (through the one Windows-path map), one file per run named after its first message, each line
// ended by CR LF.

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The framework message handler; safe on any thread.
void updaterMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

// "<label> File:(<file>) Line:(<line>) <message> (<yyyy-MM-dd hh:mm:ss:zzz ddd>)"
QString updaterLogLine(QtMsgType type, const char *file, int line, const QString &message, const QDateTime &when);
// The Windows name of the log file for a moment, and where it is here.
QString updaterLogWindowsName(const QDateTime &when);
QString updaterLogFile(const QDateTime &when);
