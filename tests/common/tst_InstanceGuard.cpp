// The single-instance guard between two real processes: this test program, started again with
// "--probe <name>" or "--serve <name>", is the other client.

#include "InstanceGuard.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QLocalServer>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <cstdio>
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

// A running client: listen, print one line per wake-up, end after 20 s at the latest.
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
    std::printf("listening\n");
    std::fflush(stdout);
    return app.exec();
}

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

private:
    int runProbe(const QString &name);
    bool startServer(QProcess &server, const QString &name);
};

int tst_InstanceGuard::runProbe(const QString &name)
{
    QProcess probe;
    probe.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--probe"), name});
    // The guard answers from this process's event loop, so wait without blocking it.
    QSignalSpy finished(&probe, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    if (!finished.wait(10000))
        return -1;
    return probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -2;
}

bool tst_InstanceGuard::startServer(QProcess &server, const QString &name)
{
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), name});
    if (!server.waitForStarted(5000))
        return false;
    QElapsedTimer timer;
    timer.start();
    while (!server.canReadLine() && timer.elapsed() < 10000)
        server.waitForReadyRead(200);
    return server.readLine().trimmed() == "listening";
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

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--probe") == 0)
        return probeChild(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--serve") == 0)
        return serveChild(argc, argv);
    QCoreApplication app(argc, argv);
    tst_InstanceGuard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_InstanceGuard.moc"
