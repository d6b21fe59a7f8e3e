// The GUI library binding: the real BvlUI and two stand-ins.

#include "AccFixture.h"
#include "AccWinCodes.h"
#include "CAccMap.h"
#include "CBvlUI.h"
#include "CProcInfoCollector.h"
#include "CQzvException.h"

#include <QtTest>

#include <dlfcn.h>

namespace {
const char kBvlKey[] = "Software\\Brannic Networks\\Accelerator\\Settings\\BVL";

// The path starts with the value of KORVANE_TEST_BIN. If that variable is unset the result is just
// "/" and the name, so the load fails and the test fails with it.
QString library(const char *name)
{
    return qEnvironmentVariable("KORVANE_TEST_BIN") + QLatin1Char('/') + QLatin1String(name);
}
} // namespace

// Checks what reaches the driver when the GUI library is applied. A test writes a profiles file,
// sets the library path, calls a CDll method and then searches the fake driver's recorded calls
// for the newest flag word or content block. Library path, rules and the collector instance are
// process-wide, so init() and cleanup() bracket each test with a fresh engine and an emptied
// state.
class TestAccBinding : public QObject
{
    Q_OBJECT
    AccFixture f;

    // Gives the app rule and the content-type rule the same priority, so one argument decides both
    // the flag word and the level in the content block. It has to run before the library is
    // applied.
    void profile(const char *priority)
    {
        QFile file(CMeta::DefaultProfilesPath());
        QDir().mkpath(QFileInfo(file).path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("<profiles><profile name=\"Default\"><map type=\"app\"><treat target=\"korvane.exe\" priority=\"") +
                   priority + QByteArray("\"/></map><map type=\"content-type\"><treat target=\"video\" priority=\"") + priority +
                   QByteArray("\"/></map></profile></profiles>"));
    }
    // The last word written with SetFlags, and the last content-type block.
    quint32 lastFlags() const
    {
        // The search runs from the newest call backwards, so older SetFlags calls need no
        // clearing. The word is sent low byte first: 4102 (0x1006) is recorded as 06 10 00 00.
        const auto &calls = f.driver->calls();
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->code == CEngine::IOCTL_SET_FLAGS)
                return quint32(it->input[0]) | quint32(it->input[1]) << 8 | quint32(it->input[2]) << 16 | quint32(it->input[3]) << 24;
        // Marks that no SetFlags was recorded since the calls were last cleared; noWriteAccess()
        // compares with this value.
        return 0xDEADBEEF;
    }
    QByteArray lastContentBlock() const
    {
        const auto &calls = f.driver->calls();
        // The high half of byte 3 tells the kinds of block apart. Content-type blocks carry 2
        // there, as in 0C 00 00 20, so process blocks sent with the same code are passed over.
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->code == CEngine::IOCTL_CONFIG_PROFILES && (it->input[3] >> 4) == 2)
                return QByteArray(reinterpret_cast<const char *>(it->input.data()), int(it->input.size()));
        return QByteArray();
    }

private slots:
    void init()
    {
        f.setUp();
        f.driver->script().flags = 0x4;
        CEngine::Init(4518, false);
        // Init itself writes to the driver; without this its flag word would be found by
        // lastFlags() and could pass for one the test caused.
        f.driver->logic.clearCalls();
    }
    void cleanup()
    {
        // These three outlive a test function, so leftovers would leak into the next one. They go
        // before tearDown() takes the fixture's environment away.
        CBvlUI::CDll::SetLibraryPathForTests(QString());
        CProcInfoCollector::Instance().Stop();
        CAccMap::Clear();
        f.tearDown();
    }

    void configToFlagWord_data();
    void configToFlagWord();
    void teamingProfileMode();
    void libraryMissingOneExport();
    void missingLibrary();
    void noWriteAccess();
    void sizeLoopAndCallback();
};

// With priority on, priority 2 gives 4518 (0x11A6) with or without teaming. With priority 1,
// teaming moves the word from 4102 (0x1006) to 4390 (0x1126), which still lacks 0x80. With
// priority off, the rule's priority no longer matters: teaming alone gives 4390, and without it
// the word is 16 and the content list goes out empty.
void TestAccBinding::configToFlagWord_data()
{
    QTest::addColumn<quint32>("priorityOn");
    QTest::addColumn<quint32>("teamingOn");
    QTest::addColumn<QByteArray>("rulePriority");
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<bool>("listSent");
    QTest::newRow("on, defaults only") << 1u << 0u << QByteArray("1") << 4102u << true;
    QTest::newRow("on, priority 2") << 1u << 0u << QByteArray("2") << 4518u << true;
    QTest::newRow("on with teaming, defaults") << 1u << 1u << QByteArray("1") << 4390u << true;
    QTest::newRow("on with teaming, priority 2") << 1u << 1u << QByteArray("2") << 4518u << true;
    QTest::newRow("off") << 0u << 0u << QByteArray("2") << 16u << false;
    QTest::newRow("off, teaming: 4390 alone") << 0u << 1u << QByteArray("2") << 4390u << true;
}

void TestAccBinding::configToFlagWord()
{
    QFETCH(quint32, priorityOn);
    QFETCH(quint32, teamingOn);
    QFETCH(QByteArray, rulePriority);
    QFETCH(quint32, flags);
    QFETCH(bool, listSent);
    profile(rulePriority.constData());
    AccFixture::setHkcuDword(kBvlKey, "PriorityOn", priorityOn);
    AccFixture::setHkcuDword(kBvlKey, "TeamingOn", teamingOn);
    CBvlUI::CDll::SetLibraryPathForTests(library("libBvlUI.so"));
    CBvlUI::CDll dll;
    dll.ApplyOrDefault();
    QVERIFY(dll.IsLoaded());
    QCOMPARE(lastFlags(), flags);
    // Priority 2 in the profile is sent as level 3, priority 1 as level 1.
    const QByteArray level = rulePriority == "2" ? QByteArray("03") : QByteArray("01");
    // The full block is a four-byte head and 12 (0x0C) more bytes, among them "video" as 76 69 64
    // 65 6F and the level last. With nothing to send, the head alone goes out with a zero count,
    // which empties the list.
    QCOMPARE(lastContentBlock(), listSent ? QByteArray::fromHex("0C000020010000007669646" "56F0000" + level)
                                          : QByteArray::fromHex("00000020"));
    // The collector must follow the same word as the driver, since bit 0x80 of it decides whether
    // processes are scanned.
    QCOMPARE(CProcInfoCollector::Instance().FlagWord(), flags);
}

void TestAccBinding::teamingProfileMode()
{
    profile("1");
    CBvlUI::CDll::SetLibraryPathForTests(library("libbvl_stub.so")); // teaming profile 3
    CBvlUI::CDll dll;
    dll.ApplyOrDefault();
    QVERIFY(dll.IsLoaded());
    QCOMPARE(CBvlUI::CDll::TeamingMode(), 0);
}

void TestAccBinding::libraryMissingOneExport()
{
    profile("2");
    CBvlUI::CDll::SetLibraryPathForTests(library("libbvl_stub_noteaming.so"));
    CBvlUI::CDll dll;
    try {
        dll.Load();
        QFAIL("loaded");
    } catch (const CQzvException &e) {
        // 0x8007007F is the Windows code for a procedure that was not found: the file opened, but
        // one export was absent. The object must then count as not loaded.
        QCOMPARE(quint32(e.Code()), 0x8007007Fu);
    }
    QVERIFY(!dll.IsLoaded());
    // Applied without the library: the first profile's rules, the driver's on/off kept.
    f.driver->script().flags = 0x4; // on
    dll.ApplyOrDefault();
    QCOMPARE(lastFlags(), 4518u);
    f.driver->script().flags = 16; // off
    dll.ApplyOrDefault();
    QCOMPARE(lastFlags(), 16u);
    QCOMPARE(lastContentBlock(), QByteArray::fromHex("00000020"));
}

void TestAccBinding::missingLibrary()
{
    CBvlUI::CDll::SetLibraryPathForTests(f.env->root() + QStringLiteral("/none.so"));
    CBvlUI::CDll dll;
    // 0x8007007E is the code for a module that was not found. Load() raises it, while
    // EnsureLoaded() reports the same failure as false.
    QVERIFY_RAISES(dll.Load(), 0x8007007Eu, "CBvlUI::CDll::Load");
    QVERIFY(!dll.EnsureLoaded());
    // The interprocess request changes nothing then.
    f.driver->logic.clearCalls();
    dll.SetPrioritization(false);
    QVERIFY(f.driver->calls().empty());
}

void TestAccBinding::noWriteAccess()
{
    // init() already opened the engine with access granted, so it is closed and opened again after
    // the script denies the grant. The library still loads; it is the writes to the driver that
    // must stay out.
    CEngine::Uninit();
    f.driver->script().grant = platform::acc::FakeDriverScript::Grant::No;
    CEngine::Init(4518, false);
    f.driver->logic.clearCalls();
    CBvlUI::CDll::SetLibraryPathForTests(library("libbvl_stub.so"));
    CBvlUI::CDll dll;
    dll.ApplyOrDefault();
    QVERIFY(dll.IsLoaded());
    QCOMPARE(lastFlags(), 0xDEADBEEFu); // nothing applied
}

void TestAccBinding::sizeLoopAndCallback()
{
    profile("1");
    CBvlUI::CDll::SetLibraryPathForTests(library("libbvl_stub.so"));
    CBvlUI::CDll dll;
    QVERIFY(dll.EnsureLoaded());
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so the counter and
    // the change function belong to the very copy the binding uses. It therefore has to follow
    // EnsureLoaded().
    void *stub = dlopen(QFile::encodeName(library("libbvl_stub.so")).constData(), RTLD_NOW | RTLD_NOLOAD);
    QVERIFY(stub);
    auto calls = reinterpret_cast<int (*)()>(dlsym(stub, "Stub_GetConfigCalls"));
    auto change = reinterpret_cast<void (*)(std::uint32_t)>(dlsym(stub, "Stub_Change"));
    // Taken as a base because loading may have asked for the configuration already.
    const int before = calls();
    BvlConfig *config = dll.GetConfig();
    QCOMPARE(QString::fromUtf16(config->currentProfile), QStringLiteral("Default"));
    // The caller owns the configuration block and releases it with free, not delete.
    std::free(config);
    QCOMPARE(calls() - before, 3); // size, too small, right
    // A change made in the library's windows is applied at once.
    change(0);
    // These are the words of the "off" and "on, defaults only" rows above, as the profile here has
    // priority 1.
    QCOMPARE(lastFlags(), 16u);
    change(1);
    QCOMPARE(lastFlags(), 4102u);
    dlclose(stub);
}

QTEST_GUILESS_MAIN(TestAccBinding)
#include "tst_accbinding.moc"
