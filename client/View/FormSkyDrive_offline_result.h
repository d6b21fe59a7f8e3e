#pragma once
// A project's results on the web disk. Stands in with its name, signals and slots until the screen is built.

#include "AnnouncementPage.h"
#include "TransferRecords.h"
#include "WebDiskRecords.h"

class SkyDriveTable;

class FormSkyDrive_offline_result : public AnnouncementPage
{
    Q_OBJECT
public:
    explicit FormSkyDrive_offline_result(QWidget *parent = nullptr);
    void setUserName(const QString &name);
    void setSkyDriveTable(SkyDriveTable *table);
    QString userName() const;

public slots:
    // Joined by the controllers' table; the built screen gives them their work.
    void slotRecvData(QString /*path*/, QList<RecvWebDiskFile_c> /*files*/, QString /*farm*/) {}
    void slotRecvDataErr(int /*error*/) {}
    void slotRecvRemoveResult(int /*result*/) {}
    void slotInitProjectInfo(RecvProjectList_c /*project*/) {}
    void slotRecvProjectId(RecvProjectList_c /*project*/, qint64 /*fileid*/, int /*farmid*/) {}

signals:
    void signalSendSkyDriveRequest_Offline(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, int farmid);
    void signalDelete(RecvWebDiskFile_c file);
    void signalDownload(qint64 id, QString strDownloadLocalPath, int fileordir);
    void signalDownload_batch(QList<FileDownloadMsg_c> list);
    void signalSendGetProjectResultId(QString projectnum);

private:
    QString m_userName;
    SkyDriveTable *m_table = nullptr;
};
