#include "DownloadRoutes.h"

#include "Protocol.h"

#include <QMutexLocker>
#include <QThread>
#include <QtEndian>

#include <algorithm>

namespace {

// The chunk frames the dispatcher hands to a download's worker: module 12, a data request's
// command, a chunk's state, long enough to name its file.
bool chunkOf(const QByteArray &frame, qint64 &fileId, int &onoroff, int &sn)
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

} // namespace

void DownloadRoute::arm(Take take, End end)
{
    if (m_closed.load(std::memory_order_acquire) || m_armed.load(std::memory_order_acquire))
        return;
    m_take = std::move(take);
    m_end = std::move(end);
    m_armed.store(true, std::memory_order_release);
}

bool DownloadRoute::enter()
{
    m_inUse.fetch_add(1, std::memory_order_acquire);
    if (m_closed.load(std::memory_order_seq_cst) || !m_armed.load(std::memory_order_acquire)) {
        leave();
        return false;
    }
    return true;
}

void DownloadRoute::close()
{
    if (m_closed.exchange(true, std::memory_order_seq_cst))
        return;
    // A chunk being written now ends first (one write); none starts after.
    while (m_inUse.load(std::memory_order_acquire) > 0)
        QThread::yieldCurrentThread();
    if (auto routes = m_routes.lock())
        routes->remove(this);
}

template <class F>
bool DownloadRoute::post(F &&f)
{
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

bool DownloadRoute::takeHere(const QByteArray &frame, int sn)
{
    if (sn == m_sn && m_sn != kNoSn && frame.size() >= 52 && !isClosed()) {
        if (!m_waiting.empty()) {
            m_parked.push_back(frame);   // after the chunks before it
            return true;
        }
        if (enter()) {
            m_take(frame);
            leave();
            return true;
        }
    }
    // The dispatcher decides; what comes after it waits for its verdict.
    m_waiting.push_back(frame.constData());
    return false;
}

void DownloadRoute::onVerdict(const QByteArray &frame, int sn, bool take)
{
    if (!m_waiting.empty() && m_waiting.front() == frame.constData())
        m_waiting.pop_front();
    if (take && enter()) {
        if (sn != m_sn)
            m_parked.clear();   // chunks of an older request: not this file's any more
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
        if (!enter())
            return;   // closed: the rest is let go of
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

void DownloadRoutes::add(const std::shared_ptr<DownloadRoute> &route)
{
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

bool DownloadRoutes::take(const QByteArray &frame)
{
    const quint64 changes = m_changes.load(std::memory_order_acquire);
    if (changes != m_seenChanges) {
        QMutexLocker lock(&m_mutex);
        m_seen = m_routes;   // a closed route's last chunks may still pass here: it takes none
        m_seenChanges = m_changes.load(std::memory_order_relaxed);
    }
    if (m_seen.empty())
        return false;
    qint64 fileId;
    int onoroff;
    int sn;
    if (!chunkOf(frame, fileId, onoroff, sn))
        return false;
    for (const std::shared_ptr<DownloadRoute> &route : m_seen) {
        if (route->fileId() == fileId && route->onoroff() == onoroff)
            return route->takeHere(frame, sn);
    }
    return false;
}
