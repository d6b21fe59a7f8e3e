/*
 * Drives the client from login to exit. The dialog joins the root's signals, and the workers
 * arrive through slots before the first connection starts. After a login, loginSuccess either puts
 * the existing main window back online or builds a new one, hands it the workers and hides this
 * dialog. m_pCurrentWindow tells the tray which of the two windows to act on, so it changes at the
 * hand-over and at a user switch. m_bQuitting decides whether closing the dialog hides it or ends
 * the program.
 */
#include "LoginDlg.h"

// The login window: its widgets, the workers it joins, the tray, the hand-over to the main window,
// the user switch and quitting. The login states and the exchange with the server are in
// LoginDlgSession.cpp.

#include "ui_LoginDlg.h"

#include "BusinessConnector.h"
#include "ClientRoot.h"
#include "ClientSettings.h"
#include "ClientVersion.h"
#include "CommonFunc.h"
#include "Dialog.h"
#include "FirstStartGuide.h"
#include "FrameAnimation.h"
#include "Form.h"
#include "FormLoginByOtherMsg.h"
#include "FormMySettings.h"
#include "FormPluginManage.h"
#include "LineEditPassword.h"
#include "LoginTray.h"
#include "MainWindow.h"
#include "PartnerLogin.h"
#include "PluginLocator.h"
#include "RecvProcess.h"
#include "SendProcess.h"
#include "TablesProcess.h"
#include "Wiring.h"

#include <QCloseEvent>
#include <QKeyEvent>

QString LoginDlg::s_strClientVersion;

namespace {
// Filler that makes the password box look filled at start-up. The real saved password is never put
// in the box; it goes to m_strPassword.
const char kSavedPasswordPlaceholder[] = "90317645";
} // namespace

// ================================================================ construction and start-up

LoginDlg::LoginDlg(QWidget *parent)
    : LoginDlg(nullptr, parent)
{
}

// Without a root the dialog creates one as its own child and starts it below; a root passed in is
// used as it is. The initialiser of m_pLink reads m_pRoot, so m_pRoot has to be declared before
// m_pLink in the class.
LoginDlg::LoginDlg(ClientRoot *root, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::LoginDlg)
    , m_pRoot(root ? root : new ClientRoot(this))
    , m_pLink(m_pRoot->businessConnector())
{
    ui->setupUi(this);

    m_bThirdPart = isThirdPartVer();
    ui->m_labelErrorMsg->hide();
    ui->stackedWidget->setCurrentWidget(ui->m_pageLogin);
    // A frameless window has no title bar to drag or close it by, so the mouse handlers and the
    // buttons further down do that work.
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    m_pFormPluginManage = new FormPluginManage(this);
    m_pPluginDialog = new Dialog(m_pFormPluginManage, tr("插件列表"), false, false, false, this);
    m_strMaxVersions = m_pFormPluginManage->maxVersions();
    m_pPluginDialog->hide();
    m_pFormLoginByOtherMsg = new FormLoginByOtherMsg(this);
    m_pLoginByOtherDialog = new Dialog(m_pFormLoginByOtherMsg, tr("提示"), false, false, false, this);
    m_pLoginByOtherDialog->hide();
    m_pFormMySettings = new FormMySettings(this);
    m_pSettingsDialog = new Dialog(m_pFormMySettings, tr("设置"), false, false, false, this);
    m_pSettingsDialog->hide();

    connect(m_pFormMySettings, &FormMySettings::signalHideSettingDlg, this, &LoginDlg::slotHideSettings);
    connect(m_pFormMySettings, &FormMySettings::signalSendSetAutoClearDays, this, &LoginDlg::slotSendSetAutoClearDays);
    connect(m_pFormMySettings, &FormMySettings::signalSendAskAutoClearDays, this, &LoginDlg::slotSendAskAutoClearDays);
    connect(m_pFormMySettings, &FormMySettings::signalCheckPlugin, m_pFormPluginManage, &FormPluginManage::slotOneAddPlugin);
    connect(m_pFormPluginManage, &FormPluginManage::signalPluginState, m_pFormMySettings, &FormMySettings::slotPluginState);
    connect(m_pFormMySettings, &FormMySettings::signalShowPlgList, this, &LoginDlg::slotShowPlgList);
    connect(m_pFormLoginByOtherMsg, &FormLoginByOtherMsg::signalHideLoginByOtherMsgDlg, this, &LoginDlg::slotHideLoginByOtherMsgDlg);

    PluginLocator::write(QCoreApplication::applicationFilePath());
    m_strLanguage = ClientSettings::language();
    m_pLink->setLanguage(m_strLanguage);
    if (m_bThirdPart) {
        m_strTitle = tr("Korvane•Lumeno渲版");
        setWindowTitle(m_strTitle);
    } else {
        m_strTitle = tr("Korvane");
        // Only en-us gets the English logo and the smaller text on the forgotten-password button;
        // every other language code takes the default logo.
        if (m_strLanguage != QLatin1String("en-us")) {
            ui->logoWidget1->setStyleSheet(QStringLiteral(
                "background-repeat:notrepeat;background-image:url(:/resources/4.5.3/login/logo.gif);background-position: top left;margin-left:92px;"));
        } else {
            ui->logoWidget1->setStyleSheet(QStringLiteral(
                "background-repeat:notrepeat;background-image:url(:/resources/4.5.3/login/logo_En.png);background-position: top left;margin-left:92px;"));
            ui->forgetPswBtn->setStyleSheet(QStringLiteral("QWidget{font-size:10px;}"));
        }
    }

    // Has to follow the choice of m_strTitle and m_bThirdPart, which the tray takes when it is
    // built, and to come before setTrayOffline2 and the worker signals.
    buildTray();
    m_pLoginAnimation = new FrameAnimation(ui->m_labelFlash, this);
    m_pCaptchaAnimation = new FrameAnimation(ui->m_labelCaptchaPic, this);
    // Until a login succeeds, the tray shows and hides this dialog.
    m_pCurrentWindow = this;
    setTrayOffline2();
    ui->regBtn->setFocusPolicy(Qt::NoFocus);
    ui->forgetPswBtn->setFocusPolicy(Qt::NoFocus);

    // The window joins itself to the workers the root announces; the root owns them all.
    wireTable({
        wire(m_pRoot, &ClientRoot::signalStoreReady, this, &LoginDlg::slotGetDataBase, Qt::DirectConnection, "login window: store"),
        wire(m_pLink, &BusinessConnector::signalLinkUp, this, &LoginDlg::slotConnectedToServer, Qt::DirectConnection, "login window: connected"),
        wire(m_pLink, &BusinessConnector::signalLinkError, this, &LoginDlg::slotShowError, Qt::DirectConnection, "login window: link error"),
        wire(m_pLink, &BusinessConnector::signalLinkClosed, this, &LoginDlg::slotDisconnectedToServer, Qt::DirectConnection, "login window: disconnected"),
        wire(m_pLink, &BusinessConnector::signalLookupFailed, this, &LoginDlg::slotLookupError, Qt::DirectConnection, "login window: lookup error"),
        wire(m_pRoot, &ClientRoot::signalSendProcessReady, this, &LoginDlg::slotGetSendProcess, Qt::DirectConnection, "login window: SendProcess"),
        wire(m_pRoot, &ClientRoot::signalRecvProcessReady, this, &LoginDlg::slotGetRecvProcess, Qt::DirectConnection, "login window: RecvProcess"),
        wire(m_pRoot, &ClientRoot::signalTransportReady, this, &LoginDlg::slotTransportReady, Qt::DirectConnection, "login window: transport ready"),
    });
    // Started only after the table above is joined, so no ready signal of a root created here is
    // missed. A root passed in is not started here. The joins are direct and their slots touch
    // widgets, so those signals have to be emitted on the GUI thread.
    if (!root)
        m_pRoot->start();

    connect(ui->m_labelCaptchaPic, &LabelCaptcha::signalClicked, this, &LoginDlg::slotCaptchaClicked);
    connect(&m_timerReLogin, &QTimer::timeout, this, &LoginDlg::slotTimeToLogin);
    // Fires every 30 seconds (30000 ms) and keeps repeating.
    m_timerReLogin.start(30000);
    connect(ui->m_lineEditPassWord, &QLineEdit::textChanged, this, &LoginDlg::slotPassWordChanged);

    m_pPartnerLogin = new PartnerLogin(this);
    connect(m_pPartnerLogin, &PartnerLogin::finished, this, &LoginDlg::slotPartnerLoginFinished);

    m_pCurrentWindow->showNormal();
    m_pCurrentWindow->activateWindow();
    ui->m_lineEditUserName->setPlaceholderText(tr("用户名"));
    // textChanged is already joined to slotPassWordChanged; without the block, putting in the
    // filler would be handled as if the user had typed a new password.
    ui->m_lineEditPassWord->blockSignals(true);
    ui->m_lineEditPassWord->setText(QLatin1String(kSavedPasswordPlaceholder));
    ui->m_lineEditPassWord->blockSignals(false);
    connect(ui->m_lineEditPassWord, &LineEditPassword::signalFocusIn_PassWord, this, &LoginDlg::slotFocusIn_PassWord);
    connect(ui->m_lineEditPassWord, &LineEditPassword::signalFocusOut_PassWord, this, &LoginDlg::slotFocusOut_PassWord);
    ui->m_lineEditUserName->setFocus(Qt::OtherFocusReason);
}

// The root's workers are stopped first, while the windows they report to still exist. closeEvent
// stops them too when quitting, so stopAll has to bear a second call.
LoginDlg::~LoginDlg()
{
    m_pRoot->stopAll();
    if (m_pFormMySettings) {
        m_pSettingsDialog->deleteLater();
        m_pSettingsDialog = nullptr;
    }
    if (m_pFormPluginManage) {
        m_pPluginDialog->deleteLater();
        m_pPluginDialog = nullptr;
    }
    // The main window was created without a parent, so Qt does not delete it along with this
    // dialog. After a shutdown or a user switch the pointer is null and this does nothing.
    delete m_pMainWindow;
    delete ui;
}

// The version is kept in a static, shared by all instances, and passed on to ClientVersion as
// well.
void LoginDlg::setClientVersion(const QString &version)
{
    s_strClientVersion = version;
    ClientVersion::setCurrent(version);
}

// Falls back to the built-in version as long as setClientVersion has not been given a non-empty
// one.
QString LoginDlg::clientVersion()
{
    return s_strClientVersion.isEmpty() ? ClientVersion::builtIn() : s_strClientVersion;
}

// Besides answering, this refreshes m_bThirdPart from the settings, so a call can change the
// member.
bool LoginDlg::isThirdPartVer()
{
    m_bThirdPart = ClientSettings::isPartnerEdition();
    return m_bThirdPart;
}

// Joins each tray request to a slot of this dialog. Quitting from the tray goes through
// slotShutDownCheck, which asks about unfinished transfers, and not straight to slotShutdown.
void LoginDlg::buildTray()
{
    m_pTray = new LoginTray(m_strTitle, m_bThirdPart, this);
    connect(m_pTray, &LoginTray::activated, this, &LoginDlg::slotTrayiconActivated);
    connect(m_pTray, &LoginTray::restoreAsked, this, &LoginDlg::slotRestore);
    connect(m_pTray, &LoginTray::quitAsked, this, &LoginDlg::slotShutDownCheck);
    connect(m_pTray, &LoginTray::settingsAsked, this, &LoginDlg::slotOpenSetParamDlg);
    connect(m_pTray, &LoginTray::changeUserAsked, this, &LoginDlg::slotChangeUser);
    connect(m_pTray, &LoginTray::reLoginAsked, this, &LoginDlg::slotReLogin);
}

MainWindow *LoginDlg::mainWindow() const
{
    return m_pMainWindow.data();
}

QString LoginDlg::lastTrayMessage() const
{
    return m_pTray->lastMessage();
}

QString LoginDlg::trayToolTip() const
{
    return m_pTray->toolTip();
}

QMenu *LoginDlg::trayMenu() const
{
    return m_pTray->menu();
}

// ================================================================ workers arrive

void LoginDlg::slotGetDataBase(DataBase *pDataBase, TablesProcess *pTables)
{
    Q_UNUSED(pTables)
    const Login_c saved = pDataBase ? pDataBase->readRecentUserInfo() : Login_c();
    // A null store is handled through a default record. With no user name, the form is emptied and
    // both boxes are unticked; otherwise name and ticks come from the record. The password is
    // dealt with separately below.
    if (saved.username.isEmpty()) {
        ui->m_lineEditUserName->clear();
        ui->m_lineEditPassWord->blockSignals(true);
        ui->m_lineEditPassWord->clear();
        ui->m_lineEditPassWord->blockSignals(false);
        ui->m_checkBoxAutoLogin->setChecked(false);
        ui->m_checkBoxSavePassword->setChecked(false);
    } else {
        ui->m_lineEditUserName->setText(saved.username);
        ui->m_checkBoxAutoLogin->setChecked(saved.autologin);
        ui->m_checkBoxSavePassword->setChecked(saved.savepsw);
    }
    m_bAutoLogin = ui->m_checkBoxAutoLogin->isChecked();
    // A stored password was hashed before it was saved. m_bSavedPassword records that, so
    // loginSuccess does not hash it a second time.
    if (!saved.password.isEmpty()) {
        m_strPassword = saved.password;
        m_bSavedPassword = true;
    } else {
        // With a name but no stored password, the box has to be emptied too, or the filler would
        // suggest a password that m_strPassword does not hold.
        ui->m_lineEditPassWord->blockSignals(true);
        ui->m_lineEditPassWord->clear();
        ui->m_lineEditPassWord->blockSignals(false);
        m_strPassword.clear();
        m_bSavedPassword = false;
    }
}

// Auto connections choose at each emit: a direct call if the worker lives in the emitting thread,
// a queued one if it lives in another. This dialog can therefore emit without knowing where the
// worker runs.
void LoginDlg::slotGetSendProcess(SendProcess *pSendProcess)
{
    SendProcess *o = pSendProcess;
    const Qt::ConnectionType a = Qt::AutoConnection;
    wireTable({
        wire(this, &LoginDlg::signalSendLogin, o, &SendProcess::slotSendLogin, a, "login window: login"),
        wire(this, &LoginDlg::signalSendAskNewCaptcha, o, &SendProcess::slotSendAskNewCaptcha, a, "login window: new captcha"),
        wire(this, &LoginDlg::signalSendSetAutoClearDays, o, &SendProcess::slotSendSetAutoClearDays, a, "login window: set clear days"),
        wire(this, &LoginDlg::signalSendAskAutoClearDays, o, &SendProcess::slotSendAskAutoClearDays, a, "login window: ask clear days"),
        wire(this, &LoginDlg::signalSendAskSessionId, o, &SendProcess::slotSendAskSessionId, a, "login window: ask session id"),
        wire(this, &LoginDlg::signalSendMachineInfo, o, &SendProcess::slotSendMachineInfo, a, "login window: machine info"),
    });
}

// The replies come back the same way; when the worker has its own thread, they are queued, so
// these slots run in the dialog's thread and may touch widgets.
void LoginDlg::slotGetRecvProcess(RecvProcess *pRecvProcess)
{
    RecvProcess *o = pRecvProcess;
    const Qt::ConnectionType a = Qt::AutoConnection;
    wireTable({
        wire(o, &RecvProcess::signalRecvLoginData, this, &LoginDlg::slotReceiveData, a, "login window: login reply"),
        wire(o, &RecvProcess::signalRecvAutoClearDays, this, &LoginDlg::slotRecvAutoClearDays, a, "login window: clear days"),
        wire(o, &RecvProcess::signalRecvSessionId, this, &LoginDlg::slotRecvSessionId, a, "login window: session id"),
        wire(o, &RecvProcess::signalRecvLumenoLogin, this, &LoginDlg::slotRecvLumenoLogin, a, "login window: partner login"),
    });
}

// Both ends of the business exchange are joined: the first connection starts.
void LoginDlg::slotTransportReady()
{
    // The first announcement starts the connection; a repeated one is ignored, so connectNow runs
    // once from here.
    if (m_bConnectionStarted)
        return;
    m_bConnectionStarted = true;
    m_pLink->connectNow();
}

// ================================================================ hand-over after a login

void LoginDlg::loginSuccess()
{
    // An existing main window means the session was interrupted, not ended. The window is kept and
    // only its online state, the tray and the partner token are renewed; sessionOnline(false)
    // tells the root so, against true for a newly built window. If the state is already online,
    // nothing is done.
    if (m_pMainWindow) {
        if (m_loginState == LOGIN_STATE_ONLINE)
            return;
        m_pMainWindow->setOnlineState();
        m_loginState = LOGIN_STATE_ONLINE;
        setTrayOnline();
        m_pRoot->sessionOnline(false);
        m_pMainWindow->setPartnerToken(m_strPartnerToken);
        m_pMainWindow->afterLoginHook();
        return;
    }

    m_login.username = ui->m_lineEditUserName->text();
    m_login.autologin = ui->m_checkBoxAutoLogin->isChecked();
    m_login.savepsw = ui->m_checkBoxSavePassword->isChecked();
    // m_strPassword still holds what was typed. It is replaced by its hash and flagged, so a later
    // pass through here, for instance after a user switch, does not hash the hash.
    if (!m_bSavedPassword) {
        m_strPassword = PartnerLogin::passwordHash(m_strPassword, false);
        m_bSavedPassword = true;
    }
    // Without the save tick the stored record gets an empty password, and the next start clears
    // the box. The hash stays in m_strPassword, because the main window is given it below in
    // either case.
    m_login.password = m_login.savepsw ? m_strPassword : QString();
    if (DataBase *store = m_pRoot->dataBase())
        store->saveUserInfo(m_login);

    m_pMainWindow = new MainWindow(nullptr);
    // From here on the tray shows and hides the main window in place of this dialog.
    m_pCurrentWindow = m_pMainWindow;
    m_pMainWindow->setPartnerToken(m_strPartnerToken);
    // The main window needs all four worker pairs, so the transport must be ready before a login
    // can be completed.
    const TransportWorkers_c &w = m_pRoot->workers();
    m_pMainWindow->setSendProcess(w.send, w.sendUpload, w.sendDownload, w.sendWebDisk);
    m_pMainWindow->setRecvProcess(w.recv, w.recvUpload, w.recvDownload, w.recvWebDisk);
    m_pMainWindow->setThreadForCreateCtrl(m_pRoot->ctrlCreator());
    m_pMainWindow->setTablesProcess(m_pRoot->tables());
    m_pRoot->startSession(m_recvLogin);
    m_pRoot->attachMainWindow(m_pMainWindow);
    m_pMainWindow->setUserName(m_recvLogin.nickname);
    m_pMainWindow->setPassword(m_strPassword);
    m_pMainWindow->initView(m_pTray->icon(), m_recvLogin.qq, m_recvLogin.user_type, m_recvLogin.user_id, m_bThirdPart);
    m_pMainWindow->setSettingsDialog(m_pSettingsDialog, m_pFormMySettings);
    m_pMainWindow->setPluginManageDialog(m_pPluginDialog, m_pFormPluginManage);
    hide();

    // A guide that ends without reaching the client (crashed, killed, no answer to its call) would
    // leave the client hidden with no tray icon: show it then. A woken client is already visible.
    const bool guideStarted = FirstStartGuide::startIfFirstRun(this, [this] {
        // m_pCurrentWindow is read when the guide ends, not when it starts; after a user switch in
        // between, this acts on the login dialog.
        if (m_pCurrentWindow && !m_pCurrentWindow->isVisible())
            slotShowCurrentWindow();
    });
    // Without a running guide nobody would wake the client: show the main window at once.
    if (!guideStarted)
        m_pMainWindow->show();
    setTrayOnline();
    // Hidden only after setTrayOnline has run. slotShowCurrentWindow brings the icon back together
    // with the hidden window.
    if (guideStarted)
        m_pTray->icon()->hide();
    // Joined only on the path that builds a window. Joining it on a reconnect too would make one
    // signalQuit run slotShutdown several times.
    connect(m_pMainWindow, &MainWindow::signalQuit, this, &LoginDlg::slotShutdown);
    m_loginState = LOGIN_STATE_ONLINE;
    m_pMainWindow->setOnlineState();
    m_pRoot->sessionOnline(true);
    m_pMainWindow->afterLoginHook();
}

// ================================================================ window, tray, user switch, quitting

void LoginDlg::closeEvent(QCloseEvent *event)
{
    // Only slotShutdown sets m_bQuitting. Any other close, such as the close button, is refused
    // and hides the dialog, and the client lives on in the tray.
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
    hide();
}

void LoginDlg::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && qRound(event->localPos().y()) > 0) {
        m_bDragging = true;
        // Keeps the distance from the window's corner to the cursor. With the cursor at x 500 and
        // the window at 300 it is 200; when the cursor reaches 520, mouseMoveEvent puts the window
        // at 320.
        m_nDragX = qRound(event->screenPos().x()) - x();
        m_nDragY = qRound(event->screenPos().y()) - y();
        event->accept();
        if (LineEditPassword::isBalloonVisible())
            ui->m_lineEditUserName->setFocus(Qt::OtherFocusReason);
    }
}

void LoginDlg::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bDragging && event->buttons() != Qt::NoButton) {
        move(qRound(event->screenPos().x()) - m_nDragX, qRound(event->screenPos().y()) - m_nDragY);
        event->accept();
    }
}

void LoginDlg::mouseReleaseEvent(QMouseEvent *event)
{
    // Screen position minus local position is the window's top edge. A release at screen y 15 and
    // local y 40 gives -25, above the screen, so the window is moved to y 0 and can still be
    // grabbed.
    if (qRound(event->screenPos().y()) - qRound(event->localPos().y()) < 0)
        move(qRound(event->screenPos().x()) - m_nDragX, 0);
    m_bDragging = false;
}

void LoginDlg::keyPressEvent(QKeyEvent *event)
{
    // Other keys stop here without reaching QDialog, so Escape does not dismiss the login window.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    if (ui->stackedWidget->currentWidget() == ui->m_pageLogin) {
        // Enter follows the button's state, so it cannot send a login while the button is
        // disabled.
        if (ui->m_pushButtonLogin->isEnabled())
            on_m_pushButtonLogin_clicked();
    } else if (ui->stackedWidget->currentWidget() == ui->m_pageCaptcha) {
        on_m_pushButtonDetermine_clicked();
    }
}

void LoginDlg::on_closeBtn_clicked()
{
    close();
}

void LoginDlg::on_minimizeBtn_clicked()
{
    showMinimized();
}

void LoginDlg::on_m_pushButtonChangePage_clicked()
{
    ui->stackedWidget->setCurrentWidget(ui->m_pageLogin);
}

// A single click on the icon toggles the current window: hidden or minimised, it is brought to the
// front, otherwise it is hidden. Other kinds of activation, such as a double click, are ignored.
void LoginDlg::slotTrayiconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::Trigger || !m_pCurrentWindow)
        return;
    if (m_pCurrentWindow->isHidden() || m_pCurrentWindow->isMinimized()) {
        m_pCurrentWindow->activateWindow();
        m_pCurrentWindow->showNormal();
        m_pCurrentWindow->raise();
    } else {
        m_pCurrentWindow->hide();
    }
}

void LoginDlg::slotRestore()
{
    m_pCurrentWindow->activateWindow();
    m_pCurrentWindow->showNormal();
    m_pCurrentWindow->raise();
}

void LoginDlg::slotShowCurrentWindow()
{
    // The tray icon is restored only for a hidden window, the state loginSuccess leaves while the
    // guide runs. Qt counts a minimised window as visible, hence the separate check below.
    if (!m_pCurrentWindow->isVisible()) {
        m_pCurrentWindow->show();
        m_pTray->icon()->setVisible(true);
    }
    if (m_pCurrentWindow->isMinimized())
        m_pCurrentWindow->showNormal();
    m_pCurrentWindow->raise();
    m_pCurrentWindow->activateWindow();
}

// Settings and plugin list are reloaded before the dialog appears, so it opens with current
// values. It is centred on this dialog's rectangle, even when the main window is the current one.
void LoginDlg::slotOpenSetParamDlg()
{
    m_pFormMySettings->initSettings();
    m_pFormPluginManage->LoadInfo(true);
    m_pSettingsDialog->showDialogCenterOf(true, x(), y(), width(), height());
}

void LoginDlg::slotShowPlgList()
{
    m_pFormPluginManage->LoadInfo(true);
    m_pPluginDialog->showDialogCenterOf(true, x(), y(), width(), height());
}

void LoginDlg::slotHideSettings()
{
    m_pSettingsDialog->hide();
}

void LoginDlg::slotHideLoginByOtherMsgDlg()
{
    m_pLoginByOtherDialog->hide();
}

// Transfers are looked up only while the main window is the current one. If none are pending, the
// client quits without a question.
void LoginDlg::slotShutDownCheck()
{
    const ClientRoot::PendingTransfers_c pending =
        m_pMainWindow && m_pCurrentWindow != this ? m_pRoot->pendingTransfers() : ClientRoot::PendingTransfers_c();
    if (!pending.uploads && !pending.downloads) {
        slotShutdown();
        return;
    }
    QString text;
    // The text names what would be lost. With uploads pending and no downloads, the first two
    // tests fail and the last text warns that the upload will be cut off.
    if (pending.uploads && pending.downloads)
        text = tr("您有任务和结果文件尚未传输，确认要退出Korvane？");
    else if (pending.downloads)
        text = tr("任务结果文件尚未下载完成，确认要退出Korvane？");
    else
        text = tr("任务尚未上传完成，现在退出会造成上传中断，（上传完成后开始渲染）确认要退出Korvane？");
    auto *form = new Form(this);
    form->setText(text);
    form->setBtnText(tr("确定"), tr("取消"), QString());
    Dialog dialog(form, tr("%1%2").arg(m_strTitle, tr("提示")), this);
    // Only the result 0 goes on to quit; with any other, the client and its transfers keep
    // running.
    if (dialog.execDialog() == 0)
        slotShutdown();
}

void LoginDlg::slotShutdown()
{
    // Has to be set before close() at the end, or closeEvent would just hide the dialog and the
    // program would go on.
    m_bQuitting = true;
    if (m_pMainWindow) {
        m_pMainWindow->setQuitting(true);
        // The request can come from the main window's own signalQuit, so the window may still be
        // running its code; deleteLater waits until control is back in the event loop.
        m_pMainWindow->deleteLater();
        m_pMainWindow = nullptr;
    }
    m_pTray->icon()->hide();
    m_pLink->stop();
    m_pLink->disconnectLink();
    close();
}

void LoginDlg::slotNewVersion()
{
    slotShutdown();
}

// Ends the session but not the program: the login dialog, the tray and the root stay. Before a
// login there is no main window and nothing happens.
void LoginDlg::slotChangeUser()
{
    if (!m_pMainWindow)
        return;
    CommonFunc::outputLog_Info(QStringLiteral("切换用户"));
    CommonFunc::outputLog_Info(QStringLiteral("删除mainwindow"));
    MainWindow *window = m_pMainWindow;
    // Cleared before the session ends, so this dialog no longer reaches the old window, and the
    // next loginSuccess builds a new one instead of taking the reconnect path.
    m_pMainWindow = nullptr;
    window->setQuitting(true);
    window->hide();
    CommonFunc::outputLog_Info(QStringLiteral("断开连接"));
    // The window, the farm links and the tables go and the business link closes, in the root's order.
    m_pRoot->endSession();
    // The old window goes with the session, so the tray has to be pointed back at this dialog.
    m_pCurrentWindow = this;
    activateWindow();
    showNormal();
    CommonFunc::outputLog_Info(QStringLiteral("将菜单添加到托盘"));
    setTrayOffline2();
    m_loginState = LOGIN_STATE_START;
    // Switched off in memory only; the tick box and the stored record keep the user's choice, and
    // the next loginSuccess saves whatever the box then shows.
    m_bAutoLogin = false;
}
