/*
 * Decides which business server the client connects to and builds the addresses of the account web
 * pages. choose() reads the address file anew on each call and falls back to the host setting of
 * the language, then to a built-in default. The caller keeps the useBuiltIn flag between calls;
 * once set, it overrides the file. Only the test folder is shared state, and a mutex guards it.
 */
#include "BusinessAddress.h"

#include "ClientSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex g_folderMutex;
QString g_testFolder;   // guarded by g_folderMutex

QString settingText(const QString &name, const QString &fallback)
{
    const QString value = ClientSettings::read(name);
    return value.isEmpty() ? fallback : value;
}

// Installation settings, each with a default that resolves nowhere (RFC 2606) until set.
QString businessHostZh()
{
    return settingText(QStringLiteral("BusinessHost"), QStringLiteral("business.korvane.invalid"));
}

QString businessHostEn()
{
    return settingText(QStringLiteral("BusinessHostEn"), QStringLiteral("business-en.korvane.invalid"));
}

QString partnerRegBaseUrl()
{
    // The address is normalised, so the page functions can append a path that starts with "/".
    return ClientSettings::normaliseBaseUrl(ClientSettings::read(QStringLiteral("PartnerRegHost")),
                                            QStringLiteral("http://partner.korvane.invalid"));
}

// What IPAndPort.ini beside the program says; a missing or unreadable file says nothing.
struct IniTarget_c
{
    // Either address or host is filled, not both; both stay empty when the file gives no usable
    // "IP".
    QHostAddress address;
    QString host;
    int port = 0;
    bool portValid = false;
};

IniTarget_c readIni()
{
    IniTarget_c target;
    QFile file(BusinessAddress::addressFile());
    if (!file.open(QIODevice::ReadOnly))
        return target;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject())
        return target;
    const QJsonObject obj = doc.object();
    const QJsonValue ip = obj.value(QStringLiteral("IP"));
    if (ip.isString() && !target.address.setAddress(ip.toString()))
        target.host = ip.toString();
    const QJsonValue port = obj.value(QStringLiteral("PORT"));
    // The port has to be a JSON string: "9200" in quotes is taken, a bare 9200 is ignored and the
    // default port applies.
    if (port.isString()) {
        bool ok = false;
        target.port = port.toString().toInt(&ok);
        target.portValid = ok && target.port >= 0;
    }
    return target;
}

} // namespace

namespace BusinessAddress {

QString addressFile()
{
    QString folder;
    {
        QMutexLocker lock(&g_folderMutex);
        // Copied under the lock, so the path is put together without holding it.
        folder = g_testFolder;
    }
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    return folder + QStringLiteral("/IPAndPort.ini");
}

void setAddressFolderForTests(const QString &folder)
{
    QMutexLocker lock(&g_folderMutex);
    g_testFolder = folder;
}

QString builtInHost(const QString &language)
{
    // The comparison is exact, and any language other than "en-us" gets the Chinese host.
    return language == QLatin1String("en-us") ? businessHostEn() : businessHostZh();
}

bool isBuiltInHost(const QString &host)
{
    // Compares with the hosts as the settings give them now, case-sensitively.
    return host == businessHostZh() || host == businessHostEn();
}

BusinessTarget_c choose(int &useBuiltIn, const QString &language)
{
    const IniTarget_c ini = readIni();
    BusinessTarget_c target;
    // Neither the address nor the port of the file counts here, so a host that failed to resolve
    // is not tried again.
    if (useBuiltIn) {
        target.host = builtInHost(language);
        target.port = kDefaultPort;
        return target;
    }
    target.port = ini.portValid ? ini.port : kDefaultPort;
    if (!ini.address.isNull()) {
        target.address = ini.address;
        return target;
    }
    target.host = ini.host;
    if (target.host.isEmpty()) {
        // Tells the caller that the built-in host is in use; nothing here clears the flag again.
        useBuiltIn = 1;
        target.host = builtInHost(language);
    }
    return target;
}

QString findPasswordPage(bool partner)
{
    if (partner)
        return partnerRegBaseUrl() + QStringLiteral("/user_getpass.asp");
    return ClientSettings::webBaseUrl() + QStringLiteral("/findPassword.htm");
}

QString registerPage(bool partner)
{
    return partner ? partnerRegBaseUrl() + QStringLiteral("/register.asp")
                   : ClientSettings::webBaseUrl() + QStringLiteral("/registerPage.htm");
}

} // namespace BusinessAddress
