#pragma once
// The host's side of the 3ds Max stand-in: the scene a test or tools/maxhost plays, read from a
// JSON fixture before the plug-in loads, and what the host reads back. Plug-ins never include this.
//
// Scene fixture (every member optional):
//   "file":       {"path": "D:\\work\\box.max", "size": 123}   the open scene (no path: unsaved)
//   "renderer":   {"name": "V_Ray_Adv_3_00_08", "classId": [1941615238, 2012806412]}  or null
//   "properties": {"gi_on": true, "adv_irradmap_mode": 6, ...}  renderers.production.* values
//   "maxscript":  {"<exact statement>": value, ...}               answers of exact statements
//   "menuBar":    ["&File", "&Edit", ...]                          the main menu bar's menus
//   "managers":   {"action": true, "menu": true, "menuBar": true}  false: 3ds Max has none
//   "registry":   {"HKCU\\Software\\...": {"Name": "text" | number}}  seeded by the host
//   "activeView": {"camera": "Camera01"} or {"light": "Spot01"}    what the active viewport looks through
//   "bitmapIo":   [{"extensions": ["jpg", "jpeg"], "cfgFile": "C:\\...\\jpeg.cfg",
//                   "config": "<hex bytes>", "writesCfg": true, "superClass": 2864}, ...]
//                  the output-format plug-ins of the plug-in directory, one file each
//   "elaraExport": false                                           the Elara scene export fails
//   "renderType":  "view"                                          what getRenderType() gives
//   cameras, assets, render settings, free space and processes: read by later members of the host.

#include "MaxScript.h"

#include <json/value.h>

#include <functional>
#include <string>
#include <vector>

class ActionTable;

namespace maxsdk {

// Replaces the whole session (managers, menus, tables, scripts) by the fixture's. False and a
// reason when the fixture is malformed; the session is then empty.
bool loadScene(const Json::Value &scene, std::string *error);
void resetScene();
// The fixture as loaded.
const Json::Value &scene();

// A multi-statement script the evaluator knows, keyed by its exact text.
// It sets the script's value (null: the script returns nothing) and returns false when it fails.
using Recogniser = std::function<bool(const std::wstring &script, Json::Value *value)>;
void setRecogniser(const std::wstring &script, Recogniser recogniser);

// What the user changes in 3ds Max while the plug-in runs: another scene file opened, or a member
// of the fixture replaced (cameras, assets, render settings ...).
void setCurrentFile(const std::string &windowsPath);
void setSceneValue(const std::string &member, const Json::Value &value);

// renderers.production.<name> as the property store holds it now (null when never set).
Json::Value property(const std::string &name);
// Every renderer and global setting of the open scene, by lower-case name.
Json::Value properties();
// Every script run, in order: {"script", "ok", "value"}.
Json::Value scriptLog();

// The main menu bar: [{"title": "...", "items": ["Submit rendering", ...]}, ...]; null without one.
Json::Value menuBarSnapshot();

// Runs an action of an activated table as 3ds Max does when the user picks it: the callback's
// ExecuteAction result; false when no table of that id is active.
bool executeAction(ActionTableId table, int actionId, BOOL *result);

// The host's keyboard shortcuts (on unless a plug-in switched them off) and the modeless dialogs
// registered with the host now.
bool acceleratorsEnabled();
std::vector<HWND> registeredDialogs();

// Converts for the transcript.
std::string utf8(const std::wstring &wide);
std::wstring wide(const std::string &utf8);
Json::Value toJson(const FPValue &value);

} // namespace maxsdk
