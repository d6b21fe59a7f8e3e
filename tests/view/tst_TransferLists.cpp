// The transfer lists: what each cell shows for a record, the row strips, the pages' rows, tips,
// completion and removal by local id, offline mode, load-more requests and the models' signals.

#include "FormDownloading.h"
#include "FormTransListBtns_Complete.h"
#include "FormTransListBtns_Downloading.h"
#include "FormTransListBtns_Uploading.h"
#include "FormTransferComplete.h"
#include "FormUploading.h"
#include "ListProgressDelegate.h"
#include "ProgressbarDelegate.h"
#include "Screenshots.h"
#include "TempEnv.h"
#include "TransferListCells.h"
#include "TransferTableView.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTranslator>
#include <QtTest>

using namespace TransferListCells;

namespace {

// Being qint64, it makes a product such as 100 * MB a qint64 too, which is the type the size
// columns of the data tables are declared with.
constexpr qint64 MB = 1024 * 1024;

// Builds an upload record whose names and ids all derive from the local id, so a test can work out
// what to expect. Record 1 is scene1.max with upload-file id 501 on farm 1. Fields not set here
// keep the record's own defaults.
FileUploadMsg_c upload(int localId, int status, qint64 size = 100, qint64 sent = 0, const QString &order = QString())
{
    FileUploadMsg_c m;
    m.localId = localId;
    m.status = status;
    m.filename = QStringLiteral("scene%1.max").arg(localId);
    m.localpath = QStringLiteral("/tmp/none/scene%1.max").arg(localId);
    m.filesize = size;
    m.completeSize = sent;
    m.ordernum = order;
    // The offset keeps the file id apart from the local id, so a lookup that mixes up the two
    // finds nothing instead of matching by chance. Speed entries in the tests use this number: 501
    // for record 1, 502 for record 2.
    m.uploadFileId = 500 + localId;
    m.numtype = 1;
    m.farmId = 1;
    return m;
}

// The download twin of upload(). The farm's file id sits in the field id here and starts from 900,
// so record 1 is matched by speed entries for 901.
FileDownloadMsg_c download(int localId, int status, qint64 size = 200, qint64 done = 0)
{
    FileDownloadMsg_c m;
    m.localId = localId;
    m.id = 900 + localId;
    m.status = status;
    m.filename = QStringLiteral("frame%1.png").arg(localId);
    m.localpath = QStringLiteral("/tmp/none/frame%1.png").arg(localId);
    m.filesize = size;
    m.completeSize = done;
    m.farmId = 1;
    return m;
}

TransCompleteMsg_c complete(int localId)
{
    TransCompleteMsg_c m;
    m.localId = localId;
    m.filename = QStringLiteral("done%1.jpg").arg(localId);
    m.filesize = 2048;
    m.status = QStringLiteral("下载完成");
    // The seconds come from the local id, padded to two digits: record 9 gives 10:00:09. The
    // remainder keeps the seconds below 60, so ids 60 apart share a time.
    m.completetime = QStringLiteral("2016-04-01 10:00:%1").arg(localId % 60, 2, 10, QLatin1Char('0'));
    return m;
}

// One entry for a page's m_speedList. An entry counts for a row when file id, kind and farm all
// match; the tests below use kind 1 for uploads and kind 2 for downloads.
IdAndSpeed_c speed(qint64 fileId, int kind, int farm, qint64 bytes)
{
    IdAndSpeed_c s;
    s.fileId = fileId;
    s.type = kind;
    s.farmId = farm;
    s.speed = bytes;
    return s;
}

// Reads the display text through the model, as a view would. An invalid index gives an empty
// string and no error of its own.
QString cell(const QAbstractItemModel *model, int row, int column)
{
    return model->index(row, column).data().toString();
}

// Column 0 stands for the whole row here. Without a background value the result is an invalid
// QColor, which equals none of the colours the tests name.
QColor background(const QAbstractItemModel *model, int row)
{
    return model->index(row, 0).data(Qt::BackgroundRole).value<QColor>();
}

} // namespace

// Qt Test runs the private slots in declaration order and calls a slot named X_data first to fill
// the table that X then runs through row by row. The tests build their own pages, feed them
// records through the slots the controller would use, and read the result back from the model, the
// row strips and the signals. What does outlive a test is process-wide: installed translators and
// environment variables, which have to be undone before the next test.
class TestTransferLists : public QObject
{
    Q_OBJECT

private slots:
    void speedTexts_data();
    void speedTexts();
    void uploadCells_data();
    void uploadCells();
    void uploadSpeedLookup();
    void downloadCells_data();
    void downloadCells();
    void fileIcons_data();
    void fileIcons();
    void uploadStrip_data();
    void uploadStrip();
    void downloadStripAndKeys();
    void modelsPassTester();
    void changeAnnouncesChangedCellsOnly();
    void uploadingPage();
    void uploadCompletionByLocalId();
    void uploadOffline();
    void loadMoreCounts();
    void downloadingPage();
    void completedRowsOfOneName();
    void completedList();
    void completedStateInTodaysLanguage_data();
    void completedStateInTodaysLanguage();
    void openFolderThroughOpener();
    void progressDelegates();
    void disabledButtonsLookDisabled();
    void pictureOfEachList();
    void paintedStripTakesClicks();
    void changedFileRowsSayWhy_data();
    void changedFileRowsSayWhy();
};

// The rows sit on both sides of the step to a larger unit: 1023 still reads in bytes, 1024 becomes
// 1.0K. Units grow by a factor of 1024 and carry one decimal, so 1536 / 1024 gives 1.5K.
void TestTransferLists::speedTexts_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("512") << qint64(512) << QStringLiteral("512B/s");
    QTest::newRow("1023") << qint64(1023) << QStringLiteral("1023B/s");
    QTest::newRow("1024") << qint64(1024) << QStringLiteral("1.0K/s");
    QTest::newRow("1536") << qint64(1536) << QStringLiteral("1.5K/s");
    QTest::newRow("1048576") << qint64(1048576) << QStringLiteral("1.0M/s");
    // The brackets matter, because << also adds cells to the row: without them 1 and 30 would be
    // sent as two cells.
    QTest::newRow("2^30") << (Q_INT64_C(1) << 30) << QStringLiteral("1.0G/s");
    // 2^43 is 8 * 2^40, hence 8.0T. The shift needs a 64-bit operand, since it would overflow an
    // int.
    QTest::newRow("2^43") << (Q_INT64_C(1) << 43) << QStringLiteral("8.0T/s");
    // A value below zero stays in the byte unit and keeps its sign.
    QTest::newRow("negative") << qint64(-5) << QStringLiteral("-5B/s");
}

void TestTransferLists::speedTexts()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(speedText(bytes), text);
}

// Columns up to "sent" describe the record; the last three are the texts and the percentage the
// row must show. States 1, 2 and 5 compute the percentage from the bytes sent, 3 and 4 show a full
// bar whatever was sent, and the rest show 0.
void TestTransferLists::uploadCells_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("error");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("packed");
    QTest::addColumn<qint64>("sent");
    QTest::addColumn<QString>("stateText");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("sizeText");
    QTest::newRow("waiting") << 1 << 0 << qint64(200) << qint64(0) << qint64(50) << QStringLiteral("等待上传") << 25 << QStringLiteral("50Byte/200Byte");
    // With a packed size, progress counts against it: 25 MB of 50 MB is 50 percent. The size text
    // applies that share to the unpacked size, so it reads 50MB of 100MB although 25 MB went out.
    QTest::newRow("packed sending") << 2 << 0 << 100 * MB << 50 * MB << 25 * MB << QStringLiteral("正在上传") << 50 << QStringLiteral("50MB/100MB");
    // The full bar comes from the state, not from the bytes: 3 of 200 were sent, and the size text
    // still says so.
    QTest::newRow("checking") << 3 << 0 << qint64(200) << qint64(0) << qint64(3) << QStringLiteral("等待校验") << 100 << QStringLiteral("3Byte/200Byte");
    QTest::newRow("complete") << 4 << 0 << qint64(200) << qint64(0) << qint64(0) << QStringLiteral("上传完成") << 100 << QStringLiteral("0Byte/200Byte");
    QTest::newRow("paused") << 5 << 0 << qint64(400) << qint64(0) << qint64(100) << QStringLiteral("暂停上传") << 25 << QStringLiteral("100Byte/400Byte");
    QTest::newRow("rendering") << 6 << 0 << qint64(200) << qint64(0) << qint64(200) << QStringLiteral("同步到渲染成功") << 0 << QStringLiteral("200Byte/200Byte");
    // The error number is joined to the state text, and the bar falls to 0 although half of the
    // file was sent.
    QTest::newRow("error 12") << 7 << 12 << qint64(200) << qint64(0) << qint64(100) << QStringLiteral("异常12") << 0 << QStringLiteral("100Byte/200Byte");
    QTest::newRow("unknown 0") << 0 << 0 << qint64(200) << qint64(0) << qint64(100) << QStringLiteral("未知") << 0 << QStringLiteral("100Byte/200Byte");
    QTest::newRow("unknown 9") << 9 << 0 << qint64(200) << qint64(0) << qint64(100) << QStringLiteral("未知") << 0 << QStringLiteral("100Byte/200Byte");
    // Neither size can serve as a divisor here; the row has to show 0 percent instead of dividing
    // by zero.
    QTest::newRow("both sizes 0") << 2 << 0 << qint64(0) << qint64(0) << qint64(0) << QStringLiteral("正在上传") << 0 << QStringLiteral("0Byte/0Byte");
}

void TestTransferLists::uploadCells()
{
    QFETCH(int, state);
    QFETCH(int, error);
    QFETCH(qint64, size);
    QFETCH(qint64, packed);
    QFETCH(qint64, sent);
    FileUploadMsg_c m = upload(1, state, size, sent);
    m.error = error;
    m.zipSize = packed;
    // Built and then refreshed: both show the same.
    FormUploading page;
    page.slotRecvNewData(m);
    // The first pass reads the row as it was inserted, the second after slotUploadChanged. The new
    // user name makes the second record differ from the first without touching a value that is
    // checked here.
    for (int pass = 0; pass < 2; ++pass) {
        const QAbstractItemModel *model = page.model();
        QTEST(cell(model, 0, UploadRowTraits::ColState), "stateText");
        // The percentage is read as a number under its own role, which is where the bar's delegate
        // can take it from without parsing text.
        QTEST(model->index(0, UploadRowTraits::ColProgress).data(TransferRoles::ProgressRole).toInt(), "percent");
        QTEST(cell(model, 0, UploadRowTraits::ColSize), "sizeText");
        // No speed entries were given to the page, so even the sending state shows zero.
        QCOMPARE(cell(model, 0, UploadRowTraits::ColSpeed), QStringLiteral("0B/s"));
        QCOMPARE(model->index(0, 0).data(Qt::ToolTipRole).toString(), m.filename);
        m.username = QStringLiteral("again");
        page.slotUploadChanged(m);
    }
}

void TestTransferLists::uploadSpeedLookup()
{
    FormUploading page;
    // Record 1 has file id 501 on farm 1. The first two entries match it and the later one gives
    // 1536 / 1024 = 1.5K/s; the third has the wrong kind and the fourth the wrong farm, and their
    // large values would stand out if they were used.
    page.m_speedList = {speed(501, 1, 1, 2048), speed(501, 1, 1, 1536), speed(501, 0, 1, 99999), speed(501, 1, 2, 99999)};
    page.slotRecvNewData(upload(1, 2));
    // The last matching entry wins; entries of another kind or farm are ignored.
    QCOMPARE(cell(page.model(), 0, UploadRowTraits::ColSpeed), QStringLiteral("1.5K/s"));
    // The one entry left has kind 0, so nothing matches and the old speed must not linger. The
    // record's sent bytes change from 0 to 10, so the slot has a real change to apply.
    page.m_speedList = {speed(501, 0, 1, 4096)};
    page.slotUploadChanged(upload(1, 2, 100, 10));
    QCOMPARE(cell(page.model(), 0, UploadRowTraits::ColSpeed), QStringLiteral("0B/s"));
    // A waiting row shows no speed even with an entry.
    page.m_speedList = {speed(501, 1, 1, 4096)};
    page.slotUploadChanged(upload(1, 1, 100, 10));
    QCOMPARE(cell(page.model(), 0, UploadRowTraits::ColSpeed), QStringLiteral("0B/s"));
}

// Download states are numbered differently from upload states: 0 waits and 1 receives, where an
// upload waits in 1 and sends in 2. Pause is offered in those two states; in the others the run
// button takes its place.
void TestTransferLists::downloadCells_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("stateText");
    QTest::addColumn<bool>("pauseShown");
    QTest::newRow("waiting") << 0 << 0 << QStringLiteral("等待下载") << true;
    QTest::newRow("downloading") << 1 << 0 << QStringLiteral("正在下载") << true;
    // States 2, 5 and the unknown 9 have no text of their own and leave the cell empty.
    QTest::newRow("complete") << 2 << 0 << QString() << false;
    QTest::newRow("paused") << 3 << 0 << QStringLiteral("下载暂停") << false;
    QTest::newRow("error 2") << 4 << 2 << QStringLiteral("下载异常2") << false;
    // Two error numbers get a sentence that names a folder or a file, with the number kept in
    // brackets. Other numbers, such as 2 above, are just joined to the general text.
    QTest::newRow("folder the farm refused") << 4 << 3213 << QStringLiteral("下载异常：服务器没有提供这个文件夹（3213）") << false;
    QTest::newRow("file the farm refused") << 4 << 120002 << QStringLiteral("下载异常：服务器没有提供这个文件（120002）") << false;
    QTest::newRow("acknowledged") << 5 << 0 << QString() << false;
    QTest::newRow("hash check") << 6 << 0 << QStringLiteral("等待校验") << false;
    QTest::newRow("unknown") << 9 << 0 << QString() << false;
}

void TestTransferLists::downloadCells()
{
    QFETCH(int, state);
    QFETCH(int, error);
    QFETCH(bool, pauseShown);
    FileDownloadMsg_c m = download(1, state, 200, 50);
    m.error = error;
    FormDownloading page;
    // Both entries are for file id 901 and differ in kind. Taking the upload entry by mistake
    // would show 1.5K/s; the download entry gives 1048576 bytes = 1.0M/s.
    page.m_speedList = {speed(901, 1, 1, 1536), speed(901, 2, 1, 1048576)};
    page.slotRecvNewData(m);
    QTEST(cell(page.model(), 0, DownloadRowTraits::ColState), "stateText");
    // 50 of 200 bytes is 25 percent in each state of the table: unlike uploads, downloads do not
    // replace the ratio for a finished or failed state.
    QCOMPARE(page.model()->index(0, DownloadRowTraits::ColProgress).data(TransferRoles::ProgressRole).toInt(), 25);
    QCOMPARE(cell(page.model(), 0, DownloadRowTraits::ColSize), QStringLiteral("50Byte/200Byte"));
    // Only a receiving download takes a speed, and only from a download entry (kind 2).
    QCOMPARE(cell(page.model(), 0, DownloadRowTraits::ColSpeed), state == 1 ? QStringLiteral("1.0M/s") : QStringLiteral("0B/s"));
    auto *strip = qobject_cast<FormTransListBtns_Downloading *>(page.table()->strip(0));
    QVERIFY(strip);
    // The page is never shown in this test, so isVisible() would be false for each button.
    // isHidden() reports what the strip itself chose to hide.
    QCOMPARE(!strip->form().m_pushButtonPause->isHidden(), pauseShown);
    // Run and pause exclude each other: run is hidden exactly when pause is shown.
    QCOMPARE(strip->form().m_pushButtonRun->isHidden(), pauseShown);
    QVERIFY(strip->form().m_pushButtonCancel->isEnabled() && strip->form().m_pushButtonRun->isEnabled());
}

// The icon follows the text after the last dot, so a.b.png counts as png. The match is
// case-sensitive: A.JPG gets the icon for unknown formats, as does a name without a dot. An empty
// name gets the folder icon.
void TestTransferLists::fileIcons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("icon");
    QTest::newRow("jpg") << QStringLiteral("a.jpg") << QStringLiteral("客户端新版界面-2-图片格式.png");
    QTest::newRow("png") << QStringLiteral("a.b.png") << QStringLiteral("客户端新版界面-2-图片格式.png");
    QTest::newRow("zip") << QStringLiteral("a.zip") << QStringLiteral("客户端新版界面-2-压缩包.png");
    QTest::newRow("max") << QStringLiteral("a.max") << QStringLiteral("客户端新版界面-2-max文件.png");
    QTest::newRow("mb") << QStringLiteral("a.mb") << QStringLiteral("客户端新版界面-2-maya文件.png");
    QTest::newRow("capitals") << QStringLiteral("A.JPG") << QStringLiteral("客户端新版界面-2-无法识别格式.png");
    QTest::newRow("no dot") << QStringLiteral("README") << QStringLiteral("客户端新版界面-2-无法识别格式.png");
    QTest::newRow("empty") << QString() << QStringLiteral("客户端新版界面-2-文件夹.png");
}

void TestTransferLists::fileIcons()
{
    QFETCH(QString, name);
    QFETCH(QString, icon);
    QCOMPARE(fileTypeIcon(name), QStringLiteral(":/resources/4.5.3/") + icon);
    // QFile also resolves ":/" paths, so a picture left out of the resource file fails here and
    // not as a blank cell.
    QVERIFY2(QFile::exists(fileTypeIcon(name)), "the picture is compiled in");
}

// One letter per button keeps a whole strip in three characters: "hee" means run hidden, pause and
// remove enabled. Paused gives "ehe", but the same state inside an order gives "ehd", because a
// file that belongs to an order cannot be removed from the list.
void TestTransferLists::uploadStrip_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("inOrder");
    QTest::addColumn<QString>("expected");  // per button run, pause, remove: h hidden, e enabled, d disabled
    QTest::newRow("waiting") << 1 << false << QStringLiteral("hee");
    QTest::newRow("uploading order") << 2 << true << QStringLiteral("hdd");
    QTest::newRow("checking") << 3 << false << QStringLiteral("hdd");
    QTest::newRow("complete") << 4 << false << QStringLiteral("dhd");
    QTest::newRow("paused") << 5 << false << QStringLiteral("ehe");
    QTest::newRow("paused order") << 5 << true << QStringLiteral("ehd");
    QTest::newRow("rendering") << 6 << false << QStringLiteral("dhd");
    QTest::newRow("error order") << 7 << true << QStringLiteral("ehd");
    // An unknown state gets the same buttons as a paused one, so the row can still be started or
    // removed.
    QTest::newRow("state 0") << 0 << false << QStringLiteral("ehe");
}

void TestTransferLists::uploadStrip()
{
    QFETCH(int, state);
    QFETCH(bool, inOrder);
    QFETCH(QString, expected);
    FormTransListBtns_Uploading strip(7, state, inOrder);
    const TransListBtnsForm &f = strip.form();
    // The order must match the letters in the expected text: run, pause, remove. Hidden is tested
    // first below, so a hidden button reads as h whether or not it is enabled.
    const QPushButton *buttons[] = {f.m_pushButtonRun, f.m_pushButtonPause, f.m_pushButtonCancel};
    QString seen;
    for (const QPushButton *b : buttons)
        seen += b->isHidden() ? QLatin1Char('h') : b->isEnabled() ? QLatin1Char('e') : QLatin1Char('d');
    QCOMPARE(seen, expected);
    QVERIFY(f.m_pushButtonOpenFolder->isEnabled() && !f.m_pushButtonOpenFolder->isHidden());
}

// A strip carries the key it was built with and sends it along with each of its signals, so a
// click needs no row number. That is what keeps buttons tied to their record while rows move.
void TestTransferLists::downloadStripAndKeys()
{
    FormTransListBtns_Downloading strip(42, false);
    QSignalSpy run(&strip, &FormTransListBtns_Downloading::signalDownload);
    QSignalSpy remove(&strip, &FormTransListBtns_Downloading::signalRemove);
    QSignalSpy open(&strip, &FormTransListBtns_Downloading::signalOpenDir);
    strip.form().m_pushButtonRun->click();
    strip.form().m_pushButtonCancel->click();
    strip.form().m_pushButtonOpenFolder->click();
    // value() yields an empty default when no signal came, so a missing emission compares 0 with
    // 42 and fails the test, where at() would hit an assertion.
    QCOMPARE(run.value(0).value(0).toInt(), 42);
    QCOMPARE(remove.value(0).value(0).toInt(), 42);
    QCOMPARE(open.value(0).value(0).toInt(), 42);

    // A strip keeps its record's key when rows are inserted above it.
    FormTransferComplete page;
    page.slotRecvNewData_insert(complete(1));
    // Inserting puts record 2 on top, which pushes record 1 and its strip down to row 1.
    page.slotRecvNewData_insert(complete(2));
    auto *lower = qobject_cast<FormTransListBtns_Complete *>(page.table()->strip(1));
    QVERIFY(lower);
    QCOMPARE(lower->key(), 1);
    // A finished transfer has nothing to start, so this strip has no run button at all. Code that
    // shares the form across strips has to expect a null pointer here.
    QCOMPARE(lower->form().m_pushButtonRun, nullptr);
}

// The testers are attached while the models are empty, so they watch each later insert, change and
// removal and check that the model's signals agree with its contents. A violation is reported as a
// test failure by the tester itself; the steps below therefore need few checks of their own.
void TestTransferLists::modelsPassTester()
{
    FormUploading up;
    FormDownloading down;
    FormTransferComplete done;
    QAbstractItemModelTester t1(up.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester t2(down.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester t3(done.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (int i = 1; i <= 5; ++i) {
        // Running i from 1 to 5 gives the uploads states 2 to 6, and the downloads 1, 2, 3, 4 and
        // 0.
        up.slotRecvNewData(upload(i, 1 + i % 7));
        down.slotRecvNewData(download(i, i % 5));
        done.slotRecvNewData_insert(complete(i));
    }
    done.slotRecvNewData_append(complete(10));
    up.slotUploadChanged(upload(3, 2, 100, 50));
    down.slotDownloadChanged(download(2, 4, 200, 20));
    // Row 2 is highlighted just before record 2, in row 1, is removed. The removal happens above
    // the highlighted row, so the highlight has to be handled while the rows below shift up.
    up.slotCellEnter(2, 0);
    up.slotUploadRemoved(upload(2, 1));
    down.slotDownloadComplete(download(5, 2));
    done.slotRemoveData(complete(3));
    up.slotClearData();
    down.slotClearData();
    QCOMPARE(up.model()->rowCount(), 0);
}

// The model should announce no more than what changed, because a needless announcement repaints
// cells or rebuilds a strip under the user's pointer. The test counts dataChanged signals, checks
// the range they name and compares strip pointers to see whether a strip was replaced.
void TestTransferLists::changeAnnouncesChangedCellsOnly()
{
    FormUploading page;
    page.slotRecvNewData(upload(1, 2, 1000, 100));
    page.slotRecvNewData(upload(2, 2, 1000, 100));
    // The pointer serves as an identity mark: the same address later means the strip was kept. It
    // is compared, not dereferenced, once the strip may be gone.
    QWidget *stripBefore = page.table()->strip(1);
    QSignalSpy changed(page.model(), &QAbstractItemModel::dataChanged);

    // Progress alone: the size and progress cells of that row.
    page.slotUploadChanged(upload(2, 2, 1000, 300));
    // The bytes sent go from 100 to 300 of 1000. The first two signal arguments are the top-left
    // and bottom-right index, so one signal covers the range from the size to the progress column
    // in row 1.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), page.model()->index(1, UploadRowTraits::ColSize));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), page.model()->index(1, UploadRowTraits::ColProgress));
    QCOMPARE(page.table()->strip(1), stripBefore);

    // Nothing new: nothing announced.
    changed.clear();
    page.slotUploadChanged(upload(2, 2, 1000, 300));
    QCOMPARE(changed.count(), 0);

    // The error number alone changes the state text and rebuilds the strip.
    changed.clear();
    FileUploadMsg_c failed = upload(2, 7, 1000, 300);
    failed.error = 3;
    page.slotUploadChanged(failed);
    // At least one, because the text cells and the buttons cell may be announced in separate
    // signals. The checks that follow look at the last signal, which must reach the buttons
    // column.
    QVERIFY(changed.count() >= 1);
    QCOMPARE(changed.last().at(1).toModelIndex(), page.model()->index(1, UploadRowTraits::ColButtons));
    // The third argument lists the changed roles; StripRole among them marks the strip's look as
    // changed.
    QVERIFY(changed.last().at(2).value<QVector<int>>().contains(TransferRoles::StripRole));
    QVERIFY(page.table()->strip(1) != stripBefore);
    // Another error number: new state text, the same strip (it looks the same for every error).
    stripBefore = page.table()->strip(1);
    failed.error = 4;
    page.slotUploadChanged(failed);
    QCOMPARE(page.table()->strip(1), stripBefore);
    QCOMPARE(cell(page.model(), 1, UploadRowTraits::ColState), QStringLiteral("异常4"));
}

void TestTransferLists::uploadingPage()
{
    FormUploading page;
    QVERIFY(!page.showsTable());
    page.slotRecvNewData(upload(1, 1));
    QVERIFY(page.showsTable());
    // Removing the last row brings back the page for an empty list; clearing, at the end of this
    // test, does not.
    page.slotUploadRemoved(upload(1, 1));
    QVERIFY(!page.showsTable());

    // Rows keep arrival order; hovering colours one row and strips follow.
    for (int i = 1; i <= 4; ++i)
        page.slotRecvNewData(upload(i, 1));
    QCOMPARE(cell(page.model(), 0, 0), QStringLiteral("scene1.max"));
    // Normal rows alternate between #ffffff for even and #f2f7fd for odd row numbers; #d3e2f4
    // marks the highlighted row.
    QCOMPARE(background(page.model(), 1), QColor(QStringLiteral("#f2f7fd")));
    // The argument is a local id, not a row: record 3 sits in row 2. slotCellEnter below takes a
    // row and a column instead.
    page.slotBtnsEnter(3);
    QCOMPARE(background(page.model(), 2), QColor(QStringLiteral("#d3e2f4")));
    QCOMPARE(page.table()->strip(2)->styleSheet(), QStringLiteral("background-color:#d3e2f4"));
    page.slotCellEnter(0, 1);
    QCOMPARE(background(page.model(), 2), QColor(QStringLiteral("#ffffff")));
    // Removing row 1 recolours the rows below without a break.
    page.slotUploadRemoved(upload(2, 1));
    // Record 3 moves up from the white row 2 to row 1 and must take the colour of an odd row, and
    // its strip must be recoloured with it, or two neighbours would look alike.
    QCOMPARE(background(page.model(), 1), QColor(QStringLiteral("#f2f7fd")));
    QCOMPARE(page.table()->strip(1)->styleSheet(), QStringLiteral("background-color:#f2f7fd"));

    // Row buttons reach the controller with the local id; unknown ids do nothing.
    QSignalSpy run(&page, &FormUploading::signalUpload);
    QSignalSpy remove(&page, &FormUploading::signalRemove);
    // State 5 outside an order enables both run and remove. click() does nothing on a disabled
    // button, so the state matters for the two clicks below.
    page.slotRecvNewData(upload(8, 5));
    auto *strip = qobject_cast<FormTransListBtns_Uploading *>(page.table()->strip(page.model()->rowCount() - 1));
    QVERIFY(strip);
    strip->form().m_pushButtonRun->click();
    strip->form().m_pushButtonCancel->click();
    QCOMPARE(run.value(0).value(0).toInt(), 8);
    QCOMPARE(remove.value(0).value(0).toInt(), 8);
    // No row has id 77. Both calls have to return without effect, since a late message can name a
    // record that has already left the list.
    page.slotUploadChanged(upload(77, 2));
    page.slotOpenDir(77);

    // Clear keeps the table page until a record arrives.
    page.slotClearData();
    QCOMPARE(page.model()->rowCount(), 0);
    QVERIFY(page.showsTable());
}

void TestTransferLists::uploadCompletionByLocalId()
{
    FormUploading page;
    // Two rows that share an upload-file id (unset, or the same number on two farms).
    FileUploadMsg_c a = upload(1, 2), b = upload(2, 2);
    // With equal file ids, a search by file id would hit the first row, record 1. Completing the
    // second record shows that the row is chosen by local id.
    a.uploadFileId = b.uploadFileId = -1;
    page.slotRecvNewData(a);
    page.slotRecvNewData(b);
    page.slotUploadComplete(b);
    QCOMPARE(page.model()->rowCount(), 1);
    QCOMPARE(page.model()->record(0).localId, 1);
}

// Going offline drops the speeds at once but leaves the rows and their states. While offline the
// page swallows user actions and load-more requests, so the controller hears nothing until
// setOnline.
void TestTransferLists::uploadOffline()
{
    FormUploading page;
    page.m_speedList = {speed(501, 1, 1, 1536)};
    page.slotRecvNewData(upload(1, 2, 100, 10));
    QCOMPARE(cell(page.model(), 0, UploadRowTraits::ColSpeed), QStringLiteral("1.5K/s"));
    QSignalSpy run(&page, &FormUploading::signalUpload);
    QSignalSpy pause(&page, &FormUploading::signalSuspend);
    QSignalSpy remove(&page, &FormUploading::signalRemove);
    QSignalSpy more(&page, &FormUploading::signalGetMore);
    page.setOffline();
    QVERIFY(page.m_speedList.isEmpty());
    QCOMPARE(cell(page.model(), 0, UploadRowTraits::ColSpeed), QStringLiteral("0B/s"));
    // The state text is the record's own and stays as it was, although nothing moves any more.
    QCOMPARE(cell(page.model(), 0, UploadRowTraits::ColState), QStringLiteral("正在上传"));
    page.slotUpload(1);
    page.slotSuspend(1);
    page.slotRemove(1);
    // Reaching the end of the scroll bar would ask for more rows when online; offline it must stay
    // silent like the buttons.
    page.slotScrollValueChanged(page.table()->verticalScrollBar()->maximum());
    // Counts cannot be negative, so a sum of 0 proves that each of the four spies is empty.
    QCOMPARE(run.count() + pause.count() + remove.count() + more.count(), 0);
    // Online again: actions work, the speed returns only with the next refresh.
    page.m_speedList = {speed(501, 1, 1, 1536)};
    page.setOnline();
    // Going online does not look up speeds by itself. The entry was put back before setOnline, and
    // the cell still shows zero.
    QCOMPARE(cell(page.model(), 0, UploadRowTraits::ColSpeed), QStringLiteral("0B/s"));
    page.slotSuspend(1);
    QCOMPARE(pause.count(), 1);
}

// A request goes out when the scroll value equals the bar's maximum, and it carries a row count
// for the controller. The pages keep their own counts, so the three lists are checked separately.
void TestTransferLists::loadMoreCounts()
{
    FormUploading up;
    FormDownloading down;
    FormTransferComplete done;
    for (int i = 1; i <= 30; ++i) {
        up.slotRecvNewData(upload(i, 1));
        down.slotRecvNewData(download(i, 0));
        done.slotRecvNewData_append(complete(i));
    }
    QSignalSpy upMore(&up, &FormUploading::signalGetMore);
    QSignalSpy downMore(&down, &FormDownloading::signalGetMore);
    QSignalSpy doneMore(&done, &FormTransferComplete::signalGetMore);
    // Scrolling to the end twice asks twice, even though no rows arrived in between. The second
    // request carries 50.
    up.slotScrollValueChanged(up.table()->verticalScrollBar()->maximum());
    up.slotScrollValueChanged(up.table()->verticalScrollBar()->maximum());
    down.slotScrollValueChanged(down.table()->verticalScrollBar()->maximum());
    done.slotScrollValueChanged(done.table()->verticalScrollBar()->maximum());
    // One past the maximum is not the end of the bar, so of these two calls just the first may
    // send a request.
    done.slotScrollValueChanged(done.table()->verticalScrollBar()->maximum() + 1);
    QCOMPARE(upMore.count(), 2);
    QCOMPARE(upMore.at(1).at(0).toInt(), 50);
    QCOMPARE(downMore.value(0).value(0).toInt(), 80);
    QCOMPARE(doneMore.count(), 1);
    QCOMPARE(doneMore.at(0).at(0).toInt(), 80);
}

void TestTransferLists::downloadingPage()
{
    FormDownloading page;
    QVERIFY(!page.showsTable());
    page.slotRecvNewData(download(1, 1));
    QVERIFY(page.showsTable());
    // A finished download goes by its local id even when another row has the same file id.
    FileDownloadMsg_c twin = download(2, 0);
    // 901 is also the file id of download(1), so the two rows differ by local id alone.
    twin.id = 901;
    page.slotRecvNewData(twin);
    page.slotDownloadComplete(twin);
    QCOMPARE(page.model()->rowCount(), 1);
    QCOMPARE(page.model()->record(0).localId, 1);
    page.slotDownloadRemoved(download(1, 1));
    QVERIFY(!page.showsTable());

    page.slotRecvNewData(download(3, 1));
    QSignalSpy pause(&page, &FormDownloading::signalSuspend);
    page.setOffline();
    page.slotSuspend(3);
    QCOMPARE(pause.count(), 0);
    page.setOnline();
    page.slotSuspend(3);
    QCOMPARE(pause.count(), 1);
    // As in the uploading list, clearing leaves the table page in view, while removing the last
    // row above switched it away.
    page.slotClearData();
    QVERIFY(page.showsTable());
}

// Two finished files of one name (the frame 0001.png of two orders) are told apart by the row's
// tool tip, which names where each one is; a record without a path names the file.
void TestTransferLists::completedRowsOfOneName()
{
    FormTransferComplete page;
    // Record c keeps the path unset, which makes its tip fall back to the file name.
    TransCompleteMsg_c a = complete(1), b = complete(2), c = complete(3);
    a.filename = b.filename = QStringLiteral("0001.png");
    a.localpath = QStringLiteral("/home/u/KorvaneResults/演示用户/DD1/0001.png");
    b.localpath = QStringLiteral("/home/u/KorvaneResults/演示用户/DD2/0001.png");
    for (const TransCompleteMsg_c &m : {a, b, c})
        page.slotRecvNewData_append(m);
    const QAbstractItemModel *model = page.model();
    QCOMPARE(cell(model, 0, 0), cell(model, 1, 0));
    // The tip uses the platform's separators, so the expected path goes through the same
    // conversion: backslashes on Windows, unchanged elsewhere.
    QCOMPARE(model->index(0, 0).data(Qt::ToolTipRole).toString(), QDir::toNativeSeparators(a.localpath));
    QCOMPARE(model->index(1, 0).data(Qt::ToolTipRole).toString(), QDir::toNativeSeparators(b.localpath));
    QCOMPARE(model->index(2, 0).data(Qt::ToolTipRole).toString(), c.filename);
}

// The finished list grows at both ends: stored records are appended in order, fresh ones go on
// top. Row colours must not flip with each insertion, so they cannot come from the row number
// alone; the test compares colours before and after and assumes no fixed start.
void TestTransferLists::completedList()
{
    FormTransferComplete page;
    QVERIFY(!page.showsTable());
    for (int i = 1; i <= 3; ++i)
        page.slotRecvNewData_append(complete(i));
    QVERIFY(page.showsTable());
    const QColor row1 = background(page.model(), 1);
    const QColor row2 = background(page.model(), 2);
    // New rows on top; the older rows keep their colours.
    page.slotRecvNewData_insert(complete(9));
    // Record 9 is now row 0, so the colours saved for rows 1 and 2 are looked for in rows 2 and 3.
    QCOMPARE(cell(page.model(), 0, 0), QStringLiteral("done9.jpg"));
    QCOMPARE(background(page.model(), 2), row1);
    QCOMPARE(background(page.model(), 3), row2);
    // complete() sets 2048 bytes, which is 2 * 1024.
    QCOMPARE(cell(page.model(), 0, CompleteRowTraits::ColSize), QStringLiteral("2KB"));
    QCOMPARE(cell(page.model(), 0, CompleteRowTraits::ColState), QStringLiteral("下载完成"));
    // With the highlight on the top row, an inserted row takes it and the former top row
    // returns to its normal colour.
    page.slotCellEnter(0, 0);
    // Row 1 lies just below the highlighted row and shows its normal colour. The former top row
    // has to contrast with it once the highlight is gone.
    const QColor formerTop = background(page.model(), 1);
    page.slotRecvNewData_insert(complete(10));
    // The highlight belongs to the position under the pointer and not to the record, so it stays
    // on row 0 and passes to the new record.
    QCOMPARE(page.model()->hoverRow(), 0);
    QCOMPARE(background(page.model(), 0), QColor(QStringLiteral("#d3e2f4")));
    // The old top row now sits above the row whose colour was saved, so it needs the other one of
    // the pair: if that row is #ffffff, the old top row must be #f2f7fd, and the reverse.
    QCOMPARE(background(page.model(), 1), formerTop == QColor(QStringLiteral("#ffffff")) ? QColor(QStringLiteral("#f2f7fd"))
                                                                                        : QColor(QStringLiteral("#ffffff")));
    QCOMPARE(page.table()->strip(0)->styleSheet(), QStringLiteral("background-color:#d3e2f4"));
    // Removing the top row keeps the colours of the rest (clear all removes from the top).
    const QColor second = background(page.model(), 2), third = background(page.model(), 3);
    page.slotRemoveData(complete(10));
    QCOMPARE(background(page.model(), 1), second);
    QCOMPARE(background(page.model(), 2), third);

    QSignalSpy clear(&page, &FormTransferComplete::signalClearAll);
    // The button is found by its object name, so renaming it in the form breaks this line. The
    // click is expected to emit the request once; the rows are then taken out one by one through
    // slotRemoveData.
    page.findChild<QPushButton *>(QStringLiteral("m_pushButtonClearAll"))->click();
    QCOMPARE(clear.count(), 1);
    // After record 10 went, these four ids are the whole list, so removing them empties it and the
    // empty page returns.
    for (int id : {1, 2, 3, 9})
        page.slotRemoveData(complete(id));
    QVERIFY(!page.showsTable());
}

// A record keeps the state text of the run that finished it; the list shows it in this run's
// language. Other texts (a farm's, a later client's) are shown as stored.
void TestTransferLists::completedStateInTodaysLanguage_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("download, English") << true << QStringLiteral("下载完成") << QStringLiteral("Downloaded");
    QTest::newRow("upload, English") << true << QStringLiteral("上传完成") << QStringLiteral("Uploaded");
    // The source texts are themselves Chinese, so without a translator the stored text comes out
    // unchanged.
    QTest::newRow("download, Chinese") << false << QStringLiteral("下载完成") << QStringLiteral("下载完成");
    QTest::newRow("upload, Chinese") << false << QStringLiteral("上传完成") << QStringLiteral("上传完成");
    QTest::newRow("stored in English, English") << true << QStringLiteral("Uploaded") << QStringLiteral("Uploaded");
    // A text that is neither of the two known ones passes through as stored, even with the English
    // translation active.
    QTest::newRow("another text") << true << QStringLiteral("已同步") << QStringLiteral("已同步");
}

void TestTransferLists::completedStateInTodaysLanguage()
{
    QFETCH(bool, english);
    QFETCH(QString, stored);
    QTranslator translator;
    if (english) {
        // The translation file is read from the folder named by the environment. If it fails to
        // load, QVERIFY leaves the function here, before a page is built.
        QVERIFY(translator.load(qEnvironmentVariable("KORVANE_TEST_BIN") + QStringLiteral("/Korvane.qm")));
        // Installed before the page exists, because texts are looked up when they are requested
        // and a page built earlier could already hold Chinese ones.
        QCoreApplication::installTranslator(&translator);
    }
    FormTransferComplete page;
    TransCompleteMsg_c msg = complete(1);
    msg.status = stored;
    page.slotRecvNewData_append(msg);
    QTEST(cell(page.model(), 0, CompleteRowTraits::ColState), "shown");
    // Translators apply to the whole process, so one left in place would change the texts of the
    // tests that follow. Where none was installed, the call just returns false.
    QCoreApplication::removeTranslator(&translator);
}

void TestTransferLists::openFolderThroughOpener()
{
    TempEnv env;
    const QString recorder = env.root() + QStringLiteral("/opened.txt");
    // With this variable set, the opener writes what it was asked to open into the file, so no
    // file manager starts. The name is encoded because the environment holds bytes.
    qputenv("KORVANE_URL_RECORDER", QFile::encodeName(recorder));
    const QString folder = env.root() + QStringLiteral("/results");
    QVERIFY(QDir().mkpath(folder));
    // An empty file is enough: the test needs the path to exist, not any content.
    QFile file(folder + QStringLiteral("/frame1.png"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    FormDownloading page;
    FileDownloadMsg_c present = download(1, 3);
    present.localpath = file.fileName();
    FileDownloadMsg_c gone = download(2, 3);
    gone.localpath = env.root() + QStringLiteral("/deleted/frame2.png");
    page.slotRecvNewData(present);
    page.slotRecvNewData(gone);
    page.slotOpenDir(1);
    page.slotOpenDir(2);  // its folder was deleted too: nothing is created, nothing opened
    QVERIFY(!QFileInfo::exists(env.root() + QStringLiteral("/deleted")));
    QFile log(recorder);
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The whole log is compared, so its single line proves two things: the first call opened the
    // folder that holds the file, and the second call opened nothing.
    QCOMPARE(QString::fromUtf8(log.readAll()), QStringLiteral("folder:") + folder + QLatin1Char('\n'));
    // The variable would otherwise stay set for the rest of the process and redirect later tests
    // as well.
    qunsetenv("KORVANE_URL_RECORDER");
}

void TestTransferLists::progressDelegates()
{
    QStandardItemModel model(1, 1);
    // setData uses the edit role by default, and QStandardItemModel keeps that as the same value
    // as the display role, so the delegate can read it.
    model.setData(model.index(0, 0), 37);
    QImage image(140, 40, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 140, 40);
    {
        // The inner block ends the painter before the image and the model are used again. The
        // drawing itself is only run, with no check of its pixels.
        QPainter painter(&image);
        ProgressbarDelegate().paint(&painter, option, model.index(0, 0));
    }
    QCOMPARE(ProgressbarDelegate::barRect(option.rect).height(), 12);
    QCOMPARE(ProgressbarDelegate::percentOf(model.index(0, 0)), 37);
    // Text that is no number counts as 0 percent, so a bad value draws an empty bar.
    model.setData(model.index(0, 0), QStringLiteral("abc"));
    QCOMPARE(ProgressbarDelegate::percentOf(model.index(0, 0)), 0);

    // The list bar: 100 x 16 centred in the cell, filled to the percentage.
    ListProgressDelegate list(Qt::DisplayRole);
    // Worked out for the 140 x 40 cell: (140 - 100) / 2 = 20 from the left and (40 - 16) / 2 = 12
    // from the top.
    QCOMPARE(list.barRect(option.rect), QRect(20, 12, 100, 16));
}

// Each list with rows in several states, as a person sees it: drawn into a PNG (into
// KORVANE_SCREENSHOT_DIR when set, to be looked at), and every row takes its own colour band.
// A button that cannot act shows a greyed picture, not the one of a working button.
void TestTransferLists::disabledButtonsLookDisabled()
{
    FormTransListBtns_Uploading working(7, 1, false);   // pause and remove enabled
    FormTransListBtns_Uploading checking(7, 3, false);  // both disabled
    for (FormTransListBtns_Uploading *strip : {&working, &checking}) {
        strip->resize(100, 40);
        strip->show();
        QVERIFY(QTest::qWaitForWindowExposed(strip));
    }
    // The two arrays pair the same button in the same place, enabled in one strip and disabled in
    // the other, so one index compares like with like.
    const QPushButton *on[] = {working.form().m_pushButtonPause, working.form().m_pushButtonCancel};
    const QPushButton *off[] = {checking.form().m_pushButtonPause, checking.form().m_pushButtonCancel};
    for (int i = 0; i < 2; ++i) {
        QVERIFY(on[i]->isEnabled() && !off[i]->isEnabled());
        // grab() is not const because it may lay out the widget first, hence the cast.
        const QImage enabled = const_cast<QPushButton *>(on[i])->grab().toImage();
        const QImage disabled = const_cast<QPushButton *>(off[i])->grab().toImage();
        // Images of different sizes are never equal, so the sizes are checked first; otherwise the
        // comparison below could pass without a greyed picture.
        QVERIFY(!enabled.isNull() && enabled.size() == disabled.size());
        QVERIFY2(enabled != disabled, qPrintable(off[i]->objectName()));
    }
}

void TestTransferLists::pictureOfEachList()
{
    TempEnv env;
    const QString dir = qEnvironmentVariableIsSet("KORVANE_SCREENSHOT_DIR") ? qEnvironmentVariable("KORVANE_SCREENSHOT_DIR")
                                                                            : env.root();
    QDir().mkpath(dir);

    FormUploading up;
    // File id 502 belongs to record 2, the one that is sending. The value is 1.5 MB per second, so
    // that row shows a speed and the others show zero.
    up.m_speedList << speed(502, 1, 1, 1536 * 1024);
    up.slotRecvNewData(upload(1, 1, 80 * MB));
    up.slotRecvNewData(upload(2, 2, 100 * MB, 40 * MB));
    up.slotRecvNewData(upload(3, 5, 30 * MB, 12 * MB));
    FileUploadMsg_c failed = upload(4, 7, 5 * MB);
    failed.error = 12;
    up.slotRecvNewData(failed);
    up.slotRecvNewData(upload(5, 3, 2 * MB, 2 * MB, QStringLiteral("T1")));
    // With this row the list holds states 1, 2, 5, 7, 3 and 4, six different ones, which the count
    // of strip pictures below relies on.
    up.slotRecvNewData(upload(6, 4, 9 * MB, 9 * MB));

    FormDownloading down;
    down.m_speedList << speed(902, 2, 1, 3 * MB);
    down.slotRecvNewData(download(1, 0, 10 * MB));
    down.slotRecvNewData(download(2, 1, 20 * MB, 5 * MB));
    down.slotRecvNewData(download(3, 3, 20 * MB, 15 * MB));
    FileDownloadMsg_c broken = download(4, 4, 4 * MB, MB);
    broken.error = 2;
    down.slotRecvNewData(broken);
    down.slotRecvNewData(download(5, 6, 8 * MB, 8 * MB));

    FormTransferComplete done;
    for (int i = 1; i <= 4; ++i)
        done.slotRecvNewData_append(complete(i));
    TransCompleteMsg_c up1 = complete(5);
    up1.filename = QStringLiteral("scene.max");
    up1.status = QStringLiteral("上传完成");
    done.slotRecvNewData_insert(up1);
    // A pushed result refused for its path: an error entry with the reason.
    TransCompleteMsg_c refused = complete(6);
    refused.filename = QStringLiteral("p/../../x.png");
    refused.localpath = QStringLiteral("/results/u1");
    refused.filesize = 0;
    refused.status = refusedResultText(unsafeResultPathText());
    // The state column shows the stored text as it is, so a refusal can explain itself there in
    // words.
    done.slotRecvNewData_insert(refused);

    const QList<QPair<QWidget *, QString>> pages{{&up, QStringLiteral("uploading")},
                                                 {&down, QStringLiteral("downloading")},
                                                 {&done, QStringLiteral("completed")}};
    for (const auto &page : pages) {
        page.first->resize(900, 420);
        page.first->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.first));
        const QImage image = page.first->grab().toImage();
        QVERIFY(!image.isNull());
        // QImage picks the format from the file suffix.
        QVERIFY(image.save(dir + QStringLiteral("/transfer-") + page.second + QStringLiteral(".png")));
        page.first->hide();
    }
    // The second row of the uploading list is the alternate colour across its item cells.
    auto *table = up.table();
    // visualRect is given in viewport coordinates, so the grab below is taken of the viewport and
    // not of the table, whose header and frame would shift the pixels.
    const QRect second = table->visualRect(up.model()->index(1, UploadRowTraits::ColState));
    const QImage tableImage = table->viewport()->grab().toImage();
    QCOMPARE(QColor(tableImage.pixel(second.left() + 2, second.top() + 2)).name(), QStringLiteral("#f2f7fd"));

    // The strips are pictures, one per look (six states here), and show their buttons: the
    // strip cell of a row is not plain row colour. No row has a real strip until one is pointed at.
    QCOMPARE(table->stripPicturesMade(), 6);
    QCOMPARE(table->stripCount(), 0);
    for (int row = 0; row < up.model()->rowCount(); ++row) {
        const QRect strip = table->visualRect(up.model()->index(row, UploadRowTraits::ColButtons));
        const QColor band = background(up.model(), row);
        int other = 0;
        // Walks along the middle line of the strip cell and counts pixels that differ from the
        // row's colour. An unpainted cell gives 0; more than 10 means that buttons were drawn
        // there.
        for (int x = strip.left(); x <= strip.right(); ++x) {
            if (QColor(tableImage.pixel(x, strip.center().y())) != band)
                ++other;
        }
        QVERIFY2(other > 10, qPrintable(QStringLiteral("row %1 shows no buttons").arg(row)));
    }
}

// A press on a painted strip (no mouse move before) reaches the button there; the row then
// carries the one real strip, and a move to another row hands it on.
void TestTransferLists::paintedStripTakesClicks()
{
    FormUploading page;
    // State 5 shows an enabled run button in both rows, which the click needs.
    page.slotRecvNewData(upload(1, 5));
    page.slotRecvNewData(upload(2, 5));
    page.resize(900, 300);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    TransferTableView *table = page.table();
    QCOMPARE(table->stripCount(), 0);
    QSignalSpy run(&page, &FormUploading::signalUpload);
    // Asking for the strip makes row 1 live for a moment, just to learn where its run button lies.
    QWidget *live = table->strip(1);
    QVERIFY(live);
    auto *button = live->findChild<QPushButton *>(QStringLiteral("m_pushButtonRun"));
    QVERIFY(button && button->isVisible());
    // The position is taken now, while the button exists, and in viewport coordinates, because the
    // click below goes to the viewport and not to the button.
    const QPoint at = button->mapTo(table->viewport(), button->rect().center());
    table->strip(0);  // the real strip moves to row 0; row 1 is a picture again
    QCOMPARE(table->liveStripRow(), 0);
    // At this moment row 1 holds just a picture. The press must make its strip real and pass the
    // click on, so one click is enough to start the upload.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(table->liveStripRow(), 1);
    QCOMPARE(table->stripCount(), 1);
    QCOMPARE(run.count(), 1);
    // Row 1 holds record 2, and the signal carries the local id, not the row.
    QCOMPARE(run.at(0).at(0).toInt(), 2);

    // The real strip sits where its picture was, in the highlight colour.
    page.slotCellEnter(1, 0);
    // Lets pending layout and paint events run, so the picture shows the highlight.
    QCoreApplication::processEvents();
    const QImage image = page.grab().toImage();
    if (qEnvironmentVariableIsSet("KORVANE_SCREENSHOT_DIR"))
        image.save(qEnvironmentVariable("KORVANE_SCREENSHOT_DIR") + QStringLiteral("/transfer-uploading-hover.png"));
    const QRect cellRect = table->visualRect(page.model()->index(1, UploadRowTraits::ColButtons));
    QCOMPARE(table->strip(1)->geometry(), cellRect);
    QCOMPARE(table->strip(1)->styleSheet(), QStringLiteral("background-color:#d3e2f4"));
}

// Generates main() with an application object and runs the class. The test functions defined
// further down are included too, since the class declares them above.
QTEST_MAIN(TestTransferLists)
// A file changed or emptied under its upload is named in words in the list, in either language;
// other failures keep their number. The rows' picture is kept for a person to look at.
void TestTransferLists::changedFileRowsSayWhy_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<QString>("missing");   // the state of a file gone: its number, as before
    // The two texts follow the order of the first two error numbers in the test: changed, then
    // emptied. The third number has no words and is shown after the general error text.
    QTest::newRow("Chinese") << false << QStringList{QStringLiteral("文件已修改，请重试"), QStringLiteral("文件已被清空")}
                             << QStringLiteral("异常700000");
    QTest::newRow("English") << true << QStringList{QStringLiteral("File changed, retry"), QStringLiteral("File emptied")}
                             << QStringLiteral("Error 700000");
}

void TestTransferLists::changedFileRowsSayWhy()
{
    QFETCH(bool, english);
    QFETCH(QStringList, states);
    QFETCH(QString, missing);
    QTranslator translator;
    if (english) {
        QVERIFY(translator.load(qEnvironmentVariable("KORVANE_TEST_BIN") + QStringLiteral("/Korvane.qm")));
        QCoreApplication::installTranslator(&translator);
    }
    // QVERIFY and QCOMPARE return from the function on failure, so the removal is tied to leaving
    // the scope. The guard is declared after the translator and therefore runs before the
    // translator is destroyed.
    const auto removeTranslator = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    FormUploading up;
    // Row order equals array order, which is how the texts collected below are matched to the
    // expected ones.
    const int errors[] = {700001, 700002, 700000};
    for (int i = 0; i < 3; ++i) {
        // The sizes come to 3, 6 and 9 MB with 1 MB sent each, and state 7 makes the page use the
        // error number.
        FileUploadMsg_c failed = upload(i + 1, 7, (i + 1) * 3 * MB, MB);
        failed.error = errors[i];
        up.slotRecvNewData(failed);
    }
    // A plain waiting row, for contrast with the failed ones in the picture; its text is collected
    // but not compared.
    up.slotRecvNewData(upload(4, 1, 8 * MB));
    QStringList shown;
    for (int row = 0; row < 4; ++row)
        shown << cell(up.model(), row, UploadRowTraits::ColState);
    QCOMPARE(shown.mid(0, 2), states);
    QCOMPARE(shown.at(2), missing);
    up.resize(860, 240);
    up.show();
    QVERIFY(QTest::qWaitForWindowExposed(&up));
    // The language goes into the file name, so the second run does not overwrite the first one's
    // picture.
    QVERIFY(keepScreenshot(&up, QStringLiteral("upload-changed-files-%1.png").arg(english ? QStringLiteral("en-us") : QStringLiteral("zh-cn"))));
}

#include "tst_TransferLists.moc"
