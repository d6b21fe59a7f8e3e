/*
 * Runs MAXScript against the production renderer, converts the answers to C++ values, and builds
 * on that to read the GI settings and stop GI maps being loaded from files. A script's FPValue
 * goes through the fpv readers, where a type they do not handle becomes 0, false or an empty text,
 * so a caller cannot tell a failed read from a real zero. Helpers for dialog controls, typed
 * numbers, paths and prices sit beside them, with the Trelvix methods that fill the dialog's mode
 * buttons and the job's defaults.
 */
#include "RendererSettings.h"

#include "TextConvert.h"
#include "Trelvix.h"
#include "TrelvixGlobals.h"

#include <json/value.h>

#include <algorithm>
#include <cstdio>
#include <vector>

FPValue runMaxScript(const MCHAR *script)
{
    FPValue value;
    // Gives the value a defined type before the script runs, so the fpv readers have a tag to test
    // even when the script fails.
    value.Init();
    ExecuteMAXScriptScript(script, TRUE, &value);
    return value;
}

FPValue runMaxScript(const std::wstring &script)
{
#ifdef UNICODE
    return runMaxScript(script.c_str());
#else
    return runMaxScript(wideToAnsi(script).c_str());
#endif
}

int fpvInt(const FPValue &value)
{
    switch (value.type) {
    case TYPE_INT:
    case TYPE_BOOL: return value.i;
    case TYPE_FLOAT: return static_cast<int>(value.f);
    default: return 0;
    }
}

float fpvFloat(const FPValue &value)
{
    switch (value.type) {
    case TYPE_FLOAT: return value.f;
    case TYPE_INT:
    case TYPE_BOOL: return static_cast<float>(value.i);
    default: return 0.0f;
    }
}

// Goes through fpvInt, so a float is truncated before the test: 0.5 reads as false, 1.0 as true.
bool fpvBool(const FPValue &value)
{
    return fpvInt(value) != 0;
}

std::wstring fpvText(const FPValue &value)
{
    if (value.type != TYPE_STRING)
        return std::wstring();
    return value.wideText;
}

// Call it with V-Ray as the current renderer: a failed read of the engine type gives 0, which is
// also the irradiance map's number.
std::vector<GiFileModeChange> vrayFromFileChanges()
{
    // The "from file" modes: the irradiance map's from file (2) and animation (6 prepass, 7
    // rendering), the photon map's from file (1), the light cache's from file (2).
    struct Engine
    {
        int engine;
        const wchar_t *property;
        std::vector<int> fromFile;
        bool secondaryToo;
    };
    static const Engine engines[] = {
        {0, L"renderers.production.adv_irradmap_mode", {2, 6, 7}, false},
        {1, L"renderers.production.photonMap_mode", {1}, true},
        {3, L"renderers.production.lightcache_mode", {2}, true},
    };
    const int primary = fpvInt(runMaxScript(L"renderers.production.gi_primary_type"));
    const int secondary = fpvInt(runMaxScript(L"renderers.production.gi_secondary_type"));
    std::vector<GiFileModeChange> changes;
    for (const Engine &e : engines) {
        // The irradiance map counts only as primary engine, the other two in either role. With
        // primary 0 in mode 6 and secondary 3 in mode 0, the single change is adv_irradmap_mode=0.
        if (primary != e.engine && !(e.secondaryToo && secondary == e.engine))
            continue;
        const int mode = fpvInt(runMaxScript(e.property));
        if (std::find(e.fromFile.begin(), e.fromFile.end(), mode) != e.fromFile.end())
            changes.push_back({e.engine, e.property, std::wstring(e.property) + L"=0"});
    }
    return changes;
}

// Mental ray receives the value as given. V-Ray reacts to "false" alone, and other renderers are
// left untouched.
void setUseFileSwitches(const std::wstring &value, const SettingEditor &edit)
{
    Renderer *renderer = coreInterface()->GetCurrentRenderer();
    if (!renderer)
        return;
    // With an editor the statement is handed over together with its property, so the old setting
    // can be read first; without one it runs directly.
    auto apply = [&edit](const std::wstring &property, const std::wstring &statement) {
        if (edit)
            edit(property, statement);
        else
            runMaxScript(statement);
    };
    const Class_ID id = renderer->ClassID();
    if (id == Class_ID(kMentalRayClassA, kMentalRayClassB)) {
        apply(L"renderers.production.PhotonMapUseFile", L"renderers.production.PhotonMapUseFile=" + value);
        apply(L"renderers.production.UseFinalGatherFile", L"renderers.production.UseFinalGatherFile=" + value);
    } else if (id == Class_ID(kVRayClassA, kVRayClassB)) {
        // V-Ray keeps GI on: each engine that reads its map from a file computes its own instead.
        // Switching gi_on and caustics_on off would render without global illumination at all.
        if (value == L"false") {
            for (const GiFileModeChange &change : vrayFromFileChanges())
                apply(change.property, change.statement);
        }
    }
}

std::wstring sceneBaseName()
{
#ifdef UNICODE
    std::wstring name = coreInterface()->GetCurFileName().str();
#else
    std::wstring name = ansiToWide(coreInterface()->GetCurFileName().str());
#endif
    // Cuts the last four characters whatever they are: "shot.max" gives "shot", and a name shorter
    // than four gives an empty text.
    return name.size() >= 4 ? name.substr(0, name.size() - 4) : std::wstring();
}

void Trelvix::readGiSettings()
{
    giOn = 1;
    causticsOn = 1;
    giPrimaryType = -1;
    giSecondaryType = -1;
    giOn = fpvBool(runMaxScript(L"renderers.production.gi_on")) ? 1 : 0;
    causticsOn = fpvBool(runMaxScript(L"renderers.production.caustics_on")) ? 1 : 0;
    giPrimaryType = fpvInt(runMaxScript(L"renderers.production.gi_primary_type"));
    giSecondaryType = fpvInt(runMaxScript(L"renderers.production.gi_secondary_type"));
    const int irradianceMode = fpvInt(runMaxScript(L"renderers.production.adv_irradmap_mode"));
    // Ready means GI on, irradiance map as primary engine and mode 6 (prepass); mode 7 gives 0.
    localPhotonReady = giOn != 0 && giPrimaryType == 0 && irradianceMode == 6 ? 1 : 0;
}

WStr dialogItemText(HWND window, int id)
{
    const LRESULT length = SendDlgItemMessageW(window, id, WM_GETTEXTLENGTH, 0, 0);
    // One character more than the reported length, for the terminator; an empty control still gets
    // a buffer of one.
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
    SendDlgItemMessageW(window, id, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    return WStr(buffer.data());
}

void prepareDialogWindow(HWND window)
{
    HWND main = coreInterface()->GetMAXHWnd();
    SendMessageW(window, WM_SETICON, ICON_SMALL, static_cast<LPARAM>(GetClassLongPtrW(main, GCLP_HICONSM)));
    coreInterface()->RegisterDlgWnd(window);
    CenterWindow(window, main);
}

bool hasNonDigit(const std::wstring &text)
{
    return std::any_of(text.begin(), text.end(), [](wchar_t c) { return c < L'0' || c > L'9'; });
}

bool isNotInteger(const std::wstring &text)
{
    // Only a leading minus is skipped: "-5" passes, "5-" does not.
    if (!text.empty() && text[0] == L'-')
        return hasNonDigit(text.substr(1));
    return hasNonDigit(text);
}

void collapseParentDirs(std::wstring &path)
{
    for (;;) {
        const std::size_t step = path.find(L"\\..\\");
        if (step == std::wstring::npos)
            return;
        const std::wstring before = path.substr(0, step);
        const std::size_t parent = before.rfind(L'\\');
        // A ".." with no folder before it has nothing to take away.
        if (parent == std::wstring::npos)
            return;
        // Keeps the backslash that ends the step: in C:\a\b\..\c the step is at 6 and the parent
        // cut at 4, so "C:\a" is joined to "\c". The path shrinks on each round, which ends the
        // loop.
        path = before.substr(0, parent) + path.substr(step + 3);
    }
}

std::wstring checkText(const std::wstring &text, const wchar_t *name)
{
    return text.empty() ? std::wstring(name) + L"\r\n" : text;
}

std::string formatPrice(double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.2f", value);
    return text;
}

void Trelvix::applyRenderModeChoice()
{
    readGiSettings();
    // Both buttons are cleared first, so a choice other than 0 or 1 leaves neither checked.
    CheckDlgButton(dialogWindow, 1002, BST_UNCHECKED);
    CheckDlgButton(dialogWindow, 1003, BST_UNCHECKED);
    if (renderModeChoice == 0)
        CheckDlgButton(dialogWindow, 1002, BST_CHECKED);
    else if (renderModeChoice == 1)
        CheckDlgButton(dialogWindow, 1003, BST_CHECKED);
}

void Trelvix::initJobDefaults()
{
    Json::Value &job = jobDocument();
    // Overwrites whatever these keys held with the text "none", not a JSON null.
    for (const char *key : {"vrimap_file", "vrlmap_file", "vrpmap_file", "vrcmap_file"})
        job[key] = "none";
}
