// Re-rendering frames and the priority-frame question on the whole stack against the complete
// local farm, logged in as the operator: 补帧 on a job asks for its frames; a frame out of range is
// told on the page and nothing leaves; accepted frames leave as the 3ds Max request, a Maya layer's
// as the Maya one; a priority-frame push opens the question, whose answer leaves and whose refusal
// is told; a push for an unsafe job number opens no folder. The farm's recorded bodies are compared
// with the ones written here by hand (keys sorted). Both pages and the question are kept as
// screenshots in Chinese and in English.

#include "Dialog.h"
#include "FarmReply.h"
#include "FarmServer.h"
#include "FormContinueOrCancel.h"
#include "FormFloatMessage.h"
#include "FormJobList_offline.h"
#include "FormRerenderManual_Max.h"
#include "FormRerenderManual_Maya.h"
#include "FormSubJobList_offline.h"
#include "LineEditRerenderNum.h"
#include "LoginDlg.h"
#include "MainWindow.h"
#include "ModalAnswer.h"
#include "ProjectMode.h"
#include "RerenderHandlers.h"
#include "Screenshots.h"
#include "StackRig.h"
#include "StyledComboBox.h"

#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTranslator>
#include <QtTest>

using namespace stackrig;

namespace {

QStringList bodies(FarmServer &farm, int cmd)
{
    QStringList out;
    for (const ReceivedFrame &f : farm.framesFor(247, cmd))
        out << (f.checkOk ? QString::fromUtf8(f.body) : QStringLiteral("check value wrong"));
    return out;
}

QVariantMap layer(const char *name, const char *camera, const char *frames)
{
    return {{QStringLiteral("LAYER"), QString::fromUtf8(name)},
            {QStringLiteral("CAMERS"), QString::fromUtf8(camera)},
            {QStringLiteral("FRAMES"), QString::fromUtf8(frames)}};
}

Dialog *question(MainWindow *w, const QString &transId)
{
    for (FormContinueOrCancel *page : w->findChildren<FormContinueOrCancel *>()) {
        if (page->text().contains(transId))
            return shellOf(page);
    }
    return nullptr;
}

QPushButton *button(QWidget *page, const char *name)
{
    return page->findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

class tst_RerenderRoad : public QObject
{
    Q_OBJECT

private slots:
    void rerenderAndPriorityQuestion_data();
    void rerenderAndPriorityQuestion();
};

void tst_RerenderRoad::rerenderAndPriorityQuestion_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh-cn") << QStringLiteral("zh-cn");
    QTest::newRow("en-us") << QStringLiteral("en-us");
}

void tst_RerenderRoad::rerenderAndPriorityQuestion()
{
    QFETCH(QString, language);
    const bool english = language == QLatin1String("en-us");
    auto say = [english](const char *zh, const char *en) { return QString::fromUtf8(english ? en : zh); };
    LocalFarm rig;
    QTranslator translator;
    QCOMPARE(useLanguage(language, translator), english);
    const auto removeTranslator = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    FarmServer &farm = rig.farm.business();
    QVariantMap queries;
    queries.insert(QStringLiteral("XD20240301001"),
                   QVariantMap{{QStringLiteral("MAX_FRAMES"), QStringLiteral("1-100")}, {QStringLiteral("CAMERS"), QStringLiteral("camA,camB")}});
    queries.insert(QStringLiteral("XD20240215001"),
                   QVariantMap{{QStringLiteral("MAYA_FRAMES"), QVariantList{layer("L1", "cam1", "1-10"), layer("L2", "cam2", "20-30")}}});
    farmreply::world(farm).insert(QStringLiteral("rerender.queries"), queries);
    LoginDlg dlg;
    const auto shutdown = qScopeGuard([&dlg] { shutDown(dlg); });
    loginAs(dlg, QStringLiteral("op"), QStringLiteral("op123"));
    if (QTest::currentTestFailed())
        return;
    MainWindow *w = dlg.mainWindow();
    w->resize(1500, 860);
    auto *jobs = w->findChild<FormJobList_offline *>();
    QVERIFY(jobs);
    w->slotCheckProject(QStringLiteral("XM20240301"));
    QTRY_COMPARE_WITH_TIMEOUT(jobs->rows().size(), 30, 10000);

    // 补帧 in the first job's frame panel asks for its frames and opens the 3ds Max page.
    jobs->slotCellClicked(0, 1);
    jobs->button("m_pushButtonSubList")->click();
    FormSubJobList_offline *panel = jobs->getSubJobListForm();
    QTRY_VERIFY_WITH_TIMEOUT(panel->rows().size() > 0, 10000);
    panel->button("m_pushButtonRerenderManual")->click();
    QTRY_COMPARE_WITH_TIMEOUT(bodies(farm, 863), QStringList{QStringLiteral(R"({"trans_id":"XD20240301001"})")}, 10000);
    auto *maxPage = w->findChild<FormRerenderManual_Max *>();
    Dialog *maxShell = shellOf(maxPage);
    QTRY_VERIFY_WITH_TIMEOUT(maxShell->isVisible(), 10000);
    QCOMPARE(maxPage->cameraBox()->count(), 2);
    QCOMPARE(maxPage->cameraBox()->currentText(), QStringLiteral("camA"));
    QCOMPARE(maxShell->getTitle(), say("补帧", "Re-render frames"));   // as the button that opens it

    // A frame out of range is told on the page; nothing leaves.
    maxPage->frameBox()->setText(QStringLiteral("0"));
    button(maxPage, "m_pushButtonOK")->click();
    QCOMPARE(maxPage->message(), say("补帧号超出范围", "Frame numbers out of range"));
    QVERIFY(maxShell->isVisible());
    QTest::qWait(100);   // the layout settles first
    QVERIFY(keepScreenshot(maxShell, QStringLiteral("rerender-max-%1.png").arg(language)));
    QTest::qWait(100);
    QCOMPARE(bodies(farm, 828).size(), 0);

    // Accepted frames leave as typed, with the camera; the farm's answer is told. The boxes are
    // answered in the Chinese run; the English one shows the screens.
    if (english) {
        button(maxPage, "m_pushButtonCancel")->click();
        QVERIFY(!maxShell->isVisible());
    } else {
        ModalAnswer ok({0});
        maxPage->frameBox()->setText(QStringLiteral("1,50-60,100"));
        button(maxPage, "m_pushButtonOK")->click();
        QVERIFY(!maxShell->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(bodies(farm, 828),
                                  QStringList{QStringLiteral(R"({"camera":"camA","frames":"1,50-60,100","orderId":"XD20240301001","projectId":"XM20240301","type":0})")},
                                  10000);
        QTRY_COMPARE_WITH_TIMEOUT(ok.seen.size(), 1, 10000);
        QCOMPARE(ok.seen.first().text, QStringLiteral("补帧成功!\n项目编号：XM20240301\n任务单号：XD20240301001\n任务名称：镜头01"));
        QVERIFY(ok.waitAnswered(1));   // gone before the next answerer looks: a busy machine closes it late
    }

    // A Maya job: the second layer's frames, camera and name.
    w->slotRerenderRequest(QStringLiteral("XM20240215"), QStringLiteral("XD20240215001"));
    auto *mayaPage = w->findChild<FormRerenderManual_Maya *>();
    Dialog *mayaShell = shellOf(mayaPage);
    QTRY_VERIFY_WITH_TIMEOUT(mayaShell->isVisible(), 10000);
    QCOMPARE(mayaPage->layerBox()->count(), 2);
    mayaPage->layerBox()->setCurrentIndex(1);
    mayaPage->frameBox()->setText(QStringLiteral("25"));
    QTest::qWait(100);   // the layout settles first
    QVERIFY(keepScreenshot(mayaShell, QStringLiteral("rerender-maya-%1.png").arg(language)));
    if (english) {
        button(mayaPage, "m_pushButtonCancel")->click();
    } else {
        ModalAnswer ok({0});
        button(mayaPage, "m_pushButtonOK")->click();
        QTRY_COMPARE_WITH_TIMEOUT(bodies(farm, 830),
                                  QStringList{QStringLiteral(R"({"camera":"cam2","frames":"25","layer":"L2","orderId":"XD20240215001","projectId":"XM20240215","type":1})")},
                                  10000);
        QTRY_COMPARE_WITH_TIMEOUT(ok.seen.size(), 1, 10000);
        QVERIFY(ok.waitAnswered(1));
    }

    // The priority frames of T100 are rendered: the question, its answer, the farm's refusal told.
    farmrerender::pushPriorityFramesDone(farm, QStringLiteral("op1"), QStringLiteral("T100"), 1);
    QTRY_VERIFY_WITH_TIMEOUT(question(w, QStringLiteral("T100")), 10000);
    QPointer<Dialog> asked = question(w, QStringLiteral("T100"));
    QTRY_VERIFY_WITH_TIMEOUT(asked->isVisible(), 20000);
    QTest::qWait(100);   // the layout settles first
    QVERIFY(keepScreenshot(asked, QStringLiteral("priority-question-%1.png").arg(language)));
    button(asked, "btnContinue")->click();
    QTRY_COMPARE_WITH_TIMEOUT(bodies(farm, 872), QStringList{QStringLiteral(R"({"OPERATOR":"op1","TRANS_ID":"T100","renderOrCancel":0})")},
                              10000);
    QTRY_VERIFY_WITH_TIMEOUT(asked.isNull(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(w->projectMode()->floatingMessageText(),
                              say("订单：T100继续渲染命令执行失败，订单不存在", "Order T100: continue rendering command failed: 订单不存在"), 10000);

    // A job number that climbs out of the result folder opens nothing.
    const QString recorder = rig.env.root() + QStringLiteral("/opened.txt");
    qputenv("KORVANE_URL_RECORDER", recorder.toUtf8());
    const auto unsetRecorder = qScopeGuard([] { qunsetenv("KORVANE_URL_RECORDER"); });
    farmrerender::pushPriorityFramesDone(farm, QStringLiteral("op1"), QStringLiteral("../x"), 0);
    QTRY_VERIFY_WITH_TIMEOUT(question(w, QStringLiteral("../x")), 10000);
    Dialog *hostile = question(w, QStringLiteral("../x"));
    button(hostile, "btnOpenResultFolder")->click();
    QVERIFY(!QFile::exists(recorder));
    QVERIFY(hostile->isVisible());
    button(hostile, "btnCancel")->click();
    QTRY_COMPARE_WITH_TIMEOUT(bodies(farm, 872).size(), 2, 10000);
    QCOMPARE(bodies(farm, 872).last(), QStringLiteral(R"({"OPERATOR":"op1","TRANS_ID":"../x","renderOrCancel":1})"));
    // The floating messages have no owner: they go with the run.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->findChild<FormFloatMessage *>())
            top->close();
    }
}

QTEST_MAIN(tst_RerenderRoad)
#include "tst_RerenderRoad.moc"
