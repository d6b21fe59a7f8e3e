#pragma once
// Restarting the machine (ExitWindowsEx with EWX_REBOOT): `systemctl reboot`, started with
// separate arguments. VELOCAST_POWER_LOG=FILE appends the command line to that file instead
// (tests); a test may also install a port of its own.

#include <string>

namespace platform::acc {

class Power
{
public:
    virtual ~Power() = default;
    // false when the restart could not be asked for.
    virtual bool restart();
};

Power &power();
void setPower(Power *power);

} // namespace platform::acc
