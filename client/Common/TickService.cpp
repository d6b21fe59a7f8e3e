#include "TickService.h"

#include "BoundedWait.h"

#include <QThread>
#include <QTimer>
#include <QVector>

#include <limits>

namespace {

// The service's thread: started with the first use, ended with the other threads when the
// process quits (stopInstance), started again if anything uses the service after that.
class TickThread : public QThread
{
public:
    TickThread()
    {
        setObjectName(QStringLiteral("ticks"));
    }
};

QMutex s_instanceMutex;
TickThread *s_thread = nullptr;
TickService *s_service = nullptr;

} // namespace

TickService &TickService::instance()
{
    QMutexLocker lock(&s_instanceMutex);
    if (!s_service) {
        s_thread = new TickThread;
        s_service = new TickService;
        // The timer goes with its parent: it is armed only from the service's own thread.
        s_service->moveToThread(s_thread);
    }
    if (!s_thread->isRunning()) {
        s_thread->start();
        // Clients kept their schedule while the thread was gone: arm for the earliest.
        TickService *service = s_service;
        QMetaObject::invokeMethod(service, [service] { service->rearm(); }, Qt::QueuedConnection);
    }
    return *s_service;
}

bool TickService::stopInstance(unsigned long ms)
{
    QMutexLocker lock(&s_instanceMutex);
    if (!s_thread || !s_thread->isRunning())
        return true;
    if (QThread::currentThread() == s_thread)
        return false;
    TickService *service = s_service;
    const QDeadlineTimer deadline(qint64(qMin<unsigned long>(ms, std::numeric_limits<qint64>::max())));
    callWithin(service, [service] { service->disarm(); }, deadline);
    s_thread->quit();
    return s_thread->wait(deadline);
}

bool TickService::instanceRunning()
{
    QMutexLocker lock(&s_instanceMutex);
    return s_thread && s_thread->isRunning();
}

TickService::TickService(Clock clock, QObject *parent)
    : QObject(parent)
    , m_clock(std::move(clock))
{
    m_elapsed.start();
    if (!m_clock) {
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        m_timer->setTimerType(Qt::PreciseTimer);
        connect(m_timer, &QTimer::timeout, this, [this] {
            {
                QMutexLocker lock(&m_mutex);
                m_armedFor = -1;
            }
            runDue();
            rearm();
        });
    }
}

TickService::~TickService() = default;

qint64 TickService::now() const
{
    return m_clock ? m_clock() : m_elapsed.elapsed();
}

int TickService::add(QObject *context, std::function<void()> work, Wanted wanted)
{
    QMutexLocker lock(&m_mutex);
    const int id = m_nextId++;
    Client c;
    c.context = context;
    c.work = std::move(work);
    c.wanted = std::move(wanted);
    m_clients.insert(id, c);
    return id;
}

void TickService::remove(int id)
{
    std::shared_ptr<QMutex> asking;
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_clients.find(id);
        if (it == m_clients.end())
            return;
        *it->live = 0;
        asking = it->asking;
        m_clients.erase(it);
    }
    // A wanted being asked now still sees its owner whole.
    QMutexLocker wait(asking.get());
}

// A period of a second or more is served on the next whole second of the service's clock.
qint64 TickService::served(qint64 nominal, int period)
{
    if (period < kGridMs)
        return nominal;
    return (nominal + kGridMs - 1) / kGridMs * kGridMs;
}

void TickService::start(int id, int periodMs)
{
    startAt(id, periodMs, now() + qMax(1, periodMs));
}

void TickService::startAt(int id, int periodMs, qint64 firstNominal)
{
    qint64 due;
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_clients.find(id);
        if (it == m_clients.end())
            return;
        it->period = qMax(1, periodMs);
        it->nominal = firstNominal;
        it->due = served(it->nominal, it->period);
        *it->live = ++it->generation;
        due = it->due;
    }
    rearmSoon(due);
}

void TickService::stop(int id)
{
    // Nothing to re-arm: a timer set for this client finds nothing due and goes quiet.
    QMutexLocker lock(&m_mutex);
    auto it = m_clients.find(id);
    if (it == m_clients.end())
        return;
    it->due = -1;
    ++it->generation;
    *it->live = 0;
}

bool TickService::isActive(int id) const
{
    QMutexLocker lock(&m_mutex);
    auto it = m_clients.constFind(id);
    return it != m_clients.constEnd() && it->due >= 0;
}

int TickService::runDue()
{
    // A timer may fire a little before its time (whole milliseconds on both sides): what is due
    // within the slack is served now rather than by a second wake-up.
    const qint64 t = now() + (m_timer ? kSlackMs : 0);
    struct Due
    {
        QPointer<QObject> context;
        std::function<void()> work;
        Wanted wanted;
        std::shared_ptr<std::atomic<quint64>> live;
        std::shared_ptr<QMutex> asking;
        quint64 generation;
    };
    QVector<Due> candidates;
    // One posted call per thread for all its clients due now: the thread wakes once.
    QHash<QThread *, QVector<Due>> byThread;
    int posted = 0;
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
            if (it->due < 0 || it->due > t)
                continue;
            // Ticks missed while the machine slept are not made up: one now, the next a period on.
            while (it->nominal + it->period <= t)
                it->nominal += it->period;
            it->nominal += it->period;
            it->due = served(it->nominal, it->period);
            if (it->context)
                candidates.append(Due{it->context, it->work, it->wanted, it->live, it->asking, it->generation});
        }
    }
    // Asked without the service's lock: a client's answer may take a lock of its own, under which
    // its owner may start or stop a client.
    // While its client is not removed (the lock held) the owner is whole: its thread can be read.
    for (const Due &d : candidates) {
        QMutexLocker asking(d.asking.get());
        QObject *context = d.context.data();
        if (!context || d.live->load() != d.generation || (d.wanted && !d.wanted()))
            continue;
        byThread[context->thread()].append(d);
        ++posted;
    }
    for (auto group = byThread.begin(); group != byThread.end(); ++group) {
        const QVector<Due> due = group.value();
        QObject *first = due.first().context.data();
        if (!first)
            continue;
        QMetaObject::invokeMethod(first, [due] {
            for (const Due &d : due) {
                // Stopped, started again or gone since it was posted: this tick is not its own.
                if (d.context && d.live->load() == d.generation)
                    d.work();
            }
        }, Qt::QueuedConnection);
    }
    if (posted)
        ++m_wakeUps;
    return posted;
}

qint64 TickService::nextDueLocked() const
{
    qint64 next = -1;
    for (const Client &c : m_clients) {
        if (c.due >= 0 && (next < 0 || c.due < next))
            next = c.due;
    }
    return next;
}

qint64 TickService::nextDue() const
{
    QMutexLocker lock(&m_mutex);
    return nextDueLocked();
}

// On the service's thread: the timer for the earliest client, or none.
void TickService::rearm()
{
    if (!m_timer)
        return;
    qint64 next;
    {
        QMutexLocker lock(&m_mutex);
        next = nextDueLocked();
        m_armedFor = next;
    }
    if (next < 0) {
        m_timer->stop();
        return;
    }
    m_timer->start(int(qBound<qint64>(0, next - now(), 24 * 3600 * 1000)));
}

void TickService::disarm()
{
    if (m_timer)
        m_timer->stop();
    QMutexLocker lock(&m_mutex);
    m_armedFor = -1;
}

// From any thread: the timer is moved only when this client is due before it.
void TickService::rearmSoon(qint64 due)
{
    if (!m_timer)
        return;
    {
        QMutexLocker lock(&m_mutex);
        if (m_armedFor >= 0 && m_armedFor <= due)
            return;
        m_armedFor = due;
    }
    QMetaObject::invokeMethod(this, [this] { rearm(); }, Qt::QueuedConnection);
}

TickClient::TickClient(QObject *owner, std::function<void()> work, TickService *service)
    : TickClient(owner, std::move(work), TickService::Wanted(), service)
{
}

TickClient::TickClient(QObject *owner, std::function<void()> work, TickService::Wanted wanted, TickService *service)
    : m_service(service ? service : &TickService::instance())
{
    m_id = m_service->add(owner, std::move(work), std::move(wanted));
}

TickClient::~TickClient()
{
    m_service->remove(m_id);
}

void TickClient::start(int periodMs)
{
    m_period = periodMs;
    m_active = true;
    m_service->start(m_id, periodMs);
}

void TickClient::startAt(int periodMs, qint64 nominal)
{
    m_period = periodMs;
    m_active = true;
    m_service->startAt(m_id, periodMs, nominal);
}

void TickClient::stop()
{
    if (!m_active)
        return;
    m_active = false;
    m_service->stop(m_id);
}

void TickClient::setInterval(int periodMs)
{
    m_period = periodMs;
    if (m_active)
        m_service->start(m_id, periodMs);
}

SleepingTick::SleepingTick(QObject *owner, Work work, TickService *service)
    : m_service(service ? service : &TickService::instance())
    , m_work(std::move(work))
{
    m_id = m_service->add(owner, [this] { fire(); });
}

SleepingTick::~SleepingTick()
{
    m_service->remove(m_id);
}

void SleepingTick::start(int periodMs)
{
    m_period = qMax(1, periodMs);
    m_last = m_service->now();
    m_service->start(m_id, m_period);
    m_sleeping = 1;
    m_active = true;
}

void SleepingTick::wake()
{
    ++m_wakes;
    if (!m_active.load() || m_sleeping.load() <= 1)
        return;
    m_service->start(m_id, m_period);
    m_sleeping = 1;
}

void SleepingTick::fire()
{
    const qint64 now = m_service->now();
    const int periods = int(qBound<qint64>(1, (now - m_last + m_period / 2) / m_period, 1 << 20));
    m_last = now;
    const quint64 wakes = m_wakes.load();
    const int sleep = qMax(1, m_work(periods));
    if (sleep == m_sleeping.load() && sleep == 1)
        return;   // awake, and the service keeps the period
    m_service->start(m_id, sleep * m_period);
    m_sleeping = sleep;
    if (sleep > 1 && m_wakes.load() != wakes) {
        // Woken while the work ran: what woke it may be due at the next period.
        m_service->start(m_id, m_period);
        m_sleeping = 1;
    }
}
