// Construction, the setters and the destructor of the main window.
#include "MainWindow.h"
#include "ui_MainWindow.h"
#include "ProjectMode.h"
#include "WebDiskMode.h"

#include "CommonFunc.h"
#include "Dialog.h"
#include "DialogFlyPic.h"
#include "DrawnIcon.h"
#include "FileDownloadTable.h"
#include "FileUploadTable.h"
#include "FormAbout.h"
#include "FormAlipay.h"
#include "FormBatchAdded.h"
#include "FormCancelOrderCharge.h"
#include "FormCancelReason.h"
#include "FormChangeDownloadPath_LessDiskFreeSpace.h"
#include "FormCreateProjectJob.h"
#include "FormDelOrderRecord.h"
#include "FormMsgCenter.h"
#include "FormMySettings.h"
#include "FormOrderDetail.h"
#include "FormPluginManage.h"
#include "FormProjectDetail.h"
#include "FormRequestNewProject.h"
#include "FormRerenderManual_Max.h"
#include "FormRerenderManual_Maya.h"
#include "FormSearchOfflineOrders.h"
#include "FormSelectFile.h"
#include "FormSelectFolder.h"
#include "FormSelectPath.h"
#include "FormSkyDrive_offline.h"
#include "FormSkyDrive_offline_result.h"
#include "FormSkyDrive_online.h"
#include "FormSubJobPreview.h"
#include "ScreenAreaWatch.h"
#include "FormTaskArrangement.h"
#include "FormUploadProjectFile.h"
#include "HttpSender.h"
#include "NetworkAccess.h"
#include "StandingBoxes.h"
#include "TablesProcess.h"
#include "TcpServer.h"

#include <QMenu>
#include <QNetworkAccessManager>

namespace {

// The folder and file names hold Chinese characters in UTF-8, so paths are put together with
// fromUtf8; read as Latin-1 they would name no resource. The closing slash belongs to the prefix,
// since buildMenus appends bare file names.
const char kMenuIcons[] = ":/resources/4.5.3/客户端新版界面-1-1设置-下拉菜单弹框/";

QString windowButtonStyle(const char *picture)
{
    return MainWindow::tr("background-image:url(%1)").arg(QString::fromUtf8(picture));
}

} // namespace

// The order of the steps matters. The form comes first because nearly everything below reads ui;
// createPages must run before the two modes are made, since both take copies of the page pointers
// and would otherwise keep nulls. applyLanguage comes last and restyles widgets that already
// exist.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
    , m_pluginPort(configuredPluginPort())
{
    ui->setupUi(this);
    // A question whose modal box goes, with nowhere of its own to go, stays here.
    StandingBoxes::setLastHome(this);
    connectFormButtons();
    adjustForm();
    watchPageChanges();
    // The remembered pages are null until here, so each gets its starting page before the
    // navigation slots below are called.
    m_currentOfflinePage = ui->offlineProjectPage;
    m_currentSkyDrivePage = ui->onlineSkyDrivePage;
    m_currentOnlinePage = ui->onlineTaskWidget;
    // No request leaves yet: the request connections do not exist.
    on_onlineTabBtn_clicked();
    // The click slots are called as plain functions to put the window into its starting state:
    // online mode, the task page and the upload tab. No button is pressed, so no clicked signal
    // goes out.
    on_onlineTaskBtn_clicked();
    on_uploadingTabBtn_clicked();
    m_httpSender = new HttpSender(this);
    connectAccountRoad();
    createPages();
    // The cast is needed because the host interface is a private base: only code inside the class
    // may convert to it, and make_unique would attempt the conversion from outside. The mode keeps
    // working with this window, so it must not outlive it.
    m_webDiskMode = std::make_unique<WebDiskMode>(
        static_cast<WebDiskModeHost &>(*this), WebDiskPages_c{ui->m_widgetProjectDrivers, ui->m_widgetOfflineSkyDrive, m_pFormSelectFile, m_pSelectFileDialog,
                              m_pFormSelectFolder, m_pSelectFolderDialog, m_pSelectPathDialog, m_pFormUploadProjectFile,
                              m_pUploadProjectFileDialog});
    wireWebDiskMode();
    createProjectMode();
    m_pFlyPic = new DialogFlyPic(this);
    wirePages();
    buildMenus();
    m_networkManager = newNetworkAccessManager();
    applyLanguage();
}

// Sets what differs from the designer form: hidden parts, button pictures and the frameless
// window. It runs while the window is still hidden, which suits both the flags and the
// translucency, as changing window flags hides a visible widget.
void MainWindow::adjustForm()
{
    ui->onlineTopWidget->hide();
    ui->m_offlineBackToProjectListBtn->setIcon(QIcon(QStringLiteral(":/resources/4.5.3/项目列表_图标.png")));
    // A width of zero takes away the widget's room without hiding it, so its own visibility state
    // stays as it was.
    ui->mainButtonWidget->setFixedWidth(0);
    ui->onlineTabBtn->hide();
    ui->offlineTabBtn->hide();
    ui->normalButton->setStyleSheet(windowButtonStyle(":/resources/4.5.3/客户端新版界面-1最大化.png"));
    ui->minimizeButton->setStyleSheet(windowButtonStyle(":/resources/4.5.3/客户端新版界面-1最小化.png"));
    ui->closeButton->setStyleSheet(windowButtonStyle(":/resources/4.5.3/客户端新版界面-1关闭.png"));
    // Frameless, drawn by the client; moving and resizing go through the window system
    // (startSystemMove/startSystemResize), so the window manager keeps the keyboard focus right.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    // Lets the desktop show through wherever nothing is painted. On Windows this works only
    // together with the frameless flag set just above, and it has to be in place before the native
    // window is created.
    setAttribute(Qt::WA_TranslucentBackground);
    // Events of the top bar now pass through eventFilter of this window before the bar itself sees
    // them.
    ui->topWidget->installEventFilter(this);
}

// Wraps a page in a dialog that has this window as its parent argument and starts hidden; callers
// keep both pointers. The title is a finished string, translated by the caller at this moment, so
// a later change of translation would not reach it.
Dialog *MainWindow::makePageDialog(QWidget *page, const QString &title)
{
    auto *dialog = new Dialog(page, title, false, false, false, this);
    dialog->hide();
    return dialog;
}

// Makes each page and then its dialog, all up front, so the pointers stay valid for the wiring and
// the modes that receive them later. Preview and order detail exist twice, once for online and
// once for offline work, so the two modes never share their contents. A page added here also needs
// its pair in the destructor's list.
void MainWindow::createPages()
{
    m_pFormSubJobPreview_online = new FormSubJobPreview(this);
    m_pSubJobPreviewDialog_online = makePageDialog(m_pFormSubJobPreview_online, tr("子任务预览"));
    m_pFormSubJobPreview_offline = new FormSubJobPreview(this);
    m_pSubJobPreviewDialog_offline = makePageDialog(m_pFormSubJobPreview_offline, tr("子任务预览"));
    // The preview controllers size their dialog to the screen without asking it from their thread.
    watchScreenArea(this);
    m_pFormUploadProjectFile = new FormUploadProjectFile(this);
    m_pUploadProjectFileDialog = makePageDialog(m_pFormUploadProjectFile, tr("项目文件上传"));
    m_pFormSelectPath = new FormSelectPath(this);
    m_pSelectPathDialog = makePageDialog(m_pFormSelectPath, tr("项目文件上传路径选择"));
    m_pFormAbout = new FormAbout(this);
    m_pAboutDialog = makePageDialog(m_pFormAbout, tr("关于客户端"));
    m_pFormProjectDetail = new FormProjectDetail(this);
    m_pProjectDetailDialog = makePageDialog(m_pFormProjectDetail, tr("项目详情"));
    m_pFormOrderDetail_online = new FormOrderDetail(this);
    m_pOrderDetailDialog_online = makePageDialog(m_pFormOrderDetail_online, tr("订单详情"));
    m_pFormOrderDetail_offline = new FormOrderDetail(this);
    m_pOrderDetailDialog_offline = makePageDialog(m_pFormOrderDetail_offline, tr("订单详情"));
    m_pFormJobCancelCharge = new FormCancelOrderCharge(this);
    m_pJobCancelChargeDialog = makePageDialog(m_pFormJobCancelCharge, tr("取消扣费"));
    // The same class serves both cancel-charge dialogs; the role argument tells this one apart
    // from the job's page above, which takes the default.
    m_pFormSubJobCancelCharge = new FormCancelOrderCharge(this, FormCancelOrderCharge::Role::SubJob);
    m_pSubJobCancelChargeDialog = makePageDialog(m_pFormSubJobCancelCharge, tr("取消扣费"));
    m_pFormCancelReason = new FormCancelReason(this);
    m_pCancelReasonDialog = makePageDialog(m_pFormCancelReason, tr("取消原因"));
    m_pFormAlipay = new FormAlipay(this);
    m_pAlipayDialog = makePageDialog(m_pFormAlipay, QString());
    // The search panel lives inside the job list page: it moves with it.
    m_pFormSearchOrders = new FormSearchOfflineOrders(ui->m_widgetOfflineJobTable);
    // Built directly and not through makePageDialog, because its parent is the job table and not
    // the window.
    m_pSearchOrdersDialog = new Dialog(m_pFormSearchOrders, tr("搜索线下订单"), false, false, false,
                                       ui->m_widgetOfflineJobTable);
    // Plain widget flags turn the dialog from a window of its own into a child drawn inside the
    // job table, positioned in that table's coordinates and clipped to it.
    m_pSearchOrdersDialog->setWindowFlags(Qt::Widget);
    m_pSearchOrdersDialog->hide();
    m_pFormTaskArrangement = new FormTaskArrangement(this);
    m_pTaskArrangementDialog = makePageDialog(m_pFormTaskArrangement, tr("任务调度"));
    m_pFormCreateProjectJob = new FormCreateProjectJob(this);
    m_pCreateProjectJobDialog = makePageDialog(m_pFormCreateProjectJob, tr("Max任务提交"));
    m_pFormBatchAdded = new FormBatchAdded(this);
    m_pBatchAddedDialog = makePageDialog(m_pFormBatchAdded, tr("已有批次"));
    // The job, batch and upload windows lie beside the boxes standing over the window, not under them.
    for (Dialog *window : {m_pCreateProjectJobDialog, m_pBatchAddedDialog, m_pUploadProjectFileDialog})
        window->setPlacedBesideBoxes(true);
    m_pFormSelectFile = new FormSelectFile(this);
    m_pSelectFileDialog = makePageDialog(m_pFormSelectFile, tr("选择文件"));
    m_pFormSelectFolder = new FormSelectFolder(this);
    m_pSelectFolderDialog = makePageDialog(m_pFormSelectFolder, tr("选择文件"));
    m_pFormRequestNewProject = new FormRequestNewProject(this);
    m_pRequestNewProjectDialog = makePageDialog(m_pFormRequestNewProject, tr("新的项目"));
    m_pFormChangeDownPath = new FormChangeDownloadPath_LessDiskFreeSpace(this);
    m_pChangeDownPathDialog = makePageDialog(m_pFormChangeDownPath, tr("修改下载路径"));
    m_pFormRerenderMax = new FormRerenderManual_Max(this);
    m_pRerenderMaxDialog = makePageDialog(m_pFormRerenderMax, tr("补帧"));
    m_pFormRerenderMaya = new FormRerenderManual_Maya(this);
    m_pRerenderMayaDialog = makePageDialog(m_pFormRerenderMaya, tr("补帧"));
    m_pFormMsgCenter = new FormMsgCenter(this);
    m_pMsgCenterDialog = makePageDialog(m_pFormMsgCenter, tr("消息中心"));
    m_pFormDelOrderRecord = new FormDelOrderRecord(this);
    // Formed while the product title is still empty: it reads "提示".
    m_pDelOrderRecordDialog = makePageDialog(m_pFormDelOrderRecord, tr("%1提示").arg(m_productTitle));
}

// Gathers the offline pages and dialogs into one record of plain pointers, which transfers no
// ownership. The drivers page goes to the web-disk mode as well, so a change to it touches both
// modes.
void MainWindow::createProjectMode()
{
    ProjectModePages_c pages;
    pages.jobs = ui->m_widgetOfflineJobTable;
    pages.jobFilter = m_pFormSearchOrders;
    pages.projects = ui->m_widgetProjectTable;
    pages.operatorProjects = ui->m_widgetProjectOperate;
    pages.drivers = ui->m_widgetProjectDrivers;
    pages.orderDetail = m_pFormOrderDetail_offline;
    pages.orderDetailDialog = m_pOrderDetailDialog_offline;
    pages.projectDetail = m_pFormProjectDetail;
    pages.projectDetailDialog = m_pProjectDetailDialog;
    pages.createJob = m_pFormCreateProjectJob;
    pages.createJobDialog = m_pCreateProjectJobDialog;
    pages.batches = m_pFormBatchAdded;
    pages.batchesDialog = m_pBatchAddedDialog;
    pages.rerenderMax = m_pFormRerenderMax;
    pages.rerenderMaxDialog = m_pRerenderMaxDialog;
    pages.rerenderMaya = m_pFormRerenderMaya;
    pages.rerenderMayaDialog = m_pRerenderMayaDialog;
    // Converts to the private base here, where it is accessible; make_unique then only has to pass
    // on a reference of the right type.
    ProjectModeHost &host = *this;
    m_projectMode = std::make_unique<ProjectMode>(host, pages);
    m_projectMode->setObjectName(QStringLiteral("projectMode"));
}

// Builds the main menu and its two submenus from one table. The rows are added in table order, so
// their order within a menu is the order on screen.
void MainWindow::buildMenus()
{
    const auto menuIcon = [](const char *name) {
        return DrawnIcon::fromResource(QString::fromUtf8(kMenuIcons) + QString::fromUtf8(name));
    };
    m_mainMenu = new QMenu(this);
    m_mainMenu->setObjectName(QStringLiteral("m_mainMenu"));
    m_helpMenu = new QMenu(tr("帮助"), this);
    m_helpMenu->setObjectName(QStringLiteral("m_helpMenu"));
    m_netMenu = new QMenu(tr("网络诊断"), this);
    m_netMenu->setObjectName(QStringLiteral("m_netMenu"));
    for (QMenu *menu : {m_mainMenu, m_helpMenu, m_netMenu})
        menu->setAttribute(Qt::WA_TranslucentBackground);
    const QString subMenuStyle = QStringLiteral("QMenu::item{") + QStringLiteral("border-radius:1px;")
                                 + QStringLiteral("height:30px;") + QStringLiteral("padding-left:26px;")
                                 + QStringLiteral("padding-right:26px;}");
    m_helpMenu->setStyleSheet(subMenuStyle);
    m_netMenu->setStyleSheet(subMenuStyle);

    // One row of the table. A null slot marks an entry that opens a submenu instead of calling the
    // window.
    struct Entry
    {
        QMenu *menu;
        const char *text;
        QIcon icon;
        void (MainWindow::*slot)();
    };
    // QT_TR_NOOP marks a text for translation but leaves the source text in the table; tr()
    // translates it when the action is made. The untranslated text therefore still serves as a key
    // below, whatever the language.
    const Entry entries[] = {
        {m_mainMenu, QT_TR_NOOP("设置"), menuIcon("0-客户端弹框_设置.png"), &MainWindow::slotShowSettings},
        {m_mainMenu, QT_TR_NOOP("消息"), menuIcon("0-客户端弹框_消息.png"), &MainWindow::slotShowMessageCenter},
        {m_mainMenu, QT_TR_NOOP("帮助"), menuIcon("0-客户端弹框_帮助.png"), nullptr},
        {m_mainMenu, QT_TR_NOOP("网络诊断"), menuIcon("0-客户端弹框_网络.png"), nullptr},
        {m_mainMenu, QT_TR_NOOP("意见反馈"), menuIcon("0-客户端弹框_意见反馈.png"), &MainWindow::slotAnyIdea},
        {m_mainMenu, QT_TR_NOOP("联系客服"), QIcon(QStringLiteral(":/resources/4.5.3/0-客户端弹框_客服.png")), &MainWindow::slotContactService},
        {m_mainMenu, QT_TR_NOOP("退出"), menuIcon("0-客户端弹框_退出.png"), &MainWindow::slotQuit},
        {m_helpMenu, QT_TR_NOOP("Korvane首页"), QIcon(), &MainWindow::slotIndexBtn_clicked},
        {m_helpMenu, QT_TR_NOOP("Korvane指南"), QIcon(), &MainWindow::slotGuideBtn_clicked},
        {m_helpMenu, QT_TR_NOOP("Korvane价格"), QIcon(), &MainWindow::slotPriceBtn_clicked},
        {m_helpMenu, QT_TR_NOOP("Korvane社区"), QIcon(), &MainWindow::slotCommunityBtn_clicked},
        {m_helpMenu, QT_TR_NOOP("关于客户端"), QIcon(), &MainWindow::slotShowAbout},
        {m_netMenu, QT_TR_NOOP("网络监测"), QIcon(), &MainWindow::slotNetPing_clicked},
        {m_netMenu, QT_TR_NOOP("网速测试"), QIcon(), &MainWindow::slotNetUrl_clicked},
    };
    for (const Entry &entry : entries) {
        // The window owns the action; adding it to a menu does not hand over ownership.
        auto *action = new QAction(entry.icon, tr(entry.text), this);
        entry.menu->addAction(action);
        // Rows without a slot are told apart by source text: "帮助" gets the help menu, and any
        // other gets the network menu. For example, "网络诊断" has a null slot and is not "帮助", so it
        // opens m_netMenu. A third submenu would need its own case here.
        if (entry.slot)
            connect(action, &QAction::triggered, this, entry.slot, Qt::UniqueConnection);
        else
            action->setMenu(QLatin1String(entry.text) == QLatin1String("帮助") ? m_helpMenu : m_netMenu);
    }
    // With a menu set, a press on the button opens it without a slot. The button does not own the
    // menu; the window does.
    ui->m_mainMenuButton->setMenu(m_mainMenu);
    // A button with a menu gets a drop-down arrow drawn over its picture: the picture says it all.
    ui->m_mainMenuButton->setStyleSheet(QStringLiteral("#m_mainMenuButton::menu-indicator{image:none;width:0px;}"));
}

// Fits button widths to the translated texts, then reads the language setting and picks the
// matching button pictures.
void MainWindow::applyLanguage()
{
    // The transfer tabs and the project's sub-page buttons were sized for the Chinese texts: a longer
    // text gets its width and room on both sides instead of touching the frame.
    for (QPushButton *tab : {ui->uploadingTabBtn, ui->downloadingTabBtn, ui->transferCompleteTabBtn,
                             ui->m_offlineSkyDriverBtn, ui->m_offlineJobListBtn, ui->m_offlineResultBtn}) {
        // Applies the style sheet's font first; otherwise the text would be measured in the font
        // the button had before styling.
        tab->ensurePolished();
        // The 20 pixels are room beyond the text itself. A text 75 pixels wide needs 95: a button
        // limited to 80 is fixed at 95, while one limited to 100 is left alone.
        const int need = tab->fontMetrics().horizontalAdvance(tab->text()) + 20;
        // Buttons are only ever widened here. One with no maximum in the form has Qt's very large
        // default limit, so it is never touched.
        if (need > tab->maximumWidth())
            tab->setFixedWidth(need);
    }
    m_language = CommonFunc::readReg(CommonFunc::settingsKey(), QStringLiteral("Language"));
    // Only the exact value "en-us" selects English; any other value, an empty one included, takes
    // the Chinese pictures. In English the recharge button keeps the look and width from the form.
    if (m_language != QLatin1String("en-us")) {
        ui->chargeBtn->setStyleSheet(QStringLiteral(
            "#chargeBtn{background-image:url(:/resources/4.5.3/客户端新版界面-0-充值.png);border-radius:2px;"
            "font-size:14px;color:#354052;}#chargeBtn:hover{background-image:url(:/resources/4.5.3/"
            "客户端新版界面-0-充值-鼠标经过效果.png);border-radius:2px;font-size:14px;color:#354052;}"));
        ui->chargeBtn->setFixedWidth(42);
    } else {
        ui->discoverBtn->setStyleSheet(QStringLiteral("background-image: url(:/resources/4.5.3/客户端新版界面-收起-英文版.png);"));
    }
}

// Dialogs handed in through the setters are not in the list, because this window does not own
// them. The two modes are unique_ptr members and go after this body but before the base class
// deletes the child widgets, so the form's pages still exist while the modes are destroyed.
MainWindow::~MainWindow()
{
    // Sent first, while the window's connections still stand, so that listeners can stop polling.
    emit signalMsgCenterPolling(false);
    // Each page pointer is converted to QWidget here, which requires the full class definitions
    // and not just the forward declarations of the header.
    const QList<QPair<QWidget *, Dialog *>> pairs = {
        {m_pFormSubJobPreview_online, m_pSubJobPreviewDialog_online},
        {m_pFormSubJobPreview_offline, m_pSubJobPreviewDialog_offline},
        {m_pFormUploadProjectFile, m_pUploadProjectFileDialog},
        {m_pFormSelectPath, m_pSelectPathDialog},
        {m_pFormAbout, m_pAboutDialog},
        {m_pFormSearchOrders, m_pSearchOrdersDialog},
        {m_pFormProjectDetail, m_pProjectDetailDialog},
        {m_pFormOrderDetail_online, m_pOrderDetailDialog_online},
        {m_pFormOrderDetail_offline, m_pOrderDetailDialog_offline},
        {m_pFormJobCancelCharge, m_pJobCancelChargeDialog},
        {m_pFormSubJobCancelCharge, m_pSubJobCancelChargeDialog},
        {m_pFormCancelReason, m_pCancelReasonDialog},
        {m_pFormAlipay, m_pAlipayDialog},
        {m_pFormTaskArrangement, m_pTaskArrangementDialog},
        {m_pFormCreateProjectJob, m_pCreateProjectJobDialog},
        {m_pFormBatchAdded, m_pBatchAddedDialog},
        {m_pFormSelectFile, m_pSelectFileDialog},
        {m_pFormSelectFolder, m_pSelectFolderDialog},
        {m_pFormRequestNewProject, m_pRequestNewProjectDialog},
        {m_pFormChangeDownPath, m_pChangeDownPathDialog},
        {m_pFormRerenderMax, m_pRerenderMaxDialog},
        {m_pFormRerenderMaya, m_pRerenderMayaDialog},
        {m_pFormMsgCenter, m_pMsgCenterDialog},
        {m_pFormDelOrderRecord, m_pDelOrderRecordDialog},
    };
    // deleteLater only queues the deletion. If a parent deletes the dialog before the event loop
    // gets to it, Qt drops the queued event, so nothing is deleted twice.
    for (const auto &pair : pairs) {
        if (pair.first && pair.second)
            pair.second->deleteLater();
    }
    // Deleted by hand because it was created without being given a parent.
    delete m_networkManager;
    // Frees only the record of pointers made by setupUi; the widgets themselves are children of
    // the window and go with it.
    delete ui;
}

// Each call runs the wiring again, so this is meant to be called once per window.
void MainWindow::setThreadForCreateCtrl(ThreadForCreateCtrl *creator)
{
    m_pThreadForCreateCtrl = creator;
    wireControllers();
}

// Copies the table pointers out, passes them to the web-disk mode and pages, and wires them last,
// when every pointer is set. A null argument clears only m_pTablesProcess: the single table
// pointers keep their earlier values and nothing is wired.
void MainWindow::setTablesProcess(TablesProcess *tables)
{
    m_pTablesProcess = tables;
    if (!tables)
        return;
    m_pFileDownloadTable = tables->getFileDownloadTable();
    m_pSkyDriveTable = tables->getSkyDriveTable();
    m_pOrderTable = tables->getOrderTable();
    m_pRendingOrderTable = tables->getRendingOrderTable();
    m_pProjectTable = tables->getProjectTable();
    m_pFileUploadTable = tables->getFileUploadTable();
    m_webDiskMode->setTables(m_pSkyDriveTable, m_pProjectTable);
    ui->onlineSkyDrivePage->setTable(tables);
    ui->m_widgetOfflineSkyDrive_result->setSkyDriveTable(m_pSkyDriveTable);
    ui->m_widgetOfflineSkyDrive->setSkyDriveTable(m_pSkyDriveTable);
    // The clearing runs before wireTables, so the connections made there are not yet in place
    // while it works.
    if (m_pFileUploadTable) {
        m_pFileUploadTable->clearUselessTempFiles();
        m_pFileUploadTable->clearUselessZipFiles();
    }
    wireTables();
}

// The mode and the three disk pages are each told the name, so a change must come through here to
// reach them all. The project mode gets no call, as its host interface offers userName().
void MainWindow::setUserName(const QString &name)
{
    m_userName = name;
    m_webDiskMode->setUserName(name);
    ui->m_widgetOfflineSkyDrive->setUserName(name);
    ui->onlineSkyDrivePage->setUserName(name);
    ui->m_widgetOfflineSkyDrive_result->setUserName(name);
}

// Takes a dialog made elsewhere and keeps it hidden until asked for. Null is accepted and simply
// stored.
void MainWindow::setSettingsDialog(Dialog *dialog, FormMySettings *page)
{
    m_pSettingsDialog = dialog;
    m_pFormMySettings = page;
    if (dialog)
        dialog->hide();
}

// Works as setSettingsDialog does: the pointers are borrowed, and a later call replaces them
// without deleting the former dialog.
void MainWindow::setPluginManageDialog(Dialog *dialog, FormPluginManage *page)
{
    m_pPluginDialog = dialog;
    m_pFormPluginManage = page;
    if (dialog)
        dialog->hide();
}
