// What the desktop's opener writes reaches the daily log, the address it was given masked, and
// never the client's own standard error: a fake opener on the path prints the address as
// xdg-open does when it finds no method. An opener that ends with a failure is told to the caller
// once it ends, without being waited for.

#include "CapturedStart.h"
#include "DailyLog.h"
#include "UrlOpener.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(file.readAll());
}

bool writeScript(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text);
    file.close();
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

class tst_OpenerOutput : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void openerLinesAreLoggedMasked_data();
    void openerLinesAreLoggedMasked();
    void failedOpenerIsToldWhenItEnds_data();
    void failedOpenerIsToldWhenItEnds();
    void exitCodeComesWhenTheProgramEnds_data();
    void exitCodeComesWhenTheProgramEnds();
    void waitingProcessHoldsNothingOfOurs();

private:
    QTemporaryDir *m_dir = nullptr;
    FILE *m_echo = nullptr;
    QtMessageHandler m_previous = nullptr;
    QByteArray m_path;
    int m_savedStderr = -1;
    QString m_stderrFile;
};

void tst_OpenerOutput::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    qunsetenv("KORVANE_URL_RECORDER");   // the real road: the opener itself is run
    m_echo = std::tmpfile();
    DailyLog::setEchoStream(m_echo);
    DailyLog::setDataFolder(m_dir->path());
    QVERIFY(DailyLog::openToday());
    m_previous = qInstallMessageHandler(logMessageHandler);
    // The fake opener is the one on the path.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("bin")));
    m_path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(m_dir->filePath(QStringLiteral("bin"))) + ':' + m_path);
    // This process's own standard error, where an inherited opener's lines would land.
    m_stderrFile = m_dir->filePath(QStringLiteral("stderr.txt"));
    std::fflush(stderr);
    m_savedStderr = ::dup(STDERR_FILENO);
    const int f = ::open(QFile::encodeName(m_stderrFile).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QVERIFY(f >= 0);
    ::dup2(f, STDERR_FILENO);
    ::close(f);
}

void tst_OpenerOutput::cleanup()
{
    std::fflush(stderr);
    if (m_savedStderr >= 0) {
        ::dup2(m_savedStderr, STDERR_FILENO);
        ::close(m_savedStderr);
        m_savedStderr = -1;
    }
    qputenv("PATH", m_path);
    qInstallMessageHandler(m_previous);
    DailyLog::close();
    DailyLog::setEchoStream(nullptr);
    std::fclose(m_echo);
    delete m_dir;
}

void tst_OpenerOutput::openerLinesAreLoggedMasked_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("logged");   // the line the log holds, after its label
    QTest::newRow("no method, on standard error")
        << QByteArray("echo \"xdg-open: no method available for opening '$1'\" >&2\n")
        << QStringLiteral("打开程序输出：xdg-open: no method available for opening "
                          "'http://127.0.0.1:9/client/login.htm?***'");
    QTest::newRow("the query apart, on standard output")
        << QByteArray("echo \"opening with t=Zq7TOKENvalue42 for you\"\n")
        << QStringLiteral("打开程序输出：opening with t=*** for you");
}

void tst_OpenerOutput::openerLinesAreLoggedMasked()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, logged);
    const QString done = m_dir->filePath(QStringLiteral("done"));
    QVERIFY(writeScript(m_dir->filePath(QStringLiteral("bin/xdg-open")),
                        "#!/bin/sh\n" + script + "echo ran > '" + QFile::encodeName(done) + "'\n"));
    const QString token = QStringLiteral("Zq7TOKENvalue42");
    QVERIFY(platform::openWebAddress(QStringLiteral("http://127.0.0.1:9/client/login.htm?u=demo&t=") + token
                                     + QStringLiteral("&c=1111&r=usr%2FpersonalCenter")));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(done), 10000);
    const QString log = DailyLog::currentFileName();
    QTRY_VERIFY_WITH_TIMEOUT(readAll(log).contains(QStringLiteral("打开程序输出：")), 10000);
    const QString text = readAll(log);
    QVERIFY2(text.contains(logged), qPrintable(text));
    QVERIFY2(!text.contains(token), qPrintable(text));
    std::fflush(stderr);
    const QString own = readAll(m_stderrFile);
    QVERIFY2(!own.contains(token), qPrintable(own));
    std::fflush(m_echo);
    std::rewind(m_echo);
    QByteArray echoed(1 << 16, '\0');
    echoed.resize(int(std::fread(echoed.data(), 1, size_t(echoed.size()), m_echo)));
    QVERIFY(!echoed.contains(token.toUtf8()));
}

void tst_OpenerOutput::failedOpenerIsToldWhenItEnds_data()
{
    QTest::addColumn<bool>("folder");   // a local folder, else a web address
    QTest::addColumn<int>("exitCode");
    QTest::newRow("address, no method available") << false << 3;
    QTest::newRow("address, action failed") << false << 4;
    QTest::newRow("folder, no method available") << true << 3;
}

void tst_OpenerOutput::failedOpenerIsToldWhenItEnds()
{
    QFETCH(bool, folder);
    QFETCH(int, exitCode);
    // The opener waits for a file the test writes: the call has returned long before it ends.
    const QString go = m_dir->filePath(QStringLiteral("go"));
    QVERIFY(writeScript(m_dir->filePath(QStringLiteral("bin/xdg-open")),
                        "#!/bin/sh\nwhile [ ! -e '" + QFile::encodeName(go) + "' ]; do sleep 0.05; done\n"
                        "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit "
                            + QByteArray::number(exitCode) + "\n"));
    int failures = 0;
    const auto onFailed = [&failures] { ++failures; };
    const bool started = folder ? platform::openLocalFolder(m_dir->path(), onFailed)
                                : platform::openWebAddress(QStringLiteral("http://127.0.0.1:9/help.htm?t=Zq7TOKENvalue42"), onFailed);
    QVERIFY(started);
    QCOMPARE(failures, 0);
    QFile flag(go);
    QVERIFY(flag.open(QIODevice::WriteOnly));
    flag.close();
    QTRY_COMPARE_WITH_TIMEOUT(failures, 1, 10000);
    const QString log = DailyLog::currentFileName();
    QTRY_VERIFY_WITH_TIMEOUT(readAll(log).contains(QStringLiteral("打开程序未能打开（退出码 %1）").arg(exitCode)), 10000);
    QVERIFY(!readAll(log).contains(QStringLiteral("Zq7TOKENvalue42")));
}

// The exit code of a detached program reaches the caller when it ends, also for one killed by a
// signal; the program is not waited for.
void tst_OpenerOutput::exitCodeComesWhenTheProgramEnds_data()
{
    QTest::addColumn<QByteArray>("ending");
    QTest::addColumn<int>("code");
    QTest::newRow("success") << QByteArray("exit 0") << 0;
    QTest::newRow("failure") << QByteArray("exit 3") << 3;
    QTest::newRow("killed") << QByteArray("kill -TERM $$") << 128 + 15;
}

void tst_OpenerOutput::exitCodeComesWhenTheProgramEnds()
{
    QFETCH(QByteArray, ending);
    QFETCH(int, code);
    const QString go = m_dir->filePath(QStringLiteral("go"));
    const QString program = m_dir->filePath(QStringLiteral("bin/ender"));
    QVERIFY(writeScript(program, "#!/bin/sh\nwhile [ ! -e '" + QFile::encodeName(go) + "' ]; do sleep 0.05; done\n" + ending + "\n"));
    QList<int> codes;
    QVERIFY(platform::startDetachedCapturing(program, {}, {}, [&codes](int c) { codes.append(c); }));
    QVERIFY(codes.isEmpty());
    QFile flag(go);
    QVERIFY(flag.open(QIODevice::WriteOnly));
    flag.close();
    QTRY_COMPARE_WITH_TIMEOUT(codes.size(), 1, 10000);
    QCOMPARE(codes.first(), code);
}

// The process that waits for the program holds none of this process's descriptors (a listening
// port, an open file): a client that quits while a browser runs leaves nothing of its own open.
void tst_OpenerOutput::waitingProcessHoldsNothingOfOurs()
{
    QFile held(m_dir->filePath(QStringLiteral("held.txt")));
    QVERIFY(held.open(QIODevice::WriteOnly));
    const QString go = m_dir->filePath(QStringLiteral("go"));
    const QString parent = m_dir->filePath(QStringLiteral("parent"));
    const QString program = m_dir->filePath(QStringLiteral("bin/waiter"));
    QVERIFY(writeScript(program, "#!/bin/sh\necho $PPID > '" + QFile::encodeName(parent) + ".part' && mv '"
                                     + QFile::encodeName(parent) + ".part' '" + QFile::encodeName(parent) + "'\n"
                                     "while [ ! -e '" + QFile::encodeName(go) + "' ]; do sleep 0.05; done\n"));
    QList<int> codes;
    QVERIFY(platform::startDetachedCapturing(program, {}, {}, [&codes](int c) { codes.append(c); }));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(parent), 10000);
    const QString waiter = readAll(parent).trimmed();
    QVERIFY(!waiter.isEmpty());
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(waiter));
    QStringList open;
    for (const QFileInfo &fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        open << fd.fileName() + QLatin1Char(' ') + fd.symLinkTarget();
    QVERIFY2(!open.isEmpty(), qPrintable(waiter));
    QVERIFY2(open.filter(QStringLiteral("held.txt")).isEmpty(), qPrintable(open.join(QLatin1Char('\n'))));
    QVERIFY2(open.size() <= 4, qPrintable(open.join(QLatin1Char('\n'))));   // the standard streams and the exit pipe
    QFile flag(go);
    QVERIFY(flag.open(QIODevice::WriteOnly));
    flag.close();
    QTRY_COMPARE_WITH_TIMEOUT(codes, QList<int>{0}, 10000);
}

QTEST_GUILESS_MAIN(tst_OpenerOutput)
#include "tst_OpenerOutput.moc"
