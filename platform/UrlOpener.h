#pragma once
// The one way the client opens an outside address: http and https only, handed to the desktop's
// opener (xdg-open) as one argument, detached. Any other scheme is logged and dropped.
// Tests set KORVANE_URL_RECORDER to a file: each address that would be opened is appended to it
// as one line instead.

#include <QString>

namespace platform {

// True for an http or https address with a host.
bool isWebAddress(const QString &url);

// True when the address was handed on (or recorded).
bool openWebAddress(const QString &url);

} // namespace platform
