/*
 * Declares the object between the result-disk page and the tables: slots take the page's requests
 * and the server's replies, signals carry both onwards. The tables and the user name are set from
 * outside and should be in place before the slots are used, since a reply that arrives without
 * tables is dropped unread.
 */
#pragma once
// The controller of a project's result disk, on the controllers' thread: as the project disk's
// controller, with lists of its own (both disks have the project number as root) and its own
// root-id request (428); it offers no deletion, commit or upload.

#include "TransferRecords.h"
#include "WebDiskRecords.h"
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class TablesProcess;
struct Reply_c;

class CtrlSkyDrive_offline_result : public QObject
{
    Q_OBJECT
public:
    explicit CtrlSkyDrive_offline_result(QObject *parent = nullptr);

    // Kept but not owned: nothing here deletes the tables, so they must outlive their use by the
    // slots.
    void setTable(TablesProcess *ptable) { m_pTablesProcess = ptable; }
    // Read each time a download is queued, so a change affects only later downloads.
    void setUserName(QString username) { m_strUserName = username; }

public slots:
    void slotRecvSkyDriveData(QByteArray data, int farmid);
    void slotInitProjectInfo(RecvProjectList_c project);
    void slotSendSkyDriveRequest_Offline(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, int farmid);
    void slotDelete_offlineSkyDrive(RecvWebDiskFile_c file);
    // Finds the farm through the stored listing, so the table should still hold the entry being
    // downloaded.
    void slotDownload_OfflineSkyDrive(qint64 id, QString strDownloadLocalPath, int fileordir);
    void slotDownload_batch(QList<FileDownloadMsg_c> list);
    void slotSendGetProjectResultId(QString projectnum);

signals:
    void signalSendSkyDriveRequest_Offline(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, int farmid);
    void signalSendSkyDriveDelete_Offline(RecvWebDiskFile_c file);
    void signalSendGetProjectResultId(QString projectnum);
    void signalDialogShowMessage_askDownload(QString localpath, int farmid, int onoroff);
    void signalDialogShowMessage_askDownload1(QString localpath, int farmid, int onoroff);
    void signalDialogShowMessage_askDownload2(qint64 downloadid, int fileordir, QString localpath, int farmid, int onoroff);
    void signalDialogShowMessage1(QString title, QString content, QString btnContent, int dosomething);
    void signalTrayIconShowMessage(QString content);
    void signalDialogShowMessage_askDownload_batch(int nFileInLocal, QList<FileDownloadMsg_c> list);
    // strPath is the folder recorded with the request, not one read from the reply.
    void signalRecvData_OfflineSkyDrive(QString strPath, QList<RecvWebDiskFile_c> list, QString strDate);
    // An unreadable header, a failed listing and a refused root id all send the same kNotFound, so
    // a receiver cannot tell them apart.
    void signalRecvDataErr_OfflineSkyDrive(int type);
    void signalRecvRemoveResult_OfflineSkyDrive(int result);
    void signalInitProjectInfo(RecvProjectList_c project);
    // The id is never negative here; a negative one ends in signalRecvDataErr_OfflineSkyDrive
    // instead.
    void signalRecvProjectResultId(RecvProjectList_c project, qint64 id, int farmId);

private:
    void onListing(const Reply_c &reply, int farmid);

    TablesProcess *m_pTablesProcess = nullptr;
    QString m_strUserName;
};
