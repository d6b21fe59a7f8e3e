#include "LinkFrames.h"

#include "IOByTcp.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>

// The queue between one link and the receiver. push() runs on the link's thread, drain() on the
// receiver's; both hold the lock only to move frames in or out.
class LinkFrames::Inbox : public std::enable_shared_from_this<LinkFrames::Inbox>
{
public:
    Inbox(QObject *receiver, LinkFrames::Deliver deliver) : m_receiver(receiver), m_deliver(std::move(deliver)) {}

    void push(const QByteArray &data, qlonglong length, int farmid, int index)
    {
        QMutexLocker lock(&m_mutex);
        if (!m_open)
            return;
        // A receiver on the link's own thread gets the frame at once, as a direct call did.
        if (m_queue.empty() && !m_posted && m_receiver->thread() == QThread::currentThread()) {
            lock.unlock();
            m_deliver(data, length, farmid, index);
            return;
        }
        m_queue.push_back(Frame{data, length, farmid, index});
        if (m_posted)
            return;
        m_posted = true;
        // The wake-up leaves once the link's thread is back in its event loop, after every frame
        // of the read it is cutting: one wake-up a read, not one a frame, for a receiver that
        // drains as fast as the link fills.
        QObject *link = m_link.data();
        if (link && link->thread() == QThread::currentThread())
            QMetaObject::invokeMethod(link, [self = shared_from_this()] { self->wake(); }, Qt::QueuedConnection);
        else
            wakeLocked();
    }

    // The link is going away: a wake-up still waiting on its thread goes with it, so it leaves now.
    void linkGone() { wake(); }

    // The receiver's end: nothing more reaches it.
    void close()
    {
        QMutexLocker lock(&m_mutex);
        m_open = false;
    }

    // A detach: frames already taken in are still delivered, none after.
    void closeAfterWaking()
    {
        QMutexLocker lock(&m_mutex);
        if (m_posted && !m_woken)
            wakeLocked();
        m_open = false;
    }

    void setLink(QObject *link) { m_link = link; }

private:
    void wake()
    {
        QMutexLocker lock(&m_mutex);
        if (m_posted && !m_woken)
            wakeLocked();
    }

    void wakeLocked()
    {
        if (!m_open)
            return;
        m_woken = true;
        // Posted under the lock: close() waits for it, so the receiver is alive while it is posted.
        QMetaObject::invokeMethod(m_receiver, [self = shared_from_this()] { self->drain(); }, Qt::QueuedConnection);
    }

    struct Frame
    {
        QByteArray data;
        qlonglong length;
        int farmid;
        int index;
    };

    void drain()
    {
        std::vector<Frame> batch;
        {
            QMutexLocker lock(&m_mutex);
            batch.swap(m_queue);
            m_queue.swap(m_spare);
            m_posted = false;
            m_woken = false;
        }
        for (Frame &f : batch) {
            // Each frame leaves the batch as it is handed on: a download's bytes are not kept here.
            QByteArray data = std::move(f.data);
            m_deliver(std::move(data), f.length, f.farmid, f.index);
        }
        batch.clear();
        QMutexLocker lock(&m_mutex);
        if (m_spare.capacity() < batch.capacity())
            m_spare.swap(batch);
    }

    QObject *const m_receiver;
    const LinkFrames::Deliver m_deliver;
    QMutex m_mutex;
    std::vector<Frame> m_queue;
    std::vector<Frame> m_spare;   // an emptied batch, its room kept for the next one
    QPointer<QObject> m_link;   // whose thread sends the wake-up
    bool m_posted = false;      // frames wait, a wake-up is on its way
    bool m_woken = false;       // the receiver's drain is posted
    bool m_open = true;
};

LinkFrames::LinkFrames(QObject *receiver, Deliver deliver) : m_receiver(receiver), m_deliver(std::move(deliver)) {}

LinkFrames::~LinkFrames()
{
    for (Attached &a : m_attached) {
        a.inbox->close();
        QObject::disconnect(a.connection);
        QObject::disconnect(a.gone);
    }
}

void LinkFrames::dropGone()
{
    m_attached.erase(std::remove_if(m_attached.begin(), m_attached.end(), [](const Attached &a) { return a.link.isNull(); }),
                     m_attached.end());
}

bool LinkFrames::attach(IOByTcp *link)
{
    dropGone();
    if (!link || isAttached(link))
        return false;
    auto inbox = std::make_shared<Inbox>(m_receiver, m_deliver);
    inbox->setLink(link);
    // Runs on the link's thread as the frame is emitted; the inbox outlives a late call.
    const QMetaObject::Connection c = QObject::connect(
        link, &IOByTcp::signalRecvPackage, link,
        [inbox](const QByteArray &data, qlonglong length, int farmid, int index) { inbox->push(data, length, farmid, index); },
        Qt::DirectConnection);
    const QMetaObject::Connection gone =
        QObject::connect(link, &QObject::destroyed, [inbox] { inbox->linkGone(); });
    m_attached.push_back(Attached{link, c, gone, std::move(inbox)});
    return true;
}

void LinkFrames::detach(IOByTcp *link)
{
    for (auto it = m_attached.begin(); it != m_attached.end(); ++it) {
        if (it->link == link) {
            it->inbox->closeAfterWaking();
            QObject::disconnect(it->connection);
            QObject::disconnect(it->gone);
            m_attached.erase(it);
            break;
        }
    }
    dropGone();
}

bool LinkFrames::isAttached(IOByTcp *link) const
{
    return std::any_of(m_attached.begin(), m_attached.end(), [link](const Attached &a) { return a.link == link && link; });
}
