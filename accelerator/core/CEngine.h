#pragma once
// The accelerator's only door to its traffic driver: control codes, classification blocks, the
// write-access grant, the process notification, the driver file's version, and (CEngineIntf.cpp)
// the names of network interfaces. Every failure raises CQzvException.

#include "AccDevice.h"
#include "AccNetConfig.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::acc {
class Event;
}

class CEngine
{
public:
    // Control codes (device type 0x8880, buffered).
    static constexpr std::uint32_t IOCTL_GET_FLAGS = 0x88806004u;
    static constexpr std::uint32_t IOCTL_SET_FLAGS = 0x8880A004u;
    static constexpr std::uint32_t IOCTL_GET_LEVELS = 0x8880603Cu;
    static constexpr std::uint32_t IOCTL_SET_LEVELS = 0x8880A03Cu;
    static constexpr std::uint32_t IOCTL_CONFIG_PROFILES = 0x8880A044u;
    static constexpr std::uint32_t IOCTL_GET_WAN_STATS = 0x8880605Cu;
    static constexpr std::uint32_t IOCTL_ACQUIRE_WRITE = 0x88806060u;
    static constexpr std::uint32_t IOCTL_GET_PIDS = 0x88806064u;
    static constexpr std::uint32_t IOCTL_GET_OPTIONS = 0x88806068u;
    static constexpr std::uint32_t IOCTL_SET_OPTIONS = 0x8880A068u;
    static constexpr std::uint32_t IOCTL_SET_TEAMING = 0x8880A074u;

    static constexpr std::uint32_t kMaxEntries = 8192;
    static constexpr std::uint32_t kGrantWaitMs = 10000;
    static constexpr std::uint32_t kCancelWaitMs = 2000;

    enum OpenFlags : std::uint32_t { OPEN_READ = 1, OPEN_WRITE = 2 };

    struct CLSF_ENTRY
    {
        std::uint32_t pid = 0;
        std::uint8_t priority = 1;
        std::uint8_t enabled = 1;
        std::uint32_t outBw = 0;
        std::uint32_t inBw = 0;
        std::uint8_t dscp = 0;
    };

    struct CLSF_CONTENT_TYPE_ENTRY
    {
        char name[7] = {};
        std::uint8_t priority = 0;
    };

    struct WAN_IF_STATS
    {
        std::uint8_t raw[64] = {};
        std::uint64_t Luid() const { return u64(0); }
        std::uint64_t RxBytes() const { return u64(24); }
        std::uint64_t TxBytes() const { return u64(32); }
        std::uint32_t RxCapacity() const { return u32(40); }
        std::uint32_t TxCapacity() const { return u32(44); }
        std::uint8_t RxCongested() const { return raw[48]; }
        std::uint8_t TxCongested() const { return raw[49]; }
        std::uint8_t Kind() const { return raw[50]; }
        std::uint32_t Metric() const { return u32(52); }

    private:
        std::uint32_t u32(int o) const
        {
            return std::uint32_t(raw[o]) | std::uint32_t(raw[o + 1]) << 8 | std::uint32_t(raw[o + 2]) << 16 |
                   std::uint32_t(raw[o + 3]) << 24;
        }
        std::uint64_t u64(int o) const { return std::uint64_t(u32(o)) | std::uint64_t(u32(o + 4)) << 32; }
    };

    // Kept by the caller between calls; only grows.
    struct WanStatsBuffer
    {
        std::vector<WAN_IF_STATS> records;
        std::uint32_t count = 0;
        std::uint32_t capacity = 0;
    };

    struct Version
    {
        std::uint16_t major = 0, minor = 0, build = 0, revision = 0;
    };

    struct INTF
    {
        QString deviceName;
        QString displayName;
        std::uint64_t luid = 0;
        bool up = false;
    };

    CEngine() = default;
    ~CEngine();
    CEngine(const CEngine &) = delete;
    CEngine &operator=(const CEngine &) = delete;

    void Open(std::uint32_t flags, bool overlapped = false);
    void Close();
    // Cancels the handle's overlapped requests that still run.
    void CancelIo();
    bool IsOpen() const { return m_device != 0; }

    bool IoControlRaw(std::uint32_t code, const void *in, std::uint32_t inSize, void *out, std::uint32_t *outSize,
                      platform::acc::Overlapped *overlapped);
    bool IoControl(std::uint32_t code, const void *in, std::uint32_t inSize, void *out, std::uint32_t *outSize,
                   platform::acc::Overlapped *overlapped);
    std::uint32_t Get(std::uint32_t code);
    void Set(std::uint32_t code, std::uint32_t value);
    void Set(std::uint32_t code, std::uint64_t value);

    std::uint32_t GetFlags() { return Get(IOCTL_GET_FLAGS); }
    void SetFlags(std::uint32_t word) { Set(IOCTL_SET_FLAGS, word); }
    std::uint32_t GetOptions() { return Get(IOCTL_GET_OPTIONS); }
    void SetOptions(std::uint32_t word) { Set(IOCTL_SET_OPTIONS, word); }
    void SetTeamingInterface(std::uint64_t luid) { Set(IOCTL_SET_TEAMING, luid); }
    void SetLevels(const std::uint8_t *values, std::uint32_t count);

    // A null or empty list sends the empty block; more than 8192 entries send the first 8192.
    void ConfigProcessProfiles(const std::vector<CLSF_ENTRY> *list);
    void ConfigContentTypeProfiles(const std::vector<CLSF_CONTENT_TYPE_ENTRY> *list);
    std::uint32_t GetWanIfStats(WanStatsBuffer &buffer);

    // 3 with write access held, else 1.
    static std::uint32_t GetAccess();
    static void Init(std::uint32_t initialFlags, bool zeroIdle);
    static void Uninit();
    static Version GetVersion();
    // The driver file: <system folder>/drivers/brannicDrv.sys.
    static QString DriverFilePath();

    static std::uint8_t LevelCount();
    static std::uint32_t IdleFlags();
    // Whether ConvertInterfaceGuidToLuid was bound (Windows 6 and later).
    static bool HasGuidToLuid();

    // The blocks as they cross the device (pure; used by the two Config calls).
    static std::uint8_t MapLevel(std::uint8_t priority, std::uint8_t levelCount);
    static std::uint32_t ScaleBandwidth(std::uint32_t kbit);
    static std::vector<std::uint8_t> BuildProcessBlock(const CLSF_ENTRY *entries, std::uint32_t n,
                                                       std::uint32_t flagWord, std::uint8_t levelCount);
    static std::vector<std::uint8_t> BuildContentTypeBlock(const CLSF_CONTENT_TYPE_ENTRY *entries, std::uint32_t n,
                                                           std::uint8_t levelCount);

    // Interface names.
    static QString GetInterfaceName(std::uint64_t luid);
    static void RefreshIntfCache();
    static void RefreshPppNames(const std::vector<platform::acc::AdapterAddresses> *adapters);
    static QString GetConnectionName(const QString &deviceName, const QString &fallback);
    // False when there is no adapter.
    static bool GetAdapterList(std::vector<platform::acc::AdapterAddresses> *adapters);
    static void ReleaseIntfCache();
    static std::uint64_t NdisWanLuid();
    // Forgets the cache and the WAN LUID as a new run would (tests).
    static void ResetIntfCacheForTests();

private:
    void SendBlock(const std::vector<std::uint8_t> &block);

    platform::acc::DeviceHandle m_device = 0;
    bool m_overlapped = false;
};

// The process-wide driver connection: the overlapped handle that holds write access, and the
// process notification.
struct _ENGINE_PRIVATE
{
    static void AcquireWriteAccess();
    static void GetPids(std::uint32_t *pids, std::uint32_t count);
    static std::uint32_t GetPidsResult(std::uint32_t *count);
    static void CancelPids();
    static platform::acc::Event *GetEvent();
    static bool WriteAccess();
    static bool PidsPending();
};
