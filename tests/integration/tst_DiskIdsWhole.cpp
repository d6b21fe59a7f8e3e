// A project disk whose listing names an entry by the fileId 1.5 beside the entry 2, against the
// complete local farm, as the operator account: the 1.5 entry is not shown, and downloading and
// deleting what the user ticked asks the farm nothing for 2 (its recorded 12/1210 and 14/1404
// bodies), unless the user ticks the real entry 2. The listing is read by the fast reader, and by
// the document reader when an entry nests deeper than the fast one reads. A Maya project that
// names no owner asks for its drives without one (14/1401), never for owner -1.

#include "BusinessHandlers.h"
#include "CommonFunc.h"
#include "CompactJson.h"
#include "FarmServer.h"
#include "FormOperate.h"
#include "FormProject_TableItem.h"
#include "FormSkyDrive_offline.h"
#include "LoginDlg.h"
#include "MainWindow.h"
#include "ModalAnswer.h"
#include "ProjectHandlers.h"
#include "QtRegistry.h"
#include "SkyDriveBrowser.h"
#include "StackRig.h"
#include "WebDiskHandlers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

namespace {

QVariantMap diskEntry(qint64 id, qint64 parent, int fileOrDir, const char *name, const char *suffix, const char *disk)
{
    return farmwebdisk::projectEntry(id, parent, fileOrDir, QString::fromUtf8(name), QString::fromUtf8(suffix), 100,
                                     QString::fromUtf8(farmbusiness::kDemoProject), QString::fromUtf8(disk));
}

// The fileIds the farm was asked for by module/cmd, in the order asked.
QList<qint64> askedIds(FarmServer &farm, int module, int cmd)
{
    QList<qint64> ids;
    for (const ReceivedFrame &f : farm.framesFor(module, cmd))
        ids << QJsonDocument::fromJson(f.body).object().value(QStringLiteral("fileId")).toVariant().toLongLong();
    return ids;
}

QStringList shownNames(SkyDriveBrowser *browser)
{
    QStringList names;
    for (const SkyDriveListRow_c &row : browser->rows())
        names << SkyDriveBrowser::displayName(row.file);
    names.sort();
    return names;
}

// Ticks the rows whose names pass; returns how many.
template <typename Pick>
int tickWhere(SkyDriveBrowser *browser, Pick pick)
{
    int ticked = 0;
    for (int i = 0; i < browser->rows().size(); ++i) {
        if (pick(SkyDriveBrowser::displayName(browser->rows().at(i).file))) {
            browser->cellClicked(i, SkyDriveBrowser::ColCheck, Qt::NoModifier);
            ++ticked;
        }
    }
    return ticked;
}

// The operator opens the project's files: its card, then 项目文件.
void openProjectFiles(LoginDlg &dlg, const QString &project)
{
    stackrig::loginAs(dlg, QStringLiteral("op"), QStringLiteral("op123"));
    if (QTest::currentTestFailed())
        return;
    MainWindow *w = dlg.mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto *list = w->findChild<FormOperate *>(QStringLiteral("m_widgetProjectOperate"));
    QVERIFY(list);
    QTRY_VERIFY_WITH_TIMEOUT(list->projects().size() > 0, 20000);
    FormProject_TableItem *card = nullptr;
    for (int row = 0; row < list->shownRowCount() && !card; ++row) {
        if (list->cardAt(row) && list->cardAt(row)->project().PROJECT_SEQ_ID == project)
            card = list->cardAt(row);
    }
    QVERIFY(card);
    QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("m_pushButtonProjectName")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w->findChild<QWidget *>(QStringLiteral("offlineIntoProjectPage"))->isVisible(), 10000);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("m_offlineSkyDriverBtn")), Qt::LeftButton);
}

} // namespace

class tst_DiskIdsWhole : public QObject
{
    Q_OBJECT

private slots:
    void noEntryIsAskedForUnderAnotherId_data();
    void noEntryIsAskedForUnderAnotherId();
    void projectNamingNoOwnerAsksForNone_data();
    void projectNamingNoOwnerAsksForNone();
};

void tst_DiskIdsWhole::noEntryIsAskedForUnderAnotherId_data()
{
    QTest::addColumn<bool>("byDocument");
    QTest::newRow("fast reader") << false;
    QTest::newRow("document reader") << true;
}

void tst_DiskIdsWhole::noEntryIsAskedForUnderAnotherId()
{
    QFETCH(bool, byDocument);
    stackrig::LocalFarm rig;
    platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("ResultDir"),
                             rig.env.root() + QStringLiteral("/results"));
    rig.farm.world().data.insert(QStringLiteral("business.projectdisk"),
                                 QVariantList{diskEntry(777, -1, 1, farmbusiness::kDemoProject, "", "files"),
                                              diskEntry(2, 777, 0, "two", "max", "files"), diskEntry(3, 777, 0, "three", "max", "files"),
                                              diskEntry(900, -1, 1, farmbusiness::kDemoProject, "", "results")});
    // The farm's rows beside its own: "half" by 1.5; for the document reader one nesting deep.
    QVariantList foreign{QVariantMap{{QStringLiteral("fileId"), 1.5}, {QStringLiteral("fileOrDir"), 0}, {QStringLiteral("name"), QStringLiteral("half")},
                                     {QStringLiteral("suffix"), QStringLiteral("max")}, {QStringLiteral("size"), 100}}};
    QStringList shown{QStringLiteral("three.max"), QStringLiteral("two.max")};
    if (byDocument) {
        QVariant deep = QVariantList{};
        for (int i = 0; i < 80; ++i)
            deep = QVariantList{deep};
        foreign << QVariantMap{{QStringLiteral("fileId"), 5}, {QStringLiteral("fileOrDir"), 0}, {QStringLiteral("name"), QStringLiteral("deep")},
                               {QStringLiteral("suffix"), QStringLiteral("txt")}, {QStringLiteral("size"), 1}, {QStringLiteral("x"), deep}};
        shown.prepend(QStringLiteral("deep.txt"));
        // Deeper than the fast reader reads (64 levels): the listing goes to the document reader.
        QVERIFY(CompactJson::write(foreign.last()).count('[') > 64);
    }
    rig.farm.world().data.insert(QStringLiteral("demo.foreignRows"), QVariantMap{{QStringLiteral("777"), foreign}});

    LoginDlg dlg;
    const auto shutdown = qScopeGuard([&dlg] { stackrig::shutDown(dlg); });
    openProjectFiles(dlg, QString::fromUtf8(farmbusiness::kDemoProject));
    if (QTest::currentTestFailed())
        return;
    auto *view = dlg.mainWindow()->findChild<FormSkyDrive_offline *>(QStringLiteral("m_widgetOfflineSkyDrive"));
    QVERIFY(view);
    SkyDriveBrowser *browser = view->browser();
    QTRY_VERIFY_WITH_TIMEOUT(shownNames(browser).contains(QStringLiteral("two.max")), 20000);

    // Every row but two.max (and the deep one, which the farm does not hold) ticked, as a user who
    // wants half.max would: downloaded, then deleted. Nothing names 2.
    const auto notTwo = [](const QString &name) { return name != QLatin1String("two.max") && name != QLatin1String("deep.txt"); };
    const int ticked = tickWhere(browser, notTwo);
    FarmServer &download = rig.farm.download();
    FarmServer &webDisk = rig.farm.webDisk();
    view->slotDownload_menu();
    QTRY_VERIFY_WITH_TIMEOUT(askedIds(download, 12, 1210).contains(3), 30000);
    ModalAnswer answers({0, 0});
    view->deleteButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(view->deleteQueue().isEmpty() && askedIds(webDisk, 14, 1404).contains(3), 20000);
    const QList<qint64> downloads = askedIds(download, 12, 1210), deletions = askedIds(webDisk, 14, 1404);
    QVERIFY2(!downloads.contains(2) && !deletions.contains(2),
             qPrintable(QStringLiteral("asked for 2: 12/1210 %1, 14/1404 %2").arg(downloads.contains(2)).arg(deletions.contains(2))));
    QCOMPARE(askedIds(webDisk, 14, 1404), QList<qint64>{3});
    QCOMPARE(answers.seen.size(), 1);   // the confirmation, no failure
    // The 1.5 entry was never shown: only three.max was there to tick.
    QCOMPARE(ticked, 1);
    QStringList left = shown;
    left.removeOne(QStringLiteral("three.max"));
    QTRY_COMPARE_WITH_TIMEOUT(shownNames(browser), left, 20000);

    // The user picks the real entry 2: now 2 is asked for.
    QCOMPARE(tickWhere(browser, [](const QString &name) { return name == QLatin1String("two.max"); }), 1);
    view->slotDownload_menu();
    QTRY_VERIFY_WITH_TIMEOUT(askedIds(download, 12, 1210).contains(2), 30000);
}

void tst_DiskIdsWhole::projectNamingNoOwnerAsksForNone_data()
{
    QTest::addColumn<QVariant>("owner");   // PROJECT_OWNER_ID as the farm lists it; invalid: not at all
    QTest::addColumn<qint64>("asked");     // the ownerId of the drives' query; -1: none given
    QTest::newRow("owner 1001") << QVariant(qint64(1001)) << qint64(1001);
    QTest::newRow("owner 1.5") << QVariant(1.5) << qint64(-1);
    QTest::newRow("owner -1") << QVariant(-1) << qint64(-1);
    QTest::newRow("no owner") << QVariant() << qint64(-1);
}

void tst_DiskIdsWhole::projectNamingNoOwnerAsksForNone()
{
    QFETCH(QVariant, owner);
    QFETCH(qint64, asked);
    stackrig::LocalFarm rig;
    const QString maya = QString::fromUtf8(farmwebdisk::kDemoDriveProject);
    QVariantList projects = farmproject::demoProjects();
    for (QVariant &p : projects) {
        QVariantMap row = p.toMap();
        if (row.value(QStringLiteral("PROJECT_SEQ_ID")).toString() != maya)
            continue;
        row.remove(QStringLiteral("PROJECT_OWNER_ID"));
        if (owner.isValid())
            row.insert(QStringLiteral("PROJECT_OWNER_ID"), owner);
        p = row;
    }
    rig.farm.world().data.insert(QStringLiteral("business.projects"), projects);
    LoginDlg dlg;
    const auto shutdown = qScopeGuard([&dlg] { stackrig::shutDown(dlg); });
    openProjectFiles(dlg, maya);
    if (QTest::currentTestFailed())
        return;
    FarmServer &webDisk = rig.farm.webDisk();
    QTRY_COMPARE_WITH_TIMEOUT(webDisk.framesFor(14, 1401).size(), 1, 20000);
    const QJsonObject query = QJsonDocument::fromJson(webDisk.framesFor(14, 1401).first().body).object();
    QCOMPARE(query.value(QStringLiteral("projectId")).toString(), maya);
    QCOMPARE(query.contains(QStringLiteral("ownerId")), asked != -1);
    if (asked != -1)
        QCOMPARE(query.value(QStringLiteral("ownerId")).toVariant().toLongLong(), asked);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_DiskIdsWhole tc;
    return QTest::qExec(&tc, stackrig::withoutWarningLimit(app.arguments()));
}
#include "tst_DiskIdsWhole.moc"
