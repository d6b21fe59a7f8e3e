// The MAXScript evaluator. No parser: a script is one of
//   - an exact statement the scene lists ("maxscript" of the fixture),
//   - a known multi-statement script (a recogniser keyed by its exact text),
//   - a read of renderers.production.<name> or renderers.current.<name> (one property store),
//   - an assignment renderers.production.<name>=<literal> (true, false, a number, "text").
// Anything else fails and leaves the value empty. Every script run is logged in order.

#include "MaxSession.h"

#include "Win32Host.h"

#include <algorithm>
#include <map>
#include <cstdlib>
#include <cstdio>
#include <cwctype>

using namespace maxsdk;

namespace {

// Both prefixes must be in lower case, because startsWithNoCase lowers the script's text but not
// the prefix.
const std::wstring kProduction = L"renderers.production.";
const std::wstring kCurrent = L"renderers.current.";

std::wstring lowerWide(std::wstring s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return s;
}

bool startsWithNoCase(const std::wstring &text, const std::wstring &prefix)
{
    return text.size() >= prefix.size() && lowerWide(text.substr(0, prefix.size())) == prefix;
}

// Accepts ASCII letters, digits and underscores, with no digit in front: "output_on" passes, while
// "2d", "a.b" and the empty string fail.
bool isName(const std::wstring &name)
{
    if (name.empty())
        return false;
    return std::all_of(name.begin(), name.end(), [](wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_'; })
        && !(name[0] >= L'0' && name[0] <= L'9');
}

// Strips blanks only; tabs and line breaks stay and make a later name or literal check fail.
std::wstring trimmed(const std::wstring &s)
{
    const std::size_t a = s.find_first_not_of(L" ");
    if (a == std::wstring::npos)
        return std::wstring();
    const std::size_t b = s.find_last_not_of(L" ");
    return s.substr(a, b - a + 1);
}

// A literal of an assignment; false when it is none we know.
bool parseLiteral(const std::wstring &text, Json::Value *value)
{
    // The lowered copy serves only the keywords; quoted text below is taken from the original and
    // keeps its case.
    const std::wstring t = lowerWide(text);
    if (t == L"true" || t == L"on") {
        *value = true;
        return true;
    }
    if (t == L"false" || t == L"off") {
        *value = false;
        return true;
    }
    // The next quote after the first must be the last character, so text with a quote inside is
    // refused. A lone quote fails on the size, and a pair of quotes gives an empty string.
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"' && text.find(L'"', 1) == text.size() - 1) {
        *value = utf8(text.substr(1, text.size() - 2));
        return true;
    }
    const std::string narrow = utf8(text);
    // Without this check strtoll would stop at once on the terminator and turn an empty literal
    // into 0.
    if (narrow.empty())
        return false;
    char *end = nullptr;
    // The integer reading comes first and must use up the whole text. "12" becomes the integer 12;
    // with "12.5" it stops at the point and the strtod below gives 12.5.
    const long long i = std::strtoll(narrow.c_str(), &end, 10);
    if (end && *end == '\0') {
        *value = Json::Int64(i);
        return true;
    }
    const double d = std::strtod(narrow.c_str(), &end);
    if (end && *end == '\0') {
        *value = d;
        return true;
    }
    return false;
}

// The order of the tests matters: jsoncpp's isDouble is also true for integers, so isIntegral must
// come first. isIntegral in turn accepts doubles without a fraction, so 2.0 arrives as TYPE_INT.
// Null, arrays and objects match no branch and leave the value as Init set it.
void setValue(const Json::Value &json, FPValue *value, bool wideText)
{
    value->Init();
    value->wide = wideText;
    if (json.isBool()) {
        value->type = TYPE_BOOL;
        value->i = json.asBool() ? 1 : 0;
    } else if (json.isIntegral()) {
        value->type = TYPE_INT;
        value->i = json.asInt();
    } else if (json.isDouble()) {
        value->type = TYPE_FLOAT;
        value->f = json.asFloat();
    } else if (json.isString()) {
        value->type = TYPE_STRING;
        value->wideText = wide(json.asString());
        value->narrowText = win32::toAnsi(value->wideText);
    }
    value->wide = wideText;
    value->bindText();
}

// The scripts of more than one statement that the plug-in runs, keyed by their exact text, each
// answered from the scene.
using BuiltIn = bool (*)(Session &s, Json::Value *value);

bool rendererClassName(Session &s, Json::Value *value)
{
    // MAXScript names a class by its name with blanks as underscores.
    std::string name = s.renderer ? utf8(s.renderer->Name()) : std::string("UndefinedClass");
    // For example, "Default Scanline Renderer" becomes "Default_Scanline_Renderer".
    std::replace(name.begin(), name.end(), ' ', '_');
    *value = name;
    return true;
}

// For statements that have no effect here: they succeed with a null value.
bool nothing(Session &, Json::Value *value)
{
    *value = Json::Value();
    return true;
}

// Returns a reference into the scene, so what a caller writes stays there. jsoncpp adds an empty
// "render" member if there is none.
Json::Value &render(Session &s)
{
    return s.scene["render"];
}

// Asks only whether the property exists; an output_on that is false still answers true. Without a
// renderer the answer is false.
bool hasOutputOn(Session &s, Json::Value *value)
{
    *value = s.renderer && s.properties.count("output_on") != 0;
    return true;
}

bool saveFile(Session &s, Json::Value *value)
{
    *value = render(s)["saveFile"].asBool();
    return true;
}

bool outputIsString(Session &s, Json::Value *value)
{
    *value = render(s)["outputFile"].isString();
    return true;
}

// A missing name reads as empty text, because jsoncpp turns null into "". outputIsString tells the
// two cases apart.
bool outputName(Session &s, Json::Value *value)
{
    *value = render(s)["outputFile"].asString();
    return true;
}

bool splitIsString(Session &s, Json::Value *value)
{
    // Uses find so that the question does not create the property. A missing one answers false and
    // does not fail the script.
    const auto it = s.properties.find("output_splitfilename");
    *value = it != s.properties.end() && it->second.isString();
    return true;
}

bool saveFileOff(Session &s, Json::Value *value)
{
    // Written into the scene, so a later "rendSaveFile" reads false.
    render(s)["saveFile"] = false;
    *value = Json::Value();
    return true;
}

// Collects the camera names without repeats, as the script's finditem test does: A, A, B gives two
// entries. The list replaces any earlier one and is read afterwards through "cam.count" and
// "cam[n]".
bool listCameras(Session &s, Json::Value *value)
{
    Json::Value cameras(Json::arrayValue);
    for (const Json::Value &c : s.scene["cameras"]) {
        bool seen = false;
        for (const Json::Value &d : cameras)
            seen = seen || d == c;
        if (!seen)
            cameras.append(c.asString());
    }
    s.variables[L"cam"] = cameras;
    *value = Json::Value();
    return true;
}

bool projectFolder(Session &s, Json::Value *value)
{
    *value = s.scene["projectFolder"].asString();
    return true;
}

bool renderType(Session &s, Json::Value *value)
{
    const std::string type = s.scene["renderType"].isString() ? s.scene["renderType"].asString() : std::string("view");
    // Kept as a variable too, so that a later script "vp" can read it.
    s.variables[L"vp"] = type;
    *value = type;
    return true;
}

// Opens nothing; it traces the request and answers true.
bool openRenderSetup(Session &, Json::Value *value)
{
    Json::Value event;
    event["kind"] = "rendersetup";
    win32::trace(event);
    *value = true;
    return true;
}

// Keys must match the script character for character; one extra blank misses the entry, and
// evaluate goes on to its later steps. The table is built at the first call.
const std::map<std::wstring, BuiltIn> &builtIns()
{
    static const std::map<std::wstring, BuiltIn> table = {
        {L"rendererCurrent=(classof renderers.current) as string", rendererClassName},
        {L"renderSceneDialog.commit()", nothing},
        {L"ATSOps.Refresh()", nothing},
        {L"hasproperty renderers.current #output_on", hasOutputOn},
        {L"rendSaveFile", saveFile},
        {L"classof rendOutputFilename==String", outputIsString},
        {L"rendOutputFilename", outputName},
        {L"classof renderers.current.output_splitfilename==String", splitIsString},
        {L"rendSaveFile=false;renderSceneDialog.update();", saveFileOff},
        {L"cam=#();for i= 1 to Cameras.count do ( if(superclassof cameras[i]==camera)then(a=cameras[i].name; flag = finditem cam a; if(flag==0)then append cam a ))", listCameras},
        {L"pathConfig.getCurrentProjectFolder()", projectFolder},
        {L"renderSceneDialog.update()", nothing},
        {L"vp=getRenderType() as string", renderType},
        {L"actionMan.executeAction 0 \"60010\"", openRenderSetup},
    };
    return table;
}

// The case-sensitive counterpart of startsWithNoCase.
bool startsWith(const std::wstring &text, const std::wstring &prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Scripts that carry data in their text (a file name) or that survey the scene, and the reads of
// the variables they set.
bool scriptWithData(Session &s, const std::wstring &script, Json::Value *value)
{
    const std::wstring getAsset = L"a=AssetManager.GetAsset \"";
    // The 9 is the length of the ending: a quote, a blank and "#bitmap". The size test ensures
    // that at least one character of file name lies between prefix and ending.
    if (startsWith(script, getAsset) && script.size() > getAsset.size() + 9
        && script.compare(script.size() - 9, 9, L"\" #bitmap") == 0) {
        const std::string path = utf8(script.substr(getAsset.size(), script.size() - getAsset.size() - 9));
        std::string resolved;
        // Stored paths are compared with their backslashes turned into slashes, so a stored
        // "maps\wood.png" matches "maps/wood.png" in the script; case counts. The last match wins,
        // and the giMaps loop runs second, so a match there replaces one from the assets.
        for (const Json::Value &a : s.scene["assets"]) {
            std::string stored = a["file"].asString();
            std::replace(stored.begin(), stored.end(), '\\', '/');
            if (stored == path && a["found"].asBool())
                resolved = a.isMember("resolved") ? a["resolved"].asString() : a["file"].asString();
        }
        for (const Json::Value &m : s.scene["giMaps"]) {
            std::string stored = m.asString();
            std::replace(stored.begin(), stored.end(), '\\', '/');
            if (stored == path)
                resolved = m.asString();
        }
        // Without a match the variable is set to empty text and the script still succeeds.
        s.variables[L"a"] = resolved;
        *value = Json::Value();
        return true;
    }
    // The Elara export: the host writes the scene file (the name in quotes ends with a blank).
    const std::wstring exportEss = L"renderers.current.export_ess \"";
    // The prefix itself ends with a quote, so the size test keeps the bare prefix from passing as
    // a closed string, which would make the length below wrap around.
    if (startsWith(script, exportEss) && script.size() > exportEss.size() && script.back() == L'"') {
        std::wstring path = script.substr(exportEss.size(), script.size() - exportEss.size() - 1);
        while (!path.empty() && path.back() == L' ')
            path.pop_back();
        // The export counts as allowed unless the scene says otherwise. A refusal or a file that
        // cannot be opened makes the script's value false, but the script itself still counts as
        // run.
        bool ok = !s.scene.isMember("elaraExport") || s.scene["elaraExport"].asBool();
        if (ok) {
            FILE *f = _wfopen(path.c_str(), L"wb");
            ok = f != nullptr;
            if (f) {
                std::fputs("# Elara scene\n", f);
                std::fclose(f);
            }
        }
        *value = ok;
        return true;
    }
    const std::wstring raytrace = L"(RaytraceGlobalSettings()).";
    // An assignment is tried before a read. Settings share the property map with the renderer but
    // carry the prefix "raytrace.", so the names cannot be mixed up: ".Depth=5" is stored as
    // "raytrace.depth". No renderer is needed for this.
    if (startsWith(script, raytrace) && script.find(L'=') != std::wstring::npos) {
        const std::wstring rest = script.substr(raytrace.size());
        const std::size_t eq = rest.find(L'=');
        const std::wstring name = trimmed(rest.substr(0, eq));
        Json::Value literal;
        // False only passes the script on to evaluate's later steps. Two such assignments joined
        // by ";" fail here, since "1;..." is no literal, and are then split and run one by one.
        if (!isName(name) || !parseLiteral(trimmed(rest.substr(eq + 1)), &literal))
            return false;
        s.properties["raytrace." + utf8(lowerWide(name))] = literal;
        *value = literal;
        return true;
    }
    if (startsWith(script, raytrace) && isName(script.substr(raytrace.size()))) {
        const auto it = s.properties.find("raytrace." + utf8(lowerWide(script.substr(raytrace.size()))));
        if (it == s.properties.end())
            return false;
        *value = it->second;
        return true;
    }
    // This and the next two surveys are recognised by their opening text alone; the rest of the
    // script is not looked at. Their loops are not run: the results come from the scene and are
    // put into the variables that later scripts read.
    if (startsWith(script, L"Elementinfo=\"\";")) {
        std::string text;
        if (s.scene["renderElementsActive"].asBool() || !s.scene.isMember("renderElementsActive")) {
            for (const Json::Value &e : s.scene["renderElements"])
                text += "        " + e.asString() + ";\r\n";
        }
        s.variables[L"Elementinfo"] = text;
        *value = Json::Value();
        return true;
    }
    if (startsWith(script, L"sn=sceneMaterials.count;")) {
        s.variables[L"l"] = s.scene["materials"]["reflection"].asInt();
        s.variables[L"r"] = s.scene["materials"]["refraction"].asInt();
        *value = Json::Value();
        return true;
    }
    if (startsWith(script, L"objs=#();")) {
        s.variables[L"mean"] = s.scene["lightSubdivsMean"].asInt();
        *value = Json::Value();
        return true;
    }
    // Answers with what the latest GetAsset script resolved.
    if (script == L"a.getFullFilePath()" && s.variables.count(L"a")) {
        *value = s.variables[L"a"];
        return true;
    }
    if (script == L"cam.count" && s.variables.count(L"cam")) {
        *value = static_cast<int>(s.variables[L"cam"].size());
        return true;
    }
    if (startsWith(script, L"cam[") && script.back() == L']' && s.variables.count(L"cam")) {
        // The text after "cam[" goes to atoi, which stops at the bracket. MAXScript counts from 1,
        // so "cam[1]" reads element 0; index 0, one above the count, or text that is no number
        // returns false.
        const int index = std::atoi(utf8(script.substr(4)).c_str());
        const Json::Value &cams = s.variables[L"cam"];
        if (index < 1 || index > static_cast<int>(cams.size()))
            return false;
        *value = cams[index - 1];
        return true;
    }
    const auto variable = s.variables.find(script);
    // A bare variable name reads its value. "a" and "cam" are left out because they stand for an
    // asset and an array, which are read only through the forms above.
    if (variable != s.variables.end() && script != L"a" && script != L"cam") {
        *value = variable->second;
        return true;
    }
    return false;
}

bool evaluate(Session &s, const std::wstring &script, Json::Value *json);

// Evaluates; true with *json set on success.
bool evaluate(Session &s, const std::wstring &script, Json::Value *json)
{
    // The scene's own statements come first, so they can override a built-in answer. All
    // whole-script matches must precede the split at ";" below, since many of the known scripts
    // contain semicolons themselves.
    const auto exact = s.exact.find(script);
    if (exact != s.exact.end()) {
        *json = exact->second;
        return true;
    }
    const auto builtIn = builtIns().find(script);
    if (builtIn != builtIns().end())
        return builtIn->second(s, json);
    if (scriptWithData(s, script, json))
        return true;
    const auto recogniser = s.recognisers.find(script);
    // A recogniser's answer is final: if it returns false, no later step is tried. It runs while
    // run holds the session lock.
    if (recogniser != s.recognisers.end())
        return recogniser->second(script, json);
    // Statements joined by ";": each must be one the evaluator knows.
    if (script.find(L';') != std::wstring::npos) {
        // Parts run from left to right and the last non-empty one leaves its value in *json. If a
        // part fails, the whole script fails, but the effects of earlier parts remain. Empty parts
        // are skipped, so a final ";" does no harm, while a script of nothing but semicolons
        // fails. A part holds no semicolon, so the recursion goes one level deep.
        bool any = false;
        std::size_t from = 0;
        while (from <= script.size()) {
            const std::size_t cut = script.find(L';', from);
            const std::wstring part = trimmed(script.substr(from, cut == std::wstring::npos ? std::wstring::npos : cut - from));
            if (!part.empty()) {
                if (!evaluate(s, part, json))
                    return false;
                any = true;
            }
            if (cut == std::wstring::npos)
                break;
            from = cut + 1;
        }
        return any;
    }
    // Both prefixes lead to the same property map, so a value assigned through "production" is
    // read back through "current".
    std::wstring rest;
    if (startsWithNoCase(script, kProduction))
        rest = script.substr(kProduction.size());
    else if (startsWithNoCase(script, kCurrent))
        rest = script.substr(kCurrent.size());
    else
        return false;
    const std::size_t eq = rest.find(L'=');
    // A read needs a renderer and an existing property. Names are looked up in lower case, so
    // "Output_On" and "output_on" are the same.
    if (eq == std::wstring::npos) {
        if (!isName(rest) || !s.renderer)
            return false;
        const auto it = s.properties.find(utf8(lowerWide(rest)));
        if (it == s.properties.end())
            return false; // no such property on this renderer
        *json = it->second;
        return true;
    }
    const std::wstring name = trimmed(rest.substr(0, eq));
    Json::Value literal;
    // The literal is parsed before anything is stored, so a failed assignment changes nothing.
    // Unlike a read, an assignment does not need the property to exist:
    // "renderers.production.Output_On = true" stores true under "output_on", adding it if needed.
    if (!isName(name) || !s.renderer || !parseLiteral(trimmed(rest.substr(eq + 1)), &literal))
        return false;
    s.properties[utf8(lowerWide(name))] = literal;
    *json = literal;
    return true;
}

// The lock covers evaluation and logging, so the log has the order in which the scripts ran. The
// mutex is recursive, so a recogniser may call functions that lock the session again.
BOOL run(const std::wstring &script, FPValue *result, bool wideText)
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    FPValue value;
    Json::Value json;
    const bool ok = evaluate(s, script, &json);
    if (ok)
        setValue(json, &value, wideText);
    if (result) {
        if (ok)
            *result = value;
        else
            result->Init(); // failure: the value stays empty
    }
    Json::Value entry;
    entry["script"] = utf8(script);
    entry["ok"] = ok;
    // Logs the value after conversion, which is what the caller receives, or null on failure.
    entry["value"] = ok ? toJson(value) : Json::Value();
    s.log.append(entry);
    // "kind" goes into a copy made after the append, so the session's log entries do not carry it.
    Json::Value event = entry;
    event["kind"] = "maxscript";
    win32::trace(event);
    return ok ? TRUE : FALSE;
}

} // namespace

namespace maxsdk {

// An empty function removes the entry; otherwise a new one replaces any earlier one for the same
// text.
void setRecogniser(const std::wstring &script, Recogniser recogniser)
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (recogniser)
        s.recognisers[script] = std::move(recogniser);
    else
        s.recognisers.erase(script);
}

Json::Value property(const std::string &name)
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    std::string key = name;
    // Keys are stored in lower case, so the name is lowered before the lookup. An unknown property
    // gives null and is not created.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto it = s.properties.find(key);
    return it == s.properties.end() ? Json::Value() : it->second;
}

Json::Value properties()
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    Json::Value all(Json::objectValue);
    for (const auto &p : s.properties)
        all[p.first] = p.second;
    return all;
}

Json::Value scriptLog()
{
    Session &s = session();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // Returned by value, so the caller's copy stays unchanged while further scripts run.
    return s.log;
}

Json::Value toJson(const FPValue &value)
{
    switch (value.type) {
    case TYPE_BOOL: return Json::Value(value.i != 0);
    case TYPE_INT: return Json::Value(value.i);
    case TYPE_FLOAT: return Json::Value(static_cast<double>(value.f));
    // Reads the wide text for narrow results too; setValue fills both widths.
    case TYPE_STRING: return Json::Value(utf8(value.wideText));
    default: return Json::Value();
    }
}

} // namespace maxsdk

// The BOOL argument is ignored, and a null script runs as an empty one. The last argument of run
// marks the result's text as wide.
BOOL ExecuteMAXScriptScript(const wchar_t *script, BOOL, FPValue *result)
{
    return run(script ? script : L"", result, true);
}

// The script is converted to wide text first, so both overloads share one evaluator and one log;
// only the result's text is marked as narrow.
BOOL ExecuteMAXScriptScript(const char *script, BOOL, FPValue *result)
{
    return run(win32::fromAnsi(script), result, false);
}
