// Start-up: log pruning, the argument and version decisions, and whole launches of the Korvane
// program (copied with a stand-in updater into a folder of its own) against a private registry,
// data home and local-socket folder.

#include "ClientSettings.h"
#include "ClientVersion.h"
#include "CommonFunc.h"
#include "Platform.h"
#include "QtRegistry.h"
#include "SquattedFolder.h"
#include "StartUp.h"
#include "TempEnv.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTranslator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QtTest>

#include <csignal>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Tests start-up on two levels. The first slots call StartUp functions in this process; the later
// ones run a copy of the Korvane program and judge it by its exit code, log, message file,
// database and socket. Such a test makes a TempEnv, calls prepareLaunch, puts registry values or
// files in place, and then starts m_program, because the client reads them while starting.
// VersionServer answers the version request from this process's event loop, so waits during a
// launch must keep that loop running. EndsWithTest stops clients that are meant to stay up.
QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *name : list)
        out << QString::fromUtf8(name);
    return out;
}

// QVERIFY2 returns from this helper alone: the failure is recorded, but the calling test runs on.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A file that cannot be opened reads as empty, so check for existence separately where the
// difference matters.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives an empty text while the file does not exist yet, which lets the tests poll a log before
// the client has made it.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

// A launch that reaches the event loop runs until the test ends it, whatever the test's outcome.
struct EndsWithTest
{
    // A reference, so declare the guard after its process: it is then destroyed first, while the
    // process object still exists.
    QProcess &process;
    explicit EndsWithTest(QProcess &p) : process(p) {}
    // Also runs when a failed check returns early. Waiting after the kill means the client is gone
    // before the folders declared ahead of it are taken down.
    ~EndsWithTest()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};

// Answers every request with the given body.
class VersionServer : public QObject
{
public:
    explicit VersionServer(const QByteArray &body)
    {
        // Port 0 lets the system pick a free port, which port() then reports; on the loopback
        // address nothing outside the machine can connect.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this, body] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // emptied.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket, body] {
                    // peek leaves the bytes in the buffer, so a request that comes in pieces is
                    // looked at again on the next readyRead, until the blank line that ends its
                    // headers is there.
                    if (!socket->peek(4096).contains("\r\n\r\n"))
                        return;
                    socket->readAll();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                                  + "\r\nConnection: close\r\n\r\n" + body);
                    // Closes after the written answer has gone out; the disconnected signal then
                    // deletes the socket.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
};

} // namespace

class tst_StartUp : public QObject
{
    Q_OBJECT
private slots:
    // QSignalSpy stores the arguments of finished() as variants, for which ExitStatus must be a
    // registered type.
    void initTestCase() { qRegisterMetaType<QProcess::ExitStatus>(); }
    void pruneLogs_data();
    void pruneLogs();
    void versionCheckArgument_data();
    void versionCheckArgument();
    void versionAnswer_data();
    void versionAnswer();
    void hostsToClose_data();
    void hostsToClose();
    void dataFolderFollowsRegistry();
    void qtTextsFollowTheLanguage_data();
    void qtTextsFollowTheLanguage();
    void updaterNextToProgram();
    void processCountSeesOnlyThisSession_data();
    void processCountSeesOnlyThisSession();

    void launchWritesBannerAndRuns_data();
    void launchWritesBannerAndRuns();
    void newerVersionStartsUpdater();
    void databaseThatCannotOpenEndsClient_data();
    void databaseThatCannotOpenEndsClient();
    void secondLaunchOfTheUserEndsWithALogLine();
    void damagedRegistryFallsBackToTheDataHome();
    void socketFolderTakenByAnotherUserIsSaid();

private:
    // Sets up client without starting it and stores the program's path in m_program. False means
    // that nothing can be launched.
    bool prepareLaunch(TempEnv &env, QProcess &client);
    QString todaysLog(const QString &folder) const;
    // The copy made by the latest prepareLaunch. It lies under that call's TempEnv, so every
    // launching test prepares its own.
    QString m_program;
};

void tst_StartUp::pruneLogs_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("remaining");

    // log-20160101.txt to log-20160108.txt, one more than the seven that are kept.
    QStringList eightDays;
    for (int day = 1; day <= 8; ++day)
        eightDays << QStringLiteral("log-2016010%1.txt").arg(day);
    // Nine logs, so the two lowest names go. With the date written year first, order by name is
    // order by day.
    QTest::newRow("seven highest stay")
        << (QStringList(eightDays) << names({"log-20160401.txt"})) << QStringList()
        << names({"log-20160103.txt", "log-20160104.txt", "log-20160105.txt", "log-20160106.txt",
                       "log-20160107.txt", "log-20160108.txt", "log-20160401.txt"});
    // The number of logs decides, not their age: these are long past and still stay.
    QTest::newRow("seven or fewer untouched")
        << names({"log-20160101.txt", "log-20160401.txt"}) << QStringList()
        << names({"log-20160101.txt", "log-20160401.txt"});
    // A proper name has 16 characters. These names start with log and end in .txt at another
    // length, and they go even though a single proper log is there.
    QTest::newRow("wrong length deleted")
        << names({"log.txt", "logbook.txt", "log-2016041.txt", "log-201604011.txt", "log-20160401.txt"})
        << QStringList() << names({"log-20160401.txt"});
    // Of the eight proper logs just the first goes. Had Log- or .TXT been counted, more of them
    // would have gone.
    QTest::newRow("other case and other files neither counted nor deleted")
        << (QStringList(eightDays) + names({"Log-20160401.txt", "log-20160401.TXT", "qd4_2.db", "notes-log.txt"}))
        << QStringList()
        << names({"Log-20160401.txt", "log-20160102.txt", "log-20160103.txt", "log-20160104.txt",
                       "log-20160105.txt", "log-20160106.txt", "log-20160107.txt", "log-20160108.txt",
                       "log-20160401.TXT", "notes-log.txt", "qd4_2.db"});
    // A folder named like a log is neither counted nor removed, and the hidden file stays as well.
    QTest::newRow("folders and hidden files ignored")
        << names({".log-20160101.txt", "log-20160401.txt"}) << names({"log-20160402.txt", "icon_temp"})
        << names({".log-20160101.txt", "icon_temp", "log-20160401.txt", "log-20160402.txt"});
}

void tst_StartUp::pruneLogs()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, remaining);

    QTemporaryDir dir;
    for (const QString &name : files)
        touch(dir.filePath(name));
    for (const QString &name : folders)
        QVERIFY(QDir(dir.path()).mkdir(name));
    StartUp::pruneLogs(dir.path());
    QStringList got = entries(dir.path());
    // Both lists are put into the same plain string order, so the comparison is about which names
    // are left and not about how QDir sorts.
    std::sort(got.begin(), got.end());
    std::sort(remaining.begin(), remaining.end());
    QCOMPARE(got, remaining);
}

// The switch counts as the first argument after the program name, whole and in any letter case.
void tst_StartUp::versionCheckArgument_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("skips");
    QTest::newRow("none") << names({"Korvane"}) << false;
    QTest::newRow("notupdate") << names({"Korvane", "notupdate"}) << true;
    QTest::newRow("NOTUPDATE") << names({"Korvane", "NOTUPDATE"}) << true;
    QTest::newRow("NotUpdate") << names({"Korvane", "NotUpdate"}) << true;
    QTest::newRow("second argument") << names({"Korvane", "x", "notupdate"}) << false;
    QTest::newRow("longer") << names({"Korvane", "notupdate2"}) << false;
}

void tst_StartUp::versionCheckArgument()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, skips);
    QCOMPARE(StartUp::skipsVersionCheck(arguments), skips);
}

void tst_StartUp::versionAnswer_data()
{
    QTest::addColumn<QString>("latest");
    QTest::addColumn<int>("answer");
    QTest::newRow("failed") << "0.0.0.0" << int(StartUp::VersionAnswer::Failed);
    QTest::newRow("same") << "4.5.3.17" << int(StartUp::VersionAnswer::Current);
    QTest::newRow("newer") << "4.5.3.18" << int(StartUp::VersionAnswer::Newer);
    QTest::newRow("older counts as newer") << "4.5.3.16" << int(StartUp::VersionAnswer::Newer);
}

void tst_StartUp::versionAnswer()
{
    QFETCH(QString, latest);
    QFETCH(int, answer);
    // The rows are written around this version. When the built-in one changes, this check fails
    // first and shows that the rows, and the server answers in the launch tests, need to follow.
    QCOMPARE(ClientVersion::builtIn(), QStringLiteral("4.5.3.17"));
    QCOMPARE(int(StartUp::compareVersion(latest)), answer);
}

void tst_StartUp::hostsToClose_data()
{
    QTest::addColumn<bool>("max");
    QTest::addColumn<bool>("maya");
    QTest::addColumn<QString>("text");
    // No program to close gives an empty text.
    QTest::newRow("none") << false << false << QString();
    QTest::newRow("both") << true << true << "您的插件需要更新，请关闭max和maya渲染软件。";
    QTest::newRow("max") << true << false << "您的插件需要更新，请关闭max渲染软件。";
    QTest::newRow("maya") << false << true << "您的插件需要更新，请关闭maya渲染软件。";
}

void tst_StartUp::hostsToClose()
{
    QFETCH(bool, max);
    QFETCH(bool, maya);
    QFETCH(QString, text);
    QCOMPARE(StartUp::hostsToCloseMessage(max, maya), text);
}

// Qt's own buttons and file dialogs speak the client's language: Chinese from the system's Qt
// translation, English as Qt has it.
void tst_StartUp::qtTextsFollowTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("fileDialogTitle");
    // Without a setting the language is Chinese, the same as zh-cn.
    QTest::newRow("unset") << QString() << true << QStringLiteral("取消") << QStringLiteral("查找目录");
    QTest::newRow("zh-cn") << QStringLiteral("zh-cn") << true << QStringLiteral("取消") << QStringLiteral("查找目录");
    // Qt's source texts are English already, so nothing is installed and the result is false.
    QTest::newRow("en-us") << QStringLiteral("en-us") << false << QStringLiteral("Cancel") << QStringLiteral("Find Directory");
}

void tst_StartUp::qtTextsFollowTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(bool, installed);
    QFETCH(QString, cancel);
    QFETCH(QString, fileDialogTitle);
    TempEnv env;
    // The unset row writes nothing, so the reader meets a registry without the value.
    if (!language.isEmpty())
        platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("Language"), language);
    QTranslator translator;
    QCOMPARE(StartUp::installQtTranslator(translator), installed);
    // Looked up by context and source text as Qt's dialogs do it, so no dialog and no GUI
    // application are needed.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Find Directory"), fileDialogTitle);
    // Taken out again so that the next row starts with Qt's own texts.
    QCoreApplication::removeTranslator(&translator);
}

void tst_StartUp::dataFolderFollowsRegistry()
{
    TempEnv env;
    // With no registry value the folder lies in the data home. The second check, after the write,
    // shows that the path is worked out anew on each call and not kept from the first.
    QCOMPARE(StartUp::dataFolderPath(), env.dataHome() + QStringLiteral("/Korvane"));
    platform::regWriteString(platform::RegHive::CurrentUser,
                             QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"),
                             QStringLiteral("AppData"), env.root() + QStringLiteral("/roaming"));
    QCOMPARE(StartUp::dataFolderPath(), env.root() + QStringLiteral("/roaming/Korvane"));
}

void tst_StartUp::processCountSeesOnlyThisSession_data()
{
    QTest::addColumn<int>("here");
    QTest::addColumn<int>("elsewhere");
    QTest::addColumn<bool>("another");
    QTest::newRow("one of this session") << 1 << 0 << false;
    QTest::newRow("two of this session") << 2 << 0 << true;
    QTest::newRow("one here, two of other sessions") << 1 << 2 << false;
    QTest::newRow("only other sessions") << 0 << 2 << false;
}

// Clients of this user are counted only within the runtime folder of this session: a client of
// another session (another login, or a test with its own runtime folder) is not this one's.
void tst_StartUp::processCountSeesOnlyThisSession()
{
    QFETCH(int, here);
    QFETCH(int, elsewhere);
    QFETCH(bool, another);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Stand-in clients: a copy of sleep named as the client's program.
    const QString program = dir.path() + QStringLiteral("/Korvane");
    // QFile::copy carries the permissions over, so the copy can be run, and its file name is what
    // makes it look like a client.
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), program));
    const QString ours = dir.path() + QStringLiteral("/runtime-ours");
    const QString theirs = dir.path() + QStringLiteral("/runtime-theirs");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    // The check runs in this process, so this process's own variable says which session is "this"
    // one.
    qputenv("XDG_RUNTIME_DIR", ours.toLocal8Bit());

    std::vector<std::unique_ptr<QProcess>> clients;
    for (int i = 0; i < here + elsewhere; ++i) {
        auto client = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The first `here` processes belong to this session, the rest to the other: for 1 and 2,
        // process 0 gets ours and processes 1 and 2 get theirs.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), i < here ? ours : theirs);
        client->setProcessEnvironment(environment);
        // Sleeps 30 seconds, long enough to be still there when the processes are counted.
        client->start(program, {QStringLiteral("30")});
        // Counting before the program has really started could miss it.
        QVERIFY(client->waitForStarted());
        clients.push_back(std::move(client));
    }
    // The answer is kept, and compared after the clients are ended and the variable is put back,
    // so a wrong answer leaves neither behind.
    const bool seen = StartUp::otherClientProcessRuns();
    for (auto &client : clients) {
        client->kill();
        client->waitForFinished();
    }
    // A null value means that the variable was not set, which differs from set but empty; it is
    // removed again in that case.
    if (oldRuntime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
    QCOMPARE(seen, another);
}

void tst_StartUp::updaterNextToProgram()
{
    const QString before = QDir::currentPath();
    // Moves away from the program's folder, so a path built from the current folder would not
    // match.
    QDir::setCurrent(QDir::tempPath());
    QCOMPARE(StartUp::updaterProgram(), QCoreApplication::applicationDirPath() + QStringLiteral("/Korvaneu-160401"));
    QDir::setCurrent(before);
}

// Copies the program into a folder of its own, next to a stand-in updater that records its
// arguments, and gives the launch a private registry, data home and local-socket folder.
bool tst_StartUp::prepareLaunch(TempEnv &env, QProcess &client)
{
    // KORVANE_TEST_BIN names the folder with the built program. Unset, it leaves the path
    // /Korvane, and the warning below shows that.
    const QString built = qEnvironmentVariable("KORVANE_TEST_BIN") + QStringLiteral("/Korvane");
    if (!QFileInfo::exists(built)) {
        qWarning("no Korvane program at %s", qPrintable(built));
        return false;
    }
    const QString folder = env.root() + QStringLiteral("/program");
    QDir().mkpath(folder);
    m_program = folder + QStringLiteral("/Korvane");
    // QFile::copy does not overwrite, so a second call with the same TempEnv ends here with false.
    if (!QFile::copy(built, m_program))
        return false;
    // The translation is no condition for a launch: if it cannot be copied, the preparation goes
    // on.
    QFile::copy(qEnvironmentVariable("KORVANE_TEST_BIN") + QStringLiteral("/Korvane.qm"), folder + QStringLiteral("/Korvane.qm"));
    QFile updater(folder + QStringLiteral("/Korvaneu-160401"));
    if (!updater.open(QIODevice::WriteOnly))
        return false;
    updater.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/updater-args.txt\"\n");
    updater.close();
    // A newly written file is not executable, and the client could not start it.
    updater.setPermissions(updater.permissions() | QFileDevice::ExeOwner);

    // Starts from this process's environment and replaces four variables in it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString tmp = env.root() + QStringLiteral("/tmp");
    QDir().mkpath(tmp);
    // The single-instance socket lives in the user's runtime folder: a private one per launch.
    const QString runtime = env.root() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    // Mode 0700, as a runtime folder has: open to its owner alone.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("TMPDIR"), tmp);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // The tests read from this file the messages that the client gives at start-up.
    environment.insert(QStringLiteral("KORVANE_STARTUP_MESSAGES"), env.root() + QStringLiteral("/messages.txt"));
    // The client has windows; the offscreen platform lets it run without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    client.setProcessEnvironment(environment);
    client.setWorkingDirectory(env.root()); // not the program's folder
    // What the client writes to standard error shows up in the test's own output, which helps when
    // a launch fails.
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    return true;
}

// Takes the date anew on each call and gives an empty text while there is no log for that day.
QString tst_StartUp::todaysLog(const QString &folder) const
{
    return readText(folder + QStringLiteral("/log-") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt"));
}

// Gives the permission bits together with setuid, setgid and sticky, or -1 when stat fails, so a
// file that is not there matches no expected mode.
static int modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

void tst_StartUp::launchWritesBannerAndRuns_data()
{
    QTest::addColumn<bool>("notupdate");
    QTest::newRow("notupdate") << true;
    QTest::newRow("server has this version") << false;
}

void tst_StartUp::launchWritesBannerAndRuns()
{
    QFETCH(bool, notupdate);
    TempEnv env;
    QProcess client;
    QVERIFY2(prepareLaunch(env, client), "the Korvane program cannot be launched here (see the warning above)");
    // The answer ends in CR LF, but the log line expected below has the bare number, so the client
    // has to strip the line end before it compares.
    VersionServer server("4.5.3.17\r\n");
    platform::regWriteString(platform::RegHive::CurrentUser, ClientSettings::settingsKey(),
                             ClientSettings::updateHostName(), QStringLiteral("127.0.0.1:%1").arg(server.port()));

    client.start(m_program, notupdate ? QStringList{QStringLiteral("NotUpdate")} : QStringList());
    QVERIFY(client.waitForStarted(5000));
    // From here on the client is ended on every way out of the test.
    const EndsWithTest ending(client);

    const QString folder = env.dataHome() + QStringLiteral("/Korvane");
    const QString log = folder + QStringLiteral("/log-") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
        + QStringLiteral(".txt");
    // The waiting macro runs the event loop, and VersionServer answers from it. A blocking wait
    // would leave the client's request unanswered.
    QTRY_VERIFY_WITH_TIMEOUT(readText(log).contains(QStringLiteral("---------------NEW RUN----------------")), 15000);
    const QString text = readText(log);
    // The text was read once the banner was there, so this also shows that the version check comes
    // before the banner. With the argument the check must not be made at all.
    QCOMPARE(text.contains(QStringLiteral("\"do update\"")), !notupdate);
    if (!notupdate)
        QVERIFY(text.contains(QStringLiteral("\"最新版本：4.5.3.17客户端版本：4.5.3.17\"")));
    QVERIFY(QFileInfo(folder + QStringLiteral("/icon_temp")).isDir());
    // Polled because the store may be created some time after the banner is written.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(folder + QStringLiteral("/qd4_2.db")).isFile(), 10000);
    // The folder, the log and the store are the user's alone.
    QCOMPARE(modeOf(folder), 0700);
    QCOMPARE(modeOf(log), 0600);
    QCOMPARE(modeOf(folder + QStringLiteral("/qd4_2.db")), 0600);

    // It reached the login window's event loop and keeps running.
    QTest::qWait(500);
    // qWait has run the event loop, so an exit in that half second would already show in the
    // state.
    QCOMPARE(client.state(), QProcess::Running);
}

void tst_StartUp::newerVersionStartsUpdater()
{
    TempEnv env;
    QProcess client;
    QVERIFY2(prepareLaunch(env, client), "the Korvane program cannot be launched here (see the warning above)");
    // Whether a host program runs on this machine is outside the test's control, and the expected
    // course depends on there being none.
    if (StartUp::maxRuns() || StartUp::mayaRuns())
        QSKIP("a host program runs here");
    VersionServer server("4.5.3.18");
    platform::regWriteString(platform::RegHive::CurrentUser, ClientSettings::settingsKey(),
                             ClientSettings::updateHostName(), QStringLiteral("127.0.0.1:%1").arg(server.port()));

    client.start(m_program, QStringList());
    // Made after start() without losing anything: QProcess reports the end from the event loop,
    // which first runs in the wait below. That same wait serves the version request.
    QSignalSpy finished(&client, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    QVERIFY(finished.wait(15000));
    // An exit code has meaning only after a normal exit, so this is checked first.
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.exitCode(), 0);

    const QString args = QFileInfo(m_program).path() + QStringLiteral("/updater-args.txt");
    // The updater is a process of its own and may write after the client has ended, so its file is
    // polled for. The full text must match: one argument, the new version.
    QTRY_COMPARE_WITH_TIMEOUT(readText(args), QStringLiteral("4.5.3.18\n"), 20000);
    const QString log = readText(env.dataHome() + QStringLiteral("/Korvane/log-")
                                 + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt"));
    QVERIFY(log.contains(QStringLiteral("\"运行更新程序\"")));
    // The client ends before the banner, so a launch that hands over to the updater does not count
    // as a run.
    QVERIFY(!log.contains(QStringLiteral("NEW RUN")));
}

void tst_StartUp::databaseThatCannotOpenEndsClient_data()
{
    // The number chooses how the store is spoilt; the test branches on it both when preparing and
    // when checking.
    QTest::addColumn<int>("kind");
    QTest::newRow("a folder in its place") << 0;
    QTest::newRow("not a database") << 1;
    QTest::newRow("truncated") << 2;
    QTest::newRow("someone else's database") << 3;
    QTest::newRow("a good store on a disk that cannot grow a file") << 4;
}

// A store that cannot be opened or read ends the launch with a message, a Critical line and a
// non-zero exit; a damaged file is kept under another name, byte for byte, never written over.
void tst_StartUp::databaseThatCannotOpenEndsClient()
{
    QFETCH(int, kind);
    TempEnv env;
    QProcess client;
    QVERIFY2(prepareLaunch(env, client), "the Korvane program cannot be launched here (see the warning above)");
    const QString folder = env.dataHome() + QStringLiteral("/Korvane");
    const QString store = folder + QStringLiteral("/qd4_2.db");
    QVERIFY(QDir().mkpath(folder));
    // The bytes put in the store's place, kept to compare with afterwards. For kind 4 they are
    // those of a good store.
    QByteArray damaged;
    if (kind == 0) {
        QVERIFY(QDir().mkpath(store)); // a folder where the file belongs
    } else {
        if (kind == 1) {
            // 33 characters 200 times, 6600 bytes: more than SQLite's header, so the content is
            // judged. An empty file would pass as a new database.
            damaged = QByteArray("this is no database, only words. ").repeated(200);
        } else {
            // A real store of the client, cut short / a real SQLite file of another program.
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
                // Built elsewhere and copied in as bytes, so SQLite's side files do not end up
                // beside the client's store.
                db.setDatabaseName(env.root() + QStringLiteral("/whole.db"));
                QVERIFY(db.open());
                QSqlQuery q(db);
                if (kind == 4) {
                    // The client's own kind of file: write-ahead log, the saved login and a queue.
                    QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
                    QVERIFY(q.exec(QStringLiteral("create table login (username varchar, password varchar)")));
                    QVERIFY(q.exec(QStringLiteral("insert into login values ('u', 'p')")));
                    QVERIFY(q.exec(QStringLiteral("create table uploadfile (username varchar, localpath varchar)")));
                    for (int i = 0; i < 100; ++i)
                        QVERIFY(q.exec(QStringLiteral("insert into uploadfile values ('u', '%1')").arg(i)));
                } else if (kind == 2) {
                    QVERIFY(q.exec(QStringLiteral("create table uploadfile (username varchar, localpath varchar)")));
                    // 400 rows of 200 characters are some 80000 bytes over many pages. Half the
                    // file keeps a good header but lacks pages it refers to.
                    for (int i = 0; i < 400; ++i)
                        QVERIFY(q.exec(QStringLiteral("insert into uploadfile values ('u', '%1')").arg(QString(200, QLatin1Char('x')))));
                } else {
                    // A sound database, so SQLite opens it without complaint; what is wrong shows
                    // in its tables.
                    QVERIFY(q.exec(QStringLiteral("create table photos (id integer, path varchar)")));
                    QVERIFY(q.exec(QStringLiteral("insert into photos values (1, '/home/u/a.jpg')")));
                }
                // Closing the last connection moves the write-ahead log into the main file, so the
                // bytes read below are the whole store.
                db.close();
            }
            // Comes after the block because the connection may be removed only once db and q,
            // which use it, are gone.
            QSqlDatabase::removeDatabase(QStringLiteral("make"));
            damaged = readBytes(env.root() + QStringLiteral("/whole.db"));
            if (kind == 2)
                damaged.truncate(damaged.size() / 2);
        }
        // Closed and flushed at the end of this block, before the client starts.
        QFile f(store);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(damaged), qint64(damaged.size()));
    }

    if (kind == 4) {
        // The launched client may not grow a file past 16 KiB (inherited by the child): SQLite
        // cannot build the store's 32 KiB shared-memory file and fails with an I/O error, as on a
        // full disk.
        struct rlimit before {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
        struct rlimit small = before;
        // Just the soft limit is lowered; the hard one stays, so the old value can be set again
        // without special rights.
        small.rlim_cur = 16 * 1024;
        // Going over the limit raises SIGXFSZ, which ends a process by default. An ignored signal
        // stays ignored in the started program, so its write fails with an error that SQLite can
        // report.
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The child is forked inside start() and takes the limit with it, so this process can have
        // its own limit back right after.
        client.start(m_program, {QStringLiteral("notupdate")});
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldSignal);
    } else {
        client.start(m_program, {QStringLiteral("notupdate")});
    }
    QSignalSpy finished(&client, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    QVERIFY(finished.wait(15000));
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QVERIFY(client.exitCode() != 0);
    const QString log = todaysLog(folder);
    QVERIFY2(log.contains(QStringLiteral("Critical: 无法打开数据库：")), qPrintable(log));
    // The user is told as well, not just the log.
    QVERIFY(readText(env.root() + QStringLiteral("/messages.txt")).contains(QStringLiteral("无法打开数据库：")));
    // A folder in the store's place has no content to compare, so this row ends here.
    if (kind == 0)
        return;
    if (kind == 4) {
        // The disk, not the file: the store stays in place, whole, with its login and queue.
        QVERIFY2(log.contains(QStringLiteral("disk I/O error")), qPrintable(log));
        QVERIFY(!log.contains(QStringLiteral("原文件已保留为")));
        // Byte for byte the same, although the client has tried to open it.
        QCOMPARE(readBytes(store), damaged);
        QCOMPARE(QDir(folder).entryList({QStringLiteral("qd4_2.db.damaged-*")}, QDir::Files), QStringList());
        return;
    }
    // Moved aside whole; nothing took its name.
    QVERIFY(!QFileInfo::exists(store));
    // The name after "damaged-" is left open and found by pattern; exactly one such file may be
    // there.
    const QStringList aside = QDir(folder).entryList({QStringLiteral("qd4_2.db.damaged-*")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readBytes(folder + QLatin1Char('/') + aside.first()), damaged);
    // The log names the kept file, so the user can find it.
    QVERIFY(log.contains(aside.first()));
}

// A second start by the same user wakes the first and ends with a line in the log saying why.
void tst_StartUp::secondLaunchOfTheUserEndsWithALogLine()
{
    TempEnv env;
    QProcess first;
    QVERIFY2(prepareLaunch(env, first), "the Korvane program cannot be launched here (see the warning above)");
    first.start(m_program, {QStringLiteral("notupdate")});
    QVERIFY(first.waitForStarted(5000));
    const EndsWithTest ending(first);
    const QString folder = env.dataHome() + QStringLiteral("/Korvane");
    QTRY_VERIFY_WITH_TIMEOUT(todaysLog(folder).contains(QStringLiteral("NEW RUN")), 15000);
    // The socket must be there before the second start; without it the second client would find
    // nobody to wake and would run as the first.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(env.root() + QStringLiteral("/runtime/HALVORN-KORVANE-CLIENT")), 10000);

    QProcess second;
    // The same environment means the same runtime folder, and so the same socket and the same log.
    second.setProcessEnvironment(first.processEnvironment());
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(m_program, {QStringLiteral("notupdate")});
    QSignalSpy finished(&second, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    QVERIFY(finished.wait(15000));
    QCOMPARE(second.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(todaysLog(folder).contains(QStringLiteral("本用户的客户端已在运行，本次启动结束")), 20000);
    // Being woken must not end the first client.
    QCOMPARE(first.state(), QProcess::Running);
    // Only the user reaches the socket.
    QCOMPARE(modeOf(env.root() + QStringLiteral("/runtime/HALVORN-KORVANE-CLIENT")) & 0077, 0);
}

// A registry file that cannot be read: reported (message and Critical line), and the data folder
// is the XDG data home's, never one at the root of the file system.
void tst_StartUp::damagedRegistryFallsBackToTheDataHome()
{
    TempEnv env;
    QProcess client;
    QVERIFY2(prepareLaunch(env, client), "the Korvane program cannot be launched here (see the warning above)");
    const QString hive = env.registryDir() + QStringLiteral("/HKEY_CURRENT_USER.reg");
    {
        QFile f(hive);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The first line is a proper heading; the generation is no number and the key line holds a
        // control character. The block closes the file, so it is on disk before it is read.
        f.write("KORVANE-REGISTRY 1\ngeneration x\nkey Software\x01\n");
    }
    const QByteArray before = readBytes(hive);
    // The same fallback is checked in this process first. registryProblem() is asked after this
    // call, which has had to read the registry.
    QCOMPARE(StartUp::dataFolderPath(), env.dataHome() + QStringLiteral("/Korvane"));
    QVERIFY(!StartUp::registryProblem().isEmpty());

    client.start(m_program, {QStringLiteral("notupdate")});
    QVERIFY(client.waitForStarted(5000));
    const EndsWithTest ending(client);
    const QString folder = env.dataHome() + QStringLiteral("/Korvane");
    QTRY_VERIFY_WITH_TIMEOUT(todaysLog(folder).contains(QStringLiteral("NEW RUN")), 15000);
    QVERIFY(todaysLog(folder).contains(QStringLiteral("Critical: 无法读取注册表文件")));
    QVERIFY(readText(env.root() + QStringLiteral("/messages.txt")).contains(QStringLiteral("无法读取注册表文件")));
    // An empty base with "/Korvane" added would give this path.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/Korvane")));
    QCOMPARE(readBytes(hive), before);   // reported, never overwritten
}

// A runtime folder too long for the single-instance socket, and another user's link where the
// client's own socket folder would go: the client starts all the same and its log says why a
// second start cannot reach it; the folder the link points at keeps its mode.
void tst_StartUp::socketFolderTakenByAnotherUserIsSaid()
{
    TempEnv env;
    QProcess client;
    QVERIFY2(prepareLaunch(env, client), "the Korvane program cannot be launched here (see the warning above)");
    squat::SocketBase base;
    QVERIFY(base.isValid());
    // The name carries the effective user id, so the link has to be planted under exactly the name
    // that this user's client will try.
    const QString folder = base.path() + QStringLiteral("/korvane-%1").arg(::geteuid());
    QString why;
    QVERIFY2(base.make(folder, squat::Kind::LinkToFolder, &why), qPrintable(why));
    QProcessEnvironment environment = client.processEnvironment();
    // Fills the path up to 98 characters: a root of 30 gets the slash and 67 r's. With the
    // socket's name, 23 characters including its slash, that is 121, over the 108 bytes Linux
    // allows for a socket address. qMax keeps the count from going negative for a long root.
    const QString runtime = env.root() + QLatin1Char('/') + QString(qMax(0, 98 - env.root().size() - 1), QLatin1Char('r'));
    QVERIFY(QDir().mkpath(runtime));
    // Private as it should be, so its length is the one thing that rules this folder out.
    QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // Points the client at the prepared base, where the link is already waiting under the folder's
    // name.
    environment.insert(QStringLiteral("KORVANE_SOCKET_BASE"), base.path());
    client.setProcessEnvironment(environment);

    client.start(m_program, {QStringLiteral("notupdate")});
    QVERIFY(client.waitForStarted(5000));
    const EndsWithTest ending(client);
    const QString data = env.dataHome() + QStringLiteral("/Korvane");
    QTRY_VERIFY_WITH_TIMEOUT(todaysLog(data).contains(QStringLiteral("NEW RUN")), 15000);
    const QString log = todaysLog(data);
    QVERIFY2(log.contains(QStringLiteral("单实例检查：没有本用户私有的套接字文件夹：") + folder + QStringLiteral(" is a link")),
             qPrintable(log.left(2000)));
    QCOMPARE(client.state(), QProcess::Running);
    // Changing the mode through the link would have altered the folder behind it; 0755 shows that
    // the client left it alone.
    QCOMPARE(squat::modeOf(base.target()), 0755);
}

// The test itself needs no GUI; the clients it starts bring their own.
QTEST_GUILESS_MAIN(tst_StartUp)
#include "tst_StartUp.moc"
