/*
 * Carries IPv4 TCP traffic over plain Linux descriptors and reports failures as Winsock error
 * codes. A descriptor from openTcp goes to connectIpv4, then to sendAll and receive, and ends in
 * closeFd; nothing is remembered between calls. Failed socket calls pass through failWith, which
 * translates errno, while the name lookup sets its code itself. Addresses and ports stay in
 * network order throughout.
 */
#include "PosixNet.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace win32 {
namespace posixnet {

namespace {

int wsaError(int e)
{
    switch (e) {
    case EINTR: return 10004;
    case EBADF: return 10009;
    case EACCES: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE: return 10024;
    case EAGAIN: return 10035;
    case ENOTSOCK: return 10038;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ECONNABORTED: return 10053;
    case ECONNRESET:
    // Winsock has no broken-pipe code, so writing to a closed connection reads as a reset.
    case EPIPE: return 10054;
    case ENOBUFS: return 10055;
    case ENOTCONN: return 10057;
    case ETIMEDOUT: return 10060;
    case ECONNREFUSED: return 10061;
    case EHOSTUNREACH: return 10065;
    default: return 10022;
    }
}

// Call it straight after the failing call, before anything else can change errno.
int failWith(int *error)
{
    *error = wsaError(errno);
    return -1;
}

} // namespace

int openTcp(int *error)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    return fd < 0 ? failWith(error) : fd;
}

int connectIpv4(int fd, std::uint32_t address, std::uint16_t port, int *error)
{
    sockaddr_in in;
    std::memset(&in, 0, sizeof(in));
    in.sin_family = AF_INET;
    // Already in network order, so no htons here.
    in.sin_port = port;
    in.sin_addr.s_addr = address;
    int r;
    do {
        r = ::connect(fd, reinterpret_cast<const sockaddr *>(&in), sizeof(in));
    } while (r < 0 && errno == EINTR);
    return r < 0 ? failWith(error) : 0;
}

long sendAll(int fd, const char *data, std::size_t size, int *error)
{
    std::size_t done = 0;
    while (done < size) {
        // MSG_NOSIGNAL turns a SIGPIPE, which would by default end the process, into EPIPE. A send
        // may take only part: of 1000 bytes, 600 may go first and the loop offers the other 400.
        const ssize_t n = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failWith(error);
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

// Returns 0 when the peer has closed its side in order.
long receive(int fd, char *data, std::size_t size, int *error)
{
    ssize_t n;
    do {
        n = ::recv(fd, data, size, 0);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? failWith(error) : static_cast<long>(n);
}

int closeFd(int fd, int *error)
{
    // Not retried on EINTR: Linux has already released the descriptor, and its number may belong
    // to another thread by then.
    return ::close(fd) < 0 ? failWith(error) : 0;
}

int pollRead(const std::vector<int> &fds, long long timeoutMs, std::vector<int> *ready, int *error)
{
    std::vector<pollfd> polls;
    for (int fd : fds)
        polls.push_back(pollfd{fd, POLLIN, 0});
    int r;
    do {
        r = ::poll(polls.data(), polls.size(), timeoutMs < 0 ? -1 : static_cast<int>(timeoutMs));
    } while (r < 0 && errno == EINTR);
    if (r < 0)
        return failWith(error);
    ready->clear();
    for (const pollfd &p : polls) {
        // A hang-up or error counts as readable, because recv then returns at once and tells the
        // caller. On a timeout ready is empty and the result 0.
        if (p.revents & (POLLIN | POLLHUP | POLLERR))
            ready->push_back(p.fd);
    }
    return static_cast<int>(ready->size());
}

bool resolveIpv4(const std::string &name, std::vector<std::uint32_t> *addresses, int *error)
{
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *result = nullptr;
    // getaddrinfo reports through its return value, not errno, so failWith cannot serve here.
    if (name.empty() || ::getaddrinfo(name.c_str(), nullptr, &hints, &result) != 0 || !result) {
        *error = 11001;
        return false;
    }
    for (addrinfo *a = result; a; a = a->ai_next)
        addresses->push_back(reinterpret_cast<sockaddr_in *>(a->ai_addr)->sin_addr.s_addr);
    ::freeaddrinfo(result);
    return !addresses->empty();
}

} // namespace posixnet
} // namespace win32
