// File calls on Windows paths, placed through the one Windows-path map.

#include "Win32Host.h"
#include "Win32Internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fnmatch.h>

using namespace win32;

namespace {

// Carries out Windows file calls with their Linux counterparts: opening, sizing, copying,
// deleting, listing folders and asking for free space. Path arguments become host paths through
// detail::hostPath first, and the Win32 calls turn errno into a last error through errorOf. Open
// files and searches sit behind handles made by detail::addHandle and are looked up again by type
// with handleAs. FindFirstFileW reads and sorts the whole folder at once, so FindNextFileW just
// walks that stored list until FindClose drops it. Calls that change files also report to the
// transcript through traceFile.
struct FileObject : detail::HandleObject
{
    // -1 means no descriptor is held, so the destructor closes nothing.
    int fd = -1;
    ~FileObject() override
    {
        if (fd >= 0)
            ::close(fd);
    }
};

struct FindObject : detail::HandleObject
{
    std::vector<WIN32_FIND_DATAW> entries;
    // Index of the entry FindNextFileW hands out next; once it equals entries.size() the search is
    // over.
    std::size_t next = 0;
};

// Gives the general translation. Callers that need another code for the same errno choose it
// before coming here, as CreateDirectoryW does for EEXIST and ENOENT.
DWORD errorOf(int e)
{
    switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT: return ERROR_HANDLE_DISK_FULL;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_INVALID_PARAMETER;
    }
}

// Takes the error as an argument because clean-up calls such as close may overwrite errno before
// the caller gets here. BOOL calls can return its result directly; calls that return a handle or
// attributes ignore it and return their own failure value.
BOOL fail(int e)
{
    SetLastError(errorOf(e));
    return FALSE;
}

void traceFile(const char *call, const std::wstring &path, const std::string &host, bool ok)
{
    Json::Value event;
    event["kind"] = "file";
    event["call"] = call;
    event["path"] = detail::toUtf8(path);
    event["host"] = host;
    event["ok"] = ok;
    trace(event);
}

// Shifts Unix time to the Windows epoch by the seconds between 1601 and 1970, then splits the
// ticks into two 32-bit halves. Unix time 0 becomes 116444736000000000 ticks; anything finer than
// 100 ns is dropped.
FILETIME fileTime(const struct timespec &ts)
{
    // 100-ns ticks since 1601-01-01.
    const std::uint64_t ticks = (static_cast<std::uint64_t>(ts.tv_sec) + 11644473600ull) * 10000000ull
        + static_cast<std::uint64_t>(ts.tv_nsec) / 100;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

WIN32_FIND_DATAW findData(const std::string &name, const struct stat &st)
{
    WIN32_FIND_DATAW data;
    // Clearing the whole record first leaves the fields not set below at zero instead of stack
    // contents.
    std::memset(&data, 0, sizeof(data));
    data.dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    data.ftLastWriteTime = fileTime(st.st_mtim);
    data.ftLastAccessTime = fileTime(st.st_atim);
    // struct stat has no creation time on Linux, so the last write time stands in for it.
    data.ftCreationTime = data.ftLastWriteTime;
    const std::uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    // The size travels as two 32-bit halves: 5368709120 bytes (5 GiB) gives high 1 and low
    // 1073741824.
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size);
    const std::wstring wide = detail::fromUtf8(name);
    // Longer names are cut so that the terminating null still fits in cFileName.
    const std::size_t n = std::min(wide.size(), static_cast<std::size_t>(MAX_PATH - 1));
    std::wmemcpy(data.cFileName, wide.data(), n);
    data.cFileName[n] = L'\0';
    return data;
}

std::string lower(std::string s)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // UTF-8 bytes above 127 become where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

} // namespace

// Share mode, security attributes, flags and template handle are unnamed and have no effect. The
// call turns access and disposition into open flags, refuses folders, and hands the descriptor to
// a FileObject that closes it when the handle goes.
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD, void *, DWORD disposition, DWORD, HANDLE)
{
    const std::string host = detail::hostPath(detail::wideArg(path));
    // O_CLOEXEC keeps the descriptor from leaking into programs that this process starts.
    int flags = O_CLOEXEC;
    // Access with neither generic bit, such as 0 for a mere query, ends as a read-only open.
    if ((access & GENERIC_READ) && (access & GENERIC_WRITE))
        flags |= O_RDWR;
    else if (access & GENERIC_WRITE)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    // O_EXCL makes CREATE_NEW fail on an existing file, which errorOf reports as
    // ERROR_FILE_EXISTS. A disposition not listed here is refused before the disk is touched.
    switch (disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (host.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const int fd = ::open(host.c_str(), flags, 0644);
    if (fd < 0) {
        fail(errno);
        return INVALID_HANDLE_VALUE;
    }
    // Linux lets a folder be opened read-only, so the type has to be checked after the open.
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    auto object = std::make_unique<FileObject>();
    object->fd = fd;
    // Only opens that can write are traced; O_RDONLY sets neither of these bits.
    if (flags & (O_WRONLY | O_RDWR))
        traceFile("CreateFileW", detail::wideArg(path), host, true);
    return detail::addHandle(std::move(object));
}

// Returns the low 32 bits and stores the high ones if asked, leaving the handle check to
// GetFileSizeEx.
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size))
        return INVALID_FILE_SIZE;
    if (sizeHigh)
        *sizeHigh = static_cast<DWORD>(static_cast<std::uint64_t>(size.QuadPart) >> 32);
    // A valid size may have low bits equal to INVALID_FILE_SIZE, so a cleared last error is what
    // tells the caller that the call worked.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size.QuadPart);
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER *size)
{
    // A handle of another kind, such as a search, gives null here and is refused like an unknown
    // one.
    FileObject *object = detail::handleAs<FileObject>(file);
    struct stat st;
    if (!object || !size) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (::fstat(object->fd, &st) != 0)
        return fail(errno);
    size->QuadPart = static_cast<LONGLONG>(st.st_size);
    return TRUE;
}

// Copies the contents of a regular file; a newly created target gets mode 0644 less the umask, not
// the source's mode. A copy that breaks off removes the target and reports the first error.
BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists)
{
    const std::string source = detail::hostPath(detail::wideArg(from));
    const std::string target = detail::hostPath(detail::wideArg(to));
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail(errno);
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // With failIfExists an existing target makes the open fail untouched; without it the target is
    // emptied before the copy starts.
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC), 0644);
    if (out < 0) {
        // Saved first, as closing the source may change errno.
        const int e = errno;
        ::close(in);
        return fail(e);
    }
    // The kernel copies (copy_file_range) where it can; a plain read/write loop otherwise.
    int error = 0;
    // Counts down from the size at opening; both ways of copying lower it by the bytes moved.
    off_t left = st.st_size;
    bool kernelCopy = true;
    while (left > 0) {
        ssize_t n = -1;
        if (kernelCopy) {
            // Null offsets make the kernel use and advance both file positions, so the read/write
            // loop can take over exactly where this stopped. A request is capped at 1 GiB, so a
            // 2.5 GiB file needs at least three rounds.
            n = ::copy_file_range(in, nullptr, out, nullptr, static_cast<std::size_t>(std::min<off_t>(left, 1 << 30)), 0);
            // These errors mean the kernel cannot copy between these two files, not that the copy
            // failed. The round is repeated with the plain loop and left unchanged.
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernelCopy = false;
                continue;
            }
        } else {
            // One 1 MiB buffer per thread, kept for later copies.
            static thread_local std::vector<char> buffer(1 << 20);
            n = ::read(in, buffer.data(), buffer.size());
            // write may take fewer bytes than asked, so the loop goes on from done until the whole
            // block is out.
            for (ssize_t done = 0; n > 0 && done < n;) {
                const ssize_t w = ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
                if (w < 0) {
                    if (errno == EINTR)
                        continue;
                    // Passes the write error to the shared check below, which still finds its
                    // cause in errno.
                    n = -1;
                    break;
                }
                done += w;
            }
        }
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        if (n == 0)
            break; // the source shrank while we copied
        left -= n;
    }
    // close can be the first to report a failed write, so it counts too, unless an earlier error
    // is already known.
    if (::close(out) != 0 && error == 0)
        error = errno;
    ::close(in);
    const bool ok = error == 0;
    traceFile("CopyFileW", detail::wideArg(to), target, ok);
    if (!ok) {
        ::unlink(target.c_str()); // no half copy left behind
        return fail(error);
    }
    return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR path, void *)
{
    const std::string host = detail::hostPath(detail::wideArg(path));
    if (host.empty() || ::mkdir(host.c_str(), 0755) != 0) {
        // errno is read before tracing, which could overwrite it.
        const int e = host.empty() ? ENOENT : errno;
        traceFile("CreateDirectoryW", detail::wideArg(path), host, false);
        // A name already taken gives ERROR_ALREADY_EXISTS here, not the ERROR_FILE_EXISTS of
        // errorOf, and ENOENT means that a parent folder is missing.
        SetLastError(e == EEXIST ? ERROR_ALREADY_EXISTS : e == ENOENT ? ERROR_PATH_NOT_FOUND : errorOf(e));
        return FALSE;
    }
    traceFile("CreateDirectoryW", detail::wideArg(path), host, true);
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR path)
{
    const std::string host = detail::hostPath(detail::wideArg(path));
    struct stat st;
    // lstat looks at a symbolic link itself, so a link to a folder can be deleted and its target
    // stays.
    const bool ok = !host.empty() && ::lstat(host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && ::unlink(host.c_str()) == 0;
    const int e = host.empty() ? ENOENT : errno;
    traceFile("DeleteFileW", detail::wideArg(path), host, ok);
    if (!ok)
        SetLastError(e == ENOENT ? ERROR_FILE_NOT_FOUND : errorOf(e));
    return ok ? TRUE : FALSE;
}

BOOL RemoveDirectoryW(LPCWSTR path)
{
    const std::string host = detail::hostPath(detail::wideArg(path));
    // rmdir takes only an empty folder, so contents have to be deleted first.
    const bool ok = !host.empty() && ::rmdir(host.c_str()) == 0;
    const int e = host.empty() ? ENOENT : errno;
    traceFile("RemoveDirectoryW", detail::wideArg(path), host, ok);
    if (!ok)
        SetLastError(e == ENOENT ? ERROR_PATH_NOT_FOUND : errorOf(e));
    return ok ? TRUE : FALSE;
}

DWORD GetFileAttributesW(LPCWSTR path)
{
    const std::string host = detail::hostPath(detail::wideArg(path));
    struct stat st;
    if (host.empty() || ::stat(host.c_str(), &st) != 0) {
        fail(host.empty() ? ENOENT : errno);
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    // access asks whether this process may write the file. READONLY replaces NORMAL because NORMAL
    // is only valid alone; folders are not marked.
    if (::access(host.c_str(), W_OK) != 0 && !S_ISDIR(st.st_mode))
        attributes = FILE_ATTRIBUTE_READONLY;
    return attributes;
}

// Splits the pattern at its last separator, matches the folder's names against the rest, and keeps
// the hits in a FindObject, so later changes to the folder do not disturb a running search.
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data)
{
    const std::wstring windowsPattern = detail::wideArg(pattern);
    const std::size_t cut = windowsPattern.find_last_of(L"\\/");
    // The separator stays with the folder: "C:\a\*.txt" gives "C:\a\" and "*.txt". A pattern
    // without a separator leaves folder empty and is refused.
    const std::wstring folder = cut == std::wstring::npos ? std::wstring() : windowsPattern.substr(0, cut + 1);
    const std::string mask = lower(detail::toUtf8(cut == std::wstring::npos ? windowsPattern : windowsPattern.substr(cut + 1)));
    if (mask.empty() || folder.empty() || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Accepted are plain names, "*", "*.*" and a single leading star as in "*.max". Masks such as
    // "a*", "*a*" or "a?" are reported as unsupported.
    if (mask.find_first_of("?[") != std::string::npos || (mask.find('*') != std::string::npos && mask != "*" && mask != "*.*"
        && !(mask.size() > 1 && mask[0] == '*' && mask.find('*', 1) == std::string::npos))) {
        detail::unsupported("FindFirstFileW", "pattern " + detail::toUtf8(windowsPattern));
        SetLastError(ERROR_NOT_SUPPORTED);
        return INVALID_HANDLE_VALUE;
    }
    const std::string hostFolder = detail::hostPath(folder);
    DIR *dir = ::opendir(hostFolder.c_str());
    if (!dir) {
        // A missing folder is passed on as ENOTDIR so that the caller sees ERROR_PATH_NOT_FOUND,
        // while ERROR_FILE_NOT_FOUND stays for a folder without hits.
        fail(errno == ENOENT ? ENOTDIR : errno);
        return INVALID_HANDLE_VALUE;
    }
    auto object = std::make_unique<FindObject>();
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // Windows matches case-insensitively; "*.*" matches everything.
        if (mask != "*" && mask != "*.*" && ::fnmatch(mask.c_str(), lower(name).c_str(), 0) != 0)
            continue;
        struct stat st;
        // stat follows links, so dangling links and entries that vanished since readdir are left
        // out.
        if (::stat((hostFolder + "/" + name).c_str(), &st) != 0)
            continue;
        object->entries.push_back(findData(name, st));
    }
    ::closedir(dir);
    // readdir promises no order; sorting makes the results repeatable.
    std::sort(object->entries.begin(), object->entries.end(),
              [](const WIN32_FIND_DATAW &a, const WIN32_FIND_DATAW &b) { return std::wcscmp(a.cFileName, b.cFileName) < 0; });
    if (object->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *data = object->entries[0];
    // Entry 0 has just been handed out, so FindNextFileW starts at 1.
    object->next = 1;
    return detail::addHandle(std::move(object));
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data)
{
    FindObject *object = detail::handleAs<FindObject>(find);
    if (!object || !data) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (object->next >= object->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = object->entries[object->next++];
    return TRUE;
}

BOOL FindClose(HANDLE find)
{
    // Only search handles are closed here; a file handle is refused and stays open.
    if (!detail::handleAs<FindObject>(find)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    detail::closeHandle(find);
    return TRUE;
}

BOOL GetDiskFreeSpaceExW(LPCWSTR directory, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER total,
                         PULARGE_INTEGER totalFree)
{
    const std::string host = detail::hostPath(detail::wideArg(directory));
    std::uint64_t freeBytes = 0;
    std::uint64_t totalBytes = 0;
    std::uint64_t callerBytes = 0;
    const DiskSpaceOverride override = detail::diskOverride();
    // An override that returns false falls through to statvfs. It gives one free figure, which
    // serves for the caller as well.
    if (override && override(host, &freeBytes, &totalBytes)) {
        callerBytes = freeBytes;
    } else {
        struct statvfs st;
        if (host.empty() || ::statvfs(host.c_str(), &st) != 0)
            return fail(host.empty() ? ENOENT : errno);
        // Counts are in f_frsize units. f_bfree includes blocks reserved for root, f_bavail does
        // not: with 4096-byte units, 1000 free and 950 available, totalFree is 4096000 and
        // freeToCaller 3891200.
        freeBytes = static_cast<std::uint64_t>(st.f_bfree) * st.f_frsize;
        callerBytes = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
        totalBytes = static_cast<std::uint64_t>(st.f_blocks) * st.f_frsize;
    }
    // Each result is optional; null pointers are skipped.
    if (freeToCaller)
        freeToCaller->QuadPart = callerBytes;
    if (total)
        total->QuadPart = totalBytes;
    if (totalFree)
        totalFree->QuadPart = freeBytes;
    return TRUE;
}

// Reports failure through errno, as C library calls do, and leaves the last error alone.
FILE *_wfopen(const wchar_t *path, const wchar_t *mode)
{
    const std::string host = detail::hostPath(detail::wideArg(path));
    const std::string m = detail::toUtf8(detail::wideArg(mode));
    if (host.empty() || m.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    FILE *file = std::fopen(host.c_str(), m.c_str());
    // Modes with w, a or + can change the file and are traced; "rb" is not.
    if (file && m.find_first_of("wa+") != std::string::npos)
        traceFile("_wfopen", detail::wideArg(path), host, true);
    return file;
}
