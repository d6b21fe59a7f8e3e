// Settings, paths, texts and autostart.

#include "AccFixture.h"
#include "AccSystem.h"
#include "AccWinCodes.h"
#include "CMui.h"

#include <QtTest>

namespace {
// Checks how CMeta turns registry values, environment variables and paths into settings, and how
// CMui picks its texts. A test plants its input through AccFixture, under the key below in the
// user or machine hive, then calls a CMeta reader and compares the answer. The readers that keep
// their result, such as ReadUIMode(), must run after the planting and before the getter. The
// fixture's root and data folder stand in for the real ones, and functions ending in _data supply
// the rows.
const char kSettings[] = "Software\\Brannic Networks\\Accelerator\\Settings";
}

class TestAccSettings : public QObject
{
    Q_OBJECT
    AccFixture f;

private slots:
    // Runs before each row as well as before each plain test. The row with 260 characters expects
    // no Run value although the 259 row has just written one, so nothing may carry over.
    void init() { f.setUp(); }
    void cleanup()
    {
        // programPathLength() replaces the program path for the whole process. The override goes
        // before the fixture does, because other tests expect the program under the fixture's
        // /app/ folder.
        CMeta::SetProgramPathForTests(QString());
        f.tearDown();
    }

    void paths();
    void uiMode_data();
    void uiMode();
    void noEngineLightFromMachine();
    void language_data();
    void language();
    void accFlagsRewritten();
    void runValueFollowsSetting();
    void programPathLength_data();
    void programPathLength();
    void texts();
    void messageBoxCaption();
};

void TestAccSettings::paths()
{
    QCOMPARE(CMeta::ProgramFolder(), f.env->root() + QStringLiteral("/app/"));
    QCOMPARE(CMeta::UserFolder(), f.env->dataHome() + QStringLiteral("/Brannic Networks/Accelerator/"));
    // The folder has to exist once its path has been handed out, so a caller can create a file in
    // it directly.
    QVERIFY(QFileInfo(CMeta::UserFolder()).isDir());
    QCOMPARE(CMeta::SettingsKey(), QString::fromLatin1(kSettings));
    QCOMPARE(CMeta::DefaultProfilesPath(), f.env->root() + QStringLiteral("/app/Profile-Default.xml"));
    // Both folder paths end in a slash, so a file name is appended without a separator.
    QCOMPARE(CMeta::UserProfilesPath(), CMeta::UserFolder() + QStringLiteral("Profile.xml"));
}

void TestAccSettings::uiMode_data()
{
    QTest::addColumn<int>("user"); // -1: none
    QTest::addColumn<int>("machine");
    QTest::addColumn<int>("mode");
    QTest::newRow("nothing") << -1 << -1 << 0;
    QTest::newRow("machine default") << -1 << 2 << 2;
    QTest::newRow("user wins") << 1 << 2 << 1;
    // The unaccepted 5 gives mode 0 and not the machine's 1: a user value that is present blocks
    // the machine-wide one even when it cannot be used.
    QTest::newRow("5 per user, 1 machine-wide") << 5 << 1 << 0;
}

void TestAccSettings::uiMode()
{
    QFETCH(int, user);
    QFETCH(int, machine);
    QFETCH(int, mode);
    // -1 must leave the value absent. Written, it would be stored as 0xFFFFFFFF, which is a
    // different case from a missing value.
    if (user >= 0)
        AccFixture::setHkcuDword(kSettings, "UIMode", quint32(user));
    if (machine >= 0)
        AccFixture::setHklmDword(kSettings, "UIMode", quint32(machine));
    CMeta::ReadUIMode();
    QCOMPARE(CMeta::UIMode(), mode);
}

void TestAccSettings::noEngineLightFromMachine()
{
    QVERIFY(!CMeta::ReadNoEngineLight());
    AccFixture::setHklmDword(kSettings, "NoEngineLight", 1);
    QVERIFY(CMeta::ReadNoEngineLight());
    // Nothing here deletes the machine-wide 1, yet the reader must now say false: a written 0 is
    // an answer, not a missing value.
    CMeta::WriteNoEngineLight(0);
    QVERIFY(!CMeta::ReadNoEngineLight());
}

void TestAccSettings::language_data()
{
    QTest::addColumn<int>("setting"); // -1: none
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("table");
    QTest::newRow("LANG zh_CN") << -1 << QByteArray("zh_CN.UTF-8") << 0x0804 << 0x0804;
    QTest::newRow("LANG en_US") << -1 << QByteArray("en_US.UTF-8") << 0x0409 << 0x0409;
    QTest::newRow("0x1004 loads 0x0804") << 0x1004 << QByteArray("en_US.UTF-8") << 0x0804 << 0x0804;
    // The id and the table part ways here: 0x0407 stays the chosen language, while the texts come
    // from 0x0804, the table that LANG asks for.
    QTest::newRow("no table: the default's") << 0x0407 << QByteArray("zh_CN.UTF-8") << 0x0407 << 0x0804;
    QTest::newRow("no table, no default table: English") << 0x0407 << QByteArray("de_DE.UTF-8") << 0x0407 << 0x0409;
}

void TestAccSettings::language()
{
    QFETCH(int, setting);
    QFETCH(QByteArray, lang);
    QFETCH(int, id);
    QFETCH(int, table);
    const QByteArray oldLang = qgetenv("LANG");
    // LC_ALL and LC_MESSAGES outrank LANG, so with either one set the machine's own locale could
    // decide instead of the row.
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qputenv("LANG", lang);
    if (setting >= 0)
        AccFixture::setHkcuDword(kSettings, "Language", quint32(setting));
    QCOMPARE(int(CMeta::ReadLanguage()), id);
    // A language without a table does not fail start-up: it takes the default table.
    CMui::SetLanguage(CMeta::Language());
    QCOMPARE(int(CMui::CurrentLanguage()), table);
    QVERIFY(!CMui::ProductName().isEmpty());
    qputenv("LANG", oldLang);
}

void TestAccSettings::accFlagsRewritten()
{
    AccFixture::setHkcuDword(kSettings, "AccFlags", 1);
    QCOMPARE(CMeta::GetAccFlags(), 4518u);
    // GetAccFlags() not only answers 4518 for the stored 1, it also writes 4518 back.
    QCOMPARE(CMeta::ReadUserSetting("AccFlags", 0), 4518);
    // The hive's generation number shows up writes: if the second call stored the same value
    // again, the comparison below would see it move.
    const quint64 changes = platform::RegistryStore().generation(platform::RegHive::CurrentUser);
    QCOMPARE(CMeta::GetAccFlags(), 4518u);
    QCOMPARE(platform::RegistryStore().generation(platform::RegHive::CurrentUser), changes); // already right
}

void TestAccSettings::runValueFollowsSetting()
{
    const std::string autostart = platform::acc::autostartEntryPath("brannic-accelerator");
    // The desktop entry must lie under the fixture's root, or SetAutoStart() would change the
    // autostart of the user who runs the tests.
    QVERIFY(autostart.find(f.env->root().toStdString()) == 0);
    // Fresh: the setting says on, the Run value is missing: start-up writes it.
    QVERIFY(CMeta::IsAutoStart(false));
    // With false IsAutoStart() answers from the setting, with true from the Run value. Start-up
    // passes the first answer to SetAutoStart() to bring the two into line.
    QVERIFY(!CMeta::IsAutoStart(true));
    CMeta::SetAutoStart(CMeta::IsAutoStart(false));
    QVERIFY(CMeta::IsAutoStart(true));
    platform::RegValue run;
    QCOMPARE(platform::RegistryStore().queryValue(platform::RegHive::CurrentUser, CMeta::kRunKey, CMeta::kRunValue, &run),
             platform::RegResult::Ok);
    QCOMPARE(run.type, quint32(platform::REG_SZ));
    // The quotes keep a path with spaces together as one argument, apart from the -h switch.
    QCOMPARE(QString::fromStdString(run.toString()),
             QStringLiteral("\"") + f.env->root() + QStringLiteral("/app/Velocast\" -h"));
    QVERIFY(platform::acc::autostartEntryExists("brannic-accelerator"));
    QFile entry(QString::fromStdString(autostart));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    QVERIFY(entry.readAll().contains("Exec=\"" + f.env->root().toUtf8() + "/app/Velocast\" -h"));

    // NoAutoStart set by hand: the next start deletes the Run value and the entry.
    AccFixture::setHkcuDword(kSettings, "NoAutoStart", 1);
    QVERIFY(CMeta::IsAutoStart(false) != CMeta::IsAutoStart(true));
    CMeta::SetAutoStart(CMeta::IsAutoStart(false));
    QVERIFY(!CMeta::IsAutoStart(true));
    QVERIFY(!platform::acc::autostartEntryExists("brannic-accelerator"));
    // SetAutoStart(false) leaves the user's setting at 1, so the next start comes to the same
    // decision.
    QCOMPARE(CMeta::ReadUserSetting("NoAutoStart", 0), 1);
}

void TestAccSettings::programPathLength_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("written");
    QTest::newRow("259 fits") << 259 << true;
    QTest::newRow("260 does not") << 260 << false;
}

void TestAccSettings::programPathLength()
{
    QFETCH(int, length);
    QFETCH(bool, written);
    QString path = f.env->root() + QStringLiteral("/");
    // Pads the name to the exact length: a root of 30 characters plus the slash makes 31, so 228
    // letters give 259. If the root is already too long nothing is added, and the size check below
    // stops the row.
    path += QString(length - path.size(), QLatin1Char('v'));
    QCOMPARE(path.size(), length);
    CMeta::SetProgramPathForTests(path);
    CMeta::SetAutoStart(true);
    // A path that is too long is not an error to the caller. It shows only in the Run value
    // staying absent.
    QCOMPARE(CMeta::IsAutoStart(true), written);
}

void TestAccSettings::texts()
{
    CMui::SetLanguage(wincode::LANGID_ZH_CN);
    QCOMPARE(CMui::LoadString(132), QStringLiteral("拨号连接"));
    // An id without a text yields a visible placeholder that carries the id, not an empty string.
    QCOMPARE(CMui::LoadString(4242), QStringLiteral("Load 4242 Failed!"));
    CMui::SetLanguage(wincode::LANGID_EN_US);
    QCOMPARE(CMui::ProductName(), QStringLiteral("Brannic Accelerator"));
}

void TestAccSettings::messageBoxCaption()
{
    CMui::SetLanguage(wincode::LANGID_EN_US);
    QString caption, text;
    std::uint32_t style = 0;
    // The handler replaces the real box and writes to this function's locals by reference, so it
    // has to be removed before they go out of scope. Its return value becomes the result of
    // ShowMessageBox().
    CMui::SetMessageBoxHandler([&](const QString &c, const QString &t, std::uint32_t s) {
        caption = c;
        text = t;
        style = s;
        return int(CMui::IDOK_);
    });
    QCOMPARE(CMui::ShowMessageBox(QStringLiteral("hello"), CMui::MB_ICONERROR_), int(CMui::IDOK_));
    QCOMPARE(caption, CMui::ProductName());
    QCOMPARE(text, QStringLiteral("hello"));
    QCOMPARE(style, std::uint32_t(CMui::MB_ICONERROR_));
    CMui::SetMessageBoxHandler(nullptr);
}

QTEST_GUILESS_MAIN(TestAccSettings)
#include "tst_accsettings.moc"
