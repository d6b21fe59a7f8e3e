#pragma once
// The login window: its widgets and login states. It drives the login exchange, hands a successful
// login to the main window, shows the tray icon and quits the client. The threads and workers of
// the run belong to the composition root (ClientRoot): the window joins itself to the workers the
// root announces, follows the business link through the root's BusinessConnector and asks the
// root to start a session, end it and stop everything. LoginDlg.cpp holds the window, the tray,
// the hand-over and quitting; LoginDlgSession.cpp the login states and the replies.

#include "BusinessConnector.h"
#include "ClientRoot.h"
#include "LoginRecords.h"
#include "PackageHead.h"
#include "DataBase.h"

#include <QDialog>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

namespace Ui {
class LoginDlg;
}

class QJsonObject;
class QMenu;
class FrameAnimation;
class LoginTray;
class PartnerLogin;
struct PartnerLoginResult_c;
class Dialog;
class FormMySettings;
class FormPluginManage;
class FormLoginByOtherMsg;
class MainWindow;
class DataBase;
class IOByTcp;
class TablesProcess;
class ThreadForCreateCtrl;
class LoginProcess;
class SendProcess;
class SendProcess_FileUpload;
class SendProcess_FileDownload;
class SendProcess_WebDisk;
class RecvProcess;
class RecvProcess_FileUpload;
class RecvProcess_FileDownload;
class RecvProcess_WebDisk;

enum loginState_e {
    LOGIN_STATE_START = 0,
    LOGIN_STATE_CONNECTED = 1,
    LOGIN_STATE_LOGGING_IN = 2,
    LOGIN_STATE_ONLINE = 10,
    LOGIN_STATE_OFFLINE = 11,
    LOGIN_STATE_RELOGIN = 12,
};

class LoginDlg : public QDialog
{
    Q_OBJECT

public:
    // With a root of its own (tests, tools); the program hands it the one of main().
    explicit LoginDlg(QWidget *parent = nullptr);
    explicit LoginDlg(ClientRoot *root, QWidget *parent = nullptr);
    ~LoginDlg() override;

    static void setClientVersion(const QString &version);
    // The business link's reconnection delays in ms (1000, 5000, 25000 unless changed).
    static void setBusinessRetryDelays(int first, int second, int last)
    {
        BusinessConnector::setRetryDelays(first, second, last);
    }
    // Which builder and dispatcher kinds the transport start-up makes (bits 0..3, all by default).
    static void setWorkerKinds(int kinds) { ClientRoot::setWorkerKinds(kinds); }
    static int workerKinds() { return ClientRoot::workerKinds(); }
    static QString clientVersion();

    // The partner edition: the registry value ThirdPart is exactly "LumenoRender".
    bool isThirdPartVer();

    // Read-only views for the tray, the tests and the screens.
    int loginState() const { return m_loginState; }
    bool isQuitting() const { return m_bQuitting; }
    MainWindow *mainWindow() const;
    QWidget *currentWindow() const { return m_pCurrentWindow; }
    QString lastTrayMessage() const;
    QString trayToolTip() const;
    QMenu *trayMenu() const;
    RecvLogin_c recvLogin() const { return m_recvLogin; }
    ClientRoot *root() const { return m_pRoot; }
    LoginProcess *loginProcess() const { return m_pRoot->loginProcess(); }
    TablesProcess *tablesProcess() const { return m_pRoot->tables(); }
    SendProcess *sendProcess() const { return m_pRoot->workers().send; }
    ThreadForCreateCtrl *ctrlCreator() const { return m_pRoot->ctrlCreator(); }
    FormMySettings *settingsPage() const { return m_pFormMySettings; }

public slots:
    void slotShowCurrentWindow();

    void slotGetDataBase(DataBase *pDataBase, TablesProcess *pTables);
    void slotGetSendProcess(SendProcess *pSendProcess);
    void slotGetRecvProcess(RecvProcess *pRecvProcess);
    void slotTransportReady();

    // The business link's events, through the root's BusinessConnector.
    void slotLookupError();
    void slotConnectedToServer();
    void slotShowError(int code);
    void slotDisconnectedToServer();
    void slotTimeToLogin();
    void slotReLogin();

    void slotReceiveData(QByteArray DATA, qlonglong LENGTH);
    void slotRecvSessionId(QByteArray DATA);
    void slotRecvLumenoLogin(QByteArray DATA);
    void slotRecvAutoClearDays(QByteArray DATA);
    void slotSendSetAutoClearDays(int days);
    void slotSendAskAutoClearDays();

    void slotCaptchaClicked();
    void slotPassWordChanged(QString txt);
    void slotFocusIn_PassWord();
    void slotFocusOut_PassWord();
    void slotCancelLogin() {}
    void slotUpdateReg() {}
    void slotTest();

    void slotTrayiconActivated(QSystemTrayIcon::ActivationReason reason);
    void slotRestore();
    void slotShutDownCheck();
    void slotShutdown();
    void slotNewVersion();
    void slotOpenSetParamDlg();
    void slotShowPlgList();
    void slotHideSettings();
    void slotHideLoginByOtherMsgDlg();
    void slotChangeUser();

    void on_m_pushButtonLogin_clicked();
    void on_m_pushButtonDetermine_clicked();
    void on_m_checkBoxSavePassword_clicked();
    void on_m_checkBoxAutoLogin_clicked();
    void on_closeBtn_clicked();
    void on_minimizeBtn_clicked();
    void on_m_pushButtonChangePage_clicked();
    void on_forgetPswBtn_clicked();
    void on_regBtn_clicked();

signals:
    void signalSendLogin(QString strversion, QString strusername, QString strpassword, QString strCaptcha,
                         bool pswIsEncoded, bool useOldSn, QString maxVersions);
    void signalSendAskNewCaptcha();
    void signalSendSetAutoClearDays(int days);
    void signalSendAskAutoClearDays();
    void signalSendAskSessionId(QString clientversion);
    void signalSendMachineInfo(int logid, QString maxVersions);
    // A web page the window asked the system browser to open (tests watch it).
    void signalOpenedUrl(QString url);

protected:
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Connection and session (business link).
    void sendLogin();
    void resendLogin();
    void setTrayOnline();
    void setTrayOffline();
    void setTrayOffline2();
    void setTrayLoggingIn();
    void showTrayMessage(const QString &text, int ms);
    void showError(const QString &text);
    bool isMainWindowCurrent() const;
    void onLinkDown();

    // Login exchange.
    void setDefaultAutoSendResult();
    void startLoginAnimation();
    void stopLoginTimer();
    void startCaptchaAnimation();
    void stopCaptchaTimer();
    void handleLoginReply(const RecvPackageHead_c &head, const QByteArray &body);
    void handleVersionReply(int state, const QJsonObject &obj);
    void handleSessionEnd(int state);
    void showCaptchaPicture(const QByteArray &body);
    void loggedOut(const QString &text);
    void showNewVersionNotice(const QString &version, const QString &link);
    void showMessageDialog(const QString &text);
    bool isLoggedIn() const;
    void openUrl(const QString &url);

    // Hand-over.
    void loginSuccess();

    // Partner site.
    void sendLumenoLogin(QString sessionid, QString username, QString password, bool pswIsEncoded, QString captcha);
    void slotPartnerLoginFinished(const PartnerLoginResult_c &result);

    // Start-up pieces.
    void buildTray();

    Ui::LoginDlg *ui;
    ClientRoot *m_pRoot;
    BusinessConnector *m_pLink;
    LoginTray *m_pTray = nullptr;
    FrameAnimation *m_pLoginAnimation = nullptr;
    FrameAnimation *m_pCaptchaAnimation = nullptr;
    Dialog *m_pSettingsDialog = nullptr;
    FormMySettings *m_pFormMySettings = nullptr;
    Dialog *m_pPluginDialog = nullptr;
    FormPluginManage *m_pFormPluginManage = nullptr;
    Dialog *m_pLoginByOtherDialog = nullptr;
    FormLoginByOtherMsg *m_pFormLoginByOtherMsg = nullptr;
    Login_c m_login;
    bool m_bAutoLogin = false;
    QTimer m_timerReLogin;
    bool m_bLoginSent = false;
    QString m_strUserName;
    QString m_strPassword;
    QPointer<MainWindow> m_pMainWindow;
    bool m_bQuitting = false;
    QWidget *m_pCurrentWindow = nullptr;
    bool m_bDragging = false;
    int m_nDragX = 0;
    int m_nDragY = 0;
    bool m_bNeedCaptcha = false;
    int m_loginState = LOGIN_STATE_START;
    bool m_bSavedPassword = false;
    RecvLogin_c m_recvLogin;
    QString m_strSessionId;
    QString m_strTitle;
    QString m_strPartnerToken;
    bool m_bThirdPart = false;
    QString m_strMaxVersions;
    QString m_strLanguage;
    PartnerLogin *m_pPartnerLogin = nullptr;
    bool m_bConnectionStarted = false;

    static QString s_strClientVersion;
};
