#pragma once
// How many connections the system queues for a listening socket before the program accepts them.
// A queue that is full drops the next connect's handshake, and the peer tries again only a second
// later: a short queue turns a burst of connects into seconds of waiting.

#include <QtGlobal>

namespace platform {

// Gives the listening socket a queue of backlog connections (the system caps it at its own
// limit); false when the socket is not listening.
bool setListenBacklog(qintptr listeningSocket, int backlog);

} // namespace platform
