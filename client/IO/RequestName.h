#pragma once
// Names of the farm protocols' requests for the links' log lines.

#include <QString>

// The module's name (ending in one space) followed by the command's name; the module's name alone
// for a command it doesn't name; empty for an unknown module.
QString getRequestName(int module, int cmd);
