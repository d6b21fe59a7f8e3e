#pragma once
// The controller of the uploading list, on the controllers' thread: relays the upload table's
// changes to the list record by record, turns the row buttons into table calls or requests, and
// completes a removal when the file server confirms the cancellation.

#include "TransferRecords.h"
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

class TablesProcess;
class FileUploadTable;

class CtrlUploading : public QObject
{
    Q_OBJECT
public:
    explicit CtrlUploading(QObject *parent = nullptr);

    void setTable(TablesProcess *ptable);

public slots:
    void slotGetMore(int count);
    void slotUpload(int id);
    void slotSuspend(int id);
    void slotRemove(int id);
    void slotRecvNewData(FileUploadMsg_c msg);
    void slotUploadComplete(FileUploadMsg_c msg);
    void slotClearData();
    void slotUploadRemoved(FileUploadMsg_c msg);
    void slotUploadChanged(FileUploadMsg_c msg);
    void slotRecvUploadCancel(QByteArray data, int farmid);

signals:
    void signalStopUploadingById(int id);
    void signalSendFileUploadSuspend(int id);
    void signalRecvNewData(FileUploadMsg_c msg);
    void signalUploadComplete(FileUploadMsg_c msg);
    void signalClearData();
    void signalUploadRemoved(FileUploadMsg_c msg);
    void signalUploadChanged(FileUploadMsg_c msg);
    void signalUploadCancel(int id);

private:
    // The held record a confirmation for (uploadFileId, farmId) stands for; localId -1 for none.
    FileUploadMsg_c recordForConfirmation(qint64 uploadFileId, int farmId);

    FileUploadTable *m_pTable = nullptr;
    // Local ids whose cancellation this client asked for and that are not confirmed yet.
    QSet<int> m_cancelAsked;
};
