#pragma once
// The name a process's traffic is matched by: the host of the page a browser shows, "system" for
// process 4, else the process's file name. Keeps one representative top-level window per process.

#include "AccWindows.h"

#include <QHash>
#include <QString>

#include <cstdint>

class CWinEnum
{
public:
    enum Kind : std::uint32_t { KIND_OTHER = 0, KIND_IE_FRAME = 1, KIND_IE_TAB = 2, KIND_FIREFOX = 3, KIND_CHROME = 4, KIND_IMMERSIVE = 5 };
    static constexpr std::uint32_t kHtmlTimeoutMs = 15000;

    struct HWND_INFO
    {
        platform::acc::WindowId hwnd = 0;
        std::uint32_t kind = KIND_OTHER;
    };

    virtual ~CWinEnum() = default;
    static CWinEnum &Instance();

    // Rebuilds the map from the desktop's top-level windows; 0 (E_OUTOFMEMORY is not reachable
    // with Qt's containers, which abort instead).
    std::int32_t Refresh();
    void Clear() { m_map.clear(); }
    // True when the target came from a browser page (a host, possibly empty).
    bool GetTargetName(std::uint32_t pid, const QString &fileName, QString *target);
    const QHash<std::uint32_t, HWND_INFO> &Map() const { return m_map; }

    // The host of an address, cut to its last three labels; "" when the address does not split.
    static QString HostFromAddress(const QString &address);

private:
    void EnumWindowsProc(platform::acc::WindowId window);
    void AddWindow(platform::acc::WindowId window, std::uint32_t kind);
    void AddIETabs(platform::acc::WindowId frame);
    bool GetIEAddress(platform::acc::WindowId window, QString *address);
    bool GetFirefoxAddress(platform::acc::WindowId window, QString *address);
    bool GetChromeAddress(platform::acc::WindowId window, QString *address);
    // Where no address can be read: the page part of a shown window's title as the address
    // bar's text ("example.com/a - Chromium" -> "http://example.com/a"); "" for a page title.
    static QString AddressFromTitle(platform::acc::WindowId window);
    platform::acc::AccNodeId NavigateByRole(std::uint32_t direction, platform::acc::AccNodeId from, std::uint32_t role);
    static bool IsUsableWindow(const platform::acc::WindowInfo &w);
    static bool HasMinimumSize(const platform::acc::WindowInfo &w);

    QHash<std::uint32_t, HWND_INFO> m_map;
};
