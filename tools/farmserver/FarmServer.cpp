/*
 * Accepts loopback connections, wraps each socket in a session and decides how the frames those
 * sessions cut are answered. A session passes its frames to handleFrame, which records them,
 * settles their check value and then looks through the hangs, the scripts and the handlers. Those
 * three tables use one 64-bit key made of module and command, so a setting for one command leaves
 * the others alone. Delivery and drop limits are kept here and copied into sessions, both open and
 * new. One large body is also kept here, lent to a session and offered back, and its size has to
 * be set before listen.
 */
#include "FarmServer.h"

#include "LargeBuffer.h"
#include "PackageHead.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QtEndian>

#include <atomic>

// Reads the body as a row of big-endian 64-bit numbers: index 2 takes bytes 16 to 23 and so needs
// at least 24 bytes. A negative index or a short body gives -1, which a field really holding -1
// gives as well.
qint64 ReceivedFrame::chunkField(int index) const
{
    const int at = index * 8;
    if (index < 0 || body.size() < at + 8)
        return -1;
    return qFromBigEndian<qint64>(body.constData() + at);
}

namespace {

void answerHeartbeat(FarmSession &session, const ReceivedFrame &req)
{
    session.reply(req.sn, req.module, req.cmd, 0);
}

} // namespace

FarmServer::FarmServer(FarmRole role, QObject *parent, std::shared_ptr<FarmWorld> world)
    : QObject(parent)
    , m_role(role)
    , m_world(world ? std::move(world) : std::make_shared<FarmWorld>())
    , m_server(this)   // a child: moving the farm to a thread moves its listening socket too
    , m_warmBodyBytes(0)
{
    // Queued connections can carry a frameReceived argument only if its type is registered, for
    // instance to a receiver on another thread.
    qRegisterMetaType<ReceivedFrame>("ReceivedFrame");
    connect(&m_server, &QTcpServer::newConnection, this, &FarmServer::onNewConnection);
    setHandler(proto::user::kHeartbeat, answerHeartbeat);
    setHandler(proto::fileLink::kHeartbeat, answerHeartbeat);
}

FarmServer::~FarmServer()
{
    m_server.close();
}

bool FarmServer::listen(quint16 port)
{
    // Loopback only: this server plays a farm for the local client and tests, never for a network.
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return false;
    // Done only once the port is held, so a failed listen costs no memory. A body with enough room
    // from an earlier listen is kept.
    if (m_warmBodyBytes > 0 && (m_warmBody.isNull() || m_warmBody.capacity() < m_warmBodyBytes)) {
        QElapsedTimer clock;
        clock.start();
        m_warmBody = platform::LargeBuffer::advised(m_warmBodyBytes);
        // One byte per small page maps all of it (a large page at a time where advised).
        char *const at = m_warmBody.data();
        for (qint64 i = 0; i < m_warmBodyBytes; i += 4096)
            at[i] = 0;
        m_warmBodyTouchNs = clock.nsecsElapsed();
    }
    return true;
}

// Moves the body out, so until it is offered back another session asking gets a null one and must
// make its own. A body that is too small or still being read stays where it is.
platform::LargeBuffer FarmServer::takeWarmBody(int size)
{
    // Free once its last readers have let go (what they did with it comes first).
    if (m_warmBody.isNull() || m_warmBody.capacity() < size || m_warmBody.inUse())
        return platform::LargeBuffer();
    platform::LargeBuffer body = std::move(m_warmBody);
    body.resize(size);   // within its room: no new memory
    return body;
}

// A body that is not larger than the kept one is not moved from and remains the caller's.
void FarmServer::offerWarmBody(platform::LargeBuffer &&body)
{
    // The larger one stays: one body at most is kept, and frames up to it find their pages in place.
    if (m_warmBody.isNull() || body.capacity() > m_warmBody.capacity())
        m_warmBody = std::move(body);
}

void FarmServer::close()
{
    m_server.close();
    for (FarmSession *s : m_sessions)
        s->close();
}

quint16 FarmServer::serverPort() const
{
    return m_server.serverPort();
}

bool FarmServer::isListening() const
{
    return m_server.isListening();
}

QString FarmServer::errorString() const
{
    return m_server.errorString();
}

QString FarmServer::roleName() const
{
    switch (m_role) {
    case FarmRole::Business: return QStringLiteral("business");
    case FarmRole::Upload: return QStringLiteral("upload");
    case FarmRole::Download: return QStringLiteral("download");
    case FarmRole::WebDisk: return QStringLiteral("webdisk");
    case FarmRole::Http: return QStringLiteral("http");
    }
    return QString();
}

void FarmServer::setHandler(int module, int cmd, Handler handler)
{
    if (handler)
        m_handlers.insert(key(module, cmd), std::move(handler));
    else
        m_handlers.remove(key(module, cmd));
}

bool FarmServer::hasHandler(int module, int cmd) const
{
    return m_handlers.contains(key(module, cmd));
}

// The constructor's heartbeat handlers count as already there, so installing a heartbeat command
// is noted as a replacement.
void FarmServer::install(const proto::Command_c &c, Handler handler)
{
    if (hasHandler(c)) {
        const QString which = QStringLiteral("%1/%2").arg(c.module).arg(c.cmd);
        qWarning().noquote() << QStringLiteral("farmserver: the %1 server's handler of %2 is replaced").arg(roleName(), which);
        m_replaced.append(which);
    }
    setHandler(c, std::move(handler));
}

void FarmServer::setDefaultHandler(Handler handler)
{
    m_defaultHandler = std::move(handler);
}

// A command has one script at most: a new one, or an injected error state, replaces the old along
// with its remaining count.
void FarmServer::scriptReply(int module, int cmd, const ScriptedReply &reply)
{
    m_scripts.insert(key(module, cmd), reply);
}

void FarmServer::injectErrorState(int module, int cmd, int state, int times)
{
    ScriptedReply r;
    r.state = state;
    r.body = QByteArrayLiteral("{}");
    r.times = times;
    scriptReply(module, cmd, r);
}

void FarmServer::hangCommand(int module, int cmd, bool hang)
{
    if (hang)
        m_hangs.insert(key(module, cmd), true);
    else
        m_hangs.remove(key(module, cmd));
}

// Handlers, read pace, delivery and drop limits stay as they were.
void FarmServer::clearScripts()
{
    m_scripts.clear();
    m_hangs.clear();
    m_hangAll = false;
}

void FarmServer::setDelivery(const DeliveryOptions &options)
{
    m_delivery = options;
    for (FarmSession *s : m_sessions)
        s->setDelivery(options);
}

void FarmServer::setDropAfterReceived(qint64 bytes)
{
    m_dropAfterReceived = bytes;
    for (FarmSession *s : m_sessions)
        s->setDropAfterReceived(bytes);
}

void FarmServer::setDropAfterSent(qint64 bytes)
{
    m_dropAfterSent = bytes;
    for (FarmSession *s : m_sessions)
        s->setDropAfterSent(bytes);
}

QList<ReceivedFrame> FarmServer::framesFor(int module, int cmd) const
{
    QList<ReceivedFrame> out;
    for (const ReceivedFrame &f : m_frames) {
        if (f.module == module && f.cmd == cmd)
            out.append(f);
    }
    return out;
}

// Goes out through sendRaw, past splitting, gathering and garbage bytes, so it can overtake
// replies a session is still gathering.
void FarmServer::broadcast(const QByteArray &frame)
{
    for (FarmSession *s : m_sessions)
        s->sendRaw(frame);
}

void FarmServer::onNewConnection()
{
    // One notice may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto *session = new FarmSession(this, socket, m_nextSessionId++);
        session->setDelivery(m_delivery);
        session->setDropAfterReceived(m_dropAfterReceived);
        session->setDropAfterSent(m_dropAfterSent);
        connect(session, &FarmSession::closed, this, [this, session] { onSessionGone(session); });
        m_sessions.append(session);
        emit sessionOpened(session);
    }
}

void FarmServer::onSessionGone(FarmSession *session)
{
    // A session already taken off the list is not announced or retired again.
    if (!m_sessions.removeOne(session))
        return;
    emit sessionClosed(session->id());
    // Comes last because the session may delete itself from here on, at once or after the frames
    // it had read are handled.
    session->retire();
}

void FarmServer::noteBadHeader(FarmSession &session)
{
    ++m_badHeaders;
    qDebug().noquote() << QStringLiteral("farmserver[%1] session %2: bytes that are no frame skipped")
                              .arg(roleName()).arg(session.id());
    emit badFrame(session.id(), QStringLiteral("bad header"));
}

void FarmServer::handleFrame(FarmSession &session, const QByteArray &raw, int checked)
{
    handleFrame(session, raw.left(ParsedRequestHead_c::kSize), raw.mid(ParsedRequestHead_c::kSize), checked);
}

void FarmServer::handleFrame(FarmSession &session, const QByteArray &headBytes, const QByteArray &body, int checked)
{
    ParsedRequestHead_c head;
    if (!head.fromByteArray(headBytes))
        return;   // the cutter emits no frame shorter than the request header

    ReceivedFrame f;
    f.sessionId = session.id();
    f.module = head.nModule;
    f.cmd = head.nCmd;
    f.sn = head.nSn;
    f.type = head.nType;
    f.check = head.nHash;
    f.checkOk = checked >= 0 ? checked == 1 : getHash(head.nModule, head.nCmd, body) == head.nHash;
    f.length = ParsedRequestHead_c::kSize + body.size();
    // Handlers get this same frame, so with recording off they see at most 64 bytes of body, while
    // length still tells the full size.
    f.body = m_recordBodies ? body : body.left(64);
    // Recorded before any decision, so that frames left unanswered can be found too.
    m_frames.append(f);
    emit frameReceived(f);

    if (!f.checkOk) {
        ++m_badChecks;
        qDebug().noquote() << QStringLiteral("farmserver[%1] session %2: wrong check value sn=%3 module=%4 cmd=%5, not answered")
                                  .arg(roleName()).arg(session.id()).arg(f.sn).arg(f.module).arg(f.cmd);
        emit badFrame(session.id(), QStringLiteral("wrong check value"));
        if (m_closeOnBadCheck)
            session.close();
        return;
    }

    // The module fills the upper 32 bits and the command the lower: 10/1000 gives 42949673960.
    const qint64 k = key(f.module, f.cmd);
    if (m_hangAll || m_hangs.contains(k))
        return;

    auto script = m_scripts.find(k);
    if (script != m_scripts.end()) {
        // The copy keeps the count from before this frame and outlives the erase. With times 2 the
        // first frame leaves 1; the second leaves 0 and erases the entry, yet is still answered
        // because the copy says 1. A negative count is never lowered, and 0 lets the frame go on
        // to the handler.
        const ScriptedReply r = script.value();
        if (r.times > 0 && --script.value().times == 0)
            m_scripts.erase(script);
        if (r.times != 0) {
            session.reply(f.sn, f.module, f.cmd, r.state, r.body, r.value, r.type);
            return;
        }
    }

    auto handler = m_handlers.constFind(k);
    if (handler != m_handlers.constEnd()) {
        const Handler h = handler.value();   // a copy: the handler may replace itself
        h(session, f);
        return;
    }
    if (m_defaultHandler) {
        m_defaultHandler(session, f);
        return;
    }
    qDebug().noquote() << QStringLiteral("farmserver[%1]: no handler for module=%2 cmd=%3, not answered")
                              .arg(roleName()).arg(f.module).arg(f.cmd);
}
