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
        // Posted under the lock: close() waits for it, so the receiver is alive while it is posted.
        QMetaObject::invokeMethod(m_receiver, [self = shared_from_this()] { self->drain(); }, Qt::QueuedConnection);
    }

    void close()
    {
        QMutexLocker lock(&m_mutex);
        m_open = false;
    }

private:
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
    bool m_posted = false;
    bool m_open = true;
};

LinkFrames::LinkFrames(QObject *receiver, Deliver deliver) : m_receiver(receiver), m_deliver(std::move(deliver)) {}

LinkFrames::~LinkFrames()
{
    for (Attached &a : m_attached) {
        a.inbox->close();
        QObject::disconnect(a.connection);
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
    // Runs on the link's thread as the frame is emitted; the inbox outlives a late call.
    const QMetaObject::Connection c = QObject::connect(
        link, &IOByTcp::signalRecvPackage, link,
        [inbox](const QByteArray &data, qlonglong length, int farmid, int index) { inbox->push(data, length, farmid, index); },
        Qt::DirectConnection);
    m_attached.push_back(Attached{link, c, std::move(inbox)});
    return true;
}

void LinkFrames::detach(IOByTcp *link)
{
    for (auto it = m_attached.begin(); it != m_attached.end(); ++it) {
        if (it->link == link) {
            it->inbox->close();
            QObject::disconnect(it->connection);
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
