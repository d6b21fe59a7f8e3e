// The operator's road through the whole client against the complete local farm: log in as the
// operator account, page through the 25 demo projects, filter the running ones, read a project's
// detail and open a project. The farm's recorded project requests are compared with the bodies
// written here by hand (keys in the compact writer's sorted order). KORVANE_SCREENSHOT_DIR keeps
// pictures of the list, the detail window and the open project, in English and in Chinese.

#include "CommonFunc.h"
#include "Dialog.h"
#include "FarmServer.h"
#include "FormOperate.h"
#include "FormProjectDetail.h"
#include "FormProject_TableItem.h"
#include "LineEditPageNum.h"
#include "LoginDlg.h"
#include "MainWindow.h"
#include "QtRegistry.h"
#include "Screenshots.h"
#include "StackRig.h"
#include "StartUp.h"
#include "StyledComboBox.h"

#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTranslator>
#include <QtTest>

namespace {

QList<QByteArray> bodies(FarmServer &farm, int cmd)
{
    QList<QByteArray> out;
    for (const ReceivedFrame &f : farm.framesFor(247, cmd)) {
        if (f.checkOk)
            out << f.body;
    }
    return out;
}

QByteArray listBody(int page, const char *status = nullptr)
{
    const QByteArray today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    return R"({"column":"PROJECT_SEQ_ID","desc":"desc","page":)" + QByteArray::number(page)
           + R"(,"pageSize":10,"project_fromdate":"2015-01-01","project_todate":")" + today + "\""
           + (status ? R"(,"status":")" + QByteArray(status) + "\"" : QByteArray()) + R"(,"targetId":"-1"})";
}

FormProject_TableItem *card(FormOperate *list, int row)
{
    return list->cardAt(row);
}

QPushButton *cardButton(FormProject_TableItem *card, const char *name)
{
    return card->findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

class tst_ProjectRoad : public QObject
{
    Q_OBJECT
private slots:
    void operatorRoad_data();
    void operatorRoad();
};

void tst_ProjectRoad::operatorRoad_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh-cn") << QStringLiteral("zh-cn");
    QTest::newRow("en-us") << QStringLiteral("en-us");
}

void tst_ProjectRoad::operatorRoad()
{
    QFETCH(QString, language);
    const bool english = language == QLatin1String("en-us");
    stackrig::LocalFarm rig;
    const QString key = CommonFunc::settingsKey();
    platform::regWriteString(platform::RegHive::CurrentUser, key, QStringLiteral("Language"), language);
    platform::regWriteString(platform::RegHive::CurrentUser, key, QStringLiteral("IsFirstStart"), QStringLiteral("0"));
    // The translations are read from the install folder (KORVANE_TEST_BIN, the program's folder).
    platform::regWriteString(platform::RegHive::CurrentUser, key, QStringLiteral("InstallDir"),
                             qEnvironmentVariable("KORVANE_TEST_BIN"));
    QTranslator translator;
    QCOMPARE(StartUp::installTranslator(translator), english);
    const auto removeTranslator = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    const auto save = [&language](QWidget *w, const char *name) {
        QVERIFY(keepScreenshot(w, QStringLiteral("%1-%2.png").arg(QLatin1String(name), language)));
    };
    FarmServer &farm = rig.farm.business();

    LoginDlg dlg;
    const auto shutdown = qScopeGuard([&dlg] { stackrig::shutDown(dlg); });
    stackrig::loginAs(dlg, QStringLiteral("op"), QStringLiteral("op123"));
    if (QTest::currentTestFailed())
        return;
    MainWindow *w = dlg.mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->setGeometry(QRect(0, 0, 1280, 800));
    // The operator works in the offline mode only: its list, under the tab's own name.
    QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("offlineTabBtn"))->text(),
             english ? QStringLiteral("Operations line") : QStringLiteral("运营专线"));
    auto *list = w->findChild<FormOperate *>(QStringLiteral("m_widgetProjectOperate"));
    QVERIFY(list);
    QTRY_COMPARE_WITH_TIMEOUT(list->projects().size(), 10, 20000);
    QVERIFY(list->isVisible());
    QCOMPARE(list->pageInfo()->text(), english ? QStringLiteral("Records: 25, per page: 10, pages: 3")
                                               : QStringLiteral("共25条记录，每页10条，共3页"));
    QCOMPARE(card(list, 0)->project().PROJECT_SEQ_ID, QStringLiteral("XM20240301"));
    QCOMPARE(bodies(farm, 860), QList<QByteArray>{listBody(1)});
    QTest::qWait(200);
    save(w, "operator-projects");

    // Through the pages with the arrows.
    QTest::mouseClick(list->nextButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(list->currentPage(), 2, 10000);
    QTest::mouseClick(list->nextButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(list->currentPage(), 3, 10000);
    QCOMPARE(list->projects().size(), 5);
    QVERIFY(!list->nextButton()->isEnabled());
    // "进行中" on page 3: 16 running projects fill two pages, so page 1 follows, asked once.
    list->stateBox()->setCurrentIndex(1);
    QTRY_COMPARE_WITH_TIMEOUT(list->currentPage(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(list->projects().size(), 10, 10000);
    for (const RecvProjectList_c &p : list->projects())
        QCOMPARE(p.STATUS, 1);
    QCOMPARE(list->pageInfo()->text(), english ? QStringLiteral("Records: 16, per page: 10, pages: 2")
                                               : QStringLiteral("共16条记录，每页10条，共2页"));
    QCOMPARE(bodies(farm, 860), (QList<QByteArray>{listBody(1), listBody(2), listBody(3), listBody(3, "1"), listBody(1, "1")}));

    // A card's detail: the charging text of the demo project.
    QTest::mouseClick(cardButton(card(list, 0), "m_pushButtonProjectDetail"), Qt::LeftButton);
    FormProjectDetail *detail = w->findChild<FormProjectDetail *>();
    QVERIFY(detail);
    QTRY_VERIFY_WITH_TIMEOUT(detail->isVisible(), 10000);
    QCOMPARE(bodies(farm, 862), QList<QByteArray>{R"({"project_seq_id":"XM20240301","targetId":"-1"})"});
    QCOMPARE(detail->table()->item(4, 1)->text(), english ? QStringLiteral("Dedicated nodes (left: 30 days, nodes: 5)")
                                                          : QStringLiteral("包机 (剩余：30天 节点数：5)"));
    QCOMPARE(detail->table()->item(5, 1)->text(), QStringLiteral("--"));
    QTest::qWait(100);
    save(detail->window(), "project-detail");
    QTest::mouseClick(detail->findChild<QPushButton *>(QStringLiteral("m_pushButtonOK")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!detail->isVisible(), 20000);

    // Opening a project: its bar with the jobs, files and results; its batches are asked for.
    QTest::mouseClick(cardButton(card(list, 0), "m_pushButtonProjectName"), Qt::LeftButton);
    auto *into = w->findChild<QWidget *>(QStringLiteral("offlineIntoProjectPage"));
    QTRY_VERIFY_WITH_TIMEOUT(into->isVisible(), 20000);
    QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("m_offlineProjectNumBtn"))->text(), QStringLiteral("城市宣传片"));
    QTRY_COMPARE_WITH_TIMEOUT(bodies(farm, 851), QList<QByteArray>{R"({"project_seq_id":"XM20240301"})"}, 10000);
    for (const char *name : {"m_offlineJobListBtn", "m_offlineSkyDriverBtn", "m_offlineResultBtn"})
        QVERIFY(w->findChild<QPushButton *>(QLatin1String(name))->isVisible());
    QTest::qWait(100);
    save(w, "open-project");
    // Back to the list: no new list request; a Maya project's files button shows its drives.
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("m_offlineBackToProjectListBtn")), Qt::LeftButton);
    QVERIFY(list->isVisible());
    QCOMPARE(bodies(farm, 860).size(), 5);
    int maya = -1;
    for (int i = 0; i < list->projects().size() && maya < 0; ++i)
        maya = list->projects().at(i).RENDER_TYPE == 1 ? i : -1;
    QVERIFY(maya >= 0);
    QTest::mouseClick(cardButton(card(list, maya), "m_pushButtonProjectJobCount"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(into->isVisible(), 20000);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("m_offlineSkyDriverBtn")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w->findChild<QWidget *>(QStringLiteral("offlineProjectDriversPage"))->isVisible(), 20000);
    QTest::qWait(100);
    save(w, "maya-project-drives");
}

QTEST_MAIN(tst_ProjectRoad)
#include "tst_ProjectRoad.moc"
