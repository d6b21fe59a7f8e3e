// Start of work: initView turns the wired window into the working client; the timers, the
// connection state, the transfer-list check and the speed relay.
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "ClientSettings.h"
#include "CommonFunc.h"
#include "FileDownloadTable.h"
#include "FileUploadTable.h"
#include "FormCancelOrderCharge.h"
#include "FormDownloading.h"
#include "FormJobList_offline.h"
#include "FormMsgCenter.h"
#include "FormOrderList_online.h"
#include "FormRequestNewProject.h"
#include "FormUploading.h"
#include "TcpServer.h"
#include "WidgetAnnouncement.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>

// Relies on wiring done earlier: a Qt signal without a receiver is simply lost, so wirePages and
// setSendProcess must have run before this, or the refresh, the announcement request and the
// init-finished notice emitted below reach nobody.
void MainWindow::initView(QSystemTrayIcon *trayIcon, const QString &serviceChatId, int userType, qint64 userId,
                          bool partnerEdition)
{
    qDebug() << "mainwindowpoint" << this;
    m_trayIcon = trayIcon;
    m_userId = userId;
    m_serviceChatId = serviceChatId;
    m_pFormJobCancelCharge->setServiceChatId(serviceChatId);
    m_pFormSubJobCancelCharge->setServiceChatId(serviceChatId);
    // Set before adaptToEdition, which takes the edition from this field and not from a parameter.
    m_isThirdPart = partnerEdition;
    m_pFormMsgCenter->setThirdPart(partnerEdition);
    m_productTitle = QString();
    adaptToEdition();
    if (m_pFormRequestNewProject)
        m_pFormRequestNewProject->setServiceChatId(serviceChatId);
    ui->onlineTaskWidget->setUserType(userType);
    adaptToUserType(userType);
    // The partner edition keeps the ordinary base address even when the language is en-us. So an
    // en-us standard client gets englishWebBaseUrl() plus "/client/", while a partner client gets
    // webBaseUrl() plus "/".
    const bool english = !partnerEdition && m_language == QLatin1String("en-us");
    m_webBaseUrl = (english ? ClientSettings::englishWebBaseUrl() : ClientSettings::webBaseUrl())
                   + (partnerEdition ? QStringLiteral("/") : QStringLiteral("/client/"));
    ui->userLabel->setText(m_userName);
    // The balance at once (the partner site too, when its token is known), then on the timer.
    slotRefreshAccount();
    // Joined before the announcements are asked for and before the timers start, so that no early
    // signal goes out to pages that are not listening yet.
    wireAnnouncementPages();
    emit signalSendGetAnnouncements(1, 10);
    emit signalNeedUpdateData_OrderOnline();
    ui->m_label_SkyDriveSpace->hide();
    ui->m_progressBarOnlineSkyDriveCapacity->hide();
    // Shown first in the middle of the screen, not in its corner (and before a notice of the port
    // is centred over it).
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // The available area leaves out taskbars and docks. An area of 1920x1040 at (0,0) has its
        // centre at (959,519), because QRect counts its edges as 1919 and 1039; a 1200x800 window
        // then moves to (359,119).
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    // Without the plug-in port the rest of the client still works: the steps after it run anyway.
    startPluginPort();
    startTimers();
    emit signalSendInitFinished();
    // Types 1, 2 and 5 send true, the others false. wirePages carries the answer to both the
    // online order list and the offline job list.
    emit signalSendTaskArrangeEnabled(userType == 1 || userType == 2 || userType == 5);
    m_searchPanelAnchor = nullptr;
    if (m_offlineFlag == 0)
        emit signalMsgCenterPolling(true);
}

void MainWindow::adaptToEdition()
{
    if (m_isThirdPart) {
        setWindowTitle(m_productTitle);
        ui->mainButtonWidget->setFixedWidth(0);
        ui->onlineTabBtn->hide();
        ui->offlineTabBtn->hide();
    } else {
        ui->logoWidget->setStyleSheet(QStringLiteral("image:url(:/resources/4.5.3/客户端新版界面-ok_03.png);padding-left:0px"));
    }
}

void MainWindow::adaptToUserType(int userType)
{
    m_userType = userType;
    // Type 5 must return from this branch, since the lines after it would bring the online page
    // back to the front.
    if (userType == 5) {
        ui->offlineTabBtn->setText(tr("运营专线"));
        ui->mainStackedWidget->setCurrentWidget(ui->offlinePage);
        ui->offlineStackedWidget->setCurrentWidget(ui->offlineProjectPage_Operate);
        m_currentOfflinePage = ui->offlineProjectPage_Operate;
        // The tab asks for the first page; asking again here would send the list twice.
        on_offlineTabBtn_clicked();
        return;
    }
    ui->mainStackedWidget->setCurrentWidget(ui->onlinePage);
    ui->onlineStackedWidget->setCurrentWidget(ui->onlineTaskPage);
    ui->onlineTaskStackedWidget->setCurrentWidget(ui->onlineTaskWidget);
}

void MainWindow::startPluginPort()
{
    // The window is the parent and deletes the server with itself. After a failed listen the
    // object is kept, but its signals stay unconnected.
    m_tcpServer = new TcpServer(this);
    if (!m_tcpServer->listenLocal(m_pluginPort)) {
        const QString reason = m_tcpServer->errorString();
        CommonFunc::outputLog_Info(QStringLiteral("插件端口监听失败: 127.0.0.1:%1 %2").arg(m_pluginPort).arg(reason));
        showPluginPortNotice(reason);
        return;
    }
    qRegisterMetaType<QByteArray>("QByteArray");
    connect(m_tcpServer, &TcpServer::signalRecvData, this, &MainWindow::slotRecvDataFromPlugin, Qt::UniqueConnection);
    connect(m_tcpServer, &TcpServer::signalJobRefused, this, &MainWindow::slotPluginJobRefused, Qt::UniqueConnection);
}

void MainWindow::startTimers()
{
    m_accountTimer.start(m_periods.accountMs);
    m_announcementTimer.start(m_periods.announcementMs);
    m_transListTimer.start(m_periods.transListMs);
    m_transListWanted = true;
}

void MainWindow::setOfflineState()
{
    CommonFunc::outputLog_Info(QStringLiteral("设置离线状态"));
    // slotRefreshAnnouncement tests this flag and sends nothing while it is 1; the timers
    // themselves are not stopped here.
    m_offlineFlag = 1;
    ui->onlineTaskWidget->setOnline(false);
    ui->uploadingPage->setOffline();
    ui->downloadingPage->setOffline();
    emit signalMsgCenterPolling(false);
}

void MainWindow::setOnlineState()
{
    m_offlineFlag = 0;
    ui->onlineTaskWidget->setOnline(true);
    ui->uploadingPage->setOnline();
    ui->downloadingPage->setOnline();
    qDebug() << "！！！重新在线！！！";
    emit signalMsgCenterPolling(true);
}

//   -1 (unknown) --n>0--> 1 (shown) --n=0--> 0 (hidden) --n>0--> 1 ...
// The pages hear the state once at the first check, then only when it changes.
void MainWindow::slotCheckTransList()
{
    int n = 0;
    if (m_pFileUploadTable)
        n += m_pFileUploadTable->getMsgList().size();
    if (m_pFileDownloadTable)
        n += m_pFileDownloadTable->getMsgList().size();
    // The counts fold into yes or no, so growth alone sends nothing: 2 uploads and 1 download give
    // n = 3 and state 1, and a later n = 5 is still state 1 and returns. A table that is null
    // counts as 0.
    const int state = n > 0 ? 1 : 0;
    if (state == m_transBtnState)
        return;
    m_transBtnState = state;
    emit signalShowTransBtn(state);
}

void MainWindow::slotSpeed_Upload(qlonglong sendbitspersecond, qlonglong recvbitspersecond, QList<IdAndSpeed_c> list)
{
    Q_UNUSED(recvbitspersecond)
    m_uploadBitsPerSecond = sendbitspersecond;
    // Each report replaces the one before; without the clear, old entries would pile up beside the
    // new ones.
    ui->uploadingPage->m_speedList.clear();
    ui->uploadingPage->m_speedList.append(list);
}

void MainWindow::slotSpeed_Download(qlonglong sendbitspersecond, qlonglong recvbitspersecond, QList<IdAndSpeed_c> list)
{
    Q_UNUSED(sendbitspersecond)
    m_downloadBitsPerSecond = recvbitspersecond;
    ui->downloadingPage->m_speedList.clear();
    ui->downloadingPage->m_speedList.append(list);
}

void MainWindow::slotRefreshAnnouncement()
{
    if (m_offlineFlag != 0)
        return;
    // Asks again for the page held in the field, where initView asks for page 1.
    emit signalSendGetAnnouncements(m_announcementPage, 10);
}

void MainWindow::setTickersRunning(bool running)
{
    // The search covers the whole object tree under the window, so strips nested deep inside pages
    // are reached without keeping a list of them.
    for (WidgetAnnouncement *strip : findChildren<WidgetAnnouncement *>())
        strip->slotAnnounceTimerState(running);
}
