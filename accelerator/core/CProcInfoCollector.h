#pragma once
// Which process gets which priority: the processes that own IPv4 TCP or UDP endpoints, sorted by
// pid, classified against the current profile and pushed to the driver. The one waitable of the
// program: it waits on the driver's process notification and its own refresh period.

#include "CBvlUI.h"
#include "CEngine.h"
#include "CWinWaitableSet.h"

#include <QString>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class CProcInfoCollector : public IWinWaitable
{
public:
    static constexpr std::uint32_t kRefreshPeriodMs = 12000;
    static constexpr std::uint32_t kMinScanDistanceMs = 2000;
    static constexpr std::uint32_t kOverdueWaitMs = 100;
    static constexpr std::uint32_t kNever = 0xFFFFFFFFu;

    struct CProcess
    {
        CProcess() = default;
        CProcess(std::uint32_t pid, bool classify);
        // 0 remove, 1 unchanged, 2 classification changed.
        int Recheck();
        void Classify();
        bool SameClassification(const CProcess &other) const;
        void CopyClassification(const CProcess &other);

        std::uint32_t pid = 0;
        std::int32_t host = -1;
        QString path;
        QString name;
        std::uint64_t created = 0;
        std::uint8_t priority = 1;
        std::uint8_t matched = 0;
        std::uint32_t outBw = 0;
        std::uint32_t inBw = 0;
        std::uint8_t procUse = 0;
        std::uint8_t dscp = 0;
        bool isStoreApp = false;
    };

    // Teaming: every 4000 ms the rates of the driver's WAN interfaces, one of them chosen for
    // the driver by the mode the user picked, the list reported to the GUI library.
    class CTeaming
    {
    public:
        static constexpr std::uint32_t kPeriodMs = 4000;
        static constexpr std::uint32_t kMinSampleDistanceMs = 1000;
        static constexpr std::uint8_t kHoldOff = 16;
        static constexpr std::uint8_t kResendBudget = 128;
        static constexpr std::uint32_t kOptionBit = 0x10000;

        struct TM_INTF
        {
            std::uint64_t luid = 0;
            std::uint64_t prevIn = 0, prevOut = 0;
            std::uint32_t inRate = 0, outRate = 0; // 1000 bytes per second
            std::uint32_t metric = 0;
            std::uint8_t holdoff = 0;
            QString name;
            std::u16string name16; // what the report points into
        };

        explicit CTeaming(CProcInfoCollector *owner) : m_owner(owner) {}

        // reporter: the binding that gets the rates (BVL_UpdateInterface).
        void Start(CBvlUI::CDll *reporter);
        void Stop();
        // The binding is going away: nothing is reported to it any more.
        void Forget(const CBvlUI::CDll *reporter);
        void Tick(std::uint64_t now);
        void UpdateRates(std::uint64_t now);

        bool Running() const { return m_dll != nullptr; }
        std::uint64_t CurrentInterface() const { return m_current; }
        std::uint32_t Count() const { return m_count; }
        const std::vector<TM_INTF> &Interfaces() const { return m_intf; }

    private:
        std::uint64_t Choose(const CEngine::WAN_IF_STATS *recs, std::uint32_t n);
        void Send();

        CProcInfoCollector *m_owner;
        CBvlUI::CDll *m_dll = nullptr;
        std::uint64_t m_lastSample = 0;
        std::uint64_t m_current = 0;
        std::vector<TM_INTF> m_intf;
        std::vector<tagBVL_INTF_INFO> m_info;
        std::uint32_t m_count = 0;
        std::uint8_t m_resend = 0;
        std::vector<CEngine::WAN_IF_STATS> m_filtered;
    };

    ~CProcInfoCollector() override;
    static CProcInfoCollector &Instance();

    void Start();
    void Stop();
    std::uint32_t GetWaitHandle(int *handle) override;
    void OnSignaled(bool signaled) override;
    void SetEngineFlags(std::uint32_t word, bool force);

    bool UpdateAll(std::uint32_t nowMs, bool force);
    bool UpdatePids(std::uint32_t count);
    bool ResolveHosts();
    void PushProcessProfiles();
    void ApplyCpuPriorities(std::uint32_t cls);
    void Reset();
    std::size_t SavedClassCount() const { return m_originalClass.size(); }

    const std::vector<CProcess> &Processes() const { return m_processes; }
    std::uint32_t FlagWord() const { return m_flagWord; }
    bool PidsUnsupported() const { return m_pidsUnsupported; }
    // Periods (tests): refresh, minimum distance between full scans, overdue wait.
    void SetPeriods(std::uint32_t refresh, std::uint32_t minScan, std::uint32_t overdue);
    // The teaming period the next start takes (tests and demos; 4000 ms otherwise).
    void SetTeamingPeriod(std::uint32_t ms) { m_teamingSetting = ms; }
    static void AddProcess(std::vector<CProcess> &list, std::uint32_t pid, bool classify);

    CTeaming &Teaming() { return m_teaming; }
    // The driver's WAN statistics, read once per tick; false when they cannot be read.
    bool RefreshWanStats();
    const CEngine::WanStatsBuffer &WanStats() const { return m_wanStats; }
    bool WriteAccess() const { return m_writeAccess; }
    std::uint32_t TeamingPeriodMs() const { return m_teamingPeriod; }

private:
    std::uint32_t TickPeriod() const;
    void SetClass(const CProcess &p, std::uint32_t cls);
    void Forget(std::uint32_t pid);
    // Drops the saved classes of processes that have ended.
    void ForgetEnded();

    std::vector<CProcess> m_processes;
    CEngine m_engine;
    std::uint32_t m_flagWord = 0;
    std::uint32_t m_pidBuffer[4] = {};
    std::uint32_t m_lastDue = 0, m_refreshCounter = 0, m_refreshPeriod = kNever, m_teamingPeriod = kNever;
    std::uint32_t m_lastFull = 0;
    std::uint32_t m_refreshSetting = kRefreshPeriodMs, m_minScan = kMinScanDistanceMs, m_overdue = kOverdueWaitMs;
    bool m_writeAccess = false, m_pidsUnsupported = false, m_pidsArmed = false;
    // Each process's CPU class from before this program first changed it, to restore it; keyed by
    // pid and start time, so that a reused id never gets another program's class.
    std::map<std::pair<std::uint32_t, std::uint64_t>, std::uint32_t> m_originalClass;
    CEngine::WanStatsBuffer m_wanStats;
    bool m_wanFresh = false;
    std::uint32_t m_teamingCounter = 0;
    std::uint32_t m_teamingSetting = CTeaming::kPeriodMs;
    CTeaming m_teaming{this};
};
