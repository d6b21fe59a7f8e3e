// The screens' wiring table: the functions that join the main window and its screens to their
// controllers, each with its members and typed rows.

#include "ScreenWiring.h"

#include "CtrlAlipay.h"
#include "CtrlCancelReason.h"
#include "CtrlDownloading.h"
#include "CtrlJobCancelCharge.h"
#include "CtrlJobList_offline.h"
#include "CtrlMainWindow.h"
#include "CtrlMsgCenter.h"
#include "CtrlOrderDetail_online.h"
#include "CtrlOrderList_online.h"
#include "CtrlProjectList_offline.h"
#include "CtrlSkyDrive_offline.h"
#include "CtrlSkyDrive_offline_result.h"
#include "CtrlSkyDrive_online.h"
#include "CtrlSubJobCancelCharge.h"
#include "CtrlSubJobList_offline.h"
#include "CtrlSubJobList_online.h"
#include "CtrlSubJobPreview_offline.h"
#include "CtrlSubJobPreview_online.h"
#include "CtrlTransferComplete.h"
#include "CtrlUploadProjectFile.h"
#include "CtrlUploading.h"
#include "FormAlipay.h"
#include "FormCancelOrderCharge.h"
#include "FormCancelReason.h"
#include "FormDownloading.h"
#include "FormJobList_offline.h"
#include "FormMsgCenter.h"
#include "FormOrderDetail.h"
#include "FormOrderList_online.h"
#include "FormSkyDrive_offline.h"
#include "FormSkyDrive_offline_result.h"
#include "FormSkyDrive_online.h"
#include "FormSubJobList_offline.h"
#include "FormSubJobList_online.h"
#include "FormSubJobPreview.h"
#include "FormTransferComplete.h"
#include "FormUploadProjectFile.h"
#include "FormUploading.h"
#include "MainWindow.h"
#include "ProjectMode.h"

#include <iterator>

namespace screenwiring {

namespace {

using ctrlwiring::Row_c;
using R = ctrlwiring::Role;

// A row reads sender role, signal, receiver role, slot. Since the rows take pointers to members,
// renaming a signal or slot without its row stops the build instead of failing at run time. Four
// rows here carry the window's requests to its controller and nine bring messages, dialogs and
// figures back. The window's slotDialogShowMessage1 is shared by eight controllers in this table,
// so a change to its parameters has to suit all of their signals.
const Row_c k_connectMainWindowAndCtrlMainWindow[] = {
    CTRL_ROW(MainWindow, signalSendDelOrdersRequest, CtrlMainWindow, slotDeleteOrder),
    CTRL_ROW(MainWindow, signalSendQueryAccount, CtrlMainWindow, slotRefreshAccount),
    CTRL_ROW(MainWindow, signalGetNetUrl, CtrlMainWindow, slotSendGetNetTestUrl),
    CTRL_ROW(MainWindow, signalDownload_batch_fromMainWindow, CtrlMainWindow, slotDownload_batch_fromMainWindow),
    CTRL_ROW(CtrlMainWindow, signalDialogShowMessage, MainWindow, slotDialogShowMessage),
    CTRL_ROW(CtrlMainWindow, signalDialogShowMessage1, MainWindow, slotDialogShowMessage1),
    CTRL_ROW(CtrlMainWindow, signalDialogShowMessage_askDownload, MainWindow, slotDialogShowMessage_askDownload),
    CTRL_ROW(CtrlMainWindow, signalDialogShowMessage_askDownload1, MainWindow, slotDialogShowMessage_askDownload1),
    CTRL_ROW(CtrlMainWindow, signalDialogShowMessage_askDownload2, MainWindow, slotDialogShowMessage_askDownload2),
    CTRL_ROW(CtrlMainWindow, signalShowAlipayDlg, MainWindow, slotShowAlipayDlg),
    CTRL_ROW(CtrlMainWindow, signalAlipaySuccess, MainWindow, slotAlipaySuccess),
    CTRL_ROW(CtrlMainWindow, signalTrayIconShowMessage, MainWindow, slotTrayIconShowMessage),
    CTRL_ROW(CtrlMainWindow, signalSetWebDiskCapacity, MainWindow, slotSetWebDiskCapacity),
};
// The window starts the countdown and the controller tells it when to hide the dialog or go to the
// charge page. The dialog itself meets the same controller in k_connectCtrlAlipayAndFormAlipay: no
// row in this table joins a form straight to the window.
const Row_c k_connectMainWindowAndCtrlAlipay[] = {
    CTRL_ROW(MainWindow, signalStartAlipaySuccessTimer, CtrlAlipay, slotStartTimer),
    CTRL_ROW(CtrlAlipay, signalHideAlipayDlg, MainWindow, slotHideAlipayDlg),
    CTRL_ROW(CtrlAlipay, signalGoToChargeWeb, MainWindow, slotGoToChargeWeb),
};
// The controller's signalShowDialog has a generic name that other controllers use too, so the
// window's slot carries the suffix that tells which dialog is meant. The stop row gives
// slotStopTimer a second sender besides the dialog's own signalStopTimer, so the slot has to
// accept a stop from either side.
const Row_c k_connectCtrlJobCancelChargeAndMainWindow[] = {
    CTRL_ROW(CtrlJobCancelCharge, signalShowDialog, MainWindow, slotShowDialog_JobCancelCharge),
    CTRL_ROW(CtrlJobCancelCharge, signalHideJobCancelChargeDlg, MainWindow, slotHideJobCancelChargeDlg),
    CTRL_ROW(MainWindow, signalStopJobCancelChargeTimer, CtrlJobCancelCharge, slotStopTimer),
};
// Same shape as the job rows above, with a slot of its own for each step: the two dialogs are
// separate roles played by one form class, and mixing the suffixes would open or hide the other
// dialog.
const Row_c k_connectCtrlSubJobCancelChargeAndMainWindow[] = {
    CTRL_ROW(CtrlSubJobCancelCharge, signalShowDialog, MainWindow, slotShowDialog_SubJobCancelCharge),
    CTRL_ROW(CtrlSubJobCancelCharge, signalHideSubJobCancelChargeDlg, MainWindow, slotHideSubJobCancelChargeDlg),
    CTRL_ROW(MainWindow, signalStopSubJobCancelChargeTimer, CtrlSubJobCancelCharge, slotStopTimer),
};
// The second row is one hop of a longer path. The order list's signalMoveToSkyDrive reaches
// CtrlOrderList_online, whose signal of the same name comes here to the window; the window's
// signalMoveToSkyDriveByOrder goes on to CtrlSkyDrive_online, and that controller's signal ends at
// FormSkyDrive_online. The four rows stand in four different arrays, so a parameter added to one
// hop has to be carried through the others.
const Row_c k_connectCtrlOrderList_onlineToMainWindow[] = {
    CTRL_ROW(CtrlOrderList_online, signalShowReasonsDlg, MainWindow, slotShowReasonsDlg),
    CTRL_ROW(CtrlOrderList_online, signalMoveToSkyDrive, MainWindow, slotMoveToSkyDriveByOrder),
    CTRL_ROW(CtrlOrderList_online, signalRefreshAccount, MainWindow, slotRefreshAccount),
    CTRL_ROW(CtrlOrderList_online, signalDialogShowMessage1, MainWindow, slotDialogShowMessage1),
};
// Opens the same reasons dialog as the order list does, through the same window slot. The reasons
// themselves travel apart from this, by signalCancelReasons straight to the form in
// k_connectCancelReason.
const Row_c k_connectCtrlSubJobList_onlineToMainWindow[] = {
    CTRL_ROW(CtrlSubJobList_online, signalShowReasonsDlg, MainWindow, slotShowReasonsDlg),
};
// Closing half of the reasons dialog: two controllers can ask the window to show it, but the
// request to hide it comes from CtrlCancelReason alone, whichever list opened it.
const Row_c k_connectCtrlCancelReasonToMainWindow[] = {
    CTRL_ROW(CtrlCancelReason, signalHideCancelReasonDlgRequest, MainWindow, slotHideReasonsDlg),
};
// The online and offline preview controllers have signals of the same names and their forms are of
// one class, so the window's slots end in _Preview_online or _Preview_offline to tell which of the
// two dialogs to show or move.
const Row_c k_connectCtrlSubJobPreview_onlineToMainWindow[] = {
    CTRL_ROW(CtrlSubJobPreview_online, signalShowDialogCenter, MainWindow, slotShowDialogCenter_Preview_online),
    CTRL_ROW(CtrlSubJobPreview_online, signalMoveDialogToCenter, MainWindow, slotMoveDialogToCenter_Preview_online),
};
// Only the dialog's frame is handled here, its showing and its text. The order's data goes from
// the same controller straight to FormOrderDetail in
// k_connectCtrlOrderDetail_onlineToFormOrderDetail.
const Row_c k_connectCtrlOrderDetail_onlineToMainWindow[] = {
    CTRL_ROW(CtrlOrderDetail_online, signalShowDialog, MainWindow, slotShowDialog_OrderDetail),
    CTRL_ROW(CtrlOrderDetail_online, signalSetDialogText, MainWindow, slotSetDialogText_OrderDetail),
};
// The override question needs a round trip: signalShowDialogAskOverride goes up to the window and
// the go-ahead returns by signalUploadProjectFile_DoOverride, the one row that leads back.
// signalUpdate_OfflineSkyDrive also has further to go, since the window has its own
// signalUpdateOfflineSkyDrive to CtrlSkyDrive_offline, which in turn has a row to its form.
const Row_c k_connectCtrlUploadProjectFileAndMainWindow[] = {
    CTRL_ROW(CtrlUploadProjectFile, signalshowTrayMsg, MainWindow, slotShowTrayMsg),
    CTRL_ROW(CtrlUploadProjectFile, signalHideDlg, MainWindow, slotHideDialog_UploadProjectFile),
    CTRL_ROW(CtrlUploadProjectFile, signalShowDialogAskOverride, MainWindow, slotShowDialogAskOverride),
    CTRL_ROW(CtrlUploadProjectFile, signalUpdate_OfflineSkyDrive, MainWindow, slotUpdate_OfflineSkyDrive),
    CTRL_ROW(CtrlUploadProjectFile, signalDialogShowMessage1, MainWindow, slotDialogShowMessage1),
    CTRL_ROW(MainWindow, signalUploadProjectFile_DoOverride, CtrlUploadProjectFile, slotUploadProjectFile_DoOverride),
};
// Rows run both ways here, so the window is a sender as well as a receiver: messages come up from
// the controller and the polling switch goes down to it.
const Row_c k_connectCtrlMsgCenterToMainWindow[] = {
    CTRL_ROW(CtrlMsgCenter, signalDialogShowMessage1, MainWindow, slotDialogShowMessage1),
    // The message centre polls only while the window's user is online.
    CTRL_ROW(MainWindow, signalMsgCenterPolling, CtrlMsgCenter, slotSetPolling),
};
// Seven rows go up to the window and two come down. The three askDownload signals differ by suffix
// and each has the window slot of the same suffix; the batch question is a fourth pair.
// signalBackToOrderListFromSkyDrive is the second hop of the way back, which starts at the form's
// signalBackToOrderList and ends in the window, because the window is what the two screens have in
// common.
const Row_c k_connectCtrlSkyDrive_onlineAndMainWindow[] = {
    CTRL_ROW(CtrlSkyDrive_online, signalDialogShowMessage_askDownload, MainWindow, slotDialogShowMessage_askDownload),
    CTRL_ROW(CtrlSkyDrive_online, signalDialogShowMessage_askDownload1, MainWindow, slotDialogShowMessage_askDownload1),
    CTRL_ROW(CtrlSkyDrive_online, signalDialogShowMessage_askDownload2, MainWindow, slotDialogShowMessage_askDownload2),
    CTRL_ROW(CtrlSkyDrive_online, signalDialogShowMessage1, MainWindow, slotDialogShowMessage1),
    CTRL_ROW(CtrlSkyDrive_online, signalTrayIconShowMessage, MainWindow, slotTrayIconShowMessage),
    CTRL_ROW(CtrlSkyDrive_online, signalBackToOrderListFromSkyDrive, MainWindow, slotBackToOrderListFromSkyDrive),
    CTRL_ROW(CtrlSkyDrive_online, signalDialogShowMessage_askDownload_batch, MainWindow, slotDialogShowMessage_askDownload_batch),
    CTRL_ROW(MainWindow, signalUpdateSkyDrive_online, CtrlSkyDrive_online, slotUpdate),
    CTRL_ROW(MainWindow, signalMoveToSkyDriveByOrder, CtrlSkyDrive_online, slotMoveToSkyDriveByOrder),
};
// The six upward rows match those of the other two drive controllers, so the three can share the
// window's question and message slots. Downward, the project's details come from the window by
// signalInitProjectInfo_result, whereas CtrlSkyDrive_offline gets its own from ProjectMode.
const Row_c k_connectCtrlSkyDrive_offline_resultAndMainWindow[] = {
    CTRL_ROW(CtrlSkyDrive_offline_result, signalDialogShowMessage_askDownload, MainWindow, slotDialogShowMessage_askDownload),
    CTRL_ROW(CtrlSkyDrive_offline_result, signalDialogShowMessage_askDownload1, MainWindow, slotDialogShowMessage_askDownload1),
    CTRL_ROW(CtrlSkyDrive_offline_result, signalDialogShowMessage_askDownload2, MainWindow, slotDialogShowMessage_askDownload2),
    CTRL_ROW(CtrlSkyDrive_offline_result, signalDialogShowMessage1, MainWindow, slotDialogShowMessage1),
    CTRL_ROW(CtrlSkyDrive_offline_result, signalTrayIconShowMessage, MainWindow, slotTrayIconShowMessage),
    CTRL_ROW(CtrlSkyDrive_offline_result, signalDialogShowMessage_askDownload_batch, MainWindow, slotDialogShowMessage_askDownload_batch),
    CTRL_ROW(MainWindow, signalInitProjectInfo_result, CtrlSkyDrive_offline_result, slotInitProjectInfo),
};
// A single row for messages. List data and refusals do not pass through the window; they go to the
// form in k_connectFormSubJobList_offlineAndCtrlSubJobList_offline.
const Row_c k_connectCtrlSubJobList_offlineToMainWindow[] = {
    CTRL_ROW(CtrlSubJobList_offline, signalDialogShowMessage1, MainWindow, slotDialogShowMessage1),
};
// Offline twin of the online preview rows: the signals are the same and only the suffix of the
// window's slots differs, so a change to one array usually calls for a look at the other.
const Row_c k_connectCtrlSubJobPreview_offlineToMainWindow[] = {
    CTRL_ROW(CtrlSubJobPreview_offline, signalShowDialogCenter, MainWindow, slotShowDialogCenter_Preview_offline),
    CTRL_ROW(CtrlSubJobPreview_offline, signalMoveDialogToCenter, MainWindow, slotMoveDialogToCenter_Preview_offline),
};
// Beyond the six rows it shares with the result drive, this controller also hands job commits and
// uploads to the window, nine rows up in all. The last row is the middle of the refresh path:
// CtrlUploadProjectFile tells the window, the window signals this controller, and the controller's
// signalUpdateOfflineSkyDrive goes to FormSkyDrive_offline.
const Row_c k_connectCtrlSkyDrive_offlineAndMainWindow[] = {
    CTRL_ROW(CtrlSkyDrive_offline, signalDialogShowMessage_askDownload, MainWindow, slotDialogShowMessage_askDownload),
    CTRL_ROW(CtrlSkyDrive_offline, signalDialogShowMessage_askDownload1, MainWindow, slotDialogShowMessage_askDownload1),
    CTRL_ROW(CtrlSkyDrive_offline, signalDialogShowMessage_askDownload2, MainWindow, slotDialogShowMessage_askDownload2),
    CTRL_ROW(CtrlSkyDrive_offline, signalDialogShowMessage1, MainWindow, slotDialogShowMessage1),
    CTRL_ROW(CtrlSkyDrive_offline, signalTrayIconShowMessage, MainWindow, slotTrayIconShowMessage),
    CTRL_ROW(CtrlSkyDrive_offline, signalDialogShowMessage_askDownload_batch, MainWindow, slotDialogShowMessage_askDownload_batch),
    CTRL_ROW(CtrlSkyDrive_offline, signalCommitJob, MainWindow, slotCommitJob_offline),
    CTRL_ROW(CtrlSkyDrive_offline, signalCommitJob_multi, MainWindow, slotCommitJob_multi_offline),
    CTRL_ROW(CtrlSkyDrive_offline, signalUpload, MainWindow, slotUpload_offlineSkyDrive),
    CTRL_ROW(MainWindow, signalUpdateOfflineSkyDrive, CtrlSkyDrive_offline, slotUpdateOfflineSkyDrive),
};
// ProjectMode is a sender in its own right and reaches this controller without the window. The
// controller has a signal of the same name towards its form, so the project's details have a
// second hop in k_connectFormSkyDrive_offlineAndCtrlSkyDrive_offline.
const Row_c k_connectProjectModeToCtrlSkyDrive_offline[] = {
    CTRL_ROW(ProjectMode, signalInitProjectInfo, CtrlSkyDrive_offline, slotInitProjectInfo),
};
// Four requests go out and three signals return. Data arrives at slotRecvData and progress at
// slotUpdateProgress, while signalNeedUpdateData_OrderOnline carries the need for a refresh to the
// form's slotRefreshOrderList. That slot has a second sender, CtrlMainWindow, in
// k_connectCtrlMainWindowToFormOrderList_online, so it can run without this controller having
// asked.
const Row_c k_connectFormOrderList_onlineAndCtrlOrderList_online[] = {
    CTRL_ROW(FormOrderList_online, signalRefreshOrderList, CtrlOrderList_online, slotRefreshOrder),
    CTRL_ROW(FormOrderList_online, signalSearchOrder, CtrlOrderList_online, slotSendSearchOrder),
    CTRL_ROW(FormOrderList_online, signalGetJobCancelCharge, CtrlOrderList_online, slotGetJobCancelCharge),
    CTRL_ROW(FormOrderList_online, signalMoveToSkyDrive, CtrlOrderList_online, slotMoveToSkyDrive),
    CTRL_ROW(CtrlOrderList_online, signalRecvData_OrderOnline, FormOrderList_online, slotRecvData),
    CTRL_ROW(CtrlOrderList_online, signalNeedUpdateData_OrderOnline, FormOrderList_online, slotRefreshOrderList),
    CTRL_ROW(CtrlOrderList_online, signalUpdateProgress, FormOrderList_online, slotUpdateProgress),
};
// Asks for an order's sub-jobs from the order list. The receiving slot ends in _fromOrderList
// because FormSubJobList_online has a signal of the same name that goes to the _fromSubJobList
// slot. No row answers the order list: the data goes to the sub-job form.
const Row_c k_connectFormOrderList_onlineToCtrlSubJobList_online[] = {
    CTRL_ROW(FormOrderList_online, signalGetSubJobList, CtrlSubJobList_online, slotRequestSubJobList_fromOrderList),
};
// A request with no reply to its sender: the detail controller answers to FormOrderDetail with the
// data and to the window with the dialog's text and showing.
const Row_c k_connectFormOrderList_onlineToCtrlOrderDetail_online[] = {
    CTRL_ROW(FormOrderList_online, signalGetOrderDetail, CtrlOrderDetail_online, slotRequestOrderDetail),
};
// Lets the main window's controller act on the order list although another controller serves that
// form. It can clear the query conditions and call for a refresh; both are separate signals, so
// clearing does not by itself reach the refresh slot through this table.
const Row_c k_connectCtrlMainWindowToFormOrderList_online[] = {
    CTRL_ROW(CtrlMainWindow, signalClearQueryConditions, FormOrderList_online, slotClearQueryConditions),
    CTRL_ROW(CtrlMainWindow, signalNeedUpdateData_OrderOnline, FormOrderList_online, slotRefreshOrderList),
};
// Two requests go out and four kinds of answer return: the list, its summary information, the
// result of a cancel, and a failure, which lands on slotSubJobListRefused.
// slotGetSubJobCancelCharge is also called by CtrlSubJobCancelCharge, in
// k_connectSubJobCancelCharge, so it cannot assume that the form is the caller.
const Row_c k_connectFormSubJobList_onlineAndCtrlSubJobList_online[] = {
    CTRL_ROW(FormSubJobList_online, signalGetSubJobList, CtrlSubJobList_online, slotRequestSubJobList_fromSubJobList),
    CTRL_ROW(FormSubJobList_online, signalGetSubJobCancelCharge, CtrlSubJobList_online, slotGetSubJobCancelCharge),
    CTRL_ROW(CtrlSubJobList_online, signalRecvData_SubJobList, FormSubJobList_online, slotRecvData),
    CTRL_ROW(CtrlSubJobList_online, signalRecvData_SubJobListInfo, FormSubJobList_online, slotRecvData_SubJobListInfo),
    CTRL_ROW(CtrlSubJobList_online, signalRecvData_CancelSubJob, FormSubJobList_online, slotRecvData_CancelSubJob),
    CTRL_ROW(CtrlSubJobList_online, signalSubJobListFailed, FormSubJobList_online, slotSubJobListRefused),
};
// CTRL_ROW_OF is CTRL_ROW with the argument types written out after the slot. A pointer to an
// overloaded member is ambiguous until its parameters are known, and here QString, qint64, qint64
// say which one is meant. The list of types has to follow any change to the signature.
const Row_c k_connectFormSubJobList_onlineToCtrlSubJobPreview_online[] = {
    CTRL_ROW_OF(FormSubJobList_online, signalPreview, CtrlSubJobPreview_online, slotGetPreview_fromSubJobList, QString, qint64, qint64),
};
// signalSetPic and slotSetPic both exist for QImage and for QString, so each overload needs its
// own row with its type. With one of the two removed, the code would still build, but whatever the
// controller sends in that form would no longer reach the preview. The other members need no
// types.
const Row_c k_connectFormSubJobPreview_onlineAndCtrlSubJobPreview_online[] = {
    CTRL_ROW(FormSubJobPreview_online, signalGetPreview, CtrlSubJobPreview_online, slotGetPreview_fromPreview),
    CTRL_ROW_OF(CtrlSubJobPreview_online, signalSetPic, FormSubJobPreview_online, slotSetPic, QImage),
    CTRL_ROW_OF(CtrlSubJobPreview_online, signalSetPic, FormSubJobPreview_online, slotSetPic, QString),
    CTRL_ROW(CtrlSubJobPreview_online, signalSetBtn, FormSubJobPreview_online, slotSetBtn),
    CTRL_ROW(CtrlSubJobPreview_online, signalSetName, FormSubJobPreview_online, slotSetName),
};
// The first row is a CTRL_ROW_OF with nothing after the slot: the empty list of types means the
// members that take no arguments. Clearing, filling and failing are three separate signals, so the
// form can drop the previous order before the next one arrives or is refused.
const Row_c k_connectCtrlOrderDetail_onlineToFormOrderDetail[] = {
    CTRL_ROW_OF(CtrlOrderDetail_online, signalClearOrderDetail, FormOrderDetail, slotClearOrderDetail),
    CTRL_ROW(CtrlOrderDetail_online, signalSetOrderDetail, FormOrderDetail, slotSetOrderDetail),
    CTRL_ROW(CtrlOrderDetail_online, signalOrderDetailFailed, FormOrderDetail, slotOrderDetailFailed),
};
// FormJobCancelCharge and FormSubJobCancelCharge are two roles of one class,
// FormCancelOrderCharge. Which of the class's signals are heard therefore depends on the role: the
// job dialog is connected by signalChangeOrderState and signalHideJobCancelChargeDlg, the sub-job
// dialog by signalCancel and signalHideSubJobCancelChargeDlg. A new signal in the class needs a
// row for each role that should use it.
const Row_c k_connectFormJobCancelChargeAndCtrlJobCancelCharge[] = {
    CTRL_ROW(FormJobCancelCharge, signalChangeOrderState, CtrlJobCancelCharge, slotCancelOrder),
    CTRL_ROW(FormJobCancelCharge, signalStopTimer, CtrlJobCancelCharge, slotStopTimer),
    CTRL_ROW(FormJobCancelCharge, signalHideJobCancelChargeDlg, CtrlJobCancelCharge, slotHideJobCancelChargeDlg),
    CTRL_ROW(CtrlJobCancelCharge, signalRecvData_JobCancelCharge, FormJobCancelCharge, slotRecvData_JobCancelCharge),
};
// The fourth row is the only one in the whole table that runs from controller to controller: it
// asks CtrlSubJobList_online for the charge again. This is why the function has three members
// instead of two. The last row ends at slotRecvData_JobCancelCharge, the same slot that the job
// dialog uses, because both roles share the form class and its display.
const Row_c k_connectSubJobCancelCharge[] = {
    CTRL_ROW(FormSubJobCancelCharge, signalCancel, CtrlSubJobCancelCharge, slotCancel),
    CTRL_ROW(FormSubJobCancelCharge, signalStopTimer, CtrlSubJobCancelCharge, slotStopTimer),
    CTRL_ROW(FormSubJobCancelCharge, signalHideSubJobCancelChargeDlg, CtrlSubJobCancelCharge, slotHideSubJobCancelChargeDlg),
    CTRL_ROW(CtrlSubJobCancelCharge, signalSendRefreshSubJobCancelCharge, CtrlSubJobList_online, slotGetSubJobCancelCharge),
    CTRL_ROW(CtrlSubJobCancelCharge, signalRecvData_SubJobCancelCharge, FormSubJobCancelCharge, slotRecvData_JobCancelCharge),
};
// Two controllers feed one form: reasons for an order and reasons for a sub-job arrive at the same
// slot, so the form has to tell the cases apart by the arguments alone. The choice and the hiding
// then go to CtrlCancelReason, which makes four members in all, the largest set in the table.
const Row_c k_connectCancelReason[] = {
    CTRL_ROW(CtrlOrderList_online, signalCancelReasons, FormCancelReason, slotRecvJobCancelReasonData),
    CTRL_ROW(CtrlSubJobList_online, signalCancelReasons, FormCancelReason, slotRecvJobCancelReasonData),
    CTRL_ROW(FormCancelReason, signalSendSaveSelectedReasons, CtrlCancelReason, slotSendCancelReason),
    CTRL_ROW(FormCancelReason, signalHideCancelReasonDlg, CtrlCancelReason, slotHideCancelReasonDlg),
};
// The remaining time flows down to the dialog while its two buttons' requests flow up. Hiding and
// going to the charge page take two hops, form to controller here and controller to window in
// k_connectMainWindowAndCtrlAlipay. The timer behind the countdown is started by the window, not
// by this form.
const Row_c k_connectCtrlAlipayAndFormAlipay[] = {
    CTRL_ROW(CtrlAlipay, signalShowLeftTime, FormAlipay, slotShowLeftTime),
    CTRL_ROW(FormAlipay, signalHideAlipayDlg, CtrlAlipay, slotHideAlipayDlg),
    CTRL_ROW(FormAlipay, signalGoToChargeWeb, CtrlAlipay, slotGoToChargeWeb),
};
// One way only: the form sends the upload and hears nothing back through this table. Messages, the
// override question and the hiding of the dialog go from the controller to the window.
const Row_c k_connectFormUploadProjectFileToCtrlUploadProjectFile[] = {
    CTRL_ROW(FormUploadProjectFile, signalUploadFile, CtrlUploadProjectFile, slotUploadProjectFile),
};
// Refreshing and deleting both have the form as sender, and the messages come back by
// signalShowMessage. The switch for polling does not belong to the form; it comes from the window.
const Row_c k_connectFormMsgCenterAndCtrlMsgCenter[] = {
    CTRL_ROW(FormMsgCenter, signalRefreshMsg, CtrlMsgCenter, slotRefresh),
    CTRL_ROW(FormMsgCenter, signalSendDelMsg, CtrlMsgCenter, slotSendDelMsg),
    CTRL_ROW(CtrlMsgCenter, signalShowMessage, FormMsgCenter, slotShowMessage),
};
// The form commands and the controller reports, with four rows up and five down. Removal shows the
// pattern: signalRemove asks for it, and signalUploadRemoved is what tells the form that an upload
// has gone. Completion and removal have signals of their own, apart from signalUploadChanged, so
// the form can take a row out instead of updating it.
const Row_c k_connectFormUploadingAndCtrlUploading[] = {
    CTRL_ROW(FormUploading, signalUpload, CtrlUploading, slotUpload),
    CTRL_ROW(FormUploading, signalSuspend, CtrlUploading, slotSuspend),
    CTRL_ROW(FormUploading, signalRemove, CtrlUploading, slotRemove),
    CTRL_ROW(FormUploading, signalGetMore, CtrlUploading, slotGetMore),
    CTRL_ROW(CtrlUploading, signalRecvNewData, FormUploading, slotRecvNewData),
    CTRL_ROW(CtrlUploading, signalUploadComplete, FormUploading, slotUploadComplete),
    CTRL_ROW(CtrlUploading, signalUploadRemoved, FormUploading, slotUploadRemoved),
    CTRL_ROW(CtrlUploading, signalClearData, FormUploading, slotClearData),
    CTRL_ROW(CtrlUploading, signalUploadChanged, FormUploading, slotUploadChanged),
};
// Row for row the same as the uploading rows, with Download in place of Upload in the names. A new
// kind of report for one transfer list will usually need its counterpart here or there, as the two
// pairs share no code in this table.
const Row_c k_connectFormDownloadingAndCtrlDownloading[] = {
    CTRL_ROW(FormDownloading, signalDownload, CtrlDownloading, slotDownload),
    CTRL_ROW(FormDownloading, signalSuspend, CtrlDownloading, slotSuspend),
    CTRL_ROW(FormDownloading, signalRemove, CtrlDownloading, slotRemove),
    CTRL_ROW(FormDownloading, signalGetMore, CtrlDownloading, slotGetMore),
    CTRL_ROW(CtrlDownloading, signalRecvNewData, FormDownloading, slotRecvNewData),
    CTRL_ROW(CtrlDownloading, signalDownloadComplete, FormDownloading, slotDownloadComplete),
    CTRL_ROW(CtrlDownloading, signalDownloadRemoved, FormDownloading, slotDownloadRemoved),
    CTRL_ROW(CtrlDownloading, signalClearData, FormDownloading, slotClearData),
    CTRL_ROW(CtrlDownloading, signalDownloadChanged, FormDownloading, slotDownloadChanged),
};
// New data has two rows because the place matters: signalRecvNewData_append and
// signalRecvNewData_insert lead to different slots of the form. Removing one entry and clearing
// them all are also kept apart in both directions, signalRemove with signalRemoveData and
// signalClearAll with signalClearData.
const Row_c k_connectFormTransferCompleteAndCtrlTransferComplete[] = {
    CTRL_ROW(FormTransferComplete, signalGetMore, CtrlTransferComplete, slotGetMore),
    CTRL_ROW(FormTransferComplete, signalRemove, CtrlTransferComplete, slotRemove),
    CTRL_ROW(FormTransferComplete, signalClearAll, CtrlTransferComplete, slotClearAll),
    CTRL_ROW(CtrlTransferComplete, signalRecvNewData_append, FormTransferComplete, slotRecvNewData_append),
    CTRL_ROW(CtrlTransferComplete, signalRecvNewData_insert, FormTransferComplete, slotRecvNewData_insert),
    CTRL_ROW(CtrlTransferComplete, signalRemoveData, FormTransferComplete, slotRemoveData),
    CTRL_ROW(CtrlTransferComplete, signalClearData, FormTransferComplete, slotClearData),
};
// Listing has three requests, for a folder, for the root and for the root of an order, but the
// answers share one data slot and one error slot, so a reply does not show by its slot which
// request it belongs to. signalMoveToSkyDriveByOrder at the end is the last hop of the path that
// starts in the order list.
const Row_c k_connectFormSkyDrive_onlineAndCtrlSkyDrive_online[] = {
    CTRL_ROW(FormSkyDrive_online, signalSendSkyDriveRequest_Online, CtrlSkyDrive_online, slotSendSkyDriveRequest_Online),
    CTRL_ROW(FormSkyDrive_online, signalSendSkyDriveRootRequest_Online, CtrlSkyDrive_online, slotSendSkyDriveRootRequest_Online),
    CTRL_ROW(FormSkyDrive_online, signalSendSkyDriveRootByOrderRequest_Online, CtrlSkyDrive_online, slotSendSkyDriveRootByOrderRequest_Online),
    CTRL_ROW(FormSkyDrive_online, signalDownload, CtrlSkyDrive_online, slotDownload_OnlineSkyDrive),
    CTRL_ROW(FormSkyDrive_online, signalDownload_batch, CtrlSkyDrive_online, slotDownload_batch),
    CTRL_ROW(FormSkyDrive_online, signalBackToOrderList, CtrlSkyDrive_online, slotBackToOrderList),
    CTRL_ROW(CtrlSkyDrive_online, signalRecvData_OnlineSkyDrive, FormSkyDrive_online, slotRecvData),
    CTRL_ROW(CtrlSkyDrive_online, signalRecvDataErr_OnlineSkyDrive, FormSkyDrive_online, slotRecvDataErr),
    CTRL_ROW(CtrlSkyDrive_online, signalUpdate, FormSkyDrive_online, slotUpdate),
    CTRL_ROW(CtrlSkyDrive_online, signalMoveToSkyDriveByOrder, FormSkyDrive_online, slotMoveToSkyDriveByOrder),
};
// Five requests and five answers. The project's result id is asked for by
// signalSendGetProjectResultId and comes back by signalRecvProjectResultId to slotRecvProjectId, a
// slot name the other offline drive form uses too. Deleting has its own answer,
// signalRecvRemoveResult_OfflineSkyDrive, apart from the list's data and error slots.
const Row_c k_connectFormSkyDrive_offline_resultAndCtrlSkyDrive_offline_result[] = {
    CTRL_ROW(FormSkyDrive_offline_result, signalSendSkyDriveRequest_Offline, CtrlSkyDrive_offline_result, slotSendSkyDriveRequest_Offline),
    CTRL_ROW(FormSkyDrive_offline_result, signalDelete, CtrlSkyDrive_offline_result, slotDelete_offlineSkyDrive),
    CTRL_ROW(FormSkyDrive_offline_result, signalDownload, CtrlSkyDrive_offline_result, slotDownload_OfflineSkyDrive),
    CTRL_ROW(FormSkyDrive_offline_result, signalDownload_batch, CtrlSkyDrive_offline_result, slotDownload_batch),
    CTRL_ROW(FormSkyDrive_offline_result, signalSendGetProjectResultId, CtrlSkyDrive_offline_result, slotSendGetProjectResultId),
    CTRL_ROW(CtrlSkyDrive_offline_result, signalRecvData_OfflineSkyDrive, FormSkyDrive_offline_result, slotRecvData),
    CTRL_ROW(CtrlSkyDrive_offline_result, signalRecvDataErr_OfflineSkyDrive, FormSkyDrive_offline_result, slotRecvDataErr),
    CTRL_ROW(CtrlSkyDrive_offline_result, signalRecvRemoveResult_OfflineSkyDrive, FormSkyDrive_offline_result, slotRecvRemoveResult),
    CTRL_ROW(CtrlSkyDrive_offline_result, signalInitProjectInfo, FormSkyDrive_offline_result, slotInitProjectInfo),
    CTRL_ROW(CtrlSkyDrive_offline_result, signalRecvProjectResultId, FormSkyDrive_offline_result, slotRecvProjectId),
};
// The largest array of rows: eight up, six down. It has what the result drive has, with
// signalSendGetProjectId and signalRecvProjectId for the id, and adds job commits, upload and
// refresh. A commit only passes through the controller's side of this array: form to slotCommitJob
// here, then the controller's own signalCommitJob to the window's slotCommitJob_offline.
const Row_c k_connectFormSkyDrive_offlineAndCtrlSkyDrive_offline[] = {
    CTRL_ROW(FormSkyDrive_offline, signalSendSkyDriveRequest_Offline, CtrlSkyDrive_offline, slotSendSkyDriveRequest_Offline),
    CTRL_ROW(FormSkyDrive_offline, signalDelete, CtrlSkyDrive_offline, slotDelete_offlineSkyDrive),
    CTRL_ROW(FormSkyDrive_offline, signalDownload, CtrlSkyDrive_offline, slotDownload_OfflineSkyDrive),
    CTRL_ROW(FormSkyDrive_offline, signalDownload_batch, CtrlSkyDrive_offline, slotDownload_batch),
    CTRL_ROW(FormSkyDrive_offline, signalSendGetProjectId, CtrlSkyDrive_offline, slotSendGetProjectId),
    CTRL_ROW(FormSkyDrive_offline, signalCommitJob, CtrlSkyDrive_offline, slotCommitJob),
    CTRL_ROW(FormSkyDrive_offline, signalCommitJob_multi, CtrlSkyDrive_offline, slotCommitJob_multi),
    CTRL_ROW(FormSkyDrive_offline, signalUpload, CtrlSkyDrive_offline, slotUpload),
    CTRL_ROW(CtrlSkyDrive_offline, signalRecvData_OfflineSkyDrive, FormSkyDrive_offline, slotRecvData),
    CTRL_ROW(CtrlSkyDrive_offline, signalRecvDataErr_OfflineSkyDrive, FormSkyDrive_offline, slotRecvDataErr),
    CTRL_ROW(CtrlSkyDrive_offline, signalRecvRemoveResult_OfflineSkyDrive, FormSkyDrive_offline, slotRecvRemoveResult),
    CTRL_ROW(CtrlSkyDrive_offline, signalInitProjectInfo, FormSkyDrive_offline, slotInitProjectInfo),
    CTRL_ROW(CtrlSkyDrive_offline, signalRecvProjectId, FormSkyDrive_offline, slotRecvProjectId),
    CTRL_ROW(CtrlSkyDrive_offline, signalUpdateOfflineSkyDrive, FormSkyDrive_offline, slotUpdateOfflineSkyDrive),
};
// Unlike the online list, where cancelling begins with a request for the charge, the offline form
// sends signalCancel directly and no charge dialog takes part. signalRecvUpdateSubJobListRequest
// carries no list slot with it; it reaches the form's slot for update requests, separate from
// slotRecvData.
const Row_c k_connectFormSubJobList_offlineAndCtrlSubJobList_offline[] = {
    CTRL_ROW(FormSubJobList_offline, signalGetSubJobList, CtrlSubJobList_offline, slotRequestSubJobList_fromSubJobList),
    CTRL_ROW(FormSubJobList_offline, signalCancel, CtrlSubJobList_offline, slotCancel),
    CTRL_ROW(CtrlSubJobList_offline, signalRecvData_SubJobList, FormSubJobList_offline, slotRecvData),
    CTRL_ROW(CtrlSubJobList_offline, signalRecvData_SubJobListInfo, FormSubJobList_offline, slotRecvData_SubJobListInfo),
    CTRL_ROW(CtrlSubJobList_offline, signalSubJobListFailed, FormSubJobList_offline, slotSubJobListRefused),
    CTRL_ROW(CtrlSubJobList_offline, signalRecvUpdateSubJobListRequest, FormSubJobList_offline, slotRecvUpdateSubJobListRequest),
};
// Offline twin of the order list's request: the controller keeps separate slots for requests from
// the job list and from the sub-job list, and the answer goes to FormSubJobList_offline in either
// case.
const Row_c k_connectFormJobList_offlineToCtrlSubJobList_offline[] = {
    CTRL_ROW(FormJobList_offline, signalGetSubJobList, CtrlSubJobList_offline, slotRequestSubJobList_fromOrderList),
};
// The same two-overload rule as in the online preview applies: one signalSetPic row for QImage and
// one for QString. The form class is the same one as online, so a change to slotSetPic, slotSetBtn
// or slotSetName touches both arrays.
const Row_c k_connectFormSubJobPreview_offlineAndCtrlSubJobPreview_offline[] = {
    CTRL_ROW(FormSubJobPreview_offline, signalGetPreview, CtrlSubJobPreview_offline, slotGetPreview_fromPreview),
    CTRL_ROW_OF(CtrlSubJobPreview_offline, signalSetPic, FormSubJobPreview_offline, slotSetPic, QImage),
    CTRL_ROW_OF(CtrlSubJobPreview_offline, signalSetPic, FormSubJobPreview_offline, slotSetPic, QString),
    CTRL_ROW(CtrlSubJobPreview_offline, signalSetBtn, FormSubJobPreview_offline, slotSetBtn),
    CTRL_ROW(CtrlSubJobPreview_offline, signalSetName, FormSubJobPreview_offline, slotSetName),
};
// First way into the offline preview, from the sub-job list; the second is signalGetPreview from
// the preview form itself. A plain CTRL_ROW does here, where the online counterpart has to spell
// out its argument types.
const Row_c k_connectFormSubJobList_offlineToCtrlSubJobPreview_offline[] = {
    CTRL_ROW(FormSubJobList_offline, signalPreview, CtrlSubJobPreview_offline, slotGetPreview_fromSubJobList),
};

// Requests and answers alternate. Projects are asked for by signalSendProjectList and come back to
// slotProjectPage; a project's detail has two possible outcomes, slotProjectDetail or
// slotProjectDetailRefused, and ProjectMode has to handle both to finish a request.
const Row_c k_connectProjectModeAndCtrlProjectList_offline[] = {
    CTRL_ROW(ProjectMode, signalSendProjectList, CtrlProjectList_offline, slotRequestProjects),
    CTRL_ROW(CtrlProjectList_offline, signalRecvData_Project, ProjectMode, slotProjectPage),
    CTRL_ROW(ProjectMode, signalSendProjectDetail, CtrlProjectList_offline, slotRequestProjectDetail),
    CTRL_ROW(CtrlProjectList_offline, signalRecvProjectDetail, ProjectMode, slotProjectDetail),
    CTRL_ROW(CtrlProjectList_offline, signalProjectDetailRefused, ProjectMode, slotProjectDetailRefused),
};
// ProjectMode sends the job requests although FormJobList_offline is also tied to this controller.
// The data reaches slotJobPage and signalJobListAnswered is a separate notice, so neither slot can
// stand in for the other. A refusal takes another route, to the form, in
// k_connectCtrlJobList_offlineToFormJobList_offline.
const Row_c k_connectProjectModeAndCtrlJobList_offline[] = {
    CTRL_ROW(ProjectMode, signalSendOrderRequest_Offline, CtrlJobList_offline, slotRequestJobs),
    CTRL_ROW(ProjectMode, signalSendChangeOrderStateRequest_offline, CtrlJobList_offline, slotChangeOrderState),
    CTRL_ROW(CtrlJobList_offline, signalJobListAnswered, ProjectMode, slotJobListAnswered),
    CTRL_ROW(CtrlJobList_offline, signalRecvData_OrderOffline, ProjectMode, slotJobPage),
};
// The form only listens here: it is told to refresh or that the list was refused. It has no row
// for sending to this controller, since the requests for jobs go out from ProjectMode.
const Row_c k_connectCtrlJobList_offlineToFormJobList_offline[] = {
    CTRL_ROW(CtrlJobList_offline, signalNeedUpdateData_OrderOffline, FormJobList_offline, slotRefreshOrderList),
    CTRL_ROW(CtrlJobList_offline, signalJobListRefused, FormJobList_offline, slotJobListRefused),
};
// Shares the window's slotRefreshAccount with CtrlOrderList_online, so online and offline job
// changes lead to the same refresh. The window's own request for the account then has its row to
// CtrlMainWindow in the first array.
const Row_c k_connectCtrlJobList_offlineToMainWindow[] = {
    CTRL_ROW(CtrlJobList_offline, signalRefreshAccount, MainWindow, slotRefreshAccount),
};

} // namespace

// Gives out one shared, read-only table. As a function-local static it is built on the first call,
// and later calls return the same object. The row arrays are private to this source file, so an
// array without an entry here would connect nothing.
const QVector<ctrlwiring::Function_c> &functions()
{
    // An entry holds the function's name, the roles that are its members, its first row and its
    // row count. The members name every role the rows use: connectCancelReason lists four because
    // its rows have two list controllers, one form and CtrlCancelReason. A row with a new role
    // needs that role added here. std::size takes the count from the array itself, for instance 13
    // for the first entry, so adding a row needs no second edit, but pointer and count must name
    // the same array.
    static const QVector<ctrlwiring::Function_c> table = {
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
        {"connectProjectModeToCtrlSkyDrive_offline", {R::ProjectMode, R::CtrlSkyDrive_offline}, k_connectProjectModeToCtrlSkyDrive_offline, int(std::size(k_connectProjectModeToCtrlSkyDrive_offline))},
        {"connectProjectModeAndCtrlProjectList_offline", {R::ProjectMode, R::CtrlProjectList_offline}, k_connectProjectModeAndCtrlProjectList_offline, int(std::size(k_connectProjectModeAndCtrlProjectList_offline))},
        {"connectProjectModeAndCtrlJobList_offline", {R::ProjectMode, R::CtrlJobList_offline}, k_connectProjectModeAndCtrlJobList_offline, int(std::size(k_connectProjectModeAndCtrlJobList_offline))},
        {"connectCtrlJobList_offlineToFormJobList_offline", {R::FormJobList_offline, R::CtrlJobList_offline}, k_connectCtrlJobList_offlineToFormJobList_offline, int(std::size(k_connectCtrlJobList_offlineToFormJobList_offline))},
        {"connectCtrlJobList_offlineToMainWindow", {R::MainWindow, R::CtrlJobList_offline}, k_connectCtrlJobList_offlineToMainWindow, int(std::size(k_connectCtrlJobList_offlineToMainWindow))},
        {"connectFormSubJobList_offlineToCtrlSubJobPreview_offline", {R::FormSubJobList_offline, R::CtrlSubJobPreview_offline}, k_connectFormSubJobList_offlineToCtrlSubJobPreview_offline, int(std::size(k_connectFormSubJobList_offlineToCtrlSubJobPreview_offline))},
    };
    // A reference stays valid for the rest of the program, and so do the row pointers inside it,
    // since the arrays have static storage.
    return table;
}

} // namespace screenwiring
