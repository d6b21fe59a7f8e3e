// Code-page conversions: UTF-8 by hand, code page 936 (GBK) through iconv.

#include "Win32Host.h"
#include "Win32Internal.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <string>

using namespace win32;

namespace {

enum class Page { Utf8, Gbk, Unknown };

// CP_ACP is resolved first, so a host that sets 65001 as its ANSI page gets the UTF-8 path.
Page pageOf(UINT codePage)
{
    if (codePage == CP_ACP)
        codePage = ansiCodePage();
    if (codePage == CP_UTF8)
        return Page::Utf8;
    if (codePage == 936)
        return Page::Gbk;
    return Page::Unknown;
}

// One conversion descriptor per call: iconv_t is not safe to share between threads.
class Iconv
{
public:
    Iconv(const char *to, const char *from) : m_cd(::iconv_open(to, from)) {}
    ~Iconv()
    {
        // iconv_open signals failure with -1, not null, and such a value must not reach
        // iconv_close.
        if (ok())
            ::iconv_close(m_cd);
    }
    // A copy would close the same descriptor twice.
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    // Converts all of in; false when a sequence cannot be converted (in is left at it).
    bool run(const char *&in, std::size_t &inLeft, std::string &out)
    {
        char buffer[16384];
        while (inLeft > 0) {
            char *o = buffer;
            std::size_t oLeft = sizeof(buffer);
            char *i = const_cast<char *>(in);
            const std::size_t r = ::iconv(m_cd, &i, &inLeft, &o, &oLeft);
            out.append(buffer, sizeof(buffer) - oLeft);
            in = i;
            // E2BIG only means the buffer filled up. Its output is already appended, so the loop
            // goes on with an empty buffer; converting to 4-byte wide characters, that happens
            // after 4096 of them.
            if (r == static_cast<std::size_t>(-1) && errno != E2BIG)
                return false;
        }
        return true;
    }

    // Puts the descriptor back in its initial state, so that a failed sequence leaves nothing
    // behind for the next one.
    void reset() { ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_cd;
};

// Alternates between converting a run and replacing the character that stopped it. For "A", an
// emoji and "B", left goes 12, 8 after the "A", 4 after the "?", and the result is "A?B".
std::string wideToGbk(const std::wstring &wide, const std::string &defaultChar, BOOL *usedDefault)
{
    Iconv cd("CP936", "WCHAR_T");
    std::string out;
    if (!cd.ok())
        return out;
    out.reserve(wide.size() * 2);
    // The whole text at once; a character the code page lacks becomes the default character alone.
    const char *in = reinterpret_cast<const char *>(wide.data());
    std::size_t left = wide.size() * sizeof(wchar_t);
    while (left > 0) {
        if (cd.run(in, left, out))
            break;
        out += defaultChar;
        if (usedDefault)
            *usedDefault = TRUE;
        in += sizeof(wchar_t);
        // run has already moved in and left to the bad character, so both step over exactly one
        // wide character.
        left -= sizeof(wchar_t);
        cd.reset();
    }
    return out;
}

// Works as wideToGbk does, but skips a single byte on failure: the bytes 0x41 0x81 give "A?",
// since the lead byte 0x81 has no second byte.
std::wstring gbkToWide(const std::string &bytes)
{
    Iconv cd("WCHAR_T", "CP936");
    std::wstring out;
    if (!cd.ok())
        return out;
    const char *in = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        std::string piece;
        const bool whole = cd.run(in, left, piece);
        // The piece holds whole wide characters as raw bytes, hence the division to get a
        // character count.
        out.append(reinterpret_cast<const wchar_t *>(piece.data()), piece.size() / sizeof(wchar_t));
        if (whole)
            break;
        // A byte that is no character (or a lead byte cut off): the default character, go on.
        out += L'?';
        ++in;
        --left;
        cd.reset();
    }
    return out;
}

} // namespace

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR wide, int wideCount, LPSTR multi, int multiSize,
                        LPCSTR defaultChar, BOOL *usedDefault)
{
    // Cleared before the argument checks, so the caller reads a defined value even on failure. The
    // UTF-8 path never sets it.
    if (usedDefault)
        *usedDefault = FALSE;
    if (!wide || wideCount == 0 || wideCount < -1 || multiSize < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const Page page = pageOf(codePage);
    if (page == Page::Unknown) {
        SetLastError(ERROR_INVALID_PARAMETER);
        detail::unsupported("WideCharToMultiByte", "code page " + std::to_string(codePage));
        return 0;
    }
    // With -1 the terminator is converted and counted too: "AB" gives 3. With an explicit count
    // the output has a terminator only if the input range held one.
    const std::wstring text = wideCount == -1 ? std::wstring(wide, std::wcslen(wide) + 1)
                                              : std::wstring(wide, static_cast<std::size_t>(wideCount));
    const std::string out = page == Page::Utf8
        ? detail::toUtf8(text)
        : wideToGbk(text, defaultChar && *defaultChar ? std::string(defaultChar) : std::string("?"), usedDefault);
    // A size of 0 asks for the needed length; multi is not touched and may be null.
    if (multiSize == 0)
        return static_cast<int>(out.size());
    // All or nothing: a buffer that is too small receives no partial text.
    if (static_cast<std::size_t>(multiSize) < out.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(multi, out.data(), out.size());
    return static_cast<int>(out.size());
}

// The mirror of WideCharToMultiByte, with the same rules for -1, a size of 0 and short buffers.
// Sizes here count wide characters, not bytes.
int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR multi, int multiCount, LPWSTR wide, int wideSize)
{
    if (!multi || multiCount == 0 || multiCount < -1 || wideSize < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const Page page = pageOf(codePage);
    if (page == Page::Unknown) {
        SetLastError(ERROR_INVALID_PARAMETER);
        detail::unsupported("MultiByteToWideChar", "code page " + std::to_string(codePage));
        return 0;
    }
    const std::string bytes = multiCount == -1 ? std::string(multi, std::strlen(multi) + 1)
                                               : std::string(multi, static_cast<std::size_t>(multiCount));
    const std::wstring out = page == Page::Utf8 ? detail::fromUtf8(bytes) : gbkToWide(bytes);
    if (wideSize == 0)
        return static_cast<int>(out.size());
    if (static_cast<std::size_t>(wideSize) < out.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::wmemcpy(wide, out.data(), out.size());
    return static_cast<int>(out.size());
}

// Measures first, then converts into a string of that size. For "AB", n is 3 with the terminator,
// and the final resize cuts the length to 2.
std::wstring win32::fromAnsi(const char *text)
{
    if (!text || !*text)
        return std::wstring();
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    // On failure one null character remains, which the resize below turns into an empty string.
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], n);
    out.resize(std::wcslen(out.c_str()));
    return out;
}

std::string win32::toCodePage(const std::wstring &text, UINT codePage)
{
    // WideCharToMultiByte rejects a count of 0, so empty text must be answered here.
    if (text.empty())
        return std::string();
    // Passing the explicit length keeps the terminator out of the result and lets embedded nulls
    // through. Both calls must get the same text and page, or n would not fit the second.
    const int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}
