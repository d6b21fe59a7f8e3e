#pragma once
// Pieces the Windows layer's files share; not for callers.

#include "Win32.h"
#include "Win32Host.h"

#include <memory>
#include <string>

namespace win32 {
namespace detail {

// Code points <-> UTF-8 (invalid input becomes U+FFFD).
std::string toUtf8(const std::wstring &wide);
std::wstring fromUtf8(const std::string &utf8);

// A wide Windows text as it is given: null-terminated, null means empty.
inline std::wstring wideArg(LPCWSTR text) { return text ? std::wstring(text) : std::wstring(); }

// The Linux path a Windows path names (through the one Windows-path map).
std::string hostPath(const std::wstring &windowsPath);

// Objects behind HANDLE and HKEY values.
struct HandleObject
{
    virtual ~HandleObject() = default;
};
HANDLE addHandle(std::unique_ptr<HandleObject> object);
// The object of a handle if it is of type T (null otherwise); valid until the handle is closed.
HandleObject *findHandle(HANDLE handle);
template<typename T> T *handleAs(HANDLE handle) { return dynamic_cast<T *>(findHandle(handle)); }
bool closeHandle(HANDLE handle);

// The host seams as set now (copies: safe to call without the host lock).
MessageBoxHandler boxHandler();
Starter starter();
ProcessLister processLister();
DiskSpaceOverride diskOverride();

// A call the layer cannot honour: reported on stderr and in the transcript, never a made-up success.
void unsupported(const char *call, const std::string &detail);

} // namespace detail
} // namespace win32
