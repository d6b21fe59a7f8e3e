#include "LoginSession.h"

// The session's state and what moves it:
//
//   START(0) --link up, login window current--> CONNECTED(1) --login sent--> LOGGING_IN(2)
//      ^                                            ^   |                        |
//      |                                            |   +--refused/error---------+
//      | user change, logged out                    |                            | success
//      |                                            +-- session ended (255/30)   v
//   RELOGIN(12) <--link up again-- OFFLINE(11) <--link lost, main window-- ONLINE(10)
//        \___________________________ success ________________________________^
//
// The business link reconnects after every loss with the 1/5/25-second back-off, one attempt
// per failure; while OFFLINE the 30-second timer also tries, while LOGGING_IN / RELOGIN it resends
// the login.

#include "BusinessConnector.h"
#include "ClientRoot.h"
#include "ClientSettings.h"
#include "ClientVersion.h"
#include "CommonFunc.h"
#include "DataBase.h"
#include "LoginReplies.h"
#include "ReplyReader.h"
#include "PartnerLogin.h"
#include "Protocol.h"
#include "QtRegistry.h"
#include "Wiring.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

QString LoginSession::s_strClientVersion;

namespace {
// The session's texts are the login window's.
QString text(const char *source)
{
    return QCoreApplication::translate("LoginDlg", source);
}
} // namespace

LoginSession::LoginSession(ClientRoot *root, bool partner, QObject *parent)
    : QObject(parent)
    , m_pRoot(root)
    , m_pLink(root->businessConnector())
    , m_pPartnerLogin(new PartnerLogin(this))
    , m_screen([] { return Screen::Login; })
    , m_bThirdPart(partner)
{
    wireTable({
        wire(m_pLink, &BusinessConnector::signalLinkUp, this, &LoginSession::onLinkUp, Qt::DirectConnection, "login session: connected"),
        wire(m_pLink, &BusinessConnector::signalLinkError, this, &LoginSession::onLinkError, Qt::DirectConnection, "login session: link error"),
        wire(m_pLink, &BusinessConnector::signalLinkClosed, this, &LoginSession::onLinkClosed, Qt::DirectConnection, "login session: disconnected"),
        wire(m_pLink, &BusinessConnector::signalLookupFailed, this, &LoginSession::onLookupFailed, Qt::DirectConnection, "login session: lookup error"),
    });
    connect(m_pPartnerLogin, &PartnerLogin::finished, this, &LoginSession::onPartnerLoginFinished);
    connect(&m_timerReLogin, &QTimer::timeout, this, &LoginSession::slotTimeToLogin);
    m_timerReLogin.start(30000);
}

void LoginSession::setClientVersion(const QString &version)
{
    s_strClientVersion = version;
    ClientVersion::setCurrent(version);
}

QString LoginSession::clientVersion()
{
    return s_strClientVersion.isEmpty() ? ClientVersion::builtIn() : s_strClientVersion;
}

bool LoginSession::isLoggedIn() const
{
    return m_state == LOGIN_STATE_ONLINE || m_state == LOGIN_STATE_OFFLINE || m_state == LOGIN_STATE_RELOGIN;
}

void LoginSession::connectFirst()
{
    if (m_bConnectionStarted)
        return;
    m_bConnectionStarted = true;
    m_pLink->connectNow();
}

void LoginSession::setUserName(const QString &name)
{
    m_strUserName = name;
    holdDigestToItsName();
}

void LoginSession::setPassword(const QString &typed)
{
    m_strPassword = typed;
    m_bSavedPassword = false;
    m_strDigestOwner.clear();
}

void LoginSession::setSavedPassword(const QString &digest, const QString &owner)
{
    m_strPassword = digest;
    m_bSavedPassword = !digest.isEmpty();
    m_strDigestOwner = m_bSavedPassword ? owner : QString();
}

// Every road to the wire passes here: a digest is the password of its own name only, and beside
// any other name it is no password at all (a credential is never sent under a name it is not for).
void LoginSession::holdDigestToItsName()
{
    if (m_bSavedPassword && m_strUserName != m_strDigestOwner)
        setPassword(QString());
}

// ================================================================ business connection

void LoginSession::sendLogin()
{
    holdDigestToItsName();
    const bool useOldSn = m_bLoginSent;
    emit signalSendLogin(clientVersion(), m_strUserName, m_strPassword, QString(), m_bSavedPassword, useOldSn,
                         m_strMaxVersions);
    m_bLoginSent = true;
}

void LoginSession::onLookupFailed()
{
    emit errorShown(text("域名解析错误，请检查网络是否正常。"));
}

void LoginSession::onLinkUp()
{
    emit errorCleared();
    if (mainCurrent()) {
        if (m_state == LOGIN_STATE_ONLINE) {
            CommonFunc::outputLog_Info(QStringLiteral("在在线状态，再次网络连接成功，可能出现了两条连接"));
        } else if (m_state == LOGIN_STATE_OFFLINE) {
            CommonFunc::outputLog_Info(QStringLiteral("修改登录状态为12"));
            m_state = LOGIN_STATE_RELOGIN;
            emit trayMessage(text("网络连接成功"), 1000);
            emit trayOffline(false);
            if (!m_bThirdPart && !m_bLoginSent)
                sendLogin();
        } else if (m_state == LOGIN_STATE_RELOGIN) {
            if (!m_bThirdPart && !m_bLoginSent)
                sendLogin();
        }
    } else if (loginCurrent()) {
        if (m_state == LOGIN_STATE_START) {
            emit trayMessage(text("网络连接成功"), 5000);
            emit trayOffline(true);
            m_state = LOGIN_STATE_CONNECTED;
            if (m_bAutoLogin && !m_bThirdPart)
                emit autoLoginDue();
        } else if (m_state == LOGIN_STATE_LOGGING_IN && !m_bLoginSent) {
            if (!m_bThirdPart)
                sendLogin();
        }
    }
    if (m_bThirdPart)
        emit signalSendAskSessionId(clientVersion());
}

void LoginSession::onLinkDown()
{
    if (mainCurrent()) {
        if (m_state == LOGIN_STATE_ONLINE) {
            m_state = LOGIN_STATE_OFFLINE;
            emit trayMessage(text("网络失去连接，目前处于离线状态"), 5000);
            emit trayOffline(false);
            emit mainWindowOffline();
        } else if (m_state == LOGIN_STATE_RELOGIN) {
            m_state = LOGIN_STATE_OFFLINE;
            emit trayMessage(text("网络连接异常"), 5000);
            emit trayOffline(false);
        }
        return;
    }
    if (!loginCurrent())
        return;
    if (m_state == LOGIN_STATE_CONNECTED) {
        emit trayMessage(text("网络连接异常"), 5000);
        emit trayOffline(true);
    } else if (m_state == LOGIN_STATE_LOGGING_IN) {
        emit loginWaitEnded();
        emit trayMessage(text("网络连接异常"), 5000);
        emit trayOffline(true);
    }
}

void LoginSession::onLinkError(int code)
{
    m_bLoginSent = false;
    m_strSessionId.clear();
    if (loginCurrent()) {
        if (code == 0)
            emit errorShown(text("网络检测中，请稍后登录"));
        else if (code & 0x40000)
            emit errorShown(text("连接失败，错误码:[%1]").arg(code));
        else if (code & 0x20000)
            emit errorShown(text("服务器断开连接"));
    }
    onLinkDown();
    if (m_bQuitting)
        return;
    CommonFunc::outputLog_Info(QStringLiteral("连接异常，尝试再次连接"));
    m_pLink->reconnectLater();
}

void LoginSession::onLinkClosed()
{
    m_bLoginSent = false;
    m_strSessionId.clear();
    if (m_bQuitting)
        return;
    // Business offline first: the uploads under way go back to waiting and the current job is
    // cleared, so that the farms dropped next find nothing of theirs to mark failed.
    m_pRoot->setBusinessOffline();
    m_pRoot->dropFarmLinks();
    if (loginCurrent() && m_state != LOGIN_STATE_START)
        emit errorShown(text("服务器断开连接"));
    onLinkDown();
    CommonFunc::outputLog_Info(QStringLiteral("连接断开，尝试再次连接"));
    // A user change asks for a fresh link at once; every other loss waits for the back-off.
    if (m_state == LOGIN_STATE_START && loginCurrent())
        m_pLink->connectNow();
    else
        m_pLink->reconnectLater();
}

void LoginSession::slotTimeToLogin()
{
    if (m_state == LOGIN_STATE_OFFLINE && !m_pLink->isRetryPending())
        m_pLink->connectNow();
    if (m_state == LOGIN_STATE_LOGGING_IN || m_state == LOGIN_STATE_RELOGIN)
        resendLogin();
}

void LoginSession::slotReLogin()
{
    if (m_state == LOGIN_STATE_RELOGIN) {
        resendLogin();
    } else if (m_state == LOGIN_STATE_OFFLINE) {
        CommonFunc::outputLog_Info(QStringLiteral("重新登录，网络未连接，尝试连接网络"));
        m_pLink->connectNow();
    }
}

// The login again, to the partner site (once its session id is known) or the business server.
void LoginSession::resendLogin()
{
    if (!m_bThirdPart)
        sendLogin();
    else if (!m_strSessionId.isEmpty())
        sendPartnerLogin(QString());
}

// ================================================================ login requests

void LoginSession::setDefaultAutoSendResult()
{
    bool found = false;
    const QString value = platform::regReadString(platform::RegHive::CurrentUser, ClientSettings::settingsKey(),
                                                  QStringLiteral("AutoSendResult"), &found);
    if (!found || value.isEmpty())
        ClientSettings::write(QStringLiteral("AutoSendResult"), QStringLiteral("1"));
}

bool LoginSession::readyToLogin(const QString &startLog)
{
    if (m_state == LOGIN_STATE_START) {
        CommonFunc::outputLog_Info(startLog);
        m_pLink->connectNow();
    }
    return m_state != LOGIN_STATE_START && m_state != LOGIN_STATE_OFFLINE;
}

void LoginSession::login()
{
    holdDigestToItsName();
    if (!m_bThirdPart) {
        if (!m_bLoginSent) {
            emit signalSendLogin(clientVersion(), m_strUserName, m_strPassword, QString(), m_bSavedPassword, false,
                                 m_strMaxVersions);
            m_bLoginSent = true;
            m_state = LOGIN_STATE_LOGGING_IN;
        }
    } else if (!m_strSessionId.isEmpty()) {
        sendPartnerLogin(QString());
        m_state = LOGIN_STATE_LOGGING_IN;
    }
}

bool LoginSession::loginWithCaptcha(const QString &captcha)
{
    holdDigestToItsName();
    if (!m_bThirdPart) {
        if (m_bLoginSent)
            return false;
        emit signalSendLogin(clientVersion(), m_strUserName, m_strPassword, captcha, m_bSavedPassword, false,
                             m_strMaxVersions);
        m_bLoginSent = true;
    } else {
        if (m_strSessionId.isEmpty())
            return false;
        sendPartnerLogin(captcha);
    }
    m_state = LOGIN_STATE_LOGGING_IN;
    return true;
}

bool LoginSession::takeLoginRecord(const QByteArray &body)
{
    return readLoginRecord(body, &m_recvLogin);
}

void LoginSession::loginWaitOver()
{
    if (!isLoggedIn())
        m_state = LOGIN_STATE_CONNECTED;
}

Login_c LoginSession::rememberLogin(const QString &userName, bool autoLogin, bool savePassword)
{
    Login_c login;
    login.username = userName;
    login.autologin = autoLogin;
    login.savepsw = savePassword;
    // The hash is the password of the name the login held under (the relinks send it so).
    if (!m_bSavedPassword)
        setSavedPassword(PartnerLogin::passwordHash(m_strPassword, false), m_strUserName);
    login.password = savePassword ? m_strPassword : QString();
    if (DataBase *store = m_pRoot->dataBase())
        store->saveUserInfo(login);
    return login;
}

// ================================================================ partner site

void LoginSession::slotRecvSessionId(QByteArray DATA)
{
    const Reply_c reply = readReply(DATA);
    if (!reply.ok || reply.cmd() != proto::user::kPartnerSessionId.cmd)
        return;
    const QJsonObject &obj = reply.json.object;
    if (reply.state() == 0) {
        // Every digit: a session id above 2^53 would change as a double. A number that is no whole
        // one is no session id.
        qint64 sessionId = 0;
        if (replyfield::readInt64(obj, "sessionID", sessionId))
            m_strSessionId = QString::number(sessionId);
        if (!mainCurrent()) {
            if (m_state == LOGIN_STATE_CONNECTED && m_bAutoLogin)
                emit autoLoginDue();
        } else if (m_state == LOGIN_STATE_RELOGIN && m_bThirdPart) {
            sendPartnerLogin(QString());
        }
    } else if (reply.state() == 1) {
        m_timerReLogin.stop();
        emit newVersionRequired(replyfield::stringOf(obj, "newVersion"));
    }
}

void LoginSession::sendPartnerLogin(const QString &captcha)
{
    holdDigestToItsName();
    m_pPartnerLogin->start(m_strSessionId, m_strUserName, m_strPassword, m_bSavedPassword, captcha);
}

// The partner answer ends the wait in every case with something on the window.
void LoginSession::onPartnerLoginFinished(const PartnerLoginResult_c &result)
{
    if (result.answered())
        emit trayMessage(text("收到Lumeno网用户认证返回信息"), 1000);
    if (result.outcome == PartnerLoginResult_c::Accepted) {
        // The business server completes the login (slotRecvLumenoLogin); the animation runs on.
        if (!result.token.isEmpty())
            m_strPartnerToken = result.token;
        return;
    }
    emit errorShown(result.errorText());
    emit loginWaitEnded();
}

void LoginSession::slotRecvLumenoLogin(QByteArray DATA)
{
    const Reply_c reply = readReply(DATA);
    if (reply.state() == 0) {
        if (readLoginRecord(reply.body, &m_recvLogin)) {
            emit signalSendMachineInfo(int(m_recvLogin.logID), m_strMaxVersions);
            emit loginAccepted();
        } else {
            emit errorShown(text("登录返回信息格式错误！"));
        }
    } else if (reply.state() == 3) {
        emit errorShown(text("用户被冻结"));
    } else {
        emit errorShown(text("登录失败，未知原因"));
    }
    emit loginWaitEnded();
}
