#pragma once
// The guide's few settings: string values of the client's settings key under HKEY_CURRENT_USER,
// read and written through the one settings store.

#include <QString>

class QTranslator;

namespace GuideSettings {

QString settingsKey(); // SOFTWARE\Halvorn\ZUDuvizi\Settings

// The value as the guide reads it (any type, at most 511 characters, up to the first NUL);
// empty when missing. Logs "注册表函数获取路径：" with the value.
QString readReg(const QString &key, const QString &name);
// IsFirstStart as a REG_SZ; false when the store could not be written.
bool writeIsFirstStart(const QString &text);

// Where the English translation lies: InstallDir + "\Tourel.qm" through the Windows-path map;
// empty when InstallDir is not set.
QString translatorFile(const QString &installDir);

// Loads the English translation into translator when Language is "en-us" (exactly); false when
// it is another language or the file does not load.
bool loadTranslator(QTranslator *translator);

} // namespace GuideSettings
