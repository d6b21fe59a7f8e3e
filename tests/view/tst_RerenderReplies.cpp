// The re-render and priority-frame replies in the main window's project mode: the re-render
// query opens the 3ds Max or the Maya page (a stale one nothing), the manual results are told in a
// notice box, the automatic and Maya ones in a floating message, each with or without the job list
// refresh; the priority-frame notice opens one question per push and the answer's failures are told.
// Escape ends only a box that shows its ✕: the question and the new-version notice are answered by
// their buttons alone.

#include "Dialog.h"
#include "Form.h"
#include "FormContinueOrCancel.h"
#include "FormDelOrderRecord.h"
#include "FormNewVersionMessage.h"
#include "FormRerenderManual_Max.h"
#include "FormRerenderManual_Maya.h"
#include "LineEditRerenderNum.h"
#include "LoginNotices.h"
#include "MainWindow.h"
#include "ModalAnswer.h"
#include "OrderTable.h"
#include "PackageHead.h"
#include "ProjectMode.h"
#include "SendProcess.h"
#include "StyledComboBox.h"
#include "TablesProcess.h"
#include "TempEnv.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtEndian>
#include <QTextBrowser>
#include <QtTest>

namespace {

// Builds a reply of module 247 as the server would send it. The sn comes last and defaults to 0,
// because only the replies to a re-render query (863) are matched by their sn in these tests;
// pushes and results leave it out.
QByteArray frame(int cmd, int state, const QByteArray &body, int sn = 0)
{
    return buildReplyPacket(sn, 0, 247, cmd, 0, state, body);
}

// The window as the login window leaves it, with one offline job known to the order table.
struct Window
{
    Window()
    {
        // The tables are handed over before initView, so the window already has them when its view
        // is built.
        w.setTablesProcess(&tables);
        w.setPluginPort(0);
        w.initView(nullptr, QStringLiteral("10001"), 5, 7, false);
        w.setUserName(QStringLiteral("u1"));
        // Job O1 is put in through the same parser that takes an offline job list, a rows array
        // with its total. Its name is what the 3ds Max page has to show later, since the 863
        // replies carry no job name.
        QJsonObject job;
        job.insert(QStringLiteral("TRANS_ID"), QStringLiteral("O1"));
        job.insert(QStringLiteral("NAME"), QStringLiteral("客厅"));
        QJsonObject list;
        list.insert(QStringLiteral("rows"), QJsonArray{job});
        list.insert(QStringLiteral("total"), 1);
        tables.getOrderTable()->parseOrderList_Offline(list);
    }
    // The tests ask for the visibility of both dialogs even when a reply opens nothing, so both
    // forms must exist from initView on and merely be hidden; a form created on demand would give
    // no dialog to ask.
    Dialog *maxDialog() { return shellOf(w.findChild<FormRerenderManual_Max *>()); }
    Dialog *mayaDialog() { return shellOf(w.findChild<FormRerenderManual_Maya *>()); }
    // Collects the priority-frame questions that are direct children of the main window. A
    // question standing on a modal box is a child of that box and is not in this list, so tests
    // with a modal box look the form up with a recursive findChild instead.
    QList<Dialog *> questions()
    {
        QList<Dialog *> out;
        for (Dialog *d : w.findChildren<Dialog *>(QStringLiteral("continueOrCancelDialog"), Qt::FindDirectChildrenOnly))
            out << d;
        return out;
    }
    TempEnv env;
    TablesProcess tables;
    MainWindow w;
};

} // namespace

// Qt Test runs the private slots in declaration order and calls a slot once per row of its _data
// partner. The tests that need a window build their own, so no open box, sn or job list carries
// over from one row or test to the next.
class tst_RerenderReplies : public QObject
{
    Q_OBJECT
private slots:
    void rerenderQueryOpensItsPage_data();
    void rerenderQueryOpensItsPage();
    void bothPagesOneAfterTheOther();
    void results_data();
    void results();
    void priorityDetail_data();
    void priorityDetail();
    void priorityQuestionPerPush();
    void priorityQuestionBesideModalBoxes();
    void priorityNoticeWithoutJobAsksNothing();
    void priorityQuestionOutlivesItsModalBox_data();
    void priorityQuestionOutlivesItsModalBox();
    void escapeEndsOnlyABoxWithItsClose_data();
    void escapeEndsOnlyABoxWithItsClose();
};

// A page opens only when the sn matches and its frames have the expected type: text for
// MAX_FRAMES, an array of layers for MAYA_FRAMES. The rows with the types swapped or with a body
// that is no JSON expect both pages to stay hidden.
void tst_RerenderReplies::rerenderQueryOpensItsPage_data()
{
    QTest::addColumn<int>("sn");   // the query's sn is 40
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("opened");   // "max", "maya" or ""
    QTest::newRow("3ds Max") << 40 << QByteArray(R"({"CAMERS":"camA,camB","MAX_FRAMES":"1-100"})") << "max";
    QTest::newRow("stale") << 39 << QByteArray(R"({"CAMERS":"camA,camB","MAX_FRAMES":"1-100"})") << "";
    QTest::newRow("Maya") << 40 << QByteArray(R"({"MAYA_FRAMES":[{"CAMERS":"c1","FRAMES":"1-5","LAYER":"L1"}]})") << "maya";
    QTest::newRow("Maya frames as a string") << 40 << QByteArray(R"({"MAYA_FRAMES":"1-5"})") << "";
    QTest::newRow("3ds Max frames as a number") << 40 << QByteArray(R"({"MAX_FRAMES":100})") << "";
    QTest::newRow("neither") << 40 << QByteArray(R"({"CAMERS":"camA"})") << "";
    QTest::newRow("no JSON") << 40 << QByteArray("MAX_FRAMES") << "";
}

void tst_RerenderReplies::rerenderQueryOpensItsPage()
{
    QFETCH(int, sn);
    QFETCH(QByteArray, body);
    QFETCH(QString, opened);
    Window win;
    // Notes query 40 for job O1 of project P1. The reply is judged against this number, so the row
    // with sn 39 counts as an answer to an older query and opens nothing.
    win.tables.getOrderTable()->setSn_Rerender(40, QStringLiteral("P1"), QStringLiteral("O1"));
    win.w.slotRecvProjectData(frame(863, 0, body, sn));
    // Both dialogs are checked in every row, so a reply that opens the wrong page fails as surely
    // as one that opens none.
    QCOMPARE(win.maxDialog()->isVisible(), opened == QLatin1String("max"));
    QCOMPARE(win.mayaDialog()->isVisible(), opened == QLatin1String("maya"));
    if (opened == QLatin1String("max")) {
        auto *page = win.w.findChild<FormRerenderManual_Max *>();
        // The camera text "camA,camB" is split at the comma into two entries of the box, while the
        // frame range "1-100" is shown as it came.
        QCOMPARE(page->cameraBox()->count(), 2);
        QCOMPARE(page->orderFrameText(), QStringLiteral("1-100"));
        QCOMPARE(win.maxDialog()->getTitle(), QStringLiteral("补帧"));
        QVERIFY(win.maxDialog()->isModal());
        // The reply holds only cameras and frames; the name comes from the order table, found
        // through the job O1 noted with the query.
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("m_labelOrderName"))->text(), QStringLiteral("客厅"));
    }
    if (opened == QLatin1String("maya"))
        QCOMPARE(win.w.findChild<FormRerenderManual_Maya *>()->layers().size(), 1);
}

// One reply may carry frames for both programs. The 3ds Max page then comes first and the Maya
// page waits until it is confirmed, so the user never has both in front of him.
void tst_RerenderReplies::bothPagesOneAfterTheOther()
{
    Window win;
    win.tables.getOrderTable()->setSn_Rerender(40, QStringLiteral("P1"), QStringLiteral("O1"));
    win.w.slotRecvProjectData(
        frame(863, 0, R"({"CAMERS":"camA","MAX_FRAMES":"1-10","MAYA_FRAMES":[{"CAMERS":"c1","FRAMES":"1-5","LAYER":"L1"}]})", 40));
    QVERIFY(win.maxDialog()->isVisible());
    QVERIFY(!win.mayaDialog()->isVisible());
    // The spy is set up before OK is clicked, because it records only what is emitted after its
    // creation.
    QSignalSpy sent(win.w.projectMode(), &ProjectMode::signalSendRerenderManual_offline_max);
    auto *page = win.w.findChild<FormRerenderManual_Max *>();
    page->frameBox()->setText(QStringLiteral("2"));
    page->findChild<QPushButton *>(QStringLiteral("m_pushButtonOK"))->click();
    QCOMPARE(sent.count(), 1);
    // P1 and O1 come from the noted query, "2" is the text typed into the frame box in place of
    // the job's range 1-10, and camA is the only camera the reply offered.
    QCOMPARE(sent.first(), (QVariantList{0, QStringLiteral("P1"), QStringLiteral("O1"), QStringLiteral("2"), QStringLiteral("camA")}));
    QVERIFY(!win.maxDialog()->isVisible());
    QVERIFY(win.mayaDialog()->isVisible());
    // Cancel hides both; the next answer with 3ds Max frames alone opens no Maya page.
    win.w.findChild<FormRerenderManual_Maya *>()->findChild<QPushButton *>(QStringLiteral("m_pushButtonCancel"))->click();
    QVERIFY(!win.mayaDialog()->isVisible());
    // A new query with its own number 41 and a reply without MAYA_FRAMES: the layers of the first
    // reply must not be left over from it.
    win.tables.getOrderTable()->setSn_Rerender(41, QStringLiteral("P1"), QStringLiteral("O1"));
    win.w.slotRecvProjectData(frame(863, 0, R"({"MAX_FRAMES":"1-10"})", 41));
    // Closing the 3ds Max page is the moment at which a waiting Maya page would appear, so the
    // check after it shows that nothing is still waiting.
    win.maxDialog()->hide();
    QVERIFY(!win.mayaDialog()->isVisible());
}

// Each row gives a reply and the three things it may cause: a notice box, a floating message and a
// number of job list refreshes. An empty text means that this kind of message must not appear.
void tst_RerenderReplies::results_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("notice");     // the notice box's text
    QTest::addColumn<QString>("floating");   // the floating message's text
    QTest::addColumn<int>("refreshes");
    // Shared by 828 and 830, which read the same fields and word their notice alike. Status "00"
    // is success; the result is in the body, and the state in the head must be 0 as well.
    const QByteArray done = R"({"orderId":"O1","orderName":"客厅","projectId":"P1","status":"00"})";
    QTest::newRow("828 done") << 828 << 0 << done << "补帧成功!\n项目编号：P1\n任务单号：O1\n任务名称：客厅" << "" << 1;
    // A refused re-render is told but does not refresh the list. The name holds tags on purpose:
    // they have to reach the notice as plain characters, not be dropped or turned into bold text.
    QTest::newRow("828 refused") << 828 << 0 << QByteArray(R"({"orderId":"O1","orderName":"<b>客厅</b>","projectId":"P1","status":"01"})")
                                 << "补帧失败!\n项目编号：P1\n任务单号：O1\n任务名称：<b>客厅</b>" << "" << 0;
    QTest::newRow("828 state not 0") << 828 << 1 << done << "" << "" << 0;
    QTest::newRow("828 without status") << 828 << 0 << QByteArray(R"({"orderId":"O1"})") << "" << "" << 0;
    QTest::newRow("830 done") << 830 << 0 << done << "补帧成功!\n项目编号：P1\n任务单号：O1\n任务名称：客厅" << "" << 1;
    QTest::newRow("830 no JSON") << 830 << 0 << QByteArray("00") << "" << "" << 0;
    // 829 carries its result in resolvingStatus, not in status. It refreshes the list after a
    // refusal too, and even after a body that cannot be read; only a state other than 0 stops it.
    QTest::newRow("829 done") << 829 << 0 << QByteArray(R"({"orderId":"O1","resolvingStatus":"00"})") << ""
                              << "订单:O1重新渲染命令提交成功！" << 1;
    QTest::newRow("829 refused") << 829 << 0 << QByteArray(R"({"orderId":"O1","resolvingStatus":"02"})") << ""
                                 << "订单:O1重新渲染命令提交失败！" << 1;
    QTest::newRow("829 no JSON still refreshes") << 829 << 0 << QByteArray("x") << "" << "" << 1;
    QTest::newRow("829 state not 0") << 829 << 3 << QByteArray(R"({"orderId":"O1","resolvingStatus":"00"})") << "" << "" << 0;
    // 831 does not look at the state: with state 5 it still tells the result and refreshes. Its
    // refusal adds the status from the body as the error code, here 07.
    QTest::newRow("831 refused with any state") << 831 << 5 << QByteArray(R"({"orderId":"O1","status":"07"})") << ""
                                                << "订单:O1重新渲染命令提交失败！错误码（07）" << 1;
    QTest::newRow("831 done") << 831 << 0 << QByteArray(R"({"orderId":"O1","status":"00"})") << ""
                              << "订单:O1重新渲染命令提交成功！" << 1;
    // 873 reports how the answer to a priority-frame question was carried out. Only failures are
    // told, and none of its rows refreshes the job list.
    QTest::newRow("873 status 0") << 873 << 0 << QByteArray(R"({"detail":"","orderNO":"T1","renderOrCancel":0,"status":0})")
                                  << "" << "" << 0;
    // renderOrCancel picks the wording: 1 speaks of cancelling, 0 of continuing, and without the
    // field the message names neither. The detail text is appended as it came.
    QTest::newRow("873 cancel failed") << 873 << 0 << QByteArray(R"({"detail":"节点忙","orderNO":"T1","renderOrCancel":1,"status":9})")
                                       << "" << "订单：T1取消渲染命令执行失败，节点忙" << 0;
    QTest::newRow("873 continue failed") << 873 << 0 << QByteArray(R"({"detail":"x","orderNO":"T1","renderOrCancel":0,"status":2})")
                                         << "" << "订单：T1继续渲染命令执行失败，x" << 0;
    QTest::newRow("873 without the choice") << 873 << 0 << QByteArray(R"({"detail":"x","orderNO":"T1","status":3})")
                                            << "" << "订单：T1命令执行失败，x" << 0;
    // Not every status other than 0 is a failure to tell: 9, 2 and 3 give a message, 4 stays
    // silent. A status sent as text is not read as a number and stays silent too.
    QTest::newRow("873 status 4") << 873 << 0 << QByteArray(R"({"detail":"x","orderNO":"T1","renderOrCancel":0,"status":4})")
                                  << "" << "" << 0;
    QTest::newRow("873 status as text") << 873 << 0 << QByteArray(R"({"detail":"x","orderNO":"T1","status":"1"})")
                                        << "" << "" << 0;
}

void tst_RerenderReplies::results()
{
    QFETCH(int, cmd);
    QFETCH(int, state);
    QFETCH(QByteArray, body);
    QFETCH(QString, notice);
    QFETCH(QString, floating);
    QFETCH(int, refreshes);
    Window win;
    QSignalSpy refreshed(win.w.projectMode(), &ProjectMode::signalNeedUpdateData_OrderOffline);
    // Has to stand before the reply is delivered, so that it is there to answer the notice the
    // reply opens and to note its title, text and buttons.
    ModalAnswer answer({0});
    win.w.slotRecvProjectData(frame(cmd, state, body));
    // The notice is not waited for; the refresh follows its answer.
    if (notice.isEmpty()) {
        QCOMPARE(answer.seen.size(), 0);
    } else {
        // The slot has returned while the notice is still unanswered, so there must be no refresh
        // yet; the count at the end of the test then shows that the answer brought it.
        QCOMPARE(refreshed.count(), 0);
        QVERIFY(answer.waitAnswered(1));
        QCOMPARE(answer.seen.size(), 1);
        QCOMPARE(answer.seen.first().title, QStringLiteral("提示"));
        QCOMPARE(answer.seen.first().text, notice);
        QCOMPARE(answer.seen.first().buttons, QStringList{QStringLiteral("知道了")});
    }
    QCOMPARE(win.w.projectMode()->floatingMessageText(), floating);
    // Checked for every row, also those without a notice, where the refresh, if there is one, has
    // already happened when the slot returns.
    QCOMPARE(refreshed.count(), refreshes);
}

// Only flag 0 reads as online; 1 and the -1 for a missing flag both read as offline. Without a job
// number the text is just the kind, with no trailing word for the job.
void tst_RerenderReplies::priorityDetail_data()
{
    QTest::addColumn<int>("renderFlag");
    QTest::addColumn<QString>("transId");
    QTest::addColumn<QString>("detail");
    QTest::newRow("online with job") << 0 << "T100" << "线上订单T100";
    QTest::newRow("offline with job") << 1 << "T100" << "线下订单T100";
    QTest::newRow("no flag, no job") << -1 << "" << "线下";
    QTest::newRow("online, no job") << 0 << "" << "线上";
}

void tst_RerenderReplies::priorityDetail()
{
    QFETCH(int, renderFlag);
    QFETCH(QString, transId);
    QFETCH(QString, detail);
    // The function is static and works on its arguments alone, so this test needs no window.
    QCOMPARE(ProjectMode::priorityDetailText(renderFlag, transId), detail);
}

// Two pushes before any answer must give two independent questions. Each has to keep its own job
// and operator, because the reply is built from them when its button is clicked, perhaps long
// after the next push has come.
void tst_RerenderReplies::priorityQuestionPerPush()
{
    Window win;
    win.w.show();
    win.w.slotRecvProjectData(frame(872, 0, R"({"OPERATOR":"op1","RENDER_FLAG":0,"TRANS_ID":"T100"})"));
    // This push has no RENDER_FLAG, so its text is expected to call T200 an offline job.
    win.w.slotRecvProjectData(frame(872, 0, R"({"OPERATOR":"op2","TRANS_ID":"T200"})"));
    const QList<Dialog *> questions = win.questions();
    QCOMPARE(questions.size(), 2);
    for (Dialog *question : questions) {
        QVERIFY(question->isVisible());
        // Without modality: the window and the other questions stay usable.
        QVERIFY(!question->isModal());
        QCOMPARE(question->getTitle(), QStringLiteral("提示"));
        const Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint | Qt::WindowStaysOnTopHint;
        // The mask keeps only the wanted bits, so the dialog may have further window flags without
        // failing the check.
        QCOMPARE(question->windowFlags() & flags, flags);
        QVERIFY(question->testAttribute(Qt::WA_DeleteOnClose));
        // With the close button hidden there is no way to shut the question without choosing, so
        // the farm gets an answer to every question that is dealt with.
        QVERIFY(question->findChild<QPushButton *>(QStringLiteral("closeBtn"))->isHidden());
    }
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // Side by side: neither covers the other's buttons.
    QVERIFY(!questions.at(0)->frameGeometry().intersects(questions.at(1)->frameGeometry()));
    auto *first = questions.at(0)->findChild<FormContinueOrCancel *>();
    auto *second = questions.at(1)->findChild<FormContinueOrCancel *>();
    QCOMPARE(first->text(), QStringLiteral("优先帧已渲染完成，是否继续渲染？\n详细信息：线上订单T100"));
    QCOMPARE(second->text(), QStringLiteral("优先帧已渲染完成，是否继续渲染？\n详细信息：线下订单T200"));
    QVERIFY(!first->findChild<QPushButton *>(QStringLiteral("btnOpenResultFolder"))->isHidden());
    // Answered in any order, the older first, each for its own job; each question goes with its answer.
    QSignalSpy sent(win.w.projectMode(), &ProjectMode::signalSendMayaRenderInfo);
    // An answered question deletes itself, so it is watched through QPointer, which turns null
    // then. The raw pointers in the list must not be used for a question once it is answered.
    QPointer<Dialog> firstShell = questions.at(0);
    QPointer<Dialog> secondShell = questions.at(1);
    clickAsUser(first->findChild<QPushButton *>(QStringLiteral("btnContinue")));
    QCOMPARE(sent.count(), 1);
    // The values are job, operator and choice: 0 continues and 1 cancels, the same numbers that
    // 873 sends back as renderOrCancel.
    QCOMPARE(sent.at(0), (QVariantList{QStringLiteral("T100"), QStringLiteral("op1"), 0}));
    QVERIFY(!firstShell || !firstShell->isVisible());
    QVERIFY(secondShell->isVisible());
    clickAsUser(second->findChild<QPushButton *>(QStringLiteral("btnCancel")));
    QCOMPARE(sent.count(), 2);
    QCOMPARE(sent.at(1), (QVariantList{QStringLiteral("T200"), QStringLiteral("op2"), 1}));
    // The deletion may come only when the event loop runs, so it is waited for; right after the
    // click the question need only be out of sight.
    QTRY_VERIFY_WITH_TIMEOUT(firstShell.isNull(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(win.questions().size(), 0, 20000);
}

// A modal box blocks every window beside it: a question that comes while one stands goes in front
// of it as a window of it and is answered there; a notice that comes while a question stands
// leaves the question answerable and its buttons uncovered. Once the modal box goes, the question
// stays, standing on the main window again.
void tst_RerenderReplies::priorityQuestionBesideModalBoxes()
{
    Window win;
    win.w.show();
    win.w.slotDialogShowMessage1(QStringLiteral("提示"), QStringLiteral("下载失败"), QStringLiteral("知道了"), 1);
    // Held weakly: an answered notice deletes itself.
    QPointer<Dialog> notice = win.w.findChild<Dialog *>(QStringLiteral("noticeDialog"));
    QVERIFY(notice && notice->isModal());
    QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget *>(notice));
    win.w.slotRecvProjectData(frame(872, 0, R"({"OPERATOR":"op1","RENDER_FLAG":1,"TRANS_ID":"T100"})"));
    // Reached through its form, since the question is now a child of the notice and not a direct
    // child of the main window. window() climbs from the form to the top-level dialog around it.
    QPointer<Dialog> question = qobject_cast<Dialog *>(
        win.w.findChild<FormContinueOrCancel *>()->window());
    QVERIFY(question && question->isVisible());
    QCOMPARE(question->parentWidget(), static_cast<QWidget *>(notice));
    QVERIFY(!question->frameGeometry().intersects(notice->frameGeometry()));
    // A second notice while both stand: beside them, not over the question.
    win.w.slotDialogShowMessage1(QStringLiteral("提示"), QStringLiteral("上传失败"), QStringLiteral("知道了"), 1);
    QPointer<Dialog> second;
    // Both notices have the same object name, so the second is found as the one that is not the
    // first.
    for (Dialog *box : win.w.findChildren<Dialog *>(QStringLiteral("noticeDialog"))) {
        if (box != notice)
            second = box;
    }
    QVERIFY(second && second->isVisible());
    QVERIFY(!second->frameGeometry().intersects(question->frameGeometry()));
    QVERIFY(!second->frameGeometry().intersects(notice->frameGeometry()));
    // The first notice answered: the question goes back to the main window and stays open.
    clickAsUser(notice->findChild<QPushButton *>(QStringLiteral("btn0")));
    QVERIFY(!notice || !notice->isVisible());
    QVERIFY(question && question->isVisible());
    // If the notice is already deleted, data() is null, and the check then says that the question
    // still has some parent. Either way it must have been moved off the notice, or it would have
    // been deleted along with it.
    QVERIFY(question->parentWidget() != notice.data());
    QSignalSpy sent(win.w.projectMode(), &ProjectMode::signalSendMayaRenderInfo);
    clickAsUser(question->findChild<QPushButton *>(QStringLiteral("btnContinue")));
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0), (QVariantList{QStringLiteral("T100"), QStringLiteral("op1"), 0}));
    QVERIFY(second && second->isVisible());   // not taken along by the first notice
    clickAsUser(second->findChild<QPushButton *>(QStringLiteral("btn0")));
    // Waits until no notice is left at all, so both have to delete themselves after their answers.
    QTRY_VERIFY_WITH_TIMEOUT(!win.w.findChild<Dialog *>(QStringLiteral("noticeDialog")), 20000);
}

// Without a job number as text there is nothing an answer could refer to. The three pushes lack
// it, give it as a number, or are no JSON; none may open a question or send an answer.
void tst_RerenderReplies::priorityNoticeWithoutJobAsksNothing()
{
    Window win;
    QSignalSpy sent(win.w.projectMode(), &ProjectMode::signalSendMayaRenderInfo);
    win.w.slotRecvProjectData(frame(872, 0, R"({"OPERATOR":"op1","RENDER_FLAG":1})"));
    win.w.slotRecvProjectData(frame(872, 0, R"({"OPERATOR":"op1","RENDER_FLAG":1,"TRANS_ID":5})"));
    win.w.slotRecvProjectData(frame(872, 0, "not json"));
    QCOMPARE(win.questions().size(), 0);
    QCOMPARE(sent.count(), 0);
}

void tst_RerenderReplies::priorityQuestionOutlivesItsModalBox_data()
{
    QTest::addColumn<bool>("withItsWindow");   // the modal box goes with the window it belongs to
    QTest::newRow("the box deleted while shown") << false;
    QTest::newRow("the box's window deleted") << true;
}

// A modal box that goes while a priority-frame question stands on it, however it goes, leaves
// the question standing over the main window, answerable: its answer leaves as its 872.
void tst_RerenderReplies::priorityQuestionOutlivesItsModalBox()
{
    QFETCH(bool, withItsWindow);
    Window win;
    win.w.show();
    SendProcess sender(&win.tables);
    sender.slotOnlineSet_business();
    // Joins the question's answer to the real sender, so the test can look at the bytes that leave
    // and not just at the signal.
    connect(win.w.projectMode(), &ProjectMode::signalSendMayaRenderInfo, &sender, &SendProcess::slotSendMayaRenderInfo);
    QList<QByteArray> packets;
    connect(&sender, &SendProcess::signalSendData, this,
            [&packets](QByteArray data, qlonglong, sendType_e, int, int, farmLinkType_e) { packets << data; });

    QPointer<Dialog> window;
    QPointer<Dialog> modal;
    // Two ways to lose the modal box: in one it belongs to the page of another window and dies
    // with that window, in the other it is a notice on the main window and is deleted itself.
    if (withItsWindow) {
        auto *page = new QWidget;
        page->setMinimumSize(420, 300);
        window = new Dialog(page, QStringLiteral("Maya任务提交"), false, false, true, &win.w);
        window->setPlacedBesideBoxes(true);
        window->showDialogCenterOf(true, win.w.x(), win.w.y(), win.w.width(), win.w.height());
        auto *form = new Form(page);
        form->setBtnText(QStringLiteral("确定"), QString(), QString());
        form->setText(QStringLiteral("导入参数成功"));
        // Made a child of the page inside the window, so that deleting the window also deletes
        // this box, and with it anything still standing on it.
        modal = new Dialog(form, QStringLiteral("提示"), page);
        modal->showBoxOver(page, true);
    } else {
        win.w.slotDialogShowMessage1(QStringLiteral("提示"), QStringLiteral("下载失败"), QStringLiteral("知道了"), 1);
        modal = win.w.findChild<Dialog *>(QStringLiteral("noticeDialog"));
    }
    QVERIFY(modal && modal->isModal() && modal->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget *>(modal));
    win.w.slotRecvProjectData(frame(872, 0, R"({"OPERATOR":"op1","RENDER_FLAG":1,"TRANS_ID":"T100"})"));
    QPointer<Dialog> question = shellOf(win.w.findChild<FormContinueOrCancel *>());
    QVERIFY(question && question->isVisible());
    QCOMPARE(question->parentWidget(), static_cast<QWidget *>(modal));

    // Deleted outright, with no button clicked and no close in between. Qt deletes a widget's
    // children with it, so the question survives only if it is given another parent before the
    // box's children are destroyed.
    if (withItsWindow)
        delete window;
    else
        delete modal;
    QVERIFY(modal.isNull());
    QVERIFY(question);
    QVERIFY(question->isVisible());
    // The new parent must be the main window itself, also when the box belonged to another window,
    // since that one is gone as well.
    QCOMPARE(question->parentWidget(), static_cast<QWidget *>(&win.w));
    QVERIFY(!question->isVeiled());
    QVERIFY(question->frameGeometry().intersects(win.w.frameGeometry()));

    clickAsUser(question->findChild<QPushButton *>(QStringLiteral("btnContinue")));
    QCOMPARE(packets.size(), 1);
    // The 28-byte head (magic, length, sn, type 0, check value, module 247, command 872), then the body.
    const QByteArray body = R"({"OPERATOR":"op1","TRANS_ID":"T100","renderOrCancel":0})";
    const QByteArray packet = packets.first();
    QCOMPARE(packet.size(), 28 + body.size());
    // The length leaves out the first 8 bytes, the magic and the length itself: 28 - 8 = 20, plus
    // the body. The body has 55 bytes here, so the field is 00 00 00 4b (75) and fits into its
    // last byte.
    QCOMPARE(packet.left(8), QByteArray::fromHex("11121314") + QByteArray::fromHex("00000014").mid(0, 3)
                                 + char(20 + body.size()));
    QCOMPARE(packet.mid(12, 4), QByteArray::fromHex("00000000"));
    // Module and command as big-endian 32-bit numbers: 0xf7 is 247 and 0x368 is 872.
    QCOMPARE(packet.mid(20, 8), QByteArray::fromHex("000000f700000368"));
    QCOMPARE(packet.mid(28), body);
    ParsedRequestHead_c head;
    QVERIFY(head.fromByteArray(packet));
    // The check value in bytes 16 to 19 is not compared with a fixed number but tested against the
    // packet here.
    QVERIFY(head.checkMatches(packet));
    QTRY_VERIFY_WITH_TIMEOUT(question.isNull(), 20000);
}

void tst_RerenderReplies::escapeEndsOnlyABoxWithItsClose_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("ends");   // Escape ends it
    QTest::newRow("the farm's priority-frame question, its close button hidden") << QStringLiteral("question") << false;
    QTest::newRow("the new-version notice, its close button hidden") << QStringLiteral("newVersion") << false;
    QTest::newRow("the delete confirmation, with its close button") << QStringLiteral("delete") << true;
}

// Escape typed into a box the user clicked: a box whose ✕ is hidden stands, nothing is answered,
// and its own button answers it afterwards; a box with its ✕ is cancelled as by ✕, nothing done.
void tst_RerenderReplies::escapeEndsOnlyABoxWithItsClose()
{
    QFETCH(QString, box);
    QFETCH(bool, ends);
    Window win;
    win.w.show();
    // The click and the key below go to real windows, so the main window must be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&win.w));
    QSignalSpy answers(win.w.projectMode(), &ProjectMode::signalSendMayaRenderInfo);
    // Watches that Escape on the delete confirmation does not count as a yes.
    QSignalSpy deletes(&win.w, &MainWindow::signalSendDelOrdersRequest);
    QPointer<Dialog> shell;
    QPointer<FormNewVersionMessage> notice;
    if (box == QLatin1String("question")) {
        win.w.slotRecvProjectData(frame(872, 0, R"({"OPERATOR":"op1","RENDER_FLAG":1,"TRANS_ID":"T100"})"));
        shell = shellOf(win.w.findChild<FormContinueOrCancel *>());
    } else if (box == QLatin1String("newVersion")) {
        notice = LoginNotices::showNewVersion(&win.w, QStringLiteral("5.0.1"), QString());
        shell = shellOf(notice);
    } else {
        win.w.slotShowDelOrderRecord(QStringLiteral("XD77"), {});
        shell = shellOf(win.w.findChild<FormDelOrderRecord *>());
    }
    QVERIFY(shell && shell->isVisible());
    QSignalSpy ended(shell.data(), &Dialog::signalEnded);
    // The click gives the box the keys.
    auto *title = shell->findChild<QWidget *>(QStringLiteral("titleLabel"));
    QTest::mouseClick(shell->windowHandle(), Qt::LeftButton, Qt::NoModifier, title->mapTo(shell, title->rect().center()));
    // Activation may arrive later through the event loop; a key pressed before it would not show
    // what Escape does in the box the user is working in.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget *>(shell), 10000);
    // The press ends a box (the release would reach a window on its way out).
    QTest::keyPress(shell->windowHandle(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCOMPARE(deletes.count(), 0);
    QCOMPARE(answers.count(), 0);
    if (ends) {
        QVERIFY(!shell || !shell->isVisible());
        // The box may already be deleted here, and nothing is left to answer.
        return;
    }
    QVERIFY2(shell && shell->isVisible(), "Escape ended a box that only its buttons answer");
    // Being visible is not enough: the box must not have reported its end either, or whoever
    // listens would take it as answered.
    QCOMPARE(ended.count(), 0);
    if (notice) {
        // After the ignored Escape the box has to work as before, so its own button must still
        // give exactly one answer.
        QSignalSpy chosen(notice.data(), &FormNewVersionMessage::signalNewVersion);
        clickAsUser(notice->findChild<QPushButton *>());
        QCOMPARE(chosen.count(), 1);
    } else {
        clickAsUser(shell->findChild<QPushButton *>(QStringLiteral("btnContinue")));
        QCOMPARE(answers.count(), 1);
        QCOMPARE(answers.at(0), (QVariantList{QStringLiteral("T100"), QStringLiteral("op1"), 0}));
        QTRY_VERIFY_WITH_TIMEOUT(shell.isNull(), 20000);
    }
}

// Supplies a main() that creates the QApplication the widgets need before it runs the tests.
QTEST_MAIN(tst_RerenderReplies)
#include "tst_RerenderReplies.moc"
