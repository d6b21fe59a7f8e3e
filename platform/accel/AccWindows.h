#pragma once
// The window and accessibility port the browser detection walks: top-level windows with their
// process, class, title, state and size, children by class, a document's address through
// WM_HTML_GETOBJECT (with a time-out), and accessibility nodes (role, help, value, navigate,
// accChild, the embeds relation 0x1009 and the document URL behind it).
//
// WindowsFake is scripted; X11Windows (AccX11Windows.h) reads the X server's top-level windows,
// with no accessibility tree: there the window title stands for the address bar. Without a
// display NoWindows finds no window and every process goes by its file name.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform::acc {

using WindowId = std::uint64_t;    // 0: none
using AccNodeId = std::uint64_t;   // 0: none

struct WindowInfo
{
    WindowId id = 0;
    WindowId parent = 0; // 0 for a top-level window
    std::uint32_t pid = 0;
    std::string className;
    std::string title;
    bool visible = true;
    bool enabled = true;
    int width = 800, height = 600;
    // Internet Explorer_Server: the address the document answers, or hung.
    std::string documentUrl;
    bool hung = false;
    AccNodeId accessible = 0; // the window's client object
};

// What accNavigate answers: nothing, an object, or a child id to resolve through accChild.
struct AccNavResult
{
    enum Kind { None, Object, ChildId } kind = None;
    AccNodeId node = 0;
    std::int32_t childId = 0;
};

class WindowPort
{
public:
    enum NavDir : std::uint32_t { NAVDIR_NEXT_ = 5, NAVDIR_PREVIOUS_ = 6, NAVDIR_FIRSTCHILD_ = 7, NAVDIR_LASTCHILD_ = 8 };
    static constexpr std::uint32_t NAVRELATION_EMBEDS_ = 0x1009;

    virtual ~WindowPort() = default;
    virtual std::vector<WindowId> topLevelWindows() = 0;
    // False when the window is gone.
    virtual bool info(WindowId window, WindowInfo *out) = 0;
    virtual std::vector<WindowId> children(WindowId window, const std::string &className) = 0;
    // The document URL of an "Internet Explorer_Server" window; false on failure or time-out.
    virtual bool htmlDocumentUrl(WindowId server, std::uint32_t timeoutMs, std::string *url) = 0;
    virtual AccNodeId accessibleFromWindow(WindowId window) = 0;
    virtual AccNavResult navigate(AccNodeId node, std::uint32_t direction) = 0;
    virtual AccNodeId accChild(AccNodeId parent, std::int32_t childId) = 0;
    // False when the role cannot be read as a number.
    virtual bool role(AccNodeId node, std::uint32_t *role) = 0;
    virtual std::string help(AccNodeId node) = 0;
    virtual bool value(AccNodeId node, std::string *value) = 0;
    // ISimpleDOMDocument's URL through the node's service provider.
    virtual bool simpleDomUrl(AccNodeId node, std::string *url) = 0;
    // True where no address can be read at all and a browser window's title is the nearest
    // thing to its address bar.
    virtual bool titleStandsForAddress() const { return false; }
};

// No windows at all (Linux).
class NoWindows : public WindowPort
{
public:
    std::vector<WindowId> topLevelWindows() override { return {}; }
    bool info(WindowId, WindowInfo *) override { return false; }
    std::vector<WindowId> children(WindowId, const std::string &) override { return {}; }
    bool htmlDocumentUrl(WindowId, std::uint32_t, std::string *) override { return false; }
    AccNodeId accessibleFromWindow(WindowId) override { return 0; }
    AccNavResult navigate(AccNodeId, std::uint32_t) override { return {}; }
    AccNodeId accChild(AccNodeId, std::int32_t) override { return 0; }
    bool role(AccNodeId, std::uint32_t *) override { return false; }
    std::string help(AccNodeId) override { return {}; }
    bool value(AccNodeId, std::string *) override { return false; }
    bool simpleDomUrl(AccNodeId, std::string *) override { return false; }
};

class WindowsFake : public WindowPort
{
public:
    struct Node
    {
        std::uint32_t role = 0;
        bool roleReadable = true;
        std::string help;
        std::string value;
        bool hasValue = false;
        std::string domUrl; // for an embedded document
        // navigation: direction -> result
        std::map<std::uint32_t, AccNavResult> nav;
        std::map<std::int32_t, AccNodeId> childIds;
    };
    std::vector<WindowInfo> windows; // top-level and children, in z-order
    std::map<AccNodeId, Node> nodes;
    std::vector<std::uint32_t> htmlTimeouts; // the time-out of every document request

    WindowId add(const WindowInfo &w);
    AccNodeId addNode(const Node &node);

    std::vector<WindowId> topLevelWindows() override;
    bool info(WindowId window, WindowInfo *out) override;
    std::vector<WindowId> children(WindowId window, const std::string &className) override;
    bool htmlDocumentUrl(WindowId server, std::uint32_t timeoutMs, std::string *url) override;
    AccNodeId accessibleFromWindow(WindowId window) override;
    AccNavResult navigate(AccNodeId node, std::uint32_t direction) override;
    AccNodeId accChild(AccNodeId parent, std::int32_t childId) override;
    bool role(AccNodeId node, std::uint32_t *role) override;
    std::string help(AccNodeId node) override;
    bool value(AccNodeId node, std::string *value) override;
    bool simpleDomUrl(AccNodeId node, std::string *url) override;

private:
    WindowId m_next = 100;
    AccNodeId m_nextNode = 1000;
};

WindowPort &windows();
void setWindows(WindowPort *port);

} // namespace platform::acc
