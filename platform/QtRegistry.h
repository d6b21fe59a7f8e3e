#pragma once
// Qt-friendly wrapper over the file-backed registry store (Registry.h).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

enum class RegHive { CurrentUser, LocalMachine };

// A string value (REG_SZ or REG_EXPAND_SZ); found (when given) tells a missing value apart.
QString regReadString(RegHive hive, const QString &key, const QString &name, bool *found = nullptr);
bool regWriteString(RegHive hive, const QString &key, const QString &name, const QString &value);
bool regReadDword(RegHive hive, const QString &key, const QString &name, quint32 *value);
bool regWriteDword(RegHive hive, const QString &key, const QString &name, quint32 value);
bool regDeleteValue(RegHive hive, const QString &key, const QString &name);
bool regKeyExists(RegHive hive, const QString &key);
QStringList regSubKeys(RegHive hive, const QString &key);
QStringList regValueNames(RegHive hive, const QString &key);

// Where the store lives: $KORVANE_REGISTRY_DIR, else the user's config folder.
QString registryLocation();

} // namespace platform
