/*
 * Builds the customer-service chat link and hands it to the address opener. open() checks for the
 * chat program first, so no link is built without it, and turns an empty result of build() into
 * NoLink.
 */
#include "ChatLink.h"

#include "ClientSettings.h"
#include "CommonFunc.h"
#include "UrlOpener.h"

#include <QUrl>

QString ChatLink::defaultPrefix()
{
    return ClientSettings::defaultHost() + QStringLiteral("/chat?uin=");
}

QString ChatLink::prefix()
{
    const QString stored = ClientSettings::read(settingName()).trimmed();
    return stored.isEmpty() ? defaultPrefix() : stored;
}

static bool isDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    // Compared by range because QChar::isDigit() would also accept digits of other scripts.
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString ChatLink::build(const QString &prefix, const QString &account)
{
    // Both parts are checked before joining: a prefix ending in "?uin=" with account "12345" ends
    // in "?uin=12345", while "12a" gives an empty string.
    if (!platform::isWebAddress(prefix) || !isDigits(account))
        return QString();
    return prefix + QString::fromLatin1(QUrl::toPercentEncoding(account));
}

bool ChatLink::chatProgramRunning()
{
    return !CommonFunc::getProcessIdsByName(QStringLiteral("QQ.exe")).isEmpty();
}

ChatLink::Outcome ChatLink::open(const QString &account)
{
    if (!chatProgramRunning())
        return Outcome::NoChatProgram;
    const QString link = build(account);
    if (link.isEmpty()) {
        // The account is the farm's, not a secret; the prefix may be mistyped by an installation.
        CommonFunc::outputLog_Info(QStringLiteral("客服链接无法生成：前缀 \"%1\"，账号 \"%2\"")
                                       .arg(prefix(), account.left(32)));
        return Outcome::NoLink;
    }
    return platform::openWebAddress(link) ? Outcome::Opened : Outcome::OpenFailed;
}
