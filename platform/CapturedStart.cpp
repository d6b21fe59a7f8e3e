#include "CapturedStart.h"

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

/*
 * [reading] --a line--> handler (the first kMaxCapturedLines; the rest read and dropped)
 * [reading] --end of the streams (the program and every child that shares them closed them)--> [gone]
 */
struct Capture
{
    int fd = -1;
    OutputLine onLine;
    QByteArray partial;
    int lines = 0;

    void line(const QByteArray &bytes)
    {
        if (lines >= kMaxCapturedLines)
            return;
        ++lines;
        QByteArray text = bytes.left(kMaxCapturedLineBytes);
        if (text.endsWith('\r'))
            text.chop(1);
        onLine(QString::fromLocal8Bit(text));
    }

    // False at the end of the streams.
    bool readSome()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                partial.append(buffer, int(n));
                int from = 0;
                for (int nl = partial.indexOf('\n'); nl >= 0; nl = partial.indexOf('\n', from)) {
                    line(partial.mid(from, nl - from));
                    from = nl + 1;
                }
                partial.remove(0, from);
                if (partial.size() > kMaxCapturedLineBytes) {   // a line without end is cut
                    line(partial);
                    partial.clear();
                }
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return true;
            if (!partial.isEmpty())
                line(partial);
            partial.clear();
            return false;
        }
    }
};

void watch(int fd, OutputLine onLine)
{
    auto capture = std::make_shared<Capture>();
    capture->fd = fd;
    capture->onLine = std::move(onLine);
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [capture, notifier] {
        if (capture->readSome())
            return;
        notifier->setEnabled(false);
        ::close(capture->fd);
        notifier->deleteLater();
    });
}

// The exit code written by the waiting process: one int, then the end of the pipe.
void watchExit(int fd, ExitCode onExit)
{
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    auto got = std::make_shared<QByteArray>();
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fd, got, notifier, onExit] {
        char buffer[sizeof(int)];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                got->append(buffer, int(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            break;
        }
        notifier->setEnabled(false);
        ::close(fd);
        notifier->deleteLater();
        // Nothing written: the waiting process was killed before the program ended.
        if (got->size() >= int(sizeof(int))) {
            int code = 0;
            std::memcpy(&code, got->constData(), sizeof code);
            onExit(code);
        }
    });
}

QString resolve(const QString &program)
{
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

// In a child that stays without exec: every descriptor but keep goes (close on exec does not
// apply), so it holds none of this process's files, sockets or listening ports while it waits.
// Only system calls: it runs after fork.
void closeAllBut(int keep, int openMax)
{
    const bool ranged = (keep <= 3 || ::close_range(3, unsigned(keep - 1), 0) == 0)
                        && ::close_range(unsigned(keep + 1), ~0U, 0) == 0;
    if (ranged)
        return;
    for (int fd = 3; fd < openMax; ++fd) {
        if (fd != keep)
            ::close(fd);
    }
}

void closeBoth(int fds[2])
{
    ::close(fds[0]);
    ::close(fds[1]);
}

} // namespace

bool startDetachedCapturing(const QString &program, const QStringList &arguments, OutputLine onLine, ExitCode onExit)
{
    const QString path = resolve(program);
    if (path.isEmpty())
        return false;
    // Everything the child needs is made before the fork: after it only plain system calls.
    std::vector<QByteArray> args;
    args.push_back(QFile::encodeName(path));
    for (const QString &a : arguments)
        args.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const bool loop = QAbstractEventDispatcher::instance(QThread::currentThread()) != nullptr;
    const bool capture = onLine && loop;
    const bool watchEnd = onExit && loop;
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0)
        return false;
    int out[2] = {-1, -1};
    int failed[2] = {-1, -1};   // the exec's errno, or nothing once it succeeded
    int ended[2] = {-1, -1};    // the program's exit code, from the process that waits for it
    if (capture && ::pipe2(out, O_CLOEXEC) != 0) {
        ::close(devNull);
        return false;
    }
    if (watchEnd && ::pipe2(ended, O_CLOEXEC) != 0) {
        if (capture)
            closeBoth(out);
        ::close(devNull);
        return false;
    }
    if (::pipe2(failed, O_CLOEXEC) != 0) {
        if (capture)
            closeBoth(out);
        if (watchEnd)
            closeBoth(ended);
        ::close(devNull);
        return false;
    }
    const int sink = capture ? out[1] : devNull;
    const long openMax = ::sysconf(_SC_OPEN_MAX);
    const int descriptors = openMax > 0 && openMax < (1 << 20) ? int(openMax) : (1 << 20);

    const pid_t child = ::fork();
    if (child == 0) {
        // A session of its own; the grandchild is the program, the child goes at once, so the
        // program belongs to nobody here and outlives this process.
        ::setsid();
        // Its streams may outlive this process: a write then fails instead of killing it.
        ::signal(SIGPIPE, SIG_IGN);
        const pid_t grandchild = ::fork();
        if (grandchild != 0)
            ::_exit(grandchild < 0 ? 1 : 0);
        if (watchEnd) {
            // The grandchild stays to wait for the program and pass its exit code on.
            const pid_t program = ::fork();
            if (program < 0)
                ::_exit(1);
            if (program > 0) {
                ::dup2(devNull, STDIN_FILENO);
                ::dup2(devNull, STDOUT_FILENO);
                ::dup2(devNull, STDERR_FILENO);
                closeAllBut(ended[1], descriptors);
                int status = 0;
                while (::waitpid(program, &status, 0) < 0 && errno == EINTR) {
                }
                const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                ssize_t ignored = ::write(ended[1], &code, sizeof code);
                (void)ignored;
                ::_exit(0);
            }
        }
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(sink, STDOUT_FILENO);
        ::dup2(sink, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        const int error = errno;
        ssize_t ignored = ::write(failed[1], &error, sizeof error);
        (void)ignored;
        ::_exit(127);
    }
    ::close(devNull);
    ::close(failed[1]);
    if (capture)
        ::close(out[1]);
    if (watchEnd)
        ::close(ended[1]);
    if (child < 0) {
        ::close(failed[0]);
        if (capture)
            ::close(out[0]);
        if (watchEnd)
            ::close(ended[0]);
        return false;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The end of this pipe comes with the exec (close on exec) or after its error.
    int error = 0;
    ssize_t got;
    do {
        got = ::read(failed[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(failed[0]);
    const bool started = WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
    if (!started) {
        if (capture)
            ::close(out[0]);
        if (watchEnd)
            ::close(ended[0]);
        return false;
    }
    if (capture) {
        ::fcntl(out[0], F_SETFL, ::fcntl(out[0], F_GETFL) | O_NONBLOCK);
        watch(out[0], std::move(onLine));
    }
    if (watchEnd) {
        ::fcntl(ended[0], F_SETFL, ::fcntl(ended[0], F_GETFL) | O_NONBLOCK);
        watchExit(ended[0], std::move(onExit));
    }
    return true;
}

} // namespace platform
