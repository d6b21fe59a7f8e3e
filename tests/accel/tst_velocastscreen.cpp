// Velocast's windows on a real X server of the test's own (Xvfb, display chosen by the server),
// found with xdotool by the program's process id: the home window that only -show opens (in the
// running copy for a second start), with the named teaming rows, the repair offer when the driver is missing, and no window at all when the
// offer was turned off. BVL_SCREENSHOT_DIR keeps the pictures.

#include "XvfbServer.h"
#include "winImage.h"
#include "Registry.h"
#include "TempEnv.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QScreen>
#include <QtTest>

#include <cstdio>

namespace {

// Runs the built Velocast program as a separate process on a private X display and judges it from
// outside: by the windows xdotool finds, pixels grabbed from the screen, exit codes, and the calls
// that the fakedriver process writes to a recording. A fresh directory tree is laid out before
// each data row, and the environment set up for it is handed to the programs as they start. After
// the row the programs end first, then the daemon, then the tree they were using. The X server
// must be up before QApplication is made and must outlast it.
QString bin(const char *name)
{
    return qEnvironmentVariable("KORVANE_TEST_BIN") + QLatin1Char('/') + QLatin1String(name);
}

const char kProfile[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<profiles>\n <profile name=\"Default\">\n"
                        "  <map type=\"app\"><treat target=\"Korvane.exe\" priority=\"2\"/></map>\n"
                        " </profile>\n</profiles>\n";
const char kSettings[] = "Software\\Brannic Networks\\Accelerator\\Settings";
const char kBvl[] = "Software\\Brannic Networks\\Accelerator\\Settings\\BVL";

XvfbServer g_xvfb;

// The bound of a wait on another process (starting, answering, ending): a program of the suite
// starting under X beside a busy loop on every core can take many seconds, and a quiet machine
// never waits this long.
constexpr int kProcessMs = 60000;

// xdotool's answer, one line per window; empty when it finds none or is missing.
QStringList xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    // False covers a timeout and a tool that cannot be started, so callers see both as an empty
    // list.
    if (!p.waitForFinished(kProcessMs))
        return {};
    // Skipping empty parts drops the piece after the last newline, so the size of the list is the
    // number of windows.
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList visibleWindowsOf(const QProcess *p)
{
    return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                    QString::number(p->processId())});
}

QSize windowSize(const QString &id)
{
    // Starts as an invalid size (-1 by -1), so a window that has gone matches no expected size and
    // a polling caller tries again.
    QSize s;
    for (const QString &line : xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id})) {
        // "WIDTH=294" gives 294 after its six leading characters; the height's prefix has seven.
        // The tool's other lines are passed over.
        if (line.startsWith(QLatin1String("WIDTH=")))
            s.setWidth(line.mid(6).toInt());
        else if (line.startsWith(QLatin1String("HEIGHT=")))
            s.setHeight(line.mid(7).toInt());
    }
    return s;
}

// Where the opaque pixels of the picture appear in the image, exactly.
int occurrences(const QImage &image, const QImage &picture)
{
    const QImage hay = image.convertToFormat(QImage::Format_ARGB32);
    const QImage needle = picture.convertToFormat(QImage::Format_ARGB32);
    // Only fully opaque pixels are compared: a half-transparent one is blended with whatever lies
    // under it, so its colour on the screen is not the picture's own.
    QVector<QPoint> opaque;
    for (int y = 0; y < needle.height(); ++y)
        for (int x = 0; x < needle.width(); ++x)
            if (qAlpha(needle.pixel(x, y)) == 255)
                opaque << QPoint(x, y);
    // With no pixel to compare, every position would count as a match; a null or wholly
    // transparent picture gives 0 instead.
    if (opaque.isEmpty())
        return 0;
    int found = 0;
    // Tries each position where the picture fits whole: in an image 10 wide, a picture 4 wide
    // starts at x 0 to 6. A picture larger than the image gives 0.
    for (int y = 0; y + needle.height() <= hay.height(); ++y)
        for (int x = 0; x + needle.width() <= hay.width(); ++x) {
            // The comparison masks with 0xFFFFFF, which leaves out alpha, so the alpha a screen
            // grab carries does not matter.
            bool all = true;
            for (const QPoint &o : opaque)
                if ((hay.pixel(x + o.x(), y + o.y()) & 0xFFFFFF) != (needle.pixel(o) & 0xFFFFFF)) {
                    all = false;
                    break;
                }
            found += all;
        }
    return found;
}

// Does nothing when the variable is unset or empty. The directory must exist already, as
// QImage::save makes none.
void save(const QImage &image, const char *name)
{
    const QString dir = qEnvironmentVariable("BVL_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        image.save(dir + QLatin1Char('/') + QLatin1String(name));
}

} // namespace

// One object serves every row, so its members carry state from init() to cleanup(): the paths are
// set anew each time, the daemon object is used again, and the list of programs must be empty
// before the next row.
class TestVelocastScreen : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempEnv> env;
    QString app, recording, driverFile;
    QProcess daemon;
    // What start() made. cleanup() deletes these, so a pointer from start() is good only until the
    // row ends.
    QList<QProcess *> running;

    // Returns without waiting, so the caller waits for the start itself. The environment is copied
    // at the call: the directories init() put there and the display set in main() reach the
    // program this way.
    QProcess *start(const QStringList &args, const QString &periods = QStringLiteral("200,0,50"))
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        e.insert(QStringLiteral("VELOCAST_PERIODS"), periods);
        e.insert(QStringLiteral("VELOCAST_MESSAGE_LOG"), env->root() + QStringLiteral("/boxes.txt"));
        auto *p = new QProcess(this);
        p->setProcessEnvironment(e);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(app + QStringLiteral("/Velocast"), args);
        running << p;
        return p;
    }
    void startDaemon(const QStringList &extra = {})
    {
        // Only the error channel is forwarded. Standard output has to stay readable here, because
        // its first bytes are the sign that the daemon is ready.
        daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon.start(bin("fakedriver"), QStringList{QStringLiteral("--record"), recording} + extra);
        QVERIFY(daemon.waitForStarted(kProcessMs));
        QVERIFY(daemon.waitForReadyRead(kProcessMs));
    }
    // Reads the whole recording anew at each call, so it can be polled. A line with name
    // "SetTeamingInterface" and in "0200000000000000" becomes the two joined by a space. A file
    // not there yet gives an empty list, and a half-written line gives a lone space that matches
    // no expected call.
    QStringList recorded() const
    {
        QFile file(recording);
        QStringList calls;
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.isEmpty()) {
                    const QJsonObject o = QJsonDocument::fromJson(line).object();
                    calls << o.value(QStringLiteral("name")).toString() + QLatin1Char(' ') + o.value(QStringLiteral("in")).toString();
                }
        return calls;
    }
    // One message to the running copy's hidden window, answered: it has done all before it.
    bool answered() const
    {
        QLocalSocket socket;
        socket.connectToServer(env->root() + QStringLiteral("/run/Brannic-Accelerator-Main"));
        if (!socket.waitForConnected(kProcessMs))
            return false;
        QByteArray m(20, '\0');
        m[4] = 7; // the interprocess message with a wParam that does nothing
        socket.write(m);
        // The answer may arrive in pieces, so this waits until eight bytes are there; the time
        // limit applies to each wait, not to the whole loop.
        while (socket.bytesAvailable() < 8)
            if (!socket.waitForReadyRead(kProcessMs))
                return false;
        return socket.read(8) == QByteArray(8, '\0');
    }
    // Takes the decimal id xdotool prints. An empty id would turn into 0, which grabs the whole
    // screen, so pass a window that was found.
    QImage grab(const QString &id)
    {
        return QGuiApplication::primaryScreen()->grabWindow(WId(id.toULongLong())).toImage();
    }

private slots:
    void initTestCase()
    {
        // Without the tool every search comes back empty, and the rows that expect no window would
        // pass without having looked.
        QVERIFY2(!xdotool({QStringLiteral("version")}).isEmpty(), "xdotool is needed (scripts/install-deps.sh)");
    }
    void init()
    {
        env = std::make_unique<TempEnv>();
        const QString run = env->root() + QStringLiteral("/run");
        QDir().mkpath(run);
        // A runtime directory is meant to be open to its owner alone.
        QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", run.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (env->root() + QStringLiteral("/config")).toLocal8Bit());
        app = env->root() + QStringLiteral("/QzvAccelerator");
        QDir().mkpath(app);
        // The program runs from a copy in the row's own tree, with its library and profile beside
        // it. QFile::copy keeps the permissions, so the copy can still be executed.
        QVERIFY(QFile::copy(bin("Velocast"), app + QStringLiteral("/Velocast")));
        QVERIFY(QFile::copy(bin("libBvlUI.so"), app + QStringLiteral("/libBvlUI.so")));
        QFile profile(app + QStringLiteral("/Profile-Default.xml"));
        QVERIFY(profile.open(QIODevice::WriteOnly));
        profile.write(kProfile);
        profile.close();
        const QString drivers = env->dataHome() + QStringLiteral("/halvorn/drives/C/Windows/System32/drivers");
        QDir().mkpath(drivers);
        driverFile = drivers + QStringLiteral("/brannicDrv.sys");
        QFile driver(driverFile);
        QVERIFY(driver.open(QIODevice::WriteOnly));
        driver.write(QByteArray::fromHex("BD04EFFE00000100" "02000100" "04000300"));
        driver.close();
        recording = env->root() + QStringLiteral("/recording.jsonl");
    }
    // Qt Test calls this after a failed row too, so programs may still be running. Each is asked
    // to end first and killed only when it does not.
    void cleanup()
    {
        for (QProcess *p : running) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(kProcessMs)) {
                    p->kill();
                    p->waitForFinished(kProcessMs);
                }
            }
            delete p;
        }
        running.clear();
        if (daemon.state() != QProcess::NotRunning) {
            daemon.terminate();
            daemon.waitForFinished(kProcessMs);
        }
        // Last, because the programs and the daemon work with files and a socket under this root.
        env.reset();
    }

    void startSwitches_data();
    void startSwitches();
    void repairOfferWithoutTheDriver_data();
    void repairOfferWithoutTheDriver();
    void noEngineLightNoWindow();
};

// Both counts are windows of the first process, since the second start is expected to hand over
// and end. The row with -SHOW checks that the case of the switch does not matter.
void TestVelocastScreen::startSwitches_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<int>("shownByFirst"); // home windows after the first start
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<int>("shownAfterSecond");
    const QStringList none, hidden{QStringLiteral("-h")}, show{QStringLiteral("-show")};
    QTest::newRow("no switch (the client's start), then again") << none << 0 << none << 0;
    QTest::newRow("-h (the login's start), then again") << hidden << 0 << hidden << 0;
    QTest::newRow("-show, then again: still one") << show << 1 << show << 1;
    QTest::newRow("no switch, then -SHOW") << none << 0 << QStringList{QStringLiteral("-SHOW")} << 1;
    QTest::newRow("-h, then -show") << hidden << 0 << show << 1;
    QTest::newRow("-show, then no switch") << show << 1 << none << 1;
}

void TestVelocastScreen::startSwitches()
{
    QFETCH(QStringList, first);
    QFETCH(int, shownByFirst);
    QFETCH(QStringList, second);
    QFETCH(int, shownAfterSecond);
    // The two names stand for two interfaces, hence two rows in the window: its expected height is
    // 250 + 2 * 26 + 24 = 326.
    startDaemon({QStringLiteral("--wan-metrics"), QStringLiteral("20,10"), QStringLiteral("--wan-traffic"),
                 QStringLiteral("125000"), QStringLiteral("--wan-names"), QStringLiteral("Ethernet,Wi-Fi")});
    // Written before the program starts, so the values are there when it first reads its settings.
    platform::RegistryStore store;
    QCOMPARE(store.setValue(platform::RegHive::CurrentUser, kBvl, "TeamingOn", platform::RegValue::fromDword(1)),
             platform::RegResult::Ok);
    QCOMPARE(store.setValue(platform::RegHive::CurrentUser, kBvl, "TeamingProfile", platform::RegValue::fromDword(2)),
             platform::RegResult::Ok);
    QProcess *v = start(first, QStringLiteral("200,0,50,300"));
    QVERIFY(v->waitForStarted(kProcessMs));
    // Teaming runs: the rates reach the library whether it shows or not.
    QTRY_VERIFY_WITH_TIMEOUT(recorded().contains(QStringLiteral("SetTeamingInterface 0200000000000000")), kProcessMs);
    // A window may appear a little after the message is answered, so its presence is polled.
    // Absence cannot be polled for, as it holds at the very start; it is checked once, after the
    // answer.
    const auto expectShown = [&](int n) {
        QVERIFY(answered()); // start-up and every message before this one are done
        if (n)
            QTRY_COMPARE_WITH_TIMEOUT(visibleWindowsOf(v).size(), n, 20000);
        else
            QVERIFY(visibleWindowsOf(v).isEmpty());
    };
    expectShown(shownByFirst);
    QProcess *again = start(second);
    QVERIFY(again->waitForFinished(kProcessMs));
    QCOMPARE(again->exitCode(), 0);
    QVERIFY(visibleWindowsOf(again).isEmpty());
    expectShown(shownAfterSecond);

    if (shownAfterSecond) {
        const QString home = visibleWindowsOf(v).value(0);
        QVERIFY(xdotool({QStringLiteral("getwindowname"), home}).value(0).endsWith(QLatin1String(" Pro")));
        // Two interfaces: two rows, the window ends 24 pixels below the top of the third row.
        QTRY_COMPARE_WITH_TIMEOUT(windowSize(home), QSize(294, 250 + 2 * 26 + 24), 20000);
        // Both switches show the "on" picture; the rates area has its own background.
        QImage shot;
        // The grab is assigned inside the condition, so shot keeps the very frame that passed and
        // the checks below look at that same frame.
        QTRY_VERIFY_WITH_TIMEOUT(
            occurrences(shot = grab(home), CImageResource::Pixmap(1045, CImageResource::Icon).toImage()) == 2, 20000);
        QCOMPARE(occurrences(shot, CImageResource::Pixmap(1046, CImageResource::Icon).toImage()), 0);
        QCOMPARE(shot.pixelColor(20, 250 - 3), QColor(0xF1, 0xF7, 0xEC));
        // One row is enough for the kept picture; the others would overwrite it.
        if (qstrcmp(QTest::currentDataTag(), "-h, then -show") == 0) {
            QTest::qWait(1000); // a few samples with moving counters
            save(grab(home), "home-window.png");
        }
    }
    v->terminate();
    QVERIFY(v->waitForFinished(kProcessMs));
    QCOMPARE(v->exitCode(), 0);
    QVERIFY(recorded().contains(QStringLiteral("SetTeamingInterface 0000000000000000")));
}

void TestVelocastScreen::repairOfferWithoutTheDriver_data()
{
    QTest::addColumn<bool>("driverFile");
    QTest::newRow("no device") << true;
    QTest::newRow("no device, no driver file") << false;
}

// No daemon is started here, which is what makes the device missing. The fetched flag hides the
// member of the same name, so the path is reached through this.
void TestVelocastScreen::repairOfferWithoutTheDriver()
{
    QFETCH(bool, driverFile);
    if (!driverFile)
        QVERIFY(QFile::remove(this->driverFile));
    QProcess *v = start({QStringLiteral("-h")});
    QVERIFY(v->waitForStarted(kProcessMs));
    QStringList windows;
    QTRY_VERIFY_WITH_TIMEOUT(!(windows = visibleWindowsOf(v)).isEmpty(), kProcessMs);
    QCOMPARE(windows.size(), 1);
    const QString title = xdotool({QStringLiteral("getwindowname"), windows.first()}).value(0);
    QVERIFY2(!title.isEmpty(), "the repair offer has its title");
    if (driverFile) {
        QTest::qWait(300);
        save(grab(windows.first()), "repair-dialog.png");
    }
    QVERIFY(!QFile::exists(env->root() + QStringLiteral("/boxes.txt"))); // an offer, not an error box
    v->terminate(); // Cancel
    QVERIFY(v->waitForFinished(kProcessMs));
    QCOMPARE(v->exitCode(), 1);
}

void TestVelocastScreen::noEngineLightNoWindow()
{
    // Set before the start, with no daemon running: the same state that brings up the repair offer
    // in the test above.
    QCOMPARE(platform::RegistryStore().setValue(platform::RegHive::LocalMachine, kSettings, "NoEngineLight",
                                                platform::RegValue::fromDword(1)),
             platform::RegResult::Ok);
    QElapsedTimer t;
    t.start();
    QProcess *v = start({QStringLiteral("-h")});
    QVERIFY(v->waitForStarted(kProcessMs));
    bool windowSeen = false;
    // Looks again and again while the program lives, since a window shown briefly would be gone by
    // the end. The short wait is the pause between looks and also lets QProcess notice the exit,
    // as no event loop runs here.
    while (v->state() == QProcess::Running && t.elapsed() < kProcessMs) {
        windowSeen |= !visibleWindowsOf(v).isEmpty();
        v->waitForFinished(20);
    }
    // It ends by itself, with nothing shown; how fast a program starts and ends depends on what else
    // the machine runs, so only the bound of the loop above holds it.
    QVERIFY2(v->state() == QProcess::NotRunning, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(v->exitCode(), 1);
    QVERIFY(!windowSeen);
    QVERIFY(!QFile::exists(env->root() + QStringLiteral("/boxes.txt")));
}

// Written out instead of using QTEST_MAIN because the display's name is known only once the server
// runs, and QApplication reads it when it is made.
int main(int argc, char **argv)
{
    const QByteArray display = g_xvfb.start();
    if (display.isEmpty()) {
        std::fprintf(stderr, "tst_velocastscreen: Xvfb did not start (scripts/install-deps.sh installs it)\n");
        g_xvfb.stop();
        return 1;
    }
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    int result;
    {
        // The inner scope destroys the test and then the application, closing its X connection
        // before the server is stopped.
        QApplication application(argc, argv);
        TestVelocastScreen test;
        result = QTest::qExec(&test, argc, argv);
    }
    g_xvfb.stop();
    return result;
}

#include "tst_velocastscreen.moc"
