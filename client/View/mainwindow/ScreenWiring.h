#pragma once
// The rows between the controllers and the main window with its screens, typed: View knows both
// sides' classes, so each row names its signal and slot as pointers to members. The window adds
// this table to the controllers' hub before it hands itself and its screens over.

#include "ControllerWiring.h"

class FormAlipay;
class FormCancelOrderCharge;
class FormCancelReason;
class FormDownloading;
class FormJobList_offline;
class FormMsgCenter;
class FormOrderDetail;
class FormOrderList_online;
class FormSkyDrive_offline;
class FormSkyDrive_offline_result;
class FormSkyDrive_online;
class FormSubJobList_offline;
class FormSubJobList_online;
class FormSubJobPreview;
class FormTransferComplete;
class FormUploadProjectFile;
class FormUploading;
class MainWindow;
class ProjectMode;

namespace ctrlwiring {

CTRL_ROLE_CLASS(MainWindow, ::MainWindow)
CTRL_ROLE_CLASS(FormOrderList_online, ::FormOrderList_online)
CTRL_ROLE_CLASS(FormSubJobList_online, ::FormSubJobList_online)
CTRL_ROLE_CLASS(FormSubJobPreview_online, ::FormSubJobPreview)
CTRL_ROLE_CLASS(FormOrderDetail, ::FormOrderDetail)
CTRL_ROLE_CLASS(FormJobCancelCharge, ::FormCancelOrderCharge)
CTRL_ROLE_CLASS(FormSubJobCancelCharge, ::FormCancelOrderCharge)
CTRL_ROLE_CLASS(FormCancelReason, ::FormCancelReason)
CTRL_ROLE_CLASS(FormAlipay, ::FormAlipay)
CTRL_ROLE_CLASS(FormUploadProjectFile, ::FormUploadProjectFile)
CTRL_ROLE_CLASS(FormMsgCenter, ::FormMsgCenter)
CTRL_ROLE_CLASS(FormUploading, ::FormUploading)
CTRL_ROLE_CLASS(FormDownloading, ::FormDownloading)
CTRL_ROLE_CLASS(FormTransferComplete, ::FormTransferComplete)
CTRL_ROLE_CLASS(FormSkyDrive_online, ::FormSkyDrive_online)
CTRL_ROLE_CLASS(FormSkyDrive_offline_result, ::FormSkyDrive_offline_result)
CTRL_ROLE_CLASS(FormSkyDrive_offline, ::FormSkyDrive_offline)
CTRL_ROLE_CLASS(FormSubJobList_offline, ::FormSubJobList_offline)
CTRL_ROLE_CLASS(FormJobList_offline, ::FormJobList_offline)
CTRL_ROLE_CLASS(FormSubJobPreview_offline, ::FormSubJobPreview)
CTRL_ROLE_CLASS(ProjectMode, ::ProjectMode)

} // namespace ctrlwiring

namespace screenwiring {

// Every wiring function that has the main window or a screen among its members.
const QVector<ctrlwiring::Function_c> &functions();

} // namespace screenwiring
