/*
 * Runs the login page from the user's click to the reply that answers it. A login click stores the
 * name in the session, checks the password and the link, then puts up the cover page and sends; a
 * captcha takes a second page and a second button. Replies come in through slotReceiveData, which
 * splits them by command and passes login results on to handleLoginReply and session ends to
 * handleSessionEnd. The wait begun by startLoginAnimation is ended by stopLoginTimer before an
 * outcome is shown. m_bNeedCaptcha and m_bPasswordBoxShowsDigest carry the page's state between
 * clicks and replies.
 */
#include "LoginDlg.h"

#include "AddressOpener.h"

// The login page (user name, password, captcha, the wait animation) and the login replies. The
// login state and what the business link does to it are the LoginSession's (client/App).

#include "ui_LoginDlg.h"

#include "Accelerator.h"
#include "BusinessAddress.h"
#include "CommonFunc.h"
#include "FormNewVersionMessage.h"
#include "FrameAnimation.h"
#include "LoginNotices.h"
#include "LoginReplies.h"
#include "MainWindow.h"
#include "ReplyReader.h"
#include "Protocol.h"
#include "UrlOpener.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>

void LoginDlg::showError(const QString &text)
{
    ui->m_labelErrorMsg->setText(text);
    ui->m_labelErrorMsg->show();
}

void LoginDlg::clearError()
{
    ui->m_labelErrorMsg->clear();
    ui->m_labelErrorMsg->hide();
}

void LoginDlg::clearPasswordBox()
{
    // Signals are held back so that emptying the box does not count as an edit. The session's
    // password is not touched: a caller that wants it gone must clear it itself.
    ui->m_lineEditPassWord->blockSignals(true);
    ui->m_lineEditPassWord->clear();
    ui->m_lineEditPassWord->blockSignals(false);
}

// ================================================================ login page

void LoginDlg::on_m_pushButtonLogin_clicked()
{
    m_pSession->setDefaultAutoSendResult();
    // The name goes to the session before isPasswordSaved is asked, because the answer decides
    // whether the digest in the box still counts.
    m_pSession->setUserName(ui->m_lineEditUserName->text());
    // Beside another name the saved digest is no password: the box no longer stands for one.
    if (m_bPasswordBoxShowsDigest && !m_pSession->isPasswordSaved()) {
        m_bPasswordBoxShowsDigest = false;
        clearPasswordBox();
    }
    if (ui->m_lineEditUserName->text().isEmpty()) {
        ui->m_lineEditUserName->setFocus();
        showError(tr("请输入您的账号后再登录"));
        return;
    }
    // The session is asked, not the box: the box may hold only a placeholder, while
    // slotPassWordChanged keeps the session up to date with what is typed.
    if (m_pSession->password().isEmpty()) {
        ui->m_lineEditPassWord->setFocus();
        showError(tr("请输入您的密码后再登录"));
        return;
    }
    ui->m_labelErrorMsg->hide();
    // While a captcha is due, this click sends nothing. It only opens the captcha page, whose own
    // button does the login.
    if (m_bNeedCaptcha) {
        ui->stackedWidget->setCurrentWidget(ui->m_pageCaptcha);
        return;
    }
    // Leaving before the animation keeps the page usable; the cover page must go up only when a
    // login follows.
    if (!m_pSession->readyToLogin(QStringLiteral("点击登录，网络未连接，尝试连接网络")))
        return;
    startLoginAnimation();
    m_pSession->login();
}

void LoginDlg::on_m_pushButtonDetermine_clicked()
{
    const QString captcha = ui->m_lineEditCaptcha->text();
    if (captcha.isEmpty()) {
        ui->m_labelCaptchaErrMsg->setText(tr("尚未输入验证码!"));
        return;
    }
    // The order matters: without a ready link loginWithCaptcha is not called. If either fails, the
    // typed captcha and m_bNeedCaptcha stay, so the user can press the button again.
    if (!m_pSession->readyToLogin(QStringLiteral("点击确认，网络未连接，尝试连接网络"))
        || !m_pSession->loginWithCaptcha(captcha))
        return;
    ui->m_labelErrorMsg->hide();
    startLoginAnimation();
    m_bNeedCaptcha = false;
    ui->m_lineEditCaptcha->clear();
}

void LoginDlg::slotCaptchaClicked()
{
    // Runs until the new picture arrives as a kNewCaptcha reply, which stops it in
    // slotReceiveData.
    m_pCaptchaAnimation->start();
    emit signalSendAskNewCaptcha();
}

void LoginDlg::startLoginAnimation()
{
    ui->stackedWidget->setCurrentWidget(ui->m_pageCover);
    m_pLoginAnimation->start();
    m_pTray->setLoggingIn();
}

void LoginDlg::stopLoginTimer()
{
    // This ends on the login page even if the login began on the captcha page. A caller that wants
    // another page has to switch after this call, as the wrong-captcha branch does.
    ui->stackedWidget->setCurrentWidget(ui->m_pageLogin);
    m_pLoginAnimation->stop();
    m_pSession->loginWaitOver();
}

void LoginDlg::on_m_checkBoxSavePassword_clicked()
{
    // Automatic login needs a saved password, so the two boxes keep one rule: automatic login is
    // not ticked without saving. setChecked does not emit clicked, so this slot and the next do
    // not set each other off.
    if (!ui->m_checkBoxSavePassword->isChecked())
        ui->m_checkBoxAutoLogin->setChecked(false);
}

void LoginDlg::on_m_checkBoxAutoLogin_clicked()
{
    if (ui->m_checkBoxAutoLogin->isChecked())
        ui->m_checkBoxSavePassword->setChecked(true);
}

// A saved password is only a placeholder in the box: the first change empties it.
void LoginDlg::slotPassWordChanged(QString txt)
{
    // The changed text is dropped along with the saved password: typing x behind the digest leaves
    // an empty box and an empty session password, not the digest plus x.
    if (m_pSession->isPasswordSaved()) {
        m_bPasswordBoxShowsDigest = false;
        clearPasswordBox();
        m_pSession->setPassword(QString());
        return;
    }
    m_pSession->setPassword(txt);
}

// A saved login is its own name's: once the user edits the name, the digest leaves the password
// box and the session, and the automatic login is off for this start (the saved options stay
// saved). What the user typed as a password stays.
void LoginDlg::slotUserNameEdited()
{
    if (m_bPasswordBoxShowsDigest) {
        m_bPasswordBoxShowsDigest = false;
        clearPasswordBox();
    }
    // The box is read after the digest has left it, so the session gets an empty text then, or
    // otherwise what the user had typed.
    if (m_pSession->isPasswordSaved())
        m_pSession->setPassword(ui->m_lineEditPassWord->text());
    // The flag makes this happen once. If the user ticks automatic login again afterwards, further
    // edits of the name leave the tick alone.
    if (m_bSavedOptionsShown) {
        m_bSavedOptionsShown = false;
        ui->m_checkBoxAutoLogin->setChecked(false);
        m_pSession->setAutoLogin(false);
    }
}

// ================================================================ replies

void LoginDlg::showCaptchaPicture(const QByteArray &body)
{
    // A body that is no readable picture leaves the label without one, yet the captcha is still
    // asked for from the next login click on.
    QPixmap picture;
    picture.loadFromData(body);
    ui->m_labelCaptchaPic->setPixmap(picture);
    m_bNeedCaptcha = true;
}

void LoginDlg::slotReceiveData(QByteArray DATA, qlonglong LENGTH)
{
    // Both the announced length and the real size must cover the head before readReply takes the
    // package apart.
    if (LENGTH < RecvPackageHead_c::kSize || DATA.size() < RecvPackageHead_c::kSize) {
        showError(tr("登录返回信息长度错误！"));
        return;
    }
    const Reply_c reply = readReply(DATA);
    const RecvPackageHead_c &head = reply.head;
    const QByteArray &body = reply.body;
    switch (head.nCmd) {
    case proto::user::kNewCaptcha.cmd:
        m_pCaptchaAnimation->stop();
        showCaptchaPicture(body);
        showError(tr("错误次数过多（请输入验证码）"));
        break;
    case proto::user::kLogin.cmd:
        m_pSession->loginReplyArrived();
        CommonFunc::outputLog_Info(QStringLiteral("收到登录信息返回"));
        handleLoginReply(head, body);
        break;
    case proto::user::kSessionEnd.cmd:
        m_pSession->setState(LOGIN_STATE_CONNECTED);
        if (m_pMainWindow) {
            // The member is cleared before the window closes, so code that runs during the close
            // finds no main window; the local pointer carries the rest. setQuitting comes before
            // close so that the close already finds it set.
            MainWindow *window = m_pMainWindow;
            m_pMainWindow = nullptr;
            window->setQuitting(true);
            window->close();
            // slotRestore acts on m_pCurrentWindow, so it has to point back to this window once
            // the main window is closed.
            m_pCurrentWindow = this;
            activateWindow();
            showNormal();
            setTrayOffline(true);
            m_pRoot->endSession();
        }
        // Done whether or not a main window was open, and before the notice about the end is
        // shown.
        m_pSession->setAutoLogin(false);
        handleSessionEnd(head.nState);
        break;
    default:
        break;
    }
}

void LoginDlg::loggedOut(const QString &text)
{
    // The new state is in place before slotChangeUser runs. The balloon asks for 5000 ms, that is
    // five seconds.
    m_pSession->setState(LOGIN_STATE_START);
    m_pTray->showMessage(text, 5000);
    slotChangeUser();
}

void LoginDlg::handleLoginReply(const RecvPackageHead_c &head, const QByteArray &body)
{
    const int state = head.nState;
    if (state == proto::state::kLoginAccepted) {
        // The record must be in the session before loginSuccess hands over to the main window; the
        // wait is ended on both paths.
        if (!m_pSession->takeLoginRecord(body)) {
            // A success without the login record cannot be handed over.
            stopLoginTimer();
            showError(tr("登录返回信息格式错误！"));
            return;
        }
        Accelerator::startAfterLogin();
        stopLoginTimer();
        loginSuccess();
        return;
    }
    if (const LoginRefusal_c *refusal = loginRefusal(state)) {
        stopLoginTimer();
        // For these refusals the body is the captcha picture itself, not JSON.
        if (refusal->newCaptcha)
            showCaptchaPicture(body);
        // A refusal can also meet a user who is already logged in. If the entry has a text for
        // that case, the user is sent back through loggedOut; otherwise the login page shows the
        // plain text.
        if (refusal->loggedOutText && m_pSession->isLoggedIn())
            loggedOut(tr(refusal->loggedOutText));
        else
            showError(tr(refusal->text));
        // The captcha page is not opened here. This text waits on it until the next login click
        // leads there.
        if (refusal->newCaptcha)
            ui->m_labelCaptchaErrMsg->setText(tr("错误次数过多（请输入验证码）"));
        return;
    }
    if (state == proto::state::kLoginWrongCaptcha) {
        stopLoginTimer();
        showCaptchaPicture(body);
        ui->m_labelCaptchaErrMsg->setText(tr("验证码错误（请输入新的验证码）"));
        // Comes after stopLoginTimer, which has just selected the login page.
        ui->stackedWidget->setCurrentWidget(ui->m_pageCaptcha);
        return;
    }
    // The range check relies on the three version states being consecutive, 10 to 12. A body that
    // is not a JSON object gives an empty object, and so an empty version and link.
    if (state >= proto::state::kLoginVersionRequired && state <= proto::state::kLoginVersionWithLink)
        handleVersionReply(state, QJsonDocument::fromJson(body).object());
}

// 10: the version is too old to go on; 11: a newer one is out; 12: the same with a download link.
void LoginDlg::handleVersionReply(int state, const QJsonObject &obj)
{
    stopLoginTimer();
    // With a version that is too old, trying again would only meet the same refusal.
    if (state == proto::state::kLoginVersionRequired)
        m_pSession->stopReLoginTimer();
    const QString version = obj.value(QStringLiteral("newVersion")).isString()
                                ? obj.value(QStringLiteral("newVersion")).toString() : QString();
    // The link is read for state 12 alone: with 11 a netAddress in the reply is ignored and the
    // notice gets an empty link.
    const QString link = state == proto::state::kLoginVersionWithLink && obj.value(QStringLiteral("netAddress")).isString()
                             ? obj.value(QStringLiteral("netAddress")).toString() : QString();
    // A logged-in user gets the notice, and for state 10 is switched back first; with 11 and 12
    // the session goes on. Before login the text on the page is enough.
    if (m_pSession->isLoggedIn()) {
        if (state == proto::state::kLoginVersionRequired)
            slotChangeUser();
        showNewVersionNotice(version, link);
    } else {
        showError(tr("请更新客户端至当前最新版本:") + version);
    }
}

void LoginDlg::showNewVersionNotice(const QString &version, const QString &link)
{
    FormNewVersionMessage *page = LoginNotices::showNewVersion(this, version, link);
    connect(page, &FormNewVersionMessage::signalLinkOpened, this, &LoginDlg::signalOpenedUrl);
    // The user's choice in the notice leads through slotNewVersion to slotShutdown and so ends the
    // client.
    connect(page, &FormNewVersionMessage::signalNewVersion, this, &LoginDlg::slotNewVersion);
}

// The partner edition's session-id reply says the version is too old.
void LoginDlg::showNewVersionRequired(const QString &version)
{
    showNewVersionNotice(version, QString());
    showError(tr("请更新客户端至当前最新版本:") + version);
}

void LoginDlg::handleSessionEnd(int state)
{
    // A state without an entry is passed over silently. One with an entry but no message is only
    // logged, except 302, which has its own dialog with the password page's address.
    const SessionEnd_c *end = sessionEnd(state);
    if (!end)
        return;
    CommonFunc::outputLog_Info(QString::fromUtf8(end->log));
    if (end->message)
        LoginNotices::showMessage(this, tr(end->message));
    else if (state == 302)
        m_pDialogs->showLoggedInElsewhere(BusinessAddress::findPasswordPage(m_bThirdPart));
}

void LoginDlg::openUrl(const QString &url)
{
    // The signal goes out before the browser is tried, so listeners learn the address even if
    // opening fails.
    emit signalOpenedUrl(url);
    AddressOpener::open(this, url);
}

void LoginDlg::on_forgetPswBtn_clicked()
{
    // m_bThirdPart starts as false and is set by isThirdPartVer; the address follows its value at
    // the time of the click.
    openUrl(BusinessAddress::findPasswordPage(m_bThirdPart));
}

void LoginDlg::on_regBtn_clicked()
{
    openUrl(BusinessAddress::registerPage(m_bThirdPart));
}
