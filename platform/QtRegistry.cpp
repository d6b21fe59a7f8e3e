/*
 * Converts between Qt types and the store's UTF-8 names and raw value bytes, then passes the call
 * to a RegistryStore. Paths and names go through keyPath and valueName, string values cross as
 * UTF-16, and a shared step logs a damaged or unreadable hive. Nothing is kept between calls: a
 * store object is built for one call and dropped, so its directory is worked out from the
 * environment again next time. Many functions reduce the outcome to a bool or an empty result,
 * while regReadValue and regWriteValue hand back the store's result code.
 */
#include "QtRegistry.h"

#include <QDebug>

namespace platform {

namespace {

// The store splits paths on backslashes alone, so forward slashes are turned into them here:
// "Software/A" becomes "Software\A". A key name with "/" in it therefore cannot be reached through
// this wrapper.
std::string keyPath(const QString &key)
{
    QString path = key;
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return path.toStdString();
}

std::string valueName(const QString &name)
{
    return name.toStdString();
}

// Logs just damage and I/O failure. A missing key or value is an ordinary answer and stays silent,
// so probing for optional settings does not fill the log.
void warnIfBroken(RegResult result, RegHive hive, const QString &key)
{
    if (result == RegResult::StoreCorrupt || result == RegResult::IoError) {
        qWarning().noquote() << QStringLiteral("registry %1\\%2: %3")
                                    .arg(QLatin1String(regHiveName(hive)), key,
                                         QLatin1String(regResultText(result)));
    }
}

QString valueText(const RegValue &value)
{
    const std::u16string text = value.toUtf16();
    return QString(reinterpret_cast<const QChar *>(text.data()), static_cast<int>(text.size()));
}

RegResult writeValue(RegHive hive, const QString &key, const QString &name, const RegValue &value)
{
    RegistryStore store;
    const RegResult result = store.setValue(hive, keyPath(key), valueName(name), value);
    warnIfBroken(result, hive, key);
    return result;
}

} // namespace

QString regReadString(RegHive hive, const QString &key, const QString &name, bool *found)
{
    if (found)
        *found = false;
    RegValue value;
    const RegResult result = RegistryStore().queryValue(hive, keyPath(key), valueName(name), &value);
    warnIfBroken(result, hive, key);
    if (result != RegResult::Ok || !value.isString())
        return QString();
    if (found)
        *found = true;
    return valueText(value);
}

bool regWriteString(RegHive hive, const QString &key, const QString &name, const QString &value)
{
    // The length is passed explicitly, so zero characters inside value are stored too, although
    // regReadString stops at the first one. fromUtf16 adds the terminator.
    std::u16string text(reinterpret_cast<const char16_t *>(value.utf16()),
                        static_cast<std::size_t>(value.size()));
    return writeValue(hive, key, name, RegValue::fromUtf16(text, REG_SZ)) == RegResult::Ok;
}

bool regReadDword(RegHive hive, const QString &key, const QString &name, quint32 *value)
{
    RegValue v;
    const RegResult result = RegistryStore().queryValue(hive, keyPath(key), valueName(name), &v);
    warnIfBroken(result, hive, key);
    std::uint32_t number = 0;
    if (result != RegResult::Ok || !v.toDword(&number))
        return false;
    if (value)
        *value = number;
    return true;
}

bool regWriteDword(RegHive hive, const QString &key, const QString &name, quint32 value)
{
    return writeValue(hive, key, name, RegValue::fromDword(value)) == RegResult::Ok;
}

bool regDeleteValue(RegHive hive, const QString &key, const QString &name)
{
    RegistryStore store;
    const RegResult result = store.deleteValue(hive, keyPath(key), valueName(name));
    warnIfBroken(result, hive, key);
    return result == RegResult::Ok;
}

bool regKeyExists(RegHive hive, const QString &key)
{
    const RegResult result = RegistryStore().openKey(hive, keyPath(key));
    warnIfBroken(result, hive, key);
    return result == RegResult::Ok;
}

QStringList regSubKeys(RegHive hive, const QString &key)
{
    std::vector<std::string> names;
    // names stays empty on failure, so a missing key, a key without sub-keys and a damaged hive
    // look the same to the caller.
    const RegResult result = RegistryStore().enumSubKeys(hive, keyPath(key), &names);
    warnIfBroken(result, hive, key);
    QStringList list;
    for (const std::string &n : names)
        list << QString::fromStdString(n);
    return list;
}

QStringList regValueNames(RegHive hive, const QString &key)
{
    std::vector<RegNamedValue> values;
    const RegResult result = RegistryStore().enumValues(hive, keyPath(key), &values);
    warnIfBroken(result, hive, key);
    QStringList list;
    for (const RegNamedValue &v : values)
        list << QString::fromStdString(v.name);
    return list;
}

RegResult regReadValue(RegHive hive, const QString &key, const QString &name, quint32 *type,
                       QByteArray *data)
{
    RegValue value;
    const RegResult result = RegistryStore().queryValue(hive, keyPath(key), valueName(name), &value);
    warnIfBroken(result, hive, key);
    if (result != RegResult::Ok)
        return result;
    // Both outputs may be null, and both keep their old contents when the read failed.
    if (type)
        *type = value.type;
    if (data) {
        *data = QByteArray(reinterpret_cast<const char *>(value.data.data()),
                           static_cast<int>(value.data.size()));
    }
    return result;
}

RegResult regWriteValue(RegHive hive, const QString &key, const QString &name, quint32 type,
                        const QByteArray &data)
{
    // Type and length are not checked against each other: a REG_DWORD of 3 bytes is stored, but
    // regReadDword then refuses it.
    return writeValue(hive, key, name,
                      RegValue::fromBinary(data.constData(), static_cast<std::size_t>(data.size()), type));
}

bool regCreateKey(RegHive hive, const QString &key)
{
    RegistryStore store;
    const RegResult result = store.createKey(hive, keyPath(key));
    warnIfBroken(result, hive, key);
    return result == RegResult::Ok;
}

bool regDeleteTree(RegHive hive, const QString &key)
{
    RegistryStore store;
    const RegResult result = store.deleteTree(hive, keyPath(key));
    warnIfBroken(result, hive, key);
    return result == RegResult::Ok;
}

quint64 regChangeCount(RegHive hive)
{
    // The count is 0 when the hive file is missing or cannot be loaded, and no warning is logged
    // for the latter.
    return RegistryStore().generation(hive);
}

QString registryLocation()
{
    return QString::fromStdString(RegistryStore::defaultDirectory());
}

} // namespace platform

namespace platform {

QString regReadText(RegHive hive, const QString &key, const QString &name, int maxBytes)
{
    quint32 type = 0;
    QByteArray data;
    QString text;
    // The limit counts bytes with the terminator: "AB" is stored in 6 bytes, so maxBytes of 5
    // gives "".
    if (regReadValue(hive, key, name, &type, &data) != RegResult::Ok || data.size() > maxBytes)
        return text;
    for (int i = 0; i + 1 < data.size(); i += 2) {
        // The uchar casts keep a signed char from spreading its sign bit: E9 00 must give 0x00E9,
        // not 0xFFE9. The loop bound drops an odd last byte.
        const ushort unit = ushort(uchar(data[i])) | ushort(uchar(data[i + 1]) << 8);
        if (unit == 0)
            break;
        text += QChar(unit);
    }
    return text;
}

} // namespace platform
