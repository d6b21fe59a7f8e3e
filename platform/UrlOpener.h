#pragma once
// The one way the suite opens an outside address: http and https only, handed to the desktop's
// opener (xdg-open) as one argument, detached. Any other scheme is logged and dropped.
// Tests set KORVANE_URL_RECORDER to a file: each address that would be opened is appended to it
// as one line instead. Local folders go the same way, as "folder:" lines.

#include <QString>

namespace platform {

// True for an http or https address with a host.
bool isWebAddress(const QString &url);

// True when the address was handed on (or recorded).
bool openWebAddress(const QString &url);

// Opens an existing local folder in the desktop's file manager, detached; the recorder gets the
// line "folder:" and the path. A missing folder is not created: false, nothing opened.
bool openLocalFolder(const QString &folder);

// Shows a local file in its folder: the folder of an existing file, else the folder the path
// names when that exists. False (nothing opened, nothing created) when neither exists.
bool showInFolder(const QString &path);

// A local file that exists (a help file), handed to the desktop's opener as a file:// address,
// detached; recorded as that address like a web address.
bool openLocalFile(const QString &path);

// Starts a continuous "ping" of host in a terminal window of its own (x-terminal-emulator -e ping
// host), detached, arguments apart and never through a shell; the user closes it. The recorder gets
// "ping:" and the host. False for a host that is not a plain name or address.
bool startPingWindow(const QString &host);

} // namespace platform
