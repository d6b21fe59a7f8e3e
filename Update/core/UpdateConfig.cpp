/*
 * Builds the request addresses of one update run and decides which URLs and redirects may be used.
 */
#include "UpdateConfig.h"

#include "ClientSettings.h"

#include <QCoreApplication>
#include <QHostAddress>

namespace {

// Query values travel percent-encoded ("/" kept), so a name with "&", "#" or "+" stays one value.
QString queryValue(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("/")));
}

} // namespace

UpdateConfig UpdateConfig::fromSettings(const QString &version)
{
    UpdateConfig config;
    config.version = version;
    config.baseUrl = ClientSettings::updateBaseUrl() + QLatin1Char('/');
    config.currentDir = QCoreApplication::applicationDirPath();
    return config;
}

QString UpdateConfig::versionFileUrl() const
{
    return baseUrl + QStringLiteral("getVersionFile.htm?version=") + queryValue(version);
}

QString UpdateConfig::streamUrl() const
{
    return baseUrl + QStringLiteral("getVersionStream.htm");
}

QString UpdateConfig::fileUrl(const QString &requestPath) const
{
    // Path "files/a&b.dll" with version "1.0" becomes "?path=files/a%26b.dll&version=1.0", so the
    // "&" in the name does not start a new parameter.
    return streamUrl() + QStringLiteral("?path=") + queryValue(requestPath) + QStringLiteral("&version=")
        + queryValue(version);
}

bool UpdateConfig::isTrustedUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    // Plain http passes only for the local machine. Another host name does not parse as an IP
    // address, gives a null QHostAddress and so is no loopback.
    const QString host = url.host().toLower();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

bool UpdateConfig::isSafeRedirect(const QUrl &from, const QUrl &to)
{
    if (!isTrustedUrl(to))
        return false;
    // Plain loopback http may move to https, but https may not fall back to http, even on
    // loopback.
    return from.scheme().toLower() != QLatin1String("https") || to.scheme().toLower() == QLatin1String("https");
}
