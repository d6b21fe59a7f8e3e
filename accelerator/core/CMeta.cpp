/*
 * Keeps the program's paths, user settings, language and Windows version in one in-memory state,
 * and switches the start with the session on and off. The Read and Init methods fill that state
 * from the system, the registry and the environment; the plain getters return what was stored and
 * do no reading of their own. InitConfigPaths therefore has to run before the path getters give
 * anything but empty strings. Settings go through ReadUserSetting and WriteUserSetting, which
 * share one key under the current user.
 */
#include "CMeta.h"

#include "AccSystem.h"
#include "AccWinCodes.h"
#include "CQzvException.h"
#include "Platform.h"
#include "Registry.h"

#include <QDir>
#include <QFileInfo>

using platform::RegHive;
using platform::RegistryStore;
using platform::RegResult;
using platform::RegValue;

const char CMeta::kCompanyName[] = "Brannic Networks";
const char CMeta::kApplicationName[] = "Accelerator";
const char CMeta::kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char CMeta::kRunValue[] = "Brannic Accelerator UI";

namespace {

struct MetaState
{
    // Until ReadOSVersion has run, the program behaves as on Windows 10.0.
    std::uint32_t osMajor = 10, osMinor = 0;
    QString programPath, programPathOverride;
    QString programFolder, userFolder, settingsKey, defaultProfiles, userProfiles;
    std::int32_t uiMode = 0;
    std::uint16_t language = 0;
    CEngine::Version driverVersion;
};

MetaState &meta()
{
    static MetaState m;
    return m;
}

// A path set for tests wins over the real module path. InitConfigPaths, RunCommand and
// SetAutoStart all ask here, so they agree on the program file.
QString modulePath()
{
    const MetaState &m = meta();
    return m.programPathOverride.isEmpty() ? QString::fromStdString(platform::acc::moduleFileName())
                                           : m.programPathOverride;
}

// The autostart entry's file name.
const char kAutostartName[] = "brannic-accelerator";

} // namespace

void CMeta::ReadOSVersion()
{
    platform::acc::osVersion(&meta().osMajor, &meta().osMinor);
}

std::uint32_t CMeta::OSMajor()
{
    return meta().osMajor;
}

std::uint32_t CMeta::OSMinor()
{
    return meta().osMinor;
}

void CMeta::SetProgramPathForTests(const QString &path)
{
    meta().programPathOverride = path;
}

void CMeta::InitConfigPaths()
{
    MetaState &m = meta();
    const QString path = modulePath();
    if (path.isEmpty())
        QZV_THROW_WIN32(wincode::ERROR_FILE_NOT_FOUND_, "CMeta::InitConfigPaths");
    m.programPath = path;
    // Keeps the closing slash: /opt/acc/ui gives /opt/acc/. A path without a slash gives an empty
    // folder, since lastIndexOf returns -1 and the length becomes 0.
    m.programFolder = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    // The data home is the user's local application-data folder.
    const QString company = QString::fromLatin1(kCompanyName);
    const QString application = QString::fromLatin1(kApplicationName);
    // The empty last element makes join end with a slash, which the profile path below needs
    // because it only appends a file name.
    m.userFolder = QStringList{platform::userDataHome(), company, application, QString()}.join(QLatin1Char('/'));
    QDir().mkpath(m.userFolder);
    m.settingsKey = QStringList{QStringLiteral("Software"), company, application, QStringLiteral("Settings")}.join(
        QLatin1Char('\\'));
    m.defaultProfiles = m.programFolder + QStringLiteral("Profile-Default.xml");
    m.userProfiles = m.userFolder + QStringLiteral("Profile.xml");
}

QString CMeta::ProgramPath() { return meta().programPath; }
QString CMeta::ProgramFolder() { return meta().programFolder; }
QString CMeta::UserFolder() { return meta().userFolder; }
QString CMeta::DefaultProfilesPath() { return meta().defaultProfiles; }
QString CMeta::UserProfilesPath() { return meta().userProfiles; }

QString CMeta::SettingsKey()
{
    // Lets settings be read and written before InitConfigPaths has run. The text must stay equal
    // to the key built there, or early and late calls would use different keys.
    if (meta().settingsKey.isEmpty())
        return QStringLiteral("Software\\Brannic Networks\\Accelerator\\Settings");
    return meta().settingsKey;
}

std::int32_t CMeta::ReadUserSetting(const char *name, std::int32_t defaultValue)
{
    RegistryStore store;
    RegValue value;
    std::uint32_t v = 0;
    // A value that exists but does not convert to a DWORD is treated like a missing one.
    if (store.queryValue(RegHive::CurrentUser, SettingsKey().toStdString(), name, &value) == RegResult::Ok &&
        value.toDword(&v))
        return std::int32_t(v);
    return defaultValue;
}

std::int32_t CMeta::ReadSetting(const char *name, std::int32_t defaultValue)
{
    RegistryStore store;
    RegValue value;
    std::uint32_t v = 0;
    // The machine value only replaces the default handed on to the user lookup. With a default of
    // 0, a machine value of 2 and a user value of 1 the result is 1; without the user value it is
    // 2.
    if (store.queryValue(RegHive::LocalMachine, SettingsKey().toStdString(), name, &value) == RegResult::Ok &&
        value.toDword(&v))
        defaultValue = std::int32_t(v);
    return ReadUserSetting(name, defaultValue);
}

bool CMeta::WriteUserSetting(const char *name, std::int32_t value)
{
    RegistryStore store;
    return store.setValue(RegHive::CurrentUser, SettingsKey().toStdString(), name,
                          RegValue::fromDword(std::uint32_t(value))) == RegResult::Ok;
}

void CMeta::ReadUIMode()
{
    const std::int32_t mode = ReadSetting("UIMode", 0);
    // Modes run from 0 to 2; a stored 3 or -1 falls back to 0.
    meta().uiMode = (mode >= 0 && mode <= 2) ? mode : 0;
}

std::int32_t CMeta::UIMode()
{
    return meta().uiMode;
}

void CMeta::SetUIMode(std::int32_t mode)
{
    // Changes the mode in memory only; the registry keeps its value, and the next ReadUIMode
    // brings that back.
    meta().uiMode = mode;
}

std::uint16_t CMeta::UserDefaultLangID()
{
    struct Row
    {
        const char *prefix;
        std::uint16_t id;
    };
    // The first matching prefix wins, so the bare zh and en must stay last. zh_TW.UTF-8 gives
    // 0x0404, while zh_Hans passes the regional rows and gives 0x0804. A language without a row,
    // such as de_DE, ends as US English.
    static const Row rows[] = {
        {"zh_CN", 0x0804}, {"zh_SG", 0x1004}, {"zh_TW", 0x0404}, {"zh_HK", 0x0C04}, {"zh_MO", 0x1404},
        {"en_US", 0x0409}, {"en_GB", 0x0809}, {"zh", 0x0804},    {"en", 0x0409},
    };
    // The usual POSIX order of precedence; an empty variable counts as unset.
    QByteArray lang = qgetenv("LC_ALL");
    if (lang.isEmpty())
        lang = qgetenv("LC_MESSAGES");
    if (lang.isEmpty())
        lang = qgetenv("LANG");
    for (const Row &row : rows)
        if (lang.startsWith(row.prefix))
            return row.id;
    return wincode::LANGID_EN_US;
}

std::uint16_t CMeta::ReadLanguage()
{
    // Only the low 16 bits are a language id. A result of 0, also the default, means to follow the
    // environment.
    std::uint32_t id = std::uint32_t(ReadUserSetting("Language", 0)) & 0xFFFFu;
    if (id == 0)
        id = UserDefaultLangID();
    // Singapore Chinese shares the zh_CN texts; CMui has no table of its own for it.
    if (id == wincode::LANGID_ZH_SG)
        id = wincode::LANGID_ZH_CN;
    meta().language = std::uint16_t(id);
    return meta().language;
}

std::uint16_t CMeta::Language()
{
    return meta().language;
}

bool CMeta::ReadNoEngineLight()
{
    return ReadSetting("NoEngineLight", 0) != 0;
}

void CMeta::WriteNoEngineLight(std::int32_t value)
{
    WriteUserSetting("NoEngineLight", value);
}

std::uint32_t CMeta::GetAccFlags()
{
    // The stored value never changes the result: a differing one is overwritten with kAccFlags. A
    // missing one reads as equal through the default, so nothing is written then.
    if (ReadUserSetting("AccFlags", std::int32_t(kAccFlags)) != std::int32_t(kAccFlags))
        WriteUserSetting("AccFlags", std::int32_t(kAccFlags));
    return kAccFlags;
}

void CMeta::ReadDriverVersion()
{
    meta().driverVersion = CEngine::GetVersion();
}

CEngine::Version CMeta::DriverVersion()
{
    return meta().driverVersion;
}

QString CMeta::RunCommand()
{
    const QString path = modulePath();
    // GetModuleFileNameW into 260 characters: 260 and more do not fit.
    if (path.isEmpty() || path.size() >= 260)
        QZV_THROW_WIN32(wincode::ERROR_INSUFFICIENT_BUFFER_, "CMeta::SetAutoStart");
    // The quotes keep a path with spaces together as one argument.
    return QStringLiteral("\"") + path + QStringLiteral("\" -h");
}

bool CMeta::IsAutoStart(bool fromRunKey)
{
    // Two separate sources: the user's NoAutoStart choice, where a missing value means on, or the
    // actual entry in the Run key.
    if (!fromRunKey)
        return ReadUserSetting("NoAutoStart", 0) == 0;
    RegistryStore store;
    RegValue value;
    if (store.queryValue(RegHive::CurrentUser, kRunKey, kRunValue, &value) != RegResult::Ok)
        return false;
    // Checks only that the entry is a string of more than one byte; the command in it is not
    // compared with the present program path.
    return value.isString() && value.data.size() > 1;
}

void CMeta::SetAutoStart(bool on)
{
    RegistryStore store;
    // Windows always has the Run key; a fresh store may not.
    if (store.createKey(RegHive::CurrentUser, kRunKey) != RegResult::Ok)
        return;
    try {
        if (on) {
            // Built before anything is written: when the path is empty or too long, RunCommand
            // throws, the catch below ends the call quietly, and the setting, the Run value and
            // the autostart entry stay as they were.
            const QString command = RunCommand();
            WriteUserSetting("NoAutoStart", 0);
            store.setValue(RegHive::CurrentUser, kRunKey, kRunValue, RegValue::fromString(command.toStdString()));
            platform::acc::writeAutostartEntry(kAutostartName, modulePath().toStdString(), "-h");
        } else {
            WriteUserSetting("NoAutoStart", 1);
            store.deleteValue(RegHive::CurrentUser, kRunKey, kRunValue);
            platform::acc::removeAutostartEntry(kAutostartName);
        }
    } catch (const CQzvException &) {
    }
}
