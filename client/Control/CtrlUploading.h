#pragma once
// The controller of the uploading list, on the controllers' thread. It carries the whole surface that the
// factory wires; what each slot does comes with its screen (until then a slot changes nothing).

#include "TransferRecords.h"
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class TablesProcess;

class CtrlUploading : public QObject
{
    Q_OBJECT
public:
    explicit CtrlUploading(QObject *parent = nullptr);

    void setTable(TablesProcess *ptable) { m_pTablesProcess = ptable; }

public slots:
    void slotRecvUploadCancel(QByteArray data, int farmid);
    void slotUpload(int id);
    void slotSuspend(int id);
    void slotRemove(int id);
    void slotGetMore(int count);

signals:
    void signalUploadCancel(int id);
    void signalSendFileUploadSuspend(int id);
    void signalStopUploadingById(int id);
    void signalRecvNewData(FileUploadMsg_c msg);
    void signalUploadComplete(FileUploadMsg_c msg);
    void signalUploadRemoved(FileUploadMsg_c msg);
    void signalClearData();
    void signalUploadChanged(FileUploadMsg_c msg);

private:
    TablesProcess *m_pTablesProcess = nullptr;
};
