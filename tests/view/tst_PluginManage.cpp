// The plug-in installer page against a planted shipped tree and a seeded registry: which hosts
// are found and how they are named, the install states, the warning while a host runs, and the
// outcome signal of the add pass.

#include "ChildRun.h"
#include "FileHasher.h"
#include "FormPluginManage.h"
#include "ModalAnswer.h"
#include "PluginTable.h"
#include "QtRegistry.h"
#include "TempEnv.h"
#include "TestFiles.h"
#include "WorkerThread.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QtTest>

namespace {

// The two contents have the same length and differ in their last digit alone, so a check that
// compared file sizes would take the old plug-in for the current one; telling them apart needs the
// bytes.
const QString kShipped2014 = QStringLiteral("Trelvix 2014 build 7");
const QString kOld2014 = QStringLiteral("Trelvix 2014 build 3");

bool writeFile(const QString &path, const QByteArray &bytes) { return writeTestFile(path, bytes); }

// Gives the marker text "<missing>" when the path cannot be opened, so that an absent file and an
// empty one compare differently, and a failed comparison shows which of the two it was.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// One test's machine: the program folder with its shipped tree, host folders, the registry.
struct Machine
{
    // The paths below hang from env.root(). The destructor body of Machine runs before this member
    // is destroyed, so the page's settings are put back while the environment still stands.
    TempEnv env;
    QString program() const { return env.root() + QStringLiteral("/prog"); }
    QString maxRoot() const { return program() + QStringLiteral("/plugins/1"); }
    QString mayaRoot() const { return program() + QStringLiteral("/plugins/2"); }

    // The program folder is static state of the page class, and a page starts its check while it
    // is being built. A test therefore declares its Machine first and its page after it; the page
    // is then also destroyed before the folder is reset.
    Machine() { FormPluginManage::setProgramFolder(program()); }
    // Puts back both static settings, so that the next test or data row does not inherit them. The
    // process lookup matters most: runningHostAsks() installs one that captures its local
    // variables by reference, and those are gone once the test returns.
    ~Machine()
    {
        FormPluginManage::setProgramFolder(QString());
        FormPluginManage::setProcessLookup(nullptr);
    }

    // Plants the shipped file for a year, for "2014" at plugins/1/2014/plugins/Trelvix2014.gup
    // under the program folder. A failing QVERIFY here marks the test as failed but returns from
    // this helper alone; the calling test runs on.
    void shipMax(const QString &year, const QByteArray &bytes)
    {
        QVERIFY(writeFile(maxRoot() + QLatin1Char('/') + year + QStringLiteral("/plugins/Trelvix") + year
                              + QStringLiteral(".gup"),
                          bytes));
    }
    // A 3ds Max installation registered under a table key ("2014_1"); returns its folder.
    QString installMax(const QString &key, const QString &registryKey)
    {
        // The folder ends in a slash, both in the registry value and in the result, and callers
        // append "plugins/..." to it directly. The host program file is what makes the
        // installation count: idsKeepCountingAndVersionsGrow() removes it and the host leaves the
        // list. The plugins folder starts empty, which is a host found without the plug-in.
        const QString folder = env.root() + QStringLiteral("/hosts/") + key + QLatin1Char('/');
        writeFile(folder + QStringLiteral("3dsmax"), "host program");
        QDir().mkpath(folder + QStringLiteral("plugins"));
        platform::regWriteString(platform::RegHive::LocalMachine, registryKey, QStringLiteral("Installdir"), folder);
        return folder;
    }
    // Registers a Maya host under a key that holds its version, with bin/maya as its host program.
    // No plug-in folders are made, so a test that wants files in place writes them itself.
    QString installMaya(const QString &version)
    {
        const QString folder = env.root() + QStringLiteral("/hosts/maya") + version + QLatin1Char('/');
        writeFile(folder + QStringLiteral("bin/maya"), "host program");
        platform::regWriteString(platform::RegHive::LocalMachine,
                                 QStringLiteral("SOFTWARE\\Autodesk\\Maya\\%1\\Setup\\InstallPath").arg(version),
                                 QStringLiteral("MAYA_INSTALL_LOCATION"), folder);
        return folder;
    }
};

// Flattens the page's list to "name=state" strings, such as "3ds Max 2014=right", in list order.
// One comparison then covers names, states, order and the number of entries. It reads the table's
// data, not the cells on screen.
QStringList listedNames(FormPluginManage &page)
{
    QStringList names;
    for (const PluginItem_c &item : *page.pluginTable()->getPluginList())
        names << item.name + QLatin1Char('=') + item.state;
    return names;
}

// Turns a table key into the registry key of that edition. The digit after the year carries two
// facts: 2 and 3 are the Design editions, and odd digits are the Chinese ones. "2012_3" gives
// SOFTWARE\Autodesk\3dsMaxDesign\14.0\MAX-1:804, and "2014_1" gives SOFTWARE\Autodesk\3dsMax\16.0.
QString registryKeyOf(const QString &key)
{
    static const QMap<QString, QString> sub = {
        {QStringLiteral("2010"), QStringLiteral("12.0")}, {QStringLiteral("2011"), QStringLiteral("13.0")},
        {QStringLiteral("2012"), QStringLiteral("14.0")}, {QStringLiteral("2013"), QStringLiteral("15.0")},
        {QStringLiteral("2014"), QStringLiteral("16.0")}, {QStringLiteral("2015"), QStringLiteral("17.0")},
        {QStringLiteral("2016"), QStringLiteral("18.0")}};
    const QString year = key.left(4);
    const int digit = key.right(1).toInt();
    const QString product = digit >= 2 ? QStringLiteral("3dsMaxDesign") : QStringLiteral("3dsMax");
    QString subKey = sub.value(year);
    // Up to 2012 the language has a subkey of its own, so four editions can be told apart. From
    // 2013 on the key ends at the version number, which is why the data rows for those years use
    // just the digits 1 and 3.
    if (year.toInt() <= 2012)
        subKey += (digit % 2 == 0) ? QStringLiteral("\\MAX-1:409") : QStringLiteral("\\MAX-1:804");
    return QStringLiteral("SOFTWARE\\Autodesk\\%1\\%2").arg(product, subKey);
}

// Serves twice: that the variable is set makes main() run the child's part instead of the tests,
// and its value is the program folder the child works on.
constexpr char kHeldCheckChild[] = "PLUGINMANAGE_HELD_CHECK_CHILD";

// A file read that stopped answering, as on a stalled share: held until the process ends (its
// own bound: 120 s), abort flag or not.
QSemaphore g_readHeld;
QSemaphore g_readGate;
// Runs in place of a read's normal start, on the thread that reads. It first reports through
// g_readHeld that the read was reached, then waits on g_readGate, which nobody releases, so the
// wait lasts its full 120 s unless the process ends sooner.
void holdTheRead(const QString &)
{
    g_readHeld.release();
    g_readGate.tryAcquire(1, 120000);
}

// In a child process (on the machine its parent set up, the program folder given), the end of a
// run as the page sees it: built with the login window, it goes after the quit's steps while its
// check of the installed files is stuck in a read, with a short stop bound.
int runHeldCheckChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The bound, the program folder and the read hook must be in place before the page is built,
    // because its constructor already starts the check. With 200 ms against a read held for 120 s,
    // the stop is certain to run out of time.
    WorkerThreadBase::setStopBoundMsForTests(200);
    FormPluginManage::setProgramFolder(qEnvironmentVariable(kHeldCheckChild));
    FileHasher::setReadHookForTests(&holdTheRead);
    auto *page = new FormPluginManage;
    // Waits until the check is really inside the held read; deleting the page earlier could meet a
    // check that still stops in time. Exit code 3 means this setup was not reached, and stays
    // distinct from the 1 the parent expects and the 0 of a delete that returned.
    if (!page->isChecking() || !g_readHeld.tryAcquire(1, 20000))
        return 3;
    delete page;
    return 0;   // not reached when the page's going keeps its bound
}

} // namespace

// Most slots follow one path: set up a Machine, build the page, wait until isChecking() turns
// false, run slotOneAddPlugin(), then compare the emitted state, the boxes seen, the files on disk
// and the list. The wait has to keep the event loop turning, since the check works on another
// thread and its result arrives through that loop.
class TestPluginManage : public QObject
{
    Q_OBJECT
private slots:
    void hostNames_data();
    void hostNames();
    void mayaName();
    void noHostShowsNone();
    void installStates_data();
    void installStates();
    void mayaPartialIsWrongAndUserSetupBackedUp();
    void unreadableFilesDiffer();
    void runningHostAsks_data();
    void runningHostAsks();
    void realProcessIsSeen();
    void idsKeepCountingAndVersionsGrow();
    void skips2009AndJoinsFolders();
    void twoHostsInstallByteForByte();
    void hostLoadsTheInstalledPlugin();
    void goingWithAHeldCheckKeepsItsBound();
};

// Gives 20 rows: four editions for each of 2010 to 2012, and two for each of 2013 to 2016. The
// labels are indexed by the key's digit, so "2011_2" expects "3ds Max 2011Design英文版", with no
// space before the edition.
void TestPluginManage::hostNames_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    const char *labels[] = {"英文版", "简体中文版", "Design英文版", "Design简体中文版"};
    for (const char *year : {"2010", "2011", "2012"}) {
        for (int d = 0; d < 4; ++d) {
            const QString key = QStringLiteral("%1_%2").arg(QLatin1String(year)).arg(d);
            QTest::newRow(qPrintable(key)) << key
                                           << QStringLiteral("3ds Max %1%2").arg(QLatin1String(year), QString::fromUtf8(labels[d]));
        }
    }
    // These years have no language in the name. The plain edition is the bare year, and the Design
    // one does take a space: "2014_3" expects "3ds Max 2014 Design版".
    for (const char *year : {"2013", "2014", "2015", "2016"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1_1").arg(QLatin1String(year))))
            << QStringLiteral("%1_1").arg(QLatin1String(year)) << QStringLiteral("3ds Max %1").arg(QLatin1String(year));
        QTest::newRow(qPrintable(QStringLiteral("%1_3").arg(QLatin1String(year))))
            << QStringLiteral("%1_3").arg(QLatin1String(year))
            << QStringLiteral("3ds Max %1 Design版").arg(QLatin1String(year));
    }
}

// A registered installation with the shipped plug-in in place is listed under its edition's name.
void TestPluginManage::hostNames()
{
    // The same bytes go into the shipped tree and the host, so the state must be "right" and a
    // wrong name is the one thing left to fail. The list and the visible cells are both compared,
    // as the state is a word in the first and a Chinese label in the second.
    QFETCH(QString, key);
    QFETCH(QString, name);
    Machine m;
    const QString year = key.left(4);
    m.shipMax(year, "gup " + year.toUtf8());
    const QString folder = m.installMax(key, registryKeyOf(key));
    QVERIFY(writeFile(folder + QStringLiteral("plugins/Trelvix") + year + QStringLiteral(".gup"), "gup " + year.toUtf8()));
    FormPluginManage page;
    QTRY_VERIFY_WITH_TIMEOUT(!page.isChecking(), 20000);
    QCOMPARE(listedNames(page), QStringList{name + QStringLiteral("=right")});
    QCOMPARE(page.tableWidget()->item(0, 0)->text(), name);
    QCOMPARE(page.tableWidget()->item(0, 2)->text(), QStringLiteral("已安装"));
    QCOMPARE(page.installedMaxVersions(), year);
}

// A Maya plug-in is three files in three folders. Each gets its own relative path as content, so
// two files mixed up with each other would not compare equal. The last comparison keeps Maya out
// of the version string, which carries 3ds Max years.
void TestPluginManage::mayaName()
{
    Machine m;
    for (const char *file : {"bin/quorbel.pyc", "bin/plug-ins/korvane.py", "scripts/usersetup.mel"})
        QVERIFY(writeFile(m.mayaRoot() + QStringLiteral("/2016/") + QLatin1String(file), file));
    const QString folder = m.installMaya(QStringLiteral("2016"));
    for (const char *file : {"bin/quorbel.pyc", "bin/plug-ins/korvane.py", "scripts/usersetup.mel"})
        QVERIFY(writeFile(folder + QLatin1String(file), file));
    FormPluginManage page;
    QTRY_VERIFY_WITH_TIMEOUT(!page.isChecking(), 20000);
    QCOMPARE(listedNames(page), QStringList{QStringLiteral("Maya2016=right")});
    QCOMPARE(page.installedMaxVersions(), QString());
}

void TestPluginManage::noHostShowsNone()
{
    Machine m;
    m.shipMax(QStringLiteral("2014"), kShipped2014.toUtf8());
    FormPluginManage page;
    QTRY_VERIFY_WITH_TIMEOUT(!page.isChecking(), 20000);
    // With no host the table is not left empty: it holds a single row whose first cell spans the
    // three columns. Code that counts rows must not take that one for a host.
    QCOMPARE(page.tableWidget()->rowCount(), 1);
    QCOMPARE(page.tableWidget()->item(0, 0)->text(), QStringLiteral("无"));
    QCOMPARE(page.tableWidget()->columnSpan(0, 0), 3);
    QCOMPARE(page.tableWidget()->item(0, 0)->textAlignment(), int(Qt::AlignCenter));
    // The check says that nothing was found, not that all is well.
    QSignalSpy state(&page, &FormPluginManage::signalPluginState);
    // The state is compared straight after the call, without waiting, so the slot must have
    // emitted it by the time it returns.
    page.slotOneAddPlugin();
    QCOMPARE(state.count(), 1);
    QCOMPARE(state.first().at(0).toInt(), 4);
}

// Each row describes the target before the pass and what the pass makes of it. The state numbers
// are 0 for nothing to do, 1 for added, 2 for replaced and 3 for a failed copy; noHostShowsNone()
// covers 4. A host without the plug-in is not listed beforehand, which is why the first row
// expects an empty list.
void TestPluginManage::installStates_data()
{
    QTest::addColumn<QString>("installed");    // "" none, else content; "<dir>" a folder in its place
    QTest::addColumn<bool>("shippedBroken");   // the shipped file cannot be read
    QTest::addColumn<QStringList>("listedBefore");
    QTest::addColumn<int>("nState");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("installedAfter");
    QTest::addColumn<QStringList>("listedAfter");

    const QString right = QStringLiteral("3ds Max 2014=right");
    const QString wrong = QStringLiteral("3ds Max 2014=wrong");
    QTest::newRow("missing is added") << QString() << false << QStringList() << 1
                                      << QStringLiteral("---成功添加3ds Max 2014插件---\n\n") << kShipped2014
                                      << QStringList{right};
    QTest::newRow("equal stays") << kShipped2014 << false << QStringList{right} << 0 << QString() << kShipped2014
                                 << QStringList{right};
    QTest::newRow("different is replaced") << kOld2014 << false << QStringList{wrong} << 2
                                           << QStringLiteral("---成功修复3ds Max 2014插件---\n\n") << kShipped2014
                                           << QStringList{right};
    // The shipped side cannot be read, so the files count as different and the host is listed as
    // "wrong". The copy then fails, and the old plug-in must still be there with its old content;
    // a pass that removed the target before copying would fail this row.
    QTest::newRow("failed copy keeps the original") << kOld2014 << true << QStringList{wrong} << 3 << QString()
                                                     << kOld2014 << QStringList{wrong};
}

void TestPluginManage::installStates()
{
    QFETCH(QString, installed);
    QFETCH(bool, shippedBroken);
    QFETCH(QStringList, listedBefore);
    QFETCH(int, nState);
    QFETCH(QString, report);
    QFETCH(QString, installedAfter);
    QFETCH(QStringList, listedAfter);

    Machine m;
    const QString shipped = m.maxRoot() + QStringLiteral("/2014/plugins/Trelvix2014.gup");
    if (shippedBroken)
        QVERIFY(QDir().mkpath(shipped));   // a folder where the file should be: nothing can read it
    else
        m.shipMax(QStringLiteral("2014"), kShipped2014.toUtf8());
    const QString folder = m.installMax(QStringLiteral("2014_1"), QStringLiteral("SOFTWARE\\Autodesk\\3dsMax\\16.0"));
    const QString target = folder + QStringLiteral("plugins/Trelvix2014.gup");
    // An empty value leaves the plugins folder as installMax() made it, with no target file at
    // all, not an empty one.
    if (!installed.isEmpty())
        QVERIFY(writeFile(target, installed.toUtf8()));

    FormPluginManage page;
    QTRY_VERIFY_WITH_TIMEOUT(!page.isChecking(), 20000);
    QCOMPARE(listedNames(page), listedBefore);
    QSignalSpy state(&page, &FormPluginManage::signalPluginState);
    // The report box is modal and opens inside slotOneAddPlugin(), so the answer has to be armed
    // before the call. The 0 is the index of the button to press, here the single "知道了".
    ModalAnswer answer({0});
    page.slotOneAddPlugin();
    QCOMPARE(state.count(), 1);
    QCOMPARE(state.at(0).at(0).toInt(), nState);
    // An empty report means that no box may appear. That holds for the pass with nothing to do and
    // for the failed copy, which is told through the signal alone.
    if (report.isEmpty()) {
        QCOMPARE(answer.seen.size(), 0);
    } else {
        QCOMPARE(answer.seen.size(), 1);
        QCOMPARE(answer.seen.at(0).title, QStringLiteral("提示"));
        QCOMPARE(answer.seen.at(0).buttons, QStringList{QStringLiteral("知道了")});
        QCOMPARE(answer.seen.at(0).text.trimmed(), report.trimmed());
    }
    // File and list are compared without another wait: when the slot returns, the copy is finished
    // and the list already shows the new state.
    QCOMPARE(QString::fromUtf8(readFile(target)), installedAfter);
    QCOMPARE(listedNames(page), listedAfter);
    // No temporary file is left beside the plug-in.
    QCOMPARE(QDir(folder + QStringLiteral("plugins")).entryList(QDir::Files),
             installedAfter == QLatin1String("<missing>") ? QStringList() : QStringList{QStringLiteral("Trelvix2014.gup")});
}

// Two of three Maya files current and one missing reads as faulty; the add pass completes it, and
// a user's own usersetup.mel that differs is kept beside the new one.
void TestPluginManage::mayaPartialIsWrongAndUserSetupBackedUp()
{
    Machine m;
    const QString ship = m.mayaRoot() + QStringLiteral("/2016/");
    QVERIFY(writeFile(ship + QStringLiteral("bin/quorbel.pyc"), "pyc"));
    QVERIFY(writeFile(ship + QStringLiteral("bin/plug-ins/korvane.py"), "py"));
    QVERIFY(writeFile(ship + QStringLiteral("scripts/usersetup.mel"), "mel ours"));
    const QString host = m.installMaya(QStringLiteral("2016"));
    QVERIFY(writeFile(host + QStringLiteral("bin/quorbel.pyc"), "pyc"));
    QVERIFY(writeFile(host + QStringLiteral("scripts/usersetup.mel"), "mel ours"));
    FormPluginManage page;
    QTRY_VERIFY_WITH_TIMEOUT(!page.isChecking(), 20000);
    // A partly installed Maya is listed as "wrong", unlike a 3ds Max host with no plug-in at all,
    // which is left out of the list.
    QCOMPARE(listedNames(page), QStringList{QStringLiteral("Maya2016=wrong")});

    // The script changes after the page's check has finished. The backup therefore has to follow
    // from the file as it stands when the pass runs, not from what the check saw earlier.
    QVERIFY(writeFile(host + QStringLiteral("scripts/usersetup.mel"), "mel of the user"));
    QSignalSpy state(&page, &FormPluginManage::signalPluginState);
    ModalAnswer answer({0});
    page.slotOneAddPlugin();
    QCOMPARE(state.count(), 1);
    // The state is 2, a repair, although one of the files was missing and is newly added: what
    // counts is that the host was listed as faulty. The host had no bin/plug-ins folder either, so
    // the pass must also create the folder for korvane.py.
    QCOMPARE(state.at(0).at(0).toInt(), 2);
    QCOMPARE(readFile(host + QStringLiteral("bin/plug-ins/korvane.py")), QByteArray("py"));
    QCOMPARE(readFile(host + QStringLiteral("scripts/usersetup.mel")), QByteArray("mel ours"));
    // The text after "bak-" is left open, so the backup is found by pattern. Exactly one is
    // expected, and it must hold the user's text, which shows it was taken before the new script
    // was written.
    const QStringList backups = QDir(host + QStringLiteral("scripts")).entryList({QStringLiteral("usersetup.mel.bak-*")});
    QCOMPARE(backups.size(), 1);
    QCOMPARE(readFile(host + QStringLiteral("scripts/") + backups.first()), QByteArray("mel of the user"));
    QCOMPARE(listedNames(page), QStringList{QStringLiteral("Maya2016=right")});
}

// compareFileSha1() gives 1 for equal and 2 for different. The first pair are folders, which
// cannot be read as files; were two failed hashes compared as equal values, a broken shipped file
// would pass for an installed one. The later pairs are the plain files "ax" and "bx" beside those
// folders.
void TestPluginManage::unreadableFilesDiffer()
{
    TempEnv env;
    const QString a = env.root() + QStringLiteral("/a");
    const QString b = env.root() + QStringLiteral("/b");
    QVERIFY(QDir().mkpath(a));
    QVERIFY(QDir().mkpath(b));
    // Two files that cannot be read have no hash to compare: never "equal".
    QCOMPARE(FormPluginManage::compareFileSha1(a, b), 2);
    QVERIFY(writeFile(a + QStringLiteral("x"), "same"));
    QVERIFY(writeFile(b + QStringLiteral("x"), "same"));
    QCOMPARE(FormPluginManage::compareFileSha1(a + QStringLiteral("x"), b + QStringLiteral("x")), 1);
    QVERIFY(writeFile(b + QStringLiteral("x"), "other"));
    QCOMPARE(FormPluginManage::compareFileSha1(a + QStringLiteral("x"), b + QStringLiteral("x")), 2);
}

// The answers are button indexes in the order 重试, 确定, 取消, and -1 closes the box. A count of 100
// keeps the host running for longer than the test asks. In the last row lookups one and two say
// "running" and the third does not: two warnings take two of the zeros, and the third zero is for
// the report of success.
void TestPluginManage::runningHostAsks_data()
{
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("runningChecks");   // how many lookups answer "running"
    QTest::addColumn<bool>("copied");
    QTest::addColumn<int>("boxes");           // warnings seen
    QTest::newRow("取消 copies nothing") << QList<int>{2} << 100 << false << 1;
    QTest::newRow("确定 copies nothing") << QList<int>{1} << 100 << false << 1;
    QTest::newRow("closing copies nothing") << QList<int>{-1} << 100 << false << 1;
    QTest::newRow("重试 until it ended") << QList<int>{0, 0, 0} << 2 << true << 2;
}

void TestPluginManage::runningHostAsks()
{
    QFETCH(QList<int>, answers);
    QFETCH(int, runningChecks);
    QFETCH(bool, copied);
    QFETCH(int, boxes);
    Machine m;
    m.shipMax(QStringLiteral("2014"), kShipped2014.toUtf8());
    const QString folder = m.installMax(QStringLiteral("2014_1"), QStringLiteral("SOFTWARE\\Autodesk\\3dsMax\\16.0"));
    FormPluginManage page;
    QTRY_VERIFY_WITH_TIMEOUT(!page.isChecking(), 20000);
    int checks = 0;
    QStringList asked;
    // Stands in the place of the process search and returns a process id, where 0 means not
    // running. The counter moves on with each lookup: with runningChecks at 2, the calls see 0, 1
    // and 2, and the third is the first to return 0.
    FormPluginManage::setProcessLookup([&](const QString &exe) -> quint32 {
        asked << exe;
        return checks++ < runningChecks ? 4242 : 0;
    });
    QSignalSpy state(&page, &FormPluginManage::signalPluginState);
    ModalAnswer answer(answers);
    page.slotOneAddPlugin();
    QCOMPARE(asked.value(0), QStringLiteral("3dsmax.exe"));
    // The row that copies also shows the report box, titled "提示", so counting everything seen
    // would give 3 where 2 warnings are expected. Filtering by title leaves the warnings.
    const QList<SeenDialog> warnings = [&] {
        QList<SeenDialog> w;
        for (const SeenDialog &d : answer.seen)
            if (d.title == QStringLiteral("警告"))
                w << d;
        return w;
    }();
    QCOMPARE(warnings.size(), boxes);
    // The button order is part of the contract here: the data rows answer by index, so with
    // another order they would press a different button than their names say.
    QCOMPARE(warnings.at(0).buttons, (QStringList{QStringLiteral("重试"), QStringLiteral("确定"), QStringLiteral("取消")}));
    QCOMPARE(warnings.at(0).text, QStringLiteral("检测到本地有max渲染软件正在运行，请关闭后重试。"));
    QCOMPARE(QFileInfo::exists(folder + QStringLiteral("plugins/Trelvix2014.gup")), copied);
    if (copied) {
        QCOMPARE(state.count(), 1);
        QCOMPARE(state.at(0).at(0).toInt(), 1);
    } else {
        // A cancel before anything happened reports nothing.
        QCOMPARE(state.count(), 0);
    }
}

// The default lookup sees a running program by its exact name only.
void TestPluginManage::realProcessIsSeen()
{
    // A copy of the system's sleep program named "3dsmax" gives a real process with the host's
    // name; QFile::copy() keeps the permissions, so the copy can be run. The lookup is asked for
    // "3dsmax.exe" and must match without the suffix, while "3dsMax.exe" must find nothing, as
    // case counts.
    TempEnv env;
    const QString sleepPath = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    QVERIFY(!sleepPath.isEmpty());
    const QString fake = env.root() + QStringLiteral("/3dsmax");
    QVERIFY(QFile::copy(sleepPath, fake));
    QProcess host;
    host.start(fake, {QStringLiteral("30")});
    QVERIFY(host.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(FormPluginManage::getProcessIdByName(QStringLiteral("3dsmax.exe")) != 0, 20000);
    QCOMPARE(FormPluginManage::getProcessIdByName(QStringLiteral("3dsMax.exe")), 0u);
    host.kill();
    QVERIFY(host.waitForFinished(5000));
}

void TestPluginManage::idsKeepCountingAndVersionsGrow()
{
    Machine m;
    m.shipMax(QStringLiteral("2014"), kShipped2014.toUtf8());
    m.shipMax(QStringLiteral("2016"), "gup 2016");
    const QString f14 = m.installMax(QStringLiteral("2014_1"), QStringLiteral("SOFTWARE\\Autodesk\\3dsMax\\16.0"));
    const QString f16 = m.installMax(QStringLiteral("2016_1"), QStringLiteral("SOFTWARE\\Autodesk\\3dsMax\\18.0"));
    QVERIFY(writeFile(f14 + QStringLiteral("plugins/Trelvix2014.gup"), kShipped2014.toUtf8()));
    QVERIFY(writeFile(f16 + QStringLiteral("plugins/Trelvix2016.gup"), "old"));
    FormPluginManage page;
    QTRY_VERIFY_WITH_TIMEOUT(!page.isChecking(), 20000);
    QCOMPARE(page.installedMaxVersions(), QStringLiteral("2014,2016"));
    // Kept for the comparison of ids after several loads further down.
    const int firstId = page.pluginTable()->getPluginList()->first().id;
    // Nothing changed: the files are not read again, the list is there at once.
    page.LoadInfo(true);
    QVERIFY(!page.isChecking());
    QCOMPARE(listedNames(page), (QStringList{QStringLiteral("3ds Max 2014=right"), QStringLiteral("3ds Max 2016=wrong")}));
    // A changed file is read again, off this thread, and the list follows.
    QVERIFY(writeFile(f16 + QStringLiteral("plugins/Trelvix2016.gup"), "gup 2016"));
    // The spy is set before the load, so it sees the whole run: one check emits the signal twice.
    // The load itself returns while the check is still going, which the next comparison of
    // isChecking() relies on.
    QSignalSpy checking(&page, &FormPluginManage::signalChecking);
    page.LoadInfo(true);
    QVERIFY(page.isChecking());
    QTRY_VERIFY_WITH_TIMEOUT(!page.isChecking(), 20000);
    QCOMPARE(checking.count(), 2);
    QCOMPARE(listedNames(page), (QStringList{QStringLiteral("3ds Max 2014=right"), QStringLiteral("3ds Max 2016=right")}));
    QVERIFY(writeFile(f16 + QStringLiteral("plugins/Trelvix2016.gup"), "old"));
    page.LoadInfo(true);
    QTRY_VERIFY_WITH_TIMEOUT(!page.isChecking(), 20000);
    // Numbering that began again with each load would give firstId here once more. Going past
    // firstId + 1 also leaves behind the second entry of a first list that was numbered in steps
    // of one, so an id from an old list does not point at a new entry.
    QVERIFY(page.pluginTable()->getPluginList()->first().id > firstId + 1);
    // A host that is gone later stays among the versions sent at login.
    QVERIFY(QFile::remove(f14 + QStringLiteral("3dsmax")));
    page.LoadInfo(true);
    QTRY_VERIFY_WITH_TIMEOUT(!page.isChecking(), 20000);
    QCOMPARE(listedNames(page), QStringList{QStringLiteral("3ds Max 2016=wrong")});
    QCOMPARE(page.installedMaxVersions(), QStringLiteral("2014,2016"));
}

void TestPluginManage::skips2009AndJoinsFolders()
{
    // A 2009 folder is among the shipped years, yet the list and the version string at the end
    // must name 2014 alone.
    Machine m;
    m.shipMax(QStringLiteral("2009"), "gup 2009");
    m.shipMax(QStringLiteral("2014"), kShipped2014.toUtf8());
    // A registry value without the trailing separator still finds the host.
    const QString folder = m.installMax(QStringLiteral("2014_3"), QStringLiteral("SOFTWARE\\Autodesk\\3dsMaxDesign\\16.0"));
    // Without the separator, simply appending the program name would look for ".../2014_33dsmax"
    // and miss the host. The value is written over the one installMax() registered, and before the
    // page is built, since the check reads it from the start.
    QString bare = folder;
    bare.chop(1);
    platform::regWriteString(platform::RegHive::LocalMachine, QStringLiteral("SOFTWARE\\Autodesk\\3dsMaxDesign\\16.0"),
                             QStringLiteral("Installdir"), bare);
    FormPluginManage page;
    QTRY_VERIFY_WITH_TIMEOUT(!page.isChecking(), 20000);
    ModalAnswer answer({0});
    page.slotOneAddPlugin();
    QCOMPARE(readFile(folder + QStringLiteral("plugins/Trelvix2014.gup")), kShipped2014.toUtf8());
    QCOMPARE(listedNames(page), QStringList{QStringLiteral("3ds Max 2014 Design版=right")});
    QCOMPARE(page.installedMaxVersions(), QStringLiteral("2014"));
}

// Two registered versions, one under a Windows path: both are listed after the add pass and carry
// the shipped files byte for byte.
void TestPluginManage::twoHostsInstallByteForByte()
{
    // The large content is 3 MiB. The product alone would repeat every 256 bytes; mixing in the
    // position shifted by 9 makes neighbouring runs of 512 bytes differ, so a block that was lost
    // or written twice changes the comparison.
    Machine m;
    QByteArray big(3 << 20, Qt::Uninitialized);
    for (int i = 0; i < big.size(); ++i)
        big[i] = char((i * 131) ^ (i >> 9));
    m.shipMax(QStringLiteral("2014"), kShipped2014.toUtf8());
    m.shipMax(QStringLiteral("2016"), big);
    const QString driveRoot = m.env.root() + QStringLiteral("/drives");
    // The setting maps Windows drives to folders: with it, "D:\Autodesk\3ds Max 2016\" from the
    // registry is found at drives/D/Autodesk/3ds Max 2016/. This host is set up by hand because
    // installMax() registers a native path.
    QVERIFY(platform::regWriteString(platform::RegHive::CurrentUser, QStringLiteral("SOFTWARE\\Halvorn\\ZUDuvizi\\Settings"),
                                     QStringLiteral("DriveRoot"), driveRoot));
    const QString f16 = driveRoot + QStringLiteral("/D/Autodesk/3ds Max 2016/");
    QVERIFY(writeFile(f16 + QStringLiteral("3dsmax"), "host program"));
    QVERIFY(QDir().mkpath(f16 + QStringLiteral("plugins")));
    QVERIFY(platform::regWriteString(platform::RegHive::LocalMachine, QStringLiteral("SOFTWARE\\Autodesk\\3dsMax\\18.0"),
                                     QStringLiteral("Installdir"), QStringLiteral("D:\\Autodesk\\3ds Max 2016\\")));
    const QString f14 = m.installMax(QStringLiteral("2014_1"), QStringLiteral("SOFTWARE\\Autodesk\\3dsMax\\16.0"));
    FormPluginManage page;
    QTRY_VERIFY_WITH_TIMEOUT(!page.isChecking(), 20000);
    // Both hosts are found but have no plug-in, so the list is empty while the version string
    // already names them. The two answers differ on purpose: one is about the plug-in, the other
    // about the host.
    QCOMPARE(listedNames(page), QStringList());
    QCOMPARE(page.installedMaxVersions(), QStringLiteral("2014,2016"));
    QSignalSpy state(&page, &FormPluginManage::signalPluginState);
    ModalAnswer answer({0});
    page.slotOneAddPlugin();
    QCOMPARE(state.count(), 1);
    QCOMPARE(state.at(0).at(0).toInt(), 1);
    QCOMPARE(readFile(f14 + QStringLiteral("plugins/Trelvix2014.gup")), kShipped2014.toUtf8());
    QCOMPARE(readFile(f16 + QStringLiteral("plugins/Trelvix2016.gup")), big);
    QCOMPARE(listedNames(page), (QStringList{QStringLiteral("3ds Max 2014=right"), QStringLiteral("3ds Max 2016=right")}));
    // Two hosts were served by one pass, and there is still a single box and a single signal; the
    // box's text is where the individual hosts are named.
    QCOMPARE(answer.seen.size(), 1);
    QVERIFY(answer.seen.at(0).text.contains(QStringLiteral("---成功添加3ds Max 2016插件---")));
}

// The real plug-in builds go in through the page, and the plug-in test host loads the installed
// Trelvix2016.gup as 3ds Max would and shows its menu.
void TestPluginManage::hostLoadsTheInstalledPlugin()
{
    Machine m;
    // The files come from the plug-in build's output folder, and both places marked %1 in the path
    // take the year. A build that is missing fails the test here with its path, before anything is
    // installed.
    for (const QString &year : {QStringLiteral("2014"), QStringLiteral("2016")}) {
        const QString built = QStringLiteral(TRELVIX_PLUGIN_DIR "/%1/plugins/Trelvix%1.gup").arg(year);
        QFile shipped(built);
        QVERIFY2(shipped.open(QIODevice::ReadOnly), qPrintable(built));
        m.shipMax(year, shipped.readAll());
    }
    const QString f14 = m.installMax(QStringLiteral("2014_1"), QStringLiteral("SOFTWARE\\Autodesk\\3dsMax\\16.0"));
    const QString f16 = m.installMax(QStringLiteral("2016_1"), QStringLiteral("SOFTWARE\\Autodesk\\3dsMax\\18.0"));
    FormPluginManage page;
    QTRY_VERIFY_WITH_TIMEOUT(!page.isChecking(), 20000);
    ModalAnswer answer({0});
    page.slotOneAddPlugin();
    QCOMPARE(listedNames(page), (QStringList{QStringLiteral("3ds Max 2014=right"), QStringLiteral("3ds Max 2016=right")}));
    const QString installed = f16 + QStringLiteral("plugins/Trelvix2016.gup");
    QCOMPARE(readFile(installed), readFile(m.maxRoot() + QStringLiteral("/2016/plugins/Trelvix2016.gup")));
    QCOMPARE(readFile(f14 + QStringLiteral("plugins/Trelvix2014.gup")),
             readFile(m.maxRoot() + QStringLiteral("/2014/plugins/Trelvix2014.gup")));

    QProcess host;
    // Events are read from standard output as one JSON object per line. Keeping the error channel
    // apart means that messages written there cannot break up those lines.
    host.setProcessChannelMode(QProcess::SeparateChannels);
    host.start(QStringLiteral(TRELVIX_HOST),
               {QStringLiteral("--plugin"), installed, QStringLiteral("--scene"),
                QStringLiteral(TRELVIX_FIXTURES "/vray-scene.json")});
    QVERIFY(host.waitForFinished(30000));
    QCOMPARE(host.exitCode(), 0);
    QJsonArray menus;
    bool started = false;
    // A line that is not a JSON object, such as the empty one after the last line break, becomes
    // an empty object and matches no kind. If the menu bar is reported more than once, the last
    // report counts; "started" needs a result of 0.
    for (const QByteArray &line : host.readAllStandardOutput().split('\n')) {
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        if (event.value(QStringLiteral("kind")) == QStringLiteral("menubar"))
            menus = event.value(QStringLiteral("menus")).toArray();
        if (event.value(QStringLiteral("kind")) == QStringLiteral("started"))
            started = event.value(QStringLiteral("result")).toInt() == 0;
    }
    QVERIFY(started);
    // The host may show other menus too, so the plug-in's own is picked by title. If it is absent
    // the array stays empty and the size comparison fails before an item is read.
    QJsonArray ours;
    for (const QJsonValue &menu : qAsConst(menus)) {
        if (menu.toObject().value(QStringLiteral("title")) == QStringLiteral("Korvane"))
            ours = menu.toObject().value(QStringLiteral("items")).toArray();
    }
    QCOMPARE(ours.size(), 2);
    QCOMPARE(ours.at(0).toString(), QStringLiteral("Submit rendering"));
    QCOMPARE(ours.at(1).toString(), QStringLiteral("About..."));
}

// The page goes only when the client ends. A check stuck in a read of a file that stopped
// answering then holds the end for one stop bound, never for good: past it the process ends,
// naming the thread.
void TestPluginManage::goingWithAHeldCheckKeepsItsBound()
{
    Machine m;
    m.shipMax(QStringLiteral("2014"), kShipped2014.toUtf8());
    const QString folder = m.installMax(QStringLiteral("2014_1"), QStringLiteral("SOFTWARE\\Autodesk\\3dsMax\\16.0"));
    // An installed file gives the child's check a pair to compare, and so a read to be held in. If
    // no read were reached, the child would end with 3 instead of 1.
    QVERIFY(writeFile(folder + QStringLiteral("plugins/Trelvix2014.gup"), kOld2014.toUtf8()));
    const ChildEnd_c end = runThisProgramWith(kHeldCheckChild, m.program());
    QVERIFY2(end.ended, "the page's going waited for its check with no bound");
    QCOMPARE(end.status, QProcess::NormalExit);
    // The code separates the outcomes: 1 is the process ending itself past the bound, 0 would mean
    // that the delete returned, and 3 that the check never got into the read. On a mismatch the
    // child's error text is printed with the code.
    QVERIFY2(end.code == 1, qPrintable(QString::number(end.code) + QLatin1Char('\n') + end.err));
    // Two messages are expected, once each and both with the thread's name: the first that it did
    // not stop in time, the second that the process ends with it still running.
    QCOMPARE(end.err.count(QStringLiteral("线程未能按时结束：PluginCheck")), 1);
    QCOMPARE(end.err.count(QStringLiteral("线程仍在运行，进程结束：PluginCheck")), 1);
}

// Written out instead of using QTEST_MAIN because the same program is also its own child. The
// branch comes before the QApplication is made, since runHeldCheckChild() makes one itself and a
// process can have just one.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kHeldCheckChild))
        return runHeldCheckChild(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestPluginManage test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_PluginManage.moc"
