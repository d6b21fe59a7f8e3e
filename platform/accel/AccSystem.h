#pragma once
// What the accelerator asks of the system besides its driver: its own program file, the runtime
// folder, the trace switch, system message texts, the Windows version it behaves as, and the
// desktop's autostart entry.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::acc {

// The program file's full path (readlink of /proc/self/exe); "" when it cannot be read.
std::string moduleFileName();

// The longest socket name the accelerator makes in its runtime folder ("Brannic-Accelerator-Main").
constexpr std::size_t kLongestRuntimeSocketName = 24;
// $XDG_RUNTIME_DIR when it is an absolute folder short enough for every socket kept in it and this
// user's private one (isPrivateFolder of PrivateFolder.h), else /tmp/brannic-<uid> (the socket
// base in place of /tmp), private and this user's own. A socket's name holds at most 107 bytes: a longer $XDG_RUNTIME_DIR would leave the
// daemon and the tray unable to listen and every client unable to connect. "" with the reason in
// *why when that folder cannot be had (another user made it first, or made a link or a file of
// that name).
std::string runtimeFolder(std::string *why = nullptr);
// The fake driver daemon's socket: <runtime folder>/BrannicAcc.sock; "" with the reason in *why
// without a runtime folder.
std::string driverSocketPath(std::string *why = nullptr);

// The trace switch: VELOCAST_TRACE="level,flags" (decimal or 0x hex), read once.
struct TraceState
{
    bool enabled = false;
    std::uint32_t level = 0;
    std::uint32_t flags = 0;
};
TraceState traceState();
// Re-reads the environment (tests).
void reloadTraceState();
// One trace line on stderr: "velocast trace <message>: <text>".
void traceLine(unsigned message, const std::string &text);

// The system's text for a result code, as FormatMessage gives it (ending in CR LF); "" for a code
// this program never raises. Windows keeps them per language; here they are English.
std::u16string systemMessage(std::int32_t code);

// The Windows version to behave as: HKLM "SOFTWARE\Microsoft\Windows NT\CurrentVersion"
// CurrentMajorVersionNumber / CurrentMinorVersionNumber (REG_DWORD), default 10.0.
void osVersion(std::uint32_t *major, std::uint32_t *minor);

// The per-user autostart entry ($XDG_CONFIG_HOME/autostart/<name>.desktop) that mirrors the Run
// value; the command is the program path and its arguments.
bool writeAutostartEntry(const std::string &name, const std::string &program, const std::string &arguments);
bool removeAutostartEntry(const std::string &name);
bool autostartEntryExists(const std::string &name);
std::string autostartEntryPath(const std::string &name);

} // namespace platform::acc
