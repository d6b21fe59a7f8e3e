// Last error, handles, the host's seams, time and text helpers.

#include "Win32Host.h"
#include "Win32Internal.h"

#include "WinPath.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

namespace win32 {

namespace {

// Each thread has its own copy, so a failure recorded on one thread is not visible to GetLastError
// on another. The successful paths in CloseHandle leave the old value standing, so read it only
// after a call has reported failure.
thread_local DWORD t_lastError = 0;

// The callbacks and settings the host installs. Setters write under the mutex and readers take a
// copy through copyUnderLock, so a callback can be replaced while another thread is using the
// previous one.
struct HostState
{
    std::mutex mutex;
    TraceSink sink;
    MessageBoxHandler boxHandler;
    Starter starter;
    ProcessLister processLister;
    DiskSpaceOverride diskOverride;
    UINT ansiCodePage = 936;
    double timeScale = 1.0;
};

HostState &host()
{
    // A local static is built on first use and exactly once, even when several threads arrive
    // together, so static objects elsewhere may call in during their own construction.
    static HostState state;
    return state;
}

struct HandleTable
{
    std::mutex mutex;
    std::map<HANDLE, std::unique_ptr<detail::HandleObject>> objects;
    // The next handle value to give out. It starts above zero, so a handle from here is not null,
    // and it moves up by 4 under the lock. Closed values are not handed out again.
    std::uintptr_t next = 0x1000;
};

HandleTable &handles()
{
    static HandleTable table;
    return table;
}

// The lock ends when the copy has been made. Callers then run the copied callback without it,
// which lets that callback call the setters here; the mutex is not recursive, so holding it would
// deadlock.
template<typename T> T copyUnderLock(T HostState::*member)
{
    std::lock_guard<std::mutex> lock(host().mutex);
    return host().*member;
}

} // namespace

void setTraceSink(TraceSink sink)
{
    std::lock_guard<std::mutex> lock(host().mutex);
    host().sink = std::move(sink);
}

void trace(const Json::Value &event)
{
    const TraceSink sink = copyUnderLock(&HostState::sink);
    if (sink)
        sink(event);
}

void setMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::mutex> lock(host().mutex);
    host().boxHandler = std::move(handler);
}

void setStarter(Starter starter)
{
    std::lock_guard<std::mutex> lock(host().mutex);
    host().starter = std::move(starter);
}

void setProcessLister(ProcessLister lister)
{
    std::lock_guard<std::mutex> lock(host().mutex);
    host().processLister = std::move(lister);
}

void setDiskSpaceOverride(DiskSpaceOverride override)
{
    std::lock_guard<std::mutex> lock(host().mutex);
    host().diskOverride = std::move(override);
}

void setAnsiCodePage(UINT codePage)
{
    std::lock_guard<std::mutex> lock(host().mutex);
    host().ansiCodePage = codePage;
}

UINT ansiCodePage()
{
    return copyUnderLock(&HostState::ansiCodePage);
}

void setTimeScale(double scale)
{
    std::lock_guard<std::mutex> lock(host().mutex);
    // A negative scale is stored as 0, and with 0 Sleep merely yields.
    host().timeScale = scale < 0 ? 0 : scale;
}

double timeScale()
{
    return copyUnderLock(&HostState::timeScale);
}

void resetHost()
{
    std::lock_guard<std::mutex> lock(host().mutex);
    host().sink = nullptr;
    host().boxHandler = nullptr;
    host().starter = nullptr;
    host().processLister = nullptr;
    host().diskOverride = nullptr;
    // Keep these two defaults equal to the initializers in HostState. Open handles and the slept
    // total are not part of the reset.
    host().ansiCodePage = 936;
    host().timeScale = 1.0;
}

std::size_t utf16Units(const std::wstring &text)
{
    std::size_t units = 0;
    // A character above 0xFFFF needs a surrogate pair in UTF-16, so U+1F600 counts as 2 and "a" as
    // 1. The cast to unsigned keeps a signed wchar_t from comparing as negative.
    for (wchar_t c : text)
        units += static_cast<std::uint32_t>(c) > 0xFFFF ? 2 : 1;
    return units;
}

std::size_t utf16Units(const wchar_t *text)
{
    return text ? utf16Units(std::wstring(text)) : 0;
}

namespace detail {

MessageBoxHandler boxHandler() { return copyUnderLock(&HostState::boxHandler); }
Starter starter() { return copyUnderLock(&HostState::starter); }
ProcessLister processLister() { return copyUnderLock(&HostState::processLister); }
DiskSpaceOverride diskOverride() { return copyUnderLock(&HostState::diskOverride); }

std::string toUtf8(const std::wstring &wide)
{
    std::string out;
    out.reserve(wide.size());
    for (wchar_t wc : wide) {
        std::uint32_t c = static_cast<std::uint32_t>(wc);
        // Lone surrogates and values beyond Unicode have no UTF-8 form, so they come out as
        // U+FFFD, which takes the three-byte branch below.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // For U+00E9 the top bits give 0xC0 | 3 = 0xC3 and the low six give 0x80 | 0x29 =
            // 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring fromUtf8(const std::string &s)
{
    std::wstring out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra;
        std::uint32_t cp;
        std::uint32_t min;
        // The lead byte sets how many bytes follow, the payload bits it carries, and the smallest
        // code point that needs that length. The minimum exposes overlong forms: C0 80 decodes to
        // 0, below 0x80, and is refused.
        if (c < 0x80) {
            out += static_cast<wchar_t>(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            // A stray continuation byte, or a lead of 0xF8 and above, costs one byte and yields
            // one replacement character.
            out += L'\xFFFD';
            ++i;
            continue;
        }
        int k = 1;
        for (; k <= extra && i + k < s.size(); ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                break;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (k <= extra || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out += L'\xFFFD';
            // k is the number of bytes used so far, so decoding resumes at the byte that broke the
            // sequence. For E2 82 41 it is 2: one U+FFFD comes out and 41 is then read as "A".
            i += static_cast<std::size_t>(k);
            continue;
        }
        out += static_cast<wchar_t>(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string hostPath(const std::wstring &windowsPath)
{
    return platform::windowsToHostPath(toUtf8(windowsPath));
}

HANDLE addHandle(std::unique_ptr<HandleObject> object)
{
    std::lock_guard<std::mutex> lock(handles().mutex);
    HANDLE handle = reinterpret_cast<HANDLE>(handles().next);
    handles().next += 4;
    // The table owns the object from here until closeHandle takes it out.
    handles().objects[handle] = std::move(object);
    return handle;
}

// Returns a borrowed pointer and drops the lock. It stays valid until the handle is closed, so the
// caller must keep the handle open while using it.
HandleObject *findHandle(HANDLE handle)
{
    std::lock_guard<std::mutex> lock(handles().mutex);
    const auto it = handles().objects.find(handle);
    return it == handles().objects.end() ? nullptr : it->second.get();
}

bool closeHandle(HANDLE handle)
{
    // Declared outside the locked block so that the object is destroyed after the lock is
    // released. A destructor that closes another handle would otherwise deadlock.
    std::unique_ptr<HandleObject> gone;
    {
        std::lock_guard<std::mutex> lock(handles().mutex);
        const auto it = handles().objects.find(handle);
        if (it == handles().objects.end())
            return false;
        gone = std::move(it->second);
        handles().objects.erase(it);
    }
    return true;
}

void unsupported(const char *call, const std::string &detail)
{
    std::fprintf(stderr, "win32: %s: not supported here: %s\n", call, detail.c_str());
    Json::Value event;
    event["kind"] = "unsupported";
    event["call"] = call;
    event["detail"] = detail;
    trace(event);
}

} // namespace detail
} // namespace win32

using namespace win32;

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD code)
{
    t_lastError = code;
}

BOOL DisableThreadLibraryCalls(HMODULE module)
{
    return module ? TRUE : FALSE;
}

BOOL CloseHandle(HANDLE handle)
{
    if (!detail::closeHandle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

namespace {
// Total time asked for by scaled sleeps on all threads. Yields add nothing.
std::atomic<std::int64_t> s_sleptMicroseconds{0};
}

std::int64_t win32::sleptMicroseconds()
{
    return s_sleptMicroseconds.load();
}

void Sleep(DWORD milliseconds)
{
    const double scaled = static_cast<double>(milliseconds) * timeScale();
    // Anything under one millisecond after scaling becomes a yield: Sleep(5) at scale 0.1 gives
    // 0.5 and yields, while Sleep(100) at 0.5 sleeps 50000 microseconds.
    if (scaled >= 1.0) {
        const std::int64_t micros = static_cast<std::int64_t>(scaled * 1000.0);
        s_sleptMicroseconds += micros;
        std::this_thread::sleep_for(std::chrono::microseconds(micros));
    } else {
        std::this_thread::yield();
    }
}

DWORD GetTickCount()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days; unsigned
    // subtraction of two readings still gives the right interval across one wrap. The time scale
    // does not apply here.
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}
