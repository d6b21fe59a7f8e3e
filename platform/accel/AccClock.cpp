/*
 * Supplies time and event waits through one replaceable global clock, which goes back to the
 * static system clock when null is installed.
 */
#include "AccClock.h"

#include "AccEvent.h"

#include <chrono>

namespace platform::acc {

namespace {
// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr std::uint64_t kEpochShift = 116444736000000000ull;
SystemClock g_systemClock;
Clock *g_clock = &g_systemClock;
} // namespace

std::uint64_t SystemClock::systemTime()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return kEpochShift + std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100);
}

bool SystemClock::waitEvent(const Event &event, std::uint32_t timeoutMs)
{
    return event.wait(timeoutMs);
}

bool ManualClock::waitEvent(const Event &event, std::uint32_t timeoutMs)
{
    if (event.isSet())
        return true;
    // A time-out of 50 moves the time by 500000 units; an unlimited one leaves it unchanged, and
    // both return false.
    if (timeoutMs != 0xFFFFFFFFu)
        advanceMs(timeoutMs);
    return false;
}

Clock &clock()
{
    return *g_clock;
}

void setClock(Clock *c)
{
    g_clock = c ? c : &g_systemClock;
}

} // namespace platform::acc
