// The online web disk: the view, its controller and the browser base together, with the request
// builders played by the test (they store the request's sequence number and folder as the real
// ones do) and the replies built as the farm sends them.

#include "CommonFunc.h"
#include "CtrlSkyDrive_online.h"
#include "DataBase.h"
#include "FileDownloadTable.h"
#include "FormAddress.h"
#include "FormSkyDrive_online.h"
#include "HeaderViewSkyDrive.h"
#include "LogCapture.h"
#include "ModalAnswer.h"
#include "PackageHead.h"
#include "Protocol.h"
#include "QtRegistry.h"
#include "SkyDriveBrowser.h"
#include "SkyDriveTable.h"
#include "TablesProcess.h"
#include "TempEnv.h"
#include "ToolRowLooks.h"
#include "TextChecks.h"
#include "Screenshots.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTranslator>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

struct Request
{
    int cmd = 0;
    qint64 fileId = 0;
    int sortField = 0;
    int orderBy = 0;
    QString searchValue;
    int farmId = -1;
    QString name;   // filename or strpath
};

QJsonObject file(qint64 id, const QString &name, const QString &suffix, qint64 size = 1536,
                 const QString &time = QStringLiteral("2016-04-01 10:20:30"))
{
    return QJsonObject{{QStringLiteral("fileId"), id}, {QStringLiteral("fileOrDir"), 0}, {QStringLiteral("name"), name},
                       {QStringLiteral("suffix"), suffix}, {QStringLiteral("size"), size}, {QStringLiteral("modifyTime"), time},
                       {QStringLiteral("farmID"), 9}};
}

QJsonObject folder(qint64 id, const QString &name)
{
    return QJsonObject{{QStringLiteral("fileId"), id}, {QStringLiteral("fileOrDir"), 1}, {QStringLiteral("name"), name},
                       {QStringLiteral("modifyTime"), QStringLiteral("2016-03-30 08:00:00")}, {QStringLiteral("farmID"), 9}};
}

const qint64 kApril1 = QDateTime(QDate(2016, 4, 1), QTime(12, 0)).toMSecsSinceEpoch();


} // namespace

class TestWebDiskOnline : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rowTexts_data();
    void rowTexts();
    void openingAnOrderListsItsOutput();
    void tableOutlivingItsBrowser();
    void orderWithoutOutputShowsTheEmptyState();
    void ticksStayInTheFolderAndGoInAnother();
    void clicksCtrlAndShift();
    void sortFieldPerSection_data();
    void sortFieldPerSection();
    void searchKeepsItsTextInFields();
    void everyFailureEndsTheWait_data();
    void everyFailureEndsTheWait();
    void unansweredListingEndsInNotFound();
    void textRowGreysTheHeaderBox_data();
    void textRowGreysTheHeaderBox();
    void staleReplyChangesNothing();
    void staleFailureLeavesTheNewerWait_data();
    void staleFailureLeavesTheNewerWait();
    void backWhileAListingIsOut();
    void backWaitsForTheParentsOwnAnswer_data();
    void backWaitsForTheParentsOwnAnswer();
    void folderOpenedWhileAListingLoads_data();
    void folderOpenedWhileAListingLoads();
    void bodyThatIsNoArrayShowsTheEmptyFolder_data();
    void bodyThatIsNoArrayShowsTheEmptyFolder();
    void namesOfAnotherFolderAreDropped_data();
    void namesOfAnotherFolderAreDropped();
    void foldersWithAHeldKeyAreDropped_data();
    void foldersWithAHeldKeyAreDropped();
    void listingIsStoredOnlyWhileLatest();
    void backGoesUpThenToTheOrders();
    void downloadRowsBelowResultDir();
    void unsafeEntriesQueueNothing_data();
    void unsafeEntriesQueueNothing();
    void nothingTickedSaysSo();
    void toolRowStandsStillWhileTheListingLoads();
    void screenshot_data();
    void screenshot();

private:
    QByteArray reply(int cmd, int state, const QJsonArray &rows, int sn = -1) const;
    void answer(int state, const QJsonArray &rows);
    void openOrder(const QJsonArray &rootRows);
    void makeView();
    QList<RecvWebDiskFile_c> listOnFarmNine(int cmd, const QString &asked, const QJsonArray &rows);

    std::unique_ptr<TempEnv> m_env;
    DataBase *m_db = nullptr;
    TablesProcess *m_tables = nullptr;
    SkyDriveTable *m_disk = nullptr;
    CtrlSkyDrive_online *m_ctrl = nullptr;
    FormSkyDrive_online *m_view = nullptr;
    QList<Request> m_requests;
    int m_sn = 100;
    QStringList m_listingLog;   // what the last listOnFarmNine logged
};

void TestWebDiskOnline::init()
{
    m_env = std::make_unique<TempEnv>();
    m_db = new DataBase(m_env->root() + QStringLiteral("/qd4_2.db"));
    m_tables = new TablesProcess;
    m_tables->setDataBase(m_db);
    m_tables->getFileDownloadTable()->setUserName(QStringLiteral("u1"));
    m_disk = m_tables->getSkyDriveTable();
    m_ctrl = new CtrlSkyDrive_online;
    m_ctrl->setTable(m_tables);
    m_ctrl->setUserName(QStringLiteral("u1"));
    makeView();
}

void TestWebDiskOnline::makeView()
{
    m_view = new FormSkyDrive_online;
    m_view->resize(1000, 600);
    m_view->setTable(m_tables);
    m_view->setUserName(QStringLiteral("u1"));
    m_requests.clear();
    // The builders' part: each request stores its number and folder.
    connect(m_view, &FormSkyDrive_online::signalSendSkyDriveRequest_Online, this,
            [this](qint64 id, int, int, int, int sort, int order, int, QString value, int, int farm, QString name) {
                m_disk->setListing_Online(++m_sn, m_disk->getPathById_Online(id, farm).path);
                m_requests.append({proto::webDisk::kList.cmd, id, sort, order, value, farm, name});
            });
    const auto root = [this](int cmd) {
        return [this, cmd](qint64 id, int, int, int, int sort, int order, int, QString value, int, QString path) {
            m_disk->setListing_Online(++m_sn, path);
            m_requests.append({cmd, id, sort, order, value, -1, path});
        };
    };
    connect(m_view, &FormSkyDrive_online::signalSendSkyDriveRootRequest_Online, this, root(proto::webDisk::kListBs.cmd));
    connect(m_view, &FormSkyDrive_online::signalSendSkyDriveRootByOrderRequest_Online, this, root(proto::webDisk::kListBsPage.cmd));
    connect(m_ctrl, &CtrlSkyDrive_online::signalRecvData_OnlineSkyDrive, m_view, &FormSkyDrive_online::slotRecvData);
    connect(m_ctrl, &CtrlSkyDrive_online::signalRecvDataErr_OnlineSkyDrive, m_view, &FormSkyDrive_online::slotRecvDataErr);
    connect(m_view, &FormSkyDrive_online::signalDownload_batch, m_ctrl, &CtrlSkyDrive_online::slotDownload_batch);
}

void TestWebDiskOnline::cleanup()
{
    delete m_view;
    delete m_ctrl;
    delete m_tables;
    delete m_db;
    m_env.reset();
}

QByteArray TestWebDiskOnline::reply(int cmd, int state, const QJsonArray &rows, int sn) const
{
    return buildReplyPacket(sn < 0 ? m_sn : sn, 0, proto::webDisk::kModule, cmd, kApril1, state,
                            QJsonDocument(rows).toJson(QJsonDocument::Compact));
}

void TestWebDiskOnline::answer(int state, const QJsonArray &rows)
{
    QVERIFY(!m_requests.isEmpty());
    const Request r = m_requests.last();
    if (r.cmd == proto::webDisk::kList.cmd)
        m_ctrl->slotRecvSkyDriveData(reply(r.cmd, state, rows), 9);
    else
        m_ctrl->slotRecvSkyDriveData_bs(reply(r.cmd, state, rows), 9);
}

void TestWebDiskOnline::openOrder(const QJsonArray &rootRows)
{
    m_view->slotMoveToSkyDriveByOrder(QStringLiteral("o1"), 9);
    QCOMPARE(m_requests.size(), 1);
    QCOMPARE(m_requests.at(0).fileId, qint64(-1));
    QCOMPARE(m_requests.at(0).name, QStringLiteral("o1"));
    QCOMPARE(m_requests.at(0).farmId, 9);
    answer(130102, rootRows);
}

void TestWebDiskOnline::rowTexts_data()
{
    QTest::addColumn<int>("fileOrDir");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("sizeText");
    QTest::newRow("picture") << 0 << "png" << qint64(1023) << "客户端新版界面-2-图片格式.png" << "1023B";
    QTest::newRow("capital JPG is not known") << 0 << "JPG" << qint64(1536) << "客户端新版界面-2-无法识别格式.png" << "1.50K";
    QTest::newRow("archive") << 0 << "zip" << qint64(2048) << "客户端新版界面-2-压缩包.png" << "2K";
    QTest::newRow("max scene") << 0 << "max" << qint64(1) << "客户端新版界面-2-max文件.png" << "1B";
    QTest::newRow("maya binary") << 0 << "mb" << (qint64(1) << 20) << "客户端新版界面-2-maya文件.png" << "1M";
    QTest::newRow("no suffix looks like a folder") << 0 << "" << qint64(0) << "客户端新版界面-2-文件夹.png" << "0B";
    QTest::newRow("folder: no size") << 1 << "" << qint64(4096) << "客户端新版界面-2-文件夹.png" << "";
}

void TestWebDiskOnline::rowTexts()
{
    QFETCH(int, fileOrDir);
    QFETCH(QString, suffix);
    QFETCH(qint64, size);
    RecvWebDiskFile_c f;
    f.fileOrDir = fileOrDir;
    f.suffix = suffix;
    f.size = size;
    QFETCH(QString, icon);
    QCOMPARE(SkyDriveBrowser::iconPath(suffix), QStringLiteral(":/resources/4.5.3/") + icon);
    QTEST(SkyDriveBrowser::sizeText(f), "sizeText");
    QCOMPARE(SkyDriveBrowser::timeText(QStringLiteral("2016-04-01 10:20:30"), QStringLiteral("2016-04-01")), QStringLiteral("10:20:30"));
    QCOMPARE(SkyDriveBrowser::timeText(QStringLiteral("2016-04-01 10:20:30"), QStringLiteral("2016-04-02")), QStringLiteral("2016-04-01"));
    // A time without its second word, one with a third and one with no date fall back cleanly.
    QCOMPARE(SkyDriveBrowser::timeText(QStringLiteral("2016-04-01"), QStringLiteral("2016-04-01")), QString());
    QCOMPARE(SkyDriveBrowser::timeText(QStringLiteral("2016-04-01 10:20:30 UTC"), QStringLiteral("2016-04-01")), QStringLiteral("10:20:30"));
    QCOMPARE(SkyDriveBrowser::timeText(QStringLiteral("2016-04-01"), QStringLiteral("2016-04-02")), QStringLiteral("2016-04-01"));
    QCOMPARE(SkyDriveBrowser::timeText(QStringLiteral("2016-04-01 10:20:30"), QString()), QStringLiteral("2016-04-01"));
    QCOMPARE(SkyDriveBrowser::timeText(QString(), QString()), QString());
    QCOMPARE(SkyDriveBrowser::counterText(12, 0), QStringLiteral("共12项"));
    QCOMPARE(SkyDriveBrowser::counterText(12, 3), QStringLiteral("共12项，已选择3项"));
}

void TestWebDiskOnline::tableOutlivingItsBrowser()
{
    QTableWidget table;
    {
        SkyDriveBrowser browser(&table);
        RecvWebDiskFile_c f;
        f.fileId = 1;
        f.name = QStringLiteral("a");
        f.suffix = QStringLiteral("png");
        f.size = 1536;
        f.modifyTime = QStringLiteral("2016-04-01 10:20:30");
        browser.showRows({f}, QStringLiteral("2016-04-01"), false);
        QCOMPARE(table.item(0, SkyDriveBrowser::ColName)->text(), QStringLiteral("a.png"));
        QCOMPARE(table.item(0, SkyDriveBrowser::ColSize)->text(), QStringLiteral("1.50K"));
        QCOMPARE(table.item(0, SkyDriveBrowser::ColTime)->text(), QStringLiteral("10:20:30"));
    }
    // Its rows were the browser's: none is left reading from it.
    QVERIFY(!table.item(0, SkyDriveBrowser::ColName));
}

void TestWebDiskOnline::openingAnOrderListsItsOutput()
{
    openOrder({folder(77, QStringLiteral("output")), file(5, QStringLiteral("log"), QStringLiteral("txt"))});
    // The root is not shown: its output folder is asked for, by its id and farm.
    QCOMPARE(m_requests.size(), 2);
    QCOMPARE(m_requests.at(1).fileId, qint64(77));
    QCOMPARE(m_requests.at(1).farmId, 9);
    QVERIFY(m_view->browser()->isRefreshing());
    answer(130102, {folder(78, QStringLiteral("sub")), file(80, QStringLiteral("a"), QStringLiteral("png"))});
    QCOMPARE(m_view->currentPath(), QStringLiteral("u1/o1/output"));
    QCOMPARE(m_view->browser()->rows().size(), 2);
    QCOMPARE(m_view->browser()->rows().at(1).file.path, QStringLiteral("u1/o1/output/a.png"));
    QCOMPARE(m_view->table()->item(1, SkyDriveBrowser::ColName)->text(), QStringLiteral("a.png"));
    QCOMPARE(m_view->table()->item(1, SkyDriveBrowser::ColTime)->text(), QStringLiteral("10:20:30"));
    QCOMPARE(m_view->table()->item(0, SkyDriveBrowser::ColTime)->text(), QStringLiteral("2016-03-30"));
    QCOMPARE(m_view->table()->item(1, SkyDriveBrowser::ColSize)->text(), QStringLiteral("1.50K"));
    QCOMPARE(m_view->table()->item(0, SkyDriveBrowser::ColSize)->text(), QString());   // a folder: no size
    QCOMPARE(m_view->table()->item(0, SkyDriveBrowser::ColName)->text(), QStringLiteral("sub"));
    QCOMPARE(m_view->counter()->text(), QStringLiteral("共2项"));
    QVERIFY(!m_view->emptyTip()->isVisibleTo(m_view));
    // A double click walks into the folder.
    m_view->slotCellDoubleClicked(0, SkyDriveBrowser::ColName);
    QCOMPARE(m_requests.last().fileId, qint64(78));
    QCOMPARE(m_view->addressBar()->shownPath(), QStringLiteral("u1/o1/output/sub/"));
}

void TestWebDiskOnline::orderWithoutOutputShowsTheEmptyState()
{
    openOrder({file(5, QStringLiteral("log"), QStringLiteral("txt"))});
    // No folder record for output: nothing more is asked, the empty picture shows.
    QCOMPARE(m_requests.size(), 1);
    QVERIFY(!m_view->browser()->isRefreshing());
    QVERIFY(m_view->browser()->rows().isEmpty());
    QVERIFY(m_view->emptyTip()->isVisibleTo(m_view));
    QCOMPARE(m_view->counter()->text(), QStringLiteral("共0项"));
    QVERIFY(m_view->browser()->header()->hasNoRows());
    QVERIFY(!m_view->downloadButton()->isEnabled());
}

void TestWebDiskOnline::ticksStayInTheFolderAndGoInAnother()
{
    openOrder({folder(77, QStringLiteral("output"))});
    const QJsonArray rows{folder(78, QStringLiteral("sub")), file(80, QStringLiteral("a"), QStringLiteral("png")),
                          file(81, QStringLiteral("b"), QStringLiteral("png"))};
    answer(130102, rows);
    m_view->slotCellClicked(1, SkyDriveBrowser::ColCheck);
    m_view->slotCellClicked(2, SkyDriveBrowser::ColCheck);
    QCOMPARE(m_view->browser()->checkedCount(), 2);
    // A refresh of the same folder keeps them, matched by id and kind (b left, c came).
    m_view->slotUpdate();
    answer(130102, {file(81, QStringLiteral("b"), QStringLiteral("png")), file(82, QStringLiteral("c"), QStringLiteral("png")),
                    folder(80, QStringLiteral("a-folder"))});
    QCOMPARE(m_view->browser()->checkedCount(), 1);
    QVERIFY(m_view->browser()->rows().at(0).checked);
    QCOMPARE(m_view->counter()->text(), QStringLiteral("共3项，已选择1项"));
    // Another folder starts with nothing ticked.
    m_view->slotCellDoubleClicked(2, SkyDriveBrowser::ColName);
    answer(130102, rows);
    QCOMPARE(m_view->browser()->checkedCount(), 0);
}

void TestWebDiskOnline::clicksCtrlAndShift()
{
    openOrder({folder(77, QStringLiteral("output"))});
    QJsonArray rows;
    for (int i = 0; i < 6; ++i)
        rows.append(file(100 + i, QStringLiteral("f%1").arg(i), QStringLiteral("png")));
    answer(130102, rows);
    SkyDriveBrowser *b = m_view->browser();
    const auto ticked = [b] {
        QList<int> out;
        for (int i = 0; i < b->rows().size(); ++i) {
            if (b->rows().at(i).checked)
                out.append(i);
        }
        return out;
    };
    b->cellClicked(4, SkyDriveBrowser::ColName, Qt::ShiftModifier);   // no anchor: toggles
    QCOMPARE(ticked(), (QList<int>{4}));
    b->cellClicked(1, SkyDriveBrowser::ColName, Qt::ShiftModifier);   // from the anchor: adds 1..4
    QCOMPARE(ticked(), (QList<int>{1, 2, 3, 4}));
    b->cellClicked(5, SkyDriveBrowser::ColName, Qt::ControlModifier);
    QCOMPARE(ticked(), (QList<int>{1, 2, 3, 4, 5}));
    b->cellClicked(2, SkyDriveBrowser::ColCheck, Qt::NoModifier);     // the box: one off
    QCOMPARE(ticked(), (QList<int>{1, 3, 4, 5}));
    b->cellClicked(3, SkyDriveBrowser::ColName, Qt::NoModifier);      // a name: that one alone
    QCOMPARE(ticked(), (QList<int>{3}));
    b->cellClicked(3, SkyDriveBrowser::ColName, Qt::NoModifier);      // the only one stays
    QCOMPARE(ticked(), (QList<int>{3}));
    QCOMPARE(m_view->table()->item(3, SkyDriveBrowser::ColName)->background().color(), QColor("#d3e2f4"));
    QCOMPARE(m_view->table()->item(4, SkyDriveBrowser::ColName)->background().color(), QColor("#ffffff"));
    QCOMPARE(m_view->table()->item(5, SkyDriveBrowser::ColName)->background().color(), QColor("#f2f7fd"));
    // The box column follows the ticks and the row under the mouse.
    QCOMPARE(b->boxState(3), int(SkyDriveBrowser::BoxChecked));
    QCOMPARE(b->boxState(4), int(SkyDriveBrowser::BoxNormal));
    b->hover(4);
    QCOMPARE(b->boxState(4), int(SkyDriveBrowser::BoxHover));
    QCOMPARE(m_view->table()->item(4, SkyDriveBrowser::ColName)->background().color(), QColor("#d3e2f4"));
    b->hover(5);
    QCOMPARE(b->boxState(4), int(SkyDriveBrowser::BoxNormal));
    QCOMPARE(m_view->table()->item(4, SkyDriveBrowser::ColName)->background().color(), QColor("#ffffff"));
    QCOMPARE(b->boxState(6), 0);
    // A right click on an unticked row leaves that row alone ticked; on a ticked one the selection stays.
    b->selectAll(true);
    QVERIFY(b->header()->isChecked());
    QVERIFY(b->prepareMenuRow(0));
    QCOMPARE(ticked().size(), 6);
    b->cellClicked(0, SkyDriveBrowser::ColCheck, Qt::NoModifier);
    QVERIFY(b->prepareMenuRow(0));
    QCOMPARE(ticked(), (QList<int>{0}));
    // While a listing is out nothing acts on the rows.
    m_view->slotUpdate();
    QCOMPARE(b->boxState(0), 0);   // the refreshing row has no box
    b->selectAll(true);
    b->cellClicked(2, SkyDriveBrowser::ColCheck, Qt::NoModifier);
    QVERIFY(!b->prepareMenuRow(2));
    QVERIFY(b->checkedFiles().isEmpty());
    QCOMPARE(b->checkedCount(), 1);
}

void TestWebDiskOnline::sortFieldPerSection_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("field");
    QTest::newRow("name") << 2 << 1;
    QTest::newRow("size") << 3 << 3;
    QTest::newRow("time") << 4 << 2;
    QTest::newRow("box: nothing") << 0 << 0;
    QTest::newRow("hidden id: nothing") << 1 << 0;
}

void TestWebDiskOnline::sortFieldPerSection()
{
    QFETCH(int, section);
    QFETCH(int, field);
    openOrder({folder(77, QStringLiteral("output"))});
    answer(130102, {file(80, QStringLiteral("a"), QStringLiteral("png"))});
    const int before = m_requests.size();
    m_view->browser()->header()->slotHeaderClicked(section);
    if (field == 0) {
        QCOMPARE(m_requests.size(), before);
        return;
    }
    QCOMPARE(m_requests.size(), before + 1);
    QCOMPARE(m_requests.last().sortField, field);
    QCOMPARE(m_requests.last().orderBy, 0);
    QCOMPARE(m_requests.last().fileId, qint64(77));
    answer(130102, {file(80, QStringLiteral("a"), QStringLiteral("png"))});
    m_view->browser()->header()->slotHeaderClicked(section);
    QCOMPARE(m_requests.last().orderBy, 1);
}

void TestWebDiskOnline::searchKeepsItsTextInFields()
{
    openOrder({folder(77, QStringLiteral("output"))});
    answer(130102, {});
    // Quotes, "/" and parentheses are only text of the search.
    const QString text = QStringLiteral("DD\"1/(2)");
    m_view->slotSearch_fromSearch(0, text, 0);
    QCOMPARE(m_requests.last().cmd, int(proto::webDisk::kListBsPage.cmd));
    QCOMPARE(m_requests.last().searchValue, text);
    const QString crumb = m_requests.last().name;
    QVERIFY(crumb.startsWith(QStringLiteral("u1/搜索订单\"")));
    QVERIFY(crumb.endsWith(QStringLiteral("(订单号,模糊)/")));
    QCOMPARE(crumb.count(QLatin1Char('/')), 2);
    // (A folder found holds no "/" in its name: such an entry answers for another folder.)
    m_ctrl->slotRecvSkyDriveData_bs(reply(proto::webDisk::kListBsPage.cmd, 131102, {folder(300, QStringLiteral("DD\"1(2)x"))}), 9);
    QCOMPARE(m_view->browser()->rows().size(), 1);
    // The search's folder opens below the user's root.
    m_view->slotCellDoubleClicked(0, SkyDriveBrowser::ColName);
    QCOMPARE(m_requests.last().cmd, int(proto::webDisk::kList.cmd));
    QCOMPARE(m_requests.last().fileId, qint64(300));
    answer(130102, {});
    // Back in the history the same search goes out again, text unchanged.
    m_view->addressBar()->slotGetPre();
    QCOMPARE(m_requests.last().cmd, int(proto::webDisk::kListBsPage.cmd));
    QCOMPARE(m_requests.last().searchValue, text);
    QCOMPARE(m_requests.last().name, crumb);
}

void TestWebDiskOnline::everyFailureEndsTheWait_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("state");
    QTest::newRow("folder not found") << int(proto::webDisk::kList.cmd) << 3;
    QTest::newRow("folder: other failure") << int(proto::webDisk::kList.cmd) << 500;
    QTest::newRow("root not found") << int(proto::webDisk::kListBs.cmd) << 131103;
    QTest::newRow("by order: other failure") << int(proto::webDisk::kListBsPage.cmd) << 7;
}

void TestWebDiskOnline::everyFailureEndsTheWait()
{
    QFETCH(int, cmd);
    QFETCH(int, state);
    m_view->slotUpdate();
    QVERIFY(m_view->browser()->isRefreshing());
    const QByteArray packet = reply(cmd, state, {});
    if (cmd == proto::webDisk::kList.cmd)
        m_ctrl->slotRecvSkyDriveData(packet, 9);
    else
        m_ctrl->slotRecvSkyDriveData_bs(packet, 9);
    QVERIFY(!m_view->browser()->isRefreshing());
    QCOMPARE(m_view->table()->rowCount(), 1);
    QCOMPARE(m_view->table()->item(0, SkyDriveBrowser::ColName)->text(), QStringLiteral("没有找到"));
}

void TestWebDiskOnline::unansweredListingEndsInNotFound()
{
    qint64 now = 1000;
    m_view->browser()->status()->setClock([&now] { return now; });
    openOrder({folder(77, QStringLiteral("output"))});
    QVERIFY(m_view->browser()->isRefreshing());
    now += 29999;
    m_view->browser()->status()->checkTimeout();
    QVERIFY(m_view->browser()->isRefreshing());
    now += 1;
    m_view->browser()->status()->checkTimeout();
    QVERIFY(!m_view->browser()->isRefreshing());
    QCOMPARE(m_view->table()->item(0, SkyDriveBrowser::ColName)->text(), QStringLiteral("没有找到"));
    // A late answer still shows.
    answer(130102, {file(80, QStringLiteral("a"), QStringLiteral("png"))});
    QCOMPARE(m_view->browser()->rows().size(), 1);
}

const char kGreyBox[] = ":/resources/4.5.3/客户端新版界面-复选框4-置灰不能选.png";
const char kTickedBox[] = ":/resources/4.5.3/客户端新版界面-复选框3-选中效果.png";

void TestWebDiskOnline::textRowGreysTheHeaderBox_data()
{
    QTest::addColumn<bool>("emptyBefore");  // the folder shown before was empty, else all ticked
    QTest::addColumn<QString>("end");       // how the wait ends: "" still waiting, "failed", "timeout"
    QTest::addColumn<QString>("text");
    QTest::newRow("refreshing after all ticked") << false << "" << "正在刷新……";
    QTest::newRow("refreshing after an empty folder") << true << "" << "正在刷新……";
    QTest::newRow("failed after all ticked") << false << "failed" << "没有找到";
    QTest::newRow("timed out after all ticked") << false << "timeout" << "没有找到";
    QTest::newRow("timed out after an empty folder") << true << "timeout" << "没有找到";
}

// A text row shows no entry: the header's box is greyed (a click on it ticks nothing), and the
// page keeps the text row in view rather than its empty-folder picture.
void TestWebDiskOnline::textRowGreysTheHeaderBox()
{
    QFETCH(bool, emptyBefore);
    QFETCH(QString, end);
    QFETCH(QString, text);
    qint64 now = 1000;
    m_view->browser()->status()->setClock([&now] { return now; });
    SortableHeaderView *header = m_view->browser()->header();
    openOrder({folder(77, QStringLiteral("output"))});
    const QJsonArray rows{file(80, QStringLiteral("a"), QStringLiteral("png")), file(81, QStringLiteral("b"), QStringLiteral("png"))};
    answer(130102, emptyBefore ? QJsonArray() : rows);
    if (!emptyBefore) {
        m_view->slotSelectAll(true);
        QCOMPARE(header->boxPicture(), QString::fromUtf8(kTickedBox));
    }
    m_view->slotUpdate();
    if (end == QLatin1String("failed"))
        m_view->slotRecvDataErr(0);
    if (end == QLatin1String("timeout")) {
        now += ListStatusRow::kTimeoutMs;
        m_view->browser()->status()->checkTimeout();
    }
    QCOMPARE(m_view->table()->rowCount(), 1);
    QCOMPARE(m_view->table()->item(0, SkyDriveBrowser::ColName)->text(), text);
    QVERIFY(m_view->browser()->rows().isEmpty());
    QVERIFY(header->hasNoRows());
    QCOMPARE(header->boxPicture(), QString::fromUtf8(kGreyBox));
    QVERIFY(!m_view->emptyTip()->isVisibleTo(m_view));
    QVERIFY(m_view->table()->maximumHeight() > header->height());
    // The listing comes: rows again, and the box as their ticks say.
    answer(130102, rows);
    QVERIFY(!header->hasNoRows());
    QCOMPARE(header->boxPicture(), QString::fromUtf8(end.isEmpty() && !emptyBefore ? kTickedBox : ":/resources/4.5.3/客户端新版界面-复选框1-默认.png"));
}

void TestWebDiskOnline::staleReplyChangesNothing()
{
    openOrder({folder(77, QStringLiteral("output")), folder(90, QStringLiteral("other"))});
    const int stale = m_sn;
    m_view->slotUpdate();   // a newer request is stored
    QSignalSpy rows(m_ctrl, &CtrlSkyDrive_online::signalRecvData_OnlineSkyDrive);
    m_ctrl->slotRecvSkyDriveData(reply(proto::webDisk::kList.cmd, 130102, {folder(99, QStringLiteral("late"))}, stale), 9);
    QCOMPARE(rows.count(), 0);
    QCOMPARE(m_disk->getPathById_Online(99, 9).id, qint64(-1));
    // The controller's path rules: "/" for a folder or file listing; none after a by-order crumb.
    m_disk->setListing_Online(500, QStringLiteral("/a"));
    m_ctrl->slotRecvSkyDriveData_bs(reply(proto::webDisk::kListBsPage.cmd, 131102,
                                          {folder(1, QStringLiteral("b")), file(2, QStringLiteral("x"), QStringLiteral("max"))}, 500), 4);
    QCOMPARE(rows.count(), 1);
    const QList<RecvWebDiskFile_c> got = rows.at(0).at(1).value<QList<RecvWebDiskFile_c>>();
    QCOMPARE(got.at(0).path, QStringLiteral("/ab"));
    QCOMPARE(got.at(1).path, QStringLiteral("/a/x.max"));
    QCOMPARE(got.at(0).farmID, 9);   // the business link keeps the entry's farm
    // An entry named twice is listed once, in its last place.
    m_ctrl->slotRecvSkyDriveData_bs(reply(proto::webDisk::kListBsPage.cmd, 131102,
                                          {file(2, QStringLiteral("x"), QStringLiteral("max")), folder(1, QStringLiteral("b")),
                                           file(2, QStringLiteral("y"), QStringLiteral("max"))}, 500), 4);
    QCOMPARE(rows.count(), 2);
    const QList<RecvWebDiskFile_c> twice = rows.at(1).at(1).value<QList<RecvWebDiskFile_c>>();
    QCOMPARE(twice.size(), 2);
    QCOMPARE(twice.at(0).fileId, qint64(1));
    QCOMPARE(twice.at(1).name, QStringLiteral("y"));
    QCOMPARE(m_disk->getFileList_Online().size(), 2);
}

void TestWebDiskOnline::staleFailureLeavesTheNewerWait_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("state");
    QTest::newRow("folder not found") << int(proto::webDisk::kList.cmd) << 3;
    QTest::newRow("root not found") << int(proto::webDisk::kListBs.cmd) << 131103;
}

// An older listing's failure arrives while a newer one is out: the newer wait goes on and nothing
// says "没有找到" for a folder that was never refused.
void TestWebDiskOnline::staleFailureLeavesTheNewerWait()
{
    QFETCH(int, cmd);
    QFETCH(int, state);
    openOrder({folder(77, QStringLiteral("output"))});
    const int stale = m_sn;
    m_view->slotUpdate();
    QVERIFY(m_view->browser()->isRefreshing());
    QSignalSpy failed(m_ctrl, &CtrlSkyDrive_online::signalRecvDataErr_OnlineSkyDrive);
    const QByteArray packet = reply(cmd, state, {}, stale);
    if (cmd == proto::webDisk::kList.cmd)
        m_ctrl->slotRecvSkyDriveData(packet, 9);
    else
        m_ctrl->slotRecvSkyDriveData_bs(packet, 9);
    QCOMPARE(failed.count(), 0);
    QVERIFY(m_view->browser()->isRefreshing());
    answer(130102, {file(80, QStringLiteral("a"), QStringLiteral("png"))});
    QCOMPARE(m_view->browser()->rows().size(), 1);
}

// 返回 while a folder's listing is out: that listing's late answer is dropped whole (rows,
// folders, downloads); the parent's answer shows under the parent's path.
void TestWebDiskOnline::backWhileAListingIsOut()
{
    openOrder({folder(77, QStringLiteral("output"))});
    answer(130102, {folder(78, QStringLiteral("a"))});
    m_view->slotCellDoubleClicked(0, 0);   // into a; not answered yet
    const int intoA = m_sn;
    m_view->on_m_pushButtonBack_clicked();
    QCOMPARE(m_requests.last().fileId, qint64(77));
    QSignalSpy rows(m_ctrl, &CtrlSkyDrive_online::signalRecvData_OnlineSkyDrive);
    m_ctrl->slotRecvSkyDriveData(reply(proto::webDisk::kList.cmd, 130102, {folder(79, QStringLiteral("deep")),
                                                                           file(81, QStringLiteral("f"), QStringLiteral("exr"))}, intoA), 9);
    QCOMPARE(rows.count(), 0);
    QCOMPARE(m_disk->getPathById_Online(79, 9).id, qint64(-1));
    answer(130102, {folder(78, QStringLiteral("a")), file(82, QStringLiteral("g"), QStringLiteral("exr"))});
    QCOMPARE(rows.count(), 1);
    const QString output = m_disk->getPathById_Online(77, 9).path;
    QCOMPARE(rows.at(0).at(0).toString(), output);
    const QList<RecvWebDiskFile_c> got = rows.at(0).at(1).value<QList<RecvWebDiskFile_c>>();
    QCOMPARE(got.at(1).path, output + QStringLiteral("/g.exr"));
}

void TestWebDiskOnline::backWaitsForTheParentsOwnAnswer_data()
{
    QTest::addColumn<bool>("answered");
    QTest::newRow("the parent answers late") << true;
    QTest::newRow("nothing answers") << false;
}

// A folder's listing never comes (the web-disk link is down) and 返回 goes up before its time-out:
// the parent is asked again and waits its own full time, never showing the empty picture.
void TestWebDiskOnline::backWaitsForTheParentsOwnAnswer()
{
    QFETCH(bool, answered);
    qint64 now = 1000;
    m_view->browser()->status()->setClock([&now] { return now; });
    openOrder({folder(77, QStringLiteral("output"))});
    answer(130102, {folder(78, QStringLiteral("camera01")), file(82, QStringLiteral("g"), QStringLiteral("exr"))});
    m_view->slotCellDoubleClicked(0, SkyDriveBrowser::ColName);
    QCOMPARE(m_requests.last().fileId, qint64(78));
    now += 20000;
    m_view->browser()->status()->checkTimeout();
    QVERIFY(m_view->browser()->isRefreshing());
    m_view->on_m_pushButtonBack_clicked();
    QCOMPARE(m_requests.last().fileId, qint64(77));
    QCOMPARE(m_disk->getListing_Online().path, QStringLiteral("u1/o1/output"));
    const QString refreshing = QStringLiteral("正在刷新……");
    // Past the folder's own time-out, short of the parent's.
    now += ListStatusRow::kTimeoutMs - 1;
    m_view->browser()->status()->checkTimeout();
    QVERIFY(m_view->browser()->isRefreshing());
    QCOMPARE(m_view->table()->item(0, SkyDriveBrowser::ColName)->text(), refreshing);
    QVERIFY(!m_view->emptyTip()->isVisibleTo(m_view));
    if (answered) {
        answer(130102, {folder(78, QStringLiteral("camera01")), file(82, QStringLiteral("g"), QStringLiteral("exr"))});
        QVERIFY(!m_view->browser()->isRefreshing());
        QCOMPARE(m_view->currentPath(), QStringLiteral("u1/o1/output"));
        QCOMPARE(m_view->browser()->rows().size(), 2);
        QCOMPARE(m_view->table()->item(0, SkyDriveBrowser::ColName)->text(), QStringLiteral("camera01"));
    } else {
        now += 1;
        m_view->browser()->status()->checkTimeout();
        QVERIFY(!m_view->browser()->isRefreshing());
        QCOMPARE(m_view->table()->item(0, SkyDriveBrowser::ColName)->text(), QStringLiteral("没有找到"));
    }
    QVERIFY(!m_view->emptyTip()->isVisibleTo(m_view));
}

void TestWebDiskOnline::folderOpenedWhileAListingLoads_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("opens");
    QTest::newRow("the listing shows") << "rows" << true;
    QTest::newRow("the folder is empty") << "empty" << true;
    QTest::newRow("the farm refuses it") << "refused" << true;
    QTest::newRow("no answer in time") << "timeout" << true;
    QTest::newRow("another listing asked first") << "back" << false;
    QTest::newRow("a file double-clicked") << "file" << false;
}

// A double click on a folder of the rows shown before, made while a large listing loads, opens
// that folder once the listing ends; the refreshing row itself opens nothing.
void TestWebDiskOnline::folderOpenedWhileAListingLoads()
{
    QFETCH(QString, ending);
    QFETCH(bool, opens);
    qint64 now = 1000;
    m_view->browser()->status()->setClock([&now] { return now; });
    openOrder({folder(77, QStringLiteral("output"))});
    answer(130102, {folder(78, QStringLiteral("big")), folder(79, QStringLiteral("camera01")),
                    file(81, QStringLiteral("note"), QStringLiteral("txt"))});
    m_view->slotCellDoubleClicked(0, SkyDriveBrowser::ColName);   // into "big"
    const int sent = m_requests.size();
    QCOMPARE(m_requests.last().fileId, qint64(78));
    QVERIFY(m_view->browser()->isRefreshing());
    // The table shows its refreshing row: a double click there is none on a folder.
    emit m_view->table()->cellDoubleClicked(0, SkyDriveBrowser::ColName);
    m_view->slotCellDoubleClicked(ending == QLatin1String("file") ? 2 : 1, SkyDriveBrowser::ColName);
    QCOMPARE(m_requests.size(), sent);
    if (ending == QLatin1String("rows")) {
        QJsonArray rows;
        for (int i = 0; i < 5000; ++i)
            rows.append(file(1000 + i, QStringLiteral("frame_%1").arg(i), QStringLiteral("exr")));
        answer(130102, rows);
    } else if (ending == QLatin1String("empty") || ending == QLatin1String("file")) {
        answer(130102, {});
    } else if (ending == QLatin1String("refused")) {
        answer(3, {});
    } else if (ending == QLatin1String("timeout")) {
        now += ListStatusRow::kTimeoutMs;
        m_view->browser()->status()->checkTimeout();
    } else {
        m_view->on_m_pushButtonBack_clicked();
        answer(130102, {folder(78, QStringLiteral("big")), folder(79, QStringLiteral("camera01"))});
    }
    const int expected = sent + (ending == QLatin1String("back") ? 1 : 0) + (opens ? 1 : 0);
    QTRY_COMPARE(m_requests.size(), expected);
    QTest::qWait(0);
    QCOMPARE(m_requests.size(), expected);
    if (opens) {
        QCOMPARE(m_requests.last().cmd, int(proto::webDisk::kList.cmd));
        QCOMPARE(m_requests.last().fileId, qint64(79));
        QCOMPARE(m_requests.last().farmId, 9);
        QCOMPARE(m_view->addressBar()->shownPath(), QStringLiteral("u1/o1/output/camera01/"));
        QVERIFY(m_view->browser()->isRefreshing());
    }
}

void TestWebDiskOnline::bodyThatIsNoArrayShowsTheEmptyFolder_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("folder: an object") << int(proto::webDisk::kList.cmd) << QByteArray(R"({"rows":[{"fileId":1}]})");
    QTest::newRow("folder: not JSON") << int(proto::webDisk::kList.cmd) << QByteArray("\x89PNG");
    QTest::newRow("folder: cut short") << int(proto::webDisk::kList.cmd) << QByteArray(R"([{"fileId":1,"name":"a")");
    QTest::newRow("folder: nothing") << int(proto::webDisk::kList.cmd) << QByteArray();
    QTest::newRow("root: a number") << int(proto::webDisk::kListBs.cmd) << QByteArray("42");
    QTest::newRow("by order: null") << int(proto::webDisk::kListBsPage.cmd) << QByteArray("null");
}

// A listing answered with a body that is no array lists nothing: the list is emptied and the view
// shows the empty folder (not "没有找到", which is the farm's refusal).
void TestWebDiskOnline::bodyThatIsNoArrayShowsTheEmptyFolder()
{
    QFETCH(int, cmd);
    QFETCH(QByteArray, body);
    openOrder({folder(77, QStringLiteral("output"))});
    answer(130102, {folder(78, QStringLiteral("a")), file(80, QStringLiteral("b"), QStringLiteral("png"))});
    QCOMPARE(m_disk->getFileList_Online().size(), 2);
    m_view->slotUpdate();
    QVERIFY(m_view->browser()->isRefreshing());
    const QString asked = m_disk->getListing_Online().path;
    QSignalSpy rows(m_ctrl, &CtrlSkyDrive_online::signalRecvData_OnlineSkyDrive);
    QSignalSpy failed(m_ctrl, &CtrlSkyDrive_online::signalRecvDataErr_OnlineSkyDrive);
    const int state = cmd == proto::webDisk::kList.cmd ? 130102 : 131102;
    const QByteArray packet = buildReplyPacket(m_sn, 0, proto::webDisk::kModule, cmd, kApril1, state, body);
    if (cmd == proto::webDisk::kList.cmd)
        m_ctrl->slotRecvSkyDriveData(packet, 9);
    else
        m_ctrl->slotRecvSkyDriveData_bs(packet, 9);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(rows.count(), 1);
    QCOMPARE(rows.at(0).at(0).toString(), asked);
    QVERIFY(rows.at(0).at(1).value<QList<RecvWebDiskFile_c>>().isEmpty());
    QVERIFY(m_disk->getFileList_Online().isEmpty());
    QVERIFY(!m_view->browser()->isRefreshing());
    QVERIFY(m_view->browser()->rows().isEmpty());
    QVERIFY(m_view->emptyTip()->isVisibleTo(m_view));
    QCOMPARE(m_view->counter()->text(), QStringLiteral("共0项"));
}

void TestWebDiskOnline::namesOfAnotherFolderAreDropped_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QJsonObject>("entry");
    QTest::addColumn<bool>("kept");
    const int list = proto::webDisk::kList.cmd, byOrder = proto::webDisk::kListBsPage.cmd;
    QTest::newRow("climbing file") << list << file(90, QStringLiteral("../../ESCAPE"), QStringLiteral("max")) << false;
    QTest::newRow("file of another folder") << list << file(90, QStringLiteral("maps/FOR-OTHER-FOLDER"), QStringLiteral("max")) << false;
    QTest::newRow("backslash") << list << file(90, QStringLiteral("..\\ESCAPE"), QStringLiteral("max")) << false;
    QTest::newRow("suffix with a slash") << list << file(90, QStringLiteral("a"), QStringLiteral("max/../../b")) << false;
    QTest::newRow("folder ..") << list << folder(90, QStringLiteral("..")) << false;
    QTest::newRow("folder .") << list << folder(90, QStringLiteral(".")) << false;
    QTest::newRow("by order: folder with a slash") << byOrder << folder(90, QStringLiteral("DD1/../x")) << false;
    QTest::newRow("by order: folder ..") << byOrder << folder(90, QStringLiteral("..")) << false;
    QTest::newRow("folder without a name") << list << folder(90, QString()) << false;
    QTest::newRow("file without a name or suffix") << list << file(90, QString(), QString()) << false;
    QTest::newRow("three dots") << list << folder(90, QStringLiteral("...")) << true;
    QTest::newRow("dots inside") << list << file(90, QStringLiteral("a..b"), QStringLiteral("max")) << true;
    QTest::newRow("by order: plain folder") << byOrder << folder(90, QStringLiteral("DD2")) << true;
}

// Entries carry only a name, and their path is built from the folder asked for: a name that
// leaves the folder or names another level is dropped and logged, and its folder is not noted.
void TestWebDiskOnline::namesOfAnotherFolderAreDropped()
{
    QFETCH(int, cmd);
    QFETCH(QJsonObject, entry);
    QFETCH(bool, kept);
    const QString asked = QStringLiteral("u1/o1/output");
    const QList<RecvWebDiskFile_c> got = listOnFarmNine(cmd, asked, {file(80, QStringLiteral("a"), QStringLiteral("png")), entry});
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(got.size(), kept ? 2 : 1);
    QCOMPARE(got.at(0).path, asked + QStringLiteral("/a.png"));
    QCOMPARE(m_disk->getFileList_Online().size(), got.size());
    QCOMPARE(m_disk->getPathById_Online(90, 9).id, kept && entry.value(QStringLiteral("fileOrDir")).toInt() == 1 ? qint64(90) : qint64(-1));
    const bool logged = std::any_of(m_listingLog.cbegin(), m_listingLog.cend(), [&](const QString &line) {
        return line.contains(asked) && line.contains(entry.value(QStringLiteral("name")).toString());
    });
    QCOMPARE(logged, !kept);
}

// A listing of `asked` on farm 9 holding `rows`, answered by the command's own reply: the rows the
// controller hands on; the log lines it wrote are in m_listingLog.
QList<RecvWebDiskFile_c> TestWebDiskOnline::listOnFarmNine(int cmd, const QString &asked, const QJsonArray &rows)
{
    m_disk->setListing_Online(++m_sn, asked);
    QSignalSpy handed(m_ctrl, &CtrlSkyDrive_online::signalRecvData_OnlineSkyDrive);
    {
        const LogCapture log(LogCapture::PassOn::None);
        const QByteArray packet = reply(cmd, cmd == proto::webDisk::kList.cmd ? 130102 : 131102, rows);
        if (cmd == proto::webDisk::kList.cmd)
            m_ctrl->slotRecvSkyDriveData(packet, 9);
        else
            m_ctrl->slotRecvSkyDriveData_bs(packet, 9);
        m_listingLog = log.lines();
    }
    if (handed.count() != 1) {
        QTest::qFail(qPrintable(QStringLiteral("%1 answers handed on, not one").arg(handed.count())), __FILE__, __LINE__);
        return {};
    }
    return handed.at(0).at(1).value<QList<RecvWebDiskFile_c>>();
}

void TestWebDiskOnline::foldersWithAHeldKeyAreDropped_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QJsonObject>("entry");
    QTest::addColumn<bool>("kept");
    const int list = proto::webDisk::kList.cmd, root = proto::webDisk::kListBs.cmd;
    QJsonObject otherFarm = folder(78, QStringLiteral("elsewhere"));
    otherFarm.insert(QStringLiteral("farmID"), 4);
    QTest::newRow("the listed folder's id") << list << folder(78, QStringLiteral("self")) << false;
    QTest::newRow("its parent's id") << list << folder(77, QStringLiteral("up")) << false;
    QTest::newRow("the order root's key") << list << folder(-1, QStringLiteral("root")) << false;
    QTest::newRow("entries naming their farm: the listed folder's key") << root << folder(78, QStringLiteral("self")) << false;
    QTest::newRow("entries naming their farm: its id on another farm") << root << otherFarm << true;
    QTest::newRow("a file with the listed folder's id") << list << file(78, QStringLiteral("same"), QStringLiteral("png")) << true;
    QTest::newRow("a sibling's id") << list << folder(79, QStringLiteral("moved")) << true;
}

// Folders are found by id and farm: a listed folder carrying the key of the folder asked for or of
// one above it is dropped and logged, and the folder and its parents keep their records.
void TestWebDiskOnline::foldersWithAHeldKeyAreDropped()
{
    QFETCH(int, cmd);
    QFETCH(QJsonObject, entry);
    QFETCH(bool, kept);
    const struct { const char *path; qint64 id; int farm; } line[] = {
        {"u1", -1, -1}, {"u1/o1", -1, 9}, {"u1/o1/output", 77, 9}, {"u1/o1/output/a", 78, 9}};
    for (const auto &f : line)
        m_disk->addPath_Online(QString::fromLatin1(f.path), f.id, 0, f.farm);
    m_disk->addPath_Online(QStringLiteral("u1/o1/output/b"), 79, 0, 9);
    const QString asked = QStringLiteral("u1/o1/output/a");
    const QList<RecvWebDiskFile_c> got = listOnFarmNine(cmd, asked, {file(80, QStringLiteral("x"), QStringLiteral("png")), entry});
    if (QTest::currentTestFailed())
        return;
    for (const auto &f : line) {
        const SkyDrivePath_c record = m_disk->getPathByName_Online(QString::fromLatin1(f.path));
        QCOMPARE(record.id, f.id);
        QCOMPARE(record.farmId, f.farm);
    }
    QCOMPARE(got.size(), kept ? 2 : 1);
    QCOMPARE(m_disk->getFileList_Online().size(), got.size());
    QCOMPARE(got.at(0).path, asked + QStringLiteral("/x.png"));
    const QString name = entry.value(QStringLiteral("name")).toString();
    if (kept && entry.value(QStringLiteral("fileOrDir")).toInt() == 1) {
        const int farm = entry.value(QStringLiteral("farmID")).toInt();
        QCOMPARE(m_disk->getPathById_Online(entry.value(QStringLiteral("fileId")).toInt(), farm).path, asked + QLatin1Char('/') + name);
    }
    // A held key is told with the folder asked for; an id of -1 (the order root's) names no folder
    // at all and is told as that, before any key is looked at.
    const bool noId = entry.value(QStringLiteral("fileId")).toDouble() < 0;
    const QString where = noId ? QStringLiteral("fileId为-1") : asked;
    const bool logged = std::any_of(m_listingLog.cbegin(), m_listingLog.cend(), [&](const QString &text) {
        return text.contains(where) && text.contains(name);
    });
    QCOMPARE(logged, !kept);
}

// The table's side: number and folder are noted and read as one, and a listing is stored only
// while it is the latest.
void TestWebDiskOnline::listingIsStoredOnlyWhileLatest()
{
    m_disk->setListing_Online(5, QStringLiteral("u1/o1/a"));
    const OnlineListing_c five = m_disk->getListing_Online();
    QCOMPARE(five.sn, 5);
    QCOMPARE(five.path, QStringLiteral("u1/o1/a"));
    RecvWebDiskFile_c entry;
    entry.fileId = 3;
    entry.path = QStringLiteral("u1/o1/a/x.png");
    m_disk->setListing_Online(6, QStringLiteral("u1/o1"));
    QVERIFY(!m_disk->storeListing_Online(5, {entry}, {SkyDrivePath_c{QStringLiteral("u1/o1/a/d"), 4, 0, 9}}));
    QCOMPARE(m_disk->getFileList_Online().size(), 0);
    QCOMPARE(m_disk->getPathById_Online(4, 9).id, qint64(-1));
    QVERIFY(m_disk->storeListing_Online(6, {entry}, {SkyDrivePath_c{QStringLiteral("u1/o1/d"), 4, 0, 9},
                                                     SkyDrivePath_c{QStringLiteral("u1/o1/d2"), 4, 0, 9}}));
    QCOMPARE(m_disk->getFileList_Online().size(), 1);
    // Matched by id and farm: the later record of the same folder wins.
    QCOMPARE(m_disk->getPathById_Online(4, 9).path, QStringLiteral("u1/o1/d2"));
}

void TestWebDiskOnline::backGoesUpThenToTheOrders()
{
    openOrder({folder(77, QStringLiteral("output"))});
    answer(130102, {folder(78, QStringLiteral("a"))});
    m_view->slotCellDoubleClicked(0, 0);
    answer(130102, {});
    QSignalSpy back(m_view, &FormSkyDrive_online::signalBackToOrderList);
    const int before = m_requests.size();
    m_view->on_m_pushButtonBack_clicked();
    QCOMPARE(back.count(), 0);
    QCOMPARE(m_requests.size(), before + 1);
    QCOMPARE(m_requests.last().fileId, qint64(77));
    answer(130102, {folder(78, QStringLiteral("a"))});
    m_view->on_m_pushButtonBack_clicked();
    QCOMPARE(back.count(), 1);
}

void TestWebDiskOnline::downloadRowsBelowResultDir()
{
    platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("ResultDir"),
                             QStringLiteral("/data/res"));
    QList<RecvWebDiskFile_c> files;
    RecvWebDiskFile_c a;
    a.fileId = 80;
    a.fileOrDir = 0;
    a.path = QStringLiteral("o1/output/a.png");
    a.farmID = 3;
    RecvWebDiskFile_c sub = a;
    sub.fileId = 78;
    sub.fileOrDir = 1;
    sub.path = QStringLiteral("o1/output/sub");
    m_view->slotRecvData(QStringLiteral("o1/output"), {a, sub}, QStringLiteral("2016-04-01"));
    m_view->browser()->selectAll(true);
    m_view->on_m_pushButtonOnlineSkyDriveDownload_clicked();
    const QList<FileDownloadInfo_c> stored = m_db->readDownloadFileInfo(QStringLiteral("u1"), 10, 0);
    QCOMPARE(stored.size(), 2);
    QMap<QString, FileDownloadInfo_c> byPath;
    for (const FileDownloadInfo_c &row : stored)
        byPath.insert(row.localpath, row);
    QCOMPARE(byPath.keys(), (QStringList{QStringLiteral("/data/res/o1/output/a.png"), QStringLiteral("/data/res/o1/output/sub")}));
    const FileDownloadInfo_c fileRow = byPath.value(QStringLiteral("/data/res/o1/output/a.png"));
    const FileDownloadInfo_c folderRow = byPath.value(QStringLiteral("/data/res/o1/output/sub"));
    QCOMPARE(fileRow.type, 1);
    QCOMPARE(folderRow.type, 0);
    for (const FileDownloadInfo_c &row : stored) {
        QCOMPARE(row.onoroff, 0);
        QCOMPARE(row.farmId, 3);
    }
    QCOMPARE(fileRow.id, qint64(80));
    QCOMPARE(fileRow.filename, QStringLiteral("a.png"));
    // A Windows-form folder goes through the path map; with or without its final backslash.
    QCOMPARE(FormSkyDrive_online::localPathOf(QStringLiteral("/data/res/"), QStringLiteral("o1/output/a.png")),
             QStringLiteral("/data/res/o1/output/a.png"));
}

void TestWebDiskOnline::unsafeEntriesQueueNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("dot dot") << "o1/output/../x";
    QTest::newRow("dot dot at the front") << "../x";
    QTest::newRow("absolute") << "/etc/passwd";
    QTest::newRow("drive prefix") << "C:/Windows/x.png";
    QTest::newRow("backslash climbs") << "o1\\..\\..\\x";
}

void TestWebDiskOnline::unsafeEntriesQueueNothing()
{
    QFETCH(QString, path);
    platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("ResultDir"),
                             m_env->root() + QStringLiteral("/res"));
    RecvWebDiskFile_c f;
    f.fileId = 80;
    f.path = path;
    f.farmID = 3;
    QCOMPARE(FormSkyDrive_online::localPathOf(m_env->root() + QStringLiteral("/res"), path), QString());
    m_view->slotRecvData(QStringLiteral("o1/output"), {f}, QString());
    m_view->browser()->selectAll(true);
    ModalAnswer answers({0, 0});
    QSignalSpy batch(m_view, &FormSkyDrive_online::signalDownload_batch);
    QSignalSpy one(m_view, &FormSkyDrive_online::signalDownload);
    m_view->on_m_pushButtonOnlineSkyDriveDownload_clicked();
    m_view->slotDownload(0);   // the row menu's download says so too
    QCOMPARE(batch.count(), 0);
    QCOMPARE(one.count(), 0);
    QCOMPARE(answers.seen.size(), 2);
    QVERIFY(answers.seen.at(0).text.contains(QStringLiteral("不安全")));
    QVERIFY(answers.seen.at(1).text.contains(QStringLiteral("不安全")));
    QVERIFY(m_db->readDownloadFileInfo(QStringLiteral("u1"), 10, 0).isEmpty());
}

void TestWebDiskOnline::nothingTickedSaysSo()
{
    openOrder({folder(77, QStringLiteral("output"))});
    answer(130102, {file(80, QStringLiteral("a"), QStringLiteral("png"))});
    ModalAnswer answers({0});
    QSignalSpy batch(m_view, &FormSkyDrive_online::signalDownload_batch);
    m_view->on_m_pushButtonOnlineSkyDriveDownload_clicked();
    QCOMPARE(answers.seen.size(), 1);
    QCOMPARE(answers.seen.at(0).title, QStringLiteral("下载"));
    QCOMPARE(answers.seen.at(0).text, QStringLiteral("您尚未选中要下载的文件。"));
    QCOMPARE(answers.seen.at(0).buttons, QStringList{QStringLiteral("知道了")});
    QCOMPARE(batch.count(), 0);
}

// From the first paint on the tool row stands as a listing with nothing ticked leaves it: opening
// an order's results and the listing's arrival move and change no button.
void TestWebDiskOnline::toolRowStandsStillWhileTheListingLoads()
{
    m_view->resize(1240, 700);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    const QWidget *row = m_view->findChild<QWidget *>(QStringLiteral("m_widgetOnlineSkyDrive_1"));
    const QStringList first = toolRowLooks(m_view, row);
    printToolRow("first paint", first);
    m_view->slotMoveToSkyDriveByOrder(QStringLiteral("o1"), 9);
    QVERIFY(m_view->browser()->isRefreshing());
    settleLayouts();
    QCOMPARE(toolRowLooks(m_view, row), first);
    answer(130102, {folder(77, QStringLiteral("output"))});
    QVERIFY(m_view->browser()->isRefreshing());
    settleLayouts();
    QCOMPARE(toolRowLooks(m_view, row), first);
    QJsonArray rows;
    for (int i = 1; i <= 200; ++i)
        rows.append(file(100 + i, QStringLiteral("frame_%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("exr")));
    answer(130102, rows);
    settleLayouts();
    QCOMPARE(m_view->browser()->rowCount(), 200);
    const QStringList shown = toolRowLooks(m_view, row);
    printToolRow("listing shown", shown);
    QCOMPARE(shown, first);
}

void TestWebDiskOnline::screenshot_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh-cn") << QStringLiteral("zh-cn");
    QTest::newRow("en-us") << QStringLiteral("en-us");
}

void TestWebDiskOnline::screenshot()
{
    QFETCH(QString, language);
    QTranslator translator;
    if (language == QLatin1String("en-us")) {
        QVERIFY(translator.load(QStringLiteral(KORVANE_QM)));
        QCoreApplication::installTranslator(&translator);
    }
    const auto removeTranslator = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    // Texts are set as the view is built: build it under the language.
    delete m_view;
    m_requests.clear();
    makeView();
    openOrder({folder(77, QStringLiteral("output"))});
    QJsonArray rows{folder(78, QStringLiteral("camera01")), folder(79, QStringLiteral("camera02"))};
    for (int i = 1; i <= 4; ++i)
        rows.append(file(80 + i, QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("png"), 4096 * i));
    rows.append(file(90, QStringLiteral("scene"), QStringLiteral("max"), 52428800, QStringLiteral("2016-03-28 09:00:00")));
    answer(130102, rows);
    m_view->browser()->cellClicked(3, SkyDriveBrowser::ColCheck, Qt::NoModifier);
    m_view->browser()->cellClicked(4, SkyDriveBrowser::ColCheck, Qt::NoModifier);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    if (language == QLatin1String("en-us")) {
        QStringList texts{m_view->downloadButton()->text(), m_view->counter()->text(),
                          m_view->findChild<QPushButton *>(QStringLiteral("m_pushButtonBack"))->text()};
        for (int c = 2; c < 5; ++c)
            texts << m_view->table()->horizontalHeaderItem(c)->text();
        for (const QString &t : texts)
            QVERIFY2(!hasChinese(t), qPrintable(t));
    }
    QVERIFY(keepScreenshot(m_view, QStringLiteral("webdisk-online-") + language + QStringLiteral(".png")));
}

QTEST_MAIN(TestWebDiskOnline)
#include "tst_WebDiskOnline.moc"
