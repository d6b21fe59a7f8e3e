#pragma once
// The window in which the customer works after logging in: the top bar, the transfer-list cover,
// the online-order and offline-project modes, the dialogs it owns and the plug-in job port.
// The login window builds it once per run, hands it the worker objects through the setters (each
// makes its connections once, through the wiring tables of MainWindowWiring.cpp) and starts it
// with initView. A later login of the same run only calls setOnlineState and setPartnerToken.

#include "IdAndSpeed_c.h"
#include "OrderRecords.h"
#include "ProjectModeHost.h"
#include "SendRecords.h"
#include "TickService.h"
#include "TransferRecords.h"
#include "WebDiskModeHost.h"
#include "WebDiskRecords.h"

#include <QHash>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

namespace Ui {
class MainWindow;
}

class Dialog;
class FormNetCheck;
class DialogFlyPic;
class FileDownloadTable;
class FileUploadTable;
class Form;
class FormAbout;
class FormAlipay;
class ProjectMode;
class WebDiskMode;
class FormBatchAdded;
class FormCancelOrderCharge;
class FormCancelReason;
class FormChangeDownloadPath_LessDiskFreeSpace;
class FormCreateProjectJob;
class FormDelOrderRecord;
class FormMsgCenter;
class FormMySettings;
class FormOrderDetail;
class FormPluginManage;
class FormProjectDetail;
class FormRequestNewProject;
class FormRerenderManual_Max;
class FormRerenderManual_Maya;
class FormSearchOfflineOrders;
class FormSelectFile;
class FormSelectFolder;
class FormSelectPath;
class FormSubJobPreview;
class FormTaskArrangement;
class FormUploadProjectFile;
class HttpSender;
class PartnerLogin;
struct PartnerLoginResult_c;
class OrderTable;
class ProjectTable;
class QMenu;
class QNetworkAccessManager;
class QPushButton;
class QSystemTrayIcon;
class RecvProcess;
class RecvProcess_FileDownload;
class RecvProcess_FileUpload;
class RecvProcess_WebDisk;
class RendingOrderTable;
class SendProcess;
class SendProcess_FileDownload;
class SendProcess_FileUpload;
class SendProcess_WebDisk;
class SkyDriveTable;
class TablesProcess;
class TcpServer;
class ThreadForCreateCtrl;

class MainWindow : public QMainWindow, private ProjectModeHost, private WebDiskModeHost
{
    Q_OBJECT
public:
    // The periods the window's behaviour depends on; tests and benchmarks shorten them.
    struct Periods
    {
        int accountMs = 30000;
        int announcementMs = 3600000;
        int transListMs = 10000;
    };

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    void setPartnerToken(const QString &token) { m_partnerToken = token; }
    void setSendProcess(SendProcess *business, SendProcess_FileUpload *upload,
                        SendProcess_FileDownload *download, SendProcess_WebDisk *webDisk);
    void setRecvProcess(RecvProcess *business, RecvProcess_FileUpload *upload,
                        RecvProcess_FileDownload *download, RecvProcess_WebDisk *webDisk);
    // Hands the window and the pages its controllers serve to the controller factory, which
    // joins them through its table.
    void setThreadForCreateCtrl(ThreadForCreateCtrl *creator);
    void setTablesProcess(TablesProcess *tables);
    void setUserName(const QString &name);
    void setPassword(const QString &password) { m_password = password; }
    void setSettingsDialog(Dialog *dialog, FormMySettings *page);
    void setPluginManageDialog(Dialog *dialog, FormPluginManage *page);
    void initView(QSystemTrayIcon *trayIcon, const QString &serviceChatId, int userType, qint64 userId,
                  bool partnerEdition);
    void afterLoginHook() {}
    void setOnlineState();
    void setOfflineState();

    // Before initView: the periods of the three timers and the plug-in port (0: any free port).
    void setPeriods(const Periods &periods) { m_periods = periods; }
    void setPluginPort(quint16 port) { m_pluginPort = port; }
    // The port the plug-ins hand jobs to: the setting PluginJobPort the plug-in reads too ("0": any
    // free port), else 46157.
    static quint16 configuredPluginPort();
    // Stops or restarts the announcement strips of every page (the idle benchmark compares both).
    void setTickersRunning(bool running);

    void setQuitting(bool quitting) { m_isQuitting = quitting; }
    bool isQuitting() const { return m_isQuitting; }
    bool isOnline() const override { return m_offlineFlag == 0; }
    int offlineFlag() const { return m_offlineFlag; }
    int transBtnState() const { return m_transBtnState; }
    int userType() const override { return m_userType; }
    QString userName() const override { return m_userName; }
    QString partnerToken() const { return m_partnerToken; }
    QString pendingWebPage() const { return m_pendingWebPage; }
    HttpSender *httpSender() const { return m_httpSender; }
    FormAlipay *alipayPage() const { return m_pFormAlipay; }
    Dialog *alipayDialog() const { return m_pAlipayDialog; }
    // The partner site's login with the stored account; a new token replaces the partner token.
    // Asynchronous: a login already under way is not started again.
    void sendLumenoLogin(const QString &sessionId, const QString &userName, const QString &password, bool isEncoded,
                         const QString &captcha);
    QString webBaseUrl() const { return m_webBaseUrl; }
    QString language() const { return m_language; }
    TcpServer *tcpServer() const { return m_tcpServer; }
    const TickClient &accountTimer() const { return m_accountTimer; }
    const TickClient &announcementTimer() const { return m_announcementTimer; }
    const TickClient &transListTimer() const { return m_transListTimer; }
    Ui::MainWindow *form() const { return ui; }
    QMenu *mainMenu() const { return m_mainMenu; }
    QWidget *currentOnlinePage() const { return m_currentOnlinePage; }
    QWidget *currentOfflinePage() const { return m_currentOfflinePage; }
    QWidget *currentSkyDrivePage() const { return m_currentSkyDrivePage; }
    ProjectMode *projectMode() const { return m_projectMode.get(); }

    FormMsgCenter *msgCenterPage() const { return m_pFormMsgCenter; }
    Dialog *msgCenterDialog() const { return m_pMsgCenterDialog; }
    FormAbout *aboutPage() const { return m_pFormAbout; }
    Dialog *aboutDialog() const { return m_pAboutDialog; }
    Dialog *searchPanelDialog() const { return m_pSearchOrdersDialog; }
    Dialog *delOrderRecordDialog() const { return m_pDelOrderRecordDialog; }
    FormDelOrderRecord *delOrderRecordPage() const { return m_pFormDelOrderRecord; }
    Dialog *changeDownloadPathDialog() const { return m_pChangeDownPathDialog; }
    DialogFlyPic *flyPic() const { return m_pFlyPic; }

    // Which edge or corner of a w x h frame the point (x, y) grabs: the Windows hit-test codes
    // 10 left, 11 right, 12 top, 13 top-left, 14 top-right, 15 bottom, 16 bottom-left,
    // 17 bottom-right; 0 inside or on the outermost pixel.
    static int hitTest(int x, int y, int w, int h);
    // The window pages that carry an announcement strip, the project list chosen by user type.
    QList<QWidget *> announcementPages() const;

public slots:
    // Navigation.
    void on_onlineTabBtn_clicked();
    void on_offlineTabBtn_clicked();
    void on_onlineTaskBtn_clicked();
    void slotBackToOrderListFromSkyDrive();
    void on_onlineSkyDriveBtn_clicked();
    void slotMoveToSkyDriveByOrder(QString ordernum, int farmid);
    void on_uploadingTabBtn_clicked();
    void on_downloadingTabBtn_clicked();
    void on_transferCompleteTabBtn_clicked();
    void on_coverBtn_clicked();
    void on_discoverBtn_clicked();
    void slotShowMessageCenter();
    void slotAnnounceTimerState(bool state);
    void slotBackToDriversList(QString projectnum);
    void slotBackToProjectList_offlineSkyDrive();
    void slotBackToProjectList_mayaDrivers();

    // Start of work, timers, connection state.
    void slotCheckTransList();
    void slotSpeed_Upload(qlonglong sendbitspersecond, qlonglong recvbitspersecond, QList<IdAndSpeed_c> list);
    void slotSpeed_Download(qlonglong sendbitspersecond, qlonglong recvbitspersecond, QList<IdAndSpeed_c> list);
    void slotRefreshAccount();
    void slotRefreshAnnouncement();
    void slotRecvDataFromPlugin(QByteArray data);
    // The plug-in only knows it handed the job over: a refusal is logged with its details and told
    // in one notice, which later refusals update while it is open (kind: TcpClientSocket::Refusal).
    void slotPluginJobRefused(QString reason, int kind);

    // Frame, tray, quitting.
    void on_normalButton_clicked();
    void on_minimizeButton_clicked();
    void on_closeButton_clicked();
    void slotQuit();
    void slotResizeWindow(int width, int height);
    void slotShowTrayMsg(int nType);
    void slotTrayIconShowMessage(QString msg);

    // Dialogs.
    void slotShowAbout();
    void slotHideAboutForm();
    void slotShowSettings();
    void slotShowPluginManageForm();
    void slotNewProject_Project();
    void slotHideUploadProjectFileDlg();
    void slotShowDialog_UploadProjectFile();
    void slotHideDialog_UploadProjectFile();
    void slotHideProjectDetailDlg();
    void slotShowDialog_OrderDetail();
    void slotSetDialogText_OrderDetail(QString txt);
    void slotHideOrderDetailDlg();
    void slotHideOrderDetailDlg_offline();
    void slotShowReasonsDlg();
    void slotHideReasonsDlg();
    void slotShowDialogCenter_Preview_online();
    void slotMoveDialogToCenter_Preview_online(int screenWidth, int screenHeight, int dialogWidth, int dialogHeight);
    void slotShowDialogCenter_Preview_offline();
    void slotMoveDialogToCenter_Preview_offline(int screenWidth, int screenHeight, int dialogWidth, int dialogHeight);
    void slotHideJobCancelChargeDlg();
    void slotHideSubJobCancelChargeDlg();
    void slotHideDelOrderRecord();
    void slotDialogShowMessage(QString title, QString content, QString btnContent1, QString btnContent2, int dosomething);
    void slotDialogShowMessage1(QString title, QString content, QString btnContent, int dosomething);
    void slotShowDialogAskOverride(QString name, int isFile, QString uploadDir, QByteArray baJson);
    void slotShowDialog_JobCancelCharge(int sign, QString detail, bool isTimeShot);
    void slotShowDialog_SubJobCancelCharge(int sign, QString detail, bool isTimeShot);
    void slotShowSearchOrdersDlg(QPushButton *pbSearchOrders);
    void slotShowDelOrderRecord(QString orders, QList<int> listFarmID);
    void slotDelOrders(QString orders, int isDelFiles);
    void slotContactService();
    void slotSetWebDiskCapacity(qlonglong totalsize, qlonglong capacity);
    void slotShowAlipayDlg(QString cost);
    void slotAlipaySuccess(QString amount);
    void slotHideAlipayDlg();
    void slotGoToChargeWeb();
    void slotHideChangeDownloadPath();
    void slotDownloadPathChanged(QString oldpath, QString newpath);
    void slotDownlaodLocalSpaceNotEnough(int nID);

    // Menu entries whose pages come with the web links.
    void getPrevAnnouncement();
    void getNextAnnouncement();
    void slotAnyIdea();
    void slotIndexBtn_clicked();
    void slotGuideBtn_clicked();
    void slotPriceBtn_clicked();
    void slotCommunityBtn_clicked();
    void slotNetPing_clicked();
    void slotNetUrl_clicked();

    // Replies and commands whose screens come later (projects, web disk, orders, recharge).
    void slotRecvAccountData(QByteArray data);
    void slotRecvAnnouncementData(QByteArray data);
    void slotRecvWebToken(QString token, QString errorMsg);
    void slotRecvCommitJobData(QByteArray data);
    void slotRecvProjectData(QByteArray data);
    void slotRecvOfflineTaocanMsg(QByteArray data);
    void slotRecvPartnerData(QByteArray data);
    void slotSkyDriveFull(QString ordernum);
    void slotProjectIsEnd(QString projectnum);
    void slotRecvOrderData(QByteArray data);
    void emitRendingOrderData(QString strDate);
    void slotRecvSkyDriveData(QByteArray data, int farmid);
    void slotCommitJob(QByteArray baJson, int orderid);
    void slotJumpToParent_OfflineSkyDrive(qint64 fileid, int fileordir);
    void slotJumpToParent_OnlineSkyDrive(qint64 fileid, int fileordir);
    void slotTaskArrangement(QString projectID, int render_flag, int page, int pagesize);
    void slotMyTaskArrange(qint64 job_id_to, QString Ids, bool isMoveAfter);
    void slotOpenOrderDir(int orderid);
    void slotOpenResultDir();
    void slotChangeOrderState_offline(QString ordernum);
    void slotRefreshOrder_offline(QString projectnum, QString column, QString desc, int prostate,
                                  QString ordernum_search, QString ordername_search, QString commitperson_search,
                                  QString batch_search, QString committime_start_search,
                                  QString committime_end_search);
    void slotReturnToProject(QString mySortColumn, QString mySortDesc);
    void slotReturnToProject_fromSubjobList(QString mySortColumn, QString mySortDesc);
    void slotJobCommit_Project(QString strProjectNum, int proState, QString mySortColumn, QString mySortDesc,
                               QString strProjectName);
    void slotUploadProjectFile_Project(QString strProjectNum);
    void slotProjectInfo(QString strProjectInfo);
    // The open project's sub-pages.
    void setofflineProjectPage_JobList();
    void setofflineProjectPage_SkyDrive();
    void setofflineProjectPage_MayaDrivers();
    void setofflineProjectPage_Result();
    void slotCreateJob(QString projectnum, int maxnode, int maxOrMaya, QString projectname);
    void slotOrderDetail_offline(int orderid);
    void slotOpenOrderDir_offline(int orderid, QString projectnum);
    void slotOpenResultDir_offline(QString projectnum);
    void slotRerenderRequest(QString projectnum, QString ordernum);
    void slotGetMyOrderDetail_offline(int orderid);
    void slotSelectFile_OfflineSkyDrive(qint64 fileid, int fileordir, QString path);
    void slotSelectFolder_OfflineSkyDrive(QString fileids, int fileordir);
    void slotCancelSelectFile();
    void slotProjectFileUpload_RecvSelectPath(qint64 id, int fileordir, QString strPath);
    void slotCancelSelectUploadPath();
    void slotRerenderAuto_offline(QString projectnum, QString ordernum);
    void slotBack_Recycle_online();
    void slotRestore_Recycle(qint64 fileid, int fileordir);
    void slotDelete_Recycle(qint64 fileid);
    void slotSendSkyDriveRequest_Recycle(QString column, QString desc);
    void slotCheckProject(QString projectnum);
    void slotDetail_Project(QString strProjectNum);
    void slotUpdateData_Project(int status, int page, int pagesize, QString column, QString desc, QString projectnum,
                                QString projectname, QString owner, QString creator, int type, QString from,
                                QString to);
    void slotUpdateData_Project_Operate(int status, int page, int pagesize, QString column, QString desc,
                                        QString projectnum, QString projectname, QString owner, QString creator,
                                        int type, QString from, QString to);
    void slotSendProjectChangeData(QList<ProjectBatch_c> list);
    void slotSelectUploadPath(QString strProjectNum);
    void slotGetSelectFileDialog(QString projectnum);
    void slotGetSelectFolderDialog(QString projectnum);
    void slotCommitNewJob(int maxnode, QString projectnum, int jobtype, QString version, qint64 fileid, QString batchId,
                          int picOrAnimation, QString cameras, int isFirstFrameSet, QString firstframes,
                          int isRenderLeftChecked, QString batchName);
    void slotCommitBatchNewJob(QString projectnum, int jobtype, QString version, QString fileids, qint64 batchid,
                               QString batchName);
    void slotCancelCommitNewJob();
    void slotHideAddBatchDlg();
    void slotShowBatchWindow(QString projectnum);
    void slotCommitNewSingleMayaJob(QString projectnum, QString batchId, int jobtype, QString version, QString layername,
                                    bool isFirstFrameSet, QString firstframes, bool isRenderLeftChecked, qlonglong fileid);
    void slotCommitNewBatchMayaJob(QString projectnum, QString batchId, int jobtype, QString version, QString fileids,
                                   QList<CreateMayaJobParams_c> params, QString batchName);
    void slotHideMayaCreateJobWindow();
    void slotCancelRerenderManual_offline();
    void slotSendContinueOrCancel(int result, QString strTransID, QString strOperator);
    void slotRerenderManual_offline_max(int type, QString projectnum, QString ordernum, QString frames, QString camera);
    void slotRerenderManual_offline_maya(int type, QString projectnum, QString ordernum, QString frames,
                                         QString camera, QString layer);
    void slotRequestSkyDrive_mayaDrivers(QString projectnum, qint64 driverid);
    void on_chargeBtn_clicked();
    void on_m_offlineSkyDriverBtn_clicked();
    void on_m_offlineJobListBtn_clicked();
    void on_m_offlineResultBtn_clicked();
    void on_m_offlineBackToProjectListBtn_clicked();
    void on_m_pushButtonOnlineSkyDriveRecycle_clicked();
    void slotUpdate_OfflineSkyDrive();
    void slotCommitJob_offline(RecvProjectList_c project, qint64 fileid);
    void slotCommitJob_multi_offline(RecvProjectList_c project, QList<qint64> list_fileid);
    void slotUpload_offlineSkyDrive(QString uploadPath, RecvProjectList_c project);
    void slotDialogShowMessage_askDownload(QString text, int a, int b);
    void slotDialogShowMessage_askDownload1(QString text, int a, int b);
    void slotDialogShowMessage_askDownload2(qint64 id, int a, QString text, int b, int c);
    void slotDialogShowMessage_askDownload_batch(int farmid, QList<FileDownloadMsg_c> list);

signals:
    void signalQuit();
    // Message-centre polling runs while this window's user is online.
    void signalMsgCenterPolling(bool on);

    // To the pages.
    void signalFly(QPixmap pic, QRect startRect, QRect endRect);
    void signalShowTransBtn(int show);
    void signalSendAnnounceData(QList<QString> list, QList<QString> list_Url, int total);
    void signalShowAnnouncement(int showType);
    void signalAnnounceTimerState(bool state);
    void signalNeedUpdateData_OrderOnline();
    void signalRefreshSubJobList();
    void signalSendTaskArrangeEnabled(bool enabled);
    void signalSetPath_OfflineSkyDrive(QString path);
    void signalRecvData_RendingOrderOnline(QList<RendingOrderMsg_c> list, int total, int page, QString projectnum);
    void signalNeedUpdateData_OrderOffline();
    void signalReturnOfflineSubTaskSortInfo(QString column, QString desc);
    void signalRecvData_OfflineSkyDriveFileSelect(QList<RecvWebDiskFile_c> list);
    void signalRecvData_ProjectFileUploadPathSelect(QList<RecvWebDiskFile_c> list);
    void signalRefreshSubJobList_offline();
    void signalRecvData_Recycle(QList<RecvRecycleList_c> list, QString path);
    // fileid: the entry the result answers, found by the request's sequence number (-1: none).
    void signalRecvRestoreResult_Recycle(int result, int farmid, qint64 fileid);
    void signalRecvDeleteResult_Recycle(int result, qint64 fileid, int farmid);
    // The recycle bin's requests and the parent paths: nothing sends them in this client.
    void signalSendSkyDriveRequest_Recycle(QString ordername, QString ordertype);
    void signalSendSkyDriveRestore_Recycle(qint64 fileid, int farmid);
    void signalSendSkyDriveDelete_Recycle(qint64 fileid);
    void signalSendSkyDriveGetParent_Online(qint64 i64fileid, int nfileordir);
    void signalSendSkyDriveGetParent_Offline(qint64 i64fileid, int nfileordir);
    void signalSetPath_OnlineSkyDrive(QString strPath, int farmid, QString filename);
    void signalNeedRefresh_OnlineSkyDrive();
    void signalGetSelectFileID(qint64 fileid, QString path);
    void signalGetSelectFolderFileIDs(QString id, int fileordir);
    void signalNeedUpdateData_Project();
    void signalReturnOfflineTaskSortInfo(QString column, QString desc);
    void signalNeedUpdateData_Project_Operate();
    void signalInitProjectInfo_result(RecvProjectList_c project);
    void signalUpdateSkyDrive_online();
    void signalMoveToSkyDriveByOrder(QString ordernum, int farmid);

    // To the request builders.
    void signalSendCommitOrder_Plugin(int orderid, QByteArray baData);
    // The same with the 1/1 check value the job port worked out as the job came.
    void signalSendCheckedOrder_Plugin(int orderid, QByteArray baData, int check, QByteArray commitText);
    void signalSendGetAnnouncements(int page, int pagesize);
    void signalSendGetMsgData(int pagesize, int page, int status);
    void signalSendGetWebToken(QString username, QString password);
    void signalMyTaskArrange(qlonglong jobIdTo, QString ids, bool isMoveAfter);
    void signalSendRequestOfflineTaocan();
    void signalSendInitFinished();
    void signalSendOrderUpload(QString ordernum, qlonglong totalsize, qlonglong uploadsize, qlonglong speed, int state);
    void signalSendGetChargeLink();
    void signalSendRendingOrderRequest(QString projectID, int render_flag, int page, int pagesize);
    void signalSendChangeOrderStateRequest(QString ordernum);
    void signalSendRequestMayaDrivers(QString projectnum);
    void signalSendCreateMayaDriver(QString projectnum, QString drivername);
    void signalSendDeleteMayaDrivers(QString projectnum, qlonglong driverid);

    // To the tables and the controllers.
    void signalUploadFileAndOrder(QByteArray baJson);
    void signalOrderUploadFileNotFound(QString orderid, qlonglong uploadid);
    void signalSendQueryAccount();
    void signalGetNetUrl();
    void signalSendDelOrdersRequest(QString orders, int isDelFiles);
    void signalDownload_batch_fromMainWindow(QList<FileDownloadMsg_c> list, int farmid);
    void signalStopJobCancelChargeTimer();
    void signalStopSubJobCancelChargeTimer();
    void signalStartAlipaySuccessTimer();
    void signalUploadProjectFile_DoOverride(int isFile, QString uploadDir, int override, QByteArray baJson);
    void signalUpdateOfflineSkyDrive();
    // A folder picked for the project upload (the upload page takes it too).
    void signalRecvSelectPath(QString strPath);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // The transfer-list button's check runs only while the window is shown.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // What the offline-project mode may ask of the window.
    bool isDisconnected() const override { return m_offlineFlag == 1; }
    qint64 userId() const override { return m_userId; }
    QString productTitle() const override { return m_productTitle; }
    ProjectTable *projectTable() const override { return m_pProjectTable; }
    OrderTable *orderTable() const override { return m_pOrderTable; }
    void showOfflinePage(OfflinePage page) override;
    bool isOfflinePageShown(OfflinePage page) const override;
    void setOpenProjectName(const QString &name) override;
    void leadAnnouncements(QWidget *page) override { setAnnouncementLeader(page); }
    QWidget *dialogParent() override { return this; }
    void showDialog(Dialog *dialog) override { showCentred(dialog); }
    void raiseWindow() override;

    // Construction.
    void adjustForm();
    void createPages();
    void buildMenus();
    void applyLanguage();
    // Wiring tables; each returns how many rows did not hold.
    int wirePages();
    int wireRequestBuilders();
    int wireReplyDispatchers();
    int wireTables();
    int wireControllers();
    int wireAnnouncementPages();
    // Start of work.
    void adaptToEdition();
    void adaptToUserType(int userType);
    void startPluginPort();
    void startTimers();
    // Navigation.
    void setAnnouncementLeader(QWidget *leader);
    void selectTransferTab(QPushButton *selected);
    void setModeTabs(bool online);
    void showProjectSubPage(QWidget *page, QPushButton *selected, QWidget *leader);
    // A question a page asked never stands over another page: the page changes, it ends as its cancel.
    void watchPageChanges();
    void endQuestionsOver(const QWidget *left, const QWidget *kept);
    void selectProjectButton(QPushButton *selected);
    // Dialogs.
    Dialog *makePageDialog(QWidget *page, const QString &title);
    void createProjectMode();
    void showCentred(Dialog *dialog) override;
    // The rest of what the web disks' mode may ask of the window (dialogParent is shared above).
    void showProjectDiskPage() override;
    void openProjectJob(const RecvProjectList_c &project, const QList<qint64> &fileIds, bool single) override;
    void wireWebDiskMode();
    void connectFormButtons();
    int execMessage(const QString &title, const QString &text, const QString &b0, const QString &b1 = QString(),
                    const QString &b2 = QString(), const QString &icon = QString());
    void showMessageNoWait(const QString &title, const QString &text, const QString &button);
    // A box shown without waiting; answered gets the button index. The very same message again (a
    // burst of one refusal) brings the open box forward and takes over what its answer does; a
    // newer message of the same kind replaces the open one, which closes unanswered. A box with a
    // second button is a question, modal (with LeaveWhereTyped: beside the keys, as below, while
    // another window of the client has them); a notice is modal unless a modal box already stands.
    void showBoxOfKind(const QString &kind, const QString &title, const QString &text, const QString &b0,
                       const QString &b1 = QString(), std::function<void(int)> answered = {},
                       BoxKeys keys = BoxKeys::Take) override;
    // A notice over the window, clear of the boxes standing there. While a modal box stands the
    // notice neither blocks nor is blocked by it: it stands beside it, answerable.
    void showNotice(Dialog *dialog);
    // A box beside the window that has the keys, not modal and leaving them there; answerable
    // whatever modal window stands.
    void showBesideTheKeys(Dialog *dialog);

    void showTrayBalloon(const QString &text);
    void placeSearchPanel();
    void cancelChargeAnswer(bool subJob, int sign, const QString &detail, bool isTimeShot);
    bool inTitleArea(const QPoint &pos) const;
    // Account, web links, recharge.
    void connectAccountRoad();
    void askPartnerBalance();
    void onPartnerBalance(double balance, int status);
    void onPartnerLogin(const PartnerLoginResult_c &result);
    void askWebPage(const QString &page);
    QUrl webPageUrl(const QString &token) const;
    void openPartnerPage(const QString &address);
    void askChargeLink();
    void onBarcode(quint64 request, QByteArray picture);
    // Opens <result folder>/<user>/<segments...>, made when missing; nothing for an unsafe name.
    void openResultFolder(const QStringList &segments);
    // The rendering queue asked for again with the arrangement page's last parameters.
    void reloadRenderingQueue();
    // The notice of a plug-in port that cannot listen, centred over the window (again once shown).
    void showPluginPortNotice(const QString &reason);
    void updatePluginRefusalText();
    void centrePluginPortNotice();
    // check and commitText: what the job port found (commitText only read with check).
    void commitJob(const QByteArray &baJson, int orderid, const int *check, const QByteArray &commitText = QByteArray());

    Ui::MainWindow *ui;
    Periods m_periods;
    quint16 m_pluginPort;

    // Login context.
    QString m_userName;
    QString m_password;
    QString m_partnerToken;
    int m_userType = 0;
    qint64 m_userId = 0;
    QString m_serviceChatId;
    bool m_isThirdPart = false;
    QString m_productTitle;
    QString m_webBaseUrl;
    QString m_language;

    // Account, web links, recharge.
    enum AccountStep { AccountIdle, AccountAsking, AccountLoggingIn };
    AccountStep m_accountStep = AccountIdle;
    bool m_accountReloginDone = false;
    quint64 m_barcodeRequest = 0;
    QHash<QString, QPointer<Dialog>> m_boxesByKind;
    FormNetCheck *m_pFormNetCheck = nullptr;
    Dialog *m_pNetCheckDialog = nullptr;
    QHash<QString, std::function<void(int)>> m_boxAnswers;   // the QR picture the recharge dialog waits for
    PartnerLogin *m_partnerLogin = nullptr;
    QString m_pendingWebPage;
    QString m_webToken;
    QString m_webTokenError;
    int m_chargeLinksAsked = 0;

    // Window state.
    int m_offlineFlag = 0;
    int m_transBtnState = -1;
    int m_announcementPage = 1;
    bool m_isQuitting = false;
    bool m_dragging = false;
    QPoint m_dragOffset;
    QPushButton *m_searchPanelAnchor = nullptr;
    QWidget *m_currentOfflinePage = nullptr;
    // The project whose sub-pages were shown last: another project's are other pages.
    QString m_subPagesProject;
    QWidget *m_currentOnlinePage = nullptr;
    QWidget *m_currentSkyDrivePage = nullptr;
    QSystemTrayIcon *m_trayIcon = nullptr;
    TcpServer *m_tcpServer = nullptr;
    // The one notice of refused plug-in jobs while it is open, and the refusals it tells of.
    QPointer<Dialog> m_pluginRefusalNotice;
    QPointer<Form> m_pluginRefusalForm;
    int m_pluginRefusals = 0;
    int m_pluginRefusalKind = 0;
    bool m_pluginRefusalTextDue = false;
    QPointer<Dialog> m_pluginPortNotice;
    // The refreshes go with the periodic work of every thread, one wake-up for all.
    TickClient m_accountTimer{this, [this] { slotRefreshAccount(); }};
    TickClient m_announcementTimer{this, [this] { slotRefreshAnnouncement(); }};
    TickClient m_transListTimer{this, [this] { slotCheckTransList(); }};
    bool m_transListWanted = false;   // started with the other refreshes
    QNetworkAccessManager *m_networkManager = nullptr;
    HttpSender *m_httpSender = nullptr;
    QMenu *m_mainMenu = nullptr;
    QMenu *m_helpMenu = nullptr;
    QMenu *m_netMenu = nullptr;
    qlonglong m_uploadBitsPerSecond = 0;
    qlonglong m_downloadBitsPerSecond = 0;

    // Partners handed in (not owned).
    SendProcess *m_pSendProcess = nullptr;
    SendProcess_FileUpload *m_pSendProcess_FileUpload = nullptr;
    SendProcess_FileDownload *m_pSendProcess_FileDownload = nullptr;
    SendProcess_WebDisk *m_pSendProcess_WebDisk = nullptr;
    RecvProcess *m_pRecvProcess = nullptr;
    RecvProcess_FileDownload *m_pRecvProcess_FileDownload = nullptr;
    RecvProcess_WebDisk *m_pRecvProcess_WebDisk = nullptr;
    TablesProcess *m_pTablesProcess = nullptr;
    FileDownloadTable *m_pFileDownloadTable = nullptr;
    SkyDriveTable *m_pSkyDriveTable = nullptr;
    OrderTable *m_pOrderTable = nullptr;
    RendingOrderTable *m_pRendingOrderTable = nullptr;
    ProjectTable *m_pProjectTable = nullptr;
    FileUploadTable *m_pFileUploadTable = nullptr;
    ThreadForCreateCtrl *m_pThreadForCreateCtrl = nullptr;
    Dialog *m_pSettingsDialog = nullptr;
    FormMySettings *m_pFormMySettings = nullptr;
    Dialog *m_pPluginDialog = nullptr;
    FormPluginManage *m_pFormPluginManage = nullptr;

    // Pages and the dialogs that host them (owned).
    FormSubJobPreview *m_pFormSubJobPreview_online = nullptr;
    Dialog *m_pSubJobPreviewDialog_online = nullptr;
    FormSubJobPreview *m_pFormSubJobPreview_offline = nullptr;
    Dialog *m_pSubJobPreviewDialog_offline = nullptr;
    FormUploadProjectFile *m_pFormUploadProjectFile = nullptr;
    Dialog *m_pUploadProjectFileDialog = nullptr;
    FormSelectPath *m_pFormSelectPath = nullptr;
    Dialog *m_pSelectPathDialog = nullptr;
    FormAbout *m_pFormAbout = nullptr;
    Dialog *m_pAboutDialog = nullptr;
    FormProjectDetail *m_pFormProjectDetail = nullptr;
    Dialog *m_pProjectDetailDialog = nullptr;
    FormOrderDetail *m_pFormOrderDetail_online = nullptr;
    Dialog *m_pOrderDetailDialog_online = nullptr;
    FormOrderDetail *m_pFormOrderDetail_offline = nullptr;
    Dialog *m_pOrderDetailDialog_offline = nullptr;
    FormCancelOrderCharge *m_pFormJobCancelCharge = nullptr;
    Dialog *m_pJobCancelChargeDialog = nullptr;
    FormCancelOrderCharge *m_pFormSubJobCancelCharge = nullptr;
    Dialog *m_pSubJobCancelChargeDialog = nullptr;
    FormCancelReason *m_pFormCancelReason = nullptr;
    Dialog *m_pCancelReasonDialog = nullptr;
    FormAlipay *m_pFormAlipay = nullptr;
    // The offline-project mode and the web disks: their slots above forward to these.
    std::unique_ptr<ProjectMode> m_projectMode;
    std::unique_ptr<WebDiskMode> m_webDiskMode;
    Dialog *m_pAlipayDialog = nullptr;
    FormSearchOfflineOrders *m_pFormSearchOrders = nullptr;
    Dialog *m_pSearchOrdersDialog = nullptr;
    FormTaskArrangement *m_pFormTaskArrangement = nullptr;
    Dialog *m_pTaskArrangementDialog = nullptr;
    FormCreateProjectJob *m_pFormCreateProjectJob = nullptr;
    Dialog *m_pCreateProjectJobDialog = nullptr;
    FormBatchAdded *m_pFormBatchAdded = nullptr;
    Dialog *m_pBatchAddedDialog = nullptr;
    FormSelectFile *m_pFormSelectFile = nullptr;
    Dialog *m_pSelectFileDialog = nullptr;
    FormSelectFolder *m_pFormSelectFolder = nullptr;
    Dialog *m_pSelectFolderDialog = nullptr;
    FormRequestNewProject *m_pFormRequestNewProject = nullptr;
    Dialog *m_pRequestNewProjectDialog = nullptr;
    FormChangeDownloadPath_LessDiskFreeSpace *m_pFormChangeDownPath = nullptr;
    Dialog *m_pChangeDownPathDialog = nullptr;
    FormRerenderManual_Max *m_pFormRerenderMax = nullptr;
    Dialog *m_pRerenderMaxDialog = nullptr;
    FormRerenderManual_Maya *m_pFormRerenderMaya = nullptr;
    Dialog *m_pRerenderMayaDialog = nullptr;
    FormMsgCenter *m_pFormMsgCenter = nullptr;
    Dialog *m_pMsgCenterDialog = nullptr;
    FormDelOrderRecord *m_pFormDelOrderRecord = nullptr;
    Dialog *m_pDelOrderRecordDialog = nullptr;
    DialogFlyPic *m_pFlyPic = nullptr;
    // The last cancel-charge failure message: one at a time.
    QPointer<Dialog> m_pCancelChargeFailure;
};
