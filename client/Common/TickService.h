#pragma once
// One clock for the periodic work of every thread (queue scans, heartbeats, refreshes). Each
// client names its period; the service keeps one timer on a thread of its own, wakes once for all
// the clients due in the same second and posts each due client's work to that client's thread.
// Periods of a second or more are served on the service's whole seconds (the first tick may come
// up to a second late; on average every client keeps its own period); shorter ones are served
// exactly. A stopped client costs nothing: it is in no schedule and wakes nobody.
//
//   client: [stopped] --start(period)--> [due at a second] --due--> work posted --> [due again]
//                                         \--stop--> [stopped]   (a tick posted before is dropped)

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

class QTimer;

class TickService : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<qint64()>;   // monotonic milliseconds
    static constexpr int kGridMs = 1000;
    static constexpr int kSlackMs = 2;

    // The process's service, on its own thread "ticks"; made on first use, and its thread started
    // again by a use after stopInstance.
    static TickService &instance();
    // Ends the process's thread "ticks" (quitting: with the other threads, before exit). Clients
    // keep their schedule; nothing ticks until instance() is used again. False when the thread
    // did not end within ms.
    static bool stopInstance(unsigned long ms);
    // Whether that thread runs now.
    static bool instanceRunning();

    // A service of its own that runs where it lives. With a clock it keeps no timer: the caller
    // moves the clock and calls runDue (tests).
    explicit TickService(Clock clock = Clock(), QObject *parent = nullptr);
    ~TickService() override;

    // work runs on context's thread; the client starts stopped. Any thread may call these.
    // wanted, when given, is asked on the service's thread when the client is due (so it must be
    // safe there): false skips this tick without waking the client's thread.
    using Wanted = std::function<bool()>;
    int add(QObject *context, std::function<void()> work, Wanted wanted = Wanted());
    void remove(int id);
    void start(int id, int periodMs);
    // The same with the first tick due at firstNominal on the service's clock (the period's own
    // schedule, even when that time has passed): an owner that keeps its ticks' phase.
    void startAt(int id, int periodMs, qint64 firstNominal);
    void stop(int id);
    bool isActive(int id) const;

    // Posts the work of every client due by now; the number posted.
    int runDue();
    // When the next client is due (-1: none started).
    qint64 nextDue() const;
    // How often the service woke and found work due.
    qint64 wakeUps() const { return m_wakeUps.load(); }
    // The service's clock, in milliseconds.
    qint64 now() const;

private:
    struct Client
    {
        QPointer<QObject> context;
        std::function<void()> work;
        Wanted wanted;
        int period = 0;
        qint64 nominal = 0;   // the unrounded due time: the period holds on average
        qint64 due = -1;      // -1: stopped
        quint64 generation = 0;   // grows with every start and stop
        // The generation while started, 0 while stopped or removed: read by the client's thread
        // before posted work runs, without the service's lock.
        std::shared_ptr<std::atomic<quint64>> live = std::make_shared<std::atomic<quint64>>(0);
        // Held while wanted is asked (outside the service's lock); removing waits for it.
        std::shared_ptr<QMutex> asking = std::make_shared<QMutex>();
    };

    qint64 nextDueLocked() const;
    // On the service's thread, before it ends: no timer left armed for a dispatcher that goes.
    void disarm();
    static qint64 served(qint64 nominal, int period);
    void rearm();
    void rearmSoon(qint64 due);

    Clock m_clock;
    QElapsedTimer m_elapsed;
    QTimer *m_timer = nullptr;
    mutable QMutex m_mutex;
    QHash<int, Client> m_clients;
    int m_nextId = 1;
    qint64 m_armedFor = -1;   // the due time the timer is set for (-1: not set)
    std::atomic<qint64> m_wakeUps{0};
};

// A member that stands where a periodic QTimer stood: the owner's work at a period, through the
// process's service (or one given). Used on the owner's thread.
class TickClient
{
public:
    TickClient(QObject *owner, std::function<void()> work, TickService *service = nullptr);
    // A client that skips the ticks wanted turns down (asked on the service's thread).
    TickClient(QObject *owner, std::function<void()> work, TickService::Wanted wanted, TickService *service = nullptr);
    ~TickClient();
    TickClient(const TickClient &) = delete;
    TickClient &operator=(const TickClient &) = delete;

    void start(int periodMs);
    void start() { start(m_period); }
    // The first tick at nominal on the service's clock, then every period.
    void startAt(int periodMs, qint64 nominal);
    qint64 now() const { return m_service->now(); }
    void stop();
    bool isActive() const { return m_active; }
    int interval() const { return m_period; }
    // A running client keeps running at the new period.
    void setInterval(int periodMs);

private:
    TickService *m_service;
    int m_id;
    int m_period = 1000;
    bool m_active = false;
};

// A tick that sleeps through the periods in which its owner knows nothing can fall due. work gets
// the whole periods since its last call (at least one) and answers how many to sleep before the
// next call (at least one). wake() brings a sleeping tick back to one period from now.
//
//   [awake: every period] --work answers n > 1--> [asleep: one call after n periods]
//        ^                                               |
//        +------------- wake() (any thread) -------------+
class SleepingTick
{
public:
    using Work = std::function<int(int periods)>;
    SleepingTick(QObject *owner, Work work, TickService *service = nullptr);
    ~SleepingTick();
    SleepingTick(const SleepingTick &) = delete;
    SleepingTick &operator=(const SleepingTick &) = delete;

    void start(int periodMs);   // on the owner's thread
    void wake();                // from any thread
    bool isActive() const { return m_active.load(); }
    // The periods the next call stands for (1: awake).
    int sleepingFor() const { return m_sleeping.load(); }

private:
    void fire();

    TickService *m_service;
    Work m_work;
    int m_id;
    int m_period = 1000;
    qint64 m_last = 0;
    std::atomic<bool> m_active{false};
    // Set after the service is told, read by wake() before it tells it: a wake that raced with
    // the owner's sleep is seen by one side or the other.
    std::atomic<int> m_sleeping{1};
    std::atomic<quint64> m_wakes{0};
};
