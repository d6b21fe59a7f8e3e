#pragma once
// What the accelerator knows about its installation, its user and the system: folders, files,
// the settings (HKCU Software\Brannic Networks\Accelerator\Settings, some with HKLM defaults),
// the Windows version it behaves as, and starting with the session. Set once at start-up on the
// program's one thread; read afterwards.

#include "CEngine.h"

#include <QString>

#include <cstdint>

class CMeta
{
public:
    static const char kCompanyName[];     // "Brannic Networks"
    static const char kApplicationName[]; // "Accelerator"
    static const char kRunKey[];          // Software\Microsoft\Windows\CurrentVersion\Run
    static const char kRunValue[];        // "Brannic Accelerator UI"
    static constexpr std::uint32_t kAccFlags = 4518;

    static void ReadOSVersion();
    static std::uint32_t OSMajor();
    static std::uint32_t OSMinor();

    // Program folder (with a closing "/"), per-user folder (made when missing), settings key and
    // the two profile paths.
    static void InitConfigPaths();
    static QString ProgramPath();
    static QString ProgramFolder();
    static QString UserFolder();
    static QString SettingsKey(); // Software\Brannic Networks\Accelerator\Settings
    static QString DefaultProfilesPath();
    static QString UserProfilesPath();

    // A REG_DWORD setting: the HKLM value of the same name replaces the default, then the
    // per-user value wins.
    static std::int32_t ReadSetting(const char *name, std::int32_t defaultValue);
    static std::int32_t ReadUserSetting(const char *name, std::int32_t defaultValue);
    static bool WriteUserSetting(const char *name, std::int32_t value);

    static void ReadUIMode();
    static std::int32_t UIMode();
    static void SetUIMode(std::int32_t mode);
    static std::uint16_t ReadLanguage();
    static std::uint16_t Language();
    // The user's default language from LANG (zh_CN 0x0804, en_US 0x0409, ...).
    static std::uint16_t UserDefaultLangID();
    static bool ReadNoEngineLight();
    static void WriteNoEngineLight(std::int32_t value);
    static std::uint32_t GetAccFlags();
    static void ReadDriverVersion();
    static CEngine::Version DriverVersion();

    static bool IsAutoStart(bool fromRunKey);
    static void SetAutoStart(bool on);

    // Tests: the program file as GetModuleFileNameW would give it.
    static void SetProgramPathForTests(const QString &path);

private:
    static QString RunCommand();
};
