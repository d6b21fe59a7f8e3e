/*
 * Finds the name that a process's traffic is matched by. Refresh takes a snapshot of the desktop,
 * classifying each top-level window by its class and letting AddWindow settle which one stands for
 * its pid. GetTargetName later looks the pid up in that map and, for a browser window, reads the
 * address live through the reader for its kind, then reduces it with HostFromAddress. Windows
 * opened after the last Refresh are unknown to it, and a process with no readable browser window
 * falls back to its file name.
 */
#include "CWinEnum.h"

#include "AccProcesses.h"
#include "CMeta.h"
#include "CQzvException.h"
#include "ProgramNames.h"

#include <QUrl>

using platform::acc::AccNavResult;
using platform::acc::AccNodeId;
using platform::acc::WindowId;
using platform::acc::WindowInfo;
using platform::acc::WindowPort;

namespace {

// Compared with what port.role reports while GetChromeAddress walks the accessibility tree.
constexpr std::uint32_t ROLE_CLIENT = 0x0A, ROLE_TOOLBAR = 0x16, ROLE_BUTTONMENU = 0x39, ROLE_GROUPING = 0x14,
                        ROLE_GRAPHIC = 0x28, ROLE_TEXT = 0x2A;

bool classIs(const std::string &name, const char *wanted)
{
    return QString::fromStdString(name).compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

QString fileNameOf(const std::string &path)
{
    const QString p = QString::fromStdString(path);
    // With no separator both searches give -1, so mid(0) returns the whole string; "C:\a/b.exe"
    // gives "b.exe".
    const int cut = std::max(p.lastIndexOf(QLatin1Char('/')), p.lastIndexOf(QLatin1Char('\\')));
    return p.mid(cut + 1);
}

} // namespace

CWinEnum &CWinEnum::Instance()
{
    static CWinEnum instance;
    return instance;
}

std::int32_t CWinEnum::Refresh()
{
    // Emptied first, so that a pid whose windows are gone leaves no stale entry. AddWindow then
    // decides pair by pair, which makes the result depend on the order the windows arrive in.
    m_map.clear();
    for (const WindowId w : platform::acc::windows().topLevelWindows())
        EnumWindowsProc(w);
    return 0;
}

void CWinEnum::EnumWindowsProc(WindowId window)
{
    WindowInfo w;
    if (!platform::acc::windows().info(window, &w))
        return;
    // Left out before AddWindow, so a process that owns only such windows gets no entry.
    if (classIs(w.className, "#43") || classIs(w.className, "GDI+ Hook Window Class") || classIs(w.className, "IME"))
        return;
    std::uint32_t kind = KIND_OTHER;
    // True from 6.2 on: 6.1 fails, 6.2 and 10.0 pass.
    const bool win8 = CMeta::OSMajor() > 6 || (CMeta::OSMajor() == 6 && CMeta::OSMinor() >= 2);
    if (classIs(w.className, "IEFrame"))
        kind = KIND_IE_FRAME;
    else if (win8 && classIs(w.className, "Windows.UI.Core.CoreWindow"))
        kind = KIND_IMMERSIVE;
    else if (classIs(w.className, "MozillaWindowClass") || classIs(w.className, "MozillaUIWindowClass"))
        kind = KIND_FIREFOX;
    else if (QString::fromStdString(w.className).left(7).compare(QLatin1String("Chrome_"), Qt::CaseInsensitive) == 0)
        kind = KIND_CHROME;
    // The frame goes in before its tabs. A tab of the same process then replaces it, while a tab
    // hosted by another process gets an entry under that pid.
    AddWindow(window, kind);
    if (kind == KIND_IE_FRAME)
        AddIETabs(window);
}

bool CWinEnum::HasMinimumSize(const WindowInfo &w)
{
    return w.width >= 2 && w.height >= 2;
}

bool CWinEnum::IsUsableWindow(const WindowInfo &w)
{
    return w.enabled && w.visible && HasMinimumSize(w);
}

// Keeps one entry per pid. IE windows outrank all others; among the rest a usable window beats an
// unusable one, and a title breaks the tie.
void CWinEnum::AddWindow(WindowId window, std::uint32_t kind)
{
    WindowInfo w;
    if (!platform::acc::windows().info(window, &w))
        return;
    const auto it = m_map.find(w.pid);
    if (it != m_map.end()) {
        HWND_INFO &entry = it.value();
        // A tab entry is final until the next Refresh, so the first tab recorded for a pid stays.
        if (entry.kind == KIND_IE_TAB)
            return;
        // No size or visibility test here: a frame or tab displaces any other entry even when it
        // is hidden.
        if (kind == KIND_IE_FRAME || kind == KIND_IE_TAB) {
            entry = HWND_INFO{window, kind};
            return;
        }
        // The same window again changes only its kind. AddIETabs relies on this to turn a frame
        // without tabs into KIND_OTHER.
        if (entry.hwnd == window) {
            entry.kind = kind;
            return;
        }
        WindowInfo recorded;
        // The recorded window may have closed meanwhile; it then counts as unusable and untitled.
        const bool have = platform::acc::windows().info(entry.hwnd, &recorded);
        const bool oldUsable = have && IsUsableWindow(recorded);
        const bool newUsable = IsUsableWindow(w);
        if (oldUsable && !newUsable)
            return;
        // Usable over unusable is already ruled out above, so the title decides only between
        // equals. Two hidden windows, the recorded one untitled and the new one titled "Inbox":
        // the new one wins.
        if ((!oldUsable && newUsable) || ((!have || recorded.title.empty()) && !w.title.empty()))
            entry = HWND_INFO{window, kind};
        return;
    }
    if (kind != KIND_IE_FRAME && kind != KIND_IE_TAB) {
        if (!HasMinimumSize(w))
            return;
        // The Firefox and Chrome address readers refuse a window that isn't visible, so a hidden
        // one would only hold the pid's place. Other kinds may be recorded hidden.
        if ((kind == KIND_FIREFOX || kind == KIND_CHROME) && !w.visible)
            return;
    }
    m_map.insert(w.pid, HWND_INFO{window, kind});
}

void CWinEnum::AddIETabs(WindowId frame)
{
    WindowPort &port = platform::acc::windows();
    // Tabs sit either inside "Frame Tab" children or directly under the frame. The nested layout
    // is tried first, and one tab window is taken from each "Frame Tab".
    const std::vector<WindowId> frameTabs = port.children(frame, "Frame Tab");
    if (!frameTabs.empty()) {
        for (const WindowId tab : frameTabs) {
            const std::vector<WindowId> inner = port.children(tab, "TabWindowClass");
            if (!inner.empty())
                AddWindow(inner.front(), KIND_IE_TAB);
        }
        return;
    }
    const std::vector<WindowId> tabs = port.children(frame, "TabWindowClass");
    if (!tabs.empty()) {
        for (const WindowId tab : tabs)
            AddWindow(tab, KIND_IE_TAB);
        return;
    }
    AddWindow(frame, KIND_OTHER);
}

bool CWinEnum::GetIEAddress(WindowId window, QString *address)
{
    WindowPort &port = platform::acc::windows();
    // Views are tried in turn until one yields a non-empty URL. Each attempt has its own time-out
    // of 15000 ms, and *address stays untouched on failure.
    for (const WindowId view : port.children(window, "Shell DocObject View")) {
        const std::vector<WindowId> servers = port.children(view, "Internet Explorer_Server");
        if (servers.empty())
            continue;
        std::string url;
        if (port.htmlDocumentUrl(servers.front(), kHtmlTimeoutMs, &url) && !url.empty()) {
            *address = QString::fromStdString(url);
            return true;
        }
    }
    return false;
}

bool CWinEnum::GetFirefoxAddress(WindowId window, QString *address)
{
    WindowPort &port = platform::acc::windows();
    WindowInfo w;
    if (!port.info(window, &w) || !w.visible)
        return false;
    const AccNodeId client = port.accessibleFromWindow(window);
    if (!client)
        return false;
    // The embeds relation leads from the browser window's accessible object to the page's
    // document, which is what can answer with a URL.
    const AccNavResult embedded = port.navigate(client, WindowPort::NAVRELATION_EMBEDS_);
    if (embedded.kind != AccNavResult::Object || !embedded.node)
        return false;
    std::string url;
    if (!port.simpleDomUrl(embedded.node, &url) || url.empty())
        return false;
    *address = QString::fromStdString(url);
    return true;
}

// Sibling directions go on until a node has the wanted role; any other direction gets a single
// step, which must hit the role at once. The starting node is never tested itself, and 0 means not
// found.
AccNodeId CWinEnum::NavigateByRole(std::uint32_t direction, AccNodeId from, std::uint32_t role)
{
    WindowPort &port = platform::acc::windows();
    AccNodeId current = from;
    // Bounded: a tree that loops on itself is not walked for ever.
    for (int steps = 0; steps < 4096; ++steps) {
        const AccNavResult r = port.navigate(current, direction);
        AccNodeId node = 0;
        // A step may answer with an object or with a child id, which has meaning only relative to
        // the current node and must be resolved there.
        if (r.kind == AccNavResult::Object)
            node = r.node;
        else if (r.kind == AccNavResult::ChildId)
            node = port.accChild(current, r.childId);
        if (!node)
            return 0;
        std::uint32_t actual = 0;
        if (!port.role(node, &actual))
            return 0;
        if (actual == role)
            return node;
        if (direction != WindowPort::NAVDIR_NEXT_ && direction != WindowPort::NAVDIR_PREVIOUS_)
            return 0;
        current = node;
    }
    return 0;
}

bool CWinEnum::GetChromeAddress(WindowId window, QString *address)
{
    WindowPort &port = platform::acc::windows();
    WindowInfo w;
    if (!port.info(window, &w) || !w.visible)
        return false;
    AccNodeId node = port.accessibleFromWindow(window);
    if (!node)
        return false;
    // One descent in the tree: firstTimes steps in firstDir, each landing on firstRole, then steps
    // in nextDir over nodes of nextRole until the help text equals name.
    struct Level
    {
        std::uint32_t firstDir, firstRole, nextDir, nextRole;
        const char *name;
        int firstTimes;
    };
    static const Level levels[] = {
        {WindowPort::NAVDIR_LASTCHILD_, ROLE_CLIENT, WindowPort::NAVDIR_PREVIOUS_, ROLE_CLIENT, "TopContainerView", 3},
        {WindowPort::NAVDIR_LASTCHILD_, ROLE_TOOLBAR, WindowPort::NAVDIR_PREVIOUS_, ROLE_TOOLBAR, "ToolbarView", 1},
        {WindowPort::NAVDIR_LASTCHILD_, ROLE_BUTTONMENU, WindowPort::NAVDIR_PREVIOUS_, ROLE_GROUPING, "LocationBarView", 1},
        {WindowPort::NAVDIR_FIRSTCHILD_, ROLE_GRAPHIC, WindowPort::NAVDIR_NEXT_, ROLE_TEXT, "OmniboxViewViews", 1},
    };
    for (const Level &level : levels) {
        for (int i = 0; i < level.firstTimes && node; ++i)
            node = NavigateByRole(level.firstDir, node, level.firstRole);
        // The role alone is ambiguous among siblings, so the help text picks the node. For
        // "LocationBarView" the last child must be a button menu, and the walk goes back from it
        // over groupings. Running out of siblings sets node to 0 and ends the search.
        while (node && QString::fromStdString(port.help(node)).compare(QLatin1String(level.name), Qt::CaseInsensitive) != 0)
            node = NavigateByRole(level.nextDir, node, level.nextRole);
        if (!node)
            return false;
    }
    std::string value;
    if (!port.value(node, &value) || value.empty())
        return false;
    const QString text = QString::fromStdString(value);
    // A value that already carries a scheme is taken as it is: "https://x.y" must not become
    // "http://https://x.y", whose host would be "https".
    if (text.contains(QLatin1String("://")))
        *address = text;
    else
        *address = QStringLiteral("http://") + text;
    return true;
}

QString CWinEnum::AddressFromTitle(WindowId window)
{
    WindowInfo w;
    if (!platform::acc::windows().info(window, &w) || !w.visible)
        return QString();
    // "<page> - <browser>": the page part, read as the address bar's text would be.
    QString text = QString::fromStdString(w.title);
    // The rightmost separator of the three wins, so "a.com - b - Chromium" leaves "a.com - b",
    // which the space test below rejects.
    int cut = -1;
    for (const QString &separator : {QStringLiteral(" - "), QString::fromUtf8(" \xE2\x80\x94 "), QString::fromUtf8(" \xE2\x80\x93 ")})
        cut = std::max(cut, text.lastIndexOf(separator));
    if (cut > 0)
        text = text.left(cut);
    text = text.trimmed();
    if (text.isEmpty() || text.contains(QLatin1Char(' ')))
        return QString(); // a page title, not an address
    return text.contains(QLatin1String("://")) ? text : QStringLiteral("http://") + text;
}

QString CWinEnum::HostFromAddress(const QString &address)
{
    // scheme ":" ["//"] [user[:password] "@"] host [":" port] [path and the rest]
    const int colon = address.indexOf(QLatin1Char(':'));
    if (colon <= 0 || !address.at(0).isLetter())
        return QString();
    for (int i = 1; i < colon; ++i) {
        const QChar c = address.at(i);
        if (!c.isLetterOrNumber() && c != QLatin1Char('+') && c != QLatin1Char('-') && c != QLatin1Char('.'))
            return QString();
    }
    QString rest = address.mid(colon + 1);
    if (rest.startsWith(QLatin1String("//")))
        rest = rest.mid(2);
    int end = rest.size();
    // The earliest of the three ends the authority. Cutting here first keeps an "@" or ":" in the
    // path or query from being read as user data or a port.
    for (const QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const int at = rest.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    QString authority = rest.left(end);
    const int at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        authority = authority.mid(at + 1);
    const int portColon = authority.indexOf(QLatin1Char(':'));
    QString host = portColon >= 0 ? authority.left(portColon) : authority;
    // Decoded only after the split, so an escaped "/" or "@" can't shift the boundaries.
    host = QUrl::fromPercentEncoding(host.toUtf8());
    // The last three labels.
    int dots = 0;
    for (int i = host.size() - 1; i >= 0; --i)
        if (host.at(i) == QLatin1Char('.') && ++dots == 3)
            return host.mid(i + 1);
    // Reached with at most two dots: ".example.com" becomes "example.com".
    if (host.startsWith(QLatin1Char('.')))
        host = host.mid(1);
    return host;
}

bool CWinEnum::GetTargetName(std::uint32_t pid, const QString &fileName, QString *target)
{
    target->clear();
    if (pid == 4) {
        *target = QStringLiteral("system");
        return false;
    }
    const auto it = m_map.constFind(pid);
    if (it != m_map.constEnd()) {
        const HWND_INFO info = it.value();
        QString address;
        // KIND_IMMERSIVE covers any core window, so the file name must confirm that it is Internet
        // Explorer. If no address can be read, control falls through to the file name.
        if (info.kind == KIND_IE_TAB ||
            (info.kind == KIND_IMMERSIVE && fileName.compare(QLatin1String("iexplore.exe"), Qt::CaseInsensitive) == 0)) {
            if (GetIEAddress(info.hwnd, &address)) {
                *target = HostFromAddress(address).trimmed().toLower();
                return true;
            }
        } else if (info.kind == KIND_FIREFOX || info.kind == KIND_CHROME) {
            // Unlike the IE branch, this one returns true even when nothing could be read; the
            // target is then empty and the file name is not used.
            if (info.kind == KIND_FIREFOX ? GetFirefoxAddress(info.hwnd, &address) : GetChromeAddress(info.hwnd, &address))
                *target = HostFromAddress(address);
            else if (platform::acc::windows().titleStandsForAddress())
                *target = HostFromAddress(AddressFromTitle(info.hwnd));
            *target = target->trimmed().toLower();
            return true;
        }
    }
    // The caller's file name is preferred; the process is queried only without one, and a failed
    // query throws CQzvException.
    if (!fileName.isEmpty()) {
        *target = fileName;
    } else {
        std::string path;
        if (!platform::acc::processes().imagePath(pid, &path))
            QZV_THROW_WIN32(wincode::ERROR_ACCESS_DENIED_, "CWinEnum::GetTargetName");
        *target = QString::fromStdString(platform::windowsProgramName(fileNameOf(path).toStdString()));
    }
    *target = target->trimmed().toLower();
    return false;
}
