// The sub-jobs of an online order through the whole client against the complete local farm: log in
// as demo, open the demo order's sub-jobs from the order list, page to page 2, preview a rendering
// frame, and find the requests the farm recorded equal to the golden ones written by hand.

#include "BusinessHandlers.h"
#include "FarmServer.h"
#include "FormOrderList_online.h"
#include "FormSubJobList_online.h"
#include "FormSubJobPreview.h"
#include "LoginDlg.h"
#include "MainWindow.h"
#include "Screenshots.h"
#include "StackRig.h"
#include "SubJobGolden.h"

#include <QPushButton>
#include <QtTest>

namespace {

// The recorded request of (module 1, cmd) number `nth`, as its whole frame.
QByteArray recordedFrame(const ReceivedFrame &f)
{
    // Rebuilds the seven four-byte header fields, then appends the body. Each number is padded to
    // eight hex digits so that it fills exactly four big-endian bytes: a length of 100 gives 92,
    // "5c", "0000005c", bytes 00 00 00 5c. The cast to quint32 keeps the check value within eight
    // digits, which rightJustified would not cut down.
    return QByteArray::fromHex("11121314") + QByteArray::fromHex(QByteArray::number(f.length - 8, 16).rightJustified(8, '0'))
           + QByteArray::fromHex(QByteArray::number(f.sn, 16).rightJustified(8, '0')) + QByteArray::fromHex("00000000")
           + QByteArray::fromHex(QByteArray::number(quint32(f.check), 16).rightJustified(8, '0'))
           + QByteArray::fromHex(QByteArray::number(f.module, 16).rightJustified(8, '0'))
           + QByteArray::fromHex(QByteArray::number(f.cmd, 16).rightJustified(8, '0')) + f.body;
}

} // namespace

class tst_SubJobRoad : public QObject
{
    Q_OBJECT

private slots:
    void pagesAndPreview();
};

void tst_SubJobRoad::pagesAndPreview()
{
    using namespace subjobgolden;
    // Declared before the dialog, so the farm outlives the client when the locals are destroyed in
    // reverse order.
    stackrig::LocalFarm rig;
    FarmServer &farm = rig.farm.business();
    LoginDlg dlg;
    stackrig::loginAsDemo(dlg);
    // A failed check inside the helper returns only from the helper, so the test has to stop
    // itself here.
    if (QTest::currentTestFailed())
        return;
    MainWindow *w = dlg.mainWindow();
    auto *orders = w->findChild<FormOrderList_online *>();
    QVERIFY(orders);
    const QString demo = QString::fromUtf8(farmbusiness::kDemoOrder);
    int row = -1;
    // The lambda runs again at each poll while events are handled, so the order list can fill
    // meanwhile; row stays -1 until the order is found.
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        for (int i = 0; i < orders->rows().size(); ++i) {
            if (orders->rows().at(i).order.TRANS_ID == demo)
                row = i;
        }
        return row >= 0;
    }(), 20000);
    // Drops what the login recorded. The frame counts below accumulate from here.
    farm.clearFrames();

    // Choosing the order: its first page and its frame statistics.
    orders->slotCellClicked(row, 1);
    QTest::mouseClick(orders->button("m_pushButtonSubList"), Qt::LeftButton);
    FormSubJobList_online *panel = orders->getSubJobListForm();
    QTRY_COMPARE_WITH_TIMEOUT(panel->rows().size(), 30, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(panel->infoText().startsWith(QStringLiteral("队列中：")), 10000);
    QCOMPARE(panel->pageSummary(), QStringLiteral("共45条记录，每页30条，共2页"));
    QCOMPARE(panel->rows().first().subJob.id, farmbusiness::kDemoBigSubJobId);
    QList<ReceivedFrame> pages = farm.framesFor(1, 4);
    QList<ReceivedFrame> statistics = farm.framesFor(1, 10);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(statistics.size(), 1);
    // The golden request takes its serial number from the recorded frame, so this comparison
    // cannot catch a wrong one; the order of the two numbers is checked separately below.
    QCOMPARE(recordedFrame(pages.at(0)), goldenRequest(kPageHeader, kPageBody, pages.at(0).sn));
    QCOMPARE(recordedFrame(statistics.at(0)), goldenRequest(kStatisticsHeader, kStatisticsBody, statistics.at(0).sn));
    QVERIFY(statistics.at(0).sn > pages.at(0).sn);
    QVERIFY(pages.at(0).checkOk && statistics.at(0).checkOk);

    // Page 2.
    panel->findChild<QPushButton *>(QStringLiteral("m_pushButtonNextPage"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(panel->currentPage(), 2, 20000);
    // The 45 records less the 30 of page 1. This is compared without waiting, so the rows must
    // already be in place when currentPage() turns 2.
    QCOMPARE(panel->rows().size(), 15);
    pages = farm.framesFor(1, 4);
    QCOMPARE(pages.size(), 2);
    // Index 1, because the list still holds the request for page 1.
    QCOMPARE(recordedFrame(pages.at(1)), goldenRequest(kPage2Header, kPage2Body, pages.at(1).sn));
    QVERIFY(keepScreenshot(w, QStringLiteral("subjobroad-page2.png")));

    // The preview of the rendering sub-job 4000000033 (the fourth row of page 2).
    QCOMPARE(panel->rows().at(3).subJob.id, Q_INT64_C(4000000033));
    panel->slotCellClicked(3, 2);
    QVERIFY(panel->previewButton()->isEnabled());
    QTest::mouseClick(panel->previewButton(), Qt::LeftButton);
    FormSubJobPreview *preview = nullptr;
    // The search is repeated at each poll, as the form may appear or get its picture only later.
    // The cast gives both returns the same type, which the lambda's deduced return type needs.
    QTRY_VERIFY_WITH_TIMEOUT((preview = [w] {
        for (FormSubJobPreview *p : w->findChildren<FormSubJobPreview *>()) {
            if (p->isVisible() && p->hasPicture())
                return p;
        }
        return static_cast<FormSubJobPreview *>(nullptr);
    }()) != nullptr, 20000);
    QCOMPARE(preview->picture().size(), QSize(400, 300));
    QCOMPARE(preview->window()->size(), QSize(500, 480));
    QCOMPARE(preview->nameText(), QStringLiteral("Camera001 第34帧"));
    const QList<ReceivedFrame> previews = farm.framesFor(1, 5);
    QCOMPARE(previews.size(), 1);
    QCOMPARE(recordedFrame(previews.at(0)), goldenRequest(kPreviewHeader, kPreviewBody, previews.at(0).sn));
    QVERIFY(keepScreenshot(preview->window(), QStringLiteral("subjobroad-preview.png")));
    preview->window()->hide();
    stackrig::shutDown(dlg);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_SubJobRoad test;
    // The result of qExec becomes the exit code, so a failed check makes the program end with a
    // nonzero one.
    return QTest::qExec(&test, stackrig::withoutWarningLimit(app.arguments()));
}
#include "tst_SubJobRoad.moc"
