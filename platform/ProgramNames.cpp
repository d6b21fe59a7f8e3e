#include "ProgramNames.h"

#include "Registry.h"

#include <cstdlib>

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
    {"QQ.exe", "QQ"},              // the customer-service chat program
    {"regedit", "regimport"},      // the updater's .reg importer stands where Windows' editor ran
    {"regedit.exe", "regimport"},
};

bool endsWithExe(const std::string &name)
{
    return name.size() > 4 && regNamesEqual(name.substr(name.size() - 4), ".exe");
}

// Test seam: KORVANE_TEST_PROGRAM_NAMES="QQ.exe=QQ-4711;maya.exe=maya-t" names the stand-ins a
// test started, so a check never meets another run's programs of the real name.
bool testProgramName(const std::string &windowsName, std::string *host)
{
    const char *pairs = std::getenv("KORVANE_TEST_PROGRAM_NAMES");
    if (!pairs)
        return false;
    const std::string all(pairs);
    std::size_t start = 0;
    while (start <= all.size()) {
        std::size_t end = all.find(';', start);
        if (end == std::string::npos)
            end = all.size();
        const std::string pair = all.substr(start, end - start);
        const std::size_t eq = pair.find('=');
        if (eq != std::string::npos && eq + 1 < pair.size() && pair.compare(0, eq, windowsName) == 0
            && eq == windowsName.size()) {
            *host = pair.substr(eq + 1);
            return true;
        }
        start = end + 1;
    }
    return false;
}

} // namespace

std::string hostProgramName(const std::string &windowsName)
{
    std::string stand;
    if (testProgramName(windowsName, &stand))
        return stand;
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
