/*
 * Lets download chunks go from the link straight to the route for their file, without a dispatcher
 * decision for each one. DownloadRoutes::take finds the open route, and takeHere writes the frame,
 * parks it or leaves it to the dispatcher, whose verdict returns through taken or dropped as a
 * call queued to the link's thread. The waiting and parked lists are used on that thread without a
 * lock and keep the chunks in order. enter and leave bracket each callback, so that close can wait
 * for one in progress.
 */
#include "DownloadRoutes.h"

#include "Protocol.h"

#include <QMutexLocker>
#include <QtEndian>

#include <algorithm>

// The fields are big-endian: sn at byte 8, module at 16, command at 20, state at 32 and the 8-byte
// file id at 36, which ends at 44, the least size accepted. The outputs are set only when the
// result is true.
bool DownloadRoutes::chunkOf(const QByteArray &frame, qint64 &fileId, int &onoroff, int &sn)
{
    if (frame.size() < 44)
        return false;
    const char *p = frame.constData();
    if (qFromBigEndian<qint32>(p + 16) != proto::download::kModule)
        return false;
    const qint32 cmd = qFromBigEndian<qint32>(p + 20);
    if (cmd != proto::download::kData.cmd && cmd != proto::download::kDataOffline.cmd)
        return false;
    const qint32 state = qFromBigEndian<qint32>(p + 32);
    if (state != proto::state::kDataChunk && state != proto::state::kDataChunkOffline)
        return false;
    onoroff = cmd == proto::download::kData.cmd ? 0 : 1;
    sn = qFromBigEndian<qint32>(p + 8);
    fileId = qFromBigEndian<qint64>(p + 36);
    return true;
}

// Identifies a frame without keeping its bytes. The start fills bytes 44 to 51, so a frame under
// 52 bytes gets -1 instead.
DownloadRoute::Handed DownloadRoute::handed(const QByteArray &frame)
{
    const char *p = frame.constData();
    const int sn = frame.size() >= 12 ? qFromBigEndian<qint32>(p + 8) : kNoSn;
    const qint64 start = frame.size() >= 52 ? qFromBigEndian<qint64>(p + 44) : -1;
    return Handed{sn, start, frame.size()};
}

// Takes effect once, and not after close. The callbacks are stored before m_armed is released, so
// a thread that sees it true in enter also sees them whole.
void DownloadRoute::arm(Take take, End end)
{
    if (m_closed.load(std::memory_order_seq_cst) || m_armed.load(std::memory_order_acquire))
        return;
    m_take = std::move(take);
    m_end = std::move(end);
    m_armed.store(true, std::memory_order_release);
}

bool DownloadRoute::enter()
{
    // Counted before m_closed is read, while close sets m_closed before it reads the count. So
    // either close sees this count and waits, or enter sees the closing and backs out.
    m_inUse.fetch_add(1, std::memory_order_seq_cst);
    if (m_closed.load(std::memory_order_seq_cst) || !m_armed.load(std::memory_order_acquire)) {
        leave();
        return false;
    }
    return true;
}

void DownloadRoute::leave()
{
    // The last one out wakes a closer (under its lock: the closer is asleep or has not looked yet).
    if (m_inUse.fetch_sub(1, std::memory_order_seq_cst) == 1 && m_closed.load(std::memory_order_seq_cst)) {
        QMutexLocker lock(&m_closeMutex);
        m_left.wakeAll();
    }
}

// Must not be called from inside m_take or m_end: their own count would keep it waiting forever.
void DownloadRoute::close()
{
    const bool first = !m_closed.exchange(true, std::memory_order_seq_cst);
    {
        // Every closer waits: a chunk being written now ends first (one write); none starts after.
        QMutexLocker lock(&m_closeMutex);
        while (m_inUse.load(std::memory_order_seq_cst) > 0)
            m_left.wait(&m_closeMutex);
    }
    if (!first)
        return;
    if (auto routes = m_routes.lock())
        routes->remove(this);
    // What was held for verdicts goes on the link's thread, where it is kept.
    if (QObject *link = m_link.data())
        QMetaObject::invokeMethod(link, [self = m_self.lock()] {
            if (self)
                self->letGo();
        }, Qt::QueuedConnection);
}

template <class F>
bool DownloadRoute::post(F &&f)
{
    // True means only that the call was queued; the route may still close before it runs, which is
    // why the handlers go through enter again.
    QObject *link = m_link.data();
    if (!link || isClosed())
        return false;
    QMetaObject::invokeMethod(link, std::forward<F>(f), Qt::QueuedConnection);
    return true;
}

bool DownloadRoute::taken(const QByteArray &frame, int sn)
{
    return post([self = m_self.lock(), frame, sn] {
        if (self)
            self->onVerdict(frame, sn, true);
    });
}

void DownloadRoute::dropped(const QByteArray &frame)
{
    post([self = m_self.lock(), frame] {
        if (self)
            self->onVerdict(frame, kNoSn, false);
    });
}

bool DownloadRoute::ended()
{
    return post([self = m_self.lock()] {
        if (self)
            self->onEnd();
    });
}

// True means written or parked here. With m_sn 7, a frame of 52 bytes or more with sn 7 is written
// at once if nothing waits and parked if something does; one with sn 8 joins m_waiting and goes to
// the dispatcher.
bool DownloadRoute::takeHere(const QByteArray &frame, int sn)
{
    if (isClosed())
        return false;
    if (sn == m_sn && m_sn != kNoSn && frame.size() >= 52) {
        if (!m_waiting.empty()) {
            m_parked.push_back(frame);   // after the chunks before it
            m_heldBytes += frame.size();
            return true;
        }
        if (enter()) {
            m_take(frame);
            leave();
            return true;
        }
    }
    // The dispatcher decides; what comes after it waits for its verdict.
    m_waiting.push_back(handed(frame));
    m_heldBytes += frame.size();
    return false;
}

// With A, B and C waiting, 100 bytes each, a verdict on B takes A and B off and lowers m_heldBytes
// by 200. Parked chunks stay until C is settled too.
void DownloadRoute::onVerdict(const QByteArray &frame, int sn, bool take)
{
    // This chunk's verdict; any handed over before it that got none will get none.
    const auto it = std::find(m_waiting.begin(), m_waiting.end(), handed(frame));
    if (it != m_waiting.end()) {
        for (auto i = m_waiting.begin(); i != it + 1; ++i)
            m_heldBytes -= i->size;
        m_waiting.erase(m_waiting.begin(), it + 1);
    }
    if (take && enter()) {
        if (sn != m_sn) {
            for (const QByteArray &f : m_parked)   // chunks of an older request: not this file's any more
                m_heldBytes -= f.size();
            m_parked.clear();
        }
        m_sn = sn;
        m_take(frame);
        leave();
    }
    if (m_waiting.empty())
        takeParked();
}

void DownloadRoute::takeParked()
{
    std::vector<QByteArray> parked;
    parked.swap(m_parked);
    for (const QByteArray &frame : parked) {
        m_heldBytes -= frame.size();
        if (!enter())
            continue;   // closed: the rest is let go of
        m_take(frame);
        leave();
    }
}

void DownloadRoute::onEnd()
{
    takeParked();   // every chunk the farm sent before the end
    if (!enter())
        return;
    m_end();
    leave();
}

void DownloadRoute::letGo()
{
    m_waiting.clear();
    m_parked.clear();
    m_heldBytes = 0;
}

void DownloadRoutes::add(const std::shared_ptr<DownloadRoute> &route)
{
    // Set before the list holds the route, since another thread may find it at once.
    // shared_from_this needs this object to be owned by a shared_ptr.
    route->m_link = m_link;
    route->m_routes = shared_from_this();
    route->m_self = route;
    QMutexLocker lock(&m_mutex);
    m_routes.push_back(route);
    m_changes.fetch_add(1, std::memory_order_release);
}

void DownloadRoutes::remove(const DownloadRoute *route)
{
    QMutexLocker lock(&m_mutex);
    m_routes.erase(std::remove_if(m_routes.begin(), m_routes.end(),
                                  [route](const std::shared_ptr<DownloadRoute> &r) { return r.get() == route; }),
                   m_routes.end());
    m_changes.fetch_add(1, std::memory_order_release);
}

std::shared_ptr<DownloadRoute> DownloadRoutes::find(qint64 fileId, int onoroff)
{
    QMutexLocker lock(&m_mutex);
    for (const std::shared_ptr<DownloadRoute> &route : m_routes) {
        if (route->fileId() == fileId && route->onoroff() == onoroff && !route->isClosed())
            return route;
    }
    return nullptr;
}

void DownloadRoutes::closeAll()
{
    // close calls remove, which takes m_mutex, so a copy is walked with the lock released.
    std::vector<std::shared_ptr<DownloadRoute>> routes;
    {
        QMutexLocker lock(&m_mutex);
        routes = m_routes;
    }
    for (const std::shared_ptr<DownloadRoute> &route : routes)
        route->close();
}

// Copies the list only when m_changes has moved, so an unchanged list costs a frame one atomic
// read and no lock. m_seen has no lock of its own: take and room must stay on one thread.
void DownloadRoutes::refresh()
{
    const quint64 changes = m_changes.load(std::memory_order_acquire);
    if (changes == m_seenChanges)
        return;
    QMutexLocker lock(&m_mutex);
    m_seen = m_routes;   // a closed route's last chunks may still pass here: it takes none
    m_seenChanges = m_changes.load(std::memory_order_relaxed);
}

bool DownloadRoutes::take(const QByteArray &frame)
{
    refresh();
    if (m_seen.empty())
        return false;
    qint64 fileId;
    int onoroff;
    int sn;
    if (!chunkOf(frame, fileId, onoroff, sn))
        return false;
    for (const std::shared_ptr<DownloadRoute> &route : m_seen) {
        if (route->fileId() == fileId && route->onoroff() == onoroff && !route->isClosed())
            return route->takeHere(frame, sn);
    }
    return false;
}

// One open route holding kHeldBytes or more is enough to make this false, whichever file the next
// frame belongs to.
bool DownloadRoutes::room()
{
    refresh();
    for (const std::shared_ptr<DownloadRoute> &route : m_seen) {
        if (!route->isClosed() && route->heldBytes() >= DownloadRoute::kHeldBytes)
            return false;
    }
    return true;
}
