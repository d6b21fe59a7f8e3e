// The two large pages of the demo farm, answer to screen: 100,000 sub-jobs of one order in one
// answer, and a web-disk folder of 100,000 entries. The heap the step needs stays within three
// times the answer's bytes (counted by the allocator, so the bound holds whatever the machine
// does), the rows are held once, shared by the table and the screen, and while the answer is read
// on the controllers' thread the window's thread goes on serving its events.

#include "CtrlSkyDrive_online.h"
#include "CtrlSubJobList_online.h"
#include "DemoCases.h"
#include "FormSkyDrive_online.h"
#include "FormSubJobList_online.h"
#include "HeapMeter.h"
#include "JsonShape.h"
#include "MainWindow.h"
#include "PackageHead.h"
#include "Protocol.h"
#include "SkyDriveBrowser.h"
#include "SkyDriveTable.h"
#include "SubJobListModel.h"
#include "SubJobTable.h"
#include "TablesProcess.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

constexpr int kCount = farmdemo::kHugeCount;
constexpr int kSubJobSn = 7;
constexpr int kListingSn = 8;
constexpr int kFolderListed = 130102;
const QString kFolder = QStringLiteral("u1/o1/output/big");

// The answers as the farm sends them; the body alone is dropped, so the packet is the one copy.
QByteArray subJobPacket()
{
    const QString order = QString::fromLatin1(farmdemo::kHugeSubJobsOrder);
    return buildReplyPacket(kSubJobSn, 0, proto::order::kModule, proto::order::kSubJobList.cmd, 0, 0,
                            farmdemo::hugeSubJobPage(order, kCount, 1));
}

QByteArray listingPacket()
{
    return buildReplyPacket(kListingSn, 0, proto::webDisk::kModule, proto::webDisk::kList.cmd, 0, kFolderListed,
                            farmdemo::hugeListing(farmdemo::kHugeFolderId, kCount, QStringLiteral("o1")));
}

// One answer's path: the controller, the table it fills and the screen that shows it.
struct Path
{
    TablesProcess tables;
    CtrlSubJobList_online subJobs;
    CtrlSkyDrive_online disk;
    FormSubJobList_online panel;
    FormSkyDrive_online view;

    Path()
    {
        subJobs.setTable(&tables);
        disk.setTable(&tables);
        disk.setUserName(QStringLiteral("u1"));
        view.setTable(&tables);
        view.setUserName(QStringLiteral("u1"));
        tables.getSubJobTable()->setSn_SubJobList_Online(kSubJobSn);
        tables.getSkyDriveTable()->setListing_Online(kListingSn, kFolder);
        QObject::connect(&subJobs, &CtrlSubJobList_online::signalRecvData_SubJobList, &panel,
                         &FormSubJobList_online::slotRecvData);
        QObject::connect(&disk, &CtrlSkyDrive_online::signalRecvData_OnlineSkyDrive, &view,
                         &FormSkyDrive_online::slotRecvData);
    }

    int shownRows(bool subJobPage) const
    {
        return subJobPage ? panel.model()->subJobCount()
                          : (view.browser()->isRefreshing() ? 0 : view.browser()->rowCount());
    }
};

// The thread the middle row was read on, and whether the window's thread served an event while
// that reader waited for it.
std::atomic<QThread *> s_readerThread{nullptr};
std::atomic<bool> s_served{false};
QObject *s_windowSide = nullptr;

void atMiddleRow()
{
    s_readerThread = QThread::currentThread();
    // On the window's own thread this cannot be served (and Qt says so): the page would block it.
    if (QThread::currentThread() != s_windowSide->thread())
        s_served = QMetaObject::invokeMethod(s_windowSide, [] {}, Qt::BlockingQueuedConnection);
}

} // namespace

class tst_LargePages : public QObject
{
    Q_OBJECT

private slots:
    void heldOnceWithinThreeTimesTheAnswer_data();
    void heldOnceWithinThreeTimesTheAnswer();
    void windowServesEventsWhileAPageIsRead_data();
    void windowServesEventsWhileAPageIsRead();
    void windowReadsOnlyItsOwnReplies_data();
    void windowReadsOnlyItsOwnReplies();
};

void tst_LargePages::heldOnceWithinThreeTimesTheAnswer_data()
{
    QTest::addColumn<bool>("subJobPage");
    QTest::newRow("100,000 sub-jobs") << true;
    QTest::newRow("100,000 web-disk entries") << false;
}

void tst_LargePages::heldOnceWithinThreeTimesTheAnswer()
{
    QFETCH(bool, subJobPage);
    Path path;
    path.panel.show();
    path.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&path.view));
    QByteArray packet = subJobPacket();
    if (!subJobPage)
        packet = listingPacket();
    const qint64 answer = packet.size();
    // The answer came in before the mark: it is counted as one of the three.
    heapmeter::markPeak();
    const qint64 before = heapmeter::heldBytes() - answer;
    if (subJobPage)
        path.subJobs.slotRecvSubJobData(packet);
    else
        path.disk.slotRecvSkyDriveData(packet, 1);
    packet = QByteArray();
    QCoreApplication::processEvents();   // laid out and painted
    const qint64 peak = heapmeter::peakBytes() - before;
    QCOMPARE(path.shownRows(subJobPage), kCount);
    qInfo("heap peak %.1f MB above the heap before the answer, for an answer of %.1f MB", peak / 1048576.0,
          answer / 1048576.0);
    QVERIFY2(peak <= 3 * answer, qPrintable(QStringLiteral("peak %1 MB for an answer of %2 MB")
                                                .arg(peak / 1048576.0, 0, 'f', 1)
                                                .arg(answer / 1048576.0, 0, 'f', 1)));
    // The rows the screen shows are the ones the table holds, not a copy.
    if (subJobPage) {
        const QList<RecvOrderSubJob_c> held = path.tables.getSubJobTable()->getSubJobList_Online();
        QCOMPARE(&path.panel.model()->subJobs().at(kCount - 1), &held.at(kCount - 1));
        QCOMPARE(path.panel.model()->textAt(kCount - 1, SubJobListModel::ColFrames), QString::number(kCount));
    } else {
        const QList<RecvWebDiskFile_c> held = path.tables.getSkyDriveTable()->getFileList_Online();
        QCOMPARE(&path.view.browser()->file(kCount - 1), &held.at(kCount - 1));
        QCOMPARE(held.at(kCount - 1).path, kFolder + QStringLiteral("/frame_100000.exr"));
    }
}

void tst_LargePages::windowServesEventsWhileAPageIsRead_data()
{
    heldOnceWithinThreeTimesTheAnswer_data();
}

void tst_LargePages::windowServesEventsWhileAPageIsRead()
{
    QFETCH(bool, subJobPage);
    Path path;
    const QByteArray packet = subJobPage ? subJobPacket() : listingPacket();
    // The controllers on a thread of their own, as the client runs them.
    QThread controllers;
    path.subJobs.moveToThread(&controllers);
    path.disk.moveToThread(&controllers);
    controllers.start();
    QObject windowSide;
    s_windowSide = &windowSide;
    s_readerThread = nullptr;
    s_served = false;
    JsonShape::setMiddleElementHookForTests(atMiddleRow);
    if (subJobPage)
        QMetaObject::invokeMethod(&path.subJobs, [&] { path.subJobs.slotRecvSubJobData(packet); });
    else
        QMetaObject::invokeMethod(&path.disk, [&] { path.disk.slotRecvSkyDriveData(packet, 1); });
    QTRY_COMPARE_WITH_TIMEOUT(path.shownRows(subJobPage), kCount, 60000);
    JsonShape::setMiddleElementHookForTests(nullptr);
    QThread *home = thread();
    QMetaObject::invokeMethod(&path.subJobs, [&] {
        path.subJobs.moveToThread(home);
        path.disk.moveToThread(home);
    }, Qt::BlockingQueuedConnection);
    controllers.quit();
    controllers.wait();
    QCOMPARE(s_readerThread.load(), &controllers);
    QVERIFY(s_served.load());
}

void tst_LargePages::windowReadsOnlyItsOwnReplies_data()
{
    heldOnceWithinThreeTimesTheAnswer_data();
}

// Every reply of the order module and of the web disk reaches the main window too, on its own
// thread: the large page is not its own, and it reads no more of it than the header.
void tst_LargePages::windowReadsOnlyItsOwnReplies()
{
    QFETCH(bool, subJobPage);
    MainWindow w;
    const QByteArray packet = subJobPage ? subJobPacket() : listingPacket();
    heapmeter::markPeak();
    const qint64 before = heapmeter::heldBytes();
    if (subJobPage)
        w.slotRecvOrderData(packet);
    else
        w.slotRecvSkyDriveData(packet, 1);
    const qint64 peak = heapmeter::peakBytes() - before;
    QVERIFY2(peak < packet.size() / 100, qPrintable(QStringLiteral("%1 bytes for a reply of %2").arg(peak).arg(packet.size())));
}

QTEST_MAIN(tst_LargePages)
#include "tst_LargePages.moc"
