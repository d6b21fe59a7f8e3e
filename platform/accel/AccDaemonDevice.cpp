/*
 * Forwards device opens, control calls and queries to a daemon over a Unix socket, with a JSON
 * header line and, for control calls, raw bytes behind it. Status, notify and adapter queries use
 * a connection for one exchange, while an open handle keeps its own for synchronous calls. An
 * overlapped call gets a further connection and a thread that waits for its completion. The
 * connection mutex guards the handle map and the request lists; cancel, close and destruction all
 * end the waiting threads through the same reaping step.
 */
#include "AccDaemonDevice.h"

#include "AccSystem.h"
#include "AccWinCodes.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::acc {

namespace {
// Bounds each single send or receive on the socket, not the exchange as a whole.
constexpr int kReplyTimeoutMs = 5000;

std::string requestHeader(std::uint32_t code, const std::uint8_t *in, std::uint32_t inSize, std::uint32_t outSize,
                          bool overlapped)
{
    QJsonObject o;
    o.insert(QStringLiteral("op"), QStringLiteral("ioctl"));
    o.insert(QStringLiteral("code"), double(code));
    // Null input is announced as 0 bytes because sendRequest then appends none; header and body
    // must agree, or the daemon would lose its place in the stream.
    o.insert(QStringLiteral("inBytes"), double(in ? inSize : 0));
    o.insert(QStringLiteral("out"), double(outSize));
    if (overlapped)
        o.insert(QStringLiteral("overlapped"), true);
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

bool parseLine(const std::string &line, QJsonObject *o)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    *o = doc.object();
    return true;
}

// Copies the reply's output bytes; the count actually copied.
std::uint32_t copyOut(const std::string &bytes, std::uint8_t *out, std::uint32_t outSize)
{
    // The cast loses nothing, as readReply caps the payload at kMaxPayload. For 100 bytes and room
    // for 64, the count is 64 and the rest is dropped.
    const std::uint32_t n = std::uint32_t(bytes.size()) < outSize ? std::uint32_t(bytes.size()) : outSize;
    if (n && out)
        std::memcpy(out, bytes.data(), n);
    return n;
}

constexpr std::uint32_t kMaxPayload = 16u * 1024 * 1024;

// A request: its header line, then its input bytes as they are.
bool sendRequest(int fd, std::uint32_t code, const std::uint8_t *in, std::uint32_t inSize, std::uint32_t outSize,
                 bool overlapped)
{
    // Compact JSON holds no raw line break, so the first one in the stream ends the header even
    // when the input bytes contain more.
    std::string data = requestHeader(code, in, inSize, outSize, overlapped) + '\n';
    if (in && inSize)
        data.append(reinterpret_cast<const char *>(in), inSize);
    std::size_t done = 0;
    while (done < data.size()) {
        // A stream socket may take only part of the data, hence the loop; MSG_NOSIGNAL turns a
        // closed peer into an error return instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

// A reply: its header line, then "outBytes" bytes.
bool readReply(int fd, std::string *buffer, QJsonObject *o, std::string *payload)
{
    std::string line;
    if (!DaemonDevice::readLine(fd, buffer, &line) || !parseLine(line, o))
        return false;
    // A missing "outBytes" means a reply without payload. The range is checked before the
    // conversion and before the buffer grows to meet the size.
    const double size = o->value(QStringLiteral("outBytes")).toDouble(0);
    if (size < 0 || size > kMaxPayload)
        return false;
    const std::size_t need = std::size_t(size);
    // readLine may already have received part of the payload. If a 40-byte header line and 100
    // payload bytes arrive as 90 bytes first, 50 are in the buffer and 50 are still to come.
    while (buffer->size() < need) {
        char chunk[65536];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        buffer->append(chunk, std::size_t(n));
    }
    *payload = buffer->substr(0, need);
    // Bytes past the payload stay in the buffer for the next reply on the same connection.
    buffer->erase(0, need);
    return true;
}

} // namespace

// One overlapped request with its own socket and receive buffer. It is held by pointer because its
// reader thread keeps its address, which must not change when the request list does.
struct DaemonDevice::Async
{
    int fd = -1;
    std::string buffer;
    std::thread reader;
    std::atomic<bool> finished{false};
};

DaemonDevice::DaemonDevice(std::string socketPath) : m_socketPath(std::move(socketPath)) {}

DaemonDevice::~DaemonDevice()
{
    std::lock_guard<std::mutex> lock(m_connMutex);
    // Unfinished requests are ended first, since destroying a std::thread that is still joinable
    // terminates the process.
    for (auto &entry : m_connections) {
        reap(*entry.second, true);
        if (entry.second->fd >= 0)
            ::close(entry.second->fd);
    }
}

std::string DaemonDevice::path() const
{
    return m_socketPath.empty() ? driverSocketPath() : m_socketPath;
}

int DaemonDevice::connectTo(const std::string &path, int timeoutMs)
{
    sockaddr_un addr{};
    // A path exactly as long as sun_path is refused too, because the terminating null must also
    // fit.
    if (path.empty() || path.size() >= sizeof addr.sun_path)
        return -1;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    // Another user's process listening there (put in while the folder was open) is not this
    // user's driver, as the daemon takes no other user's client.
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    // 1500 ms becomes 1 s and 500000 us. Zero or less sets no time-out, so sends and receives can
    // block without limit.
    if (timeoutMs > 0) {
        timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }
    return fd;
}

bool DaemonDevice::writeLine(int fd, const std::string &line)
{
    std::string data = line + '\n';
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

bool DaemonDevice::readLine(int fd, std::string *buffer, std::string *line)
{
    for (;;) {
        // The buffer is searched before receiving, because an earlier call may have left a
        // complete line in it; waiting for more data first could then stall.
        const std::size_t nl = buffer->find('\n');
        if (nl != std::string::npos) {
            *line = buffer->substr(0, nl);
            buffer->erase(0, nl + 1);
            return true;
        }
        char chunk[65536];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        buffer->append(chunk, std::size_t(n));
    }
}

bool DaemonDevice::deviceExists()
{
    struct stat st;
    // Tells only that a socket file is there; whether a daemon answers on it is for serviceRunning
    // to find out.
    return ::stat(path().c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

bool DaemonDevice::serviceRunning()
{
    const int fd = connectTo(path(), kReplyTimeoutMs);
    if (fd < 0)
        return false;
    std::string buffer, line;
    QJsonObject o;
    // The chain stops at the first failed step, and the socket is closed after it in either case.
    const bool ok = writeLine(fd, "{\"op\":\"status\"}") && readLine(fd, &buffer, &line) && parseLine(line, &o) &&
                    o.value(QStringLiteral("running")).toBool();
    ::close(fd);
    return ok;
}

bool DaemonDevice::notifyPids(const std::vector<std::uint32_t> &pids)
{
    const int fd = connectTo(path(), kReplyTimeoutMs);
    if (fd < 0)
        return false;
    QJsonArray list;
    for (const std::uint32_t pid : pids)
        list.append(double(pid));
    QJsonObject request;
    request.insert(QStringLiteral("op"), QStringLiteral("notify"));
    request.insert(QStringLiteral("pids"), list);
    std::string buffer, line;
    QJsonObject o;
    const bool ok = writeLine(fd, QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString()) &&
                    readLine(fd, &buffer, &line) && parseLine(line, &o) && o.value(QStringLiteral("ok")).toBool();
    ::close(fd);
    return ok;
}

bool DaemonDevice::adapters(std::vector<std::pair<std::uint64_t, std::string>> *out)
{
    out->clear();
    const int fd = connectTo(path(), kReplyTimeoutMs);
    if (fd < 0)
        return false;
    std::string buffer, line;
    QJsonObject o;
    const bool ok = writeLine(fd, "{\"op\":\"adapters\"}") && readLine(fd, &buffer, &line) && parseLine(line, &o) &&
                    o.value(QStringLiteral("adapters")).isArray();
    ::close(fd);
    if (!ok)
        return false;
    for (const QJsonValue &v : o.value(QStringLiteral("adapters")).toArray()) {
        const QJsonObject a = v.toObject();
        const double luid = a.value(QStringLiteral("luid")).toDouble(0);
        const QString name = a.value(QStringLiteral("name")).toString();
        // JSON numbers arrive as doubles, which hold integers exactly only up to 2^53, so larger
        // ids are skipped rather than rounded. Skipped entries do not make the call fail.
        if (luid >= 1 && luid < 9007199254740992.0 && !name.isEmpty())
            out->emplace_back(std::uint64_t(luid), name.toStdString());
    }
    return true;
}

std::uint32_t DaemonDevice::backendOpen(DeviceHandle handle)
{
    // Connects before taking the lock, so a slow daemon does not hold up other handles.
    const int fd = connectTo(path(), kReplyTimeoutMs);
    if (fd < 0)
        return wincode::ERROR_FILE_NOT_FOUND_;
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    std::lock_guard<std::mutex> lock(m_connMutex);
    m_connections[handle] = std::move(c);
    return 0;
}

void DaemonDevice::backendClose(DeviceHandle handle)
{
    std::unique_ptr<Connection> c;
    {
        // The entry leaves the map under the lock, but the joining and closing happen after it is
        // released, so other handles need not wait for this one's threads.
        std::lock_guard<std::mutex> lock(m_connMutex);
        const auto it = m_connections.find(handle);
        if (it == m_connections.end())
            return;
        c = std::move(it->second);
        m_connections.erase(it);
    }
    reap(*c, true);
    if (c->fd >= 0)
        ::close(c->fd);
}

std::uint32_t DaemonDevice::backendControl(DeviceHandle handle, std::uint32_t code, const std::uint8_t *in,
                                           std::uint32_t inSize, std::uint8_t *out, std::uint32_t outSize,
                                           std::uint32_t *bytes)
{
    Connection *c;
    {
        std::lock_guard<std::mutex> lock(m_connMutex);
        const auto it = m_connections.find(handle);
        if (it == m_connections.end())
            return wincode::ERROR_INVALID_HANDLE_;
        c = it->second.get();
    }
    std::string payload;
    QJsonObject o;
    // A daemon that went away or answers nonsense is a device that does not work.
    if (!sendRequest(c->fd, code, in, inSize, outSize, false) || !readReply(c->fd, &c->buffer, &o, &payload))
        return wincode::ERROR_GEN_FAILURE_;
    // A reply without "error" counts as failure 31, not as success.
    const std::uint32_t error = std::uint32_t(o.value(QStringLiteral("error")).toDouble(31));
    const std::uint32_t copied = copyOut(payload, out, outSize);
    *bytes = std::uint32_t(o.value(QStringLiteral("bytes")).toDouble(copied));
    // On success a claimed count larger than the caller's buffer is replaced: with room for 64, a
    // claim of 100 and 64 bytes copied, the result is 64.
    if (*bytes > outSize && error == 0)
        *bytes = copied;
    return error;
}

std::uint32_t DaemonDevice::backendStart(DeviceHandle handle, std::uint32_t code, const std::uint8_t *in,
                                         std::uint32_t inSize, std::uint8_t *out, std::uint32_t outSize,
                                         Overlapped *overlapped)
{
    std::lock_guard<std::mutex> lock(m_connMutex);
    const auto it = m_connections.find(handle);
    if (it == m_connections.end())
        return wincode::ERROR_INVALID_HANDLE_;
    Connection &c = *it->second;
    // Clears away requests whose threads are done, without waiting for pending ones, so the list
    // does not grow with every call.
    reap(c, false);
    auto request = std::make_unique<Async>();
    request->fd = connectTo(path(), kReplyTimeoutMs);
    if (request->fd < 0)
        return wincode::ERROR_GEN_FAILURE_;
    std::string payload;
    QJsonObject o;
    if (!sendRequest(request->fd, code, in, inSize, outSize, true) ||
        !readReply(request->fd, &request->buffer, &o, &payload)) {
        ::close(request->fd);
        return wincode::ERROR_GEN_FAILURE_;
    }
    const std::uint32_t error = std::uint32_t(o.value(QStringLiteral("error")).toDouble(31));
    // The first reply says whether the request is pending. If not, no thread is started: success
    // completes the overlapped here, and an error is only returned.
    if (error != wincode::ERROR_IO_PENDING_) {
        if (error == 0)
            complete(overlapped, 0, copyOut(payload, out, outSize));
        ::close(request->fd);
        return error;
    }
    // The completion may take as long as the driver likes: no receive time-out from here on.
    timeval none{0, 0};
    ::setsockopt(request->fd, SOL_SOCKET, SO_RCVTIMEO, &none, sizeof none);
    // The thread uses this raw pointer after the owner has moved into the list; that holds because
    // reap joins the thread before erasing the request. The output buffer and the overlapped must
    // likewise outlive the completion.
    Async *a = request.get();
    a->reader = std::thread([a, out, outSize, overlapped] {
        std::string bytes;
        QJsonObject done;
        if (readReply(a->fd, &a->buffer, &done, &bytes)) {
            const std::uint32_t copied = copyOut(bytes, out, outSize);
            // A second reply without "status" completes with a failure status, not with 0.
            complete(overlapped, std::uint32_t(done.value(QStringLiteral("status")).toDouble(0xC0000001u)), copied);
        } else {
            // Reached when reap shuts the socket down and also when the daemon goes away or sends
            // a malformed reply; the waiter sees a cancellation in each case.
            complete(overlapped, wincode::STATUS_CANCELLED_, 0);
        }
        // Set last, after the completion, so a reap that skips pending requests joins only threads
        // with nothing left to do.
        a->finished = true;
    });
    c.requests.push_back(std::move(request));
    return wincode::ERROR_IO_PENDING_;
}

// Ends the overlapped requests only; the handle's own connection stays open for further
// synchronous calls.
void DaemonDevice::backendCancel(DeviceHandle handle)
{
    std::lock_guard<std::mutex> lock(m_connMutex);
    const auto it = m_connections.find(handle);
    if (it != m_connections.end())
        reap(*it->second, true);
}

void DaemonDevice::reap(Connection &c, bool all)
{
    for (auto it = c.requests.begin(); it != c.requests.end();) {
        Async &a = **it;
        if (!all && !a.finished) {
            ++it;
            continue;
        }
        // The shutdown wakes a thread blocked in recv, which has no time-out by now, so the join
        // can return. The descriptor is closed only after the join, or its number could be reused
        // while the thread still reads from it.
        if (!a.finished)
            ::shutdown(a.fd, SHUT_RDWR);
        if (a.reader.joinable())
            a.reader.join();
        ::close(a.fd);
        it = c.requests.erase(it);
    }
}

} // namespace platform::acc
