// The home window in process on the settings model: rows and height by the number of
// interfaces, HideTeaming, the policy, the switches' tooltips, the setting-change section and the
// stored position, the help file it opens.

#include "BvlStrings.h"
#include "CHomeDlg.h"
#include "CMainControl.h"
#include "Registry.h"
#include "TempEnv.h"
#include "winWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QScreen>
#include <QtTest>

namespace {
// Runs the dialog inside the test process on the settings singleton, without going through the
// exports. Before each test a temporary environment and a defaults file are made, a factory is
// registered that builds the real dialog, and the model is initialized again; afterwards the
// window is closed before the environment goes. Tests change the model or the registry values,
// show the window, and read its child widgets by numeric id. Model changes reach the widgets
// through a posted refresh, so events are handled before widgets are read.
const char kHostKey[] = "Software\\Brannic Networks\\Accelerator\\Settings\\BVL";
const char kPolicyKey[] = "Software\\Policies\\Brannic Networks\\BVL";

// Set to zero at the end of each setup, so a test counts only its own callbacks.
int g_callbacks = 0;
void onChanged(void *)
{
    ++g_callbacks;
}

// A failed comparison marks the test as failed but leaves only this helper; the calling test goes
// on.
void setDword(const char *key, const char *name, quint32 v)
{
    QCOMPARE(platform::RegistryStore().setValue(platform::RegHive::CurrentUser, key, name, platform::RegValue::fromDword(v)),
             platform::RegResult::Ok);
}
} // namespace

class TestBvlHomeWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempEnv> env;
    // The singleton, not owned here. It outlives each test, so the setup has to clear what the
    // last one left in it.
    CMainControl *model = nullptr;
    // Only the defaults file is written. The user's file does not exist, and initializing must
    // still succeed.
    QString defaults, users;

    // Null when no window is open, or when the window is of another type. The next helper uses the
    // result unchecked, so show has to come first.
    CHomeDlg *home() const { return dynamic_cast<CHomeDlg *>(model->homeWindow()); }
    // The object name of a control is its id in decimal digits.
    QWidget *child(int id) const { return home()->findChild<QWidget *>(QString::number(id)); }
    // Takes 0 to 4, the size of both arrays. Interface i gets 1000 * (i + 1) and 8 * (i + 1), so
    // the third is ppp0 with 3000 and 24.
    void interfaces(int n)
    {
        static const char16_t *names[] = {u"eth0", u"wlan0", u"ppp0", u"usb0"};
        tagBVL_INTF_INFO items[4];
        for (int i = 0; i < n; ++i)
            items[i] = {names[i], 1000 * (i + 1), 8 * (i + 1)};
        model->updateInterface(quint32(n), items);
        QCoreApplication::processEvents(); // the posted refresh
    }
    void show()
    {
        QCOMPARE(model->showMainWindow(nullptr, 2052), S_OK);
        QVERIFY(home());
    }

private slots:
    void init()
    {
        env = std::make_unique<TempEnv>();
        defaults = env->root() + QStringLiteral("/Profile-Default.xml");
        users = env->root() + QStringLiteral("/Profile.xml");
        QFile d(defaults);
        QVERIFY(d.open(QIODevice::WriteOnly));
        d.write("<profiles><profile name=\"Default\"/><profile name=\"Gaming\"/></profiles>");
        d.close();
        // The model asks this factory for its window. The third parameter, for an error result,
        // has no name because nothing is reported through it.
        CMainControl::setHomeWindowFactory([](CMainControl *m, void *parent, HRESULT *) -> IBvlHomeWindow * {
            return new CHomeDlg(m, parent);
        });
        model = CMainControl::instance();
        QCOMPARE(model->init(defaults, users, QString::fromLatin1(kHostKey), onChanged, nullptr), S_OK);
        // Empties the interface list, which would otherwise carry over from the test before.
        model->updateInterface(0, nullptr);
        // Comes last, so that a callback during the setup is not counted.
        g_callbacks = 0;
    }
    // The order matters: closing writes the window's position to the settings, so the environment
    // may go only after it.
    void cleanup()
    {
        model->closeMainWindow();
        // Objects marked with deleteLater are destroyed now, while the environment they may use
        // still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        env.reset();
    }

    void rowsAndHeight_data();
    void rowsAndHeight();
    void threeToOne();
    void hideTeaming();
    void policyInForce();
    void switchTooltips();
    void settingChangeSection_data();
    void settingChangeSection();
    void switchesCallTheHost();
    void storedPosition_data();
    void storedPosition();
    void helpFile_data();
    void helpFile();
};

// The 3 row works out as 250 + 52 + 22 + 15 = 339. A fourth interface adds nothing, because the
// window has three rows.
void TestBvlHomeWindow::rowsAndHeight_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("bottom"); // where the group box ends
    QTest::newRow("0") << 0 << 0 << 250;
    QTest::newRow("1") << 1 << 1 << 276;
    QTest::newRow("3") << 3 << 3 << 250 + 2 * 26 + 22 + 15;
    QTest::newRow("4: three shown") << 4 << 3 << 250 + 2 * 26 + 22 + 15;
}

void TestBvlHomeWindow::rowsAndHeight()
{
    QFETCH(int, n);
    QFETCH(int, rows);
    QFETCH(int, bottom);
    show();
    interfaces(n);
    // Every control of a row follows the row: with two rows expected the ids of rows 0 and 1 are
    // visible and those of row 2 are not.
    for (int r = 0; r < CHomeDlg::kRows; ++r)
        for (int id : CHomeDlg::kRowIds[r])
            QCOMPARE(child(id)->isVisible(), r < rows);
    if (n)
        QCOMPARE(qobject_cast<QLabel *>(child(22055))->text(), QStringLiteral("1000 Kbps"));
    // Row three shows the interface at index 2, also when a fourth one is given.
    if (n >= 3)
        QCOMPARE(qobject_cast<QLabel *>(child(22076))->text(), QStringLiteral("ppp0"));
    QWidget *group = child(CHomeDlg::IDC_RATES_GROUP);
    // Top plus height is used because QRect::bottom gives one less, for historical reasons in Qt.
    QCOMPARE(group->geometry().top() + group->height(), bottom);
    // The window ends 24 below the group box: 339 + 24 = 363 with three rows, 250 + 24 = 274 with
    // none.
    QCOMPARE(home()->height(), bottom + 24);
    QCOMPARE(home()->width(), 294);
}

void TestBvlHomeWindow::threeToOne()
{
    show();
    interfaces(3);
    QCOMPARE(home()->height(), 339 + 24);
    interfaces(1);
    QVERIFY(!child(22067)->isVisible());
    QVERIFY(!child(22076)->isVisible());
    // The window has to shrink again, from 363 to 300, and not just hide the rows.
    QCOMPARE(home()->height(), 276 + 24);
}

void TestBvlHomeWindow::hideTeaming()
{
    // Written before the window is shown, so that it is in place when the dialog is laid out.
    setDword(kHostKey, "HideTeaming", 1);
    show();
    interfaces(2);
    QVERIFY(!child(CHomeDlg::IDC_TEAMING)->isVisible());
    QVERIFY(!child(CHomeDlg::IDC_RATES_GROUP)->isVisible());
    QVERIFY(!child(22045)->isVisible());
    // Two interfaces are given, yet the height is 173 and not one that leaves room for their rows.
    QCOMPARE(home()->height(), 166 + 7);
    model->setPrioritization(false); // an ordinary refresh keeps it so
    QCoreApplication::processEvents();
    QCOMPARE(home()->height(), 166 + 7);
    setDword(kHostKey, "HideTeaming", 0);
}

void TestBvlHomeWindow::policyInForce()
{
    // Policy values lie under a key of their own, apart from the host's settings, so removing that
    // key lifts the policy as a whole.
    setDword(kPolicyKey, "PriorityOn", 1);
    QCOMPARE(platform::RegistryStore().setValue(platform::RegHive::CurrentUser, kPolicyKey, "ProfileContent",
                                                platform::RegValue::fromUtf16(u"<profiles><profile name=\"Office\"/></profiles>")),
             platform::RegResult::Ok);
    // The model was initialized before these values were written, so it has to read them again
    // before the window opens.
    model->readPolicy();
    show();
    auto *profiles = qobject_cast<QComboBox *>(child(CHomeDlg::IDC_PROFILE));
    QCOMPARE(profiles->itemText(0), QStringLiteral("Office"));
    // The policy's profile is put in front of Default and Gaming, which remain in the list
    // although the box is disabled.
    QCOMPARE(profiles->count(), 3);
    QVERIFY(!profiles->isEnabled());
    QCOMPARE(qobject_cast<QLabel *>(child(CHomeDlg::IDC_PROFILE_CAPTION))->text(),
             LoadResString(BvlStringId::PolicyProfileCaption));
    QVERIFY(!child(CHomeDlg::IDC_TEAMING)->isEnabled());
    QVERIFY(!child(CHomeDlg::IDC_PRIORITIZATION)->isEnabled()); // locked by the policy
    QCOMPARE(platform::RegistryStore().deleteKey(platform::RegHive::CurrentUser, kPolicyKey), platform::RegResult::Ok);
    // Stands in for the system's notice that the policy changed. The controls are right on return,
    // with no events handled in between.
    home()->OnSettingChange(0, QStringLiteral("Policy"));
    QVERIFY(child(CHomeDlg::IDC_PRIORITIZATION)->isEnabled());
    QCOMPARE(qobject_cast<QLabel *>(child(CHomeDlg::IDC_PROFILE_CAPTION))->text(), LoadResString(BvlStringId::ProfileCaption));
}

// Checks both states of each switch. The texts are asked for without handling events first, so
// they have to come from the model's present state and not from the last refresh.
void TestBvlHomeWindow::switchTooltips()
{
    show();
    model->setPrioritization(false);
    model->setTeaming(false);
    QCOMPARE(home()->ToolTipText(CHomeDlg::IDC_PRIORITIZATION), LoadResString(22098));
    QCOMPARE(home()->ToolTipText(CHomeDlg::IDC_TEAMING), LoadResString(22100));
    model->setPrioritization(true);
    model->setTeaming(true);
    QCOMPARE(home()->ToolTipText(CHomeDlg::IDC_PRIORITIZATION), LoadResString(22099));
    QCOMPARE(home()->ToolTipText(CHomeDlg::IDC_TEAMING), LoadResString(22101));
    QCOMPARE(home()->ToolTipText(CHomeDlg::IDC_MANAGE), LoadResString(22097));
}

// Only flags of 0 together with the exact section name count as a policy change; the comparison of
// the name is case sensitive.
void TestBvlHomeWindow::settingChangeSection_data()
{
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("callbacks");
    QTest::newRow("Policy") << 0u << QStringLiteral("Policy") << 1;
    QTest::newRow("policy in lower case") << 0u << QStringLiteral("policy") << 0;
    QTest::newRow("flags") << 1u << QStringLiteral("Policy") << 0;
}

void TestBvlHomeWindow::settingChangeSection()
{
    QFETCH(quint32, flags);
    QFETCH(QString, section);
    QFETCH(int, callbacks);
    show();
    // Starts the count after the window is shown, so only the notice itself can raise it.
    g_callbacks = 0;
    home()->OnSettingChange(flags, section);
    // No policy value was written in this test, so a matching notice calls the host even when
    // nothing in the policy differs.
    QCOMPARE(g_callbacks, callbacks);
}

void TestBvlHomeWindow::switchesCallTheHost()
{
    show();
    // Remembered and not assumed, because the singleton may still hold what an earlier test set.
    const bool before = model->prioritizationOn();
    qobject_cast<QAbstractButton *>(child(CHomeDlg::IDC_PRIORITIZATION))->click();
    QCOMPARE(model->prioritizationOn(), !before);
    QCOMPARE(g_callbacks, 1);
    // The profile box follows its switch directly after the click; no refresh has run yet.
    QCOMPARE(child(CHomeDlg::IDC_PROFILE)->isEnabled(), !before);
    qobject_cast<QAbstractButton *>(child(CHomeDlg::IDC_TEAMING))->click();
    QCOMPARE(g_callbacks, 2);
    // The second switch controls its own profile box in the same way.
    QCOMPARE(child(CHomeDlg::IDC_TEAMING_PROFILE)->isEnabled(), model->teamingOn());
    // The switch shows the state after the posted refresh.
    QCoreApplication::processEvents();
    auto *sw = qobject_cast<CImageButton *>(child(CHomeDlg::IDC_TEAMING));
    // After the refresh the switch holds one image.
    QCOMPARE(sw->ImageCount(), 1);
    // Closing by the user only hides it.
    home()->reject();
    // The dialog object is kept after the user closes it, so the model still returns it while
    // reporting that it is not visible.
    QVERIFY(home());
    QVERIFY(!model->isMainWindowVisible());
}

// The registry holds unsigned values, so negative positions are stored wrapped: -1 becomes
// 4294967295 and has to be read back as signed. That value means no position was stored.
void TestBvlHomeWindow::storedPosition_data()
{
    QTest::addColumn<qint32>("x");
    QTest::addColumn<qint32>("y");
    QTest::addColumn<bool>("kept");
    QTest::newRow("on the screen") << 40 << 30 << true;
    QTest::newRow("-1: missing") << -1 << 30 << false;
    QTest::newRow("a screen that is gone") << -5000 << 9000 << false;
}

void TestBvlHomeWindow::storedPosition()
{
    QFETCH(qint32, x);
    QFETCH(qint32, y);
    QFETCH(bool, kept);
    // Both coordinates are written before the window is shown, as the position is read when it
    // opens.
    setDword(kHostKey, "Home_x", quint32(x));
    setDword(kHostKey, "Home_y", quint32(y));
    show();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // A usable position is taken exactly. Otherwise the place is left to the window, and only the
    // frame's top left corner has to be on the screen.
    if (kept)
        QCOMPARE(home()->pos(), QPoint(x, y));
    else
        QVERIFY2(screen.contains(home()->frameGeometry().topLeft()), qPrintable(QString::number(home()->x())));
    // Destroyed: the position is stored for the next window.
    home()->move(screen.topLeft() + QPoint(12, 34));
    // Closing destroys the window, and that is what writes the position.
    model->closeMainWindow();
    platform::RegValue v;
    quint32 stored = 0;
    QCOMPARE(platform::RegistryStore().queryValue(platform::RegHive::CurrentUser, kHostKey, "Home_x", &v),
             platform::RegResult::Ok);
    QVERIFY(v.toDword(&stored));
    // Compared as a signed number, since a screen may begin left of zero. On one that begins at 0
    // the stored value is 12.
    QCOMPARE(qint32(stored), screen.left() + 12);
}

// Each row lists the files to make, the language ids and names to try, and the one path expected.
// A name ending in a slash is made as a folder, which must not pass for a help file.
void TestBvlHomeWindow::helpFile_data()
{
    QTest::addColumn<QStringList>("files");     // below the program's folder
    QTest::addColumn<int>("language");          // the library's
    QTest::addColumn<QStringList>("preferred"); // the user's languages
    QTest::addColumn<QString>("found");         // "" for none
    const QStringList enUs{QStringLiteral("en-US")};
    QTest::newRow("own language first") << QStringList{QStringLiteral("zh-CN/Velocast.chm"), QStringLiteral("en-US/Velocast.chm")}
                                        << 2052 << enUs << "zh-CN/Velocast.chm";
    QTest::newRow("own language missing: a preferred one") << QStringList{QStringLiteral("en-US/Velocast.chm")} << 2052
                                                           << enUs << "en-US/Velocast.chm";
    // Language 0 names no folder, so the preferred list decides. Its order counts, not that of the
    // files: fr-FR wins although de-DE is made first.
    QTest::newRow("preferred in order") << QStringList{QStringLiteral("de-DE/Velocast.chm"), QStringLiteral("fr-FR/Velocast.chm")}
                                        << 0 << QStringList{QStringLiteral("fr-FR"), QStringLiteral("de-DE")}
                                        << "fr-FR/Velocast.chm";
    QTest::newRow("beside the program only: not localized") << QStringList{QStringLiteral("Velocast.chm")} << 1033 << enUs << "";
    // The help file must share the program's base name; another name in the right language folder
    // is passed over.
    QTest::newRow("another program's file") << QStringList{QStringLiteral("en-US/Korvane.chm")} << 1033 << enUs << "";
    QTest::newRow("a folder of that name") << QStringList{QStringLiteral("en-US/Velocast.chm/")} << 1033 << enUs << "";
}

void TestBvlHomeWindow::helpFile()
{
    QFETCH(QStringList, files);
    QFETCH(int, language);
    QFETCH(QStringList, preferred);
    QFETCH(QString, found);
    const QString folder = env->root() + QStringLiteral("/QzvAccelerator");
    for (const QString &f : files) {
        if (f.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(folder + QLatin1Char('/') + f));
            continue;
        }
        // Makes the parent folders only. For a file right beside the program the parent is the
        // program's folder itself.
        QVERIFY(QDir().mkpath(QFileInfo(folder + QLatin1Char('/') + f).path()));
        QFile file(folder + QLatin1Char('/') + f);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The program itself is never created, so the search works from its path alone. An empty
    // expectation stands for no file found and becomes an empty string, not the bare folder.
    QCOMPARE(CHomeDlg::FindHelpFile(folder + QStringLiteral("/Velocast"), quint16(language), preferred),
             found.isEmpty() ? QString() : folder + QLatin1Char('/') + found);
}

QTEST_MAIN(TestBvlHomeWindow)
#include "tst_bvlhomewindow.moc"
