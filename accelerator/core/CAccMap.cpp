/*
 * Turns the rules of one traffic profile, stored as XML, into hash tables and answers which rule
 * applies to a process. LoadProfileRules tries the policy value and the profile files in a fixed
 * order, LoadXml parses one source and finds the profile in it, and Read converts the rule
 * elements into entries. The result is built in a local Tables object and then moved into one
 * process-wide instance that the static functions share. Pointers from Lookup lead into that
 * instance, so they hold only until the next load or Clear.
 */
#include "CAccMap.h"

#include "AsciiCase.h"
#include "CMeta.h"
#include "CMui.h"
#include "CQzvException.h"
#include "CWinEnum.h"
#include "ProfilesXml.h"
#include "Registry.h"

#include <QFile>

const char CAccMap::kPolicyKey[] = "Software\\Policies\\Brannic Networks\\BVL";
const char CAccMap::kPolicyValue[] = "ProfileContent";

namespace {

enum { KIND_APP, KIND_URL, KIND_CONTENT };

// A value the reader cannot convert where it must.
constexpr std::int32_t DISP_E_TYPEMISMATCH_ = static_cast<std::int32_t>(0x80020005u);

// A function-local static is built on first use, so the tables exist however early another file's
// static code asks for them.
CAccMap::Tables &tables()
{
    static CAccMap::Tables t;
    return t;
}

// The policy text, or "" when the value is missing or not a proper string.
QString policyText()
{
    platform::RegistryStore store;
    platform::RegValue value;
    if (store.queryValue(platform::RegHive::CurrentUser, CAccMap::kPolicyKey, CAccMap::kPolicyValue, &value) !=
        platform::RegResult::Ok)
        return QString();
    const std::size_t n = value.data.size();
    // The length test comes first so that n - 1 and n - 2 cannot wrap below zero. An odd length or
    // a missing two-byte terminator counts as no policy.
    if (!value.isString() || n <= 1 || n % 2 != 0 || value.data[n - 1] != 0 || value.data[n - 2] != 0)
        return QString();
    return QString::fromStdU16String(value.toUtf16()).trimmed();
}

void showParseError(const QString &path, const ProfilesXml::Result &r)
{
    QString source;
    QFile file(path);
    if (r.line > 0 && file.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = file.readAll().split('\n');
        if (r.line <= lines.size())
            source = QString::fromUtf8(lines.at(r.line - 1)).trimmed();
    }
    // Source and reason go in through one arg call, which substitutes both in a single pass, so a
    // percent marker inside the quoted line is not taken for the place of the reason.
    const QString text = CMui::LoadString(159)
                             .arg(path)
                             .arg(QStringLiteral("0x%1").arg(0xC00CE500u + 0x2u, 8, 16, QLatin1Char('0')))
                             .arg(r.line)
                             .arg(r.column)
                             .arg(source, r.reason);
    CMui::ShowMessageBox(text, 0x30 /* MB_ICONWARNING */);
}

// The profile element a search takes: top-level nodes, into "profiles", the first "profile" or
// the one named (A to Z folded).
QDomElement findProfile(const QDomNode &first, const QString &name, bool named)
{
    for (QDomNode n = first; !n.isNull(); n = n.nextSibling()) {
        if (!n.isElement())
            continue;
        const QDomElement e = n.toElement();
        if (e.tagName() == ProfilesXml::kProfiles) {
            const QDomElement inner = findProfile(e.firstChild(), name, named);
            if (!inner.isNull())
                return inner;
        } else if (e.tagName() == ProfilesXml::kProfile) {
            // The first match in document order wins, so a second profile with the same name is
            // not reached.
            if (!named || AsciiCase::equal(ProfilesXml::attribute(e, ProfilesXml::kName), name))
                return e;
        }
    }
    return QDomElement();
}

} // namespace

bool CAccMap::ToBool(const QString &text, bool *value)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        *value = true;
        return true;
    }
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        *value = false;
        return true;
    }
    bool ok = false;
    // Signed and decimal: "0" gives false, "2" and "-1" give true. Empty text, other words and
    // numbers beyond 64 bits fail and leave *value as the caller set it.
    const long long n = t.toLongLong(&ok, 10);
    if (!ok)
        return false;
    *value = n != 0;
    return true;
}

bool CAccMap::ToUnsigned(const QString &text, std::uint32_t max, std::uint32_t *value)
{
    bool ok = false;
    const qulonglong n = text.trimmed().toULongLong(&ok, 10);
    // The limit is inclusive: with max 63, "63" passes and "64" fails. A leading minus is refused
    // by itself, which also covers "-0".
    if (!ok || n > max || text.trimmed().startsWith(QLatin1Char('-')))
        return false;
    *value = std::uint32_t(n);
    return true;
}

void CAccMap::InitHashTables()
{
    tables().apps.reserve(512);
    tables().urls.reserve(512);
}

void CAccMap::Clear()
{
    // Assigning a new object also drops the room reserved by InitHashTables.
    tables() = Tables{};
}

const CAccMap::Tables &CAccMap::Current()
{
    return tables();
}

// Adds the rules of one map element to t. Several maps of the same kind add up, and insert
// replaces an equal key, so the last rule for a target wins; content types go into a vector, which
// keeps duplicates.
void CAccMap::Read(const QDomElement &map, int kind, Tables *t)
{
    for (const QDomElement &treat : ProfilesXml::childElements(map, ProfilesXml::kTreat)) {
        bool present = false;
        QString text = ProfilesXml::attribute(treat, ProfilesXml::kDisabled, &present);
        if (present) {
            bool disabled = false;
            // A disabled attribute that cannot be read skips the rule as well. The test stands
            // before the conversions that raise, so a disabled rule with a bad priority does no
            // harm to the load.
            if (!ToBool(text, &disabled) || disabled)
                continue;
        }
        ACC_ELEM e;
        text = ProfilesXml::attribute(treat, ProfilesXml::kPriority, &present);
        if (present) {
            std::uint32_t p = 0;
            // "3" stays 3, "7" falls back to 1, and "300" or a word raises, which abandons the
            // whole load. A missing attribute keeps the default 1.
            if (!ToUnsigned(text, 255, &p))
                QZV_THROW(DISP_E_TYPEMISMATCH_, "CAccMap::Read");
            e.priority = p > 3 ? 1 : std::uint8_t(p);
            if (e.priority != 1)
                t->hasNonDefault = true;
        }
        std::uint32_t v = 0;
        text = ProfilesXml::attribute(treat, ProfilesXml::kInBw, &present);
        // Unreadable bandwidths count as 0 instead of raising. v is shared by these conversions
        // and keeps its old value when one fails, so it is used only after a success.
        e.inBw = present && ToUnsigned(text, 0xFFFFFFFFu, &v) ? v : 0;
        text = ProfilesXml::attribute(treat, ProfilesXml::kOutBw, &present);
        e.outBw = present && ToUnsigned(text, 0xFFFFFFFFu, &v) ? v : 0;
        if (e.inBw || e.outBw)
            t->hasNonDefault = true;
        text = ProfilesXml::attribute(treat, ProfilesXml::kDscp, &present);
        e.dscp = present && ToUnsigned(text, 63, &v) ? std::uint8_t(v) : 0;
        text = ProfilesXml::attribute(treat, ProfilesXml::kProcUse, &present);
        bool flag = false;
        e.procUse = present && ToBool(text, &flag) && flag;
        text = ProfilesXml::attribute(treat, ProfilesXml::kAccelerate, &present);
        // A missing attribute keeps the default true, while an unreadable one raises; procUse
        // above turns to false in both cases.
        if (present && !ToBool(text, &e.accelerate))
            QZV_THROW(DISP_E_TYPEMISMATCH_, "CAccMap::Read");
        // Keys are stored in lower case and the hash compares exactly, so the key used in Lookup
        // has to be folded the same way.
        const QString target = AsciiCase::toLower(ProfilesXml::attribute(treat, ProfilesXml::kTarget, &present));
        if (!present)
            continue;
        if (kind == KIND_APP) {
            t->apps.insert(target, e);
        } else if (kind == KIND_URL) {
            t->urls.insert(target, e);
        } else {
            CEngine::CLSF_CONTENT_TYPE_ENTRY c;
            // At most seven characters are kept, the length BuildContentTypeBlock copies:
            // "application" becomes "applica".
            for (int i = 0; i < 7 && i < target.size(); ++i)
                c.name[i] = char(target.at(i).unicode() & 0xFF);
            c.priority = e.priority;
            t->contentTypes.push_back(c);
        }
    }
}

bool CAccMap::LoadXml(const QString &path, bool policy, const QString &name, bool named, Tables *t)
{
    QDomDocument doc;
    ProfilesXml::Result r;
    if (policy) {
        const QString text = policyText();
        if (text.isEmpty())
            return false;
        r = ProfilesXml::openText(text, &doc);
        // A policy text that does not parse is passed over without a message, and the caller goes
        // on to the next source.
        if (!r.ok())
            return false;
    } else {
        r = ProfilesXml::openFile(path, &doc);
        if (r.status == ProfilesXml::Status::Missing)
            return false;
        if (!r.ok()) {
            showParseError(path, r);
            return false;
        }
    }
    t->hasNonDefault = false;
    const QDomElement profile = findProfile(doc.firstChild(), name, named);
    if (profile.isNull())
        return false;
    for (const QDomElement &map : ProfilesXml::childElements(profile, ProfilesXml::kMap)) {
        const QString type = ProfilesXml::attribute(map, ProfilesXml::kType);
        if (type == ProfilesXml::kKindApp)
            Read(map, KIND_APP, t);
        else if (type == ProfilesXml::kKindUrl)
            Read(map, KIND_URL, t);
        else if (type == ProfilesXml::kKindContentType)
            Read(map, KIND_CONTENT, t);
    }
    return true;
}

// A named profile is sought in the policy, then the user's file, then the default file; without a
// name the user's file is left out. An exception from Read leaves before the final move, so the
// active tables stay as they were.
void CAccMap::LoadProfileRules(const QString &name, bool named)
{
    Tables fresh;
    fresh.apps.reserve(512);
    fresh.urls.reserve(512);
    bool done = false;
    if (named)
        done = LoadXml(QString(), true, name, true, &fresh);
    if (!done && named)
        done = LoadXml(CMeta::UserProfilesPath(), false, name, true, &fresh);
    if (!done && !named)
        done = LoadXml(QString(), true, name, false, &fresh);
    if (!done)
        done = LoadXml(CMeta::DefaultProfilesPath(), false, name, named, &fresh);
    // When no source has the profile, empty tables replace the old ones, so rules of a former
    // profile do not stay in force.
    if (!done)
        fresh = Tables{};
    tables() = std::move(fresh);
}

const CAccMap::ACC_ELEM *CAccMap::Lookup(std::uint32_t pid, const QString &processName)
{
    QString key;
    const Tables &t = tables();
    if (CWinEnum::Instance().GetTargetName(pid, processName, &key)) {
        while (!key.isEmpty()) {
            const auto it = t.urls.constFind(key);
            if (it != t.urls.constEnd())
                return &it.value();
            const int dot = key.indexOf(QLatin1Char('.'));
            if (dot < 0)
                return nullptr;
            key = key.mid(dot + 1);
        }
        return nullptr;
    }
    const auto it = t.apps.constFind(key);
    return it == t.apps.constEnd() ? nullptr : &it.value();
}
