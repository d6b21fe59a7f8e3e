#pragma once
// Where the 3ds Max, 3ds Max Design and Maya installations register themselves (plain C++17: the
// client's plug-in installer and the updater read the same table).
//
// A 3ds Max row is keyed "<year>_<edition digit>": digits 0 and 1 are 3ds Max, 2 and 3 3ds Max
// Design; 0 and 2 the English installation (language 409), 1 and 3 the Simplified Chinese one
// (804). From 2013 on the registry sub-keys carry no language part and only digits 1 and 3 exist.
// Each row names the key under HKEY_LOCAL_MACHINE whose value "Installdir" holds the folder.

#include <string>
#include <vector>

namespace platform {

struct MaxHostRow
{
    const char *key;     // "2014_1"
    const char *subKey;  // "16.0", "12.0\MAX-1:409"
};

// Every row, in key order.
const std::vector<MaxHostRow> &maxHostRows();

// The rows whose key starts with the given year ("2014"), in key order; none for "2009".
std::vector<MaxHostRow> maxHostRowsForYear(const std::string &year);

// The edition digit of a key ("2014_3" -> 3), -1 for a key without one.
int maxEditionDigit(const std::string &key);

// "3dsMax" for digits 0 and 1, "3dsMaxDesign" for 2 and 3.
std::string maxProductKey(int editionDigit);

// "SOFTWARE\Autodesk\<product>\<sub-key>" of a row.
std::string maxRegistryKey(const MaxHostRow &row);

// The value under the key above that names the installation folder.
inline const char *maxInstallDirValue() { return "Installdir"; }

// "SOFTWARE\Autodesk\Maya\<version>\Setup\InstallPath" and its value "MAYA_INSTALL_LOCATION".
std::string mayaRegistryKey(const std::string &version);
inline const char *mayaInstallDirValue() { return "MAYA_INSTALL_LOCATION"; }

} // namespace platform
