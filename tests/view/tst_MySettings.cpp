// The settings page over a private registry and config folder: the result folder, the push
// setting with its question, the autostart entry, failed writes and the plug-in line.

#include "Autostart.h"
#include "CommonFunc.h"
#include "Dialog.h"
#include "FormMySettings.h"
#include "ModalAnswer.h"
#include "QtRegistry.h"
#include "Screenshots.h"
#include "ResultFolder.h"
#include "SharedDialogs.h"
#include "TempEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Reads the stored value past the page, so a test sees what was really written and not what a
// widget shows. A value not yet written compares equal to an empty string.
QString setting(const QString &name)
{
    return platform::regReadString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), name);
}

// QVERIFY in a helper records the failure but returns from the helper alone; the calling test runs
// on.
void setSetting(const QString &name, const QString &value)
{
    QVERIFY(platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), name, value));
}

// Finds a widget by object name and type. The names are those set in the form, so renaming a
// widget there means changing the tests too. The page keeps ownership of the result.
template <typename T>
T *part(FormMySettings &page, const char *name)
{
    T *w = page.findChild<T *>(QLatin1String(name));
    Q_ASSERT(w);
    return w;
}

// The banner names the three settings together, even when a save changed just one of them or the
// user declined to switch the push off.
const QString kSaved = QStringLiteral("“下载路径”、“开机自启动”、“渲染结果自动推送”设置成功。");

} // namespace

// TempEnv is declared ahead of the page in these tests because the page reads its settings from
// the registry and config folder that TempEnv provides. Locals are destroyed in reverse order, so
// the page also goes before its surroundings do.
class TestMySettings : public QObject
{
    Q_OBJECT
private slots:
    // The picker is static and outlives the page. pathLineTakesThePickerOnly installs a lambda
    // that refers to its local TempEnv, so the picker has to be reset after the test, and cleanup
    // runs even when a check has failed.
    void cleanup() { FormMySettings::setFolderPicker(nullptr); }
    void emptySettingShowsTheDefaultUntilSaved();
    void pathLineTakesThePickerOnly();
    void pathShownWhole_data();
    void pathShownWhole();
    void folderPickerOverTheSettings();
    void saveTable_data();
    void saveTable();
    void autostartOnAndOff();
    void autostartOfAnotherProgramIsOff();
    void execQuoting_data();
    void execQuoting();
    void failedWritesAreReported_data();
    void failedWritesAreReported();
    void pluginLine_data();
    void pluginLine();
    void englishWidths_data();
    void englishWidths();
    void cleanUpDays();
    void pluginListIsADialogOfTheSettings();
};

// Opening the page (and cancelling it) writes nothing; the default folder is shown, and a save
// writes what is shown.
void TestMySettings::emptySettingShowsTheDefaultUntilSaved()
{
    TempEnv env;
    FormMySettings page;
    page.initSettings();
    QCOMPARE(part<QLineEdit>(page, "lEdit_Path")->text(), ResultFolder::defaultFolder());
    QVERIFY(ResultFolder::defaultFolder().endsWith(QStringLiteral("/KorvaneResults")));
    part<QPushButton>(page, "m_pbCancel")->click();
    QCOMPARE(setting(QStringLiteral("ResultDir")), QString());
    // Opening the page a second time after the cancel must still leave the value unwritten; the
    // first write comes with the save.
    page.initSettings();
    QCOMPARE(setting(QStringLiteral("ResultDir")), QString());
    part<QPushButton>(page, "m_pbSave")->click();
    QCOMPARE(setting(QStringLiteral("ResultDir")), ResultFolder::defaultFolder());
}

void TestMySettings::pathLineTakesThePickerOnly()
{
    TempEnv env;
    setSetting(QStringLiteral("ResultDir"), env.root());
    FormMySettings page;
    page.initSettings();
    auto *line = part<QLineEdit>(page, "lEdit_Path");
    // Typed keys must not change the line, so a folder can get into it by way of the picker alone.
    QTest::keyClicks(line, QStringLiteral("xyz"));
    QCOMPARE(line->text(), env.root());
    FormMySettings::setFolderPicker([&](QWidget *, const QString &start) {
        return start == env.root() ? env.root() + QStringLiteral("/renders") : QString();
    });
    part<QPushButton>(page, "pB_OpenFolder")->click();
    QCOMPARE(line->text(), env.root() + QStringLiteral("/renders"));
    // Nothing is written before the save; a cancelled picker changes nothing.
    QCOMPARE(setting(QStringLiteral("ResultDir")), env.root());
    FormMySettings::setFolderPicker([](QWidget *, const QString &) { return QString(); });
    part<QPushButton>(page, "pB_OpenFolder")->click();
    QCOMPARE(line->text(), env.root() + QStringLiteral("/renders"));
    part<QPushButton>(page, "m_pbSave")->click();
    QCOMPARE(setting(QStringLiteral("ResultDir")), env.root() + QStringLiteral("/renders"));
}

void TestMySettings::pathShownWhole_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("whole");
    QTest::newRow("short") << QStringLiteral("/home/u/KorvaneResults") << true;
    QTest::newRow("a home of the demo") << QStringLiteral("/tmp/h57run/home/Downloads/KorvaneResults") << true;
    QTest::newRow("a long user name") << QStringLiteral("/home/alexandra.konstantinopoulou/Downloads/KorvaneResults") << true;
    // 20 + 80 + 15 = 115 characters, meant to be wider than the line can get. For this row the
    // test checks the end of the path and the tool tip, but not its beginning.
    QTest::newRow("past the widest line") << QStringLiteral("/srv/render/results/") + QString(80, QLatin1Char('x'))
                                                 + QStringLiteral("/KorvaneResults")
                                          << false;
}

// The result folder reads whole in its line, beside its button and inside the window; a folder
// too long for any window shows its end, and its tool tip names it whole.
void TestMySettings::pathShownWhole()
{
    QFETCH(QString, folder);
    QFETCH(bool, whole);
    TempEnv env;
    // Stored before the page reads its settings, so that initSettings puts the folder into the
    // line.
    setSetting(QStringLiteral("ResultDir"), folder);
    auto *page = new FormMySettings;
    Dialog shell(page, QStringLiteral("设置"), false, false, false);
    page->initSettings();
    shell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell));
    auto *line = part<QLineEdit>(*page, "lEdit_Path");
    auto *button = part<QPushButton>(*page, "pB_OpenFolder");
    QCOMPARE(line->text(), folder);
    const QRect room = line->contentsRect();
    const int y = room.center().y();
    // Asks which text position lies just inside the right edge. If it equals the length of the
    // text, the end of the path is in view.
    QCOMPARE(line->cursorPositionAt(QPoint(room.right() - 1, y)), folder.size());
    // Position 0 just inside the left edge means the beginning is in view as well, and together
    // with the check above the whole path. A path too long for the line has its beginning scrolled
    // out, so this is skipped for it.
    if (whole)
        QCOMPARE(line->cursorPositionAt(QPoint(room.left() + 1, y)), 0);
    QCOMPARE(line->toolTip(), folder);
    QVERIFY(line->geometry().right() < button->geometry().left());
    // The button's geometry is relative to its direct parent. mapTo brings it into the page's
    // coordinates, and the last check does the same for the page within the dialog.
    const QRect buttonInPage(button->mapTo(page, QPoint(0, 0)), button->size());
    QVERIFY(page->rect().contains(buttonInPage));
    QVERIFY(shell.rect().contains(QRect(page->mapTo(&shell, QPoint(0, 0)), page->size())));
}

// The folder chooser is the platform's dialog where there is one, a child of the settings window,
// shown in front of it while that window is modal; cancelled, it changes nothing.
void TestMySettings::folderPickerOverTheSettings()
{
    TempEnv env;
    setSetting(QStringLiteral("ResultDir"), env.root());
    QWidget owner;
    owner.resize(1000, 700);
    owner.show();
    auto *page = new FormMySettings;
    Dialog shell(page, QStringLiteral("设置"), false, false, false, &owner);
    page->initSettings();
    shell.showDialogCenterOf(true, owner.x(), owner.y(), owner.width(), owner.height());
    bool seen = false;   // the chooser is deleted once it answers
    QWidget *seenParent = nullptr;
    bool native = false;
    QString startedAt;
    QTimer poll;
    // click() below doesn't return while the chooser is open, so the chooser has to be examined
    // from a timer that fires inside its event loop. What the checks need is copied out before it
    // is rejected.
    connect(&poll, &QTimer::timeout, [&] {
        auto *picker = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // Passes over ticks that come before the chooser is visible, or after it has been dealt
        // with.
        if (!picker || seen || !picker->isVisible())
            return;
        // Set before the qWait further down, which runs the event loop and lets this timer fire
        // again while the first call is still busy.
        seen = true;
        seenParent = picker->parentWidget();
        native = !picker->testOption(QFileDialog::DontUseNativeDialog);
        startedAt = picker->directory().absolutePath();
        // With a screenshot folder given, a short wait lets the chooser be painted before the
        // screen is grabbed.
        if (!screenshotDir().isEmpty()) {
            QTest::qWait(300);
            QGuiApplication::primaryScreen()->grabWindow(0).save(screenshotDir() + QStringLiteral("/settings-folder-picker.png"));
        }
        // Counts as the user's cancel and lets click() return.
        picker->reject();
    });
    poll.start(10);
    // A way out if the poll doesn't deal with the chooser: after five seconds it is rejected here,
    // so the test ends at QVERIFY(seen) and doesn't hang.
    QTimer::singleShot(5000, &shell, [] {
        if (auto *picker = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
            picker->reject();
    });
    part<QPushButton>(*page, "pB_OpenFolder")->click();
    QVERIFY(seen);
    // The parent must be the dialog around the page, not the page itself or the owner window.
    QCOMPARE(seenParent, static_cast<QWidget *>(&shell));
    QVERIFY(native);
    QCOMPARE(startedAt, QDir(env.root()).absolutePath());
    QCOMPARE(part<QLineEdit>(*page, "lEdit_Path")->text(), env.root());
}

// The question comes in one case, when a stored "1" meets an unticked box. Button 0 confirms and
// stores "0"; button 1 and closing the question both keep "1", and the box is ticked again the
// next time.
void TestMySettings::saveTable_data()
{
    QTest::addColumn<QString>("stored");      // AutoSendResult before
    QTest::addColumn<bool>("checked");        // the box at save time
    QTest::addColumn<int>("answer");          // to the question, when it comes (-1 closes it)
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("checkedNextTime");
    QTest::newRow("on stays on, written again") << QStringLiteral("1") << true << 0 << false << QStringLiteral("1") << true;
    QTest::newRow("empty turned on") << QString() << true << 0 << false << QStringLiteral("1") << true;
    QTest::newRow("off stays off, no question") << QStringLiteral("0") << false << 0 << false << QStringLiteral("0") << false;
    QTest::newRow("on to off, 关闭推送") << QStringLiteral("1") << false << 0 << true << QStringLiteral("0") << false;
    QTest::newRow("on to off, 取消") << QStringLiteral("1") << false << 1 << true << QStringLiteral("1") << true;
    QTest::newRow("on to off, closed") << QStringLiteral("1") << false << -1 << true << QStringLiteral("1") << true;
}

void TestMySettings::saveTable()
{
    QFETCH(QString, stored);
    QFETCH(bool, checked);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(QString, after);
    QFETCH(bool, checkedNextTime);
    TempEnv env;
    setSetting(QStringLiteral("ResultDir"), env.root());
    // A null string means that the value is left unwritten, which is the case of a setting that
    // was never saved.
    if (!stored.isNull())
        setSetting(QStringLiteral("AutoSendResult"), stored);
    FormMySettings page;
    page.initSettings();
    auto *box = part<QCheckBox>(page, "m_checkBoxAutoGetResult");
    // Just "1" ticks the box; a missing value shows it unticked, like "0".
    QCOMPARE(box->isChecked(), stored == QLatin1String("1"));
    box->setChecked(checked);
    {
        // Set up even in the rows where no question should come. There the answer goes unused, and
        // the empty seen list proves that nothing was asked.
        ModalAnswer answers({answer});
        part<QPushButton>(page, "m_pbSave")->click();
        QCOMPARE(answers.seen.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(answers.seen.at(0).title, QStringLiteral("警告"));
            QCOMPARE(answers.seen.at(0).text, QStringLiteral("您今后渲染任务的结果文件将不会被推送，确认关闭自动推送吗？"));
            QCOMPARE(answers.seen.at(0).buttons, (QStringList{QStringLiteral("关闭推送"), QStringLiteral("取消")}));
        }
    }
    QCOMPARE(setting(QStringLiteral("AutoSendResult")), after);
    // Declining the question does not abort the save: the value stays "1" and the banner still
    // reports success.
    QCOMPARE(page.autoClearResult(), kSaved);
    // Reading the settings again must bring the box back in line with what is stored, so after a
    // declined question it is ticked once more.
    page.initSettings();
    QCOMPARE(box->isChecked(), checkedNextTime);
}

void TestMySettings::autostartOnAndOff()
{
    TempEnv env;
    setSetting(QStringLiteral("ResultDir"), env.root());
    FormMySettings page;
    page.initSettings();
    auto *box = part<QCheckBox>(page, "m_checkBoxAutoRun");
    QVERIFY(!box->isChecked());
    // The entry lies below the private config home, so the test leaves the autostart folder of the
    // user running it alone.
    const QString entry = env.configHome() + QStringLiteral("/autostart/Korvane.desktop");
    QCOMPARE(platform::autostartEntryPath(QStringLiteral("Korvane")), entry);

    box->setChecked(true);
    part<QPushButton>(page, "m_pbSave")->click();
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    // The program's path is written inside double quotes, which keeps a path with blanks in one
    // piece.
    QVERIFY2(text.contains(QStringLiteral("Exec=\"") + FormMySettings::autostartProgramPath() + QLatin1Char('"')), qPrintable(text));
    QVERIFY(text.startsWith(QLatin1String("[Desktop Entry]\n")));
    QCOMPARE(platform::autostartProgram(QStringLiteral("Korvane")), FormMySettings::autostartProgramPath());
    QVERIFY(FormMySettings::autostartProgramPath().endsWith(QLatin1String("/Korvane")));
    // The box is unticked by hand and not saved. That initSettings ticks it again shows that its
    // state comes from the entry on disk.
    box->setChecked(false);
    page.initSettings();
    QVERIFY(box->isChecked());

    box->setChecked(false);
    part<QPushButton>(page, "m_pbSave")->click();
    // Switching autostart off removes the entry file; it does not leave one behind marked as
    // disabled.
    QVERIFY(!QFile::exists(entry));
    QCOMPARE(page.autoClearResult(), kSaved);
    // Removing what is not there is no error.
    part<QPushButton>(page, "m_pbSave")->click();
    QCOMPARE(page.autoClearResult(), kSaved);
    page.initSettings();
    QVERIFY(!box->isChecked());
}

// An entry of the right name is not enough, its program must be this one. The path in capitals
// differs in letter case alone, so the comparison has to respect case.
void TestMySettings::autostartOfAnotherProgramIsOff()
{
    TempEnv env;
    QVERIFY(platform::setAutostart(QStringLiteral("Korvane"), FormMySettings::autostartProgramPath().toUpper()));
    FormMySettings page;
    page.initSettings();
    QVERIFY(!part<QCheckBox>(page, "m_checkBoxAutoRun")->isChecked());
}

// The expected texts carry C++ escaping on top of the quoting under test. In the file, a quote or
// dollar sign gets two backslashes before it and a backslash becomes four, because the value is
// escaped twice: once as a quoted argument and once as a string of the desktop entry. A percent
// sign is doubled, since a single one starts a field code.
void TestMySettings::execQuoting_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << QStringLiteral("/opt/korvane/Korvane") << QStringLiteral("\"/opt/korvane/Korvane\"");
    QTest::newRow("blank") << QStringLiteral("/opt/my apps/Korvane") << QStringLiteral("\"/opt/my apps/Korvane\"");
    QTest::newRow("quote and dollar") << QStringLiteral("/opt/a\"b$c/Korvane") << QStringLiteral("\"/opt/a\\\\\"b\\\\$c/Korvane\"");
    QTest::newRow("percent") << QStringLiteral("/opt/100%/Korvane") << QStringLiteral("\"/opt/100%%/Korvane\"");
    QTest::newRow("backslash") << QStringLiteral("/opt/a\\b/Korvane") << QStringLiteral("\"/opt/a\\\\\\\\b/Korvane\"");
}

void TestMySettings::execQuoting()
{
    QFETCH(QString, program);
    QFETCH(QString, exec);
    QCOMPARE(platform::desktopExecQuote(program), exec);
    // Reading must undo writing exactly, first on the bare string and then, below, through a real
    // entry on disk. Otherwise the page would not recognise its own program in the entry.
    QCOMPARE(platform::desktopExecFirstArgument(exec), program);
    TempEnv env;
    QVERIFY(platform::setAutostart(QStringLiteral("Korvane"), program));
    QCOMPARE(platform::autostartProgram(QStringLiteral("Korvane")), program);
}

// The banner names the settings that failed and leaves out the others. A broken registry takes the
// folder and the push setting with it; a broken autostart folder affects just the one entry.
void TestMySettings::failedWritesAreReported_data()
{
    QTest::addColumn<bool>("registryBroken");
    QTest::addColumn<bool>("autostartBroken");
    QTest::addColumn<QString>("banner");
    QTest::newRow("registry") << true << false << QStringLiteral("“下载路径”、“渲染结果自动推送”设置失败，请检查配置文件夹是否可写。");
    QTest::newRow("autostart") << false << true << QStringLiteral("“开机自启动”设置失败，请检查配置文件夹是否可写。");
}

void TestMySettings::failedWritesAreReported()
{
    QFETCH(bool, registryBroken);
    QFETCH(bool, autostartBroken);
    QFETCH(QString, banner);
    TempEnv env;
    setSetting(QStringLiteral("ResultDir"), env.root());
    FormMySettings page;
    page.initSettings();
    // Both boxes are ticked so that the save has something to write in both places.
    part<QCheckBox>(page, "m_checkBoxAutoRun")->setChecked(true);
    part<QCheckBox>(page, "m_checkBoxAutoGetResult")->setChecked(true);
    // A regular file where a folder must go fails the write, for root as for anyone.
    QFile blocker(env.root() + QStringLiteral("/blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The surroundings are broken after initSettings, so the page opens normally and the save is
    // what fails. The old registry folder is kept here and put back right after the click.
    const QByteArray oldRegistry = qgetenv("KORVANE_REGISTRY_DIR");
    if (registryBroken)
        qputenv("KORVANE_REGISTRY_DIR", (blocker.fileName() + QStringLiteral("/registry")).toLocal8Bit());
    if (autostartBroken)
        qputenv("XDG_CONFIG_HOME", blocker.fileName().toLocal8Bit());
    part<QPushButton>(page, "m_pbSave")->click();
    qputenv("KORVANE_REGISTRY_DIR", oldRegistry);
    QCOMPARE(page.autoClearResult(), banner);
    // The page is never shown, so isVisible() would be false whatever the label's state.
    // isVisibleTo asks whether the label would appear if the page did.
    QVERIFY(part<QLabel>(page, "m_labelErrorMsg")->isVisibleTo(&page));
}

// A state the page has no text for, here 7, leaves the line as it was: after 3 it keeps that text,
// and as the first state it keeps the form's own text, recognisable by its trailing blanks.
void TestMySettings::pluginLine_data()
{
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << QList<int>{0} << QStringLiteral("插件检测正常");
    QTest::newRow("1") << QList<int>{1} << QStringLiteral("插件已经全部添加");
    QTest::newRow("2") << QList<int>{2} << QStringLiteral("已修复插件");
    QTest::newRow("3") << QList<int>{3} << QStringLiteral("插件更新失败");
    QTest::newRow("7 keeps the last") << QList<int>{3, 7} << QStringLiteral("插件更新失败");
    QTest::newRow("7 first keeps the form's") << QList<int>{7} << QStringLiteral("插件检测正常    ");
}

void TestMySettings::pluginLine()
{
    QFETCH(QList<int>, states);
    QFETCH(QString, text);
    TempEnv env;
    setSetting(QStringLiteral("ResultDir"), env.root());
    FormMySettings page;
    page.initSettings();
    auto *tip = part<QLabel>(page, "m_labelTip");
    QVERIFY(!tip->isVisibleTo(&page));
    for (int s : states)
        page.slotPluginState(s);
    // Even a state without a text of its own makes the line appear. Opening the settings again
    // hides it until the next state arrives.
    QVERIFY(tip->isVisibleTo(&page));
    QCOMPARE(tip->text(), text);
    page.initSettings();
    QVERIFY(!tip->isVisibleTo(&page));
}

// The language is compared letter for letter: "en-us" gets the wide labels, "en-US" does not.
void TestMySettings::englishWidths_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    QTest::newRow("en-us") << QStringLiteral("en-us") << 110;
    QTest::newRow("en-US keeps Chinese widths") << QStringLiteral("en-US") << 60;
}

void TestMySettings::englishWidths()
{
    QFETCH(QString, language);
    QFETCH(int, width);
    TempEnv env;
    // Has to be stored before the page is constructed, because the width is checked without a call
    // to initSettings.
    setSetting(QStringLiteral("Language"), language);
    FormMySettings page;
    QCOMPARE(part<QLabel>(page, "m_labelTitle1")->maximumWidth(), width);
}

// Passing the days in also ticks the box for deleting files. The result text shares its banner
// with the save, which is why autoClearResult() reads both.
void TestMySettings::cleanUpDays()
{
    TempEnv env;
    FormMySettings page;
    page.slotSetAutoClearDays(15);
    QCOMPARE(page.autoClearDays(), 15);
    QVERIFY(part<QCheckBox>(page, "m_checkBoxDelFile")->isChecked());
    page.showAutoClearResult(QStringLiteral("设置成功"));
    QCOMPARE(page.autoClearResult(), QStringLiteral("设置成功"));
}

// "查看插件列表" opens the list as a dialog of the settings box: in front of it and centred over
// it, the settings page veiled and taking no click until the list goes.
void TestMySettings::pluginListIsADialogOfTheSettings()
{
    TempEnv env;
    QWidget owner;
    owner.setGeometry(100, 60, 900, 630);
    owner.show();
    SharedDialogs dialogs(&owner);
    // Returns while the settings are still open, which lets the test go on and work with them.
    dialogs.showSettings();
    Dialog *settings = dialogs.settingsDialog();
    Dialog *list = dialogs.pluginDialog();
    QVERIFY(settings->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    // A plain click() would reach the button directly, even behind a modal dialog. The helper is
    // used where it matters whether a user's click gets through.
    clickAsUser(part<QPushButton>(*dialogs.settingsPage(), "m_pbPlgList"));
    QVERIFY(list->isVisible());
    QCOMPARE(list->parentWidget(), static_cast<QWidget *>(settings));
    // The centres may be two pixels apart, across and down added together, because halving odd
    // sizes rounds.
    QVERIFY((list->frameGeometry().center() - settings->frameGeometry().center()).manhattanLength() <= 2);
    // Waited for, since the veil need not be there yet when the list becomes visible.
    QTRY_VERIFY(settings->isVeiled());
    QVERIFY(!list->isVeiled());
    // The settings' own buttons do nothing while the list stands.
    clickAsUser(part<QPushButton>(*dialogs.settingsPage(), "m_pbCancel"));
    QVERIFY(settings->isVisible());
    list->findChild<QPushButton *>(QStringLiteral("closeBtn"))->click();
    QVERIFY(!list->isVisible());
    QTRY_VERIFY(!settings->isVeiled());
    // The same click that had no effect before now closes the settings, which shows that it was
    // the open list that held it back.
    clickAsUser(part<QPushButton>(*dialogs.settingsPage(), "m_pbCancel"));
    QVERIFY(!settings->isVisible());
}

QTEST_MAIN(TestMySettings)
#include "tst_MySettings.moc"
