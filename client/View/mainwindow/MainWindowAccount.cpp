// The account balance (business server, or the partner site's account API), the web links, the
// partner login with its new token, the charge link, the ping window and the recharge dialog.
// No request here waits in a loop of its own: each starts, and its answer arrives as a signal.
//
//   partner balance:  idle --tick--> asking --answer--> idle
//                                           --token refused--> login --token--> asking (once more)
//                                                                   --failed--> idle
//   a tick while asking or logging in is skipped.
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "ClientSettings.h"
#include "CommonFunc.h"
#include "Dialog.h"
#include "AddressOpener.h"
#include "FormAlipay.h"
#include "FormNetCheck.h"
#include "HttpSender.h"
#include "LogMask.h"
#include "Protocol.h"
#include "ReplyReader.h"
#include "PartnerLogin.h"
#include "UrlOpener.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QScreen>
#include <QUrl>
#include <QUrlQuery>

namespace {

bool english(const QString &language)
{
    return language == QLatin1String("en-us");
}

// Where a window of the given frame goes to lie whole inside an area (its top left kept inside
// when it is larger).
QPoint keptOn(const QRect &frame, const QRect &area)
{
    const int x = qMax(area.left(), qMin(frame.left(), area.right() + 1 - frame.width()));
    const int y = qMax(area.top(), qMin(frame.top(), area.bottom() + 1 - frame.height()));
    return QPoint(x, y);
}

QString withoutTrailingSlash(QString s)
{
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}

// A number, or a number written as a string; anything else counts as 0.
double numberOf(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isDouble())
        return v.toDouble();
    bool ok = false;
    const double n = v.isString() ? v.toString().trimmed().toDouble(&ok) : 0;
    return ok ? n : 0;
}

// The JSON object after the header of a state-0 reply (any command when cmd is -1). The body is
// printed with its secrets masked.
bool replyObject(const QByteArray &data, int cmd, QJsonObject *body)
{
    const Reply_c reply = readReply(data);
    if (!reply.ok || reply.state() != 0 || (cmd >= 0 && reply.cmd() != cmd))
        return false;
    qDebug().noquote() << maskSecrets(QString::fromUtf8(reply.body));
    if (!reply.json.isObject)
        return false;
    *body = reply.json.object;
    return true;
}

} // namespace

void MainWindow::connectAccountRoad()
{
    connect(m_httpSender, &HttpSender::accountQueried, this, &MainWindow::onPartnerBalance);
    connect(m_httpSender, &HttpSender::barcodeReady, this, &MainWindow::onBarcode);
}

// ---- balance ----

void MainWindow::slotRefreshAccount()
{
    if (m_offlineFlag != 0)
        return;
    if (!m_isThirdPart) {
        emit signalSendQueryAccount();
        return;
    }
    if (m_partnerToken.isEmpty() || m_accountStep != AccountIdle)
        return;
    m_accountReloginDone = false;
    askPartnerBalance();
}

void MainWindow::askPartnerBalance()
{
    m_accountStep = AccountAsking;
    if (!m_httpSender->startQueryAccount(m_partnerToken))
        m_accountStep = AccountIdle;
}

void MainWindow::onPartnerBalance(double balance, int status)
{
    if (m_accountStep != AccountAsking)
        return;
    ui->balanceLabel->setText(QString::number(balance, 'f', 2));
    // The partner no longer takes the token: one new login per refresh, then one more ask.
    if (status == 1 && !m_accountReloginDone) {
        m_accountReloginDone = true;
        m_accountStep = AccountLoggingIn;
        sendLumenoLogin(QStringLiteral("-1"), m_userName, m_password, true, QString());
        return;
    }
    m_accountStep = AccountIdle;
}

void MainWindow::sendLumenoLogin(const QString &sessionId, const QString &userName, const QString &password,
                                 bool isEncoded, const QString &captcha)
{
    if (!m_partnerLogin) {
        m_partnerLogin = new PartnerLogin(this);
        connect(m_partnerLogin, &PartnerLogin::finished, this, &MainWindow::onPartnerLogin);
    }
    if (m_partnerLogin->isBusy())
        return;
    m_partnerLogin->start(sessionId, userName, password, isEncoded, captcha);
}

void MainWindow::onPartnerLogin(const PartnerLoginResult_c &result)
{
    const bool renewed = result.outcome == PartnerLoginResult_c::Accepted && !result.token.isEmpty();
    if (renewed)
        m_partnerToken = result.token;
    else if (result.outcome == PartnerLoginResult_c::Refused)
        CommonFunc::outputLog_Info(QStringLiteral("密码错误（获取余额所需token）"));
    if (m_accountStep != AccountLoggingIn)
        return;
    if (renewed)
        askPartnerBalance();
    else
        m_accountStep = AccountIdle;
}

void MainWindow::slotRecvAccountData(QByteArray data)
{
    QJsonObject body;
    if (!replyObject(data, proto::user::kBalance.cmd, &body))
        return;
    const double balance = numberOf(body, "balance");
    const double inTransit = numberOf(body, "fee_dj");
    const double available = balance - inTransit;
    ui->balanceLabel->setText(QString::number(available, 'f', 2));
    if (!m_isThirdPart)
        ui->moneyWidget->setToolTip(tr("总渲染币：%1\n可用渲染币：%2\n在途渲染币：%3")
                                        .arg(QString::number(balance, 'f', 2), QString::number(available, 'f', 2),
                                             QString::number(inTransit, 'f', 2)));
}

void MainWindow::getPrevAnnouncement()
{
    emit signalShowAnnouncement(1);
}

void MainWindow::getNextAnnouncement()
{
    emit signalShowAnnouncement(2);
}

// ---- web pages ----

void MainWindow::askWebPage(const QString &page)
{
    m_pendingWebPage = page;
    emit signalSendGetWebToken(m_userName, m_password);
}

QUrl MainWindow::webPageUrl(const QString &token) const
{
    const bool chineseSite = !english(m_language) || m_pendingWebPage == QLatin1String("renderPrice")
                             || m_pendingWebPage == QLatin1String("bbs");
    const QString base = withoutTrailingSlash(chineseSite ? ClientSettings::webBaseUrl() : ClientSettings::englishWebBaseUrl())
                         + QStringLiteral("/client/");
    QUrl url(base + (chineseSite ? QStringLiteral("login.htm") : QStringLiteral("login")));
    QUrlQuery query;
    const auto add = [&query](const char *key, const QString &value) {
        query.addQueryItem(QLatin1String(key), QString::fromLatin1(QUrl::toPercentEncoding(value, "/")));
    };
    add("u", m_userName);
    add("t", token);
    add("c", QStringLiteral("1111"));
    add("r", m_pendingWebPage);
    url.setQuery(query);
    return url;
}

void MainWindow::slotRecvWebToken(QString token, QString errorMsg)
{
    m_webToken = token;
    m_webTokenError = errorMsg;
    if (!errorMsg.isEmpty() || token.isEmpty()) {
        CommonFunc::outputLog_Info(QStringLiteral("获取网站token失败！") + errorMsg);
        return;
    }
    const QUrl url = webPageUrl(token);
    AddressOpener::open(this, url.toString(QUrl::FullyEncoded));
    CommonFunc::outputLog_Info(QStringLiteral("链接到网站页面：") + webPageUrl(QStringLiteral("***")).toString(QUrl::FullyEncoded));
}

void MainWindow::openPartnerPage(const QString &address)
{
    AddressOpener::open(this, address);
}

void MainWindow::slotIndexBtn_clicked()
{
    if (m_offlineFlag == 1)
        return;
    if (m_isThirdPart)
        openPartnerPage(withoutTrailingSlash(m_webBaseUrl));
    else
        askWebPage(english(m_language) ? QStringLiteral("/usr/tasks") : QStringLiteral("usr/personalCenter"));
}

void MainWindow::slotGuideBtn_clicked()
{
    if (m_offlineFlag == 1)
        return;
    if (m_isThirdPart)
        openPartnerPage(withoutTrailingSlash(m_webBaseUrl) + QStringLiteral("/renderQA.htm"));
    else
        askWebPage(english(m_language) ? QStringLiteral("help") : QStringLiteral("renderQA"));
}

void MainWindow::slotPriceBtn_clicked()
{
    if (m_offlineFlag == 1)
        return;
    if (m_isThirdPart)
        openPartnerPage(withoutTrailingSlash(m_webBaseUrl) + QStringLiteral("/renderPrice.htm"));
    else
        askWebPage(QStringLiteral("renderPrice"));
}

void MainWindow::slotCommunityBtn_clicked()
{
    if (m_offlineFlag == 1)
        return;
    if (m_isThirdPart) {
        const QString forum = ClientSettings::read(QStringLiteral("ForumUrl")).trimmed();
        openPartnerPage(forum.isEmpty() ? withoutTrailingSlash(ClientSettings::webBaseUrl()) + QStringLiteral("/bbs.htm") : forum);
    } else {
        askWebPage(QStringLiteral("bbs"));
    }
}

void MainWindow::slotAnyIdea()
{
    if (english(m_language))
        AddressOpener::open(this, withoutTrailingSlash(ClientSettings::englishWebBaseUrl()) + QStringLiteral("/feedback.htm"));
    else
        AddressOpener::open(this, withoutTrailingSlash(ClientSettings::webBaseUrl()) + QStringLiteral("/client_feedback.htm"));
}

void MainWindow::slotNetPing_clicked()
{
    QString host = ClientSettings::read(english(m_language) ? QStringLiteral("BusinessHostEn") : QStringLiteral("BusinessHost")).trimmed();
    if (host.isEmpty())
        host = QStringLiteral("127.0.0.1");
    if (!m_pFormNetCheck) {
        m_pFormNetCheck = new FormNetCheck(this);
        m_pNetCheckDialog = new Dialog(m_pFormNetCheck, tr("网络监测"), false, false, false, this);
        m_pNetCheckDialog->setObjectName(QStringLiteral("netCheckDialog"));
        // A window of its own in front of the main window, not drawn inside it, and not modal:
        // the client stays usable while ping runs.
        m_pNetCheckDialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        m_pNetCheckDialog->hide();
        // The shell takes the size of its page: room for the lines ping prints.
        m_pNetCheckDialog->resize(m_pNetCheckDialog->sizeHint().expandedTo(QSize(600, 400)));
        connect(m_pFormNetCheck, &FormNetCheck::signalHideNetCheck, m_pNetCheckDialog, &QWidget::hide);
        // Closed by its title bar: the run ends with the window.
        connect(m_pNetCheckDialog, &Dialog::signalEnded, m_pFormNetCheck, &FormNetCheck::stop);
    }
    m_pFormNetCheck->start(host);
    m_pNetCheckDialog->showDialogCenterOf(false, x(), y(), geometry().width(), geometry().height());
    // Whole on the screen, also beside a main window near its edge.
    const QScreen *screen = this->screen();
    if (screen)
        m_pNetCheckDialog->move(keptOn(m_pNetCheckDialog->frameGeometry(), screen->availableGeometry()));
    // Opened again while it stands behind the main window: in front again.
    m_pNetCheckDialog->raise();
}

void MainWindow::slotNetUrl_clicked()
{
    emit signalGetNetUrl();
}

// ---- recharge ----

void MainWindow::askChargeLink()
{
    ++m_chargeLinksAsked;
    emit signalSendGetChargeLink();
}

// The charge address is opened only as the answer to a request of ours.
void MainWindow::slotRecvPartnerData(QByteArray data)
{
    const Reply_c reply = readReply(data);
    if (!reply.ok || reply.state() != 0)
        return;
    if (m_chargeLinksAsked <= 0) {
        CommonFunc::outputLog_Info(QStringLiteral("收到未请求的充值链接，已忽略"));
        return;
    }
    --m_chargeLinksAsked;
    QJsonObject body;
    if (!replyObject(data, -1, &body))
        return;
    const QJsonValue url = body.value(QLatin1String("chargeUrl"));
    if (url.isString() && !url.toString().isEmpty())
        AddressOpener::open(this, url.toString());
}

void MainWindow::slotRecvOfflineTaocanMsg(QByteArray data)
{
    QJsonObject body;
    if (!replyObject(data, -1, &body))
        return;
    const QJsonValue name = body.value(QLatin1String("PLANSNAME"));
    QString caption = tr("套餐：");
    if (name.isString() && !name.toString().isEmpty())
        caption += name.toString() + tr("（剩余：") + QString::number(qint64(numberOf(body, "SURPLUS_DATES"))) + tr("天")
                   + QStringLiteral("）");
    // The window has no place for the package; the caption is kept for the log only.
    qDebug().noquote() << caption;
}

void MainWindow::on_chargeBtn_clicked()
{
    slotGoToChargeWeb();
}

void MainWindow::slotGoToChargeWeb()
{
    if (m_offlineFlag == 1)
        return;
    if (m_isThirdPart) {
        askChargeLink();
        return;
    }
    askWebPage(english(m_language) ? QStringLiteral("deposit") : QStringLiteral("onlinePayPage"));
}

void MainWindow::slotShowAlipayDlg(QString cost)
{
    m_pFormAlipay->setMoney(cost);
    m_pFormAlipay->setBarcode(QByteArray());
    // Only the picture of this amount may fill the code area; an earlier one arriving late is dropped.
    m_barcodeRequest = 0;
    m_barcodeRequest = m_httpSender->startGetBarcode(cost, m_userId);
    if (!m_pAlipayDialog->isVisible())
        showCentred(m_pAlipayDialog);
}

void MainWindow::onBarcode(quint64 request, QByteArray picture)
{
    if (request == 0 || request != m_barcodeRequest)
        return;
    m_barcodeRequest = 0;
    m_pFormAlipay->setBarcode(picture);
}

void MainWindow::slotAlipaySuccess(QString amount)
{
    m_pFormAlipay->paySuccess(amount);
    if (!m_pAlipayDialog->isVisible())
        showCentred(m_pAlipayDialog);
    emit signalStartAlipaySuccessTimer();
}

void MainWindow::slotHideAlipayDlg()
{
    m_pAlipayDialog->hide();
}
