// The home window through the exports, in a host that has a GUI application object: the built
// library loaded by name, shown, refreshed by the setters, changed by the user, closed.

#include "BvlApi.h"
#include "Registry.h"
#include "TempEnv.h"

#include <QApplication>
#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QtTest>

#include <dlfcn.h>
#include <memory>

namespace {

// Acts as a host program that knows the library only by its exported names. The setup loads it
// with dlopen, fills a table of function pointers and initializes it with two profile files. A
// single long test then shows the window, refreshes it, clicks in it, puts a policy in force and
// closes it, each step starting from the state the one before left. The window is found by object
// name among the application's top-level widgets, and a global counter records how often the
// library called the host back.
const char16_t kSubKey[] = u"Software\\Brannic Networks\\Accelerator\\Settings\\BVL";

// Never reset, so the expected values in the test are running totals: 0 after the setters, 1 after
// the click, 2 after the policy.
int g_callbacks = 0;
void onChanged(void *)
{
    ++g_callbacks;
}

// The pointers stay null until they are bound, which lets the setup check them all in one
// condition.
struct Library
{
    void *handle = nullptr;
    PFN_BVL_Init init = nullptr;
    PFN_BVL_ShowMainWindow show = nullptr;
    PFN_BVL_IsVisible isVisible = nullptr;
    PFN_BVL_CloseMainWindow close = nullptr;
    PFN_BVL_UpdateInterface update = nullptr;
    PFN_BVL_SetPrioritization setPrioritization = nullptr;
    PFN_BVL_SetActiveProfile setActive = nullptr;
    PFN_BVL_GetConfig getConfig = nullptr;
};

// The pointer type follows from the table field passed in. dlsym gives null for a name the library
// does not export; that is not reported here but by the check after all the names are bound.
template <typename T>
void bind(void *handle, const char *name, T *out)
{
    *out = reinterpret_cast<T>(dlsym(handle, name));
}

// Works because library and test share one QApplication. A hidden window is found too; null means
// that no top-level widget has this name or that it is not a dialog.
QDialog *homeWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("22001"))
            return qobject_cast<QDialog *>(w);
    }
    return nullptr;
}

QStringList comboItems(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

class tst_bvlhome : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void showRefreshClose();

private:
    Library m_lib;
    // Made in the setup and kept until the test object goes, since the profile files lie below its
    // root.
    std::unique_ptr<TempEnv> m_env;
};

// Runs once, before the test. If a check fails here, Qt Test skips the test itself, so null
// pointers are not called there.
void tst_bvlhome::initTestCase()
{
    m_env = std::make_unique<TempEnv>();
    // The folder comes from the environment. BVLUI_FILE_NAME has to be a string literal, as it is
    // joined to the slash at compile time.
    const QString path = qEnvironmentVariable("KORVANE_TEST_BIN") + QStringLiteral("/" BVLUI_FILE_NAME);
    // RTLD_NOW makes an unresolved symbol fail here rather than at some later call. RTLD_NODELETE
    // keeps the code mapped until the process ends, as Qt may still refer to the library's
    // classes.
    m_lib.handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NODELETE);
    QVERIFY2(m_lib.handle, dlerror());
    bind(m_lib.handle, "BVL_Init", &m_lib.init);
    bind(m_lib.handle, "BVL_ShowMainWindow", &m_lib.show);
    bind(m_lib.handle, "BVL_IsVisible", &m_lib.isVisible);
    bind(m_lib.handle, "BVL_CloseMainWindow", &m_lib.close);
    bind(m_lib.handle, "BVL_UpdateInterface", &m_lib.update);
    bind(m_lib.handle, "BVL_SetPrioritization", &m_lib.setPrioritization);
    bind(m_lib.handle, "BVL_SetActiveProfile", &m_lib.setActive);
    bind(m_lib.handle, "BVL_GetConfig", &m_lib.getConfig);
    QVERIFY(m_lib.init && m_lib.show && m_lib.isVisible && m_lib.close && m_lib.update && m_lib.setPrioritization
            && m_lib.setActive && m_lib.getConfig);

    const QString defaults = m_env->root() + QStringLiteral("/Profile-Default.xml");
    const QString users = m_env->root() + QStringLiteral("/Profile.xml");
    QFile d(defaults);
    QVERIFY(d.open(QIODevice::WriteOnly));
    d.write("<profiles><profile name=\"Default\"/><profile name=\"Gaming\"/></profiles>");
    d.close();
    QFile u(users);
    QVERIFY(u.open(QIODevice::WriteOnly));
    // The bytes are the UTF-8 form of the name that the combo box is later expected to list third,
    // so reading the file and filling the box both have to keep it intact.
    u.write("<profiles><profile name=\"\xE6\x88\x91\xE7\x9A\x84\xE9\x85\x8D\xE7\xBD\xAE\"/></profiles>");
    u.close();
    // utf16 gives a terminated pointer into the string, so both strings have to live until the
    // call returns.
    QCOMPARE(m_lib.init(reinterpret_cast<const char16_t *>(defaults.utf16()), reinterpret_cast<const char16_t *>(users.utf16()),
                        kSubKey, onChanged, nullptr),
             BVL_S_OK);
}

void tst_bvlhome::showRefreshClose()
{
    QCOMPARE(m_lib.isVisible(), 0);
    QCOMPARE(m_lib.show(nullptr, 2052), BVL_S_OK);
    QCOMPARE(m_lib.isVisible(), 1);
    // A guarded pointer: it turns null by itself when the dialog is destroyed, which is how the
    // closing is checked further down.
    QPointer<QDialog> home = homeWindow();
    QVERIFY(home);
    QVERIFY(!home->isModal());

    auto *profiles = home->findChild<QComboBox *>(QStringLiteral("22082"));
    auto *prioritization = home->findChild<QAbstractButton *>(QStringLiteral("22057"));
    QVERIFY(profiles && prioritization);
    QVERIFY(home->findChild<QAbstractButton *>(QStringLiteral("22059")));
    // The profiles of the defaults file come first, in file order, followed by the user's own.
    QCOMPARE(comboItems(profiles), (QStringList{QStringLiteral("Default"), QStringLiteral("Gaming"), QStringLiteral("我的配置")}));
    QCOMPARE(profiles->currentText(), QStringLiteral("Default"));
    // The size goes in as bytes, here room for four entries, and only the first entry is read. A
    // failed call counts as off.
    const auto prioritizationOn = [this] {
        BvlConfig config[4];
        uint32_t size = sizeof config;
        return m_lib.getConfig(config, &size) == BVL_S_OK && config[0].prioritizationOn == 1;
    };
    QVERIFY(prioritizationOn());

    // The setters post their refresh: seen at the window's next turn.
    QCOMPARE(m_lib.setPrioritization(0), BVL_S_OK);
    QCOMPARE(m_lib.setActive(u"Gaming"), BVL_S_OK);
    // The second interface has no name. Its rates must still be shown, so a null name does not end
    // the list.
    const tagBVL_INTF_INFO rates[] = {{u"eth0", 1200, 34}, {nullptr, 5, 6}};
    m_lib.update(2, rates);
    // Waits for the posted refresh. Once the first label is right the others can be compared
    // directly, since the same refresh fills them.
    QTRY_COMPARE(home->findChild<QLabel *>(QStringLiteral("22045"))->text(), QStringLiteral("eth0"));
    QCOMPARE(home->findChild<QLabel *>(QStringLiteral("22055"))->text(), QStringLiteral("1200 Kbps"));
    QCOMPARE(home->findChild<QLabel *>(QStringLiteral("22065"))->text(), QStringLiteral("34 Kbps"));
    QCOMPARE(home->findChild<QLabel *>(QStringLiteral("22075"))->text(), QStringLiteral("6 Kbps"));
    // Two interfaces use two rows, so the second row's label is visible and the third row's is
    // not.
    QVERIFY(home->findChild<QLabel *>(QStringLiteral("22067"))->isVisibleTo(home));
    QVERIFY(!home->findChild<QLabel *>(QStringLiteral("22076"))->isVisibleTo(home));
    // Changes made by the host itself are not reported back to it.
    QCOMPARE(g_callbacks, 0);

    if (!qEnvironmentVariableIsEmpty("BVL_SCREENSHOT"))
        home->grab().save(qEnvironmentVariable("BVL_SCREENSHOT"));

    // The user's change calls the host back once.
    prioritization->click();
    QCOMPARE(g_callbacks, 1);
    // The setter had turned prioritization off, so one click turns it on again.
    QVERIFY(prioritizationOn());
    QVERIFY(profiles->isEnabled());

    // A policy change is seen through the store's change notice.
    QCOMPARE(platform::RegistryStore().setValue(platform::RegHive::CurrentUser, "Software\\Policies\\Brannic Networks\\BVL",
                                                "PriorityOn", platform::RegValue::fromDword(0)),
             platform::RegResult::Ok);
    // The watcher's type is not known to the host, so it is found by object name and called by
    // method name.
    QObject *watch = home->findChild<QObject *>(QStringLiteral("policyWatch"));
    QVERIFY(watch);
    bool changed = false;
    // The watcher lives in this thread, so the call is direct and its result is there when it
    // returns.
    QVERIFY(QMetaObject::invokeMethod(watch, "checkNow", Q_RETURN_ARG(bool, changed)));
    QVERIFY(changed);
    QCOMPARE(g_callbacks, 2);
    QVERIFY(!prioritizationOn());
    QVERIFY(!prioritization->isEnabled());
    // While the policy fixes the value, the host's setter is refused as well as the user's switch
    // being disabled.
    QCOMPARE(m_lib.setPrioritization(1), BVL_E_ACCESSDENIED);

    // Shown again: the same window. Closed: gone; shown after that: a new one.
    QCOMPARE(m_lib.show(nullptr, 1033), BVL_S_OK);
    // A second show with another language id reuses the window and does not build a new one.
    QCOMPARE(homeWindow(), home.data());
    m_lib.close();
    // Null right after the call, with no events handled in between, so closing destroys the dialog
    // at once.
    QVERIFY(!home);
    QCOMPARE(m_lib.isVisible(), 0);
    // Closing with no window open is allowed and does nothing that the next show would notice.
    m_lib.close();
    QCOMPARE(m_lib.show(nullptr, 1033), BVL_S_OK);
    QVERIFY(homeWindow());
    QCOMPARE(m_lib.isVisible(), 1);
    m_lib.close();
    // Neither the later shows nor the closes added a callback.
    QCOMPARE(g_callbacks, 2);
}

QTEST_MAIN(tst_bvlhome)
#include "tst_bvlhome.moc"
