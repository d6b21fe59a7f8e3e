// The Windows-path map and the program-name table: tables of cases.

#include "ProgramNames.h"
#include "Registry.h"
#include "TempEnv.h"
#include "WinPath.h"

#include <QtTest>

class TestWinPath : public QObject
{
    Q_OBJECT

private slots:
    void mapWithRoots_data();
    void mapWithRoots();
    void rootsFromSettings();
    void programNames_data();
    void programNames();
    void programNameStandIns_data();
    void programNameStandIns();
};

void TestWinPath::mapWithRoots_data()
{
    QTest::addColumn<QString>("windows");
    QTest::addColumn<QString>("host");

    QTest::newRow("shared data") << "C:\\ProgramData\\halvorn\\PX\\path.ini" << "/px/path.ini";
    // The root is matched without regard to case and with either slash.
    QTest::newRow("shared data other case") << "c:/programdata/HALVORN/px/a/b" << "/px/a/b";
    QTest::newRow("shared data itself") << "C:\\ProgramData\\halvorn\\PX\\" << "/px";
    QTest::newRow("job root") << "C:\\temp\\job_1\\scene.max" << "/jobs/job_1/scene.max";
    QTest::newRow("job root doubled separators") << "C:\\\\temp//job_1\\\\a.max" << "/jobs/job_1/a.max";
    // The match goes by whole segments: temp2 begins with temp but belongs to the drive root.
    QTest::newRow("not the job root") << "C:\\temp2\\a.max" << "/drives/C/temp2/a.max";
    QTest::newRow("other drive") << "D:\\Scenes\\Shot 1\\a.max" << "/drives/D/Scenes/Shot 1/a.max";
    // The drive letter is put in upper case, so e: and E: share one host folder.
    QTest::newRow("lower drive letter") << "e:\\x" << "/drives/E/x";
    QTest::newRow("drive root") << "F:\\" << "/drives/F";
    QTest::newRow("dot dot inside") << "C:\\temp\\a\\..\\b.max" << "/jobs/b.max";
    // Dots are resolved before a root is chosen: C:\temp\..\x is C:\x and lands under the drive,
    // not under the job root.
    QTest::newRow("dot dot out of the job root") << "C:\\temp\\..\\x" << "/drives/C/x";
    // An empty result means there is no host path; a share name in the "unc" row gets the same
    // answer.
    QTest::newRow("dot dot above the drive") << "D:\\..\\x" << "";
    QTest::newRow("linux absolute unchanged") << "/home/u/Korvane" << "/home/u/Korvane";
    QTest::newRow("linux absolute cleaned") << "/home//u/./Korvane" << "/home/u/Korvane";
    // Without a drive or leading slash only the separators change, and no root is put in front.
    QTest::newRow("relative") << "a\\b/c" << "a/b/c";
    QTest::newRow("unc") << "\\\\server\\share\\a" << "";
    QTest::newRow("empty") << "" << "";
}

void TestWinPath::mapWithRoots()
{
    QFETCH(QString, windows);
    QFETCH(QString, host);
    platform::WinPathRoots roots;
    roots.sharedData = "/px";
    // The trailing slash is there to show that the joined path still gets just one:
    // /jobs/job_1/scene.max.
    roots.jobRoot = "/jobs/";
    roots.driveRoot = "/drives";
    QCOMPARE(QString::fromStdString(platform::windowsToHostPath(windows.toStdString(), roots)), host);
}

void TestWinPath::rootsFromSettings()
{
    TempEnv env;
    const std::string home = env.dataHome().toStdString();
    // Read before any setting is written, so these are the defaults below the data folder.
    platform::WinPathRoots roots = platform::currentWinPathRoots();
    QCOMPARE(QString::fromStdString(roots.sharedData), QString::fromStdString(home + "/halvorn/PX"));
    QCOMPARE(QString::fromStdString(roots.jobRoot), QString::fromStdString(home + "/halvorn/jobs"));
    QCOMPARE(QString::fromStdString(roots.driveRoot), QString::fromStdString(home + "/halvorn/drives"));

    platform::RegistryStore store;
    const char key[] = "Software\\Halvorn\\ZUDuvizi\\Settings";
    // The blanks around the value must be trimmed, as the expected /srv/jobs/j/a.max below shows.
    QCOMPARE(store.setValue(platform::RegHive::CurrentUser, key, "PluginJobRoot",
                            platform::RegValue::fromString(" /srv/jobs ")),
             platform::RegResult::Ok);
    QCOMPARE(store.setValue(platform::RegHive::CurrentUser, key, "DriveRoot",
                            platform::RegValue::fromString("/srv/drives")),
             platform::RegResult::Ok);
    // No roots are passed here, so the values just stored have to take effect although the
    // defaults were already read once.
    QCOMPARE(QString::fromStdString(platform::windowsToHostPath("C:\\TEMP\\j\\a.max")),
             QStringLiteral("/srv/jobs/j/a.max"));
    QCOMPARE(QString::fromStdString(platform::windowsToHostPath("D:\\a.max")),
             QStringLiteral("/srv/drives/D/a.max"));
}

void TestWinPath::programNames_data()
{
    QTest::addColumn<QString>("windows");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("back");

    QTest::newRow("client") << "Korvane.exe" << "Korvane" << "Korvane.exe";
    // The ending .exe is removed in any case, but the name keeps its own; on the way back the
    // ending is written in lower case.
    QTest::newRow("client other case is not the client") << "korvane.EXE" << "korvane" << "korvane.exe";
    QTest::newRow("max") << "3dsmax.exe" << "3dsmax" << "3dsmax.exe";
    QTest::newRow("chat program") << "QQ.exe" << "QQ" << "QQ.exe";
    QTest::newRow("unknown exe") << "chrome.exe" << "chrome" << "chrome.exe";
    // The way back need not restore the input: a name without an ending gains .exe.
    QTest::newRow("unknown plain") << "bash" << "bash" << "bash.exe";
    // Another ending stays in both directions, and .exe isn't added behind it.
    QTest::newRow("a file with a dot") << "Trelvix2016.gup" << "Trelvix2016.gup" << "Trelvix2016.gup";
}

void TestWinPath::programNames()
{
    QFETCH(QString, windows);
    QFETCH(QString, host);
    QFETCH(QString, back);
    const std::string h = platform::hostProgramName(windows.toStdString());
    QCOMPARE(QString::fromStdString(h), host);
    QCOMPARE(QString::fromStdString(platform::windowsProgramName(h)), back);
    // A lower-case host name is not the client: process checks stay exact.
    QCOMPARE(QString::fromStdString(platform::windowsProgramName("korvane")), QStringLiteral("korvane.exe"));
}

void TestWinPath::programNameStandIns_data()
{
    QTest::addColumn<QByteArray>("standIns");
    QTest::addColumn<QString>("windows");
    QTest::addColumn<QString>("host");

    QTest::newRow("named") << QByteArray("QQ.exe=QQ-4711") << "QQ.exe" << "QQ-4711";
    QTest::newRow("second of two") << QByteArray("maya.exe=m1;QQ.exe=q2") << "QQ.exe" << "q2";
    QTest::newRow("other programs keep the table") << QByteArray("QQ.exe=q2") << "3dsmax.exe" << "3dsmax";
    QTest::newRow("exact name only") << QByteArray("qq.exe=q2") << "QQ.exe" << "QQ";
    // QQ.ex matches no pair and doesn't end in .exe, so it comes back unchanged.
    QTest::newRow("a prefix is not the name") << QByteArray("QQ.exe=q2") << "QQ.ex" << "QQ.ex";
    QTest::newRow("empty stand-in ignored") << QByteArray("QQ.exe=;") << "QQ.exe" << "QQ";
    QTest::newRow("no equals sign") << QByteArray("QQ.exe") << "QQ.exe" << "QQ";
}

void TestWinPath::programNameStandIns()
{
    QFETCH(QByteArray, standIns);
    QFETCH(QString, windows);
    QFETCH(QString, host);
    qputenv("KORVANE_TEST_PROGRAM_NAMES", standIns);
    const QString got = QString::fromStdString(platform::hostProgramName(windows.toStdString()));
    // Unset before the comparison, because a failing QCOMPARE leaves the slot at once and the
    // variable would reach later rows.
    qunsetenv("KORVANE_TEST_PROGRAM_NAMES");
    QCOMPARE(got, host);
}

QTEST_APPLESS_MAIN(TestWinPath)
#include "tst_winpath.moc"
