#include "ProgramNames.h"

#include "Registry.h"

namespace platform {

namespace {

struct ProgramName
{
    const char *windows;
    const char *host;
};

// The suite's programs as the Windows builds name them, and what they are called here.
const ProgramName kProgramNames[] = {
    {"Korvane.exe", "Korvane"},
    {"Korvaneu-160401.exe", "Korvaneu-160401"},
    {"Tourel.exe", "Tourel"},
    {"Velocast.exe", "Velocast"},
    {"BvlUI.dll", "libBvlUI.so"},  // the accelerator's GUI library, loaded from the program folder
    {"snetcfg.exe", "snetcfg"},
    {"3dsmax.exe", "3dsmax"},
    {"maya.exe", "maya"},
    {"7za.exe", "7za"},
    {"regedit", "regimport"},      // the updater's .reg importer stands where Windows' editor ran
    {"regedit.exe", "regimport"},
};

bool endsWithExe(const std::string &name)
{
    return name.size() > 4 && regNamesEqual(name.substr(name.size() - 4), ".exe");
}

} // namespace

std::string hostProgramName(const std::string &windowsName)
{
    for (const ProgramName &p : kProgramNames) {
        if (windowsName == p.windows)
            return p.host;
    }
    if (endsWithExe(windowsName))
        return windowsName.substr(0, windowsName.size() - 4);
    return windowsName;
}

std::string windowsProgramName(const std::string &hostName)
{
    for (const ProgramName &p : kProgramNames) {
        if (hostName == p.host)
            return p.windows;
    }
    if (hostName.empty() || hostName.find('.') != std::string::npos)
        return hostName;
    return hostName + ".exe";
}

} // namespace platform
