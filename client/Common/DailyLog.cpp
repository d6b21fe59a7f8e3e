#include "DailyLog.h"

#include "CommonFunc.h"
#include "LogMask.h"
#include "Platform.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>

#include <cstdarg>

// Debug output on standard error is for developers: a debug build shows it, a release build only
// with QT_LOGGING_RULES="korvane.echo.debug=true". The daily file is written either way.
#ifdef QT_NO_DEBUG
Q_LOGGING_CATEGORY(lcEcho, "korvane.echo", QtInfoMsg)
#else
Q_LOGGING_CATEGORY(lcEcho, "korvane.echo")
#endif

namespace {

// The handler's state; everything below is touched only under logMutex().
QString g_dataFolder;
QFile g_file;
DailyLog::Clock g_clock = nullptr;
FILE *g_echo = nullptr;
qint64 g_limit = DailyLog::kDefaultDailyLimit;
bool g_capped = false;   // today's file reached the limit: lines are dropped

QMutex &logMutex()
{
    static QMutex mutex; // not recursive: nothing under it emits framework messages
    return mutex;
}

// A warning raised by QFile inside the handler would come straight back to it; such nested
// messages are dropped instead of dead-locking on the mutex.
thread_local bool t_inHandler = false;

const QString &markedPrefix()
{
    static const QString prefix = QLatin1Char('"') + CommonFunc::logMarker();
    return prefix;
}

// More than the notice line takes in any locale: while this much room is left, the notice is not
// composed (every line would pay for a second time stamp).
constexpr qint64 kNoticeRoom = 512;

bool openLocked(const QString &fileName)
{
    if (g_file.isOpen())
        g_file.close();
    g_file.setFileName(fileName);
    g_capped = false;
    // Only the owner reads the log: it names orders, scenes and folders.
    platform::makePrivateFile(fileName);
    if (!g_file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // A restart on a day that already hit the limit: the file ends with the notice.
    g_capped = g_file.size() >= g_limit;
    if (!g_capped && g_file.size() > 0) {
        QFile tail(fileName);
        if (tail.open(QIODevice::ReadOnly) && tail.seek(qMax<qint64>(0, tail.size() - 512)))
            g_capped = tail.readAll().contains(DailyLog::droppedLinesText().toLocal8Bit());
    }
    return true;
}

void writeLineLocked(const QString &label, const QString &text)
{
    if (g_capped)
        return;
    QByteArray line = (DailyLog::composeLine(label, text, DailyLog::now()) + QStringLiteral("\r\n")).toLocal8Bit();
    // Room is kept for the one line that says why the log stops here; the rest of the day is dropped.
    const qint64 used = g_file.size() + line.size();
    if (used + kNoticeRoom > g_limit) {
        const QByteArray notice = (DailyLog::composeLine(QStringLiteral("Warning:"), DailyLog::droppedLinesText(), DailyLog::now())
                                   + QStringLiteral("\r\n")).toLocal8Bit();
        if (used + notice.size() > g_limit) {
            line = notice;
            g_capped = true;
        }
    }
    g_file.write(line);
    g_file.flush();
}

// After a write: when the open file no longer carries today's date, the next line goes to a new file.
void switchDateLocked()
{
    QString name = g_file.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    const QDate today = DailyLog::now().date();
    if (!name.endsWith(today.toString(QStringLiteral("yyyyMMdd"))))
        openLocked(DailyLog::fileNameFor(g_dataFolder, today));
}

} // namespace

void DailyLog::setDataFolder(const QString &folder)
{
    QMutexLocker lock(&logMutex());
    g_dataFolder = folder;
}

QString DailyLog::dataFolder()
{
    QMutexLocker lock(&logMutex());
    return g_dataFolder;
}

QString DailyLog::fileNameFor(const QString &folder, const QDate &date)
{
    return QStringLiteral("%1/log-%2%3").arg(folder, date.toString(QStringLiteral("yyyyMMdd")), QStringLiteral(".txt"));
}

bool DailyLog::openToday()
{
    QMutexLocker lock(&logMutex());
    return openLocked(fileNameFor(g_dataFolder, now().date()));
}

void DailyLog::close()
{
    QMutexLocker lock(&logMutex());
    g_file.close();
}

QString DailyLog::currentFileName()
{
    QMutexLocker lock(&logMutex());
    return g_file.isOpen() ? g_file.fileName() : QString();
}

QString DailyLog::composeLine(const QString &label, const QString &text, const QDateTime &time)
{
    const QString stamp = QLocale::system().toString(time, QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz ddd"));
    return label + QLatin1Char(' ') + text + QStringLiteral(" (") + stamp + QLatin1Char(')');
}

void DailyLog::setDailyLimit(qint64 bytes)
{
    QMutexLocker lock(&logMutex());
    g_limit = bytes > 0 ? bytes : kDefaultDailyLimit;
    g_capped = g_file.isOpen() && g_file.size() >= g_limit;
}

qint64 DailyLog::dailyLimit()
{
    QMutexLocker lock(&logMutex());
    return g_limit;
}

QString DailyLog::droppedLinesText()
{
    return QStringLiteral("今天的日志已达上限，以下日志行被丢弃");
}

void DailyLog::setClock(Clock clock)
{
    QMutexLocker lock(&logMutex());
    g_clock = clock;
}

void DailyLog::setEchoStream(FILE *stream)
{
    QMutexLocker lock(&logMutex());
    g_echo = stream;
}

QDateTime DailyLog::now()
{
    return g_clock ? g_clock() : QDateTime::currentDateTime();
}

FILE *DailyLog::echoStream()
{
    return g_echo ? g_echo : stderr;
}

void printToStderr(FILE *stream, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stream, format, args);
    va_end(args);
    std::fflush(stream);
}

void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    Q_UNUSED(context)
    if (t_inHandler)
        return;
    QMutexLocker lock(&logMutex());
    t_inHandler = true;

    // Every line, marked or not, on standard error or in the file, goes through the one masker:
    // a body logged anywhere in the client never shows a secret's value.
    // A marked line is its text in quotes: the text inside them is what gets masked.
    const bool marked = message.startsWith(markedPrefix()) && message.endsWith(QLatin1Char('"'))
                        && message.size() > markedPrefix().size();
    QString masked = message;
    if (marked) {
        const QString inner = message.mid(markedPrefix().size(), message.size() - markedPrefix().size() - 1);
        const QString maskedInner = maskSecrets(inner);
        if (maskedInner.constData() != inner.constData())
            masked = markedPrefix() + maskedInner + QLatin1Char('"');
    } else {
        masked = maskSecrets(message);
    }
    QString text = masked;
    QString label;
    switch (type) {
    case QtDebugMsg:
        if (text.startsWith(markedPrefix())) {
            text.remove(CommonFunc::logMarker());
            label = QStringLiteral("Debug:");
        }
        // A stream a test set is always written.
        if (g_echo || lcEcho().isDebugEnabled())
            printToStderr(DailyLog::echoStream(), " %s \n", masked.toLocal8Bit().constData());
        break;
    case QtWarningMsg:
        label = QStringLiteral("Warning:");
        break;
    case QtCriticalMsg:
        label = QStringLiteral("Critical:");
        break;
    case QtFatalMsg:
        label = QStringLiteral("Fatal:");
        break;
    default:
        break;
    }

    if (!label.isEmpty()) {
        if (g_file.isOpen())
            writeLineLocked(label, text);
        // A file that failed to open is tried again only under the next day's name.
        if (!g_file.fileName().isEmpty())
            switchDateLocked();
    }
    t_inHandler = false;
}

namespace {
QtMessageHandler g_qtHandler = nullptr;

void startMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg && !lcEcho().isDebugEnabled())
        return;
    if (g_qtHandler)
        g_qtHandler(type, context, message);
}
} // namespace

void installStartMessageHandler()
{
    g_qtHandler = qInstallMessageHandler(startMessageHandler);
}
