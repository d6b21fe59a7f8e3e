// The offline-project mode: the routing of the project module's replies and the project commands.
#include "ProjectMode.h"

#include "CommonFunc.h"
#include "Dialog.h"
#include "FormBatchAdded.h"
#include "FormJobList_offline.h"
#include "FormOperate.h"
#include "FormOrderDetail.h"
#include "FormProject.h"
#include "FormProjectDetail.h"
#include "FormProjectDrivers.h"
#include "MainWindow.h"
#include "OrderTable.h"
#include "ProjectTable.h"
#include "Protocol.h"
#include "ui_MainWindow.h"

#include <QDebug>
#include <QJsonArray>


namespace {

using Handler = void (ProjectMode::*)(const Reply_c &);

} // namespace

// Keeps a reference to the window, whose tables, pages and signals the methods below use directly.
// The window must therefore outlive this object.
ProjectMode::ProjectMode(MainWindow &window)
    : m_window(window)
{
}

// Entry point for the project module's replies: reads the header, checks the module, then looks up
// the command in the table and calls its handler. Each handler gets the whole reply and judges
// state and JSON itself, because they treat failures differently. To support another command, add
// a row here and a handler with the Handler signature.
void ProjectMode::slotRecvProjectData(const QByteArray &data)
{
    struct Route_c
    {
        proto::Command_c command;
        // A pointer to a member function; it carries no object, hence the this->* call in the
        // loop.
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
    // The module of the project list stands for the whole table. Since it is settled here, the
    // loop can compare command numbers alone.
    if (!reply.ok || reply.module() != proto::project::kProjectList.module)
        return;
    for (const Route_c &route : routes) {
        // The first match wins and ends the search, so a second row with the same command number
        // would never be reached. A command without a row falls out of the loop without any
        // effect.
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
    // indexOf gives -1 when there is no NUL, and the whole body is used. With a NUL at index 2, as
    // in "ab", NUL, "cd", the text is "ab".
    const int nul = reply.body.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? reply.body : reply.body.left(nul));
}

QList<RecvProjectBatch_c> batchesOf(const QJsonArray &rows)
{
    QList<RecvProjectBatch_c> list;
    for (const QJsonValue &row : rows) {
        // Entries that are not objects are left out, so the result can be shorter than the array:
        // two objects with a number between them give two batches, in their original order.
        if (!row.isObject())
            continue;
        RecvProjectBatch_c batch;
        batch.readJson(row.toObject());
        list.append(batch);
    }
    return list;
}

} // namespace

void ProjectMode::onProjectList(const Reply_c &reply)
{
    qDebug().noquote() << bodyText(reply);
    if (!reply.json.isObject || !m_window.m_pProjectTable)
        return;
    // The table must be filled first, as emitProjectData reads list, total and page back from it
    // instead of from the reply.
    m_window.m_pProjectTable->parseProjectList(reply.json.object);
    emitProjectData();
}

void ProjectMode::onProjectOrders(const Reply_c &reply)
{
    if (reply.state() != 0) {
        qDebug() << "获取订单列表失败";
        return;
    }
    // Cleared even for a reply that a newer request made stale: clearing asks for nothing more.
    m_window.ui->m_widgetOfflineJobTable->setRefreshSuppressed(false);
    OrderTable *orders = m_window.m_pOrderTable;
    // The serial number ties the reply to the latest list request. If request 12 was followed by
    // request 13, reply 12 is dropped here and cannot overwrite the newer list in the table.
    if (!reply.json.isObject || !orders || reply.sn() != orders->getSn_OrderList_Offline())
        return;
    orders->parseOrderList_Offline(reply.json.object);
    emitOrderOfflineData();
}

// Failure is reported on two levels: the state in the reply header and the status in the JSON
// body, where "00" means success. Either one empties the page and passes false, so no rows of an
// earlier order remain on show. A body that is not an object leaves the page as it is.
void ProjectMode::onOrderDetail(const Reply_c &reply)
{
    FormOrderDetail *page = m_window.m_pFormOrderDetail_offline;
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
    OrderTable *orders = m_window.m_pOrderTable;
    // The table remembers which serial numbers belong to detail requests and gives -1 for others.
    // Without this test, statistics arriving under the same command would be written into the
    // detail page.
    if (orders && orders->getOrderIDFromSn_OrderDetail_Offline(reply.sn()) != -1)
        page->setOrderDetail(info.rows, true);
}

// A header state other than 0 ends here. Otherwise the body decides whether the order list is
// asked to update: only status "00" does that.
void ProjectMode::onCancelOrder(const Reply_c &reply)
{
    if (reply.state() != 0) {
        qDebug() << "取消订单失败";
        return;
    }
    if (reply.json.isObject) {
        const QString detail = replyfield::stringOf(reply.json.object, "detail");
        if (replyfield::stringOf(reply.json.object, "status") == QLatin1String("00")) {
            qDebug().noquote() << QStringLiteral("取消订单成功：") + detail;
            emit m_window.signalNeedUpdateData_OrderOffline();
        } else {
            qDebug().noquote() << QStringLiteral("取消订单失败:") + detail;
        }
    }
    // Runs for every reply with header state 0, even when the body reports that the order was not
    // cancelled or is not an object.
    m_window.slotRefreshAccount();
}

// Shows the details of a project, or the server's message when the status is not "00". Both use
// the same dialog and page.
void ProjectMode::onProjectDetail(const Reply_c &reply)
{
    qDebug().noquote() << bodyText(reply);
    if (!reply.json.isObject)
        return;
    const QJsonObject body = reply.json.object;
    Dialog *dialog = m_window.m_pProjectDetailDialog;
    FormProjectDetail *page = m_window.m_pFormProjectDetail;
    if (replyfield::stringOf(body, "status") == QLatin1String("00")) {
        const QJsonValue rows = body.value(QLatin1String("rows"));
        if (!rows.isArray())
            return;
        // The page holds one project, so with two rows it ends up showing the second. An empty
        // array opens no dialog at all.
        for (const QJsonValue &row : rows.toArray()) {
            RecvProjectList_c project;
            project.readJson(row.toObject());
            page->setProjectDetail(project);
            m_window.showCentred(dialog);
        }
        return;
    }
    // The page is filled and the title set before the dialog is shown, so the user does not see
    // the previous project's content first.
    page->setMessage(replyfield::stringOf(body, "detail"));
    dialog->setTitle(MainWindow::tr("%1提示").arg(m_window.m_productTitle));
    m_window.showCentred(dialog);
}

void ProjectMode::onBatchQuery(const Reply_c &reply)
{
    qDebug().noquote() << bodyText(reply);
    if (!reply.json.isObject)
        return;
    const QJsonValue rows = reply.json.object.value(QLatin1String("rows"));
    if (!rows.isArray())
        return;
    // The flag true and the empty status mark this as the answer to a query; onBatchChange sends
    // the same signal with false and the server's status.
    emit m_window.signalSendProjectBatchData(batchesOf(rows.toArray()), true, QString());
}

// Ends the batch page's wait in one of three ways: an unreadable body calls slotSaveUnreadable, a
// body with rows goes out by signal with the new batches, and a body without rows hands the page
// its own batches back with the status. A change here must keep an answer on each path.
void ProjectMode::onBatchChange(const Reply_c &reply)
{
    qDebug().noquote() << bodyText(reply);
    if (!reply.json.isObject) {
        // The batch page waits for this answer: it must hear that it came unreadable.
        if (FormBatchAdded *page = m_window.m_pFormBatchAdded)
            page->slotSaveUnreadable();
        return;
    }
    const QString status = replyfield::stringOf(reply.json.object, "status");
    qDebug() << (status == QLatin1String("00") ? "添加批次成功！" : "添加批次失败！");
    const QJsonValue rows = reply.json.object.value(QLatin1String("rows"));
    // The test is on the type, not the length: an empty array still goes out by signal and means
    // that there are no batches, whereas a missing "rows" leaves the known ones in place.
    if (rows.isArray())
        emit m_window.signalSendProjectBatchData(batchesOf(rows.toArray()), false, status);
    else if (FormBatchAdded *page = m_window.m_pFormBatchAdded)
        // An answer without rows still ends the wait; the batches are as they were.
        page->slotGetProjectBatch(page->batches(), false, status);
}

// ---- replies, filled with their screens -----------------------------------------------------


// ---- the open project ------------------------------------------------------------------------

bool ProjectMode::disconnected() const
{
    // This is the window's offline flag and not the opposite of isOnline(), which the order
    // commands below ask. The two are separate values, so one cannot simply be swapped for the
    // other.
    return m_window.m_offlineFlag == 1;
}

RecvProjectList_c ProjectMode::openProject() const
{
    // Looked up afresh on each call, so the result follows the table after a new project list has
    // been parsed. Without a table an empty record is returned, which callers can read without a
    // null check.
    return m_window.m_pProjectTable ? m_window.m_pProjectTable->getProject(m_openProjectNum) : RecvProjectList_c();
}

void ProjectMode::slotCheckProject(const QString &projectnum)
{
    // Must be set before openProject() is called on the next line, since that looks up the project
    // by this number.
    m_openProjectNum = projectnum;
    m_window.ui->m_offlineProjectNumBtn->setText(openProject().PROJECT_NAME);
    m_window.on_m_offlineJobListBtn_clicked();
}

void ProjectMode::slotJobCommit_Project(const QString &strProjectNum, int proState, const QString &mySortColumn,
                                        const QString &mySortDesc, const QString &strProjectName)
{
    FormJobList_offline *jobs = m_window.ui->m_widgetOfflineJobTable;
    // Suppression goes on before the filters are cleaned, so that the clean-up falls within it;
    // onProjectOrders takes it off again when the list arrives. The request for the list is made
    // explicitly further down.
    jobs->setRefreshSuppressed(true);
    jobs->on_m_pushButtonClean_clicked();
    // The pending number is used once: it is handed to the page and then cleared, so opening the
    // next project does not carry it along.
    jobs->setPendingOrderNum(m_pendingOrderNum);
    m_pendingOrderNum.clear();
    // The six empty strings are the search fields, so the list is requested with no search
    // applied.
    m_window.slotRefreshOrder_offline(strProjectNum, mySortColumn, mySortDesc, proState, QString(), QString(),
                                      QString(), QString(), QString(), QString());
    emit m_window.signalQueryBatch(strProjectNum);
    jobs->setProject(strProjectNum, strProjectName);
    m_window.setAnnouncementLeader(jobs);
    m_window.setofflineProjectPage_JobList();
}

void ProjectMode::slotUploadProjectFile_Project(const QString &strProjectNum)
{
    ProjectTable *table = m_window.m_pProjectTable;
    const RecvProjectList_c project = table ? table->getProject(strProjectNum) : RecvProjectList_c();
    // Projects of render type 1 go to the drivers page, the others to the web disk page. In the
    // drivers branch the page gets its project number and its refreshing display before the
    // request goes out, so it is ready when the answer comes.
    if (project.RENDER_TYPE == 1) {
        FormProjectDrivers *drivers = m_window.ui->m_widgetProjectDrivers;
        drivers->setProjectNum(strProjectNum);
        drivers->showRefreshing();
        emit m_window.signalSendRequestMayaDrivers(strProjectNum);
        m_window.setofflineProjectPage_MayaDrivers();
        return;
    }
    emit m_window.signalInitProjectInfo(openProject());
    m_window.setofflineProjectPage_SkyDrive();
}

// Publishes the parsed project list to the page that suits the user: type 5 gets the operating
// page, other types the normal project page. Without a table it sends an empty list with total 0
// and page 0. Unlike emitOrderOfflineData, it brings its page to the front each time.
void ProjectMode::emitProjectData()
{
    ProjectTable *table = m_window.m_pProjectTable;
    const QList<RecvProjectList_c> list = table ? table->getProjectList() : QList<RecvProjectList_c>();
    const qint64 total = table ? table->listReply_Project.total : 0;
    const int page = table ? table->listReply_Project.page : 0;
    Ui::MainWindow *ui = m_window.ui;
    if (m_window.m_userType == 5) {
        m_window.setAnnouncementLeader(ui->m_widgetProjectOperate);
        emit m_window.signalRecvData_Project_Operate(list, total, page);
        ui->offlineStackedWidget->setCurrentWidget(ui->offlineProjectPage_Operate);
        // Has to follow the stacked widget in both branches, because emitOrderOfflineData compares
        // it to decide whether the order list may come forward.
        m_window.m_currentOfflinePage = ui->offlineProjectPage_Operate;
    } else {
        m_window.setAnnouncementLeader(ui->m_widgetProjectTable);
        emit m_window.signalRecvData_Project(list, total, page);
        ui->offlineStackedWidget->setCurrentWidget(ui->offlineProjectPage);
        m_window.m_currentOfflinePage = ui->offlineProjectPage;
    }
}

void ProjectMode::emitOrderOfflineData()
{
    OrderTable *orders = m_window.m_pOrderTable;
    if (!orders)
        return;
    // Project number and state come from the table, where slotRefreshOrder_offline stored them
    // when asking; the reply itself is not consulted for them.
    emit m_window.signalRecvData_OrderOffline(orders->showProjectState, orders->showProjectNum,
                                              orders->getOrderList_Offline(), orders->total_Offline,
                                              orders->page_Offline, 0, -1, m_window.m_userType, m_window.m_userId);
    // A late answer must not pull the user off the project's files or results.
    if (m_window.m_currentOfflinePage == m_window.ui->offlineJobListPage)
        m_window.setofflineProjectPage_JobList();
}

// ---- project lists ---------------------------------------------------------------------------

void ProjectMode::slotDetail_Project(const QString &strProjectNum)
{
    emit m_window.signalSendProjectDetail(strProjectNum);
}

void ProjectMode::slotUpdateData_Project(int status, int page, int pagesize, const QString &column,
                                         const QString &desc, const QString &projectnum,
                                         const QString &projectname, const QString &owner, const QString &creator,
                                         int type, const QString &from, const QString &to)
{
    // While disconnected the request is dropped without a message, and the list on screen stays as
    // it was.
    if (disconnected())
        return;
    emit m_window.signalSendProjectList(status, page, pagesize, column, desc, projectnum, projectname, owner, creator,
                                        type, from, to);
}

void ProjectMode::slotUpdateData_Project_Operate(int status, int page, int pagesize, const QString &column,
                                                 const QString &desc, const QString &projectnum,
                                                 const QString &projectname, const QString &owner,
                                                 const QString &creator, int type, const QString &from,
                                                 const QString &to)
{
    // Sends the same request as the normal page, including the check for a lost connection. The
    // two kinds of user part again only in emitProjectData, when the answer is shown.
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
    OrderTable *orders = m_window.m_pOrderTable;
    // Stored before the online check, so the table knows the chosen project even when no request
    // can be sent.
    if (orders) {
        // The reply hands them back to the page.
        orders->showProjectNum = projectnum;
        orders->showProjectState = prostate;
    }
    if (!m_window.isOnline())
        return;
    FormJobList_offline *jobs = m_window.ui->m_widgetOfflineJobTable;
    if (ProjectTable *projects = m_window.m_pProjectTable) {
        // Passes the project's machine limit and render type to the job page before the orders are
        // requested, so they are in place when the rows arrive.
        const RecvProjectList_c project = projects->getProject(projectnum);
        jobs->setProjectLimits(project.MAX_MACHINE, project.RENDER_TYPE);
    }
    // State filter and page number are read from the job page at this moment, while sorting and
    // search terms come from the caller. Anyone changing the filter or the page must do so before
    // calling this.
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
    // Checked before the dialog is touched, so no empty detail window opens while offline.
    if (!m_window.isOnline())
        return;
    Dialog *dialog = m_window.m_pOrderDetailDialog_offline;
    if (dialog) {
        dialog->setTitle(MainWindow::tr("订单详情"));
        dialog->showDialogCenter(true);
    }
    // The cleared page asks back for the detail of this id.
    emit m_window.signalClearOrderDetail_offline(orderid);
}

// Second half of opening an order's details: slotOrderDetail_offline has the page cleared, the
// page asks here with the same id, and the reply ends in onOrderDetail. The online check was made
// in the first half and is not repeated.
void ProjectMode::slotGetMyOrderDetail_offline(int orderid)
{
    emit m_window.signalSendOrderDetailRequest_offline(orderid);
}

void ProjectMode::slotRerenderRequest(const QString &projectnum, const QString &ordernum)
{
    emit m_window.signalRerenderRequest(projectnum, ordernum);
}
void ProjectMode::slotRerenderAuto_offline(const QString &projectnum, const QString &ordernum)
{
    // Not held back while disconnected, as the re-render query is not.
    emit m_window.signalRerenderAuto_offline(projectnum, ordernum);
}

void ProjectMode::slotRerenderManual_offline_max(int type, const QString &projectnum, const QString &ordernum,
                                                 const QString &frames, const QString &camera)
{
    emit m_window.signalSendRerenderManual_offline_max(type, projectnum, ordernum, frames, camera);
    // Hidden, not closed or deleted, so the same dialog serves the next manual re-render. It goes
    // away as soon as the request is sent, without waiting for the reply that onManualRerender
    // handles.
    m_window.m_pRerenderMaxDialog->hide();
}

void ProjectMode::slotRerenderManual_offline_maya(int type, const QString &projectnum, const QString &ordernum,
                                                  const QString &frames, const QString &camera, const QString &layer)
{
    emit m_window.signalSendRerenderManual_offline_maya(type, projectnum, ordernum, frames, camera, layer);
    m_window.m_pRerenderMayaDialog->hide();
}

// One cancel serves both the Max and the Maya dialog and is not told which of them is open. Hiding
// one that is already hidden has no effect, so both are hidden.
void ProjectMode::slotCancelRerenderManual_offline()
{
    m_window.m_pRerenderMaxDialog->hide();
    m_window.m_pRerenderMayaDialog->hide();
}
