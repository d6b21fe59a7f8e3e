// A project's web disk and its result disk: both pages, their controllers and the browser base
// together, with the request builders played by the test (each request stores its sequence
// number and folder as the real ones do) and the replies built as the farm sends them; an upload
// from the disk through the upload window to the builder's ask for upload ids.

#include "CommonFunc.h"
#include "CtrlSkyDrive_offline.h"
#include "CtrlSkyDrive_offline_result.h"
#include "CtrlUploadProjectFile.h"
#include "DataBase.h"
#include "Dialog.h"
#include "FileDownloadTable.h"
#include "FileDrop.h"
#include "FormAddress.h"
#include "FormSkyDrive_offline.h"
#include "FormSkyDrive_offline_result.h"
#include "FormUploadProjectFile.h"
#include "HeaderViewSkyDrive.h"
#include "ListStatusRow.h"
#include "LogCapture.h"
#include "ModalAnswer.h"
#include "PackageHead.h"
#include "ProjectTable.h"
#include "Protocol.h"
#include "QtRegistry.h"
#include "Screenshots.h"
#include "SendProcess_WebDisk.h"
#include "SkyDriveBrowser.h"
#include "SkyDriveTable.h"
#include "TablesProcess.h"
#include "TempEnv.h"
#include "ToolRowLooks.h"
#include "WebDiskMode.h"
#include "WebDiskModeHost.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextEdit>
#include <QTranslator>
#include <QUrl>
#include <QtTest>

#include <memory>

// QVariant has to know QList<qint64>: the ids column of commitRule and the arguments QSignalSpy
// records from signalCommitJob_multi are both read back through one. init() adds the registration
// at run time.
Q_DECLARE_METATYPE(QList<qint64>)

namespace {

// One listing request as a page sent it. The lambdas in init() fill it by a brace list in exactly
// this order of fields, so a field put in between or moved changes what those lists mean without
// any error where the types still fit.
struct Request
{
    // True for the result disk's page. Both pages append to the same list, so this tells apart two
    // requests that may carry equal ids.
    bool results = false;
    qint64 fileId = 0;
    int sortField = 0;
    int orderBy = 0;
    int searchField = 0;
    QString searchValue;
    int farmId = -1;
};

// A file row as the farm's listing holds it: fileOrDir is 0 and the suffix stands apart from the
// name. farmID is 99 on purpose: the tests deliver replies for farm 3 or 4, so a 99 turning up in
// an entry would show that the body's value had been taken.
QJsonObject file(qint64 id, const QString &name, const QString &suffix, qint64 size = 1536)
{
    return QJsonObject{{QStringLiteral("fileId"), id}, {QStringLiteral("fileOrDir"), 0}, {QStringLiteral("name"), name},
                       {QStringLiteral("suffix"), suffix}, {QStringLiteral("size"), size},
                       {QStringLiteral("modifyTime"), QStringLiteral("2016-04-01 10:20:30")}, {QStringLiteral("farmID"), 99}};
}

// A folder row: fileOrDir is 1, and there is neither a suffix nor a size key, so the reader of the
// listing has to cope with both being absent. The farm is again 99, which no test delivers from.
QJsonObject folder(qint64 id, const QString &name)
{
    return QJsonObject{{QStringLiteral("fileId"), id}, {QStringLiteral("fileOrDir"), 1}, {QStringLiteral("name"), name},
                       {QStringLiteral("modifyTime"), QStringLiteral("2016-03-30 08:00:00")}, {QStringLiteral("farmID"), 99}};
}

// A ready entry for tests that go past the reply and hand entries straight to the table or to
// downloadRecords(). The dot is added just when there is a suffix: "a" with "max" gives P1/a.max,
// "notes" without one gives P1/notes. Callers that test another path overwrite it afterwards.
RecvWebDiskFile_c entry(qint64 id, int fileOrDir, const QString &name, const QString &suffix, int farm = 3)
{
    RecvWebDiskFile_c f;
    f.fileId = id;
    f.fileOrDir = fileOrDir;
    f.name = name;
    f.suffix = suffix;
    f.farmID = farm;
    f.path = QStringLiteral("P1/") + name + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    return f;
}

// The window as the web disks' mode sees it: its dialogs are only recorded.
class UploadHost : public WebDiskModeHost
{
public:
    // Parent of the dialogs and pages a test creates, so they are deleted together with the host.
    // The host therefore has to be declared before the objects that work with those pages.
    QWidget window;
    // Pointers in the order the mode asked for them; the dialogs belong to window, not to this
    // list.
    QList<Dialog *> shown;

    bool isOnline() const override { return true; }
    QWidget *dialogParent() override { return &window; }
    // Recording instead of showing lets the click that opens the upload window return at once, so
    // the test can look at the page behind it without a dialog to close.
    void showCentred(Dialog *dialog) override { shown << dialog; }
    void showProjectDiskPage() override {}
    void openProjectJob(const RecvProjectList_c &, const QList<qint64> &, bool) override {}
};

// Noon local time, in milliseconds since the epoch, used as the time of the replies built here. It
// is the same day as the modify time of the rows from file(), while those from folder() are two
// days older.
const qint64 kApril1 = QDateTime(QDate(2016, 4, 1), QTime(12, 0)).toMSecsSinceEpoch();

} // namespace

// Each test gets two pages, two controllers and one set of tables on a temporary database. A
// page's request signal ends in a lambda that stores a fresh number in the table and records the
// request; the test then builds a reply with that number, gives it to the controller, and the
// controller's signals bring the result back to the page. Downloads go the other way, from page to
// controller to the database. Since nothing is answered by itself, a test can stop at any point
// between request and reply and check what the page does meanwhile.
class TestProjectDisk : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init() and cleanup() around each test function and around each data row, so rows
    // share no database, page or recorded request.
    void init();
    void cleanup();
    void listingRegistersFoldersAndPaths();
    void listingFailuresEndInNotFound_data();
    void listingFailuresEndInNotFound();
    void staleRepliesChangeNothing();
    void unansweredListingEndsInNotFound();
    void unregisteredPathSendsNothing();
    void twoDisksKeepTheirRootsAndFarms();
    void sortAndSearchRequests();
    void uploadGoesIntoTheSearchedFolder_data();
    void uploadGoesIntoTheSearchedFolder();
    void emptyFolderSaysSo();
    void textRowGreysTheHeaderBox_data();
    void textRowGreysTheHeaderBox();
    void nothingActsWhileAListingIsOut();
    void singleDownload_data();
    void singleDownload();
    void batchWithOneFileOnDiskAsksOnce();
    void downloadsGoBelowTheUsersFolder();
    void unsafeEntriesQueueNothing_data();
    void unsafeEntriesQueueNothing();
    void commitRule_data();
    void commitRule();
    void deletionsGoOneAfterAnother();
    void deletionConfirmedWhileTheQueueRuns();
    void unansweredDeletionTellsWhatStayed();
    void resultDiskOffersOnlyDownload();
    void toolRowStandsStillWhileTheListingLoads_data();
    void toolRowStandsStillWhileTheListingLoads();
    void screenshot_data();
    void screenshot();

private:
    QByteArray reply(int module, int cmd, int state, const QByteArray &body, int sn) const;
    // A negative sn stands for the number of the latest request, m_sn; stale replies are made by
    // passing an older one.
    QByteArray listing(int state, const QJsonArray &rows, int sn = -1) const;
    void answer(const QJsonArray &rows, int state = 4200);
    void answerResults(const QJsonArray &rows, int state = 4200);
    // Render type 2 goes with .max scenes and 1 with Maya in the rows of commitRule; the other
    // tests keep the default 2.
    void openFiles(const QJsonArray &rootRows, int renderType = 2);
    void openResults(const QJsonArray &rootRows);
    void tick(const QList<int> &rows);

    // Holds the folder the database file and the downloads lie in, so it is made first and
    // released last.
    std::unique_ptr<TempEnv> m_env;
    DataBase *m_db = nullptr;
    TablesProcess *m_tables = nullptr;
    // Belongs to m_tables and is not deleted here. Both pages and the request lambdas share it: it
    // keeps the request numbers, the current folders, the known paths and the stored listings of
    // the two disks.
    SkyDriveTable *m_disk = nullptr;
    CtrlSkyDrive_offline *m_ctrl = nullptr;
    CtrlSkyDrive_offline_result *m_resultCtrl = nullptr;
    FormSkyDrive_offline *m_view = nullptr;
    FormSkyDrive_offline_result *m_results = nullptr;
    // Requests of both pages in the order they were sent. They wait here until the test answers.
    QList<Request> m_requests;
    // Entries whose deletion was asked for, one for each request sent; its size shows how far the
    // page's delete queue has got.
    QList<RecvWebDiskFile_c> m_deletes;
    RecvProjectList_c m_project;
    // One counter for listings, root ids and deletions of both disks, so a reply built with m_sn
    // answers the latest request whatever its kind. init() does not reset it, so tests have to
    // work with differences such as m_sn - 1 and not with fixed values.
    int m_sn = 100;
};

// The order follows who needs whom: the environment gives the database its folder, the tables get
// the database, and controllers and pages get the tables. The connections come last, when both
// ends exist.
void TestProjectDisk::init()
{
    qRegisterMetaType<QList<qint64>>();
    m_env = std::make_unique<TempEnv>();
    m_db = new DataBase(m_env->root() + QStringLiteral("/qd4_2.db"));
    m_tables = new TablesProcess;
    m_tables->setDataBase(m_db);
    // The same user name goes to the downloads table, both controllers and both pages. It becomes
    // a folder of the local path, as in res/alice/P1/a.max, and the tests read the download
    // records back by it.
    m_tables->getFileDownloadTable()->setUserName(QStringLiteral("alice"));
    m_disk = m_tables->getSkyDriveTable();
    m_ctrl = new CtrlSkyDrive_offline;
    m_ctrl->setTable(m_tables);
    m_ctrl->setUserName(QStringLiteral("alice"));
    m_resultCtrl = new CtrlSkyDrive_offline_result;
    m_resultCtrl->setTable(m_tables);
    m_resultCtrl->setUserName(QStringLiteral("alice"));
    m_view = new FormSkyDrive_offline;
    m_view->resize(1100, 600);
    m_view->setUserName(QStringLiteral("alice"));
    m_view->setSkyDriveTable(m_disk);
    m_results = new FormSkyDrive_offline_result;
    m_results->resize(1100, 600);
    m_results->setUserName(QStringLiteral("alice"));
    m_results->setSkyDriveTable(m_disk);
    m_requests.clear();
    m_deletes.clear();
    m_project = RecvProjectList_c();
    // The project id is also the name of the disk's root folder, so paths begin with P1 on both
    // disks.
    m_project.PROJECT_SEQ_ID = QStringLiteral("P1");
    m_project.RENDER_TYPE = 2;
    // The builders' part: each request stores its number and folder.
    connect(m_view, &FormSkyDrive_offline::signalSendSkyDriveRequest_Offline, this,
            [this](qint64 id, int, int, int, int sort, int order, int field, QString value, int, int farm) {
                // A reply counts just when it carries this stored number. The folder's path is
                // looked up by id, and the rows of the answer are placed below it: with id 10
                // known as P1/a, a file c.png becomes P1/a/c.png. An id without a record would
                // leave the answer without its folder.
                m_disk->setSn_Offline(++m_sn);
                m_disk->setPath_Offline(m_disk->getPathById_Offline(id).path);
                m_requests.append({false, id, sort, order, field, value, farm});
            });
    connect(m_results, &FormSkyDrive_offline_result::signalSendSkyDriveRequest_Offline, this,
            [this](qint64 id, int, int, int, int sort, int order, int field, QString value, int, int farm) {
                // The result disk has its own number and path in the table. Storing them in the
                // project disk's place would make the two pages' listings cancel each other when
                // both are out.
                m_disk->setSn_OfflineResult(++m_sn);
                m_disk->setPath_OfflineResult(m_disk->getPathById_OfflineResult(id).path);
                m_requests.append({true, id, sort, order, field, value, farm});
            });
    // The root's id is asked for by project id, before any folder can be listed. Its number is
    // kept apart from the listing's and read back with getSn_ProjectFileId() when a test answers.
    connect(m_view, &FormSkyDrive_offline::signalSendGetProjectId, this, [this](QString p) { m_disk->setSn_ProjectFileId(p, ++m_sn); });
    connect(m_results, &FormSkyDrive_offline_result::signalSendGetProjectResultId, this,
            [this](QString p) { m_disk->setSn_ProjectResultFileId(p, ++m_sn); });
    // A deletion is recorded but not answered, so the page's queue stands still until the test
    // sends a result with this number.
    connect(m_view, &FormSkyDrive_offline::signalDelete, this, [this](RecvWebDiskFile_c f) {
        m_disk->setSn_RemoveOffline(++m_sn);
        m_deletes.append(f);
    });
    // From here the replies' way back: the controller decodes a packet and its signals fill the
    // page or end its wait.
    connect(m_ctrl, &CtrlSkyDrive_offline::signalRecvData_OfflineSkyDrive, m_view, &FormSkyDrive_offline::slotRecvData);
    connect(m_ctrl, &CtrlSkyDrive_offline::signalRecvDataErr_OfflineSkyDrive, m_view, &FormSkyDrive_offline::slotRecvDataErr);
    connect(m_ctrl, &CtrlSkyDrive_offline::signalRecvProjectId, m_view, &FormSkyDrive_offline::slotRecvProjectId);
    connect(m_ctrl, &CtrlSkyDrive_offline::signalRecvRemoveResult_OfflineSkyDrive, m_view, &FormSkyDrive_offline::slotRecvRemoveResult);
    // Downloads run the opposite way, page to controller, so singleDownload can call the page's
    // slot and watch the controller's signals. Committing is left unwired, as commitRule checks
    // both ends apart; uploading is wired in its own test.
    connect(m_view, &FormSkyDrive_offline::signalDownload_batch, m_ctrl, &CtrlSkyDrive_offline::slotDownload_batch);
    connect(m_view, &FormSkyDrive_offline::signalDownload, m_ctrl, &CtrlSkyDrive_offline::slotDownload_OfflineSkyDrive);
    // The same pairs for the result disk. There is no connection for deletion results, since that
    // page has no delete button.
    connect(m_resultCtrl, &CtrlSkyDrive_offline_result::signalRecvData_OfflineSkyDrive, m_results, &FormSkyDrive_offline_result::slotRecvData);
    connect(m_resultCtrl, &CtrlSkyDrive_offline_result::signalRecvDataErr_OfflineSkyDrive, m_results,
            &FormSkyDrive_offline_result::slotRecvDataErr);
    connect(m_resultCtrl, &CtrlSkyDrive_offline_result::signalRecvProjectResultId, m_results,
            &FormSkyDrive_offline_result::slotRecvProjectId);
    connect(m_results, &FormSkyDrive_offline_result::signalDownload_batch, m_resultCtrl, &CtrlSkyDrive_offline_result::slotDownload_batch);
    connect(m_results, &FormSkyDrive_offline_result::signalDownload, m_resultCtrl,
            &CtrlSkyDrive_offline_result::slotDownload_OfflineSkyDrive);
}

// Taken down in the opposite order: the pages and controllers use the tables, the tables use the
// database, and the database file lies in the environment's folder, which goes last.
void TestProjectDisk::cleanup()
{
    delete m_view;
    delete m_results;
    delete m_ctrl;
    delete m_resultCtrl;
    delete m_tables;
    delete m_db;
    m_env.reset();
}

// The number comes last here but first in buildReplyPacket, so take care when adding a call. The
// pairs used below are 13/420 for a listing, 13/427 and 13/428 for the root ids of the two disks,
// and 14/1404 for a deletion.
QByteArray TestProjectDisk::reply(int module, int cmd, int state, const QByteArray &body, int sn) const
{
    return buildReplyPacket(sn, 0, module, cmd, kApril1, state, body);
}

// Builds the array body from the rows, so an empty list gives "[]", a good listing of an empty
// folder and not a failure.
QByteArray TestProjectDisk::listing(int state, const QJsonArray &rows, int sn) const
{
    return reply(13, 420, state, QJsonDocument(rows).toJson(QJsonDocument::Compact), sn < 0 ? m_sn : sn);
}

// Delivers the listing as farm 3's link would. The number is the current m_sn, so call it before
// anything else sends a request; after that it would answer the wrong one.
void TestProjectDisk::answer(const QJsonArray &rows, int state)
{
    m_ctrl->slotRecvSkyDriveData(listing(state, rows), 3);
}

// Farm 4 here against 3 for the project disk: an entry that took its farm from the other disk
// shows up by the number alone.
void TestProjectDisk::answerResults(const QJsonArray &rows, int state)
{
    m_resultCtrl->slotRecvSkyDriveData(listing(state, rows), 4);
}

// Opens the disk in its two steps: the root's id is asked for and answered with 777, which makes
// the page ask for folder 777, and that listing is answered with rootRows. A check that fails in
// here leaves just this helper; QtTest records the failure, but the calling test goes on.
void TestProjectDisk::openFiles(const QJsonArray &rootRows, int renderType)
{
    m_project.RENDER_TYPE = renderType;
    // The project list holds the project: the root's answer names it again.
    m_tables->getProjectTable()->updateProjectList({m_project});
    // The page waits from this call on, although the first listing request goes out later, once
    // the root's id is known.
    m_view->slotInitProjectInfo(m_project);
    QVERIFY(m_view->browser()->isRefreshing());
    // The number is read back from the table, where the root request has a place of its own. The
    // farm handed in beside the reply must reappear in the listing request, which is checked
    // below.
    m_ctrl->slotRecvSkyDriveData(reply(13, 427, 4240, "{\"id\":777}", m_disk->getSn_ProjectFileId()), 3);
    QVERIFY(!m_requests.isEmpty());
    QCOMPARE(m_requests.last().fileId, qint64(777));
    QCOMPARE(m_requests.last().farmId, 3);
    answer(rootRows);
}

// The result disk's way in: command 428 with state 4250 instead of 427 with 4240, root 900 and
// farm 4. It opens m_project as it stands, so changes to the project have to be made before the
// call.
void TestProjectDisk::openResults(const QJsonArray &rootRows)
{
    m_results->slotInitProjectInfo(m_project);
    m_resultCtrl->slotRecvSkyDriveData(reply(13, 428, 4250, "{\"id\":900}", m_disk->getSn_ProjectResultFileId()), 4);
    QVERIFY(!m_requests.isEmpty());
    QCOMPARE(m_requests.last().fileId, qint64(900));
    QVERIFY(m_requests.last().results);
    answerResults(rootRows);
}

// Clicks the boxes one after another with no key held, so earlier ticks stay: tick({0, 1}) leaves
// two rows ticked. Rows count as shown, starting at 0.
void TestProjectDisk::tick(const QList<int> &rows)
{
    for (int row : rows)
        m_view->browser()->cellClicked(row, SkyDriveBrowser::ColCheck, Qt::NoModifier);
}

// ---- listing -------------------------------------------------------------------------------------

void TestProjectDisk::listingRegistersFoldersAndPaths()
{
    // Two files share the name b, one with a suffix and one without, so the paths must differ by
    // the suffix alone.
    openFiles({folder(10, QStringLiteral("a")), file(11, QStringLiteral("b"), QStringLiteral("max")),
               file(12, QStringLiteral("b"), QString())});
    QCOMPARE(m_view->currentPath(), QStringLiteral("P1"));
    const QList<SkyDriveListRow_c> rows = m_view->browser()->rows();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).file.path, QStringLiteral("P1/a"));
    QCOMPARE(rows.at(1).file.path, QStringLiteral("P1/b.max"));
    // No suffix: the bare name, no dot.
    QCOMPARE(rows.at(2).file.path, QStringLiteral("P1/b"));
    // The link's farm, whatever the body says.
    QCOMPARE(rows.at(1).file.farmID, 3);
    // Taking in the listing registered its folders by path, with id and farm. Going to a folder by
    // path depends on that record, as unregisteredPathSendsNothing shows from the other side.
    const SkyDrivePath_c a = m_disk->getPathByName_Offline(QStringLiteral("P1/a"));
    QCOMPARE(a.id, qint64(10));
    QCOMPARE(a.farmId, 3);
    QCOMPARE(m_view->addressBar()->shownPath(), QStringLiteral("P1/"));
    QCOMPARE(m_view->table()->item(1, SkyDriveBrowser::ColTime)->text(), QStringLiteral("10:20:30"));
    QCOMPARE(m_view->counter()->text(), QStringLiteral("共3项"));
    // A double click opens the folder by its id and farm.
    m_view->slotCellDoubleClicked(0, SkyDriveBrowser::ColName);
    QCOMPARE(m_requests.last().fileId, qint64(10));
    QCOMPARE(m_requests.last().farmId, 3);
    QCOMPARE(m_view->addressBar()->shownPath(), QStringLiteral("P1/a/"));
    // The reply holds just the name c; the P1/a in front comes from the folder stored when the
    // request went out.
    answer({file(20, QStringLiteral("c"), QStringLiteral("png"))});
    QCOMPARE(m_view->currentPath(), QStringLiteral("P1/a"));
    QCOMPARE(m_view->browser()->rows().at(0).file.path, QStringLiteral("P1/a/c.png"));
    // A double click on a file does nothing.
    const int before = m_requests.size();
    m_view->slotCellDoubleClicked(0, SkyDriveBrowser::ColName);
    QCOMPARE(m_requests.size(), before);
}

// The packet column holds a keyword and not the bytes: a reply needs the number of the request it
// answers, which is not known until the test has opened the disk and asked again.
void TestProjectDisk::listingFailuresEndInNotFound_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<bool>("listKept");
    QTest::newRow("4201 of this request") << QByteArray("4201") << true;
    QTest::newRow("an object body") << QByteArray("object") << true;
    QTest::newRow("not JSON") << QByteArray("garbage") << true;
    QTest::newRow("an array of numbers") << QByteArray("numbers") << true;
    QTest::newRow("shorter than a header") << QByteArray("short") << true;
    QTest::newRow("another state") << QByteArray("4299") << true;
}

void TestProjectDisk::listingFailuresEndInNotFound()
{
    QFETCH(QByteArray, packet);
    openFiles({folder(10, QStringLiteral("a")), file(11, QStringLiteral("b"), QStringLiteral("max"))});
    // A second request for a folder already listed. The replies built below carry its number, so
    // they are judged by their state and body and not dropped as stale.
    m_view->slotUpdateOfflineSkyDrive();
    QVERIFY(m_view->browser()->isRefreshing());
    // Three of the packets have a good state and number and fail in the body: an object where an
    // array is due, an array cut off in the middle, and an array whose elements are no objects.
    // "short" keeps the first 20 bytes of an otherwise good packet.
    QByteArray bytes;
    if (packet == "4201")
        bytes = listing(4201, {});
    else if (packet == "object")
        bytes = reply(13, 420, 4200, "{\"rows\":[]}", m_sn);
    else if (packet == "garbage")
        bytes = reply(13, 420, 4200, "[{\"fileId\":", m_sn);
    else if (packet == "numbers")
        bytes = reply(13, 420, 4200, "[1,2]", m_sn);
    else if (packet == "short")
        bytes = listing(4200, {}).left(20);
    else
        bytes = listing(4299, {});
    m_ctrl->slotRecvSkyDriveData(bytes, 3);
    QVERIFY(!m_view->browser()->isRefreshing());
    // The text stands in a table row of its own that is no entry, so the table has one row while
    // rows() is empty.
    QCOMPARE(m_view->table()->rowCount(), 1);
    QCOMPARE(m_view->table()->item(0, SkyDriveBrowser::ColName)->text(), QStringLiteral("没有找到"));
    QVERIFY(m_view->browser()->rows().isEmpty());
    // The stored listing is the last good one: a bad reply never empties it.
    QCOMPARE(m_disk->getFileList_Offline().size(), 2);
}

void TestProjectDisk::staleRepliesChangeNothing()
{
    openFiles({folder(10, QStringLiteral("a"))});
    // The number of the root listing, which has been answered already; the refresh below stores a
    // higher one.
    const int stale = m_sn;
    m_view->slotUpdateOfflineSkyDrive();   // a newer request is stored
    QSignalSpy rows(m_ctrl, &CtrlSkyDrive_offline::signalRecvData_OfflineSkyDrive);
    QSignalSpy errors(m_ctrl, &CtrlSkyDrive_offline::signalRecvDataErr_OfflineSkyDrive);
    m_ctrl->slotRecvSkyDriveData(listing(4200, {folder(99, QStringLiteral("late"))}, stale), 3);
    m_ctrl->slotRecvSkyDriveData(listing(4201, {}, stale), 3);
    QCOMPARE(rows.count(), 0);
    QCOMPARE(errors.count(), 0);
    // An id without a record gives back id -1. The folder in the late reply must not be
    // registered, or its path could be opened later.
    QCOMPARE(m_disk->getPathById_Offline(99).id, qint64(-1));
    // The wait belongs to the newer request, so a late failure must not end it any more than a
    // late listing may fill the table.
    QVERIFY(m_view->browser()->isRefreshing());
    // A root id of an older request, or one that is no number, changes nothing either.
    QSignalSpy roots(m_ctrl, &CtrlSkyDrive_offline::signalRecvProjectId);
    // Number 500 is set by hand so that the two replies differ in one point each: 499 has a good
    // id but the wrong number, 500 has the right number but its id is a string.
    m_disk->setSn_ProjectFileId(QStringLiteral("P1"), 500);
    m_ctrl->slotRecvSkyDriveData(reply(13, 427, 4240, "{\"id\":1}", 499), 3);
    m_ctrl->slotRecvSkyDriveData(reply(13, 427, 4240, "{\"id\":\"1\"}", 500), 3);
    QCOMPARE(roots.count(), 0);
    // Counted from the start of the test: the two late listings left it at 0, so the one error
    // comes from the root replies.
    QCOMPARE(errors.count(), 1);
}

void TestProjectDisk::unansweredListingEndsInNotFound()
{
    qint64 now = 1000;
    // The clock reads the local variable by reference, so raising now moves the page's time
    // without waiting. It is set before the disk opens, so the start of the wait is measured by
    // the same clock.
    m_view->browser()->status()->setClock([&now] { return now; });
    openFiles({folder(10, QStringLiteral("a"))});
    m_view->slotUpdateOfflineSkyDrive();
    // One millisecond short of the limit the page still waits, and at the limit itself it gives
    // up. The refresh began at 1000, so the two checks fall at 1000 + kTimeoutMs - 1 and 1000 +
    // kTimeoutMs.
    now += ListStatusRow::kTimeoutMs - 1;
    m_view->browser()->status()->checkTimeout();
    QVERIFY(m_view->browser()->isRefreshing());
    now += 1;
    m_view->browser()->status()->checkTimeout();
    QVERIFY(!m_view->browser()->isRefreshing());
    QCOMPARE(m_view->table()->item(0, SkyDriveBrowser::ColName)->text(), QStringLiteral("没有找到"));
}

// Without a record there is no id to ask the farm for. The page must show its failure text at
// once, since a wait would have no reply to end it.
void TestProjectDisk::unregisteredPathSendsNothing()
{
    openFiles({folder(10, QStringLiteral("a"))});
    const int before = m_requests.size();
    m_view->slotSetPath(QStringLiteral("P1/never/"));
    QCOMPARE(m_requests.size(), before);
    QVERIFY(!m_view->browser()->isRefreshing());
    QCOMPARE(m_view->table()->item(0, SkyDriveBrowser::ColName)->text(), QStringLiteral("没有找到"));
}

// Opens the disks by hand because openFiles() would finish one before the other starts. Id 11 is
// in both listings under different names, so a lookup in the wrong disk's list gives the wrong
// farm.
void TestProjectDisk::twoDisksKeepTheirRootsAndFarms()
{
    // Both roots asked for before either answers: each disk has its own request number.
    m_view->slotInitProjectInfo(m_project);
    m_results->slotInitProjectInfo(m_project);
    // The root's reply makes the page send its listing request, which takes the newest m_sn.
    // answer() has to follow at once, before the result disk's root reply sends another request
    // and moves the number on.
    m_ctrl->slotRecvSkyDriveData(reply(13, 427, 4240, "{\"id\":777}", m_disk->getSn_ProjectFileId()), 3);
    QCOMPARE(m_requests.last().fileId, qint64(777));
    answer({folder(10, QStringLiteral("input")), file(11, QStringLiteral("a"), QStringLiteral("max"))});
    m_resultCtrl->slotRecvSkyDriveData(reply(13, 428, 4250, "{\"id\":900}", m_disk->getSn_ProjectResultFileId()), 4);
    QCOMPARE(m_requests.last().fileId, qint64(900));
    QCOMPARE(m_requests.last().farmId, 4);
    answerResults({folder(30, QStringLiteral("job1")), file(11, QStringLiteral("0001"), QStringLiteral("png"))});
    // The same root path, two records; the same id, two entries.
    QCOMPARE(m_disk->getPathByName_Offline(QStringLiteral("P1")).id, qint64(777));
    QCOMPARE(m_disk->getPathByName_OfflineResult(QStringLiteral("P1")).id, qint64(900));
    QCOMPARE(m_view->browser()->rows().size(), 2);
    QCOMPARE(m_results->browser()->rows().size(), 2);
    QCOMPARE(m_disk->getFileList_Offline().at(1).farmID, 3);
    QCOMPARE(m_disk->getFileList_OfflineResult().at(1).farmID, 4);
    // Walking one leaves the other's folders alone.
    m_results->slotCellDoubleClicked(0, SkyDriveBrowser::ColName);
    QCOMPARE(m_requests.last().fileId, qint64(30));
    QVERIFY(m_requests.last().results);
    m_view->slotCellDoubleClicked(0, SkyDriveBrowser::ColName);
    QCOMPARE(m_requests.last().fileId, qint64(10));
    QVERIFY(!m_requests.last().results);
    // A download carries the farm of the entry the user saw on that disk.
    platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("ResultDir"),
                             m_env->root() + QStringLiteral("/res"));
    // No farm is passed in; each controller has to find it through entry 11 of its own disk.
    m_ctrl->slotDownload_OfflineSkyDrive(11, m_env->root() + QStringLiteral("/res/alice/P1/a.max"), 0);
    m_resultCtrl->slotDownload_OfflineSkyDrive(11, m_env->root() + QStringLiteral("/res/alice/P1/0001.png"), 0);
    // Keyed by file name, since both records have id 11 and a map by id would keep one of them.
    QMap<QString, int> farms;
    for (const FileDownloadInfo_c &row : m_db->readDownloadFileInfo(QStringLiteral("alice"), 10, 0))
        farms.insert(QFileInfo(row.localpath).fileName(), row.farmId);
    QCOMPARE(farms.value(QStringLiteral("a.max")), 3);
    QCOMPARE(farms.value(QStringLiteral("0001.png")), 4);
}

void TestProjectDisk::sortAndSearchRequests()
{
    openFiles({folder(10, QStringLiteral("a"))});
    // The first requests go out by size (3), order 1.
    QCOMPARE(m_requests.last().sortField, 3);
    QCOMPARE(m_requests.last().orderBy, 1);
    // Header section to the request's sort field: section 2 asks for field 1, section 4 for field
    // 2, section 3 for field 3. The numbers do not run in step, so a column moved in the table
    // needs a change here.
    const struct { int section; int field; } sorts[] = {{2, 1}, {4, 2}, {3, 3}};
    for (const auto &s : sorts) {
        m_view->browser()->header()->slotHeaderClicked(s.section);
        QCOMPARE(m_requests.last().sortField, s.field);
        // A click on a newly chosen column starts with order 0, unlike the 1 of the first listing.
        // Size comes last in the table above, so another column has been active before it is
        // clicked.
        QCOMPARE(m_requests.last().orderBy, 0);
        QCOMPARE(m_requests.last().fileId, qint64(777));
        // The sorted listing is answered before the next click, so each click meets a page that is
        // not waiting.
        answer({folder(10, QStringLiteral("a"))});
    }
    const int before = m_requests.size();
    // Section 0 is not sortable: a click on it sends nothing.
    m_view->browser()->header()->slotHeaderClicked(0);
    QCOMPARE(m_requests.size(), before);
    // A search in the folder: its text, the folder's id, a crumb in the bar.
    m_view->slotSearch_OfflineSkyDrive(0, QStringLiteral("abc"), 0);
    QCOMPARE(m_requests.last().searchValue, QStringLiteral("abc"));
    QCOMPARE(m_requests.last().searchField, 0);
    QCOMPARE(m_requests.last().fileId, qint64(777));
    // The crumb spells out the search: the text in quotes, then the field searched and whether the
    // match is fuzzy. Field 0 and fullmatch 0 read as name and fuzzy.
    QCOMPARE(m_view->addressBar()->shownPath(), QStringLiteral("P1/搜索\"abc\"(文件名,模糊)/"));
    answer({file(12, QStringLiteral("abc"), QStringLiteral("png"))});
    // A second search replaces the first; quotes and "/" are only text; an empty one goes back.
    m_view->slotSearch_OfflineSkyDrive(0, QStringLiteral("x\"/y"), 0);
    QCOMPARE(m_requests.last().searchValue, QStringLiteral("x\"/y"));
    // The second search still asks folder 777. Had the first crumb been taken for a folder, there
    // would be no id to ask for.
    QCOMPARE(m_requests.last().fileId, qint64(777));
    // Compared up to the closing of x" only: the "/" of the text is shown as another character,
    // because a real one would split the bar's path. The rows of uploadGoesIntoTheSearchedFolder
    // spell that character out.
    QVERIFY(m_view->addressBar()->shownPath().startsWith(QStringLiteral("P1/搜索\"x\"")));
    m_view->slotSearch_OfflineSkyDrive(0, QString(), 0);
    QCOMPARE(m_requests.last().searchValue, QString());
    QCOMPARE(m_view->addressBar()->shownPath(), QStringLiteral("P1/"));
    // A crumb with no record of its own is read back from its text.
    const ProjectDiskPage::BarPath_c typed = ProjectDiskPage::decodeBarPath(QStringLiteral("P1/in/搜索\"ab\"(后缀,精确)/"));
    // The last part of the path gives the search and the part before it the folder. The suffix
    // word reads as field 3 and the exact word as fullmatch 1, the counterpart of the name and
    // fuzzy crumb above.
    QCOMPARE(typed.folder, QStringLiteral("P1/in"));
    QCOMPARE(typed.text, QStringLiteral("ab"));
    QCOMPARE(typed.field, 3);
    QCOMPARE(typed.fullmatch, 1);
}

// The crumb's wording is translated, so the folder has to be found behind the Chinese marker and
// the English one alike. One text holds "/" and the marker itself, where cutting the path at the
// last marker would land inside the text and give a wrong folder.
void TestProjectDisk::uploadGoesIntoTheSearchedFolder_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("text");       // searched in input/scenes; empty: no search
    QTest::addColumn<bool>("throughHistory"); // home, then back to the crumb
    QTest::addColumn<QString>("crumb");      // what the bar shows below P1/input/scenes/
    QTest::newRow("plain folder") << false << QString() << false << QString();
    QTest::newRow("Chinese crumb") << false << QStringLiteral("qwerty") << false << QStringLiteral("搜索\"qwerty\"(文件名,模糊)/");
    QTest::newRow("English crumb") << true << QStringLiteral("qwerty") << false << QStringLiteral("Search\"qwerty\"(name, fuzzy)/");
    QTest::newRow("text holding / and the marker") << false << QStringLiteral("a/搜索\"b") << false
                                                   << QStringLiteral("搜索\"a\u2215搜索\"b\"(文件名,模糊)/");
    QTest::newRow("crumb again through the history") << true << QStringLiteral("qwerty") << true
                                                     << QStringLiteral("Search\"qwerty\"(name, fuzzy)/");
}

// A search is a view of its folder: 上传 while it is shown goes into that folder, never into one
// named after the search, in the upload window and in the ask for upload ids; a refresh still
// shows the search.
void TestProjectDisk::uploadGoesIntoTheSearchedFolder()
{
    QFETCH(bool, english);
    QFETCH(QString, text);
    QFETCH(bool, throughHistory);
    QFETCH(QString, crumb);
    // Declared before the guard below, so the guard runs first and the translator is taken out of
    // the application before it is destroyed.
    QTranslator translator;
    if (english) {
        QVERIFY(translator.load(QStringLiteral(KORVANE_QM)));
        QCoreApplication::installTranslator(&translator);
    }
    // Runs also when a failed check leaves the test early, so the next row does not start in
    // English. Removing a translator that was not installed does nothing.
    const auto restore = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });

    // The disk walked down to input/scenes.
    m_project.farmID = 3;
    openFiles({folder(10, QStringLiteral("input"))});
    m_view->slotCellDoubleClicked(0, SkyDriveBrowser::ColName);
    answer({folder(20, QStringLiteral("scenes"))});
    m_view->slotCellDoubleClicked(0, SkyDriveBrowser::ColName);
    answer({file(21, QStringLiteral("a"), QStringLiteral("max"))});
    const QString scenes = QStringLiteral("P1/input/scenes");
    // What the bar should read: P1/input/scenes/ followed by the crumb, or just the folder with
    // its slash when the row has no search.
    const QString shown = scenes + QLatin1Char('/') + crumb;
    if (!text.isEmpty()) {
        m_view->slotSearch_OfflineSkyDrive(0, text, 0);
        answer({file(21, QStringLiteral("a"), QStringLiteral("max"))});
    }
    if (throughHistory) {
        // Home lists the root, so its request needs an answer before going back. Back has to
        // restore the search along with the folder, which the checks on the bar and on the last
        // request's text show.
        m_view->addressBar()->homeButton()->click();
        answer({folder(10, QStringLiteral("input"))});
        QCOMPARE(m_view->addressBar()->shownPath(), QStringLiteral("P1/"));
        m_view->addressBar()->backButton()->click();
        answer({file(21, QStringLiteral("a"), QStringLiteral("max"))});
    }
    QCOMPARE(m_view->addressBar()->shownPath(), shown);
    // The search went out under the id of scenes, 20, with the text as it was typed and not as the
    // crumb shows it.
    QCOMPARE(m_requests.last().fileId, qint64(20));
    QCOMPARE(m_requests.last().searchValue, text);

    // 上传 on the real road: the page, its controller, the mode, the window, the upload controller
    // and the request builder.
    UploadHost host;
    // Window and dialog have host.window as their parent, so the host deletes them. The mode, the
    // upload controller and the builder are declared later and are gone by then, which keeps them
    // from outliving the pages they point to.
    auto *upload = new FormUploadProjectFile(&host.window);
    auto *uploadDialog = new Dialog(upload, QStringLiteral("项目文件上传"), false, false, false, &host.window);
    WebDiskPages_c pages;
    pages.upload = upload;
    pages.uploadDialog = uploadDialog;
    WebDiskMode mode(host, pages);
    CtrlUploadProjectFile uploads;
    uploads.setTable(m_tables);
    uploads.setUserName(QStringLiteral("alice"));
    SendProcess_WebDisk builder(m_tables);
    // Both calls come before the spy on signalSendData is made, so the count of one below covers
    // what the upload click sends and nothing from the preparation.
    builder.slotOnlineSet_business();
    builder.slotStopTime();
    connect(m_view, &FormSkyDrive_offline::signalUpload, m_ctrl, &CtrlSkyDrive_offline::slotUpload);
    connect(m_ctrl, &CtrlSkyDrive_offline::signalUpload, &mode, &WebDiskMode::slotUpload_offlineSkyDrive);
    connect(upload, &FormUploadProjectFile::signalUploadFile, &uploads, &CtrlUploadProjectFile::slotUploadProjectFile);
    connect(&uploads, &CtrlUploadProjectFile::signalSendUploadFileInfo, &builder, &SendProcess_WebDisk::slotSendUploadFileInfo);
    QSignalSpy sent(&builder, &SendProcess_WebDisk::signalSendData);

    m_view->uploadButton()->click();
    QCOMPARE(host.shown, QList<Dialog *>{uploadDialog});
    // The folder with its closing slash and without the crumb. Both the window's own value and the
    // text the user reads are compared with it.
    const QString target = scenes + QLatin1Char('/');
    QCOMPARE(upload->uploadPath(), target);
    QCOMPARE(upload->findChild<QTextEdit *>(QStringLiteral("m_lineEditUploadPath"))->toPlainText(), target);
    // A real file for the drop; it is closed first, so its four bytes are on disk when the window
    // looks at it.
    const QString local = m_env->root() + QStringLiteral("/local/b.max");
    QDir().mkpath(QFileInfo(local).absolutePath());
    QFile f(local);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("max!");
    f.close();
    dropUrls(upload->findChild<QTextEdit *>(QStringLiteral("m_textEditUploadFilePath")), {QUrl::fromLocalFile(local)});
    QCOMPARE(upload->localPaths(), QStringList{local});
    upload->findChild<QPushButton *>(QStringLiteral("m_pushButtonFileUpload"))->click();
    QCOMPARE(sent.count(), 1);
    // The packet starts with a header of 28 bytes and the rest is the JSON array, with one object
    // for the one file dropped.
    const QJsonArray asked = QJsonDocument::fromJson(sent.first().at(0).toByteArray().mid(28)).array();
    QCOMPARE(asked.size(), 1);
    // Two views of the same target: the upload path is the last folder with the file name,
    // scenes/b.max, while uploadDir is the whole folder path without the closing slash. Had the
    // crumb slipped in, it would show in both.
    QCOMPARE(asked.at(0).toObject().value(QStringLiteral("fileUploadPath")).toString(), QStringLiteral("scenes/b.max"));
    QCOMPARE(asked.at(0).toObject().value(QStringLiteral("uploadDir")).toString(), scenes);

    // The disk listed again after the upload, and by the bar's refresh: the search stays.
    for (int i = 0; i < 2; ++i) {
        // First round through the slot called after an upload, second through the bar's button.
        // Either must send exactly one request, and it must still hold the search text.
        const int before = m_requests.size();
        if (i == 0)
            m_view->slotUpdateOfflineSkyDrive();
        else
            m_view->addressBar()->refreshButton()->click();
        QCOMPARE(m_requests.size(), before + 1);
        QCOMPARE(m_requests.last().fileId, qint64(20));
        QCOMPARE(m_requests.last().searchValue, text);
        QCOMPARE(m_view->addressBar()->shownPath(), shown);
        // Ends the wait, so the second round starts from a listed page like the first.
        answer({file(21, QStringLiteral("a"), QStringLiteral("max"))});
    }
}

// An empty array is a good answer, so the text is "空" and not the "没有找到" of a failed listing. The
// table still has one row for that text, while the counter shows 0 entries.
void TestProjectDisk::emptyFolderSaysSo()
{
    openFiles({});
    QCOMPARE(m_view->table()->rowCount(), 1);
    QCOMPARE(m_view->table()->item(0, SkyDriveBrowser::ColName)->text(), QStringLiteral("空"));
    QCOMPARE(m_view->counter()->text(), QStringLiteral("共0项"));
    QVERIFY(m_view->browser()->header()->hasNoRows());
    // Deleting needs an entry to work on; uploading does not, so it stays possible in an empty
    // folder.
    QVERIFY(!m_view->deleteButton()->isEnabled());
    QVERIFY(m_view->uploadButton()->isEnabled());
    // A click on the text row ticks nothing.
    m_view->slotCellClicked(0, SkyDriveBrowser::ColName);
    QCOMPARE(m_view->browser()->checkedCount(), 0);
}

void TestProjectDisk::textRowGreysTheHeaderBox_data()
{
    QTest::addColumn<bool>("results");      // the result disk, else the render files' disk
    QTest::addColumn<bool>("emptyBefore");  // the folder shown before was empty, else all ticked
    QTest::addColumn<QString>("end");       // how the wait ends: "" still waiting, "failed", "timeout"
    QTest::addColumn<QString>("text");
    // Four cases for each disk, eight rows in all; the disk is written into the row's name to keep
    // them apart.
    for (bool results : {false, true}) {
        const char *disk = results ? "results" : "files";
        QTest::addRow("%s: refreshing after all ticked", disk) << results << false << "" << "正在刷新……";
        QTest::addRow("%s: refreshing after an empty folder", disk) << results << true << "" << "正在刷新……";
        QTest::addRow("%s: failed after all ticked", disk) << results << false << "failed" << "没有找到";
        QTest::addRow("%s: timed out after an empty folder", disk) << results << true << "timeout" << "没有找到";
    }
}

// A text row shows no entry: the header's box is greyed as for an empty folder, on either disk.
void TestProjectDisk::textRowGreysTheHeaderBox()
{
    QFETCH(bool, results);
    QFETCH(bool, emptyBefore);
    QFETCH(QString, end);
    QFETCH(QString, text);
    const QString grey = QStringLiteral(":/resources/4.5.3/客户端新版界面-复选框4-置灰不能选.png");
    const QString ticked = QStringLiteral(":/resources/4.5.3/客户端新版界面-复选框3-选中效果.png");
    // The two forms are different types, so the conditional needs one branch cast to their common
    // base to have a type at all.
    ProjectDiskPage *page = results ? static_cast<ProjectDiskPage *>(m_results) : m_view;
    qint64 now = 1000;
    page->browser()->status()->setClock([&now] { return now; });
    const QJsonArray rows{folder(10, QStringLiteral("a")), file(11, QStringLiteral("b"), QStringLiteral("max"))};
    // Sends the rows to the disk under test. Inside this function the name hides the member
    // listing(), which the two answer helpers still use.
    const auto listing = [&](const QJsonArray &entries) { results ? answerResults(entries) : answer(entries); };
    if (results)
        openResults(emptyBefore ? QJsonArray() : rows);
    else
        openFiles(emptyBefore ? QJsonArray() : rows);
    SortableHeaderView *header = page->browser()->header();
    if (!emptyBefore) {
        page->slotSelectAll(true);
        QCOMPARE(header->boxPicture(), ticked);
    }
    // Goes to the folder already shown: "P1" with a closing slash is the form in which the bar
    // hands over a path. That starts a new listing of the same folder.
    page->slotSetPath(page->getPath() + QLatin1Char('/'));
    QVERIFY(page->browser()->isRefreshing());
    // The failure is given straight to the page without a reply, so the request's number stays
    // valid for the listing sent further down.
    if (end == QLatin1String("failed"))
        page->slotRecvDataErr(0);
    if (end == QLatin1String("timeout")) {
        now += ListStatusRow::kTimeoutMs;
        page->browser()->status()->checkTimeout();
    }
    QCOMPARE(page->table()->rowCount(), 1);
    QCOMPARE(page->table()->item(0, SkyDriveBrowser::ColName)->text(), text);
    QVERIFY(header->hasNoRows());
    QCOMPARE(header->boxPicture(), grey);
    // The listing is taken even after the failure or the timeout: no newer request went out, so
    // its number is still the stored one.
    listing(rows);
    QVERIFY(!header->hasNoRows());
    // Ticks outlive a plain wait but not a failure. Waiting with all ticked gives true on both
    // sides; "failed" after all ticked gives false, as does a folder that was empty before and had
    // nothing to tick.
    QCOMPARE(header->boxPicture() == ticked, end.isEmpty() && !emptyBefore);
}

void TestProjectDisk::nothingActsWhileAListingIsOut()
{
    openFiles({folder(10, QStringLiteral("a")), file(11, QStringLiteral("b"), QStringLiteral("max"))});
    // Both rows are ticked first, so that the calls below are stopped by the open listing and not
    // by an empty selection.
    tick({0, 1});
    m_view->slotUpdateOfflineSkyDrive();
    QSignalSpy batch(m_view, &FormSkyDrive_offline::signalDownload_batch);
    QSignalSpy commit(m_view, &FormSkyDrive_offline::signalCommitJob);
    QSignalSpy commits(m_view, &FormSkyDrive_offline::signalCommitJob_multi);
    // Answers stand ready in case a dialog opens after all; that way the test would fail on the
    // count in seen and not hang on an open dialog.
    ModalAnswer answers({0, 0, 0});
    m_view->slotDownload_menu();
    m_view->slotDelete_menu();
    m_view->slotCommit_menu();
    m_view->slotSelectAll(false);
    m_view->slotDownload(1);
    // Gives the event loop time for anything put off, such as a dialog shown later, before the
    // counts are taken.
    QTest::qWait(30);
    QCOMPARE(answers.seen.size(), 0);
    QCOMPARE(batch.count(), 0);
    QCOMPARE(commit.count() + commits.count(), 0);
    QVERIFY(m_deletes.isEmpty());
    // The text row is no entry, so there is nothing to build a row menu for.
    QVERIFY(!m_view->browser()->prepareMenuRow(0));
    // The ticks wait for the listing of the same folder.
    answer({folder(10, QStringLiteral("a")), file(11, QStringLiteral("b"), QStringLiteral("max"))});
    // Two ticks also prove that slotSelectAll(false) was ignored during the wait; otherwise there
    // would be none to bring back.
    QCOMPARE(m_view->browser()->checkedCount(), 2);
}

// ---- downloads -----------------------------------------------------------------------------------

void TestProjectDisk::singleDownload_data()
{
    QTest::addColumn<int>("queuedState");   // -1: nothing queued
    QTest::addColumn<int>("queuedFarm");
    QTest::addColumn<bool>("fileOnDisk");
    QTest::addColumn<QString>("asked");      // the signal that answers
    QTest::newRow("queued and complete") << int(DOWNLOAD_COMPLETE) << 3 << false << "askDownload";
    QTest::newRow("queued and paused") << int(DOWNLOAD_PAUSED) << 3 << false << "askDownload1";
    QTest::newRow("queued and waiting") << int(DOWNLOAD_WAITING) << 3 << false << "message";
    // The record is complete, but for farm 8, while the entry comes from farm 3. The local path is
    // taken by a different file, so the page may not offer to fetch it again and the user just
    // gets the message.
    QTest::newRow("queued for another farm") << int(DOWNLOAD_COMPLETE) << 8 << false << "message";
    QTest::newRow("a file of that name on disk") << -1 << 3 << true << "askDownload2";
    QTest::newRow("new") << -1 << 3 << false << "queued";
}

// A download meets one of six situations, and exactly one signal has to answer. The outcome hangs
// on the record for the local path, its state and farm, and on whether a file of that name is on
// disk.
void TestProjectDisk::singleDownload()
{
    QFETCH(int, queuedState);
    QFETCH(int, queuedFarm);
    QFETCH(bool, fileOnDisk);
    QFETCH(QString, asked);
    openFiles({file(11, QStringLiteral("a"), QStringLiteral("max")), folder(10, QStringLiteral("maps"))});
    const QString res = m_env->root() + QStringLiteral("/res");
    platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("ResultDir"), res);
    // The path the page will work out itself: download folder, user, then the path on the disk.
    // The prepared record and the prepared file have to use the very same one to be found.
    const QString local = res + QStringLiteral("/alice/P1/a.max");
    FileDownloadTable *downloads = m_tables->getFileDownloadTable();
    if (queuedState >= 0) {
        FileDownloadMsg_c queued;
        queued.username = QStringLiteral("alice");
        queued.id = 11;
        queued.localpath = local;
        queued.filename = QStringLiteral("a.max");
        queued.type = 1;
        queued.onoroff = 1;
        queued.farmId = queuedFarm;
        queued.status = queuedState;
        // Stored and paged in, as the queue holds it.
        QCOMPARE(downloads->addDownloadList({queued}, 1), 1);
        // The record has to be in two places: the database through addDownloadList() and the
        // table's own list through this call, which existsLocalPath() then confirms. The state is
        // written to the database last, by path and farm.
        downloads->addMsg_init(queued);
        QVERIFY(downloads->existsLocalPath(local));
        QVERIFY(m_db->changeDownloadStateByLocalPath(QStringLiteral("alice"), local, queuedFarm, queuedState));
    }
    // The file is there but no record is, as when a finished download was taken off the list. It
    // is closed at the end of this block, before the page looks for it.
    if (fileOnDisk) {
        QDir().mkpath(res + QStringLiteral("/alice/P1"));
        QFile f(local);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // One spy for each possible outcome, so a second signal fired beside the expected one is
    // caught too.
    QSignalSpy complete(m_ctrl, &CtrlSkyDrive_offline::signalDialogShowMessage_askDownload);
    QSignalSpy paused(m_ctrl, &CtrlSkyDrive_offline::signalDialogShowMessage_askDownload1);
    QSignalSpy onDisk(m_ctrl, &CtrlSkyDrive_offline::signalDialogShowMessage_askDownload2);
    QSignalSpy message(m_ctrl, &CtrlSkyDrive_offline::signalDialogShowMessage1);
    QSignalSpy tray(m_ctrl, &CtrlSkyDrive_offline::signalTrayIconShowMessage);
    m_view->slotDownload(0);
    // Maps the names used in the data rows to what was counted; the loop then wants 1 for the
    // expected name and 0 for the other four.
    const QMap<QString, int> counts{{QStringLiteral("askDownload"), complete.count()}, {QStringLiteral("askDownload1"), paused.count()},
                                    {QStringLiteral("askDownload2"), onDisk.count()}, {QStringLiteral("message"), message.count()},
                                    {QStringLiteral("queued"), tray.count()}};
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        QCOMPARE(it.value(), it.key() == asked ? 1 : 0);
    if (asked == QLatin1String("message")) {
        QCOMPARE(message.at(0).at(0).toString(), QStringLiteral("提示"));
        QCOMPARE(message.at(0).at(1).toString(), QStringLiteral("文件:") + local + QStringLiteral("已经在下载列表中！\r\n请耐心等待下载结束。"));
    } else if (asked == QLatin1String("askDownload2")) {
        QCOMPARE(onDisk.at(0).at(1).toInt(), 0);
        QCOMPARE(onDisk.at(0).at(4).toInt(), 1);
    } else if (asked == QLatin1String("queued")) {
        // The new record: the entry's id and farm, a file, the project disks' kind, the user.
        const QList<FileDownloadInfo_c> stored = m_db->readDownloadFileInfo(QStringLiteral("alice"), 10, 0);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.at(0).id, qint64(11));
        QCOMPARE(stored.at(0).localpath, local);
        QCOMPARE(stored.at(0).filename, QStringLiteral("a.max"));
        QCOMPARE(stored.at(0).type, 1);
        QCOMPARE(stored.at(0).onoroff, 1);
        QCOMPARE(stored.at(0).farmId, 3);
        QCOMPARE(stored.at(0).status, int(DOWNLOAD_WAITING));
    }
}

// Three entries are ticked and a.max already lies in the target folder. It is held back for the
// question while the other two are queued at once, without waiting for the answer.
void TestProjectDisk::batchWithOneFileOnDiskAsksOnce()
{
    openFiles({file(11, QStringLiteral("a"), QStringLiteral("max")), file(12, QStringLiteral("b"), QStringLiteral("max")),
               folder(10, QStringLiteral("maps"))});
    const QString res = m_env->root() + QStringLiteral("/res");
    platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("ResultDir"), res);
    QDir().mkpath(res + QStringLiteral("/alice/P1"));
    QFile f(res + QStringLiteral("/alice/P1/a.max"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    QSignalSpy ask(m_ctrl, &CtrlSkyDrive_offline::signalDialogShowMessage_askDownload_batch);
    m_view->slotSelectAll(true);
    m_view->slotDownload_menu();
    QCOMPARE(ask.count(), 1);
    QCOMPARE(ask.at(0).at(0).toInt(), 1);
    const QList<FileDownloadMsg_c> asked = ask.at(0).at(1).value<QList<FileDownloadMsg_c>>();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.at(0).id, qint64(11));
    // The others went into the queue: the folder as one record of type 0.
    QMap<qint64, FileDownloadInfo_c> byId;
    for (const FileDownloadInfo_c &row : m_db->readDownloadFileInfo(QStringLiteral("alice"), 10, 0))
        byId.insert(row.id, row);
    // The map sorts its keys, so 10 before 12 says nothing about the order in which the records
    // were queued.
    QCOMPARE(byId.keys(), (QList<qint64>{10, 12}));
    QCOMPARE(byId.value(10).type, 0);
    QCOMPARE(byId.value(10).localpath, res + QStringLiteral("/alice/P1/maps"));
    QCOMPARE(byId.value(12).type, 1);
    QCOMPARE(byId.value(12).onoroff, 1);
}

// Checks the records alone: the folder /data/Render need not exist, since downloadRecords() works
// out paths without queueing anything. The path on the disk is kept whole below the user's folder,
// so P1001/input/a.max ends in alice/P1001/input/a.max.
void TestProjectDisk::downloadsGoBelowTheUsersFolder()
{
    m_view->setUserName(QStringLiteral("alice"));
    platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("ResultDir"),
                             QStringLiteral("/data/Render"));
    RecvWebDiskFile_c a = entry(5, 0, QStringLiteral("a"), QStringLiteral("max"));
    a.path = QStringLiteral("P1001/input/a.max");
    RecvWebDiskFile_c bare = entry(6, 0, QStringLiteral("notes"), QString());
    bare.path = QStringLiteral("P1001/notes");
    // Filled with the entries left out of the records; empty here, as both paths stay below the
    // user's folder.
    QStringList refused;
    const QList<FileDownloadMsg_c> records = m_view->downloadRecords({a, bare}, &refused);
    QVERIFY(refused.isEmpty());
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0).localpath, QStringLiteral("/data/Render/alice/P1001/input/a.max"));
    QCOMPARE(records.at(1).localpath, QStringLiteral("/data/Render/alice/P1001/notes"));
    QCOMPARE(records.at(0).onoroff, 1);
    QCOMPARE(records.at(0).farmId, 3);
    QCOMPARE(records.at(0).status, 0);
}

// Paths that would lead out of the user's folder. Traced for the first one:
// res/alice/P1/../../x.max climbs past P1 and alice and ends as res/x.max. The last row does the
// same with backslashes, which separate folders on Windows.
void TestProjectDisk::unsafeEntriesQueueNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("dot dot") << "P1/../../x.max";
    QTest::newRow("dot dot at the front") << "../x.max";
    QTest::newRow("absolute") << "/etc/passwd";
    QTest::newRow("drive") << "C:/Windows/x.max";
    QTest::newRow("backslash climbs") << "P1\\..\\..\\x.max";
}

void TestProjectDisk::unsafeEntriesQueueNothing()
{
    QFETCH(QString, path);
    platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("ResultDir"),
                             m_env->root() + QStringLiteral("/res"));
    RecvWebDiskFile_c f = entry(80, 0, QStringLiteral("x"), QStringLiteral("max"));
    f.path = path;
    // Put into the stored listing by hand, because the path of an entry from a reply is made from
    // its folder and name; slotRecvData() then shows it as if a listing had arrived.
    m_disk->replaceFileList_Offline({f});
    m_view->slotRecvData(QStringLiteral("P1"), QStringLiteral("2016-04-01"));
    m_view->slotSelectAll(true);
    QSignalSpy batch(m_view, &FormSkyDrive_offline::signalDownload_batch);
    QSignalSpy one(m_view, &FormSkyDrive_offline::signalDownload);
    // One answer for the batch download and one for the single download, as each has to open a
    // message of its own.
    ModalAnswer answers({0, 0});
    m_view->slotDownload_menu();
    m_view->slotDownload(0);
    QCOMPARE(batch.count(), 0);
    QCOMPARE(one.count(), 0);
    // Both ways of asking tell the user which file is refused.
    QCOMPARE(answers.seen.size(), 2);
    QVERIFY(answers.seen.at(0).text.contains(QStringLiteral("x.max")));
    QVERIFY(answers.seen.at(1).text.contains(QStringLiteral("x.max")));
    QVERIFY(m_db->readDownloadFileInfo(QStringLiteral("alice"), 10, 0).isEmpty());
}

// ---- commit --------------------------------------------------------------------------------------

void TestProjectDisk::commitRule_data()
{
    QTest::addColumn<int>("renderType");
    QTest::addColumn<QString>("ticked");   // "f:name.suffix" a file, "d:name" a folder
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("signal");        // "one", "many" or empty
    QTest::addColumn<QList<qint64>>("ids");
    const QString mixed = QStringLiteral("您同时选择了文件和文件夹，无法提交任务。");
    const QString notScene = QStringLiteral("您选择了非场景文件，无法提交任务。");
    QTest::newRow("one max scene") << 2 << "f:a.max" << "" << "one" << QList<qint64>{1};
    QTest::newRow("two max scenes") << 2 << "f:a.max f:b.max" << "" << "many" << QList<qint64>{1, 2};
    // Even a single folder goes out through the signal for several, with a list of one id; the
    // signal for one is for a scene file.
    QTest::newRow("one folder") << 2 << "d:scenes" << "" << "many" << QList<qint64>{1};
    QTest::newRow("two folders") << 1 << "d:s1 d:s2" << "" << "many" << QList<qint64>{1, 2};
    // Both orders of the mix, so that a rule looking just at the first or the last ticked entry
    // would fail one of them.
    QTest::newRow("folder then file") << 2 << "d:scenes f:a.max" << mixed << "" << QList<qint64>{};
    QTest::newRow("file then folder") << 2 << "f:a.max d:scenes" << mixed << "" << QList<qint64>{};
    // The wrong file comes last, after two good scenes: the whole selection has to be checked
    // before anything is sent.
    QTest::newRow("a txt after good scenes") << 2 << "f:a.max f:b.max f:c.txt" << notScene << "" << QList<qint64>{};
    // The suffix is compared by case, so .MAX does not count as a scene.
    QTest::newRow("MAX in capitals") << 2 << "f:a.MAX" << notScene << "" << QList<qint64>{};
    QTest::newRow("max in a Maya project") << 1 << "f:a.max"
                                           << "您的项目类型是maya，但是您选了max场景，无法提交任务。" << "" << QList<qint64>{};
    QTest::newRow("ma in a 3ds Max project") << 2 << "f:a.ma"
                                             << "您的项目类型是max，但是您选了maya场景，无法提交任务。" << "" << QList<qint64>{};
    // The suffix fits the project type here, yet it is refused: a Maya project is committed by
    // ticking a folder.
    QTest::newRow("mb in a Maya project") << 1 << "f:a.mb"
                                          << "当前版本暂不支持通过maya模型文件提交任务，请返回上层目录选择文件夹提交。" << "" << QList<qint64>{};
    // Nothing ticked ends without a message and without a signal.
    QTest::newRow("nothing ticked") << 2 << "" << "" << "" << QList<qint64>{};
}

void TestProjectDisk::commitRule()
{
    QFETCH(int, renderType);
    QFETCH(QString, ticked);
    QFETCH(QString, message);
    QFETCH(QString, signal);
    QFETCH(QList<qint64>, ids);
    // Skipping empty parts makes the empty text of the last row an empty list; otherwise it would
    // give one empty word and a row without a name.
    const QStringList names = ticked.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QJsonArray rows;
    for (int i = 0; i < names.size(); ++i) {
        // Drops the two characters of the mark: "f:a.max" becomes "a.max", which is then split at
        // the dot into the name a and the suffix max.
        const QString spec = names.at(i).mid(2);
        if (names.at(i).startsWith(QLatin1String("d:")))
            rows.append(folder(i + 1, spec));
        else
            rows.append(file(i + 1, spec.section(QLatin1Char('.'), 0, 0), spec.section(QLatin1Char('.'), 1)));
    }
    // A text file that stays unticked in every row. Were the rule to look at all rows and not just
    // the ticked ones, the good cases would fail on it.
    rows.append(file(50, QStringLiteral("unticked"), QStringLiteral("txt")));
    openFiles(rows, renderType);
    QList<int> all;
    for (int i = 0; i < names.size(); ++i)
        all.append(i);
    tick(all);
    QSignalSpy one(m_view, &FormSkyDrive_offline::signalCommitJob);
    QSignalSpy many(m_view, &FormSkyDrive_offline::signalCommitJob_multi);
    ModalAnswer answers({0});
    m_view->slotCommit_menu();
    QCOMPARE(answers.seen.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(answers.seen.at(0).title, QStringLiteral("提交任务"));
        QCOMPARE(answers.seen.at(0).text, message);
        QCOMPARE(answers.seen.at(0).buttons, QStringList{QStringLiteral("知道了")});
    }
    QCOMPARE(one.count(), signal == QLatin1String("one") ? 1 : 0);
    QCOMPARE(many.count(), signal == QLatin1String("many") ? 1 : 0);
    if (signal == QLatin1String("one")) {
        QCOMPARE(one.at(0).at(1).toLongLong(), ids.first());
        QCOMPARE(one.at(0).at(0).value<RecvProjectList_c>().PROJECT_SEQ_ID, QStringLiteral("P1"));
    } else if (signal == QLatin1String("many")) {
        QCOMPARE(many.at(0).at(1).value<QList<qint64>>(), ids);
    }
    // The controller passes them on unchanged.
    QSignalSpy passedOne(m_ctrl, &CtrlSkyDrive_offline::signalCommitJob);
    QSignalSpy passedMany(m_ctrl, &CtrlSkyDrive_offline::signalCommitJob_multi);
    m_ctrl->slotCommitJob(m_project, 5);
    m_ctrl->slotCommitJob_multi(m_project, {5, 6});
    QCOMPARE(passedOne.at(0).at(1).toLongLong(), qint64(5));
    QCOMPARE(passedMany.at(0).at(1).value<QList<qint64>>(), (QList<qint64>{5, 6}));
}

// ---- deletion ------------------------------------------------------------------------------------

void TestProjectDisk::deletionsGoOneAfterAnother()
{
    openFiles({file(1, QStringLiteral("a"), QStringLiteral("max")), folder(2, QStringLiteral("maps")),
               file(3, QStringLiteral("c"), QStringLiteral("png")), file(4, QStringLiteral("keep"), QStringLiteral("txt"))});
    tick({0, 1, 2});
    QStringList logged;
    {
        // The log is caught within this block only, so its lines are copied out before the block
        // ends.
        const LogCapture log(LogCapture::PassOn::None);
        // The first answer presses the first button, delete, in the confirmation; the second
        // closes the message about the failure.
        ModalAnswer answers({0, 0});
        m_view->slotDelete_menu();
        QTRY_COMPARE_WITH_TIMEOUT(m_deletes.size(), 1, 20000);
        QCOMPARE(answers.seen.at(0).text, QStringLiteral("你确定要删除选中的3个文件吗？"));
        QCOMPARE(answers.seen.at(0).buttons, (QStringList{QStringLiteral("删除"), QStringLiteral("取消")}));
        QCOMPARE(m_deletes.at(0).fileId, qint64(1));
        // a.max fails: its text, then the next one still goes.
        m_ctrl->slotRecvSkyDriveData(reply(14, 1404, 140402, "{}", m_sn), 3);
        QTRY_COMPARE_WITH_TIMEOUT(answers.seen.size(), 2, 20000);
        QCOMPARE(answers.seen.at(1).title, QStringLiteral("删除"));
        QCOMPARE(answers.seen.at(1).text, QStringLiteral("删除文件：a.max失败\n错误码140402"));
        QTRY_COMPARE_WITH_TIMEOUT(m_deletes.size(), 2, 20000);
        QCOMPARE(m_deletes.at(1).fileId, qint64(2));
        m_ctrl->slotRecvSkyDriveData(reply(14, 1404, 140401, "{}", m_sn), 3);
        // After a success the next request is sent within the same call, so no waiting is needed.
        // After the failure above the message comes first, hence the timed checks there.
        QCOMPARE(m_deletes.size(), 3);
        QCOMPARE(m_deletes.at(2).fileId, qint64(3));
        // An older request's result does not count.
        m_ctrl->slotRecvSkyDriveData(reply(14, 1404, 140401, "{}", m_sn - 1), 3);
        // The entry whose request is still out counts as queued, so one is left although all three
        // requests have been sent.
        QCOMPARE(m_view->deleteQueue().size(), 1);
        m_ctrl->slotRecvSkyDriveData(reply(14, 1404, 140401, "{}", m_sn), 3);
        logged = log.lines();
    }
    QVERIFY(m_view->deleteQueue().isEmpty());
    QVERIFY(logged.join(QLatin1Char('\n')).contains(QStringLiteral("删除失败：a.max，错误码140402")));
    // The folder and c.png are gone from the table, a.max and the unticked file stay.
    QStringList names;
    for (const SkyDriveListRow_c &row : m_view->browser()->rows())
        names.append(SkyDriveBrowser::displayName(row.file));
    QCOMPARE(names, (QStringList{QStringLiteral("a.max"), QStringLiteral("keep.txt")}));
    // Nothing ticked: it says so; one ticked: the confirmation for one.
    ModalAnswer more({0, 1});
    m_view->slotSelectAll(false);
    m_view->on_m_pushButtonDelete_clicked();
    tick({0});
    m_view->on_m_pushButtonDelete_clicked();
    QCOMPARE(more.seen.at(0).text, QStringLiteral("您尚未选中要删除的文件。"));
    QCOMPARE(more.seen.at(1).text, QStringLiteral("你确定要删除选中的文件吗？"));
    QCOMPARE(m_deletes.size(), 3);   // cancelled
}

// Further ticks confirmed during a running deletion join the queue without a second request being
// sent beside the one that is out.
void TestProjectDisk::deletionConfirmedWhileTheQueueRuns()
{
    openFiles({file(1, QStringLiteral("a"), QStringLiteral("max")), file(2, QStringLiteral("b"), QStringLiteral("max")),
               file(3, QStringLiteral("c"), QStringLiteral("max"))});
    ModalAnswer answers({0, 0});
    tick({0, 1});
    m_view->on_m_pushButtonDelete_clicked();
    QCOMPARE(m_deletes.size(), 1);
    // b (queued already) and c ticked and confirmed while a's request is out: c joins behind b.
    m_view->slotSelectAll(false);
    tick({1, 2});
    m_view->on_m_pushButtonDelete_clicked();
    QCOMPARE(m_deletes.size(), 1);
    // Three and not four: a is out, b was waiting already and is not added again, c is new.
    QCOMPARE(m_view->deleteQueue().size(), 3);
    // m_sn is read anew in each round. A result makes the page send the next deletion, which
    // raises the number, so the next reply fits that request.
    for (int i = 0; i < 3; ++i)
        m_ctrl->slotRecvSkyDriveData(reply(14, 1404, 140401, "{}", m_sn), 3);
    QCOMPARE(m_deletes.size(), 3);
    QCOMPARE(m_deletes.at(1).fileId, qint64(2));
    QCOMPARE(m_deletes.at(2).fileId, qint64(3));
    QVERIFY(m_view->browser()->rows().isEmpty());
}

void TestProjectDisk::unansweredDeletionTellsWhatStayed()
{
    openFiles({file(1, QStringLiteral("a"), QStringLiteral("max")), file(2, QStringLiteral("b"), QStringLiteral("max"))});
    // A timeout this small lets the wait run out by itself in the event loop; this test does not
    // replace the clock.
    m_view->setDeleteTimeout(1);
    ModalAnswer answers({0, 0});
    m_view->slotSelectAll(true);
    m_view->on_m_pushButtonDelete_clicked();
    QCOMPARE(m_deletes.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(answers.seen.size(), 2, 20000);
    // Both are named: a.max, whose request got no reply, and b.max, which was still waiting and
    // was not sent at all.
    QCOMPARE(answers.seen.at(1).text, QStringLiteral("删除没有得到回复，以下文件未删除：\na.max\nb.max"));
    QVERIFY(m_view->deleteQueue().isEmpty());
    // A late result finds no queue: nothing changes, nothing more is sent.
    m_ctrl->slotRecvSkyDriveData(reply(14, 1404, 140401, "{}", m_sn), 3);
    QCOMPARE(m_deletes.size(), 1);
    // Both rows stay: an entry leaves the table on a result that belongs to the queue, and the
    // queue has been emptied.
    QCOMPARE(m_view->browser()->rows().size(), 2);
}

// ---- the result disk -----------------------------------------------------------------------------

void TestProjectDisk::resultDiskOffersOnlyDownload()
{
    openResults({folder(30, QStringLiteral("job1")), file(31, QStringLiteral("0001"), QStringLiteral("png"))});
    QCOMPARE(m_results->currentPath(), QStringLiteral("P1"));
    QCOMPARE(m_results->browser()->rows().at(1).file.path, QStringLiteral("P1/0001.png"));
    // The page is not shown in this test, so isVisible() would be false for its buttons whatever
    // they are set to; isVisibleTo() asks whether they would appear together with the page.
    QVERIFY(m_results->downloadButton()->isVisibleTo(m_results));
    QVERIFY(!m_results->findChild<QPushButton *>(QStringLiteral("m_pushButtonDelete")));
    QVERIFY(!m_results->findChild<QPushButton *>(QStringLiteral("m_pushButtonUpload")));
    // A stale listing changes nothing; 4201 ends in "没有找到".
    m_results->slotCellDoubleClicked(0, SkyDriveBrowser::ColName);
    QSignalSpy rows(m_resultCtrl, &CtrlSkyDrive_offline_result::signalRecvData_OfflineSkyDrive);
    // The number is the one before the double click's request, so the empty listing must not
    // replace what is awaited.
    m_resultCtrl->slotRecvSkyDriveData(listing(4200, {}, m_sn - 1), 4);
    QCOMPARE(rows.count(), 0);
    answerResults({}, 4201);
    QCOMPARE(m_results->table()->item(0, SkyDriveBrowser::ColName)->text(), QStringLiteral("没有找到"));
    // A root id with the project disk's state is not the result disk's.
    QSignalSpy root(m_resultCtrl, &CtrlSkyDrive_offline_result::signalRecvProjectResultId);
    m_results->slotInitProjectInfo(m_project);
    // Command and number are right and just the state is the other disk's, 4240 where 4250 is due,
    // so the state alone has to turn the reply away.
    m_resultCtrl->slotRecvSkyDriveData(reply(13, 428, 4240, "{\"id\":900}", m_disk->getSn_ProjectResultFileId()), 4);
    QCOMPARE(root.count(), 0);
    // Downloading the job's folder: one record below the user's folder.
    answerResults({});
    openResults({folder(30, QStringLiteral("job1"))});
    platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("ResultDir"),
                             m_env->root() + QStringLiteral("/res"));
    m_results->slotSelectAll(true);
    m_results->on_m_pushButtonDownload_clicked();
    const QList<FileDownloadInfo_c> stored = m_db->readDownloadFileInfo(QStringLiteral("alice"), 10, 0);
    // A folder is queued as a whole, so there is one record of type 0 and no request for what the
    // folder holds.
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.at(0).localpath, m_env->root() + QStringLiteral("/res/alice/P1/job1"));
    QCOMPARE(stored.at(0).type, 0);
    QCOMPARE(stored.at(0).onoroff, 1);
    QCOMPARE(stored.at(0).farmId, 4);
}

// ---- screens -------------------------------------------------------------------------------------

void TestProjectDisk::toolRowStandsStillWhileTheListingLoads_data()
{
    QTest::addColumn<bool>("results");
    QTest::newRow("files") << false;
    QTest::newRow("results") << true;
}

// From the first paint on the tool row stands as a listing with nothing ticked leaves it: opening
// the project's disk and the listing's arrival move and change no button.
void TestProjectDisk::toolRowStandsStillWhileTheListingLoads()
{
    QFETCH(bool, results);
    ProjectDiskPage *page = results ? static_cast<ProjectDiskPage *>(m_results) : m_view;
    page->resize(1240, 700);
    page->show();
    // The first look is taken once the window is on screen, since before that the layouts may not
    // have placed the buttons yet.
    QVERIFY(QTest::qWaitForWindowExposed(page));
    const QWidget *row = page->findChild<QWidget *>(QStringLiteral("m_widget_OfflineSkyDrive_1"));
    // The address bar's root crumb is the path, not a tool: it reads "线下项目" until the first
    // listing names the project.
    const auto looks = [page, row] {
        // Collects the look of the tool row's parts and leaves out the root crumb by a pattern
        // that refuses lines starting with its name. The crumb's line is still printed, so its
        // change can be followed in the output.
        QStringList all = toolRowLooks(page, row);
        printToolRow("  with the crumb", all.filter(QStringLiteral("m_pushButtonProjectNum")));
        return all.filter(QRegularExpression(QStringLiteral("^(?!m_pushButtonProjectNum )")));
    };
    const QStringList first = looks();
    printToolRow("first paint", first);
    m_tables->getProjectTable()->updateProjectList({m_project});
    // Opens the disk by hand and not through openFiles(), because the row has to be compared
    // between the request and its answer as well.
    page->slotInitProjectInfo(m_project);
    QVERIFY(page->browser()->isRefreshing());
    // Pending layout changes have to be carried out first; otherwise a button about to move would
    // still be compared at its old place.
    settleLayouts();
    QCOMPARE(looks(), first);
    QJsonArray rows;
    // Two hundred files with ids from 101 to 300, named frame_0001 to frame_0200 by the
    // zero-padded width of four. The page has to take a long list without its tool row moving.
    for (int i = 1; i <= 200; ++i)
        rows.append(file(100 + i, QStringLiteral("frame_%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("exr")));
    if (results) {
        m_resultCtrl->slotRecvSkyDriveData(reply(13, 428, 4250, "{\"id\":900}", m_disk->getSn_ProjectResultFileId()), 4);
        answerResults(rows);
    } else {
        m_ctrl->slotRecvSkyDriveData(reply(13, 427, 4240, "{\"id\":777}", m_disk->getSn_ProjectFileId()), 3);
        answer(rows);
    }
    settleLayouts();
    QCOMPARE(page->browser()->rowCount(), 200);
    const QStringList shown = looks();
    printToolRow("listing shown", shown);
    QCOMPARE(shown, first);
}

// Each language is a row of its own and gives one picture of either disk, named after the
// language.
void TestProjectDisk::screenshot_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh") << "zh";
    QTest::newRow("en-us") << "en-us";
}

void TestProjectDisk::screenshot()
{
    QFETCH(QString, language);
    QTranslator translator;
    if (language != QLatin1String("zh")) {
        QVERIFY(translator.load(QStringLiteral(KORVANE_QM)));
        QCoreApplication::installTranslator(&translator);
    }
    const auto restore = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    // The pages from init() were built before the translator was installed. They are made anew so
    // that their texts are set in the row's language; cleanup() deletes these instead.
    delete m_view;
    delete m_results;
    m_view = new FormSkyDrive_offline;
    m_view->resize(1100, 520);
    m_view->setSkyDriveTable(m_disk);
    // A slot may take fewer arguments than the signal sends, so just the id is named. The request
    // is not recorded either, since this test answers without looking at it.
    connect(m_view, &FormSkyDrive_offline::signalSendSkyDriveRequest_Offline, this, [this](qint64 id) {
        m_disk->setSn_Offline(++m_sn);
        m_disk->setPath_Offline(m_disk->getPathById_Offline(id).path);
    });
    connect(m_ctrl, &CtrlSkyDrive_offline::signalRecvData_OfflineSkyDrive, m_view, &FormSkyDrive_offline::slotRecvData);
    m_results = new FormSkyDrive_offline_result;
    m_results->resize(1100, 520);
    m_results->setSkyDriveTable(m_disk);
    connect(m_results, &FormSkyDrive_offline_result::signalSendSkyDriveRequest_Offline, this, [this](qint64 id) {
        m_disk->setSn_OfflineResult(++m_sn);
        m_disk->setPath_OfflineResult(m_disk->getPathById_OfflineResult(id).path);
    });
    connect(m_resultCtrl, &CtrlSkyDrive_offline_result::signalRecvData_OfflineSkyDrive, m_results, &FormSkyDrive_offline_result::slotRecvData);
    m_project.PROJECT_SEQ_ID = QStringLiteral("XM20240301");
    // Enters where the root's id has arrived, so there is no root request to answer: the page asks
    // for folder 777 at once and the listing below carries that request's number.
    m_view->slotRecvProjectId(m_project, 777, 3);
    m_ctrl->slotRecvSkyDriveData(listing(4200, {folder(10, QStringLiteral("input")), folder(13, QStringLiteral("maps")),
                                                file(11, QStringLiteral("a"), QStringLiteral("max"), 2 << 20),
                                                file(12, QStringLiteral("角色"), QStringLiteral("ma"), 3 << 20),
                                                file(14, QStringLiteral("wood"), QStringLiteral("jpg"), 700 << 10)}), 3);
    // The third row, a.max, after the two folders; the picture should show a ticked row as well.
    m_view->browser()->cellClicked(2, SkyDriveBrowser::ColCheck, Qt::NoModifier);
    // Started after the files' listing was answered. The two disks share m_sn, so opening both
    // first would leave the earlier request without a fitting reply.
    m_results->slotRecvProjectId(m_project, 900, 3);
    m_resultCtrl->slotRecvSkyDriveData(listing(4200, {folder(30, QStringLiteral("XD20240301001")), folder(31, QStringLiteral("XD20240301002")),
                                                      file(32, QStringLiteral("0001"), QStringLiteral("png"), 5 << 20)}), 3);
    m_view->show();
    m_results->show();
    // Both windows must be on screen before they are grabbed, or the pictures could lack their
    // final layout.
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    QVERIFY(QTest::qWaitForWindowExposed(m_results));
    QCOMPARE(m_view->browser()->rows().size(), 5);
    QCOMPARE(m_results->browser()->rows().size(), 3);
    if (language != QLatin1String("zh")) {
        // Shows that the translation was really in force when the buttons got their texts, so an
        // English picture cannot pass with Chinese ones.
        QCOMPARE(m_view->uploadButton()->text(), QStringLiteral("Upload"));
        QCOMPARE(m_results->downloadButton()->text(), QStringLiteral("Download"));
    }
    QVERIFY(keepScreenshot(m_view, QStringLiteral("project-disk-%1.png").arg(language)));
    QVERIFY(keepScreenshot(m_results, QStringLiteral("result-disk-%1.png").arg(language)));
}

// Supplies main() with the application object the widgets need. The moc file is included below
// because the test class, with its Q_OBJECT, is defined in a source file and not in a header.
QTEST_MAIN(TestProjectDisk)
#include "tst_ProjectDisk.moc"
