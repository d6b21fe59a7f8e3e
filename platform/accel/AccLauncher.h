#pragma once
// How the accelerator starts other programs: with separate arguments (never a shell).
// - startDetached: started and left alone (ShellExecute without a handle).
// - run: started in a working folder and waited for; its exit code (CreateProcess + wait).
// - startElevated: the "runas" start. Nothing is elevated here: the program starts as this user.
//   It hands back a process handle (a pidfd: readable once the process has ended) for the waitable
//   set, and exitStatus reads the code after that. VELOCAST_REFUSE_ELEVATION=1 makes it answer
//   ERROR_CANCELLED (1223) as a refused prompt would; tests may also install a launcher of their own.

#include <cstdint>
#include <string>
#include <vector>

namespace platform::acc {

class Launcher
{
public:
    virtual ~Launcher() = default;
    // false and *error (a Win32 error) when it cannot be started.
    virtual bool startDetached(const std::string &program, const std::vector<std::string> &args,
                               const std::string &workingFolder, std::uint32_t *error);
    virtual bool run(const std::string &program, const std::vector<std::string> &args,
                     const std::string &workingFolder, std::uint32_t *exitCode, std::uint32_t *error);
    virtual bool startElevated(const std::string &program, const std::vector<std::string> &args, int *processHandle,
                               std::uint32_t *error);
    // After the handle signalled: the exit code (an end by signal n reads 128 + n). false when
    // the handle is unknown or the process has not ended.
    virtual bool exitStatus(int processHandle, std::uint32_t *exitCode);
    virtual void closeHandle(int processHandle);
};

// The launcher every accelerator part uses; the system one unless a test installed another.
Launcher &launcher();
void setLauncher(Launcher *launcher);

// A Win32 error for an errno of a failed start.
std::uint32_t win32ErrorFromErrno(int error);

} // namespace platform::acc
