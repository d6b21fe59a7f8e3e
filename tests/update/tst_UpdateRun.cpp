// Whole update runs against the local farm server's update pages on 127.0.0.1; programs are
// recorded, not run.

#include "QtRegistry.h"
#include "QtUpdateNetwork.h"
#include "UpdateFixture.h"
#include "UpdateRun.h"
#include "WinPath.h"

#include <QDir>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

// What a test can see of one run: the signals it sent and the programs it asked for.
struct RunResult
{
    // Stays false when the run has not ended within the ten-second wait.
    bool ended = false;
    int error = -1;          // -1: no failure signalled
    bool quit = false;
    QStringList statuses;
    QStringList fileNumbers;
    QList<int> progress;
    QList<RecordingSystem::Call> calls;
};

// Runs one update from start to end and gathers its signals. setUp gets the recorder before it is
// handed over, which is the last moment a test can set realRuns or onRun.
RunResult runUpdate(UpdateFixture &fx, UpdateConfig config, std::function<void(RecordingSystem &)> setUp = {})
{
    auto system = std::make_unique<RecordingSystem>();
    // The recorder is moved into the run below, so the shared list is kept here to read the calls
    // afterwards.
    auto calls = system->calls;
    if (setUp)
        setUp(*system);
    UpdatePorts ports;
    // The timeout is handed over here, so a test has to set it in the config before calling
    // runUpdate().
    ports.network = std::make_unique<QtUpdateNetwork>(config.transferTimeoutMs);
    ports.system = std::move(system);
    UpdateRun run(config, std::move(ports));
    RunResult r;
    QObject::connect(&run, &UpdateRun::changeStatus, [&](const QString &s) { r.statuses << s; });
    QObject::connect(&run, &UpdateRun::changeFileNumber, [&](const QString &s) { r.fileNumbers << s; });
    QObject::connect(&run, &UpdateRun::changeProgress, [&](int p) { r.progress << p; });
    QObject::connect(&run, &UpdateRun::quit, [&] { r.quit = true; });
    QObject::connect(&run, &UpdateRun::failedAndQuit, [&](int e) { r.error = e; });
    // The spy has to be in place before doUpdate(), or an end signalled inside that call would be
    // missed.
    QSignalSpy ended(&run, &UpdateRun::ended);
    run.doUpdate();
    // wait() only sees a signal that comes after it starts, so the count is looked at first.
    // Without that, a run that had already ended would wait ten seconds and count as not ended.
    r.ended = ended.count() > 0 || ended.wait(10000);
    r.calls = *calls;
    Q_UNUSED(fx);
    return r;
}

QString maxKey(const QString &version)
{
    return QStringLiteral("SOFTWARE\\Autodesk\\3dsMax\\") + version;
}

// Reads the literals as UTF-8, which the Chinese status texts need.
QStringList strs(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *item : items)
        out << QString::fromUtf8(item);
    return out;
}

} // namespace

// Each test builds its own fixture, so folders, server and registry start fresh. Most compare the
// requests the server saw, the programs recorded and the files left in the install folder.
class tst_UpdateRun : public QObject
{
    Q_OBJECT

private slots:
    void wholeRun();
    void progressCounts_data();
    void progressCounts();
    void failuresLeaveTheFolderAsItWas_data();
    void failuresLeaveTheFolderAsItWas();
    void hostRefusedBeforeAnyRequest_data();
    void hostRefusedBeforeAnyRequest();
    void safeRedirectIsFollowed();
    void upperCaseHashesMatch();
    void stagedScriptChangedBeforeItRuns();
};

void tst_UpdateRun::wholeRun()
{
    UpdateFixture fx;
    // Installed: b.txt current, bin/a.dll old, lib/c.so missing; 3ds Max 2014 has an old plug-in,
    // 3ds Max 2013 a current one.
    fx.installed(QStringLiteral("b.txt"), "same");
    fx.installed(QStringLiteral("bin/a.dll"), "old");
    fx.release(QStringLiteral("files/b.txt"), "same");
    fx.release(QStringLiteral("files/bin/a.dll"), "new a");
    fx.release(QStringLiteral("files/lib/c.so"), "new c");
    // The year folder picks the program's version: the 2014 tree belongs to registry key 16.0 and
    // the 2013 tree to 15.0. What follows the year is placed below that version's Installdir.
    fx.release(QStringLiteral("plugins/1/2014/plugins/t.gup"), "new t");
    fx.release(QStringLiteral("plugins/1/2013/plugins/u.gup"), "same u");
    // The test registers no folder for these two trees, so neither k.py may show up among the
    // requests.
    fx.release(QStringLiteral("plugins/2/2016/k.py"), "maya 2016");
    fx.release(QStringLiteral("plugins/2/2015/k.py"), "maya 2015");
    fx.release(QStringLiteral("regs/k.reg"), "REGEDIT4\r\n");
    fx.release(QStringLiteral("bats/s.bat"), "true\n");
    const QString dir = QStringLiteral("Installdir");
    // One Installdir ends in a backslash and the other does not; both have to give a path with
    // single slashes, as the log lines below show.
    platform::regWriteString(platform::RegHive::LocalMachine, maxKey(QStringLiteral("16.0")), dir,
                             QStringLiteral("D:\\Max2014\\"));
    platform::regWriteString(platform::RegHive::LocalMachine, maxKey(QStringLiteral("15.0")), dir,
                             QStringLiteral("D:\\Max2013"));
    // A Windows path such as D:\Max2014 lies at D/Max2014 below this root, so the plug-in files
    // can be made and read as ordinary files.
    const QString drives = QString::fromStdString(platform::currentWinPathRoots().driveRoot);
    QDir().mkpath(drives + QStringLiteral("/D/Max2014/plugins"));
    QDir().mkpath(drives + QStringLiteral("/D/Max2013/plugins"));
    QFile old(drives + QStringLiteral("/D/Max2014/plugins/t.gup"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old t");
    old.close();
    // Has the same bytes as the release, so it must be found current and not be fetched.
    QFile same(drives + QStringLiteral("/D/Max2013/plugins/u.gup"));
    QVERIFY(same.open(QIODevice::WriteOnly));
    same.write("same u");
    same.close();

    const RunResult r = runUpdate(fx, fx.config());
    QVERIFY(r.ended);
    QCOMPARE(r.error, -1);
    QVERIFY(r.quit);
    // The order is fixed: list, plug-ins, files, registry files, batch files. b.txt and u.gup are
    // missing because their hashes match. The double slash comes from joining "files/" with a
    // listed path that has its own leading slash: "files/" + "/bin" + "/a.dll".
    QCOMPARE(fx.requestedPaths(), strs({"list", "plugins//1/2014/plugins/t.gup", "files//bin/a.dll",
                                        "files//lib/c.so", "regs/k.reg", "bats/s.bat"}));
    // Request 0 is the list and 1 the plug-in, so 2 is a.dll. The raw target is compared because
    // requestedPaths() decodes the query and leaves out the version.
    QCOMPARE(QString::fromLatin1(fx.http().requests().at(2).rawTarget),
             QStringLiteral("/getVersionStream.htm?path=files//bin/a.dll&version=4.5.3.18"));
    QCOMPARE(QString::fromLatin1(fx.http().requests().at(0).rawTarget),
             QStringLiteral("/getVersionFile.htm?version=4.5.3.18"));
    QCOMPARE(r.statuses, strs({"正在连接服务器...", "正在校验文件...", "正在下载更新包...", "正在安装更新包..."}));
    QCOMPARE(fx.readInstalled(QStringLiteral("bin/a.dll")), QByteArray("new a"));
    QCOMPARE(fx.readInstalled(QStringLiteral("lib/c.so")), QByteArray("new c"));
    // Registry and batch files are staged in the update folder below the install folder, and the
    // programs are given these copies.
    QCOMPARE(fx.readInstalled(QStringLiteral("update/k.reg")), QByteArray("REGEDIT4\r\n"));
    QFile t(drives + QStringLiteral("/D/Max2014/plugins/t.gup"));
    QVERIFY(t.open(QIODevice::ReadOnly));
    QCOMPARE(t.readAll(), QByteArray("new t"));

    const QStringList log = fx.logLines();
    const QString install = fx.installDir();
    // The quotes around the path are those QDebug puts around a QString.
    QVERIFY(log.contains(QLatin1Char('"') + install + QStringLiteral("/b.txt\"---found ~")));
    QVERIFY(log.contains(QLatin1Char('"') + install + QStringLiteral("/bin/a.dll\"---hashCode is different !!")));
    QVERIFY(log.contains(QLatin1Char('"') + install + QStringLiteral("/lib/c.so\"---not found !")));
    QVERIFY(log.contains(QLatin1Char('"') + drives + QStringLiteral("/D/Max2014/plugins/t.gup\"---old version !")));
    QVERIFY(log.contains(QLatin1Char('"') + drives + QStringLiteral("/D/Max2013/plugins/u.gup\"---found ~")));
    QVERIFY(log.contains(QStringLiteral("注册表路径空"))); // Maya 2015 not installed

    // The import comes first, then the script, and the client last, so that it starts on a
    // finished install.
    QCOMPARE(r.calls.size(), 3);
    QCOMPARE(r.calls[0].program, install + QStringLiteral("/regimport"));
    QCOMPARE(r.calls[0].arguments, QStringList{install + QStringLiteral("/update/k.reg")});
    QCOMPARE(r.calls[1].program, QStringLiteral("/bin/sh"));
    QCOMPARE(r.calls[1].arguments, QStringList{install + QStringLiteral("/update/s.bat")});
    QCOMPARE(r.calls[0].directory, install);
    // Only the client is started detached; the run waits for the other two to report back before
    // it goes on.
    QVERIFY(r.calls[2].detached);
    QCOMPARE(r.calls[2].program, install + QStringLiteral("/Korvane"));
    QVERIFY(r.calls[2].arguments.isEmpty());
    // No temporary or backup file is left behind.
    for (const QString &f : fx.snapshot().keys())
        QVERIFY2(!f.contains(QLatin1String(".kvupdate")), qPrintable(f));
}

void tst_UpdateRun::progressCounts_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QList<int>>("progress");
    // With nothing to fetch, the counter still shows once and progress stays at 0 rather than
    // jumping to 100.
    QTest::newRow("nothing") << 0 << strs({"0/0"}) << QList<int>{0};
    QTest::newRow("one") << 1 << strs({"0/1", "1/1"}) << QList<int>{0, 100};
    // Whole-number division drops the rest: 100 / 3 gives 33 and 200 / 3 gives 66.
    QTest::newRow("three") << 3 << strs({"0/3", "1/3", "2/3", "3/3"}) << QList<int>{0, 33, 66, 100};
}

void tst_UpdateRun::progressCounts()
{
    QFETCH(int, files);
    QFETCH(QStringList, numbers);
    QFETCH(QList<int>, progress);
    UpdateFixture fx;
    // None of these files is installed, so each one counts as a download.
    for (int i = 0; i < files; ++i)
        fx.release(QStringLiteral("files/f%1").arg(i), QByteArray::number(i));
    const RunResult r = runUpdate(fx, fx.config());
    QVERIFY(r.ended);
    QCOMPARE(r.error, -1);
    QCOMPARE(r.fileNumbers, numbers);
    QCOMPARE(r.progress, progress);
    QCOMPARE(r.calls.size(), 1); // the client, started once
    QVERIFY(r.calls[0].detached);
}

// The fault names are matched by the if chain in the test, so a new row needs a branch there too.
// The requests tell how far the run got before it stopped.
void tst_UpdateRun::failuresLeaveTheFolderAsItWas_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("requests");
    // Network failures arrive as Qt's own error numbers, while the updater's refusals have Update
    // codes; both come through the same signal.
    QTest::newRow("list not found") << "list404" << int(QNetworkReply::ContentNotFoundError) << strs({"list"});
    // a.dll has been fetched by the time b.dll fails, so this also checks that a finished download
    // is not installed on its own.
    QTest::newRow("file not found") << "file404" << int(QNetworkReply::ContentNotFoundError)
                                    << strs({"list", "files//bin/a.dll", "files//bin/b.dll"});
    QTest::newRow("wrong bytes") << "wrong" << int(UpdateHashMismatch)
                                 << strs({"list", "files//bin/a.dll", "files//bin/b.dll"});
    // The first entry is harmless and the second climbs out of the folder. No file is requested,
    // so the whole list is checked before the first download.
    QTest::newRow("hostile path") << "hostile" << int(UpdatePathRefused) << strs({"list"});
    QTest::newRow("hostile reg name") << "hostileReg" << int(UpdatePathRefused) << strs({"list"});
    QTest::newRow("one target twice") << "twice" << int(UpdatePathRefused) << strs({"list"});
    // "/bin" and "\bin\" both lead to bin/a.dll, so targets have to be compared after the path is
    // put into one form.
    QTest::newRow("one target twice, once by another spelling") << "twiceSpelt" << int(UpdatePathRefused)
                                                               << strs({"list"});
    // Only the list is requested here, so a target that cannot be written is found before anything
    // is downloaded.
    QTest::newRow("folder in the way") << "unwritable" << int(UpdateWriteFailed) << strs({"list"});
    QTest::newRow("target is a folder") << "dirTarget" << int(UpdateWriteFailed) << strs({"list"});
    // Here everything is downloaded and the failure comes while files are being replaced, which
    // makes this the row that needs the undo.
    QTest::newRow("second target cannot be replaced: the first is put back") << "unreplaceable" << int(UpdateWriteFailed)
        << strs({"list", "files//bin/a.dll", "files//bin/b.dll", "regs/k.reg"});
    QTest::newRow("silent server") << "silent" << int(QNetworkReply::TimeoutError)
                                   << strs({"list", "files//bin/a.dll", "files//bin/b.dll"});
    QTest::newRow("list not XML") << "notXml" << int(UpdateListUnreadable) << strs({"list"});
    QTest::newRow("redirect to another host") << "badRedirect" << int(QNetworkReply::InsecureRedirectError)
                                              << strs({"list", "files//bin/a.dll", "files//bin/b.dll"});
    // Qt itself refuses a redirect without a Location; its body never becomes the file either way.
    QTest::newRow("3xx without a place") << "bare302" << int(QNetworkReply::ProtocolUnknownError)
                                         << strs({"list", "files//bin/a.dll", "files//bin/b.dll"});
}

// Starts from one good setup, breaks a single thing in it and expects the same outcome for every
// row: the given code, no program started and the install folder unchanged.
void tst_UpdateRun::failuresLeaveTheFolderAsItWas()
{
    QFETCH(QString, fault);
    QFETCH(int, code);
    QFETCH(QStringList, requests);
    UpdateFixture fx;
    fx.installed(QStringLiteral("bin/a.dll"), "old a");
    fx.installed(QStringLiteral("bin/b.dll"), "old b");
    fx.installed(QStringLiteral("keep.txt"), "keep");
    fx.release(QStringLiteral("files/bin/a.dll"), "new a");
    fx.release(QStringLiteral("files/bin/b.dll"), "new b");
    // Gives the run something to import, so that an empty list of calls means it stopped before
    // that step.
    fx.release(QStringLiteral("regs/k.reg"), "REGEDIT4\r\n");
    UpdateConfig config = fx.config();
    // b.dll is fetched after a.dll, so a fault on it strikes when one download is already
    // complete.
    const QString b = QStringLiteral("files//bin/b.dll");
    if (fault == QLatin1String("list404"))
        fx.site().setStatus(UpdateSite::listPath(), 404);
    else if (fault == QLatin1String("file404"))
        fx.site().setStatus(b, 404);
    else if (fault == QLatin1String("wrong"))
        fx.site().setWrongBytes(b);
    else if (fault == QLatin1String("hostile"))
        fx.site().setList("<r><files><f name=\"a.dll\" path=\"/bin\" hashCode=\"x\"/>"
                          "<f name=\"passwd\" path=\"/../../etc\" hashCode=\"x\"/></files></r>");
    else if (fault == QLatin1String("hostileReg"))
        fx.site().setList("<r><regs><f name=\"../k.reg\" hashCode=\"x\"/></regs></r>");
    else if (fault == QLatin1String("twice"))
        fx.site().setList("<r><files><f name=\"a.dll\" path=\"/bin\" hashCode=\"x\"/>"
                          "<f name=\"a.dll\" path=\"/bin\" hashCode=\"y\"/></files></r>");
    else if (fault == QLatin1String("twiceSpelt"))
        fx.site().setList("<r><files><f name=\"a.dll\" path=\"/bin\" hashCode=\"x\"/>"
                          "<f name=\"a.dll\" path=\"\\bin\\\" hashCode=\"y\"/></files></r>");
    else if (fault == QLatin1String("unwritable")) {
        // The folder has to go first, because a file cannot take the name of an existing folder.
        QDir(fx.installDir() + QStringLiteral("/bin")).removeRecursively();
        fx.installed(QStringLiteral("bin"), "a file where the folder should be");
    } else if (fault == QLatin1String("dirTarget")) {
        QFile::remove(fx.installDir() + QStringLiteral("/bin/a.dll"));
        // The inner folder keeps a.dll from being empty, so a plain remove of the folder would
        // fail as well.
        QDir().mkpath(fx.installDir() + QStringLiteral("/bin/a.dll/inside"));
    } else if (fault == QLatin1String("unreplaceable")) {
        // The old file cannot be moved aside: its backup name is taken by a folder.
        QDir().mkpath(fx.installDir() + QStringLiteral("/bin/b.dll.kvupdate-old/x"));
    } else if (fault == QLatin1String("silent")) {
        fx.site().setSilent(b);
        // Short enough to end well within the ten seconds runUpdate() waits.
        config.transferTimeoutMs = 200;
    } else if (fault == QLatin1String("notXml"))
        fx.site().setList("<r><files>");
    else if (fault == QLatin1String("badRedirect"))
        fx.site().setRedirect(b, "http://192.0.2.1/evil");
    else if (fault == QLatin1String("bare302"))
        fx.site().setStatus(b, 302);

    // Taken after the fault is set up, since some faults change the install folder themselves.
    const QMap<QString, QByteArray> before = fx.snapshot();
    const RunResult r = runUpdate(fx, config);
    QVERIFY(r.ended);
    QCOMPARE(r.error, code);
    // A failed run signals failedAndQuit and must not signal quit as well.
    QVERIFY(!r.quit);
    QVERIFY(r.calls.isEmpty()); // nothing imported or run, no client
    QCOMPARE(fx.requestedPaths(), requests);
    // Folders and hidden files are compared too, so a leftover temporary file or a new empty
    // folder fails the test.
    QCOMPARE(fx.snapshot(), before);
}

void tst_UpdateRun::hostRefusedBeforeAnyRequest_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("code");
    // Plain http is refused for a host that is not this machine. The address is from a range
    // reserved for documentation.
    QTest::newRow("plain http elsewhere") << "http://192.0.2.1:8080/" << int(UpdateHostRefused);
    // The host is this machine, so it is the scheme alone that gets this refused.
    QTest::newRow("ftp") << "ftp://127.0.0.1/" << int(UpdateHostRefused);
    QTest::newRow("no host") << "http:///" << int(UpdateHostRefused);
}

void tst_UpdateRun::hostRefusedBeforeAnyRequest()
{
    QFETCH(QString, base);
    QFETCH(int, code);
    UpdateFixture fx;
    UpdateConfig config = fx.config();
    config.baseUrl = base;
    const RunResult r = runUpdate(fx, config);
    QVERIFY(r.ended);
    QCOMPARE(r.error, code);
    QVERIFY(r.calls.isEmpty());
    // The code says the host was refused, and the local server saw no request, not even for the
    // list.
    QVERIFY(fx.http().requests().isEmpty());
    // The other side of the rule: https may go to another host, while plain http passes for this
    // machine, by name or by IPv6 address.
    QVERIFY(UpdateConfig::isTrustedUrl(QUrl(QStringLiteral("https://updates.example.com/"))));
    QVERIFY(UpdateConfig::isTrustedUrl(QUrl(QStringLiteral("http://localhost:8080/"))));
    QVERIFY(UpdateConfig::isTrustedUrl(QUrl(QStringLiteral("http://[::1]:8080/"))));
    // A redirect from https down to plain http is refused even when it leads to this machine.
    QVERIFY(!UpdateConfig::isSafeRedirect(QUrl(QStringLiteral("https://a.example/")),
                                          QUrl(QStringLiteral("http://127.0.0.1/"))));
}

void tst_UpdateRun::safeRedirectIsFollowed()
{
    UpdateFixture fx;
    fx.release(QStringLiteral("files/bin/a.dll"), "new a");
    // Same host and port as the base address, which is what makes this redirect acceptable. The
    // path has a single slash after files, unlike the requests the updater builds itself.
    const QByteArray moved = "http://127.0.0.1:" + QByteArray::number(fx.http().serverPort())
        + "/getVersionStream.htm?path=files/moved/a.dll&version=4.5.3.18";
    // The bytes must equal those of bin/a.dll, because the download is checked against the hash
    // listed for that file.
    fx.release(QStringLiteral("files/moved/a.dll"), "new a");
    fx.site().setRedirect(QStringLiteral("files//bin/a.dll"), moved, 302);
    const RunResult r = runUpdate(fx, fx.config());
    QCOMPARE(r.error, -1);
    QCOMPARE(fx.readInstalled(QStringLiteral("bin/a.dll")), QByteArray("new a"));
    QVERIFY(fx.readInstalled(QStringLiteral("moved/a.dll")).isEmpty() == false); // listed too
    // The updater's own request for this file would read "files//moved/a.dll", so the single slash
    // proves that the redirect was followed.
    QVERIFY(fx.requestedPaths().contains(QStringLiteral("files/moved/a.dll")));
}

void tst_UpdateRun::upperCaseHashesMatch()
{
    UpdateFixture fx;
    fx.installed(QStringLiteral("a.dll"), "same");
    fx.installed(QStringLiteral("b.dll"), "old");
    fx.site().setList("<r><files><f name=\"a.dll\" path=\"\" hashCode=\"" + UpdateFixture::sha1("same").toUpper()
                      + "\"/><f name=\"b.dll\" path=\"\" hashCode=\"" + UpdateFixture::sha1("new").toUpper()
                      + "\"/></files></r>");
    fx.site().setFile(QStringLiteral("files//b.dll"), "new");
    const RunResult r = runUpdate(fx, fx.config());
    QCOMPARE(r.error, -1);
    QCOMPARE(fx.requestedPaths(), strs({"list", "files//b.dll"}));
    QCOMPARE(fx.readInstalled(QStringLiteral("b.dll")), QByteArray("new"));
}

// The batch file is right when downloaded and is changed while the registry import runs. The run
// has to check its hash again just before starting it, as the check at download time cannot see
// the change.
void tst_UpdateRun::stagedScriptChangedBeforeItRuns()
{
    UpdateFixture fx;
    fx.release(QStringLiteral("regs/k.reg"), "REGEDIT4\r\n");
    fx.release(QStringLiteral("bats/s.bat"), "true\n");
    const QString bat = fx.installDir() + QStringLiteral("/update/s.bat");
    const RunResult r = runUpdate(fx, fx.config(), [bat](RecordingSystem &system) {
        // Captures the path by value, because the hook is called long after the set-up function
        // has returned.
        system.onRun = [bat](const RecordingSystem::Call &) {
            QFile f(bat);
            // Opening with WriteOnly empties the file first, so the new text replaces the whole
            // script. It is never executed, since the recorder does not start programs here.
            if (f.open(QIODevice::WriteOnly))
                f.write("rm -rf /\n");
        };
    });
    QCOMPARE(r.error, int(UpdateHashMismatch));
    QCOMPARE(r.calls.size(), 1); // the import ran, the changed batch file and the client did not
    // The one recorded call is the import, not a detached start of the client.
    QVERIFY(!r.calls[0].detached);
}

// Gives the tests an application object without a GUI, so they need no display but still have the
// event loop that network and timers depend on.
QTEST_GUILESS_MAIN(tst_UpdateRun)
#include "tst_UpdateRun.moc"
