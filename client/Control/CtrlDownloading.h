#pragma once
// The controller of the downloading list, on the controllers' thread. It carries the whole surface that the
// factory wires; what each slot does comes with its screen (until then a slot changes nothing).

#include "TransferRecords.h"
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class TablesProcess;

class CtrlDownloading : public QObject
{
    Q_OBJECT
public:
    explicit CtrlDownloading(QObject *parent = nullptr);

    void setTable(TablesProcess *ptable) { m_pTablesProcess = ptable; }

public slots:
    void slotDownload(int id);
    void slotSuspend(int id);
    void slotRemove(int id);
    void slotGetMore(int count);

signals:
    void signalSendFileDownloadSuspend(int nID);
    void signalRecvNewData(FileDownloadMsg_c msg);
    void signalDownloadComplete(FileDownloadMsg_c msg);
    void signalDownloadRemoved(FileDownloadMsg_c msg);
    void signalClearData();
    void signalDownloadChanged(FileDownloadMsg_c msg);

private:
    TablesProcess *m_pTablesProcess = nullptr;
};
