// Interface names on the scripted network configuration.

#include "AccFixture.h"
#include "AccWinCodes.h"
#include "CMui.h"
#include "CQzvException.h"

#include <QtTest>

namespace {
const char kGuidA[] = "{11111111-2222-3333-4444-555555555555}";
const char kWanGuid[] = "{99999999-0000-0000-0000-000000000000}";
// A NET_LUID keeps the interface type in its top 16 bits and the index from bit 24 up, so type 6
// and index 2 give 0x6000002000000, the text beforeWindows6 expects.
constexpr std::uint64_t kLuidA = (std::uint64_t(6) << 48) | (std::uint64_t(2) << 24);
constexpr std::uint64_t kWanLuid = std::uint64_t(23) << 48;

QString connectionKey(const char *guid)
{
    // The braces around the adapter's GUID come from the constants passed in, so none are added
    // here.
    return QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\") +
           QLatin1String(guid) + QStringLiteral("\\Connection");
}
} // namespace

// Each test scripts adapters, bindings and GUID-to-LUID pairs in the fixture's network, then asks
// CEngine for a name and checks the text. The engine's interface cache lives across calls, so a
// test that changes the scripted state must know whether its next lookup refreshes. The binding
// call counter makes those refreshes visible.
class TestAccNames : public QObject
{
    Q_OBJECT
    AccFixture f;

    void addAdapter(const char *guid, const char *friendly, std::uint32_t type, std::uint64_t luid)
    {
        platform::acc::AdapterAddresses a;
        a.adapterName = guid;
        a.friendlyName = friendly;
        a.ifType = type;
        a.operStatus = 1;
        a.luid = luid;
        f.net->adapterList.push_back(a);
    }

private slots:
    void init()
    {
        f.setUp();
        CMui::SetLanguage(wincode::LANGID_EN_US);
        // The adapter record carries its own LUID. The WAN binding has no adapter record, so only
        // the guidLuids pair below can lead to kWanLuid.
        addAdapter(kGuidA, "eth0", wincode::IF_TYPE_ETHERNET, kLuidA);
        f.net->bindings.push_back({true, "pci_eth0", kGuidA});
        f.net->bindings.push_back({true, "ms_ndiswanip", kWanGuid});
        f.net->guidLuids.push_back({kWanGuid, kWanLuid});
        CEngine::Init(4518, false); // binds the GUID-to-LUID conversion on Windows 6 and later
    }
    void cleanup() { f.tearDown(); }

    void unknownLuidRefreshesEveryTime();
    void connectionNameOrFriendlyName();
    void connectionNameMustBeAProperString();
    void pppNames();
    void beforeWindows6();
    void missingComponentRaises();
};

// A miss is not remembered: 26 (0x1a) belongs to no interface, so both lookups enumerate the
// bindings and the count goes from 1 to 2. The refresh that missed has still cached eth0, which is
// why the later lookups leave the count at 2.
void TestAccNames::unknownLuidRefreshesEveryTime()
{
    QCOMPARE(CEngine::GetInterfaceName(26), QStringLiteral("[LUID: 0x1a]"));
    QCOMPARE(f.net->bindingCalls, 1);
    QCOMPARE(CEngine::GetInterfaceName(26), QStringLiteral("[LUID: 0x1a]"));
    QCOMPARE(f.net->bindingCalls, 2);
    // A known one is answered from the cache.
    QCOMPARE(CEngine::GetInterfaceName(kLuidA), QStringLiteral("eth0"));
    QCOMPARE(CEngine::GetInterfaceName(kLuidA), QStringLiteral("eth0"));
    QCOMPARE(f.net->bindingCalls, 2);
}

void TestAccNames::connectionNameOrFriendlyName()
{
    // No Name value: the friendly name.
    platform::RegistryStore().createKey(platform::RegHive::LocalMachine, connectionKey(kGuidA).toStdString());
    QCOMPARE(CEngine::GetInterfaceName(kLuidA), QStringLiteral("eth0"));
    // The lookup above cached "eth0" for this LUID. Without the release the new registry value
    // would not be read.
    CEngine::ReleaseIntfCache();
    platform::RegistryStore().setValue(platform::RegHive::LocalMachine, connectionKey(kGuidA).toStdString(), "Name",
                                       platform::RegValue::fromString("Office LAN"));
    QCOMPARE(CEngine::GetInterfaceName(kLuidA), QStringLiteral("Office LAN"));
}

// Calls GetConnectionName directly. The Name value counts only as a non-empty, terminated string
// of whole UTF-16 units; otherwise the caller's fallback comes back.
void TestAccNames::connectionNameMustBeAProperString()
{
    const QString device = QStringLiteral("\\DEVICE\\") + QLatin1String(kGuidA);
    // The prefix has 8 characters and the braced GUID 38.
    QCOMPARE(device.size(), 46);
    const std::string key = connectionKey(kGuidA).toStdString();
    platform::RegistryStore store;
    struct Case
    {
        platform::RegValue value;
        const char *expected;
    };
    // Six bytes with no terminator, stored as REG_SZ: the type is right but the data is not a
    // complete string.
    const char16_t noNul[] = {u'L', u'A', u'N'};
    const Case cases[] = {
        {platform::RegValue::fromString(""), "fallback"},
        {platform::RegValue::fromDword(5), "fallback"},
        {platform::RegValue::fromBinary(noNul, sizeof noNul, platform::REG_SZ), "fallback"},
        {platform::RegValue::fromBinary("ab\0", 3, platform::REG_SZ), "fallback"}, // odd size
        {platform::RegValue::fromString("Wi-Fi", platform::REG_EXPAND_SZ), "Wi-Fi"},
    };
    for (const Case &c : cases) {
        store.setValue(platform::RegHive::LocalMachine, key, "Name", c.value);
        QCOMPARE(CEngine::GetConnectionName(device, QStringLiteral("fallback")), QString::fromUtf8(c.expected));
    }
    // Cutting the closing brace leaves 45 characters. The registry still holds the valid "Wi-Fi"
    // of the last case, so the fallback here is due to the device name alone.
    QCOMPARE(CEngine::GetConnectionName(device.left(45), QStringLiteral("short")), QStringLiteral("short"));
}

void TestAccNames::pppNames()
{
    // No PPP connection: string 132.
    QCOMPARE(CEngine::GetInterfaceName(kWanLuid), CMui::LoadString(132));
    // Known only after a refresh, which finds the ms_ndiswanip binding and converts its GUID
    // through the scripted pair.
    QCOMPARE(CEngine::NdisWanLuid(), kWanLuid);
    // Both adapters have LUID 0, so they can only be found by their PPP type. The next lookup sees
    // them without a cache release and joins the friendly names in list order.
    addAdapter("{AAAAAAAA-0000-0000-0000-000000000001}", "A", wincode::IF_TYPE_PPP, 0);
    addAdapter("{AAAAAAAA-0000-0000-0000-000000000002}", "B", wincode::IF_TYPE_PPP, 0);
    QCOMPARE(CEngine::GetInterfaceName(kWanLuid), QStringLiteral("A, B"));
}

// init has already started the engine for a newer system. It must be shut down, the version keys
// rewritten to 5.1 and the version read again before the second Init, because Init decides then
// whether to bind the conversion.
void TestAccNames::beforeWindows6()
{
    CEngine::Uninit();
    CEngine::ResetIntfCacheForTests();
    AccFixture::setHklmDword("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentMajorVersionNumber", 5);
    AccFixture::setHklmDword("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentMinorVersionNumber", 1);
    CMeta::ReadOSVersion();
    QCOMPARE(CMeta::OSMajor(), 5u);
    CEngine::Init(4518, false);
    QVERIFY(!CEngine::HasGuidToLuid());
    // No adapter has a LUID in the cache and the WAN binding is never converted.
    QCOMPARE(CEngine::GetInterfaceName(kLuidA), QStringLiteral("[LUID: 0x6000002000000]"));
    QCOMPARE(CEngine::GetInterfaceName(kWanLuid), QStringLiteral("[LUID: 0x17000000000000]"));
    QCOMPARE(CEngine::NdisWanLuid(), 0ull);
}

// LUID 1 is unknown, so each lookup has to refresh and runs into the scripted error. The binding
// error is raised as it stands, while Win32 error 31 becomes 0x80070000 + 0x1F = 0x8007001F.
void TestAccNames::missingComponentRaises()
{
    f.net->bindingsResult = wincode::E_NOINTERFACE_;
    QVERIFY_RAISES(CEngine::GetInterfaceName(1), 0x80004002u, "CEngine::RefreshIntfCache");
    // Cleared so that the next exception can come only from the adapter list.
    f.net->bindingsResult = 0;
    f.net->adaptersError = wincode::ERROR_GEN_FAILURE_;
    QVERIFY_RAISES(CEngine::GetInterfaceName(1), 0x8007001Fu, "CEngine::GetAdapterList");
    // No adapter at all is not a failure.
    f.net->adaptersError = 0;
    f.net->adapterList.clear();
    QCOMPARE(CEngine::GetInterfaceName(1), QStringLiteral("[LUID: 0x1]"));
}

QTEST_GUILESS_MAIN(TestAccNames)
#include "tst_accnames.moc"
