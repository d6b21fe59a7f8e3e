#pragma once
// The login session without its widgets: the login state, the credentials typed or saved, the
// business link's events and what they do to the state, the login requests (business server or
// partner site) and the partner replies. The login window keeps its widgets: it asks the session to
// log in and shows what the session reports (errors, tray messages, the end of the wait).

#include "LoginRecords.h"

#include <QObject>
#include <QTimer>

#include <functional>

class BusinessConnector;
class ClientRoot;
class PartnerLogin;
struct Login_c;
struct PartnerLoginResult_c;

enum loginState_e {
    LOGIN_STATE_START = 0,
    LOGIN_STATE_CONNECTED = 1,
    LOGIN_STATE_LOGGING_IN = 2,
    LOGIN_STATE_ONLINE = 10,
    LOGIN_STATE_OFFLINE = 11,
    LOGIN_STATE_RELOGIN = 12,
};

class LoginSession : public QObject
{
    Q_OBJECT

public:
    // The window in front: the login window, the main window, or neither (the main window gone).
    enum class Screen { Login, Main, None };

    LoginSession(ClientRoot *root, bool partner, QObject *parent = nullptr);

    static void setClientVersion(const QString &version);
    static QString clientVersion();

    // Asked whenever a step depends on the window in front.
    void setScreenProbe(std::function<Screen()> probe) { m_screen = std::move(probe); }

    int state() const { return m_state; }
    void setState(int state) { m_state = state; }
    bool isLoggedIn() const;
    void setQuitting() { m_bQuitting = true; }
    // The business exchange is joined: the first connection starts (once).
    void connectFirst();

    // Credentials: the typed password, or a digest (the saved one, or the hash of the login that
    // held) that is one name's password and goes under that name only.
    void setUserName(const QString &name);
    void setPassword(const QString &typed);
    void setSavedPassword(const QString &digest, const QString &owner);
    QString password() const { return m_strPassword; }
    bool isPasswordSaved() const { return m_bSavedPassword; }
    void setAutoLogin(bool on) { m_bAutoLogin = on; }
    void setMaxVersions(const QString &versions) { m_strMaxVersions = versions; }
    QString partnerToken() const { return m_strPartnerToken; }
    // The partner edition has the session id its login signs.
    bool hasPartnerSession() const { return !m_strSessionId.isEmpty(); }
    const RecvLogin_c &recvLogin() const { return m_recvLogin; }

    // Automatic sending of results is on unless the user set it (the login button asks first).
    void setDefaultAutoSendResult();
    // The login button: false while no link is up (a connection is asked for at the start).
    bool readyToLogin(const QString &startLog);
    void login();
    // The captcha page's button: false when nothing could be sent.
    bool loginWithCaptcha(const QString &captcha);
    // A reply to the login came: another one may be sent.
    void loginReplyArrived() { m_bLoginSent = false; }
    // The login reply's record; false when the body does not hold one.
    bool takeLoginRecord(const QByteArray &body);
    // The wait for a login answer is over: before a login, back to connected.
    void loginWaitOver();
    // The login to keep after a success (the password hashed once; kept only when it is saved).
    Login_c rememberLogin(const QString &userName, bool autoLogin, bool savePassword);
    // The version is too old to go on: no more timed logins.
    void stopReLoginTimer() { m_timerReLogin.stop(); }

public slots:
    void slotTimeToLogin();
    void slotReLogin();
    void slotRecvSessionId(QByteArray DATA);
    void slotRecvLumenoLogin(QByteArray DATA);

signals:
    void signalSendLogin(QString strversion, QString strusername, QString strpassword, QString strCaptcha,
                         bool pswIsEncoded, bool useOldSn, QString maxVersions);
    void signalSendAskSessionId(QString clientversion);
    void signalSendMachineInfo(int logid, QString maxVersions);

    // What the window shows.
    void errorShown(QString text);
    void errorCleared();
    void trayMessage(QString text, int ms);
    void trayOffline(bool atLoginWindow);
    void mainWindowOffline();
    void loginWaitEnded();
    void autoLoginDue();
    void loginAccepted();
    void newVersionRequired(QString version);

private:
    bool mainCurrent() const { return m_screen() == Screen::Main; }
    bool loginCurrent() const { return m_screen() == Screen::Login; }
    void onLookupFailed();
    void onLinkUp();
    void onLinkError(int code);
    void onLinkClosed();
    void onLinkDown();
    void holdDigestToItsName();
    void sendLogin();
    void resendLogin();
    void sendPartnerLogin(const QString &captcha);
    void onPartnerLoginFinished(const PartnerLoginResult_c &result);

    ClientRoot *m_pRoot;
    BusinessConnector *m_pLink;
    PartnerLogin *m_pPartnerLogin;
    std::function<Screen()> m_screen;
    QTimer m_timerReLogin;
    int m_state = LOGIN_STATE_START;
    bool m_bThirdPart;
    bool m_bQuitting = false;
    bool m_bConnectionStarted = false;
    bool m_bLoginSent = false;
    bool m_bAutoLogin = false;
    bool m_bSavedPassword = false;
    QString m_strUserName;
    QString m_strPassword;
    QString m_strDigestOwner;   // the name the digest in m_strPassword is the password of
    QString m_strSessionId;
    QString m_strMaxVersions;
    QString m_strPartnerToken;
    RecvLogin_c m_recvLogin;

    static QString s_strClientVersion;
};
