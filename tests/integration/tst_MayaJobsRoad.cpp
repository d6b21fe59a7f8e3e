// A Maya project's road through the whole client against the complete local farm, as the operator
// account: the running Maya demo project's drive page (D and E, F offered), a drive added under F:,
// D's folder opened, its two scene folders committed as Maya jobs through the Maya job window with
// a two-row sheet imported, and a .max scene refused. The farm's recorded requests are compared
// with the bodies written here by hand (keys in the compact writer's sorted order).
// KORVANE_SCREENSHOT_DIR keeps pictures of the drive page and of the Maya window after the import,
// in Chinese and in English.

#include "CommonFunc.h"
#include "Dialog.h"
#include "FarmServer.h"
#include "FormCreateMayaProjectJob.h"
#include "FormOperate.h"
#include "FormProjectDrivers.h"
#include "FormProject_TableItem.h"
#include "FormSkyDrive_offline.h"
#include "LoginDlg.h"
#include "MainWindow.h"
#include "ModalAnswer.h"
#include "PackageHead.h"
#include "ProjectJobHandlers.h"
#include "ProjectMode.h"
#include "QtRegistry.h"
#include "Screenshots.h"
#include "SkyDriveBrowser.h"
#include "StackRig.h"
#include "StartUp.h"
#include "StyledComboBox.h"
#include "WebDiskHandlers.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

namespace {

const QString kProject = QString::fromLatin1(farmwebdisk::kDemoDriveProject);

QList<QByteArray> bodies(FarmServer &farm, int module, int cmd)
{
    QList<QByteArray> out;
    for (const ReceivedFrame &f : farm.framesFor(module, cmd)) {
        if (f.checkOk && f.check == qint32(getHash(module, cmd, f.body)) && f.length == qint64(28 + f.body.size()))
            out << f.body;
    }
    return out;
}

int rowNamed(SkyDriveBrowser *browser, const QString &name)
{
    for (int i = 0; i < browser->rows().size(); ++i) {
        if (SkyDriveBrowser::displayName(browser->rows().at(i).file) == name)
            return i;
    }
    return -1;
}

QByteArray listing(qint64 folder)
{
    return R"({"fileId":)" + QByteArray::number(folder)
           + R"(,"orderField":3,"orderType":1,"pageNum":1,"pageSize":500,"searchField":0,"searchValue":""})";
}

void doubleClickRow(QTableWidget *table, int row)
{
    const QRect rect = table->visualItemRect(table->item(row, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

} // namespace

class tst_MayaJobsRoad : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void drivesImportAndCommit_data();
    void drivesImportAndCommit();
};

void tst_MayaJobsRoad::init()
{
    // The last row's shutdown asked the application to quit, which leaves every later event loop
    // (a modal box's too) returning at once; one short run of the application's loop clears it.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

void tst_MayaJobsRoad::drivesImportAndCommit_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh-cn") << QStringLiteral("zh-cn");
    QTest::newRow("en-us") << QStringLiteral("en-us");
}

void tst_MayaJobsRoad::drivesImportAndCommit()
{
    QFETCH(QString, language);
    const bool english = language == QLatin1String("en-us");
    stackrig::LocalFarm rig;
    rig.farm.world().data.insert(QStringLiteral("business.batches"),
                                 QVariantMap{{kProject, QVariantList{QVariantMap{{QStringLiteral("id"), 5}, {QStringLiteral("name"), QStringLiteral("100")}},
                                                                     QVariantMap{{QStringLiteral("id"), 6}, {QStringLiteral("name"), QStringLiteral("200")}}}}});
    const QString key = CommonFunc::settingsKey();
    platform::regWriteString(platform::RegHive::CurrentUser, key, QStringLiteral("Language"), language);
    platform::regWriteString(platform::RegHive::CurrentUser, key, QStringLiteral("IsFirstStart"), QStringLiteral("0"));
    platform::regWriteString(platform::RegHive::CurrentUser, key, QStringLiteral("InstallDir"), qEnvironmentVariable("KORVANE_TEST_BIN"));
    QTranslator translator;
    QCOMPARE(StartUp::installTranslator(translator), english);
    const auto removeTranslator = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    const auto save = [&language](QWidget *w, const char *name) {
        QVERIFY(keepScreenshot(w, QStringLiteral("%1-%2.png").arg(QLatin1String(name), language)));
    };
    FarmServer &business = rig.farm.business();
    FarmServer &webDisk = rig.farm.webDisk();

    LoginDlg dlg;
    const auto shutdown = qScopeGuard([&dlg] { stackrig::shutDown(dlg); });
    stackrig::loginAs(dlg, QStringLiteral("op"), QStringLiteral("op123"));
    if (QTest::currentTestFailed())
        return;
    MainWindow *w = dlg.mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->setGeometry(QRect(0, 0, 1280, 800));

    // The operator opens the running Maya demo project and its files: the drive page.
    auto *list = w->findChild<FormOperate *>(QStringLiteral("m_widgetProjectOperate"));
    QVERIFY(list);
    QTRY_VERIFY_WITH_TIMEOUT(list->projects().size() > 1, 20000);
    FormProject_TableItem *card = nullptr;
    for (int row = 0; row < list->shownRowCount() && !card; ++row) {
        auto *c = list->cardAt(row);
        if (c && c->project().PROJECT_SEQ_ID == kProject)
            card = c;
    }
    QVERIFY(card);
    QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("m_pushButtonProjectName")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w->findChild<QWidget *>(QStringLiteral("offlineIntoProjectPage"))->isVisible(), 10000);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("m_offlineSkyDriverBtn")), Qt::LeftButton);
    auto *drives = w->findChild<FormProjectDrivers *>(QStringLiteral("m_widgetProjectDrivers"));
    QVERIFY(drives);
    QTRY_COMPARE_WITH_TIMEOUT(drives->drives().size(), 2, 20000);
    QVERIFY(drives->isVisible());
    QCOMPARE(drives->table()->item(0, 0)->text(), english ? QStringLiteral("Cloud drive (D)") : QStringLiteral("云端驱动盘(D)"));
    QCOMPARE(drives->freeLetters(), QStringList{QStringLiteral("F:")});

    // Add: only F: is offered, and it is asked for as it was offered.
    QVERIFY(drives->addButton()->isEnabled());
    QTest::mouseClick(drives->addButton(), Qt::LeftButton);
    const QByteArray create = R"({"driveName":"F:","projectId":")" + kProject.toUtf8() + "\"}";
    QTRY_COMPARE_WITH_TIMEOUT(bodies(webDisk, 14, 1402), QList<QByteArray>{create}, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(drives->drives().size(), 3, 20000);
    QVERIFY(drives->freeLetters().isEmpty());
    QVERIFY(!drives->addButton()->isEnabled());
    QTest::qWait(200);
    save(w, "maya-drives");

    // A .max scene in a Maya project is refused before any batch query.
    auto *disk = w->findChild<FormSkyDrive_offline *>(QStringLiteral("m_widgetOfflineSkyDrive"));
    QVERIFY(disk);
    SkyDriveBrowser *browser = disk->browser();
    const qint64 e = drives->drives().at(1).id;
    doubleClickRow(drives->table(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(bodies(webDisk, 13, 420).contains(listing(e)), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(rowNamed(browser, QStringLiteral("shots")) >= 0, 20000);
    const qint64 shots = browser->rows().at(rowNamed(browser, QStringLiteral("shots"))).file.fileId;
    disk->slotCellDoubleClicked(rowNamed(browser, QStringLiteral("shots")), SkyDriveBrowser::ColName);
    QTRY_VERIFY_WITH_TIMEOUT(bodies(webDisk, 13, 420).contains(listing(shots)), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(rowNamed(browser, QStringLiteral("old_take.max")) >= 0, 20000);
    browser->cellClicked(rowNamed(browser, QStringLiteral("old_take.max")), SkyDriveBrowser::ColCheck, Qt::NoModifier);
    const int queries = bodies(business, 247, 851).size();
    QTRY_VERIFY_WITH_TIMEOUT(!browser->isRefreshing(), 20000);
    // The refusal is a box over the disk page: read and closed as a user would.
    QStringList told;
    QTimer answer;
    answer.setInterval(10);
    connect(&answer, &QTimer::timeout, this, [&told] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<Dialog *>(top);
            if (!box || !box->isVisible() || box->objectName() == QLatin1String("noticeDialog"))
                continue;
            if (auto *text = box->findChild<QTextBrowser *>(QStringLiteral("textBrowser"))) {
                told << text->toPlainText();
                if (auto *ok = box->findChild<QPushButton *>(QStringLiteral("btn0")))
                    ok->click();
            }
        }
    });
    answer.start();
    disk->slotCommit_menu();
    answer.stop();
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first(), english ? QStringLiteral("This is a Maya project, but you selected a 3ds Max scene: no job can be committed.")
                                   : QStringLiteral("您的项目类型是maya，但是您选了max场景，无法提交任务。"));
    QTest::qWait(300);
    QCOMPARE(bodies(business, 247, 851).size(), queries);
    QVERIFY(!w->projectMode()->mayaJobWindow());
    // Back to the drives.
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("m_offlineSkyDriverBtn")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(drives->isVisible(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(drives->drives().size(), 3, 20000);

    // A double click on D opens its folder: 13/420 with D's id.
    const qint64 d = drives->drives().at(0).id;
    doubleClickRow(drives->table(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(bodies(webDisk, 13, 420).contains(listing(d)), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(rowNamed(browser, QStringLiteral("scene_01")) >= 0, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!browser->isRefreshing(), 20000);
    QCOMPARE(browser->rows().size(), 2);
    QVERIFY(disk->isVisible());

    // Both scene folders ticked and committed: the batch query, then the Maya window.
    QList<qint64> folders;
    for (const char *name : {"scene_01", "scene_02"}) {
        const int row = rowNamed(browser, QString::fromLatin1(name));
        QVERIFY2(row >= 0, name);
        folders << browser->rows().at(row).file.fileId;
        browser->cellClicked(row, SkyDriveBrowser::ColCheck, Qt::NoModifier);
    }
    const int queriesBefore = bodies(business, 247, 851).size();
    disk->slotCommit_menu();
    const QByteArray query = R"({"project_seq_id":")" + kProject.toUtf8() + "\"}";
    QTRY_COMPARE_WITH_TIMEOUT(bodies(business, 247, 851).size(), queriesBefore + 1, 20000);
    QCOMPARE(bodies(business, 247, 851).last(), query);
    FormCreateMayaProjectJob *page = w->projectMode()->mayaJobWindow();
    QVERIFY(page);
    QTRY_COMPARE_WITH_TIMEOUT(page->batchIds(), (QList<qint64>{5, 6}), 20000);
    QCOMPARE(page->findChild<StyledComboBox *>(QStringLiteral("m_comboBoxBatch"))->currentText(), QStringLiteral("200"));

    // The fixture sheet imported through the file-choice seam.
    page->setFileChooser([](QWidget *) { return QStringLiteral(KORVANE_WORKBOOKS "/two_scenes.xlsx"); });
    {
        ModalAnswer answers({0});
        page->on_m_pushButtonImportExcel_clicked();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isImporting(), 10000);   // read on a thread of its own
    }
    QCOMPARE(page->jobParams().size(), 2);
    QTest::qWait(200);
    save(page->window(), "maya-job-window");

    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("m_pushButtonOK")), Qt::LeftButton);
    const QString commit = QStringLiteral(R"({"batchId":"6","batchName":"200","fileIds":"%1,%2","orderType":1,"projectId":"%3",)"
                                          R"("renderType":0,"rows":[{"fileName":"shot_010.mb","firstFrames":"21,41","frames":"1-100:10",)"
                                          R"("layerName":"masterLayer"},{"fileName":"shot_020.ma","firstFrames":"","frames":"1-50",)"
                                          R"("layerName":"beauty,shadow"}],"version":"2009"})")
                               .arg(folders.at(0))
                               .arg(folders.at(1))
                               .arg(kProject);
    QTRY_COMPARE_WITH_TIMEOUT(farmprojectjobs::commitBodies(business, 801), QStringList{commit}, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!w->projectMode()->mayaJobWindow(), 20000);
    // The farm's outcome push is told, and the two scenes are new jobs of the project.
    Dialog *notice = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((notice = w->findChild<Dialog *>(QStringLiteral("noticeDialog"))) && notice->isVisible(), 20000);
    QCOMPARE(notice->findChild<QTextBrowser *>(QStringLiteral("textBrowser"))->toPlainText(),
             english ? QStringLiteral("The order was submitted!") : QStringLiteral("订单已经成功提交！"));
    QTest::mouseClick(notice->findChild<QPushButton *>(QStringLiteral("btn0")), Qt::LeftButton);
    QStringList jobs;
    for (const QVariant &job : rig.farm.world().data.value(QStringLiteral("business.projectOrders")).toList()) {
        if (job.toMap().value(QStringLiteral("PROJECT_SEQ_ID")).toString() == kProject
            && job.toMap().value(QStringLiteral("BATCH")).toString() == QLatin1String("200"))
            jobs << job.toMap().value(QStringLiteral("NAME")).toString();
    }
    QCOMPARE(jobs, (QStringList{QStringLiteral("shot_020.ma"), QStringLiteral("shot_010.mb")}));

}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_MayaJobsRoad test;
    return QTest::qExec(&test, stackrig::withoutWarningLimit(app.arguments()));
}
#include "tst_MayaJobsRoad.moc"
