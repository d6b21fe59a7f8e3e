#pragma once
// The rules of the current profile as the program uses them: apps by process name, web sites by
// host, and the content-type list for the driver. A load reads into fresh tables and replaces the
// old ones only when it finished, so the tables, the flag and what the driver was told agree.

#include "CEngine.h"

#include <QDomElement>
#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

class CAccMap
{
public:
    struct ACC_ELEM
    {
        std::uint8_t priority = 1;
        bool accelerate = true;
        bool procUse = false;
        std::uint8_t dscp = 0;
        std::uint32_t outBw = 0;
        std::uint32_t inBw = 0;
    };

    struct Tables
    {
        QHash<QString, ACC_ELEM> apps;
        QHash<QString, ACC_ELEM> urls;
        std::vector<CEngine::CLSF_CONTENT_TYPE_ENTRY> contentTypes;
        bool hasNonDefault = false;
    };

    static const char kPolicyKey[];   // Software\Policies\Brannic Networks\BVL
    static const char kPolicyValue[]; // ProfileContent

    static void InitHashTables();
    // Replaces the tables with the rules of the named profile (the first one without a name).
    // A broken document raises and leaves the previous tables in place.
    static void LoadProfileRules(const QString &name, bool named);
    static void Clear();

    static const ACC_ELEM *Lookup(std::uint32_t pid, const QString &processName);
    static const Tables &Current();
    static bool HasNonDefault() { return Current().hasNonDefault; }
    static const std::vector<CEngine::CLSF_CONTENT_TYPE_ENTRY> &ContentTypes() { return Current().contentTypes; }

    // One source into t: true when the profile was found and read. path "" reads the policy value.
    static bool LoadXml(const QString &path, bool policy, const QString &name, bool named, Tables *t);
    static void Read(const QDomElement &map, int kind, Tables *t);

    // The conversions of this reader: booleans "true"/"false" in any case or a decimal number,
    // unsigned numbers of 8 and 32 bits; blanks around the text allowed.
    static bool ToBool(const QString &text, bool *value);
    static bool ToUnsigned(const QString &text, std::uint32_t max, std::uint32_t *value);
};
