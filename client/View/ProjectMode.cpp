// The offline-project mode: the routing of the project module's replies and the project commands.
#include "ProjectMode.h"

#include "CommonFunc.h"
#include "Dialog.h"
#include "FormJobList_offline.h"
#include "MainWindow.h"
#include "OrderTable.h"
#include "ProjectTable.h"
#include "Protocol.h"
#include "ui_MainWindow.h"


namespace {

using Handler = void (ProjectMode::*)(const Reply_c &);

} // namespace

ProjectMode::ProjectMode(MainWindow &window)
    : m_window(window)
{
}

void ProjectMode::slotRecvProjectData(const QByteArray &data)
{
    CommonFunc::outputLog_Info(QStringLiteral("主窗口未处理: project reply"));
    struct Route_c
    {
        proto::Command_c command;
        Handler handler;
    };
    // Commands 3, 4, 5 and 801 reach here too; they are the controllers' and are left alone.
    static const Route_c routes[] = {
        {proto::project::kProjectList, &ProjectMode::onProjectList},
        {proto::project::kProjectOrders, &ProjectMode::onProjectOrders},
        {proto::project::kDetail, &ProjectMode::onOrderDetail},
        {proto::project::kCancel, &ProjectMode::onCancelOrder},
        {proto::project::kProjectDetail, &ProjectMode::onProjectDetail},
        {proto::project::kRerenderQuery, &ProjectMode::onRerenderQuery},
        {proto::project::kMaxManualRerender, &ProjectMode::onManualRerender},
        {proto::project::kMaxAutoRerender, &ProjectMode::onAutoRerender},
        {proto::project::kBatchQuery, &ProjectMode::onBatchQuery},
        {proto::project::kBatchChange, &ProjectMode::onBatchChange},
        {proto::project::kMaxCommit, &ProjectMode::onJobCommit},
        {proto::project::kMayaCommit, &ProjectMode::onJobCommit},
        {proto::project::kContinueChoice, &ProjectMode::onPriorityFramesDone},
        {proto::project::kContinueChoiceReply, &ProjectMode::onContinueChoiceReply},
        {proto::project::kMayaAutoRerender, &ProjectMode::onAutoRerender},
        {proto::project::kMayaManualRerender, &ProjectMode::onManualRerender},
    };
    const Reply_c reply = readReply(data);
    if (!reply.ok)
        return;
    for (const Route_c &route : routes) {
        if (route.command.cmd == reply.cmd()) {
            (this->*route.handler)(reply);
            return;
        }
    }
}

// ---- replies, filled with their screens -----------------------------------------------------

void ProjectMode::onProjectList(const Reply_c & /*reply*/) {}
void ProjectMode::onProjectOrders(const Reply_c & /*reply*/) {}
void ProjectMode::onOrderDetail(const Reply_c & /*reply*/) {}
void ProjectMode::onCancelOrder(const Reply_c & /*reply*/) {}
void ProjectMode::onProjectDetail(const Reply_c & /*reply*/) {}
void ProjectMode::onRerenderQuery(const Reply_c & /*reply*/) {}
void ProjectMode::onManualRerender(const Reply_c & /*reply*/) {}
void ProjectMode::onAutoRerender(const Reply_c & /*reply*/) {}
void ProjectMode::onBatchQuery(const Reply_c & /*reply*/) {}
void ProjectMode::onBatchChange(const Reply_c & /*reply*/) {}
void ProjectMode::onJobCommit(const Reply_c & /*reply*/) {}
void ProjectMode::onPriorityFramesDone(const Reply_c & /*reply*/) {}
void ProjectMode::onContinueChoiceReply(const Reply_c & /*reply*/) {}

// ---- commands, filled with their screens ----------------------------------------------------

void ProjectMode::slotCheckProject(const QString & /*projectnum*/) {}
void ProjectMode::slotDetail_Project(const QString & /*strProjectNum*/) {}
void ProjectMode::slotReturnToProject(const QString & /*projectnum*/, const QString & /*projectname*/) {}

void ProjectMode::slotUpdateData_Project(int /*status*/, int /*page*/, int /*pagesize*/, const QString & /*column*/,
                                         const QString & /*desc*/, const QString & /*projectnum*/,
                                         const QString & /*projectname*/, const QString & /*owner*/,
                                         const QString & /*creator*/, int /*type*/, const QString & /*from*/,
                                         const QString & /*to*/)
{
}

void ProjectMode::slotUpdateData_Project_Operate(int /*status*/, int /*page*/, int /*pagesize*/,
                                                 const QString & /*column*/, const QString & /*desc*/,
                                                 const QString & /*projectnum*/, const QString & /*projectname*/,
                                                 const QString & /*owner*/, const QString & /*creator*/, int /*type*/,
                                                 const QString & /*from*/, const QString & /*to*/)
{
}

void ProjectMode::slotRefreshOrder_offline(const QString &projectnum, const QString &column, const QString &desc,
                                           int prostate, const QString &ordernum_search,
                                           const QString &ordername_search, const QString &commitperson_search,
                                           const QString &batch_search, const QString &committime_start_search,
                                           const QString &committime_end_search)
{
    OrderTable *orders = m_window.orderTable();
    if (orders) {
        // The reply hands them back to the page.
        orders->showProjectNum = projectnum;
        orders->showProjectState = prostate;
    }
    if (!m_window.isOnline())
        return;
    FormJobList_offline *jobs = m_window.form()->m_widgetOfflineJobTable;
    if (ProjectTable *projects = m_window.projectTable()) {
        const RecvProjectList_c project = projects->getProject(projectnum);
        jobs->setProjectLimits(project.MAX_MACHINE, project.RENDER_TYPE);
    }
    emit m_window.signalSendOrderRequest_Offline(projectnum, jobs->state(), jobs->currentPage(),
                                                 FormJobList_offline::kPageSize, column, desc, ordernum_search,
                                                 ordername_search, commitperson_search, batch_search,
                                                 committime_start_search, committime_end_search);
}

void ProjectMode::slotChangeOrderState_offline(const QString &ordernum)
{
    if (m_window.isOnline())
        emit m_window.signalSendChangeOrderStateRequest_offline(ordernum);
}

void ProjectMode::slotOrderDetail_offline(int orderid)
{
    if (!m_window.isOnline())
        return;
    Dialog *dialog = m_window.orderDetailDialog_offline();
    if (dialog) {
        dialog->setTitle(MainWindow::tr("订单详情"));
        dialog->showDialogCenter(true);
    }
    // The cleared page asks back for the detail of this id.
    emit m_window.signalClearOrderDetail_offline(orderid);
}

void ProjectMode::slotGetMyOrderDetail_offline(int orderid)
{
    emit m_window.signalSendOrderDetailRequest_offline(orderid);
}

void ProjectMode::slotTaskArrangement(const QString & /*projectID*/, int /*render_flag*/, int /*page*/, int /*pagesize*/) {}
void ProjectMode::slotMyTaskArrange(qint64 /*job_id_to*/, const QString & /*Ids*/, bool /*isMoveAfter*/) {}
void ProjectMode::slotRerenderRequest(const QString & /*projectnum*/, const QString & /*ordernum*/) {}
void ProjectMode::slotRerenderAuto_offline(const QString &projectnum, const QString &ordernum)
{
    // Not held back while disconnected, as the re-render query is not.
    emit m_window.signalRerenderAuto_offline(projectnum, ordernum);
}

void ProjectMode::slotRerenderManual_offline_max(int /*type*/, const QString & /*projectnum*/,
                                                 const QString & /*ordernum*/, const QString & /*frames*/,
                                                 const QString & /*camera*/)
{
}

void ProjectMode::slotRerenderManual_offline_maya(int /*type*/, const QString & /*projectnum*/,
                                                  const QString & /*ordernum*/, const QString & /*frames*/,
                                                  const QString & /*camera*/, const QString & /*layer*/)
{
}

void ProjectMode::slotCancelRerenderManual_offline() {}
void ProjectMode::slotCreateJob(const QString & /*projectnum*/, int /*maxnode*/, int /*maxOrMaya*/, const QString & /*projectname*/) {}

void ProjectMode::slotCommitNewJob(int /*maxnode*/, const QString & /*projectnum*/, int /*jobtype*/,
                                   const QString & /*version*/, qint64 /*fileid*/, const QString & /*batchId*/,
                                   int /*picOrAnimation*/, const QString & /*cameras*/, int /*isFirstFrameSet*/,
                                   const QString & /*firstframes*/, int /*isRenderLeftChecked*/,
                                   const QString & /*batchName*/)
{
}

void ProjectMode::slotCommitBatchNewJob(const QString & /*projectnum*/, int /*jobtype*/, const QString & /*version*/,
                                        const QString & /*fileids*/, int /*batchid*/, const QString & /*batchName*/)
{
}

void ProjectMode::slotCancelCommitNewJob() {}
void ProjectMode::slotShowBatchWindow(const QString & /*projectnum*/) {}
void ProjectMode::slotHideAddBatchDlg() {}
void ProjectMode::slotSendProjectChangeData(const QList<ProjectBatch_c> & /*list*/) {}
