#pragma once
// The daily log file and the process-wide message handler that writes it.
//
// Marked debug messages (a leading quote and the marker, as CommonFunc::outputLog_Info makes them)
// and every warning, critical and fatal message become one line of <data folder>/log-yyyyMMdd.txt:
//   <label> <text without the marker> (yyyy-MM-dd hh:mm:ss:zzz ddd)\r\n
// Every debug message, marked or not, is echoed to standard error as " <text> \n". Unmarked debug
// output never reaches the file. One mutex serialises every call, the disk flush included.
//
// The file is created readable by its owner only (it holds order names and paths). A day's file
// grows to at most the daily limit (kDefaultDailyLimit): past it, one line says that lines are
// dropped and nothing more is written until the next day's file.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <cstdio>

class DailyLog
{
public:
    // The folder in which the daily files live; start-up sets it before opening the first file.
    static void setDataFolder(const QString &folder);
    static QString dataFolder();

    // <folder>/log-<yyyyMMdd>.txt
    static QString fileNameFor(const QString &folder, const QDate &date);

    // Opens today's file (by the log clock) for appending; false when it cannot be opened.
    static bool openToday();
    static void close();
    static QString currentFileName();

    static constexpr qint64 kDefaultDailyLimit = Q_INT64_C(64) * 1024 * 1024;
    // Tests lower the limit; 0 or less restores the default.
    static void setDailyLimit(qint64 bytes);
    static qint64 dailyLimit();
    static QString droppedLinesText();

    // One line without its CR LF; the text is inserted verbatim ("%2" inside stays as it is).
    static QString composeLine(const QString &label, const QString &text, const QDateTime &time);

    // Tests move the clock and catch the standard-error echo; nullptr restores the defaults.
    using Clock = QDateTime (*)();
    static void setClock(Clock clock);
    static void setEchoStream(FILE *stream);

    static QDateTime now();
    static FILE *echoStream();
};

// Installed once by start-up with qInstallMessageHandler.
void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

// Before the daily log is open: Qt's own handler, but debug output only when "korvane.echo" asks
// for it (as logMessageHandler echoes it later). Installed first thing in main().
void installStartMessageHandler();

// printf-style output to a C stream.
void printToStderr(FILE *stream, const char *format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(2, 3);
