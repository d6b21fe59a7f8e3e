#pragma once
// The local farm server: plays the farm's business server or one of its file servers on
// 127.0.0.1, so the client and every network test have a peer without a farm.
//
// Stable API (handler files of the other areas build on it):
//
//   FarmServer server(FarmRole::Business);           // or Upload / Download / WebDisk
//   server.listen(0);                                // 127.0.0.1 only; 0 = any free port
//   server.serverPort();
//   server.install(proto::user::kLogin, [](FarmSession &s, const ReceivedFrame &req) {
//       farmreply::reply(s, req, 0, QVariantMap{{"nickname", "demo"}});   // FarmReply.h
//   });
//   server.setHandler(proto::user::kLogin, ...);     // a test's script over an installed handler
//
// Every frame a client sends is cut with the client's own frame cutter, its request header read
// with the client's own header code and its check value recomputed; every frame is recorded
// (frames()) and announced (frameReceived). A frame with a wrong check value is logged, recorded
// with checkOk false, and never answered (or the connection is closed, setCloseOnBadCheck).
//
// Order of decisions for a good frame: hang (server-wide or for the command) -> scripted error
// state -> scripted reply -> handler -> default handler -> no answer (logged).
//
// Heartbeats (255/0 and 10/1000) are answered with an empty reply of state 0 by default;
// setHandler replaces that like any other command.
//
// Shared demo state: servers started together share one FarmWorld (a free-form QVariantMap that
// the handler files extend with accounts, farms, orders...). Pass the same world to several
// servers, or use FarmCluster, which starts a whole farm at once.

#include "FarmSession.h"
#include "FarmTypes.h"
#include "Protocol.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QTcpServer>

#include <functional>
#include <memory>

class FarmServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(FarmSession &session, const ReceivedFrame &req)>;

    explicit FarmServer(FarmRole role = FarmRole::Business, QObject *parent = nullptr,
                        std::shared_ptr<FarmWorld> world = {});
    ~FarmServer() override;

    // Listening: loopback only. Returns false with errorString() when the port is taken.
    bool listen(quint16 port = 0);
    void close();
    quint16 serverPort() const;
    bool isListening() const;
    QString errorString() const;

    FarmRole role() const { return m_role; }
    QString roleName() const;

    // Shared state.
    FarmWorld &world() { return *m_world; }
    std::shared_ptr<FarmWorld> worldPtr() const { return m_world; }

    // Handlers by (module, command); an empty handler removes the entry.
    void setHandler(int module, int cmd, Handler handler);
    bool hasHandler(int module, int cmd) const;
    void setHandler(const proto::Command_c &c, Handler handler) { setHandler(c.module, c.cmd, std::move(handler)); }
    bool hasHandler(const proto::Command_c &c) const { return hasHandler(c.module, c.cmd); }
    // Called for a good frame no handler takes (none by default: such frames get no answer).
    void setDefaultHandler(Handler handler);
    // How the handler files register their commands: a handler that replaces one already there is
    // logged and noted, so a farm that answers a command twice is seen at start (tests script over
    // installed handlers with setHandler, which replaces silently).
    void install(const proto::Command_c &c, Handler handler);
    // "module/cmd" of every installed handler that replaced another, in order.
    QStringList replacedHandlers() const { return m_replaced; }

    // --- scripting hooks for tests -------------------------------------------------------------
    // Answer (module, cmd) with this reply instead of running its handler; times -1 = always.
    void scriptReply(int module, int cmd, const ScriptedReply &reply);
    // Answer (module, cmd) with this state and body "{}"; times -1 = always.
    void injectErrorState(int module, int cmd, int state, int times = -1);
    // Never answer (module, cmd), or nothing at all (the frames are still recorded).
    void hangCommand(int module, int cmd, bool hang = true);
    void setHang(bool hang) { m_hangAll = hang; }
    // Paced reading: a session that has cut a frame of 64 KiB or more reads nothing for ms
    // milliseconds from then (0: no pause), so that a sender of large frames backs up.
    void setReadPace(int ms) { m_readPaceMs = ms > 0 ? ms : 0; }
    int readPace() const { return m_readPaceMs; }
    void clearScripts();   // removes scripted replies, error states and hangs

    // Apply to sessions opened from now on and to the open ones.
    void setDelivery(const DeliveryOptions &options);
    DeliveryOptions delivery() const { return m_delivery; }
    // Close a connection once it has received (from the client) or sent this many bytes; -1 = never.
    void setDropAfterReceived(qint64 bytes);
    void setDropAfterSent(qint64 bytes);
    void setCloseOnBadCheck(bool close) { m_closeOnBadCheck = close; }
    // Keep the bodies of recorded frames (off for bulk transfers: only the first 64 bytes are kept).
    void setRecordBodies(bool keep) { m_recordBodies = keep; }

    // Large frames (a plug-in job) are read into one body the server keeps for its life, as the
    // farm's own long-running server has one whose pages are in place after its first job: made,
    // every page written, when the server starts listening. Its sessions take it one at a time; a
    // frame beyond it, or one read while another session holds it, gets a body of its own. 0: none
    // made ahead (the default), the first such body is kept instead. Set before listen: the farm
    // program and the benchmarks that stand for it give the business server (plug-in jobs come to
    // it) kWarmBodyBytes; the tests' farms make none, so that dozens of them do not each write
    // 64 MiB at their start.
    static constexpr qint64 kWarmBodyBytes = 64 * 1024 * 1024;
    void setWarmBodyBytes(qint64 bytes) { m_warmBodyBytes = qBound<qint64>(0, bytes, kMaxWarmBodyBytes); }
    qint64 warmBodyBytes() const { return m_warmBodyBytes; }
    // How long making the body and writing its pages took when the server started listening.
    qint64 warmBodyTouchNs() const { return m_warmBodyTouchNs; }

    // --- what the server saw --------------------------------------------------------------------
    QList<ReceivedFrame> frames() const { return m_frames; }
    QList<ReceivedFrame> framesFor(int module, int cmd) const;
    int frameCount() const { return m_frames.size(); }
    void clearFrames() { m_frames.clear(); }
    int badCheckCount() const { return m_badChecks; }
    int badHeaderCount() const { return m_badHeaders; }     // runs of bytes that were no frame
    qint64 bytesReceived() const { return m_bytesReceived; }
    QList<FarmSession *> sessions() const { return m_sessions; }
    FarmSession *lastSession() const { return m_sessions.isEmpty() ? nullptr : m_sessions.last(); }

    // Sends a reply frame to every open session (pushes of the farm system, for instance).
    void broadcast(const QByteArray &frame);

signals:
    void frameReceived(const ReceivedFrame &frame);
    void badFrame(int sessionId, const QString &reason);
    void sessionOpened(FarmSession *session);
    void sessionClosed(int sessionId);

private:
    friend class FarmSession;
    void onNewConnection();
    // checked: 1 / 0 when the check value was already compared (off the socket's thread), -1 not yet.
    void handleFrame(FarmSession &session, const QByteArray &raw, int checked = -1);
    // The same over a frame read as its 28-byte header and its body (the body is kept, not copied).
    void handleFrame(FarmSession &session, const QByteArray &head, const QByteArray &body, int checked);
    void noteBadHeader(FarmSession &session);
    void noteReceived(qint64 bytes) { m_bytesReceived += bytes; }
    // The kept body sized to size when no reader holds it and it is large enough; else null.
    platform::LargeBuffer takeWarmBody(int size);
    // A large body read into, offered back once its frame is whole: the server keeps one at most.
    void offerWarmBody(platform::LargeBuffer &&body);
    static constexpr qint64 kMaxWarmBodyBytes = 1024 * 1024 * 1024;
    void onSessionGone(FarmSession *session);
    static qint64 key(int module, int cmd) { return (static_cast<qint64>(module) << 32) | static_cast<quint32>(cmd); }

    FarmRole m_role;
    std::shared_ptr<FarmWorld> m_world;
    QTcpServer m_server;
    QHash<qint64, Handler> m_handlers;
    QStringList m_replaced;
    Handler m_defaultHandler;
    QHash<qint64, ScriptedReply> m_scripts;
    QHash<qint64, bool> m_hangs;
    bool m_hangAll = false;
    int m_readPaceMs = 0;
    bool m_closeOnBadCheck = false;
    bool m_recordBodies = true;
    DeliveryOptions m_delivery;
    qint64 m_dropAfterReceived = -1;
    qint64 m_dropAfterSent = -1;
    QList<ReceivedFrame> m_frames;
    QList<FarmSession *> m_sessions;
    int m_nextSessionId = 1;
    int m_badChecks = 0;
    int m_badHeaders = 0;
    qint64 m_bytesReceived = 0;
    qint64 m_warmBodyBytes;
    qint64 m_warmBodyTouchNs = 0;
    platform::LargeBuffer m_warmBody;
};
