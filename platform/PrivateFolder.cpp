/*
 * Makes folders that only the current user may enter, and reports a failure as false or an empty
 * path plus an optional reason text. makePrivateFolder does the work: it creates the missing steps
 * of the path, judges what stands there by name, then judges it again through an open descriptor
 * before touching the mode. privateSocketFolder builds a per-user name under the socket base and
 * sends it through that function. isPrivateFolder applies the same ownership test but changes
 * nothing.
 */
#include "PrivateFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool refuse(std::string *why, const std::string &text)
{
    if (why)
        *why = text;
    return false;
}

std::string systemError(int error)
{
    return std::strerror(error);
}

// What stands at path, read without following a link; "" when it is a folder of this user.
std::string problemOf(const struct stat &st, const std::string &path)
{
    if (S_ISLNK(st.st_mode))
        return path + " is a link";
    if (!S_ISDIR(st.st_mode))
        return path + " is not a folder";
    if (st.st_uid != ::geteuid())
        return path + " belongs to user " + std::to_string(st.st_uid);
    return std::string();
}

} // namespace

bool makePrivateFolder(const std::string &path, std::string *why)
{
    if (path.empty())
        return refuse(why, "no folder named");
    // The missing parents, with the default mode.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        // For "/a/b/c" this makes "/a", then "/a/b"; the search starts at index 1 so that the
        // leading slash does not yield an empty name.
        const std::string parent = path.substr(0, slash);
        if (::mkdir(parent.c_str(), 0777) != 0 && errno != EEXIST)
            return refuse(why, parent + " cannot be made: " + systemError(errno));
    }
    // EEXIST says only that the name is taken, by whatever it may be; the checks below decide
    // whether it is acceptable.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return refuse(why, path + " cannot be made: " + systemError(errno));

    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return refuse(why, path + " cannot be read: " + systemError(errno));
    std::string problem = problemOf(st, path);
    if (!problem.empty())
        return refuse(why, problem);
    // Checked again on the opened folder itself, so that a link put in its place meanwhile is
    // neither followed nor narrowed.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return refuse(why, path + (errno == ELOOP || errno == ENOTDIR ? std::string(" is a link or not a folder")
                                                                      : " cannot be opened: " + systemError(errno)));
    if (::fstat(fd, &st) != 0) {
        // Saved first, because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        return refuse(why, path + " cannot be read: " + systemError(error));
    }
    problem = problemOf(st, path);
    // The mask includes the setuid, setgid and sticky bits, so 02700 is reset to 0700 just as 0755
    // is.
    if (problem.empty() && (st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0)
        problem = path + " cannot be narrowed: " + systemError(errno);
    ::close(fd);
    return problem.empty() || refuse(why, problem);
}

std::string socketBase()
{
    const char *base = std::getenv("KORVANE_SOCKET_BASE");
    return base && base[0] == '/' ? std::string(base) : std::string("/tmp");
}

std::string privateSocketFolder(const std::string &prefix, std::string *why)
{
    const std::string folder = socketBase() + '/' + prefix + '-' + std::to_string(::geteuid());
    return makePrivateFolder(folder, why) ? folder : std::string();
}

bool isPrivateFolder(const std::string &folder)
{
    struct stat st;
    // Only group and other bits count: 0750 & 0077 leaves 0050 and fails, while 0500 passes.
    return !folder.empty() && ::lstat(folder.c_str(), &st) == 0 && problemOf(st, folder).empty()
           && (st.st_mode & 0077) == 0;
}

} // namespace platform
