// Interface names: the LUID the driver reports -> the connection name the user knows.
// The cache is filled by the first request and rebuilt by every request for an unknown LUID.

#include "CEngine.h"

#include "AccWinCodes.h"
#include "CMeta.h"
#include "CMui.h"
#include "CQzvException.h"
#include "Registry.h"

#include <memory>

using platform::acc::AdapterAddresses;

namespace {

// A null map and an empty one behave alike in lookups: both send GetInterfaceName to a refresh.
// The WAN LUID and the dial-up name are kept beside the map and outlive its release.
struct IntfCache
{
    std::unique_ptr<QHash<std::uint64_t, CEngine::INTF>> map; // null before the first refresh
    std::uint64_t ndisWanLuid = 0;
    QString pppName;
};

IntfCache &cache()
{
    static IntfCache c;
    return c;
}

// Stands in for a LUID without a usable name, in lower-case hex without padding: 31 gives [LUID:
// 0x1f].
QString luidText(std::uint64_t luid)
{
    return QString::asprintf("[LUID: 0x%llx]", static_cast<unsigned long long>(luid));
}

} // namespace

bool CEngine::GetAdapterList(std::vector<AdapterAddresses> *adapters)
{
    adapters->clear();
    const std::uint32_t error = platform::acc::netConfig().adapters(adapters);
    // No data is an ordinary answer, a machine without adapters, so it returns false; other errors
    // throw.
    if (error == wincode::ERROR_NO_DATA_)
        return false;
    if (error)
        QZV_THROW_WIN32(error, "CEngine::GetAdapterList");
    return !adapters->empty();
}

QString CEngine::GetConnectionName(const QString &deviceName, const QString &fallback)
{
    if (deviceName.size() != 46)
        return fallback;
    const QString key = QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\Network\\"
                                       "{4D36E972-E325-11CE-BFC1-08002BE10318}\\") +
                        deviceName.mid(8) + QStringLiteral("\\Connection");
    platform::RegistryStore store;
    platform::RegValue value;
    if (store.queryValue(platform::RegHive::LocalMachine, key.toStdString(), "Name", &value) != platform::RegResult::Ok)
        return fallback;
    // The data is UTF-16 held as bytes, so an odd size cannot be valid text, and the last two
    // bytes must be the zero terminator. Empty data passes both checks and still ends as the
    // fallback, through the empty text.
    if (!value.isString() || value.data.size() % 2 != 0)
        return fallback;
    const std::size_t n = value.data.size();
    if (n >= 2 && (value.data[n - 2] != 0 || value.data[n - 1] != 0))
        return fallback;
    const QString text = QString::fromStdU16String(value.toUtf16());
    return text.isEmpty() ? fallback : text;
}

void CEngine::RefreshPppNames(const std::vector<AdapterAddresses> *adapters)
{
    IntfCache &c = cache();
    // The dial-up name is handed out only for the WAN LUID, so without one there is nothing to
    // prepare.
    if (c.ndisWanLuid == 0)
        return;
    std::vector<AdapterAddresses> own;
    if (!adapters) {
        // The result can be ignored: false means no adapters, and then the general text 132 serves
        // as the name.
        GetAdapterList(&own);
        adapters = &own;
    }
    QStringList names;
    for (const AdapterAddresses &a : *adapters)
        if (a.ifType == wincode::IF_TYPE_PPP)
            names << QString::fromStdString(a.friendlyName);
    c.pppName = names.isEmpty() ? CMui::LoadString(132) : names.join(QStringLiteral(", "));
}

void CEngine::RefreshIntfCache()
{
    IntfCache &c = cache();
    std::vector<AdapterAddresses> adapters;
    const bool any = GetAdapterList(&adapters);
    // Built aside and stored last, so an exception on the way leaves the previous map in use.
    auto map = std::make_unique<QHash<std::uint64_t, INTF>>();
    if (any) {
        std::vector<platform::acc::BindingLower> bindings;
        const std::int32_t hr = platform::acc::netConfig().bindingsBelow("brannic_acc", &bindings);
        if (hr)
            QZV_THROW(hr, "CEngine::RefreshIntfCache");
        for (const platform::acc::BindingLower &b : bindings) {
            if (!b.readable || b.instanceGuid.empty())
                continue;
            const QString guid = QString::fromStdString(b.instanceGuid).toUpper();
            const AdapterAddresses *match = nullptr;
            for (const AdapterAddresses &a : adapters)
                if (a.ifType != wincode::IF_TYPE_SOFTWARE_LOOPBACK &&
                    QString::fromStdString(a.adapterName).compare(guid, Qt::CaseInsensitive) == 0) {
                    match = &a;
                    break;
                }
            if (match) {
                INTF intf;
                intf.deviceName = QStringLiteral("\\DEVICE\\") + guid;
                intf.displayName = GetConnectionName(intf.deviceName, QString::fromStdString(match->friendlyName));
                intf.up = match->operStatus == wincode::IF_OPER_STATUS_UP;
                // Below Windows 6 the LUID counts as 0, which stands for none, and the interface
                // is not stored.
                intf.luid = CMeta::OSMajor() >= 6 ? match->luid : 0;
                if (intf.luid)
                    map->insert(intf.luid, intf);
            } else if (HasGuidToLuid() && c.ndisWanLuid == 0 &&
                       QString::fromStdString(b.componentId).compare(QStringLiteral("ms_ndiswanip"),
                                                                     Qt::CaseInsensitive) == 0) {
                // A binding without a matching adapter can be the WAN miniport. Its LUID is looked
                // up only while none is known; once set, it stays until ResetIntfCacheForTests.
                std::uint64_t luid = 0;
                if (platform::acc::netConfig().guidToLuid(b.instanceGuid, &luid))
                    c.ndisWanLuid = luid;
            }
        }
    }
    // Must follow the loop, which may just have found the WAN LUID this call depends on. Passing
    // the list saves a second adapter query.
    RefreshPppNames(&adapters);
    c.map = std::move(map);
}

QString CEngine::GetInterfaceName(std::uint64_t luid)
{
    IntfCache &c = cache();
    QString name;
    if (c.ndisWanLuid != 0 && luid == c.ndisWanLuid) {
        // Rebuilt on every request, so the answer follows the PPP adapters present now, not those
        // of the last refresh.
        RefreshPppNames(nullptr);
        name = c.pppName;
    } else if (c.map && c.map->contains(luid)) {
        name = c.map->value(luid).displayName;
        return name.isEmpty() ? luidText(luid) : name;
    } else {
        // At most one refresh per request: a LUID that is still unknown afterwards leaves the name
        // empty and comes back as hex text.
        RefreshIntfCache();
        if (c.ndisWanLuid != 0 && luid == c.ndisWanLuid)
            name = c.pppName;
        else if (c.map && c.map->contains(luid))
            name = c.map->value(luid).displayName;
    }
    return name.isEmpty() ? luidText(luid) : name;
}

void CEngine::ReleaseIntfCache()
{
    // Only the map goes. The WAN LUID still resolves without it, while a request for another LUID
    // builds it again.
    cache().map.reset();
}

std::uint64_t CEngine::NdisWanLuid()
{
    return cache().ndisWanLuid;
}

void CEngine::ResetIntfCacheForTests()
{
    cache() = IntfCache{};
}
