// The main window's share of the order road, its downloads: the questions a download asks (space,
// batches), the result folders and their rule, and a full web disk cancelling the order.

#include "MainWindowRoadRig.h"
#include "ui_MainWindow.h"

using namespace roadrig;

// Runs a MainWindow through its download slots with the dialog answers fixed beforehand, then
// checks what came of it in the files, the download table's database, the emitted signals and the
// recorder of opened folders. The table-driven tests keep inputs and expected results in their
// _data functions, and Qt Test passes them on row by row through QFETCH. Settings and answers go
// in before the slot call, since the slot acts on them while it runs. Database effects are polled
// with a timeout, while files and signals are checked as soon as the slot returns.
class tst_MainWindowDownloads : public QObject, public roadrig::RoadFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { roadrig::installLog(); }
    // Qt Test calls init and cleanup around each data row, not once per table, so files, settings
    // and records made by one row belong to that row's setUp and tearDown.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void downloadQuestions_data();
    void downloadQuestions();
    void batchQuestion_data();
    void batchQuestion();
    void resultFolders_data();
    void resultFolders();
    void resultFolderRule_data();
    void resultFolderRule();
    void skyDriveFullCancelsTheOrder();
};

// ---- download questions ----

void tst_MainWindowDownloads::downloadQuestions_data()
{
    QTest::addColumn<QString>("question");
    // Index of the button pressed in the order the dialog shows them, so for a paused download 1
    // is 重新下载; -1 closes the dialog without a button and has to behave like cancel.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("fileGone");
    // Refers to the partial file next to the target, named with the suffix .Bexo_temp. It is
    // tracked apart from fileGone because downloading again drops the finished file in the
    // complete case but the partial one in the paused case.
    QTest::addColumn<bool>("tempGone");
    QTest::addColumn<int>("statusAfter");   // -1: no record changed
    // Whether a record for id 71 exists afterwards. Just the third question can create one, as the
    // other two act on a record that is already stored.
    QTest::addColumn<bool>("added");
    QTest::newRow("complete, download again") << "complete" << 0 << true << false << 0 << false;
    QTest::newRow("complete, cancel") << "complete" << 1 << false << false << -1 << false;
    QTest::newRow("complete, closed") << "complete" << -1 << false << false << -1 << false;
    // Going on keeps the partial file so the transfer can resume from it; the record still leaves
    // the paused status.
    QTest::newRow("paused, go on") << "paused" << 0 << false << false << 0 << false;
    QTest::newRow("paused, again") << "paused" << 1 << false << true << 0 << false;
    QTest::newRow("paused, cancel") << "paused" << 2 << false << false << -1 << false;
    QTest::newRow("paused, closed") << "paused" << -1 << false << false << -1 << false;
    // Overwriting deletes the old file and stores a new record. statusAfter stays -1 because no
    // record is seeded for this question, and the status check is skipped for it.
    QTest::newRow("exists, overwrite") << "exists" << 0 << true << false << -1 << true;
    QTest::newRow("exists, cancel") << "exists" << 1 << false << false << -1 << false;
    QTest::newRow("exists, closed") << "exists" << -1 << false << false << -1 << false;
    // Outside the result folder nothing is deleted, whatever the answer.
    QTest::newRow("outside, overwrite") << "outside" << 0 << false << false << -1 << true;
}

void tst_MainWindowDownloads::downloadQuestions()
{
    QFETCH(QString, question);
    QFETCH(int, answer);
    QFETCH(bool, fileGone);
    QFETCH(bool, tempGone);
    QFETCH(int, statusAfter);
    QFETCH(bool, added);
    const QString results = m_env->root() + QStringLiteral("/results");
    setSetting("ResultDir", results);
    // With the result folder at <root>/results, the outside rows use <root>/mine/a.png and the
    // others <root>/results/demo/DD1/a.png. The parentheses matter: the file name is appended to
    // whichever folder was chosen.
    const QString local = (question == QLatin1String("outside") ? m_env->root() + QStringLiteral("/mine")
                                                                 : results + QStringLiteral("/demo/DD1")) + QStringLiteral("/a.png");
    // Both files exist before the question, so a missing file afterwards can be put down to the
    // answer.
    touch(local);
    touch(local + QStringLiteral(".Bexo_temp"));
    MainWindow w;
    startWork(w, partners());
    FileDownloadTable *downloads = partners().tables.getFileDownloadTable();
    const int before = question == QLatin1String("paused") ? int(DOWNLOAD_PAUSED) : int(DOWNLOAD_COMPLETE);
    // These two questions concern a known download, so its record is seeded with the status the
    // question expects. Its id is 70, which keeps it apart from the 71 looked up below.
    if (question == QLatin1String("complete") || question == QLatin1String("paused")) {
        FileDownloadMsg_c msg;
        msg.username = QStringLiteral("demo");
        msg.id = 70;
        msg.localpath = local;
        msg.filename = QStringLiteral("a.png");
        msg.status = before;
        msg.farmId = 1;
        downloads->addMsg(msg);
    }
    DataBase &db = partners().db;
    // Read before the slot runs, so that a record found later is known to come from the answer and
    // not from the setup.
    const bool storedBefore = db.existsInDataBase_Download(QStringLiteral("demo"), 71, 0, 1);
    // Must exist before the slot is called: the slot asks its question modally and takes this
    // answer while it is still running.
    ModalAnswer answers({answer});
    if (question == QLatin1String("complete"))
        w.slotDialogShowMessage_askDownload(local, 1, 0);
    else if (question == QLatin1String("paused"))
        w.slotDialogShowMessage_askDownload1(local, 1, 0);
    else
        w.slotDialogShowMessage_askDownload2(71, 0, local, 1, 0);
    QCOMPARE(answers.seen.size(), 1);
    QCOMPARE(answers.seen.first().title, QStringLiteral("提示"));
    // Checked without waiting, so a deletion has to be finished by the time the slot returns.
    QCOMPARE(QFileInfo::exists(local), !fileGone);
    QCOMPARE(QFileInfo::exists(local + QStringLiteral(".Bexo_temp")), !tempGone);
    // The stored record changes whether or not the table's window holds it (finished and paused
    // ones it mostly does not).
    if (question == QLatin1String("complete") || question == QLatin1String("paused"))
        QTRY_COMPARE_WITH_TIMEOUT(db.getDownloadState(QStringLiteral("demo"), local, 1), statusAfter == -1 ? before : statusAfter, 20000);
    QVERIFY(!storedBefore);
    QTRY_COMPARE_WITH_TIMEOUT(db.existsInDataBase_Download(QStringLiteral("demo"), 71, 0, 1), added, 20000);
    if (question == QLatin1String("exists"))
        QCOMPARE(answers.seen.first().buttons, (QStringList{QStringLiteral("覆盖"), QStringLiteral("取消")}));
    if (question == QLatin1String("paused"))
        QCOMPARE(answers.seen.first().buttons,
                 (QStringList{QStringLiteral("继续下载"), QStringLiteral("重新下载"), QStringLiteral("取消")}));
}

void tst_MainWindowDownloads::batchQuestion_data()
{
    QTest::addColumn<int>("answer");
    // Expected second argument of the batch signal. Cancelling and closing both map to -1, so the
    // button index 2 must not be passed on as a choice.
    QTest::addColumn<int>("choice");   // -1: nothing emitted
    QTest::newRow("skip all") << 0 << 0;
    QTest::newRow("overwrite all") << 1 << 1;
    QTest::newRow("cancel") << 2 << -1;
    QTest::newRow("closed") << -1 << -1;
}

void tst_MainWindowDownloads::batchQuestion()
{
    QFETCH(int, answer);
    QFETCH(int, choice);
    MainWindow w;
    startWork(w, partners());
    QSignalSpy batch(&w, &MainWindow::signalDownload_batch_fromMainWindow);
    ModalAnswer answers({answer});
    // Two empty messages suffice, since the test looks at the size of the list and not at its
    // contents. The count given to the slot matches it and appears in the text as 2个文件.
    QList<FileDownloadMsg_c> list{FileDownloadMsg_c(), FileDownloadMsg_c()};
    w.slotDialogShowMessage_askDownload_batch(2, list);
    QCOMPARE(answers.seen.first().text, QStringLiteral("本次下载文件中，有2个文件已经在电脑中存在，请选择下列操作："));
    QCOMPARE(answers.seen.first().buttons,
             (QStringList{QStringLiteral("全部跳过"), QStringLiteral("全部覆盖"), QStringLiteral("取消下载")}));
    // A cancelled batch is shown by silence: no signal at all, rather than one with a special
    // value.
    QCOMPARE(batch.count(), choice < 0 ? 0 : 1);
    if (choice >= 0) {
        QCOMPARE(batch.first().at(0).value<QList<FileDownloadMsg_c>>().size(), 2);
        QCOMPARE(batch.first().at(1).toInt(), choice);
    }
}

// ---- result folders ----

void tst_MainWindowDownloads::resultFolders_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("transId");
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("folder");   // below <ResultDir>; empty: nothing opened
    QTest::newRow("user") << "user" << QString() << QString() << "demo";
    QTest::newRow("order") << "order" << "DD7" << QString() << "demo/DD7";
    QTest::newRow("project") << "project" << QString() << "XM1" << "demo/XM1";
    // The project comes before the order in the path, so XD2 of project XM1 opens demo/XM1/XD2.
    QTest::newRow("project order") << "projectOrder" << "XD2" << "XM1" << "demo/XM1/XD2";
    QTest::newRow("order number climbing out") << "order" << ".." << QString() << QString();
    QTest::newRow("project with a separator") << "project" << QString() << "a/../../b" << QString();
    // Joined naively this gives demo/XM1/../x, which is demo/x: still below the user's folder but
    // outside the project, and refused all the same.
    QTest::newRow("project job named ../x") << "projectOrder" << "../x" << "XM1" << QString();
    QTest::newRow("project named ../x") << "project" << QString() << "../x" << QString();
    // The order number is harmless here; the project part alone would lead to results/x/XD2, so
    // both parts need checking.
    QTest::newRow("project job of a project named ../x") << "projectOrder" << "XD2" << "../x" << QString();
}

void tst_MainWindowDownloads::resultFolders()
{
    QFETCH(QString, slot);
    QFETCH(QString, transId);
    QFETCH(QString, project);
    QFETCH(QString, folder);
    const QString results = m_env->root() + QStringLiteral("/results");
    setSetting("ResultDir", results);
    MainWindow w;
    startWork(w, partners());
    // One page with a single order fills both the online and the offline list. The order slots
    // take the table's own id instead of TRANS_ID, so the id has to be read back after parsing.
    // The user and project rows do not use it.
    const QJsonObject page{{QStringLiteral("page"), 1}, {QStringLiteral("total"), 1},
                           {QStringLiteral("rows"), QJsonArray{QJsonObject{{QStringLiteral("TRANS_ID"), transId}}}}};
    OrderTable *orders = partners().tables.getOrderTable();
    orders->parseOrderList_Online(page);
    orders->parseOrderList_Offline(page);
    const int id = orders->getOrderList_Online().value(0).id;
    if (slot == QLatin1String("user"))
        w.slotOpenResultDir();
    else if (slot == QLatin1String("order"))
        w.slotOpenOrderDir(id);
    else if (slot == QLatin1String("project"))
        w.slotOpenResultDir_offline(project);
    else
        w.slotOpenOrderDir_offline(orders->getOrderList_Offline().value(0).id, project);
    // Null as long as no notice was created. A refused folder needs it visible, an opened one
    // needs it absent.
    auto *notice = w.findChild<Dialog *>(QStringLiteral("noticeDialog"));
    if (folder.isEmpty()) {
        QCOMPARE(recorded(recorderFile()), QStringList());
        // A refused folder is not silence: the user is told why nothing opened.
        QVERIFY(notice && notice->isVisible());
        // Refusing must come before creating: a folder left behind at one of these places would
        // mean the path was made first and judged later. The path doubles as the failure message.
        for (const char *outside : {"/b", "/x", "/results/x", "/results/demo/x", "/results/demo/XD2"})
            QVERIFY2(!QFileInfo::exists(m_env->root() + QLatin1String(outside)), outside);
        return;
    }
    const QString expected = results + QLatin1Char('/') + folder;
    QVERIFY(QFileInfo(expected).isDir());   // made when missing
    // Compares the whole record, so opening a second folder or the same one twice fails too.
    QCOMPARE(recorded(recorderFile()), QStringList{QStringLiteral("folder:") + expected});
    QVERIFY(!notice);
}

// One rule for the result folder: the settings page and the low-disk dialog show the same folder,
// the result push queues below its local form, and a change of folder moves what was queued.
// Opening either page writes nothing.
void tst_MainWindowDownloads::resultFolderRule_data()
{
    QTest::addColumn<QString>("stored");   // ResultDir; "<root>" stands for the test's folder
    QTest::addColumn<QString>("shown");    // "<default>": the default folder
    QTest::addColumn<bool>("locked");      // the folder cannot be written to
    QTest::newRow("empty") << QString() << QStringLiteral("<default>") << false;
    QTest::newRow("a folder") << QStringLiteral("<root>/results") << QStringLiteral("<root>/results") << false;
    // Shown exactly as stored, backslashes included, although files are queued below its converted
    // host path.
    QTest::newRow("Windows form") << QStringLiteral("D:\\渲染结果") << QStringLiteral("D:\\渲染结果") << false;
    QTest::newRow("unwritable") << QStringLiteral("<root>/locked") << QStringLiteral("<root>/locked") << true;
}

void tst_MainWindowDownloads::resultFolderRule()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(bool, locked);
    const QString root = m_env->root();
    stored.replace(QStringLiteral("<root>"), root);
    shown.replace(QStringLiteral("<root>"), root).replace(QStringLiteral("<default>"), ResultFolder::defaultFolder());
    // The folder is created first and then loses its write permission; read and execute remain, so
    // it can still be entered.
    if (locked) {
        QVERIFY(QDir().mkpath(stored));
        QVERIFY(QFile::setPermissions(stored, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    // The empty row leaves the setting untouched, which tests the fallback to the default folder.
    if (!stored.isEmpty())
        setSetting("ResultDir", stored);
    // The folder on this machine. For the Windows form it is the converted path, otherwise what is
    // shown, which for an empty setting is already the default folder.
    const QString local = stored.startsWith(QLatin1String("D:"))
                              ? QString::fromStdString(platform::windowsToHostPath(stored.toStdString()))
                              : shown;

    FormMySettings settings;
    settings.initSettings();
    QCOMPARE(settings.findChild<QLineEdit *>(QStringLiteral("lEdit_Path"))->text(), shown);
    // Leaves the page without saving; the comparison with the stored setting further down covers
    // this page as well as the low-disk dialog.
    settings.findChild<QPushButton *>(QStringLiteral("m_pbCancel"))->click();

    MainWindow w;
    startWork(w, partners());
    FormChangeDownloadPath_LessDiskFreeSpace *lowDisk = w.findChild<FormChangeDownloadPath_LessDiskFreeSpace *>();
    QVERIFY(lowDisk);
    lowDisk->initData();
    QCOMPARE(lowDisk->shownPath(), shown);
    QCOMPARE(lowDisk->oldPath(), shown);
    QCOMPARE(ResultFolder::setting(), stored);   // nothing written by showing

    // The push queues below the local form of the same folder.
    const QString queued = CtrlMainWindow::resultLocalPath(ResultFolder::setting(), QStringLiteral("demo"),
                                                           QStringLiteral("p/a.png"));
    // For <root>/results this is <root>/results/demo/p/a.png. Cleaning the expected folder keeps a
    // redundant separator from failing a comparison of plain strings.
    QCOMPARE(queued, QDir::cleanPath(local) + QStringLiteral("/demo/p/a.png"));

    // A new folder saved in the low-disk dialog moves the queued download there.
    FileDownloadMsg_c msg;
    msg.username = QStringLiteral("demo");
    msg.id = 90;
    msg.localpath = queued;
    msg.filename = QStringLiteral("a.png");
    msg.status = DOWNLOAD_WAITING;
    msg.farmId = 1;
    // Queued and held by the table, as the push leaves it.
    partners().db.saveDownloadFileInfo(msg);
    partners().tables.getFileDownloadTable()->addMsg_init(msg);
    const QString bigger = root + QStringLiteral("/bigger");
    QVERIFY(QDir().mkpath(bigger));
    // Stands in for the folder chooser, which would otherwise wait for a user. The lambda captures
    // bigger by reference, so it may not outlive this function.
    FormChangeDownloadPath_LessDiskFreeSpace::setFolderPicker([&](QWidget *, const QString &) { return bigger; });
    lowDisk->pbOpenFolder_Click();
    lowDisk->pbSave_Click();
    // Reset before the next QCOMPARE, because a failed comparison returns at once and would leave
    // the class-wide picker referring to a local that is gone.
    FormChangeDownloadPath_LessDiskFreeSpace::setFolderPicker({});
    QCOMPARE(ResultFolder::setting(), bigger);
    // The record is now found under the new folder, for example from <root>/results/demo/p/a.png
    // to <root>/bigger/demo/p/a.png, and is still waiting. The part below the result folder is
    // unchanged.
    QTRY_COMPARE_WITH_TIMEOUT(partners().db.getDownloadState(QStringLiteral("demo"), bigger + QStringLiteral("/demo/p/a.png"), 1),
                 int(DOWNLOAD_WAITING), 20000);
    // Gives back write permission, without which entries inside the folder could not be removed
    // during cleanup.
    if (locked)
        QFile::setPermissions(stored, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void tst_MainWindowDownloads::skyDriveFullCancelsTheOrder()
{
    MainWindow w;
    startWork(w, partners());
    QSignalSpy cancel(&w, &MainWindow::signalSendChangeOrderStateRequest);
    // The user is informed, not consulted: 0 presses the first button of the message, and the
    // cancel request is expected along with it.
    ModalAnswer answers({0});
    w.slotSkyDriveFull(QStringLiteral("DD8"));
    QCOMPARE(cancel.count(), 1);
    QCOMPARE(cancel.first().at(0).toString(), QStringLiteral("DD8"));
    QCOMPARE(answers.seen.size(), 1);
    // Just the beginning is fixed, which includes the order number; the text may go on after it.
    QVERIFY(answers.seen.first().text.startsWith(QStringLiteral("您的线上网盘已经超过容量，订单DD8已经被取消。")));
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included below it;
// without that the test slots have no meta-object to be found through.
QTEST_MAIN(tst_MainWindowDownloads)
#include "tst_MainWindowDownloads.moc"
