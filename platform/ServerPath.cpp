/*
 * Checks paths by their text alone, without touching the file system. A server's path is cut at
 * either separator and accepted only when each piece passes the segment check, while the
 * containment test folds two absolute paths into segment lists and compares them from the front.
 * The first refuses ".." outright; the second resolves it.
 */
#include "ServerPath.h"

#include "PathChars.h"

namespace platform {

namespace {

// Absolute segments with "." and ".." folded; false for a relative path or ".." above the root.
bool normalise(const std::string &path, std::vector<std::string> *out)
{
    out->clear();
    if (path.empty() || path[0] != '/')
        return false;
    std::string current;
    // Ends the segment gathered so far; an empty one comes from a doubled or trailing slash.
    // "/a/./b/../c" leaves {"a", "c"}, while "/a/../.." fails at the second ".." because the list
    // is already empty.
    auto flush = [&]() {
        if (current.empty() || current == ".") {
            current.clear();
            return true;
        }
        if (current == "..") {
            current.clear();
            if (out->empty())
                return false;
            out->pop_back();
            return true;
        }
        out->push_back(current);
        current.clear();
        return true;
    };
    for (char c : path) {
        if (c == '/') {
            if (!flush())
                return false;
        } else {
            current += c;
        }
    }
    return flush();
}

} // namespace

bool isSafeServerSegment(const std::string &segment)
{
    if (segment.empty() || segment == "." || segment == "..")
        return false;
    for (char c : segment) {
        if (c == '\0' || isPathSeparator(c))
            return false;
    }
    if (segment.size() >= 2 && isAsciiLetter(segment[0]) && segment[1] == ':')
        return false;
    return true;
}

bool splitServerPath(const std::string &path, std::vector<std::string> *segments)
{
    segments->clear();
    if (path.size() >= 2 && isPathSeparator(path[0]) && isPathSeparator(path[1]))
        return false; // "\\server\share"
    std::string current;
    std::vector<std::string> parts;
    for (char c : path) {
        if (isPathSeparator(c)) {
            if (!current.empty())
                parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        parts.push_back(current);
    // The output is filled only after all parts pass, so a refusal at a late part still leaves it
    // empty.
    for (const std::string &part : parts) {
        if (!isSafeServerSegment(part))
            return false;
    }
    *segments = parts;
    return true;
}

bool isPathInside(const std::string &path, const std::string &folder)
{
    std::vector<std::string> p;
    std::vector<std::string> f;
    if (!normalise(path, &p) || !normalise(folder, &f) || p.size() < f.size())
        return false;
    // Folder "/" folds to no segments, so it holds every absolute path that folds. "/a/bc" is not
    // inside "/a/b", since "bc" differs from "b".
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (p[i] != f[i])
            return false;
    }
    return true;
}

} // namespace platform
