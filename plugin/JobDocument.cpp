// The job document's scene keys and the price parameters.

#include "RendererSettings.h"
#include "SceneInfo.h"
#include "TextConvert.h"
#include "TrelvixGlobals.h"

#include <cmath>

namespace {

// Fills two JSON objects: the job's description and the parameters for a price request. The job
// part is written mostly from data already gathered in SceneInfo, while the price part reads most
// of its values from the renderer by running MaxScript expressions. Some scripts leave their
// results in script variables that later queries read, so their order matters. The price part also
// relies on the render and GI data in the PriceRequest being filled in beforehand, and stores a
// copy of its result there.
std::string u8(const std::wstring &text)
{
    return wideToUtf8(text);
}

FPValue query(const std::wstring &script)
{
    return runMaxScript(script);
}

// Each of these runs one script and converts its result, so reading a property twice means running
// two scripts.
int queryInt(const std::wstring &s) { return fpvInt(query(s)); }
bool queryBool(const std::wstring &s) { return fpvBool(query(s)); }
float queryFloat(const std::wstring &s) { return fpvFloat(query(s)); }

double ceilingOf(int value, double multiplier)
{
    // Rounds up, so a fraction counts as a whole subdivision: 8 at 1.3 is 10.4 and gives 11.
    return std::ceil(static_cast<double>(value) * multiplier);
}

const char *irradiancePreset(int difference)
{
    // Expects the absolute distance between the two rates; from 4 up it is "very high".
    switch (difference) {
    case 0: return "";
    case 1: return "low";
    case 2: return "medium";
    case 3: return "high";
    default: return "very high";
    }
}

// Leaves in the script variable mean the average subdivs of the scene's lights. VRayLight types
// form one group; the listed standard and photometric types form another, counted only when they
// cast shadows through VRayShadow. With both groups present, the two averages are averaged, not
// weighted by light count: 8 and 16 give 12, a shadow light of 20 makes it (12 + 20) / 2 = 16.
// With neither, mean stays 0. Whole-number division drops fractions.
const wchar_t kLightSurvey[] =
    L"objs=#();subv=0;shadownum=0;shadownumall=0;subvall=0;sum_count=0;sum_count2=0;mean=0;vsn=\"VRayShadow:VRayShadow\";"
    L"for l in lights do(c=(classof l) as string;"
    L"if(c==\"VRayLight\" or c==\"VR_光源\" or c==\"VR_灯光\")then(if(hasproperty l \"subdivs\")then(subvall+=l.subdivs;sum_count+=1))"
    L"else if((hasproperty l \"shadowGenerator\") and ((l.shadowGenerator as string)==vsn) and l.castShadows and (hasproperty l \"subdivs\") and "
    L"(findItem #(\"Free_Light\",\"Target_Light\",\"Free_Linear\",\"Free_Area\",\"Free_Disc\",\"Free_Sphere\",\"Free_Cylinder\",\"Target_Cylinder\","
    L"\"Target_Area\",\"Target_Disc\",\"Target_Sphere\",\"Target_Linear\",\"targetSpot\",\"freeSpot\",\"TargetDirectionallight\",\"Directionallight\","
    L"\"Omnilight\") c)>0)then(shadownumall+=l.subdivs;sum_count2+=1));"
    L"if(lights.count>0)then(if(sum_count>0 and sum_count2==0)then mean=subvall/sum_count "
    L"else if(sum_count==0 and sum_count2>0)then mean=shadownumall/sum_count2 "
    L"else if(sum_count>0 and sum_count2>0)then mean=(subvall/sum_count+shadownumall/sum_count2)/2)";

} // namespace

double roundToDecimals(double x, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // Pushes values that binary rounding left just short of a whole number over the edge, and
    // sends negative halves away from zero.
    const double nudge = x >= 0 ? 1e-7 : -1e-7;
    // Adds half a unit of the last place, then floors. With 4 decimals, 0.00125 becomes 10000 *
    // 0.0013 = 13 and gives 0.0013; without the nudge, 12.9999999 would fall to 12. -0.00125
    // becomes -12 less the nudge, floors to -13 and gives -0.0013.
    return std::floor(scale * (x + 5.0 / std::pow(10.0, decimals + 1)) + nudge) / scale;
}

void appendCameraName(Json::Value &job, const std::wstring &camera)
{
    // Appending creates the array on first use, so calling this once per camera builds the list.
    job["cameras"].append(u8(camera));
}

void SceneInfo::writeJobInfo(Json::Value &job)
{
    const std::wstring project = fpvText(query(L"pathConfig.getCurrentProjectFolder()"));
    const RenderInfo &r = request.render;
    // The renderer's name decides which keys are written: the output file has a different key in
    // each branch, and the project folder is used only in this one.
    if (r.renderer == L"Elara Renderer") {
        job["software"] = "ER 1.0";
        job["er_output_file"] = u8(outputFileName);
        job["texturePath"] = u8(project);
        job["shaderPath"] = "";
    } else {
        job["software"] = u8(r.software);
        job["max_output_file"] = u8(outputFileName);
    }
    job["frames"] = u8(frameText);
    job["renderer"] = u8(r.renderer);
    job["width"] = r.width;
    job["height"] = r.height;
    // Keys by file category (maps, webs, GI maps, proxies, others), written in the document's order.
    struct CountKeys { int category; const char *found; const char *used; };
    // The first number indexes both count arrays, and category 4 comes before 3 here. Keep each
    // number with its own pair of names when reordering.
    const CountKeys keys[5] = {{0, "foundMapFile", "usedMapFile"}, {1, "foundWwwFile", "usedWwwFile"},
                               {2, "foundPhotonFile", "usedPhotonFile"}, {4, "foundOtherFile", "usedOtherFile"},
                               {3, "foundProxyFile", "usedProxyFile"}};
    for (const CountKeys &k : keys) {
        // "Found" counts every referenced file and "used" only those that exist: 7 existing and 2
        // missing give 9 and 7.
        job[k.found] = existingCounts[k.category] + missingCounts[k.category];
        job[k.used] = existingCounts[k.category];
    }
}

Json::Value &SceneInfo::buildPriceParams(Json::Value &result, int renderModeChoice, PriceRequest &price)
{
    // Starts from an empty object, so nothing from an earlier call remains.
    result = Json::Value(Json::objectValue);
    result["cameratype"] = queryInt(L"renderers.production.camera_type");
    result["camera_overrideFov"] = queryBool(L"renderers.production.camera_overrideFov");
    result["camera_fov"] = static_cast<double>(queryFloat(L"renderers.production.camera_fov"));
    result["camera_cyl_height"] = static_cast<double>(queryFloat(L"renderers.production.camera_cyl_height"));
    result["camera_fish_diatance"] = static_cast<double>(queryFloat(L"renderers.production.camera_fish_distance"));
    result["camera_fish_curve"] = static_cast<double>(queryFloat(L"renderers.production.camera_fish_curve"));

    Renderer *renderer = coreInterface()->GetCurrentRenderer();
    const GiInfo &gi = price.render.gi;
    // Decided by class ID, not by name. Other renderers get just the camera keys above and the
    // general keys at the end.
    if (renderer && renderer->ClassID() == Class_ID(kVRayClassA, kVRayClassB)) {
        double multiplier = queryFloat(L"renderers.production.dmc_subdivs_mult");
        const int giOnValue = queryInt(L"renderers.production.gi_on");
        const bool aoOn = queryBool(L"renderers.production.gi_ao_on");
        // Outside mode 1 the multiplier can't lower the counts: 0.5 is raised to 1, so 8 subdivs
        // stay 8 instead of becoming 4.
        if (renderModeChoice != 1 && multiplier <= 1.0)
            multiplier = 1.0;
        // The GI switch comes from the request, while giOnValue is read from the renderer; the
        // ambient occlusion key needs both. It is left out when off, not written as 0.
        if (gi.giOn) {
            if (giOnValue == 1 && aoOn)
                result["gi_ao_on"] = 1;
            // Mode 1 leaves out the irradiance map and light cache keys; the dmcgi keys below are
            // written in either case.
            if (renderModeChoice != 1) {
                if (gi.primary == 0) {
                    // Rates of -3 and -1 are 2 apart, which gives "medium".
                    const int d = std::abs(queryInt(L"renderers.production.gi_irradmap_minRate") - queryInt(L"renderers.production.gi_irradmap_maxRate"));
                    result["gi_irradmap"] = irradiancePreset(d);
                    result["gi_irradmap_subdivs"] = queryInt(L"renderers.production.gi_irradmap_subdivs");
                    result["interpSamples"] = queryInt(L"renderers.production.gi_irradmap_interpSamples");
                }
                // Either bounce engine is enough here, whereas the irradiance map counts only as
                // the primary one.
                if (gi.primary == 3 || gi.secondary == 3) {
                    result["lightcache_subdivs"] = queryInt(L"renderers.production.lightcache_subdivs");
                    result["lightcache_bounces"] = queryInt(L"renderers.production.lightcache_bounces");
                    if (queryBool(L"renderers.production.lightcache_prefilter_on"))
                        result["lightcache_prefilter_on"] = 1;
                }
            }
            if (gi.primary == 2 || gi.secondary == 2) {
                result["dmcgi_subdivs"] = queryInt(L"renderers.production.dmcgi_subdivs");
                result["dmcgi_depth"] = queryInt(L"renderers.production.dmcgi_depth");
            }
        }
        const int sampler = queryInt(L"renderers.production.imageSampler_type");
        // Only sampler types 1 and 2 have settings to report; for others no sampler key is
        // written.
        if (sampler == 1) {
            result["twoLevel_baseSubdivs"] = queryInt(L"renderers.current.twoLevel_baseSubdivs");
            result["twoLevel_fineSubdivs"] = queryInt(L"renderers.current.twoLevel_fineSubdivs");
        } else if (sampler == 2) {
            result["adaptiveSubdivision_minRate"] = queryInt(L"renderers.production.adaptiveSubdivision_minRate");
            result["adaptiveSubdivision_maxRate"] = queryInt(L"renderers.current.adaptiveSubdivision_maxRate");
        }
        result["dmc_earlyTermination_amount"] =
            roundToDecimals(queryFloat(L"renderers.production.dmc_earlyTermination_amount"), 4);
        // Averages the materials' reflection and refraction subdivs into the script variables l
        // and r, so it must run before the two queries below. Both properties are read before
        // either sum changes, so a material lacking one of them raises an error, is caught and
        // adds to neither sum nor to the count. Averages are whole numbers: 8 and 17 give 12.
        query(L"sn=sceneMaterials.count;l=0;lall=0;r=0;rall=0;valid=0;for i=1 to sn do(try(ll=sceneMaterials[i].reflection_subdivs;rr=sceneMaterials[i].refraction_subdivs;lall=lall+ll;rall=rall+rr;valid+=1;)catch())if(sn>0)then (l=lall/valid;r=rall/valid)");
        const int reflection = queryInt(L"l");
        const int refraction = queryInt(L"r");
        // A zero average leaves the key out instead of sending 0.
        if (reflection != 0)
            result["reflection_subdivs1"] = ceilingOf(reflection, multiplier);
        if (refraction != 0)
            result["reflection_subdivs2"] = ceilingOf(refraction, multiplier);
        result["dmc_earlyTermination_minSamples"] = queryInt(L"renderers.current.dmc_earlyTermination_minSamples");
        result["noise_threshold"] = roundToDecimals(queryFloat(L"renderers.production.dmc_earlyTermination_threshold"), 4);
        const std::wstring &name = price.render.renderer;
        const std::size_t digit = name.find_first_of(L"0123456789");
        // The first digit in the renderer's name selects the properties to read: "Adv 3.60" takes
        // this branch, "Adv 2.40" or a name without digits the other. There, both options must be
        // on before a depth is written.
        if (digit != std::wstring::npos && name[digit] == L'3') {
            if (queryBool(L"renderers.production.options_overrideDepth_on"))
                result["overrideDepth"] = queryInt(L"renderers.production.options_overrideDepth");
        } else if (queryBool(L"renderers.production.options_reflectionRefraction") && queryBool(L"renderers.production.options_limitDepth")) {
            result["overrideDepth"] = queryInt(L"renderers.production.options_maxDepth");
        }
        result["gi_on"] = gi.giOn;
        // Must run just before mean is read below, since that query only picks up the variable
        // this script sets.
        query(kLightSurvey);
        // Written even when mean is 0, unlike the two material averages. A mean of 12 at 1.5 gives
        // 18.
        result["vray_subdivs"] = ceilingOf(queryInt(L"mean"), multiplier);
    }
    result["resolution"] = u8(price.render.resolutionText);
    result["mul_flag"] = price.render.frames.sequenceType == 1 ? 1 : 0;
    result["software"] = price.render.renderer == L"Elara Renderer" ? "er" : "max";
    result["plugin_version"] = "4.5.3.17";
    // Copied after the last key is set, so the request holds the full set; later changes to result
    // don't reach it.
    price.render.priceParams = result;
    return result;
}
