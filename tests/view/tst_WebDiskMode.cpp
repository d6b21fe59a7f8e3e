// The web disks' mode on its own, behind a recording host: what it asks of the window (whether
// online, a dialog shown, the project disk page, a project's job form) and what it leaves alone.

#include "Dialog.h"
#include "FormProjectDrivers.h"
#include "FormSelectFile.h"
#include "FormSelectFolder.h"
#include "FormSkyDrive_offline.h"
#include "FormUploadProjectFile.h"
#include "WebDiskMode.h"
#include "WebDiskModeHost.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

class RecordingHost : public WebDiskModeHost
{
public:
    bool online = true;
    QWidget window;
    QList<Dialog *> shown;
    int diskPages = 0;
    QStringList jobs;   // "<project> <ids> single|several"

    bool isOnline() const override { return online; }
    QWidget *dialogParent() override { return &window; }
    void showCentred(Dialog *dialog) override { shown << dialog; }
    void showProjectDiskPage() override { ++diskPages; }
    void openProjectJob(const RecvProjectList_c &project, const QList<qint64> &fileIds, bool single) override
    {
        QStringList ids;
        for (qint64 id : fileIds)
            ids << QString::number(id);
        jobs << QStringLiteral("%1 %2 %3").arg(project.PROJECT_SEQ_ID, ids.join(QLatin1Char(',')),
                                               single ? QStringLiteral("single") : QStringLiteral("several"));
    }
};

// The window's pages as the mode gets them, each dialog around its page.
struct Pages
{
    QWidget owner;
    FormProjectDrivers *drivers = new FormProjectDrivers(&owner);
    FormSkyDrive_offline *disk = new FormSkyDrive_offline(&owner);
    FormSelectFile *file = new FormSelectFile(&owner);
    Dialog *fileDialog = new Dialog(file, QStringLiteral("选择文件"), false, false, false, &owner);
    FormSelectFolder *folder = new FormSelectFolder(&owner);
    Dialog *folderDialog = new Dialog(folder, QStringLiteral("选择文件"), false, false, false, &owner);
    Dialog *pathDialog = new Dialog(new QWidget(&owner), QStringLiteral("路径"), false, false, false, &owner);
    FormUploadProjectFile *upload = new FormUploadProjectFile(&owner);
    Dialog *uploadDialog = new Dialog(upload, QStringLiteral("上传"), false, false, false, &owner);

    WebDiskPages_c pages() const
    {
        return {drivers, disk, file, fileDialog, folder, folderDialog, pathDialog, upload, uploadDialog};
    }
};

RecvProjectList_c project(const QString &number, int renderType)
{
    RecvProjectList_c p;
    p.PROJECT_SEQ_ID = number;
    p.RENDER_TYPE = renderType;
    return p;
}

} // namespace

class tst_WebDiskMode : public QObject
{
    Q_OBJECT

private slots:
    void requestsWaitForTheLink_data();
    void requestsWaitForTheLink();
    void pickedFilesOpenTheProjectsJobForm();
    void pickersAndUploadShowTheirDialogs();
    void driveOpensTheProjectDisk();
};

void tst_WebDiskMode::requestsWaitForTheLink_data()
{
    QTest::addColumn<bool>("online");
    QTest::newRow("online") << true;
    QTest::newRow("offline") << false;
}

// The recycle bin's and the parent-path requests leave only while the business link is up.
void tst_WebDiskMode::requestsWaitForTheLink()
{
    QFETCH(bool, online);
    RecordingHost host;
    host.online = online;
    Pages pages;
    WebDiskMode mode(host, pages.pages());
    QSignalSpy restore(&mode, &WebDiskMode::signalSendSkyDriveRestore_Recycle);
    QSignalSpy remove(&mode, &WebDiskMode::signalSendSkyDriveDelete_Recycle);
    QSignalSpy list(&mode, &WebDiskMode::signalSendSkyDriveRequest_Recycle);
    QSignalSpy parentOnline(&mode, &WebDiskMode::signalSendSkyDriveGetParent_Online);
    QSignalSpy parentOffline(&mode, &WebDiskMode::signalSendSkyDriveGetParent_Offline);
    mode.slotRestore_Recycle(77, 5);
    mode.slotDelete_Recycle(78);
    mode.slotSendSkyDriveRequest_Recycle(QStringLiteral("name"), QStringLiteral("asc"));
    mode.slotJumpToParent_OnlineSkyDrive(11, 1);
    mode.slotJumpToParent_OfflineSkyDrive(12, 0);
    const int expected = online ? 1 : 0;
    QCOMPARE(restore.count(), expected);
    QCOMPARE(remove.count(), expected);
    QCOMPARE(list.count(), expected);
    QCOMPARE(parentOnline.count(), expected);
    QCOMPARE(parentOffline.count(), expected);
    if (online) {
        QCOMPARE(restore.first(), (QList<QVariant>{qint64(77), 5}));
        QCOMPARE(list.first(), (QList<QVariant>{QStringLiteral("name"), QStringLiteral("asc")}));
        QCOMPARE(parentOffline.first(), (QList<QVariant>{qint64(12), 0}));
    }
    QVERIFY(host.shown.isEmpty());
}

// One or several picked scene files go to the window's job form of the project, whatever its kind.
void tst_WebDiskMode::pickedFilesOpenTheProjectsJobForm()
{
    RecordingHost host;
    Pages pages;
    WebDiskMode mode(host, pages.pages());
    mode.slotCommitJob_offline(project(QStringLiteral("P1"), 2), 5);
    mode.slotCommitJob_multi_offline(project(QStringLiteral("P2"), 1), {6, 7});
    QCOMPARE(host.jobs, (QStringList{QStringLiteral("P1 5 single"), QStringLiteral("P2 6,7 several")}));
}

void tst_WebDiskMode::pickersAndUploadShowTheirDialogs()
{
    RecordingHost host;
    Pages pages;
    WebDiskMode mode(host, pages.pages());
    mode.slotGetSelectFileDialog(QStringLiteral("P1"));
    mode.slotGetSelectFolderDialog(QStringLiteral("P1"));
    mode.slotSelectUploadPath(QStringLiteral("P1"));
    mode.slotUpload_offlineSkyDrive(QStringLiteral("P1/input"), project(QStringLiteral("P1"), 2));
    QCOMPARE(host.shown, (QList<Dialog *>{pages.fileDialog, pages.folderDialog, pages.pathDialog, pages.uploadDialog}));
    // A choice closes its picker and goes on as the mode's signal.
    QSignalSpy file(&mode, &WebDiskMode::signalGetSelectFileID);
    QSignalSpy path(&mode, &WebDiskMode::signalRecvSelectPath);
    pages.fileDialog->show();
    mode.slotSelectFile_OfflineSkyDrive(9, 0, QStringLiteral("P1/a.max"));
    QVERIFY(!pages.fileDialog->isVisible());
    QCOMPARE(file.first(), (QList<QVariant>{qint64(9), QStringLiteral("P1/a.max")}));
    pages.pathDialog->show();
    mode.slotProjectFileUpload_RecvSelectPath(3, 1, QStringLiteral("P1/input/scenes"));
    QVERIFY(!pages.pathDialog->isVisible());
    QCOMPARE(path.first().first().toString(), QStringLiteral("P1/input/scenes"));
}

// A Maya drive opens the project disk at the drive's folder; without tables the bar shows the root.
void tst_WebDiskMode::driveOpensTheProjectDisk()
{
    RecordingHost host;
    Pages pages;
    WebDiskMode mode(host, pages.pages());
    QSignalSpy setPath(&mode, &WebDiskMode::signalSetPath_OfflineSkyDrive);
    mode.slotRequestSkyDrive_mayaDrivers(QStringLiteral("P1"), 40);
    QCOMPARE(host.diskPages, 1);
    QCOMPARE(setPath.count(), 1);
    QCOMPARE(setPath.first().first().toString(), QStringLiteral("/"));
}

QTEST_MAIN(tst_WebDiskMode)
#include "tst_WebDiskMode.moc"
