/*
 * Answers which network adapters exist, which of them lie below a component, and which LUID
 * belongs to a GUID. On Linux the three answers rest on one list: adapters builds it from the
 * packet-level interface entries plus those of a DaemonDevice, and the other two methods call it
 * afresh each time. The GUIDs are hashes of names, so a GUID from bindingsBelow resolves in
 * guidToLuid as long as the interface still exists under that name. The fake returns scripted
 * values instead, and netConfig() hands out whichever port is installed.
 */
#include "AccNetConfig.h"

#include "AccDaemonDevice.h"
#include "AccWinCodes.h"

#include <QCryptographicHash>

#include <cstdio>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <strings.h>

namespace platform::acc {

namespace {
LinuxNetConfig g_linuxNetConfig;
NetConfigPort *g_netConfigPort = &g_linuxNetConfig;

std::uint32_t ifTypeForHardware(unsigned short hatype, unsigned flags)
{
    if (flags & IFF_LOOPBACK || hatype == ARPHRD_LOOPBACK)
        return wincode::IF_TYPE_SOFTWARE_LOOPBACK;
    switch (hatype) {
    case ARPHRD_PPP:
        return wincode::IF_TYPE_PPP;
    case ARPHRD_IEEE80211:
    case ARPHRD_IEEE80211_RADIOTAP:
        return wincode::IF_TYPE_IEEE80211;
    case ARPHRD_ETHER:
        return wincode::IF_TYPE_ETHERNET;
    // ARPHRD_NONE is what tun devices report, hence its place among the tunnels.
    case ARPHRD_TUNNEL:
    case ARPHRD_TUNNEL6:
    case ARPHRD_SIT:
    case ARPHRD_NONE:
        return wincode::IF_TYPE_TUNNEL;
    default:
        return 1; // IF_TYPE_OTHER
    }
}
} // namespace

const char LinuxNetConfig::kNdisWanGuid[] = "{00000000-0000-0000-0000-4E4449535741}";

// Calls are counted before the outcome is chosen, so failed ones count too. A scripted error wins
// over an empty list, and *out is left alone in both cases.
std::uint32_t NetConfigFake::adapters(std::vector<AdapterAddresses> *out)
{
    ++adapterCalls;
    if (adaptersError)
        return adaptersError;
    if (adapterList.empty())
        return wincode::ERROR_NO_DATA_;
    *out = adapterList;
    return 0;
}

std::int32_t NetConfigFake::bindingsBelow(const std::string &, std::vector<BindingLower> *out)
{
    ++bindingCalls;
    if (bindingsResult)
        return bindingsResult;
    *out = bindings;
    return 0;
}

bool NetConfigFake::guidToLuid(const std::string &guid, std::uint64_t *luid)
{
    for (const auto &row : guidLuids)
        if (strcasecmp(row.first.c_str(), guid.c_str()) == 0) {
            *luid = row.second;
            return true;
        }
    return false;
}

// MD5 gives 32 hex digits, cut here as 8-4-4-4-12. The prefix and the cut must stay as they are,
// or the GUIDs of existing interfaces change; a renamed interface gets a new one.
std::string LinuxNetConfig::guidForName(const std::string &name)
{
    const QByteArray h =
        QCryptographicHash::hash(QByteArray::fromStdString("brannic-adapter:" + name), QCryptographicHash::Md5)
            .toHex()
            .toUpper();
    const std::string x = h.toStdString();
    return "{" + x.substr(0, 8) + "-" + x.substr(8, 4) + "-" + x.substr(12, 4) + "-" + x.substr(16, 4) + "-" +
           x.substr(20, 12) + "}";
}

std::uint32_t LinuxNetConfig::adapters(std::vector<AdapterAddresses> *out)
{
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return wincode::ERROR_GEN_FAILURE_;
    out->clear();
    for (ifaddrs *a = list; a; a = a->ifa_next) {
        // getifaddrs lists an interface once per address. Its AF_PACKET entry carries the index
        // and hardware type, so keeping just that one avoids duplicates. ifa_addr may be null.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET)
            continue;
        const auto *ll = reinterpret_cast<const sockaddr_ll *>(a->ifa_addr);
        AdapterAddresses adapter;
        adapter.adapterName = guidForName(a->ifa_name);
        adapter.friendlyName = a->ifa_name;
        adapter.ifType = ifTypeForHardware(ll->sll_hatype, a->ifa_flags);
        adapter.operStatus = (a->ifa_flags & IFF_RUNNING) ? wincode::IF_OPER_STATUS_UP : wincode::IF_OPER_STATUS_DOWN;
        // Type 6 with index 3 gives 0x0006000003000000. The mask keeps the index in bits 24 to 47,
        // clear of the type above it.
        adapter.luid = std::uint64_t(adapter.ifType) << 48 | (std::uint64_t(std::uint32_t(ll->sll_ifindex)) & 0xFFFFFF) << 24;
        out->push_back(adapter);
    }
    ::freeifaddrs(list);
    // The fake driver's WAN interfaces stand for adapters of their own: listed too, so that
    // they have names.
    if (auto *daemon = dynamic_cast<DaemonDevice *>(&devicePort())) {
        std::vector<std::pair<std::uint64_t, std::string>> fake;
        if (daemon->adapters(&fake))
            for (const auto &a : fake) {
                AdapterAddresses adapter;
                // Hashed from the LUID under a prefix, so fake interfaces with equal names still
                // differ, and none takes the GUID of a real interface of that name.
                adapter.adapterName = guidForName("fakedriver:" + std::to_string(a.first));
                adapter.friendlyName = a.second;
                adapter.ifType = wincode::IF_TYPE_ETHERNET;
                adapter.operStatus = wincode::IF_OPER_STATUS_UP;
                adapter.luid = a.first;
                out->push_back(adapter);
            }
    }
    return out->empty() ? wincode::ERROR_NO_DATA_ : 0;
}

std::int32_t LinuxNetConfig::bindingsBelow(const std::string &componentId, std::vector<BindingLower> *out)
{
    if (strcasecmp(componentId.c_str(), "brannic_acc") != 0)
        return wincode::E_NOINTERFACE_;
    std::vector<AdapterAddresses> list;
    out->clear();
    // If the adapters cannot be listed, the result is still a success that holds just the pseudo
    // binding.
    if (adapters(&list) == 0)
        for (const AdapterAddresses &a : list)
            if (a.ifType != wincode::IF_TYPE_SOFTWARE_LOOPBACK)
                out->push_back(BindingLower{true, "linux_" + a.friendlyName, a.adapterName});
    out->push_back(BindingLower{true, "ms_ndiswanip", kNdisWanGuid});
    return 0;
}

bool LinuxNetConfig::guidToLuid(const std::string &guid, std::uint64_t *luid)
{
    // The pseudo binding is not in the adapter list, so it has to be answered before the search.
    if (strcasecmp(guid.c_str(), kNdisWanGuid) == 0) {
        *luid = kNdisWanLuid;
        return true;
    }
    std::vector<AdapterAddresses> list;
    if (adapters(&list) == 0)
        for (const AdapterAddresses &a : list)
            if (strcasecmp(a.adapterName.c_str(), guid.c_str()) == 0) {
                *luid = a.luid;
                return true;
            }
    return false;
}

NetConfigPort &netConfig()
{
    return *g_netConfigPort;
}

// Null brings back the Linux port. The pointer is not owned and must outlive its use.
void setNetConfig(NetConfigPort *port)
{
    g_netConfigPort = port ? port : &g_linuxNetConfig;
}

} // namespace platform::acc
