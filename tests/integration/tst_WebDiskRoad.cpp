// The online web disk against the complete local farm: the bytes the client sends to open an
// order's results and sort them, and the demo order's files walked and downloaded into ResultDir.

#include "CommonFunc.h"
#include "FileHandlers.h"
#include "FormAddress.h"
#include "FormSkyDrive_online.h"
#include "HeaderViewSkyDrive.h"
#include "LoginDlg.h"
#include "LoginTable.h"
#include "MainWindow.h"
#include "PackageHead.h"
#include "Protocol.h"
#include "QtRegistry.h"
#include "ListStatusRow.h"
#include "SkyDriveBrowser.h"
#include "SkyDriveTable.h"
#include "StackRig.h"
#include "TablesProcess.h"
#include "WebDiskHandlers.h"
#include "BusinessHandlers.h"

#include <QCryptographicHash>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTableWidget>
#include <QtTest>

namespace {

QVariantMap diskEntry(qint64 id, qint64 parent, int fileOrDir, const char *name, const char *suffix, const char *order)
{
    return farmwebdisk::diskEntry(id, parent, fileOrDir, QString::fromUtf8(name), QString::fromUtf8(suffix), 100,
                                  QString::fromUtf8(order), 3);
}

// A folder row as a farm's listing may carry it, beside the folder's own entries.
QVariantMap listedFolder(qint64 id, const char *name)
{
    return QVariantMap{{QStringLiteral("fileId"), id}, {QStringLiteral("fileOrDir"), 1}, {QStringLiteral("farmID"), 3},
                       {QStringLiteral("name"), QString::fromUtf8(name)}, {QStringLiteral("suffix"), QString()},
                       {QStringLiteral("orderId"), QStringLiteral("o1")}};
}

QByteArray sha1(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

int rowNamed(SkyDriveBrowser *browser, const QString &name)
{
    for (int i = 0; i < browser->rows().size(); ++i) {
        if (SkyDriveBrowser::displayName(browser->rows().at(i).file) == name)
            return i;
    }
    return -1;
}

// The login's one farm, number 3, on the local farm's ports; its world, for the disk's entries.
QVariantMap &onlyFarmThree(stackrig::LocalFarm &rig)
{
    QVariantMap farm3;
    farm3.insert(QStringLiteral("farmID"), 3);
    for (const char *ip : {"IP_U", "IP_D", "IP_W"})
        farm3.insert(QString::fromLatin1(ip), QStringLiteral("127.0.0.1"));
    farm3.insert(QStringLiteral("PORT_U"), rig.farm.ports().upload);
    farm3.insert(QStringLiteral("PORT_D"), rig.farm.ports().download);
    farm3.insert(QStringLiteral("PORT_W"), rig.farm.ports().webDisk);
    farm3.insert(QStringLiteral("isOfflineAble"), 1);
    farm3.insert(QStringLiteral("isUsable"), 1);
    QVariantMap &world = rig.farm.world().data;
    world.insert(QStringLiteral("login.farms"), QVariantList{farm3});
    return world;
}

// The demo login, waited for until farm 3's web-disk link is logged in: the online disk's page, or
// null when the login or the page did not come (the test has failed then).
FormSkyDrive_online *loginOnFarmThree(LoginDlg &dlg)
{
    const auto logIn = [&dlg] {
        QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_CONNECTED), 40000);
        stackrig::sendDemoLogin(dlg);
        QTRY_VERIFY_WITH_TIMEOUT(LoginTable::instance()->isLoggedIn_WebDisk(3), 40000);
        QVERIFY(dlg.mainWindow());
    };
    logIn();
    if (QTest::currentTestFailed())
        return nullptr;
    auto *view = dlg.mainWindow()->findChild<FormSkyDrive_online *>(QStringLiteral("onlineSkyDrivePage"));
    if (!view)
        QTest::qFail("the online disk's page is not there", __FILE__, __LINE__);
    return view;
}

// o1's files on farm 3, opened from the order list: true once output shows `rows` rows.
bool showOutput(LoginDlg &dlg, FormSkyDrive_online *view, int rows)
{
    dlg.mainWindow()->slotMoveToSkyDriveByOrder(QStringLiteral("o1"), 3);
    return QTest::qWaitFor([&] { return view->browser()->rows().size() == rows; }, 20000)
           && view->currentPath() == view->userName() + QStringLiteral("/o1/output");
}

// Double-clicks the folder `name`: true once `path` is shown and its listing has ended.
bool enterFolder(FormSkyDrive_online *view, const QString &name, const QString &path)
{
    view->slotCellDoubleClicked(rowNamed(view->browser(), name), SkyDriveBrowser::ColName);
    return QTest::qWaitFor([&] { return view->currentPath() == path && !view->browser()->isRefreshing(); }, 20000);
}

// A listing asked with the link down, its clock `now` set where it was asked: it shows
// "正在刷新……" until its whole time-out has passed, then "没有找到", and never the empty picture.
void waitsItsWholeTimeOut(FormSkyDrive_online *view, qint64 &now)
{
    SkyDriveBrowser *browser = view->browser();
    now += ListStatusRow::kTimeoutMs - 1;
    browser->status()->checkTimeout();
    QVERIFY(browser->isRefreshing());
    QCOMPARE(view->table()->item(0, SkyDriveBrowser::ColName)->text(), QStringLiteral("正在刷新……"));
    QVERIFY(!view->emptyTip()->isVisibleTo(view));
    now += 1;
    browser->status()->checkTimeout();
    QVERIFY(!browser->isRefreshing());
    QCOMPARE(view->table()->item(0, SkyDriveBrowser::ColName)->text(), QStringLiteral("没有找到"));
    QVERIFY(!view->emptyTip()->isVisibleTo(view));
}

} // namespace

class tst_WebDiskRoad : public QObject
{
    Q_OBJECT

private slots:
    void openingAnOrderSendsTheseBytes();
    void demoOrderDownloadsIntoResultDir();
    void listingsOfAnotherFolderOrNoArray();
    void backWithTheWebDiskLinkDown();
    void backFromBelowAListingThatNamesItsFolder();
    void backWithTheLinkDownAfterAListingThatNamesAFolderAbove_data();
    void backWithTheLinkDownAfterAListingThatNamesAFolderAbove();
};

void tst_WebDiskRoad::openingAnOrderSendsTheseBytes()
{
    stackrig::LocalFarm rig;
    // One farm, number 3, with order o1: a root holding "output" (77).
    QVariantMap &world = onlyFarmThree(rig);
    world.insert(QStringLiteral("webdisk.entries"),
                 QVariantList{diskEntry(70, -1, 1, "o1", "", "o1"), diskEntry(77, 70, 1, "output", "", "o1"),
                              diskEntry(80, 77, 0, "a", "png", "o1")});

    LoginDlg dlg;
    const auto shutdown = qScopeGuard([&dlg] { stackrig::shutDown(dlg); });
    FormSkyDrive_online *view = loginOnFarmThree(dlg);
    if (!view)
        return;
    FarmServer &webDisk = rig.farm.webDisk();
    webDisk.clearFrames();
    rig.farm.business().clearFrames();

    MainWindow *w = dlg.mainWindow();
    w->slotMoveToSkyDriveByOrder(QStringLiteral("o1"), 3);
    QTRY_COMPARE_WITH_TIMEOUT(webDisk.framesFor(13, 1301).size(), 2, 20000);
    const QList<ReceivedFrame> frames = webDisk.framesFor(13, 1301);
    // Written by hand, keys in the compact writer's order.
    const QByteArray open = "{\"fileId\":-1,\"orderField\":1,\"orderId\":\"o1\",\"orderType\":1,\"pageNum\":1,\"pageSize\":500,"
                            "\"searchField\":0,\"searchValue\":\"\"}";
    const QByteArray output = "{\"fileId\":77,\"orderField\":1,\"orderType\":1,\"pageNum\":1,\"pageSize\":500,"
                              "\"searchField\":0,\"searchValue\":\"\"}";
    QCOMPARE(frames.at(0).body, open);
    QCOMPARE(frames.at(1).body, output);
    for (const ReceivedFrame &f : frames) {
        QCOMPARE(f.type, 0);
        QVERIFY(f.checkOk);
        QCOMPARE(f.check, qint32(getHash(13, 1301, f.body)));
        QCOMPARE(f.length, qint64(28 + f.body.size()));
    }
    QTRY_COMPARE_WITH_TIMEOUT(view->browser()->rows().size(), 1, 20000);

    // Sorting by the sections 2, 3 and 4 asks with the fields 1, 3 and 2, up first.
    const struct { int section; const char *body; } sorts[] = {
        {2, "{\"fileId\":77,\"orderField\":1,\"orderType\":0,\"pageNum\":1,\"pageSize\":500,\"searchField\":0,\"searchValue\":\"\"}"},
        {3, "{\"fileId\":77,\"orderField\":3,\"orderType\":0,\"pageNum\":1,\"pageSize\":500,\"searchField\":0,\"searchValue\":\"\"}"},
        {4, "{\"fileId\":77,\"orderField\":2,\"orderType\":0,\"pageNum\":1,\"pageSize\":500,\"searchField\":0,\"searchValue\":\"\"}"},
    };
    for (const auto &s : sorts) {
        const int before = webDisk.framesFor(13, 1301).size();
        view->browser()->header()->slotHeaderClicked(s.section);
        QTRY_COMPARE_WITH_TIMEOUT(webDisk.framesFor(13, 1301).size(), before + 1, 20000);
        QCOMPARE(webDisk.framesFor(13, 1301).last().body, QByteArray(s.body));
        QTRY_VERIFY_WITH_TIMEOUT(!view->browser()->isRefreshing(), 20000);
    }
    // The recycle bin's requests are not sent: nothing of 13/1313, 13/1306 or 13/6 on any link.
    QVERIFY(QMetaObject::invokeMethod(w, "on_m_pushButtonOnlineSkyDriveRecycle_clicked"));
    QTest::qWait(200);
    for (FarmServer *server : {&rig.farm.business(), &webDisk}) {
        QVERIFY(server->framesFor(13, 1313).isEmpty());
        QVERIFY(server->framesFor(13, 1306).isEmpty());
        QVERIFY(server->framesFor(13, 6).isEmpty());
    }
}

void tst_WebDiskRoad::demoOrderDownloadsIntoResultDir()
{
    stackrig::LocalFarm rig;
    const QString results = rig.env.root() + QStringLiteral("/results");
    platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("ResultDir"), results);
    LoginDlg dlg;
    const auto shutdown = qScopeGuard([&dlg] { stackrig::shutDown(dlg); });
    stackrig::loginAsDemo(dlg);
    if (QTest::currentTestFailed())
        return;
    MainWindow *w = dlg.mainWindow();
    w->resize(1200, 800);
    auto *view = w->findChild<FormSkyDrive_online *>(QStringLiteral("onlineSkyDrivePage"));
    QVERIFY(view);
    const QString order = QString::fromUtf8(farmbusiness::kDemoOrder);
    // Web-disk paths begin with the user's name as the window knows it.
    const QString user = view->userName() + QLatin1Char('/');
    w->slotMoveToSkyDriveByOrder(order, stackrig::kFarm);
    SkyDriveBrowser *browser = view->browser();
    // The order's output: two camera folders and four frames.
    QTRY_COMPARE_WITH_TIMEOUT(browser->rows().size(), 6, 20000);
    QCOMPARE(view->currentPath(), user + order + QStringLiteral("/output"));
    // Into a camera folder and back up.
    view->slotCellDoubleClicked(rowNamed(browser, QStringLiteral("camera01")), SkyDriveBrowser::ColName);
    QTRY_COMPARE_WITH_TIMEOUT(view->currentPath(), user + order + QStringLiteral("/output/camera01"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(browser->rows().size(), 4, 20000);
    view->findChild<QPushButton *>(QStringLiteral("m_pushButtonBack"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(view->currentPath(), user + order + QStringLiteral("/output"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(browser->rows().size(), 6, 20000);

    const int row = rowNamed(browser, QStringLiteral("0002.png"));
    QVERIFY(row >= 0);
    browser->cellClicked(row, SkyDriveBrowser::ColCheck, Qt::NoModifier);
    view->downloadButton()->click();
    const QString local = results + QLatin1Char('/') + user + order + QStringLiteral("/output/0002.png");
    const QString served = rig.serverFiles.path() + QStringLiteral("/webdisk/") + order + QStringLiteral("/output/0002.png");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(local), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(sha1(stackrig::readAll(local)), sha1(stackrig::readAll(served)), 30000);
    QVERIFY(!stackrig::readAll(served).isEmpty());

    // 返回 at the top of the order's files goes back to the order list.
    view->findChild<QPushButton *>(QStringLiteral("m_pushButtonBack"))->click();
    auto *stack = w->findChild<QStackedWidget *>(QStringLiteral("onlineStackedWidget"));
    QVERIFY(stack);
    QTRY_VERIFY_WITH_TIMEOUT(stack->currentWidget() != view, 20000);
}

// Listings that answer for another folder, or with a body that is no array, and a folder
// double-clicked while a large listing loads, as the local farm answers them.
void tst_WebDiskRoad::listingsOfAnotherFolderOrNoArray()
{
    stackrig::LocalFarm rig;
    QVariantMap &world = onlyFarmThree(rig);
    // Below o1's output: "others" (78) answers with entries of other folders beside its own,
    // "broken" (79) with an object, "big" (76) with 100,000 frames, "camera01" (75) as it is.
    world.insert(QStringLiteral("webdisk.entries"),
                 QVariantList{diskEntry(70, -1, 1, "o1", "", "o1"), diskEntry(77, 70, 1, "output", "", "o1"),
                              diskEntry(75, 77, 1, "camera01", "", "o1"), diskEntry(76, 77, 1, "big", "", "o1"),
                              diskEntry(78, 77, 1, "others", "", "o1"), diskEntry(79, 77, 1, "broken", "", "o1"),
                              diskEntry(80, 78, 0, "own", "png", "o1")});
    const auto row = [](qint64 id, int fileOrDir, const char *name, const char *suffix) {
        return QVariantMap{{QStringLiteral("fileId"), id}, {QStringLiteral("fileOrDir"), fileOrDir}, {QStringLiteral("farmID"), 3},
                           {QStringLiteral("name"), QString::fromUtf8(name)}, {QStringLiteral("suffix"), QString::fromUtf8(suffix)}};
    };
    world.insert(QStringLiteral("demo.foreignRows"),
                 QVariantMap{{QStringLiteral("78"), QVariantList{row(91, 0, "../../ESCAPE", "max"), row(92, 1, "..", ""),
                                                                 row(93, 0, "maps/FOR-OTHER-FOLDER", "max")}}});
    world.insert(QStringLiteral("demo.malformedFolders"), QVariantMap{{QStringLiteral("79"), QStringLiteral("{\"rows\":[]}")}});
    world.insert(QStringLiteral("demo.hugeFolders"), QVariantMap{{QStringLiteral("76"), 100000}});

    LoginDlg dlg;
    const auto shutdown = qScopeGuard([&dlg] { stackrig::shutDown(dlg); });
    FormSkyDrive_online *view = loginOnFarmThree(dlg);
    if (!view)
        return;
    FarmServer &webDisk = rig.farm.webDisk();
    SkyDriveBrowser *browser = view->browser();
    const QString output = view->userName() + QStringLiteral("/o1/output");
    QVERIFY(showOutput(dlg, view, 4));

    // Only the folder's own entry shows.
    QVERIFY(enterFolder(view, QStringLiteral("others"), output + QStringLiteral("/others")));
    QCOMPARE(browser->rows().size(), 1);
    QCOMPARE(browser->rows().at(0).file.path, output + QStringLiteral("/others/own.png"));

    // A body that is no array: the empty folder, not "没有找到".
    view->on_m_pushButtonBack_clicked();
    QTRY_COMPARE_WITH_TIMEOUT(view->currentPath(), output, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(browser->rows().size(), 4, 20000);
    view->slotCellDoubleClicked(rowNamed(browser, QStringLiteral("broken")), SkyDriveBrowser::ColName);
    QTRY_COMPARE_WITH_TIMEOUT(view->currentPath(), output + QStringLiteral("/broken"), 20000);
    QVERIFY(!browser->isRefreshing());
    QVERIFY(browser->rows().isEmpty());
    QVERIFY(view->emptyTip()->isVisibleTo(view));
    QCOMPARE(view->table()->rowCount(), 0);

    // Into "big", and while its 100,000 frames load, camera01 of the rows shown before: it opens
    // once big's listing has ended.
    view->on_m_pushButtonBack_clicked();
    QTRY_COMPARE_WITH_TIMEOUT(view->currentPath(), output, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(browser->rows().size(), 4, 20000);
    const int camera = rowNamed(browser, QStringLiteral("camera01"));
    webDisk.clearFrames();
    view->slotCellDoubleClicked(rowNamed(browser, QStringLiteral("big")), SkyDriveBrowser::ColName);
    QVERIFY(browser->isRefreshing());
    view->slotCellDoubleClicked(camera, SkyDriveBrowser::ColName);
    QTRY_COMPARE_WITH_TIMEOUT(webDisk.framesFor(13, 1301).size(), 2, 60000);
    QVERIFY(webDisk.framesFor(13, 1301).at(0).body.contains("\"fileId\":76"));
    QVERIFY(webDisk.framesFor(13, 1301).at(1).body.contains("\"fileId\":75"));
    QTRY_COMPARE_WITH_TIMEOUT(view->currentPath(), output + QStringLiteral("/camera01"), 20000);
}

// The web-disk link goes down with o1's output shown: camera01 is opened and never answered, and
// 返回 before its time-out asks for output again, which waits its own full time.
void tst_WebDiskRoad::backWithTheWebDiskLinkDown()
{
    stackrig::LocalFarm rig;
    QVariantMap &world = onlyFarmThree(rig);
    world.insert(QStringLiteral("webdisk.entries"),
                 QVariantList{diskEntry(70, -1, 1, "o1", "", "o1"), diskEntry(77, 70, 1, "output", "", "o1"),
                              diskEntry(75, 77, 1, "camera01", "", "o1"), diskEntry(80, 77, 0, "a", "png", "o1"),
                              diskEntry(81, 75, 0, "f", "png", "o1")});

    LoginDlg dlg;
    const auto shutdown = qScopeGuard([&dlg] { stackrig::shutDown(dlg); });
    FormSkyDrive_online *view = loginOnFarmThree(dlg);
    if (!view)
        return;
    SkyDriveBrowser *browser = view->browser();
    SkyDriveTable *disk = dlg.tablesProcess()->getSkyDriveTable();
    const QString output = view->userName() + QStringLiteral("/o1/output");
    QVERIFY(showOutput(dlg, view, 2));
    qint64 now = 1000;
    browser->status()->setClock([&now] { return now; });

    rig.farm.webDisk().close();
    QTRY_VERIFY_WITH_TIMEOUT(!LoginTable::instance()->isLoggedIn_WebDisk(3), 40000);
    view->slotCellDoubleClicked(rowNamed(browser, QStringLiteral("camera01")), SkyDriveBrowser::ColName);
    QTRY_COMPARE_WITH_TIMEOUT(disk->getListing_Online().path, output + QStringLiteral("/camera01"), 20000);
    const int intoCamera = disk->getListing_Online().sn;
    QVERIFY(browser->isRefreshing());
    now += 20000;
    browser->status()->checkTimeout();
    QVERIFY(browser->isRefreshing());

    view->findChild<QPushButton *>(QStringLiteral("m_pushButtonBack"))->click();
    QCOMPARE(view->addressBar()->shownPath(), output + QLatin1Char('/'));
    QTRY_VERIFY_WITH_TIMEOUT(disk->getListing_Online().sn != intoCamera, 20000);
    QCOMPARE(disk->getListing_Online().path, output);
    QVERIFY(disk->isLatest_Online(disk->getListing_Online().sn));
    waitsItsWholeTimeOut(view, now);
}

// Below o1's output, "big" (1110) lists 2,000 frames, its subfolder "sub" (1111) and an entry
// "self" carrying big's own id. Into big (self is not listed), into sub, and 返回: the farm is
// asked for big again and its rows show.
void tst_WebDiskRoad::backFromBelowAListingThatNamesItsFolder()
{
    stackrig::LocalFarm rig;
    QVariantMap &world = onlyFarmThree(rig);
    QVariantList entries{diskEntry(70, -1, 1, "o1", "", "o1"), diskEntry(77, 70, 1, "output", "", "o1"),
                         diskEntry(1110, 77, 1, "big", "", "o1"), diskEntry(1111, 1110, 1, "sub", "", "o1"),
                         diskEntry(1112, 1111, 0, "inside", "png", "o1")};
    for (int i = 0; i < 2000; ++i) {
        const QByteArray name = "frame_" + QByteArray::number(i).rightJustified(4, '0');
        entries.append(diskEntry(200000 + i, 1110, 0, name.constData(), "exr", "o1"));
    }
    world.insert(QStringLiteral("webdisk.entries"), entries);
    world.insert(QStringLiteral("demo.foreignRows"),
                 QVariantMap{{QStringLiteral("1110"), QVariantList{listedFolder(1110, "self")}}});

    LoginDlg dlg;
    const auto shutdown = qScopeGuard([&dlg] { stackrig::shutDown(dlg); });
    FormSkyDrive_online *view = loginOnFarmThree(dlg);
    if (!view)
        return;
    FarmServer &webDisk = rig.farm.webDisk();
    SkyDriveBrowser *browser = view->browser();
    const QString big = view->userName() + QStringLiteral("/o1/output/big");
    QVERIFY(showOutput(dlg, view, 1));
    QVERIFY(enterFolder(view, QStringLiteral("big"), big));
    const int shown = browser->rows().size();
    const int selfRow = rowNamed(browser, QStringLiteral("self"));

    view->slotCellDoubleClicked(rowNamed(browser, QStringLiteral("sub")), SkyDriveBrowser::ColName);
    QTRY_COMPARE_WITH_TIMEOUT(view->currentPath(), big + QStringLiteral("/sub"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(browser->rows().size(), 1, 20000);
    webDisk.clearFrames();
    view->findChild<QPushButton *>(QStringLiteral("m_pushButtonBack"))->click();
    QVERIFY(!view->emptyTip()->isVisibleTo(view));
    QTRY_COMPARE_WITH_TIMEOUT(webDisk.framesFor(13, 1301).size(), 1, 20000);
    QVERIFY(webDisk.framesFor(13, 1301).at(0).body.contains("\"fileId\":1110,"));
    QTRY_VERIFY_WITH_TIMEOUT(!browser->isRefreshing(), 20000);
    QCOMPARE(view->currentPath(), big);
    QCOMPARE(browser->rows().size(), 2001);
    QVERIFY(rowNamed(browser, QStringLiteral("sub")) >= 0);
    QVERIFY(!view->emptyTip()->isVisibleTo(view));
    // The entry naming big is left out both times.
    QCOMPARE(rowNamed(browser, QStringLiteral("self")), -1);
    QCOMPARE(selfRow, -1);
    QCOMPARE(shown, 2001);
}

void tst_WebDiskRoad::backWithTheLinkDownAfterAListingThatNamesAFolderAbove_data()
{
    QTest::addColumn<qint64>("carried");
    QTest::newRow("big's own id") << qint64(1110);
    QTest::newRow("its parent's id") << qint64(77);
}

// big's listing holds a file and one subfolder "loop" that carries big's id or its parent's: loop
// is not listed. With the web-disk link down, 返回 asks for output and waits its own time-out,
// never showing the empty picture.
void tst_WebDiskRoad::backWithTheLinkDownAfterAListingThatNamesAFolderAbove()
{
    QFETCH(qint64, carried);
    stackrig::LocalFarm rig;
    QVariantMap &world = onlyFarmThree(rig);
    world.insert(QStringLiteral("webdisk.entries"),
                 QVariantList{diskEntry(70, -1, 1, "o1", "", "o1"), diskEntry(77, 70, 1, "output", "", "o1"),
                              diskEntry(1110, 77, 1, "big", "", "o1"), diskEntry(1112, 1110, 0, "f", "png", "o1")});
    world.insert(QStringLiteral("demo.foreignRows"),
                 QVariantMap{{QStringLiteral("1110"), QVariantList{listedFolder(carried, "loop")}}});

    LoginDlg dlg;
    const auto shutdown = qScopeGuard([&dlg] { stackrig::shutDown(dlg); });
    FormSkyDrive_online *view = loginOnFarmThree(dlg);
    if (!view)
        return;
    SkyDriveBrowser *browser = view->browser();
    SkyDriveTable *disk = dlg.tablesProcess()->getSkyDriveTable();
    const QString output = view->userName() + QStringLiteral("/o1/output");
    QVERIFY(showOutput(dlg, view, 1));
    QVERIFY(enterFolder(view, QStringLiteral("big"), output + QStringLiteral("/big")));
    const int shown = browser->rows().size();
    const int loopRow = rowNamed(browser, QStringLiteral("loop"));
    qint64 now = 1000;
    browser->status()->setClock([&now] { return now; });

    rig.farm.webDisk().close();
    QTRY_VERIFY_WITH_TIMEOUT(!LoginTable::instance()->isLoggedIn_WebDisk(3), 40000);
    view->findChild<QPushButton *>(QStringLiteral("m_pushButtonBack"))->click();
    QCOMPARE(view->addressBar()->shownPath(), output + QLatin1Char('/'));
    QVERIFY(!view->emptyTip()->isVisibleTo(view));
    QVERIFY(browser->isRefreshing());
    QTRY_COMPARE_WITH_TIMEOUT(disk->getListing_Online().path, output, 20000);
    waitsItsWholeTimeOut(view, now);
    if (QTest::currentTestFailed())
        return;
    // big showed its file alone, and both folders keep their records.
    QCOMPARE(loopRow, -1);
    QCOMPARE(shown, 1);
    QCOMPARE(disk->getPathByName_Online(output + QStringLiteral("/big")).id, qint64(1110));
    QCOMPARE(disk->getPathByName_Online(output).id, qint64(77));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_WebDiskRoad tc;
    return QTest::qExec(&tc, stackrig::withoutWarningLimit(app.arguments()));
}
#include "tst_WebDiskRoad.moc"
