// The session: the scene fixture, the core interface and its managers.

#include "MaxSession.h"

#include "Win32Host.h"

#include <algorithm>

namespace maxsdk {

namespace {

// Holds the one 3ds Max session and answers the core interface from it. loadScene empties the
// session, then copies parts of the JSON fixture into working members: file path, renderer,
// properties, exact statements and the menu bar. Render settings, assets and the root directory
// stay in the stored fixture and are looked up at each call, so setSceneValue changes them at
// once. Interface methods that read session state do so under its recursive mutex, and before a
// scene is loaded they give their defaults.
bool readFlag(const Json::Value &managers, const char *name)
{
    return !managers.isObject() || !managers.isMember(name) || managers[name].asBool();
}

// Empties the session again, so a half-loaded fixture does not stay behind. loadScene calls this
// while it holds the session mutex and resetScene locks it once more, which works only because the
// mutex is recursive. The error pointer may be null.
bool fail(std::string *error, const std::string &why)
{
    if (error)
        *error = why;
    resetScene();
    return false;
}

// The cast to unsigned char matters: std::tolower is undefined for negative values other than EOF,
// which a plain char above 127 can be. "GI_On" becomes "gi_on".
std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

} // namespace

// Built on the first call and shared from then on. The mutex is not taken here; callers lock it
// themselves before they touch members.
Session &session()
{
    static Session s;
    return s;
}

std::string utf8(const std::wstring &w)
{
    return win32::toCodePage(w, CP_UTF8);
}

std::wstring wide(const std::string &u)
{
    // MultiByteToWideChar treats a length of zero as an error, so empty text returns before it.
    if (u.empty())
        return std::wstring();
    // This first call only measures. With an explicit byte count no terminating zero is included:
    // the six UTF-8 bytes of "Box é" give n = 5, exactly the length out needs.
    const int n = MultiByteToWideChar(CP_UTF8, 0, u.data(), static_cast<int>(u.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, u.data(), static_cast<int>(u.size()), &out[0], n);
    return out;
}

// Puts the session back to its starting state except for the recognisers, which stay registered
// across scenes. Both managers are overwritten in place, so their addresses survive a reload,
// while menus, renderer and view node are freed.
void resetScene()
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.scene = Json::Value(Json::objectValue);
    s.hasActionManager = s.hasMenuManager = s.hasMenuBar = true;
    s.actionManager = IActionManager();
    s.menuManager = IMenuManager();
    // Unset before s.menus is cleared below, since the bar was given a bare pointer to a menu that
    // s.menus owns.
    s.menuBar.SetMenu(nullptr);
    s.tables.clear(); // the plug-in owns its tables
    s.active.clear();
    s.contexts.clear();
    s.filePath.clear();
    s.renderer.reset();
    s.exact.clear();
    s.variables.clear();
    s.properties.clear();
    s.log = Json::Value(Json::arrayValue);
    s.menus.clear();
    s.menuItems.clear();
    s.viewNode.reset();
    s.viewIsLight = false;
    s.dialogWindows.clear();
    s.accelerators = true;
    // The entries hold bare pointers to the descriptions in bitmapIoClasses, so they go before
    // their owner.
    s.dlls.clear();
    s.bitmapIoClasses.clear();
    s.loadedDlls = 0;
}

bool loadScene(const Json::Value &scene, std::string *error)
{
    resetScene();
    if (!scene.isObject())
        return fail(error, "the scene is not a JSON object");
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.scene = scene;

    const Json::Value &managers = scene["managers"];
    s.hasActionManager = readFlag(managers, "action");
    s.hasMenuManager = readFlag(managers, "menu");
    s.hasMenuBar = readFlag(managers, "menuBar");

    const Json::Value &file = scene["file"];
    if (file.isObject() && file["path"].isString())
        s.filePath = wide(file["path"].asString());

    const Json::Value &renderer = scene["renderer"];
    // Anything but an object, null included, leaves the session without a renderer. An object must
    // bring both halves of its class ID as whole numbers, or the whole load fails.
    if (renderer.isObject()) {
        const Json::Value &id = renderer["classId"];
        if (!id.isArray() || id.size() != 2 || !id[0].isIntegral() || !id[1].isIntegral())
            return fail(error, "renderer.classId must be two numbers");
        s.renderer = std::make_unique<Renderer>(Class_ID(static_cast<ULONG>(id[0].asUInt()), static_cast<ULONG>(id[1].asUInt())),
                                                wide(renderer["name"].asString()));
    }

    const Json::Value &properties = scene["properties"];
    if (properties.isObject()) {
        // Names that differ only in case share one slot, and the one read last wins.
        for (const std::string &name : properties.getMemberNames())
            s.properties[lower(name)] = properties[name];
    }
    const Json::Value &exact = scene["maxscript"];
    if (exact.isObject()) {
        for (const std::string &statement : exact.getMemberNames())
            s.exact[wide(statement)] = exact[statement];
    }

    // The flag comes from managers.menuBar, the titles from the top-level menuBar list. Without
    // the flag no menu is built and the titles are not checked.
    if (s.hasMenuBar) {
        auto bar = std::make_unique<IMenu>();
        bar->SetTitle(L"Main Menu Bar");
        const Json::Value &items = scene["menuBar"];
        if (!items.isNull() && !items.isArray())
            return fail(error, "menuBar must be a list of menu titles");
        for (const Json::Value &title : items) {
            if (!title.isString())
                return fail(error, "menuBar must be a list of menu titles");
            auto menu = std::make_unique<IMenu>();
            menu->SetTitle(wide(title.asString()).c_str());
            s.menuManager.RegisterMenu(menu.get(), 0);
            auto item = std::make_unique<IMenuItem>();
            item->SetSubMenu(menu.get());
            bar->AddItem(item.get(), -1);
            // Moving the unique_ptr leaves the menu at its address, so the pointers already given
            // to the manager and the item stay good.
            s.menus.push_back(std::move(menu));
            s.menuItems.push_back(std::move(item));
        }
        s.menuBar.SetMenu(bar.get());
        s.menus.push_back(std::move(bar));
    }
    return true;
}

void setCurrentFile(const std::string &windowsPath)
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.filePath = wide(windowsPath);
    // The stored fixture is kept in step with filePath, so scene() shows the new path too.
    s.scene["file"]["path"] = windowsPath;
}

// Changes only the stored fixture. What loadScene copied out (file path, renderer, properties,
// statements, menus, manager flags) is not read again.
void setSceneValue(const std::string &member, const Json::Value &value)
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.scene[member] = value;
}

// A live reference, not a copy: later loads and setters show through it.
const Json::Value &scene()
{
    return session().scene;
}

Json::Value menuBarSnapshot()
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // Null has two causes, a session without a menu bar and a bar with no menu set. A bar with no
    // items gives an empty list instead.
    IMenu *bar = s.hasMenuBar ? s.menuBar.GetMenu() : nullptr;
    if (!bar)
        return Json::Value();
    Json::Value out(Json::arrayValue);
    for (int i = 0; i < bar->NumItems(); ++i) {
        IMenuItem *item = bar->GetItem(i);
        Json::Value entry;
        entry["title"] = utf8(item->Text());
        Json::Value sub(Json::arrayValue);
        // Goes one level deep. An item without a submenu still gets an "items" list, an empty one.
        if (IMenu *menu = item->GetSubMenu()) {
            for (int k = 0; k < menu->NumItems(); ++k)
                sub.append(utf8(menu->GetItem(k)->Text()));
        }
        entry["items"] = sub;
        out.append(entry);
    }
    return out;
}

} // namespace maxsdk

using namespace maxsdk;

Interface *GetCOREInterface()
{
    static Interface core;
    return &core;
}

IActionManager *Interface::GetActionManager()
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.hasActionManager ? &s.actionManager : nullptr;
}

IMenuManager *Interface::GetMenuManager()
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.hasMenuManager ? &s.menuManager : nullptr;
}

// The session owns the renderer, so the pointer is good only until the next load or reset.
Renderer *Interface::GetCurrentRenderer()
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.renderer.get();
}

HWND Interface::GetMAXHWnd()
{
    // The 3ds Max main window: one fixed, never-null handle.
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x3D5000));
}

std::wstring Interface::curFilePathW()
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.filePath;
}

std::wstring Interface::curFileNameW()
{
    // Takes the part after the last separator of either kind: "D:\work\box.max" gives "box.max". A
    // path without one is returned whole, and an unsaved scene gives an empty name.
    const std::wstring path = curFilePathW();
    const std::size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

std::string Interface::curFileNameA() { return toAnsi(curFileNameW()); }
std::string Interface::curFilePathA() { return toAnsi(curFilePathW()); }
std::string Interface::toAnsiText(const std::wstring &text) { return toAnsi(text); }

std::wstring Interface::dirW(int which)
{
    // Only the root directory is played. Another request is traced as unsupported and answered
    // with empty text, so it shows up in the transcript.
    if (which != APP_MAX_SYS_ROOT_DIR) {
        Json::Value e;
        e["kind"] = "unsupported";
        e["call"] = "Interface::GetDir";
        e["detail"] = which;
        win32::trace(e);
        return std::wstring();
    }
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    const Json::Value &root = s.scene["maxRoot"];
    return maxsdk::wide(root.isString() ? root.asString() : std::string("C:\\Program Files\\Autodesk\\3ds Max\\"));
}

// 3ds Max time runs at 4800 ticks a second, and 4800 / 30 = 160.
int GetTicksPerFrame()
{
    return 160; // 30 frames a second
}

namespace {
// The caller must hold the session mutex: this returns a reference into the scene, and the lookup
// adds a null "render" member when there is none.
const Json::Value &renderSettings()
{
    return session().scene["render"];
}
int renderInt(const char *name, int fallback)
{
    std::lock_guard<std::recursive_mutex> lock(session().mutex);
    const Json::Value &v = renderSettings()[name];
    return v.isNumeric() ? v.asInt() : fallback;
}
} // namespace

void Interface::EnumAuxFiles(AssetEnumCallback &callback, DWORD flags)
{
    Json::Value assets;
    {
        std::lock_guard<std::recursive_mutex> lock(session().mutex);
        // Copied so that the lock is released before the callbacks run. A callback may then change
        // the scene without disturbing this loop.
        assets = session().scene["assets"];
    }
    for (const Json::Value &a : assets) {
        const bool found = a["found"].asBool();
        if ((flags & FILE_ENUM_MISSING_ONLY) && found)
            continue;
        const std::wstring stored = wide(a["file"].asString());
        // A found asset without "resolved" counts as found at its stored path; a missing one gets
        // an empty resolved path.
        const std::wstring resolved = found ? wide(a.isMember("resolved") ? a["resolved"].asString() : a["file"].asString()) : std::wstring();
        callback.RecordAsset(AssetUser(stored, resolved, a["type"].asInt()));
    }
}

int Interface::GetRendWidth() { return renderInt("width", 640); }
int Interface::GetRendHeight() { return renderInt("height", 480); }
int Interface::GetRendTimeType() { return renderInt("timeType", 0); }
// The fixture counts in frames and the SDK in ticks, so times are multiplied here: frame 5 becomes
// 800, and the default range of 0 to 100 ends at 16000. The step of GetRendNThFrame stays in
// frames.
TimeValue Interface::GetTime() { return renderInt("time", 0) * GetTicksPerFrame(); }
Interval Interface::GetAnimRange() { return Interval{renderInt("animStart", 0) * GetTicksPerFrame(), renderInt("animEnd", 100) * GetTicksPerFrame()}; }
TimeValue Interface::GetRendStart() { return renderInt("start", 0) * GetTicksPerFrame(); }
TimeValue Interface::GetRendEnd() { return renderInt("end", 0) * GetTicksPerFrame(); }
int Interface::GetRendNThFrame() { return renderInt("nth", 1); }

std::wstring Interface::GetRendPickupFramesW()
{
    std::lock_guard<std::recursive_mutex> lock(session().mutex);
    return wide(renderSettings()["pickup"].asString());
}

BOOL Interface::GetRendSaveFile()
{
    std::lock_guard<std::recursive_mutex> lock(session().mutex);
    return renderSettings()["saveFile"].asBool() ? TRUE : FALSE;
}

std::wstring Interface::GetRendOutputFileW()
{
    std::lock_guard<std::recursive_mutex> lock(session().mutex);
    return wide(renderSettings()["outputFile"].asString());
}
