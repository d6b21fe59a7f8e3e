// The program itself: Velocast started against the fake driver daemon in a private runtime
// folder, registry and data home, spoken to through its hidden window's socket.

#include "AccSystem.h"
#include "CAcceleratorUI.h"
#include "CTrayNotifyWnd.h"
#include "CMui.h"
#include "AccWinCodes.h"
#include "CQzvException.h"
#include "ReachableCopy.h"
#include "Registry.h"
#include "SquattedFolder.h"
#include "TempEnv.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
QString bin(const char *name)
{
    return qEnvironmentVariable("KORVANE_TEST_BIN") + QLatin1Char('/') + QLatin1String(name);
}
const char kProfile[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<profiles>\n <profile name=\"Default\">\n"
                        "  <map type=\"app\"><treat target=\"Korvane.exe\" priority=\"2\"/></map>\n"
                        "  <map type=\"content-type\"><treat target=\"video\" priority=\"3\"/></map>\n"
                        " </profile>\n</profiles>\n";
} // namespace

class TestVelocast : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempEnv> env;
    QString app, recording;
    QString periods = QStringLiteral("200,0,50");
    QProcess daemon;
    QList<QProcess *> running;
    bool captureErrors = false; // stderr kept for the test instead of shown
    bool plainUser = false;     // programs run as the plain user (SquattedFolder.h), with plainEnv
    QProcessEnvironment plainEnv;
    std::unique_ptr<squat::ReachableCopy> reachable; // what the plain user runs, and the libraries
    QString trayServer;        // the hidden window's socket when it is not this user's (the plain user's)
    mode_t childUmask = 022;   // the umask the programs start with

    QString tray() const { return trayServer.isEmpty() ? CTrayNotifyWnd::ServerPath() : trayServer; }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("VELOCAST_MESSAGE_LOG"), env->root() + QStringLiteral("/boxes.txt"));
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("VELOCAST_PERIODS"), periods);
        if (plainUser)
            for (const QString &key : plainEnv.keys())
                e.insert(key, plainEnv.value(key));
        return e;
    }
    QProcess *start(const QString &program, const QStringList &args)
    {
        auto *p = new QProcess(this);
        p->setProcessEnvironment(environment());
        p->setProcessChannelMode(captureErrors ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
        const mode_t umask = ::umask(childUmask); // the child takes it at its start
        if (plainUser)
            p->start(QCoreApplication::applicationFilePath(),
                     squat::asPlainUser(program, args, reachable ? reachable->libraryFolder() : QString()));
        else
            p->start(program, args);
        ::umask(umask);
        running << p;
        return p;
    }
    QList<QJsonObject> recorded() const
    {
        QFile file(recording);
        QList<QJsonObject> lines;
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    lines << QJsonDocument::fromJson(line).object();
        return lines;
    }
    QStringList shown() const
    {
        QStringList s;
        for (const QJsonObject &c : recorded())
            s << c.value(QStringLiteral("name")).toString() + QLatin1Char(' ') + c.value(QStringLiteral("in")).toString();
        return s;
    }
    void closeAndWait(QProcess *velocast, int expected = 0)
    {
        std::int64_t answer = -1;
        QVERIFY(CTrayNotifyWnd::SendTo(tray(), CTrayNotifyWnd::WM_CLOSE_, 0, 0, &answer));
        QVERIFY(velocast->waitForFinished(10000));
        QCOMPARE(velocast->exitCode(), expected);
    }
    QProcess *velocast(const QStringList &args = {QStringLiteral("-h")})
    {
        QProcess *p = start(app + QStringLiteral("/Velocast"), args);
        if (!p->waitForStarted(30000))
            return p;
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(tray()) && p->state() == QProcess::Running && t.elapsed() < 30000)
            QTest::qWait(20);
        return p;
    }

private slots:
    void init()
    {
        captureErrors = false;
        plainUser = false;
        plainEnv.clear();
        trayServer.clear();
        childUmask = 022;
        env = std::make_unique<TempEnv>();
        const QString run = env->root() + QStringLiteral("/run");
        QDir().mkpath(run);
        QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", run.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (env->root() + QStringLiteral("/config")).toLocal8Bit());
        // The program folder: the program, our default profile, no library.
        app = env->root() + QStringLiteral("/QzvAccelerator");
        QDir().mkpath(app);
        QVERIFY(QFile::copy(bin("Velocast"), app + QStringLiteral("/Velocast")));
        QFile profile(app + QStringLiteral("/Profile-Default.xml"));
        QVERIFY(profile.open(QIODevice::WriteOnly));
        profile.write(kProfile);
        profile.close();
        // The driver file with its version.
        const QString drivers = env->dataHome() + QStringLiteral("/halvorn/drives/C/Windows/System32/drivers");
        QDir().mkpath(drivers);
        QFile driver(drivers + QStringLiteral("/brannicDrv.sys"));
        QVERIFY(driver.open(QIODevice::WriteOnly));
        driver.write(QByteArray::fromHex("BD04EFFE00000100" "02000100" "04000300"));
        driver.close();
        recording = env->root() + QStringLiteral("/recording.jsonl");
        daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon.start(bin("fakedriver"), {QStringLiteral("--record"), recording, QStringLiteral("--options"), QStringLiteral("0xABCD1234")});
        QVERIFY(daemon.waitForStarted(5000));
        QVERIFY(daemon.waitForReadyRead(5000));
    }
    void cleanup()
    {
        for (QProcess *p : running) {
            if (p->state() != QProcess::NotRunning) {
                p->closeWriteChannel();
                p->terminate();
                if (!p->waitForFinished(5000)) {
                    p->kill();
                    p->waitForFinished(5000);
                }
            }
            delete p;
        }
        running.clear();
        daemon.terminate();
        daemon.waitForFinished(5000);
        qunsetenv("KORVANE_SOCKET_BASE");
        env.reset();
        reachable.reset();
    }

    void switches_data();
    void switches();
    void runWithoutLibrary();
    void secondStart();
    void autostartSaidOnce();
    void messagesWithLibrary();
    void noDriver();
    void teamingThroughTheDaemon();
    void sigtermCloses();
    void closeInsideModalLoop();
    void testFixOnlyOffersTheRepair();
    void windowFailureEnds255();
    void runtimeFolderMadeFirstByAnotherUser_data();
    void runtimeFolderMadeFirstByAnotherUser();
    void lockHeldByAnotherUserInItsOwnFolder();
    void plainUserMeetsAnotherUsersLock_data();
    void plainUserMeetsAnotherUsersLock();
};

void TestVelocast::switches_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<int>("runMode");
    QTest::addColumn<int>("uiMode");
    QTest::addColumn<bool>("show");
    QTest::newRow("none") << QStringList() << false << 0 << -1 << false;
    QTest::newRow("-H") << QStringList{QStringLiteral("-H")} << true << 0 << -1 << false;
    QTest::newRow("-ADVANCED") << QStringList{QStringLiteral("-ADVANCED")} << false << 0 << 1 << false;
    QTest::newRow("-advanced -Basic") << QStringList{QStringLiteral("-advanced"), QStringLiteral("-Basic")} << false << 0 << 0 << false;
    QTest::newRow("-Fix-Driver") << QStringList{QStringLiteral("-Fix-Driver")} << false << 2 << -1 << false;
    QTest::newRow("-test-fix, others ignored") << QStringList{QStringLiteral("x"), QStringLiteral("-test-fix"), QStringLiteral("-hh")} << false << 3 << -1 << false;
    QTest::newRow("only A-Z fold") << QStringList{QString::fromUtf8("-\xC4\xB1")} << false << 0 << -1 << false; // dotless i: not -h
    QTest::newRow("-Show") << QStringList{QStringLiteral("-Show")} << false << 0 << -1 << true;
    QTest::newRow("-h -show: the last wins") << QStringList{QStringLiteral("-h"), QStringLiteral("-show")} << false << 0 << -1 << true;
    QTest::newRow("-show -h: the last wins") << QStringList{QStringLiteral("-show"), QStringLiteral("-h")} << true << 0 << -1 << false;
}

void TestVelocast::switches()
{
    QFETCH(QStringList, args);
    QFETCH(bool, hidden);
    QFETCH(int, runMode);
    QFETCH(int, uiMode);
    QFETCH(bool, show);
    const CAcceleratorUI::CommandLine c = CAcceleratorUI::ParseCommandLine(args);
    QCOMPARE(c.show, show);
    QCOMPARE(c.hidden, hidden);
    QCOMPARE(c.runMode, runMode);
    QCOMPARE(c.uiMode, uiMode);
}

void TestVelocast::runWithoutLibrary()
{
    // A Korvane that owns an endpoint on every address, and one on the loopback only.
    QDir().mkpath(env->root() + QStringLiteral("/a"));
    QDir().mkpath(env->root() + QStringLiteral("/b"));
    QVERIFY(QFile::copy(bin("socket_holder"), env->root() + QStringLiteral("/a/Korvane")));
    QVERIFY(QFile::copy(bin("socket_holder"), env->root() + QStringLiteral("/b/Korvane")));
    QProcess *open = start(env->root() + QStringLiteral("/a/Korvane"), {QStringLiteral("0.0.0.0")});
    QProcess *loop = start(env->root() + QStringLiteral("/b/Korvane"), {QStringLiteral("127.0.0.1")});
    QVERIFY(open->waitForReadyRead(5000));
    QVERIFY(loop->waitForReadyRead(5000));

    QProcess *v = velocast({QStringLiteral("-ADVANCED"), QStringLiteral("-basic"), QStringLiteral("-h")});
    QVERIFY(v->state() == QProcess::Running);
    QTRY_VERIFY_WITH_TIMEOUT(shown().contains(QStringLiteral("ConfigProfiles 0c00002001000000766964656f000004")), 10000);
    // The rules come with the window, after the collector's first scan: the next refresh pushes.
    const auto processBlock = [this] {
        QByteArray block;
        for (const QJsonObject &c : recorded())
            if (c.value(QStringLiteral("name")).toString() == QLatin1String("ConfigProfiles")) {
                const QByteArray in = QByteArray::fromHex(c.value(QStringLiteral("in")).toString().toLatin1());
                if (in.size() > 4 && (quint8(in[3]) >> 4) == 0)
                    block = in;
            }
        return block;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!processBlock().isEmpty(), 10000);
    const QStringList s = shown();
    QCOMPARE(s.mid(0, 6), (QStringList{QStringLiteral("GetLevels "), QStringLiteral("AcquireWriteAccess "),
                                      QStringLiteral("SetLevels 0505050505"), QStringLiteral("SetFlags a6110000"),
                                      QStringLiteral("GetOptions "), QStringLiteral("SetOptions 34120000")}));
    QVERIFY(s.contains(QStringLiteral("ConfigProfiles 0c00002001000000766964656f000004")));
    // The process block: an entry for the open Korvane at levels 03 03, none for the loopback one.
    const QByteArray block = processBlock();
    QCOMPARE((block.size() - 76) % 112, 0);
    const int n = (block.size() - 76) / 112;
    bool openFound = false, loopFound = false;
    for (int i = 0; i < n; ++i) {
        const char *c = block.constData() + 4 + 108 * i;
        const quint32 pid = quint8(c[100]) | quint32(quint8(c[101])) << 8 | quint32(quint8(c[102])) << 16 | quint32(quint8(c[103])) << 24;
        if (pid == quint32(open->processId())) {
            openFound = true;
            QCOMPARE(QByteArray(c + 48, 2), QByteArray::fromHex("0303"));
        }
        loopFound |= pid == quint32(loop->processId());
    }
    QVERIFY(openFound);
    QVERIFY(!loopFound);
    // Autostart written as the setting says, with the desktop entry.
    platform::RegValue run;
    QCOMPARE(platform::RegistryStore().queryValue(platform::RegHive::CurrentUser,
                                                  "Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                                                  "Brannic Accelerator UI", &run),
             platform::RegResult::Ok);
    QVERIFY(QString::fromStdString(run.toString()).endsWith(QStringLiteral("/Velocast\" -h")));
    QVERIFY(QFile::exists(env->root() + QStringLiteral("/config/autostart/brannic-accelerator.desktop")));

    closeAndWait(v);
    QCOMPARE(shown().mid(shown().size() - 3),
             (QStringList{QStringLiteral("ConfigProfiles 00000000"), QStringLiteral("ConfigProfiles 00000020"),
                          QStringLiteral("SetLevels 0000000000")}));
}

void TestVelocast::secondStart()
{
    QProcess *first = velocast();
    QVERIFY(first->state() == QProcess::Running);
    // The first answers a greeting as a second start sends it, so that one never waits out its
    // time-out (how fast a program starts and ends depends on what else the machine runs).
    std::int64_t answer = -1;
    QVERIFY(CTrayNotifyWnd::Send(CTrayNotifyWnd::kInterprocessMessage, 0, 0, &answer, 30000));
    for (const QStringList &args : {QStringList(), QStringList{QStringLiteral("-h")}}) {
        QProcess *second = start(app + QStringLiteral("/Velocast"), args);
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitCode(), 0);
    }
    QVERIFY(first->state() == QProcess::Running);
    closeAndWait(first);
}

void TestVelocast::autostartSaidOnce()
{
    // The first start turns autostart on and says so on stderr, with the setting that turns it
    // off; the next start finds it on and says nothing.
    captureErrors = true;
    for (const bool first : {true, false}) {
        QProcess *v = velocast();
        v->setReadChannel(QProcess::StandardError);
        QVERIFY(v->state() == QProcess::Running);
        std::int64_t answer = -1;
        QVERIFY(CTrayNotifyWnd::Send(0, 7, 0, &answer)); // start-up is over
        closeAndWait(v);
        const QByteArray err = v->readAllStandardError();
        QCOMPARE(err.contains("velocast: from now on started at each login"), first);
        QCOMPARE(err.contains("NoAutoStart = 1"), first);
    }
    captureErrors = false;
}

void TestVelocast::messagesWithLibrary()
{
    QVERIFY(QFile::copy(bin("libBvlUI.so"), app + QStringLiteral("/libBvlUI.so")));
    QProcess *v = velocast();
    std::int64_t answer = -1;
    QVERIFY(CTrayNotifyWnd::Send(0, 2, 0, &answer));
    QCOMPARE(answer, 0); // prioritisation on
    for (const std::uint64_t other : {0ull, 7ull}) {
        QVERIFY(CTrayNotifyWnd::Send(0, other, 99, &answer));
        QCOMPARE(answer, 0);
    }
    const int before = recorded().size();
    QVERIFY(CTrayNotifyWnd::Send(0, 1, 0, &answer));
    QCOMPARE(answer, 0);
    const QStringList after = shown().mid(before);
    QVERIFY2(after.contains(QStringLiteral("SetFlags 10000000")), qPrintable(after.join(QLatin1Char('\n'))));
    QVERIFY(after.contains(QStringLiteral("ConfigProfiles 00000020")));
    platform::RegValue priorityOn;
    std::uint32_t on = 9;
    QCOMPARE(platform::RegistryStore().queryValue(platform::RegHive::CurrentUser,
                                                  "Software\\Brannic Networks\\Accelerator\\Settings\\BVL",
                                                  "PriorityOn", &priorityOn),
             platform::RegResult::Ok);
    QVERIFY(priorityOn.toDword(&on));
    QCOMPARE(on, 0u);
    QVERIFY(CTrayNotifyWnd::Send(0, 2, 0, &answer));
    QCOMPARE(answer, 1);
    closeAndWait(v);
}

void TestVelocast::noDriver()
{
    daemon.terminate();
    QVERIFY(daemon.waitForFinished(5000));
    // The driver's service is not running: the repair offer (no error box), which SIGTERM cancels.
    QProcess *v = new QProcess(this);
    running << v;
    v->setProcessEnvironment(environment());
    v->setReadChannel(QProcess::StandardError);
    v->start(app + QStringLiteral("/Velocast"), {QStringLiteral("-h")});
    QVERIFY(v->waitForStarted(5000));
    QByteArray err;
    while (!err.contains("repair offered") && v->waitForReadyRead(10000))
        err += v->readAllStandardError();
    QVERIFY2(err.contains("repair offered"), err.constData());
    v->terminate();
    QVERIFY(v->waitForFinished(10000));
    QCOMPARE(v->exitCode(), 1); // a failed start does not exit 0
    QVERIFY(!QFile::exists(env->root() + QStringLiteral("/boxes.txt")));

    // NoEngineLight 1 machine-wide: no offer, the program ends at once.
    QCOMPARE(platform::RegistryStore().setValue(platform::RegHive::LocalMachine,
                                                "Software\\Brannic Networks\\Accelerator\\Settings", "NoEngineLight",
                                                platform::RegValue::fromDword(1)),
             platform::RegResult::Ok);
    v = start(app + QStringLiteral("/Velocast"), {QStringLiteral("-h")});
    QVERIFY(v->waitForFinished(30000));
    QCOMPARE(v->exitCode(), 1);
    QVERIFY(!QFile::exists(env->root() + QStringLiteral("/boxes.txt")));
}

void TestVelocast::teamingThroughTheDaemon()
{
    daemon.terminate();
    QVERIFY(daemon.waitForFinished(5000));
    daemon.start(bin("fakedriver"), {QStringLiteral("--record"), recording, QStringLiteral("--options"),
                                     QStringLiteral("0xABCD1234"), QStringLiteral("--wan-metrics"), QStringLiteral("20,10")});
    QVERIFY(daemon.waitForStarted(5000));
    QVERIFY(daemon.waitForReadyRead(5000));
    QVERIFY(QFile::copy(bin("libBvlUI.so"), app + QStringLiteral("/libBvlUI.so")));
    const char *bvl = "Software\\Brannic Networks\\Accelerator\\Settings\\BVL";
    platform::RegistryStore store;
    QCOMPARE(store.setValue(platform::RegHive::CurrentUser, bvl, "TeamingOn", platform::RegValue::fromDword(1)),
             platform::RegResult::Ok);
    QCOMPARE(store.setValue(platform::RegHive::CurrentUser, bvl, "TeamingProfile", platform::RegValue::fromDword(2)),
             platform::RegResult::Ok);
    periods = QStringLiteral("200,0,50,300");
    QProcess *v = velocast();
    periods = QStringLiteral("200,0,50");
    // Option bit 0x10000 on top of the driver's low half, then the metric-10 interface (LUID 2).
    QTRY_VERIFY_WITH_TIMEOUT(shown().contains(QStringLiteral("SetTeamingInterface 0200000000000000")), 9000);
    QVERIFY(shown().contains(QStringLiteral("SetOptions 34120100")));
    const int before = shown().size();
    closeAndWait(v);
    const QStringList after = shown().mid(before);
    const int cleared = after.indexOf(QStringLiteral("SetTeamingInterface 0000000000000000"));
    QVERIFY2(cleared >= 0, qPrintable(after.join(QLatin1Char('\n'))));
    QVERIFY(after.indexOf(QStringLiteral("SetOptions 34120000")) > cleared);
    QCOMPARE(after.mid(after.size() - 3),
             (QStringList{QStringLiteral("ConfigProfiles 00000000"), QStringLiteral("ConfigProfiles 00000020"),
                          QStringLiteral("SetLevels 0000000000")}));
}

void TestVelocast::sigtermCloses()
{
    QProcess *v = velocast();
    v->terminate();
    QVERIFY(v->waitForFinished(10000));
    QCOMPARE(v->exitStatus(), QProcess::NormalExit);
    QCOMPARE(v->exitCode(), 0);
    QVERIFY(shown().contains(QStringLiteral("SetLevels 0000000000")));
    QVERIFY(!QFile::exists(CTrayNotifyWnd::ServerPath()));
}

void TestVelocast::closeInsideModalLoop()
{
    // In process: the window closed while a modal loop runs stays until that loop has ended.
    CTrayNotifyWnd::SetCloseCheckPeriod(5);
    QPointer<CTrayNotifyWnd> w = new CTrayNotifyWnd();
    bool aliveAfterCloseInModal = false;
    QEventLoop outer; // the program's own loop
    QTimer::singleShot(0, [&] {
        QEventLoop modal; // a dialog's
        QTimer::singleShot(0, [&] { w->OnClose(); });
        QTimer::singleShot(50, [&] {
            aliveAfterCloseInModal = !w.isNull();
            modal.quit();
        });
        modal.exec();
    });
    QTimer::singleShot(5000, &outer, &QEventLoop::quit);
    QTimer poll;
    connect(&poll, &QTimer::timeout, &outer, [&] {
        if (w.isNull())
            outer.quit();
    });
    poll.start(5);
    outer.exec();
    QVERIFY(aliveAfterCloseInModal);
    QVERIFY(w.isNull()); // gone once the dialog's loop ended
}

void TestVelocast::testFixOnlyOffersTheRepair()
{
    QProcess v;
    v.setProcessEnvironment(environment());
    v.start(app + QStringLiteral("/Velocast"), {QStringLiteral("-Test-Fix")});
    QVERIFY(v.waitForStarted(5000));
    // The repair offer comes up (a dialog that waits for the user), and the driver is never
    // touched: no levels, flags or write access, no hidden window.
    QByteArray err;
    QTRY_VERIFY_WITH_TIMEOUT((err += v.readAllStandardError()).contains("repair offered"), 10000);
    QVERIFY(v.state() == QProcess::Running);
    for (const QString &call : shown())
        QVERIFY2(!call.startsWith(QLatin1String("Set")) && !call.startsWith(QLatin1String("Acquire")), qPrintable(call));
    QVERIFY(!QFile::exists(CTrayNotifyWnd::ServerPath()));
    v.kill();
    QVERIFY(v.waitForFinished(5000));
    // The instance went with it: a normal start after it runs.
    QProcess *normal = velocast();
    QVERIFY(normal->state() == QProcess::Running);
    closeAndWait(normal);
}

void TestVelocast::windowFailureEnds255()
{
    // In process: a failure that escapes a window procedure is shown once, closes the window and
    // makes the program end with 255 (the process status carries the low byte), never 0.
    QStringList boxes;
    CAcceleratorUI &ui = CAcceleratorUI::Instance();
    CMui::SetMessageBoxHandler([&](const QString &, const QString &text, std::uint32_t) {
        boxes << text;
        // A second failure while the first is on screen adds no second box.
        ui.ProcessWndProcException(CQzvException(wincode::E_FAIL_, 2, "b.cpp", "Nested"), 0);
        return int(CMui::IDOK_);
    });
    QCOMPARE(ui.ProcessWndProcException(CQzvException(wincode::E_OUTOFMEMORY_, 1, "a.cpp", "Failing"), 0), std::int64_t(0));
    CMui::SetMessageBoxHandler(nullptr);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(ui.ExitCode(), CAcceleratorUI::kExitWindowFailure);
    QCOMPARE(ui.ExitInstance() & 0xFF, 255);
}

void TestVelocast::runtimeFolderMadeFirstByAnotherUser_data()
{
    QTest::addColumn<int>("kind");         // what stands at <base>/brannic-<uid>
    QTest::addColumn<bool>("baseIsAFile"); // the socket base itself is a file: the folder cannot be made
    using K = squat::Kind;
    QTest::newRow("another user's 0700 folder") << int(K::OtherFolder0700) << false;
    QTest::newRow("another user's 0777 folder") << int(K::OtherFolder0777) << false;
    QTest::newRow("a link to a folder") << int(K::LinkToFolder) << false;
    QTest::newRow("a plain file") << int(K::PlainFile) << false;
    QTest::newRow("a socket base that cannot hold it") << int(K::Absent) << true;
}

// With a runtime folder too long for its sockets, Velocast and the fake driver fall back to
// <socket base>/brannic-<uid>. When another local user made that name first, or it cannot be
// made, nothing of theirs is changed; the driver says which folder it could not have, and Velocast
// does not take itself for a second start: it starts, says so in a box, and ends as a start
// without its driver does.
void TestVelocast::runtimeFolderMadeFirstByAnotherUser()
{
    QFETCH(int, kind);
    QFETCH(bool, baseIsAFile);
    squat::SocketBase base;
    QVERIFY(base.isValid());
    QString socketBase = base.path();
    if (baseIsAFile) {
        socketBase += QStringLiteral("/file");
        QFile file(socketBase);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString folder = socketBase + QStringLiteral("/brannic-%1").arg(::geteuid());
    SQUAT_SKIP_WITHOUT_OTHER_USER(squat::needsOtherUser(squat::Kind(kind)));
    QString why;
    QVERIFY2(base.make(folder, squat::Kind(kind), &why), qPrintable(why));
    const int modeBefore = squat::modeOf(folder);
    const qint64 ownerBefore = squat::ownerOf(folder);
    const QString runtime = env->root() + QLatin1Char('/') + QString(qMax(0, 120 - env->root().size()), QLatin1Char('r'));
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    qputenv("KORVANE_SOCKET_BASE", socketBase.toLocal8Bit());
    captureErrors = true;

    QProcess *v = start(app + QStringLiteral("/Velocast"), {QStringLiteral("-h")});
    QVERIFY(v->waitForFinished(30000));
    const QByteArray said = v->readAllStandardError();
    QCOMPARE(v->exitCode(), 1); // a start without its driver, not a second start's 0
    QVERIFY2(said.contains("no private runtime folder"), said.constData());
    QFile boxFile(env->root() + QStringLiteral("/boxes.txt"));
    const QString boxes = boxFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(boxFile.readAll()) : QString();
    QVERIFY2(boxes.contains(folder), qPrintable(boxes));
    QVERIFY(!said.contains("repair offered"));

    QProcess *driver = start(bin("fakedriver"), {});
    QVERIFY(driver->waitForFinished(10000));
    QCOMPARE(driver->exitCode(), 1);
    const QByteArray driverSaid = driver->readAllStandardError();
    QVERIFY2(driverSaid.contains(QFile::encodeName(folder)), driverSaid.constData());

    QCOMPARE(squat::ownerOf(folder), ownerBefore);
    QCOMPARE(squat::modeOf(folder), modeBefore);
    if (kind == int(squat::Kind::LinkToFolder))
        QCOMPARE(squat::modeOf(base.target()), 0755);
    captureErrors = false;
}

// Another local user locked the single-instance file in this user's runtime folder while that was
// open to everyone: Velocast is not kept from starting as the first.
void TestVelocast::lockHeldByAnotherUserInItsOwnFolder()
{
    SQUAT_SKIP_WITHOUT_OTHER_USER(true);
    squat::SocketBase base;
    QVERIFY(base.isValid());
    const QString folder = base.path() + QStringLiteral("/brannic-%1").arg(::geteuid());
    QString why;
    QVERIFY2(base.make(folder, squat::Kind::OwnFolder0777, &why), qPrintable(why));
    const QByteArray lock = QFile::encodeName(folder + QStringLiteral("/Brannic-Accelerator-Exclusive.lock"));
    const squat::HeldByAnotherProcess holder(true, [&lock] {
        const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        return fd >= 0 && ::flock(fd, LOCK_EX) == 0;
    });
    QVERIFY2(holder.ready(), "the other user's process did not lock the file");
    QCOMPARE(squat::ownerOf(QFile::decodeName(lock)), qint64(squat::kOtherUid));

    const QString runtime = env->root() + QLatin1Char('/') + QString(qMax(0, 120 - env->root().size()), QLatin1Char('r'));
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    qputenv("KORVANE_SOCKET_BASE", base.path().toLocal8Bit());
    QProcess *driver = start(bin("fakedriver"), {QStringLiteral("--record"), recording});
    QVERIFY(driver->waitForReadyRead(5000)); // "listening on ..."
    QVERIFY(driver->readAll().contains(QFile::encodeName(folder)));

    QProcess *v = velocast();
    QCOMPARE(v->state(), QProcess::Running);
    QCOMPARE(squat::modeOf(folder), 0700);
    QCOMPARE(squat::ownerOf(QFile::decodeName(lock)), qint64(::geteuid()));
    closeAndWait(v);
}

namespace {
enum class LockHolder { AnotherUser, FirstStart };
enum class Outcome {
    TakenInFolder,   // the other user's file goes and Velocast runs as the first, there
    OwnPrivateFolder, // the folder is left as it is; Velocast runs from <socket base>/brannic-<uid>
    SecondStart,     // the first start of this user runs on and the second ends with 0
    SaysWhy,         // the second cannot open the first's lock: it says why and ends with 1
};
} // namespace

void TestVelocast::plainUserMeetsAnotherUsersLock_data()
{
    QTest::addColumn<bool>("underSocketBase"); // the runtime folder is <socket base>/brannic-<uid>, else $XDG_RUNTIME_DIR
    QTest::addColumn<bool>("shared");          // the folder is another user's, open to everyone, else the plain user's
    QTest::addColumn<bool>("closed");          // the folder is made 0700 before anything starts
    QTest::addColumn<int>("holder");           // who holds the lock file there
    QTest::addColumn<int>("mask");             // the umask of the plain user's starts
    QTest::addColumn<int>("lockMode");         // the first start's lock file is given this mode, -1 left
    QTest::addColumn<int>("outcome");
    const int other = int(LockHolder::AnotherUser), first = int(LockHolder::FirstStart);
    QTest::newRow("under the socket base, made private by the start")
        << true << false << false << other << 022 << -1 << int(Outcome::TakenInFolder);
    QTest::newRow("its own runtime folder, private") << false << false << true << other << 022 << -1 << int(Outcome::TakenInFolder);
    QTest::newRow("its own runtime folder still open to everyone")
        << false << false << false << other << 022 << -1 << int(Outcome::OwnPrivateFolder);
    QTest::newRow("a runtime folder shared with another user")
        << false << true << false << other << 022 << -1 << int(Outcome::OwnPrivateFolder);
    QTest::newRow("its own live lock, both starts under umask 0277")
        << false << false << true << first << 0277 << -1 << int(Outcome::SecondStart);
    QTest::newRow("its own live lock it may not open") << false << false << true << first << 022 << 0 << int(Outcome::SaysWhy);
}

// As a plain user Velocast cannot even open the 0600 lock file another user left, locked, in its
// runtime folder while that was open to everyone. From a folder that is this user's alone the
// file goes and Velocast starts as the first; a runtime folder open to everyone, or another
// user's, is left as it is and Velocast runs from a private folder of its own, the driver and the
// hidden window with it. This user's own lock is never removed: held by a first start, a second
// start made under a umask that leaves no write bit is a second start; one that cannot open it at
// all says why and ends, never beside the first.
void TestVelocast::plainUserMeetsAnotherUsersLock()
{
    QFETCH(bool, underSocketBase);
    QFETCH(bool, shared);
    QFETCH(bool, closed);
    QFETCH(int, holder);
    QFETCH(int, mask);
    QFETCH(int, lockMode);
    QFETCH(int, outcome);
    SQUAT_SKIP_WITHOUT_OTHER_USER(true);
    squat::SocketBase base;
    QVERIFY(base.isValid());
    const QString own = base.path() + QStringLiteral("/brannic-%1").arg(squat::kPlainUid);
    const QString folder = underSocketBase ? own
                           : base.path() + QString::fromLatin1(shared ? "/shared-%1" : "/run-%1").arg(squat::kPlainUid);
    QString why;
    QVERIFY2(base.make(folder, shared ? squat::Kind::OtherFolder0777 : squat::Kind::PlainUsersFolder0777, &why), qPrintable(why));
    const QString lock = folder + QStringLiteral("/Brannic-Accelerator-Exclusive.lock");
    const QByteArray native = QFile::encodeName(lock);
    std::unique_ptr<squat::HeldByAnotherProcess> holderProcess;
    if (holder == int(LockHolder::AnotherUser)) {
        holderProcess = std::make_unique<squat::HeldByAnotherProcess>(true, [&native] {
            const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            return fd >= 0 && ::fchmod(fd, 0600) == 0 && ::flock(fd, LOCK_EX) == 0;
        });
        QVERIFY2(holderProcess->ready(), "the other user's process did not lock the file");
        QCOMPARE(squat::ownerOf(lock), qint64(squat::kOtherUid));
        QCOMPARE(squat::modeOf(lock), 0600);
    }
    if (closed)
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    const int folderMode = squat::modeOf(folder);

    // The plain user's runtime folder: one too long for its sockets sends it under the socket base.
    QString runtime = folder;
    if (underSocketBase) {
        runtime = env->root() + QLatin1Char('/') + QString(qMax(0, 120 - env->root().size()), QLatin1Char('r'));
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    // Where the programs' sockets and the lock are to be.
    const QString used = outcome == int(Outcome::OwnPrivateFolder) ? own : folder;
    recording = env->root() + QStringLiteral("/plain-recording.jsonl");
    // The program folder, the registry, the data and config homes become the plain user's; the
    // driver and the build's libraries are copied where that user can reach them.
    QVERIFY(squat::handToPlainUser(env->root()));
    reachable = std::make_unique<squat::ReachableCopy>();
    const QString fakedriver = reachable->program(bin("fakedriver"), &why);
    QVERIFY2(!fakedriver.isEmpty(), qPrintable(why));
    QVERIFY2(reachable->librariesOf(app + QStringLiteral("/Velocast"), &why), qPrintable(why));
    plainUser = true;
    plainEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    plainEnv.insert(QStringLiteral("KORVANE_SOCKET_BASE"), base.path());
    plainEnv.insert(QStringLiteral("HOME"), env->root());
    trayServer = used + QLatin1Char('/') + QLatin1String(CTrayNotifyWnd::kServerName);
    childUmask = mode_t(mask);

    QProcess *driver = start(fakedriver, {QStringLiteral("--record"), recording});
    QVERIFY(driver->waitForReadyRead(5000)); // "listening on ..."
    const QByteArray listening = driver->readAll();
    QProcess *v = velocast();
    QVERIFY2(v->state() == QProcess::Running, qPrintable(QStringLiteral("Velocast ended with %1").arg(v->exitCode())));
    QVERIFY2(listening.contains(QFile::encodeName(used)), listening.constData());
    if (holder == int(LockHolder::FirstStart)) {
        struct stat before;
        QCOMPARE(::lstat(native.constData(), &before), 0);
        QCOMPARE(qint64(before.st_uid), qint64(squat::kPlainUid));
        if (lockMode >= 0)
            QCOMPARE(::chmod(native.constData(), mode_t(lockMode)), 0);
        captureErrors = true;
        QProcess *second = start(app + QStringLiteral("/Velocast"), {QStringLiteral("-h")});
        captureErrors = false;
        QVERIFY(second->waitForFinished(30000));
        const QByteArray said = second->readAllStandardError();
        struct stat after;
        QCOMPARE(::lstat(native.constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino); // the first's lock, never removed
        QVERIFY2(v->state() == QProcess::Running, "the first start ended");
        if (outcome == int(Outcome::SecondStart)) {
            QVERIFY2(second->exitCode() == 0, said.constData());
        } else {
            QCOMPARE(second->exitCode(), CAcceleratorUI::kExitStartFailed);
            QVERIFY2(said.contains("cannot take the single-instance lock: " + native), said.constData());
            QVERIFY2(said.contains(QByteArray("belongs to user ") + QByteArray::number(squat::kPlainUid)), said.constData());
            QFile boxFile(env->root() + QStringLiteral("/boxes.txt"));
            const QString boxes = boxFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(boxFile.readAll()) : QString();
            QVERIFY2(boxes.contains(lock), qPrintable(boxes));
        }
    } else if (outcome == int(Outcome::TakenInFolder)) {
        QCOMPARE(squat::ownerOf(lock), qint64(squat::kPlainUid));
        QCOMPARE(squat::modeOf(folder), 0700);
    } else {
        // Nothing of the other user's is touched; the lock is in a private folder of its own.
        QCOMPARE(squat::ownerOf(lock), qint64(squat::kOtherUid));
        QCOMPARE(squat::modeOf(lock), 0600);
        QCOMPARE(squat::modeOf(folder), folderMode);
        QCOMPARE(squat::modeOf(own), 0700);
        QCOMPARE(squat::ownerOf(own + QStringLiteral("/Brannic-Accelerator-Exclusive.lock")), qint64(squat::kPlainUid));
    }
    closeAndWait(v);
    QVERIFY(!recorded().isEmpty()); // it had its driver
}

int main(int argc, char **argv)
{
    squat::runAsPlainUserIfAsked(argc, argv);
    QCoreApplication app(argc, argv);
    TestVelocast test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_velocast.moc"
