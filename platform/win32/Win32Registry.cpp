// Registry calls over the suite's registry store (platform/Registry.h).
// A wide string value comes back as wchar_t units (this layer's WCHAR), a narrow one in the ANSI
// code page; the size is in bytes as Windows counts it for that form.

#include "Registry.h"

#include "Win32Host.h"
#include "Win32Internal.h"

#include <cstring>

using namespace win32;

namespace {

// Opens, queries and closes registry keys against the platform store. The exported calls turn wide
// or narrow names into UTF-8 and hand over to openKey or queryValue, which do the shared work and
// translate store results into Windows codes. An opened key is a handle object holding just a hive
// and a full path, so each query looks the value up afresh by that path. The two predefined roots
// have no such object and are recognised by their constants.
struct RegKeyObject : detail::HandleObject
{
    platform::RegHive hive;
    std::string path;
};

bool resolveKey(HKEY key, platform::RegHive *hive, std::string *path)
{
    // The roots are tested before the handle lookup because they are constants, not handles made
    // by openKey. An empty path stands for the top of the hive.
    if (key == HKEY_CURRENT_USER) {
        *hive = platform::RegHive::CurrentUser;
        path->clear();
        return true;
    }
    if (key == HKEY_LOCAL_MACHINE) {
        *hive = platform::RegHive::LocalMachine;
        path->clear();
        return true;
    }
    const RegKeyObject *object = detail::handleAs<RegKeyObject>(reinterpret_cast<HANDLE>(key));
    if (!object)
        return false;
    *hive = object->hive;
    *path = object->path;
    return true;
}

// Several store results share one code, so a caller can't tell a missing key from a missing value.
LSTATUS errorOf(platform::RegResult result)
{
    switch (result) {
    case platform::RegResult::Ok: return ERROR_SUCCESS;
    case platform::RegResult::KeyNotFound:
    case platform::RegResult::ValueNotFound: return ERROR_FILE_NOT_FOUND;
    case platform::RegResult::WrongType:
    case platform::RegResult::HasSubKeys:
    case platform::RegResult::InvalidArgument: return ERROR_INVALID_PARAMETER;
    case platform::RegResult::StoreCorrupt: return ERROR_BADDB;
    case platform::RegResult::IoError: return ERROR_ACCESS_DENIED;
    }
    return ERROR_INVALID_PARAMETER;
}

LSTATUS openKey(HKEY root, const std::string &subKey, PHKEY result)
{
    // The output is cleared before anything can fail, so a failed open leaves a null key behind.
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    platform::RegHive hive;
    std::string base;
    if (!resolveKey(root, &hive, &base))
        return ERROR_INVALID_HANDLE;
    // Joins with one separator only when both parts exist: base "A" and subKey "B" give "A\B",
    // while an empty subKey reopens the base itself.
    const std::string path = base.empty() ? subKey : subKey.empty() ? base : base + "\\" + subKey;
    const platform::RegResult r = platform::RegistryStore().openKey(hive, path);
    if (r != platform::RegResult::Ok)
        return errorOf(r);
    // The handle is made only once the store has confirmed the key. It keeps the whole path, so it
    // doesn't depend on the parent staying open.
    auto object = std::make_unique<RegKeyObject>();
    object->hive = hive;
    object->path = path;
    *result = reinterpret_cast<HKEY>(detail::addHandle(std::move(object)));
    return ERROR_SUCCESS;
}

// The value's bytes in the form the caller asked for.
std::string valueBytes(const platform::RegValue &value, bool wide)
{
    // Types other than strings and string lists are returned byte for byte, the same for both
    // forms.
    if (!value.isString() && value.type != platform::REG_MULTI_SZ)
        return std::string(value.data.begin(), value.data.end());
    // UTF-16LE units, terminators and all, as stored.
    std::u16string units;
    // Low byte first: 0x41 0x00 becomes 0x0041. An odd last byte is dropped.
    for (std::size_t i = 0; i + 1 < value.data.size(); i += 2)
        units += static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8));
    std::wstring text;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        // wchar_t holds a whole code point here, so a surrogate pair is merged: D83D DE00 gives
        // 0x10000 + 0xF400 + 0x200 = 0x1F600. A lone surrogate is copied as it is.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            text += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            text += static_cast<wchar_t>(u);
        }
    }
    if (wide)
        return std::string(reinterpret_cast<const char *>(text.data()), text.size() * sizeof(wchar_t));
    return toAnsi(text);
}

LSTATUS queryValue(HKEY key, const std::string &name, LPDWORD type, LPBYTE data, LPDWORD size, bool wide)
{
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    platform::RegHive hive;
    std::string path;
    if (!resolveKey(key, &hive, &path))
        return ERROR_INVALID_HANDLE;
    platform::RegValue value;
    const platform::RegResult r = platform::RegistryStore().queryValue(hive, path, name, &value);
    if (r != platform::RegResult::Ok)
        return errorOf(r);
    const std::string bytes = valueBytes(value, wide);
    // Written before the size check, so the caller learns the type even when the buffer is too
    // small.
    if (type)
        *type = value.type;
    if (!size)
        return ERROR_SUCCESS;
    const DWORD needed = static_cast<DWORD>(bytes.size());
    if (!data) {
        *size = needed;
        return ERROR_SUCCESS;
    }
    // Nothing is copied into a short buffer: with 12 bytes needed and 8 offered, size becomes 12
    // and the caller can retry.
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, bytes.data(), bytes.size());
    *size = needed;
    return ERROR_SUCCESS;
}

std::string narrowName(LPCSTR text)
{
    return detail::toUtf8(fromAnsi(text));
}

} // namespace

LSTATUS RegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD, REGSAM, PHKEY result)
{
    return openKey(root, detail::toUtf8(detail::wideArg(subKey)), result);
}

LSTATUS RegOpenKeyExA(HKEY root, LPCSTR subKey, DWORD, REGSAM, PHKEY result)
{
    return openKey(root, narrowName(subKey), result);
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    return queryValue(key, detail::toUtf8(detail::wideArg(name)), type, data, size, true);
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    return queryValue(key, narrowName(name), type, data, size, false);
}

LSTATUS RegCloseKey(HKEY key)
{
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    // Checks that the handle is a registry key first, so other kinds of handle are refused here.
    if (!detail::handleAs<RegKeyObject>(reinterpret_cast<HANDLE>(key)))
        return ERROR_INVALID_HANDLE;
    detail::closeHandle(reinterpret_cast<HANDLE>(key));
    return ERROR_SUCCESS;
}
