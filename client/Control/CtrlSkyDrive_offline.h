/*
 * Declares a controller whose slots mostly mirror its signals one to one, so that the page and the
 * network side meet only through queued or direct connections. Its own state is just the tables
 * pointer and the user name, both set from outside; everything about pending requests and listings
 * lives in the tables.
 */
#pragma once
// The controller of a project's web disk, on the controllers' thread: it passes the page's listing,
// root-id and delete requests on, stores the listing that answers the latest request (read whole
// first: a bad reply leaves the last listing and ends the page's wait), queues the page's
// downloads and hands commits and uploads to the main window.

#include "TransferRecords.h"
#include "WebDiskRecords.h"
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class TablesProcess;

class CtrlSkyDrive_offline : public QObject
{
    Q_OBJECT
public:
    explicit CtrlSkyDrive_offline(QObject *parent = nullptr);

    // Set this before replies or downloads arrive: until then replies are dropped and downloads
    // have no table. The pointer is borrowed, so the tables must outlive their use here.
    void setTable(TablesProcess *ptable) { m_pTablesProcess = ptable; }
    // Read at the moment a download is queued, so a new name counts for later downloads only.
    void setUserName(QString username) { m_strUserName = username; }

public slots:
    // The farmid is not taken from the packet: the caller supplies it, and it is passed on with
    // the listing or the root id.
    void slotRecvSkyDriveData(QByteArray data, int farmid);
    void slotInitProjectInfo(RecvProjectList_c project);
    void slotUpdateOfflineSkyDrive();
    void slotSendSkyDriveRequest_Offline(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, int farmid);
    void slotDelete_offlineSkyDrive(RecvWebDiskFile_c file);
    // Here id and fileordir together pick the entry in the offline listing, from which the farm is
    // taken.
    void slotDownload_OfflineSkyDrive(qint64 id, QString strDownloadLocalPath, int fileordir);
    void slotDownload_batch(QList<FileDownloadMsg_c> list);
    void slotSendGetProjectId(QString projectnum);
    void slotCommitJob(RecvProjectList_c project, qint64 fileid);
    void slotCommitJob_multi(RecvProjectList_c project, QList<qint64> list_fileid);
    void slotUpload(QString uploadPath, RecvProjectList_c project);

signals:
    void signalSendSkyDriveRequest_Offline(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, int farmid);
    void signalSendSkyDriveDelete_Offline(RecvWebDiskFile_c file);
    void signalSendGetProjectId(QString projectnum);
    void signalDialogShowMessage_askDownload(QString localpath, int farmid, int onoroff);
    void signalDialogShowMessage_askDownload1(QString localpath, int farmid, int onoroff);
    void signalDialogShowMessage_askDownload2(qint64 downloadid, int fileordir, QString localpath, int farmid, int onoroff);
    void signalDialogShowMessage1(QString title, QString content, QString btnContent, int dosomething);
    void signalTrayIconShowMessage(QString content);
    void signalDialogShowMessage_askDownload_batch(int nFileInLocal, QList<FileDownloadMsg_c> list);
    void signalCommitJob(RecvProjectList_c project, qint64 fileid);
    void signalCommitJob_multi(RecvProjectList_c project, QList<qint64> list_fileid);
    void signalUpload(QString uploadPath, RecvProjectList_c project);
    // Sent after the table has been updated; it names the folder listed and the reply's date but
    // carries no entries.
    void signalRecvData_OfflineSkyDrive(QString strPath, QString strDate);
    // Covers an unreadable header, a failed listing and a missing root id, all with the same type
    // value.
    void signalRecvDataErr_OfflineSkyDrive(int type);
    void signalRecvRemoveResult_OfflineSkyDrive(int result);
    void signalInitProjectInfo(RecvProjectList_c project);
    // The id is never negative here, since a missing root goes out as
    // signalRecvDataErr_OfflineSkyDrive instead.
    void signalRecvProjectId(RecvProjectList_c project, qint64 id, int farmId);
    void signalUpdateOfflineSkyDrive();

private:
    void onListing(const QByteArray &data, int farmid);

    TablesProcess *m_pTablesProcess = nullptr;
    QString m_strUserName;
};
