#pragma once
// Linux socket calls behind the Winsock layer, kept apart so that the two sets of names never meet.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace win32 {
namespace posixnet {

// Each returns -1 with the Winsock error code in *error on failure.
int openTcp(int *error);
int connectIpv4(int fd, std::uint32_t addressNetworkOrder, std::uint16_t portNetworkOrder, int *error);
long sendAll(int fd, const char *data, std::size_t size, int *error);
long receive(int fd, char *data, std::size_t size, int *error);
int closeFd(int fd, int *error);
// Waits until any fd can be read; timeoutMs < 0 waits for ever. Fills ready; returns the count.
int pollRead(const std::vector<int> &fds, long long timeoutMs, std::vector<int> *ready, int *error);
// IPv4 addresses of a host name, in network order.
bool resolveIpv4(const std::string &name, std::vector<std::uint32_t> *addresses, int *error);

} // namespace posixnet
} // namespace win32
