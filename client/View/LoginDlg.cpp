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
#include "ClientRoot.h"
#include "ClientSettings.h"
#include "ClientVersion.h"
#include "CommonFunc.h"
#include "Dialog.h"
#include "FileDownloadTable.h"
#include "FileUploadTable.h"
#include "Form.h"
#include "FormLoginByOtherMsg.h"
#include "FormMySettings.h"
#include "FormNewVersionMessage.h"
#include "FormPluginManage.h"
#include "IOByTcp.h"
#include "LineEditPassword.h"
#include "LoginProcess.h"
#include "LoginTable.h"
#include "MainWindow.h"
#include "PartnerLogin.h"
#include "PluginLocator.h"
#include "Platform.h"
#include "QtRegistry.h"
#include "RecvProcess.h"
#include "RecvProcess_FileDownload.h"
#include "RecvProcess_FileUpload.h"
#include "RecvProcess_WebDisk.h"
#include "SendProcess.h"
#include "SendProcess_FileDownload.h"
#include "SendProcess_FileUpload.h"
#include "SendProcess_WebDisk.h"
#include "TablesProcess.h"
#include "UrlOpener.h"
#include "Wiring.h"


#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMenu>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QUrl>
#include <QWindow>

QString LoginDlg::s_strClientVersion;

namespace {

constexpr int kDefaultPort = 9909;
const char kSavedPasswordPlaceholder[] = "90317645";

QString settingText(const QString &name, const QString &fallback)
{
    const QString value = ClientSettings::read(name);
    return value.isEmpty() ? fallback : value;
}

// Installation settings, each with a default that resolves nowhere (RFC 2606) until set.
QString businessHostZh() { return settingText(QStringLiteral("BusinessHost"), QStringLiteral("business.korvane.invalid")); }
QString businessHostEn() { return settingText(QStringLiteral("BusinessHostEn"), QStringLiteral("business-en.korvane.invalid")); }
QString partnerRegBaseUrl()
{
    return ClientSettings::normaliseBaseUrl(ClientSettings::read(QStringLiteral("PartnerRegHost")),
                                            QStringLiteral("http://partner.korvane.invalid"));
}

// A copy of the login reply without farm entries that are not objects.
QJsonObject withObjectRowsOnly(QJsonObject reply)
{
    const QJsonValue rows = reply.value(QStringLiteral("rows"));
    if (!rows.isArray())
        return reply;
    QJsonArray kept;
    for (const QJsonValue &row : rows.toArray()) {
        if (row.isObject())
            kept.append(row);
    }
    reply.insert(QStringLiteral("rows"), kept);
    return reply;
}

} // namespace

// ================================================================ construction and start-up

LoginDlg::LoginDlg(QWidget *parent)
    : LoginDlg(nullptr, parent)
{
}

LoginDlg::LoginDlg(ClientRoot *root, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::LoginDlg)
    , m_pRoot(root ? root : new ClientRoot(this))
{
    ui->setupUi(this);
    registerPackageMetaTypes();
    registerLoginRecordMetaTypes();
    qRegisterMetaType<QHostAddress>("QHostAddress");
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");

    m_bThirdPart = isThirdPartVer();
    m_strTrayIconOffline = m_bThirdPart ? QStringLiteral(":/resources/LumenoRender/LumenoRenderLogoOffline.ico")
                                        : QStringLiteral(":/resources/4.5.3/logo/logoOffline.ico");
    ui->m_labelErrorMsg->hide();
    ui->stackedWidget->setCurrentWidget(ui->m_pageLogin);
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
    ui->m_labelErrorMsg->hide();

    PluginLocator::write(QCoreApplication::applicationFilePath());
    m_strLanguage = ClientSettings::language();
    if (m_bThirdPart) {
        m_strTitle = tr("Korvane•Lumeno渲版");
        setWindowTitle(m_strTitle);
    } else {
        m_strTitle = tr("Korvane");
        if (m_strLanguage != QLatin1String("en-us")) {
            ui->logoWidget1->setStyleSheet(QStringLiteral(
                "background-repeat:notrepeat;background-image:url(:/resources/4.5.3/login/logo.gif);background-position: top left;margin-left:92px;"));
        } else {
            ui->logoWidget1->setStyleSheet(QStringLiteral(
                "background-repeat:notrepeat;background-image:url(:/resources/4.5.3/login/logo_En.png);background-position: top left;margin-left:92px;"));
            ui->forgetPswBtn->setStyleSheet(QStringLiteral("QWidget{font-size:10px;}"));
        }
    }

    buildTray();
    m_bQuitting = false;
    m_pCurrentWindow = this;
    setTrayOffline2();
    ui->regBtn->setFocusPolicy(Qt::NoFocus);
    ui->forgetPswBtn->setFocusPolicy(Qt::NoFocus);

    // The window joins itself to the workers the root announces; the root owns them all.
    wireTable({
        wire(m_pRoot, &ClientRoot::signalStoreReady, this, &LoginDlg::slotGetDataBase, Qt::DirectConnection, "login window: store"),
        wire(m_pRoot, &ClientRoot::signalBusinessLinkReady, this, &LoginDlg::slotGetIOByTcp_Business, Qt::DirectConnection, "login window: business link"),
        wire(m_pRoot, &ClientRoot::signalSendProcessReady, this, &LoginDlg::slotGetSendProcess, Qt::DirectConnection, "login window: SendProcess"),
        wire(m_pRoot, &ClientRoot::signalRecvProcessReady, this, &LoginDlg::slotGetRecvProcess, Qt::DirectConnection, "login window: RecvProcess"),
        wire(m_pRoot, &ClientRoot::signalTransportReady, this, &LoginDlg::slotTransportReady, Qt::DirectConnection, "login window: transport ready"),
    });
    if (!root)
        m_pRoot->start();

    connect(ui->m_labelCaptchaPic, &LabelCaptcha::signalClicked, this, &LoginDlg::slotCaptchaClicked);
    connect(&m_timerReLogin, &QTimer::timeout, this, &LoginDlg::slotTimeToLogin);
    m_timerReLogin.start(30000);
    connect(ui->m_lineEditPassWord, &QLineEdit::textChanged, this, &LoginDlg::slotPassWordChanged);

    m_pPartnerLogin = new PartnerLogin(this);
    connect(m_pPartnerLogin, &PartnerLogin::finished, this, &LoginDlg::slotPartnerLoginFinished);

    m_pCurrentWindow->showNormal();
    m_pCurrentWindow->activateWindow();
    ui->m_lineEditUserName->setPlaceholderText(tr("用户名"));
    ui->m_lineEditPassWord->blockSignals(true);
    ui->m_lineEditPassWord->setText(QLatin1String(kSavedPasswordPlaceholder));
    ui->m_lineEditPassWord->blockSignals(false);
    m_strSessionId.clear();
    connect(ui->m_lineEditPassWord, &LineEditPassword::signalFocusIn_PassWord, this, &LoginDlg::slotFocusIn_PassWord);
    connect(ui->m_lineEditPassWord, &LineEditPassword::signalFocusOut_PassWord, this, &LoginDlg::slotFocusOut_PassWord);
    ui->m_lineEditUserName->setFocus(Qt::OtherFocusReason);
    m_strPartnerToken.clear();
}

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
    delete m_pMainWindow;
    delete ui;
}

void LoginDlg::setClientVersion(const QString &version)
{
    s_strClientVersion = version;
    ClientVersion::setCurrent(version);
}

QString LoginDlg::clientVersion()
{
    return s_strClientVersion.isEmpty() ? ClientVersion::builtIn() : s_strClientVersion;
}

bool LoginDlg::isThirdPartVer()
{
    m_bThirdPart = ClientSettings::isPartnerEdition();
    return m_bThirdPart;
}

void LoginDlg::setWorkerKinds(int kinds)
{
    ClientRoot::setWorkerKinds(kinds);
}

int LoginDlg::workerKinds()
{
    return ClientRoot::workerKinds();
}

LoginProcess *LoginDlg::loginProcess() const
{
    return m_pRoot->loginProcess();
}

TablesProcess *LoginDlg::tablesProcess() const
{
    return m_pRoot->tables();
}

SendProcess *LoginDlg::sendProcess() const
{
    return m_pRoot->workers().send;
}

ThreadForCreateCtrl *LoginDlg::ctrlCreator() const
{
    return m_pRoot->ctrlCreator();
}

QString LoginDlg::pluginLocatorFile()
{
    return PluginLocator::file();
}

QString LoginDlg::acceleratorFolder()
{
    return Accelerator::folder();
}

bool LoginDlg::rewriteAcceleratorProfile(const QString &path)
{
    return Accelerator::rewriteProfile(path);
}

void LoginDlg::buildTray()
{
    m_pTrayIcon = new QSystemTrayIcon(this);
    m_pTrayIcon->setVisible(true);
    connect(m_pTrayIcon, &QSystemTrayIcon::activated, this, &LoginDlg::slotTrayiconActivated);
    m_pTrayMenuOnline = new QMenu(this);
    m_pTrayMenuOffline = new QMenu(this);
    m_pTrayMenuLogin = new QMenu(this);
    m_pTrayMenuLoggingIn = new QMenu(this);
    m_pActionRestore = new QAction(tr("还原(&R)"), this);
    m_pActionQuit = new QAction(tr("退出(&Q)"), this);
    m_pActionSettings = new QAction(tr("设置(&S)"), this);
    m_pActionChangeUser = new QAction(tr("切换用户(&C)"), this);
    m_pActionReLogin = new QAction(tr("重新登录(&L)"), this);
    connect(m_pActionRestore, &QAction::triggered, this, &LoginDlg::slotRestore);
    connect(m_pActionQuit, &QAction::triggered, this, &LoginDlg::slotShutDownCheck);
    connect(m_pActionSettings, &QAction::triggered, this, &LoginDlg::slotOpenSetParamDlg);
    connect(m_pActionChangeUser, &QAction::triggered, this, &LoginDlg::slotChangeUser);
    connect(m_pActionReLogin, &QAction::triggered, this, &LoginDlg::slotReLogin);
    m_pTrayMenuOnline->addActions({m_pActionRestore, m_pActionSettings, m_pActionChangeUser, m_pActionQuit});
    m_pTrayMenuOffline->addActions({m_pActionReLogin, m_pActionRestore, m_pActionSettings, m_pActionQuit});
    m_pTrayMenuLogin->addActions({m_pActionRestore, m_pActionSettings, m_pActionQuit});
    m_pTrayMenuLoggingIn->addActions({m_pActionRestore, m_pActionQuit});
}

MainWindow *LoginDlg::mainWindow() const
{
    return m_pMainWindow.data();
}

QString LoginDlg::trayToolTip() const
{
    return m_pTrayIcon ? m_pTrayIcon->toolTip() : QString();
}

QMenu *LoginDlg::trayMenu() const
{
    return m_pTrayIcon ? m_pTrayIcon->contextMenu() : nullptr;
}

// ================================================================ workers arrive

void LoginDlg::slotGetDataBase(DataBase *pDataBase, TablesProcess *pTables)
{
    Q_UNUSED(pTables)
    const Login_c saved = pDataBase ? pDataBase->readRecentUserInfo() : Login_c();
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
    if (!saved.password.isEmpty()) {
        m_strPassword = saved.password;
        m_bSavedPassword = true;
    } else {
        ui->m_lineEditPassWord->blockSignals(true);
        ui->m_lineEditPassWord->clear();
        ui->m_lineEditPassWord->blockSignals(false);
        m_strPassword.clear();
        m_bSavedPassword = false;
    }
}

void LoginDlg::slotGetIOByTcp_Business(IOByTcp *pIOByTcp)
{
    using ConnectAddr = void (LoginDlg::*)(QHostAddress, int, int, int, farmLinkType_e);
    using ConnectName = void (LoginDlg::*)(QString, int, int, int, farmLinkType_e);
    IOByTcp *io = pIOByTcp;
    const Qt::ConnectionType a = Qt::AutoConnection;
    wireTable({
        wire(this, ConnectAddr(&LoginDlg::signalConnectToServer_Business), io, &IOByTcp::slotStartConnect, a, "login window: connect"),
        wire(this, ConnectName(&LoginDlg::signalConnectToServer_Business), io, &IOByTcp::slotStartConnectToDomain, a, "login window: connect by name"),
        wire(this, &LoginDlg::signalDisconnectToServer_Business, io, &IOByTcp::slotEndConnect, a, "login window: disconnect"),
        wire(io, &IOByTcp::signalLookUpError, this, &LoginDlg::slotLookupError, a, "login window: lookup error"),
        wire(io, &IOByTcp::signalShowConnectError, this, &LoginDlg::slotShowError, a, "login window: link error"),
        wire(io, &IOByTcp::signalConnectedToServer, this, &LoginDlg::slotConnectedToServer, a, "login window: connected"),
        wire(io, &IOByTcp::signalDisconnectedToServer, this, &LoginDlg::slotDisconnectedToServer, a, "login window: disconnected"),
    });
}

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
    if (m_bConnectionStarted)
        return;
    m_bConnectionStarted = true;
    connectToServer();
}

// ================================================================ business connection

namespace {
int s_businessDelays[3] = {BackOff::kFirstMs, BackOff::kSecondMs, BackOff::kLastMs};
}

void LoginDlg::setBusinessRetryDelays(int first, int second, int last)
{
    s_businessDelays[0] = first;
    s_businessDelays[1] = second;
    s_businessDelays[2] = last;
}

QString LoginDlg::builtInHost() const
{
    return m_strLanguage == QLatin1String("en-us") ? businessHostEn() : businessHostZh();
}

bool LoginDlg::isMainWindowCurrent() const
{
    return m_pMainWindow && m_pCurrentWindow == m_pMainWindow.data();
}

void LoginDlg::connectToServer()
{
    CommonFunc::outputLog_Info(QStringLiteral("发起对服务器的连接"));
    m_timerBusinessRetry.stop();
    QHostAddress address;
    bool haveAddress = false;
    QString host;
    int port = 0;
    bool portValid = false;
    QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/IPAndPort.ini"));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        file.close();
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        if (doc.isObject()) {
            const QJsonObject obj = doc.object();
            const QJsonValue ip = obj.value(QStringLiteral("IP"));
            if (ip.isString()) {
                if (address.setAddress(ip.toString()))
                    haveAddress = true;
                else
                    host = ip.toString();
            }
            const QJsonValue portValue = obj.value(QStringLiteral("PORT"));
            if (portValue.isString()) {
                bool ok = false;
                port = portValue.toString().toInt(&ok);
                portValid = ok && port >= 0;
            }
        }
    }
    if (m_bUseBuiltInServer) {
        emit signalConnectToServer_Business(builtInHost(), kDefaultPort, -1, 0, FARM_LINK_BUSINESS);
        return;
    }
    const int usedPort = portValid ? port : kDefaultPort;
    if (haveAddress) {
        emit signalConnectToServer_Business(address, usedPort, -1, 0, FARM_LINK_BUSINESS);
        return;
    }
    if (host.isEmpty()) {
        m_bUseBuiltInServer = 1;
        host = builtInHost();
    }
    emit signalConnectToServer_Business(host, usedPort, -1, 0, FARM_LINK_BUSINESS);
}

// One reconnection per failure, after 1, 5, then 25 seconds; a pending one covers further events.
void LoginDlg::scheduleReconnect()
{
    if (m_timerBusinessRetry.isActive())
        return;
    m_businessBackOff.setSteps(s_businessDelays[0], s_businessDelays[1], s_businessDelays[2]);
    const int delay = m_businessBackOff.next();
    if (!m_timerBusinessRetry.property("wired").toBool()) {
        m_timerBusinessRetry.setSingleShot(true);
        connect(&m_timerBusinessRetry, &QTimer::timeout, this, [this] {
            if (!m_bQuitting)
                connectToServer();
        });
        m_timerBusinessRetry.setProperty("wired", true);
    }
    m_timerBusinessRetry.start(delay);
}

void LoginDlg::sendLogin()
{
    const bool useOldSn = m_bLoginSent;
    emit signalSendLogin(clientVersion(), m_strUserName, m_strPassword, QString(), m_bSavedPassword, useOldSn,
                         m_strMaxVersions);
    m_bLoginSent = true;
}

void LoginDlg::slotLookupError(QString errDomainName, int farmid, int index)
{
    Q_UNUSED(index)
    LoginTable::instance()->setBusinessConnected(false);
    if (errDomainName == businessHostZh() || errDomainName == businessHostEn()) {
        showError(tr("域名解析错误，请检查网络是否正常。"));
        return;
    }
    m_bUseBuiltInServer = 1;
    emit signalConnectToServer_Business(builtInHost(), kDefaultPort, farmid, 0, FARM_LINK_BUSINESS);
}

void LoginDlg::slotConnectedToServer(int farmid, int index)
{
    Q_UNUSED(farmid)
    Q_UNUSED(index)
    CommonFunc::outputLog_Info(QStringLiteral("网络连接成功"));
    m_nConnectError = 0x10000;
    m_businessBackOff.reset();
    ui->m_labelErrorMsg->clear();
    ui->m_labelErrorMsg->hide();
    LoginTable::instance()->setBusinessConnected(true);
    if (isMainWindowCurrent()) {
        if (m_loginState == LOGIN_STATE_ONLINE) {
            CommonFunc::outputLog_Info(QStringLiteral("在在线状态，再次网络连接成功，可能出现了两条连接"));
        } else if (m_loginState == LOGIN_STATE_OFFLINE) {
            CommonFunc::outputLog_Info(QStringLiteral("修改登录状态为12"));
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
            m_loginState = LOGIN_STATE_CONNECTED;
            if (m_bAutoLogin && !m_bThirdPart)
                on_m_pushButtonLogin_clicked();
        } else if (m_loginState == LOGIN_STATE_LOGGING_IN && !m_bLoginSent) {
            if (!m_bThirdPart)
                sendLogin();
        }
    }
    if (m_bThirdPart)
        emit signalSendAskSessionId(clientVersion());
}

void LoginDlg::onLinkDown()
{
    if (isMainWindowCurrent()) {
        if (m_loginState == LOGIN_STATE_ONLINE) {
            m_loginState = LOGIN_STATE_OFFLINE;
            showTrayMessage(tr("网络失去连接，目前处于离线状态"), 5000);
            setTrayOffline();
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
        stopLoginTimer();
        showTrayMessage(tr("网络连接异常"), 5000);
        setTrayOffline2();
    }
}

void LoginDlg::slotShowError(QAbstractSocket::SocketError socketError, int farmid, int index)
{
    Q_UNUSED(farmid)
    Q_UNUSED(index)
    LoginTable::instance()->setBusinessConnected(false);
    m_bLoginSent = false;
    m_strSessionId.clear();
    switch (socketError) {
    case QAbstractSocket::ConnectionRefusedError: m_nConnectError = 0x40000; break;
    case QAbstractSocket::RemoteHostClosedError: m_nConnectError = 0x40001; break;
    case QAbstractSocket::HostNotFoundError: m_nConnectError = 0x40002; break;
    default:
        if (m_pRoot->businessLink())
            m_nConnectError = 0x40100 | int(socketError);
        break;
    }
    if (!isMainWindowCurrent() && m_pCurrentWindow == this) {
        if (m_nConnectError == 0)
            showError(tr("网络检测中，请稍后登录"));
        else if (m_nConnectError & 0x40000)
            showError(tr("连接失败，错误码:[%1]").arg(m_nConnectError));
        else if (m_nConnectError & 0x20000)
            showError(tr("服务器断开连接"));
    }
    onLinkDown();
    if (m_bQuitting)
        return;
    CommonFunc::outputLog_Info(QStringLiteral("连接异常，尝试再次连接"));
    scheduleReconnect();
}

void LoginDlg::slotDisconnectedToServer(int farmid, int index)
{
    Q_UNUSED(farmid)
    Q_UNUSED(index)
    LoginTable::instance()->setBusinessConnected(false);
    m_bLoginSent = false;
    m_strSessionId.clear();
    if (m_bQuitting)
        return;
    m_nConnectError = 0x20000;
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
        connectToServer();
    else
        scheduleReconnect();
}

void LoginDlg::slotTimeToLogin()
{
    if (m_loginState == LOGIN_STATE_OFFLINE && !m_timerBusinessRetry.isActive())
        connectToServer();
    if (m_loginState == LOGIN_STATE_LOGGING_IN || m_loginState == LOGIN_STATE_RELOGIN) {
        if (m_bThirdPart) {
            if (!m_strSessionId.isEmpty())
                sendLumenoLogin(m_strSessionId, m_strUserName, m_strPassword, m_bSavedPassword, QString());
        } else {
            sendLogin();
        }
    }
}

void LoginDlg::slotReLogin()
{
    if (m_loginState == LOGIN_STATE_RELOGIN) {
        if (m_bThirdPart) {
            if (!m_strSessionId.isEmpty())
                sendLumenoLogin(m_strSessionId, m_strUserName, m_strPassword, m_bSavedPassword, QString());
        } else {
            sendLogin();
        }
    } else if (m_loginState == LOGIN_STATE_OFFLINE) {
        CommonFunc::outputLog_Info(QStringLiteral("重新登录，网络未连接，尝试连接网络"));
        connectToServer();
    }
}

void LoginDlg::showTrayMessage(const QString &text, int ms)
{
    m_strLastTrayMessage = text;
    if (m_pTrayIcon && QSystemTrayIcon::supportsMessages())
        m_pTrayIcon->showMessage(m_strTitle, text, QSystemTrayIcon::Information, ms);
}

void LoginDlg::showError(const QString &text)
{
    ui->m_labelErrorMsg->setText(text);
    ui->m_labelErrorMsg->show();
}

void LoginDlg::setTrayOnline()
{
    const QIcon icon(m_bThirdPart ? QStringLiteral(":/resources/LumenoRender/LumenoRenderLogoOnline.ico")
                                  : QStringLiteral(":/resources/4.5.3/logo/logoOnline.ico"));
    m_pTrayIcon->setIcon(icon);
    if (m_pMainWindow)
        m_pMainWindow->setWindowIcon(icon);
    m_pTrayIcon->setToolTip(m_strTitle);
    m_pTrayIcon->setContextMenu(m_pTrayMenuOnline);
    showTrayMessage(tr("登录成功"), 5000);
}

void LoginDlg::setTrayOffline()
{
    const QIcon icon(m_strTrayIconOffline);
    m_pTrayIcon->setIcon(icon);
    setWindowIcon(icon);
    m_pTrayIcon->setToolTip(tr("%1（离线）").arg(m_strTitle));
    m_pTrayIcon->setContextMenu(m_pTrayMenuOffline);
}

void LoginDlg::setTrayOffline2()
{
    const QIcon icon(m_strTrayIconOffline);
    m_pTrayIcon->setIcon(icon);
    setWindowIcon(icon);
    m_pTrayIcon->setToolTip(tr("%1（离线）").arg(m_strTitle));
    m_pTrayIcon->setContextMenu(m_pTrayMenuLogin);
}

void LoginDlg::setTrayLoggingIn()
{
    m_pTrayIcon->setIcon(QIcon(m_strTrayIconOffline));
    m_pTrayIcon->setToolTip(tr("%1（正在登录）").arg(m_strTitle));
    m_pTrayIcon->setContextMenu(m_pTrayMenuLoggingIn);
}

// ================================================================ login exchange

bool LoginDlg::isLoggedIn() const
{
    return m_loginState == LOGIN_STATE_ONLINE || m_loginState == LOGIN_STATE_OFFLINE
           || m_loginState == LOGIN_STATE_RELOGIN;
}

void LoginDlg::setDefaultAutoSendResult()
{
    bool found = false;
    const QString value = platform::regReadString(platform::RegHive::CurrentUser, ClientSettings::settingsKey(),
                                                  QStringLiteral("AutoSendResult"), &found);
    if (!found || value.isEmpty())
        ClientSettings::write(QStringLiteral("AutoSendResult"), QStringLiteral("1"));
}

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
    if (m_bNeedCaptcha) {
        ui->stackedWidget->setCurrentWidget(ui->m_pageCaptcha);
        return;
    }
    if (m_loginState == LOGIN_STATE_START) {
        CommonFunc::outputLog_Info(QStringLiteral("点击登录，网络未连接，尝试连接网络"));
        connectToServer();
    }
    if (m_loginState == LOGIN_STATE_START || m_loginState == LOGIN_STATE_OFFLINE)
        return;
    startLoginAnimation();
    if (!m_bThirdPart) {
        if (!m_bLoginSent) {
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

void LoginDlg::on_m_pushButtonDetermine_clicked()
{
    const QString captcha = ui->m_lineEditCaptcha->text();
    if (captcha.isEmpty()) {
        ui->m_labelCaptchaErrMsg->setText(QStringLiteral("尚未输入验证码!"));
        return;
    }
    if (m_loginState == LOGIN_STATE_START) {
        CommonFunc::outputLog_Info(QStringLiteral("点击确认，网络未连接，尝试连接网络"));
        connectToServer();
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
    m_loginState = LOGIN_STATE_LOGGING_IN;
    ui->m_labelErrorMsg->hide();
    startLoginAnimation();
    m_bNeedCaptcha = false;
    ui->m_lineEditCaptcha->clear();
}

void LoginDlg::slotCaptchaClicked()
{
    startCaptchaAnimation();
    emit signalSendAskNewCaptcha();
}

void LoginDlg::startLoginAnimation()
{
    ui->stackedWidget->setCurrentWidget(ui->m_pageCover);
    ui->m_labelFlash->setAlignment(Qt::AlignCenter);
    ui->m_labelFlash->setPixmap(QPixmap(QStringLiteral(":/resources/loginDialog/1.png")));
    m_nLoginFrame = 1;
    if (!m_timerLoginAnimation.isActive()) {
        m_timerLoginAnimation.start(100);
        connect(&m_timerLoginAnimation, &QTimer::timeout, this, &LoginDlg::slotLoginTimeout);
    }
    setTrayLoggingIn();
}

void LoginDlg::stopLoginTimer()
{
    ui->stackedWidget->setCurrentWidget(ui->m_pageLogin);
    if (m_timerLoginAnimation.isActive()) {
        m_timerLoginAnimation.stop();
        disconnect(&m_timerLoginAnimation, &QTimer::timeout, this, &LoginDlg::slotLoginTimeout);
    }
    if (!isLoggedIn())
        m_loginState = LOGIN_STATE_CONNECTED;
}

void LoginDlg::startCaptchaAnimation()
{
    ui->m_labelCaptchaPic->setAlignment(Qt::AlignCenter);
    ui->m_labelCaptchaPic->setPixmap(QPixmap(QStringLiteral(":/resources/loginDialog/1.png")));
    m_nCaptchaFrame = 1;
    if (!m_timerCaptchaAnimation.isActive()) {
        m_timerCaptchaAnimation.start(100);
        connect(&m_timerCaptchaAnimation, &QTimer::timeout, this, &LoginDlg::slotCaptchaTimeout);
    }
}

void LoginDlg::stopCaptchaTimer()
{
    m_timerCaptchaAnimation.stop();
    disconnect(&m_timerCaptchaAnimation, &QTimer::timeout, this, &LoginDlg::slotCaptchaTimeout);
}

namespace {
int nextFrame(int frame)
{
    if (frame >= 1 && frame <= 7)
        return frame + 1;
    return frame == 8 ? 1 : frame;
}
QPixmap framePicture(int frame)
{
    return QPixmap(QStringLiteral(":/resources/loginDialog/%1.png").arg(frame));
}
} // namespace

void LoginDlg::slotLoginTimeout()
{
    const int next = nextFrame(m_nLoginFrame);
    if (next == m_nLoginFrame)
        return;
    m_nLoginFrame = next;
    ui->m_labelFlash->setPixmap(framePicture(next));
}

void LoginDlg::slotCaptchaTimeout()
{
    const int next = nextFrame(m_nCaptchaFrame);
    if (next == m_nCaptchaFrame)
        return;
    m_nCaptchaFrame = next;
    ui->m_labelCaptchaPic->setPixmap(framePicture(next));
}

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

void LoginDlg::slotPassWordChanged(QString txt)
{
    if (m_bSavedPassword) {
        m_bSavedPassword = false;
        ui->m_lineEditPassWord->blockSignals(true);
        ui->m_lineEditPassWord->clear();
        ui->m_lineEditPassWord->blockSignals(false);
        m_strPassword.clear();
        return;
    }
    m_strPassword = txt;
}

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
    emit signalDisconnectToServer_Business(-1, 0, FARM_LINK_BUSINESS);
}

void LoginDlg::showCaptchaPicture(const QByteArray &body)
{
    QPixmap picture;
    picture.loadFromData(body);
    ui->m_labelCaptchaPic->setPixmap(picture);
    m_bNeedCaptcha = true;
}

void LoginDlg::slotReceiveData(QByteArray DATA, qlonglong LENGTH)
{
    if (LENGTH < RecvPackageHead_c::kSize || DATA.size() < RecvPackageHead_c::kSize) {
        showError(QStringLiteral("登录返回信息长度错误！"));
        return;
    }
    RecvPackageHead_c head;
    head.fromByteArray(DATA);
    const QByteArray body = DATA.mid(RecvPackageHead_c::kSize);
    switch (head.nCmd) {
    case 2:
        stopCaptchaTimer();
        showCaptchaPicture(body);
        showError(QStringLiteral("错误次数过多（请输入验证码）"));
        break;
    case 1:
        m_bLoginSent = false;
        CommonFunc::outputLog_Info(QStringLiteral("收到登录信息返回"));
        handleLoginReply(head, body);
        break;
    case 30:
        m_loginState = LOGIN_STATE_CONNECTED;
        if (m_pMainWindow) {
            MainWindow *window = m_pMainWindow;
            m_pMainWindow = nullptr;
            window->setQuitting(true);
            window->close();
            m_pCurrentWindow = this;
            activateWindow();
            showNormal();
            setTrayOffline2();
            m_pRoot->endSession();
        }
        m_bAutoLogin = false;
        handleSessionEnd(head.nState);
        break;
    default:
        break;
    }
}

void LoginDlg::loggedOut(const QString &text)
{
    m_loginState = LOGIN_STATE_START;
    showTrayMessage(text, 5000);
    slotChangeUser();
}

void LoginDlg::handleLoginReply(const RecvPackageHead_c &head, const QByteArray &body)
{
    const int state = head.nState;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    switch (state) {
    case 0:
        if (!doc.isObject()) {
            // A success without the login record cannot be handed over.
            stopLoginTimer();
            showError(QStringLiteral("登录返回信息格式错误！"));
            return;
        }
        m_recvLogin = RecvLogin_c();
        m_recvLogin.readJson(withObjectRowsOnly(doc.object()));
        Accelerator::startAfterLogin();
        stopLoginTimer();
        loginSuccess();
        return;
    case 1:
        stopLoginTimer();
        showError(QStringLiteral("用户名密码不正确"));
        return;
    case 2:
        stopLoginTimer();
        showError(QStringLiteral("网站无法访问"));
        return;
    case 3:
        stopLoginTimer();
        if (isLoggedIn())
            loggedOut(QStringLiteral("用户账户被冻结，退出登录状态"));
        else
            showError(QStringLiteral("用户被冻结"));
        return;
    case 5:
        stopLoginTimer();
        showCaptchaPicture(body);
        ui->m_labelCaptchaErrMsg->setText(QStringLiteral("验证码错误（请输入新的验证码）"));
        ui->stackedWidget->setCurrentWidget(ui->m_pageCaptcha);
        return;
    case 8:
        stopLoginTimer();
        showError(QStringLiteral("运营账号登录IP异常"));
        return;
    case 9:
        stopLoginTimer();
        if (isLoggedIn())
            loggedOut(QStringLiteral("未知原因导致退出登录状态"));
        else
            showError(QStringLiteral("未知原因导致登录失败，请联系客服"));
        return;
    case 10:
    case 11:
    case 12: {
        stopLoginTimer();
        if (state == 10)
            m_timerReLogin.stop();
        const QJsonObject obj = doc.object();
        const QString version = obj.value(QStringLiteral("newVersion")).isString()
                                    ? obj.value(QStringLiteral("newVersion")).toString() : QString();
        const QString link = state == 12 && obj.value(QStringLiteral("netAddress")).isString()
                                 ? obj.value(QStringLiteral("netAddress")).toString() : QString();
        if (isLoggedIn()) {
            if (state == 10)
                slotChangeUser();
            showNewVersionNotice(version, link);
        } else {
            showError(QStringLiteral("请更新客户端至当前最新版本:") + version);
        }
        return;
    }
    case 13:
        stopLoginTimer();
        if (isLoggedIn())
            loggedOut(QStringLiteral("服务器异常导致退出登录状态"));
        else
            showError(QStringLiteral("服务器异常导致登录失败，请联系客服"));
        return;
    case 41:
    case 42:
    case 43: {
        stopLoginTimer();
        showCaptchaPicture(body);
        static const char *const texts[] = {"用户名密码不正确", "用户被冻结", "服务器未启动，请联系客服"};
        showError(QString::fromUtf8(texts[state - 41]));
        ui->m_labelCaptchaErrMsg->setText(QStringLiteral("错误次数过多（请输入验证码）"));
        return;
    }
    default:
        return;
    }
}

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

void LoginDlg::handleSessionEnd(int state)
{
    switch (state) {
    case 300:
        CommonFunc::outputLog_Info(QStringLiteral("被踢（账户被冻结）"));
        showMessageDialog(QStringLiteral("您的账户被冻结，如有疑问请联系客服"));
        break;
    case 301:
        CommonFunc::outputLog_Info(QStringLiteral("被踢（密码改动）"));
        showMessageDialog(QStringLiteral("您的账户密码被修改了，请重新登录"));
        break;
    case 302:
        CommonFunc::outputLog_Info(QStringLiteral("被踢（异地登录）"));
        m_pFormLoginByOtherMsg->setText(
            QStringLiteral("您的账户在另一地点登录，您已被迫下线，如果这不是您本人操作，那么您的密码很可能泄露。"),
            QStringLiteral("建议您<a href = '%1'>修改密码</a>，如有疑问请联系客服").arg(findPasswordUrl()));
        m_pLoginByOtherDialog->showDialogCenterOf(true, x(), y(), width(), height());
        break;
    case 303:
        CommonFunc::outputLog_Info(QStringLiteral("被踢（已经是匿名用户）"));
        break;
    case 10:
        CommonFunc::outputLog_Info(QStringLiteral("被踢（未知原因）"));
        showMessageDialog(QStringLiteral("您的账户出现异常，请尝试重新登录，如有疑问请联系客服"));
        break;
    default:
        break;
    }
}

QString LoginDlg::findPasswordUrl() const
{
    if (m_bThirdPart)
        return partnerRegBaseUrl() + QStringLiteral("/user_getpass.asp");
    return ClientSettings::webBaseUrl() + QStringLiteral("/findPassword.htm");
}

void LoginDlg::openUrl(const QString &url)
{
    emit signalOpenedUrl(url);
    platform::openWebAddress(url);
}

void LoginDlg::on_forgetPswBtn_clicked()
{
    openUrl(findPasswordUrl());
}

void LoginDlg::on_regBtn_clicked()
{
    openUrl(m_bThirdPart ? partnerRegBaseUrl() + QStringLiteral("/register.asp")
                         : ClientSettings::webBaseUrl() + QStringLiteral("/registerPage.htm"));
}

// ================================================================ session-id, partner login, clean-up days

void LoginDlg::slotRecvSessionId(QByteArray DATA)
{
    RecvPackageHead_c head;
    head.fromByteArray(DATA);
    if (head.nCmd != 50)
        return;
    const QJsonObject obj = QJsonDocument::fromJson(DATA.mid(RecvPackageHead_c::kSize)).object();
    if (head.nState == 0) {
        if (obj.value(QStringLiteral("sessionID")).isDouble())
            m_strSessionId = QString::number(qint64(obj.value(QStringLiteral("sessionID")).toDouble()));
        if (!isMainWindowCurrent()) {
            if (m_loginState == LOGIN_STATE_CONNECTED && m_bAutoLogin)
                on_m_pushButtonLogin_clicked();
        } else if (m_loginState == LOGIN_STATE_RELOGIN && m_bThirdPart) {
            sendLumenoLogin(m_strSessionId, m_strUserName, m_strPassword, m_bSavedPassword, QString());
        }
    } else if (head.nState == 1) {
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
    switch (result.outcome) {
    case PartnerLoginResult_c::Accepted:
        // The business server completes the login (slotRecvLumenoLogin); the animation runs on.
        if (!result.token.isEmpty())
            m_strPartnerToken = result.token;
        return;
    case PartnerLoginResult_c::Refused:
        showError(result.detail.isEmpty() ? QStringLiteral("Lumeno网验证未通过") : result.detail);
        break;
    case PartnerLoginResult_c::NotJson:
        showError(QStringLiteral("Lumeno网验证返回信息错误"));
        break;
    case PartnerLoginResult_c::HttpStatus:
        showError(QStringLiteral("Lumeno网验证失败：") + QString::number(result.status));
        break;
    case PartnerLoginResult_c::NetworkError:
        showError(QStringLiteral("Lumeno网验证连接出错"));
        break;
    case PartnerLoginResult_c::TimedOut:
        showError(QStringLiteral("Lumeno网验证超时，请稍后重试"));
        break;
    }
    stopLoginTimer();
}

void LoginDlg::slotRecvLumenoLogin(QByteArray DATA)
{
    RecvPackageHead_c head;
    head.fromByteArray(DATA);
    const QJsonDocument doc = QJsonDocument::fromJson(DATA.mid(RecvPackageHead_c::kSize));
    if (head.nState == 0) {
        if (doc.isObject()) {
            m_recvLogin = RecvLogin_c();
            m_recvLogin.readJson(withObjectRowsOnly(doc.object()));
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

void LoginDlg::slotRecvAutoClearDays(QByteArray DATA)
{
    RecvPackageHead_c head;
    head.fromByteArray(DATA);
    if (head.nCmd != 40 && head.nCmd != 41)
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(DATA.mid(RecvPackageHead_c::kSize));
    const QJsonValue day = doc.object().value(QStringLiteral("day"));
    const bool haveDay = doc.isObject() && day.isDouble();
    switch (head.nState) {
    case 400:
        if (haveDay) {
            m_pFormMySettings->slotSetAutoClearDays(day.toInt());
            m_pFormMySettings->showAutoClearResult(QStringLiteral("设置成功"));
        }
        break;
    case 401:
        if (haveDay) {
            m_pFormMySettings->slotSetAutoClearDays(day.toInt());
            m_pFormMySettings->showAutoClearResult(QStringLiteral("“自动清理天数”设置失败"));
        }
        break;
    case 405:
        if (haveDay)
            m_pFormMySettings->slotSetAutoClearDays(day.toInt());
        break;
    case 406:
        m_pFormMySettings->showAutoClearResult(QStringLiteral("“自动清理天数”查询失败"));
        break;
    default:
        break;
    }
}

// ================================================================ hand-over after a login

void LoginDlg::loginSuccess()
{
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
    if (!m_bSavedPassword) {
        m_strPassword = PartnerLogin::passwordHash(m_strPassword, false);
        m_bSavedPassword = true;
    }
    m_login.password = m_login.savepsw ? m_strPassword : QString();
    if (DataBase *store = m_pRoot->dataBase())
        store->saveUserInfo(m_login);

    m_pMainWindow = new MainWindow(nullptr);
    m_pCurrentWindow = m_pMainWindow;
    m_pMainWindow->setPartnerToken(m_strPartnerToken);
    const TransportWorkers_c &w = m_pRoot->workers();
    m_pMainWindow->setSendProcess(w.send, w.sendUpload, w.sendDownload, w.sendWebDisk);
    m_pMainWindow->setRecvProcess(w.recv, w.recvUpload, w.recvDownload, w.recvWebDisk);
    m_pMainWindow->setThreadForCreateCtrl(m_pRoot->ctrlCreator());
    m_pMainWindow->setTablesProcess(m_pRoot->tables());
    m_pRoot->startSession(m_recvLogin);
    m_pRoot->attachMainWindow(m_pMainWindow);
    m_pMainWindow->setUserName(m_recvLogin.nickname);
    m_pMainWindow->setPassword(m_strPassword);
    m_pMainWindow->initView(m_pTrayIcon, m_recvLogin.qq, m_recvLogin.user_type, m_recvLogin.user_id, m_bThirdPart);
    m_pMainWindow->setSettingsDialog(m_pSettingsDialog, m_pFormMySettings);
    m_pMainWindow->setPluginManageDialog(m_pPluginDialog, m_pFormPluginManage);
    hide();

    const QString firstStart = ClientSettings::read(QStringLiteral("IsFirstStart"));
    bool guideStarted = false;
    if (firstStart != QLatin1String("0")) {
        CommonFunc::outputLog_Info(QStringLiteral("运行操作引导页面"));
        const QString installDir = ClientSettings::installDir();
        const QString guide = installDir + QLatin1Char('/') + platform::hostProcessName(QStringLiteral("Tourel.exe"));
        guideStarted = !installDir.isEmpty() && QFileInfo(guide).isExecutable() && startGuide(installDir, guide);
        if (!guideStarted)
            CommonFunc::outputLog_Info(QStringLiteral("操作引导页面无法启动：") + guide);
    }
    // Without a running guide nobody would wake the client: show the main window at once.
    if (!guideStarted)
        m_pMainWindow->show();
    setTrayOnline();
    if (guideStarted)
        m_pTrayIcon->hide();
    connect(m_pMainWindow, &MainWindow::signalQuit, this, &LoginDlg::slotShutdown);
    m_loginState = LOGIN_STATE_ONLINE;
    m_pMainWindow->setOnlineState();
    m_pRoot->sessionOnline(true);
    m_pMainWindow->afterLoginHook();
}

bool LoginDlg::startGuide(const QString &installDir, const QString &program)
{
    auto *guide = new QProcess(this);
    guide->setObjectName(QStringLiteral("guideProcess"));
    guide->setProcessChannelMode(QProcess::ForwardedChannels);
    guide->setWorkingDirectory(installDir);
    // A guide that ends without reaching the client (crashed, killed, no answer to its call) would
    // leave the client hidden with no tray icon: show it then. A woken client is already visible.
    auto ended = [this, guide] {
        guide->deleteLater();
        if (m_pCurrentWindow && !m_pCurrentWindow->isVisible())
            slotShowCurrentWindow();
    };
    connect(guide, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, ended);
    connect(guide, &QProcess::errorOccurred, this, [ended](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended();
    });
    guide->start(program, QStringList());
    return true;
}

// ================================================================ window, tray, user switch, quitting

void LoginDlg::closeEvent(QCloseEvent *event)
{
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
    if (qRound(event->screenPos().y()) - qRound(event->localPos().y()) < 0)
        move(qRound(event->screenPos().x()) - m_nDragX, 0);
    m_bDragging = false;
}

void LoginDlg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    if (ui->stackedWidget->currentWidget() == ui->m_pageLogin) {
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
    if (!m_pCurrentWindow->isVisible()) {
        m_pCurrentWindow->show();
        m_pTrayIcon->setVisible(true);
    }
    if (m_pCurrentWindow->isMinimized())
        m_pCurrentWindow->showNormal();
    m_pCurrentWindow->raise();
    m_pCurrentWindow->activateWindow();
}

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

void LoginDlg::slotShutDownCheck()
{
    TablesProcess *tables = m_pRoot->tables();
    FileUploadTable *uploads = tables ? tables->getFileUploadTable() : nullptr;
    FileDownloadTable *downloads = tables ? tables->getFileDownloadTable() : nullptr;
    if (!uploads || !downloads || !m_pMainWindow || m_pCurrentWindow == this) {
        slotShutdown();
        return;
    }
    const bool uploadsPending = uploads->getFirstWaitingID() != -1 || !uploads->getMsgUploading().isEmpty();
    const bool downloadsPending = downloads->getFirstWaitingID() != -1 || downloads->getDownloadingNum() != 0;
    if (!uploadsPending && !downloadsPending) {
        slotShutdown();
        return;
    }
    QString text;
    if (uploadsPending && downloadsPending)
        text = tr("您有任务和结果文件尚未传输，确认要退出Korvane？");
    else if (downloadsPending)
        text = tr("任务结果文件尚未下载完成，确认要退出Korvane？");
    else
        text = tr("任务尚未上传完成，现在退出会造成上传中断，（上传完成后开始渲染）确认要退出Korvane？");
    auto *form = new Form(this);
    form->setText(text);
    form->setBtnText(tr("确定"), tr("取消"), QString());
    Dialog dialog(form, tr("%1%2").arg(m_strTitle, tr("提示")), this);
    if (dialog.execDialog() == 0)
        slotShutdown();
}

void LoginDlg::slotShutdown()
{
    m_bQuitting = true;
    if (m_pMainWindow) {
        m_pMainWindow->setQuitting(true);
        m_pMainWindow->deleteLater();
        m_pMainWindow = nullptr;
    }
    m_pTrayIcon->hide();
    emit signalDisconnectToServer_Business(-1, 0, FARM_LINK_BUSINESS);
    close();
}

void LoginDlg::slotNewVersion()
{
    slotShutdown();
}

void LoginDlg::slotChangeUser()
{
    if (!m_pMainWindow)
        return;
    CommonFunc::outputLog_Info(QStringLiteral("切换用户"));
    CommonFunc::outputLog_Info(QStringLiteral("删除mainwindow"));
    MainWindow *window = m_pMainWindow;
    m_pMainWindow = nullptr;
    window->setQuitting(true);
    window->hide();
    CommonFunc::outputLog_Info(QStringLiteral("断开连接"));
    // The window, the farm links and the tables go and the business link closes, in the root's order.
    m_pRoot->endSession();
    m_pCurrentWindow = this;
    activateWindow();
    showNormal();
    CommonFunc::outputLog_Info(QStringLiteral("将菜单添加到托盘"));
    setTrayOffline2();
    m_loginState = LOGIN_STATE_START;
    m_bAutoLogin = false;
}
