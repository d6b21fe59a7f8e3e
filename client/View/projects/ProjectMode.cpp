// The offline-project mode: the routing of the project module's replies and the project commands.
#include "ProjectMode.h"

#include "BatchChoice.h"
#include "CommonFunc.h"
#include "Dialog.h"
#include "FormBatchAdded.h"
#include "FormJobList_offline.h"
#include "FormOperate.h"
#include "FormOrderDetail.h"
#include "FormProject.h"
#include "FormProjectDetail.h"
#include "FormProjectDrivers.h"
#include "FormSearchOfflineOrders.h"
#include "OrderTable.h"
#include "ProjectTable.h"
#include "Protocol.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>


namespace {

using Handler = void (ProjectMode::*)(const Reply_c &);

} // namespace

ProjectMode::ProjectMode(ProjectModeHost &host, const ProjectModePages_c &pages, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_pages(pages)
{
    registerOfflineRecordMetaTypes();
}

void ProjectMode::slotRecvProjectData(const QByteArray &data)
{
    struct Route_c
    {
        proto::Command_c command;
        Handler handler;
    };
    // The lists (860, 861, 2), the project detail (862) and the sub-jobs (3, 4, 5) are their controllers'.
    static const Route_c routes[] = {
        {proto::project::kDetail, &ProjectMode::onOrderDetail},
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
    if (!reply.ok || reply.module() != proto::project::kProjectList.module)
        return;
    for (const Route_c &route : routes) {
        if (route.command.cmd == reply.cmd()) {
            (this->*route.handler)(reply);
            return;
        }
    }
}

// ---- replies ---------------------------------------------------------------------------------

namespace {

// The body as text up to its first NUL, for the debug output.
QString bodyText(const Reply_c &reply)
{
    const int nul = reply.body.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? reply.body : reply.body.left(nul));
}

QList<RecvProjectBatch_c> batchesOf(const QJsonArray &rows)
{
    QList<RecvProjectBatch_c> list;
    for (const QJsonValue &row : rows) {
        if (!row.isObject())
            continue;
        RecvProjectBatch_c batch;
        if (batch.readJson(row.toObject()))   // a batch that names no id is left out, never picked as another
            list.append(batch);
    }
    return list;
}

} // namespace

void ProjectMode::onOrderDetail(const Reply_c &reply)
{
    FormOrderDetail *page = m_pages.orderDetail;
    if (reply.state() != 0) {
        qDebug() << "获取订单详情失败";
        page->setOrderDetail({}, false);
        return;
    }
    if (!reply.json.isObject)
        return;
    OrderInfo_c info;
    info.readJson(reply.json.object);
    qDebug() << info.status << info.rows.size();
    if (info.status != QLatin1String("00")) {
        qDebug() << "获取订单详情失败";
        page->setOrderDetail({}, false);
        return;
    }
    // A sn of no detail request answers the sub-job statistics, the sub-job controller's.
    OrderTable *orders = m_host.orderTable();
    if (orders && orders->getOrderIDFromSn_OrderDetail_Offline(reply.sn()) != -1)
        page->setOrderDetail(info.rows, true);
}

void ProjectMode::slotProjectDetail(QList<RecvProjectList_c> rows)
{
    for (const RecvProjectList_c &project : qAsConst(rows)) {
        m_pages.projectDetail->setProjectDetail(project);
        m_host.showDialog(m_pages.projectDetailDialog);
    }
}

void ProjectMode::slotProjectDetailRefused(QString detail)
{
    m_pages.projectDetail->setMessage(detail);
    m_pages.projectDetailDialog->setTitle(QCoreApplication::translate("MainWindow", "%1提示").arg(m_host.productTitle()));
    m_host.showDialog(m_pages.projectDetailDialog);
}

void ProjectMode::onBatchQuery(const Reply_c &reply)
{
    qDebug().noquote() << bodyText(reply);
    // Checked again here: a newer ask of its project may have been made since the dispatcher let it
    // through. The answer names no project: the ask it answers does. Taken once: the farm's repeat
    // of it changes nothing (the list, and what was added or chosen since).
    ProjectTable *projects = m_host.projectTable();
    QString projectNum;
    if (!projects || !projects->takeProjectNum_BatchQuery(reply.sn(), &projectNum))
        return;
    if (!reply.json.isObject)
        return;
    const QJsonValue rows = reply.json.object.value(QLatin1String("rows"));
    if (!rows.isArray())
        return;
    emit signalSendProjectBatchData(batchesOf(rows.toArray()), true, QString(), projectNum);
}

void ProjectMode::onBatchChange(const Reply_c &reply)
{
    qDebug().noquote() << bodyText(reply);
    // The answer to a save this client sent, taken once (the farm's repeat changes nothing): the
    // batch is the farm's now, so its project's batch pages offer it whether or not the batch
    // window still stands. The answer names no project: the save it answers does.
    ProjectTable *projects = m_host.projectTable();
    QString projectNum;
    if (!projects || !projects->takeProjectNum_BatchChange(reply.sn(), &projectNum))
        return;
    // Only the save the batch window waits for ends its wait, is told ("保存成功！") and has the job
    // window choose the saved batch. Any other (the window closed, gave up or sent a newer one since)
    // is late: it replaces no batch the user chose.
    FormBatchAdded *page = m_pages.batches;
    const bool awaited = page && page->isWaitingForSave() && reply.sn() == projects->getSn_BatchChange();
    if (!reply.json.isObject) {
        // The batch page waits for this answer: it must hear that it came unreadable.
        if (awaited)
            page->slotSaveUnreadable();
        return;
    }
    const QString status = replyfield::stringOf(reply.json.object, "status");
    const bool saved = status == QLatin1String("00");
    qDebug() << (saved ? "添加批次成功！" : "添加批次失败！");
    // The rows are what the farm saved (some farms send the whole list): added to what the pages
    // hold, never a list that replaces theirs. A failed save changes no list, whatever its rows.
    const QJsonValue rows = reply.json.object.value(QLatin1String("rows"));
    if (saved && rows.isArray()) {
        const QList<RecvProjectBatch_c> batches = batchesOf(rows.toArray());
        emit signalSendProjectBatchSaved(batches, awaited ? savedBatchId(batches, page->savingName()) : -1, projectNum);
    }
    if (awaited)
        page->slotSaveAnswered(status);
}

// ---- replies, filled with their screens -----------------------------------------------------


// ---- the open project ------------------------------------------------------------------------

bool ProjectMode::disconnected() const
{
    return m_host.isDisconnected();
}

void ProjectMode::askBatches(const QString &projectnum)
{
    // Until the builder has noted this ask's number no list of this project is awaited: the answer
    // to an earlier ask of it (one older than the window's own) must not reach its pages. Another
    // project's ask still on its way stays awaited.
    if (ProjectTable *projects = m_host.projectTable())
        projects->setSn_BatchQuery(projectnum, -1);
    emit signalQueryBatch(projectnum);
}

RecvProjectList_c ProjectMode::openProject() const
{
    return m_host.projectTable() ? m_host.projectTable()->getProject(m_openProjectNum) : RecvProjectList_c();
}

void ProjectMode::slotCheckProject(const QString &projectnum)
{
    m_openProjectNum = projectnum;
    // Known while the user is in it, whatever list comes later (the list no longer pulls them out).
    if (ProjectTable *projects = m_host.projectTable())
        projects->keepOpenProject(projectnum);
    m_host.setOpenProjectName(openProject().PROJECT_NAME);
    openJobList();
}

void ProjectMode::openJobList()
{
    const RecvProjectList_c project = openProject();
    slotJobCommit_Project(m_openProjectNum, project.STATUS, QString(), QString(), project.PROJECT_NAME);
}

void ProjectMode::slotJobCommit_Project(const QString &strProjectNum, int proState, const QString &mySortColumn,
                                        const QString &mySortDesc, const QString &strProjectName)
{
    FormJobList_offline *jobs = m_pages.jobs;
    jobs->setRefreshSuppressed(true);
    jobs->on_m_pushButtonClean_clicked();
    jobs->setPendingOrderNum(m_pendingOrderNum);
    m_pendingOrderNum.clear();
    slotRefreshOrder_offline(strProjectNum, mySortColumn, mySortDesc, proState, QString(), QString(),
                                      QString(), QString(), QString(), QString());
    askBatches(strProjectNum);
    jobs->setProject(strProjectNum, strProjectName);
    if (m_pages.jobFilter)
        m_pages.jobFilter->setProjectNum(strProjectNum);
    m_host.leadAnnouncements(jobs);
    m_host.showOfflinePage(OfflinePage::Jobs);
}

void ProjectMode::openFiles()
{
    // An ended project's files are closed to new work.
    if (openProject().STATUS == 2)
        return;
    slotUploadProjectFile_Project(m_openProjectNum);
}

void ProjectMode::slotUploadProjectFile_Project(const QString &strProjectNum)
{
    ProjectTable *table = m_host.projectTable();
    const RecvProjectList_c project = table ? table->getProject(strProjectNum) : RecvProjectList_c();
    if (project.RENDER_TYPE == 1) {
        FormProjectDrivers *drivers = m_pages.drivers;
        drivers->setProjectNum(strProjectNum);
        drivers->showRefreshing();
        emit signalSendRequestMayaDrivers(strProjectNum);
        m_host.showOfflinePage(OfflinePage::MayaDrivers);
        return;
    }
    emit signalInitProjectInfo(openProject());
    m_host.showOfflinePage(OfflinePage::Files);
}

void ProjectMode::slotProjectPage(OfflineProjectPage_c page)
{
    ProjectListPage *list = m_pages.projects;
    if (m_host.userType() == 5)
        list = m_pages.operatorProjects;
    list->setPage(page);
    // A late answer must not pull the user out of the open project: whatever asks for the list
    // shows it itself.
    if (!m_host.isOfflinePageShown(OfflinePage::Projects))
        return;
    m_host.leadAnnouncements(list);
    m_host.showOfflinePage(OfflinePage::Projects);
}

void ProjectMode::slotJobListAnswered()
{
    m_pages.jobs->setRefreshSuppressed(false);
}

void ProjectMode::slotJobPage(OfflineJobPage_c page)
{
    m_pages.jobs->setPage(page);
    // A late answer must not pull the user off the project's files or results.
    if (m_host.isOfflinePageShown(OfflinePage::Jobs))
        m_host.showOfflinePage(OfflinePage::Jobs);
}

// ---- project lists ---------------------------------------------------------------------------

void ProjectMode::slotDetail_Project(const QString &strProjectNum)
{
    emit signalSendProjectDetail(strProjectNum);
}

void ProjectMode::slotUpdateData_Project(int status, int page, int pagesize, const QString &column,
                                         const QString &desc, const QString &projectnum,
                                         const QString &projectname, const QString &owner, const QString &creator,
                                         int type, const QString &from, const QString &to)
{
    if (disconnected())
        return;
    OfflineProjectQuery_c query;
    query.status = status;
    query.page = page;
    query.pagesize = pagesize;
    query.column = column;
    query.desc = desc;
    query.projectnum = projectnum;
    query.projectname = projectname;
    query.owner = owner;
    query.creator = creator;
    query.type = type;
    query.from = from;
    query.to = to;
    emit signalSendProjectList(query);
}

void ProjectMode::slotUpdateData_Project_Operate(int status, int page, int pagesize, const QString &column,
                                                 const QString &desc, const QString &projectnum,
                                                 const QString &projectname, const QString &owner,
                                                 const QString &creator, int type, const QString &from,
                                                 const QString &to)
{
    slotUpdateData_Project(status, page, pagesize, column, desc, projectnum, projectname, owner, creator, type, from,
                           to);
}

// ---- commands, filled with their screens ----------------------------------------------------

void ProjectMode::slotRefreshOrder_offline(const QString &projectnum, const QString &column, const QString &desc,
                                           int prostate, const QString &ordernum_search,
                                           const QString &ordername_search, const QString &commitperson_search,
                                           const QString &batch_search, const QString &committime_start_search,
                                           const QString &committime_end_search)
{
    if (!m_host.isOnline())
        return;
    FormJobList_offline *jobs = m_pages.jobs;
    if (ProjectTable *projects = m_host.projectTable()) {
        const RecvProjectList_c project = projects->getProject(projectnum);
        jobs->setProjectLimits(project.MAX_MACHINE, project.RENDER_TYPE);
    }
    OfflineJobQuery_c query;
    query.projectnum = projectnum;
    query.prostate = prostate;   // handed back with the rows
    query.state = jobs->state();
    query.page = jobs->currentPage();
    query.pagesize = FormJobList_offline::kPageSize;
    query.column = column;
    query.desc = desc;
    query.ordernum_search = ordernum_search;
    query.ordername_search = ordername_search;
    query.commitperson_search = commitperson_search;
    query.batch_search = batch_search;
    query.committime_start_search = committime_start_search;
    query.committime_end_search = committime_end_search;
    emit signalSendOrderRequest_Offline(query);
}

void ProjectMode::slotChangeOrderState_offline(const QString &ordernum)
{
    if (m_host.isOnline())
        emit signalSendChangeOrderStateRequest_offline(ordernum);
}

void ProjectMode::slotOrderDetail_offline(int orderid)
{
    if (!m_host.isOnline())
        return;
    Dialog *dialog = m_pages.orderDetailDialog;
    if (dialog) {
        dialog->setTitle(QCoreApplication::translate("MainWindow", "订单详情"));
        dialog->showDialogCenter(true);
    }
    // The cleared page asks back for the detail of this id.
    emit signalClearOrderDetail_offline(orderid);
}

void ProjectMode::slotGetMyOrderDetail_offline(int orderid)
{
    emit signalSendOrderDetailRequest_offline(orderid);
}

void ProjectMode::slotRerenderRequest(const QString &projectnum, const QString &ordernum)
{
    emit signalRerenderRequest(projectnum, ordernum);
}
void ProjectMode::slotRerenderAuto_offline(const QString &projectnum, const QString &ordernum)
{
    // Not held back while disconnected, as the re-render query is not.
    emit signalRerenderAuto_offline(projectnum, ordernum);
}

void ProjectMode::slotRerenderManual_offline_max(int type, const QString &projectnum, const QString &ordernum,
                                                 const QString &frames, const QString &camera)
{
    if (refuseRerenderWhileDisconnected())
        return;
    emit signalSendRerenderManual_offline_max(type, projectnum, ordernum, frames, camera);
    m_pages.rerenderMaxDialog->hide();
}

void ProjectMode::slotRerenderManual_offline_maya(int type, const QString &projectnum, const QString &ordernum,
                                                  const QString &frames, const QString &camera, const QString &layer)
{
    if (refuseRerenderWhileDisconnected())
        return;
    emit signalSendRerenderManual_offline_maya(type, projectnum, ordernum, frames, camera, layer);
    m_pages.rerenderMayaDialog->hide();
}

void ProjectMode::slotCancelRerenderManual_offline()
{
    m_pages.rerenderMaxDialog->hide();
    m_pages.rerenderMayaDialog->hide();
}
