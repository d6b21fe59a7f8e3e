#include "FarmSession.h"

#include "CompactJson.h"
#include "FarmServer.h"
#include "LargeBuffer.h"
#include "PackageHead.h"
#include "Platform.h"

#include <QJsonDocument>
#include <QMutex>
#include <QTcpSocket>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtEndian>

#include <atomic>
#include <cerrno>

#include <sys/socket.h>

/*
 * Session:
 *
 *   [open] --bytes--> cut frames --> server decides --> reply (now | split | coalesced)
 *     |  \--received or sent more than the drop limit--> [closing]
 *     +--client closes / close()--> [closing] --socket gone--> deleted later
 *
 * Frames: read whole, or cut --> queued (the check values of large frames compared on the pool
 *   meanwhile, up to sixteen side by side per task, an upload session gathering a group first;
 *   upload sessions read a large frame straight into its body); a frame beyond
 *   kStreamedFrameBytes is read straight into its body as it comes, its check value worked out on
 *   a thread behind the reads
 *   --> handled in the order they came, each once its check is known; a session gone from its
 *   server is deleted once the frames it had read are handled.
 */

namespace {
QThreadPool &checkPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setObjectName(QStringLiteral("farm-check"));
        // Idle threads end after a second: a stopped client (or farm) keeps none of them.
        p->setExpiryTimeout(1000);
        // The cores this process may use, not every online one: under taskset a pool sized by
        // the machine would run more checks than there are cores to take them.
        p->setMaxThreadCount(platform::poolThreads(8));
        return p;
    }();
    return *pool;
}
} // namespace

int FarmSession::checkThreads()
{
    return checkPool().maxThreadCount();
}

struct FarmSession::Check
{
    std::atomic_int result{-1};
};

struct FarmSession::Guard
{
    QMutex mutex;
    FarmSession *session = nullptr;
};

FarmSession::FarmSession(FarmServer *server, QTcpSocket *socket, int id)
    : QObject(server)
    , m_server(server)
    , m_socket(socket)
    , m_id(id)
    , m_cutter(FrameCutter::kRequestHeaderSize, FrameCutter::kMaxRequestLength)
    , m_directReads(server && server->role() == FarmRole::Upload)
    , m_guard(std::make_shared<Guard>())
{
    m_guard->session = this;
    m_socket->setParent(this);
    // A chunk goes from the system into its body once, not through the socket's buffer first.
    if (m_directReads)
        m_socket->setReadBufferSize(kSocketBufferBytes);
    connect(m_socket, &QTcpSocket::readyRead, this, &FarmSession::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        m_closing = true;
        flushChecks();   // nothing more joins a group
        emit closed(m_id);
    });
}

FarmSession::~FarmSession()
{
    QMutexLocker lock(&m_guard->mutex);
    m_guard->session = nullptr;
}

bool FarmSession::isOpen() const
{
    return !m_closing && m_socket->state() == QAbstractSocket::ConnectedState;
}

void FarmSession::holdReading(int ms)
{
    // A small read buffer: while held, the socket stops taking bytes from the system.
    m_socket->setReadBufferSize(64 * 1024);
    m_readHeld = true;
    QTimer::singleShot(ms, this, [this] {
        m_readHeld = false;
        onReadyRead();
    });
}

void FarmSession::onReadyRead()
{
    while (!m_closing && !m_readHeld && m_socket->bytesAvailable() > 0) {
        if (m_streamed) {
            if (!readStreamed())
                break;
            continue;
        }
        if (readWholeFrames())
            break;
        if (m_streamed)
            continue;
        QByteArray chunk = m_socket->readAll();
        const bool drop = m_dropAfterReceived >= 0 && m_received + chunk.size() >= m_dropAfterReceived;
        if (drop)   // take exactly the allowed bytes, then hang up as a broken peer would
            chunk.truncate(static_cast<int>(m_dropAfterReceived - m_received));
        if (!feedChunk(chunk) || drop) {
            m_closing = true;
            m_socket->abort();
            return;
        }
    }
}

bool FarmSession::readWholeFrames()
{
    // Frames that lie whole in the socket's buffer are read from it as their header and their
    // body, straight into buffers of their own: a chunk of an upload is copied once here, not
    // three times through a read-all buffer, the cutter's buffer and the body's. A frame not yet
    // whole stays in the socket's buffer until it is; on an upload session a large one is read
    // on from the system straight into its body. Anything else (bytes that are no frame start,
    // a frame beyond the cap, a drop limit set, a bounded read buffer that may never hold a
    // whole frame) goes through the cutter.
    bool done = false;
    int frames = 0;
    if (m_direct) {
        if (!readDirect())
            return true;   // the rest of it is on its way
        ++frames;
    }
    if (m_dropAfterReceived >= 0 || m_cutter.isPending() || (!m_directReads && m_socket->readBufferSize() > 0)) {
        if (frames > 0) {
            startChecks();
            handleReadyFrames();
        }
        return false;
    }
    while (!m_closing && !m_readHeld) {
        const qint64 available = m_socket->bytesAvailable();
        if (available == 0) {
            done = true;
            break;
        }
        char start[8];
        if (available < 8 || m_socket->peek(start, 8) != 8) {
            done = m_directReads;   // a bounded buffer: the rest of the header follows into it
            break;
        }
        const FrameCutter::Cut c = FrameCutter::cut(start, 8, FrameCutter::kRequestHeaderSize, FrameCutter::kMaxRequestLength);
        if (c.kind != FrameCutter::NeedMore || c.length < FrameCutter::kRequestHeaderSize)
            break;
        if (c.length > kStreamedFrameBytes) {
            if (available < FrameCutter::kRequestHeaderSize) {
                done = true;   // its header is on its way
                break;
            }
            startStreamed(c.length);
            break;
        }
        if (m_directReads && c.length >= kPoolCheckBytes) {
            if (available < FrameCutter::kRequestHeaderSize) {
                done = true;
                break;
            }
            QByteArray head = m_socket->read(FrameCutter::kRequestHeaderSize);
            m_direct = Direct{std::move(head), spareBody(int(c.length - FrameCutter::kRequestHeaderSize)), 0};
            if (!readDirect()) {
                done = true;
                break;
            }
            ++frames;
            continue;
        }
        if (available < c.length) {
            done = true;   // the rest of it is on its way
            break;
        }
        QByteArray head = m_socket->read(FrameCutter::kRequestHeaderSize);
        QByteArray body = m_socket->read(c.length - FrameCutter::kRequestHeaderSize);
        m_received += c.length;
        m_server->noteReceived(c.length);
        queueFrame(std::move(head), std::move(body));
        ++frames;
    }
    if (frames > 0) {
        startChecks();
        handleReadyFrames();
    }
    return done;
}

void FarmSession::startStreamed(qint64 length)
{
    Streamed s;
    s.frame.head = m_socket->read(FrameCutter::kRequestHeaderSize);
    m_received += s.frame.head.size();
    m_server->noteReceived(s.frame.head.size());
    ParsedRequestHead_c head;
    head.fromByteArray(s.frame.head);
    s.buffer = streamedBody(static_cast<int>(length - FrameCutter::kRequestHeaderSize));
    s.frame.check = std::make_shared<Check>();
    // The thread tells the session once the value is known; the session may be gone by then. It
    // reads where the reads write (the body's own bytes: data(), not a shared copy's).
    s.frame.trailing = std::make_shared<TrailingCheck>(
        head.nModule, head.nCmd, s.buffer.data(), s.buffer.size(),
        [check = s.frame.check, expected = head.nHash, guard = m_guard](int value) {
            check->result = value == expected ? 1 : 0;
            QMutexLocker lock(&guard->mutex);
            if (guard->session)
                QMetaObject::invokeMethod(guard->session, [s = guard->session] { s->handleReadyFrames(); }, Qt::QueuedConnection);
        });
    // The rest goes from the system straight into the body: the socket's own buffer takes only
    // what comes between two notices (one copy of the bytes, not two).
    s.readBufferSize = m_socket->readBufferSize();
    m_socket->setReadBufferSize(kSocketBufferBytes);
    m_streamed = std::move(s);
}

// The server's kept body when free: its pages are in place.
platform::LargeBuffer FarmSession::streamedBody(int size)
{
    platform::LargeBuffer body = m_server->takeWarmBody(size);
    return body.isNull() ? platform::LargeBuffer::advised(size) : std::move(body);
}

bool FarmSession::readStreamed()
{
    Streamed &s = *m_streamed;
    char *into = s.buffer.data();
    const qint64 size = s.buffer.size();
    const qint64 before = s.done;
    const auto took = [&](qint64 n) {
        s.done += n;
        m_received += n;
        m_server->noteReceived(n);
        s.frame.trailing->advance(s.done);
    };
    // What the socket's buffer holds first, then the system's, in steps the check follows.
    if (s.done < size && m_socket->bytesAvailable() > 0) {
        const qint64 n = m_socket->read(into + s.done, size - s.done);
        if (n > 0)
            took(n);
    }
    while (s.done < size) {
        const ssize_t n = ::recv(int(m_socket->socketDescriptor()), into + s.done,
                                 size_t(qMin<qint64>(size - s.done, kStreamedStep)), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;   // nothing yet, or the end: the socket reports that itself
        took(n);
    }
    if (s.done < size)
        return s.done > before;
    m_socket->setReadBufferSize(s.readBufferSize);
    // The handlers read a view of the body (no copy); its mapping stays while the frame is held.
    s.frame.body = s.buffer.view();
    Pending p = std::move(s.frame);
    if (s.buffer.capacity() >= kSpareStreamedBytes)   // the server's kept body too, whatever the frame's size
        m_server->offerWarmBody(std::move(s.buffer));
    m_streamed.reset();
    if (m_server->readPace() > 0 && !m_readHeld)
        holdReading(m_server->readPace());
    m_pending.push_back(std::move(p));
    handleReadyFrames();
    return true;
}

bool FarmSession::readDirect()
{
    Direct &d = *m_direct;
    const qint64 size = d.body.size();
    char *into = d.body.data();
    // What the socket's buffer holds first, then the system's.
    if (d.filled < size && m_socket->bytesAvailable() > 0) {
        const qint64 n = m_socket->read(into + d.filled, size - d.filled);
        if (n > 0)
            d.filled += n;
    }
    while (d.filled < size) {
        const ssize_t n = ::recv(int(m_socket->socketDescriptor()), into + d.filled, size_t(size - d.filled), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;   // nothing yet, or the end: the socket reports that itself
        d.filled += n;
    }
    const qint64 length = FrameCutter::kRequestHeaderSize + size;
    m_received += length;
    m_server->noteReceived(length);
    Direct whole = std::move(d);
    m_direct.reset();
    m_spare.push_back(whole.body);
    while (m_spare.size() > size_t(kSpareBodies))
        m_spare.pop_front();
    queueFrame(std::move(whole.head), std::move(whole.body));
    return true;
}

QByteArray FarmSession::spareBody(int size)
{
    for (auto it = m_spare.begin(); it != m_spare.end(); ++it) {
        if (it->isDetached() && it->capacity() >= size) {
            // Its readers on other threads let go of it: what they did with it comes first.
            std::atomic_thread_fence(std::memory_order_acquire);
            QByteArray body = std::move(*it);
            m_spare.erase(it);
            body.resize(size);
            return body;
        }
    }
    return QByteArray(size, Qt::Uninitialized);
}

bool FarmSession::feedChunk(const QByteArray &chunk)
{
    m_received += chunk.size();
    m_server->noteReceived(chunk.size());
    const qint64 badBefore = m_cutter.badHeaders();
    const FrameCutter::Status st =
        m_cutter.feed(chunk, [this](const QByteArray &f) { queueFrame(f); });
    followPendingFrame();
    for (qint64 i = badBefore; i < m_cutter.badHeaders(); ++i)
        m_server->noteBadHeader(*this);
    startChecks();
    handleReadyFrames();
    if (st == FrameCutter::Overflow) {
        emit m_server->badFrame(m_id, QStringLiteral("frame of %1 bytes beyond the cap").arg(m_cutter.lastTooLongLength()));
        return false;
    }
    return true;
}

void FarmSession::followPendingFrame()
{
    if (!m_cutter.isPending() || m_cutter.pendingLength() <= kStreamedFrameBytes) {
        m_running.reset();
        return;
    }
    const QByteArray &bytes = m_cutter.pendingBytes();
    if (bytes.size() < ParsedRequestHead_c::kSize)
        return;
    if (!m_running) {
        ParsedRequestHead_c head;
        head.fromByteArray(bytes);
        m_running = Running{CheckValue_c(head.nModule, head.nCmd), m_cutter.pendingLength(), ParsedRequestHead_c::kSize,
                            head.nHash};
    }
    m_running->value.add(bytes.constData() + m_running->done, bytes.size() - m_running->done);
    m_running->done = bytes.size();
}

void FarmSession::queueFrame(const QByteArray &raw)
{
    std::optional<Running> running;
    running.swap(m_running);
    // The frame that was pending is the first one a read completes: its value lacks only the
    // last bytes.
    if (!running || running->length != raw.size() || running->done > raw.size()) {
        queueFrame(raw.left(ParsedRequestHead_c::kSize), raw.mid(ParsedRequestHead_c::kSize));
        return;
    }
    running->value.add(raw.constData() + running->done, raw.size() - running->done);
    const int bodySize = raw.size() - ParsedRequestHead_c::kSize;
    Pending p{raw.left(ParsedRequestHead_c::kSize),
              platform::largeCopy(raw.constData() + ParsedRequestHead_c::kSize, bodySize), std::make_shared<Check>(), nullptr};
    p.check->result = running->value.value() == running->expected ? 1 : 0;
    if (m_server->readPace() > 0 && !m_readHeld)
        holdReading(m_server->readPace());
    m_pending.push_back(std::move(p));
}

namespace {
// A chunk of an upload that reaches its file's end: the client sends nothing more of it before
// the answers.
bool endsItsFile(const QByteArray &headBytes, const QByteArray &body)
{
    ParsedRequestHead_c head;
    head.fromByteArray(headBytes);
    const bool chunk = head.nModule == proto::upload::kModule
                       && (head.nCmd == proto::upload::kChunk.cmd || head.nCmd == proto::upload::kChunkOffline.cmd);
    if (!chunk || body.size() < 24)
        return true;
    const qint64 start = qFromBigEndian<qint64>(body.constData() + 8);
    const qint64 total = qFromBigEndian<qint64>(body.constData() + 16);
    return start + (body.size() - 24) >= total;
}
} // namespace

void FarmSession::queueFrame(QByteArray head, QByteArray body)
{
    Pending p{std::move(head), std::move(body), nullptr, nullptr};
    const bool large = ParsedRequestHead_c::kSize + p.body.size() >= kPoolCheckBytes;
    // Held at once, not when the frame's turn comes: frames wait for their checks meanwhile.
    if (large && m_server->readPace() > 0 && !m_readHeld)
        holdReading(m_server->readPace());
    if (large) {
        p.check = std::make_shared<Check>();
        if (m_directReads && endsItsFile(p.head, p.body))
            m_checkNow = true;
        m_toCheck.push_back(p);
    } else if (!m_toCheck.empty()) {
        m_checkNow = true;   // it waits for them
    }
    m_pending.push_back(std::move(p));
}

void FarmSession::flushChecks()
{
    if (m_toCheck.empty())
        return;
    startChecks(true);
}

void FarmSession::startChecks(bool all)
{
    // Up to kCheckGroup frames of one command per pool task: their check values are computed side
    // by side, in about the time of one. An upload session waits for a group to fill (a chunk
    // checked alone costs a whole core for as long as sixteen together), other sessions start
    // what each read brought.
    all = all || m_checkNow || !m_directReads || m_closing || m_retired;
    m_checkNow = false;
    const size_t ready = all ? m_toCheck.size() : m_toCheck.size() - m_toCheck.size() % kCheckGroup;
    for (size_t first = 0; first < ready;) {
        ParsedRequestHead_c lead;
        lead.fromByteArray(m_toCheck[first].head);
        size_t end = first + 1;
        while (end < ready && end - first < size_t(kCheckGroup)) {
            ParsedRequestHead_c h;
            h.fromByteArray(m_toCheck[end].head);
            if (h.nModule != lead.nModule || h.nCmd != lead.nCmd)
                break;
            ++end;
        }
        std::vector<Pending> group(m_toCheck.begin() + static_cast<std::ptrdiff_t>(first), m_toCheck.begin() + static_cast<std::ptrdiff_t>(end));
        checkPool().start([group = std::move(group), guard = m_guard] {
            std::vector<const char *> bodies;
            std::vector<qint64> sizes;
            std::vector<ParsedRequestHead_c> heads(group.size());
            for (size_t i = 0; i < group.size(); ++i) {
                heads[i].fromByteArray(group[i].head);
                bodies.push_back(group[i].body.constData());
                sizes.push_back(group[i].body.size());
            }
            std::vector<int> checks(group.size());
            getHashes(heads[0].nModule, heads[0].nCmd, bodies.data(), sizes.data(), checks.data(), static_cast<int>(group.size()));
            for (size_t i = 0; i < group.size(); ++i)
                group[i].check->result = checks[i] == heads[i].nHash ? 1 : 0;
            QMutexLocker lock(&guard->mutex);
            if (guard->session)
                QMetaObject::invokeMethod(guard->session, [s = guard->session] { s->handleReadyFrames(); }, Qt::QueuedConnection);
        });
        first = end;
    }
    m_toCheck.erase(m_toCheck.begin(), m_toCheck.begin() + static_cast<std::ptrdiff_t>(ready));
    if (m_toCheck.empty()) {
        if (m_gatherTimer)
            m_gatherTimer->stop();
        return;
    }
    if (!m_gatherTimer) {
        m_gatherTimer = new QTimer(this);
        m_gatherTimer->setSingleShot(true);
        m_gatherTimer->setInterval(kCheckGatherMs);
        connect(m_gatherTimer, &QTimer::timeout, this, &FarmSession::flushChecks);
    }
    m_gatherTimer->start();   // from the last frame read: the group fills while frames come
}

void FarmSession::handleReadyFrames()
{
    // Frames that came whole are handled even when the connection is closing, as they were read.
    while (!m_pending.empty()) {
        int checked = -1;
        if (m_pending.front().check) {
            checked = m_pending.front().check->result.load();
            if (checked < 0)
                return;   // its pool job calls again
        }
        const Pending p = std::move(m_pending.front());
        m_pending.pop_front();
        m_server->handleFrame(*this, p.head, p.body, checked);
    }
    if (m_retired)
        deleteLater();
}

void FarmSession::retire()
{
    m_retired = true;
    flushChecks();
    if (m_pending.empty())
        deleteLater();
}

void FarmSession::reply(int sn, int module, int cmd, int state, const QByteArray &body, qint64 value, int type)
{
    writeFrame(buildReplyPacket(sn, type, module, cmd, value, state, body));
}

void FarmSession::replyJson(int sn, int module, int cmd, int state, const QVariantMap &body, qint64 value)
{
    // One writer for every reply of the farm: the client's own (64-bit ids exact, keys sorted).
    reply(sn, module, cmd, state, CompactJson::write(body), value);
}

void FarmSession::replyJson(int sn, int module, int cmd, int state, const QJsonObject &body, qint64 value)
{
    replyJson(sn, module, cmd, state, body.toVariantMap(), value);
}

void FarmSession::replyJson(const ReceivedFrame &req, int state, const QVariantMap &body, qint64 value)
{
    replyJson(req.sn, req.module, req.cmd, state, body, value);
}

void FarmSession::replyJson(const ReceivedFrame &req, int state, const QJsonObject &body, qint64 value)
{
    replyJson(req.sn, req.module, req.cmd, state, body.toVariantMap(), value);
}

void FarmSession::replyFrame(const QByteArray &frame)
{
    writeFrame(frame);
}

void FarmSession::sendRaw(const QByteArray &bytes)
{
    writeNow(bytes);
}

void FarmSession::close()
{
    if (m_closing)
        return;
    flushCoalesced();
    m_closing = true;
    if (!m_splitting)   // else the last piece hangs up
        m_socket->disconnectFromHost();
}

void FarmSession::writeFrame(const QByteArray &frame)
{
    const QByteArray bytes = m_delivery.garbageBefore.isEmpty() ? frame : m_delivery.garbageBefore + frame;
    if (m_delivery.coalesce) {
        m_coalesced += bytes;
        if (!m_coalesceTimer) {
            m_coalesceTimer = new QTimer(this);
            m_coalesceTimer->setSingleShot(true);
            connect(m_coalesceTimer, &QTimer::timeout, this, &FarmSession::flushCoalesced);
        }
        if (!m_coalesceTimer->isActive())
            m_coalesceTimer->start(m_delivery.coalesceMs);
        return;
    }
    if (m_delivery.splitBytes > 0)
        writeSplit(bytes);
    else
        writeNow(bytes);
}

void FarmSession::flushCoalesced()
{
    if (m_coalesced.isEmpty())
        return;
    const QByteArray bytes = m_coalesced;
    m_coalesced.clear();
    writeNow(bytes);
}

void FarmSession::writeSplit(const QByteArray &bytes)
{
    for (int pos = 0; pos < bytes.size(); pos += m_delivery.splitBytes)
        m_splitQueue.append(bytes.mid(pos, m_delivery.splitBytes));
    if (m_splitting)
        return;
    m_splitting = true;
    writeNextPiece();
}

void FarmSession::writeNextPiece()
{
    // One piece per timer turn, so the pieces leave as separate segments.
    if (m_splitQueue.isEmpty() || m_socket->state() != QAbstractSocket::ConnectedState) {
        m_splitting = false;
        if (m_closing)
            m_socket->disconnectFromHost();
        return;
    }
    writeNow(m_splitQueue.takeFirst());
    m_socket->flush();
    QTimer::singleShot(m_delivery.splitDelayMs, this, &FarmSession::writeNextPiece);
}

void FarmSession::writeNow(const QByteArray &bytes)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (m_dropAfterSent >= 0 && m_sent + bytes.size() >= m_dropAfterSent) {
        const qint64 allowed = m_dropAfterSent - m_sent;
        m_socket->write(bytes.constData(), allowed);
        m_sent += allowed;
        m_socket->flush();
        m_closing = true;
        m_socket->disconnectFromHost();
        return;
    }
    // A large frame with nothing waiting before it goes to the system straight from its buffer;
    // only what the system cannot take yet is copied into the socket's own.
    qint64 direct = 0;
    if (bytes.size() >= kDirectWriteBytes && m_socket->bytesToWrite() == 0)
        direct = qMax<qint64>(0, platform::sendWithoutWaiting(m_socket->socketDescriptor(), bytes.constData(), bytes.size()));
    if (direct < bytes.size())
        m_socket->write(bytes.constData() + direct, bytes.size() - direct);
    m_sent += bytes.size();
}
