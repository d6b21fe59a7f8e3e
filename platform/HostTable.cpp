/*
 * Maps a host program's version or year to the registry key and value name of its install folder;
 * nothing here reads the registry. updaterHostKeys picks keys by kind and year through
 * maxFolderKey and mayaFolderKey, while installerMaxFolderKey turns one row of installerMaxRows
 * into a key. The updater and installer tables are separate, so a year added to one does not
 * appear in the other.
 */
#include "HostTable.h"

namespace platform {

namespace {

const char kMaxRoot[] = "SOFTWARE\\Autodesk\\3dsMax\\";
const char kMaxDesignRoot[] = "SOFTWARE\\Autodesk\\3dsMaxDesign\\";

struct UpdaterMaxYear
{
    const char *year;
    const char *version;
    bool languageKeys; // 2009-2012 register per language
};

const UpdaterMaxYear kUpdaterMax[] = {
    {"2009", "11.0", true},  {"2010", "12.0", true},  {"2011", "13.0", true},  {"2012", "14.0", true},
    {"2013", "15.0", false}, {"2014", "16.0", false}, {"2015", "17.0", false}, {"2016", "18.0", false},
};

const char *const kUpdaterMaya[] = {"2009", "2010", "2011", "2012", "2013", "2014", "2015"};

} // namespace

HostFolderKey maxFolderKey(const std::string &subKey)
{
    return {kMaxRoot + subKey, "Installdir"};
}

HostFolderKey mayaFolderKey(const std::string &version)
{
    return {"SOFTWARE\\Autodesk\\Maya\\" + version + "\\Setup\\InstallPath", "MAYA_INSTALL_LOCATION"};
}

// An unknown kind or year gives an empty list. Kind "1" with "2010" gives two keys, 12.0\MAX-1:409
// then 12.0\MAX-1:804; with "2014" it gives just 16.0.
std::vector<HostFolderKey> updaterHostKeys(const std::string &hostKind, const std::string &year)
{
    if (hostKind == "1") {
        for (const UpdaterMaxYear &row : kUpdaterMax) {
            if (year != row.year)
                continue;
            const std::string version = row.version;
            if (!row.languageKeys)
                return {maxFolderKey(version)};
            return {maxFolderKey(version + "\\MAX-1:409"), maxFolderKey(version + "\\MAX-1:804")};
        }
    } else if (hostKind == "2") {
        for (const char *known : kUpdaterMaya) {
            if (year == known)
                return {mayaFolderKey(year)};
        }
    }
    return {};
}

const std::vector<InstallerMaxRow> &installerMaxRows()
{
    // Built once on the first call, so the returned reference stays valid between calls.
    static const std::vector<InstallerMaxRow> rows = {
        {"2010_0", "12.0\\MAX-1:409"}, {"2010_1", "12.0\\MAX-1:804"},
        {"2010_2", "12.0\\MAX-1:409"}, {"2010_3", "12.0\\MAX-1:804"},
        {"2011_0", "13.0\\MAX-1:409"}, {"2011_1", "13.0\\MAX-1:804"},
        {"2011_2", "13.0\\MAX-1:409"}, {"2011_3", "13.0\\MAX-1:804"},
        {"2012_0", "14.0\\MAX-1:409"}, {"2012_1", "14.0\\MAX-1:804"},
        {"2012_2", "14.0\\MAX-1:409"}, {"2012_3", "14.0\\MAX-1:804"},
        {"2013_1", "15.0"}, {"2013_3", "15.0"},
        {"2014_1", "16.0"}, {"2014_3", "16.0"},
        {"2015_1", "17.0"}, {"2015_3", "17.0"},
        {"2016_1", "18.0"}, {"2016_3", "18.0"},
    };
    return rows;
}

HostFolderKey installerMaxFolderKey(const InstallerMaxRow &row)
{
    const std::string rowKey = row.rowKey;
    // The last character of rowKey picks the root: "2011_2" gives the 3dsMaxDesign root, "2011_0"
    // the 3dsMax root, both with 13.0\MAX-1:409. An empty rowKey counts as 0.
    const char digit = rowKey.empty() ? '0' : rowKey.back();
    const bool design = digit == '2' || digit == '3';
    return {std::string(design ? kMaxDesignRoot : kMaxRoot) + row.subKey, "Installdir"};
}

} // namespace platform
