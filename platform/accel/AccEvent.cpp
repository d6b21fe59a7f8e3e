/*
 * Keeps the event as an eventfd counter: non-zero means set, poll sees that without consuming it,
 * and reset reads it back to zero.
 */
#include "AccEvent.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform::acc {

Event::Event() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Event::~Event()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void Event::set()
{
    // Setting twice leaves the counter as it is.
    if (m_fd < 0 || isSet())
        return;
    const std::uint64_t one = 1;
    while (::write(m_fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void Event::reset()
{
    if (m_fd < 0)
        return;
    std::uint64_t value = 0;
    // On an unset event the non-blocking read fails with EAGAIN, which ends the loop.
    while (::read(m_fd, &value, sizeof value) < 0 && errno == EINTR) {
    }
}

bool Event::isSet() const
{
    return wait(0);
}

bool Event::wait(std::uint32_t timeoutMs) const
{
    if (m_fd < 0)
        return false;
    pollfd p{m_fd, POLLIN, 0};
    // poll takes a signed int, so longer limits are cut to 0x7FFFFFFF.
    const int timeout = timeoutMs == 0xFFFFFFFFu ? -1 : static_cast<int>(timeoutMs > 0x7FFFFFFF ? 0x7FFFFFFF : timeoutMs);
    int rc;
    do {
        rc = ::poll(&p, 1, timeout);
    } while (rc < 0 && errno == EINTR);
    return rc > 0 && (p.revents & POLLIN);
}

} // namespace platform::acc
