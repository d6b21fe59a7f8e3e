// The screens that exist join their controllers through the factory's table without a miss: every
// row whose two ends are a real screen and a real controller holds.

#include "FormDownloading.h"
#include "FormMsgCenter.h"
#include "FormOrderList_online.h"
#include "FormTransferComplete.h"
#include "FormUploading.h"
#include "TempEnv.h"
#include "ThreadForCreateCtrl.h"
#include "Wiring.h"

#include <QSignalSpy>
#include <QtTest>

class TestScreensMeetTheirControllers : public QObject
{
    Q_OBJECT

private slots:
    void everyRowHolds();

private:
    TempEnv m_env;
};

void TestScreensMeetTheirControllers::everyRowHolds()
{
    wiring::clearFailures();
    ThreadForCreateCtrl hub;
    QSignalSpy ready(&hub, &ThreadForCreateCtrl::signalCtrlCreatorIsReady);
    hub.start();
    QTRY_VERIFY_WITH_TIMEOUT(ready.count() > 0, 5000);  // may come before a wait() would start
    QTRY_VERIFY(hub.participant(ctrlwiring::Role::CtrlSubJobPreview_offline));
    FormOrderList_online orderList;
    FormMsgCenter msgCenter;
    FormUploading uploading;
    FormDownloading downloading;
    FormTransferComplete transferComplete;
    hub.setFormOrderList_online(&orderList);
    hub.setFormMsgCenter(&msgCenter);
    hub.setFormUploading(&uploading);
    hub.setFormDownloading(&downloading);
    hub.setFormTransferComplete(&transferComplete);
    QVERIFY2(wiring::failures().isEmpty(), qPrintable(wiring::failures().join(QLatin1Char('\n'))));
    const struct { const char *function; int rows; } joined[] = {
        {"connectFormOrderList_onlineAndCtrlOrderList_online", 7},
        {"connectFormOrderList_onlineToCtrlSubJobList_online", 1},
        {"connectFormOrderList_onlineToCtrlOrderDetail_online", 1},
        {"connectCtrlMainWindowToFormOrderList_online", 2},
        {"connectFormMsgCenterAndCtrlMsgCenter", 3},
        {"connectFormUploadingAndCtrlUploading", 9},
        {"connectFormDownloadingAndCtrlDownloading", 9},
        {"connectFormTransferCompleteAndCtrlTransferComplete", 7},
    };
    for (const auto &j : joined)
        QVERIFY2(hub.madeBy(QLatin1String(j.function)) == j.rows, j.function);
    hub.stop();
}

QTEST_MAIN(TestScreensMeetTheirControllers)
#include "tst_ScreensMeetTheirControllers.moc"
