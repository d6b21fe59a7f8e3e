#pragma once
// The controllers' wiring as data. Every participant has a role; a wiring function names the
// roles it joins and lists its rows. The hub runs a function once all of its members are there,
// and again whenever one of them is handed over anew (unique connections: nothing doubles).
// Rows are typed: CTRL_ROW names a signal and a slot as pointers to members of the roles'
// classes, so a misspelt name or a mismatched argument list fails to compile. Rows that reach
// the main window or a screen are written in View (ScreenWiring.h), which knows those classes.

#include "ControllerList.h"
#include "Wiring.h"

#include <QVector>

class TablesProcess;
class FileUploadTable;
class SendProcess;
class SendProcess_FileUpload;
class SendProcess_FileDownload;
class SendProcess_WebDisk;
class RecvProcess;
class RecvProcess_FileUpload;
class RecvProcess_FileDownload;
class RecvProcess_WebDisk;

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
    // The controllers, in creation order (ControllerList.h).
#define KORVANE_CONTROLLER_ROLE(Class) Class,
    KORVANE_CONTROLLERS(KORVANE_CONTROLLER_ROLE)
#undef KORVANE_CONTROLLER_ROLE
    MainWindow,
    // The screens, in the order the main window hands them over, and the project mode.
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
    ProjectMode,
    Count
};

constexpr int kRoleCount = int(Role::Count);
constexpr int kFirstController = int(Role::CtrlMainWindow);
#define KORVANE_COUNT_CONTROLLER(Class) +1
constexpr int kControllerCount = 0 KORVANE_CONTROLLERS(KORVANE_COUNT_CONTROLLER);
#undef KORVANE_COUNT_CONTROLLER
constexpr int kFirstView = int(Role::FormOrderList_online);

// The role's name as the logs and tests show it.
const char *roleName(Role role);

// The class that plays a role; specialised next to each role's table (Control for the builders,
// dispatchers and controllers, View for the main window and its screens).
template <Role R>
struct ClassOf;

#define CTRL_ROLE_CLASS(RoleName, Class) \
    template <>                          \
    struct ClassOf<Role::RoleName>       \
    {                                    \
        using type = Class;              \
    };

CTRL_ROLE_CLASS(TablesProcess, ::TablesProcess)
CTRL_ROLE_CLASS(FileUploadTable, ::FileUploadTable)
CTRL_ROLE_CLASS(SendProcess, ::SendProcess)
CTRL_ROLE_CLASS(SendProcess_FileUpload, ::SendProcess_FileUpload)
CTRL_ROLE_CLASS(SendProcess_FileDownload, ::SendProcess_FileDownload)
CTRL_ROLE_CLASS(SendProcess_WebDisk, ::SendProcess_WebDisk)
CTRL_ROLE_CLASS(RecvProcess, ::RecvProcess)
CTRL_ROLE_CLASS(RecvProcess_FileUpload, ::RecvProcess_FileUpload)
CTRL_ROLE_CLASS(RecvProcess_FileDownload, ::RecvProcess_FileDownload)
CTRL_ROLE_CLASS(RecvProcess_WebDisk, ::RecvProcess_WebDisk)
#define KORVANE_CONTROLLER_ROLE_CLASS(Class) CTRL_ROLE_CLASS(Class, ::Class)
KORVANE_CONTROLLERS(KORVANE_CONTROLLER_ROLE_CLASS)
#undef KORVANE_CONTROLLER_ROLE_CLASS

// Joins one typed row; the hub has already checked that both ends are there.
using JoinFn = wiring::Outcome (*)(QObject *from, QObject *to, const char *where);

template <auto Signal, auto Slot>
wiring::Outcome joinRow(QObject *from, QObject *to, const char *where)
{
    using Src = typename QtPrivate::FunctionPointer<decltype(Signal)>::Object;
    using Dst = typename QtPrivate::FunctionPointer<decltype(Slot)>::Object;
    Src *src = qobject_cast<Src *>(from);
    Dst *dst = qobject_cast<Dst *>(to);
    // A participant handed over under the wrong role must not be joined as if it were the right one.
    if (from && !src) {
        wiring::record(false, where, QStringLiteral("sender is not a ") + QLatin1String(Src::staticMetaObject.className()));
        return wiring::Outcome::Failed;
    }
    if (to && !dst) {
        wiring::record(false, where, QStringLiteral("receiver is not a ") + QLatin1String(Dst::staticMetaObject.className()));
        return wiring::Outcome::Failed;
    }
    return ::wireOnce(src, Signal, dst, Slot, Qt::AutoConnection, where);
}

struct Row_c
{
    Role from;
    Role to;
    const char *text;  // "From::signal -> To::slot", for the record
    JoinFn join;
};

struct Function_c
{
    const char *name;
    QVector<Role> members;
    const Row_c *rows;
    int rowCount;
};

// The builders', dispatchers' and controllers' own table, in the order the functions are listed.
// The hub runs it and every table added to it (the screens' one).
const QVector<Function_c> &functions();

#define CTRL_ROW_TEXT(From, signal, To, slot) #From "::" #signal " -> " #To "::" #slot

// One row from a signal of the role From to a slot (or signal) of the role To.
#define CTRL_ROW(From, signal, To, slot)                                                           \
    ::ctrlwiring::Row_c                                                                            \
    {                                                                                              \
        ::ctrlwiring::Role::From, ::ctrlwiring::Role::To, CTRL_ROW_TEXT(From, signal, To, slot),   \
            &::ctrlwiring::joinRow<&::ctrlwiring::ClassOf<::ctrlwiring::Role::From>::type::signal, \
                                   &::ctrlwiring::ClassOf<::ctrlwiring::Role::To>::type::slot>     \
    }

// The same for an overloaded signal and slot: the argument types pick the pair.
#define CTRL_ROW_OF(From, signal, To, slot, ...)                                                               \
    ::ctrlwiring::Row_c                                                                                        \
    {                                                                                                          \
        ::ctrlwiring::Role::From, ::ctrlwiring::Role::To, CTRL_ROW_TEXT(From, signal, To, slot),               \
            &::ctrlwiring::joinRow<                                                                            \
                QOverload<__VA_ARGS__>::of(&::ctrlwiring::ClassOf<::ctrlwiring::Role::From>::type::signal),    \
                QOverload<__VA_ARGS__>::of(&::ctrlwiring::ClassOf<::ctrlwiring::Role::To>::type::slot)>        \
    }

} // namespace ctrlwiring
