// The farm's silences and unreadable answers on the whole stack against the complete local farm,
// logged in as the operator: a batch saved under the farm's silent name is given up after 30 s on
// the batch window's clock, one under its unreadable name at once, and the OK button works again;
// an upload-id ask (11/1105) for a file of the farm's silent name ends after its wait, and the
// next file is asked and queued. Each case is chosen by the request itself (the batch's name, the
// file's name), as the farm's other cases are.

#include "ProjectJobsRoad.h"

#include "ClientRoot.h"
#include "ControllerWiring.h"
#include "CtrlUploadProjectFile.h"
#include "DemoCases.h"
#include "FileUploadTable.h"
#include "FormUploadProjectFile.h"
#include "TablesProcess.h"
#include "ThreadForCreateCtrl.h"

#include <QDir>
#include <QFile>

using namespace stackrig;
using namespace projectjobsroad;

class tst_SilentFarm : public QObject
{
    Q_OBJECT

private slots:
    void batchSaveNotAnswered_data();
    void batchSaveNotAnswered();
    void uploadIdAskNotAnswered();
};

void tst_SilentFarm::batchSaveNotAnswered_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("silent");   // else answered unreadably
    QTest::addColumn<QString>("error");
    QTest::newRow("silent") << QString::fromUtf8(farmdemo::kSilentBatchName) << true << s("保存批次没有应答，请重试");
    QTest::newRow("unreadable") << QString::fromUtf8(farmdemo::kUnreadableBatchName) << false
                                << s("保存批次失败：服务器的应答无法读取");
}

void tst_SilentFarm::batchSaveNotAnswered()
{
    QFETCH(QString, name);
    QFETCH(bool, silent);
    QFETCH(QString, error);
    LocalFarm rig;
    FarmServer &farm = rig.farm.business();
    const QString project = QString::fromUtf8(farmbusiness::kDemoProject);
    farm.world().data.insert(s("projectjobs.silentBatches"), QStringList{QString::fromUtf8(farmdemo::kSilentBatchName)});
    farm.world().data.insert(s("projectjobs.unreadableBatches"), QStringList{QString::fromUtf8(farmdemo::kUnreadableBatchName)});
    LoginDlg dlg;
    const auto shutdown = qScopeGuard([&dlg] { shutDown(dlg); });
    loginAs(dlg, s("op"), s("op123"));
    if (QTest::currentTestFailed())
        return;
    MainWindow *w = dlg.mainWindow();
    auto *page = w->findChild<FormCreateProjectJob *>();
    auto *batchPage = w->findChild<FormBatchAdded *>();
    QVERIFY(page && batchPage);
    qint64 now = 5000;
    batchPage->setClock([&now] { return now; });
    w->slotCheckProject(project);
    QTRY_COMPARE_WITH_TIMEOUT(w->projectMode()->openProject().RENDER_TYPE, 2, 10000);
    w->slotCommitJob_offline(w->projectMode()->openProject(), 7);
    QVERIFY(shellOf(page)->isVisible());
    child<QPushButton>(page, "m_pushButtonAddBatch")->click();
    QVERIFY(shellOf(batchPage)->isVisible());

    auto *ok = child<QPushButton>(batchPage, "m_pushButtonOK");
    child<QLineEdit>(batchPage, "m_lineEditBatch")->setText(name);
    ModalAnswer none;
    ok->click();
    QVERIFY(batchPage->isWaitingForSave());
    QTRY_COMPARE_WITH_TIMEOUT(farm.framesFor(247, 850).size(), 1, 10000);
    if (silent) {
        // Nothing comes: a moment short of 30 s it still waits, at 30 s it gives up.
        now += FormBatchAdded::kSaveTimeoutMs - 1;
        batchPage->checkSaveTimeout();
        QVERIFY(batchPage->isWaitingForSave());
        QVERIFY(!ok->isEnabled());
        now += 1;
        batchPage->checkSaveTimeout();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!batchPage->isWaitingForSave(), 10000);
    QCOMPARE(batchPage->errorText(), error);
    QVERIFY(ok->isEnabled());
    QVERIFY(none.seen.isEmpty());   // no message box: the page says it
    QVERIFY(shellOf(batchPage)->isVisible());
    // Nothing was saved on the farm, and the page takes another name.
    QVERIFY(!farm.world().data.value(s("business.batches")).toMap().value(project).toString().contains(name));
    child<QLineEdit>(batchPage, "m_lineEditBatch")->setText(s("2024"));
    ModalAnswer saved({0});
    ok->click();
    QTRY_COMPARE_WITH_TIMEOUT(saved.seen.size(), 1, 10000);
    QCOMPARE(saved.seen.first().text, s("保存成功！"));
}

// One pick of two files, the first of the farm's silent name: its ask is never answered, the
// second waits behind it; the wait ends (the controller's 30 s timer, run out by its test hook on
// its own thread) and the second is asked, answered and queued. The first is not queued: no
// answer ever named an id for it.
void tst_SilentFarm::uploadIdAskNotAnswered()
{
    LocalFarm rig;
    FarmServer &webDisk = rig.farm.webDisk();
    const QString project = QString::fromUtf8(farmbusiness::kDemoProject);
    const QString silentName = QString::fromUtf8(farmdemo::kSilentUploadName);
    rig.farm.world().data.insert(s("projectupload.silentNames"), QStringList{silentName});
    const QString first = rig.env.root() + s("/picks/") + silentName;
    const QString second = rig.env.root() + s("/picks/answered.max");
    QVERIFY(QDir().mkpath(rig.env.root() + s("/picks")));
    for (const QString &path : {first, second}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("max scene");
    }
    LoginDlg dlg;
    const auto shutdown = qScopeGuard([&dlg] { shutDown(dlg); });
    loginAs(dlg, s("op"), s("op123"));
    if (QTest::currentTestFailed())
        return;
    MainWindow *w = dlg.mainWindow();
    w->slotCheckProject(project);
    QTRY_COMPARE_WITH_TIMEOUT(w->projectMode()->openProject().RENDER_TYPE, 2, 10000);
    auto *page = w->findChild<FormUploadProjectFile *>();
    QVERIFY(page);
    auto *ctrl = qobject_cast<CtrlUploadProjectFile *>(dlg.root()->ctrlCreator()->participant(ctrlwiring::Role::CtrlUploadProjectFile));
    QVERIFY(ctrl);
    const auto onCtrl = [ctrl](auto call) {
        decltype(call()) result{};
        QMetaObject::invokeMethod(ctrl, [&] { result = call(); }, Qt::BlockingQueuedConnection);
        return result;
    };
    FileUploadTable *uploads = dlg.root()->ctrlCreator()->table()->getFileUploadTable();
    const auto queued = [uploads](const QString &path) {
        for (const FileUploadMsg_c &m : uploads->getMsgList()) {
            if (m.localpath == path)
                return true;
        }
        return false;
    };

    emit page->signalUploadFile({first, second}, project + s("/input/scenes"), project);
    QTRY_COMPARE_WITH_TIMEOUT(webDisk.framesFor(11, 1105).size(), 1, 10000);
    QVERIFY(webDisk.framesFor(11, 1105).first().body.contains(silentName.toUtf8()));
    QVERIFY(onCtrl([ctrl] { return ctrl->waitsForAnswer(); }));
    QCOMPARE(onCtrl([ctrl] { return ctrl->queuedCount(); }), 1);   // the second waits its turn

    QVERIFY(onCtrl([ctrl] { return ctrl->expireAnswerWaitForTests(); }));
    QTRY_COMPARE_WITH_TIMEOUT(webDisk.framesFor(11, 1105).size(), 2, 10000);
    QVERIFY(webDisk.framesFor(11, 1105).last().body.contains("answered.max"));
    QTRY_VERIFY_WITH_TIMEOUT(queued(second), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!onCtrl([ctrl] { return ctrl->waitsForAnswer(); }), 10000);
    QVERIFY(!queued(first));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_SilentFarm tc;
    return QTest::qExec(&tc, withoutWarningLimit(app.arguments()));
}
#include "tst_SilentFarm.moc"
