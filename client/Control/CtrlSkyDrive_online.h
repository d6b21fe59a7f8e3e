/*
 * Links the online disk's page with the disk table. Both receiving slots lead to onListing, which
 * accepts a reply only while its serial number is the latest, clears the old file list, reads the
 * body into entries and tests the number again when storing them; only then is the view told. The
 * tables must be set first, or listing replies are dropped.
 */
#pragma once
// The controller of the online web disk, on the controllers' thread: it passes the view's listing
// requests on, turns the listing replies into the disk's entries and folder records (only the reply
// to the latest listing counts) and queues the view's downloads.

#include "TransferRecords.h"
#include "WebDiskRecords.h"
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class TablesProcess;

class CtrlSkyDrive_online : public QObject
{
    Q_OBJECT
public:
    explicit CtrlSkyDrive_online(QObject *parent = nullptr);

    // Kept but not owned. The tables are looked up anew for each reply and download, so a new
    // pointer takes effect with the next one.
    void setTable(TablesProcess *ptable) { m_pTablesProcess = ptable; }
    void setUserName(QString username) { m_strUserName = username; }

public slots:
    // Accepts only root listings, whose entries name their own farms.
    void slotRecvSkyDriveData_bs(QByteArray data, int farmid);
    // Accepts only folder listings; farmid, the farm whose link answered, becomes the farm of the
    // entries.
    void slotRecvSkyDriveData(QByteArray data, int farmid);
    void slotUpdate();
    void slotMoveToSkyDriveByOrder(QString ordernum, int farmid);
    void slotSendSkyDriveRequest_Online(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, int farmid, QString filename);
    void slotSendSkyDriveRootRequest_Online(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, QString strpath);
    void slotSendSkyDriveRootByOrderRequest_Online(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, QString strpath);
    // The caller names the farm, so no stored entry is needed, unlike on the result disk.
    void slotDownload_OnlineSkyDrive(qint64 id, QString strDownloadLocalPath, int fileordir, int farmid);
    void slotDownload_batch(QList<FileDownloadMsg_c> list);
    void slotBackToOrderList();

signals:
    void signalSendSkyDriveRootByOrderRequest_Online(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, QString strpath);
    void signalSendSkyDriveRootRequest_Online(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, QString strpath);
    void signalSendSkyDriveRequest_Online(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, int farmid, QString filename);
    void signalDialogShowMessage_askDownload(QString localpath, int farmid, int onoroff);
    void signalDialogShowMessage_askDownload1(QString localpath, int farmid, int onoroff);
    void signalDialogShowMessage_askDownload2(qint64 downloadid, int fileordir, QString localpath, int farmid, int onoroff);
    void signalDialogShowMessage1(QString title, QString content, QString btnContent, int dosomething);
    void signalTrayIconShowMessage(QString content);
    void signalBackToOrderListFromSkyDrive();
    void signalDialogShowMessage_askDownload_batch(int nFileInLocal, QList<FileDownloadMsg_c> list);
    // The list may be empty, as a body that is no array counts as an empty folder. Entries with
    // the same id and kind are reduced to the last one: ids 7, 8, 7 of one kind arrive as 8, 7.
    // strDate is the reply's own time as a local date.
    void signalRecvData_OnlineSkyDrive(QString strPath, QList<RecvWebDiskFile_c> list, QString strDate);
    // type is the state the server sent. A failure of a superseded listing is not reported, so it
    // cannot end the wait for the newer one.
    void signalRecvDataErr_OnlineSkyDrive(int type);
    void signalUpdate();
    void signalMoveToSkyDriveByOrder(QString ordernum, int farmid);

private:
    // kind: the folder listing of a web-disk link (1301) or a root listing of the business link (1311, 1312).
    void onListing(const QByteArray &data, int farmid, bool folderListing);

    TablesProcess *m_pTablesProcess = nullptr;
    QString m_strUserName;
};
