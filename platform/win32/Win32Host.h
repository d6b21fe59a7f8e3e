#pragma once
// The host's side of the Windows layer: what 3ds Max and the desktop would answer on Windows, given
// here by the program that loaded the plug-in (tools/maxhost, or a test). Plug-in code never
// includes this file, except for its string table (KORVANE_STRING_TABLE).

#include "Win32.h"

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// ---- string resources ---------------------------------------------------------------------------

// A module's string table, as its resource file compiles it. LoadStringW finds it in the module
// that the instance handle names (the exported symbol korvane_string_table).
struct Win32StringResource
{
    UINT id;
    const wchar_t *text;
};

struct Win32StringTable
{
    const Win32StringResource *entries;
    std::size_t count;
};

#define KORVANE_STRING_TABLE_SYMBOL "korvane_string_table"
#define KORVANE_STRING_TABLE(entries)                                                             \
    extern "C" __attribute__((visibility("default"))) const Win32StringTable korvane_string_table \
        = {entries, sizeof(entries) / sizeof(entries[0])}

namespace win32 {

// ---- the transcript -----------------------------------------------------------------------------

// Every call a host would see (boxes, starts, files written, script statements) is reported here
// as one JSON object with a "kind" member. No sink: nothing is reported.
using TraceSink = std::function<void(const Json::Value &event)>;
void setTraceSink(TraceSink sink);
void trace(const Json::Value &event);

// ---- message boxes ------------------------------------------------------------------------------

struct MessageBoxCall
{
    HWND owner = nullptr;
    std::wstring text;
    std::wstring caption;
    UINT type = 0;
    WORD languageId = 0;
};

// Returns the button pressed (IDOK, IDYES, ...), or 0 when the box cannot be answered: the call
// then fails as MessageBox fails (0, last error ERROR_CANCELLED). Without a handler every box fails.
using MessageBoxHandler = std::function<int(const MessageBoxCall &box)>;
void setMessageBoxHandler(MessageBoxHandler handler);

// ---- programs started ---------------------------------------------------------------------------

struct StartRequest
{
    std::wstring verb;      // as given ("open", "runas", empty)
    std::wstring file;      // the Windows path given
    std::wstring parameters;
    std::string program;    // the Linux program the path names
    std::vector<std::string> arguments;
};

// A starter decides instead of the real detached start (tests record starts with it); it returns
// true when the program counts as started. Without one, programs really start.
using Starter = std::function<bool(const StartRequest &request)>;
void setStarter(Starter starter);

// lpParameters cut into arguments as Windows programs cut their command line.
std::vector<std::string> splitCommandLine(const std::wstring &parameters);

// ---- processes ----------------------------------------------------------------------------------

struct ProcessEntry
{
    DWORD pid = 0;
    DWORD parentPid = 0;
    std::wstring exeFile; // the Windows program name ("Korvane.exe")
};

// A host that plays a machine (a scene fixture) lists its processes here; null: /proc is read.
using ProcessLister = std::function<std::vector<ProcessEntry>()>;
void setProcessLister(ProcessLister lister);
// The running processes as /proc shows them, named through the program-name table.
std::vector<ProcessEntry> systemProcesses();

// ---- free space -----------------------------------------------------------------------------------

// Answers GetDiskFreeSpaceExW for a host path instead of statvfs; returns false to fall through.
using DiskSpaceOverride =
    std::function<bool(const std::string &hostPath, std::uint64_t *freeBytes, std::uint64_t *totalBytes)>;
void setDiskSpaceOverride(DiskSpaceOverride override);

// ---- code page, time ------------------------------------------------------------------------------

// What CP_ACP means (936 by default). Only 936 and 65001 are known.
void setAnsiCodePage(UINT codePage);
UINT ansiCodePage();

// Sleep waits period * scale (1 by default, 0: no wait at all).
void setTimeScale(double scale);
double timeScale();

// Puts back every default above (no sink, no handlers, 936, scale 1).
void resetHost();

} // namespace win32
