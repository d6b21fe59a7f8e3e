#pragma once
// The controllers' wiring as data. Every participant has a role; a wiring function names the
// roles it joins and lists its rows. The hub runs a function once all of its members are there,
// and again whenever one of them is handed over anew (unique connections: nothing doubles).

#include <QVector>

namespace ctrlwiring {

enum class Role {
    TablesProcess,
    FileUploadTable,
    SendProcess,
    SendProcess_FileUpload,
    SendProcess_FileDownload,
    SendProcess_WebDisk,
    RecvProcess,
    RecvProcess_FileUpload,
    RecvProcess_FileDownload,
    RecvProcess_WebDisk,
    // The nineteen controllers, in creation order.
    CtrlMainWindow,
    CtrlOrderList_online,
    CtrlSubJobList_online,
    CtrlSubJobPreview_online,
    CtrlOrderDetail_online,
    CtrlJobCancelCharge,
    CtrlSubJobCancelCharge,
    CtrlCancelReason,
    CtrlAlipay,
    CtrlUploadProjectFile,
    CtrlMsgCenter,
    CtrlUploading,
    CtrlDownloading,
    CtrlTransferComplete,
    CtrlSkyDrive_online,
    CtrlSkyDrive_offline_result,
    CtrlSkyDrive_offline,
    CtrlSubJobList_offline,
    CtrlSubJobPreview_offline,
    MainWindow,
    // The nineteen screens, in the order the main window hands them over.
    FormOrderList_online,
    FormSubJobList_online,
    FormSubJobPreview_online,
    FormOrderDetail,
    FormJobCancelCharge,
    FormSubJobCancelCharge,
    FormCancelReason,
    FormAlipay,
    FormUploadProjectFile,
    FormMsgCenter,
    FormUploading,
    FormDownloading,
    FormTransferComplete,
    FormSkyDrive_online,
    FormSkyDrive_offline_result,
    FormSkyDrive_offline,
    FormSubJobList_offline,
    FormJobList_offline,
    FormSubJobPreview_offline,
    Count
};

constexpr int kRoleCount = int(Role::Count);
constexpr int kFirstController = int(Role::CtrlMainWindow);
constexpr int kControllerCount = 19;
constexpr int kFirstView = int(Role::FormOrderList_online);

// The role's name as the logs and tests show it.
const char *roleName(Role role);

struct Row_c
{
    Role from;
    const char *signal;
    const char *argumentTypes;  // "QString,int"; empty for none
    Role to;
    const char *slot;
};

struct Function_c
{
    const char *name;
    QVector<Role> members;
    const Row_c *rows;
    int rowCount;
};

// The whole table, in the order the functions are listed.
const QVector<Function_c> &functions();

} // namespace ctrlwiring
