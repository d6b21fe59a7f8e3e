#pragma once
// The local farm's login: business login with the farm list (255/1), captcha pictures (255/2),
// the file servers' link login (10/1001), and the pushes the business server sends on its own
// (farm enable/disable/information 20/2010-2012, session end 255/30).
//
// World keys (FarmWorld::data), all optional; installLoginHandlers puts the demo account
// and the operator account ("op", user type 5) in:
//   "login.accounts"  QVariantMap user -> {"password": text, "nickname", "user_type", "qq",
//                                          "user_id", "frozen": bool}
//   "login.farms"     QVariantList of farm rows (FarmLogin_c keys); default: one farm, id 1, on
//                     127.0.0.1 with the cluster's upload/download/web-disk ports
//   "login.captchaAfter"  wrong passwords before a captcha is demanded (default 3)
//   "login.captcha"   the text a captcha picture stands for (default "4321")
//   "login.codes"     QStringList of the login codes of the latest 200 logins (file servers accept
//                     only these; kept across restarts, FarmState.h)
//   "login.failures"  QVariantMap user -> wrong-password count

#include <QJsonObject>
#include <QString>

class FarmServer;
class FarmCluster;
class FarmSession;
struct ReceivedFrame;

// Installs the handlers that fit the server's role (business or file server).
void installLoginHandlers(FarmServer &server);
// All four servers of a farm.
void installLoginHandlers(FarmCluster &farm);

namespace farmlogin {

extern const char *const kDemoUser;       // "demo"
extern const char *const kDemoPassword;   // "demo123"
extern const char *const kOperatorUser;       // "op", user type 5
extern const char *const kOperatorPassword;   // "op123"

// Adds (or replaces) an account; the password is kept as typed and compared by its MD5 digest.
void addAccount(FarmServer &server, const QString &user, const QString &password,
                const QString &nickname = QString(), bool frozen = false);

// The user type and id the login reply gives an existing account.
void setAccountType(FarmServer &server, const QString &user, int userType, qint64 userId);

// Pushes of the business server to every connected client.
void pushFarm(FarmServer &business, int cmd, const QJsonObject &farm);   // cmd 2010, 2011, 2012
void pushSessionEnd(FarmServer &business, int state);                     // 300-303, 10

// The business login's answer, as the installed handler gives it (a test that holds the answer
// back gives it later with this).
void answerLogin(FarmSession &session, const ReceivedFrame &req);

// The PNG picture sent for a captcha.
QByteArray captchaPicture();

} // namespace farmlogin
