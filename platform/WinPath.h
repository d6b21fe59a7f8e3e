#pragma once
// The one map from the Windows paths the suite keeps (in job documents, JSON, the registry) to the
// files that stand for them here. Plain C++17: the plug-in, the client, the updater and the
// accelerator all use it; nothing else turns a Windows path into a Linux one.
//
//   "C:\ProgramData\halvorn\PX\..."  -> <sharedData>/...   (<data home>/halvorn/PX)
//   "C:\temp\..."                     -> <jobRoot>/...      (the PluginJobRoot setting)
//   any other "X:\..."                -> <driveRoot>/X/...  (the DriveRoot setting; X upper-cased)
//   "/..." (a Linux absolute path)    -> unchanged
//   a relative path                   -> the same path with "/" separators
//
// Prefixes match without regard to case and by whole segments ("C:\temp2" is not "C:\temp");
// "\", "/" and runs of them are all one separator; "." segments drop out and ".." takes back the
// segment before it. A path that ".." would take above its root, a UNC path ("\\server\share")
// and an empty path map to "" (no file).

#include <string>

namespace platform {

struct WinPathRoots
{
    std::string sharedData; // what "C:\ProgramData\halvorn\PX" is
    std::string jobRoot;    // what "C:\temp" is
    std::string driveRoot;  // the folder that holds one sub-folder per other drive letter
};

// The roots as the settings store gives them now: HKCU "SOFTWARE\Halvorn\ZUDuvizi\Settings"
// values PluginJobRoot (default <data home>/halvorn/jobs) and DriveRoot (default
// <data home>/halvorn/drives); the data home is the store's AppData value.
WinPathRoots currentWinPathRoots();

std::string windowsToHostPath(const std::string &path, const WinPathRoots &roots);
std::string windowsToHostPath(const std::string &path);

// "X:" followed by a separator or nothing, for any letter X.
bool hasDrivePrefix(const std::string &path);

} // namespace platform
