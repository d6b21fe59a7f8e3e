#pragma once
// A project's result disk: the folders the farm rendered into, browsed and searched as the project's
// disk is, and downloaded into ResultDir/<user>/<path>. It offers no upload, commit or deletion.

#include "ProjectDiskPage.h"

class FormSkyDrive_offline_result : public ProjectDiskPage
{
    Q_OBJECT
public:
    explicit FormSkyDrive_offline_result(QWidget *parent = nullptr);

signals:
    void signalSendSkyDriveRequest_Offline(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, int farmid);
    void signalDelete(RecvWebDiskFile_c file);
    void signalDownload(qint64 id, QString strDownloadLocalPath, int fileordir);
    void signalDownload_batch(QList<FileDownloadMsg_c> list);
    void signalSendGetProjectResultId(QString projectnum);
    void signalNoRows(bool norows);

public slots:
    void slotRecvData(QString strPath, QList<RecvWebDiskFile_c> list, QString strDate);
    // Nothing here deletes: a result that still arrives changes nothing.
    void slotRecvRemoveResult(int result);
    void slotContextMenuRequested(QPoint pos);

protected:
    void sendListing(qint64 fileid, int searchfield, const QString &searchvalue, int fullmatch, int farmid) override;
    void sendRootId(const QString &projectNum) override;
    void sendDownloads(const QList<FileDownloadMsg_c> &records) override;
    void sendDownload(qint64 id, const QString &localPath, int fileordir) override;
};
