#pragma once
// The login window: its widgets, the tray icon, the hand-over to the main window and quitting.
// The threads and workers belong to the composition root (ClientRoot); the login state, the
// credentials and the business link's events to a LoginSession (client/App), whose reports the
// window shows; the dialogs it shares with the main window to SharedDialogs. LoginDlg.cpp holds the window, the tray, the hand-over and quitting; LoginDlgSession.cpp
// the login page and the login replies.

#include "BusinessConnector.h"
#include "ClientRoot.h"
#include "ClientSettings.h"
#include "DataBase.h"
#include "LoginSession.h"
#include "LoginTray.h"
#include "PackageHead.h"
#include "SharedDialogs.h"
#include "WindowDrag.h"

#include <QDialog>
#include <QPointer>
#include <QSystemTrayIcon>

namespace Ui {
class LoginDlg;
}

class QJsonObject;
class QMenu;
class FrameAnimation;
class MainWindow;

class LoginDlg : public QDialog
{
    Q_OBJECT

public:
    // With a root of its own (tests, tools); the program hands it the one of main().
    explicit LoginDlg(QWidget *parent = nullptr);
    explicit LoginDlg(ClientRoot *root, QWidget *parent = nullptr);
    ~LoginDlg() override;

    static void setClientVersion(const QString &version) { LoginSession::setClientVersion(version); }
    static QString clientVersion() { return LoginSession::clientVersion(); }
    // The business link's reconnection delays in ms (1000, 5000, 25000 unless changed).
    static void setBusinessRetryDelays(int first, int second, int last)
    {
        BusinessConnector::setRetryDelays(first, second, last);
    }
    // Which builder and dispatcher kinds the transport start-up makes (bits 0..3, all by default).
    static void setWorkerKinds(int kinds) { ClientRoot::setWorkerKinds(kinds); }
    static int workerKinds() { return ClientRoot::workerKinds(); }

    // The partner edition: the registry value ThirdPart is exactly "LumenoRender".
    bool isThirdPartVer() { return m_bThirdPart = ClientSettings::isPartnerEdition(); }

    // Read-only views for the tray, the tests and the screens.
    int loginState() const { return m_pSession->state(); }
    bool isQuitting() const { return m_bQuitting; }
    MainWindow *mainWindow() const;
    QWidget *currentWindow() const { return m_pCurrentWindow; }
    QString lastTrayMessage() const { return m_pTray->lastMessage(); }
    QString trayToolTip() const { return m_pTray->toolTip(); }
    QMenu *trayMenu() const { return m_pTray->menu(); }
    RecvLogin_c recvLogin() const { return m_pSession->recvLogin(); }
    ClientRoot *root() const { return m_pRoot; }
    LoginSession *session() const { return m_pSession; }
    LoginProcess *loginProcess() const { return m_pRoot->loginProcess(); }
    TablesProcess *tablesProcess() const { return m_pRoot->tables(); }
    SendProcess *sendProcess() const { return m_pRoot->workers().send; }
    ThreadForCreateCtrl *ctrlCreator() const { return m_pRoot->ctrlCreator(); }
    FormMySettings *settingsPage() const { return m_pDialogs->settingsPage(); }

public slots:
    void slotShowCurrentWindow();

    void slotGetDataBase(DataBase *pDataBase, TablesProcess *pTables);
    void slotGetSendProcess(SendProcess *pSendProcess);
    void slotGetRecvProcess(RecvProcess *pRecvProcess);
    void slotTransportReady() { m_pSession->connectFirst(); }

    void slotReceiveData(QByteArray DATA, qlonglong LENGTH);
    void slotCaptchaClicked();
    void slotPassWordChanged(QString txt);
    void slotUserNameEdited();
    void slotFocusIn_PassWord() { setAttribute(Qt::WA_InputMethodEnabled, false); }
    void slotFocusOut_PassWord() { setAttribute(Qt::WA_InputMethodEnabled, true); }
    void slotTest() { m_pLink->disconnectLink(); }

    void slotTrayiconActivated(QSystemTrayIcon::ActivationReason reason);
    void slotRestore() { m_pCurrentWindow->activateWindow(); m_pCurrentWindow->showNormal(); m_pCurrentWindow->raise(); }
    void slotShutDownCheck();
    void slotShutdown();
    void slotNewVersion() { slotShutdown(); }
    void slotOpenSetParamDlg() { m_pDialogs->showSettings(); }
    void slotChangeUser();

    void on_m_pushButtonLogin_clicked();
    void on_m_pushButtonDetermine_clicked();
    void on_m_checkBoxSavePassword_clicked();
    void on_m_checkBoxAutoLogin_clicked();
    void on_closeBtn_clicked() { close(); }
    void on_minimizeBtn_clicked() { showMinimized(); }
    void on_m_pushButtonChangePage_clicked();
    void on_forgetPswBtn_clicked();
    void on_regBtn_clicked();

signals:
    void signalSendAskNewCaptcha();
    // A web page the window asked the system browser to open (tests watch it).
    void signalOpenedUrl(QString url);

protected:
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override { m_drag.move(this, event); }
    void mouseReleaseEvent(QMouseEvent *event) override { m_drag.release(this, event); }
    void keyPressEvent(QKeyEvent *event) override;

private:
    LoginSession::Screen screen() const;
    void showError(const QString &text);
    void clearError();
    void setTrayOffline(bool atLoginWindow) { m_pTray->setOffline(this, atLoginWindow); }
    void joinSession();
    void startLoginAnimation();
    void stopLoginTimer();
    void handleLoginReply(const RecvPackageHead_c &head, const QByteArray &body);
    void handleVersionReply(int state, const QJsonObject &obj);
    void handleSessionEnd(int state);
    void showCaptchaPicture(const QByteArray &body);
    void loggedOut(const QString &text);
    void showNewVersionNotice(const QString &version, const QString &link);
    void showNewVersionRequired(const QString &version);
    void openUrl(const QString &url);
    void clearPasswordBox();
    void loginSuccess();
    void buildTray();
    // A tray the user can reach: one the desktop offers, with the client's icon in it.
    bool trayShown() const;
    // The quit up to closing the window, whose close then ends the client.
    void beginQuit();

    Ui::LoginDlg *ui;
    ClientRoot *m_pRoot;
    BusinessConnector *m_pLink;
    LoginSession *m_pSession = nullptr;
    SharedDialogs *m_pDialogs = nullptr;
    LoginTray *m_pTray = nullptr;
    FrameAnimation *m_pLoginAnimation = nullptr;
    FrameAnimation *m_pCaptchaAnimation = nullptr;
    QPointer<MainWindow> m_pMainWindow;
    QWidget *m_pCurrentWindow = nullptr;
    WindowDrag m_drag;
    bool m_bQuitting = false;
    bool m_bNeedCaptcha = false;
    bool m_bThirdPart = false;
    // The saved login shown: its digest in the password box, its options in the check boxes.
    bool m_bPasswordBoxShowsDigest = false;
    bool m_bSavedOptionsShown = false;
    QString m_strTitle;
};
