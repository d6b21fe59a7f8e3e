// Winsock over Linux sockets (through PosixNet: the two sets of names never meet in one file).

#include "Winsock.h"

#include "PosixNet.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace {

// Offers a small part of Winsock, IPv4 TCP with name lookup and read polling, on top of the
// posixnet helpers. A program must call WSAStartup first: the socket calls, select and
// gethostbyname check the shared start count and fail while it is zero. Each call turns its SOCKET
// into a descriptor, runs the helper and stores a failure in this per-thread error, which
// WSAGetLastError reads. The byte-order and address functions need no startup.
thread_local int t_wsaError = 0;
// Code that WSAStartup returns instead of starting; 0 lets it proceed.
std::atomic<int> g_startupFailure{0};
// Successful startups not yet matched by a WSACleanup.
std::atomic<int> g_started{0};

// A SOCKET is the descriptor plus one, so that descriptor 0 is never the null handle.
int fdOf(SOCKET s)
{
    // Both invalid forms map to -1. Otherwise SOCKET 6 is descriptor 5, the reverse of socketOf.
    return s == INVALID_SOCKET || s == 0 ? -1 : static_cast<int>(s - 1);
}

SOCKET socketOf(int fd)
{
    return static_cast<SOCKET>(fd) + 1;
}

// Returns SOCKET_ERROR so that callers can record the error and leave in one statement.
int failed(int error)
{
    t_wsaError = error;
    return SOCKET_ERROR;
}

bool notStarted()
{
    if (g_started.load() > 0)
        return false;
    t_wsaError = WSANOTINITIALISED;
    return true;
}

} // namespace

namespace win32 {
void setWsaStartupFailure(int error)
{
    g_startupFailure = error;
}
} // namespace win32

int WSAStartup(WORD versionRequested, LPWSADATA data)
{
    if (!data)
        return WSAEFAULT;
    // Startup failures are returned directly and not stored as the thread's last error.
    if (const int e = g_startupFailure.load())
        return e;
    std::memset(data, 0, sizeof(*data));
    // The major version is in the low byte. A request for exactly 1.1 gets 1.1; others that pass
    // the check below get 2.2, even a request for 2.0.
    const WORD granted = versionRequested == MAKEWORD(1, 1) ? MAKEWORD(1, 1) : MAKEWORD(2, 2);
    if (LOBYTE(versionRequested) < 1)
        return WSAVERNOTSUPPORTED;
    data->wVersion = granted;
    data->wHighVersion = MAKEWORD(2, 2);
    std::strcpy(data->szDescription, "WinSock 2.0");
    std::strcpy(data->szSystemStatus, "Running");
    // Counted only on success, so a refused startup needs no WSACleanup.
    ++g_started;
    return 0;
}

int WSACleanup()
{
    if (g_started.load() <= 0)
        return failed(WSANOTINITIALISED);
    // Only lowers the count; open sockets are not closed here.
    --g_started;
    return 0;
}

int WSAGetLastError()
{
    return t_wsaError;
}

void WSASetLastError(int error)
{
    t_wsaError = error;
}

SOCKET socket(int af, int type, int protocol)
{
    if (notStarted())
        return INVALID_SOCKET;
    if (af != AF_INET || type != SOCK_STREAM || (protocol != 0 && protocol != IPPROTO_TCP)) {
        t_wsaError = WSAEAFNOSUPPORT;
        return INVALID_SOCKET;
    }
    int error = 0;
    const int fd = win32::posixnet::openTcp(&error);
    if (fd < 0) {
        t_wsaError = error;
        return INVALID_SOCKET;
    }
    return socketOf(fd);
}

int connect(SOCKET s, const struct sockaddr *name, int length)
{
    if (notStarted())
        return SOCKET_ERROR;
    // The length is checked before the cast, so the fields read below lie within what the caller
    // says it passed.
    if (!name || length < static_cast<int>(sizeof(sockaddr_in)))
        return failed(WSAEFAULT);
    const sockaddr_in *in = reinterpret_cast<const sockaddr_in *>(name);
    if (in->sin_family != AF_INET)
        return failed(WSAEAFNOSUPPORT);
    int error = 0;
    // Address and port go on as stored in the structure, in network order, without swapping.
    if (win32::posixnet::connectIpv4(fdOf(s), in->sin_addr.s_addr, in->sin_port, &error) < 0)
        return failed(error);
    return 0;
}

int send(SOCKET s, const char *buffer, int length, int)
{
    if (notStarted())
        return SOCKET_ERROR;
    // A null buffer is accepted when there is nothing to send; recv always wants one.
    if (length < 0 || (!buffer && length > 0))
        return failed(WSAEFAULT);
    int error = 0;
    const long n = win32::posixnet::sendAll(fdOf(s), buffer, static_cast<std::size_t>(length), &error);
    return n < 0 ? failed(error) : static_cast<int>(n);
}

int recv(SOCKET s, char *buffer, int length, int)
{
    if (notStarted())
        return SOCKET_ERROR;
    if (length < 0 || !buffer)
        return failed(WSAEFAULT);
    int error = 0;
    const long n = win32::posixnet::receive(fdOf(s), buffer, static_cast<std::size_t>(length), &error);
    return n < 0 ? failed(error) : static_cast<int>(n);
}

int closesocket(SOCKET s)
{
    if (notStarted())
        return SOCKET_ERROR;
    int error = 0;
    if (fdOf(s) < 0)
        return failed(WSAENOTSOCK);
    return win32::posixnet::closeFd(fdOf(s), &error) < 0 ? failed(error) : 0;
}

int __WSAFDIsSet(SOCKET s, fd_set *set)
{
    for (u_int i = 0; set && i < set->fd_count; ++i) {
        if (set->fd_array[i] == s)
            return 1;
    }
    return 0;
}

int select(int, fd_set *readfds, fd_set *writefds, fd_set *exceptfds, const struct timeval *timeout)
{
    if (notStarted())
        return SOCKET_ERROR;
    if ((writefds && writefds->fd_count) || (exceptfds && exceptfds->fd_count))
        return failed(WSAEINVAL); // not used by the plug-in
    if (!readfds || readfds->fd_count == 0)
        return failed(WSAEINVAL);
    std::vector<int> fds;
    for (u_int i = 0; i < readfds->fd_count; ++i)
        fds.push_back(fdOf(readfds->fd_array[i]));
    // Microseconds are rounded up so that a short wait doesn't become no wait: 1 s and 1500 us
    // give 1000 + 2 = 1002 ms. A null timeout becomes -1, poll's value for no limit.
    const long long ms = timeout ? timeout->tv_sec * 1000LL + (timeout->tv_usec + 999) / 1000 : -1;
    std::vector<int> ready;
    int error = 0;
    const int n = win32::posixnet::pollRead(fds, ms, &ready, &error);
    if (n < 0)
        return failed(error);
    // The caller's set is rewritten to hold just the ready sockets, so it must be refilled before
    // the next select. On failure it is left as it was.
    FD_ZERO(readfds);
    for (int fd : ready)
        readfds->fd_array[readfds->fd_count++] = socketOf(fd);
    return n;
}

struct hostent *gethostbyname(const char *name)
{
    // The result points into these, so it holds only until the same thread's next lookup.
    thread_local hostent entry;
    thread_local std::string hostName;
    thread_local std::vector<std::uint32_t> addresses;
    thread_local std::vector<char *> list;
    if (notStarted())
        return nullptr;
    addresses.clear();
    int error = 0;
    if (!name || !win32::posixnet::resolveIpv4(name, &addresses, &error)) {
        t_wsaError = WSAHOST_NOT_FOUND;
        return nullptr;
    }
    hostName = name;
    list.clear();
    // The list points at the elements of addresses, so that vector must not grow after this loop.
    // A null pointer ends the list.
    for (std::uint32_t &a : addresses)
        list.push_back(reinterpret_cast<char *>(&a));
    list.push_back(nullptr);
    static char *noAliases[] = {nullptr};
    entry.h_name = &hostName[0];
    entry.h_aliases = noAliases;
    entry.h_addrtype = AF_INET;
    entry.h_length = 4;
    entry.h_addr_list = list.data();
    return &entry;
}

u_short htons(u_short value)
{
    // Swaps the two bytes: 0x1F90 becomes 0x901F. Swapping twice restores the value, so ntohs can
    // reuse it.
    return static_cast<u_short>((value >> 8) | (value << 8));
}

u_short ntohs(u_short value)
{
    return htons(value);
}

u_long htonl(u_long value)
{
    // u_long is 64 bits wide on 64-bit Linux, so the value is cut to 32 bits before the swap:
    // 0x7F000001 becomes 0x0100007F.
    const std::uint32_t v = static_cast<std::uint32_t>(value);
    return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

unsigned long inet_addr(const char *text)
{
    unsigned a, b, c, d;
    char tail;
    if (!text || std::sscanf(text, "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4 || a > 255 || b > 255 || c > 255 || d > 255)
        return INADDR_NONE;
    // Network order in memory: the first byte first.
    const BYTE bytes[4] = {static_cast<BYTE>(a), static_cast<BYTE>(b), static_cast<BYTE>(c), static_cast<BYTE>(d)};
    std::uint32_t out;
    std::memcpy(&out, bytes, 4);
    return out;
}
