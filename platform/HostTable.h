#pragma once
// Where the 3ds Max and Maya installations register their folders (HKEY_LOCAL_MACHINE), as the
// updater and the plug-in installer look for them. Plain C++17; both tables live here so that the
// two readers never drift apart.
//
// Updater (plug-in items of the version list, host kind "1" = 3ds Max, "2" = Maya):
//   3ds Max 2009-2012  SOFTWARE\Autodesk\3dsMax\<n>.0\MAX-1:409, then ...\MAX-1:804   "Installdir"
//   3ds Max 2013-2016  SOFTWARE\Autodesk\3dsMax\<n>.0                                 "Installdir"
//   Maya 2009-2015     SOFTWARE\Autodesk\Maya\<year>\Setup\InstallPath                "MAYA_INSTALL_LOCATION"
// Installer (every edition it puts the plug-in into): rows "<year>_<edition digit>" with the
// sub-key of "SOFTWARE\Autodesk\3dsMax\" (digits 0, 1) or "SOFTWARE\Autodesk\3dsMaxDesign\"
// (digits 2, 3); digits 0 and 2 are English (409), 1 and 3 Simplified Chinese (804); from 2013 on
// only 1 and 3 exist. Maya: the same key as the updater's, for any version the registry names.

#include <string>
#include <vector>

namespace platform {

struct HostFolderKey
{
    std::string key;   // under HKEY_LOCAL_MACHINE
    std::string value; // the string value that holds the install folder
};

// The keys to try in order for one plug-in host of the version list; empty when the updater does
// not serve that host kind and year (the item is skipped).
std::vector<HostFolderKey> updaterHostKeys(const std::string &hostKind, const std::string &year);

// The updater's 3ds Max key for the text that follows "SOFTWARE\Autodesk\3dsMax\" ("16.0",
// "14.0\MAX-1:804").
HostFolderKey maxFolderKey(const std::string &subKey);
// Maya's key for a version as its registry names it ("2014").
HostFolderKey mayaFolderKey(const std::string &version);

struct InstallerMaxRow
{
    const char *rowKey;  // "2014_1": year, "_", edition digit
    const char *subKey;  // "16.0", "12.0\MAX-1:409"
};

// The installer's 3ds Max rows, in key order.
const std::vector<InstallerMaxRow> &installerMaxRows();
// The key of one installer row: "SOFTWARE\Autodesk\3dsMax\" or "...\3dsMaxDesign\" by its edition
// digit, then the sub-key; the value is "Installdir".
HostFolderKey installerMaxFolderKey(const InstallerMaxRow &row);

} // namespace platform
