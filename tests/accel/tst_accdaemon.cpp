// CEngine against the fake driver daemon: the recording after Init and Uninit, the grant and the
// process notification across the socket, a missing device, the service status.

#include "AccDaemonDevice.h"
#include "AccEvent.h"
#include "AccFixture.h"
#include "AccSystem.h"
#include "AccNetConfig.h"
#include "CEngine.h"
#include "CQzvException.h"
#include "SquattedFolder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

// Runs CEngine in this process against a fakedriver child process, joined by a Unix socket in the
// runtime folder. init() points XDG_RUNTIME_DIR into the test's own folder before the child
// starts, so both sides work out the same socket path. What the driver received is read back from
// a file of JSON lines. The later tests check how that runtime folder is chosen and whose listener
// is accepted.
class TestAccDaemon : public QObject
{
    Q_OBJECT
    AccFixture f;
    std::unique_ptr<platform::acc::DaemonDevice> device;
    QProcess daemon;
    QString recording;

    // A failed check in here returns from this helper and not from the test, which is why callers
    // look at currentTestFailed() before they go on.
    void startDaemon(const QStringList &extra = {})
    {
        recording = f.env->root() + QStringLiteral("/recording.jsonl");
        const QString program = qEnvironmentVariable("KORVANE_TEST_BIN") + QStringLiteral("/fakedriver");
        daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon.start(program, QStringList{QStringLiteral("--record"), recording} + extra);
        QVERIFY(daemon.waitForStarted(5000));
        // A started process need not be listening yet. Waiting for its first line of output keeps
        // the test from connecting before the socket exists.
        QVERIFY(daemon.waitForReadyRead(5000)); // "listening on ..."
    }

    QList<QJsonObject> recorded() const
    {
        QFile file(recording);
        QList<QJsonObject> lines;
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        // One JSON object stands on each line; the last newline leaves an empty piece, which is
        // skipped. A file that cannot be opened gives an empty list, which then fails the
        // comparison in the test.
        for (const QByteArray &line : file.readAll().split('\n'))
            if (!line.isEmpty())
                lines << QJsonDocument::fromJson(line).object();
        return lines;
    }

private slots:
    void init()
    {
        f.setUp();
        qputenv("XDG_RUNTIME_DIR", f.env->root().toLocal8Bit());
        device = std::make_unique<platform::acc::DaemonDevice>();
        platform::acc::setDevicePort(device.get());
        // The fixture's clock stands still unless told to move, so a wait on the child process
        // would not be measured in real time.
        platform::acc::setClock(nullptr); // real waits against a real process
    }
    void cleanup()
    {
        // The engine is closed while the device is still installed, and the port is cleared before
        // the device is destroyed, so no one is left with a pointer to a dead object.
        CEngine::Uninit();
        platform::acc::setDevicePort(nullptr);
        device.reset();
        if (daemon.state() != QProcess::NotRunning) {
            daemon.terminate();
            // The child gets five seconds to end by itself and is killed after that, so a hanging
            // daemon cannot hold the socket path or outlast the tests.
            if (!daemon.waitForFinished(5000)) {
                daemon.kill();
                daemon.waitForFinished(5000);
            }
        }
        f.tearDown();
    }

    void initAndUninitRecorded();
    void noDevice();
    void socketIsPrivate();
    void notificationAcrossTheSocket();
    void grantNeverAnsweredStillClosesCleanly();
    void interfacesNamedAfterTheDaemonsAdapters_data();
    void interfacesNamedAfterTheDaemonsAdapters();
    void runtimeFolderLeavesRoomForEverySocket_data();
    void runtimeFolderLeavesRoomForEverySocket();
    void runtimeFolderIsThisUsersPrivateOne_data();
    void runtimeFolderIsThisUsersPrivateOne();
    void daemonAndClientMeetUnderALongRuntimeFolder();
    void anotherUsersListenerIsNoDriver_data();
    void anotherUsersListenerIsNoDriver();
};

void TestAccDaemon::initAndUninitRecorded()
{
    startDaemon({QStringLiteral("--options"), QStringLiteral("0xABCD1234")});
    if (QTest::currentTestFailed())
        return;
    QVERIFY(device->serviceRunning());
    CEngine::Init(CMeta::GetAccFlags(), false);
    QCOMPARE(CEngine::GetAccess(), 3u);
    CEngine::Uninit();
    const QList<QJsonObject> calls = recorded();
    QStringList shown;
    // Shows a call as its name, a blank and its input in hex. Calls that send nothing keep the
    // blank, hence "GetLevels " in the expected list.
    for (const QJsonObject &c : calls)
        shown << c.value(QStringLiteral("name")).toString() + QLatin1Char(' ') + c.value(QStringLiteral("in")).toString();
    // The order is part of the check: write access is acquired before the first write. Numbers are
    // sent low byte first, so 4518 (0x11A6) shows as a6110000 and 0x1234 as 34120000.
    QCOMPARE(shown, (QStringList{
                        QStringLiteral("GetLevels "),
                        QStringLiteral("AcquireWriteAccess "),
                        QStringLiteral("SetLevels 0505050505"),
                        QStringLiteral("SetFlags a6110000"), // 4518
                        QStringLiteral("GetOptions "),
                        QStringLiteral("SetOptions 34120000"), // 0xABCD1234 & 0xFFFF
                        QStringLiteral("ConfigProfiles 00000000"),
                        QStringLiteral("ConfigProfiles 00000020"),
                        QStringLiteral("SetLevels 0000000000"),
                    }));
    // Entry 3 is the SetFlags call; its code must come through the socket unchanged.
    QCOMPARE(calls.at(3).value(QStringLiteral("code")).toString(), QStringLiteral("0x8880A004"));
    QCOMPARE(device->openHandles(), std::size_t(0));
}

void TestAccDaemon::noDevice()
{
    QVERIFY(!device->serviceRunning());
    try {
        CEngine::Init(4518, false);
        QFAIL("nothing raised");
    } catch (const CQzvException &e) {
        // 0x80070002 is the Windows code for a file that was not found. Without a daemon there is
        // no socket to open, and the user must get the same text as for a missing Windows device.
        QCOMPARE(quint32(e.Code()), 0x80070002u);
        const QString message = e.ErrorMessage();
        QVERIFY2(message.startsWith(QStringLiteral("ERROR: 0x80070002 @ CEngine::Open (")), qPrintable(message));
        QVERIFY(message.contains(QStringLiteral("The system cannot find the file specified.")));
    }
}

void TestAccDaemon::socketIsPrivate()
{
    startDaemon();
    if (QTest::currentTestFailed())
        return;
    struct stat st;
    QCOMPARE(::stat(platform::acc::driverSocketPath().c_str(), &st), 0);
    // The mask removes the file type bits. On Linux, connecting to a socket needs write permission
    // on it, so 0600 keeps other users out.
    QCOMPARE(int(st.st_mode & 0777), 0600);
}

void TestAccDaemon::notificationAcrossTheSocket()
{
    startDaemon();
    if (QTest::currentTestFailed())
        return;
    CEngine::Init(4518, false);
    std::uint32_t pids[4] = {};
    // The array is filled when the notification completes, so it has to stay alive until the
    // result has been fetched or the request cancelled.
    _ENGINE_PRIVATE::GetPids(pids, 4);
    platform::acc::Event *event = _ENGINE_PRIVATE::GetEvent();
    // Nothing has been reported yet; the short wait shows that arming alone does not set the
    // event.
    QVERIFY(!event->wait(50));
    QVERIFY(device->notifyPids({7, 7, 9}));
    QVERIFY(event->wait(5000));
    std::uint32_t count = 0;
    QCOMPARE(_ENGINE_PRIVATE::GetPidsResult(&count), 0u);
    // Repeats are passed on as they come: {7, 7, 9} counts as 3 and 9 lies at index 2. Removing
    // duplicates is left to the collector.
    QCOMPARE(count, 3u);
    QCOMPARE(pids[2], 9u);
    // Armed again, then cancelled: the completion says so.
    _ENGINE_PRIVATE::GetPids(pids, 4);
    _ENGINE_PRIVATE::CancelPids();
    QCOMPARE(_ENGINE_PRIVATE::GetPidsResult(&count), wincode::STATUS_CANCELLED_);
    // Cancelling the notification must not cost the engine its write access.
    QCOMPARE(CEngine::GetAccess(), 3u);
}

void TestAccDaemon::grantNeverAnsweredStillClosesCleanly()
{
    startDaemon({QStringLiteral("--grant"), QStringLiteral("never")});
    if (QTest::currentTestFailed())
        return;
    platform::acc::ManualClock clock; // the 10000 ms wait passes at once
    platform::acc::setClock(&clock);
    // 0x80070102 is the Windows wait timeout as an error code. The daemon never answers the
    // request for write access, so Init gives up after the wait.
    QVERIFY_RAISES(CEngine::Init(4518, false), 0x80070102u, "_ENGINE_PRIVATE::AcquireWriteAccess");
    // The clock is a local object, so the global pointer to it is cleared before the function
    // ends.
    platform::acc::setClock(nullptr);
    CEngine::Uninit();
    // The request for access was still pending when the engine closed; its handle must be released
    // all the same.
    QCOMPARE(device->openHandles(), std::size_t(0));
}


// A record without a given name falls back to "Fake WAN" and its number, as the second one does in
// the middle row. LUID 7 belongs to no record in any row and is shown as a number in hex.
void TestAccDaemon::interfacesNamedAfterTheDaemonsAdapters_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("names"); // of LUIDs 1, 2 and 7
    const QString unknown = QStringLiteral("[LUID: 0x7]");
    QTest::newRow("default names") << QStringList{QStringLiteral("--wan-metrics"), QStringLiteral("20,10")}
                                   << QStringList{QStringLiteral("Fake WAN 1"), QStringLiteral("Fake WAN 2"), unknown};
    QTest::newRow("given names, fewer than records")
        << QStringList{QStringLiteral("--wan-records"), QStringLiteral("2"), QStringLiteral("--wan-names"), QStringLiteral("以太网")}
        << QStringList{QString::fromUtf8("以太网"), QStringLiteral("Fake WAN 2"), unknown};
    QTest::newRow("no records") << QStringList()
                                << QStringList{QStringLiteral("[LUID: 0x1]"), QStringLiteral("[LUID: 0x2]"), unknown};
}

void TestAccDaemon::interfacesNamedAfterTheDaemonsAdapters()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, names);
    startDaemon(args);
    platform::acc::setNetConfig(nullptr); // the machine's adapters and the daemon's
    QStringList got;
    for (const std::uint64_t luid : {1ull, 2ull, 7ull})
        got << CEngine::GetInterfaceName(luid);
    QCOMPARE(got, names);
}

namespace {
// A runtime folder (mode 0700) whose path has exactly `length` bytes, under base.
QString folderOfLength(const QString &base, int length)
{
    // The name is padded to reach the length: with a base of 17 characters and a length of 40, 22
    // letters follow the slash. The length must exceed the base by at least 2. An empty string
    // means that the folder could not be made or its mode not set.
    const QString folder = base + QLatin1Char('/') + QString(length - base.size() - 1, QLatin1Char('r'));
    return QDir().mkpath(folder) && ::chmod(QFile::encodeName(folder).constData(), 0700) == 0 ? folder : QString();
}
QString fallbackFolder()
{
    return QStringLiteral("/tmp/brannic-%1").arg(::getuid());
}
} // namespace

void TestAccDaemon::runtimeFolderLeavesRoomForEverySocket_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("kept");
    // 82 + "/" + the 24 bytes of the tray's name + NUL is the 108 bytes of a socket's name.
    QTest::newRow("short") << 40 << true;
    QTest::newRow("longest that fits") << 82 << true;
    QTest::newRow("one byte more") << 83 << false;
    QTest::newRow("a deep home folder") << 150 << false;
}

// However long $XDG_RUNTIME_DIR is, every socket kept in the runtime folder has a name that fits.
void TestAccDaemon::runtimeFolderLeavesRoomForEverySocket()
{
    QFETCH(int, length);
    QFETCH(bool, kept);
    QTemporaryDir base(QStringLiteral("/tmp/accrt-XXXXXX")); // not under $TMPDIR: its length is the test's
    QVERIFY(base.isValid());
    const QString folder = folderOfLength(base.path(), length);
    QCOMPARE(folder.size(), length);
    qputenv("XDG_RUNTIME_DIR", folder.toLocal8Bit());
    const QString chosen = QString::fromStdString(platform::acc::runtimeFolder());
    QCOMPARE(chosen, kept ? folder : fallbackFolder());
    // The comparison is strict to leave one byte for the closing NUL: 82 + 1 + 24 = 107 fits into
    // 108, while 83 would make 108.
    QVERIFY(chosen.size() + 1 + int(platform::acc::kLongestRuntimeSocketName) < int(sizeof(sockaddr_un::sun_path)));
    QCOMPARE(QString::fromStdString(platform::acc::driverSocketPath()), chosen + QStringLiteral("/BrannicAcc.sock"));
}

// The mode column is set on the folder after it is made, so it overrides the 0777 or 0700 in the
// name of the kind. Just one row is kept: a real folder, owned by this user, with no rights for
// anyone else.
void TestAccDaemon::runtimeFolderIsThisUsersPrivateOne_data()
{
    QTest::addColumn<int>("kind"); // what $XDG_RUNTIME_DIR names
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("kept");
    using K = squat::Kind;
    QTest::newRow("its own, 0700") << int(K::OwnFolder0777) << 0700 << true;
    QTest::newRow("its own, left open to everyone") << int(K::OwnFolder0777) << 0777 << false;
    QTest::newRow("its own, others may enter") << int(K::OwnFolder0777) << 0755 << false;
    QTest::newRow("another user's, shared") << int(K::OtherFolder0777) << 0777 << false;
    QTest::newRow("another user's, 0700") << int(K::OtherFolder0700) << 0700 << false;
    // A link is refused as the folders of the sockets are: whoever owns it may point it elsewhere.
    QTest::newRow("a link to a private folder of its own") << int(K::LinkToFolder) << 0700 << false;
}

// The sockets (the driver's, the hidden window's) and the single-instance lock go only into a
// runtime folder no one else may enter or write, as the client's runtime folder is taken; any
// other is left as it is, and a private folder of this user's own is used instead.
void TestAccDaemon::runtimeFolderIsThisUsersPrivateOne()
{
    QFETCH(int, kind);
    QFETCH(int, mode);
    QFETCH(bool, kept);
    SQUAT_SKIP_WITHOUT_OTHER_USER(squat::needsOtherUser(squat::Kind(kind)));
    squat::SocketBase base;
    QVERIFY(base.isValid());
    const QString folder = base.path() + QStringLiteral("/run");
    QString why;
    QVERIFY2(base.make(folder, squat::Kind(kind), &why), qPrintable(why));
    // chmod follows links, so for the link row the mode meant is that of the folder it points to.
    const QString modeOf = kind == int(squat::Kind::LinkToFolder) ? base.target() : folder;
    QCOMPARE(::chmod(QFile::encodeName(modeOf).constData(), mode_t(mode)), 0);
    qputenv("XDG_RUNTIME_DIR", folder.toLocal8Bit());
    // Moves the fallback folder from /tmp into the test's base, so that no folder in real use is
    // touched.
    qputenv("KORVANE_SOCKET_BASE", base.path().toLocal8Bit());
    const QString own = base.path() + QStringLiteral("/brannic-%1").arg(::geteuid());
    const QString chosen = QString::fromStdString(platform::acc::runtimeFolder());
    const QString driver = QString::fromStdString(platform::acc::driverSocketPath());
    // Unset before the first comparison, because a failing one returns at once and would leave the
    // variable to the tests that follow.
    qunsetenv("KORVANE_SOCKET_BASE");
    QCOMPARE(chosen, kept ? folder : own);
    QCOMPARE(driver, chosen + QStringLiteral("/BrannicAcc.sock"));
    QCOMPARE(squat::modeOf(modeOf), mode); // left as it is
    if (!kept) {
        // The fallback has to meet the same conditions that the refused folder failed: private
        // mode and this user as owner.
        QCOMPARE(squat::modeOf(own), 0700);
        QCOMPARE(squat::ownerOf(own), qint64(::geteuid()));
    }
}

// The daemon and its client, both started under a runtime folder too long for a socket's name,
// meet in the shorter folder.
void TestAccDaemon::daemonAndClientMeetUnderALongRuntimeFolder()
{
    // 120 bytes are beyond the 82 that fit. Should the test's root already be longer than that,
    // root + 2 still leaves room for the slash and one letter.
    const QString folder = folderOfLength(f.env->root(), std::max(f.env->root().size() + 2, 120));
    QVERIFY(!folder.isEmpty());
    qputenv("XDG_RUNTIME_DIR", folder.toLocal8Bit());
    // The fallback is a real folder in /tmp shared with anything else this user runs, so a driver
    // found there must not be mistaken for the one started below.
    if (platform::acc::DaemonDevice(fallbackFolder().toStdString() + "/BrannicAcc.sock").serviceRunning())
        QSKIP("a fake driver of this user already answers in /tmp/brannic-<uid>: it is not this test's to stop");
    startDaemon();
    if (QTest::currentTestFailed())
        return;
    // The device was made in init() under the earlier value of the variable and still has to find
    // the daemon in the fallback folder.
    QVERIFY(device->serviceRunning());
    QCOMPARE(QString::fromStdString(platform::acc::driverSocketPath()), fallbackFolder() + QStringLiteral("/BrannicAcc.sock"));
}

void TestAccDaemon::anotherUsersListenerIsNoDriver_data()
{
    QTest::addColumn<bool>("otherUser");
    QTest::newRow("this user's listener") << false;
    QTest::newRow("another user's listener") << true;
}

// A process of another user listening where the driver's socket goes is not this user's driver.
void TestAccDaemon::anotherUsersListenerIsNoDriver()
{
    QFETCH(bool, otherUser);
    SQUAT_SKIP_WITHOUT_OTHER_USER(otherUser);
    squat::SocketBase base;
    QVERIFY(base.isValid());
    const std::string path = QFile::encodeName(base.path()).toStdString() + "/BrannicAcc.sock";
    // The function runs in a separate process, under another user in the second row. Path and
    // socket are the same in both rows, so the owner of the listener is the one difference.
    const squat::HeldByAnotherProcess listener(otherUser, [&path] {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        return fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 && ::listen(fd, 4) == 0;
    });
    QVERIFY2(listener.ready(), "the listener did not start");
    // A negative result means that no connection was accepted. For another user's listener that is
    // the expected end, although the socket does exist and listen.
    const int fd = platform::acc::DaemonDevice::connectTo(path, 1000);
    if (fd >= 0)
        ::close(fd);
    QCOMPARE(fd >= 0, !otherUser);
}

QTEST_GUILESS_MAIN(TestAccDaemon)
#include "tst_accdaemon.moc"
