// A running order on the whole client against the complete local farm, as a user meets it: its
// detail, the charge notice (refreshed on a shortened period), keep rendering, confirm, the
// reasons, the render queue and a move, deleting records, and a failing charge. What the client
// sends is compared byte for byte with what the farm received.

#include "CancelHandlers.h"
#include "CommonFunc.h"
#include "QtRegistry.h"
#include "StartUp.h"
#include "CtrlJobCancelCharge.h"
#include "Dialog.h"
#include "FarmReply.h"
#include "FarmServer.h"
#include "FormCancelOrderCharge.h"
#include "FormCancelReason.h"
#include "FormDelOrderRecord.h"
#include "FormOrderDetail.h"
#include "FormOrderList_online.h"
#include "FormTaskArrangement.h"
#include "LoginDlg.h"
#include "MainWindow.h"
#include "ModalAnswer.h"
#include "Screenshots.h"
#include "StackRig.h"
#include "ThreadForCreateCtrl.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTranslator>
#include <QtTest>

using namespace stackrig;

namespace {

// The farm's demo order that the steps share: it is opened, charged, cancelled and finally
// deleted, so the checks on it depend on their order.
const QString kOrder = QStringLiteral("DD20240301001");
// Milliseconds between charge refreshes. The quiet periods below wait 3 * 150 = 450 ms, long
// enough for a refresh still running to show up as an extra 1/195.
constexpr int kRefreshMs = 150;

// Raw bodies of module 1 for one cmd, in the order the farm lists them; empty when none came. Each
// call asks the farm again, which is what lets the QTRY macros poll it.
QList<QByteArray> bodies(FarmServer &server, int cmd)
{
    QList<QByteArray> out;
    for (const ReceivedFrame &f : server.framesFor(1, cmd))
        out << f.body;
    return out;
}

// Where the first frame of (1, cmd) came among the business frames; -1 when none did.
int firstIndexOf(FarmServer &server, int cmd, int after = -1)
{
    // The index counts frames of every module, so it can be compared with other results of this
    // function and with frameCount(). The search starts at after + 1, so the frame at after itself
    // is never found again.
    const QList<ReceivedFrame> frames = server.frames();
    for (int i = after + 1; i < frames.size(); ++i) {
        if (frames.at(i).module == 1 && frames.at(i).cmd == cmd)
            return i;
    }
    return -1;
}

// The charge page is told apart by its role, as the window may hold more than one page of this
// class. Null when none has the Job role.
FormCancelOrderCharge *jobNotice(MainWindow *w)
{
    for (FormCancelOrderCharge *f : w->findChildren<FormCancelOrderCharge *>()) {
        if (f->role() == FormCancelOrderCharge::Role::Job)
            return f;
    }
    return nullptr;
}

// Reads the farm's own order list, not what the client shows. The result is -1 once the order is
// gone, which the deletion step relies on.
int orderStatus(FarmServer &server, const QString &transId)
{
    for (const QVariant &row : farmreply::listOf(server, "business.orders")) {
        if (row.toMap().value(QStringLiteral("TRANS_ID")).toString() == transId)
            return row.toMap().value(QStringLiteral("YW_STATUS")).toInt();
    }
    return -1;
}

// The dialog that hosts a page.
Dialog *hostOf(QWidget *page)
{
    // Starts at the page itself, so a page that is a Dialog is its own host.
    for (QWidget *p = page; p; p = p->parentWidget()) {
        if (auto *d = qobject_cast<Dialog *>(p))
            return d;
    }
    return nullptr;
}

} // namespace

// One long test, because the steps build on each other's farm state: the order cancelled halfway
// is the one deleted near the end.
class tst_Cancellation : public QObject
{
    Q_OBJECT

private slots:
    void runningOrder_data();
    void runningOrder();
};

// The order of the rows matters: the failing charge is checked only in zh-cn, which has to be the
// first client of the process.
void tst_Cancellation::runningOrder_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh-cn") << QStringLiteral("zh-cn");
    QTest::newRow("en-us") << QStringLiteral("en-us");
}

void tst_Cancellation::runningOrder()
{
    QFETCH(QString, language);
    const bool english = language == QLatin1String("en-us");
    auto say = [english](const char *zh, const char *en) { return QString::fromUtf8(english ? en : zh); };
    LocalFarm rig;
    QTranslator translator;
    QCOMPARE(useLanguage(language, translator), english);
    // Guards run in reverse order, also when a check returns early: the client shuts down first,
    // then the translator is removed, and the farm, declared first, goes last.
    const auto removeTranslator = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    const QString shot = language + QLatin1Char('-');
    FarmServer &farm = rig.farm.business();
    // Set before the login; the render queue step counts on exactly these three orders.
    farmreply::world(farm).insert(QStringLiteral("queue.size"), 3);
    LoginDlg dlg;
    const auto shutdown = qScopeGuard([&dlg] { shutDown(dlg); });
    loginAsDemo(dlg);
    // A failed check inside loginAsDemo returns only from that helper, so the failure has to be
    // looked up here before the main window is used.
    if (QTest::currentTestFailed())
        return;
    MainWindow *w = dlg.mainWindow();
    auto *orders = w->findChild<FormOrderList_online *>();
    QVERIFY(orders);
    CtrlJobCancelCharge *charge = dlg.ctrlCreator()->ctrlJobCancelCharge();
    QVERIFY(charge);
    // Runs the setter in the controller's own thread and waits for it, so the short period is in
    // place before a notice opens. It would deadlock if the controller lived in the test's thread.
    QMetaObject::invokeMethod(charge, [charge] { charge->setRefreshInterval(kRefreshMs); }, Qt::BlockingQueuedConnection);

    // The detail of the rendering order.
    auto *detail = w->findChildren<FormOrderDetail *>().value(0);
    QVERIFY(detail);
    emit orders->signalGetOrderDetail(kOrder);
    // The table fills after the farm answers; waiting for the rows also keeps the item() calls
    // below from meeting a null item.
    QTRY_VERIFY_WITH_TIMEOUT(detail->table()->rowCount() > 5, 10000);
    QVERIFY(detail->window()->isVisible());
    QCOMPARE(bodies(farm, 10).value(0), QByteArray(R"({"onOrOff":0,"targetId":"-1","trans_id":"DD20240301001"})"));
    QCOMPARE(detail->table()->item(1, 1)->text(), say("Max任务", "Max task"));
    QCOMPARE(detail->table()->item(2, 1)->text(), QStringLiteral("客厅.max"));
    QVERIFY(qobject_cast<Dialog *>(detail->window())->getTitle().startsWith(say("订单详情:[DD20240301001]", "Order detail: [DD20240301001]")));
    QVERIFY(keepScreenshot(detail->window(), shot + QStringLiteral("detail.png")));
    detail->findChild<QPushButton *>(QStringLiteral("m_pushButtonOK"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!detail->window()->isVisible(), 20000);

    // The charge notice, refreshed while it is open; "继续渲染" asks for nothing more.
    FormCancelOrderCharge *notice = jobNotice(w);
    QVERIFY(notice);
    const QByteArray chargeAsk = R"({"orderName":"客厅效果图","orderNum":"DD20240301001","targetId":"-1"})";
    emit orders->signalGetJobCancelCharge(kOrder);
    QTRY_VERIFY_WITH_TIMEOUT(notice->window()->isVisible(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(notice->findChild<QLabel *>(QStringLiteral("m_labelPrice"))->text().contains(QStringLiteral("12.50")), 20000);
    QVERIFY(notice->findChild<QLabel *>(QStringLiteral("m_labelTaskName"))->text().contains(QStringLiteral("客厅效果图")));
    // Three requests mean the first one and at least two refreshes; each must repeat the same
    // body.
    QTRY_VERIFY_WITH_TIMEOUT(bodies(farm, 195).size() >= 3, 10000);
    for (const QByteArray &b : bodies(farm, 195))
        QCOMPARE(b, chargeAsk);
    QVERIFY(keepScreenshot(notice->window(), shot + QStringLiteral("charge.png")));
    notice->findChild<QPushButton *>(QStringLiteral("m_pushButtonContinue"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!notice->window()->isVisible(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!charge->isRefreshing(), 20000);
    // Counted only after refreshing has stopped, so a late request cannot slip in between the
    // count and the comparison.
    int asked = bodies(farm, 195).size();
    QTest::qWait(3 * kRefreshMs);
    QCOMPARE(bodies(farm, 195).size(), asked);
    // No 1/2 so far: closing the notice this way cancelled nothing.
    QVERIFY(bodies(farm, 2).isEmpty());

    // Again, and "确认取消": one 1/2 for the order, then the reasons page.
    emit orders->signalGetJobCancelCharge(kOrder);
    QTRY_VERIFY_WITH_TIMEOUT(notice->window()->isVisible(), 10000);
    auto *reasons = w->findChild<FormCancelReason *>();
    QVERIFY(reasons);
    notice->findChild<QPushButton *>(QStringLiteral("m_pushButtonOK"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(reasons->window()->isVisible(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(reasons->reasonBox(5)->isVisible(), 20000);
    QCOMPARE(bodies(farm, 2).size(), 1);
    QCOMPARE(QJsonDocument::fromJson(bodies(farm, 2).first()).object().value(QStringLiteral("trans_id")).toString(), kOrder);
    QCOMPARE(orderStatus(farm, kOrder), int(proto::orderStatus::kCancelled));
    // The client has asked for the list before, so only a 1/0 that came after the cancel counts.
    // With none, -1 > cancelAt stays false and the wait goes on.
    const int cancelAt = firstIndexOf(farm, 2);
    QTRY_VERIFY_WITH_TIMEOUT(firstIndexOf(farm, 0, cancelAt) > cancelAt, 10000);   // the list is asked for again
    asked = bodies(farm, 195).size();
    QTest::qWait(3 * kRefreshMs);
    QCOMPARE(bodies(farm, 195).size(), asked);
    QVERIFY(keepScreenshot(reasons->window(), shot + QStringLiteral("reasons.png")));
    // Boxes count from 0 and the reason IDs from 1: boxes 2 and 4 are sent as "3,5".
    reasons->reasonBox(2)->setChecked(true);
    reasons->reasonBox(4)->setChecked(true);
    reasons->submitButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(bodies(farm, 194).size(), 1, 10000);
    QCOMPARE(bodies(farm, 194).first(), QByteArray(R"({"neverAsk":0,"orderNum":"DD20240301001","reasonIDs":"3,5"})"));
    QCOMPARE(farmreply::world(farm).value(QStringLiteral("cancel.reasonAnswers")).toList().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!reasons->window()->isVisible(), 20000);

    // The render queue: three orders; Up on the middle one moves it before the first.
    auto *queue = w->findChild<FormTaskArrangement *>();
    QVERIFY(queue);
    // The arguments reappear in the body below: empty project, render_flag 0, page 1, pagesize
    // 60000.
    emit orders->signalTaskArrangement(QString(), 0, 1, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(queue->table()->rowCount(), 3, 10000);
    QVERIFY(queue->window()->isVisible());
    QCOMPARE(bodies(farm, 21).first(), QByteArray(R"({"page":1,"pagesize":60000,"project_seq_id":"","render_flag":0})"));
    // Row 1 is the middle order. Up sends its job as job_ids_from and the job of row 0 as
    // job_id_to, with insert_after_position false to land before it. Both ids are above
    // 2147483647, so they would not survive a signed 32-bit integer.
    queue->onRowClicked(1);
    QVERIFY(keepScreenshot(queue->window(), shot + QStringLiteral("queue.png")));
    queue->upButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(bodies(farm, 20).size(), 1, 10000);
    QCOMPARE(bodies(farm, 20).first(),
             QByteArray(R"({"insert_after_position":false,"job_id_to":2147483748,"job_ids_from":"2147483749"})"));
    // The second 1/21 is the reload after the move. The moved order must now be in row 0 and still
    // checked, so the tick follows the order, not the row.
    QTRY_COMPARE_WITH_TIMEOUT(bodies(farm, 21).size(), 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(queue->rows().value(0).order.trans_id, QStringLiteral("DQ000001"), 10000);
    QVERIFY(queue->rows().value(0).checked);
    qobject_cast<Dialog *>(queue->window())->hide();

    // Deleting two records: the question, then 1/197 and a fresh list.
    emit orders->signalShowDelOrderRecord(QString(), {});
    QTest::qWait(50);   // room for a question shown wrongly
    QTRY_VERIFY_WITH_TIMEOUT(w->findChild<FormDelOrderRecord *>(), 20000);
    auto *question = w->findChild<FormDelOrderRecord *>();
    QVERIFY(hostOf(question) && !hostOf(question)->isVisible());
    const int before = farm.frameCount();
    emit orders->signalShowDelOrderRecord(QStringLiteral("DD20240301001,DD20240228007"), {});
    QTRY_VERIFY_WITH_TIMEOUT(hostOf(question)->isVisible(), 20000);
    question->findChild<QPushButton *>(QStringLiteral("m_pushButtonDel"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(bodies(farm, 197).size(), 1, 10000);
    QCOMPARE(bodies(farm, 197).first(), QByteArray(R"({"isDel":0,"orders":"DD20240301001,DD20240228007"})"));
    // Passing before - 1 starts the search at index before, the first frame to arrive after the
    // count was taken.
    const int deleteAt = firstIndexOf(farm, 197, before - 1);
    QTRY_VERIFY_WITH_TIMEOUT(firstIndexOf(farm, 0, deleteAt) > deleteAt, 10000);
    QCOMPARE(orderStatus(farm, kOrder), -1);

    // A failing charge: its text once, no refresh. (Checked in the first whole client of the
    // process only: in a second one the modal answerer does not meet the message box.)
    if (english)
        return;
    farmreply::world(farm).insert(QStringLiteral("cancel.chargeState"), 19503);
    // Has to exist before the charge is asked for, so that it is there to answer the message box
    // and record its text.
    ModalAnswer answers({0});
    asked = bodies(farm, 195).size();
    emit orders->signalGetJobCancelCharge(QStringLiteral("DD20240228007"));
    QTRY_COMPARE_WITH_TIMEOUT(bodies(farm, 195).size(), asked + 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(answers.seen.size(), 1, 10000);
    QVERIFY(answers.seen.first().text.contains(say("任务当前费用计算失败，集群不可用", "the cluster is not available")));
    QTest::qWait(3 * kRefreshMs);
    // Exactly one request more and one box after the quiet period, and the notice never opened.
    QCOMPARE(bodies(farm, 195).size(), asked + 1);
    QCOMPARE(answers.seen.size(), 1);
    QVERIFY(!notice->window()->isVisible());
}

// Both language rows run in this one process, each with its own farm and client.
QTEST_MAIN(tst_Cancellation)
#include "tst_Cancellation.moc"
