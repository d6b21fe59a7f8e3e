// Toolhelp process snapshots over /proc and ShellExecuteExW as a detached start.

#include "Win32Host.h"
#include "Win32Internal.h"

#include "ProgramNames.h"
#include "WinPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

using namespace win32;

namespace {

// Answers process snapshots and program starts with Linux means. CreateToolhelp32Snapshot takes
// the process list once, from the host's lister or a scan of /proc, and keeps it behind a handle;
// Process32FirstW and Process32NextW walk that list through step and share its position.
// ShellExecuteExW turns its input into a StartRequest, with programOf for the path and
// splitCommandLine for the parameters. The verb, then the host's starter, then startDetached
// decide the outcome, which goes to the transcript whether or not a program started.
struct SnapshotObject : detail::HandleObject
{
    std::vector<ProcessEntry> entries;
    // Index of the entry that step returns next; Process32FirstW sets it back to 0.
    std::size_t next = 0;
};

// The program's file name: the executable's, else the first argument's (processes of other users).
std::string executableName(const std::string &pid)
{
    char target[4096];
    // readlink adds no terminating null, so its result n is the only length to go by.
    const ssize_t n = ::readlink(("/proc/" + pid + "/exe").c_str(), target, sizeof(target) - 1);
    std::string path;
    if (n > 0) {
        path.assign(target, static_cast<std::size_t>(n));
        // Linux adds this suffix to the link once the program file has been removed or replaced:
        // "/opt/app (deleted)" must still give "app".
        const std::string deleted = " (deleted)";
        if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
            path.resize(path.size() - deleted.size());
    } else {
        // Arguments in cmdline are separated by nulls, so reading up to the first one gives the
        // program. Kernel threads have an empty cmdline and thus end up with an empty name.
        std::ifstream cmdline("/proc/" + pid + "/cmdline", std::ios::binary);
        std::getline(cmdline, path, '\0');
    }
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Returns 0 when the process is gone or its stat line cannot be read.
DWORD parentOf(const std::string &pid)
{
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The name stands in parentheses and may itself hold blanks and parentheses, so the search
    // runs from the end. In "12 (a) b) S 7" the last one leaves " S 7", state S and parent 7.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    char state = 0;
    unsigned long ppid = 0;
    if (std::sscanf(text.c_str() + close + 1, " %c %lu", &state, &ppid) != 2)
        return 0;
    return static_cast<DWORD>(ppid);
}

void fill(const ProcessEntry &from, LPPROCESSENTRY32W to)
{
    // dwSize belongs to the caller and has to survive the clearing, since step checks it again on
    // the next call.
    const DWORD size = to->dwSize;
    std::memset(to, 0, sizeof(*to));
    to->dwSize = size;
    to->th32ProcessID = from.pid;
    to->th32ParentProcessID = from.parentPid;
    // A fixed value; threads are not counted.
    to->cntThreads = 1;
    const std::size_t n = std::min(from.exeFile.size(), static_cast<std::size_t>(MAX_PATH - 1));
    std::wmemcpy(to->szExeFile, from.exeFile.data(), n);
    to->szExeFile[n] = L'\0';
}

BOOL step(HANDLE snapshot, LPPROCESSENTRY32W entry, bool first)
{
    SnapshotObject *object = detail::handleAs<SnapshotObject>(snapshot);
    // The caller must set dwSize before the first call, or the step is refused.
    if (!object || !entry || entry->dwSize != sizeof(PROCESSENTRY32W)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (first)
        object->next = 0;
    if (object->next >= object->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    fill(object->entries[object->next++], entry);
    return TRUE;
}

// Starts program in a grandchild that belongs to no one (nothing to reap); the exec error comes
// back through a pipe that closes on a successful exec.
int startDetached(const std::string &program, const std::vector<std::string> &arguments,
                  const std::string &directory)
{
    // O_CLOEXEC closes the write end on a successful exec, which the parent sees as end of file
    // without any data.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return errno;
    // Owns the argument text for execv. It is filled completely before pointers are taken, because
    // growing the vector could move the strings.
    std::vector<std::string> argvStore;
    argvStore.push_back(program);
    argvStore.insert(argvStore.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &a : argvStore)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child < 0) {
        const int e = errno;
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return e;
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        ::setsid();
        // The middle process exits at once, so the grandchild passes to init or a subreaper and
        // the caller has just the short-lived child to wait for.
        const pid_t grandchild = ::fork();
        if (grandchild != 0)
            ::_exit(grandchild < 0 ? 1 : 0);
        // A working folder that cannot be entered counts as a failed start and travels back
        // through the same pipe.
        if (!directory.empty() && ::chdir(directory.c_str()) != 0) {
            const int e = errno;
            (void)!::write(pipeFds[1], &e, sizeof(e));
            ::_exit(127);
        }
        ::execv(program.c_str(), argv.data());
        // Reached only when execv failed, as a successful call does not return.
        const int e = errno;
        (void)!::write(pipeFds[1], &e, sizeof(e));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    int status = 0;
    // Reaps the middle process, repeating the wait when a signal interrupts it.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int execError = 0;
    ssize_t got;
    // Blocks until the grandchild has either started the program or written its error. This ends
    // only because the parent closed its own write end beforehand; otherwise end of file would not
    // come.
    do {
        got = ::read(pipeFds[0], &execError, sizeof(execError));
    } while (got < 0 && errno == EINTR);
    ::close(pipeFds[0]);
    // A complete int is the errno of chdir or execv.
    if (got == static_cast<ssize_t>(sizeof(execError)))
        return execError;
    // No error arrived, but a middle process that ended with 1 could not fork, so nothing was
    // started.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : ECHILD;
}

// The Linux program that a Windows program path names: its folder through the path map, its
// file name through the program-name table.
std::string programOf(const std::wstring &file)
{
    const std::string windowsPath = detail::toUtf8(file);
    const std::size_t cut = windowsPath.find_last_of("\\/");
    const std::string name = cut == std::string::npos ? windowsPath : windowsPath.substr(cut + 1);
    const std::string hostName = platform::hostProgramName(name);
    // A bare name is returned without a folder and is not searched for in PATH here.
    if (cut == std::string::npos)
        return hostName;
    std::string folder = platform::windowsToHostPath(windowsPath.substr(0, cut + 1));
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + hostName;
}

} // namespace

namespace win32 {

std::vector<ProcessEntry> systemProcesses()
{
    std::vector<ProcessEntry> list;
    DIR *dir = ::opendir("/proc");
    if (!dir)
        return list;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string pid = entry->d_name;
        // Folders in /proc named with digits alone are processes; "self" or "sys" are not.
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const std::string name = executableName(pid);
        // Leaves out kernel threads and processes that ended during the scan.
        if (name.empty())
            continue;
        ProcessEntry process;
        process.pid = static_cast<DWORD>(std::stoul(pid));
        process.parentPid = parentOf(pid);
        process.exeFile = detail::fromUtf8(platform::windowsProgramName(name));
        list.push_back(process);
    }
    ::closedir(dir);
    std::sort(list.begin(), list.end(), [](const ProcessEntry &a, const ProcessEntry &b) { return a.pid < b.pid; });
    return list;
}

std::vector<std::string> splitCommandLine(const std::wstring &parameters)
{
    // Windows rules: blanks separate, quotes group, 2n backslashes before a quote give n and the
    // quote toggles, 2n+1 give n and a literal quote, other backslashes stay.
    std::vector<std::string> out;
    std::wstring current;
    // Tells an empty quoted argument from no argument: "" sets it with current still empty, so an
    // empty string is passed on.
    bool inArgument = false;
    bool quoted = false;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const wchar_t c = parameters[i];
        if (c == L'\\') {
            std::size_t n = 0;
            while (i < parameters.size() && parameters[i] == L'\\') {
                ++n;
                ++i;
            }
            // Three backslashes and a quote give one backslash and a literal quote; two give one
            // backslash and switch quoting. The index stays on the quote, which the for loop then
            // steps over.
            if (i < parameters.size() && parameters[i] == L'"') {
                current.append(n / 2, L'\\');
                if (n % 2 == 1) {
                    current += L'"';
                } else {
                    quoted = !quoted;
                }
            } else {
                current.append(n, L'\\');
                // The counting loop has gone one character too far; stepping back lets the for
                // loop see that character.
                --i;
            }
            inArgument = true;
        } else if (c == L'"') {
            // Inside quotes, a doubled quote stands for one literal quote and quoting goes on:
            // "a""b" gives a"b.
            if (quoted && i + 1 < parameters.size() && parameters[i + 1] == L'"') {
                current += L'"';
                ++i;
            } else {
                quoted = !quoted;
            }
            inArgument = true;
        } else if ((c == L' ' || c == L'\t') && !quoted) {
            // A run of blanks ends one argument only, since inArgument is already false at the
            // second blank.
            if (inArgument)
                out.push_back(detail::toUtf8(current));
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // The last argument has no blank after it; an unclosed quote simply ends with the text.
    if (inArgument)
        out.push_back(detail::toUtf8(current));
    return out;
}

} // namespace win32

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD)
{
    // The process flag must be set; other flags beside it are ignored, as is the process id.
    if (!(flags & TH32CS_SNAPPROCESS)) {
        detail::unsupported("CreateToolhelp32Snapshot", "flags " + std::to_string(flags));
        SetLastError(ERROR_NOT_SUPPORTED);
        return INVALID_HANDLE_VALUE;
    }
    auto object = std::make_unique<SnapshotObject>();
    const ProcessLister lister = detail::processLister();
    object->entries = lister ? lister() : systemProcesses();
    return detail::addHandle(std::move(object));
}

BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry)
{
    return step(snapshot, entry, true);
}

BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry)
{
    return step(snapshot, entry, false);
}

BOOL ShellExecuteExW(LPSHELLEXECUTEINFOW info)
{
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    StartRequest request;
    request.verb = detail::wideArg(info->lpVerb);
    request.file = detail::wideArg(info->lpFile);
    request.parameters = detail::wideArg(info->lpParameters);
    request.program = request.file.empty() ? std::string() : programOf(request.file);
    request.arguments = splitCommandLine(request.parameters);
    const std::string directory =
        info->lpDirectory && *info->lpDirectory ? detail::hostPath(info->lpDirectory) : std::string();

    DWORD error = ERROR_SUCCESS;
    // The verb is compared without regard to case, while the transcript keeps it as given.
    std::wstring verb = request.verb;
    std::transform(verb.begin(), verb.end(), verb.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    // Checked before the starter, so an elevated start fails even where a host handles starts
    // itself.
    if (verb == L"runas") {
        error = ERROR_ACCESS_DENIED; // nothing here runs elevated
    } else if (!verb.empty() && verb != L"open") {
        detail::unsupported("ShellExecuteExW", "verb " + detail::toUtf8(request.verb));
        error = ERROR_NOT_SUPPORTED;
    } else if (request.program.empty()) {
        // A starter decides alone: the program need not exist on this machine.
        error = ERROR_FILE_NOT_FOUND;
    } else if (const Starter starter = detail::starter()) {
        error = starter(request) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    } else {
        struct stat st;
        // Folders and missing files are turned away before any fork; a link to a regular file
        // passes.
        if (::stat(request.program.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            error = ERROR_FILE_NOT_FOUND;
        } else {
            const int e = startDetached(request.program, request.arguments, directory);
            // An errno other than EACCES, including a failed fork or pipe, is reported as file not
            // found.
            error = e == 0 ? ERROR_SUCCESS : e == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
        }
    }

    Json::Value event;
    event["kind"] = "start";
    event["verb"] = detail::toUtf8(request.verb);
    event["file"] = detail::toUtf8(request.file);
    event["program"] = request.program;
    Json::Value args(Json::arrayValue);
    for (const std::string &a : request.arguments)
        args.append(a);
    event["arguments"] = args;
    event["started"] = error == ERROR_SUCCESS;
    trace(event);

    // By the ShellExecute convention values above 32 mean success, hence 33 against 2.
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(error == ERROR_SUCCESS ? 33 : 2));
    // The detached program gets no handle, so callers cannot wait for it.
    info->hProcess = nullptr;
    if (error != ERROR_SUCCESS) {
        // Set after tracing, so that nothing done for the transcript can replace it.
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}
