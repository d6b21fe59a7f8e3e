// The controllers' factory and its own wiring (builders, dispatchers, controllers): every arrival
// order gives the same connections, each once; a screen handed over with no rows for it is
// recorded; a restarted controllers' thread is wired anew. The screens' rows are tested in View.

#include "ControllerWiring.h"
#include "ControllersThread.h"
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

using ctrlthread::Transport;

int listedTotal()
{
    int total = 0;
    for (const ctrlwiring::Function_c &f : ctrlwiring::functions())
        total += f.rowCount;
    return total;
}

using ctrlthread::startControllers;

} // namespace

class TestControllerWiring : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void theTableIsWhole();
    void everyArrivalOrderGivesTheSameSet();
    void aScreenWithoutRowsIsRecorded();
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
    QCOMPARE(ctrlwiring::functions().size(), 43);
    QCOMPARE(listedTotal(), 63);
    QStringList names;
    for (const ctrlwiring::Function_c &f : ctrlwiring::functions()) {
        QVERIFY2(!names.contains(QLatin1String(f.name)), f.name);
        names << QLatin1String(f.name);
        for (int i = 0; i < f.rowCount; ++i) {
            QVERIFY2(f.members.contains(f.rows[i].from) && f.members.contains(f.rows[i].to), f.name);
        }
        // The main window and the screens are View's: their rows are not in this table.
        for (Role member : f.members)
            QVERIFY2(int(member) < int(Role::MainWindow), f.name);
    }
}

// Tables, senders, receivers and controllers arrive in all 24 orders.
void TestControllerWiring::everyArrivalOrderGivesTheSameSet()
{
    QList<int> order = {0, 1, 2, 3};
    const int listed = listedTotal();
    int orders = 0;
    do {
        TablesProcess tables;
        Transport transport(&tables);
        ThreadForCreateCtrl hub;
        for (int step : qAsConst(order)) {
            switch (step) {
            case 0: hub.setTable(&tables); break;
            case 1: transport.handSendersTo(hub); break;
            case 2: transport.handReceiversTo(hub); break;
            case 3: QVERIFY(startControllers(hub)); break;
            }
        }
        for (const ctrlwiring::Function_c &f : ctrlwiring::functions())
            QVERIFY2(hub.madeBy(QLatin1String(f.name)) == f.rowCount, f.name);
        QCOMPARE(hub.madeTotal(), listed);
        // Handing everything over again adds nothing.
        hub.setTable(&tables);
        transport.handSendersTo(hub);
        transport.handReceiversTo(hub);
        QCOMPARE(hub.madeTotal(), listed);
        QVERIFY2(wiring::failures().isEmpty(), qPrintable(wiring::failures().join(QLatin1Char('\n'))));
        hub.stop();
        ++orders;
    } while (std::next_permutation(order.begin(), order.end()));
    QCOMPARE(orders, 24);
}

// The screens' rows come from View; a screen handed to a hub that has none for it is not left
// unjoined in silence.
void TestControllerWiring::aScreenWithoutRowsIsRecorded()
{
    ThreadForCreateCtrl hub;
    QVERIFY(startControllers(hub));
    QObject notADetailView;
    const int failedBefore = wiring::failureCount();
    hub.setFormOrderDetail(&notADetailView);
    QCOMPARE(wiring::failureCount() - failedBefore, 1);
    QCOMPARE(hub.madeBy(QStringLiteral("connectCtrlOrderDetail_onlineToFormOrderDetail")), 0);
    QVERIFY(wiring::failures().join(QLatin1Char('\n')).contains(QLatin1String("controllers: FormOrderDetail: no wiring rows")));
    hub.stop();
    wiring::clearFailures();
}

// Quit and wait at a user switch or exit: the controllers go with their thread; a new start makes
// new ones, joined to what is still there, with no second copy on a live screen.
void TestControllerWiring::aRestartedThreadWiresNewControllers()
{
    TablesProcess tables;
    Transport transport(&tables);
    ThreadForCreateCtrl hub;
    hub.setTable(&tables);
    transport.handSendersTo(hub);
    transport.handReceiversTo(hub);
    QVERIFY(startControllers(hub));
    QPointer<QObject> old = hub.ctrlMainWindow();
    QVERIFY(hub.stop(5000));
    QVERIFY(old.isNull());
    QVERIFY(!hub.participant(Role::CtrlOrderList_online));

    QVERIFY(startControllers(hub));
    // Only the one row without a controller is not made a second time.
    QCOMPARE(hub.madeTotal(), 2 * listedTotal() - hub.madeBy(QStringLiteral("connectFileUploadTableToSendProcess")));
    // The new controllers got the tables again.
    QTRY_VERIFY_WITH_TIMEOUT(hub.ctrlOrderList_online()->isProgressRunning(), 20000);
    QVERIFY2(wiring::failures().isEmpty(), qPrintable(wiring::failures().join(QLatin1Char('\n'))));
    hub.stop();
}

void TestControllerWiring::tablesAndUserReachTheirControllers()
{
    TablesProcess tables;
    ThreadForCreateCtrl hub;
    QVERIFY(startControllers(hub));
    hub.setTable(&tables);
    QTRY_VERIFY_WITH_TIMEOUT(hub.ctrlOrderList_online()->isProgressRunning(), 20000);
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
