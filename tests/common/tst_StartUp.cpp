// Start-up: log pruning, the argument and version decisions, and whole launches of the Korvane
// program (copied with a stand-in updater into a folder of its own) against a private registry,
// data home and local-socket folder.

#include "ClientSettings.h"
#include "ClientVersion.h"
#include "CommonFunc.h"
#include "QtRegistry.h"
#include "StartUp.h"
#include "TempEnv.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace {

QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *name : list)
        out << QString::fromUtf8(name);
    return out;
}

void touch(const QString &path)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

// A launch that reaches the event loop runs until the test ends it, whatever the test's outcome.
struct EndsWithTest
{
    QProcess &process;
    explicit EndsWithTest(QProcess &p) : process(p) {}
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
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this, body] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket, body] {
                    if (!socket->peek(4096).contains("\r\n\r\n"))
                        return;
                    socket->readAll();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                                  + "\r\nConnection: close\r\n\r\n" + body);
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
    void initTestCase() { qRegisterMetaType<QProcess::ExitStatus>(); }
    void cleanup() { m_launchTurn.reset(); }
    void pruneLogs_data();
    void pruneLogs();
    void versionCheckArgument_data();
    void versionCheckArgument();
    void versionAnswer_data();
    void versionAnswer();
    void hostsToClose_data();
    void hostsToClose();
    void dataFolderFollowsRegistry();
    void updaterNextToProgram();

    void launchWritesBannerAndRuns_data();
    void launchWritesBannerAndRuns();
    void newerVersionStartsUpdater();
    void databaseThatCannotOpenEndsClient();

private:
    bool takeLaunchTurn();
    bool prepareLaunch(TempEnv &env, QProcess &client);
    QString m_program;
    std::unique_ptr<QLockFile> m_launchTurn;
};

void tst_StartUp::pruneLogs_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("remaining");

    QStringList eightDays;
    for (int day = 1; day <= 8; ++day)
        eightDays << QStringLiteral("log-2016010%1.txt").arg(day);
    QTest::newRow("seven highest stay")
        << (QStringList(eightDays) << names({"log-20160401.txt"})) << QStringList()
        << names({"log-20160103.txt", "log-20160104.txt", "log-20160105.txt", "log-20160106.txt",
                       "log-20160107.txt", "log-20160108.txt", "log-20160401.txt"});
    QTest::newRow("seven or fewer untouched")
        << names({"log-20160101.txt", "log-20160401.txt"}) << QStringList()
        << names({"log-20160101.txt", "log-20160401.txt"});
    QTest::newRow("wrong length deleted")
        << names({"log.txt", "logbook.txt", "log-2016041.txt", "log-201604011.txt", "log-20160401.txt"})
        << QStringList() << names({"log-20160401.txt"});
    QTest::newRow("other case and other files neither counted nor deleted")
        << (QStringList(eightDays) + names({"Log-20160401.txt", "log-20160401.TXT", "qd4_2.db", "notes-log.txt"}))
        << QStringList()
        << names({"Log-20160401.txt", "log-20160102.txt", "log-20160103.txt", "log-20160104.txt",
                       "log-20160105.txt", "log-20160106.txt", "log-20160107.txt", "log-20160108.txt",
                       "log-20160401.TXT", "notes-log.txt", "qd4_2.db"});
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
    std::sort(got.begin(), got.end());
    std::sort(remaining.begin(), remaining.end());
    QCOMPARE(got, remaining);
}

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
    QCOMPARE(ClientVersion::builtIn(), QStringLiteral("4.5.3.17"));
    QCOMPARE(int(StartUp::compareVersion(latest)), answer);
}

void tst_StartUp::hostsToClose_data()
{
    QTest::addColumn<bool>("max");
    QTest::addColumn<bool>("maya");
    QTest::addColumn<QString>("text");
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

void tst_StartUp::dataFolderFollowsRegistry()
{
    TempEnv env;
    QCOMPARE(StartUp::dataFolderPath(), env.dataHome() + QStringLiteral("/Korvane"));
    platform::regWriteString(platform::RegHive::CurrentUser,
                             QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"),
                             QStringLiteral("AppData"), env.root() + QStringLiteral("/roaming"));
    QCOMPARE(StartUp::dataFolderPath(), env.root() + QStringLiteral("/roaming/Korvane"));
}

void tst_StartUp::updaterNextToProgram()
{
    const QString before = QDir::currentPath();
    QDir::setCurrent(QDir::tempPath());
    QCOMPARE(StartUp::updaterProgram(), QCoreApplication::applicationDirPath() + QStringLiteral("/Korvaneu-160401"));
    QDir::setCurrent(before);
}

// A launched client ends at once when it sees another client process, so launches from copies of
// this test running side by side (several suites on one machine) take turns. Held until cleanup().
bool tst_StartUp::takeLaunchTurn()
{
    m_launchTurn = std::make_unique<QLockFile>(QDir::tempPath() + QStringLiteral("/korvane-launch-test.lock"));
    return m_launchTurn->tryLock(90000);
}

// Copies the program into a folder of its own, next to a stand-in updater that records its
// arguments, and gives the launch a private registry, data home and local-socket folder.
bool tst_StartUp::prepareLaunch(TempEnv &env, QProcess &client)
{
    const QString built = qEnvironmentVariable("KORVANE_TEST_BIN") + QStringLiteral("/Korvane");
    if (!QFileInfo::exists(built)) {
        qWarning("no Korvane program at %s", qPrintable(built));
        return false;
    }
    if (!CommonFunc::getProcessIdsByName(QStringLiteral("Korvane.exe")).isEmpty())
        return false; // a client runs on this machine: a launch would end at the process count

    const QString folder = env.root() + QStringLiteral("/program");
    QDir().mkpath(folder);
    m_program = folder + QStringLiteral("/Korvane");
    if (!QFile::copy(built, m_program))
        return false;
    QFile updater(folder + QStringLiteral("/Korvaneu-160401"));
    if (!updater.open(QIODevice::WriteOnly))
        return false;
    updater.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/updater-args.txt\"\n");
    updater.close();
    updater.setPermissions(updater.permissions() | QFileDevice::ExeOwner);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString tmp = env.root() + QStringLiteral("/tmp");
    QDir().mkpath(tmp);
    environment.insert(QStringLiteral("TMPDIR"), tmp);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    client.setProcessEnvironment(environment);
    client.setWorkingDirectory(env.root()); // not the program's folder
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    return true;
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
    QVERIFY2(takeLaunchTurn(), "another launch test held its turn too long");
    if (!prepareLaunch(env, client))
        QSKIP("the Korvane program cannot be launched here");
    VersionServer server("4.5.3.17\r\n");
    platform::regWriteString(platform::RegHive::CurrentUser, ClientSettings::settingsKey(),
                             ClientSettings::updateHostName(), QStringLiteral("127.0.0.1:%1").arg(server.port()));

    client.start(m_program, notupdate ? QStringList{QStringLiteral("NotUpdate")} : QStringList());
    QVERIFY(client.waitForStarted(5000));
    const EndsWithTest ending(client);

    const QString folder = env.dataHome() + QStringLiteral("/Korvane");
    const QString log = folder + QStringLiteral("/log-") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
        + QStringLiteral(".txt");
    QTRY_VERIFY_WITH_TIMEOUT(readText(log).contains(QStringLiteral("---------------NEW RUN----------------")), 15000);
    const QString text = readText(log);
    QCOMPARE(text.contains(QStringLiteral("\"do update\"")), !notupdate);
    if (!notupdate)
        QVERIFY(text.contains(QStringLiteral("\"最新版本：4.5.3.17客户端版本：4.5.3.17\"")));
    QVERIFY(QFileInfo(folder + QStringLiteral("/icon_temp")).isDir());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(folder + QStringLiteral("/qd4_2.db")).isFile(), 10000);

    // It reached the login window's event loop and keeps running.
    QTest::qWait(500);
    QCOMPARE(client.state(), QProcess::Running);
}

void tst_StartUp::newerVersionStartsUpdater()
{
    TempEnv env;
    QProcess client;
    QVERIFY2(takeLaunchTurn(), "another launch test held its turn too long");
    if (!prepareLaunch(env, client))
        QSKIP("the Korvane program cannot be launched here");
    if (StartUp::maxRuns() || StartUp::mayaRuns())
        QSKIP("a host program runs here");
    VersionServer server("4.5.3.18");
    platform::regWriteString(platform::RegHive::CurrentUser, ClientSettings::settingsKey(),
                             ClientSettings::updateHostName(), QStringLiteral("127.0.0.1:%1").arg(server.port()));

    client.start(m_program, QStringList());
    QSignalSpy finished(&client, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    QVERIFY(finished.wait(15000));
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.exitCode(), 0);

    const QString args = QFileInfo(m_program).path() + QStringLiteral("/updater-args.txt");
    QTRY_COMPARE_WITH_TIMEOUT(readText(args), QStringLiteral("4.5.3.18\n"), 5000);
    const QString log = readText(env.dataHome() + QStringLiteral("/Korvane/log-")
                                 + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt"));
    QVERIFY(log.contains(QStringLiteral("\"运行更新程序\"")));
    QVERIFY(!log.contains(QStringLiteral("NEW RUN")));
}

void tst_StartUp::databaseThatCannotOpenEndsClient()
{
    TempEnv env;
    QProcess client;
    QVERIFY2(takeLaunchTurn(), "another launch test held its turn too long");
    if (!prepareLaunch(env, client))
        QSKIP("the Korvane program cannot be launched here");
    const QString folder = env.dataHome() + QStringLiteral("/Korvane");
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/qd4_2.db"))); // a folder where the file belongs

    client.start(m_program, {QStringLiteral("notupdate")});
    QSignalSpy finished(&client, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    QVERIFY(finished.wait(15000));
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QVERIFY(client.exitCode() != 0);
    const QString log = readText(folder + QStringLiteral("/log-") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
                                 + QStringLiteral(".txt"));
    QVERIFY2(log.contains(QStringLiteral("Critical: 无法打开数据库：")), qPrintable(log));
}

QTEST_GUILESS_MAIN(tst_StartUp)
#include "tst_StartUp.moc"
