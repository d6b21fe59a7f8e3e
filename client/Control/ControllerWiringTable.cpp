// The controllers' wiring as data: every wiring function of the hub with the members it joins
// and its rows (sender, signal and its argument types, receiver, slot). Generated once from the
// list of joins and kept by hand since; a row whose ends do not match fails at run time and is
// recorded (wiring::failures()).

#include "ControllerWiring.h"

#include <iterator>

namespace ctrlwiring {

namespace {

using R = Role;

const Row_c k_connectCtrlMainWindowToSendProcess[] = {
    {R::CtrlMainWindow, "signalDeleteOrder", "QString,int", R::SendProcess, "slotSendDelOrdersRequest"},
    {R::CtrlMainWindow, "signalRefreshAccount", "", R::SendProcess, "slotSendQueryAccount"},
    {R::CtrlMainWindow, "signalSendGetNetTestUrl", "", R::SendProcess, "slotSendGetNetTestUrl"},
    {R::CtrlMainWindow, "signalSendGetRenderResult", "QString", R::SendProcess, "slotSendGetRenderResult"},
    {R::CtrlMainWindow, "signalOrderStartUploadConfirm", "QString,int", R::SendProcess, "slotOrderStartUploadConfirm"},
};
const Row_c k_connectCtrlOrderList_onlineToSendProcess[] = {
    {R::CtrlOrderList_online, "signalSendOrderRequest", "QString,int,int,QString,QString,int,int", R::SendProcess, "slotSendOrderRequest"},
    {R::CtrlOrderList_online, "signalSendGetJobCancelChargeRequest", "QString", R::SendProcess, "slotSendGetJobCancelChargeRequest"},
};
const Row_c k_connectCtrlJobCancelChargeToSendProcess[] = {
    {R::CtrlJobCancelCharge, "signalSendChangeOrderStateRequest", "QString", R::SendProcess, "slotSendChangeOrderStateRequest"},
};
const Row_c k_connectCtrlSubJobCancelChargeToSendProcess[] = {
    {R::CtrlSubJobCancelCharge, "signalSendCancelSubJob", "QString,qint64,qint64,QString", R::SendProcess, "slotSendCancelSubJobRequest"},
};
const Row_c k_connectCtrlCancelReasonToSendProcess[] = {
    {R::CtrlCancelReason, "signalSaveJobCancelReason", "QString,QString,bool,QString,qint64,qint64", R::SendProcess, "slotSendJobCancelReason"},
};
const Row_c k_connectCtrlSubJobList_onlineToSendProcess[] = {
    {R::CtrlSubJobList_online, "signalSendGetSubJobList", "QString,int,int,QString,QString", R::SendProcess, "slotSendGetSubJobList_Online"},
    {R::CtrlSubJobList_online, "signalSendGetSubJobListInfo", "QString", R::SendProcess, "slotSendGetSubJobListInfo_Online"},
    {R::CtrlSubJobList_online, "signalSendGetSubJobCancelChargeRequest", "QString,qint64", R::SendProcess, "slotSendGetSubJobCancelChargeRequest"},
};
const Row_c k_connectCtrlSubJobPreview_onlineToSendProcess[] = {
    {R::CtrlSubJobPreview_online, "signalSendPreview", "QString,qint64,qint64", R::SendProcess, "slotSendPreviewSubJob_Online"},
};
const Row_c k_connectCtrlOrderDetail_onlineToSendProcess[] = {
    {R::CtrlOrderDetail_online, "signalGetOrderDetail", "QString", R::SendProcess, "slotSendOrderDetail_Online"},
};
const Row_c k_connectCtrlMsgCenterToSendProcess[] = {
    {R::CtrlMsgCenter, "signalSendGetMsgData", "int,int,int", R::SendProcess, "slotSendGetMsgData"},
    {R::CtrlMsgCenter, "signalSendDelMsg", "QString", R::SendProcess, "slotSendDelMsg"},
};
const Row_c k_connectCtrlSkyDrive_onlineToSendProcess[] = {
    {R::CtrlSkyDrive_online, "signalSendSkyDriveRootByOrderRequest_Online", "qint64,int,int,int,int,int,int,QString,int,QString", R::SendProcess, "slotSendSkyDriveRootByOrderRequest_Online"},
    {R::CtrlSkyDrive_online, "signalSendSkyDriveRootRequest_Online", "qint64,int,int,int,int,int,int,QString,int,QString", R::SendProcess, "slotSendSkyDriveRootRequest_Online"},
};
const Row_c k_connectCtrlSubJobList_offlineToSendProcess[] = {
    {R::CtrlSubJobList_offline, "signalSendGetSubJobList", "QString,int,int,QString,QString", R::SendProcess, "slotSendGetSubJobList_Offline"},
    {R::CtrlSubJobList_offline, "signalSendGetSubJobListInfo", "QString", R::SendProcess, "slotSendGetSubJobListInfo_Offline"},
    {R::CtrlSubJobList_offline, "signalSendCancelSubJob", "QString,qint64,qint64,QString", R::SendProcess, "slotSendCancelSubJobRequest_Offline"},
};
const Row_c k_connectCtrlSubJobPreview_offlineToSendProcess[] = {
    {R::CtrlSubJobPreview_offline, "signalSendPreview", "QString,qint64,qint64", R::SendProcess, "slotSendPreviewSubJob_Offline"},
};
const Row_c k_connectCtrlOrderList_onlineToSendProcess_WebDisk[] = {
    {R::CtrlOrderList_online, "signalStopUploadingByOrder", "QString", R::SendProcess_WebDisk, "slotStopUploadingByOrder"},
};
const Row_c k_connectCtrlMainWindowToSendProcess_WebDisk[] = {
    {R::CtrlMainWindow, "signalStopUploadingByOrder", "QString", R::SendProcess_WebDisk, "slotStopUploadingByOrder"},
};
const Row_c k_connectCtrlUploadProjectFileToSendProcess_WebDisk[] = {
    {R::CtrlUploadProjectFile, "signalSendUploadFileInfo", "QList<FileUploadMsg_c>,QString,int,int", R::SendProcess_WebDisk, "slotSendUploadFileInfo"},
};
const Row_c k_connectCtrlSkyDrive_onlineToSendProcess_WebDisk[] = {
    {R::CtrlSkyDrive_online, "signalSendSkyDriveRequest_Online", "qint64,int,int,int,int,int,int,QString,int,int,QString", R::SendProcess_WebDisk, "slotSendSkyDriveRequest_Online"},
};
const Row_c k_connectCtrlSkyDrive_offline_resultToSendProcess_WebDisk[] = {
    {R::CtrlSkyDrive_offline_result, "signalSendSkyDriveRequest_Offline", "qint64,int,int,int,int,int,int,QString,int,int", R::SendProcess_WebDisk, "slotSendSkyDriveRequest_Offline_result"},
    {R::CtrlSkyDrive_offline_result, "signalSendSkyDriveDelete_Offline", "RecvWebDiskFile_c", R::SendProcess_WebDisk, "slotSendSkyDriveRemove_Offline"},
    {R::CtrlSkyDrive_offline_result, "signalSendGetProjectResultId", "QString", R::SendProcess_WebDisk, "slotSendGetResultFileIdByProjectNum"},
};
const Row_c k_connectCtrlSkyDrive_offlineToSendProcess_WebDisk[] = {
    {R::CtrlSkyDrive_offline, "signalSendSkyDriveRequest_Offline", "qint64,int,int,int,int,int,int,QString,int,int", R::SendProcess_WebDisk, "slotSendSkyDriveRequest_Offline"},
    {R::CtrlSkyDrive_offline, "signalSendSkyDriveDelete_Offline", "RecvWebDiskFile_c", R::SendProcess_WebDisk, "slotSendSkyDriveRemove_Offline"},
    {R::CtrlSkyDrive_offline, "signalSendGetProjectId", "QString", R::SendProcess_WebDisk, "slotSendGetFileIdByProjectNum"},
};
const Row_c k_connectCtrlUploadingToSendProcess_WebDisk[] = {
    {R::CtrlUploading, "signalUploadCancel", "int", R::SendProcess_WebDisk, "slotUploadCancel"},
};
const Row_c k_connectCtrlUploadingToSendProcess_FileUpload[] = {
    {R::CtrlUploading, "signalSendFileUploadSuspend", "int", R::SendProcess_FileUpload, "slotSendFileUploadSuspend"},
    {R::CtrlUploading, "signalStopUploadingById", "int", R::SendProcess_FileUpload, "slotStopUploadingById"},
};
const Row_c k_connectCtrlDownloadingToSendProcess_FileDownload[] = {
    {R::CtrlDownloading, "signalSendFileDownloadSuspend", "int", R::SendProcess_FileDownload, "slotSendFileDownloadSuspend"},
};
const Row_c k_connectRecvProcessToCtrlMainWindow[] = {
    {R::RecvProcess, "signalRecvOrderData", "QByteArray", R::CtrlMainWindow, "slotRecvData"},
    {R::RecvProcess, "signalRecvSystemData", "QByteArray", R::CtrlMainWindow, "slotRecvSystemData"},
};
const Row_c k_connectRecvProcessToCtrlJobCancelCharge[] = {
    {R::RecvProcess, "signalRecvOrderData", "QByteArray", R::CtrlJobCancelCharge, "slotRecvOrderData"},
};
const Row_c k_connectRecvProcessToCtrlSubJobCancelCharge[] = {
    {R::RecvProcess, "signalRecvOrderData", "QByteArray", R::CtrlSubJobCancelCharge, "slotRecvOrderData"},
};
const Row_c k_connectRecvProcessToCtrlOrderList_online[] = {
    {R::RecvProcess, "signalRecvOrderData", "QByteArray", R::CtrlOrderList_online, "slotRecvOrderData"},
};
const Row_c k_connectRecvProcessToCtrlSubJobList_online[] = {
    {R::RecvProcess, "signalRecvOrderData", "QByteArray", R::CtrlSubJobList_online, "slotRecvSubJobData"},
};
const Row_c k_connectRecvProcessToCtrlSubJobPreview_online[] = {
    {R::RecvProcess, "signalRecvOrderData", "QByteArray", R::CtrlSubJobPreview_online, "slotRecvPreviewData"},
};
const Row_c k_connectRecvProcessToCtrlOrderDetail_online[] = {
    {R::RecvProcess, "signalRecvOrderData", "QByteArray", R::CtrlOrderDetail_online, "slotRecvData"},
};
const Row_c k_connectRecvProcessToCtrlMsgCenter[] = {
    {R::RecvProcess, "signalRecvMsgCenterData", "QByteArray", R::CtrlMsgCenter, "slotRecvData"},
    {R::RecvProcess, "signalRecvMsgDel", "QByteArray", R::CtrlMsgCenter, "slotRecvData"},
};
const Row_c k_connectRecvProcessToCtrlSkyDrive_online[] = {
    {R::RecvProcess, "signalRecvSkyDriveData", "QByteArray,int", R::CtrlSkyDrive_online, "slotRecvSkyDriveData_bs"},
};
const Row_c k_connectRecvProcessToCtrlSubJobList_offline[] = {
    {R::RecvProcess, "signalRecvProjectData", "QByteArray", R::CtrlSubJobList_offline, "slotRecvSubJobData"},
};
const Row_c k_connectRecvProcessToCtrlSubJobPreview_offline[] = {
    {R::RecvProcess, "signalRecvProjectData", "QByteArray", R::CtrlSubJobPreview_offline, "slotRecvPreviewData"},
};
const Row_c k_connectRecvProcess_WebDiskToCtrlUploadProjectFile[] = {
    {R::RecvProcess_WebDisk, "signalRecvUploadProjectFileData", "QByteArray,int", R::CtrlUploadProjectFile, "slotRecvData"},
};
const Row_c k_connectRecvProcess_WebDiskToCtrlSkyDrive_online[] = {
    {R::RecvProcess_WebDisk, "signalRecvSkyDriveData", "QByteArray,int", R::CtrlSkyDrive_online, "slotRecvSkyDriveData"},
};
const Row_c k_connectRecvProcess_WebDiskToCtrlSkyDrive_offline_result[] = {
    {R::RecvProcess_WebDisk, "signalRecvSkyDriveData_offline_result", "QByteArray,int", R::CtrlSkyDrive_offline_result, "slotRecvSkyDriveData"},
};
const Row_c k_connectRecvProcess_WebDiskToCtrlSkyDrive_offline[] = {
    {R::RecvProcess_WebDisk, "signalRecvSkyDriveData_offline", "QByteArray,int", R::CtrlSkyDrive_offline, "slotRecvSkyDriveData"},
};
const Row_c k_connectRecvProcess_WebDiskToCtrlUploading[] = {
    {R::RecvProcess_WebDisk, "signalRecvUploadCancel", "QByteArray,int", R::CtrlUploading, "slotRecvUploadCancel"},
};
const Row_c k_connectFileUploadTableToSendProcess[] = {
    {R::FileUploadTable, "signalOrderUploadFileOntFound", "QString,qint64", R::SendProcess, "slotOrderUploadFileNotFound"},
};
const Row_c k_connectMainWindowAndCtrlMainWindow[] = {
    {R::MainWindow, "signalSendDelOrdersRequest", "QString,int", R::CtrlMainWindow, "slotDeleteOrder"},
    {R::MainWindow, "signalSendQueryAccount", "", R::CtrlMainWindow, "slotRefreshAccount"},
    {R::MainWindow, "signalGetNetUrl", "", R::CtrlMainWindow, "slotSendGetNetTestUrl"},
    {R::MainWindow, "signalDownload_batch_fromMainWindow", "QList<FileDownloadMsg_c>,int", R::CtrlMainWindow, "slotDownload_batch_fromMainWindow"},
    {R::CtrlMainWindow, "signalDialogShowMessage", "QString,QString,QString,QString,int", R::MainWindow, "slotDialogShowMessage"},
    {R::CtrlMainWindow, "signalDialogShowMessage1", "QString,QString,QString,int", R::MainWindow, "slotDialogShowMessage1"},
    {R::CtrlMainWindow, "signalDialogShowMessage_askDownload", "QString,int,int", R::MainWindow, "slotDialogShowMessage_askDownload"},
    {R::CtrlMainWindow, "signalDialogShowMessage_askDownload1", "QString,int,int", R::MainWindow, "slotDialogShowMessage_askDownload1"},
    {R::CtrlMainWindow, "signalDialogShowMessage_askDownload2", "qint64,int,QString,int,int", R::MainWindow, "slotDialogShowMessage_askDownload2"},
    {R::CtrlMainWindow, "signalShowAlipayDlg", "QString", R::MainWindow, "slotShowAlipayDlg"},
    {R::CtrlMainWindow, "signalAlipaySuccess", "QString", R::MainWindow, "slotAlipaySuccess"},
    {R::CtrlMainWindow, "signalTrayIconShowMessage", "QString", R::MainWindow, "slotTrayIconShowMessage"},
    {R::CtrlMainWindow, "signalSetWebDiskCapacity", "qint64,qint64", R::MainWindow, "slotSetWebDiskCapacity"},
};
const Row_c k_connectMainWindowAndCtrlAlipay[] = {
    {R::MainWindow, "signalStartAlipaySuccessTimer", "", R::CtrlAlipay, "slotStartTimer"},
    {R::CtrlAlipay, "signalHideAlipayDlg", "", R::MainWindow, "slotHideAlipayDlg"},
    {R::CtrlAlipay, "signalGoToChargeWeb", "", R::MainWindow, "slotGoToChargeWeb"},
};
const Row_c k_connectCtrlJobCancelChargeAndMainWindow[] = {
    {R::CtrlJobCancelCharge, "signalShowDialog", "int,QString,bool", R::MainWindow, "slotShowDialog_JobCancelCharge"},
    {R::CtrlJobCancelCharge, "signalHideJobCancelChargeDlg", "", R::MainWindow, "slotHideJobCancelChargeDlg"},
    {R::MainWindow, "signalStopJobCancelChargeTimer", "", R::CtrlJobCancelCharge, "slotStopTimer"},
};
const Row_c k_connectCtrlSubJobCancelChargeAndMainWindow[] = {
    {R::CtrlSubJobCancelCharge, "signalShowDialog", "int,QString,bool", R::MainWindow, "slotShowDialog_SubJobCancelCharge"},
    {R::CtrlSubJobCancelCharge, "signalHideSubJobCancelChargeDlg", "", R::MainWindow, "slotHideSubJobCancelChargeDlg"},
    {R::MainWindow, "signalStopSubJobCancelChargeTimer", "", R::CtrlSubJobCancelCharge, "slotStopTimer"},
};
const Row_c k_connectCtrlOrderList_onlineToMainWindow[] = {
    {R::CtrlOrderList_online, "signalShowReasonsDlg", "", R::MainWindow, "slotShowReasonsDlg"},
    {R::CtrlOrderList_online, "signalMoveToSkyDrive", "QString,int", R::MainWindow, "slotMoveToSkyDriveByOrder"},
    {R::CtrlOrderList_online, "signalRefreshAccount", "", R::MainWindow, "slotRefreshAccount"},
};
const Row_c k_connectCtrlSubJobList_onlineToMainWindow[] = {
    {R::CtrlSubJobList_online, "signalShowReasonsDlg", "", R::MainWindow, "slotShowReasonsDlg"},
};
const Row_c k_connectCtrlCancelReasonToMainWindow[] = {
    {R::CtrlCancelReason, "signalHideCancelReasonDlgRequest", "", R::MainWindow, "slotHideReasonsDlg"},
};
const Row_c k_connectCtrlSubJobPreview_onlineToMainWindow[] = {
    {R::CtrlSubJobPreview_online, "signalShowDialogCenter", "", R::MainWindow, "slotShowDialogCenter_Preview_online"},
    {R::CtrlSubJobPreview_online, "signalMoveDialogToCenter", "int,int,int,int", R::MainWindow, "slotMoveDialogToCenter_Preview_online"},
};
const Row_c k_connectCtrlOrderDetail_onlineToMainWindow[] = {
    {R::CtrlOrderDetail_online, "signalShowDialog", "", R::MainWindow, "slotShowDialog_OrderDetail"},
    {R::CtrlOrderDetail_online, "signalSetDialogText", "QString", R::MainWindow, "slotSetDialogText_OrderDetail"},
};
const Row_c k_connectCtrlUploadProjectFileAndMainWindow[] = {
    {R::CtrlUploadProjectFile, "signalshowTrayMsg", "int", R::MainWindow, "slotShowTrayMsg"},
    {R::CtrlUploadProjectFile, "signalHideDlg", "", R::MainWindow, "slotHideDialog_UploadProjectFile"},
    {R::CtrlUploadProjectFile, "signalShowDialogAskOverride", "QString,int,QString,QByteArray", R::MainWindow, "slotShowDialogAskOverride"},
    {R::CtrlUploadProjectFile, "signalUpdate_OfflineSkyDrive", "", R::MainWindow, "slotUpdate_OfflineSkyDrive"},
    {R::MainWindow, "signalUploadProjectFile_DoOverride", "int,QString,int,QByteArray", R::CtrlUploadProjectFile, "slotUploadProjectFile_DoOverride"},
};
const Row_c k_connectCtrlMsgCenterToMainWindow[] = {
    {R::CtrlMsgCenter, "signalDialogShowMessage1", "QString,QString,QString,int", R::MainWindow, "slotDialogShowMessage1"},
    // The message centre polls only while the window's user is online.
    {R::MainWindow, "signalMsgCenterPolling", "bool", R::CtrlMsgCenter, "slotSetPolling"},
};
const Row_c k_connectCtrlSkyDrive_onlineAndMainWindow[] = {
    {R::CtrlSkyDrive_online, "signalDialogShowMessage_askDownload", "QString,int,int", R::MainWindow, "slotDialogShowMessage_askDownload"},
    {R::CtrlSkyDrive_online, "signalDialogShowMessage_askDownload1", "QString,int,int", R::MainWindow, "slotDialogShowMessage_askDownload1"},
    {R::CtrlSkyDrive_online, "signalDialogShowMessage_askDownload2", "qint64,int,QString,int,int", R::MainWindow, "slotDialogShowMessage_askDownload2"},
    {R::CtrlSkyDrive_online, "signalDialogShowMessage1", "QString,QString,QString,int", R::MainWindow, "slotDialogShowMessage1"},
    {R::CtrlSkyDrive_online, "signalTrayIconShowMessage", "QString", R::MainWindow, "slotTrayIconShowMessage"},
    {R::CtrlSkyDrive_online, "signalBackToOrderListFromSkyDrive", "", R::MainWindow, "slotBackToOrderListFromSkyDrive"},
    {R::CtrlSkyDrive_online, "signalDialogShowMessage_askDownload_batch", "int,QList<FileDownloadMsg_c>", R::MainWindow, "slotDialogShowMessage_askDownload_batch"},
    {R::MainWindow, "signalUpdateSkyDrive_online", "", R::CtrlSkyDrive_online, "slotUpdate"},
    {R::MainWindow, "signalMoveToSkyDriveByOrder", "QString,int", R::CtrlSkyDrive_online, "slotMoveToSkyDriveByOrder"},
};
const Row_c k_connectCtrlSkyDrive_offline_resultAndMainWindow[] = {
    {R::CtrlSkyDrive_offline_result, "signalDialogShowMessage_askDownload", "QString,int,int", R::MainWindow, "slotDialogShowMessage_askDownload"},
    {R::CtrlSkyDrive_offline_result, "signalDialogShowMessage_askDownload1", "QString,int,int", R::MainWindow, "slotDialogShowMessage_askDownload1"},
    {R::CtrlSkyDrive_offline_result, "signalDialogShowMessage_askDownload2", "qint64,int,QString,int,int", R::MainWindow, "slotDialogShowMessage_askDownload2"},
    {R::CtrlSkyDrive_offline_result, "signalDialogShowMessage1", "QString,QString,QString,int", R::MainWindow, "slotDialogShowMessage1"},
    {R::CtrlSkyDrive_offline_result, "signalTrayIconShowMessage", "QString", R::MainWindow, "slotTrayIconShowMessage"},
    {R::CtrlSkyDrive_offline_result, "signalDialogShowMessage_askDownload_batch", "int,QList<FileDownloadMsg_c>", R::MainWindow, "slotDialogShowMessage_askDownload_batch"},
    {R::MainWindow, "signalInitProjectInfo_result", "RecvProjectList_c", R::CtrlSkyDrive_offline_result, "slotInitProjectInfo"},
};
const Row_c k_connectCtrlSubJobList_offlineToMainWindow[] = {
    {R::CtrlSubJobList_offline, "signalDialogShowMessage1", "QString,QString,QString,int", R::MainWindow, "slotDialogShowMessage1"},
};
const Row_c k_connectCtrlSubJobPreview_offlineToMainWindow[] = {
    {R::CtrlSubJobPreview_offline, "signalShowDialogCenter", "", R::MainWindow, "slotShowDialogCenter_Preview_offline"},
    {R::CtrlSubJobPreview_offline, "signalMoveDialogToCenter", "int,int,int,int", R::MainWindow, "slotMoveDialogToCenter_Preview_offline"},
};
const Row_c k_connectCtrlSkyDrive_offlineAndMainWindow[] = {
    {R::CtrlSkyDrive_offline, "signalDialogShowMessage_askDownload", "QString,int,int", R::MainWindow, "slotDialogShowMessage_askDownload"},
    {R::CtrlSkyDrive_offline, "signalDialogShowMessage_askDownload1", "QString,int,int", R::MainWindow, "slotDialogShowMessage_askDownload1"},
    {R::CtrlSkyDrive_offline, "signalDialogShowMessage_askDownload2", "qint64,int,QString,int,int", R::MainWindow, "slotDialogShowMessage_askDownload2"},
    {R::CtrlSkyDrive_offline, "signalDialogShowMessage1", "QString,QString,QString,int", R::MainWindow, "slotDialogShowMessage1"},
    {R::CtrlSkyDrive_offline, "signalTrayIconShowMessage", "QString", R::MainWindow, "slotTrayIconShowMessage"},
    {R::CtrlSkyDrive_offline, "signalDialogShowMessage_askDownload_batch", "int,QList<FileDownloadMsg_c>", R::MainWindow, "slotDialogShowMessage_askDownload_batch"},
    {R::CtrlSkyDrive_offline, "signalCommitJob", "RecvProjectList_c,qint64", R::MainWindow, "slotCommitJob_offline"},
    {R::CtrlSkyDrive_offline, "signalCommitJob_multi", "RecvProjectList_c,QList<qint64>", R::MainWindow, "slotCommitJob_multi_offline"},
    {R::CtrlSkyDrive_offline, "signalUpload", "QString,RecvProjectList_c", R::MainWindow, "slotUpload_offlineSkyDrive"},
    {R::MainWindow, "signalInitProjectInfo", "RecvProjectList_c", R::CtrlSkyDrive_offline, "slotInitProjectInfo"},
    {R::MainWindow, "signalUpdateOfflineSkyDrive", "", R::CtrlSkyDrive_offline, "slotUpdateOfflineSkyDrive"},
};
const Row_c k_connectFormOrderList_onlineAndCtrlOrderList_online[] = {
    {R::FormOrderList_online, "signalRefreshOrderList", "QString,int,int,QString,int,int", R::CtrlOrderList_online, "slotRefreshOrder"},
    {R::FormOrderList_online, "signalSearchOrder", "QString,int,int,QString,int,int", R::CtrlOrderList_online, "slotSendSearchOrder"},
    {R::FormOrderList_online, "signalGetJobCancelCharge", "QString", R::CtrlOrderList_online, "slotGetJobCancelCharge"},
    {R::FormOrderList_online, "signalMoveToSkyDrive", "QString,int", R::CtrlOrderList_online, "slotMoveToSkyDrive"},
    {R::CtrlOrderList_online, "signalRecvData_OrderOnline", "QList<OrderMsg_c>,qint64,int,int,int,QString", R::FormOrderList_online, "slotRecvData"},
    {R::CtrlOrderList_online, "signalNeedUpdateData_OrderOnline", "", R::FormOrderList_online, "slotRefreshOrderList"},
    {R::CtrlOrderList_online, "signalUpdateProgress", "OrderMsg_c", R::FormOrderList_online, "slotUpdateProgress"},
};
const Row_c k_connectFormOrderList_onlineToCtrlSubJobList_online[] = {
    {R::FormOrderList_online, "signalGetSubJobList", "QString", R::CtrlSubJobList_online, "slotRequestSubJobList_fromOrderList"},
};
const Row_c k_connectFormOrderList_onlineToCtrlOrderDetail_online[] = {
    {R::FormOrderList_online, "signalGetOrderDetail", "QString", R::CtrlOrderDetail_online, "slotRequestOrderDetail"},
};
const Row_c k_connectCtrlMainWindowToFormOrderList_online[] = {
    {R::CtrlMainWindow, "signalClearQueryConditions", "", R::FormOrderList_online, "slotClearQueryConditions"},
    {R::CtrlMainWindow, "signalNeedUpdateData_OrderOnline", "", R::FormOrderList_online, "slotRefreshOrderList"},
};
const Row_c k_connectFormSubJobList_onlineAndCtrlSubJobList_online[] = {
    {R::FormSubJobList_online, "signalGetSubJobList", "QString,int,int,QString,QString", R::CtrlSubJobList_online, "slotRequestSubJobList_fromSubJobList"},
    {R::FormSubJobList_online, "signalGetSubJobCancelCharge", "QString,qint64", R::CtrlSubJobList_online, "slotGetSubJobCancelCharge"},
    {R::CtrlSubJobList_online, "signalRecvData_SubJobList", "QList<RecvOrderSubJob_c>,qint64,int,int,bool,QString", R::FormSubJobList_online, "slotRecvData"},
    {R::CtrlSubJobList_online, "signalRecvData_SubJobListInfo", "QString", R::FormSubJobList_online, "slotRecvData_SubJobListInfo"},
    {R::CtrlSubJobList_online, "signalRecvData_CancelSubJob", "bool,QString", R::FormSubJobList_online, "slotRecvData_CancelSubJob"},
};
const Row_c k_connectFormSubJobList_onlineToCtrlSubJobPreview_online[] = {
    {R::FormSubJobList_online, "signalPreview", "QString,qint64,qint64", R::CtrlSubJobPreview_online, "slotGetPreview_fromSubJobList"},
};
const Row_c k_connectFormSubJobPreview_onlineAndCtrlSubJobPreview_online[] = {
    {R::FormSubJobPreview_online, "signalGetPreview", "", R::CtrlSubJobPreview_online, "slotGetPreview_fromPreview"},
    {R::CtrlSubJobPreview_online, "signalSetPic", "QPixmap", R::FormSubJobPreview_online, "slotSetPic"},
    {R::CtrlSubJobPreview_online, "signalSetPic", "QString", R::FormSubJobPreview_online, "slotSetPic"},
    {R::CtrlSubJobPreview_online, "signalSetBtn", "QString", R::FormSubJobPreview_online, "slotSetBtn"},
    {R::CtrlSubJobPreview_online, "signalSetName", "QString", R::FormSubJobPreview_online, "slotSetName"},
};
const Row_c k_connectCtrlOrderDetail_onlineToFormOrderDetail[] = {
    {R::CtrlOrderDetail_online, "signalClearOrderDetail", "", R::FormOrderDetail, "slotClearOrderDetail"},
    {R::CtrlOrderDetail_online, "signalSetOrderDetail", "QList<OrderDetailRow_c>,bool", R::FormOrderDetail, "slotSetOrderDetail"},
};
const Row_c k_connectFormJobCancelChargeAndCtrlJobCancelCharge[] = {
    {R::FormJobCancelCharge, "signalChangeOrderState", "QString", R::CtrlJobCancelCharge, "slotCancelOrder"},
    {R::FormJobCancelCharge, "signalStopTimer", "", R::CtrlJobCancelCharge, "slotStopTimer"},
    {R::FormJobCancelCharge, "signalHideJobCancelChargeDlg", "", R::CtrlJobCancelCharge, "slotHideJobCancelChargeDlg"},
    {R::CtrlJobCancelCharge, "signalRecvData_JobCancelCharge", "float,float,QString,QString,qint64,qint64", R::FormJobCancelCharge, "slotRecvData_JobCancelCharge"},
};
const Row_c k_connectSubJobCancelCharge[] = {
    {R::FormSubJobCancelCharge, "signalCancel", "QString,qint64,qint64,QString", R::CtrlSubJobCancelCharge, "slotCancel"},
    {R::FormSubJobCancelCharge, "signalStopTimer", "", R::CtrlSubJobCancelCharge, "slotStopTimer"},
    {R::FormSubJobCancelCharge, "signalHideSubJobCancelChargeDlg", "", R::CtrlSubJobCancelCharge, "slotHideSubJobCancelChargeDlg"},
    {R::CtrlSubJobCancelCharge, "signalSendRefreshSubJobCancelCharge", "QString,qint64", R::CtrlSubJobList_online, "slotGetSubJobCancelCharge"},
    {R::CtrlSubJobCancelCharge, "signalRecvData_SubJobCancelCharge", "float,float,QString,QString,qint64,qint64", R::FormSubJobCancelCharge, "slotRecvData_JobCancelCharge"},
};
const Row_c k_connectCancelReason[] = {
    {R::CtrlOrderList_online, "signalCancelReasons", "QList<CancelReason_c>,QString,qint64,qint64", R::FormCancelReason, "slotRecvJobCancelReasonData"},
    {R::CtrlSubJobList_online, "signalCancelReasons", "QList<CancelReason_c>,QString,qint64,qint64", R::FormCancelReason, "slotRecvJobCancelReasonData"},
    {R::FormCancelReason, "signalSendSaveSelectedReasons", "QString,QString,bool,QString,qint64,qint64", R::CtrlCancelReason, "slotSendCancelReason"},
    {R::FormCancelReason, "signalHideCancelReasonDlg", "", R::CtrlCancelReason, "slotHideCancelReasonDlg"},
};
const Row_c k_connectCtrlAlipayAndFormAlipay[] = {
    {R::CtrlAlipay, "signalShowLeftTime", "", R::FormAlipay, "slotShowLeftTime"},
    {R::FormAlipay, "signalHideAlipayDlg", "", R::CtrlAlipay, "slotHideAlipayDlg"},
    {R::FormAlipay, "signalGoToChargeWeb", "", R::CtrlAlipay, "slotGoToChargeWeb"},
};
const Row_c k_connectFormUploadProjectFileToCtrlUploadProjectFile[] = {
    {R::FormUploadProjectFile, "signalUploadFile", "QStringList,QString,QString", R::CtrlUploadProjectFile, "slotUploadProjectFile"},
};
const Row_c k_connectFormMsgCenterAndCtrlMsgCenter[] = {
    {R::FormMsgCenter, "signalRefreshMsg", "int", R::CtrlMsgCenter, "slotRefresh"},
    {R::FormMsgCenter, "signalSendDelMsg", "QString", R::CtrlMsgCenter, "slotSendDelMsg"},
    {R::CtrlMsgCenter, "signalShowMessage", "QList<MsgCenterRow_c>,qint64,int,QString", R::FormMsgCenter, "slotShowMessage"},
};
const Row_c k_connectFormUploadingAndCtrlUploading[] = {
    {R::FormUploading, "signalUpload", "int", R::CtrlUploading, "slotUpload"},
    {R::FormUploading, "signalSuspend", "int", R::CtrlUploading, "slotSuspend"},
    {R::FormUploading, "signalRemove", "int", R::CtrlUploading, "slotRemove"},
    {R::FormUploading, "signalGetMore", "int", R::CtrlUploading, "slotGetMore"},
    {R::CtrlUploading, "signalRecvNewData", "FileUploadMsg_c", R::FormUploading, "slotRecvNewData"},
    {R::CtrlUploading, "signalUploadComplete", "FileUploadMsg_c", R::FormUploading, "slotUploadComplete"},
    {R::CtrlUploading, "signalUploadRemoved", "FileUploadMsg_c", R::FormUploading, "slotUploadRemoved"},
    {R::CtrlUploading, "signalClearData", "", R::FormUploading, "slotClearData"},
    {R::CtrlUploading, "signalUploadChanged", "FileUploadMsg_c", R::FormUploading, "slotUploadChanged"},
};
const Row_c k_connectFormDownloadingAndCtrlDownloading[] = {
    {R::FormDownloading, "signalDownload", "int", R::CtrlDownloading, "slotDownload"},
    {R::FormDownloading, "signalSuspend", "int", R::CtrlDownloading, "slotSuspend"},
    {R::FormDownloading, "signalRemove", "int", R::CtrlDownloading, "slotRemove"},
    {R::FormDownloading, "signalGetMore", "int", R::CtrlDownloading, "slotGetMore"},
    {R::CtrlDownloading, "signalRecvNewData", "FileDownloadMsg_c", R::FormDownloading, "slotRecvNewData"},
    {R::CtrlDownloading, "signalDownloadComplete", "FileDownloadMsg_c", R::FormDownloading, "slotDownloadComplete"},
    {R::CtrlDownloading, "signalDownloadRemoved", "FileDownloadMsg_c", R::FormDownloading, "slotDownloadRemoved"},
    {R::CtrlDownloading, "signalClearData", "", R::FormDownloading, "slotClearData"},
    {R::CtrlDownloading, "signalDownloadChanged", "FileDownloadMsg_c", R::FormDownloading, "slotDownloadChanged"},
};
const Row_c k_connectFormTransferCompleteAndCtrlTransferComplete[] = {
    {R::FormTransferComplete, "signalGetMore", "int", R::CtrlTransferComplete, "slotGetMore"},
    {R::FormTransferComplete, "signalRemove", "int", R::CtrlTransferComplete, "slotRemove"},
    {R::FormTransferComplete, "signalClearAll", "", R::CtrlTransferComplete, "slotClearAll"},
    {R::CtrlTransferComplete, "signalRecvNewData_append", "TransCompleteMsg_c", R::FormTransferComplete, "slotRecvNewData_append"},
    {R::CtrlTransferComplete, "signalRecvNewData_insert", "TransCompleteMsg_c", R::FormTransferComplete, "slotRecvNewData_insert"},
    {R::CtrlTransferComplete, "signalRemoveData", "TransCompleteMsg_c", R::FormTransferComplete, "slotRemoveData"},
    {R::CtrlTransferComplete, "signalClearData", "", R::FormTransferComplete, "slotClearData"},
};
const Row_c k_connectFormSkyDrive_onlineAndCtrlSkyDrive_online[] = {
    {R::FormSkyDrive_online, "signalSendSkyDriveRequest_Online", "qint64,int,int,int,int,int,int,QString,int,int,QString", R::CtrlSkyDrive_online, "slotSendSkyDriveRequest_Online"},
    {R::FormSkyDrive_online, "signalSendSkyDriveRootRequest_Online", "qint64,int,int,int,int,int,int,QString,int,QString", R::CtrlSkyDrive_online, "slotSendSkyDriveRootRequest_Online"},
    {R::FormSkyDrive_online, "signalSendSkyDriveRootByOrderRequest_Online", "qint64,int,int,int,int,int,int,QString,int,QString", R::CtrlSkyDrive_online, "slotSendSkyDriveRootByOrderRequest_Online"},
    {R::FormSkyDrive_online, "signalDownload", "qint64,QString,int,int", R::CtrlSkyDrive_online, "slotDownload_OnlineSkyDrive"},
    {R::FormSkyDrive_online, "signalDownload_batch", "QList<FileDownloadMsg_c>", R::CtrlSkyDrive_online, "slotDownload_batch"},
    {R::FormSkyDrive_online, "signalBackToOrderList", "", R::CtrlSkyDrive_online, "slotBackToOrderList"},
    {R::CtrlSkyDrive_online, "signalRecvData_OnlineSkyDrive", "QString,QList<RecvWebDiskFile_c>,QString", R::FormSkyDrive_online, "slotRecvData"},
    {R::CtrlSkyDrive_online, "signalRecvDataErr_OnlineSkyDrive", "int", R::FormSkyDrive_online, "slotRecvDataErr"},
    {R::CtrlSkyDrive_online, "signalUpdate", "", R::FormSkyDrive_online, "slotUpdate"},
    {R::CtrlSkyDrive_online, "signalMoveToSkyDriveByOrder", "QString,int", R::FormSkyDrive_online, "slotMoveToSkyDriveByOrder"},
};
const Row_c k_connectFormSkyDrive_offline_resultAndCtrlSkyDrive_offline_result[] = {
    {R::FormSkyDrive_offline_result, "signalSendSkyDriveRequest_Offline", "qint64,int,int,int,int,int,int,QString,int,int", R::CtrlSkyDrive_offline_result, "slotSendSkyDriveRequest_Offline"},
    {R::FormSkyDrive_offline_result, "signalDelete", "RecvWebDiskFile_c", R::CtrlSkyDrive_offline_result, "slotDelete_offlineSkyDrive"},
    {R::FormSkyDrive_offline_result, "signalDownload", "qint64,QString,int", R::CtrlSkyDrive_offline_result, "slotDownload_OfflineSkyDrive"},
    {R::FormSkyDrive_offline_result, "signalDownload_batch", "QList<FileDownloadMsg_c>", R::CtrlSkyDrive_offline_result, "slotDownload_batch"},
    {R::FormSkyDrive_offline_result, "signalSendGetProjectResultId", "QString", R::CtrlSkyDrive_offline_result, "slotSendGetProjectResultId"},
    {R::CtrlSkyDrive_offline_result, "signalRecvData_OfflineSkyDrive", "QString,QList<RecvWebDiskFile_c>,QString", R::FormSkyDrive_offline_result, "slotRecvData"},
    {R::CtrlSkyDrive_offline_result, "signalRecvDataErr_OfflineSkyDrive", "int", R::FormSkyDrive_offline_result, "slotRecvDataErr"},
    {R::CtrlSkyDrive_offline_result, "signalRecvRemoveResult_OfflineSkyDrive", "int", R::FormSkyDrive_offline_result, "slotRecvRemoveResult"},
    {R::CtrlSkyDrive_offline_result, "signalInitProjectInfo", "RecvProjectList_c", R::FormSkyDrive_offline_result, "slotInitProjectInfo"},
    {R::CtrlSkyDrive_offline_result, "signalRecvProjectResultId", "RecvProjectList_c,qint64,int", R::FormSkyDrive_offline_result, "slotRecvProjectId"},
};
const Row_c k_connectFormSkyDrive_offlineAndCtrlSkyDrive_offline[] = {
    {R::FormSkyDrive_offline, "signalSendSkyDriveRequest_Offline", "qint64,int,int,int,int,int,int,QString,int,int", R::CtrlSkyDrive_offline, "slotSendSkyDriveRequest_Offline"},
    {R::FormSkyDrive_offline, "signalDelete", "RecvWebDiskFile_c", R::CtrlSkyDrive_offline, "slotDelete_offlineSkyDrive"},
    {R::FormSkyDrive_offline, "signalDownload", "qint64,QString,int", R::CtrlSkyDrive_offline, "slotDownload_OfflineSkyDrive"},
    {R::FormSkyDrive_offline, "signalDownload_batch", "QList<FileDownloadMsg_c>", R::CtrlSkyDrive_offline, "slotDownload_batch"},
    {R::FormSkyDrive_offline, "signalSendGetProjectId", "QString", R::CtrlSkyDrive_offline, "slotSendGetProjectId"},
    {R::FormSkyDrive_offline, "signalCommitJob", "RecvProjectList_c,qint64", R::CtrlSkyDrive_offline, "slotCommitJob"},
    {R::FormSkyDrive_offline, "signalCommitJob_multi", "RecvProjectList_c,QList<qint64>", R::CtrlSkyDrive_offline, "slotCommitJob_multi"},
    {R::FormSkyDrive_offline, "signalUpload", "QString,RecvProjectList_c", R::CtrlSkyDrive_offline, "slotUpload"},
    {R::CtrlSkyDrive_offline, "signalRecvData_OfflineSkyDrive", "QString,QString", R::FormSkyDrive_offline, "slotRecvData"},
    {R::CtrlSkyDrive_offline, "signalRecvDataErr_OfflineSkyDrive", "int", R::FormSkyDrive_offline, "slotRecvDataErr"},
    {R::CtrlSkyDrive_offline, "signalRecvRemoveResult_OfflineSkyDrive", "int", R::FormSkyDrive_offline, "slotRecvRemoveResult"},
    {R::CtrlSkyDrive_offline, "signalInitProjectInfo", "RecvProjectList_c", R::FormSkyDrive_offline, "slotInitProjectInfo"},
    {R::CtrlSkyDrive_offline, "signalRecvProjectId", "RecvProjectList_c,qint64,int", R::FormSkyDrive_offline, "slotRecvProjectId"},
    {R::CtrlSkyDrive_offline, "signalUpdateOfflineSkyDrive", "", R::FormSkyDrive_offline, "slotUpdateOfflineSkyDrive"},
};
const Row_c k_connectFormSubJobList_offlineAndCtrlSubJobList_offline[] = {
    {R::FormSubJobList_offline, "signalGetSubJobList", "QString,int,int,QString,QString", R::CtrlSubJobList_offline, "slotRequestSubJobList_fromSubJobList"},
    {R::FormSubJobList_offline, "signalCancel", "QString,qint64,qint64,QString", R::CtrlSubJobList_offline, "slotCancel"},
    {R::CtrlSubJobList_offline, "signalRecvData_SubJobList", "QList<RecvOrderSubJob_c>,qint64,int,int,bool,QString,QString,bool", R::FormSubJobList_offline, "slotRecvData"},
    {R::CtrlSubJobList_offline, "signalRecvData_SubJobListInfo", "QString", R::FormSubJobList_offline, "slotRecvData_SubJobListInfo"},
    {R::CtrlSubJobList_offline, "signalRecvUpdateSubJobListRequest", "QString,QString,bool", R::FormSubJobList_offline, "slotRecvUpdateSubJobListRequest"},
};
const Row_c k_connectFormJobList_offlineToCtrlSubJobList_offline[] = {
    {R::FormJobList_offline, "signalGetSubJobList", "QString", R::CtrlSubJobList_offline, "slotRequestSubJobList_fromOrderList"},
};
const Row_c k_connectFormSubJobPreview_offlineAndCtrlSubJobPreview_offline[] = {
    {R::FormSubJobPreview_offline, "signalGetPreview", "", R::CtrlSubJobPreview_offline, "slotGetPreview_fromPreview"},
    {R::CtrlSubJobPreview_offline, "signalSetPic", "QPixmap", R::FormSubJobPreview_offline, "slotSetPic"},
    {R::CtrlSubJobPreview_offline, "signalSetPic", "QString", R::FormSubJobPreview_offline, "slotSetPic"},
    {R::CtrlSubJobPreview_offline, "signalSetBtn", "QString", R::FormSubJobPreview_offline, "slotSetBtn"},
    {R::CtrlSubJobPreview_offline, "signalSetName", "QString", R::FormSubJobPreview_offline, "slotSetName"},
};
const Row_c k_connectFormSubJobList_offlineToCtrlSubJobPreview_offline[] = {
    {R::FormSubJobList_offline, "signalPreview", "QString,qint64,qint64", R::CtrlSubJobPreview_offline, "slotGetPreview_fromSubJobList"},
};
const Row_c k_connectCtrlJobCancelChargeToCtrlOrderList_online[] = {
    {R::CtrlJobCancelCharge, "signalSendRefreshJobCancelCharge", "QString", R::CtrlOrderList_online, "slotGetJobCancelCharge"},
};

} // namespace

const char *roleName(Role role)
{
    static const char *const names[] = {
        "TablesProcess",
        "FileUploadTable",
        "SendProcess",
        "SendProcess_FileUpload",
        "SendProcess_FileDownload",
        "SendProcess_WebDisk",
        "RecvProcess",
        "RecvProcess_FileUpload",
        "RecvProcess_FileDownload",
        "RecvProcess_WebDisk",
        "CtrlMainWindow",
        "CtrlOrderList_online",
        "CtrlSubJobList_online",
        "CtrlSubJobPreview_online",
        "CtrlOrderDetail_online",
        "CtrlJobCancelCharge",
        "CtrlSubJobCancelCharge",
        "CtrlCancelReason",
        "CtrlAlipay",
        "CtrlUploadProjectFile",
        "CtrlMsgCenter",
        "CtrlUploading",
        "CtrlDownloading",
        "CtrlTransferComplete",
        "CtrlSkyDrive_online",
        "CtrlSkyDrive_offline_result",
        "CtrlSkyDrive_offline",
        "CtrlSubJobList_offline",
        "CtrlSubJobPreview_offline",
        "MainWindow",
        "FormOrderList_online",
        "FormSubJobList_online",
        "FormSubJobPreview_online",
        "FormOrderDetail",
        "FormJobCancelCharge",
        "FormSubJobCancelCharge",
        "FormCancelReason",
        "FormAlipay",
        "FormUploadProjectFile",
        "FormMsgCenter",
        "FormUploading",
        "FormDownloading",
        "FormTransferComplete",
        "FormSkyDrive_online",
        "FormSkyDrive_offline_result",
        "FormSkyDrive_offline",
        "FormSubJobList_offline",
        "FormJobList_offline",
        "FormSubJobPreview_offline",
    };
    static_assert(std::size(names) == kRoleCount, "one name per role");
    const int i = int(role);
    return i >= 0 && i < kRoleCount ? names[i] : "?";
}

const QVector<Function_c> &functions()
{
    static const QVector<Function_c> table = {
        {"connectCtrlMainWindowToSendProcess", {R::SendProcess, R::CtrlMainWindow}, k_connectCtrlMainWindowToSendProcess, int(std::size(k_connectCtrlMainWindowToSendProcess))},
        {"connectCtrlOrderList_onlineToSendProcess", {R::SendProcess, R::CtrlOrderList_online}, k_connectCtrlOrderList_onlineToSendProcess, int(std::size(k_connectCtrlOrderList_onlineToSendProcess))},
        {"connectCtrlJobCancelChargeToSendProcess", {R::SendProcess, R::CtrlJobCancelCharge}, k_connectCtrlJobCancelChargeToSendProcess, int(std::size(k_connectCtrlJobCancelChargeToSendProcess))},
        {"connectCtrlSubJobCancelChargeToSendProcess", {R::SendProcess, R::CtrlSubJobCancelCharge}, k_connectCtrlSubJobCancelChargeToSendProcess, int(std::size(k_connectCtrlSubJobCancelChargeToSendProcess))},
        {"connectCtrlCancelReasonToSendProcess", {R::SendProcess, R::CtrlCancelReason}, k_connectCtrlCancelReasonToSendProcess, int(std::size(k_connectCtrlCancelReasonToSendProcess))},
        {"connectCtrlSubJobList_onlineToSendProcess", {R::SendProcess, R::CtrlSubJobList_online}, k_connectCtrlSubJobList_onlineToSendProcess, int(std::size(k_connectCtrlSubJobList_onlineToSendProcess))},
        {"connectCtrlSubJobPreview_onlineToSendProcess", {R::SendProcess, R::CtrlSubJobPreview_online}, k_connectCtrlSubJobPreview_onlineToSendProcess, int(std::size(k_connectCtrlSubJobPreview_onlineToSendProcess))},
        {"connectCtrlOrderDetail_onlineToSendProcess", {R::SendProcess, R::CtrlOrderDetail_online}, k_connectCtrlOrderDetail_onlineToSendProcess, int(std::size(k_connectCtrlOrderDetail_onlineToSendProcess))},
        {"connectCtrlMsgCenterToSendProcess", {R::SendProcess, R::CtrlMsgCenter}, k_connectCtrlMsgCenterToSendProcess, int(std::size(k_connectCtrlMsgCenterToSendProcess))},
        {"connectCtrlSkyDrive_onlineToSendProcess", {R::SendProcess, R::CtrlSkyDrive_online}, k_connectCtrlSkyDrive_onlineToSendProcess, int(std::size(k_connectCtrlSkyDrive_onlineToSendProcess))},
        {"connectCtrlSubJobList_offlineToSendProcess", {R::SendProcess, R::CtrlSubJobList_offline}, k_connectCtrlSubJobList_offlineToSendProcess, int(std::size(k_connectCtrlSubJobList_offlineToSendProcess))},
        {"connectCtrlSubJobPreview_offlineToSendProcess", {R::SendProcess, R::CtrlSubJobPreview_offline}, k_connectCtrlSubJobPreview_offlineToSendProcess, int(std::size(k_connectCtrlSubJobPreview_offlineToSendProcess))},
        {"connectCtrlOrderList_onlineToSendProcess_WebDisk", {R::SendProcess_WebDisk, R::CtrlOrderList_online}, k_connectCtrlOrderList_onlineToSendProcess_WebDisk, int(std::size(k_connectCtrlOrderList_onlineToSendProcess_WebDisk))},
        {"connectCtrlMainWindowToSendProcess_WebDisk", {R::SendProcess_WebDisk, R::CtrlMainWindow}, k_connectCtrlMainWindowToSendProcess_WebDisk, int(std::size(k_connectCtrlMainWindowToSendProcess_WebDisk))},
        {"connectCtrlUploadProjectFileToSendProcess_WebDisk", {R::SendProcess_WebDisk, R::CtrlUploadProjectFile}, k_connectCtrlUploadProjectFileToSendProcess_WebDisk, int(std::size(k_connectCtrlUploadProjectFileToSendProcess_WebDisk))},
        {"connectCtrlSkyDrive_onlineToSendProcess_WebDisk", {R::SendProcess_WebDisk, R::CtrlSkyDrive_online}, k_connectCtrlSkyDrive_onlineToSendProcess_WebDisk, int(std::size(k_connectCtrlSkyDrive_onlineToSendProcess_WebDisk))},
        {"connectCtrlSkyDrive_offline_resultToSendProcess_WebDisk", {R::SendProcess_WebDisk, R::CtrlSkyDrive_offline_result}, k_connectCtrlSkyDrive_offline_resultToSendProcess_WebDisk, int(std::size(k_connectCtrlSkyDrive_offline_resultToSendProcess_WebDisk))},
        {"connectCtrlSkyDrive_offlineToSendProcess_WebDisk", {R::SendProcess_WebDisk, R::CtrlSkyDrive_offline}, k_connectCtrlSkyDrive_offlineToSendProcess_WebDisk, int(std::size(k_connectCtrlSkyDrive_offlineToSendProcess_WebDisk))},
        {"connectCtrlUploadingToSendProcess_WebDisk", {R::SendProcess_WebDisk, R::CtrlUploading}, k_connectCtrlUploadingToSendProcess_WebDisk, int(std::size(k_connectCtrlUploadingToSendProcess_WebDisk))},
        {"connectCtrlUploadingToSendProcess_FileUpload", {R::SendProcess_FileUpload, R::CtrlUploading}, k_connectCtrlUploadingToSendProcess_FileUpload, int(std::size(k_connectCtrlUploadingToSendProcess_FileUpload))},
        {"connectCtrlDownloadingToSendProcess_FileDownload", {R::SendProcess_FileDownload, R::CtrlDownloading}, k_connectCtrlDownloadingToSendProcess_FileDownload, int(std::size(k_connectCtrlDownloadingToSendProcess_FileDownload))},
        {"connectRecvProcessToCtrlMainWindow", {R::RecvProcess, R::CtrlMainWindow}, k_connectRecvProcessToCtrlMainWindow, int(std::size(k_connectRecvProcessToCtrlMainWindow))},
        {"connectRecvProcessToCtrlJobCancelCharge", {R::RecvProcess, R::CtrlJobCancelCharge}, k_connectRecvProcessToCtrlJobCancelCharge, int(std::size(k_connectRecvProcessToCtrlJobCancelCharge))},
        {"connectRecvProcessToCtrlSubJobCancelCharge", {R::RecvProcess, R::CtrlSubJobCancelCharge}, k_connectRecvProcessToCtrlSubJobCancelCharge, int(std::size(k_connectRecvProcessToCtrlSubJobCancelCharge))},
        {"connectRecvProcessToCtrlOrderList_online", {R::RecvProcess, R::CtrlOrderList_online}, k_connectRecvProcessToCtrlOrderList_online, int(std::size(k_connectRecvProcessToCtrlOrderList_online))},
        {"connectRecvProcessToCtrlSubJobList_online", {R::RecvProcess, R::CtrlSubJobList_online}, k_connectRecvProcessToCtrlSubJobList_online, int(std::size(k_connectRecvProcessToCtrlSubJobList_online))},
        {"connectRecvProcessToCtrlSubJobPreview_online", {R::RecvProcess, R::CtrlSubJobPreview_online}, k_connectRecvProcessToCtrlSubJobPreview_online, int(std::size(k_connectRecvProcessToCtrlSubJobPreview_online))},
        {"connectRecvProcessToCtrlOrderDetail_online", {R::RecvProcess, R::CtrlOrderDetail_online}, k_connectRecvProcessToCtrlOrderDetail_online, int(std::size(k_connectRecvProcessToCtrlOrderDetail_online))},
        {"connectRecvProcessToCtrlMsgCenter", {R::RecvProcess, R::CtrlMsgCenter}, k_connectRecvProcessToCtrlMsgCenter, int(std::size(k_connectRecvProcessToCtrlMsgCenter))},
        {"connectRecvProcessToCtrlSkyDrive_online", {R::RecvProcess, R::CtrlSkyDrive_online}, k_connectRecvProcessToCtrlSkyDrive_online, int(std::size(k_connectRecvProcessToCtrlSkyDrive_online))},
        {"connectRecvProcessToCtrlSubJobList_offline", {R::RecvProcess, R::CtrlSubJobList_offline}, k_connectRecvProcessToCtrlSubJobList_offline, int(std::size(k_connectRecvProcessToCtrlSubJobList_offline))},
        {"connectRecvProcessToCtrlSubJobPreview_offline", {R::RecvProcess, R::CtrlSubJobPreview_offline}, k_connectRecvProcessToCtrlSubJobPreview_offline, int(std::size(k_connectRecvProcessToCtrlSubJobPreview_offline))},
        {"connectRecvProcess_WebDiskToCtrlUploadProjectFile", {R::RecvProcess_WebDisk, R::CtrlUploadProjectFile}, k_connectRecvProcess_WebDiskToCtrlUploadProjectFile, int(std::size(k_connectRecvProcess_WebDiskToCtrlUploadProjectFile))},
        {"connectRecvProcess_WebDiskToCtrlSkyDrive_online", {R::RecvProcess_WebDisk, R::CtrlSkyDrive_online}, k_connectRecvProcess_WebDiskToCtrlSkyDrive_online, int(std::size(k_connectRecvProcess_WebDiskToCtrlSkyDrive_online))},
        {"connectRecvProcess_WebDiskToCtrlSkyDrive_offline_result", {R::RecvProcess_WebDisk, R::CtrlSkyDrive_offline_result}, k_connectRecvProcess_WebDiskToCtrlSkyDrive_offline_result, int(std::size(k_connectRecvProcess_WebDiskToCtrlSkyDrive_offline_result))},
        {"connectRecvProcess_WebDiskToCtrlSkyDrive_offline", {R::RecvProcess_WebDisk, R::CtrlSkyDrive_offline}, k_connectRecvProcess_WebDiskToCtrlSkyDrive_offline, int(std::size(k_connectRecvProcess_WebDiskToCtrlSkyDrive_offline))},
        {"connectRecvProcess_WebDiskToCtrlUploading", {R::RecvProcess_WebDisk, R::CtrlUploading}, k_connectRecvProcess_WebDiskToCtrlUploading, int(std::size(k_connectRecvProcess_WebDiskToCtrlUploading))},
        {"connectFileUploadTableToSendProcess", {R::FileUploadTable, R::SendProcess}, k_connectFileUploadTableToSendProcess, int(std::size(k_connectFileUploadTableToSendProcess))},
        {"connectMainWindowAndCtrlMainWindow", {R::MainWindow, R::CtrlMainWindow}, k_connectMainWindowAndCtrlMainWindow, int(std::size(k_connectMainWindowAndCtrlMainWindow))},
        {"connectMainWindowAndCtrlAlipay", {R::MainWindow, R::CtrlAlipay}, k_connectMainWindowAndCtrlAlipay, int(std::size(k_connectMainWindowAndCtrlAlipay))},
        {"connectCtrlJobCancelChargeAndMainWindow", {R::MainWindow, R::CtrlJobCancelCharge}, k_connectCtrlJobCancelChargeAndMainWindow, int(std::size(k_connectCtrlJobCancelChargeAndMainWindow))},
        {"connectCtrlSubJobCancelChargeAndMainWindow", {R::MainWindow, R::CtrlSubJobCancelCharge}, k_connectCtrlSubJobCancelChargeAndMainWindow, int(std::size(k_connectCtrlSubJobCancelChargeAndMainWindow))},
        {"connectCtrlOrderList_onlineToMainWindow", {R::MainWindow, R::CtrlOrderList_online}, k_connectCtrlOrderList_onlineToMainWindow, int(std::size(k_connectCtrlOrderList_onlineToMainWindow))},
        {"connectCtrlSubJobList_onlineToMainWindow", {R::MainWindow, R::CtrlSubJobList_online}, k_connectCtrlSubJobList_onlineToMainWindow, int(std::size(k_connectCtrlSubJobList_onlineToMainWindow))},
        {"connectCtrlCancelReasonToMainWindow", {R::MainWindow, R::CtrlCancelReason}, k_connectCtrlCancelReasonToMainWindow, int(std::size(k_connectCtrlCancelReasonToMainWindow))},
        {"connectCtrlSubJobPreview_onlineToMainWindow", {R::MainWindow, R::CtrlSubJobPreview_online}, k_connectCtrlSubJobPreview_onlineToMainWindow, int(std::size(k_connectCtrlSubJobPreview_onlineToMainWindow))},
        {"connectCtrlOrderDetail_onlineToMainWindow", {R::MainWindow, R::CtrlOrderDetail_online}, k_connectCtrlOrderDetail_onlineToMainWindow, int(std::size(k_connectCtrlOrderDetail_onlineToMainWindow))},
        {"connectCtrlUploadProjectFileAndMainWindow", {R::CtrlUploadProjectFile, R::MainWindow}, k_connectCtrlUploadProjectFileAndMainWindow, int(std::size(k_connectCtrlUploadProjectFileAndMainWindow))},
        {"connectCtrlMsgCenterToMainWindow", {R::CtrlMsgCenter, R::MainWindow}, k_connectCtrlMsgCenterToMainWindow, int(std::size(k_connectCtrlMsgCenterToMainWindow))},
        {"connectCtrlSkyDrive_onlineAndMainWindow", {R::CtrlSkyDrive_online, R::MainWindow}, k_connectCtrlSkyDrive_onlineAndMainWindow, int(std::size(k_connectCtrlSkyDrive_onlineAndMainWindow))},
        {"connectCtrlSkyDrive_offline_resultAndMainWindow", {R::CtrlSkyDrive_offline_result, R::MainWindow}, k_connectCtrlSkyDrive_offline_resultAndMainWindow, int(std::size(k_connectCtrlSkyDrive_offline_resultAndMainWindow))},
        {"connectCtrlSubJobList_offlineToMainWindow", {R::MainWindow, R::CtrlSubJobList_offline}, k_connectCtrlSubJobList_offlineToMainWindow, int(std::size(k_connectCtrlSubJobList_offlineToMainWindow))},
        {"connectCtrlSubJobPreview_offlineToMainWindow", {R::MainWindow, R::CtrlSubJobPreview_offline}, k_connectCtrlSubJobPreview_offlineToMainWindow, int(std::size(k_connectCtrlSubJobPreview_offlineToMainWindow))},
        {"connectCtrlSkyDrive_offlineAndMainWindow", {R::CtrlSkyDrive_offline, R::MainWindow}, k_connectCtrlSkyDrive_offlineAndMainWindow, int(std::size(k_connectCtrlSkyDrive_offlineAndMainWindow))},
        {"connectFormOrderList_onlineAndCtrlOrderList_online", {R::FormOrderList_online, R::CtrlOrderList_online}, k_connectFormOrderList_onlineAndCtrlOrderList_online, int(std::size(k_connectFormOrderList_onlineAndCtrlOrderList_online))},
        {"connectFormOrderList_onlineToCtrlSubJobList_online", {R::FormOrderList_online, R::CtrlSubJobList_online}, k_connectFormOrderList_onlineToCtrlSubJobList_online, int(std::size(k_connectFormOrderList_onlineToCtrlSubJobList_online))},
        {"connectFormOrderList_onlineToCtrlOrderDetail_online", {R::FormOrderList_online, R::CtrlOrderDetail_online}, k_connectFormOrderList_onlineToCtrlOrderDetail_online, int(std::size(k_connectFormOrderList_onlineToCtrlOrderDetail_online))},
        {"connectCtrlMainWindowToFormOrderList_online", {R::FormOrderList_online, R::CtrlMainWindow}, k_connectCtrlMainWindowToFormOrderList_online, int(std::size(k_connectCtrlMainWindowToFormOrderList_online))},
        {"connectFormSubJobList_onlineAndCtrlSubJobList_online", {R::FormSubJobList_online, R::CtrlSubJobList_online}, k_connectFormSubJobList_onlineAndCtrlSubJobList_online, int(std::size(k_connectFormSubJobList_onlineAndCtrlSubJobList_online))},
        {"connectFormSubJobList_onlineToCtrlSubJobPreview_online", {R::FormSubJobList_online, R::CtrlSubJobPreview_online}, k_connectFormSubJobList_onlineToCtrlSubJobPreview_online, int(std::size(k_connectFormSubJobList_onlineToCtrlSubJobPreview_online))},
        {"connectFormSubJobPreview_onlineAndCtrlSubJobPreview_online", {R::FormSubJobPreview_online, R::CtrlSubJobPreview_online}, k_connectFormSubJobPreview_onlineAndCtrlSubJobPreview_online, int(std::size(k_connectFormSubJobPreview_onlineAndCtrlSubJobPreview_online))},
        {"connectCtrlOrderDetail_onlineToFormOrderDetail", {R::FormOrderDetail, R::CtrlOrderDetail_online}, k_connectCtrlOrderDetail_onlineToFormOrderDetail, int(std::size(k_connectCtrlOrderDetail_onlineToFormOrderDetail))},
        {"connectFormJobCancelChargeAndCtrlJobCancelCharge", {R::FormJobCancelCharge, R::CtrlJobCancelCharge}, k_connectFormJobCancelChargeAndCtrlJobCancelCharge, int(std::size(k_connectFormJobCancelChargeAndCtrlJobCancelCharge))},
        {"connectSubJobCancelCharge", {R::FormSubJobCancelCharge, R::CtrlSubJobCancelCharge, R::CtrlSubJobList_online}, k_connectSubJobCancelCharge, int(std::size(k_connectSubJobCancelCharge))},
        {"connectCancelReason", {R::FormCancelReason, R::CtrlCancelReason, R::CtrlOrderList_online, R::CtrlSubJobList_online}, k_connectCancelReason, int(std::size(k_connectCancelReason))},
        {"connectCtrlAlipayAndFormAlipay", {R::FormAlipay, R::CtrlAlipay}, k_connectCtrlAlipayAndFormAlipay, int(std::size(k_connectCtrlAlipayAndFormAlipay))},
        {"connectFormUploadProjectFileToCtrlUploadProjectFile", {R::FormUploadProjectFile, R::CtrlUploadProjectFile}, k_connectFormUploadProjectFileToCtrlUploadProjectFile, int(std::size(k_connectFormUploadProjectFileToCtrlUploadProjectFile))},
        {"connectFormMsgCenterAndCtrlMsgCenter", {R::CtrlMsgCenter, R::FormMsgCenter}, k_connectFormMsgCenterAndCtrlMsgCenter, int(std::size(k_connectFormMsgCenterAndCtrlMsgCenter))},
        {"connectFormUploadingAndCtrlUploading", {R::CtrlUploading, R::FormUploading}, k_connectFormUploadingAndCtrlUploading, int(std::size(k_connectFormUploadingAndCtrlUploading))},
        {"connectFormDownloadingAndCtrlDownloading", {R::CtrlDownloading, R::FormDownloading}, k_connectFormDownloadingAndCtrlDownloading, int(std::size(k_connectFormDownloadingAndCtrlDownloading))},
        {"connectFormTransferCompleteAndCtrlTransferComplete", {R::CtrlTransferComplete, R::FormTransferComplete}, k_connectFormTransferCompleteAndCtrlTransferComplete, int(std::size(k_connectFormTransferCompleteAndCtrlTransferComplete))},
        {"connectFormSkyDrive_onlineAndCtrlSkyDrive_online", {R::CtrlSkyDrive_online, R::FormSkyDrive_online}, k_connectFormSkyDrive_onlineAndCtrlSkyDrive_online, int(std::size(k_connectFormSkyDrive_onlineAndCtrlSkyDrive_online))},
        {"connectFormSkyDrive_offline_resultAndCtrlSkyDrive_offline_result", {R::CtrlSkyDrive_offline_result, R::FormSkyDrive_offline_result}, k_connectFormSkyDrive_offline_resultAndCtrlSkyDrive_offline_result, int(std::size(k_connectFormSkyDrive_offline_resultAndCtrlSkyDrive_offline_result))},
        {"connectFormSkyDrive_offlineAndCtrlSkyDrive_offline", {R::CtrlSkyDrive_offline, R::FormSkyDrive_offline}, k_connectFormSkyDrive_offlineAndCtrlSkyDrive_offline, int(std::size(k_connectFormSkyDrive_offlineAndCtrlSkyDrive_offline))},
        {"connectFormSubJobList_offlineAndCtrlSubJobList_offline", {R::FormSubJobList_offline, R::CtrlSubJobList_offline}, k_connectFormSubJobList_offlineAndCtrlSubJobList_offline, int(std::size(k_connectFormSubJobList_offlineAndCtrlSubJobList_offline))},
        {"connectFormJobList_offlineToCtrlSubJobList_offline", {R::FormJobList_offline, R::CtrlSubJobList_offline}, k_connectFormJobList_offlineToCtrlSubJobList_offline, int(std::size(k_connectFormJobList_offlineToCtrlSubJobList_offline))},
        {"connectFormSubJobPreview_offlineAndCtrlSubJobPreview_offline", {R::FormSubJobPreview_offline, R::CtrlSubJobPreview_offline}, k_connectFormSubJobPreview_offlineAndCtrlSubJobPreview_offline, int(std::size(k_connectFormSubJobPreview_offlineAndCtrlSubJobPreview_offline))},
        {"connectFormSubJobList_offlineToCtrlSubJobPreview_offline", {R::FormSubJobList_offline, R::CtrlSubJobPreview_offline}, k_connectFormSubJobList_offlineToCtrlSubJobPreview_offline, int(std::size(k_connectFormSubJobList_offlineToCtrlSubJobPreview_offline))},
        {"connectCtrlJobCancelChargeToCtrlOrderList_online", {R::CtrlJobCancelCharge, R::CtrlOrderList_online}, k_connectCtrlJobCancelChargeToCtrlOrderList_online, int(std::size(k_connectCtrlJobCancelChargeToCtrlOrderList_online))},
    };
    return table;
}

} // namespace ctrlwiring
