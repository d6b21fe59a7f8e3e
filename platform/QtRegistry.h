#pragma once
// Qt-friendly wrapper over the file-backed registry store (Registry.h).
//
// key is a path under the hive, parts separated by "\" or "/" ("Software\Halvorn\ZUDuvizi\Settings");
// names are matched case-insensitively. Strings cross as QString and are kept as UTF-16LE with
// their terminator. Every call reads or writes the store at once (no cache, no QSettings), so
// other processes' changes are seen by the next call.

#include "Registry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

// RegHive (CurrentUser, LocalMachine) is declared in Registry.h.

// A string value (REG_SZ or REG_EXPAND_SZ, not expanded), the text up to its first zero
// character. found (when given) is true only when such a value exists; a missing key, a missing
// value, a value of another type and a damaged store all give "" and false.
QString regReadString(RegHive hive, const QString &key, const QString &name, bool *found = nullptr);
// The text of any value as a Windows program reads it into a buffer of maxBytes: the UTF-16 text
// up to its first zero character; the type is not examined; "" when the key or the value is
// missing or the data does not fit.
QString regReadText(RegHive hive, const QString &key, const QString &name, int maxBytes);
// Writes a REG_SZ value, creating the key when missing.
bool regWriteString(RegHive hive, const QString &key, const QString &name, const QString &value);
// True when a REG_DWORD value of 4 bytes exists; *value is left alone otherwise.
bool regReadDword(RegHive hive, const QString &key, const QString &name, quint32 *value);
bool regWriteDword(RegHive hive, const QString &key, const QString &name, quint32 value);
// True when the value existed and is gone.
bool regDeleteValue(RegHive hive, const QString &key, const QString &name);
bool regKeyExists(RegHive hive, const QString &key);
// Sub-key names sorted case-insensitively; value names in creation order. Empty when the key is missing.
QStringList regSubKeys(RegHive hive, const QString &key);
QStringList regValueNames(RegHive hive, const QString &key);

// Any value with its type and exact bytes; the result code tells a missing key from a missing value.
RegResult regReadValue(RegHive hive, const QString &key, const QString &name, quint32 *type,
                       QByteArray *data);
RegResult regWriteValue(RegHive hive, const QString &key, const QString &name, quint32 type,
                        const QByteArray &data);
bool regCreateKey(RegHive hive, const QString &key);
// Deletes the key with all its sub-keys and values; true when it existed and is gone.
bool regDeleteTree(RegHive hive, const QString &key);
// Change notice to poll: grows with every write to the hive, by any process.
quint64 regChangeCount(RegHive hive);

// Where the store lives: $KORVANE_REGISTRY_DIR, else the user's config folder
// ($XDG_CONFIG_HOME/korvane/registry, ~/.config/korvane/registry).
QString registryLocation();

} // namespace platform
