#pragma once
// path.ini in the shared data folder tells the 3ds Max plug-in where the client lives.

#include <QString>

namespace PluginLocator {

// <data home>/halvorn/PX/path.ini
QString file();
// "[Settings]\r\nclientpath=<program>": the program's own file, as the plug-in's path map reads
// it back (an absolute path of this system passes through it unchanged; a Windows form of it
// would name no file here). False when the file could not be written.
bool write(const QString &programPath);

} // namespace PluginLocator
