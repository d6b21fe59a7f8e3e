// The controllers' wiring as data: the wiring functions between the builders, the dispatchers and
// the controllers, with the members each joins and its typed rows. The rows that reach the main
// window and its screens are View's (ScreenWiringTable.cpp).

#include "ControllerWiring.h"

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
#include "FileUploadTable.h"
#include "RecvProcess.h"
#include "RecvProcess_FileDownload.h"
#include "RecvProcess_FileUpload.h"
#include "RecvProcess_WebDisk.h"
#include "SendProcess.h"
#include "SendProcess_FileDownload.h"
#include "SendProcess_FileUpload.h"
#include "SendProcess_WebDisk.h"
#include "TablesProcess.h"

#include <iterator>

namespace ctrlwiring {

namespace {

using R = Role;

// Each row holds two roles, a text and the address of a joinRow instance, all known at compile
// time, so the arrays are ready whenever functions() is first called. Taking pointers to members
// needs the complete classes, hence a header for each class named in a row. The rows end in
// AutoConnections: a slot runs at once when its object lives on the emitting thread and is queued
// otherwise, so a new signal's argument types must be ones Qt can queue.
const Row_c k_connectCtrlMainWindowToSendProcess[] = {
    CTRL_ROW(CtrlMainWindow, signalDeleteOrder, SendProcess, slotSendDelOrdersRequest),
    CTRL_ROW(CtrlMainWindow, signalRefreshAccount, SendProcess, slotSendQueryAccount),
    CTRL_ROW(CtrlMainWindow, signalSendGetNetTestUrl, SendProcess, slotSendGetNetTestUrl),
    CTRL_ROW(CtrlMainWindow, signalSendGetRenderResult, SendProcess, slotSendGetRenderResult),
    CTRL_ROW(CtrlMainWindow, signalOrderStartUploadConfirm, SendProcess, slotOrderStartUploadConfirm),
};
// The charge request for an order leaves from the order list, not from CtrlJobCancelCharge. That
// controller gets the order replies by its own row from RecvProcess, so both functions must have
// run before a charge can be asked for and shown.
const Row_c k_connectCtrlOrderList_onlineToSendProcess[] = {
    CTRL_ROW(CtrlOrderList_online, signalSendOrderRequest, SendProcess, slotSendOrderRequest),
    CTRL_ROW(CtrlOrderList_online, signalSendGetJobCancelChargeRequest, SendProcess, slotSendGetJobCancelChargeRequest),
};
// CtrlJobList_offline has a signal of the same name, joined to
// slotSendChangeOrderStateRequest_Offline. The row alone decides which of the two requests goes
// out.
const Row_c k_connectCtrlJobCancelChargeToSendProcess[] = {
    CTRL_ROW(CtrlJobCancelCharge, signalSendChangeOrderStateRequest, SendProcess, slotSendChangeOrderStateRequest),
};
// CtrlSubJobList_offline also has a signalSendCancelSubJob, joined to the slot with the _Offline
// suffix; keep the two apart when copying a row.
const Row_c k_connectCtrlSubJobCancelChargeToSendProcess[] = {
    CTRL_ROW(CtrlSubJobCancelCharge, signalSendCancelSubJob, SendProcess, slotSendCancelSubJobRequest),
};
// One small function for one pair of members: a controller that is not there yet holds up its own
// rows and leaves the other controllers' rows alone.
const Row_c k_connectCtrlCancelReasonToSendProcess[] = {
    CTRL_ROW(CtrlCancelReason, signalSaveJobCancelReason, SendProcess, slotSendJobCancelReason),
};
// The third row asks for the charge of a sub-job from the list, while CtrlSubJobCancelCharge
// listens for order replies through its own function. Dropping it would leave that controller with
// no request from this table to wait for.
const Row_c k_connectCtrlSubJobList_onlineToSendProcess[] = {
    CTRL_ROW(CtrlSubJobList_online, signalSendGetSubJobList, SendProcess, slotSendGetSubJobList_Online),
    CTRL_ROW(CtrlSubJobList_online, signalSendGetSubJobListInfo, SendProcess, slotSendGetSubJobListInfo_Online),
    CTRL_ROW(CtrlSubJobList_online, signalSendGetSubJobCancelChargeRequest, SendProcess, slotSendGetSubJobCancelChargeRequest),
};
// The signal carries no mode in its name, the slot does. CtrlSubJobPreview_offline emits a signal
// of the same name to the _Offline slot.
const Row_c k_connectCtrlSubJobPreview_onlineToSendProcess[] = {
    CTRL_ROW(CtrlSubJobPreview_online, signalSendPreview, SendProcess, slotSendPreviewSubJob_Online),
};
// Plain CTRL_ROW cannot take the address of an overloaded member, so QString picks the overload at
// both ends. The match is exact: an overload taking const QString & would not be found by this
// row. The text in the record leaves the argument types out.
const Row_c k_connectCtrlOrderDetail_onlineToSendProcess[] = {
    CTRL_ROW_OF(CtrlOrderDetail_online, signalGetOrderDetail, SendProcess, slotSendOrderDetail_Online, QString),
};
// Both requests go to one receiver, so a list request emitted after a deletion on the same thread
// is also handled after it.
const Row_c k_connectCtrlMsgCenterToSendProcess[] = {
    CTRL_ROW(CtrlMsgCenter, signalSendGetMsgData, SendProcess, slotSendGetMsgData),
    CTRL_ROW(CtrlMsgCenter, signalSendDelMsg, SendProcess, slotSendDelMsg),
};
// The online drive sends through two builders: its two root requests go here,
// signalSendSkyDriveRequest_Online goes to SendProcess_WebDisk. The wiring gives no order between
// requests that take different builders.
const Row_c k_connectCtrlSkyDrive_onlineToSendProcess[] = {
    CTRL_ROW(CtrlSkyDrive_online, signalSendSkyDriveRootByOrderRequest_Online, SendProcess, slotSendSkyDriveRootByOrderRequest_Online),
    CTRL_ROW(CtrlSkyDrive_online, signalSendSkyDriveRootRequest_Online, SendProcess, slotSendSkyDriveRootRequest_Online),
};
// The first two signals have the same names as those of CtrlSubJobList_online but end in the
// _Offline slots. Where the argument lists agree, the compiler cannot tell a row with the wrong
// suffix, so check the slot by eye.
const Row_c k_connectCtrlSubJobList_offlineToSendProcess[] = {
    CTRL_ROW(CtrlSubJobList_offline, signalSendGetSubJobList, SendProcess, slotSendGetSubJobList_Offline),
    CTRL_ROW(CtrlSubJobList_offline, signalSendGetSubJobListInfo, SendProcess, slotSendGetSubJobListInfo_Offline),
    CTRL_ROW(CtrlSubJobList_offline, signalSendCancelSubJob, SendProcess, slotSendCancelSubJobRequest_Offline),
};
// Projects exist here on the offline side alone; their replies come back by
// signalRecvProjectListData, apart from the order replies.
const Row_c k_connectCtrlProjectList_offlineToSendProcess[] = {
    CTRL_ROW(CtrlProjectList_offline, signalSendProjectList, SendProcess, slotSendProjectList),
    CTRL_ROW(CtrlProjectList_offline, signalSendProjectDetail, SendProcess, slotSendProjectDetail),
};
// Unlike the online side, where the list and the state change belong to CtrlOrderList_online and
// CtrlJobCancelCharge, one controller sends both requests here.
const Row_c k_connectCtrlJobList_offlineToSendProcess[] = {
    CTRL_ROW(CtrlJobList_offline, signalSendOrderRequest_Offline, SendProcess, slotSendOrderRequest_Offline),
    CTRL_ROW(CtrlJobList_offline, signalSendChangeOrderStateRequest, SendProcess, slotSendChangeOrderStateRequest_Offline),
};
// The counterpart of the online preview row: same signal name, another slot of the same builder.
const Row_c k_connectCtrlSubJobPreview_offlineToSendProcess[] = {
    CTRL_ROW(CtrlSubJobPreview_offline, signalSendPreview, SendProcess, slotSendPreviewSubJob_Offline),
};
// Two controllers can stop an order's uploads through this slot, the order list here and
// CtrlMainWindow in the next function. The slot sees the same call from either, so a change to its
// arguments has to be made in both signals.
const Row_c k_connectCtrlOrderList_onlineToSendProcess_WebDisk[] = {
    CTRL_ROW(CtrlOrderList_online, signalStopUploadingByOrder, SendProcess_WebDisk, slotStopUploadingByOrder),
};
// Separate from the order list's function so that each controller is joined as soon as it and the
// builder are there. Merged into one, either would wait for the other.
const Row_c k_connectCtrlMainWindowToSendProcess_WebDisk[] = {
    CTRL_ROW(CtrlMainWindow, signalStopUploadingByOrder, SendProcess_WebDisk, slotStopUploadingByOrder),
};
// The request and its reply both use the web disk pair: the answer arrives through
// RecvProcess_WebDisk::signalRecvUploadProjectFileData.
const Row_c k_connectCtrlUploadProjectFileToSendProcess_WebDisk[] = {
    CTRL_ROW(CtrlUploadProjectFile, signalSendUploadFileInfo, SendProcess_WebDisk, slotSendUploadFileInfo),
};
// The other half of the online drive's requests; the root requests go to SendProcess. Both
// functions must have run before the drive can send all three.
const Row_c k_connectCtrlSkyDrive_onlineToSendProcess_WebDisk[] = {
    CTRL_ROW(CtrlSkyDrive_online, signalSendSkyDriveRequest_Online, SendProcess_WebDisk, slotSendSkyDriveRequest_Online),
};
// The result drive and the plain offline drive use the same signal names for listing and deleting.
// Listing goes to a slot of its own for each, here the one ending in _result, while deleting
// shares slotSendSkyDriveRemove_Offline, so a change to that slot touches both controllers.
const Row_c k_connectCtrlSkyDrive_offline_resultToSendProcess_WebDisk[] = {
    CTRL_ROW(CtrlSkyDrive_offline_result, signalSendSkyDriveRequest_Offline, SendProcess_WebDisk, slotSendSkyDriveRequest_Offline_result),
    CTRL_ROW(CtrlSkyDrive_offline_result, signalSendSkyDriveDelete_Offline, SendProcess_WebDisk, slotSendSkyDriveRemove_Offline),
    CTRL_ROW(CtrlSkyDrive_offline_result, signalSendGetProjectResultId, SendProcess_WebDisk, slotSendGetResultFileIdByProjectNum),
};
// The third row differs from the result drive's in signal and slot alike: signalSendGetProjectId
// goes to slotSendGetFileIdByProjectNum, not to the slot for result files.
const Row_c k_connectCtrlSkyDrive_offlineToSendProcess_WebDisk[] = {
    CTRL_ROW(CtrlSkyDrive_offline, signalSendSkyDriveRequest_Offline, SendProcess_WebDisk, slotSendSkyDriveRequest_Offline),
    CTRL_ROW(CtrlSkyDrive_offline, signalSendSkyDriveDelete_Offline, SendProcess_WebDisk, slotSendSkyDriveRemove_Offline),
    CTRL_ROW(CtrlSkyDrive_offline, signalSendGetProjectId, SendProcess_WebDisk, slotSendGetFileIdByProjectNum),
};
// Uploading speaks to two builders. The cancellation goes to the web disk one, and its answer
// comes back by RecvProcess_WebDisk::signalRecvUploadCancel; suspending and stopping by id go to
// SendProcess_FileUpload.
const Row_c k_connectCtrlUploadingToSendProcess_WebDisk[] = {
    CTRL_ROW(CtrlUploading, signalUploadCancel, SendProcess_WebDisk, slotUploadCancel),
};
// Stopping by id is another path than stopping by order, which ends in SendProcess_WebDisk. A
// change to how uploads stop has to look at both builders.
const Row_c k_connectCtrlUploadingToSendProcess_FileUpload[] = {
    CTRL_ROW(CtrlUploading, signalSendFileUploadSuspend, SendProcess_FileUpload, slotSendFileUploadSuspend),
    CTRL_ROW(CtrlUploading, signalStopUploadingById, SendProcess_FileUpload, slotStopUploadingById),
};
// Downloading has this one outgoing row in the table, and no row from a dispatcher.
const Row_c k_connectCtrlDownloadingToSendProcess_FileDownload[] = {
    CTRL_ROW(CtrlDownloading, signalSendFileDownloadSuspend, SendProcess_FileDownload, slotSendFileDownloadSuspend),
};
// signalRecvOrderData fans out to seven controllers in this table, beginning here. Each gets the
// same emission, so each slot has to pick out its own replies and ignore the rest. Qt calls slots
// in the order they were connected, which shifts when a participant is handed over anew, so no
// receiver may count on running before another.
const Row_c k_connectRecvProcessToCtrlMainWindow[] = {
    CTRL_ROW(RecvProcess, signalRecvOrderData, CtrlMainWindow, slotRecvData),
    CTRL_ROW(RecvProcess, signalRecvSystemData, CtrlMainWindow, slotRecvSystemData),
};
// The charge controllers tell their replies from the others by command and serial number, the work
// of cancelcharge::read.
const Row_c k_connectRecvProcessToCtrlJobCancelCharge[] = {
    CTRL_ROW(RecvProcess, signalRecvOrderData, CtrlJobCancelCharge, slotRecvOrderData),
};
// Order and sub-job charges arrive on the same signal as well; a reply to one kind of query fails
// the command test of the other.
const Row_c k_connectRecvProcessToCtrlSubJobCancelCharge[] = {
    CTRL_ROW(RecvProcess, signalRecvOrderData, CtrlSubJobCancelCharge, slotRecvOrderData),
};
// The list shares slotRecvOrderData as a name with both charge controllers, but each is a member
// of its own class and each row joins its own.
const Row_c k_connectRecvProcessToCtrlOrderList_online[] = {
    CTRL_ROW(RecvProcess, signalRecvOrderData, CtrlOrderList_online, slotRecvOrderData),
};
// Sub-job replies of online orders travel on the order signal; those of projects have
// signalRecvProjectSubJobData to themselves.
const Row_c k_connectRecvProcessToCtrlSubJobList_online[] = {
    CTRL_ROW(RecvProcess, signalRecvOrderData, CtrlSubJobList_online, slotRecvSubJobData),
};
// Online previews also come on the order signal, whereas offline previews have their own.
const Row_c k_connectRecvProcessToCtrlSubJobPreview_online[] = {
    CTRL_ROW(RecvProcess, signalRecvOrderData, CtrlSubJobPreview_online, slotRecvPreviewData),
};
// The last of the seven receivers of signalRecvOrderData in this table.
const Row_c k_connectRecvProcessToCtrlOrderDetail_online[] = {
    CTRL_ROW(RecvProcess, signalRecvOrderData, CtrlOrderDetail_online, slotRecvData),
};
// Two signals end in one slot. The connections differ in their signal, so the unique check keeps
// both, and the slot has to tell a message list from a deletion by what it is given.
const Row_c k_connectRecvProcessToCtrlMsgCenter[] = {
    CTRL_ROW(RecvProcess, signalRecvMsgCenterData, CtrlMsgCenter, slotRecvData),
    CTRL_ROW(RecvProcess, signalRecvMsgDel, CtrlMsgCenter, slotRecvData),
};
// The slot ending in _bs takes what RecvProcess delivers; slotRecvSkyDriveData takes the signal of
// the same name from RecvProcess_WebDisk. The two sources stay apart at the controller because the
// rows name different slots.
const Row_c k_connectRecvProcessToCtrlSkyDrive_online[] = {
    CTRL_ROW(RecvProcess, signalRecvSkyDriveData, CtrlSkyDrive_online, slotRecvSkyDriveData_bs),
};
// From here on the project replies each have a signal of their own, so these four offline
// controllers are not called for the order frames.
const Row_c k_connectRecvProcessToCtrlSubJobList_offline[] = {
    CTRL_ROW(RecvProcess, signalRecvProjectSubJobData, CtrlSubJobList_offline, slotRecvSubJobData),
};
// The slot has the same name as the online preview's, in another class; the signal is what
// separates the two modes.
const Row_c k_connectRecvProcessToCtrlSubJobPreview_offline[] = {
    CTRL_ROW(RecvProcess, signalRecvProjectPreviewData, CtrlSubJobPreview_offline, slotRecvPreviewData),
};
// Answers both of the controller's requests, list and detail, if they are to arrive at all through
// this table: it has no other incoming row here.
const Row_c k_connectRecvProcessToCtrlProjectList_offline[] = {
    CTRL_ROW(RecvProcess, signalRecvProjectListData, CtrlProjectList_offline, slotRecvProjectListData),
};
// The single incoming row for a controller that sends two kinds of request, so list and
// state-change answers have no separate slots in this table.
const Row_c k_connectRecvProcessToCtrlJobList_offline[] = {
    CTRL_ROW(RecvProcess, signalRecvProjectJobData, CtrlJobList_offline, slotRecvJobData),
};
// First of the rows from the web disk dispatcher. It is a different object from RecvProcess, so
// these functions wait for it alone and run whether or not RecvProcess is there.
const Row_c k_connectRecvProcess_WebDiskToCtrlUploadProjectFile[] = {
    CTRL_ROW(RecvProcess_WebDisk, signalRecvUploadProjectFileData, CtrlUploadProjectFile, slotRecvData),
};
// The second source of the online drive, beside the _bs row from RecvProcess. Joining this signal
// to the _bs slot would still compile if the argument lists agree.
const Row_c k_connectRecvProcess_WebDiskToCtrlSkyDrive_online[] = {
    CTRL_ROW(RecvProcess_WebDisk, signalRecvSkyDriveData, CtrlSkyDrive_online, slotRecvSkyDriveData),
};
// Result files and plain files have separate signals, though both controllers name their slot
// slotRecvSkyDriveData. Swapping the two signals would show one drive's files in the other.
const Row_c k_connectRecvProcess_WebDiskToCtrlSkyDrive_offline_result[] = {
    CTRL_ROW(RecvProcess_WebDisk, signalRecvSkyDriveData_offline_result, CtrlSkyDrive_offline_result, slotRecvSkyDriveData),
};
// The pair of the row above it, for the plain offline drive; a listing for one drive does not
// reach the other through these rows.
const Row_c k_connectRecvProcess_WebDiskToCtrlSkyDrive_offline[] = {
    CTRL_ROW(RecvProcess_WebDisk, signalRecvSkyDriveData_offline, CtrlSkyDrive_offline, slotRecvSkyDriveData),
};
// Closes the round trip begun by signalUploadCancel, which leaves through SendProcess_WebDisk.
const Row_c k_connectRecvProcess_WebDiskToCtrlUploading[] = {
    CTRL_ROW(RecvProcess_WebDisk, signalRecvUploadCancel, CtrlUploading, slotRecvUploadCancel),
};
// The one function of this table that joins no controller: the upload table reports to the request
// builder directly. It therefore runs as soon as those two are there, before a controller need
// exist.
const Row_c k_connectFileUploadTableToSendProcess[] = {
    CTRL_ROW(FileUploadTable, signalOrderUploadFileOntFound, SendProcess, slotOrderUploadFileNotFound),
};
// The one row between two controllers. CtrlJobCancelCharge has no request for a charge in this
// table, so it turns to the order list, whose signalSendGetJobCancelChargeRequest goes to
// SendProcess.
const Row_c k_connectCtrlJobCancelChargeToCtrlOrderList_online[] = {
    CTRL_ROW(CtrlJobCancelCharge, signalSendRefreshJobCancelCharge, CtrlOrderList_online, slotGetJobCancelCharge),
};

} // namespace

// Looks the name up by the role's number, so the array must follow the order of the enum exactly.
// The controllers' names come from the same list as their roles and cannot drift; the others are
// written by hand. For example, ten names precede the controllers, so CtrlMainWindow is 10, and
// after 21 controllers MainWindow is 31.
const char *roleName(Role role)
{
    // The size is left to the compiler: a fixed size would fill a forgotten entry with null
    // instead of letting the count below fail.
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
#define KORVANE_CONTROLLER_NAME(Class) #Class,
        KORVANE_CONTROLLERS(KORVANE_CONTROLLER_NAME)
#undef KORVANE_CONTROLLER_NAME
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
        "ProjectMode",
    };
    // Checks the number of names, not their order: 10 + 21 + 1 + 19 + 1 gives 52. Two names
    // swapped by hand still compile and mislabel both roles in the logs.
    static_assert(std::size(names) == kRoleCount, "one name per role");
    const int i = int(role);
    // Role::Count is 52, one past the last name, and gives "?" like a number cast from outside the
    // enum. The result points to a literal, so a caller may keep it and must not free it.
    return i >= 0 && i < kRoleCount ? names[i] : "?";
}

// Gives the hub its list of 43 functions. An array of rows does nothing until it has an entry
// here, and the compiler need not report one that was left out as an error.
const QVector<Function_c> &functions()
{
    // Built once, on the first call, even if threads race for it. The members tell what to wait
    // for and the rows tell the direction: SendProcess stands first in its entries though it is
    // the receiver. A role used in a row must be among the members, or the function may run before
    // that role is there. Pointer and count must name the same array, since the count of a longer
    // one would read past the end; std::size keeps the count right when a row is added.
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
        {"connectCtrlProjectList_offlineToSendProcess", {R::SendProcess, R::CtrlProjectList_offline}, k_connectCtrlProjectList_offlineToSendProcess, int(std::size(k_connectCtrlProjectList_offlineToSendProcess))},
        {"connectCtrlJobList_offlineToSendProcess", {R::SendProcess, R::CtrlJobList_offline}, k_connectCtrlJobList_offlineToSendProcess, int(std::size(k_connectCtrlJobList_offlineToSendProcess))},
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
        {"connectRecvProcessToCtrlProjectList_offline", {R::RecvProcess, R::CtrlProjectList_offline}, k_connectRecvProcessToCtrlProjectList_offline, int(std::size(k_connectRecvProcessToCtrlProjectList_offline))},
        {"connectRecvProcessToCtrlJobList_offline", {R::RecvProcess, R::CtrlJobList_offline}, k_connectRecvProcessToCtrlJobList_offline, int(std::size(k_connectRecvProcessToCtrlJobList_offline))},
        {"connectRecvProcess_WebDiskToCtrlUploadProjectFile", {R::RecvProcess_WebDisk, R::CtrlUploadProjectFile}, k_connectRecvProcess_WebDiskToCtrlUploadProjectFile, int(std::size(k_connectRecvProcess_WebDiskToCtrlUploadProjectFile))},
        {"connectRecvProcess_WebDiskToCtrlSkyDrive_online", {R::RecvProcess_WebDisk, R::CtrlSkyDrive_online}, k_connectRecvProcess_WebDiskToCtrlSkyDrive_online, int(std::size(k_connectRecvProcess_WebDiskToCtrlSkyDrive_online))},
        {"connectRecvProcess_WebDiskToCtrlSkyDrive_offline_result", {R::RecvProcess_WebDisk, R::CtrlSkyDrive_offline_result}, k_connectRecvProcess_WebDiskToCtrlSkyDrive_offline_result, int(std::size(k_connectRecvProcess_WebDiskToCtrlSkyDrive_offline_result))},
        {"connectRecvProcess_WebDiskToCtrlSkyDrive_offline", {R::RecvProcess_WebDisk, R::CtrlSkyDrive_offline}, k_connectRecvProcess_WebDiskToCtrlSkyDrive_offline, int(std::size(k_connectRecvProcess_WebDiskToCtrlSkyDrive_offline))},
        {"connectRecvProcess_WebDiskToCtrlUploading", {R::RecvProcess_WebDisk, R::CtrlUploading}, k_connectRecvProcess_WebDiskToCtrlUploading, int(std::size(k_connectRecvProcess_WebDiskToCtrlUploading))},
        {"connectFileUploadTableToSendProcess", {R::FileUploadTable, R::SendProcess}, k_connectFileUploadTableToSendProcess, int(std::size(k_connectFileUploadTableToSendProcess))},
        {"connectCtrlJobCancelChargeToCtrlOrderList_online", {R::CtrlJobCancelCharge, R::CtrlOrderList_online}, k_connectCtrlJobCancelChargeToCtrlOrderList_online, int(std::size(k_connectCtrlJobCancelChargeToCtrlOrderList_online))},
    };
    // Handed out by reference: the table and the arrays its entries point to last until the
    // program ends.
    return table;
}

} // namespace ctrlwiring
