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

// ---- dialog resources ---------------------------------------------------------------------------

// The kinds of control a template holds (the window classes Button, Edit, Static, ListBox).
enum class Win32ControlKind { PushButton, AutoRadio, GroupBox, Edit, Static, ListBox };

struct Win32ControlTemplate
{
    int id;
    Win32ControlKind kind;
    const wchar_t *text;
    short x, y, cx, cy; // dialog units
    DWORD style;        // WS_*, ES_*, LBS_*, BS_*, SS_* (WS_GROUP starts a radio group)
    DWORD exStyle;
};

struct Win32DialogTemplate
{
    UINT id;
    const wchar_t *caption;
    const wchar_t *font;
    short pointSize;
    short cx, cy;
    DWORD style;
    const Win32ControlTemplate *controls;
    std::size_t count;
};

struct Win32DialogTable
{
    const Win32DialogTemplate *dialogs;
    std::size_t count;
};

#define KORVANE_DIALOG_TABLE_SYMBOL "korvane_dialog_table"
#define KORVANE_DIALOG_TABLE(table) \
    extern "C" __attribute__((visibility("default"))) const Win32DialogTable korvane_dialog_table = table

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
// Text in that code page and wide text, as the narrow and the wide calls take them (null or empty
// gives empty); toCodePage takes any code page the layer knows.
std::wstring fromAnsi(const char *text);
std::string toCodePage(const std::wstring &text, UINT codePage);
inline std::string toAnsi(const std::wstring &text) { return toCodePage(text, CP_ACP); }

// Sleep waits period * scale (1 by default, 0: no wait at all).
void setTimeScale(double scale);
double timeScale();
// The microseconds all Sleep calls asked the system to wait, since the start: what the scale left
// of their periods, whatever the machine's load made of them.
std::int64_t sleptMicroseconds();

// ---- windows: the host's hand on the dialogs ------------------------------------------------------
// What a user does to a dialog, done by the host on the thread the plug-in's windows live on.
// Each returns false with a reason when the window or control is missing or cannot take the act.

// The host program's main window (the owner of the plug-in's dialogs) and its small class icon.
void setMainWindow(HWND window, ULONG_PTR smallIcon);
// A module's resources given directly (in-process tests, where no module file holds them).
void setModuleDialogs(HINSTANCE instance, const Win32DialogTable *dialogs);

// The live dialogs, oldest first; the newest one made from a template id (0: any).
std::vector<HWND> liveDialogs();
HWND newestDialog(UINT templateId = 0);
UINT dialogTemplateId(HWND dialog);

// Types text into an edit as a user does: the focus goes to it, the old text is selected and
// replaced, then one character at a time, each raising EN_CHANGE; EM_LIMITTEXT refuses the rest.
bool typeText(HWND dialog, int id, const std::wstring &text, std::string *error);
// Moves the focus to a control (0: out of the dialog, to the 3ds Max main window).
bool focusControl(HWND dialog, int id, std::string *error);
// Clicks a button: nothing when disabled; an auto radio button checks itself and clears its group.
bool clickControl(HWND dialog, int id, std::string *error);
// Selects exactly these entries of a list box (by text), as a user's clicks do, with LBN_SELCHANGE.
bool selectItems(HWND dialog, int id, const std::vector<std::wstring> &items, std::string *error);
// The close button of the caption (WM_CLOSE).
bool closeDialog(HWND dialog, std::string *error);
// Delivers the posted messages, waiting up to timeoutMs for at least atLeast of them; returns how
// many reached a live window (messages for closed windows are dropped and reported). Due timers
// are delivered as WM_TIMER. *longestMs: the longest time one message held the pump's thread.
int pumpMessages(int atLeast, int timeoutMs, double *longestMs = nullptr);
// A control's state: {"id", "kind", "text", "enabled", "checked", "items", "selected"}; null if none.
Json::Value readControl(HWND dialog, int id);
// The dialog's state: caption, minimised, every control.
Json::Value readDialog(HWND dialog);
// Closes every window and empties the queue (a host that unloads the plug-in).
void destroyAllWindows();

// Puts back every default above (no sink, no handlers, 936, scale 1).
void resetHost();

} // namespace win32
