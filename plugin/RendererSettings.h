#pragma once
// Reading and changing the production renderer's settings through MAXScript.

#include "MaxSdk.h"

#include <functional>
#include <string>
#include <vector>

constexpr ULONG kVRayClassA = 0x73BAB286, kVRayClassB = 0x77F8FD0C;
constexpr ULONG kMentalRayClassA = 0x58F67D6C, kMentalRayClassB = 0x4FCF3BC3;

// Runs one script with errors suppressed; a failed script leaves the value empty.
FPValue runMaxScript(const MCHAR *script);
FPValue runMaxScript(const std::wstring &script);

// A script value read as the type the caller expects (an empty value reads as 0, false, "").
int fpvInt(const FPValue &value);
float fpvFloat(const FPValue &value);
bool fpvBool(const FPValue &value);
std::wstring fpvText(const FPValue &value);

// A V-Ray GI engine in use that reads its map from a file the farm does not have, and the edit
// that makes it compute its own map (GI itself stays on).
struct GiFileModeChange
{
    int engine;             // 0 irradiance map, 1 photon map, 3 light cache
    std::wstring property;  // the mode's MAXScript property
    std::wstring statement; // the edit
};
std::vector<GiFileModeChange> vrayFromFileChanges();

// Makes one renderer edit: reads property first (to put it back later), then runs statement.
using SettingEditor = std::function<void(const std::wstring &property, const std::wstring &statement)>;

// Turns the current renderer's file-based GI use off ("false"); edits go through edit when given.
void setUseFileSwitches(const std::wstring &value, const SettingEditor &edit = {});

// The current scene file name without its ".max".
std::wstring sceneBaseName();

// A dialog control's whole text (its length asked first).
WStr dialogItemText(HWND window, int id);
// The 3ds Max small icon, registration with 3ds Max as a modeless dialog, centring on its window.
void prepareDialogWindow(HWND window);

// True when some character lies outside "0" to "9" (false for an empty text).
bool hasNonDigit(const std::wstring &text);
// Not an integer as a priority frame is typed: a leading minus sign may stand alone.
bool isNotInteger(const std::wstring &text);
// Collapses every "folder\.." step: C:\a\b\..\c becomes C:\a\c.
void collapseParentDirs(std::wstring &path);
// A check's message: its text, or its name when the text is empty (a check never goes unseen).
std::wstring checkText(const std::wstring &text, const wchar_t *name);
// The price with exactly two decimals.
std::string formatPrice(double value);
