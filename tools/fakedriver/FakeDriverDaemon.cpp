/*
 * Serves a scripted fake driver to local clients from Qt's event loop. A request is one JSON line,
 * and an ioctl request may be followed by raw input bytes; onReadyRead cuts the stream into these
 * pieces, handleLine picks the operation and handleIoctl runs the call through m_logic. Answers
 * are one JSON line plus any output bytes, and the calls that m_logic has listed go to the
 * recording. An overlapped call that stays pending is filed by socket in m_requests until it
 * completes or its connection closes.
 */
#include "FakeDriverDaemon.h"

#include "AccWinCodes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>

#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::acc::FakeDriverScript;

namespace {

QString hex(const std::vector<std::uint8_t> &bytes)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size())).toHex());
}

QByteArray toBytes(const std::vector<std::uint8_t> &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

// Asks the kernel for the credentials of the process at the other end. When they cannot be read
// the peer counts as a stranger, so the connection is dropped rather than let in.
bool peerIsOwnUser(QLocalSocket *socket)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
}

// A request line is a few MB at most (an 8192-entry block in hex is under 2 MB).
constexpr int kMaxLine = 8 * 1024 * 1024;

} // namespace

FakeDriverDaemon::FakeDriverDaemon(const FakeDriverScript &script, QObject *parent) : QObject(parent)
{
    m_logic.script = script;
}

FakeDriverDaemon::~FakeDriverDaemon()
{
    // m_server is null if listen never got as far as creating it. m_path is filled in only after a
    // successful listen, so a start that failed does not delete the file of another daemon.
    if (m_server) {
        m_server->close();
        QFile::remove(m_path);
    }
}

bool FakeDriverDaemon::listen(const QString &path, QString *errorText)
{
    // A socket file alone does not show that a daemon lives: one left behind by a crash refuses
    // the connection. Only an answer within 200 ms counts as another daemon.
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(200)) {
        *errorText = QStringLiteral("another fake driver answers on %1").arg(path);
        return false;
    }
    // Clears a stale socket file, which would make the bind fail. It has to come after the probe,
    // or it would take the path away from a running daemon.
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        *errorText = QStringLiteral("cannot listen on %1: %2").arg(path, m_server->errorString());
        return false;
    }
    ::chmod(QFile::encodeName(path).constData(), 0600);
    m_path = path;
    connect(m_server, &QLocalServer::newConnection, this, &FakeDriverDaemon::onConnection);
    return true;
}

// Append mode keeps what earlier runs recorded. With an empty path the file stays closed, and
// record() then writes nothing.
bool FakeDriverDaemon::setRecording(const QString &path)
{
    if (path.isEmpty())
        return true;
    m_recording.setFileName(path);
    return m_recording.open(QIODevice::WriteOnly | QIODevice::Append);
}

void FakeDriverDaemon::onConnection()
{
    // One newConnection signal can stand for several waiting clients, so the queue is drained. A
    // refused peer gets no readyRead handler, and nothing it sends is parsed.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!peerIsOwnUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            // Closing a request's connection cancels it.
            m_partial.remove(socket);
            // take() moves the list out of the hash first, so a completion that touches m_requests
            // while cancel runs cannot disturb this loop.
            const QList<std::uint64_t> requests = m_requests.take(socket);
            for (const std::uint64_t request : requests)
                m_logic.cancel(request);
            // The socket is still emitting its own signal here, so it may only be deleted later.
            socket->deleteLater();
        });
    }
}

// A socket is in one of two states: with an entry in m_partial it waits for raw bytes, otherwise
// for a line. The loop goes on until the buffer holds no complete piece, because one signal may
// bring several requests. After a header with inBytes 16, exactly 16 bytes are taken and the next
// byte starts a new line.
void FakeDriverDaemon::onReadyRead(QLocalSocket *socket)
{
    for (;;) {
        const auto partial = m_partial.find(socket);
        if (partial != m_partial.end()) {
            // An ioctl header waits for its input bytes.
            if (socket->bytesAvailable() < partial->need)
                break;
            // The header is copied out because erase() ends the life of the entry it sits in.
            const QJsonObject header = partial->header;
            const QByteArray payload = socket->read(partial->need);
            m_partial.erase(partial);
            handleIoctl(socket, header, payload);
            continue;
        }
        if (!socket->canReadLine())
            break;
        const QByteArray line = socket->readLine().trimmed();
        if (!line.isEmpty())
            handleLine(socket, line);
    }
    // Without a Partial, what is left in the buffer is an unfinished line, and it may not grow
    // without limit. A socket waiting for input is exempt, as handleLine has already bounded its
    // size.
    if (!m_partial.contains(socket) && socket->bytesAvailable() > kMaxLine)
        socket->abort();
}

void FakeDriverDaemon::reply(QLocalSocket *socket, const QJsonObject &object, const QByteArray &payload)
{
    QJsonObject header = object;
    // "bytes" is the count the call reported, "outBytes" the number of raw bytes that follow. They
    // differ if a call reports 100 bytes for a 64-byte buffer: outBytes is then 64. An empty
    // result still says outBytes 0.
    if (!payload.isEmpty() || object.contains(QStringLiteral("bytes")))
        header.insert(QStringLiteral("outBytes"), double(payload.size()));
    socket->write(QJsonDocument(header).toJson(QJsonDocument::Compact) + '\n');
    if (!payload.isEmpty())
        socket->write(payload);
    socket->flush();
}

// fromCall is the length of the call list before the request, so only calls added since then are
// written.
void FakeDriverDaemon::record(std::size_t fromCall)
{
    if (!m_recording.isOpen())
        return;
    for (std::size_t i = fromCall; i < m_logic.calls.size(); ++i) {
        const platform::acc::FakeDriverCall &call = m_logic.calls[i];
        QJsonObject line;
        // toUpper() also turns the prefix into 0X, so it is put back: 0x0012abcd becomes
        // 0x0012ABCD.
        line.insert(QStringLiteral("code"), QStringLiteral("0x%1").arg(call.code, 8, 16, QLatin1Char('0')).toUpper().replace(QStringLiteral("0X"), QStringLiteral("0x")));
        line.insert(QStringLiteral("name"), QString::fromLatin1(platform::acc::controlCodeName(call.code)));
        line.insert(QStringLiteral("in"), hex(call.input));
        line.insert(QStringLiteral("out"), double(call.outSize));
        m_recording.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    }
    m_recording.flush();
}

void FakeDriverDaemon::handleLine(QLocalSocket *socket, const QByteArray &line)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    // Valid JSON that is not an object is refused too. The connection stays open, since the next
    // line can still be found.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        reply(socket, QJsonObject{{QStringLiteral("error"), double(wincode::ERROR_INVALID_PARAMETER_)}});
        return;
    }
    const QJsonObject request = doc.object();
    const QString op = request.value(QStringLiteral("op")).toString();
    if (op == QLatin1String("status")) {
        reply(socket, QJsonObject{{QStringLiteral("running"), true},
                                  {QStringLiteral("levels"), double(m_logic.script.levelCount)}});
    } else if (op == QLatin1String("notify")) {
        std::vector<std::uint32_t> pids;
        for (const QJsonValue &v : request.value(QStringLiteral("pids")).toArray())
            pids.push_back(std::uint32_t(v.toDouble()));
        m_logic.reportPids(pids);
        reply(socket, QJsonObject{{QStringLiteral("ok"), true}});
    } else if (op == QLatin1String("adapters")) {
        QJsonArray list;
        for (const auto &a : m_logic.script.adapters)
            list.append(QJsonObject{{QStringLiteral("luid"), double(a.first)},
                                    {QStringLiteral("name"), QString::fromStdString(a.second)}});
        reply(socket, QJsonObject{{QStringLiteral("adapters"), list}});
    } else if (op == QLatin1String("ioctl")) {
        const double inBytes = request.value(QStringLiteral("inBytes")).toDouble(0);
        // The range is checked before the cast to an integer. A bad size ends the connection,
        // because the input bytes could no longer be told from the next request.
        if (inBytes < 0 || inBytes > kMaxLine) {
            socket->abort();
            return;
        }
        if (inBytes > 0)
            m_partial.insert(socket, Partial{request, qint64(inBytes)});
        else
            handleIoctl(socket, request, QByteArray());
    } else {
        reply(socket, QJsonObject{{QStringLiteral("error"), double(1)}}); // ERROR_INVALID_FUNCTION
    }
}

void FakeDriverDaemon::handleIoctl(QLocalSocket *socket, const QJsonObject &request, const QByteArray &in)
{
    const std::uint32_t code = std::uint32_t(request.value(QStringLiteral("code")).toDouble());
    const double outSize = request.value(QStringLiteral("out")).toDouble();
    // An output size out of range becomes 0; the call still runs, with no room for output.
    const std::uint32_t out = outSize < 0 || outSize > kMaxLine ? 0 : std::uint32_t(outSize);
    const auto *input = reinterpret_cast<const std::uint8_t *>(in.constData());
    const std::size_t before = m_logic.calls.size();

    if (!request.value(QStringLiteral("overlapped")).toBool()) {
        std::vector<std::uint8_t> output(out, 0);
        std::uint32_t bytes = 0;
        const std::uint32_t result = m_logic.control(code, input, std::uint32_t(in.size()), output.data(), out, &bytes);
        record(before);
        output.resize(bytes < out ? bytes : out);
        reply(socket, QJsonObject{{QStringLiteral("error"), double(result)}, {QStringLiteral("bytes"), double(bytes)}},
              toBytes(output));
        return;
    }

    // The driver may complete the request inside start (then its answer follows the pending
    // line) or long after, when only the connection is left to answer on.
    struct Early
    {
        // Tells the callback where it is running: before start() returns it stores its result
        // here, afterwards it writes to the socket itself.
        bool startReturned = false;
        bool done = false;
        QJsonObject completion;
        QByteArray payload;
    };
    // Shared with the callback, which may run long after this function has returned.
    const auto early = std::make_shared<Early>();
    const std::uint64_t id = m_nextRequest++;
    // Turns null when the socket is deleted, so a late completion is dropped instead of reaching a
    // dead pointer.
    QPointer<QLocalSocket> target(socket);
    const std::uint32_t result = m_logic.start(
        id, code, input, std::uint32_t(in.size()), out,
        [this, id, target, early](std::uint32_t status, const std::vector<std::uint8_t> &output) {
            const QJsonObject completion{{QStringLiteral("status"), double(status)},
                                         {QStringLiteral("bytes"), double(output.size())}};
            if (!early->startReturned) {
                early->done = true;
                early->completion = completion;
                early->payload = toBytes(output);
                return;
            }
            if (target) {
                m_requests[target.data()].removeAll(id);
                reply(target.data(), completion, toBytes(output));
            }
        });
    early->startReturned = true;
    record(before);
    // The request ended at once and gets a single answer. A success that completed inside start()
    // carries its output here; with an error only the code is sent.
    if (result != wincode::ERROR_IO_PENDING_) {
        QJsonObject answer{{QStringLiteral("error"), double(result)}};
        if (result == 0 && early->done) {
            answer.insert(QStringLiteral("bytes"), early->completion.value(QStringLiteral("bytes")));
            reply(socket, answer, early->payload);
        } else {
            reply(socket, answer);
        }
        return;
    }
    // The pending line goes out before any completion, so the client can tell the two apart by
    // their order.
    reply(socket, QJsonObject{{QStringLiteral("error"), double(wincode::ERROR_IO_PENDING_)}});
    if (early->done)
        reply(socket, early->completion, early->payload);
    else
        m_requests[socket].append(id);
}
