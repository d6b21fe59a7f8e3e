#pragma once
// The installation settings of the client, read in one place. They live as string values under
// HKEY_CURRENT_USER "SOFTWARE\Halvorn\ZUDuvizi\Settings"; a missing or empty value gives the default.

#include <QString>

class ClientSettings
{
public:
    // The one spelling of the client's settings key.
    static QString settingsKey();

    // A value as text, read and logged as every registry read of the client is (CommonFunc::readReg).
    static QString read(const QString &name);
    // Writes a value as text; false when the store refused it.
    static bool write(const QString &name, const QString &value);

    // The values several parts read.
    static QString language();          // "Language"; "en-us" selects English
    static bool isEnglish() { return language() == QLatin1String("en-us"); }
    static bool isPartnerEdition();     // "ThirdPart" is exactly "LumenoRender"
    static QString installDir();        // "InstallDir"

    // Value names.
    static QString updateHostName() { return QStringLiteral("UpdateHost"); }
    static QString webHostName() { return QStringLiteral("WebHost"); }
    static QString englishWebHostName() { return QStringLiteral("WebHostEn"); }
    static QString partnerApiHostName() { return QStringLiteral("PartnerApiHost"); }
    static QString partnerSignSuffixName() { return QStringLiteral("PartnerSignSuffix"); }

    // The local farm server's HTTP side, for a machine without other settings.
    static QString defaultHost() { return QStringLiteral("http://127.0.0.1:8080"); }

    // Base addresses, always with a scheme ("http://" added to a bare host[:port]) and no trailing
    // "/": the caller appends the page ("/getUpdateVersion.htm").
    static QString updateBaseUrl();     // the web server that publishes the newest client version
    static QString webBaseUrl();        // the farm's web server (recharge QR image, web links)
    static QString englishWebBaseUrl(); // its English site; the Chinese one when not set
    static QString partnerApiBaseUrl(); // the partner site's account API
    // The text appended to the partner request before signing; shared with the partner site, empty
    // until the installation sets it.
    static QString partnerSignSuffix();

    // "host[:port]" or a full base address -> "scheme://host[:port]" without a trailing "/".
    static QString normaliseBaseUrl(const QString &value, const QString &fallback);

private:
    static QString value(const QString &name);
};
