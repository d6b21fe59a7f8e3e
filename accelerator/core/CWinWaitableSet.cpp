// Serving:  idle --Wait--> armed --fd readable | time-out--> firing --OnSignaled on a copy--> armed
// Arming asks every waitable for its handle and time-out (GetWaitHandle) before each wait. A
// waitable without a handle is served by its time-out; one whose handle is not an open fd is
// dropped with a trace line (waiting on it would fail every time, a busy loop).

#include "CWinWaitableSet.h"

#include "AccSystem.h"
#include "CQzvException.h"

#include <QSocketNotifier>

#include <fcntl.h>

IWinWaitable::~IWinWaitable()
{
    if (m_set)
        m_set->Remove(this);
}

CWinWaitableSet::CWinWaitableSet()
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { Fire(-1); });
}

CWinWaitableSet::~CWinWaitableSet()
{
    Disarm();
    Clear();
}

CWinWaitableSet &CWinWaitableSet::Instance()
{
    static CWinWaitableSet set;
    return set;
}

bool CWinWaitableSet::Add(IWinWaitable *w)
{
    if (w->m_set)
        w->m_set->Remove(w);
    if (m_count >= kMaxEntries)
        return false;
    m_entries[m_count++] = w;
    w->m_set = this;
    Rearm();
    return true;
}

void CWinWaitableSet::Remove(IWinWaitable *w)
{
    if (w->m_set != this)
        return;
    for (std::uint32_t i = 0; i < m_count; ++i)
        if (m_entries[i] == w) {
            m_entries[i] = m_entries[m_count - 1];
            m_entries[--m_count] = nullptr;
            break;
        }
    w->m_set = nullptr;
    // While arming, the loop itself moves on to the entry now in its place.
    if (!m_arming)
        Rearm();
}

void CWinWaitableSet::Clear()
{
    while (m_count) {
        IWinWaitable *w = m_entries[--m_count];
        m_entries[m_count] = nullptr;
        w->m_set = nullptr;
    }
    Rearm();
}

bool CWinWaitableSet::Wait()
{
    m_serving = true;
    Rearm();
    return m_count == 0;
}

void CWinWaitableSet::Stop()
{
    m_serving = false;
    Disarm();
}

void CWinWaitableSet::Rearm()
{
    if (!m_serving)
        return;
    if (m_busy) {
        m_dirty = true; // the arming or firing under way arms again when done
        return;
    }
    Disarm();
    Arm();
}

void CWinWaitableSet::Disarm()
{
    m_timer.stop();
    for (QSocketNotifier *n : m_notifiers) {
        n->setEnabled(false);
        n->deleteLater();
    }
    m_notifiers.clear();
}

void CWinWaitableSet::Arm()
{
    m_busy = true;
    m_arming = true;
    do {
        m_dirty = false;
        Disarm();
        std::uint32_t timeout = 0xFFFFFFFFu;
        std::vector<int> handles;
        std::vector<IWinWaitable *> owners;
        for (std::uint32_t i = 0; i < m_count;) {
            IWinWaitable *w = m_entries[i];
            int handle = -1;
            std::uint32_t t = 0xFFFFFFFFu;
            try {
                t = w->GetWaitHandle(&handle);
            } catch (const std::exception &) {
            }
            if (i < m_count && m_entries[i] != w)
                continue; // it removed itself: ask the one now in its place
            if (i >= m_count)
                break;
            if (handle >= 0 && ::fcntl(handle, F_GETFD) < 0) {
                platform::acc::traceLine(12, "waitable with a failing handle " + std::to_string(handle) + " dropped");
                m_entries[i] = m_entries[m_count - 1];
                m_entries[--m_count] = nullptr;
                w->m_set = nullptr;
                continue;
            }
            if (t < timeout)
                timeout = t;
            if (handle >= 0) {
                handles.push_back(handle);
                owners.push_back(w);
            }
            ++i;
        }
        if (m_dirty)
            continue;
        for (std::size_t k = 0; k < handles.size(); ++k) {
            auto *notifier = new QSocketNotifier(handles[k], QSocketNotifier::Read, this);
            IWinWaitable *owner = owners[k];
            connect(notifier, &QSocketNotifier::activated, this, [this, owner] {
                for (std::uint32_t i = 0; i < m_count; ++i)
                    if (m_entries[i] == owner) {
                        Fire(int(i));
                        return;
                    }
                Fire(-1);
            });
            m_notifiers.push_back(notifier);
        }
        if (m_count && timeout != 0xFFFFFFFFu)
            m_timer.start(int(timeout > 0x7FFFFFFFu ? 0x7FFFFFFFu : timeout));
    } while (m_dirty);
    m_arming = false;
    m_busy = false;
}

void CWinWaitableSet::Fire(int index)
{
    if (m_busy)
        return;
    ++m_wakeups;
    Disarm();
    m_busy = true;
    IWinWaitable *copy[kMaxEntries];
    const std::uint32_t n = m_count;
    for (std::uint32_t i = 0; i < n; ++i)
        copy[i] = m_entries[i];
    for (std::uint32_t i = 0; i < n; ++i) {
        // One called before may have removed (or destroyed) another.
        bool present = false;
        for (std::uint32_t k = 0; k < m_count && !present; ++k)
            present = m_entries[k] == copy[i];
        if (!present)
            continue;
        try {
            copy[i]->OnSignaled(int(i) == index);
        } catch (const std::exception &) {
        }
    }
    m_busy = false;
    if (m_serving)
        Arm();
}
