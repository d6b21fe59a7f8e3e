#pragma once
// The one customer-service chat link: the installation's prefix (setting "ChatLinkPrefix", http or
// https) followed by the chat account, percent-encoded. The account comes from the login reply and
// is taken only when it is digits. Opened only while the chat program ("QQ.exe" in the program-name
// table) runs; every screen that offers the chat goes through open().

#include <QString>

class ChatLink
{
public:
    enum class Outcome {
        Opened,        // handed to the address opener
        NoChatProgram, // the chat program is not running: the caller says "请先登录QQ后再试！"
        NoLink,        // no usable prefix or account: logged, nothing opened
        OpenFailed     // the opener could not start
    };

    static QString settingName() { return QStringLiteral("ChatLinkPrefix"); }
    // Points at the local farm's web side, as every default of the client does.
    static QString defaultPrefix();
    // The setting, else the default.
    static QString prefix();

    // The link for account after prefix; empty when the prefix is no http(s) address or the
    // account is not one or more ASCII digits.
    static QString build(const QString &prefix, const QString &account);
    static QString build(const QString &account) { return build(prefix(), account); }

    static bool chatProgramRunning();
    static Outcome open(const QString &account);
};
