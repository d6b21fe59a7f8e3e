#pragma once
// The core interface of the running 3ds Max: managers, the scene file and the renderer.

#include "Assets.h"
#include "MaxTypes.h"

class IActionManager;
class IMenuManager;
class DllDir;

#define APP_MAX_SYS_ROOT_DIR 9

// A scene node, as far as its name goes.
class INode
{
public:
    explicit INode(std::wstring name);
#ifdef UNICODE
    const MCHAR *GetName() const { return m_nameW.c_str(); }
#else
    const MCHAR *GetName() const { return m_nameA.c_str(); }
#endif

private:
    std::wstring m_nameW;
    std::string m_nameA;
};

// A viewport: the camera or light it looks through (null when it looks through neither).
class ViewExp
{
public:
    INode *GetViewCamera();
    INode *GetViewLight();
};

class Renderer
{
public:
    Renderer(Class_ID id, std::wstring name) : m_id(id), m_name(std::move(name)) {}
    Class_ID ClassID() const { return m_id; }
    const std::wstring &Name() const { return m_name; }

private:
    Class_ID m_id;
    std::wstring m_name;
};

class Interface
{
public:
    // Null when this 3ds Max has none (the plug-in then does nothing further).
    IActionManager *GetActionManager();
    IMenuManager *GetMenuManager();

    // The current scene file: name ("box.max") and full path ("D:\work\box.max"); empty if unsaved.
    MSTR GetCurFileName() { return pick(curFileNameW(), curFileNameA()); }
    MSTR GetCurFilePath() { return pick(curFilePathW(), curFilePathA()); }
    // A folder of the installation; only APP_MAX_SYS_ROOT_DIR (with its final backslash) is known.
    MSTR GetDir(int which) { return pick(dirW(which), toAnsiText(dirW(which))); }

    // The production renderer, or null.
    Renderer *GetCurrentRenderer();
    Renderer *GetProductionRenderer() { return GetCurrentRenderer(); }

    HWND GetMAXHWnd();

    // The active viewport.
    ViewExp &GetActiveViewExp();
    // A modeless dialog that 3ds Max passes its keyboard messages to, while registered.
    void RegisterDlgWnd(HWND dialog);
    int UnRegisterDlgWnd(HWND dialog);
    // The host's save command: writes the open scene to its file.
    void FileSave();
    // Writes the open scene to another file; the scene keeps its own file name and path.
    BOOL SaveToFile(const wchar_t *fileName, BOOL useNewFile = FALSE, BOOL clearNeedSaveFlag = FALSE);
    // The host's plug-in directory.
    DllDir &GetDllDir();

    // The scene's external files, each given to the callback (flags as FILE_ENUM_*).
    void EnumAuxFiles(AssetEnumCallback &callback, DWORD flags);

    // Render settings (times in ticks).
    int GetRendWidth();
    int GetRendHeight();
    int GetRendTimeType(); // 0 single, 1 active segment, 2 range, 3 pick-up frames
    TimeValue GetTime();
    Interval GetAnimRange();
    TimeValue GetRendStart();
    TimeValue GetRendEnd();
    int GetRendNThFrame();
    std::wstring GetRendPickupFramesW();
    BOOL GetRendSaveFile();
    // The render output's file name (the output bitmap's asset).
    std::wstring GetRendOutputFileW();

    // Both widths of the texts; MSTR picks the one of the build.
    std::wstring curFileNameW();
    std::string curFileNameA();
    std::wstring curFilePathW();
    std::string curFilePathA();
    std::wstring dirW(int which);
    static std::string toAnsiText(const std::wstring &text);

private:
#ifdef UNICODE
    static MSTR pick(const std::wstring &w, const std::string &) { return MSTR(w.c_str()); }
#else
    static MSTR pick(const std::wstring &, const std::string &a) { return MSTR(a.c_str()); }
#endif
};

Interface *GetCOREInterface();

// Centres a window on another.
BOOL CenterWindow(HWND child, HWND parent);
// The host's keyboard shortcuts: off while a plug-in's edit field takes typing.
void DisableAccelerators();
void EnableAccelerators();
