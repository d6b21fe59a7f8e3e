#pragma once
// The online web disk: the customer's folders on the farm, by farm. Stands in with its name, signals and slots until the screen is built.

#include "AnnouncementPage.h"
#include "TransferRecords.h"
#include "WebDiskRecords.h"

class TablesProcess;

class FormSkyDrive_online : public AnnouncementPage
{
    Q_OBJECT
public:
    explicit FormSkyDrive_online(QWidget *parent = nullptr);
    void setUserName(const QString &name);
    void setTable(TablesProcess *tables);
    QString userName() const;

public slots:
    void slotUpdate();

public slots:
    // Joined by the controllers' table; the built screen gives them their work.
    void slotRecvData(QString /*path*/, QList<RecvWebDiskFile_c> /*files*/, QString /*farm*/) {}
    void slotRecvDataErr(int /*error*/) {}
    void slotMoveToSkyDriveByOrder(QString /*ordernum*/, int /*farmid*/) {}

signals:
    void signalSendSkyDriveRequest_Online(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, int farmid, QString filename);
    void signalSendSkyDriveRootRequest_Online(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, QString strpath);
    void signalSendSkyDriveRootByOrderRequest_Online(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, QString strpath);
    void signalDownload(qint64 id, QString strDownloadLocalPath, int fileordir, int farmid);
    void signalDownload_batch(QList<FileDownloadMsg_c> list);
    void signalBackToOrderList();

private:
    QString m_userName;
    TablesProcess *m_tables = nullptr;
};
