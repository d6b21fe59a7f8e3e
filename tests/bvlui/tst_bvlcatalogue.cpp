// The program catalogue: keys, entries, the Start-menu scan over .desktop entries, the listing
// with its suffixes, and the version block through its port.

#include "CAppHelper.h"
#include "CDesktopShortcut.h"
#include "CFileVersion.h"
#include "CProfileHelper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Version blocks by file name, as a test wants them.
class FakeVersions : public IVersionSource
{
public:
    // Answers by bare file name, whatever the folder. A name in neither map has no block at all,
    // which differs from a block whose strings are blank.
    bool readVersionBlock(const QString &path, VersionBlock *block) override
    {
        const QString name = QFileInfo(path).fileName();
        if (!descriptions.contains(name) && !products.contains(name))
            return false;
        // The order matters: queryValueTranslation() expects the first entry to be the one
        // CFileVersion uses by default.
        block->translations = {0x08040000u, 0x040904B0u};
        for (quint32 t : block->translations) {
            // String keys start with the translation as eight lower-case hex digits, padded with
            // zeros, and a backslash: 0x040904B0 gives "040904b0\".
            const QString prefix = QStringLiteral("%1\\").arg(t, 8, 16, QLatin1Char('0'));
            // Only the second translation gets the " (en)" ending, so a test can tell from the
            // text which of the two was read.
            block->strings.insert(prefix + QStringLiteral("FileDescription"), descriptions.value(name) + (t == 0x040904B0u ? QStringLiteral(" (en)") : QString()));
            block->strings.insert(prefix + QStringLiteral("ProductName"), products.value(name));
        }
        return true;
    }
    QHash<QString, QString> descriptions;
    QHash<QString, QString> products;
};

// Creates the missing parent folders, so tests can name deep paths directly. A failing QVERIFY
// records the failure and returns from this helper only, which is also why the helper must return
// void.
void makeFile(const QString &path, const QByteArray &content = QByteArray("x"), bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    // Adds the owner's execute bit to the existing permissions. Programs without an .exe ending
    // need it, as their key depends on an executable file.
    if (executable)
        f.setPermissions(f.permissions() | QFile::ExeOwner);
}

// Writes a shortcut with decoys around the real values: a comment line, a translated name and a
// second group with its own Name and Exec. The extra text lands before that second group, so it
// belongs to [Desktop Entry]; it must end with a newline or it would run into the next header.
void makeDesktop(const QString &path, const QString &name, const QString &exec, const QString &icon = QString(),
                 const QString &extra = QString())
{
    // The four texts go into one arg() call, which replaces all markers in a single pass. Chained
    // calls could replace a marker that an inserted text happened to contain.
    makeFile(path, QStringLiteral("# a shortcut\n[Desktop Entry]\nType=Application\nName=%1\nName[de]=Anders\nExec=%2\nIcon=%3\n%4"
                                  "[Desktop Action New]\nName=Not this\nExec=/bin/false\n")
                       .arg(name, exec, icon, extra)
                       .toUtf8());
}

// Keeps the order that ListApps() delivers, because listWithSuffixes() compares order as well as
// names.
QStringList names(const CAppHelper *apps)
{
    QList<CAppHelper::ListedApp> list;
    apps->ListApps(&list);
    QStringList out;
    for (const CAppHelper::ListedApp &a : list)
        out << a.name;
    return out;
}

} // namespace

// QtTest runs init() and cleanup() around every test function and every data row, so each starts
// with an empty catalogue, a new folder and no version source.
class tst_bvlcatalogue : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keys_data();
    void keys();
    void sameKeyOneEntry();
    void noKeyNoEntry();
    void displayNameOrder();
    void queryValueTranslation();
    void listWithSuffixes();
    void discoverNestedShortcuts();
    void discoverSkipsBrokenShortcuts();
    void discoverSurvivesFolderLoop();
    void profilePrograms();
    void stopThenDiscover();
    void execLine_data();
    void execLine();

private:
    // Owned by the test object: created in init() and deleted in cleanup(), which also removes the
    // files in it.
    QTemporaryDir *m_dir = nullptr;
    // Not owned. It points to the shared instance and is fetched again in init() after each reset.
    CAppHelper *m_apps = nullptr;
    // Takes effect only in tests that pass it to CFileVersion::setSource(); without that, names
    // fall back to the file name.
    FakeVersions m_versions;
};

void tst_bvlcatalogue::init()
{
    m_dir = new QTemporaryDir;
    // The reset must come before Instance(), or m_apps would hold the instance from before the
    // reset.
    CAppHelper::resetForTest();
    m_apps = CAppHelper::Instance();
    // Points both menu folders into the temporary directory, so Discover() does not pick up
    // programs installed on the machine. The folders need not exist; profilePrograms() creates
    // neither.
    m_apps->setStartMenuFolders({m_dir->filePath(QStringLiteral("user/applications"))},
                                {m_dir->filePath(QStringLiteral("common/applications"))});
    m_versions = FakeVersions();
    CFileVersion::setSource(nullptr);
}

void tst_bvlcatalogue::cleanup()
{
    CFileVersion::setSource(nullptr);
    CAppHelper::resetForTest();
    delete m_dir;
}

// An empty key means that the path cannot be listed. Names ending in .exe get a key without the
// file being there, while a plain name must belong to an executable file.
void tst_bvlcatalogue::keys_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("key");
    // The backslash has to count as a folder separator on every platform, since profiles carry
    // Windows paths.
    QTest::newRow("exe, Windows folders") << QStringLiteral("C:\\Tools\\Editor.EXE") << QStringLiteral("editor.exe");
    QTest::newRow("exe, no folder") << QStringLiteral("Korvane.exe") << QStringLiteral("korvane.exe");
    // Joining an empty ref-path and a target with a backslash gives this form; the leading
    // backslash must not end up in the key.
    QTest::newRow("exe, empty ref-path") << QStringLiteral("\\Foxmail.exe") << QStringLiteral("foxmail.exe");
    QTest::newRow("bat") << QStringLiteral("C:\\run.bat") << QString();
    QTest::newRow("folder only") << QStringLiteral("C:\\Tools\\") << QString();
    QTest::newRow("executable file") << QStringLiteral("/bin/sh") << QStringLiteral("sh");
    QTest::newRow("missing plain name") << QStringLiteral("/no/such/tool") << QString();
}

void tst_bvlcatalogue::keys()
{
    QFETCH(QString, path);
    QFETCH(QString, key);
    QCOMPARE(CAppHelper::catalogueKey(path), key);
}

// Both paths give the key "editor.exe". The first one seen keeps the entry, and the second look-up
// returns the same pointer with the path unchanged.
void tst_bvlcatalogue::sameKeyOneEntry()
{
    const QString first = m_dir->filePath(QStringLiteral("one/Editor.EXE"));
    const QString second = m_dir->filePath(QStringLiteral("two/editor.exe"));
    makeFile(first);
    makeFile(second);
    const AppInfo *a = m_apps->GetAppInfo(first);
    QVERIFY(a);
    QCOMPARE(a->path, first);
    QCOMPARE(a->name, QStringLiteral("Editor.EXE"));
    const AppInfo *b = m_apps->GetAppInfo(second);
    QCOMPARE(b, a);
    QCOMPARE(b->path, first);
    QCOMPARE(m_apps->count(), 1);
    // A bare name in yet another letter case finds the same entry, as only the key decides.
    QCOMPARE(m_apps->GetDescription(QStringLiteral("EDITOR.exe")), QStringLiteral("Editor.EXE"));
}

// The file exists, so its ending alone keeps it out. All three look-ups come back empty and leave
// no entry behind.
void tst_bvlcatalogue::noKeyNoEntry()
{
    const QString bat = m_dir->filePath(QStringLiteral("run.bat"));
    makeFile(bat);
    QVERIFY(!m_apps->GetAppInfo(bat));
    QCOMPARE(m_apps->GetDescription(bat), QString());
    QCOMPARE(m_apps->GetIcon(bat), QString());
    QCOMPARE(m_apps->count(), 0);
}

// The name is the trimmed description, then the trimmed product name, then the file name. For
// a.exe three blanks trim to nothing and "Product A" is taken; for b.exe both texts are blank,
// which leaves "b.exe".
void tst_bvlcatalogue::displayNameOrder()
{
    CFileVersion::setSource(&m_versions);
    const QString blankDescription = m_dir->filePath(QStringLiteral("a.exe"));
    const QString bothBlank = m_dir->filePath(QStringLiteral("b.exe"));
    const QString described = m_dir->filePath(QStringLiteral("c.exe"));
    for (const QString &p : {blankDescription, bothBlank, described})
        makeFile(p);
    m_versions.descriptions.insert(QStringLiteral("a.exe"), QStringLiteral("   "));
    m_versions.products.insert(QStringLiteral("a.exe"), QStringLiteral("  Product A  "));
    m_versions.descriptions.insert(QStringLiteral("b.exe"), QStringLiteral(" "));
    m_versions.products.insert(QStringLiteral("b.exe"), QStringLiteral("\t"));
    m_versions.descriptions.insert(QStringLiteral("c.exe"), QStringLiteral(" Described "));
    QCOMPARE(m_apps->GetAppInfo(blankDescription)->name, QStringLiteral("Product A"));
    QCOMPARE(m_apps->GetAppInfo(bothBlank)->name, QStringLiteral("b.exe"));
    QCOMPARE(m_apps->GetAppInfo(described)->name, QStringLiteral("Described"));
    // A path whose file does not exist has no version block.
    m_versions.descriptions.insert(QStringLiteral("gone.exe"), QStringLiteral("Gone"));
    // The fake source does know gone.exe, so the empty answer can only come from the missing file.
    QCOMPARE(GetFileDescriptionOf(m_dir->filePath(QStringLiteral("gone.exe"))), QString());
    QCOMPARE(GetFileDescriptionOf(QString()), QString());
}

// Without a translation argument QueryValue() uses the first one in the block; with one it reads
// that translation's text.
void tst_bvlcatalogue::queryValueTranslation()
{
    CFileVersion::setSource(&m_versions);
    const QString path = m_dir->filePath(QStringLiteral("c.exe"));
    makeFile(path);
    m_versions.descriptions.insert(QStringLiteral("c.exe"), QStringLiteral("Chinese"));
    CFileVersion version;
    QVERIFY(version.Open(path));
    QCOMPARE(version.translation(), 0x08040000u);
    QCOMPARE(version.QueryValue(QStringLiteral("FileDescription")), QStringLiteral("Chinese"));
    QCOMPARE(version.QueryValue(QStringLiteral("FileDescription"), 0x040904B0u), QStringLiteral("Chinese (en)"));
    QCOMPARE(version.QueryValue(QStringLiteral("Comments")), QString());
    // A failed Open() must also drop what the earlier one loaded, or the object would go on
    // answering for c.exe.
    QVERIFY(!version.Open(m_dir->filePath(QStringLiteral("none.exe"))));
    QCOMPARE(version.translation(), 0u);
    QCOMPARE(version.GetFileDescription(), QString());
}

void tst_bvlcatalogue::listWithSuffixes()
{
    CFileVersion::setSource(&m_versions);
    // zed.exe is added before alpha.exe, so the expected order cannot come from the order of
    // insertion.
    const QStringList files{QStringLiteral("zed.exe"), QStringLiteral("alpha.exe"), QStringLiteral("beta.exe"), QStringLiteral("solo.exe")};
    for (const QString &f : files)
        makeFile(m_dir->filePath(f));
    m_versions.descriptions.insert(QStringLiteral("zed.exe"), QStringLiteral("Editor"));
    m_versions.descriptions.insert(QStringLiteral("alpha.exe"), QStringLiteral("EDITOR"));
    m_versions.descriptions.insert(QStringLiteral("beta.exe"), QStringLiteral("Browser"));
    m_versions.descriptions.insert(QStringLiteral("solo.exe"), QStringLiteral("editor2"));
    for (const QString &f : files)
        QVERIFY(m_apps->GetAppInfo(m_dir->filePath(f)));
    // Sorted by name ignoring case, equal names in key order, each with its file name.
    QCOMPARE(names(m_apps), (QStringList{QStringLiteral("Browser"), QStringLiteral("EDITOR [alpha.exe]"),
                                         QStringLiteral("Editor [zed.exe]"), QStringLiteral("editor2")}));
}

// Covers two ways to a program: a bare name looked up through PATH, and a quoted full path with a
// space in it.
void tst_bvlcatalogue::discoverNestedShortcuts()
{
    const QString bin = m_dir->filePath(QStringLiteral("bin"));
    const QString tool = bin + QStringLiteral("/mytool");
    const QString deep = m_dir->filePath(QStringLiteral("opt/deep/Deep Tool"));
    makeFile(tool, "#!/bin/sh\n", true);
    makeFile(deep, "#!/bin/sh\n", true);
    const QByteArray oldPath = qgetenv("PATH");
    // Puts the test's bin folder in front, so that "mytool" resolves there.
    qputenv("PATH", bin.toLocal8Bit() + ':' + oldPath);
    // The shortcut lies three folders below the menu root, so the scan has to descend. The option
    // and %U after the program name must not disturb the look-up.
    makeDesktop(m_dir->filePath(QStringLiteral("user/applications/a/b/c/tool.desktop")), QStringLiteral("My Tool"),
                QStringLiteral("mytool --new-window %U"), QStringLiteral("mytool-icon"));
    // The upper-case ending must be recognised too. The program is the quoted path, not the env
    // command or the LANG=C setting before it.
    makeDesktop(m_dir->filePath(QStringLiteral("common/applications/deep.DESKTOP")), QStringLiteral("Deep"),
                QStringLiteral("env LANG=C \"%1\" %f").arg(deep), m_dir->filePath(QStringLiteral("deep.png")));
    m_apps->Discover(CProfileHelper(), CProfileHelper());
    // The environment belongs to the whole process. It is restored ahead of the checks, because a
    // failing check returns from the test at once.
    qputenv("PATH", oldPath);

    QVERIFY(m_apps->discovered());
    QCOMPARE(m_apps->count(), 2);
    QCOMPARE(m_apps->GetDescription(QStringLiteral("mytool")), QStringLiteral("My Tool"));
    QCOMPARE(m_apps->GetIcon(tool), QStringLiteral("mytool-icon"));
    // The key is the lower-case file name, blank included.
    QCOMPARE(m_apps->GetDescription(QStringLiteral("deep tool")), QStringLiteral("Deep"));
    QCOMPARE(m_apps->GetIcon(deep), m_dir->filePath(QStringLiteral("deep.png")));
}

// Each file fails for a different reason, and together they must neither add an entry nor stop the
// scan.
void tst_bvlcatalogue::discoverSkipsBrokenShortcuts()
{
    const QString tool = m_dir->filePath(QStringLiteral("bin/tool"));
    makeFile(tool, "#!/bin/sh\n", true);
    const QString apps = m_dir->filePath(QStringLiteral("user/applications/"));
    makeDesktop(apps + QStringLiteral("missing.desktop"), QStringLiteral("Missing"), QStringLiteral("/no/such/program"));
    makeDesktop(apps + QStringLiteral("nopath.desktop"), QStringLiteral("Nowhere"), QStringLiteral("no-such-program-here"));
    // The program exists and is executable, so the Hidden line is the only thing that keeps it
    // out.
    makeDesktop(apps + QStringLiteral("hidden.desktop"), QStringLiteral("Hidden"), tool, QString(), QStringLiteral("Hidden=true\n"));
    makeFile(apps + QStringLiteral("link.desktop"), QStringLiteral("[Desktop Entry]\nType=Link\nName=Web\nURL=http://127.0.0.1/\n").toUtf8());
    // The length is given because the data starts with a zero byte; without it the array would end
    // there and the file would be empty. Three control bytes and seven letters make 10.
    makeFile(apps + QStringLiteral("garbage.desktop"), QByteArray("\x00\x01\x02garbage", 10));
    makeFile(apps + QStringLiteral("tool.lnk"), "x");
    m_apps->Discover(CProfileHelper(), CProfileHelper());
    // A scan that finds nothing still counts as done.
    QVERIFY(m_apps->discovered());
    QCOMPARE(m_apps->count(), 0);
}

void tst_bvlcatalogue::discoverSurvivesFolderLoop()
{
    const QString tool = m_dir->filePath(QStringLiteral("bin/tool"));
    makeFile(tool, "#!/bin/sh\n", true);
    const QString apps = m_dir->filePath(QStringLiteral("user/applications"));
    makeDesktop(apps + QStringLiteral("/sub/tool.desktop"), QStringLiteral("Tool"), tool);
    // The link leads from sub back to the menu root, so a scan that follows it blindly would go
    // round through sub/back/sub/back. The sub folder must already exist, and makeDesktop() has
    // just created it.
    QVERIFY(QFile::link(apps, apps + QStringLiteral("/sub/back")));
    m_apps->Discover(CProfileHelper(), CProfileHelper());
    QCOMPARE(m_apps->count(), 1);
}

void tst_bvlcatalogue::profilePrograms()
{
    CProfileHelper defaults;
    // Of these entries only two become programs: Korvane.exe, named in both profiles but listed
    // once, and Foxmail.exe, which has no ref-path. The .bat target has no key and the url map
    // holds no programs.
    QCOMPARE(defaults.loadXmlText(QStringLiteral(
                 "<profiles><profile name=\"A\"><map type=\"app\">"
                 "<treat target=\"Korvane.exe\" ref-path=\"C:\\Program Files\\Korvane\" priority=\"1\"/>"
                 "<treat target=\"Foxmail.exe\" priority=\"1\"/>"
                 "<treat target=\"script.bat\" priority=\"1\"/></map>"
                 "<map type=\"url\"><treat target=\"www.example.com\" priority=\"1\"/></map></profile>"
                 "<profile name=\"B\"><map type=\"app\"><treat target=\"Korvane.exe\" ref-path=\"C:\\Program Files\\Korvane\" priority=\"2\"/>"
                 "</map></profile></profiles>")),
             S_OK);
    CProfileHelper users;
    const QString local = m_dir->filePath(QStringLiteral("bin/localtool"));
    // localtool has no .exe ending, so it must really exist and be executable, unlike the Windows
    // paths above.
    makeFile(local, "#!/bin/sh\n", true);
    QCOMPARE(users.loadXmlText(QStringLiteral("<profiles><profile name=\"U\"><map type=\"app\">"
                                              "<treat target=\"localtool\" ref-path=\"%1\" priority=\"1\"/></map></profile></profiles>")
                                   .arg(m_dir->filePath(QStringLiteral("bin")))),
             S_OK);
    m_apps->Discover(defaults, users);
    // Korvane.exe and Foxmail.exe come from the defaults and localtool from the user's profiles,
    // which makes three.
    QCOMPARE(m_apps->count(), 3);
    QCOMPARE(m_apps->GetDescription(QStringLiteral("korvane.exe")), QStringLiteral("Korvane.exe"));
    QCOMPARE(m_apps->GetIcon(QStringLiteral("korvane.exe")), QString());
    QCOMPARE(m_apps->GetDescription(QStringLiteral("Foxmail.exe")), QStringLiteral("Foxmail.exe"));
    QCOMPARE(m_apps->GetDescription(local), QStringLiteral("localtool"));
}

// After Stop() the catalogue is empty and no longer counts as discovered. A later Discover() marks
// it as discovered again but adds nothing, although the shortcut is still in place.
void tst_bvlcatalogue::stopThenDiscover()
{
    const QString tool = m_dir->filePath(QStringLiteral("bin/tool"));
    makeFile(tool, "#!/bin/sh\n", true);
    makeDesktop(m_dir->filePath(QStringLiteral("user/applications/tool.desktop")), QStringLiteral("Tool"), tool);
    m_apps->Discover(CProfileHelper(), CProfileHelper());
    QCOMPARE(m_apps->count(), 1);
    m_apps->Stop();
    QCOMPARE(m_apps->count(), 0);
    QVERIFY(!m_apps->discovered());
    m_apps->Discover(CProfileHelper(), CProfileHelper());
    QVERIFY(m_apps->discovered());
    QCOMPARE(m_apps->count(), 0);
    // Single look-ups still add entries.
    QVERIFY(m_apps->GetAppInfo(QStringLiteral("C:\\x\\Late.exe")));
    QCOMPARE(m_apps->count(), 1);
}

void tst_bvlcatalogue::execLine_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("plain") << QStringLiteral("gimp-2.10 %U") << QStringList{QStringLiteral("gimp-2.10")};
    // Read without the C++ escapes, the second argument is --x="a \"b\"". Quotes may open in the
    // middle of an argument; they are removed, and the escaped ones inside stay as plain quotes.
    QTest::newRow("quoted with escapes") << QStringLiteral("\"/opt/My App/run\" --x=\"a \\\"b\\\"\"")
                                         << QStringList{QStringLiteral("/opt/My App/run"), QStringLiteral("--x=a \"b\"")};
    // A doubled percent sign stands for one literal percent, while a field code such as %U in the
    // first row vanishes without leaving an argument.
    QTest::newRow("percent kept") << QStringLiteral("printf 100%%") << QStringList{QStringLiteral("printf"), QStringLiteral("100%")};
    // An empty pair of quotes is an argument of its own, so the result has three items and not
    // two.
    QTest::newRow("empty quoted argument") << QStringLiteral("tool \"\" end")
                                           << QStringList{QStringLiteral("tool"), QString(), QStringLiteral("end")};
}

void tst_bvlcatalogue::execLine()
{
    QFETCH(QString, exec);
    QFETCH(QStringList, args);
    QCOMPARE(CDesktopShortcut::splitExec(exec), args);
}

// The guiless main creates only a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(tst_bvlcatalogue)
#include "tst_bvlcatalogue.moc"
