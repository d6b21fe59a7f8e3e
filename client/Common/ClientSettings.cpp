/*
 * Reads and writes the client's settings in the per-user registry key and turns host values into
 * base addresses. The address getters share one path: value() trims the stored text, then
 * normaliseBaseUrl() applies the default and tidies the result.
 */
#include "ClientSettings.h"

#include "CommonFunc.h"
#include "QtRegistry.h"

QString ClientSettings::settingsKey()
{
    return QString::fromLatin1(platform::kClientSettingsKey);
}

QString ClientSettings::read(const QString &name)
{
    return CommonFunc::readReg(settingsKey(), name);
}

bool ClientSettings::write(const QString &name, const QString &value)
{
    return platform::regWriteString(platform::RegHive::CurrentUser, settingsKey(), name, value);
}

QString ClientSettings::language()
{
    return read(QStringLiteral("Language"));
}

bool ClientSettings::isPartnerEdition()
{
    // Exact and case-sensitive; any other value, or none, means the ordinary edition.
    return read(QStringLiteral("ThirdPart")) == QLatin1String("LumenoRender");
}

QString ClientSettings::installDir()
{
    return read(QStringLiteral("InstallDir"));
}

QString ClientSettings::value(const QString &name)
{
    return platform::regReadString(platform::RegHive::CurrentUser, settingsKey(), name).trimmed();
}

QString ClientSettings::normaliseBaseUrl(const QString &value, const QString &fallback)
{
    QString url = value.trimmed();
    if (url.isEmpty())
        url = fallback;
    if (!url.contains(QLatin1String("://")))
        url = QStringLiteral("http://") + url;
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

QString ClientSettings::updateBaseUrl()
{
    return normaliseBaseUrl(value(updateHostName()), defaultHost());
}

QString ClientSettings::webBaseUrl()
{
    return normaliseBaseUrl(value(webHostName()), defaultHost());
}

QString ClientSettings::englishWebBaseUrl()
{
    // Falls back in two stages: the English site, then the Chinese one, then the local default.
    return normaliseBaseUrl(value(englishWebHostName()), webBaseUrl());
}

QString ClientSettings::partnerApiBaseUrl()
{
    return normaliseBaseUrl(value(partnerApiHostName()), defaultHost());
}

// Bypasses read() as well, which would print the value to the debug output.
QString ClientSettings::partnerSignSuffix()
{
    // Not trimmed: the suffix is signed byte for byte.
    return platform::regReadString(platform::RegHive::CurrentUser, settingsKey(), partnerSignSuffixName());
}
