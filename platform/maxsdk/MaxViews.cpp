// The viewport, the modeless dialogs, the keyboard shortcuts, saving and the plug-in directory.

#include "MaxSession.h"

#include "Win32Host.h"

#include <algorithm>
#include <cstdio>

#include <unistd.h>

using namespace maxsdk;

namespace {

// Plays the host's side of views, dialogs, shortcuts, saving and output-format plug-ins. The state
// lives in the shared Session and is used under its mutex; the static ViewExp and DllDir objects
// lead back to it. A plug-in calls LoadDlls first, which turns each fixture entry into a class
// description inside a DllDesc; Create on that description makes the object that writes or hands
// over the configuration bytes. Saves and directory loads also leave a trace event, and a save
// does so even when it fails.
void traceHost(const char *kind, Json::Value event)
{
    event["kind"] = kind;
    win32::trace(event);
}

// Reads two digits per byte, so "0aff" gives the bytes 10 and 255. An odd last digit is dropped,
// and a pair that does not start with a hex digit makes std::stoi throw. Writing the test as i + 1
// < size keeps it right for empty text, where size - 1 would wrap around.
std::string hexBytes(const std::string &hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// An output format's plug-in as the fixture describes it.
class FixtureBitmapIo : public BitmapIO
{
public:
    explicit FixtureBitmapIo(const Json::Value &entry) : m_entry(entry)
    {
        // Extensions and file name are kept in both widths, so that narrow and wide calls can each
        // be answered from stored text.
        for (const Json::Value &e : entry["extensions"]) {
            m_extensionsW.push_back(wide(e.asString()));
            m_extensionsA.push_back(toAnsi(m_extensionsW.back()));
        }
        m_cfgFileW = wide(entry["cfgFile"].asString());
        m_cfgFileA = toAnsi(m_cfgFileW);
        m_config = hexBytes(entry["config"].asString());
    }
    // Writes the configured bytes to cfgFile, in binary mode so that they arrive unchanged. It
    // refuses when the fixture does not set writesCfg or names no file.
    BOOL WriteCfg() override
    {
        if (!m_entry["writesCfg"].asBool() || m_cfgFileW.empty())
            return FALSE;
        FILE *f = _wfopen(m_cfgFileW.c_str(), L"wb");
        if (!f)
            return FALSE;
        std::fwrite(m_config.data(), 1, m_config.size(), f);
        std::fclose(f);
        return TRUE;
    }
    DWORD EvaluateConfigure() override { return static_cast<DWORD>(m_config.size()); }
    // No size is passed, so the caller must first ask EvaluateConfigure and bring a buffer of at
    // least that many bytes. An empty configuration returns FALSE.
    BOOL SaveConfigure(void *buffer) override
    {
        if (m_config.empty() || !buffer)
            return FALSE;
        std::copy(m_config.begin(), m_config.end(), static_cast<char *>(buffer));
        return TRUE;
    }

private:
    Json::Value m_entry;
    std::string m_config;
};

class FixtureBitmapIoDesc : public ClassDesc
{
public:
    explicit FixtureBitmapIoDesc(const Json::Value &entry) : m_entry(entry) {}
    int IsPublic() override { return 1; }
    void *Create(BOOL) override
    {
        // The cast to BitmapIO comes before the conversion to void, because the receiver can only
        // turn the pointer back into the type it was made from. An entry with another superClass
        // creates nothing. The new object is not recorded here and belongs to the caller.
        return superClass() == BMM_IO_CLASS_ID ? static_cast<BitmapIO *>(new FixtureBitmapIo(m_entry)) : nullptr;
    }
    const MCHAR *ClassName() override { return L"BitmapIO"; }
    SClass_ID SuperClassID() override { return superClass(); }
    // The second half is the number of extensions, so entries with equally many share one class
    // ID.
    Class_ID ClassID() override { return Class_ID(0xB30, static_cast<ULONG>(m_entry["extensions"].size())); }
    const MCHAR *Category() override { return L""; }

private:
    SClass_ID superClass() const { return m_entry.isMember("superClass") ? m_entry["superClass"].asUInt() : BMM_IO_CLASS_ID; }
    Json::Value m_entry;
};

} // namespace

INode::INode(std::wstring name) : m_nameW(std::move(name)), m_nameA(toAnsi(m_nameW)) {}

namespace {
INode *viewNode(bool light)
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    const Json::Value &view = s.scene["activeView"];
    const char *member = light ? "light" : "camera";
    if (!view.isObject() || !view[member].isString())
        return nullptr;
    // The session keeps one node and reuses it while the same kind is asked for, so repeated calls
    // return the same pointer. Asking for the other kind, when the fixture names one, frees it.
    if (!s.viewNode || s.viewIsLight != light)
        s.viewNode = std::make_unique<INode>(wide(view[member].asString()));
    s.viewIsLight = light;
    return s.viewNode.get();
}
} // namespace

INode *ViewExp::GetViewCamera() { return viewNode(false); }
INode *ViewExp::GetViewLight() { return viewNode(true); }

ViewExp &Interface::GetActiveViewExp()
{
    static ViewExp view;
    return view;
}

void Interface::RegisterDlgWnd(HWND dialog)
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // A dialog is listed once however often it registers, which is why removing a single entry is
    // enough in UnRegisterDlgWnd.
    if (std::find(s.dialogWindows.begin(), s.dialogWindows.end(), dialog) == s.dialogWindows.end())
        s.dialogWindows.push_back(dialog);
}

int Interface::UnRegisterDlgWnd(HWND dialog)
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    const auto at = std::find(s.dialogWindows.begin(), s.dialogWindows.end(), dialog);
    if (at == s.dialogWindows.end())
        return 0;
    s.dialogWindows.erase(at);
    return 1;
}

namespace {

// The scene as a file: the renderer and its settings as they stand now.
bool writeScene(Session &s, const std::wstring &path)
{
    // The caller holds the session mutex. Without a renderer its name is saved as empty text.
    Json::Value saved;
    saved["renderer"] = s.renderer ? utf8(s.renderer->Name()) : std::string();
    for (const auto &p : s.properties)
        saved["properties"][p.first] = p.second;
    const std::string text = saved.toStyledString();
    FILE *f = _wfopen(path.c_str(), L"wb");
    // A failed open leaves f null, and the short circuit then skips both the write and the resize.
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // A scene the fixture gives a size keeps it (the rest of the file reads as zeros).
    const Json::UInt64 size = s.scene["file"]["size"].isUInt64() ? s.scene["file"]["size"].asUInt64() : 0;
    // Only ever grows the file: 200 bytes of text with a size of 1000 end up as 1000 bytes, while
    // a size of 100 changes nothing. Text still in the stdio buffer lands at the start when the
    // file is closed.
    if (ok && size > text.size())
        ok = ::ftruncate(::fileno(f), static_cast<off_t>(size)) == 0;
    if (f)
        std::fclose(f);
    return ok;
}

} // namespace

void Interface::FileSave()
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    Json::Value event;
    event["path"] = utf8(s.filePath);
    // An unsaved scene has no path, so nothing is written and the event says false. The caller
    // gets no result; the trace is where a failure shows.
    event["saved"] = !s.filePath.empty() && writeScene(s, s.filePath);
    traceHost("save", event);
}

BOOL Interface::SaveToFile(const wchar_t *fileName, BOOL useNewFile, BOOL)
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (useNewFile) {
        // Only copies are saved this way here.
        Json::Value e;
        e["kind"] = "unsupported";
        e["call"] = "Interface::SaveToFile";
        e["detail"] = "useNewFile";
        win32::trace(e);
        return FALSE;
    }
    Json::Value event;
    event["path"] = utf8(fileName ? std::wstring(fileName) : std::wstring());
    event["copy"] = true;
    // The session's own path stays as it is, since this is a copy. A null or empty name fails
    // before a file is opened.
    event["saved"] = fileName && *fileName && writeScene(s, fileName);
    traceHost("save", event);
    return event["saved"].asBool() ? TRUE : FALSE;
}

DllDir &Interface::GetDllDir()
{
    static DllDir dir;
    return dir;
}

int DllDir::LoadDlls(const char *)
{
    // The pattern is ignored by both overloads; the wide literal only selects the other one.
    return LoadDlls(L"*.bmi");
}

int DllDir::LoadDlls(const wchar_t *)
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // Built on the first call only, so a second call adds no duplicates and returns the same
    // count. After a reset the list is empty and is built from the new fixture.
    if (s.dlls.empty()) {
        for (const Json::Value &entry : s.scene["bitmapIo"]) {
            s.bitmapIoClasses.push_back(std::make_unique<FixtureBitmapIoDesc>(entry));
            DllDesc dll;
            // The description is held by unique_ptr, so this pointer stays good while the vector
            // grows.
            dll.m_classes.push_back(s.bitmapIoClasses.back().get());
            s.dlls.push_back(dll);
        }
    }
    s.loadedDlls = static_cast<int>(s.dlls.size());
    Json::Value event;
    event["count"] = s.loadedDlls;
    traceHost("loaddlls", event);
    return s.loadedDlls;
}

// Stays 0 until LoadDlls has run, even if the fixture lists plug-ins.
int DllDir::Count() const
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.loadedDlls;
}

DllDesc &DllDir::operator[](int i)
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    static DllDesc none;
    // An index out of range gets a shared empty entry rather than an invalid reference.
    return i >= 0 && i < s.loadedDlls ? s.dlls[static_cast<std::size_t>(i)] : none;
}

// Moves nothing: the result only tells whether the child window exists.
BOOL CenterWindow(HWND child, HWND)
{
    return IsWindow(child);
}

// Only a flag: there is no nesting count, so one EnableAccelerators undoes several calls.
void DisableAccelerators()
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.accelerators = false;
}

void EnableAccelerators()
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.accelerators = true;
}

namespace maxsdk {

bool acceleratorsEnabled()
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.accelerators;
}

std::vector<HWND> registeredDialogs()
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.dialogWindows;
}

} // namespace maxsdk
