#pragma once
// The accelerator's clock: milliseconds as the system time in 100-ns units / 10000, truncated to
// 32 bits (compare with unsigned differences), and the bounded waits that depend on it. Tests
// install a ManualClock so that no test waits for a real period.

#include <cstdint>

namespace platform::acc {

class Event;

class Clock
{
public:
    virtual ~Clock() = default;
    // System time in 100-ns units since 1601-01-01.
    virtual std::uint64_t systemTime() = 0;
    std::uint32_t nowMs() { return static_cast<std::uint32_t>(systemTime() / 10000); }
    // Waits for the event up to timeoutMs (0xFFFFFFFF: no limit); true when it was set.
    virtual bool waitEvent(const Event &event, std::uint32_t timeoutMs) = 0;
};

class SystemClock : public Clock
{
public:
    std::uint64_t systemTime() override;
    bool waitEvent(const Event &event, std::uint32_t timeoutMs) override;
};

// Time moves only when told; a wait for an unset event returns at once and moves the time on by
// the whole time-out.
class ManualClock : public Clock
{
public:
    explicit ManualClock(std::uint64_t start = 132000000000000000ull) : m_time(start) {}
    std::uint64_t systemTime() override { return m_time; }
    bool waitEvent(const Event &event, std::uint32_t timeoutMs) override;
    void advanceMs(std::uint32_t ms) { m_time += std::uint64_t(ms) * 10000; }
    void setMs(std::uint32_t ms) { m_time = (m_time / 10000 / 0x100000000ull * 0x100000000ull + ms) * 10000; }

private:
    std::uint64_t m_time;
};

// The clock every accelerator part uses; SystemClock unless a test installed another.
Clock &clock();
// Installs a clock (nullptr: back to the system clock); the caller keeps it alive.
void setClock(Clock *clock);

} // namespace platform::acc
