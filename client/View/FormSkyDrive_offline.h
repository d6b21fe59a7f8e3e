#pragma once
// A project's web disk (its render files). Stands in with its name, signals and slots until the screen is built.

#include "AnnouncementPage.h"
#include "TransferRecords.h"
#include "WebDiskRecords.h"

class SkyDriveTable;

class FormSkyDrive_offline : public AnnouncementPage
{
    Q_OBJECT
public:
    explicit FormSkyDrive_offline(QWidget *parent = nullptr);
    QString getPath() const;
    void setUserName(const QString &name);
    void setSkyDriveTable(SkyDriveTable *table);
    QString userName() const;

signals:
    void signalJumpToParent(qint64 fileid, int fileordir);
    void singalBackToDriversList(QString projectnum);

public slots:
    void slotSetPath(QString path);

public slots:
    // Joined by the controllers' table; the built screen gives them their work.
    void slotRecvData(QString /*path*/, QString /*body*/) {}
    void slotRecvDataErr(int /*error*/) {}
    void slotRecvRemoveResult(int /*result*/) {}
    void slotInitProjectInfo(RecvProjectList_c /*project*/) {}
    void slotRecvProjectId(RecvProjectList_c /*project*/, qint64 /*fileid*/, int /*farmid*/) {}
    void slotUpdateOfflineSkyDrive() {}

signals:
    void signalSendSkyDriveRequest_Offline(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, int farmid);
    void signalDelete(RecvWebDiskFile_c file);
    void signalDownload(qint64 id, QString strDownloadLocalPath, int fileordir);
    void signalDownload_batch(QList<FileDownloadMsg_c> list);
    void signalSendGetProjectId(QString projectnum);
    void signalCommitJob(RecvProjectList_c project, qint64 fileid);
    void signalCommitJob_multi(RecvProjectList_c project, QList<qint64> list_fileid);
    void signalUpload(QString uploadPath, RecvProjectList_c project);

private:
    QString m_path;
    QString m_userName;
    SkyDriveTable *m_table = nullptr;
};
