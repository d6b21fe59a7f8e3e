// The offline lists' controllers: a query goes out as the record it came in, each reply is acted
// on only by its command, an answered page is handed out whole, a project's detail as its rows or
// its refusal; and the controller list's maker hands each controller only what it takes.

#include "ControllerMaker.h"
#include "CtrlJobList_offline.h"
#include "CtrlProjectList_offline.h"
#include "OrderTable.h"
#include "PackageHead.h"
#include "ProjectTable.h"
#include "TablesProcess.h"
#include "TempEnv.h"

#include <QSignalSpy>
#include <QTest>

namespace {

QByteArray frame(int cmd, int state, const QByteArray &body, int sn = 0)
{
    return buildReplyPacket(sn, 0, 247, cmd, 0, state, body);
}

const QByteArray kJobs = R"({"targetId":"-1","total":31,"page":2,"rows":[{"TRANS_ID":"XD1","NAME":"a"},{"TRANS_ID":"XD2","NAME":"b"}]})";
const QByteArray kProjects = R"({"total":12,"page":3,"rows":[{"PROJECT_SEQ_ID":"P1","PROJECT_NAME":"城市","STATUS":1}]})";

} // namespace

class TestOfflineListControllers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void queriesGoOutAsTheyCame();
    void jobRepliesByCommand_data();
    void jobRepliesByCommand();
    void jobPageCarriesTheQuerysProject();
    void projectRepliesByCommand_data();
    void projectRepliesByCommand();
    void projectDetail_data();
    void projectDetail();
    void projectBodyLogged_data();
    void projectBodyLogged();
    void makerHandsOnlyWhatTheControllerTakes_data();
    void makerHandsOnlyWhatTheControllerTakes();

private:
    TempEnv *m_env = nullptr;
    TablesProcess *m_tables = nullptr;
};

void TestOfflineListControllers::init()
{
    m_env = new TempEnv;
    m_tables = new TablesProcess;
}

void TestOfflineListControllers::cleanup()
{
    delete m_tables;
    delete m_env;
}

void TestOfflineListControllers::queriesGoOutAsTheyCame()
{
    CtrlJobList_offline jobs;
    QSignalSpy jobQueries(&jobs, &CtrlJobList_offline::signalSendOrderRequest_Offline);
    QSignalSpy cancels(&jobs, &CtrlJobList_offline::signalSendChangeOrderStateRequest);
    OfflineJobQuery_c job;
    job.projectnum = QStringLiteral("P1");
    job.prostate = 1;
    job.state = 6;
    job.page = 3;
    job.pagesize = 30;
    job.column = QStringLiteral("CREATE_TIME");
    job.desc = QStringLiteral("desc");
    job.ordername_search = QStringLiteral("镜头");
    job.committime_end_search = QStringLiteral("2026-12-17");
    jobs.slotRequestJobs(job);
    jobs.slotChangeOrderState(QStringLiteral("XD9"));
    QCOMPARE(jobQueries.count(), 1);
    const auto sent = jobQueries.first().at(0).value<OfflineJobQuery_c>();
    QCOMPARE(sent.projectnum, job.projectnum);
    QCOMPARE(sent.state, 6);
    QCOMPARE(sent.page, 3);
    QCOMPARE(sent.pagesize, 30);
    QCOMPARE(sent.column, job.column);
    QCOMPARE(sent.desc, job.desc);
    QCOMPARE(sent.ordername_search, job.ordername_search);
    QCOMPARE(sent.committime_end_search, job.committime_end_search);
    QCOMPARE(cancels.count(), 1);
    QCOMPARE(cancels.first().at(0).toString(), QStringLiteral("XD9"));

    CtrlProjectList_offline projects;
    QSignalSpy projectQueries(&projects, &CtrlProjectList_offline::signalSendProjectList);
    OfflineProjectQuery_c project;
    project.status = 2;
    project.page = 4;
    project.pagesize = 10;
    project.projectname = QStringLiteral("城市");
    project.from = QStringLiteral("2026-01-01");
    projects.slotRequestProjects(project);
    QCOMPARE(projectQueries.count(), 1);
    const auto asked = projectQueries.first().at(0).value<OfflineProjectQuery_c>();
    QCOMPARE(asked.status, 2);
    QCOMPARE(asked.page, 4);
    QCOMPARE(asked.pagesize, 10);
    QCOMPARE(asked.projectname, project.projectname);
    QCOMPARE(asked.from, project.from);
}

// What each reply of module 247 makes the job list's controller do: only 861 and 2 are its own.
void TestOfflineListControllers::jobRepliesByCommand_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("sn");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("answered");   // signalJobListAnswered
    QTest::addColumn<int>("pages");      // signalRecvData_OrderOffline
    QTest::addColumn<int>("refreshes");  // signalNeedUpdateData_OrderOffline
    QTest::addColumn<int>("accounts");   // signalRefreshAccount
    QTest::addColumn<int>("refusals");   // signalJobListRefused
    QTest::newRow("861, the latest") << 861 << 0 << 77 << kJobs << 1 << 1 << 0 << 0 << 0;
    QTest::newRow("861, an older request's: the wait ends") << 861 << 0 << 76 << kJobs << 1 << 0 << 0 << 0 << 0;
    QTest::newRow("861, refused: the wait ends") << 861 << 1 << 77 << kJobs << 1 << 0 << 0 << 0 << 1;
    QTest::newRow("861, an older request's refusal") << 861 << 1 << 76 << kJobs << 1 << 0 << 0 << 0 << 0;
    QTest::newRow("861, no JSON") << 861 << 0 << 77 << QByteArray("<html>") << 1 << 0 << 0 << 0 << 0;
    QTest::newRow("2, cancelled") << 2 << 0 << 0 << QByteArray(R"({"status":"00","detail":"ok"})") << 0 << 0 << 1 << 1 << 0;
    QTest::newRow("2, refused by status") << 2 << 0 << 0 << QByteArray(R"({"status":"01"})") << 0 << 0 << 0 << 1 << 0;
    QTest::newRow("2, no JSON") << 2 << 0 << 0 << QByteArray("[1") << 0 << 0 << 0 << 1 << 0;
    QTest::newRow("2, state 1") << 2 << 1 << 0 << QByteArray(R"({"status":"00"})") << 0 << 0 << 0 << 0 << 0;
    for (int cmd : {3, 4, 5, 10, 860, 862, 863})
        QTest::newRow(qPrintable(QStringLiteral("%1 is not the job list's").arg(cmd))) << cmd << 0 << 77 << kJobs << 0 << 0 << 0 << 0 << 0;
}

void TestOfflineListControllers::jobRepliesByCommand()
{
    QFETCH(int, cmd);
    QFETCH(int, state);
    QFETCH(int, sn);
    QFETCH(QByteArray, body);
    QFETCH(int, answered);
    QFETCH(int, pages);
    QFETCH(int, refreshes);
    QFETCH(int, accounts);
    QFETCH(int, refusals);
    CtrlJobList_offline ctrl;
    ctrl.setTable(m_tables);
    m_tables->getOrderTable()->setSn_OrderList_Offline(77);
    QSignalSpy answeredSpy(&ctrl, &CtrlJobList_offline::signalJobListAnswered);
    QSignalSpy pageSpy(&ctrl, &CtrlJobList_offline::signalRecvData_OrderOffline);
    QSignalSpy refreshSpy(&ctrl, &CtrlJobList_offline::signalNeedUpdateData_OrderOffline);
    QSignalSpy accountSpy(&ctrl, &CtrlJobList_offline::signalRefreshAccount);
    QSignalSpy refusalSpy(&ctrl, &CtrlJobList_offline::signalJobListRefused);
    ctrl.slotRecvJobData(frame(cmd, state, body, sn));
    QCOMPARE(refusalSpy.count(), refusals);
    QCOMPARE(answeredSpy.count(), answered);
    QCOMPARE(pageSpy.count(), pages);
    QCOMPARE(refreshSpy.count(), refreshes);
    QCOMPARE(accountSpy.count(), accounts);
    // Rows reach the order table only with the page that hands them out.
    QCOMPARE(m_tables->getOrderTable()->getOrderList_Offline().size(), pages ? 2 : 0);
}

void TestOfflineListControllers::jobPageCarriesTheQuerysProject()
{
    CtrlJobList_offline ctrl;
    ctrl.setTable(m_tables);
    ctrl.setUserType(5);
    ctrl.setUserId(7);
    OfflineJobQuery_c query;
    query.projectnum = QStringLiteral("P1");
    query.prostate = 2;
    query.pagesize = 30;
    ctrl.slotRequestJobs(query);
    m_tables->getOrderTable()->setSn_OrderList_Offline(77);
    QSignalSpy pages(&ctrl, &CtrlJobList_offline::signalRecvData_OrderOffline);
    ctrl.slotRecvJobData(frame(861, 0, kJobs, 77));
    QCOMPARE(pages.count(), 1);
    const auto page = pages.first().at(0).value<OfflineJobPage_c>();
    QCOMPARE(page.projectnum, QStringLiteral("P1"));
    QCOMPARE(page.prostate, 2);
    QCOMPARE(page.total, qint64(31));
    QCOMPARE(page.page, 2);
    QCOMPARE(page.pagesize, 30);
    QCOMPARE(page.usertype, 5);
    QCOMPARE(page.userid, qint64(7));
    QCOMPARE(page.rows.size(), 2);
    QCOMPARE(page.rows.at(1).TRANS_ID, QStringLiteral("XD2"));
}

void TestOfflineListControllers::projectRepliesByCommand_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("pages");
    QTest::newRow("860") << 860 << kProjects << 1;
    QTest::newRow("860, an empty list") << 860 << QByteArray(R"({"total":0,"page":1,"rows":[]})") << 1;
    QTest::newRow("860, no JSON") << 860 << QByteArray("[1") << 0;
    for (int cmd : {2, 4, 861, 863})
        QTest::newRow(qPrintable(QStringLiteral("%1 is not the project list's").arg(cmd))) << cmd << kProjects << 0;
}

void TestOfflineListControllers::projectRepliesByCommand()
{
    QFETCH(int, cmd);
    QFETCH(QByteArray, body);
    QFETCH(int, pages);
    CtrlProjectList_offline ctrl;
    ctrl.setTable(m_tables);
    OfflineProjectQuery_c query;
    query.pagesize = 10;
    ctrl.slotRequestProjects(query);
    QSignalSpy spy(&ctrl, &CtrlProjectList_offline::signalRecvData_Project);
    ctrl.slotRecvProjectListData(frame(cmd, 0, body));
    QCOMPARE(spy.count(), pages);
    if (!pages)
        return;
    const auto page = spy.first().at(0).value<OfflineProjectPage_c>();
    QCOMPARE(page.pagesize, 10);
    QCOMPARE(page.rows.size(), body.contains("P1") ? 1 : 0);
    if (page.rows.isEmpty())
        return;
    QCOMPARE(page.total, qint64(12));
    QCOMPARE(page.page, 3);
    QCOMPARE(page.rows.first().PROJECT_NAME, QStringLiteral("城市"));
    // Kept where the open project and the disks read it.
    QCOMPARE(m_tables->getProjectTable()->getProject(QStringLiteral("P1")).PROJECT_NAME, QStringLiteral("城市"));
}

// The answer goes to the debug log up to its first NUL; one too large to read there, by its size.
void TestOfflineListControllers::projectBodyLogged_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("line");
    const QByteArray small = QStringLiteral(R"({"page":1,"rows":[{"PROJECT_SEQ_ID":"P1","PROJECT_NAME":"城市"}]})").toUtf8();
    QTest::newRow("small, whole") << small << QString::fromUtf8(small);
    QTest::newRow("small, up to its NUL") << QByteArray(small + '\0' + "junk") << QString::fromUtf8(small);
    QByteArray rows;
    for (int i = 0; i < 2000; ++i)
        rows += QByteArray(i ? "," : "") + R"({"PROJECT_SEQ_ID":"P)" + QByteArray::number(i) + R"(","PROJECT_NAME":"x"})";
    const QByteArray large = R"({"page":1,"rows":[)" + rows + "]}";
    QVERIFY(large.size() > 64 * 1024);
    QTest::newRow("large, by its size") << large << QStringLiteral("project list of %1 bytes").arg(large.size());
}

void TestOfflineListControllers::projectBodyLogged()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, line);
    CtrlProjectList_offline ctrl;
    ctrl.setTable(m_tables);
    QSignalSpy pages(&ctrl, &CtrlProjectList_offline::signalRecvData_Project);
    QTest::ignoreMessage(QtDebugMsg, qPrintable(line));
    ctrl.slotRecvProjectListData(frame(860, 0, body));
    QCOMPARE(pages.count(), body.contains('\0') ? 0 : 1);
}

// 247/862: the detail's rows for status "00", the farm's reason for any other status.
void TestOfflineListControllers::projectDetail_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("rows");      // -1: no rows handed out
    QTest::addColumn<QVariantList>("refusals");
    QTest::newRow("two rows") << QByteArray(R"({"status":"00","rows":[{"PROJECT_SEQ_ID":"P1"},{"PROJECT_SEQ_ID":"P2"}]})") << 2
                              << QVariantList();
    QTest::newRow("no rows") << QByteArray(R"({"status":"00","rows":[]})") << 0 << QVariantList();
    QTest::newRow("rows not a list") << QByteArray(R"({"status":"00","rows":{}})") << -1 << QVariantList();
    QTest::newRow("refused, markup kept") << QByteArray(R"({"status":"01","detail":"<b>不存在</b>"})") << -1
                                          << QVariantList{QStringLiteral("<b>不存在</b>")};
    QTest::newRow("no JSON") << QByteArray("<html>") << -1 << QVariantList();
}

void TestOfflineListControllers::projectDetail()
{
    QFETCH(QByteArray, body);
    QFETCH(int, rows);
    QFETCH(QVariantList, refusals);
    CtrlProjectList_offline ctrl;
    QSignalSpy asked(&ctrl, &CtrlProjectList_offline::signalSendProjectDetail);
    ctrl.slotRequestProjectDetail(QStringLiteral("P1"));
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.first().at(0).toString(), QStringLiteral("P1"));
    QSignalSpy detail(&ctrl, &CtrlProjectList_offline::signalRecvProjectDetail);
    QSignalSpy refused(&ctrl, &CtrlProjectList_offline::signalProjectDetailRefused);
    QSignalSpy pages(&ctrl, &CtrlProjectList_offline::signalRecvData_Project);
    ctrl.slotRecvProjectListData(frame(862, 0, body));
    QCOMPARE(pages.count(), 0);
    QCOMPARE(detail.count(), rows < 0 ? 0 : 1);
    if (rows >= 0)
        QCOMPARE(detail.first().at(0).value<QList<RecvProjectList_c>>().size(), rows);
    QVariantList reasons;
    for (const QList<QVariant> &args : refused)
        reasons.append(args.value(0));
    QCOMPARE(reasons, refusals);
}

void TestOfflineListControllers::makerHandsOnlyWhatTheControllerTakes_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("takes");   // t: tables, n: user name, i: user id, y: user type
    using ctrlwiring::Role;
    QTest::newRow("CtrlJobList_offline") << int(Role::CtrlJobList_offline) << "tiy";
    QTest::newRow("CtrlProjectList_offline") << int(Role::CtrlProjectList_offline) << "t";
    QTest::newRow("CtrlSubJobList_offline") << int(Role::CtrlSubJobList_offline) << "tiy";
    QTest::newRow("CtrlMainWindow") << int(Role::CtrlMainWindow) << "tn";
    QTest::newRow("CtrlAlipay") << int(Role::CtrlAlipay) << "";
}

void TestOfflineListControllers::makerHandsOnlyWhatTheControllerTakes()
{
    QFETCH(int, role);
    QFETCH(QString, takes);
    ctrlwiring::Maker_c maker{};
    switch (ctrlwiring::Role(role)) {
    case ctrlwiring::Role::CtrlJobList_offline: maker = ctrlwiring::makerOf<ctrlwiring::Role::CtrlJobList_offline>(); break;
    case ctrlwiring::Role::CtrlProjectList_offline: maker = ctrlwiring::makerOf<ctrlwiring::Role::CtrlProjectList_offline>(); break;
    case ctrlwiring::Role::CtrlSubJobList_offline: maker = ctrlwiring::makerOf<ctrlwiring::Role::CtrlSubJobList_offline>(); break;
    case ctrlwiring::Role::CtrlMainWindow: maker = ctrlwiring::makerOf<ctrlwiring::Role::CtrlMainWindow>(); break;
    case ctrlwiring::Role::CtrlAlipay: maker = ctrlwiring::makerOf<ctrlwiring::Role::CtrlAlipay>(); break;
    default: QFAIL("no such row");
    }
    QString got;
    if (maker.setTable)
        got += QLatin1Char('t');
    if (maker.setUserName)
        got += QLatin1Char('n');
    if (maker.setUserId)
        got += QLatin1Char('i');
    if (maker.setUserType)
        got += QLatin1Char('y');
    QCOMPARE(got, takes);
    QObject *ctrl = maker.make();
    QVERIFY(ctrl);
    QCOMPARE(QString::fromLatin1(ctrl->metaObject()->className()), QString::fromLatin1(QTest::currentDataTag()));
    delete ctrl;
}

QTEST_GUILESS_MAIN(TestOfflineListControllers)
#include "tst_OfflineListControllers.moc"
