// The 3ds Max job road from the demo disk to the farm's question, on the whole stack against the
// complete local farm, logged in as the operator: a scene of the demo project's files committed from
// the menu with a new batch and priority frames, the job listed and checked, two of its frames
// rendered again, and the question after its priority frames answered "继续渲染". The farm's
// recorded bodies are compared with the ones written here by hand (keys sorted). A program of its
// own: the logout at the end of a run ends every later modal loop of the process.

#include "ProjectJobsRoad.h"

using namespace stackrig;
using namespace projectjobsroad;

class tst_ProjectJobsEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void fromTheDemoDiskToThePriorityQuestion();
};

void tst_ProjectJobsEndToEnd::fromTheDemoDiskToThePriorityQuestion()
{
    LocalFarm rig;
    QTranslator translator;
    QVERIFY(!useLanguage(s("zh-cn"), translator));
    FarmServer &farm = rig.farm.business();
    // The farm's render nodes: a job's priority frames are done a moment after its commit.
    DemoRender render(farm, *rig.store, rig.serverFiles.path(), 100);
    const QString project = QString::fromUtf8(farmbusiness::kDemoProject);
    LoginDlg dlg;
    const auto shutdown = qScopeGuard([&dlg] { shutDown(dlg); });
    loginAs(dlg, s("op"), s("op123"));
    if (QTest::currentTestFailed())
        return;
    MainWindow *w = dlg.mainWindow();
    w->resize(1500, 860);
    auto *jobs = w->findChild<FormJobList_offline *>();
    auto *page = w->findChild<FormCreateProjectJob *>();
    auto *batchPage = w->findChild<FormBatchAdded *>();
    QVERIFY(jobs && page && batchPage);
    w->slotCheckProject(project);
    QTRY_VERIFY_WITH_TIMEOUT(!jobs->rows().isEmpty(), 10000);

    // The project's files: input/scenes/a.max ticked and committed from the menu.
    QTest::mouseClick(w->findChild<QPushButton *>(s("m_offlineSkyDriverBtn")), Qt::LeftButton);
    auto *view = w->findChild<FormSkyDrive_offline *>(s("m_widgetOfflineSkyDrive"));
    QVERIFY(view);
    SkyDriveBrowser *browser = view->browser();
    QTRY_VERIFY_WITH_TIMEOUT(rowNamed(browser, s("input")) >= 0, 20000);
    view->slotCellDoubleClicked(rowNamed(browser, s("input")), SkyDriveBrowser::ColName);
    QTRY_VERIFY_WITH_TIMEOUT(rowNamed(browser, s("scenes")) >= 0, 20000);
    view->slotCellDoubleClicked(rowNamed(browser, s("scenes")), SkyDriveBrowser::ColName);
    QTRY_VERIFY_WITH_TIMEOUT(rowNamed(browser, s("a.max")) >= 0, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!browser->isRefreshing(), 20000);
    const qint64 scene = browser->rows().at(rowNamed(browser, s("a.max"))).file.fileId;
    browser->cellClicked(rowNamed(browser, s("a.max")), SkyDriveBrowser::ColCheck, Qt::NoModifier);
    QSignalSpy batchLists(w->projectMode(), &ProjectMode::signalSendProjectBatchData);
    view->slotCommit_menu();
    // The disk's controller hands the scene to the window from its own thread.
    Dialog *jobDialog = shellOf(page);
    QTRY_VERIFY_WITH_TIMEOUT(jobDialog->isVisible(), 10000);
    QVERIFY(!page->isSeveralFiles());
    QTRY_COMPARE_WITH_TIMEOUT(batchLists.size(), 1, 10000);

    // A new batch for it.
    child<QPushButton>(page, "m_pushButtonAddBatch")->click();
    addBatch(batchPage, s("2024"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(child<QComboBox>(page, "m_comboBoxBatch")->currentText(), s("2024"));
    const qint64 batchId = page->batchIds().last();

    // An animation with two priority frames, version 2015: committed, then its job list.
    child<QComboBox>(page, "m_comboBoxVersion")->setCurrentIndex(6);
    child<QComboBox>(page, "m_comboBoxJobType")->setCurrentIndex(1);
    child<QRadioButton>(page, "m_radioButtonAnimation")->click();
    child<QAbstractButton>(page, "m_checkBoxSetFirstFrame")->click();
    child<QLineEdit>(page, "m_lineEditFirstFrames")->setText(s("1,5"));
    {
        ModalAnswer answers({0, 0});
        child<QPushButton>(page, "m_pushButtonConfirm")->click();
        QTRY_COMPARE_WITH_TIMEOUT(answers.seen.size(), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(openBoxes(), 0, 20000);
    }
    QCOMPARE(bodies(farm, 820),
             QStringList{QStringLiteral(R"({"afterFirstFrameMode":1,"batchId":"%1","batchName":"2024","fileId":%2,"firstFrames":"1,5","orderId":"XM20240301","orderType":1,"picOrAnimation":0,"renderType":1,"version":"2015"})")
                             .arg(batchId)
                             .arg(scene)});
    const QVariantMap made = farm.world().data.value(s("business.projectOrders")).toList().first().toMap();
    const QString job = made.value(s("TRANS_ID")).toString();
    QCOMPARE(made.value(s("NAME")).toString(), s("a.max"));
    QTRY_COMPARE_WITH_TIMEOUT(jobs->rows().isEmpty() ? QString() : jobs->rows().first().order.TRANS_ID, job, 10000);
    QCOMPARE(jobs->rows().first().order.BATCH, s("2024"));
    QCOMPARE(jobs->rows().first().order.NAME, s("a.max"));
    QVERIFY(jobs->rows().first().isChecked);

    // Two of its frames rendered again, the job's frames as the farm tells them.
    farmreply::world(farm).insert(s("rerender.queries"),
                                  QVariantMap{{job, QVariantMap{{s("MAX_FRAMES"), s("1-10")}, {s("CAMERS"), s("camA")}}}});
    w->slotRerenderRequest(project, job);
    QTRY_COMPARE_WITH_TIMEOUT(bodies(farm, 863), QStringList{QStringLiteral(R"({"trans_id":"%1"})").arg(job)}, 10000);
    auto *maxPage = w->findChild<FormRerenderManual_Max *>();
    QTRY_VERIFY_WITH_TIMEOUT(shellOf(maxPage)->isVisible(), 10000);
    maxPage->frameBox()->setText(s("2,4"));
    {
        ModalAnswer done({0});
        child<QPushButton>(maxPage, "m_pushButtonOK")->click();
        QTRY_COMPARE_WITH_TIMEOUT(done.seen.size(), 1, 10000);
        QVERIFY(done.seen.first().text.startsWith(s("补帧成功!")));
        QTRY_COMPARE_WITH_TIMEOUT(openBoxes(), 0, 20000);
    }
    QCOMPARE(bodies(farm, 828),
             QStringList{QStringLiteral(R"({"camera":"camA","frames":"2,4","orderId":"%1","projectId":"XM20240301","type":0})").arg(job)});

    // The priority frames are done: the farm asks, "继续渲染" answers it and closes the question.
    QTRY_VERIFY_WITH_TIMEOUT(question(w, job), 10000);
    QPointer<Dialog> asked = question(w, job);
    QTRY_VERIFY_WITH_TIMEOUT(asked->isVisible(), 20000);
    child<QPushButton>(asked, "btnContinue")->click();
    QTRY_COMPARE_WITH_TIMEOUT(bodies(farm, 872),
                              QStringList{QStringLiteral(R"({"OPERATOR":"运营专员","TRANS_ID":"%1","renderOrCancel":0})").arg(job)}, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(asked.isNull(), 20000);
}

QTEST_MAIN(tst_ProjectJobsEndToEnd)
#include "tst_ProjectJobsEndToEnd.moc"
