#pragma once
// Folders only their owner may enter, for the client's and the accelerator's sockets and data. A
// name in a shared folder such as /tmp may have been made first by another local user: it is
// checked before anything is changed, and a link is never followed.

#include <string>

namespace platform {

// Makes path a folder only this user may enter (mode 0700): created when missing (its missing
// parents keep the default mode), narrowed when it exists. The last step of the path is opened
// without following a link and checked on what was opened: a link, something that is no folder or
// a folder of another owner is refused and left as it is. False, with the reason in *why (naming
// the path), when refused or when it cannot be made or narrowed.
bool makePrivateFolder(const std::string &path, std::string *why = nullptr);

// The folder the short socket folders go into: $KORVANE_SOCKET_BASE when it is an absolute path
// (tests), else /tmp.
std::string socketBase();

// <socket base>/<prefix>-<uid>, made private as above: "" with the reason in *why when it cannot
// be had.
std::string privateSocketFolder(const std::string &prefix, std::string *why = nullptr);

// Whether folder is this user's own, a folder (not a link) that no one else may enter or write.
bool isPrivateFolder(const std::string &folder);

} // namespace platform
