// Switching between the window's pages: the two modes, the online sub-pages, the transfer-list
// cover and its tabs, and the announcement leader that keeps every strip in step.
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "Dialog.h"
#include "FormJobList_offline.h"
#include "FormMsgCenter.h"
#include "FormOperate.h"
#include "FormOrderList_online.h"
#include "FormProject.h"
#include "FormProjectDrivers.h"
#include "FormSkyDrive_offline.h"
#include "FormSkyDrive_offline_result.h"
#include "FormRecycle.h"
#include "FormSkyDrive_online.h"
#include "ProjectMode.h"
#include "ProjectTable.h"

#include <QApplication>
#include <QStackedWidget>

namespace {

// This sheet has no selector, so one text serves either mode button. The idle sheets need a :hover
// rule, which calls for a selector, and so there is one for each button.
const char kSelectedModeTab[] = "background-color:#2f3948;border-bottom:4px solid #15a4fa;color:#ffffff;font-size:16px;";
// The rule matches by object name: a button renamed in the .ui without this text being changed
// would lose its idle look with no error.
const char kOnlineTabIdle[] = "#onlineTabBtn{background-color:#354052;color:#b0bacc;border-bottom:0px;}"
                              "#onlineTabBtn:hover{background-color:#2f3948;color:#b0bacc;border-bottom:0px;}";
const char kOfflineTabIdle[] = "#offlineTabBtn{background-color:#354052;color:#b0bacc;border-bottom:0px;}"
                               "#offlineTabBtn:hover{background-color:#2f3948;color:#b0bacc;border-bottom:0px;}";
const char kSelectedOnlineButton[] = "background-color:rgb(45, 83, 125);";

// setStyleSheet replaces a widget's whole sheet, so each of these two functions returns a complete
// look. The project bar's buttons use them too, through selectProjectButton.
QString selectedTransferTab()
{
    return QStringLiteral("background-color:#6f7d95;") + QStringLiteral("color:#ffffff;")
           + QStringLiteral("font-size:14px;") + QStringLiteral("border:1px solid #6f7d95;");
}

QString idleTransferTab()
{
    // border-bottom has to follow the border shorthand, which sets all four sides and would
    // otherwise draw the bottom edge again.
    return QStringLiteral("background-color:#ffffff;") + QStringLiteral("color:#6f7d95;")
           + QStringLiteral("font-size:14px;") + QStringLiteral("border:1px solid #c9d2e0;")
           + QStringLiteral("border-bottom:0px;");
}

} // namespace

// The widgets that take part in the leader rule. Of the two project lists only the one for the
// account's kind is included, so the other is never joined. A new page with a strip must be added
// here, or setAnnouncementLeader passes it by.
QList<QWidget *> MainWindow::announcementPages() const
{
    // The casts give both branches of the conditional one common type.
    QWidget *projectList = m_userType == 5 ? static_cast<QWidget *>(ui->m_widgetProjectOperate)
                                           : static_cast<QWidget *>(ui->m_widgetProjectTable);
    return {ui->onlineTaskWidget, ui->onlineSkyDrivePage, projectList, ui->m_widgetProjectDrivers,
            ui->m_widgetOfflineSkyDrive, ui->m_widgetOfflineJobTable, ui->m_widgetOfflineSkyDrive_result};
}

namespace {

// One page's place in the leader rule; any page class with the two announcement members.
template <typename Page>
void joinStrip(MainWindow *window, Page *page, bool leader)
{
    // The leader is connected towards the window only. With the opposite connection left in place,
    // its own state would come back to it through MainWindow::signalAnnounceTimerState.
    if (leader) {
        QObject::connect(page, &Page::signalAnnounceTimerState, window, &MainWindow::slotAnnounceTimerState,
                         Qt::UniqueConnection);
        QObject::disconnect(window, &MainWindow::signalAnnounceTimerState, page, &Page::slotAnnounceTimerState);
    } else {
        // A follower is the mirror image: it listens to the window and no longer reports to it, so
        // one page at a time drives the strips.
        QObject::disconnect(page, &Page::signalAnnounceTimerState, window, &MainWindow::slotAnnounceTimerState);
        QObject::connect(window, &MainWindow::signalAnnounceTimerState, page, &Page::slotAnnounceTimerState,
                         Qt::UniqueConnection);
    }
}

} // namespace

// The shown page's strip leads: its pause and resume reach every other strip through the window,
// and it never hears its own state back. UniqueConnection keeps one join per page however often
// the leader changes.
void MainWindow::setAnnouncementLeader(QWidget *leader)
{
    // Every page is joined anew on each call, which also turns the former leader into a follower.
    // A leader that is not in the list leaves all the pages as followers.
    for (QWidget *widget : announcementPages()) {
        // joinStrip needs the concrete class for its signal and slot pointers, hence a cast for
        // each kind of page. A widget that matches neither is skipped.
        if (auto *orders = qobject_cast<FormOrderList_online *>(widget))
            joinStrip(this, orders, widget == leader);
        else if (auto *page = qobject_cast<AnnouncementPage *>(widget))
            joinStrip(this, page, widget == leader);
    }
}

// The hub between the strips: the leader's signal enters here and goes out to the followers. It
// cannot loop, because followers are disconnected from this slot.
void MainWindow::slotAnnounceTimerState(bool state)
{
    emit signalAnnounceTimerState(state);
}

// Paints the two mode buttons only; the caller switches mainStackedWidget. The fixed height keeps
// both buttons equal although the selected style has a 4px bottom border and the idle one has
// none.
void MainWindow::setModeTabs(bool online)
{
    ui->onlineTabBtn->setStyleSheet(online ? QString::fromUtf8(kSelectedModeTab) : QString::fromUtf8(kOnlineTabIdle));
    ui->offlineTabBtn->setStyleSheet(online ? QString::fromUtf8(kOfflineTabIdle) : QString::fromUtf8(kSelectedModeTab));
    ui->onlineTabBtn->setFixedHeight(50);
    ui->offlineTabBtn->setFixedHeight(50);
}

void MainWindow::on_onlineTabBtn_clicked()
{
    // User type 5 is kept out of the online mode. The return comes before any painting, so the
    // tabs go on showing the offline mode.
    if (m_userType == 5)
        return;
    setModeTabs(true);
    ui->mainStackedWidget->setCurrentWidget(ui->onlinePage);
    // The remembered page is restored through its button's slot, not by setting the stack, so that
    // its data is asked for again and its strip takes the lead.
    if (m_currentOnlinePage == ui->onlineTaskWidget)
        on_onlineTaskBtn_clicked();
    else if (m_currentOnlinePage == ui->onlineSkyDrivePage || m_currentOnlinePage == ui->RecyclePage)
        on_onlineSkyDriveBtn_clicked();
}

// Brings back the offline page that was last shown. The branches differ in what they request again
// before showing it; a page without a branch here just appears as it was left.
void MainWindow::on_offlineTabBtn_clicked()
{
    setModeTabs(false);
    ui->mainStackedWidget->setCurrentWidget(ui->offlinePage);
    QWidget *page = m_currentOfflinePage;
    // The reload is requested here because the back button's slot only switches the page.
    if (page == ui->offlineProjectPage) {
        emit signalNeedUpdateData_Project();
        on_m_offlineBackToProjectListBtn_clicked();
    } else if (page == ui->offlineProjectPage_Operate) {
        emit signalNeedUpdateData_Project_Operate();
        ui->offlineStackedWidget->setCurrentWidget(ui->offlineProjectPage_Operate);
        m_currentOfflinePage = ui->offlineProjectPage_Operate;
    } else if (page == ui->offlineProjectDriversPage) {
        // The drives page lies in two nested stacks: the outer one must show the project page
        // before the inner choice can be seen.
        ui->offlineStackedWidget->setCurrentWidget(ui->offlineIntoProjectPage);
        ui->offlineProjectStackedWidget->setCurrentWidget(ui->offlineProjectDriversPage);
        m_currentOfflinePage = ui->offlineProjectDriversPage;
    } else if (page == ui->offlineSkyDrivePage) {
        // The path goes out with a slash added at its end: "a/b" is sent as "a/b/".
        emit signalSetPath_OfflineSkyDrive(ui->m_widgetOfflineSkyDrive->getPath() + QLatin1Char('/'));
        setofflineProjectPage_SkyDrive();
    } else if (page == ui->offlineSkyDriveResultPage) {
        // Going through the button's slot also hands the open project to the result page again,
        // which setofflineProjectPage_Result alone does not.
        on_m_offlineResultBtn_clicked();
    } else if (page == ui->offlineJobListPage) {
        // The job table has two faces, and only the one in view is refreshed: the sub-job panel if
        // it is open, otherwise the order list.
        if (ui->m_widgetOfflineJobTable->isSubJobPanelShown())
            emit signalRefreshSubJobList_offline();
        else
            emit signalNeedUpdateData_OrderOffline();
        setofflineProjectPage_JobList();
    }
}

// Also the way in for on_onlineTabBtn_clicked and slotBackToOrderListFromSkyDrive, so whatever
// must happen when the task page appears belongs here.
void MainWindow::on_onlineTaskBtn_clicked()
{
    if (m_userType == 5)
        return;
    setAnnouncementLeader(ui->onlineTaskWidget);
    // An empty sheet removes the button's own style and lets the inherited one show again.
    ui->onlineSkyDriveBtn->setStyleSheet(QString());
    ui->onlineTaskBtn->setStyleSheet(QString::fromUtf8(kSelectedOnlineButton));
    ui->onlineStackedWidget->setCurrentWidget(ui->onlineTaskPage);
    ui->onlineTaskStackedWidget->setCurrentWidget(ui->onlineTaskWidget);
    // An open sub-job panel stays open across a change of page, so it is the panel's data that is
    // requested then, not the order list's.
    if (ui->onlineTaskWidget->isSubJobPanelShown())
        emit signalRefreshSubJobList();
    else
        emit signalNeedUpdateData_OrderOnline();
    m_currentOnlinePage = ui->onlineTaskWidget;
}

void MainWindow::slotBackToOrderListFromSkyDrive()
{
    on_onlineTaskBtn_clicked();
}

// Two members work together here: m_currentSkyDrivePage tells whether the web disk or its recycle
// bin was last open, and m_currentOnlinePage what the online mode returns to.
void MainWindow::on_onlineSkyDriveBtn_clicked()
{
    setAnnouncementLeader(ui->onlineSkyDrivePage);
    ui->onlineTaskBtn->setStyleSheet(QString());
    ui->onlineSkyDriveBtn->setStyleSheet(QString::fromUtf8(kSelectedOnlineButton));
    if (m_currentSkyDrivePage == ui->onlineSkyDrivePage) {
        ui->onlineStackedWidget->setCurrentWidget(ui->onlineSkyDrivePage);
        emit signalUpdateSkyDrive_online();
    } else if (m_currentSkyDrivePage == ui->RecyclePage) {
        on_m_pushButtonOnlineSkyDriveRecycle_clicked();
    }
    // The recycle slot sets this member itself when it opens the bin; the web-disk branch relies
    // on this line.
    m_currentOnlinePage = m_currentSkyDrivePage;
}

// Opens the web disk at an order's files. It does not go through on_onlineSkyDriveBtn_clicked,
// which would request the ordinary update or open the bin.
void MainWindow::slotMoveToSkyDriveByOrder(QString ordernum, int farmid)
{
    setAnnouncementLeader(ui->onlineSkyDrivePage);
    ui->onlineTaskBtn->setStyleSheet(QString());
    ui->onlineSkyDriveBtn->setStyleSheet(QString::fromUtf8(kSelectedOnlineButton));
    // Without this, a bin opened earlier would still count as the web-disk page, and the next
    // click on the button would lead back to it.
    m_currentSkyDrivePage = ui->onlineSkyDrivePage;
    ui->onlineStackedWidget->setCurrentWidget(ui->onlineSkyDrivePage);
    m_currentOnlinePage = ui->onlineSkyDrivePage;
    emit signalMoveToSkyDriveByOrder(ordernum, farmid);
}

// Keeps tab and list in step from one table, so a further tab needs one more row. A button that is
// not in the table would leave all the tabs idle and the list unchanged.
void MainWindow::selectTransferTab(QPushButton *selected)
{
    const struct
    {
        QPushButton *tab;
        QWidget *list;
    } tabs[] = {
        {ui->uploadingTabBtn, ui->uploadingPage},
        {ui->downloadingTabBtn, ui->downloadingPage},
        {ui->transferCompleteTabBtn, ui->transferCompletePage},
    };
    for (const auto &entry : tabs) {
        entry.tab->setStyleSheet(entry.tab == selected ? selectedTransferTab() : idleTransferTab());
        if (entry.tab == selected)
            ui->uploadDownloadStackedWidget->setCurrentWidget(entry.list);
    }
}

void MainWindow::on_uploadingTabBtn_clicked()
{
    selectTransferTab(ui->uploadingTabBtn);
}

void MainWindow::on_downloadingTabBtn_clicked()
{
    selectTransferTab(ui->downloadingTabBtn);
}

void MainWindow::on_transferCompleteTabBtn_clicked()
{
    selectTransferTab(ui->transferCompleteTabBtn);
}

void MainWindow::on_coverBtn_clicked()
{
    // cover and discover are not part of QStackedWidget: mainStackedWidget is a subclass that adds
    // them.
    ui->mainStackedWidget->cover();
}

void MainWindow::on_discoverBtn_clicked()
{
    ui->mainStackedWidget->discover();
}

void MainWindow::slotShowMessageCenter()
{
    m_pFormMsgCenter->refreshFirstPage();
    showCentred(m_pMsgCenterDialog);
}

void MainWindow::slotBackToDriversList(QString projectnum)
{
    setAnnouncementLeader(ui->m_widgetProjectDrivers);
    // The page has its project number and its refreshing state before the request goes out at the
    // end, so the answer meets a prepared page.
    ui->m_widgetProjectDrivers->setProjectNum(projectnum);
    ui->m_widgetProjectDrivers->showRefreshing();
    ui->offlineStackedWidget->setCurrentWidget(ui->offlineIntoProjectPage);
    ui->offlineProjectStackedWidget->setCurrentWidget(ui->offlineProjectDriversPage);
    m_currentOfflinePage = ui->offlineProjectDriversPage;
    emit signalSendRequestMayaDrivers(projectnum);
}

// Shows the list as it was last filled, with no reload. on_m_offlineBackToProjectListBtn_clicked
// takes the same steps, so a change here belongs there too.
void MainWindow::slotBackToProjectList_offlineSkyDrive()
{
    QWidget *page = m_userType == 5 ? ui->offlineProjectPage_Operate : ui->offlineProjectPage;
    ui->offlineStackedWidget->setCurrentWidget(page);
    m_currentOfflinePage = page;
}

void MainWindow::slotBackToProjectList_mayaDrivers()
{
    slotBackToProjectList_offlineSkyDrive();
}

// A question a page asked (its modal box, whose parent lies in the page) never stands over another
// page: when the page changes under it (查看任务 of a commit answered beside it opens the committed
// job's project), it ends first as its cancel, as its ✕ ends it (a question's last answer is its
// cancel), so that nothing it asked about is done to a page no longer shown. A notice stays.
void MainWindow::watchPageChanges()
{
    // currentChanged comes after the switch, so currentWidget() is already the new page. If a
    // stack goes from page A to page B, a question asked in A lies in the stack but not in B and
    // is closed, while one asked in B stays. The cast on the first entry gives the list a single
    // element type.
    for (QStackedWidget *stack : {static_cast<QStackedWidget *>(ui->mainStackedWidget), ui->onlineStackedWidget,
                                  ui->onlineTaskStackedWidget, ui->offlineStackedWidget, ui->offlineProjectStackedWidget,
                                  ui->uploadDownloadStackedWidget})
        connect(stack, &QStackedWidget::currentChanged, this, [this, stack] { endQuestionsOver(stack, stack->currentWidget()); });
}

// Ends the questions asked in `left` but not in `kept` (the page still shown), as their cancel. A
// question asked in a window over the page (a job window) is that window's.
void MainWindow::endQuestionsOver(const QWidget *left, const QWidget *kept)
{
    // isAncestorOf is false for the widget itself, hence the comparison, and also across window
    // borders, which is what spares a question asked in a job window. A null on either side counts
    // as not within.
    const auto within = [](const QWidget *widget, const QWidget *area) {
        return widget && area && (widget == area || area->isAncestorOf(widget));
    };
    // A dialog is a window of its own even when it has a parent, so it is looked for among the
    // top-level widgets and tied to its page by parentWidget().
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *question = qobject_cast<Dialog *>(window);
        if (!question || !question->isVisible() || !question->isModal() || !question->isQuestion())
            continue;
        const QWidget *asker = question->parentWidget();
        // With kept null, every question asked in left is closed.
        if (within(asker, left) && !(kept && within(asker, kept)))
            question->close();
    }
}

// The project bar: the open project's sub-pages. The shown sub-page's button is drawn selected,
// the two others not; the project list is the page of the account's kind.
void MainWindow::showProjectSubPage(QWidget *page, QPushButton *selected, QWidget *leader)
{
    // Another project's sub-page is another page, also where the same page shows it.
    const QString project = m_projectMode->openProjectNum();
    // Going from one project's job page to another's leaves the stacks on the same widget, so
    // currentChanged is not emitted and watchPageChanges sees nothing. The questions are therefore
    // ended here, on all the sub-pages.
    if (project != m_subPagesProject) {
        m_subPagesProject = project;
        endQuestionsOver(ui->offlineIntoProjectPage, nullptr);
    }
    ui->offlineStackedWidget->setCurrentWidget(ui->offlineIntoProjectPage);
    ui->offlineProjectStackedWidget->setCurrentWidget(page);
    m_currentOfflinePage = page;
    selectProjectButton(selected);
    // Null leaves the joins as they are, which is what the job page asks for; passing it on would
    // make every strip a follower.
    if (leader)
        setAnnouncementLeader(leader);
}

void MainWindow::selectProjectButton(QPushButton *selected)
{
    // The button is used unchecked, so it must not be null.
    selected->setStyleSheet(selectedTransferTab());
    for (QPushButton *button : {ui->m_offlineJobListBtn, ui->m_offlineSkyDriverBtn, ui->m_offlineResultBtn}) {
        if (button != selected)
            button->setStyleSheet(idleTransferTab());
    }
}

void MainWindow::setofflineProjectPage_JobList()
{
    showProjectSubPage(ui->offlineJobListPage, ui->m_offlineJobListBtn, nullptr);
}

// Switches the page only. Whoever calls it requests the files, as on_offlineTabBtn_clicked does by
// sending the path first.
void MainWindow::setofflineProjectPage_SkyDrive()
{
    showProjectSubPage(ui->offlineSkyDrivePage, ui->m_offlineSkyDriverBtn, ui->m_widgetOfflineSkyDrive);
}

// A Maya project's drives stand in for its files: the files button stays the selected one.
void MainWindow::setofflineProjectPage_MayaDrivers()
{
    showProjectSubPage(ui->offlineProjectDriversPage, ui->m_offlineSkyDriverBtn, ui->m_widgetProjectDrivers);
}

void MainWindow::setofflineProjectPage_Result()
{
    showProjectSubPage(ui->offlineSkyDriveResultPage, ui->m_offlineResultBtn, ui->m_widgetOfflineSkyDrive_result);
}

// There is no default case, so that a compiler can warn when a page is added to the enumeration
// and not handled here.
void MainWindow::showOfflinePage(OfflinePage page)
{
    switch (page) {
    case OfflinePage::Projects: on_m_offlineBackToProjectListBtn_clicked(); break;
    case OfflinePage::Jobs: setofflineProjectPage_JobList(); break;
    case OfflinePage::Files: setofflineProjectPage_SkyDrive(); break;
    case OfflinePage::MayaDrivers: setofflineProjectPage_MayaDrivers(); break;
    case OfflinePage::Results: setofflineProjectPage_Result(); break;
    }
}

bool MainWindow::isOfflinePageShown(OfflinePage page) const
{
    // The answer comes from the remembered page, not from the stacks, so it holds for the offline
    // mode even while the online mode is in front.
    switch (page) {
    case OfflinePage::Projects:
        return m_currentOfflinePage == (m_userType == 5 ? ui->offlineProjectPage_Operate : ui->offlineProjectPage);
    case OfflinePage::Jobs: return m_currentOfflinePage == ui->offlineJobListPage;
    case OfflinePage::Files: return m_currentOfflinePage == ui->offlineSkyDrivePage;
    case OfflinePage::MayaDrivers: return m_currentOfflinePage == ui->offlineProjectDriversPage;
    case OfflinePage::Results: return m_currentOfflinePage == ui->offlineSkyDriveResultPage;
    }
    // Reached only by a value outside the enumerators handled above.
    return false;
}

void MainWindow::setOpenProjectName(const QString &name)
{
    ui->m_offlineProjectNumBtn->setText(name);
}

void MainWindow::raiseWindow()
{
    activateWindow();
    show();
}

void MainWindow::on_m_offlineBackToProjectListBtn_clicked()
{
    QWidget *page = m_userType == 5 ? ui->offlineProjectPage_Operate : ui->offlineProjectPage;
    ui->offlineStackedWidget->setCurrentWidget(page);
    m_currentOfflinePage = page;
}

void MainWindow::slotReturnToProject(QString mySortColumn, QString mySortDesc)
{
    // A sort needs both its column and its direction: with a column and an empty direction nothing
    // is sent, and only the page changes.
    if (!mySortColumn.isEmpty() && !mySortDesc.isEmpty())
        emit signalReturnOfflineTaskSortInfo(mySortColumn, mySortDesc);
    on_m_offlineBackToProjectListBtn_clicked();
}

void MainWindow::slotReturnToProject_fromSubjobList(QString mySortColumn, QString mySortDesc)
{
    // Same rule as in slotReturnToProject, but the sort goes out on the sub-task signal.
    if (!mySortColumn.isEmpty() && !mySortDesc.isEmpty())
        emit signalReturnOfflineSubTaskSortInfo(mySortColumn, mySortDesc);
    on_m_offlineBackToProjectListBtn_clicked();
}

void MainWindow::on_m_offlineSkyDriverBtn_clicked()
{
    m_projectMode->openFiles();
}

void MainWindow::on_m_offlineJobListBtn_clicked()
{
    m_projectMode->openJobList();
}

void MainWindow::on_m_offlineResultBtn_clicked()
{
    // The result page is told which project is open before it is shown. The other two bar buttons
    // leave this to m_projectMode.
    emit signalInitProjectInfo_result(m_projectMode->openProject());
    setofflineProjectPage_Result();
}

void MainWindow::slotJobCommit_Project(QString strProjectNum, int proState, QString mySortColumn, QString mySortDesc,
                                       QString strProjectName)
{
    m_projectMode->slotJobCommit_Project(strProjectNum, proState, mySortColumn, mySortDesc, strProjectName);
}

void MainWindow::slotUploadProjectFile_Project(QString strProjectNum)
{
    m_projectMode->slotUploadProjectFile_Project(strProjectNum);
}

void MainWindow::slotProjectInfo(QString strProjectInfo)
{
    Q_UNUSED(strProjectInfo)
}

// The recycle bin: shown and kept as the web-disk page while online.
void MainWindow::on_m_pushButtonOnlineSkyDriveRecycle_clicked()
{
    // Offline, the click changes nothing: neither the page nor the remembered members.
    if (m_offlineFlag != 0)
        return;
    slotSendSkyDriveRequest_Recycle(QStringLiteral("name"), QStringLiteral("asc"));
    ui->RecyclePage->showRefreshing();
    ui->onlineStackedWidget->setCurrentWidget(ui->RecyclePage);
    // Both members are set, so that the web-disk button and a return to the online mode each lead
    // back to the bin.
    m_currentSkyDrivePage = ui->RecyclePage;
    m_currentOnlinePage = ui->RecyclePage;
}

void MainWindow::slotBack_Recycle_online()
{
    emit signalNeedRefresh_OnlineSkyDrive();
    // Must come before the call below, which reads this member and would otherwise open the bin
    // again.
    m_currentSkyDrivePage = ui->onlineSkyDrivePage;
    on_onlineSkyDriveBtn_clicked();
}
