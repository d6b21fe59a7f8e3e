// The large pages, answer to screen: 100,000 sub-jobs of one order in one answer, a web-disk
// folder of 100,000 entries (both of the demo farm), and a project list that carries every
// project at once. The heap the step needs stays within three
// times the answer's bytes (counted by the allocator, so the bound holds whatever the machine
// does), the rows are held once, shared by the table and the screen, and while the answer is read
// on the controllers' thread the window's thread goes on serving its events.

#include "CtrlJobList_offline.h"
#include "CtrlProjectList_offline.h"
#include "CtrlSkyDrive_online.h"
#include "CtrlSubJobList_online.h"
#include "DemoCases.h"
#include "FormJobList_offline.h"
#include "FormProject.h"
#include "FormProject_TableItem.h"
#include "FormSkyDrive_online.h"
#include "FormSubJobList_online.h"
#include "HeapMeter.h"
#include "JsonShape.h"
#include "LargeListBodies.h"
#include "ListStatusRow.h"
#include "OfflineJobListModel.h"
#include "OrderTable.h"
#include "Paging.h"
#include "MainWindow.h"
#include "PackageHead.h"
#include "ProjectTable.h"
#include "Protocol.h"
#include "SkyDriveBrowser.h"
#include "SkyDriveTable.h"
#include "SubJobListModel.h"
#include "SubJobTable.h"
#include "TablesProcess.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

constexpr int kCount = farmdemo::kHugeCount;
enum Kind { SubJobs, Listing, Projects, Jobs };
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

// A project list of count projects in one answer, as the farm writes its rows.
QByteArray projectListPacket(int count)
{
    return buildReplyPacket(3, 0, proto::project::kModule, proto::project::kProjectList.cmd, 0, 0,
                            largebodies::projectListBody(count));
}

constexpr int kJobSn = 9;

// A project's job list of count jobs in one answer, every key of a job as the farm writes it.
QByteArray jobListPacket(int count)
{
    return buildReplyPacket(kJobSn, 0, proto::project::kModule, proto::project::kProjectOrders.cmd, 0, 0,
                            largebodies::jobListBody(count));
}

QByteArray packetOf(int kind, int count)
{
    switch (kind) {
    case SubJobs: return subJobPacket();
    case Listing: return listingPacket();
    case Jobs: return jobListPacket(count);
    default: return projectListPacket(count);
    }
}

// One answer's path: the controller, the table it fills and the screen that shows it.
struct Path
{
    TablesProcess tables;
    CtrlSubJobList_online subJobs;
    CtrlSkyDrive_online disk;
    CtrlProjectList_offline projects;
    CtrlJobList_offline jobs;
    FormSubJobList_online panel;
    FormJobList_offline jobPage;
    FormSkyDrive_online view;
    FormProject projectPage;
    OfflineProjectPage_c lastProjects;   // as the project page got it
    qint64 pageNs = 0;                   // the window's thread's share: the page taking its rows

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
        jobs.setTable(&tables);
        tables.getOrderTable()->setSn_OrderList_Offline(kJobSn);
        QObject::connect(&jobs, &CtrlJobList_offline::signalRecvData_OrderOffline, &jobPage,
                         [this](const OfflineJobPage_c &page) { jobPage.setPage(page); });
        projects.setTable(&tables);
        QObject::connect(&projects, &CtrlProjectList_offline::signalRecvData_Project, &projectPage,
                         [this](const OfflineProjectPage_c &page) {
                             QElapsedTimer clock;
                             clock.start();
                             lastProjects = page;
                             projectPage.setPage(page);
                             pageNs = clock.nsecsElapsed();
                         });
    }

    void receive(int kind, const QByteArray &packet)
    {
        switch (kind) {
        case SubJobs: subJobs.slotRecvSubJobData(packet); break;
        case Listing: disk.slotRecvSkyDriveData(packet, 1); break;
        case Jobs: jobs.slotRecvJobData(packet); break;
        default: projects.slotRecvProjectListData(packet); break;
        }
    }

    // The rows the answer gave the screen (the project page shows one page of them).
    int shownRows(int kind) const
    {
        switch (kind) {
        case SubJobs: return panel.model()->subJobCount();
        case Listing: return view.browser()->isRefreshing() ? 0 : view.browser()->rowCount();
        case Jobs: return jobPage.statusRow()->state() == ListStatusRow::Rows ? jobPage.model()->jobCount() : 0;
        default:
            return projectPage.shownRowCount() == ProjectListPage::kPageSize ? lastProjects.rows.size() : 0;
        }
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
    void refreshPressedWhileAJobPageIsReadIsSent();
    void oneListingHeldWhileTheNextIsRead();
    void windowReadsOnlyItsOwnReplies_data();
    void windowReadsOnlyItsOwnReplies();
};

void tst_LargePages::heldOnceWithinThreeTimesTheAnswer_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::newRow("100,000 sub-jobs") << int(SubJobs) << kCount;
    QTest::newRow("100,000 web-disk entries") << int(Listing) << kCount;
    QTest::newRow("2,000 projects") << int(Projects) << 2000;
    QTest::newRow("100,000 projects") << int(Projects) << kCount;
    QTest::newRow("2,000 jobs") << int(Jobs) << 2000;
    QTest::newRow("100,000 jobs") << int(Jobs) << kCount;
}

void tst_LargePages::heldOnceWithinThreeTimesTheAnswer()
{
    QFETCH(int, kind);
    QFETCH(int, count);
    Path path;
    path.panel.show();
    path.view.show();
    path.projectPage.show();
    path.jobPage.show();
    QVERIFY(QTest::qWaitForWindowExposed(&path.view));
    QVERIFY(QTest::qWaitForWindowExposed(&path.projectPage));
    // The project page has shown a page already: its cards are built once, whatever the answer.
    if (kind == Projects) {
        path.receive(kind, projectListPacket(ProjectListPage::kPageSize));
        QCoreApplication::processEvents();
        QCOMPARE(path.shownRows(kind), ProjectListPage::kPageSize);
    }
    QByteArray packet = packetOf(kind, count);
    const qint64 answer = packet.size();
    // The answer came in before the mark: it is counted as one of the three.
    heapmeter::markPeak();
    const qint64 before = heapmeter::heldBytes() - answer;
    QElapsedTimer clock;
    clock.start();
    path.receive(kind, packet);
    packet = QByteArray();
    QCoreApplication::processEvents();   // laid out and painted
    const qint64 ms = clock.elapsed();
    const qint64 peak = heapmeter::peakBytes() - before;
    QCOMPARE(path.shownRows(kind), count);
    qInfo("read and shown in %lld ms", ms);
    qInfo("heap peak %.1f MB above the heap before the answer, for an answer of %.1f MB (%.2f times)",
          peak / 1048576.0, answer / 1048576.0, double(peak) / double(answer));
    QVERIFY2(peak <= 3 * answer, qPrintable(QStringLiteral("peak %1 MB for an answer of %2 MB")
                                                .arg(peak / 1048576.0, 0, 'f', 1)
                                                .arg(answer / 1048576.0, 0, 'f', 1)));
    // The rows the screen shows are the ones the table holds, not a copy.
    if (kind == SubJobs) {
        const QList<RecvOrderSubJob_c> held = path.tables.getSubJobTable()->getSubJobList_Online();
        QCOMPARE(&path.panel.model()->subJobs().at(kCount - 1), &held.at(kCount - 1));
        QCOMPARE(path.panel.model()->textAt(kCount - 1, SubJobListModel::ColFrames), QString::number(kCount));
    } else if (kind == Listing) {
        const QList<RecvWebDiskFile_c> held = path.tables.getSkyDriveTable()->getFileList_Online();
        QCOMPARE(&path.view.browser()->file(kCount - 1), &held.at(kCount - 1));
        QCOMPARE(held.at(kCount - 1).path, kFolder + QStringLiteral("/frame_100000.exr"));
    } else if (kind == Jobs) {
        const QList<OrderMsg_c> held = path.tables.getOrderTable()->getOrderList_Offline();
        QCOMPARE(held.size(), count);
        QCOMPARE(held.at(count - 1).TRANS_ID, QStringLiteral("XD20240301%1").arg(count, 6, 10, QLatin1Char('0')));
        QCOMPARE(path.jobPage.rows().at(count - 1).order.NAME, QStringLiteral("镜头%1").arg(count));
        QCOMPARE(path.jobPage.rows().at(count - 1).order.NICKNAME, QStringLiteral("演示用户"));
        QCOMPARE(path.jobPage.pageSummary(), Paging_c(count, FormJobList_offline::kPageSize, 1).summary());
    } else {
        const QList<RecvProjectList_c> held = path.tables.getProjectTable()->getProjectList();
        QCOMPARE(&path.lastProjects.rows.at(count - 1), &held.at(count - 1));
        QCOMPARE(held.at(count - 1).PROJECT_SEQ_ID, QStringLiteral("XM%1").arg(count));
        QCOMPARE(held.at(count - 1).OWNER_ID, QStringLiteral("演示用户"));
        QCOMPARE(path.projectPage.cardAt(0)->project().PROJECT_SEQ_ID, QStringLiteral("XM1"));
        QCOMPARE(path.lastProjects.total, qint64(count));
        QVERIFY(path.tables.getProjectTable()->isProjectEnd(QStringLiteral("XM%1").arg(count - count % 3)));
    }
}

void tst_LargePages::windowServesEventsWhileAPageIsRead_data()
{
    heldOnceWithinThreeTimesTheAnswer_data();
}

void tst_LargePages::windowServesEventsWhileAPageIsRead()
{
    QFETCH(int, kind);
    QFETCH(int, count);
    Path path;
    const QByteArray packet = packetOf(kind, count);
    // The controllers on a thread of their own, as the client runs them.
    QThread controllers;
    path.subJobs.moveToThread(&controllers);
    path.disk.moveToThread(&controllers);
    path.projects.moveToThread(&controllers);
    path.jobs.moveToThread(&controllers);
    controllers.start();
    QObject windowSide;
    s_windowSide = &windowSide;
    s_readerThread = nullptr;
    s_served = false;
    JsonShape::setMiddleElementHookForTests(atMiddleRow);
    QMetaObject::invokeMethod(&path.subJobs, [&] { path.receive(kind, packet); });
    QTRY_COMPARE_WITH_TIMEOUT(path.shownRows(kind), count, 60000);
    JsonShape::setMiddleElementHookForTests(nullptr);
    QThread *home = thread();
    QMetaObject::invokeMethod(&path.subJobs, [&] {
        path.subJobs.moveToThread(home);
        path.disk.moveToThread(home);
        path.projects.moveToThread(home);
        path.jobs.moveToThread(home);
    }, Qt::BlockingQueuedConnection);
    controllers.quit();
    controllers.wait();
    QCOMPARE(s_readerThread.load(), &controllers);
    QVERIFY(s_served.load());
    if (kind == Projects)
        qInfo("the project page took its rows in %.1f ms on the window's thread", path.pageNs / 1e6);
}

std::function<void()> s_atMiddleRow;

// 刷新 pressed while the second page of a hundred thousand jobs is read (the first one still held
// and shown) goes out when the reading ends: neither the table's nor the page's taking of the
// rows looks up each row among the rows before.
void tst_LargePages::refreshPressedWhileAJobPageIsReadIsSent()
{
    Path path;
    QThread controllers;
    path.jobs.moveToThread(&controllers);
    controllers.start();
    // Counted on the controllers' thread, read on this one.
    std::atomic<int> sent{0};
    std::atomic<int> sentPage{-1};
    connect(&path.jobs, &CtrlJobList_offline::signalSendOrderRequest_Offline, &path.jobs,
            [&](const OfflineJobQuery_c &query) {
                sentPage = query.page;
                ++sent;
            }, Qt::DirectConnection);
    // The page's request reaches its controller as the project mode sends it.
    connect(&path.jobPage, &FormJobList_offline::signalRefreshOrderList, &path.jobs,
            [&path] { path.jobs.slotRequestJobs(path.jobPage.query(path.jobPage.currentPage())); });
    const QByteArray packet = jobListPacket(kCount);
    QMetaObject::invokeMethod(&path.jobs, [&] { path.jobs.slotRecvJobData(packet); });
    QTRY_COMPARE_WITH_TIMEOUT(path.shownRows(Jobs), kCount, 60000);
    QObject windowSide;
    s_windowSide = &windowSide;
    s_atMiddleRow = [&path] {
        QMetaObject::invokeMethod(s_windowSide, [&path] { path.jobPage.button("m_pushButtonRefresh")->click(); },
                                  Qt::BlockingQueuedConnection);
    };
    JsonShape::setMiddleElementHookForTests([] { s_atMiddleRow(); });
    QMetaObject::invokeMethod(&path.jobs, [&] { path.jobs.slotRecvJobData(packet); });
    QTRY_COMPARE_WITH_TIMEOUT(sent.load(), 1, 60000);
    JsonShape::setMiddleElementHookForTests(nullptr);
    QCOMPARE(sentPage.load(), 1);
    QThread *home = thread();
    QMetaObject::invokeMethod(&path.jobs, [&] { path.jobs.moveToThread(home); }, Qt::BlockingQueuedConnection);
    controllers.quit();
    controllers.wait();
    // The page the reading gave is shown, with its rows taken once.
    QTRY_COMPARE_WITH_TIMEOUT(path.shownRows(Jobs), kCount, 60000);
}

// The online disk listed again (refreshed) holds one listing's rows at a time: while the next
// answer is read, the rows shown before are held by nobody but this test. A listing asked while an
// answer is read stops that reading where it is: it builds no more rows.
std::atomic<bool> s_firstLetGo{false};
std::atomic<long long> s_heldAtMiddle{0};
std::function<void()> s_atListingMiddle;

void tst_LargePages::oneListingHeldWhileTheNextIsRead()
{
    Path path;
    path.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&path.view));
    SkyDriveTable *disk = path.tables.getSkyDriveTable();
    path.receive(Listing, listingPacket());
    QCoreApplication::processEvents();
    QCOMPARE(path.shownRows(Listing), kCount);
    QList<RecvWebDiskFile_c> first = disk->getFileList_Online();
    // Refreshed: the view waits, the table still answers for the folder until the answer is read.
    path.view.slotUpdate();
    QVERIFY(path.view.browser()->isRefreshing());
    disk->setListing_Online(kListingSn + 1, kFolder);
    s_firstLetGo = false;
    s_atListingMiddle = [&first] { s_firstLetGo = first.isDetached(); };
    JsonShape::setMiddleElementHookForTests([] { s_atListingMiddle(); });
    path.receive(Listing, buildReplyPacket(kListingSn + 1, 0, proto::webDisk::kModule, proto::webDisk::kList.cmd, 0, kFolderListed,
                                           farmdemo::hugeListing(farmdemo::kHugeFolderId, kCount, QStringLiteral("o1"))));
    QCoreApplication::processEvents();
    QVERIFY(s_firstLetGo.load());
    QCOMPARE(path.shownRows(Listing), kCount);
    first = QList<RecvWebDiskFile_c>();
    // Asked again on the page while the answer is read (the request itself waits for the
    // controllers' thread): the reading ends at the middle, and nothing is stored.
    path.view.slotUpdate();
    disk->setListing_Online(kListingSn + 2, kFolder);
    const QByteArray packet = buildReplyPacket(kListingSn + 2, 0, proto::webDisk::kModule, proto::webDisk::kList.cmd, 0,
                                               kFolderListed, farmdemo::hugeListing(farmdemo::kHugeFolderId, kCount, QStringLiteral("o1")));
    s_atListingMiddle = [&path] {
        path.view.slotUpdate();
        heapmeter::markPeak();
        s_heldAtMiddle = heapmeter::heldBytes();
    };
    path.receive(Listing, packet);
    JsonShape::setMiddleElementHookForTests(nullptr);
    const long long grown = heapmeter::peakBytes() - s_heldAtMiddle.load();
    QVERIFY2(grown < packet.size() / 20, qPrintable(QStringLiteral("%1 bytes more after the middle").arg(grown)));
    QVERIFY(disk->getFileList_Online().isEmpty());
    QCoreApplication::processEvents();
    QVERIFY(path.view.browser()->isRefreshing());
}

void tst_LargePages::windowReadsOnlyItsOwnReplies_data()
{
    QTest::addColumn<bool>("subJobPage");
    QTest::newRow("100,000 sub-jobs") << true;
    QTest::newRow("100,000 web-disk entries") << false;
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
