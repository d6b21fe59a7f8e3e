// The daily log: line format, which messages reach the file and standard error, the date switch
// and whole lines under many threads.

#include "CommonFunc.h"
#include "DailyLog.h"
#include "QuietPass.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// The time the log sees. A test moves the clock by assigning to it, and fixedClock() hands it out
// because setClock() takes a plain function.
QDateTime g_now;
QDateTime fixedClock() { return g_now; }

// Gives an empty text both for an empty file and for one that can't be opened, so a test expecting
// nothing in the file also passes if it was never created.
QString readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(file.readAll());
}

// Flushes and rewinds first, because C streams need this between writing and reading, and because
// the text must be read from its start. The stream stays open; closing it is up to the caller.
QString readStream(FILE *stream)
{
    std::fflush(stream);
    std::rewind(stream);
    QByteArray bytes;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
        bytes.append(buffer, int(n));
    return QString::fromLocal8Bit(bytes);
}
} // namespace

// The log's state is shared by the whole process, so init() and cleanup() run around every row and
// give each one its own folder, clock, echo stream and message handler. A slot that changes more
// than these has to restore it itself.
class tst_DailyLog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lineFormat();
    void whatGoesWhere_data();
    void whatGoesWhere();
    void standardErrorOnlyWhenAsked_data();
    void standardErrorOnlyWhenAsked();
    void repeatedPassesLogOnce_data();
    void repeatedPassesLogOnce();
    void dateSwitch();
    void threadsWriteWholeLines();
    void fileIsTheOwnersOnly();
    void secretsNeverLeave_data();
    void secretsNeverLeave();
    void dailyLimit_data();
    void dailyLimit();

private:
    // Owned here: created in init() and deleted in cleanup(), after the log has closed its file in
    // that folder.
    QTemporaryDir *m_dir = nullptr;
    FILE *m_echo = nullptr;
    // The handler in place before init(), put back by cleanup().
    QtMessageHandler m_previous = nullptr;
};

// Clock and folder must be set before openToday(), as they decide the file's name. The message
// handler comes last, when there is a file to write to.
void tst_DailyLog::init()
{
    m_dir = new QTemporaryDir;
    // The 47 milliseconds appear as ":047" in the lines, which shows the padding to three digits.
    g_now = QDateTime(QDate(2016, 4, 1), QTime(9, 15, 2, 47));
    DailyLog::setClock(&fixedClock);
    m_echo = std::tmpfile();
    DailyLog::setEchoStream(m_echo);
    DailyLog::setDataFolder(m_dir->path());
    QVERIFY(DailyLog::openToday());
    m_previous = qInstallMessageHandler(logMessageHandler);
}

// The handler goes first, so that no Qt message reaches the log while it is taken apart. The log
// must let go of the echo stream before fclose(), or it would keep a pointer to a closed stream.
void tst_DailyLog::cleanup()
{
    qInstallMessageHandler(m_previous);
    // dailyLimit() expects the default limit when it starts, on its second row too, so 0 has to
    // bring the default back.
    DailyLog::setDailyLimit(0);
    DailyLog::close();
    DailyLog::setEchoStream(nullptr);
    DailyLog::setClock(nullptr);
    std::fclose(m_echo);
    delete m_dir;
}

void tst_DailyLog::lineFormat()
{
    QCOMPARE(DailyLog::fileNameFor(QStringLiteral("/d"), QDate(2016, 4, 1)), QStringLiteral("/d/log-20160401.txt"));

    // The short day name depends on the system's language, so it is computed and not written out.
    const QString day = QLocale::system().toString(g_now, QStringLiteral("ddd"));
    QCOMPARE(DailyLog::composeLine(QStringLiteral("Debug:"), QStringLiteral("\"do update\""), g_now),
             QStringLiteral("Debug: \"do update\" (2016-04-01 09:15:02:047 ") + day + QLatin1Char(')'));
    // Texts are inserted verbatim.
    QCOMPARE(DailyLog::composeLine(QStringLiteral("Warning:"), QStringLiteral("%2 and %3 %1"), g_now),
             QStringLiteral("Warning: %2 and %3 %1 (2016-04-01 09:15:02:047 ") + day + QLatin1Char(')'));
}

void tst_DailyLog::whatGoesWhere_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("fileLine"); // without the time; empty: nothing in the file
    QTest::addColumn<bool>("echoed");

    // Streaming a QString into qDebug() puts quotes around it, so a marked message starts with a
    // quote followed by the marker. The rows build that form by hand.
    const QString m = CommonFunc::logMarker();
    const auto s = [](const char *text) { return QString::fromUtf8(text); };
    QTest::newRow("marked debug") << int(QtDebugMsg) << QString(s("\"") + m + s("abc\"")) << s("Debug: \"abc\"") << true;
    QTest::newRow("marked, Chinese and %1") << int(QtDebugMsg) << QString(s("\"") + m + s("最新版本：%1\""))
                                            << s("Debug: \"最新版本：%1\"") << true;
    // The marker is taken out wherever it occurs, though only the one at the start decides that
    // the line goes to the file.
    QTest::newRow("every marker removed") << int(QtDebugMsg) << QString(s("\"") + m + s("a") + m + s("b\""))
                                          << s("Debug: \"ab\"") << true;
    // Debug messages without the marker go to the echo alone.
    QTest::newRow("unmarked debug") << int(QtDebugMsg) << s("plain") << QString() << true;
    // Here and in the next row the marker is present but not directly after an opening quote at
    // the very start, so it doesn't count.
    QTest::newRow("marker not at the start") << int(QtDebugMsg) << QString(s("1 \"") + m + s("abc\"")) << QString() << true;
    QTest::newRow("marker without quote") << int(QtDebugMsg) << QString(m + s("abc")) << QString() << true;
    // Warnings and critical messages need no marker to reach the file, and they are not echoed.
    QTest::newRow("warning") << int(QtWarningMsg) << s("w %2") << s("Warning: w %2") << false;
    QTest::newRow("critical") << int(QtCriticalMsg) << s("c") << s("Critical: c") << false;
    QTest::newRow("info is dropped") << int(QtInfoMsg) << s("i") << QString() << false;
}

void tst_DailyLog::whatGoesWhere()
{
    QFETCH(int, type);
    QFETCH(QString, message);
    QFETCH(QString, fileLine);
    QFETCH(bool, echoed);

    // Calls the handler directly, so the message arrives exactly as the row spells it, without the
    // quotes and spaces qDebug() adds.
    logMessageHandler(QtMsgType(type), QMessageLogContext(), message);

    const QString file = readAll(DailyLog::currentFileName()); // flushed at once, still open
    if (fileLine.isEmpty()) {
        QCOMPARE(file, QString());
    } else {
        const QString day = QLocale::system().toString(g_now, QStringLiteral("ddd"));
        QCOMPARE(file, fileLine + QStringLiteral(" (2016-04-01 09:15:02:047 ") + day + QStringLiteral(")\r\n"));
    }
    // The echo is the message as it came in, marker included, between two spaces and with a plain
    // "\n"; the file has the cleaned text and ends its lines with "\r\n".
    QCOMPARE(readStream(m_echo), echoed ? QLatin1Char(' ') + message + QStringLiteral(" \n") : QString());
}

// Without a stream of its own the echo goes to standard error, and only when the "korvane.echo"
// category asks for it; the daily file gets its lines either way.
void tst_DailyLog::standardErrorOnlyWhenAsked_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<bool>("echoed");
    QTest::newRow("off") << QStringLiteral("korvane.echo.debug=false") << false;
    QTest::newRow("asked for") << QStringLiteral("korvane.echo.debug=true") << true;
}

void tst_DailyLog::standardErrorOnlyWhenAsked()
{
    QFETCH(QString, rule);
    QFETCH(bool, echoed);
    // Takes away the stream set by init(), since the category matters only when there is none.
    DailyLog::setEchoStream(nullptr);
    QLoggingCategory::setFilterRules(rule);
    FILE *captured = std::tmpfile();
    QVERIFY(captured);
    // Text still buffered belongs to the real standard error and has to leave before the
    // descriptor is switched.
    std::fflush(stderr);
    // Keeps a second descriptor for the real standard error, so it can be put back after
    // descriptor 2 has been pointed at the temporary file.
    const int saved = ::dup(STDERR_FILENO);
    QVERIFY(saved >= 0);
    ::dup2(::fileno(captured), STDERR_FILENO);
    const QString marked = QLatin1Char('"') + CommonFunc::logMarker() + QStringLiteral("queue state\"");
    logMessageHandler(QtDebugMsg, QMessageLogContext(), marked);
    logMessageHandler(QtDebugMsg, QMessageLogContext(), QStringLiteral("get db lock"));
    // Flushed before switching back; otherwise buffered echo text would land in the real standard
    // error and be missing from the capture.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // Filter rules hold for the whole process, so an empty set is restored before any comparison
    // can leave the slot.
    QLoggingCategory::setFilterRules(QString());
    const QString err = readStream(captured);
    std::fclose(captured);
    // Compared only now, with standard error back in place, so that a failure report isn't
    // swallowed by the temporary file.
    QCOMPARE(err, echoed ? QLatin1Char(' ') + marked + QStringLiteral(" \n get db lock \n") : QString());
    QVERIFY(readAll(DailyLog::currentFileName()).startsWith(QStringLiteral("Debug: \"queue state\"")));
}

// A poller's passes, each a list of lines ("|" between lines, "" an empty pass): what the daily
// file gets, in order.
void tst_DailyLog::repeatedPassesLogOnce_data()
{
    QTest::addColumn<QStringList>("passes");
    QTest::addColumn<QStringList>("logged");
    const auto L = [](std::initializer_list<const char *> texts) {
        QStringList out;
        for (const char *text : texts)
            out << QString::fromUtf8(text);
        return out;
    };
    QTest::newRow("idle queue") << L({"a|b", "a|b", "a|b"}) << L({"a", "b"});
    // The second pass differs only in its last line, yet "a" is logged again with "c": a pass is
    // compared as a whole. The third equals the second and adds nothing.
    QTest::newRow("a change is logged whole") << L({"a|b", "a|c", "a|c"}) << L({"a", "b", "a", "c"});
    QTest::newRow("back to idle") << L({"a|b", "a|c", "a|b"}) << L({"a", "b", "a", "c", "a", "b"});
    // The empty pass counts as a change and writes nothing, so the "a" after it is new again and
    // logged a second time.
    QTest::newRow("a pass without lines") << L({"a", "", "a"}) << L({"a", "a"});
}

void tst_DailyLog::repeatedPassesLogOnce()
{
    QFETCH(QStringList, passes);
    QFETCH(QStringList, logged);
    // Lives outside the loop because it links the passes: each QuietPass gets it and ends with its
    // turn of the loop, before the next pass begins.
    QStringList previous;
    for (const QString &pass : passes) {
        QuietPass quiet(previous);
        // SkipEmptyParts turns "" into a pass with no lines; without it the pass would log one
        // empty line.
        for (const QString &line : pass.split(QLatin1Char('|'), Qt::SkipEmptyParts))
            CommonFunc::outputLog_Info(line);
    }
    // Outside a pass every line goes straight to the file.
    CommonFunc::outputLog_Info(QStringLiteral("end"));
    // The same text twice in a row, and both are expected in the file: repeats are held back only
    // inside a pass.
    CommonFunc::outputLog_Info(QStringLiteral("end"));
    logged << QStringLiteral("end") << QStringLiteral("end");
    QStringList lines;
    for (const QString &line : readAll(DailyLog::currentFileName()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        lines << line.section(QLatin1Char('"'), 1, 1);
    QCOMPARE(lines, logged);
}

void tst_DailyLog::dateSwitch()
{
    g_now = QDateTime(QDate(2016, 4, 1), QTime(23, 59, 59));
    DailyLog::openToday();
    CommonFunc::outputLog_Info(QStringLiteral("before midnight"));
    g_now = QDateTime(QDate(2016, 4, 2), QTime(0, 0, 1));
    // Still expected in the old day's file, with the new day's time: the switch takes effect for
    // the line after it. Hence two lines in the first file and one in the second.
    CommonFunc::outputLog_Info(QStringLiteral("first after midnight"));
    CommonFunc::outputLog_Info(QStringLiteral("second after midnight"));

    const QString day1 = readAll(m_dir->filePath(QStringLiteral("log-20160401.txt")));
    const QString day2 = readAll(m_dir->filePath(QStringLiteral("log-20160402.txt")));
    QCOMPARE(day1.count(QStringLiteral("\r\n")), 2);
    QVERIFY(day1.contains(QStringLiteral("\"before midnight\" (2016-04-01 23:59:59:000")));
    QVERIFY(day1.contains(QStringLiteral("\"first after midnight\" (2016-04-02 00:00:01:000")));
    QCOMPARE(day2.count(QStringLiteral("\r\n")), 1);
    QVERIFY(day2.startsWith(QStringLiteral("Debug: \"second after midnight\"")));
    QCOMPARE(DailyLog::currentFileName(), m_dir->filePath(QStringLiteral("log-20160402.txt")));
}

void tst_DailyLog::threadsWriteWholeLines()
{
    // Both are constants with known values, so the lambda below may use the line count without
    // capturing it.
    const int threads = 8, lines = 200;
    QList<QThread *> workers;
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value, because the loop goes on changing t while the
        // thread runs.
        workers << QThread::create([t] {
            for (int i = 0; i < lines; ++i)
                CommonFunc::outputLog_Info(QStringLiteral("thread %1 line %2 ").arg(t).arg(i) + QString(40, QLatin1Char('x')));
        });
        workers.last()->start();
    }
    for (QThread *worker : qAsConst(workers)) {
        // A QThread must have finished before it is deleted. If the wait runs out, QVERIFY leaves
        // the slot before the delete.
        QVERIFY(worker->wait(30000));
        delete worker;
    }

    const QStringList got = readAll(DailyLog::currentFileName()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // 8 * 200 = 1600 lines: none lost and none split. Their order across threads is not checked,
    // as it differs from run to run.
    QCOMPARE(got.size(), threads * lines);
    // Anchored at both ends, so a line with a piece of another in it fails. A single \d is enough
    // for the thread number while there are fewer than ten threads, and the fixed clock allows the
    // time to be written out.
    const QRegularExpression whole(QStringLiteral("^Debug: \"thread \\d line \\d+ x{40}\" \\(2016-04-01 09:15:02:047 [^)]+\\)$"));
    for (const QString &line : got)
        QVERIFY2(whole.match(line).hasMatch(), qPrintable(line));
}

void tst_DailyLog::fileIsTheOwnersOnly()
{
    CommonFunc::outputLog_Info(QStringLiteral("order DD1 /home/u/scenes/a.max"));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(DailyLog::currentFileName()).constData(), &st), 0);
    // The mask drops the file type bits; 0600 means reading and writing for the owner and nothing
    // for group or others.
    QCOMPARE(int(st.st_mode & 0777), 0600);
}

void tst_DailyLog::secretsNeverLeave_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("marked");
    QTest::newRow("marked debug") << int(QtDebugMsg) << true;
    QTest::newRow("plain debug") << int(QtDebugMsg) << false;
    QTest::newRow("warning") << int(QtWarningMsg) << false;
    QTest::newRow("critical") << int(QtCriticalMsg) << false;
}

// Whatever line carries a reply body, neither the file nor standard error shows a secret.
void tst_DailyLog::secretsNeverLeave()
{
    QFETCH(int, type);
    QFETCH(bool, marked);
    // Each secret is a text that occurs nowhere else in the message, so finding one in the output
    // means that its field was not masked.
    const QStringList secrets = {QStringLiteral("pw-1"), QStringLiteral("sid-2"), QStringLiteral("uu-3"), QStringLiteral("tk-4"),
                                 QStringLiteral("cd-5"), QStringLiteral("sg-6"), QStringLiteral("qt-7")};
    // Six secrets are JSON fields and the seventh is a query parameter inside a link, so both
    // forms have to be masked. "balance" is harmless and must survive.
    const QString body = QString::fromUtf8("{\"balance\":1,\"password\":\"pw-1\",\"sessionId\":\"sid-2\",\"uuid\":\"uu-3\","
                                           "\"token\":\"tk-4\",\"code\":\"cd-5\",\"sign\":\"sg-6\","
                                           "\"page\":\"http://h/p?u=a&token=qt-7\"}");
    const QString message = marked ? QLatin1Char('"') + CommonFunc::logMarker() + body + QLatin1Char('"') : body;
    logMessageHandler(QtMsgType(type), QMessageLogContext(), message);
    // Sent again as an unmarked debug message, because warnings and critical ones are not echoed
    // and the check for the masked uuid needs the body there in every row.
    qDebug().noquote() << body;

    const QString file = readAll(DailyLog::currentFileName());
    const QString echo = readStream(m_echo);
    // Guards against passing for the wrong reason: if the whole line were dropped, no secret would
    // be found either.
    QVERIFY(file.contains(QStringLiteral("\"balance\":1")) || echo.contains(QStringLiteral("\"balance\":1")));
    QVERIFY(echo.contains(QStringLiteral("\"uuid\":\"***\"")));
    for (const QString &secret : secrets) {
        QVERIFY2(!file.contains(secret), qPrintable(secret));
        QVERIFY2(!echo.contains(secret), qPrintable(secret));
    }
}

void tst_DailyLog::dailyLimit_data()
{
    QTest::addColumn<bool>("reopen");   // the client starts again on the same day
    QTest::newRow("one run") << false;
    QTest::newRow("restart after the limit") << true;
}

// A flood of lines stops at the day's limit with one line saying so; the next day starts afresh.
void tst_DailyLog::dailyLimit()
{
    QFETCH(bool, reopen);
    // Holds only if the previous row's limit was undone by cleanup().
    QCOMPARE(DailyLog::dailyLimit(), DailyLog::kDefaultDailyLimit);
    const qint64 limit = 4096;
    DailyLog::setDailyLimit(limit);
    // Each line takes more than 60 bytes, so 500 of them come to over 30000, far beyond the limit
    // of 4096.
    for (int i = 0; i < 500; ++i)
        CommonFunc::outputLog_Info(QStringLiteral("reply frame %1 with its body").arg(i));
    if (reopen) {
        // The new run finds a file that already ends with the notice. It must neither add a second
        // one nor let a line through, not even a warning.
        DailyLog::close();
        QVERIFY(DailyLog::openToday());
        CommonFunc::outputLog_Info(QStringLiteral("after the restart"));
        qWarning("a warning after the restart");
    }
    const QString path = m_dir->filePath(QStringLiteral("log-20160401.txt"));
    const QString text = readAll(path);
    // The notice counts towards the limit too, so room for it has to be kept free before the last
    // ordinary line is written.
    QVERIFY(QFileInfo(path).size() <= limit);
    QCOMPARE(text.count(DailyLog::droppedLinesText()), 1);
    QVERIFY(text.trimmed().endsWith(QLatin1Char(')')));
    // The text ends with "\r\n", so section -1 is empty and section -2 is the last line.
    QVERIFY(text.section(QStringLiteral("\r\n"), -2, -2).contains(DailyLog::droppedLinesText()));
    QVERIFY(text.contains(QStringLiteral("reply frame 0 ")));
    QVERIFY(!text.contains(QStringLiteral("reply frame 499")));
    QVERIFY(!text.contains(QStringLiteral("after the restart")));
    // Standard error still gets every debug line.
    QVERIFY(readStream(m_echo).contains(QStringLiteral("reply frame 499")));

    g_now = g_now.addDays(1);
    CommonFunc::outputLog_Info(QStringLiteral("the next day"));   // written to the old file's name? no: switches
    // The second line is the one looked for, since the first after a change of date still goes to
    // the old day's file, as in dateSwitch().
    CommonFunc::outputLog_Info(QStringLiteral("the next day, again"));
    QVERIFY(readAll(m_dir->filePath(QStringLiteral("log-20160402.txt"))).contains(QStringLiteral("the next day, again")));
}

QTEST_GUILESS_MAIN(tst_DailyLog)
#include "tst_DailyLog.moc"
