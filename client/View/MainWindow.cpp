/*
 * Builds the main window with its user and state labels and a row of buttons that open the message
 * centre, settings, plugin and about dialogs. The constructor makes the about and message centre
 * pages itself, while the settings and plugin pages are handed in later by setters, so their slots
 * check for null first. Online state lives in m_bOnline: setOnlineState and setOfflineState change
 * it, redraw the labels and switch message polling by signal. The controller hears that signal
 * once setThreadForCreateCtrl has joined it to the page. Closing the window hides it unless
 * setQuitting(true) was called before.
 */
#include "MainWindow.h"

#include "CtrlMsgCenter.h"
#include "Dialog.h"
#include "Form.h"
#include "FormAbout.h"
#include "FormMsgCenter.h"
#include "FormMySettings.h"
#include "FormPluginManage.h"
#include "ThreadForCreateCtrl.h"
#include "Wiring.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QHBoxLayout>
#include <QVBoxLayout>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_labelUser(new QLabel(this))
    , m_labelState(new QLabel(this))
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(tr("Korvane"));
    resize(900, 600);
    auto *central = new QWidget(this);
    auto *quitButton = new QPushButton(tr("退出"), central);
    connect(quitButton, &QPushButton::clicked, this, &MainWindow::signalQuit);
    auto *messagesButton = new QPushButton(tr("消息中心"), central);
    messagesButton->setObjectName(QStringLiteral("messageCenterBtn"));
    connect(messagesButton, &QPushButton::clicked, this, &MainWindow::slotShowMessageCenter);
    auto *settingsButton = new QPushButton(tr("设置"), central);
    settingsButton->setObjectName(QStringLiteral("settingsBtn"));
    connect(settingsButton, &QPushButton::clicked, this, &MainWindow::slotShowSettings);
    auto *pluginsButton = new QPushButton(tr("插件列表"), central);
    pluginsButton->setObjectName(QStringLiteral("pluginListBtn"));
    connect(pluginsButton, &QPushButton::clicked, this, &MainWindow::slotShowPluginManageForm);
    auto *aboutButton = new QPushButton(tr("关于"), central);
    aboutButton->setObjectName(QStringLiteral("aboutBtn"));
    connect(aboutButton, &QPushButton::clicked, this, &MainWindow::slotShowAbout);

    // Page first, then its dialog, since the Dialog constructor takes the page it is to show. Both
    // pairs made here are kept for the window's whole life, hidden and shown again instead of
    // rebuilt, so the slots below use them without a null check.
    m_pFormAbout = new FormAbout(this);
    m_pAboutDialog = new Dialog(m_pFormAbout, tr("关于客户端"), false, false, false, this);
    m_pAboutDialog->hide();
    connect(m_pFormAbout, &FormAbout::signalHideAboutForm, this, &MainWindow::slotHideAboutForm);
    m_pFormMsgCenter = new FormMsgCenter(this);
    m_pMsgCenterDialog = new Dialog(m_pFormMsgCenter, tr("消息中心"), false, false, false, this);
    m_pMsgCenterDialog->hide();
    auto *layout = new QVBoxLayout(central);
    // The labels were created with the window as parent; adding them to this layout moves them
    // under the central widget.
    layout->addWidget(m_labelUser);
    layout->addWidget(m_labelState);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(messagesButton);
    buttons->addWidget(settingsButton);
    buttons->addWidget(pluginsButton);
    buttons->addWidget(aboutButton);
    buttons->addStretch();
    buttons->addWidget(quitButton);
    layout->addStretch();
    layout->addLayout(buttons);
    setCentralWidget(central);
    // Fills both labels at once, so a window that has not logged in yet shows an empty user name
    // and the offline text.
    updateState();
}

MainWindow::~MainWindow()
{
    // Asks the controller to stop polling. The connection is queued, so this only posts the
    // request to the controller's thread and does not wait for it.
    emit signalMsgCenterPolling(false);
}

void MainWindow::setThreadForCreateCtrl(ThreadForCreateCtrl *creator)
{
    m_pThreadForCreateCtrl = creator;
    if (creator)
        connectFormMsgCenterAndCtrlMsgCenter(creator->ctrlMsgCenter());
}

void MainWindow::connectFormMsgCenterAndCtrlMsgCenter(CtrlMsgCenter *ctrl)
{
    if (!ctrl)
        return;
    // Must come before the wiring: a queued connection copies its arguments into an event, and Qt
    // can do that only for types its meta-type system knows.
    registerMessageRecordMetaTypes();
    wireTable({
        wire(m_pFormMsgCenter, &FormMsgCenter::signalRefreshMsg, ctrl, &CtrlMsgCenter::slotRefresh,
             Qt::QueuedConnection, "message centre: page"),
        wire(m_pFormMsgCenter, &FormMsgCenter::signalSendDelMsg, ctrl, &CtrlMsgCenter::slotSendDelMsg,
             Qt::QueuedConnection, "message centre: delete"),
        wire(ctrl, &CtrlMsgCenter::signalShowMessage, m_pFormMsgCenter, &FormMsgCenter::slotShowMessage,
             Qt::QueuedConnection, "message centre: rows"),
        wire(ctrl, &CtrlMsgCenter::signalDialogShowMessage1, this, &MainWindow::slotDialogShowMessage1,
             Qt::QueuedConnection, "message centre: notice"),
        wire(this, &MainWindow::signalMsgCenterPolling, ctrl, &CtrlMsgCenter::slotSetPolling,
             Qt::QueuedConnection, "message centre: polling"),
    });
    // If the user went online before the controller was joined, the signal from setOnlineState
    // reached no controller. It is sent again here, or polling would stay off until the next
    // change of state.
    if (m_bOnline)
        emit signalMsgCenterPolling(true);
}

void MainWindow::slotShowSettings()
{
    if (!m_pSettingsDialog || !m_pFormMySettings)
        return;
    // Settings are loaded again on each opening, before the dialog is shown. The plugin page is
    // optional here: without it the dialog still opens.
    m_pFormMySettings->initSettings();
    if (m_pFormPluginManage)
        m_pFormPluginManage->LoadInfo(true);
    m_pSettingsDialog->showDialogCenterOf(true, x(), y(), width(), height());
}

void MainWindow::slotShowPluginManageForm()
{
    if (!m_pPluginDialog || !m_pFormPluginManage)
        return;
    m_pFormPluginManage->LoadInfo(true);
    m_pPluginDialog->showDialogCenterOf(true, x(), y(), width(), height());
}

void MainWindow::slotShowMessageCenter()
{
    // Asks for the first page on each opening; the rows come back later through the queued
    // signalShowMessage connection.
    m_pFormMsgCenter->refreshFirstPage();
    m_pMsgCenterDialog->showDialogCenterOf(true, x(), y(), width(), height());
}

void MainWindow::slotShowAbout()
{
    m_pAboutDialog->showDialogCenterOf(true, x(), y(), width(), height());
}

void MainWindow::slotHideAboutForm()
{
    m_pAboutDialog->hide();
}

void MainWindow::slotDialogShowMessage1(QString title, QString content, QString btnContent, int dosomething)
{
    // The controller sends this number with the notice, but the window does not act on it.
    Q_UNUSED(dosomething)
    auto *form = new Form(this);
    form->setText(content);
    form->setBtnText(btnContent, QString(), QString());
    auto *dialog = new Dialog(form, title, this);
    // Each notice gets its own form and dialog, so several can exist side by side. Deleting on
    // close keeps them from piling up as children of the window until it is destroyed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->showDialogCenterOf(true, x(), y(), width(), height());
}

void MainWindow::setSendProcess(SendProcess *, SendProcess_FileUpload *, SendProcess_FileDownload *,
                                SendProcess_WebDisk *)
{
}

void MainWindow::setRecvProcess(RecvProcess *, RecvProcess_FileUpload *, RecvProcess_FileDownload *,
                                RecvProcess_WebDisk *)
{
}

void MainWindow::setUserName(const QString &name)
{
    m_strUserName = name;
    updateState();
}

void MainWindow::setSettingsDialog(Dialog *dialog, FormMySettings *page)
{
    // The window keeps the pointers for slotShowSettings and hides the dialog, so that it appears
    // only on request. Passing null is allowed and makes that slot do nothing.
    m_pSettingsDialog = dialog;
    m_pFormMySettings = page;
    if (dialog)
        dialog->hide();
}

void MainWindow::setPluginManageDialog(Dialog *dialog, FormPluginManage *page)
{
    m_pPluginDialog = dialog;
    m_pFormPluginManage = page;
    if (dialog)
        dialog->hide();
}

void MainWindow::initView(QSystemTrayIcon *trayIcon, const QString &qq, int, qint64, bool partnerEdition)
{
    m_pFormMsgCenter->setThirdPart(partnerEdition);
    m_strQQ = qq;
    // The window takes over the tray's current icon; a later change of the tray icon does not
    // reach it from here.
    if (trayIcon)
        setWindowIcon(trayIcon->icon());
    updateState();
}

void MainWindow::setOnlineState()
{
    // The flag is set before updateState, which reads it to choose the label text.
    m_bOnline = true;
    emit signalMsgCenterPolling(true);
    updateState();
}

void MainWindow::setOfflineState()
{
    m_bOnline = false;
    emit signalMsgCenterPolling(false);
    updateState();
}

void MainWindow::updateState()
{
    m_labelUser->setText(tr("用户：%1").arg(m_strUserName));
    m_labelState->setText(m_bOnline ? tr("在线") : tr("离线"));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // While not quitting, a close request is refused and the window only disappears, so its pages,
    // state and polling carry on. To let it really close, setQuitting(true) has to come first.
    if (!m_bQuitting) {
        event->ignore();
        hide();
        return;
    }
    event->accept();
}
