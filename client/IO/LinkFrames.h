#pragma once
// Hands the frames of links to one receiver on its own thread in batches. At the end of each read
// (`IOByTcp::signalReadFrames`) the link's thread puts all frames of the read into the receiver's
// queue and posts one call to the receiver's thread, unless one is on its way; that call hands
// each to the receiver's per-frame slot, in the order they arrived. Small frames reach the
// receiver as copies made on its own thread (the link's frames are let go of on the link's
// thread once handled); large ones are shared and go back to be freed where they were made.
// A queued signal per small reply cost forty times the link's own work on it.
//
// On a link bounded by frames, the frames a receiver hands on to other threads (queued signals
// carrying them) count against the link's bound till they are let go of there, so that no queue
// behind the receiver grows while the link reads on.
//
// Frames a link passes on before it goes away are still delivered; after detach() (or the
// receiver's end) no frame the link passes on reaches the slot. Frames taken in before a detach
// are delivered, as a queued signal's already posted calls were. Owned by the receiver (a member)
// and used on the receiver's thread.

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class IOByTcp;

class LinkFrames
{
public:
    using Deliver = std::function<void(QByteArray, qlonglong, int, int)>;

    LinkFrames(QObject *receiver, Deliver deliver);
    template <class Receiver>
    LinkFrames(Receiver *receiver, void (Receiver::*slot)(QByteArray, qlonglong, int, int))
        : LinkFrames(static_cast<QObject *>(receiver),
                     [receiver, slot](QByteArray data, qlonglong length, int farmid, int index) {
                         (receiver->*slot)(std::move(data), length, farmid, index);
                     })
    {
    }
    ~LinkFrames();
    LinkFrames(const LinkFrames &) = delete;
    LinkFrames &operator=(const LinkFrames &) = delete;

    // False (and nothing changes) when the link is null or already attached: no frame twice.
    bool attach(IOByTcp *link);
    void detach(IOByTcp *link);
    bool isAttached(IOByTcp *link) const;
    // On a link with a bound in frames (the business link): the frames it handed here that are
    // not yet handled, here or where the receiver handed them on to (another thread's queue), and
    // the most the link saw at once before a read.
    qint64 outstanding();
    qint64 peakOutstanding() const;

    class Inbox;

private:
    struct Attached
    {
        QPointer<IOByTcp> link;
        QMetaObject::Connection connection;
        QMetaObject::Connection gone;
        std::shared_ptr<Inbox> inbox;
    };
    void dropGone();

    QObject *m_receiver;
    Deliver m_deliver;
    std::vector<Attached> m_attached;
};
