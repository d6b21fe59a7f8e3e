/*
 * Starts other programs and reports failed starts as Win32 error numbers. Detached programs go
 * through a double fork, while run and startElevated share spawn and differ in who waits: run
 * blocks until the end, startElevated gives out a pidfd at once. That pidfd is the key under which
 * exitStatus and closeHandle find the pid again in g_children, so a handle has to come from
 * startElevated and go back through closeHandle.
 */
#include "AccLauncher.h"

#include "AccWinCodes.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace platform::acc {

namespace {

Launcher g_systemLauncher;
// Not owned and not covered by g_lock: install a replacement before other threads start programs,
// and keep it alive while it is set.
Launcher *g_launcher = nullptr;

// pidfd -> pid of the processes startElevated handed out.
std::mutex g_lock;
// A pid of -1 marks a process that was already reaped; closeHandle then skips waitpid, since the
// kernel may have given the number to another process.
std::map<int, pid_t> g_children;

// The argument block for exec. pointers refers into strings, so neither may change after
// construction, and a copy would still point into the original.
struct Argv
{
    std::vector<std::string> strings;
    std::vector<char *> pointers;
    Argv(const std::string &program, const std::vector<std::string> &args)
    {
        // By convention argv[0] is the program itself, so args holds just the real arguments.
        strings.push_back(program);
        strings.insert(strings.end(), args.begin(), args.end());
        for (std::string &s : strings)
            pointers.push_back(s.data());
        // exec finds the end of the list by this null pointer.
        pointers.push_back(nullptr);
    }
};

// Spawns program with args in folder (empty: this process's folder); the pid or -1 with errno.
pid_t spawn(const std::string &program, const std::vector<std::string> &args, const std::string &folder, int *error)
{
    Argv argv(program, args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // The child gets no descriptor of ours but the standard three (CLOEXEC aside).
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.pointers.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno, so it travels through *error.
    if (rc != 0) {
        *error = rc;
        return -1;
    }
    return pid;
}

// Folds a wait status into one number: exit(3) gives 3, an end by SIGKILL (9) gives 128 + 9 = 137.
std::uint32_t exitCodeOf(int status)
{
    if (WIFEXITED(status))
        return std::uint32_t(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return 128u + std::uint32_t(WTERMSIG(status));
    return 1;
}

bool waitFor(pid_t pid, int *status)
{
    for (;;) {
        // A signal handler running in this thread can interrupt the wait with EINTR; the child is
        // still there, so wait again.
        if (::waitpid(pid, status, 0) == pid)
            return true;
        if (errno != EINTR)
            return false;
    }
}

} // namespace

std::uint32_t win32ErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return wincode::ERROR_FILE_NOT_FOUND_;
    case EACCES:
    case EPERM:
        return wincode::ERROR_ACCESS_DENIED_;
    case ENOMEM:
        return wincode::ERROR_NOT_ENOUGH_MEMORY_;
    default:
        return wincode::ERROR_GEN_FAILURE_;
    }
}

// True means that the second fork worked. A chdir or exec that fails later ends the grandchild
// with 127, which nobody here reads; the access check up front is what reports a missing or
// non-executable program.
bool Launcher::startDetached(const std::string &program, const std::vector<std::string> &args,
                             const std::string &workingFolder, std::uint32_t *error)
{
    if (::access(program.c_str(), X_OK) != 0) {
        *error = win32ErrorFromErrno(errno);
        return false;
    }
    // The intermediate child starts the program in a session of its own and ends at once, so
    // the program is nobody's child here and needs no reaping.
    Argv argv(program, args);
    // The argument block exists before the fork because the child of a threaded process must not
    // allocate: another thread may have held the heap lock at that moment.
    const pid_t middle = ::fork();
    if (middle < 0) {
        *error = win32ErrorFromErrno(errno);
        return false;
    }
    if (middle == 0) {
        ::setsid();
        // Once the middle process exits, the grandchild is handed to init or a subreaper. The
        // children leave with _exit so that they neither run this program's exit handlers nor
        // flush its copied stdio buffers.
        const pid_t child = ::fork();
        if (child == 0) {
            if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0)
                ::_exit(127);
            ::execv(program.c_str(), argv.pointers.data());
            ::_exit(127);
        }
        ::_exit(child < 0 ? 1 : 0);
    }
    int status = 0;
    if (!waitFor(middle, &status) || exitCodeOf(status) != 0) {
        *error = wincode::ERROR_GEN_FAILURE_;
        return false;
    }
    return true;
}

bool Launcher::run(const std::string &program, const std::vector<std::string> &args, const std::string &workingFolder,
                   std::uint32_t *exitCode, std::uint32_t *error)
{
    int e = 0;
    const pid_t pid = spawn(program, args, workingFolder, &e);
    if (pid < 0) {
        *error = win32ErrorFromErrno(e);
        return false;
    }
    int status = 0;
    // True from run means that the program ran to its end, whatever its exit code; callers have to
    // look at *exitCode as well.
    if (!waitFor(pid, &status)) {
        *error = win32ErrorFromErrno(errno);
        return false;
    }
    *exitCode = exitCodeOf(status);
    return true;
}

bool Launcher::startElevated(const std::string &program, const std::vector<std::string> &args, int *processHandle,
                             std::uint32_t *error)
{
    const char *refuse = std::getenv("VELOCAST_REFUSE_ELEVATION");
    // Just the first character counts: "1" and "10" refuse, "0" and an empty value do not.
    if (refuse && refuse[0] == '1') {
        *error = wincode::ERROR_CANCELLED_;
        return false;
    }
    int e = 0;
    const pid_t pid = spawn(program, args, std::string(), &e);
    if (pid < 0) {
        *error = win32ErrorFromErrno(e);
        return false;
    }
    // An ended child keeps its pid until it is waited for, so this opens the right process even if
    // the program has already finished.
    const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) {
        *error = win32ErrorFromErrno(errno);
        ::kill(pid, SIGKILL);
        int status = 0;
        waitFor(pid, &status);
        return false;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    std::lock_guard<std::mutex> guard(g_lock);
    g_children[fd] = pid;
    *processHandle = fd;
    return true;
}

bool Launcher::exitStatus(int processHandle, std::uint32_t *exitCode)
{
    pid_t pid;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        const auto it = g_children.find(processHandle);
        if (it == g_children.end())
            return false;
        pid = it->second;
    }
    int status = 0;
    // WNOHANG keeps the call from blocking: it yields 0 while the process still runs, which is
    // answered with false. Success reaps the process.
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r != pid)
        return false;
    *exitCode = exitCodeOf(status);
    std::lock_guard<std::mutex> guard(g_lock);
    g_children[processHandle] = -1; // reaped: the handle stays until it is closed
    return true;
}

void Launcher::closeHandle(int processHandle)
{
    pid_t pid = -1;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        const auto it = g_children.find(processHandle);
        // An unknown number is not closed, because after an earlier closeHandle it may already
        // belong to an unrelated descriptor.
        if (it == g_children.end())
            return;
        pid = it->second;
        // Erase before close: once the descriptor is closed, a startElevated on another thread can
        // get the same number, and a later erase would drop its new entry.
        g_children.erase(it);
    }
    ::close(processHandle);
    // A process nobody waits for any more is reaped when it ends, by nobody in particular: a
    // zombie left behind would stay until this program ends, which is harmless and rare.
    if (pid > 0) {
        int status = 0;
        ::waitpid(pid, &status, WNOHANG);
    }
}

Launcher &launcher()
{
    return g_launcher ? *g_launcher : g_systemLauncher;
}

// Null brings back the system launcher.
void setLauncher(Launcher *l)
{
    g_launcher = l;
}

} // namespace platform::acc
