// trelvix-host --plugin X.gup --scene s.json --script steps.json [--time-scale S]
// Loads the plug-in as 3ds Max does, runs the script's steps and prints one JSON object per line
// for everything the plug-in did. Exit code 0 when every step ran, 1 otherwise, 2 on bad usage.

#include "MaxHost.h"

#include <json/reader.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

namespace {

bool readJson(const std::string &path, Json::Value *value, std::string *error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    Json::CharReaderBuilder builder;
    std::string why;
    if (!Json::parseFromStream(builder, in, value, &why)) {
        *error = path + " is not JSON: " + why;
        return false;
    }
    return true;
}

int usage()
{
    std::cerr << "usage: trelvix-host --plugin X.gup --scene s.json --script steps.json [--time-scale S]\n";
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    std::string plugin, scenePath, scriptPath;
    double timeScale = 1.0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return usage();
        if (arg == "--plugin")
            plugin = argv[++i];
        else if (arg == "--scene")
            scenePath = argv[++i];
        else if (arg == "--script")
            scriptPath = argv[++i];
        else if (arg == "--time-scale")
            timeScale = std::atof(argv[++i]);
        else
            return usage();
    }
    if (plugin.empty() || scenePath.empty())
        return usage();

    MaxHost host;
    host.setTimeScale(timeScale);
    host.setEventListener([](const Json::Value &event) { std::cout << MaxHost::jsonLine(event) << '\n' << std::flush; });
    std::string error;
    Json::Value scene, script(Json::arrayValue);
    bool ok = readJson(scenePath, &scene, &error) && (scriptPath.empty() || readJson(scriptPath, &script, &error))
        && host.loadScene(scene, &error) && host.loadPlugin(plugin, &error) && host.runScript(script, &error);
    if (ok)
        host.unloadPlugin();
    if (ok && !host.healthy(&error))
        ok = false;
    Json::Value end;
    end["kind"] = ok ? "done" : "error";
    if (!ok)
        end["message"] = error;
    std::cout << MaxHost::jsonLine(end) << '\n';
    return ok ? 0 : 1;
}
