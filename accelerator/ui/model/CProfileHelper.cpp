/*
 * Turns profiles XML into a list of profiles and writes the list back. Loading from a file or from
 * text runs through loadDocument, parseProfile and parseRuleMap; a rule with a bad value is
 * dropped by itself and the rest is kept. Loads append to the list, so a caller that wants a fresh
 * one calls clear first. saveFile writes the output of toXml to a temporary file and then replaces
 * the target, by default the path last given to loadFile.
 */
#include "CProfileHelper.h"

#include "AsciiCase.h"

#include <QDebug>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamWriter>

namespace {

CProfileHelper::BeforeReplaceHook &beforeReplaceHook()
{
    static CProfileHelper::BeforeReplaceHook hook;
    return hook;
}

// The value must print back as itself with "%d" (optional minus, digits, no leading zero, no
// plus sign) once trimmed of white space, and lie within [low, high].
bool numberCheck(const QString &value, qint64 low, qint64 high, qint64 *out)
{
    int begin = 0;
    int end = value.size();
    while (begin < end && value.at(begin).isSpace())
        ++begin;
    while (end > begin && value.at(end - 1).isSpace())
        --end;
    const bool negative = begin < end && value.at(begin) == QLatin1Char('-');
    const int first = negative ? begin + 1 : begin;
    const int digits = end - first;
    // At least one digit must be there before the first is looked at, and ten at most keep the sum
    // below 10,000,000,000, so the 64-bit arithmetic cannot overflow.
    if (digits < 1 || digits > 10)
        return false;
    if (value.at(first) == QLatin1Char('0') && (digits > 1 || negative))
        return false; // "02", "-0"
    qint64 v = 0;
    for (int i = first; i < end; ++i) {
        const char16_t c = value.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    if (negative)
        v = -v;
    // Out of range is refused, not clamped: with 0 to 3, "4" fails and *out keeps its former
    // value.
    if (v < low || v > high)
        return false;
    *out = v;
    return true;
}

// Empty or absent gives 0; otherwise the number check decides.
bool optionalNumber(const QDomElement &treat, const QString &name, qint64 high, qint64 *out)
{
    // An absent attribute reads as empty text, so both mean 0. A value of spaces alone is not
    // empty and fails the number check for lack of digits.
    const QString value = treat.attribute(name);
    if (value.isEmpty()) {
        *out = 0;
        return true;
    }
    return numberCheck(value, 0, high, out);
}

bool targetFitsKind(const QString &target, BvlRuleKind kind)
{
    switch (kind) {
    case RULE_APP:
        return target.size() < 256;
    case RULE_URL: {
        const int dots = target.count(QLatin1Char('.'));
        return dots == 1 || dots == 2;
    }
    case RULE_CONTENT_TYPE:
        return AsciiCase::equal(target, QStringLiteral("video")) || AsciiCase::equal(target, QStringLiteral("audio"));
    }
    return false;
}

QString withoutTrailingSeparators(QString path)
{
    // Strips a whole run of either separator, so "C:\Apps\\" becomes "C:\Apps" and a lone "/"
    // becomes empty.
    int end = path.size();
    while (end > 0 && (path.at(end - 1) == QLatin1Char('\\') || path.at(end - 1) == QLatin1Char('/')))
        --end;
    path.truncate(end);
    return path;
}

// XML 1.0 cannot hold C0 controls (but tab, line feed, carriage return), U+FFFE, U+FFFF or a lone
// surrogate, not even as a character reference: such a file would load as empty. They are left
// out of what is written.
QString xmlSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A complete pair is copied whole and the extra step of i passes its second half; a high
        // surrogate without a partner is skipped.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                out += text.at(i);
                out += text.at(++i);
            }
            continue;
        }
        // The low half of a valid pair was consumed above, so one that arrives here stands alone.
        if (QChar::isLowSurrogate(c) || c == 0xFFFE || c == 0xFFFF)
            continue;
        if (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D)
            continue;
        out += text.at(i);
    }
    return out;
}

void writeRuleMap(QXmlStreamWriter &xml, const QString &kind, const QList<BvlProfileRule> &rules)
{
    // No element for an empty list: a missing map loads as no rules too.
    if (rules.isEmpty())
        return;
    xml.writeStartElement(ProfilesXml::kMap);
    xml.writeAttribute(ProfilesXml::kType, kind);
    for (const BvlProfileRule &r : rules) {
        xml.writeStartElement(ProfilesXml::kTreat);
        xml.writeAttribute(ProfilesXml::kTarget, xmlSafe(r.target));
        if (!r.refPath.isEmpty())
            xml.writeAttribute(ProfilesXml::kRefPath, xmlSafe(r.refPath));
        // Zero is left out here and for the other optional numbers, because an absent attribute
        // loads as 0. The priority is written even when 0, since a rule without one is dropped on
        // loading.
        if (r.dscp != 0)
            xml.writeAttribute(ProfilesXml::kDscp, QString::number(r.dscp));
        if (r.procUse != 0)
            xml.writeAttribute(ProfilesXml::kProcUse, QString::number(r.procUse));
        xml.writeAttribute(ProfilesXml::kPriority, QString::number(r.priority));
        if (r.disabled)
            xml.writeAttribute(ProfilesXml::kDisabled, QStringLiteral("true"));
        if (r.inBw != 0)
            xml.writeAttribute(ProfilesXml::kInBw, QString::number(r.inBw));
        if (r.outBw != 0)
            xml.writeAttribute(ProfilesXml::kOutBw, QString::number(r.outBw));
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

} // namespace

CProfileHelper::~CProfileHelper() = default;

void CProfileHelper::setBeforeReplaceHook(BeforeReplaceHook hook)
{
    beforeReplaceHook() = std::move(hook);
}

HRESULT CProfileHelper::loadFile(const QString &path)
{
    // Kept even when the load fails, so a later saveFile without a path can create a file that was
    // not there.
    m_filePath = path;
    QDomDocument doc;
    m_lastLoad = ProfilesXml::openFile(path, &doc);
    if (!m_lastLoad.ok())
        return E_FAIL;
    return loadDocument(doc);
}

HRESULT CProfileHelper::loadXmlText(const QString &text)
{
    QDomDocument doc;
    m_lastLoad = ProfilesXml::openText(text, &doc);
    if (!m_lastLoad.ok())
        return E_FAIL;
    return loadDocument(doc);
}

HRESULT CProfileHelper::loadDocument(const QDomDocument &doc)
{
    const QDomElement root = ProfilesXml::profilesElement(doc);
    if (root.isNull()) {
        m_lastLoad.status = ProfilesXml::Status::Malformed;
        m_lastLoad.reason = QStringLiteral("the document element is not \"profiles\"");
        return E_FAIL;
    }
    // Profiles are added behind those already held, and equal names are not merged. The result is
    // S_OK even when no profile was usable.
    for (QDomElement profile = root.firstChildElement(ProfilesXml::kProfile); !profile.isNull();
         profile = profile.nextSiblingElement(ProfilesXml::kProfile))
        parseProfile(profile);
    return S_OK;
}

void CProfileHelper::parseProfile(const QDomElement &element)
{
    BvlProfile profile;
    profile.name = element.attribute(ProfilesXml::kName);
    if (profile.name.isEmpty())
        return;
    profile.description = element.attribute(ProfilesXml::kDescription);
    // The table points into the local profile, so its rule lists must be filled before the profile
    // is copied into the list below.
    const struct
    {
        const QString &kind;
        BvlRuleKind ruleKind;
        QList<BvlProfileRule> *rules;
    } maps[] = {
        {ProfilesXml::kKindApp, RULE_APP, &profile.appRules},
        {ProfilesXml::kKindUrl, RULE_URL, &profile.urlRules},
        {ProfilesXml::kKindContentType, RULE_CONTENT_TYPE, &profile.contentTypeRules},
    };
    for (const auto &m : maps) {
        // Only the first map of a kind counts.
        for (QDomElement map = element.firstChildElement(ProfilesXml::kMap); !map.isNull();
             map = map.nextSiblingElement(ProfilesXml::kMap)) {
            // The kind must match in case as well, unlike targets and profile names.
            if (map.attribute(ProfilesXml::kType) == m.kind) {
                parseRuleMap(map, m.ruleKind, m.rules);
                break;
            }
        }
    }
    m_profiles.append(profile);
}

void CProfileHelper::parseRuleMap(const QDomElement &map, BvlRuleKind kind, QList<BvlProfileRule> *rules)
{
    QSet<QString> accepted; // targets, A to Z folded
    for (QDomElement treat = map.firstChildElement(ProfilesXml::kTreat); !treat.isNull();
         treat = treat.nextSiblingElement(ProfilesXml::kTreat)) {
        BvlProfileRule rule;
        rule.target = treat.attribute(ProfilesXml::kTarget);
        if (rule.target.isEmpty())
            continue;
        const QString folded = AsciiCase::toLower(rule.target);
        // A repeated target is dropped, so the first accepted rule for it wins.
        if (accepted.contains(folded) || !targetFitsKind(rule.target, kind))
            continue;
        rule.refPath = withoutTrailingSeparators(treat.attribute(ProfilesXml::kRefPath));

        qint64 v = 0;
        // The priority is required: an absent one reads as empty text, which the number check
        // refuses, and the rule is dropped.
        if (!numberCheck(treat.attribute(ProfilesXml::kPriority), 0, 3, &v))
            continue;
        rule.priority = static_cast<quint32>(v);

        const QString disabled = treat.attribute(ProfilesXml::kDisabled);
        if (!disabled.isEmpty()) {
            // " TRUE " and "1" disable the rule, "0" and "false" leave it enabled, and any other
            // word, such as "yes", drops the rule altogether.
            const QString word = disabled.trimmed();
            if (word == QLatin1String("1") || AsciiCase::equal(word, QStringLiteral("true")))
                rule.disabled = true;
            else if (word != QLatin1String("0") && !AsciiCase::equal(word, QStringLiteral("false")))
                continue;
        }
        // A bad optional number drops the whole rule, not just the number: a dscp of "63" is kept,
        // while "64" loses the rule.
        if (!optionalNumber(treat, ProfilesXml::kDscp, 63, &v))
            continue;
        rule.dscp = static_cast<quint32>(v);
        if (!optionalNumber(treat, ProfilesXml::kProcUse, 1, &v))
            continue;
        rule.procUse = static_cast<qint32>(v);
        if (!optionalNumber(treat, ProfilesXml::kInBw, 999999, &v))
            continue;
        rule.inBw = static_cast<quint32>(v);
        if (!optionalNumber(treat, ProfilesXml::kOutBw, 999999, &v))
            continue;
        rule.outBw = static_cast<quint32>(v);

        rules->append(rule);
        // Recorded only once the rule is accepted: if "App.exe" fails on its priority, a later
        // "app.exe" can still be taken.
        accepted.insert(folded);
    }
}

QByteArray CProfileHelper::toXml() const
{
    // The byte order mark is put in front by hand; the writer fills body separately, starting with
    // the XML declaration.
    QByteArray bytes("\xEF\xBB\xBF");
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.setAutoFormatting(false);
    xml.writeStartDocument(); // <?xml version="1.0" encoding="UTF-8"?>
    xml.writeStartElement(ProfilesXml::kProfiles);
    for (const BvlProfile &p : m_profiles) {
        xml.writeStartElement(ProfilesXml::kProfile);
        xml.writeAttribute(ProfilesXml::kName, xmlSafe(p.name));
        xml.writeAttribute(ProfilesXml::kDescription, xmlSafe(p.description));
        writeRuleMap(xml, ProfilesXml::kKindApp, p.appRules);
        writeRuleMap(xml, ProfilesXml::kKindUrl, p.urlRules);
        writeRuleMap(xml, ProfilesXml::kKindContentType, p.contentTypeRules);
        xml.writeEndElement();
    }
    xml.writeEndElement(); // not writeEndDocument(): it ends the file with a line break
    bytes += body;
    return bytes;
}

HRESULT CProfileHelper::saveFile(const QString &path) const
{
    // Saving to another path does not change the remembered one, so the next save without a path
    // goes to the loaded file again.
    const QString target = path.isEmpty() ? m_filePath : path;
    if (target.isEmpty())
        return E_FAIL;
    const QByteArray bytes = toXml();

    // The old file stays whole until the new one is complete on disk.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << QStringLiteral("profiles file %1: cannot be created: %2").arg(target, file.errorString());
        return E_FAIL;
    }
    // The flush brings a write error, such as a full disk, to light here, while the old file can
    // still be kept by cancelling.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        qWarning().noquote() << QStringLiteral("profiles file %1: write failed: %2").arg(target, file.errorString());
        file.cancelWriting();
        return E_FAIL;
    }
    // The hook runs when the new content is written but not yet in place; false from it discards
    // the new file and leaves the old one.
    if (beforeReplaceHook() && !beforeReplaceHook()(target)) {
        file.cancelWriting();
        return E_FAIL;
    }
    // Only this step puts the new file under the target's name; until it succeeds the old content
    // stays.
    if (!file.commit()) {
        qWarning().noquote() << QStringLiteral("profiles file %1: not replaced: %2").arg(target, file.errorString());
        return E_FAIL;
    }
    return S_OK;
}

const BvlProfile *CProfileHelper::findProfile(const QString &name) const
{
    // An empty name never matches, which setActiveProfile relies on for an absent name.
    if (name.isEmpty())
        return nullptr;
    // The first match wins, so a later profile whose name differs only in ASCII case is hidden.
    // The result points into the list and does not outlast a change to it.
    for (const BvlProfile &p : m_profiles) {
        if (AsciiCase::equal(p.name, name))
            return &p;
    }
    return nullptr;
}

BvlProfile *CProfileHelper::findProfile(const QString &name)
{
    // Casting const away is allowed because this overload runs only on an object that is not
    // const.
    return const_cast<BvlProfile *>(static_cast<const CProfileHelper *>(this)->findProfile(name));
}

BvlProfile *CProfileHelper::addProfile(const BvlProfile &profile)
{
    // Neither an empty nor a duplicate name is refused, so the caller has to check with
    // findProfile first.
    m_profiles.append(profile);
    return &m_profiles.last();
}

int CProfileHelper::removeProfile(const QString &name)
{
    if (name.isEmpty())
        return 1;
    for (int i = 0; i < m_profiles.size(); ++i) {
        // Only the first match goes, and the loop ends at once, so the shifted indexes do no harm.
        // The result is 0 for removed and 1 for not found.
        if (AsciiCase::equal(m_profiles.at(i).name, name)) {
            m_profiles.removeAt(i);
            return 0;
        }
    }
    return 1;
}

void CProfileHelper::clear()
{
    // Only the profiles go; the remembered path and the status of the last load stay.
    m_profiles.clear();
}

void CProfileHelper::renameAt(int index, const QString &name)
{
    // An index out of range is ignored, and the new name is not checked against the other
    // profiles.
    if (index >= 0 && index < m_profiles.size())
        m_profiles[index].name = name;
}
