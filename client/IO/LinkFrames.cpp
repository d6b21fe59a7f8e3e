#include "LinkFrames.h"

#include "IOByTcp.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <iterator>

// The queue between one link and the receiver. take() runs on the link's thread with the frames
// of one read and moves them into the queue at once; drain() on the receiver's thread takes all
// that waits.
//
// A small frame's bytes are copied into the read's batch buffer and the receiver makes its own
// frame from them: no small frame's memory is touched by both threads (a reference count or a
// free on the far side of the hand-over costs more than the frame's whole handling). The link's
// frames are held on its thread until the receiver has handled their batch, so that the link's
// bound on frames waiting for their readers still holds. Batch buffers go back and forth, a few
// kept, and are freed on the link's thread. A large frame is shared (a copy would cost more than
// it saves); its handled copy goes back to be freed on the link's thread.
class LinkFrames::Inbox : public std::enable_shared_from_this<LinkFrames::Inbox>
{
public:
    static constexpr int kCopiedMax = 4096;   // larger frames are shared, not copied

    Inbox(QObject *receiver, LinkFrames::Deliver deliver) : m_receiver(receiver), m_deliver(std::move(deliver))
    {
        m_clock.start();
    }

    // On the link's thread, before it reads: room while the frames it handed here (and those of
    // the read under way, gathered) that are not yet handled where they went (waiting here, or
    // handed on by the receiver to other threads and still held there) are fewer than the link's
    // bound. A frame held there longer than the link's lapse no longer counts (a reader that keeps
    // one must not stop the link for good).
    //
    // And no room while many wait and the oldest of them came more than kBehindMs ago: what comes
    // next waits behind no more than the readers handle in that time, however slow they are.
    // Frames handed on before one that has been let go of since are kept by their reader, not
    // waiting in a queue: they count against the bound but not by their age.
    bool room(qint64 gathered)
    {
        if (m_limit <= 0)
            return true;
        QMutexLocker lock(&m_mutex);
        if (!m_open)
            return true;
        const qint64 now = m_clock.elapsed();
        qint64 oldest = m_drainingSince >= 0 ? m_drainingSince : (m_queue.empty() ? -1 : m_queue.front().takenAt);
        size_t lastLetGo = 0;   // one past the newest frame let go of
        for (size_t i = 0; i < m_out.size(); ++i) {
            if (m_out[i].frame.isDetached())
                lastLetGo = i + 1;
        }
        if (lastLetGo < m_out.size() && (oldest < 0 || m_out[lastLetGo].since < oldest))
            oldest = m_out[lastLetGo].since;
        m_out.erase(std::remove_if(m_out.begin(), m_out.end(),
                                   [now](const Out &o) { return o.frame.isDetached() || now - o.since > kHeldMs; }),
                    m_out.end());
        const qint64 count = qint64(m_waiting.load(std::memory_order_relaxed)) + qint64(m_out.size()) + gathered;
        if (count > m_peak.load(std::memory_order_relaxed))
            m_peak.store(count, std::memory_order_relaxed);
        if (count >= kBehindMinFrames && oldest >= 0 && now - oldest >= kBehindMs)
            return false;
        return count < m_limit;
    }
    qint64 peak() const { return m_peak.load(std::memory_order_relaxed); }
    qint64 outstanding()
    {
        QMutexLocker lock(&m_mutex);
        return qint64(m_waiting.load(std::memory_order_relaxed)) + qint64(m_out.size());
    }

    // The frames of one read, on the link's thread.
    void take(const LinkReadFrames &frames)
    {
        QObject *link = m_link.data();
        QThread *const here = QThread::currentThread();
        if (link && link->thread() == here && m_receiverThread.load(std::memory_order_relaxed) != here) {
            takeOnLinkThread(frames);
            return;
        }
        QMutexLocker lock(&m_mutex);
        if (!m_open)
            return;
        size_t i = 0;
        // A receiver on the link's own thread gets the frames at once, as a direct call did.
        if (m_queue.empty() && !m_posted && m_receiver->thread() == here) {
            lock.unlock();
            for (; i < frames.size() && m_open.load(std::memory_order_acquire); ++i)
                m_deliver(frames[i].data, frames[i].length, m_farmId, m_index);
            return;
        }
        m_queue.emplace_back();
        m_queue.back().takenAt = m_clock.elapsed();
        for (; i < frames.size(); ++i)
            m_queue.back().add(frames[i].data, frames[i].length);
        m_waiting.fetch_add(int(frames.size()), std::memory_order_relaxed);
        m_posted = true;
        if (!m_woken)
            wakeLocked();
    }

    // The link is going away: the frames it held for the receiver are let go here, on its thread.
    void linkGone()
    {
        {
            QMutexLocker lock(&m_mutex);
            m_linkAlive = false;
        }
        releaseAll();
    }

    // The receiver's end: nothing more reaches it, and it posts nothing more to the link, whose
    // end is no longer heard of here.
    void close()
    {
        QMutexLocker lock(&m_mutex);
        m_open = false;
        m_receiverAlive = false;
        postReleaseLocked();
        m_linkAlive = false;
    }

    // A detach: frames already taken in are still delivered, none after.
    void closeAfterWaking()
    {
        QMutexLocker lock(&m_mutex);
        m_open = false;
        postReleaseLocked();   // what it holds for the receiver is let go of once delivered
        m_linkAlive = false;   // no longer watched: its end is not heard of here
    }

    void setLink(IOByTcp *link)
    {
        m_limit = link ? link->heldFrameLimit() : 0;
        m_link = link;
        m_linkObject = link;
        m_linkAlive = link != nullptr;
        m_farmId = link ? link->farmId() : 0;
        m_index = link ? link->index() : 0;
        // Looked at without the lock: should the receiver move, its frames only take the longer way.
        m_receiverThread.store(m_receiver->thread(), std::memory_order_relaxed);
    }

private:
    // The frames of one or more reads: small ones' bytes one after another, large ones shared.
    struct Batch
    {
        struct Frame
        {
            QByteArray shared;   // a large frame; null for a small one, whose bytes are in `bytes`
            int size;
            qlonglong length;
        };
        qint64 takenAt = 0;        // when the link handed it over (the inbox's clock)
        std::vector<char> bytes;   // its size only grows (no bytes set twice); `used` of them hold frames
        size_t used = 0;
        std::vector<Frame> frames;

        // A small frame's bytes are copied, a large frame is shared.
        void add(const QByteArray &data, qlonglong length)
        {
            const int size = data.size();
            if (size > kCopiedMax) {
                frames.push_back(Frame{data, size, length});
                return;
            }
            if (bytes.size() < used + size_t(size))
                bytes.resize(std::max(2 * bytes.size(), used + size_t(size) + 16 * 1024));
            std::memcpy(bytes.data() + used, data.constData(), size_t(size));
            used += size_t(size);
            frames.push_back(Frame{QByteArray(), size, length});
        }
        void clear()   // the room stays
        {
            used = 0;
            frames.clear();
        }
        size_t room() const { return bytes.size() + frames.capacity() * sizeof(Frame); }
    };

    void takeOnLinkThread(const LinkReadFrames &frames)
    {
        releaseHandled();
        if (!m_open.load(std::memory_order_acquire))
            return;
        // Each copied frame is held here till the receiver is done. Held first, then copied
        // without the lock in one go: a reference count after each copy into memory the
        // receiver's thread read last would wait for that copy to go through.
        for (const LinkReadFrame &f : frames) {
            if (f.data.size() <= kCopiedMax)
                m_held.push_back(f.data);
        }
        m_heldTotal = m_heldBase + m_held.size();
        for (const LinkReadFrame &f : frames)
            m_fill.add(f.data, f.length);
        QMutexLocker lock(&m_mutex);
        if (!m_open) {
            lock.unlock();
            m_fill.clear();
            releaseAll();
            return;
        }
        m_waiting.fetch_add(int(m_fill.frames.size()), std::memory_order_relaxed);
        m_fill.takenAt = m_clock.elapsed();
        m_queue.push_back(std::move(m_fill));
        m_fill = Batch();
        if (!m_spares.empty()) {
            m_fill = std::move(m_spares.back());   // its room serves the next read
            m_spares.pop_back();
        }
        m_heldMarks.emplace_back(++m_gathered, m_heldTotal);
        m_queueSeq = m_gathered;
        m_posted = true;
        if (!m_woken)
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

    // Under the lock: the link's thread lets go of what the receiver is done with. Posted under
    // the lock: the link's end (linkGone) waits for it.
    void postReleaseLocked()
    {
        if (m_releasePosted || !m_linkAlive)
            return;
        m_releasePosted = true;
        QMetaObject::invokeMethod(m_linkObject, [self = shared_from_this()] { self->release(); }, Qt::QueuedConnection);
    }

    void drain()
    {
        quint64 seq;
        bool deliver;
        {
            QMutexLocker lock(&m_mutex);
            std::move(m_queue.begin(), m_queue.end(), std::back_inserter(m_draining));
            m_queue.clear();   // its room stays where it was made
            m_drainingSince = m_draining.empty() ? -1 : m_draining.front().takenAt;
            seq = m_queueSeq;
            m_posted = false;
            m_woken = false;
            deliver = m_receiverAlive;
        }
        std::vector<QByteArray> handled;   // shared large frames, freed where they were made
        std::vector<Out> out;              // copies the receiver handed on to other threads
        const bool follow = m_limit > 0;
        int delivered = 0;
        for (Batch &batch : m_draining) {
            const char *bytes = batch.bytes.data();
            for (Batch::Frame &f : batch.frames) {
                // The receiver's end may come in one of its own calls.
                deliver = deliver && m_receiverAlive.load(std::memory_order_acquire);
                ++delivered;
                if (f.shared.isNull()) {
                    // Made here, and let go of here unless the receiver keeps it.
                    if (deliver) {
                        QByteArray copy(bytes, f.size);
                        m_deliver(copy, f.length, m_farmId, m_index);
                        // Still shared: queued to another thread (or kept), and followed there.
                        if (follow && !copy.isDetached())
                            out.push_back(Out{std::move(copy), batch.takenAt});
                    }
                    bytes += f.size;
                    continue;
                }
                if (deliver)
                    m_deliver(f.shared, f.length, m_farmId, m_index);
                handled.push_back(std::move(f.shared));
            }
            batch.clear();
        }
        QMutexLocker lock(&m_mutex);
        std::move(out.begin(), out.end(), std::back_inserter(m_out));
        m_waiting.fetch_sub(delivered, std::memory_order_relaxed);
        m_drainingSince = -1;
        if (seq > m_handledSeq)
            m_handledSeq = seq;
        // Back to the link's thread for its next reads.
        std::move(m_draining.begin(), m_draining.end(), std::back_inserter(m_spares));
        m_draining.clear();
        std::move(handled.begin(), handled.end(), std::back_inserter(m_returned));
        postReleaseLocked();
    }

    // On the link's thread.
    void release()
    {
        std::vector<QByteArray> done;
        std::vector<Batch> extra;
        bool closed;
        {
            QMutexLocker lock(&m_mutex);
            done.swap(m_returned);
            m_releasePosted = false;
            closed = !m_open;
            // Batch buffers are kept up to a bound, none very large.
            size_t kept = 0;
            for (size_t i = 0; i < m_spares.size();) {
                const size_t room = m_spares[i].room();
                if (room > kSpareMax || kept + room > kSparesBytes) {
                    extra.push_back(std::move(m_spares[i]));
                    m_spares.erase(m_spares.begin() + std::ptrdiff_t(i));
                } else {
                    kept += room;
                    ++i;
                }
            }
        }
        releaseHandled();
        if (closed && !m_receiverAlive.load(std::memory_order_acquire)) {
            m_fill = Batch();
            releaseAll();
        }
    }

    // On the link's thread: the frames of batches the receiver has handled.
    void releaseHandled()
    {
        if (m_heldMarks.empty())
            return;
        quint64 handled;
        {
            QMutexLocker lock(&m_mutex);
            handled = m_handledSeq;
        }
        size_t upTo = m_heldBase;
        while (!m_heldMarks.empty() && m_heldMarks.front().first <= handled) {
            upTo = m_heldMarks.front().second;
            m_heldMarks.pop_front();
        }
        m_held.erase(m_held.begin(), m_held.begin() + std::ptrdiff_t(upTo - m_heldBase));
        m_heldBase = upTo;
    }

    void releaseAll()
    {
        {
            QMutexLocker lock(&m_mutex);
            m_out.clear();
        }
        m_held.clear();
        m_heldMarks.clear();
        m_heldBase = m_heldTotal;
    }

    // Batch buffers kept for reuse: enough for the reads a receiver kept from its core for a
    // while is behind by (a fresh one costs its pages anew), none very large.
    static constexpr size_t kSparesBytes = 4 * 1024 * 1024;
    static constexpr size_t kSpareMax = 1024 * 1024;

    // A frame handed on by the receiver and still held where it went.
    struct Out
    {
        QByteArray frame;
        qint64 since;
    };
    static constexpr qint64 kHeldMs = 5000;   // as the link's own
    static constexpr qint64 kBehindMs = 250;
    // The age counts only from this many frames on: a few a reader keeps (one it stores) must
    // not hold the link.
    static constexpr qint64 kBehindMinFrames = 64;

    QObject *const m_receiver;
    const LinkFrames::Deliver m_deliver;
    int m_limit = 0;                     // the link's bound in frames; 0: not followed
    std::atomic<int> m_waiting{0};       // frames taken in, not yet delivered
    std::vector<Out> m_out;              // under the lock
    std::atomic<qint64> m_peak{0};       // the most outstanding the link saw
    qint64 m_drainingSince = -1;         // under the lock: the first batch being delivered
    QElapsedTimer m_clock;
    int m_farmId = 0;
    int m_index = 0;
    std::atomic<QThread *> m_receiverThread{nullptr};
    QMutex m_mutex;
    std::vector<Batch> m_queue;
    quint64 m_queueSeq = 0;     // the last read in the queue
    quint64 m_handledSeq = 0;   // the last read the receiver has handled
    std::vector<Batch> m_spares;   // emptied batches, their room kept for the next reads
    std::vector<QByteArray> m_returned;   // handled large frames, freed on the link's thread
    bool m_releasePosted = false;
    QObject *m_linkObject = nullptr;   // reached from the receiver's thread only while alive
    bool m_linkAlive = false;
    QPointer<QObject> m_link;   // on whose thread frames are gathered without the lock
    bool m_posted = false;      // frames wait, a wake-up is on its way
    bool m_woken = false;       // the receiver's drain is posted
    std::atomic<bool> m_open{true};            // frames are taken in (changed under the lock)
    std::atomic<bool> m_receiverAlive{true};   // drains may be posted (changed under the lock)
    // The receiver's thread only:
    std::vector<Batch> m_draining;
    // The link's thread only:
    Batch m_fill;                      // the batch the next read fills
    std::deque<QByteArray> m_held;     // copied frames, held till their batch is handled
    std::deque<std::pair<quint64, size_t>> m_heldMarks;   // a read, and the frames held up to it
    size_t m_heldBase = 0;             // frames let go of so far
    size_t m_heldTotal = 0;            // frames held so far
    quint64 m_gathered = 0;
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
    // The link reads no further while this receiver is behind (the frames it handed on included).
    if (link->heldFrameLimit() > 0)
        link->addReadGate([inbox](qint64 gathered) { return inbox->room(gathered); });
    // Runs on the link's thread at the end of each read; the inbox outlives a late call.
    const QMetaObject::Connection c = QObject::connect(
        link, &IOByTcp::signalReadFrames, link, [inbox](const LinkReadFrames &frames) { inbox->take(frames); },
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

qint64 LinkFrames::outstanding()
{
    qint64 n = 0;
    for (Attached &a : m_attached)
        n += a.inbox->outstanding();
    return n;
}

qint64 LinkFrames::peakOutstanding() const
{
    qint64 n = 0;
    for (const Attached &a : m_attached)
        n = std::max(n, a.inbox->peak());
    return n;
}

bool LinkFrames::isAttached(IOByTcp *link) const
{
    return std::any_of(m_attached.begin(), m_attached.end(), [link](const Attached &a) { return a.link == link && link; });
}
