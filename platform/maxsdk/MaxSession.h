#pragma once
// The one 3ds Max session the library plays (internal to libmaxsdk).

#include "Actions.h"
#include "BitmapIo.h"
#include "Interface.h"
#include "MaxSdkHost.h"
#include "Menus.h"
#include "Win32Host.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace maxsdk {

struct Session
{
    std::recursive_mutex mutex;
    Json::Value scene;

    bool hasActionManager = true;
    bool hasMenuManager = true;
    bool hasMenuBar = true;
    IActionManager actionManager;
    IMenuManager menuManager;
    IMenuBarContext menuBar;
    std::vector<std::unique_ptr<IMenu>> menus;
    std::vector<std::unique_ptr<IMenuItem>> menuItems;

    std::vector<ActionTable *> tables;
    std::map<ActionTableId, ActionCallback *> active;
    std::map<ActionContextId, std::wstring> contexts;

    std::wstring filePath;
    std::unique_ptr<Renderer> renderer;

    std::map<std::wstring, Json::Value> exact;
    std::map<std::string, Json::Value> properties; // lower-case names
    std::map<std::wstring, Recogniser> recognisers;
    std::map<std::wstring, Json::Value> variables; // MAXScript globals the known scripts set
    Json::Value log{Json::arrayValue};

    // The viewport, modeless dialogs, shortcuts and the plug-in directory.
    std::unique_ptr<INode> viewNode;
    bool viewIsLight = false;
    std::vector<HWND> dialogWindows;
    bool accelerators = true;
    std::vector<std::unique_ptr<ClassDesc>> bitmapIoClasses;
    std::vector<DllDesc> dlls;
    int loadedDlls = 0;
};

Session &session();

// Text in the ANSI code page and wide text, as the narrow and the wide SDK calls take them.
using win32::fromAnsi;
using win32::toAnsi;

} // namespace maxsdk
