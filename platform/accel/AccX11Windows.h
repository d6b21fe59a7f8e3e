#pragma once
// The window port over X11 (xcb): the top-level windows the window manager lists in
// _NET_CLIENT_LIST (the root's mapped children when no window manager runs), each with its
// _NET_WM_PID, WM_CLASS, _NET_WM_NAME (else WM_NAME), map state and size. Browsers are reported
// under the Windows classes the detection knows (Firefox "MozillaWindowClass", Chrome and
// Chromium "Chrome_WidgetWin_1"). X11 carries no accessibility tree or document object, so no
// address is read: the window title stands for the address bar (titleStandsForAddress).

#include "AccWindows.h"

#include <mutex>
#include <string>

struct xcb_connection_t;

namespace platform::acc {

class X11Windows : public WindowPort
{
public:
    // display "": $DISPLAY. Nothing connects before the first call.
    explicit X11Windows(std::string display = std::string());
    ~X11Windows() override;

    // Whether the display can be reached (connects when needed).
    bool connected();

    std::vector<WindowId> topLevelWindows() override;
    bool info(WindowId window, WindowInfo *out) override;
    std::vector<WindowId> children(WindowId, const std::string &) override { return {}; }
    bool htmlDocumentUrl(WindowId, std::uint32_t, std::string *) override { return false; }
    AccNodeId accessibleFromWindow(WindowId) override { return 0; }
    AccNavResult navigate(AccNodeId, std::uint32_t) override { return {}; }
    AccNodeId accChild(AccNodeId, std::int32_t) override { return 0; }
    bool role(AccNodeId, std::uint32_t *) override { return false; }
    std::string help(AccNodeId) override { return {}; }
    bool value(AccNodeId, std::string *) override { return false; }
    bool simpleDomUrl(AccNodeId, std::string *) override { return false; }
    bool titleStandsForAddress() const override { return true; }

    // WM_CLASS (instance NUL class NUL) -> the class name the detection compares.
    static std::string classNameFor(const std::string &instance, const std::string &cls);

private:
    xcb_connection_t *connection();
    std::uint32_t atom(const char *name);

    std::string m_display;
    std::mutex m_mutex;
    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
};

} // namespace platform::acc
