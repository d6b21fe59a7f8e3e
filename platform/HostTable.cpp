#include "HostTable.h"

namespace platform {

const std::vector<MaxHostRow> &maxHostRows()
{
    static const std::vector<MaxHostRow> rows = {
        {"2010_0", "12.0\\MAX-1:409"}, {"2010_1", "12.0\\MAX-1:804"},
        {"2010_2", "12.0\\MAX-1:409"}, {"2010_3", "12.0\\MAX-1:804"},
        {"2011_0", "13.0\\MAX-1:409"}, {"2011_1", "13.0\\MAX-1:804"},
        {"2011_2", "13.0\\MAX-1:409"}, {"2011_3", "13.0\\MAX-1:804"},
        {"2012_0", "14.0\\MAX-1:409"}, {"2012_1", "14.0\\MAX-1:804"},
        {"2012_2", "14.0\\MAX-1:409"}, {"2012_3", "14.0\\MAX-1:804"},
        {"2013_1", "15.0"},            {"2013_3", "15.0"},
        {"2014_1", "16.0"},            {"2014_3", "16.0"},
        {"2015_1", "17.0"},            {"2015_3", "17.0"},
        {"2016_1", "18.0"},            {"2016_3", "18.0"},
    };
    return rows;
}

std::vector<MaxHostRow> maxHostRowsForYear(const std::string &year)
{
    std::vector<MaxHostRow> found;
    if (year.size() < 4)
        return found;
    for (const MaxHostRow &row : maxHostRows()) {
        if (std::string(row.key).compare(0, 4, year, 0, 4) == 0 && year.size() == 4)
            found.push_back(row);
    }
    return found;
}

int maxEditionDigit(const std::string &key)
{
    const std::size_t cut = key.find('_');
    if (cut == std::string::npos || cut + 1 >= key.size())
        return -1;
    const char digit = key[cut + 1];
    return digit >= '0' && digit <= '9' ? digit - '0' : -1;
}

std::string maxProductKey(int editionDigit)
{
    return editionDigit >= 2 ? "3dsMaxDesign" : "3dsMax";
}

std::string maxRegistryKey(const MaxHostRow &row)
{
    return "SOFTWARE\\Autodesk\\" + maxProductKey(maxEditionDigit(row.key)) + "\\" + row.subKey;
}

std::string mayaRegistryKey(const std::string &version)
{
    return "SOFTWARE\\Autodesk\\Maya\\" + version + "\\Setup\\InstallPath";
}

} // namespace platform
