#pragma once
// The controller of the downloading list, on the controllers' thread: relays the download table's
// changes to the list record by record and turns the row buttons into table calls or pause
// requests. Removing a download that a transfer, an ask or a hash check may still touch goes in
// two steps: it is stopped first and deleted once stopped.

#include "TransferRecords.h"
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class TablesProcess;
class FileDownloadTable;

class CtrlDownloading : public QObject
{
    Q_OBJECT
public:
    explicit CtrlDownloading(QObject *parent = nullptr);

    void setTable(TablesProcess *ptable);

public slots:
    void slotGetMore(int count);
    void slotDownload(int id);
    void slotSuspend(int id);
    void slotRemove(int id);
    void slotRecvNewData(FileDownloadMsg_c msg);
    void slotClearData();
    void slotDownloadComplete(FileDownloadMsg_c msg);
    void slotDownloadChanged(FileDownloadMsg_c msg);
    void slotDownloadRemoved(FileDownloadMsg_c msg);

signals:
    void signalSendFileDownloadSuspend(int nID);
    void signalRecvNewData(FileDownloadMsg_c msg);
    void signalDownloadComplete(FileDownloadMsg_c msg);
    void signalClearData();
    void signalDownloadRemoved(FileDownloadMsg_c msg);
    void signalDownloadChanged(FileDownloadMsg_c msg);

private:
    FileDownloadTable *m_pTable = nullptr;
};
