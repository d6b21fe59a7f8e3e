#pragma once
// The one check for paths and names that come from a server (version lists, folder listings,
// result pushes). Plain C++17. A server path is read below a root that the caller chooses: its
// segments are split at "\" and "/" (runs and a leading separator are one separator) and each must
// be a safe segment; nothing a server names may climb out of, or replace, that root.
//
//   isSafeServerSegment("a.dll")      true
//   isSafeServerSegment("..")          false      also ".", "", "C:", "C:x", NUL, "\" or "/" inside
//   splitServerPath("/bin\\x", &s)     true, {"bin", "x"}
//   splitServerPath("C:\\Windows", &s) false      drive prefix
//   splitServerPath("\\\\srv\\share", &s) false   UNC path
//   isPathInside("/a/b/c", "/a/b")     true       by whole segments after folding "." and ".."

#include <string>
#include <vector>

namespace platform {

bool isSafeServerSegment(const std::string &segment);

// False (and *segments empty) when any segment is unsafe; an empty path gives no segments.
bool splitServerPath(const std::string &path, std::vector<std::string> *segments);

// Both absolute ("/..."): true when path is folder itself or lies below it, comparing whole
// segments after "." and ".." are folded. A relative path is never inside.
bool isPathInside(const std::string &path, const std::string &folder);

} // namespace platform
