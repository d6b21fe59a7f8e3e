#include "LinkFrames.h"

#include "IOByTcp.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <iterator>

// The queue between one link and the receiver. push() runs on the link's thread and gathers the
// frames of a read without the lock; gather() moves them into the queue at once, drain() on the
// receiver's thread takes them all. Handled frames go back to be freed on the link's thread.
class LinkFrames::Inbox : public std::enable_shared_from_this<LinkFrames::Inbox>
{
public:
    Inbox(QObject *receiver, LinkFrames::Deliver deliver) : m_receiver(receiver), m_deliver(std::move(deliver)) {}

    void push(const QByteArray &data, qlonglong length, int farmid, int index)
    {
        QObject *link = m_link.data();
        QThread *const here = QThread::currentThread();
        if (link && link->thread() == here && m_receiver->thread() != here) {
            // Gathered on the link's thread without the lock; the frames of the whole read go
            // over at once when it is back in its event loop.
            if (!m_accepting.load(std::memory_order_acquire))
                return;
            m_incoming.push_back(Frame{data, length, farmid, index});
            if (!m_gatherPosted) {
                m_gatherPosted = true;
                QMetaObject::invokeMethod(link, [self = shared_from_this()] { self->gather(); }, Qt::QueuedConnection);
            }
            return;
        }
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
        // of the read it is cutting: one wake-up a read, not one a frame.
        if (link && link->thread() == QThread::currentThread())
            QMetaObject::invokeMethod(link, [self = shared_from_this()] { self->wake(); }, Qt::QueuedConnection);
        else
            wakeLocked();
    }

    // The link is going away: a wake-up still waiting on its thread goes with it, so it leaves now.
    void linkGone()
    {
        gather();
        {
            QMutexLocker lock(&m_mutex);
            m_linkAlive = false;
        }
        wake();
    }

    // On the link's thread: what it gathered goes to the receiver in one call.
    void gather()
    {
        m_gatherPosted = false;
        if (m_incoming.empty())
            return;
        std::vector<Frame> frames;
        frames.swap(m_incoming);
        QMutexLocker lock(&m_mutex);
        if (!m_receiverAlive)
            return;
        if (m_queue.empty())
            m_queue.swap(frames);
        else
            std::move(frames.begin(), frames.end(), std::back_inserter(m_queue));
        m_posted = true;
        if (!m_woken)
            wakeLocked();
        lock.unlock();
        frames.clear();
        m_incoming.swap(frames);   // its room serves the next read
    }

    // The receiver's end: nothing more reaches it.
    void close()
    {
        QMutexLocker lock(&m_mutex);
        m_open = false;
        m_receiverAlive = false;
        m_accepting.store(false, std::memory_order_release);
    }

    // A detach: frames already taken in are still delivered, none after.
    void closeAfterWaking()
    {
        QMutexLocker lock(&m_mutex);
        if (m_posted && !m_woken)
            wakeLocked();
        m_open = false;
        m_accepting.store(false, std::memory_order_release);   // what was gathered before still goes
        m_linkAlive = false;   // no longer watched: its end is not heard of here
    }

    void setLink(QObject *link)
    {
        m_link = link;
        m_linkObject = link;
        m_linkAlive = link != nullptr;
    }

private:
    void wake()
    {
        QMutexLocker lock(&m_mutex);
        if (m_posted && !m_woken)
            wakeLocked();
    }

    void wakeLocked()
    {
        if (!m_receiverAlive)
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
        std::vector<QByteArray> handled;
        handled.reserve(batch.size());
        for (Frame &f : batch) {
            m_deliver(f.data, f.length, f.farmid, f.index);
            // The link's thread made the frame and lets go of it there too, once the receiver is
            // done with it (a reader that keeps a frame keeps it alive on its own).
            handled.push_back(std::move(f.data));
        }
        batch.clear();
        QMutexLocker lock(&m_mutex);
        if (m_spare.capacity() < batch.capacity())
            m_spare.swap(batch);
        if (m_returned.empty())
            m_returned.swap(handled);
        else
            std::move(handled.begin(), handled.end(), std::back_inserter(m_returned));
        // Posted under the lock: the link's end (linkGone) waits for it.
        if (!m_returnPosted && m_linkAlive) {
            m_returnPosted = true;
            QMetaObject::invokeMethod(m_linkObject, [self = shared_from_this()] { self->freeReturned(); }, Qt::QueuedConnection);
        }
        lock.unlock();
        handled.clear();   // only what was not swapped in: empty, or the link is gone
    }

    void freeReturned()
    {
        std::vector<QByteArray> done;
        QMutexLocker lock(&m_mutex);
        done.swap(m_returned);
        m_returnPosted = false;
        lock.unlock();
    }

    QObject *const m_receiver;
    const LinkFrames::Deliver m_deliver;
    QMutex m_mutex;
    std::vector<Frame> m_queue;
    std::vector<Frame> m_spare;   // an emptied batch, its room kept for the next one
    std::vector<QByteArray> m_returned;   // handled frames, freed on the link's thread
    bool m_returnPosted = false;
    QObject *m_linkObject = nullptr;   // reached from the receiver's thread only while alive
    bool m_linkAlive = false;
    QPointer<QObject> m_link;   // whose thread sends the wake-up
    bool m_posted = false;      // frames wait, a wake-up is on its way
    bool m_woken = false;       // the receiver's drain is posted
    bool m_open = true;            // frames are taken in under the lock
    bool m_receiverAlive = true;   // drains may be posted
    std::atomic<bool> m_accepting{true};   // frames are gathered on the link's thread
    std::vector<Frame> m_incoming;         // gathered, on the link's thread only
    bool m_gatherPosted = false;           // the link's thread only
};

LinkFrames::LinkFrames(QObject *receiver, Deliver deliver) : m_receiver(receiver), m_deliver(std::move(deliver)) {}

LinkFrames::~LinkFrames()
{
    for (Attached &a : m_attached) {
        a.inbox->close();
        QObject::disconnect(a.connection);
        QObject::disconnect(a.gone);
        QObject::disconnect(a.read);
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
    // The end of a read hands its frames on at once (the posted gather is for frames that came
    // some other way).
    const QMetaObject::Connection read =
        QObject::connect(link, &IOByTcp::signalReadDone, link, [inbox] { inbox->gather(); }, Qt::DirectConnection);
    m_attached.push_back(Attached{link, c, gone, read, std::move(inbox)});
    return true;
}

void LinkFrames::detach(IOByTcp *link)
{
    for (auto it = m_attached.begin(); it != m_attached.end(); ++it) {
        if (it->link == link) {
            it->inbox->closeAfterWaking();
            QObject::disconnect(it->connection);
            QObject::disconnect(it->gone);
            QObject::disconnect(it->read);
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
