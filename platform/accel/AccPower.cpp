/*
 * Asks for a reboot through the installed launcher and counts it as accepted when systemctl exits
 * with 0.
 */
#include "AccPower.h"

#include "AccLauncher.h"

#include <cstdio>
#include <cstdlib>

namespace platform::acc {

namespace {
Power g_systemPower;
Power *g_power = nullptr;
const char kSystemctl[] = "/usr/bin/systemctl";
} // namespace

bool Power::restart()
{
    const char *log = std::getenv("VELOCAST_POWER_LOG");
    if (log && *log) {
        FILE *file = std::fopen(log, "a");
        if (!file)
            return false;
        const bool ok = std::fprintf(file, "systemctl reboot\n") > 0;
        // fclose comes first so that the file is closed even after a failed write; it also reports
        // errors of the buffered text.
        return std::fclose(file) == 0 && ok;
    }
    std::uint32_t code = 0, error = 0;
    return launcher().run(kSystemctl, {"reboot"}, "/", &code, &error) && code == 0;
}

Power &power()
{
    return g_power ? *g_power : g_systemPower;
}

void setPower(Power *p)
{
    g_power = p;
}

} // namespace platform::acc
