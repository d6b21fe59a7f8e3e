#include "ListenBacklog.h"

#include <sys/socket.h>

namespace platform {

bool setListenBacklog(qintptr listeningSocket, int backlog)
{
    // listen() on a socket that already listens only changes its queue.
    return listeningSocket >= 0 && ::listen(int(listeningSocket), backlog) == 0;
}

} // namespace platform
