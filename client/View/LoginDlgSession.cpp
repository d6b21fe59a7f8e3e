/*
 * Moves the login window between its states on link events, user clicks, timer ticks and server
 * replies. A loss of the link clears m_bLoginSent and m_strSessionId, so the next link starts a
 * new exchange. The ordinary edition sends name and password to the business server, and
 * m_bLoginSent marks a login still waiting for its reply. The partner edition asks for a session
 * id on connecting, logs in at the partner site with it, and waits for the business server to
 * complete the login. Readable login records go to loginSuccess(); refusals go through
 * stopLoginTimer(), which brings the login page back.
 */
#include "LoginDlg.h"

// Session state of the login window (m_loginState) and what moves it:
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

#include "ui_LoginDlg.h"

#include "Accelerator.h"
#include "BusinessAddress.h"
#include "BusinessConnector.h"
#include "ClientSettings.h"
#include "CommonFunc.h"
#include "Dialog.h"
#include "Form.h"
#include "FormLoginByOtherMsg.h"
#include "FormMySettings.h"
#include "FormNewVersionMessage.h"
#include "FrameAnimation.h"
#include "LoginReplies.h"
#include "LoginTray.h"
#include "MainWindow.h"
#include "PartnerLogin.h"
#include "Protocol.h"
#include "QtRegistry.h"
#include "UrlOpener.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>

// ================================================================ business connection

bool LoginDlg::isMainWindowCurrent() const
{
    // m_pMainWindow is a QPointer and turns null when the window is destroyed, so a stale
    // m_pCurrentWindow cannot pass for the main window.
    return m_pMainWindow && m_pCurrentWindow == m_pMainWindow.data();
}

// Sends or repeats the login to the business server. useOldSn takes the value m_bLoginSent had
// before this call: the first login on a fresh link passes false, and a timer resend with the
// reply still outstanding passes true.
void LoginDlg::sendLogin()
{
    const bool useOldSn = m_bLoginSent;
    emit signalSendLogin(clientVersion(), m_strUserName, m_strPassword, QString(), m_bSavedPassword, useOldSn,
                         m_strMaxVersions);
    m_bLoginSent = true;
}

// Only shows the text; the login state and the reconnection are left alone here.
void LoginDlg::slotLookupError()
{
    showError(tr("域名解析错误，请检查网络是否正常。"));
}

// Decides by current window and state whether the new link needs a login. The m_bLoginSent checks
// keep a second login from going out while one is unanswered.
void LoginDlg::slotConnectedToServer()
{
    ui->m_labelErrorMsg->clear();
    ui->m_labelErrorMsg->hide();
    if (isMainWindowCurrent()) {
        if (m_loginState == LOGIN_STATE_ONLINE) {
            CommonFunc::outputLog_Info(QStringLiteral("在在线状态，再次网络连接成功，可能出现了两条连接"));
        } else if (m_loginState == LOGIN_STATE_OFFLINE) {
            CommonFunc::outputLog_Info(QStringLiteral("修改登录状态为12"));
            // RELOGIN is set before the login goes out, because slotTimeToLogin() and
            // slotReLogin() resend only from a state that waits for a reply. The tray stays
            // offline, as the link alone does not restore the session.
            m_loginState = LOGIN_STATE_RELOGIN;
            showTrayMessage(tr("网络连接成功"), 1000);
            setTrayOffline();
            if (!m_bThirdPart && !m_bLoginSent)
                sendLogin();
        } else if (m_loginState == LOGIN_STATE_RELOGIN) {
            if (!m_bThirdPart && !m_bLoginSent)
                sendLogin();
        }
    } else if (m_pCurrentWindow == this) {
        if (m_loginState == LOGIN_STATE_START) {
            showTrayMessage(tr("网络连接成功"), 5000);
            setTrayOffline2();
            // The state must be CONNECTED before the automatic click below: in START the click
            // handler would only ask for another connection and return.
            m_loginState = LOGIN_STATE_CONNECTED;
            if (m_bAutoLogin && !m_bThirdPart)
                on_m_pushButtonLogin_clicked();
        } else if (m_loginState == LOGIN_STATE_LOGGING_IN && !m_bLoginSent) {
            if (!m_bThirdPart)
                sendLogin();
        }
    }
    // The partner edition cannot log in before it has a session id, and the old one was cleared
    // with the old link. slotRecvSessionId() continues the login.
    if (m_bThirdPart)
        emit signalSendAskSessionId(clientVersion());
}

// Applies a lost link or a failed attempt to the state, the tray and the main window. OFFLINE
// matches no branch, so failures that repeat during the back-off do not repeat the tray message.
void LoginDlg::onLinkDown()
{
    if (isMainWindowCurrent()) {
        if (m_loginState == LOGIN_STATE_ONLINE) {
            m_loginState = LOGIN_STATE_OFFLINE;
            showTrayMessage(tr("网络失去连接，目前处于离线状态"), 5000);
            setTrayOffline();
            // The main window is told only when leaving ONLINE. A loss during RELOGIN finds it
            // already set offline by the earlier loss.
            m_pMainWindow->setOfflineState();
        } else if (m_loginState == LOGIN_STATE_RELOGIN) {
            m_loginState = LOGIN_STATE_OFFLINE;
            showTrayMessage(tr("网络连接异常"), 5000);
            setTrayOffline();
        }
        return;
    }
    if (m_pCurrentWindow != this)
        return;
    if (m_loginState == LOGIN_STATE_CONNECTED) {
        showTrayMessage(tr("网络连接异常"), 5000);
        setTrayOffline2();
    } else if (m_loginState == LOGIN_STATE_LOGGING_IN) {
        // Brings the login page back and, since nobody is logged in here, sets the state to
        // CONNECTED; without it the cover page would stay up with no reply to come.
        stopLoginTimer();
        showTrayMessage(tr("网络连接异常"), 5000);
        setTrayOffline2();
    }
}

// Handles a connection error: forgets the unanswered login, shows a text on the login window and
// schedules a retry. The 0x40000 bit is tested first, so 0x40001 shows "[262145]", and 0x60000
// also takes that branch. A non-zero code with neither bit shows no text.
void LoginDlg::slotShowError(int code)
{
    m_bLoginSent = false;
    m_strSessionId.clear();
    if (!isMainWindowCurrent() && m_pCurrentWindow == this) {
        if (code == 0)
            showError(tr("网络检测中，请稍后登录"));
        else if (code & 0x40000)
            showError(tr("连接失败，错误码:[%1]").arg(code));
        else if (code & 0x20000)
            showError(tr("服务器断开连接"));
    }
    onLinkDown();
    // The state is updated even while quitting, but no new attempt may be scheduled then.
    if (m_bQuitting)
        return;
    CommonFunc::outputLog_Info(QStringLiteral("连接异常，尝试再次连接"));
    m_pLink->reconnectLater();
}

// Handles the end of an established link. While quitting it only clears the two exchange fields,
// so neither the workers nor the connector are started on anything new.
void LoginDlg::slotDisconnectedToServer()
{
    m_bLoginSent = false;
    m_strSessionId.clear();
    if (m_bQuitting)
        return;
    // Business offline first: the uploads under way go back to waiting and the current job is
    // cleared, so that the farms dropped next find nothing of theirs to mark failed.
    m_pRoot->setBusinessOffline();
    m_pRoot->dropFarmLinks();
    if (!isMainWindowCurrent() && m_pCurrentWindow == this && m_loginState != LOGIN_STATE_START)
        showError(tr("服务器断开连接"));
    onLinkDown();
    CommonFunc::outputLog_Info(QStringLiteral("连接断开，尝试再次连接"));
    // A user change asks for a fresh link at once; every other loss waits for the back-off.
    if (m_loginState == LOGIN_STATE_START && m_pCurrentWindow == this)
        m_pLink->connectNow();
    else
        m_pLink->reconnectLater();
}

// Periodic tick. In OFFLINE it connects only when the back-off has no attempt pending, so the two
// do not start competing attempts. In LOGGING_IN and RELOGIN it repeats the unanswered login.
void LoginDlg::slotTimeToLogin()
{
    if (m_loginState == LOGIN_STATE_OFFLINE && !m_pLink->isRetryPending())
        m_pLink->connectNow();
    if (m_loginState == LOGIN_STATE_LOGGING_IN || m_loginState == LOGIN_STATE_RELOGIN)
        resendLogin();
}

// Immediate retry. Unlike the periodic tick, it connects from OFFLINE even when a back-off attempt
// is pending. Other states than these two are ignored.
void LoginDlg::slotReLogin()
{
    if (m_loginState == LOGIN_STATE_RELOGIN) {
        resendLogin();
    } else if (m_loginState == LOGIN_STATE_OFFLINE) {
        CommonFunc::outputLog_Info(QStringLiteral("重新登录，网络未连接，尝试连接网络"));
        m_pLink->connectNow();
    }
}

// The login again, to the partner site (once its session id is known) or the business server.
void LoginDlg::resendLogin()
{
    // A partner login without a session id sends nothing. In RELOGIN, slotRecvSessionId() sends it
    // when the id arrives.
    if (!m_bThirdPart)
        sendLogin();
    else if (!m_strSessionId.isEmpty())
        sendLumenoLogin(m_strSessionId, m_strUserName, m_strPassword, m_bSavedPassword, QString());
}

void LoginDlg::showTrayMessage(const QString &text, int ms)
{
    m_pTray->showMessage(text, ms);
}

void LoginDlg::showError(const QString &text)
{
    ui->m_labelErrorMsg->setText(text);
    ui->m_labelErrorMsg->show();
}

void LoginDlg::setTrayOnline()
{
    m_pTray->setOnline(m_pMainWindow);
}

// Used where the main window is the current one; setTrayOffline2() serves the login window and
// differs only in the flag.
void LoginDlg::setTrayOffline()
{
    m_pTray->setOffline(this, false);
}

void LoginDlg::setTrayOffline2()
{
    m_pTray->setOffline(this, true);
}

void LoginDlg::setTrayLoggingIn()
{
    m_pTray->setLoggingIn();
}

// ================================================================ login exchange

bool LoginDlg::isLoggedIn() const
{
    // OFFLINE and RELOGIN count as logged in: the main window is still up and only the link or its
    // login is missing. stopLoginTimer() and the refusal handling depend on this.
    return m_loginState == LOGIN_STATE_ONLINE || m_loginState == LOGIN_STATE_OFFLINE
           || m_loginState == LOGIN_STATE_RELOGIN;
}

void LoginDlg::setDefaultAutoSendResult()
{
    bool found = false;
    const QString value = platform::regReadString(platform::RegHive::CurrentUser, ClientSettings::settingsKey(),
                                                  QStringLiteral("AutoSendResult"), &found);
    // Writes the default only when the value is absent or empty, so a stored "0" survives each
    // login click.
    if (!found || value.isEmpty())
        ClientSettings::write(QStringLiteral("AutoSendResult"), QStringLiteral("1"));
}

// Checks the input, then starts a login if the link allows it. The password comes from
// m_strPassword, not from the field, because a saved password is held there in encoded form.
// Automatic logins use this same path.
void LoginDlg::on_m_pushButtonLogin_clicked()
{
    setDefaultAutoSendResult();
    m_strUserName = ui->m_lineEditUserName->text();
    if (m_strUserName.isEmpty()) {
        ui->m_lineEditUserName->setFocus();
        showError(QStringLiteral("请输入您的账号后再登录"));
        return;
    }
    if (m_strPassword.isEmpty()) {
        ui->m_lineEditPassWord->setFocus();
        showError(QStringLiteral("请输入您的密码后再登录"));
        return;
    }
    ui->m_labelErrorMsg->hide();
    // The login is not sent from here when a captcha is due; the captcha page's confirm button
    // sends it with the code.
    if (m_bNeedCaptcha) {
        ui->stackedWidget->setCurrentWidget(ui->m_pageCaptcha);
        return;
    }
    if (m_loginState == LOGIN_STATE_START) {
        CommonFunc::outputLog_Info(QStringLiteral("点击登录，网络未连接，尝试连接网络"));
        m_pLink->connectNow();
    }
    // The click is not queued. When the link comes up, slotConnectedToServer() sends a login by
    // itself only if m_bAutoLogin is set.
    if (m_loginState == LOGIN_STATE_START || m_loginState == LOGIN_STATE_OFFLINE)
        return;
    startLoginAnimation();
    if (!m_bThirdPart) {
        if (!m_bLoginSent) {
            // useOldSn is false because a click starts a new login rather than repeating an
            // unanswered one.
            emit signalSendLogin(clientVersion(), m_strUserName, m_strPassword, QString(), m_bSavedPassword, false,
                                 m_strMaxVersions);
            m_bLoginSent = true;
            m_loginState = LOGIN_STATE_LOGGING_IN;
        }
    } else if (!m_strSessionId.isEmpty()) {
        sendLumenoLogin(m_strSessionId, m_strUserName, m_strPassword, m_bSavedPassword, QString());
        m_loginState = LOGIN_STATE_LOGGING_IN;
    }
}

// Sends the login with the captcha text, using the name and password taken at the earlier login
// click.
void LoginDlg::on_m_pushButtonDetermine_clicked()
{
    const QString captcha = ui->m_lineEditCaptcha->text();
    if (captcha.isEmpty()) {
        ui->m_labelCaptchaErrMsg->setText(QStringLiteral("尚未输入验证码!"));
        return;
    }
    if (m_loginState == LOGIN_STATE_START) {
        CommonFunc::outputLog_Info(QStringLiteral("点击确认，网络未连接，尝试连接网络"));
        m_pLink->connectNow();
    }
    if (m_loginState == LOGIN_STATE_START || m_loginState == LOGIN_STATE_OFFLINE)
        return;
    if (!m_bThirdPart) {
        if (m_bLoginSent)
            return;
        emit signalSendLogin(clientVersion(), m_strUserName, m_strPassword, captcha, m_bSavedPassword, false,
                             m_strMaxVersions);
        m_bLoginSent = true;
    } else {
        if (m_strSessionId.isEmpty())
            return;
        sendLumenoLogin(m_strSessionId, m_strUserName, m_strPassword, m_bSavedPassword, captcha);
    }
    // Reached only after a login has gone out; the early returns above keep the typed captcha and
    // m_bNeedCaptcha for another try. If the server wants another captcha, showCaptchaPicture()
    // sets the flag again.
    m_loginState = LOGIN_STATE_LOGGING_IN;
    ui->m_labelErrorMsg->hide();
    startLoginAnimation();
    m_bNeedCaptcha = false;
    ui->m_lineEditCaptcha->clear();
}

void LoginDlg::slotCaptchaClicked()
{
    // Runs until the new-captcha reply reaches slotReceiveData().
    startCaptchaAnimation();
    emit signalSendAskNewCaptcha();
}

void LoginDlg::startLoginAnimation()
{
    ui->stackedWidget->setCurrentWidget(ui->m_pageCover);
    m_pLoginAnimation->start();
    setTrayLoggingIn();
}

// Ends the wait begun by startLoginAnimation(). It always selects the login page, so a caller that
// wants the captcha page must switch after this call. LOGGING_IN (2) becomes CONNECTED (1), while
// RELOGIN (12) stays, so a refused re-login can still be told from a first login.
void LoginDlg::stopLoginTimer()
{
    ui->stackedWidget->setCurrentWidget(ui->m_pageLogin);
    m_pLoginAnimation->stop();
    if (!isLoggedIn())
        m_loginState = LOGIN_STATE_CONNECTED;
}

void LoginDlg::startCaptchaAnimation()
{
    m_pCaptchaAnimation->start();
}

void LoginDlg::stopCaptchaTimer()
{
    m_pCaptchaAnimation->stop();
}

// Together with the next handler this keeps one rule: automatic login implies a saved password.
// setChecked() does not emit clicked(), so the two handlers do not set each other off.
void LoginDlg::on_m_checkBoxSavePassword_clicked()
{
    if (!ui->m_checkBoxSavePassword->isChecked())
        ui->m_checkBoxAutoLogin->setChecked(false);
}

void LoginDlg::on_m_checkBoxAutoLogin_clicked()
{
    if (ui->m_checkBoxAutoLogin->isChecked())
        ui->m_checkBoxSavePassword->setChecked(true);
}

// m_bSavedPassword means m_strPassword is encoded and the field text is not the password itself.
// The first edit therefore drops both: typing "a" empties the field, and a following "b" makes the
// password "b". Mixing typed characters into the saved value would give neither a plain nor an
// encoded password.
void LoginDlg::slotPassWordChanged(QString txt)
{
    if (m_bSavedPassword) {
        m_bSavedPassword = false;
        // Signals are blocked so that clear() does not report a change of its own.
        ui->m_lineEditPassWord->blockSignals(true);
        ui->m_lineEditPassWord->clear();
        ui->m_lineEditPassWord->blockSignals(false);
        m_strPassword.clear();
        return;
    }
    m_strPassword = txt;
}

// Input methods are off while the password has the focus, so keys arrive as typed instead of being
// composed; leaving the field turns them on again.
void LoginDlg::slotFocusIn_PassWord()
{
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void LoginDlg::slotFocusOut_PassWord()
{
    setAttribute(Qt::WA_InputMethodEnabled, true);
}

void LoginDlg::slotTest()
{
    m_pLink->disconnectLink();
}

// Shows the picture and makes the next login click open the captcha page. Data that cannot be
// decoded gives an empty picture, but the captcha is still demanded.
void LoginDlg::showCaptchaPicture(const QByteArray &body)
{
    QPixmap picture;
    picture.loadFromData(body);
    ui->m_labelCaptchaPic->setPixmap(picture);
    m_bNeedCaptcha = true;
}

void LoginDlg::slotReceiveData(QByteArray DATA, qlonglong LENGTH)
{
    // Both the announced length and the real size must cover the head, since the head is read from
    // the first kSize bytes. A packet of exactly kSize passes with an empty body.
    if (LENGTH < RecvPackageHead_c::kSize || DATA.size() < RecvPackageHead_c::kSize) {
        showError(QStringLiteral("登录返回信息长度错误！"));
        return;
    }
    RecvPackageHead_c head;
    head.fromByteArray(DATA);
    const QByteArray body = DATA.mid(RecvPackageHead_c::kSize);
    switch (head.nCmd) {
    case proto::user::kNewCaptcha.cmd:
        stopCaptchaTimer();
        showCaptchaPicture(body);
        showError(QStringLiteral("错误次数过多（请输入验证码）"));
        break;
    case proto::user::kLogin.cmd:
        // Cleared before the reply is handled, whatever its result: after a refusal the login
        // button would otherwise find a login outstanding and send nothing.
        m_bLoginSent = false;
        CommonFunc::outputLog_Info(QStringLiteral("收到登录信息返回"));
        handleLoginReply(head, body);
        break;
    case proto::user::kSessionEnd.cmd:
        // The server ended the session, not the link, so the state goes to CONNECTED and the user
        // can log in again without a new connection.
        m_loginState = LOGIN_STATE_CONNECTED;
        if (m_pMainWindow) {
            MainWindow *window = m_pMainWindow;
            // The member is cleared before close(), so that code running during the closing no
            // longer takes the main window for the current one. The local pointer carries it
            // through, and the root ends the session after the window has been told to close.
            m_pMainWindow = nullptr;
            window->setQuitting(true);
            window->close();
            m_pCurrentWindow = this;
            activateWindow();
            showNormal();
            setTrayOffline2();
            m_pRoot->endSession();
        }
        // Without this, the next session id or connection could log the user straight back in
        // after being put out.
        m_bAutoLogin = false;
        handleSessionEnd(head.nState);
        break;
    default:
        break;
    }
}

void LoginDlg::loggedOut(const QString &text)
{
    // START must be set before the user change: slotDisconnectedToServer() reconnects at once only
    // in START with the login window current, and otherwise waits for the back-off.
    m_loginState = LOGIN_STATE_START;
    showTrayMessage(text, 5000);
    slotChangeUser();
}

// Sorts the reply by state: accepted, a refusal from the table, a wrong captcha, or a version
// answer. The meaning of the body depends on it: a login record, a captcha picture or JSON.
void LoginDlg::handleLoginReply(const RecvPackageHead_c &head, const QByteArray &body)
{
    const int state = head.nState;
    if (state == proto::state::kLoginAccepted) {
        if (!readLoginRecord(body, &m_recvLogin)) {
            // A success without the login record cannot be handed over.
            stopLoginTimer();
            showError(QStringLiteral("登录返回信息格式错误！"));
            return;
        }
        Accelerator::startAfterLogin();
        stopLoginTimer();
        loginSuccess();
        return;
    }
    if (const LoginRefusal_c *refusal = loginRefusal(state)) {
        stopLoginTimer();
        if (refusal->newCaptcha)
            showCaptchaPicture(body);
        // stopLoginTimer() has left states 10 to 12 alone, so isLoggedIn() still tells the cases
        // apart: a refused re-login may send the user back to the login window, a refused first
        // login only shows the text.
        if (refusal->loggedOutText && isLoggedIn())
            loggedOut(QString::fromUtf8(refusal->loggedOutText));
        else
            showError(QString::fromUtf8(refusal->text));
        if (refusal->newCaptcha)
            ui->m_labelCaptchaErrMsg->setText(QStringLiteral("错误次数过多（请输入验证码）"));
        return;
    }
    if (state == proto::state::kLoginWrongCaptcha) {
        stopLoginTimer();
        showCaptchaPicture(body);
        ui->m_labelCaptchaErrMsg->setText(QStringLiteral("验证码错误（请输入新的验证码）"));
        // Must follow stopLoginTimer(), which selects the login page.
        ui->stackedWidget->setCurrentWidget(ui->m_pageCaptcha);
        return;
    }
    if (state >= proto::state::kLoginVersionRequired && state <= proto::state::kLoginVersionWithLink)
        handleVersionReply(state, QJsonDocument::fromJson(body).object());
}

// 10: the version is too old to go on; 11: a newer one is out; 12: the same with a download link.
void LoginDlg::handleVersionReply(int state, const QJsonObject &obj)
{
    stopLoginTimer();
    // Only state 10 stops the timer, since repeating a login with a version that is too old cannot
    // succeed; 11 and 12 leave it running.
    if (state == proto::state::kLoginVersionRequired)
        m_timerReLogin.stop();
    const QString version = obj.value(QStringLiteral("newVersion")).isString()
                                ? obj.value(QStringLiteral("newVersion")).toString() : QString();
    // The link is taken for state 12 only; for 10 and 11 it stays empty even if the body carries
    // an address.
    const QString link = state == proto::state::kLoginVersionWithLink && obj.value(QStringLiteral("netAddress")).isString()
                             ? obj.value(QStringLiteral("netAddress")).toString() : QString();
    // A logged-in user gets a dialog, as the error label belongs to the login window. State 10
    // also ends the user's session there, while 11 and 12 only inform.
    if (isLoggedIn()) {
        if (state == proto::state::kLoginVersionRequired)
            slotChangeUser();
        showNewVersionNotice(version, link);
    } else {
        showError(QStringLiteral("请更新客户端至当前最新版本:") + version);
    }
}

// The dialog has no close button, so the user answers with the page's own button. It is centred on
// the login window's geometry, even when the main window is current.
void LoginDlg::showNewVersionNotice(const QString &version, const QString &link)
{
    auto *page = new FormNewVersionMessage(this);
    page->setBtnText(QStringLiteral("知道了"));
    page->setMessage(QStringLiteral("客户端版本已经更新。\r\n为了正常使用，请更新客户端至当前最新版本:") + version, link);
    auto *dialog = new Dialog(page, QStringLiteral("提示"), false, false, false, this);
    dialog->hideCloseBtn();
    connect(page, &FormNewVersionMessage::signalLinkOpened, this, &LoginDlg::signalOpenedUrl);
    connect(page, &FormNewVersionMessage::signalNewVersion, this, &LoginDlg::slotNewVersion);
    dialog->showDialogCenterOf(true, x(), y(), width(), height());
}

void LoginDlg::showMessageDialog(const QString &text)
{
    auto *form = new Form(this);
    form->setText(text);
    form->setBtnText(QStringLiteral("知道了"), QString(), QString());
    auto *dialog = new Dialog(form, QStringLiteral("提示"), false, false, true, this);
    dialog->showDialogCenterOf(true, x(), y(), width(), height());
}

// Explains the end of the session to the user. For a code missing from the table nothing is shown,
// though slotReceiveData() has already closed the main window.
void LoginDlg::handleSessionEnd(int state)
{
    const SessionEnd_c *end = sessionEnd(state);
    if (!end)
        return;
    CommonFunc::outputLog_Info(QString::fromUtf8(end->log));
    // A table message takes precedence; 302 gets its own dialog because its text holds a link to
    // the password page of the running edition.
    if (end->message) {
        showMessageDialog(QString::fromUtf8(end->message));
    } else if (state == 302) {
        m_pFormLoginByOtherMsg->setText(
            QStringLiteral("您的账户在另一地点登录，您已被迫下线，如果这不是您本人操作，那么您的密码很可能泄露。"),
            QStringLiteral("建议您<a href = '%1'>修改密码</a>，如有疑问请联系客服").arg(BusinessAddress::findPasswordPage(m_bThirdPart)));
        m_pLoginByOtherDialog->showDialogCenterOf(true, x(), y(), width(), height());
    }
}

void LoginDlg::openUrl(const QString &url)
{
    emit signalOpenedUrl(url);
    platform::openWebAddress(url);
}

void LoginDlg::on_forgetPswBtn_clicked()
{
    openUrl(BusinessAddress::findPasswordPage(m_bThirdPart));
}

void LoginDlg::on_regBtn_clicked()
{
    openUrl(BusinessAddress::registerPage(m_bThirdPart));
}

// ================================================================ session-id, partner login, clean-up days

void LoginDlg::slotRecvSessionId(QByteArray DATA)
{
    RecvPackageHead_c head;
    head.fromByteArray(DATA);
    if (head.nCmd != proto::user::kPartnerSessionId.cmd)
        return;
    const QJsonObject obj = QJsonDocument::fromJson(DATA.mid(RecvPackageHead_c::kSize)).object();
    if (head.nState == 0) {
        // The id arrives as a JSON number. The step through qint64 keeps all its digits: 12345678
        // becomes "12345678", where QString::number on the double would give "1.23457e+07".
        if (obj.value(QStringLiteral("sessionID")).isDouble())
            m_strSessionId = QString::number(qint64(obj.value(QStringLiteral("sessionID")).toDouble()));
        // Picks up the login that slotConnectedToServer() held back for the partner edition: the
        // automatic one on the login window, or the re-login behind the main window.
        if (!isMainWindowCurrent()) {
            if (m_loginState == LOGIN_STATE_CONNECTED && m_bAutoLogin)
                on_m_pushButtonLogin_clicked();
        } else if (m_loginState == LOGIN_STATE_RELOGIN && m_bThirdPart) {
            sendLumenoLogin(m_strSessionId, m_strUserName, m_strPassword, m_bSavedPassword, QString());
        }
    } else if (head.nState == 1) {
        // State 1 refuses this client version, so the periodic resend is stopped before the notice
        // is shown.
        m_timerReLogin.stop();
        const QString version = obj.value(QStringLiteral("newVersion")).isString()
                                    ? obj.value(QStringLiteral("newVersion")).toString() : QString();
        showNewVersionNotice(version, QString());
        showError(QStringLiteral("请更新客户端至当前最新版本:") + version);
    }
}

void LoginDlg::sendLumenoLogin(QString sessionid, QString username, QString password, bool pswIsEncoded,
                               QString captcha)
{
    m_pPartnerLogin->start(sessionid, username, password, pswIsEncoded, captcha);
}

// The partner answer ends the wait in every case with something on the window.
void LoginDlg::slotPartnerLoginFinished(const PartnerLoginResult_c &result)
{
    if (result.answered())
        showTrayMessage(QStringLiteral("收到Lumeno网用户认证返回信息"), 1000);
    // Acceptance by the partner is only half of the login, so the state and cover page stay as
    // they are. An empty token does not overwrite one received earlier.
    if (result.outcome == PartnerLoginResult_c::Accepted) {
        // The business server completes the login (slotRecvLumenoLogin); the animation runs on.
        if (!result.token.isEmpty())
            m_strPartnerToken = result.token;
        return;
    }
    showError(result.errorText());
    stopLoginTimer();
}

// Completes a partner login with the business server's answer. On success the machine info goes
// out under the new logID before the hand-over.
void LoginDlg::slotRecvLumenoLogin(QByteArray DATA)
{
    RecvPackageHead_c head;
    head.fromByteArray(DATA);
    if (head.nState == 0) {
        if (readLoginRecord(DATA.mid(RecvPackageHead_c::kSize), &m_recvLogin)) {
            emit signalSendMachineInfo(int(m_recvLogin.logID), m_strMaxVersions);
            loginSuccess();
        } else {
            showError(QStringLiteral("登录返回信息格式错误！"));
        }
    } else if (head.nState == 3) {
        showError(QStringLiteral("用户被冻结"));
    } else {
        showError(QStringLiteral("登录失败，未知原因"));
    }
    // Runs for success and failure alike. It can follow loginSuccess() because it does not touch
    // states 10 to 12.
    stopLoginTimer();
}

void LoginDlg::slotSendSetAutoClearDays(int days)
{
    emit signalSendSetAutoClearDays(days);
}

void LoginDlg::slotSendAskAutoClearDays()
{
    emit signalSendAskAutoClearDays();
}

// Handles the replies to both setting and asking the clean-up days; the table entry for the state
// says whether a day is needed, stored or reported.
void LoginDlg::slotRecvAutoClearDays(QByteArray DATA)
{
    RecvPackageHead_c head;
    head.fromByteArray(DATA);
    if (head.nCmd != proto::user::kSetClearDays.cmd && head.nCmd != proto::user::kAskClearDays.cmd)
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(DATA.mid(RecvPackageHead_c::kSize));
    const QJsonValue day = doc.object().value(QStringLiteral("day"));
    // The day must be a JSON number: {"day":7} passes, {"day":"7"} does not. An answer that needs
    // the day is then dropped and the settings page stays unchanged.
    const bool haveDay = doc.isObject() && day.isDouble();
    const ClearDaysAnswer_c *answer = clearDaysAnswer(head.nState);
    if (!answer || (answer->needsDay && !haveDay))
        return;
    // toInt() yields 0 for a number that is not whole, so 7.5 would set 0.
    if (answer->setsDay)
        m_pFormMySettings->slotSetAutoClearDays(day.toInt());
    if (answer->result)
        m_pFormMySettings->showAutoClearResult(QString::fromUtf8(answer->result));
}
