// The real screens join their controllers through the screens' typed table: every row whose ends
// are there holds, each once, in every arrival order; a screen handed over under the wrong role is
// recorded; a second set of screens (a user switch) and a restarted controllers' thread leave no
// duplicate. The main window's own rows are checked with the real window in tst_MainWindow.

#include "ControllersThread.h"
#include "CtrlMainWindow.h"
#include "CtrlMsgCenter.h"
#include "FormAlipay.h"
#include "FormCancelOrderCharge.h"
#include "FormCancelReason.h"
#include "FormDownloading.h"
#include "FormJobList_offline.h"
#include "FormMsgCenter.h"
#include "FormOrderDetail.h"
#include "FormOrderList_online.h"
#include "FormSkyDrive_offline.h"
#include "FormSkyDrive_offline_result.h"
#include "FormSkyDrive_online.h"
#include "FormSubJobList_offline.h"
#include "FormSubJobList_online.h"
#include "FormSubJobPreview.h"
#include "FormTransferComplete.h"
#include "FormUploadProjectFile.h"
#include "FormUploading.h"
#include "RecvProcess.h"
#include "RecvProcess_FileDownload.h"
#include "RecvProcess_FileUpload.h"
#include "RecvProcess_WebDisk.h"
#include "ScreenWiring.h"
#include "SendProcess.h"
#include "SendProcess_FileDownload.h"
#include "SendProcess_FileUpload.h"
#include "SendProcess_WebDisk.h"
#include "TablesProcess.h"
#include "TempEnv.h"
#include "ThreadForCreateCtrl.h"
#include "Wiring.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

using ctrlwiring::Role;

namespace {

// The order list with its connection count in reach.
class CountedOrderList : public FormOrderList_online
{
public:
    using FormOrderList_online::FormOrderList_online;
    int receiversOf(const char *signal) const { return receivers(signal); }
};

class CountedMsgCenter : public FormMsgCenter
{
public:
    using FormMsgCenter::FormMsgCenter;
    int receiversOf(const char *signal) const { return receivers(signal); }
};

// The nineteen screens of one login, handed over as the main window does it.
struct Screens
{
    CountedOrderList orderList;
    FormSubJobPreview previewOnline;
    FormOrderDetail orderDetail;
    FormCancelOrderCharge jobCharge;
    FormCancelOrderCharge subJobCharge;
    FormCancelReason cancelReason;
    FormAlipay alipay;
    FormUploadProjectFile uploadProjectFile;
    CountedMsgCenter msgCenter;
    FormUploading uploading;
    FormDownloading downloading;
    FormTransferComplete transferComplete;
    FormSkyDrive_online skyDriveOnline;
    FormSkyDrive_offline_result skyDriveResult;
    FormSkyDrive_offline skyDriveOffline;
    FormJobList_offline jobListOffline;
    FormSubJobPreview previewOffline;

    void handTo(ThreadForCreateCtrl &hub)
    {
        hub.addWiring(screenwiring::functions());
        hub.setFormOrderList_online(&orderList);
        hub.setFormSubJobList_online(orderList.getSubJobListForm());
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
        hub.setFormSubJobList_offline(jobListOffline.getSubJobListForm());
        hub.setFormJobList_offline(&jobListOffline);
        hub.setFormSubJobPreview_offline(&previewOffline);
    }
};

using ctrlthread::Transport;

// The window and its project mode: their rows are checked with the real window in tst_MainWindow.
bool hasMainWindow(const ctrlwiring::Function_c &f)
{
    return f.members.contains(Role::MainWindow) || f.members.contains(Role::ProjectMode);
}

// Rows of the screens' functions that do not need the main window.
int screenRows()
{
    int total = 0;
    for (const ctrlwiring::Function_c &f : screenwiring::functions())
        total += hasMainWindow(f) ? 0 : f.rowCount;
    return total;
}

using ctrlthread::startControllers;

const char *const kRefreshOrderList = SIGNAL(signalRefreshOrderList(QString, int, int, QString, int, int));

} // namespace

class TestScreensMeetTheirControllers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void theTableIsWhole();
    void everyRowHolds();
    void everyArrivalOrderGivesTheSameSet();
    void aScreenUnderTheWrongRoleIsRecorded();
    void aUserSwitchLeavesNoDuplicate();
    void aRestartedThreadWiresNewControllers();

private:
    std::unique_ptr<TempEnv> m_env;
};

void TestScreensMeetTheirControllers::init()
{
    m_env = std::make_unique<TempEnv>();
    wiring::clearFailures();
}

void TestScreensMeetTheirControllers::theTableIsWhole()
{
    QCOMPARE(screenwiring::functions().size(), 45);
    int rows = 0;
    QStringList names;
    for (const ctrlwiring::Function_c &f : ctrlwiring::functions())
        names << QLatin1String(f.name);
    for (const ctrlwiring::Function_c &f : screenwiring::functions()) {
        QVERIFY2(!names.contains(QLatin1String(f.name)), f.name);
        names << QLatin1String(f.name);
        rows += f.rowCount;
        bool screen = false;
        for (Role member : f.members)
            screen = screen || int(member) >= int(Role::MainWindow);
        QVERIFY2(screen, f.name);
        for (int i = 0; i < f.rowCount; ++i)
            QVERIFY2(f.members.contains(f.rows[i].from) && f.members.contains(f.rows[i].to), f.name);
    }
    QCOMPARE(rows, 200);
}

void TestScreensMeetTheirControllers::everyRowHolds()
{
    TablesProcess tables;
    Transport transport(&tables);
    Screens screens;
    ThreadForCreateCtrl hub;
    hub.setTable(&tables);
    transport.handTo(hub);
    QVERIFY(startControllers(hub));
    screens.handTo(hub);
    QVERIFY2(wiring::failures().isEmpty(), qPrintable(wiring::failures().join(QLatin1Char('\n'))));
    for (const ctrlwiring::Function_c &f : screenwiring::functions())
        QVERIFY2(hub.madeBy(QLatin1String(f.name)) == (hasMainWindow(f) ? 0 : f.rowCount), f.name);
    hub.stop();
}

// Tables, the builders and dispatchers, the controllers and the screens arrive in all 24 orders.
void TestScreensMeetTheirControllers::everyArrivalOrderGivesTheSameSet()
{
    TablesProcess tables;
    QList<int> order = {0, 1, 2, 3};
    int ctrlRows = 0;
    for (const ctrlwiring::Function_c &f : ctrlwiring::functions())
        ctrlRows += f.rowCount;
    const int expected = ctrlRows + screenRows();
    int orders = 0;
    do {
        Transport transport(&tables);
        Screens screens;
        ThreadForCreateCtrl hub;
        for (int step : qAsConst(order)) {
            switch (step) {
            case 0: hub.setTable(&tables); break;
            case 1: transport.handTo(hub); break;
            case 2: QVERIFY(startControllers(hub)); break;
            case 3: screens.handTo(hub); break;
            }
        }
        QCOMPARE(hub.madeTotal(), expected);
        screens.handTo(hub);
        transport.handTo(hub);
        QCOMPARE(hub.madeTotal(), expected);
        QVERIFY2(wiring::failures().isEmpty(), qPrintable(wiring::failures().join(QLatin1Char('\n'))));
        hub.stop();
        ++orders;
    } while (std::next_permutation(order.begin(), order.end()));
    QCOMPARE(orders, 24);
}

// A participant of another class under a screen's role: its rows fail, are recorded and counted.
void TestScreensMeetTheirControllers::aScreenUnderTheWrongRoleIsRecorded()
{
    ThreadForCreateCtrl hub;
    QVERIFY(startControllers(hub));
    hub.addWiring(screenwiring::functions());
    FormAlipay notADetailView;
    const int failedBefore = wiring::failureCount();
    hub.setFormOrderDetail(&notADetailView);
    QCOMPARE(wiring::failureCount() - failedBefore, 3);
    QCOMPARE(hub.madeBy(QStringLiteral("connectCtrlOrderDetail_onlineToFormOrderDetail")), 0);
    const QString failures = wiring::failures().join(QLatin1Char('\n'));
    QVERIFY2(failures.contains(QLatin1String("CtrlOrderDetail_online::signalClearOrderDetail -> "
                                             "FormOrderDetail::slotClearOrderDetail: receiver is not a FormOrderDetail")),
             qPrintable(failures));
    hub.stop();
    wiring::clearFailures();
}

void TestScreensMeetTheirControllers::aUserSwitchLeavesNoDuplicate()
{
    TablesProcess tables;
    Transport transport(&tables);
    ThreadForCreateCtrl hub;
    hub.setTable(&tables);
    transport.handTo(hub);
    QVERIFY(startControllers(hub));
    auto first = std::make_unique<Screens>();
    first->handTo(hub);
    first.reset();  // the screens go with their main window
    QVERIFY(!hub.participant(Role::FormOrderList_online));

    Screens second;
    second.handTo(hub);
    second.handTo(hub);
    // Each screen's signal reaches its controller once.
    QCOMPARE(second.orderList.receiversOf(kRefreshOrderList), 1);
    QCOMPARE(second.msgCenter.receiversOf(SIGNAL(signalRefreshMsg(int))), 1);
    // And a controller's signal reaches the new screen once: the list asks for its page again.
    QSignalSpy refresh(&second.orderList, &FormOrderList_online::signalRefreshOrderList);
    QMetaObject::invokeMethod(hub.ctrlMainWindow(), "signalNeedUpdateData_OrderOnline", Qt::QueuedConnection);
    QTRY_COMPARE_WITH_TIMEOUT(refresh.count(), 1, 20000);
    QTest::qWait(20);
    QCOMPARE(refresh.count(), 1);
    QVERIFY2(wiring::failures().isEmpty(), qPrintable(wiring::failures().join(QLatin1Char('\n'))));
    hub.stop();
}

// Quit and wait at a user switch or exit: the controllers go with their thread; a new start makes
// new ones, joined to the screens that are still there, with no second copy.
void TestScreensMeetTheirControllers::aRestartedThreadWiresNewControllers()
{
    TablesProcess tables;
    Transport transport(&tables);
    Screens screens;
    ThreadForCreateCtrl hub;
    hub.setTable(&tables);
    transport.handTo(hub);
    QVERIFY(startControllers(hub));
    screens.handTo(hub);
    QCOMPARE(screens.orderList.receiversOf(kRefreshOrderList), 1);
    QVERIFY(hub.stop(5000));
    QCOMPARE(screens.orderList.receiversOf(kRefreshOrderList), 0);

    QVERIFY(startControllers(hub));
    QCOMPARE(screens.orderList.receiversOf(kRefreshOrderList), 1);
    QCOMPARE(screens.msgCenter.receiversOf(SIGNAL(signalRefreshMsg(int))), 1);
    QVERIFY2(wiring::failures().isEmpty(), qPrintable(wiring::failures().join(QLatin1Char('\n'))));
    hub.stop();
}

QTEST_MAIN(TestScreensMeetTheirControllers)
#include "tst_ScreensMeetTheirControllers.moc"
