// The driver repair in process: the offer's choices, the elevated copy (a script standing for
// the program) ending through the waitable set, the reinstallation with a stub snetcfg, the
// restart offer and the exit status of the elevated copy.

#include "AccFixture.h"
#include "AccWinCodes.h"
#include "CAcceleratorUI.h"
#include "CTrayNotifyWnd.h"
#include "CFixDriver.h"
#include "CFixItDlg.h"
#include "CMui.h"
#include "CQzvException.h"
#include "CRebootDlg.h"
#include "CWinWaitableSet.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// A failed QVERIFY returns from this helper only, and the calling test goes on. The file is closed
// before it is made executable, so the whole body is on disk when it runs.
void writeScript(const QString &path, const QByteArray &body)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("#!/bin/sh\n" + body);
    f.close();
    QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

// A missing file reads as an empty string, so an empty expectation also covers a command that
// never ran.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestAccRepair : public QObject
{
    Q_OBJECT
    AccFixture f;
    QString folder, program;

    // The program's stand-in: records its arguments, waits for "go" when asked, ends with the code.
    void elevatedCopy(int code, bool waitForGo = false)
    {
        // Arguments are appended, so a second launch would show up as a second line.
        QByteArray body = "echo \"$@\" >> '" + QFile::encodeName(folder) + "/elevated.txt'\n";
        const QByteArray f = QFile::encodeName(folder);
        // The loop also ends when the folder is gone, so a test that stops before creating "go"
        // does not leave the script spinning for good.
        if (waitForGo)
            body += "while [ ! -e '" + f + "/go' ]; do sleep 0.02; [ -d '" + f + "' ] || exit 1; done\n"
                    "echo done > '" + f + "/ended.txt'\n";
        body += "exit " + QByteArray::number(code) + "\n";
        writeScript(program, body);
    }
    void click(QWidget *dialog, const char *name)
    {
        // The lookup is for QAbstractButton because radio buttons and push buttons are both
        // clicked through here. A disabled button ignores click().
        auto *button = dialog->findChild<QAbstractButton *>(QLatin1String(name));
        QVERIFY2(button, name);
        button->click();
    }

private slots:
    void init()
    {
        f.setUp();
        folder = f.env->root() + QStringLiteral("/app");
        QDir().mkpath(folder);
        // Only the path is set. The program does not exist until a test calls elevatedCopy.
        program = folder + QStringLiteral("/Velocast");
        CMeta::SetProgramPathForTests(program);
        CMeta::InitConfigPaths();
        CMui::InitGlobal();
        CMui::SetLanguage(wincode::LANGID_EN_US);
        qunsetenv("VELOCAST_REFUSE_ELEVATION");
        // fixItFlow reads the restart command back from this file.
        qputenv("VELOCAST_POWER_LOG", QFile::encodeName(f.env->root() + QStringLiteral("/power.txt")));
    }
    void cleanup()
    {
        // The handler set by fixItFlow captures that test's locals by reference and must not
        // outlive it.
        CMui::SetMessageBoxHandler(nullptr);
        CWinWaitableSet::Instance().Stop();
        // The tests compare the exact number of entries, so one left behind would upset the next
        // test.
        CWinWaitableSet::Instance().Clear();
        qunsetenv("VELOCAST_REFUSE_ELEVATION");
        qunsetenv("VELOCAST_POWER_LOG");
        f.tearDown();
    }

    void choices_data();
    void choices();
    void refusedElevationKeepsTheDialog();
    void elevatedCopyEnds_data();
    void elevatedCopyEnds();
    void cancelDuringMarquee();
    void fixItFlow_data();
    void fixItFlow();
    void reinstall_data();
    void reinstall();
    void reinstallWithoutSnetcfg();
    void exitStatus_data();
    void exitStatus();
};

void TestAccRepair::choices_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("shield");
    QTest::addColumn<int>("noEngineLight");
    QTest::newRow("1: not now") << 1 << false << 0;
    QTest::newRow("2: never") << 2 << false << 1;
}

// Declining the repair: picking either radio button removes the shield, and OK then closes the
// dialog with IDCANCEL without starting a copy. Only choice 2 stores the setting that
// ReadNoEngineLight returns.
void TestAccRepair::choices()
{
    QFETCH(int, choice);
    QFETCH(bool, shield);
    QFETCH(int, noEngineLight);
    CFixDriver::CFixItDlg dialog;
    QCOMPARE(dialog.windowTitle(), CMui::LoadString(198).arg(CMui::ProductName()));
    QCOMPARE(dialog.Choice(), 0);
    QVERIFY(dialog.ShieldShown());
    dialog.show();
    QSignalSpy finished(&dialog, &QDialog::finished);
    click(&dialog, choice == 1 ? "1086" : "1087");
    QCOMPARE(dialog.Choice(), choice);
    QCOMPARE(dialog.ShieldShown(), shield);
    click(&dialog, "1");
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(CMui::IDCANCEL_));
    QCOMPARE(CMeta::ReadNoEngineLight() ? 1 : 0, noEngineLight);
    QVERIFY(!QFile::exists(folder + QStringLiteral("/elevated.txt")));
}

// The script is in place, so a missing elevated.txt means the refusal prevented the launch, not
// that there was nothing to start. The dialog must return to its idle state: OK enabled, progress
// bar hidden, choices still open.
void TestAccRepair::refusedElevationKeepsTheDialog()
{
    elevatedCopy(0);
    qputenv("VELOCAST_REFUSE_ELEVATION", "1");
    CFixDriver::CFixItDlg dialog;
    dialog.show();
    QSignalSpy finished(&dialog, &QDialog::finished);
    click(&dialog, "1");
    QCOMPARE(finished.size(), 0);
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("1"))->isEnabled());
    QVERIFY(!dialog.findChild<QProgressBar *>(QStringLiteral("1065"))->isVisible());
    QVERIFY(!QFile::exists(folder + QStringLiteral("/elevated.txt")));
    click(&dialog, "1086"); // the choice can still change
    QCOMPARE(dialog.Choice(), 1);
}

void TestAccRepair::elevatedCopyEnds_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("result");
    // Success ends the dialog with 0 and failure with IDOK, so IDOK does not mean repaired here.
    // Any nonzero exit code counts as failure.
    QTest::newRow("0: repaired") << 0 << 0;
    QTest::newRow("5: failed") << 5 << int(CMui::IDOK_);
}

void TestAccRepair::elevatedCopyEnds()
{
    QFETCH(int, code);
    QFETCH(int, result);
    elevatedCopy(code);
    CFixDriver::CFixItDlg dialog;
    // Shortens the pause between a successful repair and the closing of the dialog.
    dialog.SetSuccessDelay(10);
    dialog.show();
    QSignalSpy finished(&dialog, &QDialog::finished);
    click(&dialog, "1");
    QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("1"))->isEnabled());
    auto *bar = dialog.findChild<QProgressBar *>(QStringLiteral("1065"));
    QVERIFY(bar->isVisible());
    // A maximum of 0 makes Qt draw a busy bar. Once the copy has ended the range is back to 100,
    // filled on success and empty on failure.
    QCOMPARE(bar->maximum(), 0); // marquee
    // wait() runs the event loop, which lets the end of the script reach the dialog.
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.at(0).at(0).toInt(), result);
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(bar->value(), code == 0 ? 100 : 0);
    QCOMPARE(readAll(folder + QStringLiteral("/elevated.txt")), QStringLiteral("-fix-driver\n"));
    QCOMPARE(CWinWaitableSet::Instance().Count(), 0u);
}

void TestAccRepair::cancelDuringMarquee()
{
    // The copy must still be running at the cancel, so it waits for "go". Otherwise it could end
    // first and close the dialog itself.
    elevatedCopy(0, true);
    // Created on the heap so that the test can destroy it while the copy runs and then look at the
    // set.
    QPointer<CFixDriver::CFixItDlg> dialog = new CFixDriver::CFixItDlg;
    dialog->show();
    QSignalSpy finished(dialog.data(), &QDialog::finished);
    click(dialog, "1");
    QCOMPARE(CWinWaitableSet::Instance().Count(), 1u);
    click(dialog, "2");
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(CMui::IDCANCEL_));
    delete dialog;
    QCOMPARE(CWinWaitableSet::Instance().Count(), 0u); // the destroyed dialog left the set
    QFile go(folder + QStringLiteral("/go"));
    QVERIFY(go.open(QIODevice::WriteOnly));
    go.close();
    // The copy nobody waits for any more still ends on its own.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder + QStringLiteral("/ended.txt")), 5000);
}

void TestAccRepair::fixItFlow_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<QString>("power");
    QTest::addColumn<QString>("boxes");
    QTest::newRow("repaired, restart") << 0 << true << QStringLiteral("systemctl reboot\n") << QString();
    QTest::newRow("repaired, later") << 0 << false << QString() << QString();
    QTest::newRow("failed") << 3 << false << QString() << CMui::LoadString(202);
}

// FixIt blocks in modal dialogs, so the clicks come from a timer that fires inside their event
// loops. Code 0 leads to the restart offer, and a failure leads to one error box instead.
void TestAccRepair::fixItFlow()
{
    QFETCH(int, code);
    QFETCH(bool, restart);
    QFETCH(QString, power);
    QFETCH(QString, boxes);
    elevatedCopy(code);
    QStringList shown;
    // Every text is recorded whatever its style, so an unexpected box makes the final comparison
    // fail.
    CMui::SetMessageBoxHandler([&](const QString &, const QString &text, std::uint32_t style) {
        shown << text;
        return style == CMui::MB_ICONERROR_ ? int(CMui::IDOK_) : 0;
    });
    // The user: OK on the offer; on the restart offer OK or Cancel.
    bool offered = false, rebootOffered = false;
    QTimer user;
    connect(&user, &QTimer::timeout, this, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (auto *fix = qobject_cast<QDialog *>(w); fix && fix->objectName() == QLatin1String("114") && !offered) {
            offered = true;
            static_cast<CFixDriver::CFixItDlg *>(fix)->SetSuccessDelay(10);
            click(fix, "1");
        } else if (w && w->objectName() == QLatin1String("115") && !rebootOffered) {
            rebootOffered = true;
            click(w, restart ? "1" : "2");
        }
    });
    // Must start before FixIt, which does not return until the dialogs have been answered.
    user.start(10);
    CFixDriver::FixIt();
    user.stop();
    QVERIFY(offered);
    QCOMPARE(rebootOffered, code == 0);
    QCOMPARE(readAll(f.env->root() + QStringLiteral("/power.txt")), power);
    QCOMPARE(shown.join(QLatin1Char('|')), boxes);
}

void TestAccRepair::reinstall_data()
{
    QTest::addColumn<int>("uninstallCode");
    QTest::addColumn<int>("installCode");
    QTest::addColumn<bool>("raises");
    QTest::newRow("-i 0") << 0 << 0 << false;
    // The result of the uninstallation is ignored, since the driver may be installed afterwards
    // all the same. Only the exit code of -i decides.
    QTest::newRow("-u 4, -i 0: still repaired") << 4 << 0 << false;
    QTest::newRow("-i 3") << 0 << 3 << true;
}

// One script plays both calls: with -u it leaves with uninstallCode, otherwise it falls through to
// installCode. The row 4/0 therefore exits 4 and then 0, and Reinstall returns normally.
void TestAccRepair::reinstall()
{
    QFETCH(int, uninstallCode);
    QFETCH(int, installCode);
    QFETCH(bool, raises);
    // snetcfg records its arguments and working folder.
    writeScript(folder + QStringLiteral("/snetcfg"),
                "echo \"$1 $(pwd)\" >> '" + QFile::encodeName(folder) + "/snetcfg.txt'\n"
                "[ \"$1\" = -u ] && exit " + QByteArray::number(uninstallCode) + "\nexit " +
                    QByteArray::number(installCode) + "\n");
    if (raises)
        QVERIFY_RAISES(CFixDriver::Reinstall(), wincode::E_FAIL_, "CFixDriver::Reinstall");
    else
        CFixDriver::Reinstall();
    // The script prints the folder it runs in, which can differ in spelling from the path used
    // here if a symbolic link lies on the way.
    const QString real = QFileInfo(folder).canonicalFilePath();
    // Checked for the raising row too: the uninstallation comes first, and both calls run in the
    // program's folder.
    QCOMPARE(readAll(folder + QStringLiteral("/snetcfg.txt")),
             QStringLiteral("-u %1\n-i %1\n").arg(real));
}

// init leaves the folder empty, so the first start fails with Win32 error 2, file not found. The
// exception comes from Exec, before there is an exit code for Reinstall to judge.
void TestAccRepair::reinstallWithoutSnetcfg()
{
    QVERIFY_RAISES(CFixDriver::Reinstall(), wincode::hresultFromWin32(2), "CFixDriver::Exec");
}

// A process status keeps only eight bits on Unix. E_FAIL, 0x80004005, ends in 0x05 and gives 5,
// but 0x80070100 ends in 0x00 and would read as success, so it must become 1.
void TestAccRepair::exitStatus_data()
{
    QTest::addColumn<qint64>("code");
    QTest::addColumn<int>("status");
    QTest::newRow("0") << qint64(0) << 0;
    QTest::newRow("3") << qint64(3) << 3;
    QTest::newRow("E_FAIL") << qint64(std::int32_t(0x80004005u)) << 5;
    QTest::newRow("0x80070100: not success") << qint64(std::int32_t(0x80070100u)) << 1;
}

void TestAccRepair::exitStatus()
{
    QFETCH(qint64, code);
    QFETCH(int, status);
    QCOMPARE(CAcceleratorUI::ExitStatus(std::int32_t(code)), status);
}

// The dialogs are widgets and need a full QApplication.
QTEST_MAIN(TestAccRepair)
#include "tst_accrepair.moc"
