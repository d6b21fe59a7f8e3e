// The controllers' factory and its wiring: every arrival order gives the same connections, each
// once; a connect that cannot hold is recorded; a second main window (a user switch) and a restarted
// controllers' thread leave no duplicate.

#include "ControllerWiring.h"
#include "CreateCtrls.h"
#include "CtrlMainWindow.h"
#include "CtrlMsgCenter.h"
#include "CtrlOrderList_online.h"
#include "RecvProcess.h"
#include "RecvProcess_FileDownload.h"
#include "RecvProcess_FileUpload.h"
#include "RecvProcess_WebDisk.h"
#include "SendProcess.h"
#include "SendProcess_FileDownload.h"
#include "SendProcess_FileUpload.h"
#include "SendProcess_WebDisk.h"
#include "StandInViews.h"
#include "TablesProcess.h"
#include "TempEnv.h"
#include "ThreadForCreateCtrl.h"
#include "Wiring.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

using ctrlwiring::Role;

namespace {

// The screens and the main window of one login.
struct Screens
{
    StandInMainWindow mainWindow;
    StandInFormOrderList_online orderList;
    StandInFormSubJobList_online subJobList;
    StandInFormSubJobPreview_online previewOnline;
    StandInFormOrderDetail orderDetail;
    StandInFormJobCancelCharge jobCharge;
    StandInFormSubJobCancelCharge subJobCharge;
    StandInFormCancelReason cancelReason;
    StandInFormAlipay alipay;
    StandInFormUploadProjectFile uploadProjectFile;
    StandInFormMsgCenter msgCenter;
    StandInFormUploading uploading;
    StandInFormDownloading downloading;
    StandInFormTransferComplete transferComplete;
    StandInFormSkyDrive_online skyDriveOnline;
    StandInFormSkyDrive_offline_result skyDriveResult;
    StandInFormSkyDrive_offline skyDriveOffline;
    StandInFormSubJobList_offline subJobListOffline;
    StandInFormJobList_offline jobListOffline;
    StandInFormSubJobPreview_offline previewOffline;

    // As the main window hands them over: itself first, then the screens in their order.
    void handTo(ThreadForCreateCtrl &hub)
    {
        hub.setMainWindow(&mainWindow);
        hub.setFormOrderList_online(&orderList);
        hub.setFormSubJobList_online(&subJobList);
        hub.setFormSubJobPreview_online(&previewOnline);
        hub.setFormOrderDetail(&orderDetail);
        hub.setFormJobCancelCharge(&jobCharge);
        hub.setFormSubJobCancelCharge(&subJobCharge);
        hub.setFormCancelReason(&cancelReason);
        hub.setFormAlipay(&alipay);
        hub.setFormUploadProjectFile(&uploadProjectFile);
        hub.setFormMsgCenter(&msgCenter);
        hub.setFormUploading(&uploading);
        hub.setFormDownloading(&downloading);
        hub.setFormTransferComplete(&transferComplete);
        hub.setFormSkyDrive_online(&skyDriveOnline);
        hub.setFormSkyDrive_offline_result(&skyDriveResult);
        hub.setFormSkyDrive_offline(&skyDriveOffline);
        hub.setFormSubJobList_offline(&subJobListOffline);
        hub.setFormJobList_offline(&jobListOffline);
        hub.setFormSubJobPreview_offline(&previewOffline);
    }
};

// The builders and dispatchers, made here on the test's thread.
struct Transport
{
    explicit Transport(TablesProcess *tables)
        : send(tables), sendUpload(tables), sendDownload(tables), sendWebDisk(tables), recv(tables),
          recvUpload(tables), recvDownload(tables), recvWebDisk(tables)
    {
    }
    void handSendersTo(ThreadForCreateCtrl &hub)
    {
        hub.setSendProcess(&send);
        hub.setSendProcess_FileUpload(&sendUpload);
        hub.setSendProcess_FileDownload(&sendDownload);
        hub.setSendProcess_WebDisk(&sendWebDisk);
    }
    void handReceiversTo(ThreadForCreateCtrl &hub)
    {
        hub.setRecvProcess(&recv);
        hub.setRecvProcess_FileUpload(&recvUpload);
        hub.setRecvProcess_FileDownload(&recvDownload);
        hub.setRecvProcess_WebDisk(&recvWebDisk);
    }
    SendProcess send;
    SendProcess_FileUpload sendUpload;
    SendProcess_FileDownload sendDownload;
    SendProcess_WebDisk sendWebDisk;
    RecvProcess recv;
    RecvProcess_FileUpload recvUpload;
    RecvProcess_FileDownload recvDownload;
    RecvProcess_WebDisk recvWebDisk;
};

int listedTotal()
{
    int total = 0;
    for (const ctrlwiring::Function_c &f : ctrlwiring::functions())
        total += f.rowCount;
    return total;
}

// Generous limits: a loaded machine (a CI runner with two cores) can take seconds to start a thread.
bool startControllers(ThreadForCreateCtrl &hub)
{
    QSignalSpy ready(&hub, &ThreadForCreateCtrl::signalCtrlCreatorIsReady);
    hub.start();
    // The ready signal comes from the controllers' thread and may come before a wait() would start.
    if (!QTest::qWaitFor([&] { return ready.count() > 0; }, 30000))
        return false;
    // The ready reports cross to this thread after the announcement.
    return QTest::qWaitFor([&] { return hub.participant(Role::CtrlSubJobPreview_offline) != nullptr; }, 30000);
}

} // namespace

class TestControllerWiring : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void theTableIsWhole();
    void everyArrivalOrderGivesTheSameSet();
    void aConnectThatCannotHoldIsRecorded();
    void aUserSwitchLeavesNoDuplicate();
    void aRestartedThreadWiresNewControllers();
    void tablesAndUserReachTheirControllers();

private:
    std::unique_ptr<TempEnv> m_env;
};

void TestControllerWiring::init()
{
    m_env = std::make_unique<TempEnv>();
    wiring::clearFailures();
}

void TestControllerWiring::theTableIsWhole()
{
    QCOMPARE(ctrlwiring::functions().size(), 79);
    QCOMPARE(listedTotal(), 240);
    QStringList names;
    for (const ctrlwiring::Function_c &f : ctrlwiring::functions()) {
        QVERIFY2(!names.contains(QLatin1String(f.name)), f.name);
        names << QLatin1String(f.name);
        for (int i = 0; i < f.rowCount; ++i) {
            QVERIFY2(f.members.contains(f.rows[i].from) && f.members.contains(f.rows[i].to), f.name);
        }
    }
}

// Tables, senders, receivers, controllers and the screens arrive in all 120 orders.
void TestControllerWiring::everyArrivalOrderGivesTheSameSet()
{
    QList<int> order = {0, 1, 2, 3, 4};
    int orders = 0;
    do {
        TablesProcess tables;
        Transport transport(&tables);
        Screens screens;
        ThreadForCreateCtrl hub;
        for (int step : qAsConst(order)) {
            switch (step) {
            case 0: hub.setTable(&tables); break;
            case 1: transport.handSendersTo(hub); break;
            case 2: transport.handReceiversTo(hub); break;
            case 3: QVERIFY(startControllers(hub)); break;
            case 4: screens.handTo(hub); break;
            }
        }
        for (const ctrlwiring::Function_c &f : ctrlwiring::functions())
            QVERIFY2(hub.madeBy(QLatin1String(f.name)) == f.rowCount, f.name);
        QCOMPARE(hub.madeTotal(), 240);
        // Handing everything over again adds nothing.
        hub.setTable(&tables);
        transport.handSendersTo(hub);
        transport.handReceiversTo(hub);
        screens.handTo(hub);
        QCOMPARE(hub.madeTotal(), 240);
        QVERIFY2(wiring::failures().isEmpty(), qPrintable(wiring::failures().join(QLatin1Char('\n'))));
        hub.stop();
        ++orders;
    } while (std::next_permutation(order.begin(), order.end()));
    QCOMPARE(orders, 120);
}

// A screen without the named slots: its rows fail, are logged and counted.
void TestControllerWiring::aConnectThatCannotHoldIsRecorded()
{
    ThreadForCreateCtrl hub;
    QVERIFY(startControllers(hub));
    QObject notADetailView;
    const int failedBefore = wiring::failureCount();
    hub.setFormOrderDetail(&notADetailView);
    QCOMPARE(wiring::failureCount() - failedBefore, 2);
    QCOMPARE(hub.madeBy(QStringLiteral("connectCtrlOrderDetail_onlineToFormOrderDetail")), 0);
    QVERIFY(wiring::failures().join(QLatin1Char('\n')).contains(QLatin1String("no slot slotClearOrderDetail")));
    hub.stop();
    wiring::clearFailures();
}

void TestControllerWiring::aUserSwitchLeavesNoDuplicate()
{
    TablesProcess tables;
    Transport transport(&tables);
    ThreadForCreateCtrl hub;
    hub.setTable(&tables);
    transport.handSendersTo(hub);
    transport.handReceiversTo(hub);
    QVERIFY(startControllers(hub));
    auto first = std::make_unique<Screens>();
    first->handTo(hub);
    QCOMPARE(hub.madeTotal(), 240);
    first.reset();  // the main window goes with its screens
    QVERIFY(!hub.participant(Role::MainWindow));

    Screens second;
    second.handTo(hub);
    second.handTo(hub);
    // Each screen's signal reaches its controller once.
    QCOMPARE(second.orderList.receiversOf(SIGNAL(signalRefreshOrderList(QString, int, int, QString, int, int))), 1);
    QCOMPARE(second.mainWindow.receiversOf(SIGNAL(signalSendQueryAccount())), 1);
    QCOMPARE(second.msgCenter.receiversOf(SIGNAL(signalRefreshMsg(int))), 1);
    // And a controller's signal reaches the new screen once.
    CtrlMainWindow *ctrl = hub.ctrlMainWindow();
    QVERIFY(ctrl);
    emit ctrl->signalClearQueryConditions();
    QTRY_COMPARE(second.orderList.calls.value(QStringLiteral("slotClearQueryConditions")), 1);
    emit hub.ctrlMsgCenter()->signalDialogShowMessage1(QString(), QString(), QString(), -1);
    QTRY_COMPARE(second.mainWindow.calls.value(QStringLiteral("slotDialogShowMessage1")), 1);
    QTest::qWait(20);
    QCOMPARE(second.orderList.calls.value(QStringLiteral("slotClearQueryConditions")), 1);
    QVERIFY2(wiring::failures().isEmpty(), qPrintable(wiring::failures().join(QLatin1Char('\n'))));
    hub.stop();
}

// Quit and wait at a user switch or exit: the controllers go with their thread; a new start makes
// new ones, joined to what is still there, with no second copy on a live screen.
void TestControllerWiring::aRestartedThreadWiresNewControllers()
{
    TablesProcess tables;
    Transport transport(&tables);
    Screens screens;
    ThreadForCreateCtrl hub;
    hub.setTable(&tables);
    transport.handSendersTo(hub);
    transport.handReceiversTo(hub);
    QVERIFY(startControllers(hub));
    screens.handTo(hub);
    QPointer<QObject> old = hub.ctrlMainWindow();
    QVERIFY(hub.stop(5000));
    QVERIFY(old.isNull());
    QVERIFY(!hub.participant(Role::CtrlOrderList_online));
    QCOMPARE(screens.orderList.receiversOf(SIGNAL(signalRefreshOrderList(QString, int, int, QString, int, int))), 0);

    QVERIFY(startControllers(hub));
    QCOMPARE(hub.madeTotal(), 2 * 240 - hub.madeBy(QStringLiteral("connectFileUploadTableToSendProcess")));
    QCOMPARE(screens.orderList.receiversOf(SIGNAL(signalRefreshOrderList(QString, int, int, QString, int, int))), 1);
    // The new controllers got the tables again.
    QTRY_VERIFY(hub.ctrlOrderList_online()->isProgressRunning());
    QVERIFY2(wiring::failures().isEmpty(), qPrintable(wiring::failures().join(QLatin1Char('\n'))));
    hub.stop();
}

void TestControllerWiring::tablesAndUserReachTheirControllers()
{
    TablesProcess tables;
    ThreadForCreateCtrl hub;
    QVERIFY(startControllers(hub));
    hub.setTable(&tables);
    QTRY_VERIFY(hub.ctrlOrderList_online()->isProgressRunning());
    RecvLogin_c login;
    login.nickname = QStringLiteral("u1");
    login.user_id = 4294967301LL;  // above 32 bits
    login.user_type = 2;
    hub.setLoginInfo(login);
    QCOMPARE(hub.userName(), QStringLiteral("u1"));
    // Every controller has its class name as object name and lives on the controllers' thread.
    for (int i = ctrlwiring::kFirstController; i < ctrlwiring::kFirstController + ctrlwiring::kControllerCount; ++i) {
        QObject *ctrl = hub.participant(Role(i));
        QVERIFY(ctrl);
        QCOMPARE(ctrl->objectName(), QLatin1String(ctrlwiring::roleName(Role(i))));
        QCOMPARE(QLatin1String(ctrl->metaObject()->className()), QLatin1String(ctrlwiring::roleName(Role(i))));
        QCOMPARE(ctrl->thread(), static_cast<QThread *>(&hub));
    }
    hub.stop();
}

QTEST_MAIN(TestControllerWiring)
#include "tst_ControllerWiring.moc"
