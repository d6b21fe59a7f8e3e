#pragma once
// Scene fixtures for the plug-in tests, built in code.

#include <json/value.h>

#include <string>
#include <vector>

namespace pluginscene {

inline Json::Value classId(unsigned a, unsigned b)
{
    Json::Value id(Json::arrayValue);
    id.append(a);
    id.append(b);
    return id;
}

inline Json::Value renderer(const std::string &name)
{
    Json::Value r;
    r["name"] = name;
    if (name.rfind("V_Ray", 0) == 0)
        r["classId"] = classId(0x73BAB286, 0x77F8FD0C);
    else if (name == "mental_ray_renderer")
        r["classId"] = classId(0x58F67D6C, 0x4FCF3BC3);
    else if (name == "Elara_Renderer" || name == "Elara Renderer")
        r["classId"] = classId(0x2D8D7A6C, 0x41A21E43);
    else
        r["classId"] = classId(1, 0); // the default scanline renderer
    return r;
}

// A saved V-Ray scene whose client language is the given value (none: no Language value).
inline Json::Value scene(const std::string &rendererName = "V_Ray_Adv_3_00_08", const char *language = "en-us")
{
    Json::Value s;
    s["file"]["path"] = "D:\\work\\box.max";
    s["file"]["size"] = 1048576;
    s["renderer"] = renderer(rendererName);
    Json::Value &settings = s["registry"]["HKCU\\Software\\Halvorn\\ZUDuvizi\\Settings"];
    settings = Json::Value(Json::objectValue);
    if (language)
        settings["Language"] = language;
    Json::Value bar(Json::arrayValue);
    for (const char *title : {"&File", "&Edit", "&Tools", "&Group", "&Views", "&Create", "&Modifiers", "&Animation", "&Customize", "&Help"})
        bar.append(title);
    s["menuBar"] = bar;
    return s;
}

} // namespace pluginscene
