#pragma once
// The character tests that the Windows-path map and the server-path check share.

namespace platform {

inline bool isPathSeparator(char c) { return c == '/' || c == '\\'; }

inline bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

} // namespace platform
