// Creating 3ds Max jobs and batches in a project on the whole stack against the complete local
// farm, logged in as the operator: the job window for one scene sends 247/820 with the chosen
// batch, the window for two files 247/821, the batch window 247/850 with the trimmed name; the
// committed job is answered, the outcome pushed and the job shows in the project's list; a refused
// commit shows the farm's text as written and brings the window back with its input; a new batch
// the farm numbers past 32 bits is committed into by that number. The farm's recorded bodies are
// compared with the ones written here by hand (keys sorted).

#include "ProjectJobsRoad.h"

using namespace stackrig;

using namespace projectjobsroad;


class tst_ProjectJobsRoad : public QObject
{
    Q_OBJECT

private slots:
    void jobsAndBatches_data();
    void jobsAndBatches();
};

void tst_ProjectJobsRoad::jobsAndBatches_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh-cn") << s("zh-cn");
    QTest::newRow("en-us") << s("en-us");
}

void tst_ProjectJobsRoad::jobsAndBatches()
{
    QFETCH(QString, language);
    const bool english = language == QLatin1String("en-us");
    LocalFarm rig;
    QTranslator translator;
    QCOMPARE(useLanguage(language, translator), english);
    const auto removeTranslator = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    FarmServer &farm = rig.farm.business();
    const QString project = s("XM20240301");
    QVariantMap batches = farm.world().data.value(s("business.batches")).toMap();
    batches.insert(project, QVariantList{batch(4, "b1"), batch(9, "b2")});
    farm.world().data.insert(s("business.batches"), batches);
    LoginDlg dlg;
    const auto shutdown = qScopeGuard([&dlg] { shutDown(dlg); });
    loginAs(dlg, s("op"), s("op123"));
    if (QTest::currentTestFailed())
        return;
    MainWindow *w = dlg.mainWindow();
    auto *jobs = w->findChild<FormJobList_offline *>();
    auto *page = w->findChild<FormCreateProjectJob *>();
    auto *batchPage = w->findChild<FormBatchAdded *>();
    QVERIFY(jobs && page && batchPage);
    Dialog *jobDialog = shellOf(page);
    Dialog *batchDialog = shellOf(batchPage);
    w->slotCheckProject(project);
    QTRY_COMPARE_WITH_TIMEOUT(w->projectMode()->openProject().RENDER_TYPE, 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!jobs->rows().isEmpty(), 10000);
    const RecvProjectList_c record = w->projectMode()->openProject();

    // One scene: the project's batches, the last one chosen.
    w->slotCommitJob_offline(record, 7);
    QVERIFY(jobDialog->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(page->batchIds(), (QList<qint64>{4, 9}), 10000);
    QCOMPARE(child<QComboBox>(page, "m_comboBoxBatch")->currentText(), s("b2"));
    w->raise();
    QVERIFY(keepScreenshot(jobDialog, QStringLiteral("max-job-still-%1.png").arg(language)));
    child<QRadioButton>(page, "m_radioButtonAnimation")->click();
    child<QAbstractButton>(page, "m_checkBoxSetFirstFrame")->click();
    child<QLineEdit>(page, "m_lineEditFirstFrames")->setText(s("1,5,10"));
    QVERIFY(keepScreenshot(jobDialog, QStringLiteral("max-job-animation-%1.png").arg(language)));
    child<QPushButton>(page, "m_pushButtonAddBatch")->click();
    QVERIFY(batchDialog->isVisible());
    child<QLineEdit>(batchPage, "m_lineEditBatch")->setText(s("12a"));
    child<QPushButton>(batchPage, "m_pushButtonOK")->click();
    QVERIFY(keepScreenshot(batchDialog, QStringLiteral("batch-window-%1.png").arg(language)));
    if (english) {
        child<QPushButton>(batchPage, "m_pushButtonCancel")->click();
        child<QPushButton>(page, "m_pushButtonCancel")->click();
        QVERIFY(!batchDialog->isVisible() && !jobDialog->isVisible());
        return;
    }

    // A new batch: sent trimmed and alone, saved, chosen on the job page. Its id is past 32 bits,
    // as the farm that scripts/run.sh starts hands them out (seconds since 1970 x 100).
    const qint64 wide = Q_INT64_C(179757613004);
    farm.world().data.insert(s("business.nextId"), wide);
    addBatch(batchPage, s(" 123 "));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(farm.world().data.value(s("business.batches")).toMap().value(project).toList().last(),
             QVariant(QVariantMap{{s("id"), wide}, {s("name"), s("123")}}));
    QCOMPARE(qint64(page->batchIds().last()), wide);
    QCOMPARE(bodies(farm, 850),
             QStringList{s(R"({"rows":[{"batchId":-1,"batchName":"123","project_seq_id":"XM20240301","type":0}]})")});
    QTRY_VERIFY_WITH_TIMEOUT(!batchDialog->isVisible(), 20000);
    QCOMPARE(child<QComboBox>(page, "m_comboBoxBatch")->currentText(), s("123"));
    // Back to b2 for the golden commit, a still image.
    child<QComboBox>(page, "m_comboBoxBatch")->setCurrentIndex(1);
    child<QRadioButton>(page, "m_radioButtonPic")->click();
    const int listed = bodies(farm, 861).size();
    {
        // "查看任务" for the committed file and "知道了" for the pushed outcome.
        ModalAnswer answers({0, 0});
        child<QPushButton>(page, "m_pushButtonConfirm")->click();
        QVERIFY(!jobDialog->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(answers.seen.size(), 2, 10000);
        QStringList texts{answers.seen.at(0).text, answers.seen.at(1).text};
        texts.sort();
        QCOMPARE(texts, (QStringList{s("文件已提交！"), s("订单已经成功提交！")}));
        QTRY_COMPARE_WITH_TIMEOUT(openBoxes(), 0, 20000);
    }
    QCOMPARE(bodies(farm, 820),
             QStringList{s(R"({"batchId":"9","batchName":"b2","fileId":7,"maxNode":3,"orderId":"XM20240301","orderType":1,"picOrAnimation":1,"renderType":0,"version":"2009"})")});
    const QString made =
        farm.world().data.value(s("business.projectOrders")).toList().first().toMap().value(s("TRANS_ID")).toString();
    QTRY_VERIFY_WITH_TIMEOUT(bodies(farm, 861).size() > listed, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(jobs->rows().isEmpty() ? QString() : jobs->rows().first().order.TRANS_ID, made, 10000);
    QCOMPARE(jobs->rows().first().order.BATCH, s("b2"));
    QVERIFY(jobs->rows().first().isChecked);
    QVERIFY(keepScreenshot(w, QStringLiteral("max-job-listed-%1.png").arg(language)));

    // Two files: one batch commit with their ids.
    w->slotCommitJob_multi_offline(record, {7, 8});
    QTRY_COMPARE_WITH_TIMEOUT(page->batchIds().size(), 3, 10000);
    QVERIFY(page->isSeveralFiles());
    child<QComboBox>(page, "m_comboBoxBatch")->setCurrentIndex(1);
    {
        ModalAnswer outcome({0});
        child<QPushButton>(page, "m_pushButtonConfirm")->click();
        QTRY_COMPARE_WITH_TIMEOUT(bodies(farm, 821).size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.seen.size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(openBoxes(), 0, 20000);
    }
    QCOMPARE(bodies(farm, 821),
             QStringList{s(R"({"batchId":9,"batchName":"b2","fileIds":"7,8","orderType":1,"projectId":"XM20240301","renderType":0,"version":"2009"})")});
    QCOMPARE(farmprojectjobs::commitBodies(farm, 821), bodies(farm, 821));

    // Both commits into the new batch carry its id whole. Each opening's batch list resets the page.
    QSignalSpy wideLists(w->projectMode(), &ProjectMode::signalSendProjectBatchData);
    w->slotCommitJob_multi_offline(record, {7, 8});
    QTRY_COMPARE_WITH_TIMEOUT(wideLists.size(), 1, 10000);
    QCOMPARE(child<QComboBox>(page, "m_comboBoxBatch")->currentText(), s("123"));
    {
        ModalAnswer outcome({0});
        child<QPushButton>(page, "m_pushButtonConfirm")->click();
        QTRY_COMPARE_WITH_TIMEOUT(bodies(farm, 821).size(), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.seen.size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(openBoxes(), 0, 20000);
    }
    QCOMPARE(bodies(farm, 821).last(),
             s(R"({"batchId":179757613004,"batchName":"123","fileIds":"7,8","orderType":1,"projectId":"XM20240301","renderType":0,"version":"2009"})"));
    w->slotCommitJob_offline(record, 8);
    QTRY_COMPARE_WITH_TIMEOUT(wideLists.size(), 2, 10000);
    QCOMPARE(child<QComboBox>(page, "m_comboBoxBatch")->currentText(), s("123"));
    {
        ModalAnswer answers({0, 0});
        child<QPushButton>(page, "m_pushButtonConfirm")->click();
        QTRY_COMPARE_WITH_TIMEOUT(bodies(farm, 820).size(), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(answers.seen.size(), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(openBoxes(), 0, 20000);
    }
    // "查看任务" lists the project's jobs and batches again: that list in before the next opening.
    QTRY_COMPARE_WITH_TIMEOUT(wideLists.size(), 3, 10000);
    QCOMPARE(bodies(farm, 820).last(),
             s(R"({"batchId":"179757613004","batchName":"123","fileId":8,"maxNode":3,"orderId":"XM20240301","orderType":1,"picOrAnimation":1,"renderType":0,"version":"2009"})"));

    // A refused commit: the farm's text as written, the window back with its input.
    farm.world().data.insert(s("projectjobs.commitReply"),
                             QVariantMap{{s("820"), QVariantMap{{s("state"), 8205},
                                                               {s("body"), QVariantMap{{s("projectId"), project},
                                                                                       {s("orderId"), s("<b>XD1</b>")}}}}}});
    QSignalSpy batchLists(w->projectMode(), &ProjectMode::signalSendProjectBatchData);
    w->slotCommitJob_offline(record, 8);
    // Typed after this opening's batch list, which resets the page.
    QTRY_COMPARE_WITH_TIMEOUT(batchLists.size(), 1, 10000);
    child<QLineEdit>(page, "m_lineEditCameras")->setText(s("camA,camB"));
    {
        ModalAnswer refused({0});
        child<QPushButton>(page, "m_pushButtonConfirm")->click();
        QTRY_COMPARE_WITH_TIMEOUT(refused.seen.size(), 1, 10000);
        QCOMPARE(refused.seen.first().text, s("线下Max订单渲染失败！镜头参数填写错误！\n项目号：XM20240301\n订单号：<b>XD1</b>"));
        QTRY_COMPARE_WITH_TIMEOUT(openBoxes(), 0, 20000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(jobDialog->isVisible(), 20000);
    QCOMPARE(child<QLineEdit>(page, "m_lineEditCameras")->text(), s("camA,camB"));
    w->slotCancelCommitNewJob();
}

QTEST_MAIN(tst_ProjectJobsRoad)
#include "tst_ProjectJobsRoad.moc"
