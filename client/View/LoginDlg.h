#pragma once
// The login window: it drives the business connection and the login exchange, hands a successful
// login to the main window, owns the tray icon and quits the client. The threads and workers of
// the run belong to the composition root (ClientRoot): the window joins itself to the workers the
// root announces and asks the root to start a session, end it and stop everything.

#include "BackOff.h"
#include "LoginRecords.h"
#include "PackageHead.h"
#include "DataBase.h"

#include <QAbstractSocket>
#include <QDialog>
#include <QHostAddress>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

namespace Ui {
class LoginDlg;
}

class QMenu;
class QAction;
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
class ClientRoot;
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
    static void setBusinessRetryDelays(int first, int second, int last);
    // Which builder and dispatcher kinds the transport start-up makes (bits 0..3, all by default).
    static void setWorkerKinds(int kinds);
    static int workerKinds();
    static QString clientVersion();

    // The partner edition: the registry value ThirdPart is exactly "LumenoRender".
    bool isThirdPartVer();

    // Read-only views for the tray, the tests and the screens.
    int loginState() const { return m_loginState; }
    bool isQuitting() const { return m_bQuitting; }
    MainWindow *mainWindow() const;
    QWidget *currentWindow() const { return m_pCurrentWindow; }
    QString lastTrayMessage() const { return m_strLastTrayMessage; }
    QString trayToolTip() const;
    QMenu *trayMenu() const;
    RecvLogin_c recvLogin() const { return m_recvLogin; }
    ClientRoot *root() const { return m_pRoot; }
    LoginProcess *loginProcess() const;
    TablesProcess *tablesProcess() const;
    SendProcess *sendProcess() const;
    ThreadForCreateCtrl *ctrlCreator() const;
    FormMySettings *settingsPage() const { return m_pFormMySettings; }

    // Where the plug-in locator file and the accelerator's files live on this system.
    static QString pluginLocatorFile();
    static QString acceleratorFolder();
    // The accelerator profile rewrite (Accelerator::rewriteProfile).
    static bool rewriteAcceleratorProfile(const QString &path);

public slots:
    void slotShowCurrentWindow();

    void slotGetDataBase(DataBase *pDataBase, TablesProcess *pTables);
    void slotGetIOByTcp_Business(IOByTcp *pIOByTcp);
    void slotGetSendProcess(SendProcess *pSendProcess);
    void slotGetRecvProcess(RecvProcess *pRecvProcess);
    void slotTransportReady();

    void slotLookupError(QString errDomainName, int farmid, int index);
    void slotConnectedToServer(int farmid, int index);
    void slotShowError(QAbstractSocket::SocketError socketError, int farmid, int index);
    void slotDisconnectedToServer(int farmid, int index);
    void slotTimeToLogin();
    void slotReLogin();

    void slotReceiveData(QByteArray DATA, qlonglong LENGTH);
    void slotRecvSessionId(QByteArray DATA);
    void slotRecvLumenoLogin(QByteArray DATA);
    void slotRecvAutoClearDays(QByteArray DATA);
    void slotSendSetAutoClearDays(int days);
    void slotSendAskAutoClearDays();

    void slotCaptchaClicked();
    void slotLoginTimeout();
    void slotCaptchaTimeout();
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
    void signalConnectToServer_Business(QHostAddress ip, int port, int farmid, int index, farmLinkType_e farmlinktype);
    void signalConnectToServer_Business(QString domainName, int port, int farmid, int index, farmLinkType_e farmlinktype);
    void signalDisconnectToServer_Business(int farmid, int index, farmLinkType_e farmlinktype);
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
    // The first-start guide; the main window shows itself when the guide ends without waking it.
    bool startGuide(const QString &installDir, const QString &program);

    // Connection and session (business link).
    void connectToServer();
    void sendLogin();
    void setTrayOnline();
    void setTrayOffline();
    void setTrayOffline2();
    void setTrayLoggingIn();
    void showTrayMessage(const QString &text, int ms);
    void showError(const QString &text);
    bool isMainWindowCurrent() const;
    QString builtInHost() const;
    void onLinkDown();

    // Login exchange.
    void setDefaultAutoSendResult();
    void startLoginAnimation();
    void stopLoginTimer();
    void startCaptchaAnimation();
    void stopCaptchaTimer();
    void handleLoginReply(const RecvPackageHead_c &head, const QByteArray &body);
    void handleSessionEnd(int state);
    void showCaptchaPicture(const QByteArray &body);
    void loggedOut(const QString &text);
    void showNewVersionNotice(const QString &version, const QString &link);
    void showMessageDialog(const QString &text);
    bool isLoggedIn() const;
    QString findPasswordUrl() const;
    void openUrl(const QString &url);

    // Hand-over.
    void loginSuccess();

    // Partner site.
    void sendLumenoLogin(QString sessionid, QString username, QString password, bool pswIsEncoded, QString captcha);
    void slotPartnerLoginFinished(const PartnerLoginResult_c &result);

    // Start-up pieces.
    void buildTray();

    Ui::LoginDlg *ui;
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
    int m_nConnectError = 0;
    QString m_strUserName;
    QString m_strPassword;
    QPointer<MainWindow> m_pMainWindow;
    QSystemTrayIcon *m_pTrayIcon = nullptr;
    QMenu *m_pTrayMenuOnline = nullptr;
    QMenu *m_pTrayMenuOffline = nullptr;
    QMenu *m_pTrayMenuLogin = nullptr;
    QMenu *m_pTrayMenuLoggingIn = nullptr;
    QAction *m_pActionRestore = nullptr;
    QAction *m_pActionQuit = nullptr;
    QAction *m_pActionSettings = nullptr;
    QAction *m_pActionChangeUser = nullptr;
    QAction *m_pActionReLogin = nullptr;
    bool m_bQuitting = false;
    QWidget *m_pCurrentWindow = nullptr;
    bool m_bDragging = false;
    int m_nDragX = 0;
    int m_nDragY = 0;
    QTimer m_timerLoginAnimation;
    QTimer m_timerCaptchaAnimation;
    int m_nLoginFrame = 1;
    int m_nCaptchaFrame = 1;
    bool m_bNeedCaptcha = false;
    int m_loginState = LOGIN_STATE_START;
    int m_bUseBuiltInServer = 0;
    bool m_bSavedPassword = false;
    RecvLogin_c m_recvLogin;
    QString m_strSessionId;
    QString m_strTitle;
    QString m_strTrayIconOffline;
    QString m_strPartnerToken;
    bool m_bThirdPart = false;
    QString m_strMaxVersions;
    QString m_strLanguage;
    PartnerLogin *m_pPartnerLogin = nullptr;
    QString m_strLastTrayMessage;
    bool m_bConnectionStarted = false;
    QTimer m_timerBusinessRetry;
    BackOff m_businessBackOff;
    void scheduleReconnect();

    ClientRoot *m_pRoot;

    static QString s_strClientVersion;
};
