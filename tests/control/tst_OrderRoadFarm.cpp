// The order road against the local farm server: the client's builder and dispatcher on a link to
// the farm, the controllers made and wired by their factory; what the controllers tell the
// screens is heard on their signals (the screens' own rows are View's).
//   a plug-in job with one present and one missing file -> upload rows in states 1 and 7, one
//   1/196 report, the order list told to refresh (and its page fetched);
//   a 1/100 push with AutoSendResult "1" -> the rows queued under ResultDir/<user>/, the 1/199
//   answer at the farm.

#include "BusinessHandlers.h"
#include "CommonFunc.h"
#include "CtrlMainWindow.h"
#include "CtrlOrderList_online.h"
#include "DataBase.h"
#include "FarmServer.h"
#include "FileDownloadTable.h"
#include "FileUploadTable.h"
#include "ModelTestKit.h"
#include "OrderRoadHandlers.h"
#include "OrderTable.h"
#include "QtRegistry.h"
#include "RawFrameClient.h"
#include "RecvProcess.h"
#include "SendProcess.h"
#include "TablesProcess.h"
#include "TempEnv.h"
#include "UploadFolders.h"
#include "ThreadForCreateCtrl.h"
#include "Wiring.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

class TestOrderRoadFarm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void jobBecomesUploadRowsAndAReport();
    void pushedResultsQueueBelowTheUsersFolder();

private:
    TempEnv m_env;
    FarmServer m_server{FarmRole::Business};
    RawFrameClient m_farm;
    DataBase *m_db = nullptr;
    TablesProcess *m_tables = nullptr;
    SendProcess *m_send = nullptr;
    RecvProcess *m_recv = nullptr;
    ThreadForCreateCtrl *m_hub = nullptr;
    // How often each controller signal a screen listens to was heard, on this thread.
    QHash<QString, int> m_heard;
    void hear(const QString &what) { ++m_heard[what]; }
};

void TestOrderRoadFarm::initTestCase()
{
    wiring::clearFailures();
    installBusinessHandlers(m_server);
    farmorder::installOrderRoadHandlers(m_server);
    QVERIFY(m_server.listen(0));
    QVERIFY(m_farm.connectTo(m_server.serverPort()));

    m_db = new DataBase(m_env.root() + QStringLiteral("/qd4_2.db"));
    m_tables = new TablesProcess;
    m_tables->setDataBase(m_db);
    m_tables->getFileUploadTable()->setUserName(QStringLiteral("u1"));
    m_tables->getFileDownloadTable()->setUserName(QStringLiteral("u1"));
    m_send = new SendProcess(m_tables);
    m_recv = new RecvProcess(m_tables);
    connect(m_send, &SendProcess::signalSendData, this, [this](QByteArray data) { m_farm.send(data); });
    m_farm.routeFrames([this](const QByteArray &f) { m_recv->processPackage(f, f.size(), -1); });
    m_send->slotOnlineSet_business();

    m_hub = new ThreadForCreateCtrl;
    QSignalSpy ready(m_hub, &ThreadForCreateCtrl::signalCtrlCreatorIsReady);
    m_hub->start();
    QVERIFY(ready.wait(5000));
    m_hub->setTable(m_tables);
    m_hub->setSendProcess(m_send);
    m_hub->setRecvProcess(m_recv);
    QTRY_VERIFY_WITH_TIMEOUT(m_hub->ctrlMainWindow() && m_hub->ctrlOrderList_online(), 20000);
    CtrlMainWindow *ctrlMain = m_hub->ctrlMainWindow();
    CtrlOrderList_online *ctrlList = m_hub->ctrlOrderList_online();
    connect(ctrlMain, &CtrlMainWindow::signalClearQueryConditions, this,
            [this] { hear(QStringLiteral("clear conditions")); }, Qt::QueuedConnection);
    connect(ctrlMain, &CtrlMainWindow::signalNeedUpdateData_OrderOnline, this,
            [this] { hear(QStringLiteral("refresh list")); }, Qt::QueuedConnection);
    connect(ctrlList, &CtrlOrderList_online::signalNeedUpdateData_OrderOnline, this,
            [this] { hear(QStringLiteral("refresh list")); }, Qt::QueuedConnection);
    connect(ctrlList, &CtrlOrderList_online::signalRecvData_OrderOnline, this,
            [this] { hear(QStringLiteral("page")); }, Qt::QueuedConnection);
    connect(ctrlMain, &CtrlMainWindow::signalTrayIconShowMessage, this,
            [this] { hear(QStringLiteral("tray message")); }, Qt::QueuedConnection);
    RecvLogin_c login;
    login.nickname = QStringLiteral("u1");
    m_hub->setLoginInfo(login);
    QVERIFY2(wiring::failures().isEmpty(), qPrintable(wiring::failures().join(QLatin1Char('\n'))));
}

void TestOrderRoadFarm::cleanupTestCase()
{
    m_hub->stop();
    delete m_hub;
    delete m_recv;
    delete m_send;
    delete m_tables;
    delete m_db;
}

void TestOrderRoadFarm::jobBecomesUploadRowsAndAReport()
{
    const QString folder = UploadFolders::pluginJobRoot() + QStringLiteral("/house_1");
    QDir().mkpath(folder);
    const QString scene = folder + QStringLiteral("/house.max");
    const QString missing = folder + QStringLiteral("/wood.jpg");
    QFile f(scene);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("scene");
    f.close();
    const QByteArray job = QJsonDocument(QJsonObject{
        {QStringLiteral("name"), QStringLiteral("house")},
        {QStringLiteral("commitpath"), QJsonObject{{QStringLiteral("renderfiles"), scene},
                                                   {QStringLiteral("externalfiles"), QJsonArray{QJsonObject{{QStringLiteral("path"), QString()},
                                                                                                            {QStringLiteral("file"), missing}}}}}}})
                               .toJson(QJsonDocument::Compact);
    // As the main window's intake does it; the builder keeps the job under its request's number.
    const int orderId = m_tables->getOrderTable()->recvDataFromPlugin(OrderMsg_c());
    // The farm holds its answer to the report back at first, so the rows can be seen before the
    // answer drops the order's uploads.
    m_server.hangCommand(1, 196);
    m_send->slotSendCommitOrder_Plugin(orderId, job);

    QTRY_COMPARE_WITH_TIMEOUT(m_server.framesFor(1, 196).size(), 1, 20000);
    Probe p(m_db->fileName());
    QCOMPARE(p.count(QStringLiteral("select count(*) from uploadfile where localpath = ? and status = 1"), {scene}), 1);
    QCOMPARE(p.count(QStringLiteral("select count(*) from uploadfile where localpath = ? and status = 7"), {missing}), 1);
    const QJsonObject report = m_server.framesFor(1, 196).first().json();
    const QString order = report.value(QStringLiteral("orderId")).toString();
    QVERIFY(order.startsWith(QStringLiteral("DD")));
    QCOMPARE(p.count(QStringLiteral("select count(*) from uploadfile where ordernum = ?"), {order}), 2);
    QTest::qWait(50);
    QCOMPARE(m_server.framesFor(1, 196).size(), 1);
    // The new order shows: the list's query conditions are cleared.
    QTRY_COMPARE_WITH_TIMEOUT(m_heard.value(QStringLiteral("clear conditions")), 1, 20000);

    // Answered now: the order is abnormal, its uploads dropped, the list refreshed.
    m_server.hangCommand(1, 196, false);
    m_send->slotOrderUploadFileNotFound(order, qlonglong(report.value(QStringLiteral("uploadFileId")).toDouble()));
    QTRY_COMPARE_WITH_TIMEOUT(m_heard.value(QStringLiteral("refresh list")), 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(p.count(QStringLiteral("select count(*) from uploadfile where ordernum = ?"), {order}), 0, 20000);

    // The refreshed page comes from the farm through the order list's controller.
    // As the list's refresh asks it (the list's signal reaches this slot).
    QMetaObject::invokeMethod(m_hub->ctrlOrderList_online(), "slotRefreshOrder", Qt::QueuedConnection,
                              Q_ARG(QString, QString()), Q_ARG(int, 1), Q_ARG(int, 1), Q_ARG(QString, QString()),
                              Q_ARG(int, 30), Q_ARG(int, 0));
    QTRY_COMPARE_WITH_TIMEOUT(m_heard.value(QStringLiteral("page")), 1, 20000);
    QCOMPARE(m_server.framesFor(1, 0).last().json().value(QStringLiteral("pageSize")).toInt(), 30);
}

void TestOrderRoadFarm::pushedResultsQueueBelowTheUsersFolder()
{
    const QString results = m_env.root() + QStringLiteral("/results");
    platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("AutoSendResult"), QStringLiteral("1"));
    platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("ResultDir"), results);
    farmorder::pushResults(m_server, 1, {{9007199254740993LL, QStringLiteral("house/0001.png")},
                                         {77, QStringLiteral("house\\0002.png")},
                                         {78, QStringLiteral("../escape.png")}});
    const QString key = QStringLiteral("orders.resultAnswers");
    // Taken without the row that would leave the folder; that row goes back refused.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.world().data.value(key).toList().size(), 2, 20000);
    const QVariantList answers = m_server.world().data.value(key).toList();
    QCOMPARE(answers.at(0).toString(),
             QStringLiteral(R"({"farmID":1,"isRefuse":0,"rows":[{"id":9007199254740993,"path":"house/0001.png"},)"
                            R"({"id":77,"path":"house\\0002.png"}]})"));
    QCOMPARE(answers.at(1).toString(), QStringLiteral(R"({"farmID":1,"isRefuse":1,"rows":[{"id":78,"path":"../escape.png"}]})"));
    QCOMPARE(m_db->getDownloadState(QStringLiteral("u1"), results + QStringLiteral("/u1/house/0001.png"), 1), 0);
    QCOMPARE(m_db->getDownloadState(QStringLiteral("u1"), results + QStringLiteral("/u1/house/0002.png"), 1), 0);
    QVERIFY(m_db->existsInDataBase_Download(QStringLiteral("u1"), 9007199254740993LL, 0, 1));
    QVERIFY(!m_db->existsInDataBase_Download(QStringLiteral("u1"), 78, 0, 1));
    QTRY_VERIFY_WITH_TIMEOUT(m_heard.value(QStringLiteral("tray message")) >= 1, 20000);
}

QTEST_MAIN(TestOrderRoadFarm)
#include "tst_OrderRoadFarm.moc"
