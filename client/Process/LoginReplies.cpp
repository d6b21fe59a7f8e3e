/*
 * Looks a numeric head state up in one of three constant tables, and turns a login reply's JSON
 * body into a record. The three lookups share one linear search and return a pointer into static
 * storage, so a caller frees nothing but must test for null. Texts marked for translation are
 * stored as source literals, so whoever shows one has to translate it first.
 */
#include "LoginReplies.h"

#include "Protocol.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace proto::state;

// Two states can share a text and differ in the captcha flag, so tell refusals apart by state, not
// by text.
constexpr LoginRefusal_c kRefusals[] = {
    {kLoginRefused, QT_TRANSLATE_NOOP("LoginDlg", "用户名密码不正确"), nullptr, false},
    {kLoginSiteDown, QT_TRANSLATE_NOOP("LoginDlg", "网站无法访问"), nullptr, false},
    {kLoginFrozen, QT_TRANSLATE_NOOP("LoginDlg", "用户被冻结"), QT_TRANSLATE_NOOP("LoginDlg", "用户账户被冻结，退出登录状态"), false},
    {kLoginBadAddress, QT_TRANSLATE_NOOP("LoginDlg", "运营账号登录IP异常"), nullptr, false},
    {kLoginUnknownFault, QT_TRANSLATE_NOOP("LoginDlg", "未知原因导致登录失败，请联系客服"), QT_TRANSLATE_NOOP("LoginDlg", "未知原因导致退出登录状态"), false},
    {kLoginServerFault, QT_TRANSLATE_NOOP("LoginDlg", "服务器异常导致登录失败，请联系客服"), QT_TRANSLATE_NOOP("LoginDlg", "服务器异常导致退出登录状态"), false},
    {kLoginRefusedCaptcha, QT_TRANSLATE_NOOP("LoginDlg", "用户名密码不正确"), nullptr, true},
    {kLoginFrozenCaptcha, QT_TRANSLATE_NOOP("LoginDlg", "用户被冻结"), nullptr, true},
    {kLoginServerDownCaptcha, QT_TRANSLATE_NOOP("LoginDlg", "服务器未启动，请联系客服"), nullptr, true},
};

// State 10 ends a session here but concerns versions in a login reply, so these rows cannot be
// merged with the refusals.
constexpr SessionEnd_c kSessionEnds[] = {
    {300, "被踢（账户被冻结）", QT_TRANSLATE_NOOP("LoginDlg", "您的账户被冻结，如有疑问请联系客服")},
    {301, "被踢（密码改动）", QT_TRANSLATE_NOOP("LoginDlg", "您的账户密码被修改了，请重新登录")},
    {302, "被踢（异地登录）", nullptr},
    {303, "被踢（已经是匿名用户）", nullptr},
    {10, "被踢（未知原因）", QT_TRANSLATE_NOOP("LoginDlg", "您的账户出现异常，请尝试重新登录，如有疑问请联系客服")},
};

constexpr ClearDaysAnswer_c kClearDays[] = {
    {400, true, true, QT_TRANSLATE_NOOP("FormMySettings", "设置成功")},
    {401, true, true, QT_TRANSLATE_NOOP("FormMySettings", "“自动清理天数”设置失败")},
    {405, true, true, nullptr},
    {406, false, false, QT_TRANSLATE_NOOP("FormMySettings", "“自动清理天数”查询失败")},
};

// N is deduced from the array, so a new row needs no count changed. The first match wins: a second
// row with the same state would never be found.
template <typename Row, std::size_t N>
const Row *findState(const Row (&rows)[N], int state)
{
    for (const Row &row : rows) {
        if (row.state == state)
            return &row;
    }
    return nullptr;
}

} // namespace

const LoginRefusal_c *loginRefusal(int state)
{
    return findState(kRefusals, state);
}

const SessionEnd_c *sessionEnd(int state)
{
    return findState(kSessionEnds, state);
}

const ClearDaysAnswer_c *clearDaysAnswer(int state)
{
    return findState(kClearDays, state);
}

// On false, login keeps its former content; it is reset just before the new values are read.
bool readLoginRecord(const QByteArray &body, RecvLogin_c *login)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return false;
    QJsonObject reply = doc.object();
    const QJsonValue rows = reply.value(QStringLiteral("rows"));
    if (rows.isArray()) {
        QJsonArray kept;
        for (const QJsonValue &row : rows.toArray()) {
            if (row.isObject())
                kept.append(row);
        }
        // The filtered array replaces the original before the record reads it: [{...}, 7, null]
        // goes in as [{...}]. A "rows" value that is not an array is passed on unchanged.
        reply.insert(QStringLiteral("rows"), kept);
    }
    *login = RecvLogin_c();
    login->readJson(reply);
    return true;
}
