#pragma once
// The network configuration port: the adapters (GetAdaptersAddresses), the adapters a network
// component is bound to (INetCfg binding paths), and the GUID-to-LUID conversion.
// NetConfigFake is scripted; LinuxNetConfig reads the interfaces with getifaddrs: every
// non-loopback adapter is bound, LUID = (IfType << 48) | (ifindex << 24), PPP = ARPHRD_PPP.

#include <cstdint>
#include <string>
#include <vector>

namespace platform::acc {

struct AdapterAddresses
{
    std::string adapterName;  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
    std::string friendlyName; // UTF-8
    std::uint32_t ifType = 0;
    std::uint32_t operStatus = 0; // 1 up
    std::uint64_t luid = 0;
};

struct BindingLower
{
    bool readable = true;     // the path's interfaces, lower component and GUID could be read
    std::string componentId;  // e.g. "ms_ndiswanip", or the adapter's PnP id
    std::string instanceGuid; // "{...}" upper-case
};

class NetConfigPort
{
public:
    virtual ~NetConfigPort() = default;
    // AF_INET adapters without address lists: 0, ERROR_NO_DATA (232) or another Win32 error.
    virtual std::uint32_t adapters(std::vector<AdapterAddresses> *out) = 0;
    // The lower components of the component's binding paths below it; an HRESULT:
    // E_NOINTERFACE when the component is missing.
    virtual std::int32_t bindingsBelow(const std::string &componentId, std::vector<BindingLower> *out) = 0;
    // ConvertInterfaceGuidToLuid; false on failure.
    virtual bool guidToLuid(const std::string &guid, std::uint64_t *luid) = 0;
};

class NetConfigFake : public NetConfigPort
{
public:
    std::vector<AdapterAddresses> adapterList;
    std::uint32_t adaptersError = 0;
    std::vector<BindingLower> bindings;
    std::int32_t bindingsResult = 0;
    std::vector<std::pair<std::string, std::uint64_t>> guidLuids;
    int adapterCalls = 0;
    int bindingCalls = 0;

    std::uint32_t adapters(std::vector<AdapterAddresses> *out) override;
    std::int32_t bindingsBelow(const std::string &componentId, std::vector<BindingLower> *out) override;
    bool guidToLuid(const std::string &guid, std::uint64_t *luid) override;
};

class LinuxNetConfig : public NetConfigPort
{
public:
    std::uint32_t adapters(std::vector<AdapterAddresses> *out) override;
    std::int32_t bindingsBelow(const std::string &componentId, std::vector<BindingLower> *out) override;
    bool guidToLuid(const std::string &guid, std::uint64_t *luid) override;

    // A stable GUID text for an interface name.
    static std::string guidForName(const std::string &name);
    // The pseudo binding of the WAN miniport: LUID (23 << 48) with index 0.
    static constexpr std::uint64_t kNdisWanLuid = std::uint64_t(23) << 48;
    static const char kNdisWanGuid[];
};

NetConfigPort &netConfig();
void setNetConfig(NetConfigPort *port);

} // namespace platform::acc
