// The settings model: values and their defaults, the policy, the current profile, the refresh
// messages a home window receives and when the host is called back.

#include "CAppHelper.h"
#include "CConfig.h"
#include "CMainControl.h"
#include "CPolicyWatch.h"
#include "CRegHelper.h"
#include "IBvlWindow.h"
#include "Registry.h"
#include "TempEnv.h"

#include <QFile>
#include <QtTest>

#include <memory>

using platform::RegHive;
using platform::RegistryStore;
using platform::RegValue;

namespace {

// Both the key handed to CMainControl::init and the key the tests seed through setRaw, so what a
// test stores here is what the model reads. The path is relative to the current user hive.
const QString kSubKey = QStringLiteral("Software\\Brannic Networks\\Accelerator\\Settings\\BVL");

// One recorded refresh. The sent flag tells a sendRefresh (true) from a postRefresh (false), so
// comparing whole lists checks the arguments, the order and the way of delivery at once.
struct Refresh
{
    bool evenHidden;
    bool relayout;
    bool sent;
    bool operator==(const Refresh &o) const
    {
        return evenHidden == o.evenHidden && relayout == o.relayout && sent == o.sent;
    }
};

// Stands in for the home window: counts what the model tells it.
class StubHome : public IBvlHomeWindow
{
public:
    // Pushing itself puts the home window at the bottom of the model's window stack: with two
    // StubDialogs on top, openWindows() holds three.
    StubHome(CMainControl *model, QStringList *log)
        : m_model(model)
        , m_log(log)
    {
        m_model->pushWindow(this);
    }
    // Logs first, then tells the model that the window is gone. The model pointer is used here, so
    // the model and the log must both outlive the stub.
    ~StubHome() override
    {
        m_log->append(QStringLiteral("home deleted"));
        m_model->homeWindowDestroyed(this);
    }
    void postRefresh(bool evenHidden, bool relayout) override { refreshes.append({evenHidden, relayout, false}); }
    void sendRefresh(bool evenHidden, bool relayout) override { refreshes.append({evenHidden, relayout, true}); }
    void showAndRaise() override { visible = true; }
    bool isWindowVisible() const override { return visible; }
    void cancelWindow() override { m_log->append(QStringLiteral("home cancelled")); }
    // The object deletes itself, so it may only be created with new, as the factories below do,
    // and must not be touched after this call.
    void releaseWindow() override { delete this; }

    QList<Refresh> refreshes;
    bool visible = false;

private:
    CMainControl *m_model;
    QStringList *m_log;
};

// A window above the home window. It lives on the test's own stack, so unlike StubHome it is never
// deleted by a call from the model.
class StubDialog : public IBvlWindow
{
public:
    StubDialog(CMainControl *model, const QString &name, QStringList *log)
        : m_model(model)
        , m_name(name)
        , m_log(log)
    {
        m_model->pushWindow(this);
    }
    // Takes itself off the window stack while the model is closing its windows, which is why
    // openWindows() is empty afterwards.
    void cancelWindow() override
    {
        m_log->append(m_name + QStringLiteral(" cancelled"));
        m_model->popWindow(this);
    }

private:
    CMainControl *m_model;
    QString m_name;
    QStringList *m_log;
};

// Serves as the counter and, by its address, as the context given to init. A call is counted only
// if that same pointer comes back, so a lost or swapped context shows up as a missing call.
int g_callbacks = 0;
void countCallback(void *context)
{
    if (context == &g_callbacks)
        ++g_callbacks;
}

// A failed check leaves only this helper: the caller runs on, though the test is already marked as
// failed. The file is closed when f goes out of scope, so its bytes are on disk before a model
// loads it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The stored form of a registry string: UTF-16 units in host byte order plus a two-byte NUL. "BB"
// gives 4 + 2 = 6 bytes, an empty text just the 2 bytes of the NUL.
QByteArray utf16z(const QString &text)
{
    QByteArray bytes(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    bytes.append('\0').append('\0');
    return bytes;
}

// Writes past CRegHelper and the model, so a test can store sizes and types that the setters would
// not produce. The size is passed explicitly, which keeps zero bytes inside the data.
void setRaw(const QString &key, const QString &name, quint32 type, const QByteArray &data)
{
    QCOMPARE(RegistryStore().setValue(RegHive::CurrentUser, key.toStdString(), name.toStdString(),
                                      RegValue::fromBinary(data.constData(), static_cast<std::size_t>(data.size()), type)),
             platform::RegResult::Ok);
}

// Two policy profiles, in this order: the first one, Corp, becomes the current profile when the
// policy takes effect.
QString policyDocument()
{
    return QStringLiteral("<profiles><profile name=\"Corp\"/><profile name=\"Corp2\"/></profiles>");
}

} // namespace

class tst_bvlmodel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noValues();
    void currentProfileFromRegistry_data();
    void currentProfileFromRegistry();
    void registryNumbers_data();
    void registryNumbers();
    void policyPriorityOnLocks();
    void policyProfilesInForce();
    void policyProfileContent_data();
    void policyProfileContent();
    void policyKeyNameIgnoresCase();
    void secondInitStartsAfresh();
    void setActiveProfile();
    void setActiveProfileWithoutDefaults();
    void settersWriteRegistry();
    void withoutHostKey();
    void refreshArguments();
    void callbackNeverCalledBySetters();
    void updateInterfaceWithoutArray();
    void showCloseAndWindowStack();
    void showWithoutWindowFactory();
    void policyWatch();

private:
    HRESULT initModel(CMainControl &model, BvlHostCallback callback = countCallback);
    std::unique_ptr<TempEnv> m_env;
    // Path of the default profiles file, rewritten by init() before each test; a test that needs
    // other defaults overwrites it before it calls initModel.
    QString m_defaults;
    QString m_users;
};

// The helpers, the window factory and the callback counter outlive a single test, so they are put
// back here; otherwise a host key or a factory from the previous test would decide the next one.
void tst_bvlmodel::init()
{
    m_env = std::make_unique<TempEnv>();
    CRegHelper::resetForTest();
    CAppHelper::resetForTest();
    CMainControl::setHomeWindowFactory(nullptr);
    g_callbacks = 0;
    m_defaults = m_env->root() + QStringLiteral("/Profile-Default.xml");
    m_users = m_env->root() + QStringLiteral("/Profile.xml");
    // A is the first default profile and therefore the expected fallback in many tests. BB and C
    // give a second default and a user profile whose names can be spelled in another case.
    writeFile(m_defaults, "<profiles><profile name=\"A\"/><profile name=\"BB\"/></profiles>");
    writeFile(m_users, "<profiles><profile name=\"C\"/></profiles>");
}

// The factories set by tests capture local variables by reference, so they must be dropped once
// the test function has returned.
void tst_bvlmodel::cleanup()
{
    CMainControl::setHomeWindowFactory(nullptr);
    m_env.reset();
}

// The context is passed even when the callback is null, so a null callback alone has to be enough
// to keep the host from being called.
HRESULT tst_bvlmodel::initModel(CMainControl &model, BvlHostCallback callback)
{
    return model.init(m_defaults, m_users, kSubKey, callback, &g_callbacks);
}

// With nothing stored, prioritization is on, teaming is off with profile 0, and the first default
// profile is current.
void tst_bvlmodel::noValues()
{
    CMainControl model;
    QCOMPARE(initModel(model), S_OK);
    QVERIFY(model.prioritizationOn());
    QVERIFY(!model.teamingOn());
    QCOMPARE(model.teamingProfile(), 0);
    QCOMPARE(model.currentProfile(), QStringLiteral("A"));
    QVERIFY(!model.prioritizationLocked());
    QVERIFY(!model.policyProfilesInForce());
    QCOMPARE(model.defaultList().count(), 2);
    QCOMPARE(model.userList().count(), 1);
    QCOMPARE(model.registrySubKey(), kSubKey);
    // The settings key can be opened after init although this test stored nothing in it.
    QVERIFY(RegistryStore().openKey(RegHive::CurrentUser, kSubKey.toStdString()) == platform::RegResult::Ok);
    // The choice is not written back.
    QCOMPARE(CRegHelper::Instance()->GetString(QString(), CMainControl::kCurrentProfile, QStringLiteral("none")),
             QStringLiteral("none"));
    QCOMPARE(g_callbacks, 0);
}

// A stored name is looked up ignoring case in the default and the user list, and keeps its stored
// spelling: "c" finds C but stays "c". A name that is found nowhere, or an empty one, gives A.
void tst_bvlmodel::currentProfileFromRegistry_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("current");
    QTest::newRow("user profile in other case") << QStringLiteral("c") << QStringLiteral("c");
    QTest::newRow("default profile") << QStringLiteral("BB") << QStringLiteral("BB");
    QTest::newRow("deleted profile") << QStringLiteral("Gone") << QStringLiteral("A");
    QTest::newRow("empty") << QString() << QStringLiteral("A");
}

void tst_bvlmodel::currentProfileFromRegistry()
{
    QFETCH(QString, stored);
    QFETCH(QString, current);
    setRaw(kSubKey, CMainControl::kCurrentProfile, platform::REG_SZ, utf16z(stored));
    CMainControl model;
    QCOMPARE(initModel(model), S_OK);
    QCOMPARE(model.currentProfile(), current);
    // The registry keeps the old name until the next change.
    CRegHelper::resetForTest();
    // The reset helper has no host key, and an empty sub key is resolved against the host key, so
    // it must be set again before the value can be read back.
    CRegHelper::Instance()->SetHostKey(kSubKey);
    QCOMPARE(CRegHelper::Instance()->GetString(QString(), CMainControl::kCurrentProfile), stored);
}

// The size decides, not the type: 2 bytes of zero stored as binary read as 0, while 5 bytes do not
// fit a 32-bit number and no bytes give none, so both leave the default, on. Any non-zero number,
// such as 7, means on. The lengths are given explicitly because the literals consist of zero
// bytes.
void tst_bvlmodel::registryNumbers_data()
{
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("prioritization");
    QTest::newRow("dword 0") << quint32(platform::REG_DWORD) << QByteArray("\0\0\0\0", 4) << false;
    QTest::newRow("dword 7") << quint32(platform::REG_DWORD) << QByteArray("\7\0\0\0", 4) << true;
    QTest::newRow("binary 2 bytes of 0, type not looked at") << quint32(platform::REG_BINARY) << QByteArray("\0\0", 2) << false;
    QTest::newRow("5 bytes: default") << quint32(platform::REG_DWORD) << QByteArray("\0\0\0\0\0", 5) << true;
    QTest::newRow("empty: default") << quint32(platform::REG_DWORD) << QByteArray() << true;
}

void tst_bvlmodel::registryNumbers()
{
    QFETCH(quint32, type);
    QFETCH(QByteArray, data);
    QFETCH(bool, prioritization);
    setRaw(kSubKey, CMainControl::kPriorityOn, type, data);
    // These two values are sound in every row, so the checks at the end also show that an unusable
    // PriorityOn value does not disturb its neighbours.
    setRaw(kSubKey, CMainControl::kTeamingOn, platform::REG_DWORD, QByteArray("\1\0\0\0", 4));
    setRaw(kSubKey, CMainControl::kTeamingProfile, platform::REG_DWORD, QByteArray("\2\0\0\0", 4));
    CMainControl model;
    QCOMPARE(initModel(model), S_OK);
    QCOMPARE(model.prioritizationOn(), prioritization);
    QVERIFY(model.teamingOn());
    QCOMPARE(model.teamingProfile(), 2);
}

// The user's value says 1 and the policy says 0: the policy wins, and its mere presence locks the
// setting.
void tst_bvlmodel::policyPriorityOnLocks()
{
    setRaw(kSubKey, CMainControl::kPriorityOn, platform::REG_DWORD, QByteArray("\1\0\0\0", 4));
    setRaw(CMainControl::kPolicyKey, CMainControl::kPriorityOn, platform::REG_DWORD, QByteArray("\0\0\0\0", 4));
    CMainControl model;
    QCOMPARE(initModel(model), S_OK);
    QVERIFY(!model.prioritizationOn());
    QVERIFY(model.prioritizationLocked());

    // The lock holds for the host as well: nothing changes, nothing is written.
    QCOMPARE(model.setPrioritization(true), E_ACCESSDENIED);
    QVERIFY(!model.prioritizationOn());
    // The fallback 9 would mean that the value is missing. Reading 1 shows that the user's own
    // choice survives both the policy and the refused call.
    QCOMPARE(CRegHelper::Instance()->GetDword(QString(), CMainControl::kPriorityOn, 9), 1u);

    // A policy value of another type is ignored.
    setRaw(CMainControl::kPolicyKey, CMainControl::kPriorityOn, platform::REG_SZ, utf16z(QStringLiteral("0")));
    // Reads the policy again without a new init. The text "0" has the wrong type for this value,
    // so the lock goes and the setter works once more.
    model.readPolicy();
    QVERIFY(!model.prioritizationLocked());
    QCOMPARE(model.setPrioritization(true), S_OK);
    QVERIFY(model.prioritizationOn());
}

// A policy document overrides two stored values here: teaming is read as off despite the stored 1,
// and the stored current profile C gives way to Corp, the first policy profile.
void tst_bvlmodel::policyProfilesInForce()
{
    setRaw(kSubKey, CMainControl::kTeamingOn, platform::REG_DWORD, QByteArray("\1\0\0\0", 4));
    setRaw(kSubKey, CMainControl::kCurrentProfile, platform::REG_SZ, utf16z(QStringLiteral("C")));
    setRaw(CMainControl::kPolicyKey, CMainControl::kProfileContent, platform::REG_SZ, utf16z(policyDocument()));
    CMainControl model;
    QCOMPARE(initModel(model), S_OK);
    QVERIFY(model.policyProfilesInForce());
    QVERIFY(!model.teamingOn());
    QCOMPARE(model.currentProfile(), QStringLiteral("Corp"));
    QCOMPARE(model.policyList().count(), 2);

    // Only policy profiles may be chosen while they are in force.
    QCOMPARE(model.setActiveProfile(QStringLiteral("A")), E_ACCESSDENIED);
    QCOMPARE(model.setActiveProfile(QStringLiteral("nowhere")), E_ACCESSDENIED);
    QCOMPARE(model.setActiveProfile(QString(), false), E_ACCESSDENIED);
    QCOMPARE(model.currentProfile(), QStringLiteral("Corp"));
    // Matching ignores case, and the name is kept as given, so the current profile reads "corp2"
    // although the document says "Corp2".
    QCOMPARE(model.setActiveProfile(QStringLiteral("corp2")), S_OK);
    QCOMPARE(model.currentProfile(), QStringLiteral("corp2"));

    // The policy withdrawn: the lists are free again.
    QCOMPARE(RegistryStore().deleteValue(RegHive::CurrentUser, CMainControl::kPolicyKey.toStdString(),
                                         CMainControl::kProfileContent.toStdString()),
             platform::RegResult::Ok);
    // Picks up the removal without another init; the choice of A, refused above, is then accepted.
    model.readPolicy();
    QVERIFY(!model.policyProfilesInForce());
    QVERIFY(model.policyList().isEmpty());
    QCOMPARE(model.setActiveProfile(QStringLiteral("A")), S_OK);
}

// Each row is a raw registry value. The accepted ones have a string type, an even size and a NUL,
// and the text up to the first NUL is a profiles document.
void tst_bvlmodel::policyProfileContent_data()
{
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("current"); // "" when the value is ignored

    // Leading blanks and the trailing line break are tolerated, and the variable must come back
    // unexpanded as part of the profile name.
    const QString expandDoc = QStringLiteral("  <profiles><profile name=\"%USERPROFILE%\\x\"/></profiles>\n");
    QTest::newRow("REG_EXPAND_SZ taken as stored") << quint32(platform::REG_EXPAND_SZ) << utf16z(expandDoc)
                                                   << QStringLiteral("%USERPROFILE%\\x");
    QTest::newRow("REG_SZ") << quint32(platform::REG_SZ) << utf16z(policyDocument()) << QStringLiteral("Corp");
    // One extra byte after a complete, terminated text makes the size odd, and the whole value is
    // ignored rather than trimmed.
    QByteArray odd = utf16z(policyDocument());
    odd.append('\0');
    QTest::newRow("odd size") << quint32(platform::REG_SZ) << odd << QString();
    // Removes just the two bytes of the NUL; the text itself stays complete, so the missing
    // terminator alone is the reason for the refusal.
    QByteArray noNul = utf16z(policyDocument());
    noNul.chop(2);
    QTest::newRow("no NUL") << quint32(platform::REG_SZ) << noNul << QString();
    // What follows the first NUL is not well-formed XML, so the document could not be read if the
    // text were not cut there.
    QTest::newRow("cut at first NUL") << quint32(platform::REG_SZ)
                                      << (utf16z(policyDocument()) + utf16z(QStringLiteral("garbage<"))) << QStringLiteral("Corp");
    // The bytes are the same as in the accepted REG_SZ row. Unlike the numbers in registryNumbers,
    // this value is judged by its type.
    QTest::newRow("binary type") << quint32(platform::REG_BINARY) << utf16z(policyDocument()) << QString();
    QTest::newRow("not a profiles document") << quint32(platform::REG_SZ) << utf16z(QStringLiteral("<x/>")) << QString();
    QTest::newRow("blank") << quint32(platform::REG_SZ) << utf16z(QStringLiteral("   ")) << QString();
}

void tst_bvlmodel::policyProfileContent()
{
    QFETCH(quint32, type);
    QFETCH(QByteArray, data);
    QFETCH(QString, current);
    setRaw(CMainControl::kPolicyKey, CMainControl::kProfileContent, type, data);
    CMainControl model;
    QCOMPARE(initModel(model), S_OK);
    // An ignored value must leave no trace: no policy in force, and the usual fallback A as the
    // current profile.
    QCOMPARE(model.policyProfilesInForce(), !current.isEmpty());
    QCOMPARE(model.currentProfile(), current.isEmpty() ? QStringLiteral("A") : current);
}

void tst_bvlmodel::policyKeyNameIgnoresCase()
{
    // The accelerator program names the key "Software\Policies\Brannic Networks\BVL": one key.
    setRaw(QStringLiteral("Software\\Policies\\Brannic Networks\\BVL"), CMainControl::kProfileContent, platform::REG_SZ,
           utf16z(policyDocument()));
    CMainControl model;
    QCOMPARE(initModel(model), S_OK);
    QVERIFY(model.policyProfilesInForce());
}

// A second init replaces the lists instead of adding to them: the counts stay at 2 and 1 and do
// not grow to 4 and 2.
void tst_bvlmodel::secondInitStartsAfresh()
{
    CMainControl model;
    QCOMPARE(initModel(model), S_OK);
    QCOMPARE(initModel(model), S_OK);
    QCOMPARE(model.defaultList().count(), 2);
    QCOMPARE(model.userList().count(), 1);
    QCOMPARE(CConfig::instance()->entries().size(), 2);

    // A later save writes each user profile once.
    QCOMPARE(model.saveUserProfiles(), S_OK);
    // A separate helper reads the file again, so the count is that of the file and not of the
    // model's memory.
    CProfileHelper saved;
    QCOMPARE(saved.loadFile(m_users), S_OK);
    QCOMPARE(saved.count(), 1);

    // A second init keeps the first key.
    QCOMPARE(model.init(m_defaults, m_users, QStringLiteral("Software\\Other"), countCallback, &g_callbacks), S_OK);
    QCOMPARE(QString::fromStdString(CRegHelper::Instance()->GetHostKey().path), kSubKey);
}

void tst_bvlmodel::setActiveProfile()
{
    CMainControl model;
    QCOMPARE(initModel(model), S_OK);
    QCOMPARE(model.setActiveProfile(QStringLiteral("bB")), S_OK);
    QCOMPARE(model.currentProfile(), QStringLiteral("bB"));
    QCOMPARE(CRegHelper::Instance()->GetString(QString(), CMainControl::kCurrentProfile), QStringLiteral("bB"));
    // An unknown name is no error as long as there is a default profile: the call succeeds and
    // falls back to A.
    QCOMPARE(model.setActiveProfile(QStringLiteral("unknown")), S_OK);
    QCOMPARE(model.currentProfile(), QStringLiteral("A"));
    // Moves away from A first, so that the fallback of the following call with a null name can be
    // seen.
    QCOMPARE(model.setActiveProfile(QStringLiteral("C")), S_OK);
    QCOMPARE(model.setActiveProfile(QString(), false), S_OK);
    QCOMPARE(model.currentProfile(), QStringLiteral("A"));
    QCOMPARE(model.setActiveProfile(QString()), S_OK);
    QCOMPARE(model.currentProfile(), QStringLiteral("A"));
}

// Without a default profile there is nothing to fall back to. The user profile C is not picked by
// itself, an unknown name fails and leaves the current profile empty, and C can still be chosen by
// name.
void tst_bvlmodel::setActiveProfileWithoutDefaults()
{
    writeFile(m_defaults, "<profiles/>");
    CMainControl model;
    QCOMPARE(initModel(model), S_OK);
    QCOMPARE(model.currentProfile(), QString());
    QCOMPARE(model.setActiveProfile(QStringLiteral("unknown")), HRESULT(0x80070492));
    QCOMPARE(model.currentProfile(), QString());
    QCOMPARE(model.setActiveProfile(QStringLiteral("c")), S_OK);
    QCOMPARE(model.currentProfile(), QStringLiteral("c"));
}

void tst_bvlmodel::settersWriteRegistry()
{
    CMainControl model;
    QCOMPARE(initModel(model), S_OK);
    QCOMPARE(model.setPrioritization(false), S_OK);
    QCOMPARE(model.setTeaming(true), S_OK);
    model.setTeamingProfile(2);
    CRegHelper *reg = CRegHelper::Instance();
    // In these three reads the fallback 9 stands for a value that was never written.
    QCOMPARE(reg->GetDword(QString(), CMainControl::kPriorityOn, 9), 0u);
    QCOMPARE(reg->GetDword(QString(), CMainControl::kTeamingOn, 9), 9u); // teaming holds for this run only
    QCOMPARE(reg->GetDword(QString(), CMainControl::kTeamingProfile, 9), 2u);

    quint32 type = 0;
    QByteArray data;
    // Nothing is stored under this name yet, so the setters above did not write the current
    // profile in passing.
    QVERIFY(CRegHelper::readValue(kSubKey, CMainControl::kCurrentProfile, &type, &data) == false);
    QCOMPARE(model.setActiveProfile(QStringLiteral("BB")), S_OK);
    QVERIFY(CRegHelper::readValue(kSubKey, CMainControl::kCurrentProfile, &type, &data));
    QCOMPARE(type, quint32(platform::REG_SZ));
    QCOMPARE(data, utf16z(QStringLiteral("BB"))); // with its NUL

    // A second model reads what the first one stored: prioritization and the profile come back,
    // teaming is off again.
    CMainControl again;
    QCOMPARE(initModel(again), S_OK);
    QVERIFY(!again.prioritizationOn());
    QVERIFY(!again.teamingOn());
    QCOMPARE(again.currentProfile(), QStringLiteral("BB"));
}

// An empty sub key leaves the registry helper without a host key. The setter still succeeds, but
// nothing can be read back, so the fallback 5 is returned. The value under another key must not be
// picked up either: it says off, and the default stays on.
void tst_bvlmodel::withoutHostKey()
{
    setRaw(QStringLiteral("Software\\X"), CMainControl::kPriorityOn, platform::REG_DWORD, QByteArray("\0\0\0\0", 4));
    CMainControl model;
    QCOMPARE(model.init(m_defaults, m_users, QString(), nullptr, nullptr), S_OK);
    QVERIFY(model.prioritizationOn()); // the default
    QCOMPARE(model.setPrioritization(false), S_OK);
    QVERIFY(!CRegHelper::Instance()->OpenKey(QString()));
    QCOMPARE(CRegHelper::Instance()->GetDword(QString(), CMainControl::kPriorityOn, 5), 5u);
}

void tst_bvlmodel::refreshArguments()
{
    QStringList log;
    StubHome *home = nullptr;
    // Runs when showMainWindow needs a window. It keeps the pointer so that the test can look at
    // the recorded refreshes.
    CMainControl::setHomeWindowFactory([&](CMainControl *m, void *, HRESULT *) {
        home = new StubHome(m, &log);
        return home;
    });
    CMainControl model;
    QCOMPARE(initModel(model), S_OK);
    QCOMPARE(model.showMainWindow(nullptr, 2052), S_OK);
    QVERIFY(home);
    QCOMPARE(model.uiLanguage(), quint16(2052));
    const QList<Refresh> shown{{true, true, true}};
    QCOMPARE(home->refreshes, shown);
    // Drops the refresh from showing the window, so that the expected list below starts with the
    // first setter.
    home->refreshes.clear();

    // A null name is a valid entry here; what the calls below check is the change in the number of
    // interfaces.
    const tagBVL_INTF_INFO two[] = {{u"eth0", 10, 20}, {nullptr, 1, 2}};
    model.setPrioritization(false);
    model.setTeaming(true);
    model.setTeamingProfile(1);
    model.setActiveProfile(QStringLiteral("BB"));
    model.updateInterface(2, two);  // 0 -> 2
    model.updateInterface(2, two);  // same count
    model.updateInterface(0, nullptr); // 2 -> 0
    // Four setters post a plain refresh each. Of the three interface updates, the first (0 to 2)
    // and the last (2 to 0) ask for a new layout; the one in between keeps the count and does not.
    // None of them uses sendRefresh.
    const QList<Refresh> expected{{false, false, false}, {false, false, false}, {false, false, false}, {false, false, false},
                                  {false, true, false},  {false, false, false}, {false, true, false}};
    QCOMPARE(home->refreshes, expected);
    QVERIFY(model.interfaces().isEmpty());

    // A second show refreshes the same window.
    QCOMPARE(model.showMainWindow(nullptr, 1033), S_OK);
    QCOMPARE(model.homeWindow(), static_cast<IBvlHomeWindow *>(home));
    QCOMPARE(home->refreshes.last(), (Refresh{true, true, true}));
    // Closes while the log is alive, because the stub's destructor writes to it and calls the
    // model.
    model.closeMainWindow();
}

// The host hears of a change only through callHostCallback. Setters, interface updates and a
// policy read leave the counter at 0, so the caller decides when to notify.
void tst_bvlmodel::callbackNeverCalledBySetters()
{
    CMainControl model;
    QCOMPARE(initModel(model), S_OK);
    const tagBVL_INTF_INFO one[] = {{u"wlan0", 5, 6}};
    model.setPrioritization(false);
    model.setTeaming(true);
    model.setTeamingProfile(2);
    model.setActiveProfile(QStringLiteral("C"));
    model.updateInterface(1, one);
    model.readPolicy();
    QCOMPARE(g_callbacks, 0);
    model.callHostCallback();
    QCOMPARE(g_callbacks, 1);

    CMainControl noCallback;
    QCOMPARE(initModel(noCallback, nullptr), S_OK);
    noCallback.callHostCallback(); // nothing to call
    QCOMPARE(g_callbacks, 1);
}

// A count of 3 without an array is ignored and the earlier entry stays, whereas a count of 0 with
// a null array empties the list, as refreshArguments shows. None of this needs an init.
void tst_bvlmodel::updateInterfaceWithoutArray()
{
    CMainControl model;
    const tagBVL_INTF_INFO one[] = {{u"eth0", 5, 6}};
    model.updateInterface(1, one);
    model.updateInterface(3, nullptr);
    QCOMPARE(model.interfaces().size(), 1);
    QCOMPARE(model.interfaces().first().name, QStringLiteral("eth0"));
    QCOMPARE(model.interfaces().first().outKbps, 6);
}

void tst_bvlmodel::showCloseAndWindowStack()
{
    QStringList log;
    CMainControl::setHomeWindowFactory([&](CMainControl *m, void *, HRESULT *) { return new StubHome(m, &log); });
    CMainControl model;
    QCOMPARE(initModel(model), S_OK);
    model.closeMainWindow(); // no window: nothing
    QVERIFY(log.isEmpty());
    QVERIFY(!model.isMainWindowVisible());
    QCOMPARE(model.showMainWindow(nullptr, 0), S_OK);
    QVERIFY(model.isMainWindowVisible());
    // Pushed in this order, the stack is home, manager, message; closing has to work from the top
    // down.
    StubDialog manager(&model, QStringLiteral("manager"), &log);
    StubDialog message(&model, QStringLiteral("message"), &log);
    QCOMPARE(model.openWindows().size(), 3);

    model.closeMainWindow();
    // The windows are cancelled newest first, and the home window is deleted only after its own
    // cancel, so no dialog outlives the window below it.
    QCOMPARE(log, (QStringList{QStringLiteral("message cancelled"), QStringLiteral("manager cancelled"),
                               QStringLiteral("home cancelled"), QStringLiteral("home deleted")}));
    QVERIFY(model.closing());
    QVERIFY(!model.homeWindow());
    QVERIFY(model.openWindows().isEmpty());
    QVERIFY(!model.isMainWindowVisible());

    // Showing again after a close clears the closing flag and asks the factory for another window,
    // since the first one has been deleted.
    QCOMPARE(model.showMainWindow(nullptr, 0), S_OK); // a new window
    QVERIFY(!model.closing());
    QVERIFY(model.homeWindow());
    model.closeMainWindow();
}

// Without a factory, showing fails with a fixed code. With a factory that returns null, the code
// it put into its result argument is passed on to the caller.
void tst_bvlmodel::showWithoutWindowFactory()
{
    CMainControl model;
    QCOMPARE(model.showMainWindow(nullptr, 0), HRESULT(0x8007057F));
    QVERIFY(!model.homeWindow());
    CMainControl::setHomeWindowFactory([](CMainControl *, void *, HRESULT *result) -> IBvlHomeWindow * {
        *result = E_OUTOFMEMORY;
        return nullptr;
    });
    QCOMPARE(model.showMainWindow(nullptr, 0), E_OUTOFMEMORY);
    QVERIFY(!model.homeWindow());
}

void tst_bvlmodel::policyWatch()
{
    CMainControl model;
    QCOMPARE(initModel(model), S_OK);
    CPolicyWatch watch(1000000); // ticks by hand
    QSignalSpy changed(&watch, &CPolicyWatch::policyChanged);
    // The state at construction is the baseline, so the first check finds no change.
    QVERIFY(!watch.checkNow());
    model.setPrioritization(false); // the library's own write: no policy change
    QVERIFY(!watch.checkNow());
    setRaw(CMainControl::kPolicyKey, CMainControl::kPriorityOn, platform::REG_DWORD, QByteArray("\1\0\0\0", 4));
    QVERIFY(watch.checkNow());
    // Each change is reported once: the check before this one took the new state as its baseline.
    QVERIFY(!watch.checkNow());
    setRaw(CMainControl::kPolicyKey, CMainControl::kProfileContent, platform::REG_SZ, utf16z(policyDocument()));
    QVERIFY(watch.checkNow());
    // Two checks returned true and the signal came twice; the checks that returned false emitted
    // nothing.
    QCOMPARE(changed.count(), 2);
}

// Runs on a QCoreApplication without any GUI, so this test cannot create real widgets and uses
// stubs for the windows.
QTEST_GUILESS_MAIN(tst_bvlmodel)
#include "tst_bvlmodel.moc"
