#pragma once
// The web disks of the main window (the online disk with its recycle bin, the project disk and
// its pickers, the Maya cloud drives): the slots the window forwards here, and the replies of the
// web-disk (13) and Maya-drive (14) modules that the window answers, routed by command. Its
// signals carry the window's signal names; the window passes them on under those names.

#include "ReplyReader.h"
#include "WebDiskRecords.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class Dialog;
class FormProjectDrivers;
class FormSelectFile;
class FormSelectFolder;
class FormSkyDrive_offline;
class FormUploadProjectFile;
class ProjectTable;
class SkyDriveTable;
class WebDiskModeHost;

// The window's pages and dialogs the web disks work on; the window owns them all.
struct WebDiskPages_c
{
    FormProjectDrivers *drivers = nullptr;
    FormSkyDrive_offline *projectDisk = nullptr;
    FormSelectFile *selectFile = nullptr;
    Dialog *selectFileDialog = nullptr;
    FormSelectFolder *selectFolder = nullptr;
    Dialog *selectFolderDialog = nullptr;
    Dialog *selectPathDialog = nullptr;
    FormUploadProjectFile *upload = nullptr;
    Dialog *uploadDialog = nullptr;
};

class WebDiskMode : public QObject
{
    Q_OBJECT
public:
    WebDiskMode(WebDiskModeHost &host, const WebDiskPages_c &pages, QObject *parent = nullptr);

    void setTables(SkyDriveTable *disk, ProjectTable *projects);
    void setUserName(const QString &name) { m_userName = name; }

    // Replies of modules 13 and 14 (the whole packet) and the farm of the link that carried them.
    void slotRecvSkyDriveData(const QByteArray &data, int farmid);

    // The online disk's recycle bin.
    void slotRestore_Recycle(qint64 fileid, int farmid);
    void slotDelete_Recycle(qint64 fileid);
    void slotSendSkyDriveRequest_Recycle(const QString &column, const QString &desc);
    // The project disk, its pickers and its uploads.
    void slotJumpToParent_OnlineSkyDrive(qint64 fileid, int fileordir);
    void slotJumpToParent_OfflineSkyDrive(qint64 fileid, int fileordir);
    void slotSelectFile_OfflineSkyDrive(qint64 fileid, int fileordir, const QString &path);
    void slotSelectFolder_OfflineSkyDrive(const QString &fileids, int fileordir);
    void slotCancelSelectFile();
    void slotGetSelectFileDialog(const QString &projectnum);
    void slotGetSelectFolderDialog(const QString &projectnum);
    void slotSelectUploadPath(const QString &strProjectNum);
    void slotProjectFileUpload_RecvSelectPath(qint64 id, int fileordir, const QString &strPath);
    void slotCancelSelectUploadPath();
    void slotUpdate_OfflineSkyDrive();
    void slotUpload_offlineSkyDrive(const QString &uploadPath, const RecvProjectList_c &project);
    void slotCommitJob_offline(const RecvProjectList_c &project, qint64 fileid);
    void slotCommitJob_multi_offline(const RecvProjectList_c &project, const QList<qint64> &list_fileid);
    // The Maya cloud drives.
    void slotRequestSkyDrive_mayaDrivers(const QString &projectnum, qint64 driverid);

signals:
    void signalSetPath_OnlineSkyDrive(QString strPath, int farmid, QString filename);
    void signalSetPath_OfflineSkyDrive(QString path);
    void signalRecvData_Recycle(QList<RecvRecycleList_c> list, QString path);
    void signalRecvRestoreResult_Recycle(int result, int farmid, qint64 fileid);
    void signalRecvDeleteResult_Recycle(int result, qint64 fileid, int farmid);
    void signalSendSkyDriveRequest_Recycle(QString ordername, QString ordertype);
    void signalSendSkyDriveRestore_Recycle(qint64 fileid, int farmid);
    void signalSendSkyDriveDelete_Recycle(qint64 fileid);
    void signalSendSkyDriveGetParent_Online(qint64 i64fileid, int nfileordir);
    void signalSendSkyDriveGetParent_Offline(qint64 i64fileid, int nfileordir);
    void signalGetSelectFileID(qint64 fileid, QString path);
    void signalGetSelectFolderFileIDs(QString id, int fileordir);
    void signalSendRequestMayaDrivers(QString projectnum);
    void signalUpdateOfflineSkyDrive();
    void signalRecvSelectPath(QString strPath);

private:
    // One member per command of modules 13 and 14 that the main window answers.
    void onParentPath(const Reply_c &reply, int farmid);
    void onRecycleList(const Reply_c &reply, int farmid);
    void onRestore(const Reply_c &reply, int farmid);
    void onRecycleDelete(const Reply_c &reply, int farmid);
    void onMayaDrives(const Reply_c &reply, int farmid);
    void onMayaDriveCreated(const Reply_c &reply, int farmid);
    void onMayaDriveDeleted(const Reply_c &reply, int farmid);
    // A modal box with one button, "知道了".
    void notice(const QString &title, const QString &text);

    WebDiskModeHost &m_host;
    const WebDiskPages_c m_pages;
    SkyDriveTable *m_disk = nullptr;
    ProjectTable *m_projects = nullptr;
    QString m_userName;
};
