/*
 * Signs clients in at the farm's servers and keeps all of its memory in the world data, under the
 * "login." keys. A business login checks the captcha when one is due, then the password digest,
 * then the frozen flag, and on success appends a fresh code to "login.codes". The link login of
 * the file servers accepts a client only with a code from that list, so the business login has to
 * come first. Installing seeds the demo and operator accounts on the business server and picks the
 * handlers by role.
 */
#include "LoginHandlers.h"

#include "CompactJson.h"
#include "FarmCluster.h"
#include "FarmReply.h"
#include "FarmServer.h"
#include "PackageHead.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>
#include <QVariantList>

namespace farmlogin {

const char *const kDemoUser = "demo";
const char *const kDemoPassword = "demo123";
const char *const kOperatorUser = "op";
const char *const kOperatorPassword = "op123";

namespace {

using proto::state::kLinkLoginAccepted;
using proto::state::kLinkLoginRefused;

using farmreply::key;
using farmreply::md5Hex;

// Bounds a list that otherwise only grows: the 201st login pushes out the code of the first.
constexpr int kKeptCodes = 200;

// The number a link login must name as "connectType" to be accepted by a server of this role. A
// request without one reads as 0, which matches no role.
int linkTypeOf(FarmRole role)
{
    switch (role) {
    case FarmRole::Upload: return 1;
    case FarmRole::Download: return 2;
    case FarmRole::WebDisk: return 3;
    default: return -1;
    }
}

QJsonArray farmRows(FarmServer &server)
{
    // A list under "login.farms" replaces the built-in row even when it is empty, because the
    // key's presence is tested and not its content.
    const QVariantMap &data = server.world().data;
    if (data.contains(key("login.farms")))
        return QJsonArray::fromVariantList(data.value(key("login.farms")).toList());
    // Ports are looked up at each login, so the row follows what "ports" holds at that moment; a
    // missing port becomes 0.
    const QVariantMap ports = data.value(key("ports")).toMap();
    QJsonObject farm;
    farm.insert(key("farmID"), 1);
    farm.insert(key("IP_U"), key("127.0.0.1"));
    farm.insert(key("IP_D"), key("127.0.0.1"));
    farm.insert(key("IP_W"), key("127.0.0.1"));
    farm.insert(key("PORT_U"), ports.value(key("upload")).toInt());
    farm.insert(key("PORT_D"), ports.value(key("download")).toInt());
    farm.insert(key("PORT_W"), ports.value(key("webdisk")).toInt());
    farm.insert(key("isOfflineAble"), 1);
    farm.insert(key("isUsable"), 1);
    return QJsonArray{farm};
}

// The body is the bare picture, not JSON, so the outcome of the request travels in the state
// alone.
void replyCaptcha(FarmSession &session, const ReceivedFrame &req, int cmd, int state)
{
    session.reply(req.sn, proto::user::kModule, cmd, state, captchaPicture());
}

// A user without an entry counts as 0, known account or not.
int failures(FarmServer &server, const QString &user)
{
    return server.world().data.value(key("login.failures")).toMap().value(user).toInt();
}

// The inner map is a copy, so it has to be inserted again for the new count to take effect. The
// other users' counts go back unchanged.
void setFailures(FarmServer &server, const QString &user, int count)
{
    QVariantMap map = server.world().data.value(key("login.failures")).toMap();
    map.insert(user, count);
    server.world().data.insert(key("login.failures"), map);
}

// The order of the checks matters: a wrong captcha ends the request before the password is looked
// at and does not raise the failure count.
void handleLogin(FarmSession &session, const ReceivedFrame &req)
{
    FarmServer &server = session.server();
    QVariantMap &data = server.world().data;
    const QJsonObject body = req.json();
    const QString user = body.value(key("userName")).toString();
    const QString digest = body.value(key("password")).toString();
    const QString captcha = body.value(key("captcha")).toString();
    const QVariantMap accounts = data.value(key("login.accounts")).toMap();
    const int captchaAfter = data.value(key("login.captchaAfter"), 3).toInt();
    const QString wantedCaptcha = data.value(key("login.captcha"), key("4321")).toString();

    // With the default of 3, the first two wrong passwords get a plain refusal, the third gets a
    // refusal with a picture, and the fourth attempt must bring the captcha text.
    const bool captchaNeeded = failures(server, user) >= captchaAfter;
    if (captchaNeeded && captcha != wantedCaptcha) {
        replyCaptcha(session, req, proto::user::kLogin.cmd, proto::state::kLoginWrongCaptcha);
        return;
    }
    const QVariantMap account = accounts.value(user).toMap();
    // An unknown name and a wrong password take the same path, so the reply does not tell them
    // apart, and failures are counted for unknown names too.
    if (account.isEmpty() || md5Hex(account.value(key("password")).toString()) != digest) {
        const int count = failures(server, user) + 1;
        setFailures(server, user, count);
        if (count >= captchaAfter)
            replyCaptcha(session, req, proto::user::kLogin.cmd, proto::state::kLoginRefusedCaptcha);
        else
            session.replyJson(req, proto::state::kLoginRefused, QJsonObject());
        return;
    }
    // Tested after the password, so only a client that knows the password learns that the account
    // is frozen. The failure count stays as it was.
    if (account.value(key("frozen")).toBool()) {
        session.replyJson(req, proto::state::kLoginFrozen, QJsonObject());
        return;
    }
    // Ends the captcha demand for this user until the count climbs to the limit again.
    setFailures(server, user, 0);
    const QString code = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QStringList codes = data.value(key("login.codes")).toStringList();
    codes.append(code);
    // The codes of the latest logins stay good; older ones lapse.
    while (codes.size() > kKeptCodes)
        codes.removeFirst();
    // The list edited above is a copy; until it is stored, the file servers would refuse the new
    // code.
    data.insert(key("login.codes"), codes);
    session.state().insert(key("user"), user);

    QVariantMap reply;   // its ids written whole
    // Fields an account lacks get defaults here. addAccount sets neither type nor id, so such an
    // account answers with type 1 and id 1001 unless setAccountType follows.
    reply.insert(key("nickname"), account.value(key("nickname"), user).toString());
    reply.insert(key("user_type"), account.value(key("user_type"), 1).toInt());
    reply.insert(key("qq"), account.value(key("qq"), key("10000")).toString());
    reply.insert(key("user_id"), account.value(key("user_id"), 1001).toLongLong());
    reply.insert(key("sessionId"), static_cast<qint64>(session.id()));
    // The client presents this value as "code" when it logs in its links to the file servers.
    reply.insert(key("uuid"), code);
    reply.insert(key("logID"), session.id());
    reply.insert(key("rows"), farmRows(server).toVariantList());
    session.replyJson(req, proto::state::kLoginAccepted, reply);
}

// Only sends the picture again: neither the expected text nor the failure count changes.
void handleNewCaptcha(FarmSession &session, const ReceivedFrame &req)
{
    replyCaptcha(session, req, proto::user::kNewCaptcha.cmd, 0);
}

// Needs both a kept code and the link type of this very server. The code is not used up, so one
// business login can open several links.
void handleLinkLogin(FarmSession &session, const ReceivedFrame &req)
{
    FarmServer &server = session.server();
    const QJsonObject body = req.json();
    const QStringList codes = server.world().data.value(key("login.codes")).toStringList();
    const bool codeOk = codes.contains(body.value(key("code")).toString());
    const bool typeOk = body.value(key("connectType")).toInt() == linkTypeOf(server.role());
    const bool accepted = codeOk && typeOk;
    // Written on refusal as well, so a failed second login on the same link takes back an earlier
    // acceptance.
    session.state().insert(key("loggedIn"), accepted);
    session.replyJson(req, accepted ? kLinkLoginAccepted : kLinkLoginRefused, QJsonObject());
}

} // namespace

// Builds the record anew, so a type or id set earlier for this user is lost; call setAccountType
// afterwards.
void addAccount(FarmServer &server, const QString &user, const QString &password,
                const QString &nickname, bool frozen)
{
    QVariantMap accounts = server.world().data.value(key("login.accounts")).toMap();
    QVariantMap account;
    account.insert(key("password"), password);
    account.insert(key("nickname"), nickname.isEmpty() ? user : nickname);
    account.insert(key("frozen"), frozen);
    accounts.insert(user, account);
    server.world().data.insert(key("login.accounts"), accounts);
}

// Edits a copy of the stored record and puts it back, which keeps the password, nickname and
// frozen flag.
void setAccountType(FarmServer &server, const QString &user, int userType, qint64 userId)
{
    QVariantMap accounts = server.world().data.value(key("login.accounts")).toMap();
    QVariantMap account = accounts.value(user).toMap();
    account.insert(key("user_type"), userType);
    account.insert(key("user_id"), userId);
    accounts.insert(user, account);
    server.world().data.insert(key("login.accounts"), accounts);
}

// Sent unasked, so there is no request to take a number from; 0 stands in its place.
void pushFarm(FarmServer &business, int cmd, const QJsonObject &farm)
{
    business.broadcast(buildReplyPacket(0, 0, proto::farmSystem::kModule, cmd, 0, 0, CompactJson::write(farm.toVariantMap())));
}

// The reason for the end is carried by the state; the body is an empty object.
void pushSessionEnd(FarmServer &business, int state)
{
    business.broadcast(buildReplyPacket(0, 0, proto::user::kSessionEnd.module, proto::user::kSessionEnd.cmd, 0, state, QByteArray("{}")));
}

// Gives other files a way to the handler, which is local to this one. Each call is a full login,
// with its failure count or new code, so a held request should be answered once.
void answerLogin(FarmSession &session, const ReceivedFrame &req)
{
    handleLogin(session, req);
}

// The picture is the same each time. The text a client must type comes from "login.captcha" and is
// not drawn in it.
QByteArray captchaPicture()
{
    // A 1 x 1 PNG: enough for the client to show "a picture" without an image library here.
    return QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");
}

} // namespace farmlogin

void installLoginHandlers(FarmServer &server)
{
    using namespace farmlogin;
    // Accounts already in the world are left alone, so a changed demo password or type survives
    // installing again.
    if (server.role() == FarmRole::Business) {
        if (!server.world().data.value(QStringLiteral("login.accounts")).toMap().contains(QLatin1String(kDemoUser)))
            addAccount(server, QLatin1String(kDemoUser), QLatin1String(kDemoPassword), QStringLiteral("演示用户"));
        // The farm's staff: user type 5 works on the operator's project list.
        if (!server.world().data.value(QStringLiteral("login.accounts")).toMap().contains(QLatin1String(kOperatorUser))) {
            addAccount(server, QLatin1String(kOperatorUser), QLatin1String(kOperatorPassword), QStringLiteral("运营专员"));
            // Has to follow addAccount, which would wipe the type and id.
            setAccountType(server, QLatin1String(kOperatorUser), 5, 1002);
        }
        server.install(proto::user::kLogin, handleLogin);
        server.install(proto::user::kNewCaptcha, handleNewCaptcha);
    } else if (server.role() != FarmRole::Http) {
        // The Http role gets no login handler at all.
        server.install(proto::fileLink::kLogin, handleLinkLogin);
    }
}

void installLoginHandlers(FarmCluster &farm)
{
    installLoginHandlers(farm.business());
    installLoginHandlers(farm.upload());
    installLoginHandlers(farm.download());
    installLoginHandlers(farm.webDisk());
}
