#pragma once
// Which process gets which priority: the processes that own IPv4 TCP or UDP endpoints, sorted by
// pid, classified against the current profile and pushed to the driver. The one waitable of the
// program: it waits on the driver's process notification and its own refresh period.

#include "CEngine.h"
#include "CWinWaitableSet.h"

#include <QString>

#include <cstdint>
#include <map>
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

    // Teaming (interface rates) is not part of this program yet: start and stop keep their
    // place and do nothing.
    struct CTeaming
    {
        static void Start() {}
        static void Stop() {}
        static void Tick(std::uint64_t) {}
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

    const std::vector<CProcess> &Processes() const { return m_processes; }
    std::uint32_t FlagWord() const { return m_flagWord; }
    bool PidsUnsupported() const { return m_pidsUnsupported; }
    // Periods (tests): refresh, minimum distance between full scans, overdue wait.
    void SetPeriods(std::uint32_t refresh, std::uint32_t minScan, std::uint32_t overdue);
    static void AddProcess(std::vector<CProcess> &list, std::uint32_t pid, bool classify);

private:
    std::uint32_t TickPeriod() const;
    void SetClass(const CProcess &p, std::uint32_t cls);
    void Forget(std::uint32_t pid);

    std::vector<CProcess> m_processes;
    CEngine m_engine;
    std::uint32_t m_flagWord = 0;
    std::uint32_t m_pidBuffer[4] = {};
    std::uint32_t m_lastDue = 0, m_refreshCounter = 0, m_refreshPeriod = kNever, m_teamingPeriod = kNever;
    std::uint32_t m_lastFull = 0;
    std::uint32_t m_refreshSetting = kRefreshPeriodMs, m_minScan = kMinScanDistanceMs, m_overdue = kOverdueWaitMs;
    bool m_writeAccess = false, m_pidsUnsupported = false, m_pidsArmed = false;
    // Each process's CPU class from before this program first changed it, to restore it.
    std::map<std::uint32_t, std::uint32_t> m_originalClass;
};
