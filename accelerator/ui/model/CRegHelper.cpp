/*
 * Keeps settings as registry values beneath one host path that is held in a single shared object.
 * SetHostKey has to succeed first; from then on the instance reads and writes join their sub-key
 * to that path through pathOf and hand the result to a RegistryStore built for that one call. No
 * key handle stays open between calls, so a Key is merely a path with a verdict. The static
 * readers at the end work without the instance and without a host key.
 */
#include "CRegHelper.h"

#include "Registry.h"

#include <mutex>

using platform::RegHive;
using platform::RegistryStore;
using platform::RegResult;
using platform::RegValue;

namespace {

// A function-local static is built on first use, so the lock exists even for a caller running
// during static initialisation.
std::mutex &instanceLock()
{
    static std::mutex lock;
    return lock;
}

// Returns the pointer by reference so that callers can assign it; they must hold instanceLock().
CRegHelper *&instanceSlot()
{
    static CRegHelper *helper = nullptr;
    return helper;
}

std::string keyPath(const QString &key)
{
    QString path = key;
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return path.toStdString();
}

} // namespace

CRegHelper *CRegHelper::Instance()
{
    std::lock_guard<std::mutex> guard(instanceLock());
    if (!instanceSlot())
        instanceSlot() = new CRegHelper; // lives until the process ends: the library is never unloaded
    return instanceSlot();
}

// Pointers obtained from Instance() earlier dangle after this call.
void CRegHelper::resetForTest()
{
    std::lock_guard<std::mutex> guard(instanceLock());
    delete instanceSlot();
    instanceSlot() = nullptr;
}

// Reports the stored path without asking the store, unlike OpenKey.
CRegHelper::Key CRegHelper::GetHostKey() const
{
    Key key;
    key.path = m_hostKey;
    key.valid = !m_hostKey.empty();
    return key;
}

bool CRegHelper::SetHostKey(const QString &subKey)
{
    const std::string path = keyPath(subKey);
    if (path.empty())
        return false;
    RegistryStore store;
    if (store.createKey(RegHive::CurrentUser, path) != RegResult::Ok)
        return false;
    // Assigned after the store has accepted the key, so a failed call leaves the previous host key
    // in force.
    m_hostKey = path;
    return true;
}

CRegHelper::Key CRegHelper::pathOf(const QString &subKey) const
{
    Key key;
    if (m_hostKey.empty())
        return key;
    // With host key Soft\App, "Ui/Main" gives Soft\App\Ui\Main; an empty sub-key adds no trailing
    // backslash.
    key.path = subKey.isEmpty() ? m_hostKey : m_hostKey + "\\" + keyPath(subKey);
    key.valid = true;
    return key;
}

CRegHelper::Key CRegHelper::OpenKey(const QString &subKey) const
{
    // If creation fails, the path stays filled in while valid turns false, so test the Key and not
    // its path.
    Key key = pathOf(subKey);
    if (key)
        key.valid = RegistryStore().createKey(RegHive::CurrentUser, key.path) == RegResult::Ok;
    return key;
}

// Reads need no key of their own: a missing key reads as a missing value.
QString CRegHelper::GetString(const QString &subKey, const QString &name, const QString &def) const
{
    const Key key = pathOf(subKey);
    if (!key)
        return def;
    RegValue value;
    if (RegistryStore().queryValue(RegHive::CurrentUser, key.path, name.toStdString(), &value) != RegResult::Ok)
        return def;
    const std::u16string text = value.toUtf16();
    // This constructor copies the characters, so the result outlives the local text.
    return QString(reinterpret_cast<const QChar *>(text.data()), static_cast<int>(text.size()));
}

quint32 CRegHelper::GetDword(const QString &subKey, const QString &name, quint32 def) const
{
    const Key key = pathOf(subKey);
    if (!key)
        return def;
    RegValue value;
    if (RegistryStore().queryValue(RegHive::CurrentUser, key.path, name.toStdString(), &value) != RegResult::Ok)
        return def;
    quint32 number = 0;
    const QByteArray data(reinterpret_cast<const char *>(value.data.data()), static_cast<int>(value.data.size()));
    return dwordFromBytes(data, &number) ? number : def;
}

// setValue creates a missing key, as opening it for writing would.
bool CRegHelper::SetString(const QString &subKey, const QString &name, const QString &value)
{
    const Key key = pathOf(subKey);
    if (!key)
        return false;
    const std::u16string text(reinterpret_cast<const char16_t *>(value.utf16()), static_cast<std::size_t>(value.size()));
    return RegistryStore().setValue(RegHive::CurrentUser, key.path, name.toStdString(),
                                    RegValue::fromUtf16(text, platform::REG_SZ))
        == RegResult::Ok;
}

bool CRegHelper::SetDword(const QString &subKey, const QString &name, quint32 value)
{
    const Key key = pathOf(subKey);
    if (!key)
        return false;
    return RegistryStore().setValue(RegHive::CurrentUser, key.path, name.toStdString(), RegValue::fromDword(value))
        == RegResult::Ok;
}

// On failure neither *type nor *data is touched.
bool CRegHelper::readValue(const QString &path, const QString &name, quint32 *type, QByteArray *data)
{
    RegValue value;
    if (RegistryStore().queryValue(RegHive::CurrentUser, keyPath(path), name.toStdString(), &value) != RegResult::Ok)
        return false;
    *type = value.type;
    *data = QByteArray(reinterpret_cast<const char *>(value.data.data()), static_cast<int>(value.data.size()));
    return true;
}

bool CRegHelper::dwordFromBytes(const QByteArray &data, quint32 *value)
{
    if (data.isEmpty() || data.size() > 4)
        return false;
    // Bytes 34 12 give 0x34 | 0x12 << 8 = 0x1234. The cast to quint8 comes first because a signed
    // char such as 0x80 would otherwise spread ones over the higher bytes.
    quint32 v = 0;
    for (int i = 0; i < data.size(); ++i)
        v |= static_cast<quint32>(static_cast<quint8>(data.at(i))) << (8 * i);
    *value = v;
    return true;
}
