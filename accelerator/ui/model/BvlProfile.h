#pragma once
// One profile and its rules, as the profiles file holds them.

#include <QList>
#include <QString>

// The kind of a rule list, and of a grid row made from one.
enum BvlRuleKind {
    RULE_CONTENT_TYPE = 1,
    RULE_APP = 2,
    RULE_URL = 3,
};

struct BvlProfileRule
{
    quint32 priority = 0;  // 0 to 3
    QString target;        // program file name, host name, or "video"/"audio"
    QString refPath;       // program rules: the program's folder, no trailing separator
    bool disabled = false;
    quint32 dscp = 0;      // 0 to 63, 0 = none
    qint32 procUse = 0;    // 0 or 1
    quint32 outBw = 0;     // 0 to 999999, 0 = none
    quint32 inBw = 0;

    bool operator==(const BvlProfileRule &o) const
    {
        return priority == o.priority && target == o.target && refPath == o.refPath
            && disabled == o.disabled && dscp == o.dscp && procUse == o.procUse && outBw == o.outBw
            && inBw == o.inBw;
    }
    bool operator!=(const BvlProfileRule &o) const { return !(*this == o); }
};

struct BvlProfile
{
    QString name; // never empty in a loaded list
    QString description;
    QList<BvlProfileRule> appRules;
    QList<BvlProfileRule> urlRules;
    QList<BvlProfileRule> contentTypeRules;

    bool operator==(const BvlProfile &o) const
    {
        return name == o.name && description == o.description && appRules == o.appRules
            && urlRules == o.urlRules && contentTypeRules == o.contentTypeRules;
    }
    bool operator!=(const BvlProfile &o) const { return !(*this == o); }
};
