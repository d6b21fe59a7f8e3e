#pragma once
// A download's chunks taken where the link reads them: on the link's thread, straight from the
// frame's own buffer, with no hop through the download dispatcher and no copy. The route takes no
// lock per chunk; the writer takes one, the workers' shared chunk-log meter's, while the daily
// log is on (and the log's own for the few lines a second it writes).
//
// The dispatcher opens a route when it starts a file's thread; the thread arms it once its worker
// is wired, before the row says running (the dispatcher's verdicts follow that), and closes it
// when told to stop. The link looks every file-data chunk up in
// its routes (by file id and kind): a chunk of an armed route, under the request the dispatcher
// last let through, goes to the route's taker; every other chunk goes to the dispatcher as
// before, which answers each one of a route with a verdict (taken: the request is now this one,
// and the chunk is taken in order on the link's thread; dropped), on every path, early returns
// included. A chunk of the let-through request waits here for the verdicts on those before it, so
// the file's order holds and only the chunks read before the first verdict take the dispatcher's
// way. The end of a file comes the same way, after the chunks before it.
//
// A verdict names its chunk by request, start and size (the dispatcher may get a copy of a small
// frame), and answers for every chunk handed over before it too: the dispatcher judges in the
// link's order, so one it passed over gets no verdict later. What a route holds for verdicts
// (handed over, or parked behind those) is bounded: at kHeldBytes the link reads no further till
// verdicts come, and TCP holds the farm back; a closed route holds nothing.
//
//   [open] --arm(worker wired)--> [armed] --chunk of the let-through request--> taken here
//      |                              |--other chunk--> dispatcher --verdict--> taken / dropped
//      +------------close (stop, any thread; waits for a chunk being taken)-----> [closed]

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class DownloadRoutes;

class DownloadRoute
{
public:
    // frame: a whole data frame (reply header, file id, start, data); on the link's thread.
    using Take = std::function<void(const QByteArray &frame)>;
    using End = std::function<void()>;
    // What one route may hold for verdicts before the link stops reading: about 16 chunks.
    static constexpr qint64 kHeldBytes = 8 << 20;

    DownloadRoute(qint64 fileId, int onoroff) : m_fileId(fileId), m_onoroff(onoroff) {}

    qint64 fileId() const { return m_fileId; }
    int onoroff() const { return m_onoroff; }

    // Any thread, once: from now on chunks go to take, the end of the file to end.
    void arm(Take take, End end);
    // Any thread but from inside take or end: no chunk is taken after this returns (one being
    // taken is waited for, asleep); the link forgets the route and what it held for it.
    void close();
    bool isClosed() const { return m_closed.load(std::memory_order_seq_cst); }

    // The dispatcher's answer to a chunk of this file it was handed (on its thread). False when
    // the route can take nothing any more (closed, or its link is gone): the caller hands the
    // chunk to the worker itself.
    bool taken(const QByteArray &frame, int sn);
    void dropped(const QByteArray &frame);
    // The end of the file, after every chunk before it (on the dispatcher's thread); false as
    // for taken().
    bool ended();

    // The link's thread: bytes of this file's chunks held for verdicts (handed over or parked).
    qint64 heldBytes() const { return m_heldBytes; }

private:
    friend class DownloadRoutes;
    static constexpr int kNoSn = -1;
    // A chunk as a verdict names it: its request, its start in the file and its size.
    struct Handed
    {
        int sn;
        qint64 start;
        int size;
        bool operator==(const Handed &o) const { return sn == o.sn && start == o.start && size == o.size; }
    };
    static Handed handed(const QByteArray &frame);
    // The link's thread:
    bool takeHere(const QByteArray &frame, int sn);   // false: to the dispatcher
    void onVerdict(const QByteArray &frame, int sn, bool take);
    void onEnd();
    void takeParked();
    void letGo();
    template <class F>
    bool post(F &&f);
    bool enter();
    void leave();

    const qint64 m_fileId;
    const int m_onoroff;
    std::atomic<bool> m_armed{false};
    // Dekker pair: a taker raises m_inUse then reads m_closed, close() sets m_closed then reads
    // m_inUse, all sequentially consistent: one of the two sees the other.
    std::atomic<bool> m_closed{false};
    std::atomic<int> m_inUse{0};
    QMutex m_closeMutex;             // close() sleeps on m_left while a chunk is being taken
    QWaitCondition m_left;
    Take m_take;   // set before m_armed, read after it
    End m_end;
    QPointer<QObject> m_link;               // whose thread takes the chunks (set when added)
    std::weak_ptr<DownloadRoutes> m_routes;
    std::weak_ptr<DownloadRoute> m_self;    // what a posted verdict holds on to
    // The link's thread only:
    int m_sn = kNoSn;                       // the request whose chunks are taken here
    std::deque<Handed> m_waiting;           // chunks handed to the dispatcher, no verdict yet
    std::vector<QByteArray> m_parked;       // of the let-through request, behind those: taken after them
    qint64 m_heldBytes = 0;                 // of both
};

// A link's routes. Added and closed on any thread; looked up on the link's thread without a lock
// (the list is copied there only after it changed).
class DownloadRoutes : public std::enable_shared_from_this<DownloadRoutes>
{
public:
    explicit DownloadRoutes(QObject *link) : m_link(link) {}

    QObject *link() const { return m_link; }
    void add(const std::shared_ptr<DownloadRoute> &route);
    void remove(const DownloadRoute *route);
    // Any thread: the open route of a file, null when there is none.
    std::shared_ptr<DownloadRoute> find(qint64 fileId, int onoroff);
    // Any thread: every route closes (the dispatcher no longer hears the link).
    void closeAll();

    // On the link's thread, for every frame: true when a route took it (the dispatcher does not
    // see it). A chunk of a route handed to the dispatcher is noted, to wait for its verdict.
    bool take(const QByteArray &frame);
    // On the link's thread, before each read: false while a route holds its bound for verdicts.
    bool room();

    // A file-data chunk as the dispatcher hands it to a download's worker: module 12, a data
    // request's command, a chunk's state, long enough to name its file.
    static bool chunkOf(const QByteArray &frame, qint64 &fileId, int &onoroff, int &sn);

private:
    void refresh();

    QObject *const m_link;
    QMutex m_mutex;
    std::vector<std::shared_ptr<DownloadRoute>> m_routes;   // under the lock
    std::atomic<quint64> m_changes{0};
    // The link's thread only:
    std::vector<std::shared_ptr<DownloadRoute>> m_seen;
    quint64 m_seenChanges = 0;
};
