/*
 * Converts text between wide strings and byte encodings through two workers, one for each
 * direction; the other functions only choose the code page. Going from one byte encoding to
 * another passes through wide text, as in utf8ToAnsi and utf8ToGbk. Empty input and a failed size
 * query both give an empty string, so callers can't tell them apart.
 */
#include "TextConvert.h"

std::string wideToCodePage(std::wstring text, UINT codePage)
{
    if (text.empty())
        return std::string();
    // This call only measures. Since the length is passed explicitly, n counts no terminator:
    // "abc" as UTF-8 gives 3. A length of zero would be an error, hence the early return.
    const int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return std::string();
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring codePageToWide(std::string text, UINT codePage)
{
    if (text.empty())
        return std::wstring();
    const int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0)
        return std::wstring();
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

std::string wideToUtf8(std::wstring text)
{
    return wideToCodePage(std::move(text), CP_UTF8);
}

std::string wstrToUtf8(WStr text)
{
    return wideToUtf8(text.str());
}

std::wstring utf8ToWide(std::string text)
{
    return codePageToWide(std::move(text), CP_UTF8);
}

std::string utf8ToAnsi(std::string text)
{
    return wideToCodePage(utf8ToWide(std::move(text)), CP_ACP);
}

std::string wideToAnsi(std::wstring text)
{
    return wideToCodePage(std::move(text), CP_ACP);
}

std::wstring ansiToWide(std::string text)
{
    return codePageToWide(std::move(text), 936);
}

std::string utf8ToGbk(const char *utf8)
{
    return wideToCodePage(utf8ToWide(utf8), 936);
}
