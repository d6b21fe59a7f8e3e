#pragma once
// Items handed from one thread to one other through a ring of fixed size, in order. Each side
// owns its own count and only reads the other's, so an item passes with no lock and no system
// call while both keep up. A side that finds the ring full (or empty) looks again a few times and
// then sleeps; the other side takes the lock to wake it only then.
//
//   producer: ring.push(item);  ...  ring.close();
//   consumer: while (ring.pop(item)) use(item);   // false once closed and every item taken
//
// stop() makes both sides return at once (pop false, push drops its item); drain() then hands
// the items left to the caller's thread, to be let go of there.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>

template <class T, uint32_t N>
class HandOffRing
{
    static_assert(N > 0 && (N & (N - 1)) == 0, "a power of two: the counts wrap around whole rings");

public:
    static constexpr uint32_t kSize = N;

    // Waits while the ring is full; false (the item dropped) once stopped.
    bool push(T item)
    {
        const uint32_t pushed = m_pushed.load(std::memory_order_relaxed);
        if (!waitFor(m_producerSleeps, [&] { return pushed - m_popped.load() < N; }))
            return false;
        m_items[pushed % N] = std::move(item);
        m_pushed.store(pushed + 1);   // seq_cst: paired with the sleeper's flag
        wake(m_consumerSleeps);
        return true;
    }

    // Waits for the next item; false once closed with nothing left, or stopped.
    bool pop(T &item)
    {
        const uint32_t popped = m_popped.load(std::memory_order_relaxed);
        if (!waitFor(m_consumerSleeps, [&] { return m_pushed.load() != popped || m_closed.load(); })
            || m_pushed.load(std::memory_order_acquire) == popped)
            return false;
        item = std::move(m_items[popped % N]);
        m_items[popped % N] = T();
        m_popped.store(popped + 1);
        wake(m_producerSleeps);
        return true;
    }

    // No item comes after this one: pop returns false once the ring is empty.
    void close()
    {
        m_closed.store(true);
        wake(m_consumerSleeps);
    }

    void stop()
    {
        m_stopped.store(true);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_wake.notify_all();
    }

    // A side sleeps until the other moves (tests).
    bool hasSleeper() const { return m_producerSleeps.load() || m_consumerSleeps.load(); }

    // Once neither side uses the ring any more: the items not taken, let go of here.
    void drain()
    {
        for (T &item : m_items)
            item = T();
        m_popped.store(m_pushed.load());
    }

private:
    // ready() reads the other side's count in full order (a plain load on x86), so that after
    // the flag is set it sees the count the other side stored before it looked at the flag.
    template <class Ready>
    bool waitFor(std::atomic<bool> &sleeps, Ready ready)
    {
        for (int look = 0; look < kLooks; ++look) {
            if (m_stopped.load(std::memory_order_relaxed))
                return false;
            if (ready())
                return true;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        sleeps.store(true);   // seq_cst: the other side's count store sees it, or ready() sees that count
        m_wake.wait(lock, [&] { return m_stopped.load() || ready(); });
        sleeps.store(false, std::memory_order_relaxed);
        return !m_stopped.load();
    }

    void wake(std::atomic<bool> &sleeps)
    {
        if (!sleeps.load())
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_wake.notify_all();
    }

    static constexpr int kLooks = 64;

    std::array<T, N> m_items{};
    alignas(64) std::atomic<uint32_t> m_pushed{0};   // written by the producer only
    alignas(64) std::atomic<uint32_t> m_popped{0};   // written by the consumer only
    alignas(64) std::atomic<bool> m_producerSleeps{false};
    std::atomic<bool> m_consumerSleeps{false};
    std::atomic<bool> m_closed{false};
    std::atomic<bool> m_stopped{false};
    std::mutex m_mutex;   // only to sleep and to wake a sleeper
    std::condition_variable m_wake;
};
