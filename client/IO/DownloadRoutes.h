#pragma once
// A download's chunks taken where the link reads them: on the link's thread, straight from the
// frame's own buffer, with no hop through the download dispatcher, no copy and no lock per chunk.
//
// The dispatcher opens a route when it starts a file's thread; the thread arms it once its worker
// is wired (running) and closes it when told to stop. The link looks every file-data chunk up in
// its routes (by file id and kind): a chunk of an armed route, under the request the dispatcher
// last let through, goes to the route's taker; every other chunk goes to the dispatcher as
// before, which answers each one of a route with a verdict (taken: the request is now this one,
// and the chunk is taken in order on the link's thread; dropped). A chunk of the let-through
// request waits here for the verdicts on those before it, so the file's order holds and only the
// chunks read before the first verdict take the dispatcher's way. The end of a file comes the
// same way, after the chunks before it.
//
//   [open] --arm(worker wired)--> [armed] --chunk of the let-through request--> taken here
//      |                              |--other chunk--> dispatcher --verdict--> taken / dropped
//      +------------close (stop, any thread; waits for a chunk being taken)-----> [closed]

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QPointer>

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

    DownloadRoute(qint64 fileId, int onoroff) : m_fileId(fileId), m_onoroff(onoroff) {}

    qint64 fileId() const { return m_fileId; }
    int onoroff() const { return m_onoroff; }

    // Any thread, once: from now on chunks go to take, the end of the file to end.
    void arm(Take take, End end);
    // Any thread: no chunk is taken after this returns (one being taken is waited for); the link
    // forgets the route.
    void close();
    bool isClosed() const { return m_closed.load(std::memory_order_acquire); }

    // The dispatcher's answer to a chunk of this file it was handed (on its thread). False when
    // the route can take nothing any more (closed, or its link is gone): the caller hands the
    // chunk to the worker itself.
    bool taken(const QByteArray &frame, int sn);
    void dropped(const QByteArray &frame);
    // The end of the file, after every chunk before it (on the dispatcher's thread); false as
    // for taken().
    bool ended();

private:
    friend class DownloadRoutes;
    static constexpr int kNoSn = -1;
    // The link's thread:
    bool takeHere(const QByteArray &frame, int sn);   // false: to the dispatcher
    void onVerdict(const QByteArray &frame, int sn, bool take);
    void onEnd();
    void takeParked();
    template <class F>
    bool post(F &&f);
    bool enter();
    void leave() { m_inUse.fetch_sub(1, std::memory_order_release); }

    const qint64 m_fileId;
    const int m_onoroff;
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_closed{false};
    std::atomic<int> m_inUse{0};
    Take m_take;   // set before m_armed, read after it
    End m_end;
    QPointer<QObject> m_link;               // whose thread takes the chunks (set when added)
    std::weak_ptr<DownloadRoutes> m_routes;
    std::weak_ptr<DownloadRoute> m_self;    // what a posted verdict holds on to
    // The link's thread only:
    int m_sn = kNoSn;                       // the request whose chunks are taken here
    std::deque<const char *> m_waiting;     // chunks handed to the dispatcher, no verdict yet
    std::vector<QByteArray> m_parked;       // of the let-through request, behind those: taken after them
};

// A link's routes. Added and closed on any thread; looked up on the link's thread without a lock
// (the list is copied there only after it changed).
class DownloadRoutes : public std::enable_shared_from_this<DownloadRoutes>
{
public:
    explicit DownloadRoutes(QObject *link) : m_link(link) {}

    void add(const std::shared_ptr<DownloadRoute> &route);
    void remove(const DownloadRoute *route);

    // On the link's thread, for every frame: true when a route took it (the dispatcher does not
    // see it). A chunk of a route handed to the dispatcher is noted, to wait for its verdict.
    bool take(const QByteArray &frame);

private:
    QObject *const m_link;
    QMutex m_mutex;
    std::vector<std::shared_ptr<DownloadRoute>> m_routes;   // under the lock
    std::atomic<quint64> m_changes{0};
    // The link's thread only:
    std::vector<std::shared_ptr<DownloadRoute>> m_seen;
    quint64 m_seenChanges = 0;
};
