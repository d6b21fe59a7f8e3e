// A file into a project's disk and back, through the whole client against the complete local farm:
// the operator opens the demo project's disk at input/scenes, drops a local file onto the upload
// page and uploads it (11/1105, then the project upload road), sees it listed, uploads it once more
// and answers "替换", and downloads it from the disk into ResultDir; the bytes come back unchanged.
// The download comes from the project's disk itself: the result disk holds what the farm rendered,
// and uploads never go there. KORVANE_SCREENSHOT_DIR keeps the upload dialog in both languages.
// A farm whose upload ids are past 2^53 takes the file whole under the id it handed out.

#include "CommonFunc.h"
#include "Dialog.h"
#include "FarmServer.h"
#include "FileDrop.h"
#include "FileHandlers.h"
#include "FileUploadTable.h"
#include "FormDownloading.h"
#include "FormSkyDrive_offline.h"
#include "FormUploadProjectFile.h"
#include "LoginDlg.h"
#include "MainWindow.h"
#include "ProjectMode.h"
#include "Protocol.h"
#include "TransferListModels.h"
#include "QtRegistry.h"
#include "Screenshots.h"
#include "SkyDriveBrowser.h"
#include "StackRig.h"
#include "StartUp.h"
#include "TablesProcess.h"
#include "ThreadForCreateCtrl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QPointer>
#include <QScopeGuard>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QTranslator>
#include <QMimeData>
#include <QUrl>
#include <QtTest>

namespace {

const QString kProject = QStringLiteral("XM20240301");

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

Dialog *dialogOf(QWidget *page)
{
    for (QWidget *p = page->parentWidget(); p; p = p->parentWidget()) {
        if (auto *d = qobject_cast<Dialog *>(p))
            return d;
    }
    return nullptr;
}

// The asks for upload ids the farm took, as (upload path, overwrite flag).
QList<QPair<QString, QString>> uploadAsks(FarmServer &webDisk)
{
    QList<QPair<QString, QString>> out;
    for (const ReceivedFrame &f : webDisk.framesFor(11, 1105)) {
        for (const QJsonValue &v : QJsonDocument::fromJson(f.body).array())
            out.append({v.toObject().value(QStringLiteral("fileUploadPath")).toString(), v.toObject().value(QStringLiteral("isOverride")).toString()});
    }
    return out;
}

} // namespace

class tst_ProjectUploadRoad : public QObject
{
    Q_OBJECT
private slots:
    void uploadListDownload_data();
    void uploadListDownload();
    void folderUploadedThenDownloaded();
    void uploadIdPast53BitsTakenWhole();
};

void tst_ProjectUploadRoad::uploadListDownload_data()
{
    QTest::addColumn<QString>("language");
    // Once a login window of this process has shut down the application is quitting, and a
    // question box's own loop would end at once: the replace question is asked in the first row.
    QTest::addColumn<bool>("replace");
    QTest::newRow("zh-cn") << QStringLiteral("zh-cn") << true;
    QTest::newRow("en-us") << QStringLiteral("en-us") << false;
}

void tst_ProjectUploadRoad::uploadListDownload()
{
    QFETCH(QString, language);
    QFETCH(bool, replace);
    stackrig::LocalFarm rig;
    QTranslator translator;
    QCOMPARE(stackrig::useLanguage(language, translator), language == QLatin1String("en-us"));
    const auto removeTranslator = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    const QString results = rig.env.root() + QStringLiteral("/results");
    platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("ResultDir"), results);
    const QString local = rig.env.root() + QStringLiteral("/我的 场景/e2e 上传.max");
    const QByteArray bytes = stackrig::pattern(700 * 1024 + 13);
    QVERIFY(writeTestFile(local, bytes));

    LoginDlg dlg;
    const auto shutdown = qScopeGuard([&dlg] { stackrig::shutDown(dlg); });
    stackrig::loginAs(dlg, QStringLiteral("op"), QStringLiteral("op123"));
    if (QTest::currentTestFailed())
        return;
    MainWindow *w = dlg.mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->setGeometry(QRect(0, 0, 1280, 800));
    FarmServer &webDisk = rig.farm.webDisk();

    // The demo project's disk, walked down to input/scenes.
    w->slotCheckProject(kProject);
    auto *disk = w->findChild<FormSkyDrive_offline *>();
    QVERIFY(disk);
    w->findChild<QPushButton *>(QStringLiteral("m_offlineSkyDriverBtn"))->click();
    SkyDriveBrowser *browser = disk->browser();
    QTRY_VERIFY_WITH_TIMEOUT(rowNamed(browser, QStringLiteral("input")) >= 0, 20000);
    disk->slotCellDoubleClicked(rowNamed(browser, QStringLiteral("input")), SkyDriveBrowser::ColName);
    QTRY_VERIFY_WITH_TIMEOUT(rowNamed(browser, QStringLiteral("scenes")) >= 0, 20000);
    disk->slotCellDoubleClicked(rowNamed(browser, QStringLiteral("scenes")), SkyDriveBrowser::ColName);
    QTRY_VERIFY_WITH_TIMEOUT(rowNamed(browser, QStringLiteral("a.max")) >= 0, 20000);
    QCOMPARE(disk->getPath(), kProject + QStringLiteral("/input/scenes"));

    // 上传 opens the page for this folder; a drop and 上传 ask for the file's upload id.
    disk->uploadButton()->click();
    auto *page = w->findChild<FormUploadProjectFile *>();
    QVERIFY(page);
    Dialog *dialog = dialogOf(page);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 20000);
    QCOMPARE(page->uploadPath(), kProject + QStringLiteral("/input/scenes/"));
    auto *drop = page->findChild<QTextEdit *>(QStringLiteral("m_textEditUploadFilePath"));
    dropUrls(drop, {QUrl::fromLocalFile(local)});
    QCOMPARE(page->localPaths(), QStringList{local});
    QTest::qWait(100);
    QVERIFY(keepScreenshot(dialog, QStringLiteral("project-upload-%1.png").arg(language)));
    page->findChild<QPushButton *>(QStringLiteral("m_pushButtonFileUpload"))->click();
    // The controller closes the dialog once the entry is taken.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 10000);
    const QString uploadPath = QStringLiteral("scenes/e2e 上传.max");
    QTRY_COMPARE_WITH_TIMEOUT(uploadAsks(webDisk), (QList<QPair<QString, QString>>{{uploadPath, QStringLiteral("false")}}), 20000);

    // Uploaded, checked and placed: the folder lists it.
    const auto listed = [&] {
        const int row = rowNamed(browser, QStringLiteral("e2e 上传.max"));
        return row >= 0 && browser->rows().at(row).file.size == bytes.size();
    };
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
        if (!listed() && !browser->isRefreshing())
            disk->slotUpdateOfflineSkyDrive();   // the bar's refresh
        return listed();
    }()), 60000);

    // The same file once more: the farm holds it, the user answers 替换, the file goes again with
    // the overwrite flag and the folder is listed anew.
    if (replace) {
        // The question is answered 替换 as a user would; other dialogs (the upload page itself)
        // are left alone.
        QString asked;
        QTimer answerer;
        answerer.setInterval(5);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            if (!asked.isEmpty())
                return;
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<Dialog *>(top);
                auto *text = box && box->isVisible() ? box->findChild<QTextBrowser *>(QStringLiteral("textBrowser")) : nullptr;
                if (!text || !text->toPlainText().contains(QStringLiteral("e2e 上传.max")))
                    continue;
                asked = text->toPlainText();
                QPointer<Dialog> target = box;
                QTimer::singleShot(0, [target] {
                    if (target)
                        target->findChild<QAbstractButton *>(QStringLiteral("btn0"))->click();
                });
                return;
            }
        });
        answerer.start();
        disk->uploadButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 20000);
        dropUrls(drop, {QUrl::fromLocalFile(local)});
        page->findChild<QPushButton *>(QStringLiteral("m_pushButtonFileUpload"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(uploadAsks(webDisk).size(), 3, 20000);
        QVERIFY(!asked.isEmpty());
        QCOMPARE(uploadAsks(webDisk).last(), (QPair<QString, QString>{uploadPath, QStringLiteral("true")}));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 10000);
    }

    // Downloaded from the disk into ResultDir/<user>/<project>/input/scenes: the same bytes.
    const int row = rowNamed(browser, QStringLiteral("e2e 上传.max"));
    QVERIFY(row >= 0);
    browser->cellClicked(row, SkyDriveBrowser::ColCheck, Qt::NoModifier);
    disk->slotDownload_menu();
    const QString back = results + QLatin1Char('/') + disk->userName() + QLatin1Char('/') + kProject + QStringLiteral("/input/scenes/e2e 上传.max");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(back), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(sha1(stackrig::readAll(back)), sha1(bytes), 60000);
}

// A folder dropped, uploaded, listed and downloaded whole: it lands at ResultDir/<user>/<project>/
// input/<folder>/..., and a folder the farm refuses is a failed row of the downloading list that
// says why.
void tst_ProjectUploadRoad::folderUploadedThenDownloaded()
{
    stackrig::LocalFarm rig;
    const QString results = rig.env.root() + QStringLiteral("/results");
    platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("ResultDir"), results);
    const QString folder = rig.env.root() + QStringLiteral("/local/套图 set9");
    const QByteArray sceneBytes = stackrig::pattern(300 * 1024 + 7);
    const QByteArray mapBytes = stackrig::pattern(5000);
    QVERIFY(writeTestFile(folder + QStringLiteral("/a.max"), sceneBytes));
    QVERIFY(writeTestFile(folder + QStringLiteral("/maps/b.jpg"), mapBytes));

    LoginDlg dlg;
    const auto shutdown = qScopeGuard([&dlg] { stackrig::shutDown(dlg); });
    stackrig::loginAs(dlg, QStringLiteral("op"), QStringLiteral("op123"));
    if (QTest::currentTestFailed())
        return;
    MainWindow *w = dlg.mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->slotCheckProject(kProject);
    auto *disk = w->findChild<FormSkyDrive_offline *>();
    QVERIFY(disk);
    w->findChild<QPushButton *>(QStringLiteral("m_offlineSkyDriverBtn"))->click();
    SkyDriveBrowser *browser = disk->browser();
    QTRY_VERIFY_WITH_TIMEOUT(rowNamed(browser, QStringLiteral("input")) >= 0, 20000);
    disk->slotCellDoubleClicked(rowNamed(browser, QStringLiteral("input")), SkyDriveBrowser::ColName);
    QTRY_COMPARE_WITH_TIMEOUT(disk->getPath(), kProject + QStringLiteral("/input"), 20000);

    disk->uploadButton()->click();
    auto *page = w->findChild<FormUploadProjectFile *>();
    QVERIFY(page);
    Dialog *dialog = dialogOf(page);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 20000);
    dropUrls(page->findChild<QTextEdit *>(QStringLiteral("m_textEditUploadFilePath")), {QUrl::fromLocalFile(folder)});
    QCOMPARE(page->localPaths(), QStringList{folder});
    page->findChild<QPushButton *>(QStringLiteral("m_pushButtonFileUpload"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 10000);
    FarmFileStore *store = rig.farm.findChild<FarmFileStore *>();
    QVERIFY(store);
    // Both files uploaded and placed: the folder is listed with them.
    const QString name = QStringLiteral("套图 set9");
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
        if (rowNamed(browser, name) < 0 && !browser->isRefreshing())
            disk->slotUpdateOfflineSkyDrive();
        return rowNamed(browser, name) >= 0 && store->offeredFiles().size() >= 2 && uploadAsks(rig.farm.webDisk()).size() == 2;
    }()), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
        int placed = 0;
        for (const auto &f : store->offeredFiles())
            placed += stackrig::readAll(f.second) == sceneBytes || stackrig::readAll(f.second) == mapBytes;
        return placed == 2;
    }()), 60000);

    auto *downloads = w->findChild<FormDownloading *>(QStringLiteral("downloadingPage"));
    QVERIFY(downloads);
    const qint64 folderId = browser->rows().at(rowNamed(browser, name)).file.fileId;
    // The first ask is refused, as a farm that no longer holds the folder does.
    store->setDownloadAskState(folderId, proto::state::kFolderAskUnknownOffline);
    browser->cellClicked(rowNamed(browser, name), SkyDriveBrowser::ColCheck, Qt::NoModifier);
    disk->slotDownload_menu();
    const auto refusedRow = [&] {
        for (int r = 0; r < downloads->model()->rowCount(); ++r) {
            if (downloads->model()->index(r, DownloadRowTraits::ColState).data().toString().contains(QStringLiteral("3213")))
                return r;
        }
        return -1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(refusedRow() >= 0, 30000);
    QCOMPARE(downloads->model()->index(refusedRow(), DownloadRowTraits::ColState).data().toString(),
             QStringLiteral("下载异常：服务器没有提供这个文件夹（3213）"));
    QCOMPARE(downloads->model()->index(refusedRow(), DownloadRowTraits::ColName).data().toString(), name);

    // Asked again (the row's start button), the farm offers it: each file at its place.
    downloads->slotDownload(downloads->model()->index(refusedRow(), 0).data(TransferRoles::LocalIdRole).toInt());
    const QString base = results + QLatin1Char('/') + disk->userName() + QLatin1Char('/') + kProject + QStringLiteral("/input/") + name;
    QTRY_COMPARE_WITH_TIMEOUT(sha1(stackrig::readAll(base + QStringLiteral("/a.max"))), sha1(sceneBytes), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(sha1(stackrig::readAll(base + QStringLiteral("/maps/b.jpg"))), sha1(mapBytes), 60000);
}

// The farm hands out the upload id 2^53+1 (a double would make it 2^53): the client asks, sends
// and has the file checked under that id, and the farm places it on the project's disk.
void tst_ProjectUploadRoad::uploadIdPast53BitsTakenWhole()
{
    stackrig::LocalFarm rig;
    const qint64 id = Q_INT64_C(9007199254740993);
    rig.farm.world().data.insert(QStringLiteral("projectupload.nextId"), id);
    const QString local = rig.env.root() + QStringLiteral("/local/wide id.max");
    const QByteArray bytes = stackrig::pattern(600 * 1024 + 3);
    QVERIFY(writeTestFile(local, bytes));

    LoginDlg dlg;
    const auto shutdown = qScopeGuard([&dlg] { stackrig::shutDown(dlg); });
    stackrig::loginAs(dlg, QStringLiteral("op"), QStringLiteral("op123"));
    if (QTest::currentTestFailed())
        return;
    MainWindow *w = dlg.mainWindow();
    w->slotCheckProject(kProject);
    QTRY_COMPARE_WITH_TIMEOUT(w->projectMode()->openProject().PROJECT_SEQ_ID, kProject, 10000);
    auto *page = w->findChild<FormUploadProjectFile *>();
    QVERIFY(page);
    // What the upload window sends once a file is dropped and 上传 clicked.
    emit page->signalUploadFile({local}, kProject + QStringLiteral("/input/scenes"), kProject);

    FarmServer &webDisk = rig.farm.webDisk();
    QTRY_VERIFY_WITH_TIMEOUT(!webDisk.framesFor(11, 1106).isEmpty(), 20000);
    QCOMPARE(webDisk.framesFor(11, 1106).first().json().value(QStringLiteral("fileId")).toVariant().toLongLong(), id);
    FileUploadTable *uploads = dlg.ctrlCreator()->table()->getFileUploadTable();
    QTRY_COMPARE_WITH_TIMEOUT(uploads->getMsgByUploadFildIdFromDataBase(id, 1, stackrig::kFarm).status, 4, 60000);
    QCOMPARE(rig.store->checkState(id, 1), 110800);
    QCOMPARE(stackrig::readAll(rig.store->uploadedFilePath(id, 1)), bytes);
    // Placed on the disk at input/scenes, its bytes offered for download.
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
        for (const auto &offered : rig.store->offeredFiles()) {
            if (offered.second.endsWith(QStringLiteral("/input/scenes/wide id.max")))
                return stackrig::readAll(offered.second) == bytes;
        }
        return false;
    }()), 20000);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_ProjectUploadRoad tc;
    return QTest::qExec(&tc, stackrig::withoutWarningLimit(app.arguments()));
}

#include "tst_ProjectUploadRoad.moc"
