#pragma once
// The core interface of the running 3ds Max: managers, the scene file and the renderer.

#include "MaxTypes.h"

class IActionManager;
class IMenuManager;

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

    // The production renderer, or null.
    Renderer *GetCurrentRenderer();
    Renderer *GetProductionRenderer() { return GetCurrentRenderer(); }

    HWND GetMAXHWnd();

    // Both widths of the texts; MSTR picks the one of the build.
    std::wstring curFileNameW();
    std::string curFileNameA();
    std::wstring curFilePathW();
    std::string curFilePathA();

private:
#ifdef UNICODE
    static MSTR pick(const std::wstring &w, const std::string &) { return MSTR(w.c_str()); }
#else
    static MSTR pick(const std::wstring &, const std::string &a) { return MSTR(a.c_str()); }
#endif
};

Interface *GetCOREInterface();
