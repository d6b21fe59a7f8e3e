#pragma once
// The objects the accelerator's one thread waits for, served by Qt's event loop: a socket
// notifier per waitable's fd and one single-shot timer for the smallest time-out.

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <vector>

class CWinWaitableSet;
class QSocketNotifier;

class IWinWaitable
{
public:
    virtual ~IWinWaitable();
    // handle: the fd to wait on, -1 for none (the waitable is then served by its time-out alone).
    // Answers the longest wait it accepts, in ms (0xFFFFFFFF: no limit).
    virtual std::uint32_t GetWaitHandle(int *handle) = 0;
    // signaled: its own handle was the one that fired.
    virtual void OnSignaled(bool signaled) = 0;

    CWinWaitableSet *m_set = nullptr;
};

class CWinWaitableSet : public QObject
{
    Q_OBJECT
public:
    static constexpr std::uint32_t kMaxEntries = 32;

    CWinWaitableSet();
    ~CWinWaitableSet() override;

    // The program's set.
    static CWinWaitableSet &Instance();

    // False when the set is full (the waitable is then in no set).
    bool Add(IWinWaitable *waitable);
    void Remove(IWinWaitable *waitable);
    void Clear();
    // Starts (or renews) serving the set from the event loop; true when the set is empty.
    bool Wait();
    // Stops serving: nothing is armed until the next Wait.
    void Stop();

    std::uint32_t Count() const { return m_count; }
    bool Busy() const { return m_busy; }
    // Wake-ups served so far (tests and the CPU check).
    std::uint64_t Wakeups() const { return m_wakeups; }

private:
    void Arm();
    void Disarm();
    void Fire(int index);
    void Rearm();

    bool m_busy = false;
    bool m_serving = false;
    bool m_dirty = false;
    bool m_arming = false;
    std::uint32_t m_count = 0;
    IWinWaitable *m_entries[kMaxEntries] = {};
    std::vector<QSocketNotifier *> m_notifiers;
    QTimer m_timer;
    std::uint64_t m_wakeups = 0;
};
