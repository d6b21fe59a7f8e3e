/*
 * Points three environment variables at folders below a temporary root for the object's lifetime
 * and puts the earlier values back at the end.
 */
#include "TempEnv.h"

#include "QtRegistry.h"
#include "SettingsKey.h"

#include <QDir>

// The old values are read in the initialiser list, before the body overwrites them.
TempEnv::TempEnv(Registry registry)
    : m_oldRegistry(qgetenv("KORVANE_REGISTRY_DIR"))
    , m_oldDataHome(qgetenv("XDG_DATA_HOME"))
    , m_oldConfigHome(qgetenv("XDG_CONFIG_HOME"))
{
    QDir().mkpath(registryDir());
    QDir().mkpath(dataHome());
    qputenv("KORVANE_REGISTRY_DIR", registryDir().toLocal8Bit());
    qputenv("XDG_DATA_HOME", dataHome().toLocal8Bit());
    // Autostart entries and anything else below the user's config folder stay in the test too.
    QDir().mkpath(configHome());
    qputenv("XDG_CONFIG_HOME", configHome().toLocal8Bit());
    // Comes after the variables are set, so that the write meets the test's registry folder.
    if (registry == Registry::AnyPluginPort)
        platform::regWriteString(platform::RegHive::CurrentUser, QString::fromLatin1(platform::kClientSettingsKey),
                                 QStringLiteral("PluginJobPort"), QStringLiteral("0"));
}

TempEnv::~TempEnv()
{
    // qgetenv reads an unset variable as empty, so an empty old value means unset again.
    if (m_oldRegistry.isEmpty())
        qunsetenv("KORVANE_REGISTRY_DIR");
    else
        qputenv("KORVANE_REGISTRY_DIR", m_oldRegistry);
    if (m_oldDataHome.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", m_oldDataHome);
    if (m_oldConfigHome.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
}
