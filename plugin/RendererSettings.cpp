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

void setUseFileSwitches(const std::wstring &value)
{
    Renderer *renderer = coreInterface()->GetCurrentRenderer();
    if (!renderer)
        return;
    const Class_ID id = renderer->ClassID();
    if (id == Class_ID(kMentalRayClassA, kMentalRayClassB)) {
        runMaxScript(L"renderers.production.PhotonMapUseFile=" + value);
        runMaxScript(L"renderers.production.UseFinalGatherFile=" + value);
    } else if (id == Class_ID(kVRayClassA, kVRayClassB)) {
        // V-Ray keeps GI on: only an irradiance map read from a file (mode 6) stops being read,
        // by switching it to a single frame computed for this render (mode 0). Switching gi_on
        // and caustics_on off would render without global illumination at all.
        if (value == L"false" && fpvInt(runMaxScript(L"renderers.production.adv_irradmap_mode")) == 6)
            runMaxScript(L"renderers.production.adv_irradmap_mode=0");
    }
}

std::wstring sceneBaseName()
{
#ifdef UNICODE
    std::wstring name = coreInterface()->GetCurFileName().str();
#else
    std::wstring name = ansiToWide(coreInterface()->GetCurFileName().str());
#endif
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
    localPhotonReady = giOn != 0 && giPrimaryType == 0 && irradianceMode == 6 ? 1 : 0;
}

WStr dialogItemText(HWND window, int id)
{
    const LRESULT length = SendDlgItemMessageW(window, id, WM_GETTEXTLENGTH, 0, 0);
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
        path = before.substr(0, parent) + path.substr(step + 3);
    }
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
    for (const char *key : {"vrimap_file", "vrlmap_file", "vrpmap_file", "vrcmap_file"})
        job[key] = "none";
}
