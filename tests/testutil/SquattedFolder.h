#pragma once
// A folder standing in for /tmp, where "another local user" (nobody, uid 65534) has made the name
// a program wants before it: that user's folder, a link, a file. Making another user's files needs
// root (chown): where that is missing, make() says why, and a test skips those rows with that
// reason (SQUAT_SKIP_WITHOUT_OTHER_USER), so that the test command still passes for a user with
// sudo. A link or a file is refused whoever owns it, so as a plain user those are this user's own.
// A program that must meet what another user left without root's rights runs as "the plain user"
// (uid 65533, see runAsPlainUserIfAsked), another uid again, which only root can play too.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace squat {

constexpr uid_t kOtherUid = 65534;
constexpr gid_t kOtherGid = 65534;
constexpr uid_t kPlainUid = 65533;
constexpr gid_t kPlainGid = 65533;

enum class Kind {
    Absent,          // nothing there yet
    OtherFolder0700, // another user's folder, closed
    OtherFolder0777, // another user's folder, open to everyone
    LinkToFolder,    // another user's link (as root) to this user's folder target()
    PlainFile,       // another user's file (as root)
    OwnFolder0777,   // this user's own folder, open to everyone
    PlainUsersFolder0777, // the plain user's own folder (as root), open to everyone
};

// Why another local user cannot be played here; "" as root.
inline QString otherUserMissing()
{
    if (::geteuid() == 0)
        return QString();
    return QStringLiteral("playing other local users needs root (chown, setuid to %1 or %2); this test runs as uid %3")
        .arg(kOtherUid)
        .arg(kPlainUid)
        .arg(::geteuid());
}

// Whether kind needs another user's files where the test runs.
inline bool needsOtherUser(Kind kind)
{
    return (kind == Kind::OtherFolder0700 || kind == Kind::OtherFolder0777 || kind == Kind::PlainUsersFolder0777)
           && ::geteuid() != 0;
}

// In a test function: skips, saying why, where another local user cannot be played.
#define SQUAT_SKIP_WITHOUT_OTHER_USER(needed)                                                          \
    do {                                                                                               \
        if ((needed) && !squat::otherUserMissing().isEmpty())                                          \
            QSKIP(qPrintable(squat::otherUserMissing()));                                              \
    } while (false)

// In a child process: becomes that user for good (needs root).
inline bool becomeUser(uid_t uid, gid_t gid)
{
    return ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
}
inline bool becomeOtherUser()
{
    return becomeUser(kOtherUid, kOtherGid);
}

// The arguments that start this test program as a launcher of program, run as the plain user in
// the launcher's place (same process, so that it can be signalled and waited for). The program must
// lie where that user can reach it, and so must the libraries it loads: libraryFolder (see
// ReachableCopy.h) comes first on its library path.
inline QStringList asPlainUser(const QString &program, const QStringList &arguments,
                               const QString &libraryFolder = QString())
{
    QStringList launcher{QStringLiteral("--as-plain-user")};
    if (!libraryFolder.isEmpty())
        launcher << QStringLiteral("--library-path") << libraryFolder;
    return launcher << program << arguments;
}

// First thing in main() of a test that uses asPlainUser(): when asked, becomes the plain user and
// runs the program in this process's place; 126 when it cannot.
inline void runAsPlainUserIfAsked(int argc, char **argv)
{
    if (argc < 3 || std::strcmp(argv[1], "--as-plain-user") != 0)
        return;
    int first = 2;
    if (argc >= 5 && std::strcmp(argv[2], "--library-path") == 0) {
        // Only for the program: this launcher keeps the libraries it was started with.
        const char *old = std::getenv("LD_LIBRARY_PATH");
        const std::string path = std::string(argv[3]) + (old && *old ? std::string(":") + old : std::string());
        ::setenv("LD_LIBRARY_PATH", path.c_str(), 1);
        first = 4;
    }
    if (!becomeUser(kPlainUid, kPlainGid)) {
        std::fprintf(stderr, "cannot become uid %u: %s\n", unsigned(kPlainUid), std::strerror(errno));
        ::_exit(126);
    }
    ::execv(argv[first], argv + first);
    std::fprintf(stderr, "cannot run %s as uid %u: %s\n", argv[first], unsigned(kPlainUid), std::strerror(errno));
    ::_exit(126);
}

// Gives a folder and everything below it (links themselves, never followed) to the plain user,
// so that a program run as that user can use what the test made there (needs root).
inline bool handToPlainUser(const QString &folder)
{
    bool given = ::lchown(QFile::encodeName(folder).constData(), kPlainUid, kPlainGid) == 0;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        given = ::lchown(QFile::encodeName(it.next()).constData(), kPlainUid, kPlainGid) == 0 && given;
    return given;
}

// A child process that holds something as another local user (or as this one, otherUser false):
// hold() sets it up (a listener, a lock) and says whether it could; the child then stays until this
// object goes. ready() is false when it did not get there within 5 s.
class HeldByAnotherProcess
{
public:
    HeldByAnotherProcess(bool otherUser, const std::function<bool()> &hold)
    {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(pipeEnds[0]);
            if (otherUser && !becomeOtherUser())
                ::_exit(3);
            if (!hold())
                ::_exit(4);
            (void)!::write(pipeEnds[1], "1", 1);
            for (;;)
                ::pause();
        }
        ::close(pipeEnds[1]);
        pollfd wait{pipeEnds[0], POLLIN, 0};
        char byte = 0;
        m_ready = m_pid > 0 && ::poll(&wait, 1, 5000) == 1 && ::read(pipeEnds[0], &byte, 1) == 1;
        ::close(pipeEnds[0]);
    }
    ~HeldByAnotherProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    HeldByAnotherProcess(const HeldByAnotherProcess &) = delete;
    HeldByAnotherProcess &operator=(const HeldByAnotherProcess &) = delete;
    bool ready() const { return m_ready; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};

inline int modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

inline qint64 ownerOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_uid) : -1;
}

class SocketBase
{
public:
    // Short, so that every socket name below it fits; open to everyone with the sticky bit, as
    // /tmp is.
    SocketBase()
        : m_dir(QStringLiteral("/tmp/sockbase-XXXXXX"))
    {
        if (m_dir.isValid())
            ::chmod(QFile::encodeName(m_dir.path()).constData(), 01777);
    }
    bool isValid() const { return m_dir.isValid() && modeOf(m_dir.path()) == 01777; }
    QString path() const { return m_dir.path(); }
    // The folder a LinkToFolder points at: this user's, mode 0755.
    QString target() const { return m_dir.path() + QStringLiteral("/target"); }

    // Makes name (a path below path()) as kind says; false with the reason in *why.
    bool make(const QString &name, Kind kind, QString *why)
    {
        const QByteArray native = QFile::encodeName(name);
        const bool asRoot = otherUserMissing().isEmpty();
        const bool plainUsers = kind == Kind::PlainUsersFolder0777;
        const bool other = kind == Kind::OtherFolder0700 || kind == Kind::OtherFolder0777 || plainUsers
                           || (asRoot && (kind == Kind::LinkToFolder || kind == Kind::PlainFile));
        if (other && !asRoot) {
            *why = otherUserMissing();
            return false;
        }
        bool made = true;
        switch (kind) {
        case Kind::Absent:
            return true;
        case Kind::OtherFolder0700:
        case Kind::OtherFolder0777:
        case Kind::OwnFolder0777:
        case Kind::PlainUsersFolder0777:
            made = ::mkdir(native.constData(), 0700) == 0
                   && ::chmod(native.constData(), kind == Kind::OtherFolder0700 ? 0700 : 0777) == 0;
            break;
        case Kind::LinkToFolder:
            made = QDir().mkpath(target()) && ::chmod(QFile::encodeName(target()).constData(), 0755) == 0
                   && ::symlink(QFile::encodeName(target()).constData(), native.constData()) == 0;
            break;
        case Kind::PlainFile: {
            const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            made = fd >= 0 && ::close(fd) == 0;
            break;
        }
        }
        if (made && other)
            made = ::lchown(native.constData(), plainUsers ? kPlainUid : kOtherUid, plainUsers ? kPlainGid : kOtherGid) == 0;
        if (!made)
            *why = QStringLiteral("%1 could not be made: %2").arg(name, QString::fromLocal8Bit(::strerror(errno)));
        return made;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace squat
