#include "AccWindows.h"

#include "AccX11Windows.h"

#include <QtGlobal>

#include <strings.h>

namespace platform::acc {

namespace {
NoWindows g_none;
WindowPort *g_windowPort = nullptr; // the display's windows, or none

// The X server of $DISPLAY when it answers at the first look; no windows otherwise.
WindowPort &displayWindows()
{
    static X11Windows x11;
    static const bool reachable = !qEnvironmentVariableIsEmpty("DISPLAY") && x11.connected();
    return reachable ? static_cast<WindowPort &>(x11) : g_none;
}
} // namespace

WindowId WindowsFake::add(const WindowInfo &w)
{
    WindowInfo copy = w;
    if (!copy.id)
        copy.id = m_next++;
    windows.push_back(copy);
    return copy.id;
}

AccNodeId WindowsFake::addNode(const Node &node)
{
    const AccNodeId id = m_nextNode++;
    nodes[id] = node;
    return id;
}

std::vector<WindowId> WindowsFake::topLevelWindows()
{
    std::vector<WindowId> ids;
    for (const WindowInfo &w : windows)
        if (!w.parent)
            ids.push_back(w.id);
    return ids;
}

bool WindowsFake::info(WindowId window, WindowInfo *out)
{
    for (const WindowInfo &w : windows)
        if (w.id == window) {
            *out = w;
            return true;
        }
    return false;
}

std::vector<WindowId> WindowsFake::children(WindowId window, const std::string &className)
{
    std::vector<WindowId> ids;
    for (const WindowInfo &w : windows)
        if (w.parent == window && strcasecmp(w.className.c_str(), className.c_str()) == 0)
            ids.push_back(w.id);
    return ids;
}

bool WindowsFake::htmlDocumentUrl(WindowId server, std::uint32_t timeoutMs, std::string *url)
{
    htmlTimeouts.push_back(timeoutMs);
    WindowInfo w;
    if (!info(server, &w) || w.hung || w.documentUrl.empty())
        return false;
    *url = w.documentUrl;
    return true;
}

AccNodeId WindowsFake::accessibleFromWindow(WindowId window)
{
    WindowInfo w;
    return info(window, &w) ? w.accessible : 0;
}

AccNavResult WindowsFake::navigate(AccNodeId node, std::uint32_t direction)
{
    const auto it = nodes.find(node);
    if (it == nodes.end())
        return {};
    const auto nav = it->second.nav.find(direction);
    return nav == it->second.nav.end() ? AccNavResult{} : nav->second;
}

AccNodeId WindowsFake::accChild(AccNodeId parent, std::int32_t childId)
{
    const auto it = nodes.find(parent);
    if (it == nodes.end())
        return 0;
    const auto child = it->second.childIds.find(childId);
    return child == it->second.childIds.end() ? 0 : child->second;
}

bool WindowsFake::role(AccNodeId node, std::uint32_t *role)
{
    const auto it = nodes.find(node);
    if (it == nodes.end() || !it->second.roleReadable)
        return false;
    *role = it->second.role;
    return true;
}

std::string WindowsFake::help(AccNodeId node)
{
    const auto it = nodes.find(node);
    return it == nodes.end() ? std::string() : it->second.help;
}

bool WindowsFake::value(AccNodeId node, std::string *value)
{
    const auto it = nodes.find(node);
    if (it == nodes.end() || !it->second.hasValue)
        return false;
    *value = it->second.value;
    return true;
}

bool WindowsFake::simpleDomUrl(AccNodeId node, std::string *url)
{
    const auto it = nodes.find(node);
    if (it == nodes.end() || it->second.domUrl.empty())
        return false;
    *url = it->second.domUrl;
    return true;
}

WindowPort &windows()
{
    return g_windowPort ? *g_windowPort : displayWindows();
}

void setWindows(WindowPort *port)
{
    g_windowPort = port;
}

} // namespace platform::acc
