// The updater program itself, started as the client starts it, against the local farm server.

#include "ClientSettings.h"
#include "QtRegistry.h"
#include "UpdateFixture.h"
#include "WinPath.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

QString bin(const QString &name)
{
    return QString::fromLocal8Bit(qgetenv("KORVANE_TEST_BIN")) + QLatin1Char('/') + name;
}

QString logFolder()
{
    return QString::fromStdString(platform::currentWinPathRoots().driveRoot) + QStringLiteral("/C");
}

QStringList logFiles()
{
    return QDir(logFolder()).entryList({QStringLiteral("Ulog-*.txt")}, QDir::Files, QDir::Name);
}

// Puts the updater, the importer and a stand-in client into the install folder.
void install(UpdateFixture &fx)
{
    for (const char *name : {"Korvaneu-160401", "regimport"})
        QVERIFY(QFile::copy(bin(QString::fromLatin1(name)), fx.installDir() + QLatin1Char('/') + QString::fromLatin1(name)));
    fx.installed(QStringLiteral("Korvane"), "#!/bin/sh\necho \"$#\" >> \"$(dirname \"$0\")/client-started.txt\"\n");
    QFile::setPermissions(fx.installDir() + QStringLiteral("/Korvane"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

int runUpdater(UpdateFixture &fx, const QStringList &args, const QString &program = QString())
{
    platform::regWriteString(platform::RegHive::CurrentUser, ClientSettings::settingsKey(),
                             ClientSettings::updateHostName(), QStringLiteral("127.0.0.1:%1").arg(fx.http().serverPort()));
    QProcess p;
    p.setWorkingDirectory(QDir::tempPath()); // not the program folder: the updater must not care
    p.start(program.isEmpty() ? fx.installDir() + QStringLiteral("/Korvaneu-160401") : program, args);
    if (!p.waitForStarted(10000))
        return -100;
    // The server lives in this thread: keep serving while the updater runs.
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        p.waitForFinished(10);
    }
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(2000);
        return -101;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -102;
}

} // namespace

class tst_UpdaterProgram : public QObject
{
    Q_OBJECT

private slots:
    void withoutVersionDoesNothing();
    void updatesAndStartsTheClient();
    void logFileWithOneMoreArgument();
    void noLogWithTwoMoreArguments();
};

void tst_UpdaterProgram::withoutVersionDoesNothing()
{
    UpdateFixture fx;
    install(fx);
    const QMap<QString, QByteArray> before = fx.snapshot();
    QCOMPARE(runUpdater(fx, QStringList()), 255);
    QVERIFY(fx.http().requests().isEmpty());
    QVERIFY(logFiles().isEmpty());
    QCOMPARE(fx.snapshot(), before);
}

void tst_UpdaterProgram::updatesAndStartsTheClient()
{
    UpdateFixture fx;
    install(fx);
    fx.installed(QStringLiteral("bin/changed.dll"), "old");
    fx.installed(QStringLiteral("equal.txt"), "equal");
    fx.release(QStringLiteral("files/bin/changed.dll"), "new");
    fx.release(QStringLiteral("files/equal.txt"), "equal");
    fx.release(QStringLiteral("regs/settings.reg"),
               "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Halvorn\\ZUDuvizi\\Settings]\r\n\"Imported\"=\"yes\"\r\n");
    fx.release(QStringLiteral("bats/once.bat"), "echo ran >> bat-ran.txt\n");

    QCOMPARE(runUpdater(fx, {QStringLiteral("4.5.3.18")}), 0);
    QCOMPARE(fx.readInstalled(QStringLiteral("bin/changed.dll")), QByteArray("new"));
    QCOMPARE(fx.readInstalled(QStringLiteral("equal.txt")), QByteArray("equal"));
    QVERIFY(!fx.requestedPaths().contains(QStringLiteral("files//equal.txt")));
    QCOMPARE(platform::regReadString(platform::RegHive::CurrentUser, ClientSettings::settingsKey(),
                                     QStringLiteral("Imported")),
             QStringLiteral("yes"));
    QCOMPARE(fx.readInstalled(QStringLiteral("bat-ran.txt")), QByteArray("ran\n"));
    // The client is started detached, once, without arguments.
    QTRY_COMPARE_WITH_TIMEOUT(fx.readInstalled(QStringLiteral("client-started.txt")), QByteArray("0\n"), 10000);
    QVERIFY(logFiles().isEmpty());
}

void tst_UpdaterProgram::logFileWithOneMoreArgument()
{
    UpdateFixture fx;
    install(fx);
    QCOMPARE(runUpdater(fx, {QStringLiteral("4.5.3.18"), QStringLiteral("log")}), 0);
    const QStringList files = logFiles();
    QCOMPARE(files.size(), 1); // one file for the whole run, whatever seconds it spans
    QByteArray all;
    for (const QString &f : files) {
        QVERIFY(QRegularExpression(QStringLiteral("^Ulog-\\d{8} \\d{6}\\.txt$")).match(f).hasMatch());
        QFile file(logFolder() + QLatin1Char('/') + f);
        QVERIFY(file.open(QIODevice::ReadOnly));
        all += file.readAll();
    }
    QVERIFY(all.endsWith("\r\n"));
    QStringList lines = QString::fromUtf8(all).split(QStringLiteral("\r\n"));
    lines.removeLast();
    const QRegularExpression layout(QStringLiteral(
        "^(Debug:|Warning:|Critical:|Fatal:|) File:\\(.*\\) Line:\\(\\d+\\) .* \\(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3} \\S+\\)$"),
                                    QRegularExpression::DotMatchesEverythingOption);
    for (const QString &line : qAsConst(lines))
        QVERIFY2(layout.match(line).hasMatch(), qPrintable(line));
    const QStringList request = lines.filter(QStringLiteral("getVersionFile.htm?version=4.5.3.18"));
    QCOMPARE(request.size(), 1);
    QVERIFY(request.first().startsWith(QLatin1String("Debug: File:(")));
    QVERIFY(request.first().contains(QLatin1String("UpdateRun.cpp) Line:(")));
    QVERIFY2(lines.last().startsWith(QStringLiteral("Debug: File:(")), qPrintable(lines.last()));
    QVERIFY(lines.last().contains(QLatin1Char(' ') + QString(46, QLatin1Char('*')) + QStringLiteral(" (")));
}

void tst_UpdaterProgram::noLogWithTwoMoreArguments()
{
    UpdateFixture fx;
    install(fx);
    QCOMPARE(runUpdater(fx, {QStringLiteral("4.5.3.18"), QStringLiteral("log"), QStringLiteral("more")}), 0);
    QVERIFY(logFiles().isEmpty());
    QCOMPARE(fx.requestedPaths(), QStringList{QStringLiteral("list")});
}

QTEST_GUILESS_MAIN(tst_UpdaterProgram)
#include "tst_UpdaterProgram.moc"
