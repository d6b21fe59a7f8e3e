#pragma once
// All the offline-project mode may ask of the window it lives in, and the pages it works on.

#include <QString>

#include <functional>

class Dialog;
class FormBatchAdded;
class FormCreateProjectJob;
class FormJobList_offline;
class FormOperate;
class FormOrderDetail;
class FormProject;
class FormProjectDetail;
class FormProjectDrivers;
class FormRerenderManual_Max;
class FormRerenderManual_Maya;
class FormSearchOfflineOrders;
class OrderTable;
class ProjectTable;
class QWidget;

// How a box with two buttons comes: modal, taking the keys; or, for an answer that comes by itself,
// beside the window of the client the user types in (not modal, the keys left there), modal as
// before when no other window of the client has them.
enum class BoxKeys { Take, LeaveWhereTyped };

// The pages of the offline stack the mode may bring forward.
enum class OfflinePage { Projects, Jobs, Files, MayaDrivers, Results };

class ProjectModeHost
{
public:
    virtual ~ProjectModeHost() = default;

    virtual bool isOnline() const = 0;
    // The business link is down (not the same as "not online": a link still coming up is neither).
    virtual bool isDisconnected() const = 0;
    virtual int userType() const = 0;
    virtual qint64 userId() const = 0;
    virtual QString userName() const = 0;
    virtual QString productTitle() const = 0;
    // The tables, once the login handed them over (null before).
    virtual ProjectTable *projectTable() const = 0;
    virtual OrderTable *orderTable() const = 0;

    // The project list (by account kind) or one of the open project's pages, with its button.
    virtual void showOfflinePage(OfflinePage page) = 0;
    virtual bool isOfflinePageShown(OfflinePage page) const = 0;
    virtual void setOpenProjectName(const QString &name) = 0;
    virtual void leadAnnouncements(QWidget *page) = 0;
    // Dialogs as the window shows them: centred over it, notices and questions in its order.
    virtual QWidget *dialogParent() = 0;
    virtual void showDialog(Dialog *dialog) = 0;
    // A box not waited for: answered gets the index of the button pressed (the last labelled one
    // when the box is closed otherwise). A second box of the same kind and text brings the first
    // forward; one of the same kind with another text replaces it (the first closes unanswered).
    virtual void showBoxOfKind(const QString &kind, const QString &title, const QString &text,
                               const QString &b0, const QString &b1 = QString(),
                               std::function<void(int)> answered = {}, BoxKeys keys = BoxKeys::Take) = 0;
    void showNoticeOfKind(const QString &kind, const QString &title, const QString &text, const QString &b0)
    {
        showBoxOfKind(kind, title, text, b0);
    }
    virtual void raiseWindow() = 0;
};

// The window's pages and dialogs that the mode fills and shows; the window makes and owns them.
struct ProjectModePages_c
{
    FormJobList_offline *jobs = nullptr;
    // The job list's filter panel: it lists the batches of the project the job list shows.
    FormSearchOfflineOrders *jobFilter = nullptr;
    FormProject *projects = nullptr;
    FormOperate *operatorProjects = nullptr;
    FormProjectDrivers *drivers = nullptr;
    FormOrderDetail *orderDetail = nullptr;
    Dialog *orderDetailDialog = nullptr;
    FormProjectDetail *projectDetail = nullptr;
    Dialog *projectDetailDialog = nullptr;
    FormCreateProjectJob *createJob = nullptr;
    Dialog *createJobDialog = nullptr;
    FormBatchAdded *batches = nullptr;
    Dialog *batchesDialog = nullptr;
    FormRerenderManual_Max *rerenderMax = nullptr;
    Dialog *rerenderMaxDialog = nullptr;
    FormRerenderManual_Maya *rerenderMaya = nullptr;
    Dialog *rerenderMayaDialog = nullptr;
};
