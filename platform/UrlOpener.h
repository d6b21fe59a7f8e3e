#pragma once
// The one way the suite opens an outside address: http and https only, handed to the desktop's
// opener (xdg-open) as one argument, detached. Any other scheme is logged and dropped. What the
// opener writes goes to the log (the address's query masked), never to the terminal as it is, and
// an opener that ends with a failure is logged and told to the caller.
// Tests set KORVANE_URL_RECORDER to a file: each address that would be opened is appended to it
// as one line instead. Local folders go the same way, as "folder:" lines.

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// Called on the caller's thread's event loop when the opener ran and ended without opening (its
// exit status not 0: no browser, no file manager). The opener is never waited for: the call that
// started it has long returned then.
using OpenerFailed = std::function<void()>;

// True for an http or https address with a host.
bool isWebAddress(const QString &url);

// True when the address was handed on (or recorded). When no opener could be started (no
// xdg-open), one warning names the address without its query, which may carry a token.
bool openWebAddress(const QString &url, OpenerFailed onFailed = {});

// Opens an existing local folder in the desktop's file manager, detached; the recorder gets the
// line "folder:" and the path. A missing folder is not created: false, nothing opened.
bool openLocalFolder(const QString &folder, OpenerFailed onFailed = {});

// Shows a local file in its folder: the folder of an existing file, else the folder the path
// names when that exists. False (nothing opened, nothing created) when neither exists.
bool showInFolder(const QString &path, OpenerFailed onFailed = {});

// A local file that exists (a help file), handed to the desktop's opener as a file:// address,
// detached; recorded as that address like a web address.
bool openLocalFile(const QString &path, OpenerFailed onFailed = {});

// The command of a continuous "ping" of host, arguments apart, for the caller to run without a
// shell or a terminal and show its output. False for a host that is not a plain name or address.
bool pingCommand(const QString &host, QString *program, QStringList *arguments);

} // namespace platform
