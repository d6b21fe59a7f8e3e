#pragma once
// The client's settings key under HKEY_CURRENT_USER, the one spelling of it (plain C++17: the
// registry store, the Qt wrapper and the 3ds Max plug-in all take it from here).

#include <cstddef>

namespace platform {

constexpr char kClientSettingsKey[] = "SOFTWARE\\Halvorn\\ZUDuvizi\\Settings";

// An ASCII text as a wide one, made by the compiler.
template <std::size_t N>
struct WideText
{
    wchar_t text[N];
};

template <std::size_t N>
constexpr WideText<N> widenAscii(const char (&ascii)[N])
{
    WideText<N> wide{};
    for (std::size_t i = 0; i < N; ++i)
        wide.text[i] = static_cast<wchar_t>(ascii[i]);
    return wide;
}

// The same key for the wide registry calls (RegOpenKeyExW).
inline constexpr WideText<sizeof(kClientSettingsKey)> kClientSettingsKeyWide = widenAscii(kClientSettingsKey);

} // namespace platform
