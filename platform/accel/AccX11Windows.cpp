#include "AccX11Windows.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

namespace platform::acc {

namespace {

struct FreeReply
{
    void operator()(void *p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// A property's bytes (at most 64 KiB), or false.
bool property(xcb_connection_t *c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type, std::string *out,
              std::uint8_t *format = nullptr)
{
    if (!name)
        return false;
    Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 16384), nullptr));
    if (!r || r->type == XCB_NONE || (type != XCB_GET_PROPERTY_TYPE_ANY && r->type != type))
        return false;
    const int n = xcb_get_property_value_length(r.get());
    out->assign(static_cast<const char *>(xcb_get_property_value(r.get())), std::size_t(std::max(n, 0)));
    if (format)
        *format = r->format;
    return true;
}

bool startsWith(const std::string &text, const char *prefix)
{
    return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

} // namespace

X11Windows::X11Windows(std::string display) : m_display(std::move(display)) {}

X11Windows::~X11Windows()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

xcb_connection_t *X11Windows::connection()
{
    if (m_connection && xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection); // the server went away: try again next time
        m_connection = nullptr;
    }
    if (!m_connection) {
        int screenNumber = 0;
        xcb_connection_t *c = xcb_connect(m_display.empty() ? nullptr : m_display.c_str(), &screenNumber);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return nullptr;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        if (!it.rem) {
            xcb_disconnect(c);
            return nullptr;
        }
        m_root = it.data->root;
        m_connection = c;
    }
    return m_connection;
}

bool X11Windows::connected()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return connection() != nullptr;
}

std::uint32_t X11Windows::atom(const char *name)
{
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 1, std::uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : std::uint32_t(XCB_ATOM_NONE);
}

std::string X11Windows::classNameFor(const std::string &instance, const std::string &cls)
{
    for (const std::string *s : {&cls, &instance}) {
        if (strcasecmp(s->c_str(), "firefox") == 0 || startsWith(*s, "firefox-") || strcasecmp(s->c_str(), "Navigator") == 0)
            return "MozillaWindowClass";
        if (startsWith(*s, "google-chrome") || startsWith(*s, "chromium"))
            return "Chrome_WidgetWin_1";
    }
    return cls.empty() ? instance : cls;
}

std::vector<WindowId> X11Windows::topLevelWindows()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<WindowId> ids;
    xcb_connection_t *c = connection();
    if (!c)
        return ids;
    std::string list;
    std::uint8_t format = 0;
    if (property(c, m_root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, &list, &format) && format == 32) {
        for (std::size_t at = 0; at + 4 <= list.size(); at += 4) {
            std::uint32_t w;
            std::memcpy(&w, list.data() + at, 4);
            ids.push_back(w);
        }
        return ids;
    }
    // No window manager: the root's children that are shown.
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, m_root), nullptr));
    if (!tree)
        return ids;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int n = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < n; ++i) {
        Reply<xcb_get_window_attributes_reply_t> a(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr));
        if (a && a->map_state == XCB_MAP_STATE_VIEWABLE && !a->override_redirect)
            ids.push_back(children[i]);
    }
    return ids;
}

bool X11Windows::info(WindowId window, WindowInfo *out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    xcb_connection_t *c = connection();
    if (!c || window == 0 || window > 0xFFFFFFFFu)
        return false;
    const auto w = xcb_window_t(window);
    Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
    if (!a || !g)
        return false; // gone
    WindowInfo info;
    info.id = window;
    info.visible = a->map_state == XCB_MAP_STATE_VIEWABLE;
    info.width = g->width;
    info.height = g->height;
    std::string bytes;
    std::uint8_t format = 0;
    if (property(c, w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, &bytes, &format) && format == 32 && bytes.size() >= 4)
        std::memcpy(&info.pid, bytes.data(), 4);
    if (property(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, &bytes)) {
        const std::size_t nul = bytes.find('\0');
        const std::string instance = bytes.substr(0, nul);
        std::string cls = nul == std::string::npos ? std::string() : bytes.substr(nul + 1);
        cls = cls.substr(0, cls.find('\0'));
        info.className = classNameFor(instance, cls);
    }
    const std::uint32_t utf8 = atom("UTF8_STRING");
    if (!(utf8 && property(c, w, atom("_NET_WM_NAME"), utf8, &info.title)))
        property(c, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, &info.title);
    info.title = info.title.substr(0, info.title.find('\0'));
    *out = info;
    return true;
}

} // namespace platform::acc
