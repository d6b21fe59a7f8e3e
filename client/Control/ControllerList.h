#pragma once
// The controllers, one row each, in creation order (the hub, the roles and the factory read this
// list). Adding a controller: its file pair, whose .cpp ends with KORVANE_CONTROLLER(Class)
// (ControllerMaker.h), and one row here; its connections are rows of the wiring tables.

#define KORVANE_CONTROLLERS(X)   \
    X(CtrlMainWindow)            \
    X(CtrlOrderList_online)      \
    X(CtrlSubJobList_online)     \
    X(CtrlSubJobPreview_online)  \
    X(CtrlOrderDetail_online)    \
    X(CtrlJobCancelCharge)       \
    X(CtrlSubJobCancelCharge)    \
    X(CtrlCancelReason)          \
    X(CtrlAlipay)                \
    X(CtrlUploadProjectFile)     \
    X(CtrlMsgCenter)             \
    X(CtrlUploading)             \
    X(CtrlDownloading)           \
    X(CtrlTransferComplete)      \
    X(CtrlSkyDrive_online)       \
    X(CtrlSkyDrive_offline_result) \
    X(CtrlSkyDrive_offline)      \
    X(CtrlSubJobList_offline)    \
    X(CtrlSubJobPreview_offline) \
    X(CtrlProjectList_offline)   \
    X(CtrlJobList_offline)

#define KORVANE_DECLARE_CONTROLLER_CLASS(Class) class Class;
KORVANE_CONTROLLERS(KORVANE_DECLARE_CONTROLLER_CLASS)
#undef KORVANE_DECLARE_CONTROLLER_CLASS
