#include "RendererSettings.h"

#include "TextConvert.h"
#include "Trelvix.h"
#include "TrelvixGlobals.h"

#include <json/value.h>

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

void Trelvix::initJobDefaults()
{
    Json::Value &job = jobDocument();
    for (const char *key : {"vrimap_file", "vrlmap_file", "vrpmap_file", "vrcmap_file"})
        job[key] = "none";
}
