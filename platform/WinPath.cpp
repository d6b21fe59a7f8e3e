/*
 * Turns a Windows path into the host path that stands for it, working on text alone: the file
 * itself is never looked up. The path is cut into segments, its dots are folded, and only then are
 * prefixes matched and the remaining segments joined under one of three roots. The roots come from
 * the settings store through currentWinPathRoots(), or from a caller that passes its own. An empty
 * result means there is no counterpart, so callers must test for it before using the path.
 */
#include "WinPath.h"

#include "PathChars.h"
#include "Registry.h"

#include <vector>

namespace platform {

namespace {

char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool asciiEqualNoCase(const std::string &a, const char *b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (asciiUpper(a[i]) != asciiUpper(b[i]))
            return false;
    }
    return i == a.size() && !b[i];
}

// Runs of separators and a trailing one leave no empty segments: from 2, "C:\\a\b\" gives "a" and
// "b".
std::vector<std::string> splitSegments(const std::string &path, std::size_t from)
{
    std::vector<std::string> segments;
    std::string current;
    for (std::size_t i = from; i < path.size(); ++i) {
        if (isPathSeparator(path[i])) {
            if (!current.empty())
                segments.push_back(current);
            current.clear();
        } else {
            current += path[i];
        }
    }
    if (!current.empty())
        segments.push_back(current);
    return segments;
}

// Folds "." and ".."; false when ".." would leave the root.
bool foldDots(std::vector<std::string> *segments)
{
    std::vector<std::string> out;
    for (const std::string &s : *segments) {
        if (s == ".")
            continue;
        if (s == "..") {
            // A ".." with nothing left to take back is refused, not dropped, so a folded path
            // cannot climb out of the root it is joined to later.
            if (out.empty())
                return false;
            out.pop_back();
            continue;
        }
        out.push_back(s);
    }
    *segments = out;
    return true;
}

std::string joinUnder(std::string root, const std::vector<std::string> &segments, std::size_t from)
{
    // Trailing slashes go so that a root set as "/srv/x/" does not give "//"; a bare "/" stays.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    for (std::size_t i = from; i < segments.size(); ++i) {
        // The first segment gets no slash after an empty root, which keeps a relative path
        // relative, nor after "/", which already ends in one.
        if (i > from ? true : (!root.empty() && root.back() != '/'))
            root += '/';
        root += segments[i];
    }
    return root;
}

bool startsWithSegments(const std::vector<std::string> &segments,
                        std::initializer_list<const char *> prefix)
{
    if (segments.size() < prefix.size())
        return false;
    std::size_t i = 0;
    for (const char *p : prefix) {
        if (!asciiEqualNoCase(segments[i++], p))
            return false;
    }
    return true;
}

// Empty for a missing value, one that is not a string, or one of white space only; the caller then
// takes its default.
std::string stringSetting(const char *name)
{
    RegValue value;
    if (RegistryStore().queryValue(RegHive::CurrentUser, kClientSettingsKey, name, &value) != RegResult::Ok
        || !value.isString())
        return std::string();
    std::string text = value.toString();
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string dataHome()
{
    RegValue value;
    if (RegistryStore().queryValue(RegHive::CurrentUser, kShellFoldersKey, "AppData", &value)
            == RegResult::Ok
        && value.isString() && !value.toString().empty())
        return value.toString();
    return xdgDataHome();
}

} // namespace

bool hasDrivePrefix(const std::string &path)
{
    // "C:" and "C:\x" pass; "C:x" does not, and is mapped as a relative path.
    return path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == ':'
           && (path.size() == 2 || isPathSeparator(path[2]));
}

WinPathRoots currentWinPathRoots()
{
    const std::string home = dataHome();
    WinPathRoots roots;
    roots.sharedData = home + "/halvorn/PX";
    roots.jobRoot = stringSetting("PluginJobRoot");
    if (roots.jobRoot.empty())
        roots.jobRoot = home + "/halvorn/jobs";
    roots.driveRoot = stringSetting("DriveRoot");
    if (roots.driveRoot.empty())
        roots.driveRoot = home + "/halvorn/drives";
    return roots;
}

std::string windowsToHostPath(const std::string &path, const WinPathRoots &roots)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return std::string();
    if (path.size() >= 2 && isPathSeparator(path[0]) && isPathSeparator(path[1]))
        return std::string(); // UNC: no counterpart here
    if (path[0] == '/') {
        std::vector<std::string> segments = splitSegments(path, 0);
        if (!foldDots(&segments))
            return std::string();
        return joinUnder("/", segments, 0);
    }
    if (!hasDrivePrefix(path)) {
        std::vector<std::string> segments = splitSegments(path, 0);
        if (!foldDots(&segments))
            return std::string();
        return joinUnder(std::string(), segments, 0);
    }
    const char drive = asciiUpper(path[0]);
    std::vector<std::string> segments = splitSegments(path, 2);
    // Folding comes before the prefix match: "C:\temp\..\x" is "x" under drive C, not a file of
    // jobRoot.
    if (!foldDots(&segments))
        return std::string();
    if (drive == 'C' && startsWithSegments(segments, {"ProgramData", "halvorn", "PX"}))
        return joinUnder(roots.sharedData, segments, 3);
    if (drive == 'C' && startsWithSegments(segments, {"temp"}))
        return joinUnder(roots.jobRoot, segments, 1);
    // Example: "d:\a\.\b\..\c.txt" becomes <driveRoot>/D/a/c.txt.
    return joinUnder(roots.driveRoot + "/" + std::string(1, drive), segments, 0);
}

// Looks the roots up on each call; for many paths, fetch them once and use the other overload.
std::string windowsToHostPath(const std::string &path)
{
    return windowsToHostPath(path, currentWinPathRoots());
}

} // namespace platform
