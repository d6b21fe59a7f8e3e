#pragma once
// The Winsock calls the plug-in makes (price query, job hand-off), over Linux sockets.
// Layouts are Winsock's: SOCKET is an unsigned handle, fd_set a count and an array of sockets;
// select runs over poll; errors come back as the WSAE* codes Windows users see.

#include "Win32.h"

// The C library declares its own fd_set and timeval (stdlib.h pulls them in): take them in first,
// then let these names mean Winsock's.
#include <sys/select.h>
#undef FD_ZERO
#undef FD_SET
#undef FD_ISSET
#undef FD_SETSIZE
#define fd_set win32_fd_set
#define timeval win32_timeval

typedef std::uintptr_t SOCKET;
typedef unsigned short u_short;
typedef unsigned int u_int;
typedef unsigned long u_long;

#define INVALID_SOCKET (static_cast<SOCKET>(~0))
#define SOCKET_ERROR (-1)
#define AF_INET 2
#define SOCK_STREAM 1
#define IPPROTO_TCP 6
#define INADDR_NONE 0xffffffffu
#define MAKEWORD(a, b) static_cast<WORD>((static_cast<BYTE>(a)) | (static_cast<WORD>(static_cast<BYTE>(b)) << 8))
#define LOBYTE(w) static_cast<BYTE>((w) & 0xff)
#define HIBYTE(w) static_cast<BYTE>(((w) >> 8) & 0xff)

#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAENOTSOCK 10038
#define WSAEMSGSIZE 10040
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAENOTCONN 10057
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAEHOSTUNREACH 10065
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSAHOST_NOT_FOUND 11001
#define WSANO_DATA 11004

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

typedef struct WSAData {
    WORD wVersion;
    WORD wHighVersion;
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char *lpVendorInfo;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
} WSADATA, *LPWSADATA;

struct in_addr {
    union {
        struct { BYTE s_b1, s_b2, s_b3, s_b4; } S_un_b;
        u_long S_addr_long;
        std::uint32_t S_addr;
    } S_un;
};
#define s_addr S_un.S_addr

struct sockaddr {
    u_short sa_family;
    char sa_data[14];
};

struct sockaddr_in {
    short sin_family;
    u_short sin_port;
    struct in_addr sin_addr;
    char sin_zero[8];
};

struct hostent {
    char *h_name;
    char **h_aliases;
    short h_addrtype;
    short h_length;
    char **h_addr_list;
};
#define h_addr h_addr_list[0]

#ifndef FD_SETSIZE
#define FD_SETSIZE 64
#endif
struct fd_set {
    u_int fd_count;
    SOCKET fd_array[FD_SETSIZE];
};

struct timeval {
    long tv_sec;
    long tv_usec;
};

#define FD_ZERO(set) ((set)->fd_count = 0)
#define FD_SET(s, set)                                                        \
    do {                                                                      \
        u_int i_;                                                             \
        for (i_ = 0; i_ < (set)->fd_count; ++i_)                              \
            if ((set)->fd_array[i_] == (s))                                   \
                break;                                                        \
        if (i_ == (set)->fd_count && (set)->fd_count < FD_SETSIZE)            \
            (set)->fd_array[(set)->fd_count++] = (s);                         \
    } while (0)
int __WSAFDIsSet(SOCKET s, fd_set *set);
#define FD_ISSET(s, set) __WSAFDIsSet(static_cast<SOCKET>(s), (set))

// WSAStartup grants 1.1 or 2.2 (what was asked, when it is one of them).
int WSAStartup(WORD versionRequested, LPWSADATA data);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);

SOCKET socket(int af, int type, int protocol);
int connect(SOCKET s, const struct sockaddr *name, int length);
int send(SOCKET s, const char *buffer, int length, int flags);
int recv(SOCKET s, char *buffer, int length, int flags);
int closesocket(SOCKET s);
// Only reading sets are supported (the plug-in waits for replies); nfds is ignored, as on Windows.
int select(int nfds, fd_set *readfds, fd_set *writefds, fd_set *exceptfds, const struct timeval *timeout);
// The result is kept per thread: several price threads resolve at once.
struct hostent *gethostbyname(const char *name);
u_short htons(u_short value);
u_short ntohs(u_short value);
u_long htonl(u_long value);
unsigned long inet_addr(const char *text);

namespace win32 {
// Makes WSAStartup fail with the given code (0: works again); for tests of the failure paths.
void setWsaStartupFailure(int error);
} // namespace win32
