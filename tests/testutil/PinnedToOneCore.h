#pragma once
// The calling thread held to the first core it may use, for the scope: what sizes itself by the
// usable cores meanwhile sees one. The cores it had come back when the scope ends, a failed check
// included.
//
//   PinnedToOneCore pin;
//   QVERIFY(pin.ok());
//   ... const int threads = somethingSizedNow(); ...
//   pin.restore();   // or at the end of the scope

#include <sched.h>

class PinnedToOneCore
{
public:
    PinnedToOneCore()
    {
        if (::sched_getaffinity(0, sizeof(m_before), &m_before) != 0)
            return;
        int first = 0;
        while (!CPU_ISSET(first, &m_before))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        m_pinned = ::sched_setaffinity(0, sizeof(one), &one) == 0;
    }
    ~PinnedToOneCore() { restore(); }
    PinnedToOneCore(const PinnedToOneCore &) = delete;
    PinnedToOneCore &operator=(const PinnedToOneCore &) = delete;

    bool ok() const { return m_pinned; }
    void restore()
    {
        if (m_pinned)
            ::sched_setaffinity(0, sizeof(m_before), &m_before);
        m_pinned = false;
    }

private:
    cpu_set_t m_before;
    bool m_pinned = false;
};
