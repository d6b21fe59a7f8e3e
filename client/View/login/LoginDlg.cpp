/*
 * Ties the login session, the workers and the tray to one window and carries the client from
 * start-up to quitting. LoginSession keeps the login state and reports by signals, ClientRoot
 * announces the workers, and the slots here join both to the widgets. An accepted login reaches
 * loginSuccess, which builds the main window or brings an existing one back online.
 * m_pCurrentWindow is the window the tray acts on, and m_pMainWindow is null while no main window
 * is in use. beginQuit sets m_bQuitting, which turns the next close into the end of the program.
 */
#include "LoginDlg.h"

// The login window: its widgets, the workers it joins, the tray, the hand-over to the main window,
// the user switch and quitting. The login page and the replies are in LoginDlgSession.cpp.

#include "ui_LoginDlg.h"

#include "ButtonSlots.h"
#include "ClientSettings.h"
#include "CommonFunc.h"
#include "Desktop.h"
#include "FirstStartGuide.h"
#include "FormMySettings.h"
#include "FrameAnimation.h"
#include "LineEditPassword.h"
#include "LoginNotices.h"
#include "MainWindow.h"
#include "PluginLocator.h"
#include "RecvProcess.h"
#include "SendProcess.h"
#include "TablesProcess.h"
#include "Wiring.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace {
const char kSavedPasswordPlaceholder[] = "90317645";
} // namespace

// ================================================================ construction and start-up

LoginDlg::LoginDlg(QWidget *parent)
    : LoginDlg(nullptr, parent)
{
}

// A null root makes the window create its own, as its child, and start it below; a root passed in
// is left for the caller to start. m_pLink is taken from m_pRoot, so m_pRoot must stay declared
// before it in the class.
LoginDlg::LoginDlg(ClientRoot *root, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::LoginDlg)
    , m_pRoot(root ? root : new ClientRoot(this))
    , m_pLink(m_pRoot->businessConnector())
{
    ui->setupUi(this);
    connectButtons(this, {
        {ui->m_pushButtonLogin, &LoginDlg::on_m_pushButtonLogin_clicked},
        {ui->m_pushButtonDetermine, &LoginDlg::on_m_pushButtonDetermine_clicked},
        {ui->m_checkBoxSavePassword, &LoginDlg::on_m_checkBoxSavePassword_clicked},
        {ui->m_checkBoxAutoLogin, &LoginDlg::on_m_checkBoxAutoLogin_clicked},
        {ui->closeBtn, &LoginDlg::on_closeBtn_clicked},
        {ui->minimizeBtn, &LoginDlg::on_minimizeBtn_clicked},
        {ui->m_pushButtonChangePage, &LoginDlg::on_m_pushButtonChangePage_clicked},
        {ui->forgetPswBtn, &LoginDlg::on_forgetPswBtn_clicked},
        {ui->regBtn, &LoginDlg::on_regBtn_clicked},
    });

    m_bThirdPart = isThirdPartVer();
    ui->m_labelErrorMsg->hide();
    ui->stackedWidget->setCurrentWidget(ui->m_pageLogin);
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    m_pDialogs = new SharedDialogs(this);
    PluginLocator::write(QCoreApplication::applicationFilePath());
    const QString language = ClientSettings::language();
    m_pLink->setLanguage(language);
    if (m_bThirdPart) {
        m_strTitle = tr("Korvane•Lumeno渲版");
        setWindowTitle(m_strTitle);
    } else {
        m_strTitle = tr("Korvane");
        if (language != QLatin1String("en-us")) {
            ui->logoWidget1->setStyleSheet(QStringLiteral(
                "background-repeat:notrepeat;background-image:url(:/resources/4.5.3/login/logo.gif);background-position: top left;margin-left:92px;"));
        } else {
            ui->logoWidget1->setStyleSheet(QStringLiteral(
                "background-repeat:notrepeat;background-image:url(:/resources/4.5.3/login/logo_En.png);background-position: top left;margin-left:92px;"));
            ui->forgetPswBtn->setStyleSheet(QStringLiteral("QWidget{font-size:10px;}"));
        }
    }

    buildTray();
    m_pLoginAnimation = new FrameAnimation(ui->m_labelFlash, this);
    m_pCaptchaAnimation = new FrameAnimation(ui->m_labelCaptchaPic, this);
    m_pCurrentWindow = this;
    setTrayOffline(true);
    ui->regBtn->setFocusPolicy(Qt::NoFocus);
    ui->forgetPswBtn->setFocusPolicy(Qt::NoFocus);

    // The window joins itself to the workers the root announces; the root owns them all.
    wireTable({
        wire(m_pRoot, &ClientRoot::signalStoreReady, this, &LoginDlg::slotGetDataBase, Qt::DirectConnection, "login window: store"),
        wire(m_pRoot, &ClientRoot::signalSendProcessReady, this, &LoginDlg::slotGetSendProcess, Qt::DirectConnection, "login window: SendProcess"),
        wire(m_pRoot, &ClientRoot::signalRecvProcessReady, this, &LoginDlg::slotGetRecvProcess, Qt::DirectConnection, "login window: RecvProcess"),
        wire(m_pRoot, &ClientRoot::signalTransportReady, this, &LoginDlg::slotTransportReady, Qt::DirectConnection, "login window: transport ready"),
    });
    // Before start(): the root may announce workers from there on, and the slots wired above use
    // m_pSession at once. The direct connections make those slots run inside the root's emit, so
    // the window's wires are in place when it returns.
    joinSession();
    if (!root)
        m_pRoot->start();

    connect(ui->m_labelCaptchaPic, &LabelCaptcha::signalClicked, this, &LoginDlg::slotCaptchaClicked);
    connect(ui->m_lineEditPassWord, &QLineEdit::textChanged, this, &LoginDlg::slotPassWordChanged);
    // The user's edits only: the store's own setText is no edit.
    connect(ui->m_lineEditUserName, &QLineEdit::textEdited, this, &LoginDlg::slotUserNameEdited);

    m_pCurrentWindow->showNormal();
    m_pCurrentWindow->activateWindow();
    ui->m_lineEditUserName->setPlaceholderText(tr("用户名"));
    // Blocked so that slotPassWordChanged does not take this filling for an edit by the user.
    ui->m_lineEditPassWord->blockSignals(true);
    ui->m_lineEditPassWord->setText(QLatin1String(kSavedPasswordPlaceholder));
    ui->m_lineEditPassWord->blockSignals(false);
    connect(ui->m_lineEditPassWord, &LineEditPassword::signalFocusIn_PassWord, this, &LoginDlg::slotFocusIn_PassWord);
    connect(ui->m_lineEditPassWord, &LineEditPassword::signalFocusOut_PassWord, this, &LoginDlg::slotFocusOut_PassWord);
    ui->m_lineEditUserName->setFocus(Qt::OtherFocusReason);
}

// The session's reports become the window's texts, tray and pages.
void LoginDlg::joinSession()
{
    m_pSession = new LoginSession(m_pRoot, m_bThirdPart, this);
    m_pSession->setMaxVersions(m_pDialogs->maxVersions());
    m_pSession->setScreenProbe([this] { return screen(); });
    LoginSession *s = m_pSession;
    connect(s, &LoginSession::errorShown, this, &LoginDlg::showError);
    connect(s, &LoginSession::errorCleared, this, &LoginDlg::clearError);
    connect(s, &LoginSession::trayMessage, m_pTray, &LoginTray::showMessage);
    connect(s, &LoginSession::trayOffline, this, &LoginDlg::setTrayOffline);
    connect(s, &LoginSession::mainWindowOffline, this, [this] { m_pMainWindow->setOfflineState(); });
    connect(s, &LoginSession::loginWaitEnded, this, &LoginDlg::stopLoginTimer);
    connect(s, &LoginSession::autoLoginDue, this, &LoginDlg::on_m_pushButtonLogin_clicked);
    connect(s, &LoginSession::loginAccepted, this, &LoginDlg::loginSuccess);
    connect(s, &LoginSession::newVersionRequired, this, &LoginDlg::showNewVersionRequired);
}

LoginDlg::~LoginDlg()
{
    // closeEvent calls stopAll before quitting too, so it must bear a second call. The main window
    // has no parent and is deleted here, unless a quit or a user switch has already set the
    // pointer to null.
    m_pRoot->stopAll();
    delete m_pMainWindow;
    delete ui;
}

MainWindow *LoginDlg::mainWindow() const
{
    return m_pMainWindow.data();
}

LoginSession::Screen LoginDlg::screen() const
{
    // After beginQuit from the main window neither test holds: m_pMainWindow is null and the
    // current window is not this one, so the answer is None.
    if (m_pMainWindow && m_pCurrentWindow == m_pMainWindow.data())
        return LoginSession::Screen::Main;
    return m_pCurrentWindow == this ? LoginSession::Screen::Login : LoginSession::Screen::None;
}

void LoginDlg::buildTray()
{
    m_pTray = new LoginTray(m_strTitle, m_bThirdPart, this);
    connect(m_pTray, &LoginTray::activated, this, &LoginDlg::slotTrayiconActivated);
    connect(m_pTray, &LoginTray::restoreAsked, this, &LoginDlg::slotRestore);
    connect(m_pTray, &LoginTray::quitAsked, this, &LoginDlg::slotShutDownCheck);
    connect(m_pTray, &LoginTray::settingsAsked, this, &LoginDlg::slotOpenSetParamDlg);
    connect(m_pTray, &LoginTray::changeUserAsked, this, &LoginDlg::slotChangeUser);
    // The lambda reads m_pSession when the entry is used; the tray is built before the session
    // exists, so a direct connection to it could not be made here.
    connect(m_pTray, &LoginTray::reLoginAsked, this, [this] { m_pSession->slotReLogin(); });
}

// ================================================================ workers arrive

void LoginDlg::slotGetDataBase(DataBase *pDataBase, TablesProcess *pTables)
{
    Q_UNUSED(pTables)
    Login_c saved = pDataBase ? pDataBase->readRecentUserInfo() : Login_c();
    // The user-name box has had the keys since the window showed: what it holds by now the user
    // typed, and stays. A saved login is its own name's: beside another name its password and
    // options are not used.
    QLineEdit *name = ui->m_lineEditUserName;
    const QString typed = name->text();
    // With "bob" saved, a typed "ann" empties saved and the rest runs as if nothing had been
    // stored; a typed "bob" keeps the password and options and leaves the box's text alone.
    if (!typed.isEmpty() && typed != saved.username)
        saved = Login_c();
    if (saved.username.isEmpty()) {
        clearPasswordBox();
        ui->m_checkBoxAutoLogin->setChecked(false);
        ui->m_checkBoxSavePassword->setChecked(false);
    } else {
        if (typed.isEmpty()) {
            name->setText(saved.username);
            // Shown, not typed: a name typed next replaces it.
            name->selectAll();
        }
        ui->m_checkBoxAutoLogin->setChecked(saved.autologin);
        ui->m_checkBoxSavePassword->setChecked(saved.savepsw);
    }
    m_pSession->setAutoLogin(ui->m_checkBoxAutoLogin->isChecked());
    m_bSavedOptionsShown = !saved.username.isEmpty();
    if (saved.password.isEmpty())
        clearPasswordBox();
    // Set after the clearing above. The session gets the password together with the name it
    // belongs to; for a dropped login both are empty.
    m_bPasswordBoxShowsDigest = !saved.password.isEmpty();
    m_pSession->setSavedPassword(saved.password, saved.username);
}

void LoginDlg::slotGetSendProcess(SendProcess *pSendProcess)
{
    SendProcess *o = pSendProcess;
    FormMySettings *page = m_pDialogs->settingsPage();
    const Qt::ConnectionType a = Qt::AutoConnection;
    wireTable({
        wire(m_pSession, &LoginSession::signalSendLogin, o, &SendProcess::slotSendLogin, a, "login window: login"),
        wire(this, &LoginDlg::signalSendAskNewCaptcha, o, &SendProcess::slotSendAskNewCaptcha, a, "login window: new captcha"),
        wire(page, &FormMySettings::signalSendSetAutoClearDays, o, &SendProcess::slotSendSetAutoClearDays, a, "login window: set clear days"),
        wire(page, &FormMySettings::signalSendAskAutoClearDays, o, &SendProcess::slotSendAskAutoClearDays, a, "login window: ask clear days"),
        wire(m_pSession, &LoginSession::signalSendAskSessionId, o, &SendProcess::slotSendAskSessionId, a, "login window: ask session id"),
        wire(m_pSession, &LoginSession::signalSendMachineInfo, o, &SendProcess::slotSendMachineInfo, a, "login window: machine info"),
    });
}

void LoginDlg::slotGetRecvProcess(RecvProcess *pRecvProcess)
{
    // Replies part ways here: login data comes to this window, the session id and the partner
    // login go straight to m_pSession, and the clear days to the shared dialogs. With
    // AutoConnection the signals of a worker in another thread are queued, so the slots run in
    // their receiver's thread.
    RecvProcess *o = pRecvProcess;
    const Qt::ConnectionType a = Qt::AutoConnection;
    wireTable({
        wire(o, &RecvProcess::signalRecvLoginData, this, &LoginDlg::slotReceiveData, a, "login window: login reply"),
        wire(o, &RecvProcess::signalRecvAutoClearDays, m_pDialogs, &SharedDialogs::slotRecvAutoClearDays, a, "login window: clear days"),
        wire(o, &RecvProcess::signalRecvSessionId, m_pSession, &LoginSession::slotRecvSessionId, a, "login window: session id"),
        wire(o, &RecvProcess::signalRecvLumenoLogin, m_pSession, &LoginSession::slotRecvLumenoLogin, a, "login window: partner login"),
    });
}

// ================================================================ hand-over after a login

void LoginDlg::loginSuccess()
{
    const RecvLogin_c &login = m_pSession->recvLogin();
    // A main window that already exists means the session is coming back: it is switched online
    // again instead of being built anew, and the remembered login is not rewritten. A second
    // acceptance while online changes nothing.
    if (m_pMainWindow) {
        if (m_pSession->state() == LOGIN_STATE_ONLINE)
            return;
        m_pMainWindow->setOnlineState();
        m_pSession->setState(LOGIN_STATE_ONLINE);
        m_pTray->setOnline(m_pMainWindow);
        m_pRoot->takeLaterLogin(login);
        m_pRoot->sessionOnline(false);
        m_pMainWindow->setPartnerToken(m_pSession->partnerToken());
        m_pMainWindow->afterLoginHook();
        return;
    }

    m_pSession->rememberLogin(ui->m_lineEditUserName->text(), ui->m_checkBoxAutoLogin->isChecked(),
                              ui->m_checkBoxSavePassword->isChecked());
    // No parent, so hiding the login window does not touch it, and it has to be ended explicitly:
    // by the destructor, by beginQuit, or by slotChangeUser through endSession.
    m_pMainWindow = new MainWindow(nullptr);
    m_pCurrentWindow = m_pMainWindow;
    m_pMainWindow->setPartnerToken(m_pSession->partnerToken());
    const TransportWorkers_c &w = m_pRoot->workers();
    m_pMainWindow->setSendProcess(w.send, w.sendUpload, w.sendDownload, w.sendWebDisk);
    m_pMainWindow->setRecvProcess(w.recv, w.recvUpload, w.recvDownload, w.recvWebDisk);
    m_pMainWindow->setThreadForCreateCtrl(m_pRoot->ctrlCreator());
    m_pMainWindow->setTablesProcess(m_pRoot->tables());
    m_pRoot->startSession(login);
    m_pRoot->attachMainWindow(m_pMainWindow);
    m_pMainWindow->setUserName(login.nickname);
    m_pMainWindow->setPassword(m_pSession->password());
    m_pMainWindow->initView(m_pTray->icon(), login.qq, login.user_type, login.user_id, m_bThirdPart);
    m_pMainWindow->setSettingsDialog(m_pDialogs->settingsDialog(), m_pDialogs->settingsPage());
    m_pMainWindow->setPluginManageDialog(m_pDialogs->pluginDialog(), m_pDialogs->pluginPage());
    hide();

    // A guide that ends without reaching the client (crashed, killed, no answer to its call) would
    // leave the client hidden with no tray icon: show it then. A woken client is already visible.
    const bool guideStarted = FirstStartGuide::startIfFirstRun(this, [this] {
        // May run much later, even after a user switch, so it works on whatever window is current
        // then. slotShowCurrentWindow also brings back the tray icon that is hidden below.
        if (m_pCurrentWindow && !m_pCurrentWindow->isVisible())
            slotShowCurrentWindow();
    });
    // Without a running guide nobody would wake the client: show the main window at once.
    if (!guideStarted)
        m_pMainWindow->show();
    m_pTray->setOnline(m_pMainWindow);
    if (guideStarted)
        m_pTray->icon()->hide();
    // The main window's quit goes straight to slotShutdown, without the question slotShutDownCheck
    // asks about pending transfers.
    connect(m_pMainWindow, &MainWindow::signalQuit, this, &LoginDlg::slotShutdown);
    m_pSession->setState(LOGIN_STATE_ONLINE);
    m_pMainWindow->setOnlineState();
    m_pRoot->sessionOnline(true);
    m_pMainWindow->afterLoginHook();
}

// ================================================================ window, tray, user switch, quitting

void LoginDlg::closeEvent(QCloseEvent *event)
{
    // 退出 lives in the tray's menu: without a tray to show it, nothing else could end the client
    // from the login window, so its close quits as that 退出 would, at once.
    if (!m_bQuitting && m_pCurrentWindow == this && !trayShown())
        beginQuit();
    // The flag comes from slotShutdown, which calls beginQuit before close(), or from the
    // beginQuit just above.
    if (m_bQuitting) {
        if (m_pMainWindow) {
            m_pMainWindow->deleteLater();
            m_pMainWindow = nullptr;
        }
        event->accept();
        m_pRoot->stopAll();
        QCoreApplication::quit();
        return;
    }
    event->ignore();
    // Without a tray nothing would bring a hidden window back: the task bar keeps it.
    if (trayShown())
        hide();
    else
        showMinimized();
}

void LoginDlg::mousePressEvent(QMouseEvent *event)
{
    // The balloon was placed in screen coordinates. Moving the focus to the name box before a drag
    // makes LineEditPassword::focusOutEvent hide it while caps lock is on.
    if (m_drag.press(this, event) && LineEditPassword::isBalloonVisible())
        ui->m_lineEditUserName->setFocus(Qt::OtherFocusReason);
}

void LoginDlg::keyPressEvent(QKeyEvent *event)
{
    // Other keys end here without reaching QDialog, so Escape does not dismiss the window.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    if (ui->stackedWidget->currentWidget() == ui->m_pageLogin) {
        if (ui->m_pushButtonLogin->isEnabled())
            on_m_pushButtonLogin_clicked();
    } else if (ui->stackedWidget->currentWidget() == ui->m_pageCaptcha) {
        on_m_pushButtonDetermine_clicked();
    }
}

void LoginDlg::on_m_pushButtonChangePage_clicked()
{
    ui->stackedWidget->setCurrentWidget(ui->m_pageLogin);
}

void LoginDlg::slotTrayiconActivated(QSystemTrayIcon::ActivationReason reason)
{
    // A single click toggles: a hidden or minimised window is restored, a shown one is hidden,
    // even if other windows cover it.
    if (reason != QSystemTrayIcon::Trigger || !m_pCurrentWindow)
        return;
    if (m_pCurrentWindow->isHidden() || m_pCurrentWindow->isMinimized())
        slotRestore();
    else
        m_pCurrentWindow->hide();
}

// Callers must make sure that m_pCurrentWindow is not null. The minimised test follows show(),
// since a window hidden while minimised comes back minimised.
void LoginDlg::slotShowCurrentWindow()
{
    if (!m_pCurrentWindow->isVisible()) {
        m_pCurrentWindow->show();
        m_pTray->icon()->setVisible(true);
    }
    if (m_pCurrentWindow->isMinimized())
        m_pCurrentWindow->showNormal();
    m_pCurrentWindow->raise();
    m_pCurrentWindow->activateWindow();
}

void LoginDlg::slotShutDownCheck()
{
    // The root is asked just when the main window is in use; from the login window a default value
    // takes its place. With nothing pending, confirmQuit is not called and the quit goes ahead.
    const ClientRoot::PendingTransfers_c pending =
        m_pMainWindow && m_pCurrentWindow != this ? m_pRoot->pendingTransfers() : ClientRoot::PendingTransfers_c();
    if ((!pending.uploads && !pending.downloads) || LoginNotices::confirmQuit(this, m_strTitle, pending.uploads, pending.downloads))
        slotShutdown();
}

bool LoginDlg::trayShown() const
{
    return platform::systemTrayAvailable() && m_pTray->icon()->isVisible();
}

void LoginDlg::slotShutdown()
{
    // The flag must be set before close(), or closeEvent could merely hide or minimise the window.
    // The close event reaches this window even while it is hidden after a login.
    beginQuit();
    close();
}

void LoginDlg::beginQuit()
{
    m_bQuitting = true;
    m_pSession->setQuitting();
    if (m_pMainWindow) {
        m_pMainWindow->setQuitting(true);
        // Deleted later, not at once: the call can come from the main window's own signalQuit,
        // whose code is still running. The pointer is cleared now, so closeEvent and the
        // destructor leave the window alone.
        m_pMainWindow->deleteLater();
        m_pMainWindow = nullptr;
    }
    m_pTray->icon()->hide();
    m_pLink->stop();
    m_pLink->disconnectLink();
}

void LoginDlg::slotChangeUser()
{
    if (!m_pMainWindow)
        return;
    CommonFunc::outputLog_Info(QStringLiteral("切换用户"));
    CommonFunc::outputLog_Info(QStringLiteral("删除mainwindow"));
    // The member is cleared before anything is torn down, so code that runs meanwhile finds no
    // main window; the local pointer serves the last calls. With the member null, the next
    // loginSuccess builds a new window.
    MainWindow *window = m_pMainWindow;
    m_pMainWindow = nullptr;
    window->setQuitting(true);
    window->hide();
    CommonFunc::outputLog_Info(QStringLiteral("断开连接"));
    // The window, the farm links and the tables go and the business link closes, in the root's order.
    m_pRoot->endSession();
    // Needed before the window shows: closeEvent and the tray act on m_pCurrentWindow, which until
    // here still meant the old main window.
    m_pCurrentWindow = this;
    activateWindow();
    showNormal();
    CommonFunc::outputLog_Info(QStringLiteral("将菜单添加到托盘"));
    setTrayOffline(true);
    m_pSession->setState(LOGIN_STATE_START);
    // The session's flag goes down so that the switch is not followed by an automatic login; the
    // check box is not touched here.
    m_pSession->setAutoLogin(false);
}
