// The main window's offline-project mode: opening a project and its sub-pages, the project
// commands and the routing of the project module's replies.

#include "CtrlJobList_offline.h"
#include "CtrlProjectList_offline.h"
#include "Dialog.h"
#include "FormBatchAdded.h"
#include "FormJobList_offline.h"
#include "FormOperate.h"
#include "FormOrderDetail.h"
#include "FormProject.h"
#include "FormProjectDetail.h"
#include "FormProjectDrivers.h"
#include "MainWindow.h"
#include "ModalAnswer.h"
#include "OrderTable.h"
#include "PackageHead.h"
#include "ProjectMode.h"
#include "ProjectTable.h"
#include "Protocol.h"
#include "Receivers.h"
#include "TablesProcess.h"
#include "TempEnv.h"
#include "ui_MainWindow.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QtTest>

namespace {

// Drives the main window's project mode through its slots, its buttons and hand-built reply
// frames, then checks the pages, signals and button styles that result. Every test builds its own
// Window, whose constructor sets up the main window for one account type and joins two list
// controllers to the mode. Most tests first load three projects through a list reply and then open
// one of them. Replies usually enter through Window::reply, which picks the receiver by the
// command number in the frame. Serial numbers kept in the shared tables decide whether list, batch
// and save replies are current, so a test plants or reads the number before it sends the matching
// frame.
const char kSelected[] = "background-color:#6f7d95;color:#ffffff;font-size:14px;border:1px solid #6f7d95;";
// Both styles are compared as whole strings with styleSheet(), so a change of a single character
// or space in the window's own style makes the tests fail until it is repeated here.
const char kIdle[] = "background-color:#ffffff;color:#6f7d95;font-size:14px;border:1px solid #c9d2e0;border-bottom:0px;";

// One row shape serves both the 860 list and the 862 detail replies. In these tests render type 2
// means 3ds Max and 1 means Maya, while status 1 means running and 2 ended. The files button's
// behaviour hangs on those two numbers.
QJsonObject project(const QString &number, const QString &name, int renderType, int status)
{
    QJsonObject row;
    row.insert(QStringLiteral("PROJECT_SEQ_ID"), number);
    row.insert(QStringLiteral("PROJECT_NAME"), name);
    row.insert(QStringLiteral("RENDER_TYPE"), renderType);
    row.insert(QStringLiteral("STATUS"), status);
    return row;
}

// The module is fixed, while command, state and serial are free, so the same helper can make good
// replies, refusals, stale replies and commands nobody handles. A test that needs its reply
// matched to a request must pass the serial itself, because the default is 0.
QByteArray frame(int cmd, int state, const QByteArray &body, int sn = 0)
{
    return buildReplyPacket(sn, 0, proto::project::kProjectList.module, cmd, 0, state, body);
}

// Parses the command back out of a finished frame, so that Window::reply routes by the bytes the
// receivers will see and not by a number passed beside them.
int buildReplyHeadCmd(const QByteArray &frame)
{
    RecvPackageHead_c head;
    head.fromByteArray(frame.left(RecvPackageHead_c::kSize));
    return head.nCmd;
}

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The total is passed separately from the rows and nothing here compares the two, so the caller
// must keep them consistent.
QByteArray projectListBody(const QJsonArray &rows, int total, int page)
{
    QJsonObject body;
    body.insert(QStringLiteral("targetId"), QStringLiteral("-1"));
    body.insert(QStringLiteral("total"), total);
    body.insert(QStringLiteral("page"), page);
    body.insert(QStringLiteral("rows"), rows);
    return json(body);
}

// The window as the login window leaves it, with only the tables handed over, and the two list
// controllers joined to its project mode as the screens' wiring joins them: requests are seen as
// the mode's signals.
struct Window
{
    // The tables are handed over before initView runs, and the connections come last, once the
    // mode pointer they use has been fetched from the window.
    explicit Window(int userType)
    {
        w.setTablesProcess(&tables);
        w.setPluginPort(0);
        w.initView(nullptr, QStringLiteral("10001"), userType, 7, false);
        ui = w.form();
        mode = w.projectMode();
        projectsCtrl.setTable(&tables);
        jobsCtrl.setTable(&tables);
        jobsCtrl.setUserType(userType);
        // The same 7 goes to initView above. jobListReplyReachesTheJobList expects it back as the
        // user id of the answered page, so the two must stay equal.
        jobsCtrl.setUserId(7);
        // Requests run from the mode to a controller and answers run back from the controller to
        // the mode. All these objects live in one thread, so the default connections call the
        // slots directly and a test can check its counts right after a call, without spinning the
        // event loop.
        QObject::connect(mode, &ProjectMode::signalSendProjectList, &projectsCtrl, &CtrlProjectList_offline::slotRequestProjects);
        QObject::connect(&projectsCtrl, &CtrlProjectList_offline::signalRecvData_Project, mode, &ProjectMode::slotProjectPage);
        QObject::connect(mode, &ProjectMode::signalSendProjectDetail, &projectsCtrl, &CtrlProjectList_offline::slotRequestProjectDetail);
        QObject::connect(&projectsCtrl, &CtrlProjectList_offline::signalRecvProjectDetail, mode, &ProjectMode::slotProjectDetail);
        QObject::connect(&projectsCtrl, &CtrlProjectList_offline::signalProjectDetailRefused, mode, &ProjectMode::slotProjectDetailRefused);
        QObject::connect(mode, &ProjectMode::signalSendOrderRequest_Offline, &jobsCtrl, &CtrlJobList_offline::slotRequestJobs);
        // "Answered" is a separate signal from the page of rows below: a stale reply brings no
        // rows, yet it must still end the job list's refresh suppression.
        QObject::connect(&jobsCtrl, &CtrlJobList_offline::signalJobListAnswered, mode, &ProjectMode::slotJobListAnswered);
        QObject::connect(&jobsCtrl, &CtrlJobList_offline::signalRecvData_OrderOffline, mode, &ProjectMode::slotJobPage);
        // A refusal goes straight to the job list page and not through the mode, unlike the rows
        // of a good reply.
        QObject::connect(&jobsCtrl, &CtrlJobList_offline::signalJobListRefused, ui->m_widgetOfflineJobTable,
                         &FormJobList_offline::slotJobListRefused);
        // Cancel replies are handed to the job controller, so the window learns through this link
        // that the account has to be asked for again. The account column in replies_data counts
        // the query that follows.
        QObject::connect(&jobsCtrl, &CtrlJobList_offline::signalRefreshAccount, &w, &MainWindow::slotRefreshAccount);
    }
    // A reply of module 247, to its one receiver as the reply dispatcher routes it.
    void reply(const QByteArray &frame)
    {
        // List and detail go to the project controller, job list and cancel to the job controller.
        // Whatever is left goes to the window, including command numbers that nobody knows, which
        // replies() relies on to show that they are ignored.
        const int cmd = buildReplyHeadCmd(frame);
        if (cmd == proto::project::kProjectList.cmd || cmd == proto::project::kProjectDetail.cmd)
            projectsCtrl.slotRecvProjectListData(frame);
        else if (cmd == proto::project::kProjectOrders.cmd || cmd == proto::project::kCancel.cmd)
            jobsCtrl.slotRecvJobData(frame);
        else
            w.slotRecvProjectData(frame);
    }
    // Three projects in the project table: a running 3ds Max one, a running Maya one, an ended one.
    void knowProjects()
    {
        // P1 and P2 differ in render type, P1 and P3 in status. The files button tests use these
        // pairs to tell which of the two values decides.
        const QJsonArray rows{project(QStringLiteral("P1"), QStringLiteral("城市"), 2, 1),
                              project(QStringLiteral("P2"), QStringLiteral("角色"), 1, 1),
                              project(QStringLiteral("P3"), QStringLiteral("旧片"), 2, 2)};
        // The frame carries the serial that the project table holds at this moment, so it passes
        // as the answer to the latest list request without the test having to send one.
        reply(frame(860, 0, projectListBody(rows, 3, 1), tables.getProjectTable()->getSn_ProjectList()));
    }
    // Members are destroyed in reverse order. The tables stand before the window and the
    // controllers, which were handed their address, so that they outlive them. The environment is
    // set up before everything else and goes last.
    TempEnv env;
    TablesProcess tables;
    MainWindow w;
    CtrlProjectList_offline projectsCtrl;
    CtrlJobList_offline jobsCtrl;
    // This pointer and the next are borrowed from the window and are set in the constructor body.
    // They must not be used after the Window is gone.
    Ui::MainWindow *ui = nullptr;
    ProjectMode *mode = nullptr;
};

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls a test once for each
// row of its _data function. No state passes between runs, because each one makes a new Window.
class tst_ProjectMode : public QObject
{
    Q_OBJECT
private slots:
    void subPageSwitches_data();
    void subPageSwitches();
    void openingAProjectAsksForItsJobsAndBatches();
    void filesButtonByProjectKind_data();
    void filesButtonByProjectKind();
    void wayBackByAccountKind_data();
    void wayBackByAccountKind();
    void projectListGoesToTheAccountsPage_data();
    void projectListGoesToTheAccountsPage();
    void listRequestsWaitForTheLink_data();
    void listRequestsWaitForTheLink();
    void replies_data();
    void replies();
    void batchAnswerAfterANewerAsk();
    void saveAnswerBeforeTheNewerSaveIsNumbered();
    void detailRowsAndFailure();
    void jobListReplyReachesTheJobList();
    void refusedJobListEndsTheWait();
};

void tst_ProjectMode::subPageSwitches_data()
{
    // Slot and page are given as names so that a single test body can call the slot through the
    // meta-object and compare object names.
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("leader");   // empty: unchanged
    QTest::newRow("jobs") << "setofflineProjectPage_JobList" << "offlineJobListPage" << "m_offlineJobListBtn" << "";
    QTest::newRow("files") << "setofflineProjectPage_SkyDrive" << "offlineSkyDrivePage" << "m_offlineSkyDriverBtn"
                           << "m_widgetOfflineSkyDrive";
    // The drives page has no button of its own: it lights the files button, just as the disk page
    // does, but a different widget leads.
    QTest::newRow("drives") << "setofflineProjectPage_MayaDrivers" << "offlineProjectDriversPage"
                            << "m_offlineSkyDriverBtn" << "m_widgetProjectDrivers";
    QTest::newRow("results") << "setofflineProjectPage_Result" << "offlineSkyDriveResultPage" << "m_offlineResultBtn"
                             << "m_widgetOfflineSkyDrive_result";
}

void tst_ProjectMode::subPageSwitches()
{
    QFETCH(QString, slot);
    QFETCH(QString, page);
    QFETCH(QString, selected);
    QFETCH(QString, leader);
    Window win(1);
    Ui::MainWindow *ui = win.ui;
    // The project list leads before the switch.
    QMetaObject::invokeMethod(&win.w, "on_m_offlineBackToProjectListBtn_clicked");
    win.knowProjects();
    // The slot is called by name, so the result has to be checked: invokeMethod returns false when
    // the name matches no slot, and without this check a typo in the table would first show up as
    // a wrong page.
    QVERIFY(QMetaObject::invokeMethod(&win.w, slot.toLatin1().constData()));
    QCOMPARE(ui->offlineStackedWidget->currentWidget(), ui->offlineIntoProjectPage);
    QCOMPARE(ui->offlineProjectStackedWidget->currentWidget()->objectName(), page);
    QCOMPARE(win.w.currentOfflinePage()->objectName(), page);
    // All three buttons are checked, so a switch that lights the new button but forgets to reset
    // the old one fails as well.
    for (QPushButton *b : {ui->m_offlineJobListBtn, ui->m_offlineSkyDriverBtn, ui->m_offlineResultBtn})
        QCOMPARE(b->styleSheet(), QString::fromUtf8(b->objectName() == selected ? kSelected : kIdle));
    // The leader's strip speaks to the window; the job list's switch leaves the leader as it was.
    QWidget *lead = leader.isEmpty() ? static_cast<QWidget *>(ui->m_widgetProjectTable)
                                     : win.w.findChild<QWidget *>(leader);
    QVERIFY(lead);
    // Exactly one receiver means that the leader is connected once. A switch that connected it
    // again without removing the old link would give 2.
    QCOMPARE(receiverCount(lead, SIGNAL(signalAnnounceTimerState(bool))), 1);
    // The window passes the timer state on to its announcement pages except one, the leader, whose
    // state it relays. With five pages that would make four receivers.
    QCOMPARE(receiverCount(&win.w, SIGNAL(signalAnnounceTimerState(bool))), win.w.announcementPages().size() - 1);
}

void tst_ProjectMode::openingAProjectAsksForItsJobsAndBatches()
{
    Window win(5);
    win.knowProjects();
    Ui::MainWindow *ui = win.ui;
    FormJobList_offline *jobs = ui->m_widgetOfflineJobTable;
    // The pending order has to be set before the project is opened, because opening is the step
    // that moves it from the mode to the job list. The mode's copy is checked to be empty
    // afterwards.
    win.w.projectMode()->setPendingOrderNum(QStringLiteral("XD9"));
    // The spy is made before the project is opened, since the batch query goes out inside
    // slotCheckProject.
    QSignalSpy batches(win.mode, &ProjectMode::signalQueryBatch);
    QSignalSpy listed(win.mode, &ProjectMode::signalSendOrderRequest_Offline);
    win.w.slotCheckProject(QStringLiteral("P2"));
    QCOMPARE(win.w.projectMode()->openProjectNum(), QStringLiteral("P2"));
    QCOMPARE(ui->m_offlineProjectNumBtn->text(), QStringLiteral("角色"));
    QCOMPARE(batches.count(), 1);
    QCOMPARE(batches.first().first().toString(), QStringLiteral("P2"));
    // The job list is the project's, takes the pending order once and waits for its reply.
    QCOMPARE(jobs->projectNum(), QStringLiteral("P2"));
    QCOMPARE(jobs->projectName(), QStringLiteral("角色"));
    QCOMPARE(jobs->pendingOrderNum(), QStringLiteral("XD9"));
    QVERIFY(win.w.projectMode()->pendingOrderNum().isEmpty());
    // Suppression begins with the opening of the project and lasts until a job-list reply arrives,
    // as the stale frame further down shows.
    QVERIFY(jobs->isRefreshSuppressed());
    QCOMPARE(ui->offlineProjectStackedWidget->currentWidget(), ui->offlineJobListPage);
    QCOMPARE(ui->m_offlineJobListBtn->styleSheet(), QString::fromUtf8(kSelected));
    QCOMPARE(receiverCount(jobs, SIGNAL(signalAnnounceTimerState(bool))), 1);
    // Any state-0 job-list reply ends the suppression, a stale one too.
    win.reply(frame(861, 0, "{}", 12345));
    QVERIFY(!jobs->isRefreshSuppressed());
    // Going back keeps the project; the results button hands it to the result disk.
    QSignalSpy result(&win.w, &MainWindow::signalInitProjectInfo_result);
    win.w.on_m_offlineBackToProjectListBtn_clicked();
    win.w.on_m_offlineResultBtn_clicked();
    QCOMPARE(result.count(), 1);
    // The signal carries the whole project record, found again from the number P2 that the mode
    // kept while the project list was in front.
    QCOMPARE(result.first().first().value<RecvProjectList_c>().PROJECT_SEQ_ID, QStringLiteral("P2"));
    QCOMPARE(ui->offlineProjectStackedWidget->currentWidget(), ui->offlineSkyDriveResultPage);
}

void tst_ProjectMode::filesButtonByProjectKind_data()
{
    // The two count columns exclude each other: a click either asks for the Maya drives, opens the
    // disk, or does neither.
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("page");   // empty: nothing happens
    QTest::addColumn<int>("driveRequests");
    QTest::addColumn<int>("diskOpened");
    QTest::newRow("3ds Max") << "P1" << "offlineSkyDrivePage" << 0 << 1;
    QTest::newRow("Maya: its drives") << "P2" << "offlineProjectDriversPage" << 1 << 0;
    // P3 has the same render type 2 as P1, so it is the status 2 that makes the button do nothing
    // here.
    QTest::newRow("ended") << "P3" << "" << 0 << 0;
    // P404 is not among the loaded projects, so its record is empty. It does not count as Maya or
    // as ended and therefore takes the disk path, with an empty project number in the signal.
    QTest::newRow("unknown: an empty project") << "P404" << "offlineSkyDrivePage" << 0 << 1;
}

void tst_ProjectMode::filesButtonByProjectKind()
{
    QFETCH(QString, project);
    QFETCH(QString, page);
    QFETCH(int, driveRequests);
    QFETCH(int, diskOpened);
    Window win(5);
    win.knowProjects();
    Ui::MainWindow *ui = win.ui;
    win.w.slotCheckProject(project);
    // The spies are made after the project is opened, so that they count what the click sends and
    // nothing that the opening itself may have sent.
    QSignalSpy drives(win.mode, &ProjectMode::signalSendRequestMayaDrivers);
    QSignalSpy disk(win.mode, &ProjectMode::signalInitProjectInfo);
    win.w.on_m_offlineSkyDriverBtn_clicked();
    QCOMPARE(drives.count(), driveRequests);
    QCOMPARE(disk.count(), diskOpened);
    // An ended project leaves the window as slotCheckProject left it, with the job list in front
    // and the files button idle. No signal was sent, so the argument checks below must be skipped:
    // first() on an empty spy is invalid.
    if (page.isEmpty()) {
        QCOMPARE(ui->offlineProjectStackedWidget->currentWidget(), ui->offlineJobListPage);
        QCOMPARE(ui->m_offlineSkyDriverBtn->styleSheet(), QString::fromUtf8(kIdle));
        return;
    }
    QCOMPARE(ui->offlineProjectStackedWidget->currentWidget()->objectName(), page);
    QCOMPARE(ui->m_offlineSkyDriverBtn->styleSheet(), QString::fromUtf8(kSelected));
    QCOMPARE(ui->m_offlineJobListBtn->styleSheet(), QString::fromUtf8(kIdle));
    // The argument differs by path: the drives request carries the project number as text, while
    // the disk signal carries a project record.
    if (driveRequests)
        QCOMPARE(drives.first().first().toString(), project);
    else
        QCOMPARE(disk.first().first().value<RecvProjectList_c>().PROJECT_SEQ_ID, project == QLatin1String("P404") ? QString() : project);
}

void tst_ProjectMode::wayBackByAccountKind_data()
{
    QTest::addColumn<int>("userType");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("desc");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("sortHandedBack");
    // The sort is handed back when both column and direction are filled. The next row leaves the
    // direction empty, so the column alone is dropped and the count is 0, yet the page still
    // changes.
    QTest::newRow("customer, sort handed back") << 1 << "NAME" << "asc" << "offlineProjectPage" << 1;
    QTest::newRow("customer, half a sort") << 1 << "NAME" << "" << "offlineProjectPage" << 0;
    QTest::newRow("operator") << 5 << "NAME" << "asc" << "offlineProjectPage_Operate" << 1;
}

void tst_ProjectMode::wayBackByAccountKind()
{
    QFETCH(int, userType);
    QFETCH(QString, column);
    QFETCH(QString, desc);
    QFETCH(QString, page);
    QFETCH(int, sortHandedBack);
    Window win(userType);
    win.knowProjects();
    win.w.slotCheckProject(QStringLiteral("P1"));
    QSignalSpy sort(&win.w, &MainWindow::signalReturnOfflineTaskSortInfo);
    // Going back must show the rows already loaded: the count is expected to stay 0, so no new
    // list request may go out.
    QSignalSpy listed(win.mode, &ProjectMode::signalSendProjectList);
    win.w.slotReturnToProject(column, desc);
    QCOMPARE(sort.count(), sortHandedBack);
    QCOMPARE(listed.count(), 0);
    QCOMPARE(win.ui->offlineStackedWidget->currentWidget()->objectName(), page);
    QCOMPARE(win.w.currentOfflinePage()->objectName(), page);
    // The sort column is read from the customer's project table, so the operator row, which uses
    // another widget, is left out. For the operator the signal count above is the check.
    if (userType == 1 && sortHandedBack)
        QCOMPARE(win.ui->m_widgetProjectTable->jobListSortColumn(), column);
}

void tst_ProjectMode::projectListGoesToTheAccountsPage_data()
{
    QTest::addColumn<int>("userType");
    QTest::newRow("customer") << 1;
    QTest::newRow("operator") << 5;
}

void tst_ProjectMode::projectListGoesToTheAccountsPage()
{
    QFETCH(int, userType);
    Window win(userType);
    // The spy has to exist before the projects are loaded, since the controller emits the page
    // while it handles the reply.
    QSignalSpy got(&win.projectsCtrl, &CtrlProjectList_offline::signalRecvData_Project);
    win.knowProjects();
    QCOMPARE(got.count(), 1);
    const auto answered = got.first().at(0).value<OfflineProjectPage_c>();
    QCOMPARE(answered.rows.size(), 3);
    QCOMPARE(answered.total, qint64(3));
    QCOMPARE(answered.page, 1);
    QWidget *page = userType == 5 ? win.ui->offlineProjectPage_Operate : win.ui->offlineProjectPage;
    QCOMPARE(win.ui->offlineStackedWidget->currentWidget(), page);
    QCOMPARE(win.w.currentOfflinePage(), page);
    // Both page widgets are cast to their shared base, so that the row counts of the account's own
    // page and of the other one can be read in the same way.
    ProjectListPage *list = userType == 5 ? static_cast<ProjectListPage *>(win.ui->m_widgetProjectOperate)
                                          : static_cast<ProjectListPage *>(win.ui->m_widgetProjectTable);
    ProjectListPage *other = userType == 5 ? static_cast<ProjectListPage *>(win.ui->m_widgetProjectTable)
                                           : static_cast<ProjectListPage *>(win.ui->m_widgetProjectOperate);
    QCOMPARE(list->projects().size(), 3);
    // The other account kind's page must stay empty. A reply delivered to both pages would pass
    // every check above and fail here.
    QCOMPARE(other->projects().size(), 0);
}

void tst_ProjectMode::listRequestsWaitForTheLink_data()
{
    QTest::addColumn<QString>("command");
    // True means that the request is dropped while the link is down; false means that it goes out
    // all the same.
    QTest::addColumn<bool>("skippedOffline");
    QTest::newRow("project list") << "list" << true;
    QTest::newRow("operator list") << "operate" << true;
    QTest::newRow("project detail") << "detail" << false;
    QTest::newRow("re-render query") << "rerender" << false;
}

void tst_ProjectMode::listRequestsWaitForTheLink()
{
    QFETCH(QString, command);
    QFETCH(bool, skippedOffline);
    Window win(5);
    QSignalSpy list(win.mode, &ProjectMode::signalSendProjectList);
    QSignalSpy detail(win.mode, &ProjectMode::signalSendProjectDetail);
    QSignalSpy rerender(win.mode, &ProjectMode::signalRerenderRequest);
    // The same request is repeated three times with identical arguments, so the counts also show
    // that a repeated request is not swallowed as a duplicate.
    const auto run = [&] {
        const QString none;
        if (command == QLatin1String("list"))
            win.w.slotUpdateData_Project(0, 1, 10, none, none, none, none, none, none, 0, none, none);
        else if (command == QLatin1String("operate"))
            win.w.slotUpdateData_Project_Operate(0, 1, 10, none, none, none, none, none, none, 0, none, none);
        else if (command == QLatin1String("detail"))
            win.w.slotDetail_Project(QStringLiteral("P1"));
        else
            win.w.slotRerenderRequest(QStringLiteral("P1"), QStringLiteral("XD1"));
    };
    // The three spies are added up, which lets one count serve every row. A command that sent a
    // second kind of request by mistake would also raise it.
    const auto sent = [&] { return list.count() + detail.count() + rerender.count(); };
    run();
    QCOMPARE(sent(), 1);
    win.w.setOfflineState();
    run();
    // For the project list the count goes 1, 1, 2: sent, skipped offline, sent again. For the
    // detail it goes 1, 2, 3.
    QCOMPARE(sent(), skippedOffline ? 1 : 2);
    win.w.setOnlineState();
    run();
    // A skipped request is dropped and not queued. Had the window kept it and sent it when the
    // link returned, the list rows would count 3 here instead of 2.
    QCOMPARE(sent(), skippedOffline ? 2 : 3);
}

// Each reply of module 247 and what it leaves: the signals the window emits and the pages it fills.
void tst_ProjectMode::replies_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("body");
    // One column serves two signals: the test reads it as the count of batch lists for 851 and of
    // saved batches for 850, and expects 0 from the other signal.
    QTest::addColumn<int>("batches");        // signalSendProjectBatchData (851), signalSendProjectBatchSaved (850)
    QTest::addColumn<int>("accountAsks");    // signalSendQueryAccount
    QTest::addColumn<int>("jobRefreshes");   // signalNeedUpdateData_OrderOffline
    QTest::addColumn<int>("projectLists");   // project pages answered
    // The batch window's save of P1: 0 none sent, 1 sent and awaited, 2 sent and the window closed since.
    QTest::addColumn<int>("save");
    const QByteArray rows = R"({"status":"00","rows":[{"id":3,"name":"一批"},{"id":4,"name":"二批"}]})";
    QTest::newRow("851 rows") << 851 << 0 << rows << 1 << 0 << 0 << 0 << 0;
    // An empty list is a valid answer and is passed on, so that a project without batches can be
    // shown as such. The two rows after it, with the list missing or of the wrong type, pass
    // nothing on.
    QTest::newRow("851 empty rows") << 851 << 0 << QByteArray(R"({"rows":[]})") << 1 << 0 << 0 << 0 << 0;
    QTest::newRow("851 without rows") << 851 << 0 << QByteArray(R"({"status":"00"})") << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("851 rows not a list") << 851 << 0 << QByteArray(R"({"rows":{}})") << 0 << 0 << 0 << 0 << 0;
    // A save's rows are what the farm saved (the saved row, or the whole list), never a list.
    const QByteArray savedRow = R"({"status":"00","rows":[{"id":5,"name":"77"}]})";
    // The saved batch stands last among three here and alone in the row before. In both cases the
    // name 77 typed in the batch window leads to id 5.
    const QByteArray wholeList = R"({"status":"00","rows":[{"id":3,"name":"一批"},{"id":4,"name":"二批"},{"id":5,"name":"77"}]})";
    QTest::newRow("850 saved") << 850 << 0 << savedRow << 1 << 0 << 0 << 0 << 1;
    QTest::newRow("850 saved, the whole list") << 850 << 0 << wholeList << 1 << 0 << 0 << 0 << 1;
    QTest::newRow("850 without rows") << 850 << 0 << QByteArray(R"({"status":"01"})") << 0 << 0 << 0 << 0 << 1;
    // A failed save changes no list, whatever its rows hold.
    QTest::newRow("850 refused, empty rows") << 850 << 0 << QByteArray(R"({"status":"01","rows":[]})") << 0 << 0 << 0 << 0 << 1;
    QTest::newRow("850 refused, the whole list") << 850 << 0 << QByteArray(R"({"status":"07","rows":[{"id":3,"name":"一批"}]})")
                                                 << 0 << 0 << 0 << 0 << 1;
    // A save answer the batch window no longer waits for (closed, or opened again since) still adds
    // what it saved to its project's pages, choosing nothing.
    QTest::newRow("850 saved, the window closed since") << 850 << 0 << savedRow << 1 << 0 << 0 << 0 << 2;
    // The serial 51 is not noted for any project in this case, so the answer cannot be assigned to
    // one and is dropped although its rows are sound.
    QTest::newRow("850 of no save sent") << 850 << 0 << rows << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("2 cancelled") << 2 << 0 << QByteArray(R"({"status":"00","detail":"ok"})") << 0 << 1 << 1 << 0 << 0;
    // A refused cancel, like one whose body cannot be read, still asks for the account again but
    // leaves the job list alone. A nonzero state in the frame head stops both.
    QTest::newRow("2 refused") << 2 << 0 << QByteArray(R"({"status":"01","detail":"no"})") << 0 << 1 << 0 << 0 << 0;
    QTest::newRow("2 body no JSON") << 2 << 0 << QByteArray("<html>") << 0 << 1 << 0 << 0 << 0;
    QTest::newRow("2 state 1") << 2 << 1 << QByteArray(R"({"status":"00"})") << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("860 list") << 860 << 0 << QByteArray(R"({"total":0,"page":1,"rows":[]})") << 0 << 0 << 0 << 1 << 0;
    QTest::newRow("860 no JSON") << 860 << 0 << QByteArray("[1") << 0 << 0 << 0 << 0 << 0;
    // These frames carry rows that would be good for 851, so the command number is what makes them
    // have no effect.
    for (int cmd : {3, 4, 5, 801, 999})
        QTest::newRow(qPrintable(QStringLiteral("%1 is not the mode's").arg(cmd))) << cmd << 0 << rows << 0 << 0 << 0 << 0 << 0;
}

void tst_ProjectMode::replies()
{
    QFETCH(int, cmd);
    QFETCH(int, state);
    QFETCH(QByteArray, body);
    QFETCH(int, batches);
    QFETCH(int, accountAsks);
    QFETCH(int, jobRefreshes);
    QFETCH(int, projectLists);
    QFETCH(int, save);
    Window win(5);
    QSignalSpy batchSpy(win.mode, &ProjectMode::signalSendProjectBatchData);
    QSignalSpy savedSpy(win.mode, &ProjectMode::signalSendProjectBatchSaved);
    QSignalSpy account(&win.w, &MainWindow::signalSendQueryAccount);
    // A job refresh can come from the mode or from the job controller, which receives the cancel
    // replies. Both are watched and their counts added.
    QSignalSpy jobs(win.mode, &ProjectMode::signalNeedUpdateData_OrderOffline);
    QSignalSpy jobsAfterCancel(&win.jobsCtrl, &CtrlJobList_offline::signalNeedUpdateData_OrderOffline);
    QSignalSpy lists(&win.projectsCtrl, &CtrlProjectList_offline::signalRecvData_Project);
    // A batch list answers the newest batch ask of its project, numbered by the builder.
    ProjectTable *projects = win.tables.getProjectTable();
    // No builder runs in this test, so the serial a real request would get is planted by hand. It
    // is kept per project, and that is how the reply, which names no project, finds its way to P1.
    projects->setSn_BatchQuery(QStringLiteral("P1"), 41);
    if (save) {
        auto *batchPage = win.w.findChild<FormBatchAdded *>();
        QVERIFY(batchPage);
        batchPage->setProjectNum(QStringLiteral("P1"));
        batchPage->findChild<QLineEdit *>(QStringLiteral("m_lineEditBatch"))->setText(QStringLiteral("77"));
        // The click sends the save and starts the wait. The typed name 77 matters later, because
        // it picks the batch with id 5 out of the reply.
        batchPage->findChild<QPushButton *>(QStringLiteral("m_pushButtonOK"))->click();
        QVERIFY(batchPage->isWaitingForSave());
        projects->addSn_BatchChange(QStringLiteral("P1"), 51);   // as the builder notes it
        // Opening the window again ends its wait but leaves the serial 51 noted, so the answer
        // still belongs to P1 and adds its batch without choosing it.
        if (save == 2)
            batchPage->setProjectNum(QStringLiteral("P1"));   // opened again: the wait is over
    }
    // The serial must be the one planted for the command's kind: 41 for a batch list, 51 for a
    // save. The rest carry the project list's current number, which 860 needs in order to be
    // accepted.
    const int sn = cmd == 851 ? 41 : cmd == 850 ? 51 : projects->getSn_ProjectList();
    win.reply(frame(cmd, state, body, sn));
    QCOMPARE(batchSpy.count(), cmd == 850 ? 0 : batches);
    QCOMPARE(savedSpy.count(), cmd == 850 ? batches : 0);
    QCOMPARE(account.count(), accountAsks);
    QCOMPARE(jobs.count() + jobsAfterCancel.count(), jobRefreshes);
    QCOMPARE(lists.count(), projectLists);
    if (batches && cmd == 851) {
        const QList<RecvProjectBatch_c> list = batchSpy.first().at(0).value<QList<RecvProjectBatch_c>>();
        // The expected size is derived from the body: the row set with the second batch name has 2
        // entries, and the other accepted body has none.
        QCOMPARE(list.size(), body.contains("二批") ? 2 : 0);
        QCOMPARE(batchSpy.first().at(1).toBool(), true);
        QCOMPARE(batchSpy.first().at(2).toString(), QString());
        // The ask's project: the answer names none.
        QCOMPARE(batchSpy.first().at(3).toString(), QStringLiteral("P1"));
    }
    if (batches && cmd == 850) {
        const QList<RecvProjectBatch_c> saved = savedSpy.first().at(0).value<QList<RecvProjectBatch_c>>();
        QCOMPARE(saved.size(), QJsonDocument::fromJson(body).object().value(QStringLiteral("rows")).toArray().size());
        // Only the answer the batch window waits for chooses: the batch it saved, by id.
        QCOMPARE(savedSpy.first().at(1).toLongLong(), save == 1 ? qint64(5) : qint64(-1));
        // The save's project: the answer names none.
        QCOMPARE(savedSpy.first().at(2).toString(), QStringLiteral("P1"));
    }
    // The answer waited for ends the wait, saved or not.
    if (cmd == 850 && save == 1)
        QVERIFY(!win.w.findChild<FormBatchAdded *>()->isWaitingForSave());
}

// A batch list is its ask's project's: an ask for another project made since (P2 opened) leaves
// it awaited, and it goes to P1's pages only (not to the job list's filter, which shows P2's); a
// newer ask of its own project drops it, from the ask on, before the builder has numbered the new one.
void tst_ProjectMode::batchAnswerAfterANewerAsk()
{
    Window win(5);
    win.knowProjects();
    ProjectTable *projects = win.tables.getProjectTable();
    QSignalSpy batchSpy(win.mode, &ProjectMode::signalSendProjectBatchData);
    auto *filter = win.w.findChild<QComboBox *>(QStringLiteral("m_comboBoxMyBatch"));
    QVERIFY(filter);
    win.w.slotCheckProject(QStringLiteral("P1"));
    // The number has to be planted after the project is opened. Opening sends a new batch ask, and
    // that voids the number noted earlier for the same project.
    projects->setSn_BatchQuery(QStringLiteral("P1"), 41);   // as the builder notes it
    win.w.slotCheckProject(QStringLiteral("P2"));
    win.w.slotRecvProjectData(frame(851, 0, R"({"status":"00","rows":[{"id":3,"name":"一批"}]})", 41));
    QCOMPARE(batchSpy.count(), 1);
    QCOMPARE(batchSpy.last().at(3).toString(), QStringLiteral("P1"));
    // P2 is open by now, so P1's batch must not turn up in the filter, although the signal for P1
    // was sent.
    QCOMPARE(filter->findText(QStringLiteral("一批")), -1);
    projects->setSn_BatchQuery(QStringLiteral("P2"), 42);
    win.w.slotRecvProjectData(frame(851, 0, R"({"status":"00","rows":[{"id":4,"name":"二批"}]})", 42));
    QCOMPARE(batchSpy.count(), 2);
    QCOMPARE(batchSpy.last().at(3).toString(), QStringLiteral("P2"));
    // Index 1 means that one entry stands ahead of the batch. It also shows that P1's batch from
    // the earlier reply has not slipped in before it.
    QCOMPARE(filter->findText(QStringLiteral("二批")), 1);
    // P2's ask not answered yet when a newer ask of P2 goes out: its answer, late, is dropped.
    win.w.slotCheckProject(QStringLiteral("P2"));
    projects->setSn_BatchQuery(QStringLiteral("P2"), 43);
    // No new number is planted after this ask, on purpose: 43 is still the last one noted, and the
    // reply must be dropped because of the ask alone.
    win.w.slotCheckProject(QStringLiteral("P2"));
    win.w.slotRecvProjectData(frame(851, 0, R"({"status":"00","rows":[{"id":5,"name":"三批"}]})", 43));
    QCOMPARE(batchSpy.count(), 2);
    QCOMPARE(filter->findText(QStringLiteral("三批")), -1);
}

// The batch window's first save given up (the window opened again), a second sent: the first's
// answer, arriving before the builder has numbered the second, adds what it saved to P1's pages and
// is not the answer the window waits for; the second's own answer ends the wait.
void tst_ProjectMode::saveAnswerBeforeTheNewerSaveIsNumbered()
{
    Window win(5);
    ProjectTable *projects = win.tables.getProjectTable();
    QSignalSpy batchSpy(win.mode, &ProjectMode::signalSendProjectBatchData);
    QSignalSpy savedSpy(win.mode, &ProjectMode::signalSendProjectBatchSaved);
    auto *batchPage = win.w.findChild<FormBatchAdded *>();
    auto *name = batchPage->findChild<QLineEdit *>(QStringLiteral("m_lineEditBatch"));
    auto *ok = batchPage->findChild<QPushButton *>(QStringLiteral("m_pushButtonOK"));
    batchPage->setProjectNum(QStringLiteral("P1"));
    name->setText(QStringLiteral("77"));
    ok->click();
    projects->addSn_BatchChange(QStringLiteral("P1"), 51);   // as the builder notes it
    // Opening the window again gives up the first wait. The second save below starts a new one,
    // for which no serial is noted yet.
    batchPage->setProjectNum(QStringLiteral("P1"));
    name->setText(QStringLiteral("78"));
    ok->click();
    QVERIFY(batchPage->isWaitingForSave());
    // The answer carries 51, the first save's number, while the window waits for 78. Taking it for
    // the awaited answer would end the wait too early and choose the wrong batch.
    win.w.slotRecvProjectData(frame(850, 0, R"({"status":"00","rows":[{"id":3,"name":"77"}]})", 51));
    QCOMPARE(savedSpy.count(), 1);
    QCOMPARE(savedSpy.last().at(1).toLongLong(), qint64(-1));   // late: it chooses nothing
    QVERIFY(batchPage->isWaitingForSave());
    // The late answer is still put to use: batch 77 now exists for P1, so the window's list holds
    // it.
    QCOMPARE(batchPage->batches().size(), 1);
    projects->addSn_BatchChange(QStringLiteral("P1"), 52);
    // The awaited answer raises a message box. The object that answers it has to be in place
    // before the frame goes in.
    ModalAnswer answers({0});
    win.w.slotRecvProjectData(frame(850, 0, R"({"status":"00","rows":[{"id":3,"name":"77"},{"id":4,"name":"78"}]})", 52));
    QCOMPARE(savedSpy.count(), 2);
    // The reply holds both batches, and the id is that of the name last typed: 78 has id 4, while
    // 77 has id 3.
    QCOMPARE(savedSpy.last().at(1).toLongLong(), qint64(4));   // the batch saved, 78
    QCOMPARE(batchSpy.count(), 0);
    // The reply lists 77 a second time, but the count goes from 1 to 2 and not to 3, so known
    // batches are merged and not added again.
    QCOMPARE(batchPage->batches().size(), 2);
    // Waits until the box has been answered; the next line reads the first recorded box and needs
    // the list to be filled.
    QVERIFY(answers.waitAnswered(1));
    QCOMPARE(answers.seen.first().text, QStringLiteral("保存成功！"));
    QVERIFY(!batchPage->isWaitingForSave());
}

void tst_ProjectMode::detailRowsAndFailure()
{
    Window win(5);
    FormProjectDetail *page = win.w.findChild<FormProjectDetail *>();
    QVERIFY(page);
    Dialog *dialog = nullptr;
    // Climbs from the page through its parents to the nearest Dialog. qobject_cast gives null for
    // any other widget, so the loop ends at the first match or at the top, and the check below
    // catches the second case.
    for (QWidget *p = page->parentWidget(); p && !dialog; p = p->parentWidget())
        dialog = qobject_cast<Dialog *>(p);
    QVERIFY(dialog);
    QCOMPARE(dialog->getTitle(), QStringLiteral("项目详情"));
    // Three rows: each fills the page in turn and the last stays.
    QJsonObject ok;
    ok.insert(QStringLiteral("status"), QStringLiteral("00"));
    ok.insert(QStringLiteral("rows"), QJsonArray{project(QStringLiteral("P1"), QStringLiteral("a"), 2, 1),
                                                 project(QStringLiteral("P2"), QStringLiteral("b"), 1, 1),
                                                 project(QStringLiteral("P3"), QStringLiteral("c"), 2, 2)});
    win.reply(frame(862, 0, json(ok)));
    QVERIFY(dialog->isVisible());
    QVERIFY(!page->table()->isHidden());
    QCOMPARE(page->table()->rowCount(), 6);
    // Row 1, column 1 holds the project number. P3 is the last of the three rows, so the earlier
    // ones have been overwritten and not appended.
    QCOMPARE(page->table()->item(1, 1)->text(), QStringLiteral("P3"));
    // The dialog is hidden between replies so that the next visibility check proves that the reply
    // opened it, and not that it was still open.
    dialog->hide();
    // A failure shows the server's text as it is, markup and all, under the caption title.
    const QString markup = QStringLiteral("<b>项目</b> 不存在 <img src=\"http://127.0.0.1:1/x.png\">");
    QJsonObject failed;
    failed.insert(QStringLiteral("status"), QStringLiteral("01"));
    failed.insert(QStringLiteral("detail"), markup);
    win.reply(frame(862, 0, json(failed)));
    QVERIFY(dialog->isVisible());
    QVERIFY(page->table()->isHidden());
    // The comparison with the plain text is what proves that the markup was not interpreted: as
    // rich text the tags would have vanished from it.
    QCOMPARE(page->textBrowser()->toPlainText(), markup);
    QCOMPARE(dialog->getTitle(), QStringLiteral("提示"));
    // A later success keeps that title; an empty row list shows nothing new.
    dialog->hide();
    win.reply(frame(862, 0, json(ok)));
    QCOMPARE(dialog->getTitle(), QStringLiteral("提示"));
    // The table is filled a second time and still has 6 rows, so a new detail replaces the old
    // one.
    QCOMPARE(page->table()->rowCount(), 6);
    dialog->hide();
    win.reply(frame(862, 0, R"({"status":"00","rows":[]})"));
    QVERIFY(!dialog->isVisible());
}

void tst_ProjectMode::jobListReplyReachesTheJobList()
{
    Window win(5);
    OrderTable *orders = win.tables.getOrderTable();
    OfflineJobQuery_c query;
    query.projectnum = QStringLiteral("P1");
    query.prostate = 1;
    query.pagesize = 30;
    // The controller keeps this query. The reply itself names neither the project nor the state
    // and page size asked for, so those fields of the answered page come from here.
    win.jobsCtrl.slotRequestJobs(query);
    // The number is planted after the request, standing for the one the builder would note, and
    // makes 77 the current request and 76 an older one.
    orders->setSn_OrderList_Offline(77);
    QSignalSpy rows(&win.jobsCtrl, &CtrlJobList_offline::signalRecvData_OrderOffline);
    // The numbers agree with the query: at 30 rows a page, 31 jobs leave exactly one row for page
    // 2.
    const QByteArray body = R"({"targetId":"-1","total":31,"page":2,"rows":[{"TRANS_ID":"XD1","NAME":"a"}]})";
    // A reply to an older request, and a failed one, reach no page.
    win.reply(frame(861, 0, body, 76));
    // The failed reply carries the right serial and must not use it up, since the good reply with
    // the same 77 is accepted right after it.
    win.reply(frame(861, 1, body, 77));
    QCOMPARE(rows.count(), 0);
    win.reply(frame(861, 0, body, 77));
    QCOMPARE(rows.count(), 1);
    // The query's project and state, the rows, and the account's type and id.
    const auto page = rows.first().at(0).value<OfflineJobPage_c>();
    QCOMPARE(page.prostate, 1);
    QCOMPARE(page.projectnum, QStringLiteral("P1"));
    QCOMPARE(page.rows.size(), 1);
    QCOMPARE(page.total, qint64(31));
    QCOMPARE(page.page, 2);
    // The page size is the one asked for, while total and page number just above come from the
    // reply.
    QCOMPARE(page.pagesize, 30);
    QCOMPARE(page.usertype, 5);
    QCOMPARE(page.userid, qint64(7));
    // The page took them.
    QCOMPARE(win.ui->m_widgetOfflineJobTable->projectNum(), QStringLiteral("P1"));
    QCOMPARE(win.ui->offlineProjectStackedWidget->currentWidget(), win.ui->offlineJobListPage);
}

// A refused job list ends the page's wait and its hold: clearing and refreshing ask again.
void tst_ProjectMode::refusedJobListEndsTheWait()
{
    Window win(5);
    win.knowProjects();
    FormJobList_offline *jobs = win.ui->m_widgetOfflineJobTable;
    // This spy sits on the controller's outgoing signal and not on the mode's, so it counts
    // requests that have passed through the controller, whoever started them.
    QSignalSpy asked(&win.jobsCtrl, &CtrlJobList_offline::signalSendOrderRequest_Offline);
    win.w.slotCheckProject(QStringLiteral("P1"));
    QCOMPARE(asked.count(), 1);
    QVERIFY(jobs->isRefreshSuppressed());
    QCOMPARE(jobs->statusRow()->state(), ListStatusRow::Refreshing);
    // The number is read back from the table and not planted, so the refusal below answers the
    // request that opening P1 has just made.
    const int sn = win.tables.getOrderTable()->getSn_OrderList_Offline();
    win.reply(frame(861, 2, R"({"status":"01","detail":"项目不存在"})", sn));
    QVERIFY(!jobs->isRefreshSuppressed());
    QCOMPARE(jobs->statusRow()->state(), ListStatusRow::Refused);
    // The server's own reason must appear in the text the list shows in place of rows, so that the
    // user learns why it is empty.
    QVERIFY(jobs->model()->spanText().contains(QStringLiteral("项目不存在")));
    jobs->on_m_pushButtonClean_clicked();
    QCOMPARE(asked.count(), 2);
    QCOMPARE(jobs->statusRow()->state(), ListStatusRow::Refreshing);
    // The request sent by clearing has had no reply yet, and the refresh button must send another
    // all the same. The count goes from 2 to 3.
    jobs->button("m_pushButtonRefresh")->click();
    QCOMPARE(asked.count(), 3);
    // Clearing resets the filters but must not lose the project: the last request still asks for
    // P1.
    QCOMPARE(asked.last().at(0).value<OfflineJobQuery_c>().projectnum, QStringLiteral("P1"));
}

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(tst_ProjectMode)
#include "tst_ProjectMode.moc"
