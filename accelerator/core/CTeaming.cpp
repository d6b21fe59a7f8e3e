// Teaming: the collector's interface sampling and choice.
//
//   stopped --Start (option bit 0x10000 set, first sample)--> running --Stop--> stopped
// While running, every 4000 ms: read the WAN statistics -> rates since the last sample ->
// choose an interface by the mode -> write it to the driver when it changed (a failed write is
// retried once per sample, at most 128 times; with no interface nothing is written) -> report the
// list to the GUI library.

#include "CProcInfoCollector.h"

#include "AccClock.h"

namespace {

constexpr std::uint64_t kTicksPerSecond = 10000000; // system time: 100-ns units
constexpr std::uint32_t kRateDivisor = 1000;
// Rates are kept in 1000 bytes per second and reported in kilobits: 1250 becomes 10000.
constexpr std::int32_t kKilobitFactor = 8;

bool congested(const CEngine::WAN_IF_STATS &r)
{
    return r.RxCongested() || r.TxCongested();
}

// A rate above the capacity counts as no headroom; the unsigned subtraction would otherwise wrap
// to a huge value.
std::uint32_t headroom(std::uint32_t capacity, std::uint32_t rate)
{
    return capacity > rate ? capacity - rate : 0;
}

} // namespace

// Does nothing without write access or while a binding is attached. The option bit is set first,
// and the periods and lists change only once that has worked.
void CProcInfoCollector::CTeaming::Start(CBvlUI::CDll *reporter)
{
    if (!m_owner->m_writeAccess || m_dll)
        return;
    m_dll = reporter;
    try {
        CEngine engine;
        engine.Open(CEngine::OPEN_READ | CEngine::OPEN_WRITE);
        engine.SetOptions(engine.GetOptions() | kOptionBit);
    } catch (...) {
        // Without the option bit teaming does not run: the next apply starts it again.
        m_dll = nullptr;
        throw;
    }
    m_owner->m_teamingCounter = 0;
    // From here TickPeriod takes the teaming period into account, so the collector wakes often
    // enough for it.
    m_owner->m_teamingPeriod = m_owner->m_teamingSetting;
    m_intf.clear();
    m_info.clear();
    // A count of 0 makes the next UpdateRates record a first sample instead of computing rates
    // from old counters.
    m_count = 0;
    m_owner->m_wanFresh = false;
    // Drops the statistics on every way out, exceptions included, so that the next tick reads its
    // own.
    struct ClearFresh
    {
        CProcInfoCollector *c;
        ~ClearFresh() { c->m_wanFresh = false; }
    } clearAfter{m_owner};
    UpdateRates(platform::acc::clock().systemTime());
}

// Clears its own state before calling out: the period goes back to kNever, and the binding is
// detached before it receives an empty list. The driver then gets interface 0 and loses the option
// bit, keeping its other options.
void CProcInfoCollector::CTeaming::Stop()
{
    if (!m_owner->m_writeAccess || !m_dll)
        return;
    m_owner->m_teamingCounter = 0;
    m_owner->m_teamingPeriod = kNever;
    CBvlUI::CDll *dll = m_dll;
    m_intf.clear();
    m_info.clear();
    m_count = 0;
    m_dll = nullptr;
    if (dll->IsLoaded())
        dll->UpdateInterface(0, nullptr);
    try {
        CEngine engine;
        engine.Open(CEngine::OPEN_READ | CEngine::OPEN_WRITE);
        engine.SetTeamingInterface(0);
        engine.SetOptions(engine.GetOptions() & ~kOptionBit);
    } catch (const std::exception &) {
    }
}

// Only the report ends here. Tick goes by the period and not by the binding, so sampling
// continues, and a later Start can attach another binding. A binding other than the attached one
// changes nothing.
void CProcInfoCollector::CTeaming::Forget(const CBvlUI::CDll *reporter)
{
    if (m_dll == reporter)
        m_dll = nullptr;
}

void CProcInfoCollector::CTeaming::Tick(std::uint64_t now)
{
    if (!m_owner->m_writeAccess || m_owner->m_teamingPeriod == kNever)
        return;
    ++m_owner->m_teamingCounter;
    // If a shorter refresh period sets the tick to 1000, a teaming period of 4000 is reached on
    // the fourth slot.
    if (m_owner->m_teamingPeriod <= std::uint64_t(m_owner->TickPeriod()) * m_owner->m_teamingCounter) {
        m_owner->m_teamingCounter = 0;
        try {
            UpdateRates(now);
        } catch (const std::exception &) {
        }
    }
}

// Needs recs and m_intf in the same order, which UpdateRates sets up just before. It first picks
// among interfaces not held off, then takes the first one free of congestion now, and at last
// compares headroom.
std::uint64_t CProcInfoCollector::CTeaming::Choose(const CEngine::WAN_IF_STATS *recs, std::uint32_t n)
{
    const std::int32_t mode = CBvlUI::CDll::TeamingMode();
    int chosen = -1;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (m_intf[i].holdoff != 0)
            continue;
        // Mode 2 looks for the lowest metric, where a tie keeps the earlier interface. Other modes
        // take the first one that is not held off.
        if (mode != 2) {
            chosen = int(i);
            break;
        }
        if (chosen < 0 || m_intf[i].metric < m_intf[std::size_t(chosen)].metric)
            chosen = int(i);
    }
    // A held-off interface that is free again comes back one sample nearer.
    for (std::uint32_t i = 0; i < n; ++i)
        if (m_intf[i].holdoff != 0 && !congested(recs[i]))
            --m_intf[i].holdoff;
    if (chosen >= 0)
        return m_intf[std::size_t(chosen)].luid;

    for (std::uint32_t i = 0; i < n; ++i)
        if (!congested(recs[i]))
            return recs[i].Luid();

    // Every interface congested: the most headroom in the direction most of them are short of.
    std::uint32_t a = 0, b = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        // An interface congested both ways counts for receiving only, so each adds to one side.
        if (recs[i].RxCongested())
            ++a;
        else if (recs[i].TxCongested())
            ++b;
    }
    std::uint32_t best = 0;
    std::uint64_t bestValue = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint64_t rx = headroom(recs[i].RxCapacity(), m_intf[i].inRate);
        const std::uint64_t tx = headroom(recs[i].TxCapacity(), m_intf[i].outRate);
        // Two short of receive and one of transmit compare receive headroom: with 100, 300 and 50
        // the second wins. On a draw both directions are added.
        const std::uint64_t value = a > b ? rx : a < b ? tx : rx + tx;
        // The first interface is taken even with no headroom at all, so there is always a result;
        // ties keep the earlier one.
        if (i == 0 || value > bestValue) {
            best = i;
            bestValue = value;
        }
    }
    return recs[best].Luid();
}

void CProcInfoCollector::CTeaming::Send()
{
    try {
        CEngine engine;
        engine.Open(CEngine::OPEN_READ | CEngine::OPEN_WRITE);
        engine.SetTeamingInterface(m_current);
        // Reached only when the write went through; UpdateRates reads a nonzero m_resend as a
        // write still owed.
        m_resend = 0;
    } catch (const std::exception &) {
        // the countdown keeps the write pending
    }
}

void CProcInfoCollector::CTeaming::UpdateRates(std::uint64_t now)
{
    // Without statistics the old sample stays, and the next successful one covers the longer time.
    if (!m_owner->RefreshWanStats())
        return;
    const CEngine::WAN_IF_STATS *recs = m_owner->m_wanStats.records.data();
    std::uint32_t n = m_owner->m_wanStats.count;
    std::uint64_t chosen = 0;
    bool changed = false;

    if (n == 0) {
        // With the count at 0, interfaces that come back begin with a first sample again.
        changed = m_count != 0;
        m_count = 0;
    } else {
        if (CBvlUI::CDll::TeamingMode() == 1) {
            std::uint32_t wanted = 0;
            for (std::uint32_t i = 0; i < n; ++i)
                wanted += recs[i].Kind() == 3 || recs[i].Kind() == 4;
            // Mode 1 narrows the list to kinds 3 and 4, but only if there is at least one;
            // otherwise all interfaces stay in the running.
            if (wanted) {
                try {
                    // If growing fails, recs and n are still those of the full list, and sampling
                    // goes on with it.
                    if (m_filtered.size() < n)
                        m_filtered.resize(n);
                    std::uint32_t k = 0;
                    for (std::uint32_t i = 0; i < n; ++i)
                        if (recs[i].Kind() == 3 || recs[i].Kind() == 4)
                            m_filtered[k++] = recs[i];
                    recs = m_filtered.data();
                    n = k;
                } catch (const std::bad_alloc &) {
                }
            }
        }
        // The vector only grows. m_count says how many leading entries are in use, so its size
        // must not be taken for the number of interfaces.
        if (m_intf.size() < n)
            m_intf.resize(n);
        changed = n != m_count;
        // Compared position by position, so a mere reordering also counts as a change.
        for (std::uint32_t i = 0; i < n && !changed; ++i)
            changed = m_intf[i].luid != recs[i].Luid();

        if (m_count == 0) {
            // The first sample only records the counters.
            m_lastSample = now;
            for (std::uint32_t i = 0; i < n; ++i) {
                TM_INTF &e = m_intf[i];
                e.luid = recs[i].Luid();
                e.prevIn = recs[i].RxBytes();
                e.prevOut = recs[i].TxBytes();
                e.inRate = e.outRate = 0;
                e.metric = recs[i].Metric();
                e.holdoff = 0;
            }
            m_count = n;
        } else if ((now - m_lastSample) / 10000 < kMinSampleDistanceMs) {
            chosen = m_current;
        } else {
            const std::uint64_t elapsed = now - m_lastSample;
            m_lastSample = now;
            // Limited to the entries in use, so that leftovers behind m_count are not matched by
            // luid.
            const std::vector<TM_INTF> previous(m_intf.begin(), m_intf.begin() + m_count);
            for (std::uint32_t i = 0; i < n; ++i) {
                TM_INTF &e = m_intf[i];
                const std::uint64_t luid = recs[i].Luid();
                const TM_INTF *prev = nullptr;
                if (i < previous.size() && previous[i].luid == luid) {
                    prev = &previous[i];
                } else {
                    // An interface at a new position loses its hold-off, but its old counters are
                    // looked up so that its rate carries on.
                    e.holdoff = 0;
                    for (const TM_INTF &p : previous)
                        if (p.luid == luid) {
                            prev = &p;
                            break;
                        }
                }
                if (prev) {
                    // 5000000 more bytes in 40000000 units, 4 seconds, give 1250000 bytes per
                    // second and a stored rate of 1250. Multiplying first keeps the precision.
                    e.inRate = std::uint32_t((recs[i].RxBytes() - prev->prevIn) * kTicksPerSecond / elapsed / kRateDivisor);
                    e.outRate = std::uint32_t((recs[i].TxBytes() - prev->prevOut) * kTicksPerSecond / elapsed / kRateDivisor);
                } else {
                    e.inRate = e.outRate = 0;
                }
            }
            // Counters are replaced only after all rates are worked out. The hold-off is set
            // before Choose, so a congested interface is passed over in this very sample.
            for (std::uint32_t i = 0; i < n; ++i) {
                TM_INTF &e = m_intf[i];
                e.luid = recs[i].Luid();
                e.prevIn = recs[i].RxBytes();
                e.prevOut = recs[i].TxBytes();
                e.metric = recs[i].Metric();
                if (congested(recs[i]))
                    e.holdoff = kHoldOff;
            }
            m_count = n;
            chosen = Choose(recs, n);
        }
    }

    if (m_count == 0) {
        // No interface: nothing to choose, so nothing goes to the driver (and nothing waits to).
        m_resend = 0;
    } else if (chosen == m_current && !changed) {
        // Counted down before Send, which clears the count on success; the other way round a
        // success would wrap it to 255.
        if (m_resend != 0) {
            --m_resend;
            Send();
        }
    } else {
        // Also reached when the choice is the same but the list changed, so the driver is written
        // again.
        m_current = chosen;
        m_resend = kResendBudget;
        Send();
    }

    if (m_count != 0) {
        if (m_info.size() < m_count)
            m_info.resize(m_count);
        for (std::uint32_t i = 0; i < m_count; ++i) {
            TM_INTF &e = m_intf[i];
            e.name = CEngine::GetInterfaceName(e.luid);
            e.name16 = e.name.toStdU16String();
        }
        for (std::uint32_t i = 0; i < m_count; ++i) {
            // The report borrows these strings from m_intf, which must not be resized or renamed
            // until UpdateInterface has been called.
            m_info[i].name = m_intf[i].name16.c_str();
            m_info[i].inKbps = std::int32_t(m_intf[i].inRate) * kKilobitFactor;
            m_info[i].outKbps = std::int32_t(m_intf[i].outRate) * kKilobitFactor;
        }
    }
    // Sent with every sample even if nothing changed, since the rates move; an empty list goes out
    // as 0 and null.
    if (m_dll && m_dll->IsLoaded())
        m_dll->UpdateInterface(m_count, m_count ? m_info.data() : nullptr);
}
