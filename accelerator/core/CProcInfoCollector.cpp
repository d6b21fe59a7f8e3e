// The collector.
//
//   not started --Start--> started (in the waitable set) --Stop--> stopped
// While started with write access:
//   notification armed whenever none is outstanding; a full scan on each refresh slot while the
//   flag word has 0x80; 0x80 rising scans at once; 0x80 falling empties the list, restores CPU
//   classes and pushes the empty block.

#include "CProcInfoCollector.h"

#include "AccClock.h"
#include "AccEvent.h"
#include "AccProcesses.h"
#include "AccWinCodes.h"
#include "CAccMap.h"
#include "CQzvException.h"
#include "CWinEnum.h"
#include "ProgramNames.h"

#include <algorithm>

namespace {
platform::acc::Clock &accClock() { return platform::acc::clock(); }
}
using platform::acc::processes;

namespace {

// With no separator both searches give -1, so the cut is 0 and the whole string is the name.
// Taking the larger index copes with either slash, also when one path mixes them.
QString fileNameOf(const QString &path)
{
    const int cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

// The name rules know a program by: its Windows file name.
QString ruleName(const QString &path)
{
    return QString::fromStdString(platform::windowsProgramName(fileNameOf(path).toStdString()));
}

bool isLoopback(std::uint32_t networkOrder)
{
    return (networkOrder & 0xFFu) == 127;
}

} // namespace

// When the image path cannot be read, path and name stay empty, and the other methods take an
// empty path to mean an unknown program.
CProcInfoCollector::CProcess::CProcess(std::uint32_t p, bool classify) : pid(p)
{
    created = accClock().systemTime();
    std::string image;
    if (processes().imagePath(pid, &image)) {
        path = QString::fromStdString(image);
        name = ruleName(path);
        std::string package;
        // WWAHost.exe runs many different store apps, so its own name would give them all one
        // rule. The package name replaces it, and isStoreApp tells Recheck to compare the package
        // as well.
        if (name.compare(QLatin1String("WWAHost.exe"), Qt::CaseInsensitive) == 0 && processes().packageName(pid, &package)) {
            name = QString::fromStdString(package);
            isStoreApp = true;
        }
    }
    // Pid 4 is classified even without a path. Any other process without one keeps the defaults,
    // priority 1 and unmatched.
    if (classify && (pid == 4 || !path.isEmpty()))
        Classify();
}

// Everything is set back to the defaults before the lookup, so a process whose rule has gone ends
// up unmatched instead of keeping old values. The host link is left alone.
void CProcInfoCollector::CProcess::Classify()
{
    priority = 1;
    matched = 0;
    outBw = inBw = 0;
    procUse = dscp = 0;
    if (const CAccMap::ACC_ELEM *rule = CAccMap::Lookup(pid, name)) {
        priority = rule->priority;
        matched = 1;
        inBw = rule->inBw;
        outBw = rule->outBw;
        dscp = rule->dscp;
        procUse = rule->procUse ? 1 : 0;
    }
}

// Compares just the values a rule supplies. Path and host are not part of it, so callers test
// those separately.
bool CProcInfoCollector::CProcess::SameClassification(const CProcess &o) const
{
    return priority == o.priority && matched == o.matched && outBw == o.outBw && inBw == o.inBw &&
           procUse == o.procUse && dscp == o.dscp;
}

void CProcInfoCollector::CProcess::CopyClassification(const CProcess &o)
{
    priority = o.priority;
    matched = o.matched;
    outBw = o.outBw;
    inBw = o.inBw;
    procUse = o.procUse;
    dscp = o.dscp;
}

// Tells whether the pid still runs the program this record was made for, and if so classifies it
// again in place. A record without a path cannot be verified and gets 0, which makes UpdateAll
// drop it.
int CProcInfoCollector::CProcess::Recheck()
{
    if (path.isEmpty())
        return 0;
    std::string image;
    if (!processes().imagePath(pid, &image) || QString::fromStdString(image).compare(path, Qt::CaseInsensitive) != 0)
        return 0;
    if (isStoreApp) {
        std::string package;
        if (!processes().packageName(pid, &package) ||
            QString::fromStdString(package).compare(name, Qt::CaseInsensitive) != 0)
            return 0;
    }
    // Classify overwrites this record, so the old values are copied first to tell 1 from 2.
    const CProcess before = *this;
    Classify();
    return SameClassification(before) ? 1 : 2;
}

CProcInfoCollector::~CProcInfoCollector()
{
    Stop();
}

CProcInfoCollector &CProcInfoCollector::Instance()
{
    static CProcInfoCollector collector;
    return collector;
}

void CProcInfoCollector::SetPeriods(std::uint32_t refresh, std::uint32_t minScan, std::uint32_t overdue)
{
    m_refreshSetting = refresh;
    m_minScan = minScan;
    m_overdue = overdue;
    // kNever here means not started, or started without write access. New periods must not switch
    // the refresh on in that state; Start takes the setting over.
    if (m_refreshPeriod != kNever)
        m_refreshPeriod = refresh;
}

// The list must already ascend by pid. The insertion point keeps it so, and a pid that is already
// present is left untouched.
void CProcInfoCollector::AddProcess(std::vector<CProcess> &list, std::uint32_t pid, bool classify)
{
    const auto it = std::lower_bound(list.begin(), list.end(), pid,
                                     [](const CProcess &p, std::uint32_t v) { return p.pid < v; });
    if (it != list.end() && it->pid == pid)
        return;
    list.insert(it, CProcess(pid, classify));
}

void CProcInfoCollector::Start()
{
    m_engine.Open(CEngine::OPEN_READ);
    m_writeAccess = (CEngine::GetAccess() & 2u) != 0;
    const std::uint32_t now = accClock().nowMs();
    // Counting from now puts the first refresh slot a full tick after the start.
    m_lastDue = m_lastFull = now;
    m_refreshPeriod = m_writeAccess ? m_refreshSetting : kNever;
    m_refreshCounter = 0;
    m_pidsArmed = false;
    m_pidsUnsupported = false;
    // A signal left from earlier would otherwise be taken for the answer to a request not yet
    // armed.
    if (platform::acc::Event *event = _ENGINE_PRIVATE::GetEvent())
        event->reset();
    CWinWaitableSet::Instance().Add(this);
    // Comes last because a set 0x80 bit scans and pushes at once, which needs m_writeAccess
    // settled.
    SetEngineFlags(m_engine.GetFlags(), true);
}

// Leaves the waitable set first, so that no further wait arms a new request, then cancels the
// outstanding one, which was given m_pidBuffer. Reset restores the CPU classes and stops teaming
// before the engine closes.
void CProcInfoCollector::Stop()
{
    if (m_set)
        m_set->Remove(this);
    if (m_pidsArmed) {
        _ENGINE_PRIVATE::CancelPids();
        m_pidsArmed = false;
    }
    Reset();
    m_engine.Close();
}

// kNever is the largest 32-bit value, so a period that is off never wins the minimum. With refresh
// at 12000 and teaming at 4000 the tick is 4000, and each user counts ticks up to its own period.
std::uint32_t CProcInfoCollector::TickPeriod() const
{
    return std::min(m_refreshPeriod, m_teamingPeriod);
}

// Rebuilds m_processes from the socket tables and returns whether the driver's profiles need a new
// push. Processes that no longer own a socket stay listed as long as Recheck still recognises
// them.
bool CProcInfoCollector::UpdateAll(std::uint32_t nowMs, bool force)
{
    if (!force) {
        // The unsigned difference stays right when the millisecond clock wraps. A forced scan
        // skips this distance but still restarts it for the next one.
        if (nowMs - m_lastFull < m_minScan)
            return false;
    }
    m_lastFull = nowMs;
    if (!(m_flagWord & 0x80u))
        return false;
    CWinEnum::Instance().Refresh();

    // The owning pids, each once and ascending, then one record each.
    std::vector<std::uint32_t> owners;
    std::vector<platform::acc::SocketRow> rows;
    // A table that cannot be read just adds no owners. Records already stored then go through
    // Recheck instead of being lost.
    if (processes().tcpTable(&rows))
        for (const auto &r : rows)
            if (!isLoopback(r.localAddr) && r.state != 1 && r.state != 12)
                owners.push_back(r.pid);
    if (processes().udpTable(&rows))
        for (const auto &r : rows)
            if (!isLoopback(r.localAddr))
                owners.push_back(r.pid);
    // unique removes only neighbouring duplicates, so the sort must come first: 812, 40, 812
    // becomes 40, 812, 812 and then 40, 812. The merge below relies on the same order.
    std::sort(owners.begin(), owners.end());
    owners.erase(std::unique(owners.begin(), owners.end()), owners.end());
    std::vector<CProcess> fresh;
    fresh.reserve(owners.size());
    for (const std::uint32_t pid : owners)
        fresh.emplace_back(pid, m_writeAccess);

    // Merge: both lists ascend by pid.
    bool changed = false;
    std::vector<CProcess> merged;
    merged.reserve(std::max(m_processes.size(), fresh.size()));
    // With stored 40, 100, 300 and fresh 100, 200: 40 is rechecked, 100 is compared, 200 is added,
    // and 300 is left to the loop after this one.
    std::size_t i = 0, j = 0;
    while (j < fresh.size()) {
        if (i >= m_processes.size()) {
            // Only matched records are sent to the driver, so an unmatched newcomer needs no push.
            changed |= fresh[j].matched != 0;
            merged.push_back(fresh[j++]);
        } else if (m_processes[i].pid == fresh[j].pid) {
            CProcess &stored = m_processes[i];
            // Another image under the same pid means the id was reused. The old program's saved
            // CPU class is dropped, and the fresh record starts without a host.
            if (stored.path.compare(fresh[j].path, Qt::CaseInsensitive) != 0) {
                Forget(stored.pid);
                merged.push_back(fresh[j]);
            } else {
                // A hosted record holds its host's values. Copying its own rule here would make
                // ResolveHosts put them back and report a change on every scan.
                if (!stored.SameClassification(fresh[j]) && stored.host == -1) {
                    stored.CopyClassification(fresh[j]);
                    changed = true;
                }
                merged.push_back(stored);
            }
            ++i;
            ++j;
        } else if (m_processes[i].pid < fresh[j].pid) {
            CProcess &stored = m_processes[i];
            // This process owns no listed endpoint now. It stays if it still runs the same
            // program, and its removal matters to the driver only if it was matched.
            const int r = stored.Recheck();
            if (r == 0) {
                changed |= stored.matched != 0;
                Forget(stored.pid);
            } else {
                changed |= r == 2;
                merged.push_back(stored);
            }
            ++i;
        } else {
            changed |= fresh[j].matched != 0;
            merged.push_back(fresh[j++]);
        }
    }
    for (; i < m_processes.size(); ++i) {
        CProcess &stored = m_processes[i];
        const int r = stored.Recheck();
        if (r == 0) {
            changed |= stored.matched != 0;
            Forget(stored.pid);
        } else {
            changed |= r == 2 && stored.host == -1;
            merged.push_back(stored);
        }
    }
    m_processes = std::move(merged);
    ForgetEnded();
    // Comes after the merged list is stored, because hosts are looked up in m_processes by binary
    // search.
    changed |= ResolveHosts();
    return changed;
}

// Gives each plugin-container.exe the classification of its parent process, so that it is treated
// like the program it works for. Returns whether any record changed.
bool CProcInfoCollector::ResolveHosts()
{
    bool changed = false;
    const auto find = [this](std::int32_t pid) -> const CProcess * {
        // The search needs the list ascending by pid. The returned pointer holds during the loop
        // because no record is added or removed there.
        const auto it = std::lower_bound(m_processes.begin(), m_processes.end(), std::uint32_t(pid),
                                         [](const CProcess &p, std::uint32_t v) { return p.pid < v; });
        return it != m_processes.end() && it->pid == std::uint32_t(pid) ? &*it : nullptr;
    };
    for (CProcess &p : m_processes) {
        if (p.pid == 0 || p.pid == 4)
            continue;
        CProcess values;
        std::int32_t host = p.host;
        // The parent is asked for only until a link is made; afterwards the stored host pid is
        // used. If the parent has no record yet, the process keeps its own values and is tried
        // again on the next call.
        if (p.host == -1) {
            if (p.name.compare(QLatin1String("plugin-container.exe"), Qt::CaseInsensitive) != 0)
                continue;
            const std::int32_t parent = processes().parentPid(p.pid);
            if (parent == -1 || parent == 0 || parent == 4 || std::uint32_t(parent) == p.pid)
                continue;
            const CProcess *parentRecord = find(parent);
            if (!parentRecord)
                continue;
            values.CopyClassification(*parentRecord);
            host = parent;
        } else if (const CProcess *hostRecord = find(p.host)) {
            // A host that has left the list gives the defaults, so its children become unmatched
            // along with it.
            values.CopyClassification(*hostRecord);
        } // else: the defaults
        if (!p.SameClassification(values) || host != p.host) {
            p.CopyClassification(values);
            p.host = host;
            changed = true;
        }
    }
    return changed;
}

// Handles just the pids the driver reported, between full scans. It adds and updates records but
// removes none for having ended; that is left to UpdateAll.
bool CProcInfoCollector::UpdatePids(std::uint32_t n)
{
    // m_pidBuffer has four entries, so a larger count must not get past this line.
    n = std::min<std::uint32_t>(n, 4);
    for (std::uint32_t a = 0; a < n; ++a)
        for (std::uint32_t b = a + 1; b < n;)
            if (m_pidBuffer[b] == m_pidBuffer[a])
                m_pidBuffer[b] = m_pidBuffer[--n];
            else
                ++b;
    bool changed = false;
    for (std::uint32_t k = 0; k < n; ++k) {
        CProcess fresh(m_pidBuffer[k], true);
        // Without a path the process cannot be identified, so no record is made; pid 4 is exempt,
        // as in the constructor.
        if (fresh.pid != 4 && fresh.path.isEmpty())
            continue;
        const auto it = std::lower_bound(m_processes.begin(), m_processes.end(), fresh.pid,
                                         [](const CProcess &p, std::uint32_t v) { return p.pid < v; });
        if (it != m_processes.end() && it->pid == fresh.pid) {
            if (it->path.compare(fresh.path, Qt::CaseInsensitive) != 0) {
                Forget(it->pid);
                *it = fresh;
            } else if (!it->SameClassification(fresh) && it->host == -1) {
                it->CopyClassification(fresh);
                changed = true;
            }
        } else {
            changed |= fresh.matched != 0;
            // lower_bound gave the position, so inserting there keeps the ascending order that
            // every search relies on.
            m_processes.insert(it, fresh);
        }
    }
    changed |= ResolveHosts();
    return changed;
}

// Sends all matched records as one block, not just the differences. An empty list is sent too,
// which is how SetEngineFlags clears the profiles after a Reset.
void CProcInfoCollector::PushProcessProfiles()
{
    if (!m_writeAccess)
        return;
    std::vector<CEngine::CLSF_ENTRY> entries;
    for (const CProcess &p : m_processes) {
        if (!p.matched)
            continue;
        CEngine::CLSF_ENTRY e;
        e.pid = p.pid;
        e.priority = p.priority;
        e.enabled = 1;
        e.outBw = p.outBw;
        e.inBw = p.inBw;
        e.dscp = p.dscp;
        entries.push_back(e);
    }
    // m_engine is open for reading only, so the write goes through an engine of its own.
    CEngine engine;
    engine.Open(CEngine::OPEN_READ | CEngine::OPEN_WRITE);
    engine.ConfigProcessProfiles(&entries);
    engine.Close();
    // 0 lets each process take the CPU class that belongs to its own priority.
    ApplyCpuPriorities(0);
}

// The class is saved only before the first change. A process at normal that is raised to high and
// later lowered still has normal saved, so Reset does not restore a class set here.
void CProcInfoCollector::SetClass(const CProcess &p, std::uint32_t cls)
{
    std::uint64_t start = 0;
    if (!processes().startTime(p.pid, &start))
        return; // gone: skipped
    const auto key = std::make_pair(p.pid, start);
    if (!m_originalClass.count(key)) {
        std::uint32_t before = 0;
        if (!processes().priorityClass(p.pid, &before))
            return; // it does not open: skipped
        m_originalClass[key] = before;
    }
    processes().setPriorityClass(p.pid, cls);
}

// A nonzero class applies to every listed process whose rule has procUse. With 0 the priority
// indexes the table: 0 gives below normal, 3 gives high, and 4 or more gives normal.
void CProcInfoCollector::ApplyCpuPriorities(std::uint32_t cls)
{
    using namespace platform::acc;
    static const std::uint32_t byPriority[] = {BELOW_NORMAL_PRIORITY_CLASS_, NORMAL_PRIORITY_CLASS_,
                                               ABOVE_NORMAL_PRIORITY_CLASS_, HIGH_PRIORITY_CLASS_};
    for (const CProcess &p : m_processes) {
        if (!p.procUse || p.pid == 4 || p.path.isEmpty())
            continue;
        SetClass(p, cls ? cls : (p.priority < 4 ? byPriority[p.priority] : NORMAL_PRIORITY_CLASS_));
    }
}

// The key also holds the start time, so the whole range for this pid is erased, whichever start
// was saved. The process's class itself is not touched.
void CProcInfoCollector::Forget(std::uint32_t pid)
{
    m_originalClass.erase(m_originalClass.lower_bound({pid, 0}), m_originalClass.upper_bound({pid, UINT64_MAX}));
}

// An entry survives only if its pid still runs with the saved start time; a later process under
// the same pid has another one.
void CProcInfoCollector::ForgetEnded()
{
    for (auto it = m_originalClass.begin(); it != m_originalClass.end();) {
        std::uint64_t start = 0;
        if (processes().startTime(it->first.first, &start) && start == it->first.second)
            ++it;
        else
            it = m_originalClass.erase(it);
    }
}

void CProcInfoCollector::Reset()
{
    // Every process this program changed, and that still runs, gets back the class it ran at before.
    ForgetEnded();
    for (const auto &saved : m_originalClass)
        processes().setPriorityClass(saved.first.first, saved.second);
    m_originalClass.clear();
    m_processes.clear();
    m_teaming.Stop();
}

// Acts only when bit 0x80 rises or falls; changes in other bits are just stored.
void CProcInfoCollector::SetEngineFlags(std::uint32_t word, bool force)
{
    if (!force && word == m_flagWord)
        return;
    const std::uint32_t old = m_flagWord;
    // Stored before the scan because UpdateAll reads m_flagWord and would return without scanning
    // on the old word.
    m_flagWord = word;
    try {
        if ((word & 0x80u) && !(old & 0x80u)) {
            if (UpdateAll(accClock().nowMs(), true))
                PushProcessProfiles();
        } else if (!(word & 0x80u) && (old & 0x80u)) {
            // Reset empties the list first, so the push that follows sends an empty block.
            Reset();
            PushProcessProfiles();
        }
    } catch (const std::exception &) {
    }
}

// Called before a wait: it arms the process notification if none is outstanding and returns how
// many milliseconds to wait at most. Without an event the handle is -1.
std::uint32_t CProcInfoCollector::GetWaitHandle(int *handle)
{
    platform::acc::Event *event = _ENGINE_PRIVATE::GetEvent();
    *handle = event ? event->fd() : -1;
    if (m_writeAccess && !m_pidsUnsupported && !m_pidsArmed) {
        try {
            _ENGINE_PRIVATE::GetPids(m_pidBuffer, 4);
            m_pidsArmed = true;
        } catch (const CQzvException &e) {
            // Lack of support is remembered until the next Start. After any other failure the next
            // call simply tries again.
            if (e.Code() == wincode::HR_NOT_SUPPORTED)
                m_pidsUnsupported = true;
        } catch (const std::exception &) {
        }
    }
    if (!event)
        return kNever;
    const std::uint32_t tick = TickPeriod();
    // A missed slot wraps to a huge number. With the last slot at 1000 and a tick of 4000, 3500
    // leaves 1500, while 5200 gives 4294967096, above the tick, so the short overdue wait is used.
    const std::uint32_t remaining = m_lastDue + tick - accClock().nowMs();
    if (remaining == 0 || remaining > tick)
        return m_overdue;
    return remaining;
}

// Runs after a wait, whether the event fired or the time ran out. Both can apply at once, and the
// profiles are then pushed at most once.
void CProcInfoCollector::OnSignaled(bool signaled)
{
    const std::uint32_t tick = TickPeriod();
    const std::uint32_t now = accClock().nowMs();
    const bool due = now - m_lastDue >= tick;
    if (due)
        m_lastDue = now;
    if (m_writeAccess) {
        try {
            bool refreshed = false, changed = false;
            if (due && m_refreshPeriod != kNever) {
                ++m_refreshCounter;
                // Ticks are counted, not time: with a tick of 4000 and a refresh of 12000 the
                // third slot scans. The product is 64 bits wide so that it cannot wrap.
                if (m_refreshPeriod <= std::uint64_t(tick) * m_refreshCounter) {
                    m_refreshCounter = 0;
                    refreshed = true;
                    changed = UpdateAll(now, false);
                }
            }
            if (signaled) {
                // Cleared before the result is read, so the next GetWaitHandle arms a new request
                // even if reading fails.
                m_pidsArmed = false;
                if (!refreshed) {
                    std::uint32_t count = 0;
                    if (_ENGINE_PRIVATE::GetPidsResult(&count) == 0 && count)
                        changed = UpdatePids(count);
                }
            }
            if (changed)
                PushProcessProfiles();
        } catch (const std::exception &) {
        }
    }
    if (due) {
        // Cleared before the tick so that it reads current statistics, and again after it so that
        // no later caller takes these for new.
        m_wanFresh = false;
        m_teaming.Tick(accClock().systemTime());
        m_wanFresh = false;
    }
}

// The first successful read serves all further calls until the flag is cleared. A failed read
// leaves it false, so the next call tries again.
bool CProcInfoCollector::RefreshWanStats()
{
    if (!m_wanFresh) {
        try {
            m_engine.GetWanIfStats(m_wanStats);
            m_wanFresh = true;
        } catch (const std::exception &) {
        }
    }
    return m_wanFresh;
}
