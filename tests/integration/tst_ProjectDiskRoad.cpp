// A project's disk and result disk against the complete local farm, as the operator account: the
// bytes the client sends to open a project's files, search, delete three files and open the
// results (bodies written here by hand, keys in the compact writer's sorted order), and the demo
// project's files and frames walked and downloaded into ResultDir/<user>/<project>/....
// KORVANE_SCREENSHOT_DIR keeps pictures of both disks in Chinese and in English.

#include "CommonFunc.h"
#include "FarmServer.h"
#include "FileHandlers.h"
#include "FormAddress.h"
#include "FormOperate.h"
#include "FormProject_TableItem.h"
#include "FormSkyDrive_offline.h"
#include "FormSkyDrive_offline_result.h"
#include "LoginDlg.h"
#include "MainWindow.h"
#include "ModalAnswer.h"
#include "MyLineEdit.h"
#include "PackageHead.h"
#include "QtRegistry.h"
#include "Screenshots.h"
#include "SkyDriveBrowser.h"
#include "StackRig.h"
#include "StartUp.h"
#include "WebDiskHandlers.h"
#include "BusinessHandlers.h"

#include <QCryptographicHash>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTranslator>
#include <QtTest>

namespace {

// The size is always 100 and the project always the demo project, so entries differ only in ids,
// kind, name and disk. Names are read as UTF-8.
QVariantMap diskEntry(qint64 id, qint64 parent, int fileOrDir, const char *name, const char *suffix, const char *disk)
{
    return farmwebdisk::projectEntry(id, parent, fileOrDir, QString::fromUtf8(name), QString::fromUtf8(suffix), 100,
                                     QString::fromUtf8(farmbusiness::kDemoProject), QString::fromUtf8(disk));
}

QByteArray sha1(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

// Gives the first match, or -1 when the name is not listed. Listings arrive asynchronously, so a
// caller that passes the result to rows().at() has to wait for the name first.
int rowNamed(SkyDriveBrowser *browser, const QString &name)
{
    for (int i = 0; i < browser->rows().size(); ++i) {
        if (SkyDriveBrowser::displayName(browser->rows().at(i).file) == name)
            return i;
    }
    return -1;
}

// A frame that fails a check is left out instead of reported, so it shows up in the callers as a
// missing request: their list or count never matches and the wait runs out.
QList<QByteArray> bodies(FarmServer &farm, int module, int cmd)
{
    QList<QByteArray> out;
    for (const ReceivedFrame &f : farm.framesFor(module, cmd)) {
        // Each request as the builder frames it: its length and its check over the body.
        if (f.checkOk && f.check == qint32(getHash(module, cmd, f.body)) && f.length == qint64(28 + f.body.size()))
            out << f.body;
    }
    return out;
}

// The operator opens the demo project (the first card) and its files.
void openDemoProject(LoginDlg &dlg, MainWindow *&opened)
{
    // Stays null until the last line. A failed QVERIFY returns from this function only, not from
    // the test, so callers check the pointer before they go on.
    opened = nullptr;
    stackrig::loginAs(dlg, QStringLiteral("op"), QStringLiteral("op123"));
    // loginAs is a function of its own: a check that fails inside it does not stop this one, so
    // the failure is asked for here.
    if (QTest::currentTestFailed())
        return;
    MainWindow *w = dlg.mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->setGeometry(QRect(0, 0, 1280, 800));
    auto *list = w->findChild<FormOperate *>(QStringLiteral("m_widgetProjectOperate"));
    QVERIFY(list);
    // The cards are filled from the farm's answer; cardAt(0) has something to give only after it
    // has come.
    QTRY_VERIFY_WITH_TIMEOUT(list->projects().size() > 0, 20000);
    auto *card = list->cardAt(0);
    QVERIFY(card);
    QCOMPARE(card->project().PROJECT_SEQ_ID, QString::fromUtf8(farmbusiness::kDemoProject));
    QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("m_pushButtonProjectName")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w->findChild<QWidget *>(QStringLiteral("offlineIntoProjectPage"))->isVisible(), 10000);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("m_offlineSkyDriverBtn")), Qt::LeftButton);
    // Set once the files button is clicked. The listing itself may still be on its way, so each
    // caller waits for its rows.
    opened = w;
}

} // namespace

// Each test builds its own farm and login dialog, so deleted or added entries do not carry over to
// the next. Qt Test calls the _data slot before the test of the same name.
class tst_ProjectDiskRoad : public QObject
{
    Q_OBJECT

private slots:
    void openingSearchingDeletingSendTheseBytes();
    void demoProjectDownloadsIntoResultDir_data();
    void demoProjectDownloadsIntoResultDir();
    void listingOfAnotherFolderShowsOnlyItsOwn();
};

// Each step is checked by the bodies the farm has recorded up to then. The listing requests
// (13/420) are told apart by position: 0 opens the root, 1 searches, 2 clears the search, 3 opens
// the results.
void tst_ProjectDiskRoad::openingSearchingDeletingSendTheseBytes()
{
    stackrig::LocalFarm rig;
    // The demo project's disk as root 777 (three scenes, b.max locked) and its results as root 900.
    QVariantMap locked = diskEntry(782, 777, 0, "b", "max", "files");
    // This flag is what makes the farm refuse the deletion of 782 further down.
    locked.insert(QStringLiteral("locked"), true);
    // Put in place before the login, because opening the project lists the disk at once. Parent -1
    // marks the two roots, which share the project's name; the last argument says which disk an
    // entry belongs to.
    rig.farm.world().data.insert(QStringLiteral("business.projectdisk"),
                                 QVariantList{diskEntry(777, -1, 1, farmbusiness::kDemoProject, "", "files"),
                                              diskEntry(781, 777, 0, "a", "max", "files"), locked,
                                              diskEntry(783, 777, 0, "c", "max", "files"), diskEntry(784, 777, 0, "abc", "png", "files"),
                                              diskEntry(900, -1, 1, farmbusiness::kDemoProject, "", "results"),
                                              diskEntry(901, 900, 0, "0001", "png", "results")});
    LoginDlg dlg;
    // Locals are destroyed in reverse order: the guard shuts the client down first, then the
    // dialog goes, and the farm declared above them goes last, so the client never outlives its
    // server.
    const auto shutdown = qScopeGuard([&dlg] { stackrig::shutDown(dlg); });
    MainWindow *w = nullptr;
    openDemoProject(dlg, w);
    QVERIFY(w);
    FarmServer &webDisk = rig.farm.webDisk();
    auto *view = w->findChild<FormSkyDrive_offline *>(QStringLiteral("m_widgetOfflineSkyDrive"));
    QVERIFY(view);
    // The same body is expected twice: from 427 for the files and from 428 for the results.
    const QByteArray project = "{\"projectId\":\"" + QByteArray(farmbusiness::kDemoProject) + "\"}";
    QTRY_COMPARE_WITH_TIMEOUT(bodies(webDisk, 13, 427), QList<QByteArray>{project}, 20000);
    // The client can know 777 only from the farm's answer to 427, so this body also shows that the
    // answer was used.
    const QByteArray root = R"({"fileId":777,"orderField":3,"orderType":1,"pageNum":1,"pageSize":500,"searchField":0,"searchValue":""})";
    QTRY_COMPARE_WITH_TIMEOUT(bodies(webDisk, 13, 420), QList<QByteArray>{root}, 20000);
    // The four children of 777; neither the root itself nor the entries of the results disk count.
    QTRY_COMPARE_WITH_TIMEOUT(view->browser()->rows().size(), 4, 20000);

    // Searching "abc": the text and the name field.
    view->searchBox()->lineEdit()->setText(QStringLiteral("abc"));
    QTest::mouseClick(view->searchBox()->searchButton(), Qt::LeftButton);
    // Differs from the root listing only in searchField, 1 instead of 0, and in the text.
    const QByteArray search = R"({"fileId":777,"orderField":3,"orderType":1,"pageNum":1,"pageSize":500,"searchField":1,"searchValue":"abc"})";
    QTRY_COMPARE_WITH_TIMEOUT(bodies(webDisk, 13, 420).size(), 2, 20000);
    QCOMPARE(bodies(webDisk, 13, 420).at(1), search);
    // Of a.max, b.max, c.max and abc.png only the last contains the text.
    QTRY_COMPARE_WITH_TIMEOUT(view->browser()->rows().size(), 1, 20000);
    view->searchBox()->lineEdit()->clear();
    QTest::mouseClick(view->searchBox()->searchButton(), Qt::LeftButton);
    // Waiting for four rows again makes sure the third listing has been sent and answered before
    // at(2) reads it. An emptied search box has to give exactly the first request again, with
    // searchField back at 0.
    QTRY_COMPARE_WITH_TIMEOUT(view->browser()->rows().size(), 4, 20000);
    QCOMPARE(bodies(webDisk, 13, 420).at(2), root);

    // Three scenes deleted one request after another; the locked one fails in the middle.
    SkyDriveBrowser *browser = view->browser();
    // Rows are looked up by name for each click, so the test does not depend on the order of the
    // list. The ticks add up to three.
    for (const char *name : {"a.max", "b.max", "c.max"})
        browser->cellClicked(rowNamed(browser, QString::fromLatin1(name)), SkyDriveBrowser::ColCheck, Qt::NoModifier);
    // Has to exist before the click, since the boxes open as a result of it. Two answers for two
    // boxes; the second one seen is the failure of b.max.
    ModalAnswer answers({0, 0});
    view->deleteButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(bodies(webDisk, 14, 1404).size(), 3, 20000);
    // 783 is still sent after 782 was refused: one failure does not end the queue. isFile travels
    // as the string "true", not as a JSON boolean.
    QCOMPARE(bodies(webDisk, 14, 1404),
             (QList<QByteArray>{R"({"fileId":781,"isFile":"true"})", R"({"fileId":782,"isFile":"true"})", R"({"fileId":783,"isFile":"true"})"}));
    // The third request reaching the farm is not yet the end, as its answer has still to be
    // handled. The boxes and the rows are looked at only once the queue is empty.
    QTRY_VERIFY_WITH_TIMEOUT(view->deleteQueue().isEmpty(), 20000);
    QCOMPARE(answers.seen.size(), 2);
    // No translator is installed in this test, so the untranslated source text is expected.
    QCOMPARE(answers.seen.at(1).text, QStringLiteral("删除文件：b.max失败\n错误码140402"));
    QStringList left;
    for (const SkyDriveListRow_c &row : browser->rows())
        left << SkyDriveBrowser::displayName(row.file);
    // a.max and c.max are gone, b.max was refused and abc.png was never ticked. Comparing lists
    // checks the order as well.
    QCOMPARE(left, (QStringList{QStringLiteral("b.max"), QStringLiteral("abc.png")}));

    // The results: the project's number, then the folder 900.
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("m_offlineResultBtn")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(bodies(webDisk, 13, 428), QList<QByteArray>{project}, 20000);
    const QByteArray results = R"({"fileId":900,"orderField":3,"orderType":1,"pageNum":1,"pageSize":500,"searchField":0,"searchValue":""})";
    // Three listings came before, so a total of four also shows that the deletions did not ask for
    // the folder again.
    QTRY_COMPARE_WITH_TIMEOUT(bodies(webDisk, 13, 420).size(), 4, 20000);
    QCOMPARE(bodies(webDisk, 13, 420).at(3), results);
    auto *resultView = w->findChild<FormSkyDrive_offline_result *>(QStringLiteral("m_widgetOfflineSkyDrive_result"));
    QVERIFY(resultView);
    QTRY_COMPARE_WITH_TIMEOUT(resultView->browser()->rows().size(), 1, 20000);
}

void tst_ProjectDiskRoad::demoProjectDownloadsIntoResultDir_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh-cn") << QStringLiteral("zh-cn");
    QTest::newRow("en-us") << QStringLiteral("en-us");
}

void tst_ProjectDiskRoad::demoProjectDownloadsIntoResultDir()
{
    QFETCH(QString, language);
    stackrig::LocalFarm rig;
    const QString key = CommonFunc::settingsKey();
    // installTranslator is given no language, so the setting has to be written before it is
    // called. It returns true only for en-us, the other row running on the source texts.
    platform::regWriteString(platform::RegHive::CurrentUser, key, QStringLiteral("Language"), language);
    platform::regWriteString(platform::RegHive::CurrentUser, key, QStringLiteral("IsFirstStart"), QStringLiteral("0"));
    platform::regWriteString(platform::RegHive::CurrentUser, key, QStringLiteral("InstallDir"), qEnvironmentVariable("KORVANE_TEST_BIN"));
    QTranslator translator;
    QCOMPARE(StartUp::installTranslator(translator), language == QLatin1String("en-us"));
    // Declared before the dialog, so the translator is removed only after the windows are gone.
    const auto removeTranslator = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    const QString results = rig.env.root() + QStringLiteral("/results");
    platform::regWriteString(platform::RegHive::CurrentUser, key, QStringLiteral("ResultDir"), results);
    LoginDlg dlg;
    const auto shutdown = qScopeGuard([&dlg] { stackrig::shutDown(dlg); });
    MainWindow *w = nullptr;
    openDemoProject(dlg, w);
    QVERIFY(w);
    auto *view = w->findChild<FormSkyDrive_offline *>(QStringLiteral("m_widgetOfflineSkyDrive"));
    QVERIFY(view);
    SkyDriveBrowser *browser = view->browser();
    const QString project = QString::fromUtf8(farmbusiness::kDemoProject);
    QTRY_VERIFY_WITH_TIMEOUT(rowNamed(browser, QStringLiteral("maps")) >= 0, 20000);
    QVERIFY(rowNamed(browser, QStringLiteral("input")) >= 0);
    // Into input/scenes by double clicks; the crumbs show the way.
    view->slotCellDoubleClicked(rowNamed(browser, QStringLiteral("input")), SkyDriveBrowser::ColName);
    // Path and rows are waited for separately: the new path alone does not show that the folder's
    // entries have arrived.
    QTRY_COMPARE_WITH_TIMEOUT(view->currentPath(), project + QStringLiteral("/input"), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(rowNamed(browser, QStringLiteral("scenes")) >= 0, 20000);
    view->slotCellDoubleClicked(rowNamed(browser, QStringLiteral("scenes")), SkyDriveBrowser::ColName);
    QTRY_COMPARE_WITH_TIMEOUT(view->currentPath(), project + QStringLiteral("/input/scenes"), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(rowNamed(browser, QStringLiteral("a.max")) >= 0, 20000);
    // The address bar ends the path with a slash, currentPath does not.
    QCOMPARE(view->addressBar()->shownPath(), project + QStringLiteral("/input/scenes/"));
    browser->cellClicked(rowNamed(browser, QStringLiteral("a.max")), SkyDriveBrowser::ColCheck, Qt::NoModifier);
    QTest::qWait(100);
    QVERIFY(keepScreenshot(w, QStringLiteral("project-disk-window-%1.png").arg(language)));
    view->slotDownload_menu();
    const QString user = view->userName();
    QVERIFY(!user.isEmpty());
    const QString local = results + QLatin1Char('/') + user + QLatin1Char('/') + project + QStringLiteral("/input/scenes/a.max");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(local), 30000);
    // The file's id links the row on the page to the file the farm offered under it, so the
    // download can be compared with its source.
    const qint64 id = browser->rows().at(rowNamed(browser, QStringLiteral("a.max"))).file.fileId;
    FarmFileStore *store = rig.farm.findChild<FarmFileStore *>();
    QVERIFY(store);
    QString served;
    for (const auto &offered : store->offeredFiles()) {
        if (offered.first == id)
            served = offered.second;
    }
    // Without this, an id that was never offered or an empty source could compare equal to an
    // empty download.
    QVERIFY(!stackrig::readAll(served).isEmpty());
    // The file may exist before all of its bytes are written, so the digests are compared again
    // until they agree.
    QTRY_COMPARE_WITH_TIMEOUT(sha1(stackrig::readAll(local)), sha1(stackrig::readAll(served)), 30000);

    // The results: a folder a job, its frames downloaded below the same folder.
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("m_offlineResultBtn")), Qt::LeftButton);
    auto *resultView = w->findChild<FormSkyDrive_offline_result *>(QStringLiteral("m_widgetOfflineSkyDrive_result"));
    QVERIFY(resultView);
    SkyDriveBrowser *frames = resultView->browser();
    QTRY_VERIFY_WITH_TIMEOUT(rowNamed(frames, QStringLiteral("XD20240301001")) >= 0, 20000);
    resultView->slotCellDoubleClicked(rowNamed(frames, QStringLiteral("XD20240301001")), SkyDriveBrowser::ColName);
    QTRY_COMPARE_WITH_TIMEOUT(frames->rows().size(), 4, 20000);
    resultView->slotSelectAll(true);
    QTest::qWait(100);
    QVERIFY(keepScreenshot(w, QStringLiteral("result-disk-window-%1.png").arg(language)));
    resultView->downloadButton()->click();
    // The job's folder lies directly below the project, without the input level of the files disk.
    // Of the four frames only 0004.png is waited for, and only for having content.
    const QString frame = results + QLatin1Char('/') + user + QLatin1Char('/') + project + QStringLiteral("/XD20240301001/0004.png");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(frame), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(frame).size() > 0, 30000);
}

// The farm answers the listing of input with entries it places below maps and above the disk:
// the page shows input's own entries only, and downloading all of them stays in input's folder.
void tst_ProjectDiskRoad::listingOfAnotherFolderShowsOnlyItsOwn()
{
    stackrig::LocalFarm rig;
    const QString results = rig.env.root() + QStringLiteral("/results");
    platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("ResultDir"), results);
    LoginDlg dlg;
    const auto shutdown = qScopeGuard([&dlg] { stackrig::shutDown(dlg); });
    MainWindow *w = nullptr;
    openDemoProject(dlg, w);
    QVERIFY(w);
    auto *view = w->findChild<FormSkyDrive_offline *>(QStringLiteral("m_widgetOfflineSkyDrive"));
    QVERIFY(view);
    SkyDriveBrowser *browser = view->browser();
    const QString project = QString::fromUtf8(farmbusiness::kDemoProject);
    QTRY_VERIFY_WITH_TIMEOUT(rowNamed(browser, QStringLiteral("input")) >= 0, 20000);
    // The farm gives this id, so it is read from the listing; it is the key under which the extra
    // rows are stored.
    const qint64 input = browser->rows().at(rowNamed(browser, QStringLiteral("input"))).file.fileId;
    // Only a path holding %1 gets the project's name; the others stay as written.
    const auto row = [&project](qint64 id, const char *name, const QString &path) {
        return QVariantMap{{QStringLiteral("fileId"), id}, {QStringLiteral("fileOrDir"), 0}, {QStringLiteral("name"), QString::fromUtf8(name)},
                           {QStringLiteral("suffix"), QStringLiteral("max")}, {QStringLiteral("size"), 100},
                           {QStringLiteral("path"), path.arg(project)}};
    };
    // Three ways out of the folder: a path in a sibling folder, a path that climbs, and a climbing
    // name with no path. They have to be stored before the double click that requests the listing.
    rig.farm.world().data.insert(QStringLiteral("demo.foreignRows"),
                                 QVariantMap{{QString::number(input),
                                              QVariantList{row(990001, "FOR-OTHER-FOLDER", QStringLiteral("%1/maps/FOR-OTHER-FOLDER.max")),
                                                           row(990002, "ESCAPE", QStringLiteral("../../ESCAPE.max")),
                                                           row(990003, "../../UP", QString())}}});
    view->slotCellDoubleClicked(rowNamed(browser, QStringLiteral("input")), SkyDriveBrowser::ColName);
    QTRY_COMPARE_WITH_TIMEOUT(view->currentPath(), project + QStringLiteral("/input"), 20000);
    // Once input's own scenes is shown, the answer has been taken in, so the missing extra rows
    // are not just late.
    QTRY_VERIFY_WITH_TIMEOUT(rowNamed(browser, QStringLiteral("scenes")) >= 0, 20000);
    for (const SkyDriveListRow_c &shown : browser->rows()) {
        QVERIFY2(shown.file.fileId < 990001, qPrintable(shown.file.path));
        // section(0, -2) drops the last part: <project>/input/scenes leaves <project>/input.
        QCOMPARE(shown.file.path.section(QLatin1Char('/'), 0, -2), project + QStringLiteral("/input"));
    }
    // Every entry shown downloads below input's own folder.
    QList<RecvWebDiskFile_c> files;
    for (const SkyDriveListRow_c &r : browser->rows())
        files.append(r.file);
    const QList<FileDownloadMsg_c> records = view->downloadRecords(files, nullptr);
    // Equal counts show that no entry was dropped on the way, which the path check below would not
    // notice.
    QCOMPARE(records.size(), browser->rows().size());
    // The closing slash keeps a sibling such as input2 from passing as input. cleanPath resolves
    // the dots before the comparison: .../input/../../ESCAPE.max becomes a path two levels up and
    // no longer starts with this one.
    const QString below = QDir(results).absoluteFilePath(view->userName() + QLatin1Char('/') + project + QStringLiteral("/input")) + QLatin1Char('/');
    for (const FileDownloadMsg_c &r : records)
        QVERIFY2(QDir::cleanPath(r.localpath).startsWith(below), qPrintable(r.localpath));
}

// Written out instead of QTEST_MAIN so that the arguments pass through withoutWarningLimit before
// qExec reads them. The application object comes first because the tests create widgets.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_ProjectDiskRoad tc;
    return QTest::qExec(&tc, stackrig::withoutWarningLimit(app.arguments()));
}
#include "tst_ProjectDiskRoad.moc"
