#pragma once
// A manual-reset event on an eventfd: set stays set until reset, waiting does not consume it.
// The fd is what a waitable hands to the waitable set.

#include <cstdint>

namespace platform::acc {

class Event
{
public:
    Event();
    ~Event();
    Event(const Event &) = delete;
    Event &operator=(const Event &) = delete;

    bool valid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    void set();
    void reset();
    bool isSet() const;
    // Waits until set or timeoutMs passed (0xFFFFFFFF: no limit); true when set.
    bool wait(std::uint32_t timeoutMs) const;

private:
    int m_fd = -1;
};

} // namespace platform::acc
