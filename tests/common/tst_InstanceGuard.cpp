// The single-instance guard between two real processes: this test program, started again with
// "--probe <name>" or "--serve <name>" (as the plain user too), is the other client.

#include "InstanceGuard.h"
#include "ReachableCopy.h"
#include "SquattedFolder.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QLocalServer>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <memory>
#include <unistd.h>

namespace {

enum ProbeExit { ExitAnswered = 10, ExitListening = 20, ExitNotListening = 30 };

int exitFor(InstanceGuard::Outcome outcome)
{
    switch (outcome) {
    case InstanceGuard::Outcome::AnotherAnswered: return ExitAnswered;
    case InstanceGuard::Outcome::Listening: return ExitListening;
    case InstanceGuard::Outcome::NotListening: return ExitNotListening;
    }
    return 1;
}

// A second start: probe once and report the outcome as the exit code.
int probeChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    InstanceGuard guard(QString::fromLocal8Bit(argv[2]));
    return exitFor(guard.start());
}

// A running client: listen (the line says so, with what the guard found, if anything), print one
// line per wake-up, end after 20 s at the latest.
int serveChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    InstanceGuard guard(QString::fromLocal8Bit(argv[2]));
    const InstanceGuard::Outcome outcome = guard.start();
    if (outcome != InstanceGuard::Outcome::Listening)
        return exitFor(outcome);
    QObject::connect(&guard, &InstanceGuard::showUp, [] {
        std::printf("showUp\n");
        std::fflush(stdout);
    });
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);
    std::printf("listening%s%s\n", guard.problem().isEmpty() ? "" : " ", guard.problem().toUtf8().constData());
    std::fflush(stdout);
    return app.exec();
}

// Another local user's process listening under a name: drops to uid 65534 first (the test runs
// as root), then listens until its parent ends it, 20 s at the latest.
int serveAsOtherChild(int argc, char **argv)
{
    if (!squat::becomeOtherUser()) {
        std::fprintf(stderr, "cannot become uid %u: %s\n", unsigned(squat::kOtherUid), std::strerror(errno));
        return 3;
    }
    QCoreApplication app(argc, argv);
    QLocalServer server;
    if (!server.listen(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "uid %u cannot listen on %s: %s\n", unsigned(squat::kOtherUid), argv[2],
                     qPrintable(server.errorString()));
        return 4;
    }
    QObject::connect(&server, &QLocalServer::newConnection, [&server] {
        while (QLocalSocket *socket = server.nextPendingConnection())
            socket->deleteLater();
    });
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);
    std::printf("listening\n");
    std::fflush(stdout);
    return app.exec();
}

// Sets environment variables for one scope and puts back what was there.
class EnvironmentScope
{
public:
    void set(const char *key, const QByteArray &value)
    {
        m_saved.append({key, qgetenv(key), qEnvironmentVariableIsSet(key)});
        qputenv(key, value);
    }
    ~EnvironmentScope()
    {
        for (int i = m_saved.size() - 1; i >= 0; --i) {
            if (m_saved[i].wasSet)
                qputenv(m_saved[i].key, m_saved[i].value);
            else
                qunsetenv(m_saved[i].key);
        }
    }

private:
    struct Saved
    {
        const char *key;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> m_saved;
};

QString uniqueName()
{
    static int counter = 0;
    return QStringLiteral("korvane-guard-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}

} // namespace

class tst_InstanceGuard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qRegisterMetaType<QProcess::ExitStatus>(); }
    void secondStartWakesTheFirst();
    void startAgainstRunningClient();
    void nameLeftByCrashedClientIsTaken();
    void everyConnectionIsTakenAndCounted();
    void staleNameRule_data();
    void staleNameRule();
    void defaultNameFitsASocket_data();
    void defaultNameFitsASocket();
    void socketFolderMadeFirstByAnotherUser_data();
    void socketFolderMadeFirstByAnotherUser();
    void plainUserMeetsAnotherUsersListener_data();
    void plainUserMeetsAnotherUsersListener();
    void busyClientKeepsItsName();

private:
    // plainUser: the other client runs as the plain user (see SquattedFolder.h), from the copy of
    // this program that reachablePlainCopy() made.
    int runProbe(const QString &name, bool plainUser = false);
    bool startServer(QProcess &server, const QString &name, bool plainUser = false, QString *problem = nullptr);
    QStringList childArguments(const char *role, const QString &name, bool plainUser) const;
    // A copy of this program the plain user can run; false with the reason in *why.
    bool reachablePlainCopy(QString *why);

    std::unique_ptr<squat::ReachableCopy> m_reachable;
    QString m_plainCopy;
};

bool tst_InstanceGuard::reachablePlainCopy(QString *why)
{
    if (!m_plainCopy.isEmpty())
        return true;
    m_reachable = std::make_unique<squat::ReachableCopy>();
    m_plainCopy = m_reachable->program(QCoreApplication::applicationFilePath(), why);
    return !m_plainCopy.isEmpty();
}

QStringList tst_InstanceGuard::childArguments(const char *role, const QString &name, bool plainUser) const
{
    const QStringList arguments{QLatin1String(role), name};
    return plainUser ? squat::asPlainUser(m_plainCopy, arguments, m_reachable->libraryFolder()) : arguments;
}

int tst_InstanceGuard::runProbe(const QString &name, bool plainUser)
{
    QProcess probe;
    probe.start(QCoreApplication::applicationFilePath(), childArguments("--probe", name, plainUser));
    // The guard answers from this process's event loop, so wait without blocking it.
    QSignalSpy finished(&probe, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    if (!finished.wait(10000))
        return -1;
    return probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -2;
}

bool tst_InstanceGuard::startServer(QProcess &server, const QString &name, bool plainUser, QString *problem)
{
    server.start(QCoreApplication::applicationFilePath(), childArguments("--serve", name, plainUser));
    if (!server.waitForStarted(5000))
        return false;
    QElapsedTimer timer;
    timer.start();
    while (!server.canReadLine() && timer.elapsed() < 10000 && server.state() == QProcess::Running)
        server.waitForReadyRead(200);
    const QString line = QString::fromUtf8(server.readLine().trimmed());
    if (problem)
        *problem = line.section(QLatin1Char(' '), 1);
    return line.section(QLatin1Char(' '), 0, 0) == QLatin1String("listening");
}

void tst_InstanceGuard::secondStartWakesTheFirst()
{
    const QString name = uniqueName();
    InstanceGuard guard(name);
    QSignalSpy showUp(&guard, &InstanceGuard::showUp);
    QCOMPARE(guard.start(), InstanceGuard::Outcome::Listening);

    QCOMPARE(runProbe(name), int(ExitAnswered));
    QTRY_COMPARE_WITH_TIMEOUT(showUp.count(), 1, 20000);
    QCOMPARE(runProbe(name), int(ExitAnswered));
    QTRY_COMPARE_WITH_TIMEOUT(showUp.count(), 2, 20000);
}

void tst_InstanceGuard::startAgainstRunningClient()
{
    const QString name = uniqueName();
    QProcess server;
    QVERIFY(startServer(server, name));

    InstanceGuard guard(name);
    QCOMPARE(guard.start(), InstanceGuard::Outcome::AnotherAnswered);
    QVERIFY(!guard.isListening());
    QVERIFY(server.waitForReadyRead(5000) || server.canReadLine());
    QCOMPARE(server.readLine().trimmed(), QByteArray("showUp"));

    server.kill();
    server.waitForFinished(5000);
    QLocalServer::removeServer(name); // the killed server leaves its socket file behind
}

void tst_InstanceGuard::nameLeftByCrashedClientIsTaken()
{
    const QString name = uniqueName();
    QProcess server;
    QVERIFY(startServer(server, name));
    server.kill(); // no clean-up: the name stays behind
    QVERIFY(server.waitForFinished(5000));

    InstanceGuard guard(name);
    QSignalSpy showUp(&guard, &InstanceGuard::showUp);
    QCOMPARE(guard.start(), InstanceGuard::Outcome::Listening);
    QCOMPARE(runProbe(name), int(ExitAnswered));
    QTRY_COMPARE_WITH_TIMEOUT(showUp.count(), 1, 20000);
}

void tst_InstanceGuard::everyConnectionIsTakenAndCounted()
{
    const QString name = uniqueName();
    InstanceGuard guard(name);
    QSignalSpy showUp(&guard, &InstanceGuard::showUp);
    QCOMPARE(guard.start(), InstanceGuard::Outcome::Listening);

    // Many wake-ups at once, more than a listen queue holds: each is taken, closed and counted.
    const int count = 60;
    QList<QLocalSocket *> sockets;
    for (int i = 0; i < count; ++i) {
        auto *socket = new QLocalSocket(this);
        socket->connectToServer(name);
        sockets << socket;
    }
    QTRY_COMPARE_WITH_TIMEOUT(showUp.count(), count, 10000);
    // The guard closes its side, so every client sees the link go.
    for (QLocalSocket *socket : qAsConst(sockets))
        QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QLocalSocket::UnconnectedState, 20000);
    qDeleteAll(sockets);
    QCOMPARE(runProbe(name), int(ExitAnswered));
}

void tst_InstanceGuard::staleNameRule_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("remove");
    QTest::newRow("no server") << int(QLocalSocket::ServerNotFoundError) << true;
    QTest::newRow("refused") << int(QLocalSocket::ConnectionRefusedError) << true;
    QTest::newRow("timed out") << int(QLocalSocket::SocketTimeoutError) << false;
    QTest::newRow("access denied") << int(QLocalSocket::SocketAccessError) << false;
}

void tst_InstanceGuard::staleNameRule()
{
    QFETCH(int, error);
    QFETCH(bool, remove);
    QCOMPARE(InstanceGuard::mayRemoveStaleName(QLocalSocket::LocalSocketError(error)), remove);
}

void tst_InstanceGuard::defaultNameFitsASocket_data()
{
    QTest::addColumn<QByteArray>("variable"); // the one pointing at the folder of that length
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("kept");
    // 84 + "/" + the 22 bytes of the name + NUL is the 108 bytes of a socket's name.
    QTest::newRow("short runtime folder") << QByteArray("XDG_RUNTIME_DIR") << 40 << true;
    QTest::newRow("longest that fits") << QByteArray("XDG_RUNTIME_DIR") << 84 << true;
    QTest::newRow("one byte more") << QByteArray("XDG_RUNTIME_DIR") << 85 << false;
    // No runtime folder set: Qt makes one under $TMPDIR, here deep in a home folder.
    QTest::newRow("deep temporary folder") << QByteArray("TMPDIR") << 150 << false;
}

// Wherever the user's runtime or temporary folder lies, the client listens under the default name
// and a second start reaches it.
void tst_InstanceGuard::defaultNameFitsASocket()
{
    QFETCH(QByteArray, variable);
    QFETCH(int, length);
    QFETCH(bool, kept);
    QTemporaryDir base(QStringLiteral("/tmp/guard-XXXXXX")); // not under $TMPDIR: its length is the test's
    QVERIFY(base.isValid());
    const QString folder = base.path() + QLatin1Char('/') + QString(length - base.path().size() - 1, QLatin1Char('r'));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv(variable.constData(), folder.toLocal8Bit());
    const QString name = InstanceGuard::defaultName();
    auto restore = [&](const char *key, const QByteArray &value) {
        if (value.isNull())
            qunsetenv(key);
        else
            qputenv(key, value);
    };
    restore("XDG_RUNTIME_DIR", oldRuntime);
    restore("TMPDIR", oldTmp);

    const QString fallback = QStringLiteral("/tmp/korvane-%1/").arg(::getuid()) + InstanceGuard::socketName();
    QCOMPARE(name, kept ? folder + QLatin1Char('/') + InstanceGuard::socketName() : fallback);
    QVERIFY(QFile::encodeName(name).size() < 108);
    if (!kept && runProbe(name) == int(ExitAnswered))
        QSKIP("a client of this user already answers in /tmp/korvane-<uid>: it is not this test's to stop");
    InstanceGuard guard(name);
    QCOMPARE(guard.start(), InstanceGuard::Outcome::Listening);
    QCOMPARE(runProbe(name), int(ExitAnswered));
}

namespace {
enum Listener { NoListener, OnTheBareName, InsideTheFolder };
}

void tst_InstanceGuard::socketFolderMadeFirstByAnotherUser_data()
{
    QTest::addColumn<int>("kind");      // what stands at <base>/korvane-<uid> before the start
    QTest::addColumn<int>("listener");  // where another user's process listens
    QTest::addColumn<bool>("usable");   // the folder is this user's private one and the client listens in it
    // (outcomes: 0 another client of this user answered, 1 listening, 2 not listening)
    using K = squat::Kind;
    QTest::newRow("absent") << int(K::Absent) << int(NoListener) << true;
    QTest::newRow("another user's 0700 folder") << int(K::OtherFolder0700) << int(NoListener) << false;
    QTest::newRow("another user's 0777 folder") << int(K::OtherFolder0777) << int(NoListener) << false;
    QTest::newRow("a link to a folder") << int(K::LinkToFolder) << int(NoListener) << false;
    QTest::newRow("a plain file") << int(K::PlainFile) << int(NoListener) << false;
    QTest::newRow("another user listening on the bare name") << int(K::OtherFolder0700) << int(OnTheBareName) << false;
    QTest::newRow("another user listening inside this user's own 0777 folder")
        << int(K::OwnFolder0777) << int(InsideTheFolder) << true;
}

// With a runtime folder too long for the socket's name the client falls back to
// <socket base>/korvane-<uid>. Whatever another local user made there first, nothing of theirs
// is changed, no name they can listen on is taken for this user's client, and the client starts:
// in its own private folder, or unreachable with the reason.
void tst_InstanceGuard::socketFolderMadeFirstByAnotherUser()
{
    QFETCH(int, kind);
    QFETCH(int, listener);
    QFETCH(bool, usable);
    squat::SocketBase base;
    QVERIFY(base.isValid());
    const QString folder = base.path() + QStringLiteral("/korvane-%1").arg(::geteuid());
    SQUAT_SKIP_WITHOUT_OTHER_USER(listener != NoListener || squat::needsOtherUser(squat::Kind(kind)));
    QString why;
    QVERIFY2(base.make(folder, squat::Kind(kind), &why), qPrintable(why));
    const int modeBefore = squat::modeOf(folder);
    const qint64 ownerBefore = squat::ownerOf(folder);

    // A runtime folder of 98 bytes: with "/HALVORN-KORVANE-CLIENT" too long for a socket's name.
    QTemporaryDir runtimeBase(QStringLiteral("/tmp/guard-XXXXXX"));
    QVERIFY(runtimeBase.isValid());
    const QString runtime = runtimeBase.path() + QLatin1Char('/') + QString(98 - runtimeBase.path().size() - 1, QLatin1Char('r'));
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    QProcess squatter;
    squatter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (listener != NoListener) {
        const QString at = (listener == OnTheBareName ? base.path() : folder) + QLatin1Char('/') + InstanceGuard::socketName();
        squatter.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve-as-other"), at});
        QVERIFY(squatter.waitForStarted(5000));
        QVERIFY2(squatter.waitForReadyRead(10000) && squatter.readLine().trimmed() == "listening",
                 "another user's listener did not start (see its message above)");
        QCOMPARE(squat::ownerOf(at), qint64(squat::kOtherUid));
    }

    QString name;
    QString problem;
    InstanceGuard::Outcome outcome = InstanceGuard::Outcome::AnotherAnswered;
    std::unique_ptr<InstanceGuard> guard;
    {
        EnvironmentScope scope;
        scope.set("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        scope.set("TMPDIR", base.path().toLocal8Bit()); // where a bare name would lie
        scope.set("KORVANE_SOCKET_BASE", base.path().toLocal8Bit());
        name = InstanceGuard::defaultName(&problem);
        guard = std::make_unique<InstanceGuard>(name);
        outcome = guard->start(5000);
    }

    // Nothing of the other user's changed, nor the folder a link points at.
    if (kind == int(squat::Kind::LinkToFolder)) {
        QCOMPARE(squat::modeOf(base.target()), 0755);
        QVERIFY(QFileInfo(folder).isSymLink());
    }
    if (!usable) {
        QCOMPARE(squat::ownerOf(folder), ownerBefore);
        QCOMPARE(squat::modeOf(folder), modeBefore);
    }
    if (usable) {
        QCOMPARE(name, folder + QLatin1Char('/') + InstanceGuard::socketName());
        QCOMPARE(squat::ownerOf(folder), qint64(::geteuid()));
        QCOMPARE(squat::modeOf(folder), 0700);
        QCOMPARE(int(outcome), int(InstanceGuard::Outcome::Listening));
        // A second start of this user reaches this client.
        QCOMPARE(runProbe(name), int(ExitAnswered));
    } else {
        // The client starts, unreachable, and says why: no other user's listener answered for it.
        QCOMPARE(int(outcome), int(InstanceGuard::Outcome::NotListening));
        QCOMPARE(name, QString());
        QVERIFY2(problem.contains(folder), qPrintable(problem));
        QVERIFY(!guard->problem().isEmpty());
    }
    if (listener == InsideTheFolder)
        QVERIFY2(guard->problem().contains(QStringLiteral("uid %1").arg(squat::kOtherUid)), qPrintable(guard->problem()));
    guard.reset();
    if (squatter.state() != QProcess::NotRunning) {
        squatter.kill();
        squatter.waitForFinished(5000);
    }
}

void tst_InstanceGuard::plainUserMeetsAnotherUsersListener_data()
{
    QTest::addColumn<bool>("closed"); // the folder is this user's private one by the time the client starts
    QTest::newRow("in its own private folder") << true;
    QTest::newRow("in its own folder still open to everyone") << false;
}

// Another user listened in the plain user's socket folder while that was open to everyone, on a
// socket only its owner may connect to, so the plain user's probe is refused rather than
// answered. In a folder that is now this user's alone the client takes the name back and a second
// start of this user reaches it; in a folder still open to everyone nothing of the other user's
// is touched.
void tst_InstanceGuard::plainUserMeetsAnotherUsersListener()
{
    QFETCH(bool, closed);
    SQUAT_SKIP_WITHOUT_OTHER_USER(true);
    QString why;
    QVERIFY2(reachablePlainCopy(&why), qPrintable(why));
    squat::SocketBase base;
    QVERIFY(base.isValid());
    const QString folder = base.path() + QStringLiteral("/korvane-%1").arg(squat::kPlainUid);
    QVERIFY2(base.make(folder, squat::Kind::PlainUsersFolder0777, &why), qPrintable(why));
    const QString name = folder + QLatin1Char('/') + InstanceGuard::socketName();
    const QByteArray path = QFile::encodeName(name);
    const squat::HeldByAnotherProcess listener(true, [&path] {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.constData(), size_t(path.size()) + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        return fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
               && ::chmod(path.constData(), 0600) == 0 && ::listen(fd, 4) == 0;
    });
    QVERIFY2(listener.ready(), "the other user's listener did not start");
    QCOMPARE(squat::ownerOf(name), qint64(squat::kOtherUid));
    if (closed)
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);

    QProcess client;
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QString problem;
    const bool listening = startServer(client, name, true, &problem);
    if (closed) {
        QVERIFY2(listening, qPrintable(QStringLiteral("the client did not listen (exit code %1)").arg(client.exitCode())));
        QVERIFY2(problem.contains(QStringLiteral("uid %1").arg(squat::kOtherUid)), qPrintable(problem));
        QCOMPARE(squat::ownerOf(name), qint64(squat::kPlainUid));
        QCOMPARE(runProbe(name, true), int(ExitAnswered));
    } else {
        QVERIFY(!listening);
        QVERIFY(client.state() == QProcess::NotRunning || client.waitForFinished(10000));
        QCOMPARE(client.exitCode(), int(ExitNotListening));
        QCOMPARE(squat::ownerOf(name), qint64(squat::kOtherUid));
    }
    client.kill();
    client.waitForFinished(5000);
}

// A client of this user that takes no connection within the probe's time (busy, its queue full)
// may still run: its name is neither removed nor listened over, and this start runs unreachable,
// saying why.
void tst_InstanceGuard::busyClientKeepsItsName()
{
    QTemporaryDir folder(QStringLiteral("/tmp/guard-XXXXXX"));
    QVERIFY(folder.isValid());
    const QString name = folder.path() + QLatin1Char('/') + InstanceGuard::socketName();
    const QByteArray path = QFile::encodeName(name);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()) + 1);
    const int busy = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(busy >= 0);
    QVERIFY(::bind(busy, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 && ::listen(busy, 0) == 0);
    // Connections it never takes, until its queue holds no more.
    QList<int> waiting;
    for (bool full = false; !full && waiting.size() < 16;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        full = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 && errno == EAGAIN;
        waiting << fd;
    }
    struct stat before;
    QCOMPARE(::lstat(path.constData(), &before), 0);

    InstanceGuard guard(name);
    QCOMPARE(guard.start(200), InstanceGuard::Outcome::NotListening);
    QVERIFY(!guard.isListening());
    struct stat after;
    QCOMPARE(::lstat(path.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QVERIFY2(guard.problem().contains(name), qPrintable(guard.problem()));
    for (const int fd : qAsConst(waiting))
        ::close(fd);
    ::close(busy);
}

int main(int argc, char **argv)
{
    squat::runAsPlainUserIfAsked(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--probe") == 0)
        return probeChild(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--serve") == 0)
        return serveChild(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--serve-as-other") == 0)
        return serveAsOtherChild(argc, argv);
    QCoreApplication app(argc, argv);
    tst_InstanceGuard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_InstanceGuard.moc"
