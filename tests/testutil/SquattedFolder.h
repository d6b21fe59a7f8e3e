#pragma once
// A folder standing in for /tmp, where "another local user" (nobody, uid 65534) has made the name
// a program wants before it: that user's folder, a link, a file. Making another user's files needs
// root (chown): where that is missing, make() says why, and a test skips those rows with that
// reason (SQUAT_SKIP_WITHOUT_OTHER_USER), so that the test command still passes for a user with
// sudo. A link or a file is refused whoever owns it, so as a plain user those are this user's own.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <functional>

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

enum class Kind {
    Absent,          // nothing there yet
    OtherFolder0700, // another user's folder, closed
    OtherFolder0777, // another user's folder, open to everyone
    LinkToFolder,    // another user's link (as root) to this user's folder target()
    PlainFile,       // another user's file (as root)
    OwnFolder0777,   // this user's own folder, open to everyone
};

// Why another local user cannot be played here; "" as root.
inline QString otherUserMissing()
{
    if (::geteuid() == 0)
        return QString();
    return QStringLiteral("playing another local user needs root (chown, setuid to %1); this test runs as uid %2")
        .arg(kOtherUid)
        .arg(::geteuid());
}

// Whether kind needs another user's files where the test runs.
inline bool needsOtherUser(Kind kind)
{
    return (kind == Kind::OtherFolder0700 || kind == Kind::OtherFolder0777) && ::geteuid() != 0;
}

// In a test function: skips, saying why, where another local user cannot be played.
#define SQUAT_SKIP_WITHOUT_OTHER_USER(needed)                                                          \
    do {                                                                                               \
        if ((needed) && !squat::otherUserMissing().isEmpty())                                          \
            QSKIP(qPrintable(squat::otherUserMissing()));                                              \
    } while (false)

// In a child process: becomes the other user for good (needs root).
inline bool becomeOtherUser()
{
    return ::setgroups(0, nullptr) == 0 && ::setgid(kOtherGid) == 0 && ::setuid(kOtherUid) == 0;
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
        const bool other = kind == Kind::OtherFolder0700 || kind == Kind::OtherFolder0777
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
            made = ::lchown(native.constData(), kOtherUid, kOtherGid) == 0;
        if (!made)
            *why = QStringLiteral("%1 could not be made: %2").arg(name, QString::fromLocal8Bit(::strerror(errno)));
        return made;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace squat
