// The main window's connections, as tables run through wire(): each row is checked, none is made
// twice. The pages of the window are joined directly; the builders, dispatchers, tables and
// controllers live on other threads and are joined queued.
#include "MainWindow.h"
#include "ProjectMode.h"
#include "ui_MainWindow.h"

#include "ButtonSlots.h"
#include "DialogFlyPic.h"
#include "FileUploadTable.h"
#include "FormAbout.h"
#include "FormAlipay.h"
#include "FormBatchAdded.h"
#include "FormCancelOrderCharge.h"
#include "FormCancelReason.h"
#include "FormChangeDownloadPath_LessDiskFreeSpace.h"
#include "FormCreateProjectJob.h"
#include "FormDelOrderRecord.h"
#include "FormDownloading.h"
#include "FormJobList_offline.h"
#include "FormMsgCenter.h"
#include "FormOperate.h"
#include "FormOrderDetail.h"
#include "FormOrderList_online.h"
#include "FormProject.h"
#include "FormProjectDetail.h"
#include "FormProjectDrivers.h"
#include "FormRecycle.h"
#include "FormRerenderManual_Max.h"
#include "FormRerenderManual_Maya.h"
#include "FormSearchOfflineOrders.h"
#include "FormSelectFile.h"
#include "FormSelectFolder.h"
#include "FormSelectPath.h"
#include "FormSkyDrive_offline.h"
#include "FormSkyDrive_offline_result.h"
#include "FormSkyDrive_online.h"
#include "FormSubJobList_offline.h"
#include "FormSubJobList_online.h"
#include "FormSubJobPreview.h"
#include "FormTaskArrangement.h"
#include "FormTransferComplete.h"
#include "FormUploading.h"
#include "FormUploadProjectFile.h"
#include "RecvProcess.h"
#include "RecvProcess_FileDownload.h"
#include "RecvProcess_WebDisk.h"
#include "SendProcess.h"
#include "SendProcess_FileDownload.h"
#include "SendProcess_FileUpload.h"
#include "SendProcess_WebDisk.h"
#include "ScreenWiring.h"
#include "ThreadForCreateCtrl.h"
#include "WebDiskMode.h"
#include "Wiring.h"

namespace {
// AutoConnection decides at each emission: when the emitting thread is also the receiver's thread
// the slot runs at once, inside the emit, and has finished when the emit returns. Were a receiver
// moved to another thread, the same row would turn into a queued call.
constexpr Qt::ConnectionType D = Qt::AutoConnection;  // the window's own pages: direct
// A queued slot runs later, from the event loop of the receiver's thread, on copies of the
// arguments. The emitter must not count on the work being done when its emit returns, and Qt must
// know how to copy each argument type.
constexpr Qt::ConnectionType Q = Qt::QueuedConnection;  // other threads
} // namespace

// The form's buttons, and the recycle bin's on the online web disk page, by pointer.
void MainWindow::connectFormButtons()
{
    // Each row names the button and the slot as C++ members, so renaming either one without the
    // other stops the build instead of leaving a dead button.
    connectButtons(this, {
        {ui->onlineTabBtn, &MainWindow::on_onlineTabBtn_clicked},
        {ui->offlineTabBtn, &MainWindow::on_offlineTabBtn_clicked},
        {ui->onlineTaskBtn, &MainWindow::on_onlineTaskBtn_clicked},
        {ui->onlineSkyDriveBtn, &MainWindow::on_onlineSkyDriveBtn_clicked},
        {ui->uploadingTabBtn, &MainWindow::on_uploadingTabBtn_clicked},
        {ui->downloadingTabBtn, &MainWindow::on_downloadingTabBtn_clicked},
        {ui->transferCompleteTabBtn, &MainWindow::on_transferCompleteTabBtn_clicked},
        {ui->coverBtn, &MainWindow::on_coverBtn_clicked},
        {ui->discoverBtn, &MainWindow::on_discoverBtn_clicked},
        {ui->normalButton, &MainWindow::on_normalButton_clicked},
        {ui->minimizeButton, &MainWindow::on_minimizeButton_clicked},
        {ui->closeButton, &MainWindow::on_closeButton_clicked},
        {ui->chargeBtn, &MainWindow::on_chargeBtn_clicked},
        {ui->m_offlineSkyDriverBtn, &MainWindow::on_m_offlineSkyDriverBtn_clicked},
        {ui->m_offlineJobListBtn, &MainWindow::on_m_offlineJobListBtn_clicked},
        {ui->m_offlineResultBtn, &MainWindow::on_m_offlineResultBtn_clicked},
        {ui->m_offlineBackToProjectListBtn, &MainWindow::on_m_offlineBackToProjectListBtn_clicked},
        {ui->onlineSkyDrivePage->recycleButton(), &MainWindow::on_m_pushButtonOnlineSkyDriveRecycle_clicked},
    });
}

// Returns how many rows could not be joined, 0 when all went well. Each row stores the object
// addresses as they are now, so the form, the dialogs and m_projectMode must exist before the
// call; a dialog created afterwards gets no connections from here.
int MainWindow::wirePages()
{
    // Much of the traffic is a round trip through the window: a page emits a request, a window
    // slot handles it, and the rows come back by a window signal. The arrangement panel, for one,
    // asks through slotTaskArrangement and is filled by signalRecvData_RendingOrderOnline.
    // Removing one half leaves a page that asks without an answer, or one that is never asked for.
    MainWindow *mw = this;
    // A borrowed pointer; m_projectMode keeps the ownership. The project mode is a sender in its
    // own right here: its batch lists and the clearing of the offline detail go straight to the
    // dialogs without a window signal between.
    ProjectMode *pm = m_projectMode.get();
    // The online order list shares slotTaskArrangement with the offline job list and the
    // arrangement panel, so a change in that slot touches three callers.
    FormOrderList_online *orders = ui->onlineTaskWidget;
    // The job list has two senders for slotRefreshOrderList, the window and the project mode, both
    // with a signal named signalNeedUpdateData_OrderOffline. If both emit for one event, the list
    // refreshes twice.
    FormJobList_offline *jobs = ui->m_widgetOfflineJobTable;
    // A path change comes to this page by the window's signalSetPath_OfflineSkyDrive, which
    // wireWebDiskMode feeds in turn from the web disk mode. Steps to the parent folder and back to
    // the drives go the other way, to window slots.
    FormSkyDrive_offline *projectDisk = ui->m_widgetOfflineSkyDrive;
    // The recycle page gets its rows and the results of restore and delete from window signals.
    // These are themselves relays of the web disk mode's signals, so the page depends on
    // wireWebDiskMode as well as on the rows here.
    FormRecycle *recycle = ui->RecyclePage;
    // The project table and the operator's table share the slots for detail and for opening a
    // project, but each has its own list request and its own refresh signal. Refreshing one
    // therefore does not refresh the other.
    FormProject *projects = ui->m_widgetProjectTable;
    FormOperate *operate = ui->m_widgetProjectOperate;
    // The drive page's create and delete rows end on window signals, not slots. The window only
    // passes them on: wireRequestBuilders joins the same two signals to the web disk builder, so a
    // click goes page, window signal, then a queued call to the builder.
    FormProjectDrivers *drivers = ui->m_widgetProjectDrivers;
    // Where one signal has several receivers, direct slots run in the order they were connected,
    // which is the row order here. A batch list thus reaches the batch dialog, then the max job
    // dialog, then the search panel, and the saved batches follow the same order. The rows for the
    // file and folder pickers share one signal too, so both pickers hear each answer, whichever of
    // them asked.
    int failed = wireTable({
        wire(mw, &MainWindow::signalFly, m_pFlyPic, &DialogFlyPic::slotFly, D, "window: fly picture"),
        wire(projectDisk, &FormSkyDrive_offline::signalJumpToParent, mw, &MainWindow::slotJumpToParent_OfflineSkyDrive, D, "project disk: parent"),
        wire(mw, &MainWindow::signalSetPath_OfflineSkyDrive, projectDisk, &FormSkyDrive_offline::slotSetPath, D, "project disk: path"),
        wire(projectDisk, &FormSkyDrive_offline::singalBackToDriversList, mw, &MainWindow::slotBackToDriversList, D, "project disk: drives"),
        wire(orders, &FormOrderList_online::signalTaskArrangement, mw, &MainWindow::slotTaskArrangement, D, "orders: arrangement"),
        wire(m_pFormTaskArrangement, &FormTaskArrangement::signalGetRendingOrder, mw, &MainWindow::slotTaskArrangement, D, "arrangement: list"),
        wire(mw, &MainWindow::signalRecvData_RendingOrderOnline, m_pFormTaskArrangement, &FormTaskArrangement::slotRecvRendingOrderData, D, "arrangement: rows"),
        wire(m_pFormTaskArrangement, &FormTaskArrangement::signalTaskArrange, mw, &MainWindow::slotMyTaskArrange, D, "arrangement: move"),
        wire(orders, &FormOrderList_online::signalOpenOrderDir, mw, &MainWindow::slotOpenOrderDir, D, "orders: order folder"),
        wire(orders, &FormOrderList_online::signalOpenResultDir, mw, &MainWindow::slotOpenResultDir, D, "orders: result folder"),
        wire(mw, &MainWindow::signalNeedUpdateData_OrderOnline, orders, &FormOrderList_online::slotRefreshOrderList, D, "orders: refresh"),
        wire(mw, &MainWindow::signalSendTaskArrangeEnabled, orders, &FormOrderList_online::slotSendTaskArrangeEnabled, D, "orders: arrangement enabled"),
        wire(orders, &FormOrderList_online::signalShowDelOrderRecord, mw, &MainWindow::slotShowDelOrderRecord, D, "orders: delete records"),
        wire(m_pFormDelOrderRecord, &FormDelOrderRecord::signalHideDelOrderRecord, mw, &MainWindow::slotHideDelOrderRecord, D, "delete records: hide"),
        wire(m_pFormDelOrderRecord, &FormDelOrderRecord::signalDelOrders, mw, &MainWindow::slotDelOrders, D, "delete records: delete"),
        wire(jobs, &FormJobList_offline::signalChangeOrderState, mw, &MainWindow::slotChangeOrderState_offline, D, "jobs: state"),
        wire(m_pFormSearchOrders, &FormSearchOfflineOrders::signalSearchOrderList, jobs, &FormJobList_offline::slotSearchOrderList, D, "search panel: search"),
        wire(jobs, &FormJobList_offline::signalRefreshOrderList, mw, &MainWindow::slotRefreshOrder_offline, D, "jobs: list"),
        wire(jobs, &FormJobList_offline::signalBackToProject, mw, &MainWindow::slotReturnToProject, D, "jobs: back"),
        wire(jobs, &FormJobList_offline::signalCreateJob, mw, &MainWindow::slotCreateJob, D, "jobs: create"),
        wire(jobs, &FormJobList_offline::signalGetOrderDetail, mw, &MainWindow::slotOrderDetail_offline, D, "jobs: detail"),
        wire(jobs, &FormJobList_offline::signalTaskArrangement_offline, mw, &MainWindow::slotTaskArrangement, D, "jobs: arrangement"),
        wire(jobs, &FormJobList_offline::signalOpenOrderDir, mw, &MainWindow::slotOpenOrderDir_offline, D, "jobs: order folder"),
        wire(jobs, &FormJobList_offline::signalOpenResultDir, mw, &MainWindow::slotOpenResultDir_offline, D, "jobs: result folder"),
        wire(mw, &MainWindow::signalNeedUpdateData_OrderOffline, jobs, &FormJobList_offline::slotRefreshOrderList, D, "jobs: refresh"),
        wire(pm, &ProjectMode::signalNeedUpdateData_OrderOffline, jobs, &FormJobList_offline::slotRefreshOrderList, D, "jobs: refresh after a project reply"),
        wire(jobs, &FormJobList_offline::signalRerenderManual, mw, &MainWindow::slotRerenderRequest, D, "jobs: re-render"),
        wire(mw, &MainWindow::signalSendTaskArrangeEnabled, jobs, &FormJobList_offline::slotSendTaskArrangeEnabled, D, "jobs: arrangement enabled"),
        wire(mw, &MainWindow::signalReturnOfflineSubTaskSortInfo, jobs, &FormJobList_offline::slotReturnOfflineSubTaskSortInfo, D, "jobs: sort"),
        wire(jobs, &FormJobList_offline::signalShowSearchOrdersDlg, mw, &MainWindow::slotShowSearchOrdersDlg, D, "jobs: search panel"),
        wire(pm, &ProjectMode::signalClearOrderDetail_offline, m_pFormOrderDetail_offline, &FormOrderDetail::slotClearOrderDetail_offline, D, "offline detail: clear"),
        wire(m_pFormOrderDetail_offline, &FormOrderDetail::signalGetMyOrderDetail_offline, mw, &MainWindow::slotGetMyOrderDetail_offline, D, "offline detail: ask"),
        wire(m_pFormSelectFile, &FormSelectFile::signalSelectFile, mw, &MainWindow::slotSelectFile_OfflineSkyDrive, D, "file picker: chosen"),
        wire(m_pFormSelectFolder, &FormSelectFolder::signalSelectFolder, mw, &MainWindow::slotSelectFolder_OfflineSkyDrive, D, "folder picker: chosen"),
        wire(mw, &MainWindow::signalRecvData_OfflineSkyDriveFileSelect, m_pFormSelectFile, &FormSelectFile::slotRequestResult, D, "file picker: rows"),
        wire(mw, &MainWindow::signalRecvData_OfflineSkyDriveFileSelect, m_pFormSelectFolder, &FormSelectFolder::slotRequestResult, D, "folder picker: rows"),
        wire(m_pFormSelectFile, &FormSelectFile::signalCancel, mw, &MainWindow::slotCancelSelectFile, D, "file picker: cancel"),
        wire(m_pFormSelectPath, &FormSelectPath::signalSelectFile, mw, &MainWindow::slotProjectFileUpload_RecvSelectPath, D, "upload path: chosen"),
        wire(mw, &MainWindow::signalRecvData_ProjectFileUploadPathSelect, m_pFormSelectPath, &FormSelectPath::slotRequestResult, D, "upload path: rows"),
        wire(m_pFormSelectPath, &FormSelectPath::signalCancel, mw, &MainWindow::slotCancelSelectUploadPath, D, "upload path: cancel"),
        wire(mw, &MainWindow::signalRefreshSubJobList_offline, jobs, &FormJobList_offline::signalRefreshSubJobList, D, "jobs: sub-jobs"),
        wire(jobs, &FormJobList_offline::signalRerenderAuto, mw, &MainWindow::slotRerenderAuto_offline, D, "jobs: auto re-render"),
        wire(recycle, &FormRecycle::signalBack, mw, &MainWindow::slotBack_Recycle_online, D, "recycle: back"),
        wire(recycle, &FormRecycle::signalRestore, mw, &MainWindow::slotRestore_Recycle, D, "recycle: restore"),
        wire(recycle, &FormRecycle::signalDelete, mw, &MainWindow::slotDelete_Recycle, D, "recycle: delete"),
        wire(mw, &MainWindow::signalRecvData_Recycle, recycle, &FormRecycle::slotRecvData, D, "recycle: rows"),
        wire(mw, &MainWindow::signalRecvRestoreResult_Recycle, recycle, &FormRecycle::slotRecvRestoreResult, D, "recycle: restored"),
        wire(mw, &MainWindow::signalRecvDeleteResult_Recycle, recycle, &FormRecycle::slotRecvDeleteResult, D, "recycle: deleted"),
        wire(recycle, &FormRecycle::signalRequest, mw, &MainWindow::slotSendSkyDriveRequest_Recycle, D, "recycle: list"),
        wire(projects, &FormProject::signalCheckProject, mw, &MainWindow::slotCheckProject, D, "projects: open"),
        wire(projects, &FormProject::signalDetail, mw, &MainWindow::slotDetail_Project, D, "projects: detail"),
        wire(projects, &FormProject::signalUpdateData, mw, &MainWindow::slotUpdateData_Project, D, "projects: list"),
        wire(mw, &MainWindow::signalNeedUpdateData_Project, projects, &FormProject::slotNeedUpdateData, D, "projects: refresh"),
        wire(mw, &MainWindow::signalReturnOfflineTaskSortInfo, projects, &FormProject::slotReturnOfflineTaskSortInfo, D, "projects: sort"),
        wire(operate, &FormOperate::signalDetail, mw, &MainWindow::slotDetail_Project, D, "operator projects: detail"),
        wire(operate, &FormOperate::signalCheckProject, mw, &MainWindow::slotCheckProject, D, "operator projects: open"),
        wire(operate, &FormOperate::signalUpdateData, mw, &MainWindow::slotUpdateData_Project_Operate, D, "operator projects: list"),
        wire(mw, &MainWindow::signalNeedUpdateData_Project_Operate, operate, &FormOperate::slotNeedUpdateData, D, "operator projects: refresh"),
        wire(pm, &ProjectMode::signalSendProjectBatchData, m_pFormBatchAdded, &FormBatchAdded::slotGetProjectBatchOf, D, "batches: rows"),
        wire(pm, &ProjectMode::signalSendProjectBatchData, m_pFormCreateProjectJob, &FormCreateProjectJob::slotGetProjectBatchOf, D, "max job: batches"),
        wire(pm, &ProjectMode::signalSendProjectBatchData, m_pFormSearchOrders, &FormSearchOfflineOrders::slotGetProjectBatchOf, D, "search panel: batches"),
        wire(pm, &ProjectMode::signalSendProjectBatchSaved, m_pFormBatchAdded, &FormBatchAdded::slotMergeSavedBatchesOf, D, "batches: saved"),
        wire(pm, &ProjectMode::signalSendProjectBatchSaved, m_pFormCreateProjectJob, &FormCreateProjectJob::slotMergeSavedBatchesOf, D, "max job: saved batches"),
        wire(pm, &ProjectMode::signalSendProjectBatchSaved, m_pFormSearchOrders, &FormSearchOfflineOrders::slotMergeSavedBatchesOf, D, "search panel: saved batches"),
        wire(m_pFormBatchAdded, &FormBatchAdded::signalSendProjectChangeData, mw, &MainWindow::slotSendProjectChangeData, D, "batches: change"),
        wire(m_pFormUploadProjectFile, &FormUploadProjectFile::signalSelectUploadPath, mw, &MainWindow::slotSelectUploadPath, D, "project upload: path"),
        wire(m_pFormCreateProjectJob, &FormCreateProjectJob::signalGetSelectFileDialog, mw, &MainWindow::slotGetSelectFileDialog, D, "max job: file picker"),
        wire(m_pFormCreateProjectJob, &FormCreateProjectJob::signalGetSelectFolderDialog, mw, &MainWindow::slotGetSelectFolderDialog, D, "max job: folder picker"),
        wire(m_pFormCreateProjectJob, &FormCreateProjectJob::signalCommitNewJob, mw, &MainWindow::slotCommitNewJob, D, "max job: commit"),
        wire(m_pFormCreateProjectJob, &FormCreateProjectJob::signalCommitBatchNewJob, mw, &MainWindow::slotCommitBatchNewJob, D, "max job: commit batch"),
        wire(m_pFormCreateProjectJob, &FormCreateProjectJob::signalCancel, mw, &MainWindow::slotCancelCommitNewJob, D, "max job: cancel"),
        wire(m_pFormCreateProjectJob, &FormCreateProjectJob::signalResizeWindow, mw, &MainWindow::slotResizeWindow, D, "max job: resize"),
        wire(m_pFormBatchAdded, &FormBatchAdded::signalHideAddBatchDlg, mw, &MainWindow::slotHideAddBatchDlg, D, "batches: hide"),
        wire(m_pFormCreateProjectJob, &FormCreateProjectJob::signalShowBatchWindow, mw, &MainWindow::slotShowBatchWindow, D, "max job: batches"),
        wire(m_pFormChangeDownPath, &FormChangeDownloadPath_LessDiskFreeSpace::signalHideChangeDownPath, mw, &MainWindow::slotHideChangeDownloadPath, D, "download path: hide"),
        wire(m_pFormChangeDownPath, &FormChangeDownloadPath_LessDiskFreeSpace::signalDownloadPathChanged, mw, &MainWindow::slotDownloadPathChanged, D, "download path: changed"),
        wire(m_pFormRerenderMax, &FormRerenderManual_Max::signalCancel, mw, &MainWindow::slotCancelRerenderManual_offline, D, "max re-render: cancel"),
        wire(m_pFormRerenderMax, &FormRerenderManual_Max::signalRerenderManual, mw, &MainWindow::slotRerenderManual_offline_max, D, "max re-render: send"),
        wire(m_pFormRerenderMaya, &FormRerenderManual_Maya::signalCancel, mw, &MainWindow::slotCancelRerenderManual_offline, D, "maya re-render: cancel"),
        wire(m_pFormRerenderMaya, &FormRerenderManual_Maya::signalRerenderManual, mw, &MainWindow::slotRerenderManual_offline_maya, D, "maya re-render: send"),
        wire(m_pFormAbout, &FormAbout::signalHideAboutForm, mw, &MainWindow::slotHideAboutForm, D, "about: hide"),
        wire(m_pFormOrderDetail_online, &FormOrderDetail::signalHideOrderDetailDlg, mw, &MainWindow::slotHideOrderDetailDlg, D, "online detail: hide"),
        wire(m_pFormOrderDetail_offline, &FormOrderDetail::signalHideOrderDetailDlg, mw, &MainWindow::slotHideOrderDetailDlg_offline, D, "offline detail: hide"),
        wire(m_pFormProjectDetail, &FormProjectDetail::signalHideProjectDetailDlg, mw, &MainWindow::slotHideProjectDetailDlg, D, "project detail: hide"),
        wire(m_pFormUploadProjectFile, &FormUploadProjectFile::signalHideUploadProjectFileDlg, mw, &MainWindow::slotHideUploadProjectFileDlg, D, "project upload: hide"),
        wire(drivers, &FormProjectDrivers::signalCreateMayaDriver, mw, &MainWindow::signalSendCreateMayaDriver, D, "drives: create"),
        wire(drivers, &FormProjectDrivers::signalRequestSkyDrive_mayaDrivers, mw, &MainWindow::slotRequestSkyDrive_mayaDrivers, D, "drives: open"),
        wire(drivers, &FormProjectDrivers::signalDeleteMayaDriver, mw, &MainWindow::signalSendDeleteMayaDrivers, D, "drives: delete"),
        wire(projects, &FormProject::signalShowTransList, mw, &MainWindow::on_coverBtn_clicked, D, "projects: transfer lists"),
        wire(operate, &FormOperate::signalShowTransList, mw, &MainWindow::on_coverBtn_clicked, D, "operator projects: transfer lists"),
        wire(jobs, &FormJobList_offline::signalShowTransList, mw, &MainWindow::on_coverBtn_clicked, D, "jobs: transfer lists"),
        wire(drivers, &FormProjectDrivers::signalShowTransList, mw, &MainWindow::on_coverBtn_clicked, D, "drives: transfer lists"),
        wire(orders, &FormOrderList_online::signalShowTransList, mw, &MainWindow::on_coverBtn_clicked, D, "orders: transfer lists"),
        wire(ui->onlineSkyDrivePage, &FormSkyDrive_online::signalShowTransList, mw, &MainWindow::on_coverBtn_clicked, D, "web disk: transfer lists"),
        wire(projectDisk, &FormSkyDrive_offline::signalShowTransList, mw, &MainWindow::on_coverBtn_clicked, D, "project disk: transfer lists"),
        wire(ui->m_widgetOfflineSkyDrive_result, &FormSkyDrive_offline_result::signalShowTransList, mw, &MainWindow::on_coverBtn_clicked, D, "results: transfer lists"),
    });
    // The last eight rows of the table send signalShowTransList of eight pages to the cover
    // button's own click slot, so asking from a page and clicking the button take the same path
    // and cannot drift apart.
    return failed;
}

// Joins the senders of requests to the builders and returns the sum of failed rows over three
// tables. setSendProcess calls it once the builder pointers are stored, because they are read from
// the fields here.
int MainWindow::wireRequestBuilders()
{
    MainWindow *mw = this;
    // The project mode is joined to the builders as the sender itself, unlike the web disk mode,
    // whose requests pass through window signals of the same name.
    ProjectMode *pm = m_projectMode.get();
    SendProcess *sp = m_pSendProcess;
    SendProcess_WebDisk *wd = m_pSendProcess_WebDisk;
    // Speed reports carry a QList<IdAndSpeed_c> across threads. The type is registered before the
    // speed rows further down are joined, since Qt cannot queue an argument of a type it does not
    // know.
    registerIdAndSpeedMetaTypes();
    // The three tables add up in one count: with 1 failed row in the first, none in the second and
    // 2 in the third, the method returns 3. A failed row does not keep the later tables from being
    // joined.
    int failed = wireTable({
        wire(mw, &MainWindow::signalSendCommitOrder_Plugin, sp, &SendProcess::slotSendCommitOrder_Plugin, Q, "builder: plug-in order"),
        wire(mw, &MainWindow::signalSendCheckedOrder_Plugin, sp, &SendProcess::slotSendCheckedOrder_Plugin, Q, "builder: plug-in order, checked"),
        wire(mw, &MainWindow::signalSendGetAnnouncements, sp, &SendProcess::slotSendGetAnnouncements, Q, "builder: announcements"),
        wire(mw, &MainWindow::signalSendGetMsgData, sp, &SendProcess::slotSendGetMsgData, Q, "builder: messages"),
        wire(mw, &MainWindow::signalSendGetWebToken, sp, &SendProcess::slotSendGetWebToken, Q, "builder: web token"),
        wire(mw, &MainWindow::signalMyTaskArrange, sp, &SendProcess::slotMyTaskArrange, Q, "builder: arrangement"),
        wire(pm, &ProjectMode::signalQueryBatch, sp, &SendProcess::slotQueryBatch, Q, "builder: batches"),
    });
    // Must stay ahead of the two tables below, whose rows may carry these lists. A new queued row
    // with another record type needs its registration before the row in the same way.
    registerSendRecordMetaTypes();  // QList<ProjectBatch_c>, QList<CreateMayaJobParams_c>
    failed += wireTable({
        wire(pm, &ProjectMode::signalProcessBatchChange, sp, &SendProcess::slotProcessBatchChange, Q, "builder: batch change"),
        wire(pm, &ProjectMode::signalSendCommitNewJob, sp, &SendProcess::slotSendCommitNewJob, Q, "builder: max job"),
        wire(pm, &ProjectMode::signalSendBatchCommitNewJob, sp, &SendProcess::slotSendBatchCommitNewJob, Q, "builder: max batch"),
        wire(pm, &ProjectMode::signalSendSingleCommitNewMayaJob, sp, &SendProcess::slotSendSingleCommitNewMayaJob, Q, "builder: maya job"),
    });
    // The last two rows run the other way, from the upload and download builders back to the
    // window. Queued delivery matters there, because slotSpeed_Upload and slotSpeed_Download write
    // straight into the pages' speed lists and so have to run on the window's thread. The maya
    // drive request appears twice, once from the window and once from the project mode, and both
    // end in the same builder slot.
    failed += wireTable({
        wire(pm, &ProjectMode::signalSendBatchCommitNewMayaJob, sp, &SendProcess::slotSendBatchCommitNewMayaJob, Q, "builder: maya batch"),
        wire(pm, &ProjectMode::signalSendMayaRenderInfo, sp, &SendProcess::slotSendMayaRenderInfo, Q, "builder: continue or cancel"),
        wire(pm, &ProjectMode::signalSendOrderDetailRequest_offline, sp, &SendProcess::slotSendOrderDetail_Offline, Q, "builder: offline detail"),
        wire(mw, &MainWindow::signalSendRequestOfflineTaocan, sp, &SendProcess::slotSendRequestOfflineTaocan, Q, "builder: packages"),
        wire(mw, &MainWindow::signalSendInitFinished, sp, &SendProcess::slotSendInitFinished, Q, "builder: init finished"),
        wire(mw, &MainWindow::signalSendOrderUpload, sp, &SendProcess::slotSendOrderSpeed, Q, "builder: order speed"),
        wire(pm, &ProjectMode::signalRerenderRequest, sp, &SendProcess::slotSendRerenderRequest, Q, "builder: re-render query"),
        wire(pm, &ProjectMode::signalRerenderAuto_offline, sp, &SendProcess::slotSendRerenderAuto, Q, "builder: auto re-render"),
        wire(pm, &ProjectMode::signalSendRerenderManual_offline_maya, sp, &SendProcess::slotSendRerenderManual_maya, Q, "builder: maya re-render"),
        wire(pm, &ProjectMode::signalSendRerenderManual_offline_max, sp, &SendProcess::slotSendRerenderManual_max, Q, "builder: max re-render"),
        wire(mw, &MainWindow::signalSendGetChargeLink, sp, &SendProcess::slotSendGetChargeLink, Q, "builder: charge link"),
        wire(mw, &MainWindow::signalSendRendingOrderRequest, sp, &SendProcess::slotSendRendingOrderRequest, Q, "builder: render queue"),
        wire(mw, &MainWindow::signalSendChangeOrderStateRequest, sp, &SendProcess::slotSendChangeOrderStateRequest, Q, "builder: order state"),
        wire(mw, &MainWindow::signalSendRequestMayaDrivers, wd, &SendProcess_WebDisk::slotSendRequestMayaDrivers, Q, "builder: maya drives"),
        wire(pm, &ProjectMode::signalSendRequestMayaDrivers, wd, &SendProcess_WebDisk::slotSendRequestMayaDrivers, Q, "builder: a project's maya drives"),
        wire(mw, &MainWindow::signalSendCreateMayaDriver, wd, &SendProcess_WebDisk::slotSendCreateMayaDriver, Q, "builder: new maya drive"),
        wire(mw, &MainWindow::signalSendDeleteMayaDrivers, wd, &SendProcess_WebDisk::slotSendDeleteMayaDrivers, Q, "builder: delete maya drive"),
        wire(m_pSendProcess_FileUpload, &SendProcess_FileUpload::signalSpeed, mw, &MainWindow::slotSpeed_Upload, Q, "builder: upload speed"),
        wire(m_pSendProcess_FileDownload, &SendProcess_FileDownload::signalSpeed, mw, &MainWindow::slotSpeed_Download, Q, "builder: download speed"),
    });
    return failed;
}

// Takes the dispatchers' signals to window slots and returns the number of failed rows. The
// pointers are read from the fields, so setRecvProcess has to store them first.
int MainWindow::wireReplyDispatchers()
{
    MainWindow *mw = this;
    RecvProcess *rp = m_pRecvProcess;
    RecvProcess_WebDisk *rw = m_pRecvProcess_WebDisk;
    RecvProcess_FileDownload *rd = m_pRecvProcess_FileDownload;
    // Being queued, these slots run from the window's event loop and may touch widgets, which Qt
    // allows on the GUI thread only. Two slots have two sources: slotRecvOrderData hears the
    // business and the download dispatcher, slotRecvSkyDriveData the web disk and the business
    // one. Such a slot cannot tell from the connection alone which dispatcher a reply came from,
    // so the data has to say it.
    return wireTable({
        wire(rp, &RecvProcess::signalRecvAccountData, mw, &MainWindow::slotRecvAccountData, Q, "replies: account"),
        wire(rp, &RecvProcess::signalRecvAnnouncementData, mw, &MainWindow::slotRecvAnnouncementData, Q, "replies: announcements"),
        wire(rp, &RecvProcess::signalSendWebTokenRequest, mw, &MainWindow::slotRecvWebToken, Q, "replies: web token"),
        wire(rp, &RecvProcess::signalRecvCommitJobData, mw, &MainWindow::slotRecvCommitJobData, Q, "replies: commit"),
        wire(rp, &RecvProcess::signalRecvProjectData, mw, &MainWindow::slotRecvProjectData, Q, "replies: projects"),
        wire(rp, &RecvProcess::signalRecvOfflineTaocanMsg, mw, &MainWindow::slotRecvOfflineTaocanMsg, Q, "replies: packages"),
        wire(rp, &RecvProcess::signalRecvPartnerData, mw, &MainWindow::slotRecvPartnerData, Q, "replies: partner"),
        wire(rw, &RecvProcess_WebDisk::signalSkyDriveFull, mw, &MainWindow::slotSkyDriveFull, Q, "replies: disk full"),
        wire(rw, &RecvProcess_WebDisk::signalProjectIsEnd, mw, &MainWindow::slotProjectIsEnd, Q, "replies: project ended"),
        wire(rw, &RecvProcess_WebDisk::signalshowTrayMsg, mw, &MainWindow::slotShowTrayMsg, Q, "replies: tray"),
        wire(rp, &RecvProcess::signalRecvOrderData, mw, &MainWindow::slotRecvOrderData, Q, "replies: orders"),
        wire(rd, &RecvProcess_FileDownload::signalRecvOrderData, mw, &MainWindow::slotRecvOrderData, Q, "replies: download orders"),
        wire(rd, &RecvProcess_FileDownload::signalDownlaodLocalSpaceNotEnough, mw, &MainWindow::slotDownlaodLocalSpaceNotEnough, Q, "replies: disk space"),
        wire(rd, &RecvProcess_FileDownload::signalDialogShowMessage1, mw, &MainWindow::slotDialogShowMessage1, Q, "replies: download message"),
        wire(rw, &RecvProcess_WebDisk::signalRecvSkyDriveData, mw, &MainWindow::slotRecvSkyDriveData, Q, "replies: web disk"),
        wire(rp, &RecvProcess::signalRecvSkyDriveData, mw, &MainWindow::slotRecvSkyDriveData, Q, "replies: business web disk"),
    });
}

// Covers the way of an order's files through the upload table: the window hands the order over,
// and the table answers with commitJob or with a file that was not found. Both directions are
// queued, so the hand-over returns before the table has started on it.
int MainWindow::wireTables()
{
    MainWindow *mw = this;
    // Read once, so the upload table has to be set before this runs; a table set later would stay
    // unconnected.
    FileUploadTable *up = m_pFileUploadTable;
    // QOverload picks the version of the slot that takes a QByteArray. The last row ends on a
    // window signal, so the window passes a missing file on to whoever listens to
    // signalOrderUploadFileNotFound.
    return wireTable({
        wire(mw, &MainWindow::signalUploadFileAndOrder, up, QOverload<QByteArray>::of(&FileUploadTable::slotUploadFileAndOrder), Q, "tables: order files"),
        wire(up, &FileUploadTable::commitJob, mw, &MainWindow::slotCommitJob, Q, "tables: commit"),
        wire(up, &FileUploadTable::signalOrderUploadFileOntFound, mw, &MainWindow::signalOrderUploadFileNotFound, Q, "tables: file not found"),
    });
}

namespace {

// Page is deduced from the pointer's static type: FormOrderList_online for the order list,
// AnnouncementPage for pages taken from the lists below. One body therefore serves two pointer
// types, as long as each has a slot of this name with fitting parameters.
template <typename Page>
int wireTransButton(MainWindow *window, Page *page)
{
    // A table of one row keeps the same checks and the same failure count as the large tables: 0
    // when joined, 1 when not. slotCheckTransList is the emitter, with 1 for show and 0 for hide.
    return wireTable({wire(window, &MainWindow::signalShowTransBtn, page, &Page::slotShowTransBtn, D, "pages: transfer button")});
}

template <typename Page>
int wireAnnounceData(MainWindow *window, Page *page)
{
    // Brings the announcement data to a page; whether the page should show it comes by the
    // separate signal joined in wireShowAnnouncement.
    return wireTable({wire(window, &MainWindow::signalSendAnnounceData, page, &Page::slotRecvAnnounceData, D, "pages: announcements")});
}

template <typename Page>
int wireShowAnnouncement(MainWindow *window, Page *page)
{
    // Kept apart from the data so that the show group can have an order of its own in
    // wireAnnouncementPages.
    return wireTable({wire(window, &MainWindow::signalShowAnnouncement, page, &Page::slotShowAnnouncement, D, "pages: show announcement")});
}

} // namespace

// The eight list pages hear the transfer-button state and the announcements.
int MainWindow::wireAnnouncementPages()
{
    // Handled outside the lists because its pointer is used as its own class, while the lists hold
    // AnnouncementPage pointers.
    FormOrderList_online *orders = ui->onlineTaskWidget;
    // Seven pages, which with the order list make eight. A new page belongs both here and in
    // showOrder below; in this list alone it would get the data and the button state but never the
    // call to show an announcement.
    const QList<AnnouncementPage *> others = {ui->m_widgetProjectTable, ui->m_widgetProjectOperate,
                                              ui->m_widgetProjectDrivers, ui->onlineSkyDrivePage,
                                              ui->m_widgetOfflineSkyDrive, ui->m_widgetOfflineJobTable,
                                              ui->m_widgetOfflineSkyDrive_result};
    // The order list first, then the others; the show group starts with the web disk.
    int failed = wireTransButton(this, orders);
    for (AnnouncementPage *page : others)
        failed += wireTransButton(this, page);
    failed += wireAnnounceData(this, orders);
    for (AnnouncementPage *page : others)
        failed += wireAnnounceData(this, page);
    failed += wireShowAnnouncement(this, ui->onlineSkyDrivePage);
    failed += wireShowAnnouncement(this, orders);
    // Six pages only, since the web disk and the order list were joined just above; 2 + 6 gives
    // the same eight. The order differs from the list above as well: here the drives come before
    // the operator's projects.
    const QList<AnnouncementPage *> showOrder = {ui->m_widgetProjectTable, ui->m_widgetProjectDrivers,
                                                 ui->m_widgetProjectOperate, ui->m_widgetOfflineSkyDrive,
                                                 ui->m_widgetOfflineJobTable, ui->m_widgetOfflineSkyDrive_result};
    for (AnnouncementPage *page : showOrder)
        failed += wireShowAnnouncement(this, page);
    return failed;
}

// The window keeps bare pointers to the builders. The call belongs before initView, whose requests
// for announcements and whose init-finished signal go to these builders and would otherwise find
// no receiver.
void MainWindow::setSendProcess(SendProcess *business, SendProcess_FileUpload *upload,
                                SendProcess_FileDownload *download, SendProcess_WebDisk *webDisk)
{
    m_pSendProcess = business;
    m_pSendProcess_FileUpload = upload;
    m_pSendProcess_FileDownload = download;
    m_pSendProcess_WebDisk = webDisk;
    // Comes after all four assignments, because the method takes no parameters and reads the
    // fields: business, web disk, upload and download builders each have rows in it.
    wireRequestBuilders();
}

// The upload dispatcher is accepted but neither stored nor joined; the window takes replies from
// the other three.
void MainWindow::setRecvProcess(RecvProcess *business, RecvProcess_FileUpload *upload,
                                RecvProcess_FileDownload *download, RecvProcess_WebDisk *webDisk)
{
    Q_UNUSED(upload)
    m_pRecvProcess = business;
    m_pRecvProcess_FileDownload = download;
    m_pRecvProcess_WebDisk = webDisk;
    // Runs last, since it reads the three fields set above. From here on replies can arrive as
    // events, so the window must be ready for them by the time its event loop runs.
    wireReplyDispatchers();
}

// The controllers' side of the window goes through the factory's tables: the screens' typed rows
// are added, then the window and the pages its controllers serve are handed over in this order,
// and the factory joins each to its controllers, now or when a controller arrives. A second
// hand-over adds nothing.
int MainWindow::wireControllers()
{
    ThreadForCreateCtrl *hub = m_pThreadForCreateCtrl;
    // Without a factory there is nothing to join and so nothing that failed: 0 here does not mean
    // that the controllers are connected.
    if (!hub)
        return 0;
    // The failure counter is shared by the wiring as a whole, so only the growth during this call
    // is this method's result: 2 before and 5 after give 3. Joins made later, when a controller
    // arrives, are not in the returned number.
    const int failedBefore = wiring::failureCount();
    // The screens' rows go in before the first hand-over, so that the factory already has them
    // when it joins a page to a controller that exists by then.
    hub->addWiring(screenwiring::functions());
    hub->setMainWindow(this);
    hub->setFormOrderList_online(ui->onlineTaskWidget);
    // The sub-job list is part of the order list, so it is fetched from that page and not held by
    // the window. The offline one is fetched from the job list in the same way.
    hub->setFormSubJobList_online(ui->onlineTaskWidget->getSubJobListForm());
    hub->setFormSubJobPreview_online(m_pFormSubJobPreview_online);
    // This is the online detail dialog. The offline one is not handed over; wirePages joins it to
    // the window, and its requests reach the builder through the project mode.
    hub->setFormOrderDetail(m_pFormOrderDetail_online);
    // The two cancel-charge dialogs are the same objects that initView later gives the service
    // chat id.
    hub->setFormJobCancelCharge(m_pFormJobCancelCharge);
    hub->setFormSubJobCancelCharge(m_pFormSubJobCancelCharge);
    hub->setFormCancelReason(m_pFormCancelReason);
    hub->setFormAlipay(m_pFormAlipay);
    hub->setFormUploadProjectFile(m_pFormUploadProjectFile);
    hub->setFormMsgCenter(m_pFormMsgCenter);
    hub->setFormUploading(ui->uploadingPage);
    hub->setFormDownloading(ui->downloadingPage);
    hub->setFormTransferComplete(ui->transferCompletePage);
    hub->setFormSkyDrive_online(ui->onlineSkyDrivePage);
    hub->setFormSkyDrive_offline_result(ui->m_widgetOfflineSkyDrive_result);
    hub->setFormSkyDrive_offline(ui->m_widgetOfflineSkyDrive);
    hub->setFormSubJobList_offline(ui->m_widgetOfflineJobTable->getSubJobListForm());
    hub->setFormJobList_offline(ui->m_widgetOfflineJobTable);
    hub->setFormSubJobPreview_offline(m_pFormSubJobPreview_offline);
    // The project mode is not a page with a setter of its own, so it is handed over under a role.
    // Only the plain pointer is given, and the window goes on owning the object.
    hub->setParticipant(ctrlwiring::Role::ProjectMode, m_projectMode.get());
    return wiring::failureCount() - failedBefore;
}

// The web disks' mode speaks with the window's signal names: the window's receivers (the request
// builders, the pages) keep the window as their sender.
void MainWindow::wireWebDiskMode()
{
    WebDiskMode *disks = m_webDiskMode.get();
    MainWindow *mw = this;
    // Signal to signal: emitting on the mode makes the window emit its own signal with the same
    // arguments, and the receivers joined to the window need not know the mode. A new mode signal
    // needs its relay here, otherwise it stops at the mode.
    connect(disks, &WebDiskMode::signalSetPath_OnlineSkyDrive, mw, &MainWindow::signalSetPath_OnlineSkyDrive);
    connect(disks, &WebDiskMode::signalSetPath_OfflineSkyDrive, mw, &MainWindow::signalSetPath_OfflineSkyDrive);
    // The full way of a recycle list is mode, window signal, then FormRecycle::slotRecvData from
    // the rows in wirePages. The restore and delete results below go the same way to their own
    // slots.
    connect(disks, &WebDiskMode::signalRecvData_Recycle, mw, &MainWindow::signalRecvData_Recycle);
    connect(disks, &WebDiskMode::signalRecvRestoreResult_Recycle, mw, &MainWindow::signalRecvRestoreResult_Recycle);
    connect(disks, &WebDiskMode::signalRecvDeleteResult_Recycle, mw, &MainWindow::signalRecvDeleteResult_Recycle);
    connect(disks, &WebDiskMode::signalSendSkyDriveRequest_Recycle, mw, &MainWindow::signalSendSkyDriveRequest_Recycle);
    connect(disks, &WebDiskMode::signalSendSkyDriveRestore_Recycle, mw, &MainWindow::signalSendSkyDriveRestore_Recycle);
    connect(disks, &WebDiskMode::signalSendSkyDriveDelete_Recycle, mw, &MainWindow::signalSendSkyDriveDelete_Recycle);
    connect(disks, &WebDiskMode::signalSendSkyDriveGetParent_Online, mw, &MainWindow::signalSendSkyDriveGetParent_Online);
    connect(disks, &WebDiskMode::signalSendSkyDriveGetParent_Offline, mw, &MainWindow::signalSendSkyDriveGetParent_Offline);
    connect(disks, &WebDiskMode::signalGetSelectFileID, mw, &MainWindow::signalGetSelectFileID);
    connect(disks, &WebDiskMode::signalGetSelectFolderFileIDs, mw, &MainWindow::signalGetSelectFolderFileIDs);
    // Joins a signal that also has a queued row in wireRequestBuilders, so a drive request from
    // the mode first becomes the window's and then crosses to the web disk builder's thread.
    connect(disks, &WebDiskMode::signalSendRequestMayaDrivers, mw, &MainWindow::signalSendRequestMayaDrivers);
    connect(disks, &WebDiskMode::signalUpdateOfflineSkyDrive, mw, &MainWindow::signalUpdateOfflineSkyDrive);
    connect(disks, &WebDiskMode::signalRecvSelectPath, mw, &MainWindow::signalRecvSelectPath);
}
