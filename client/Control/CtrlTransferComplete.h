#pragma once
// The controller of the completed-transfer list, on the controllers' thread: relays new, older
// and removed entries of the finished-transfer table and passes the list's remove, clear-all and
// load-more requests to it.

#include "TransferRecords.h"
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class TablesProcess;
class TransCompleteTable;

class CtrlTransferComplete : public QObject
{
    Q_OBJECT
public:
    explicit CtrlTransferComplete(QObject *parent = nullptr);

    void setTable(TablesProcess *ptable);

public slots:
    void slotRemove(int id);
    void slotGetMore(int count);
    void slotClearAll();
    void slotRecvNewData_insert(TransCompleteMsg_c msg);
    void slotRecvNewData_append(TransCompleteMsg_c msg);
    void slotRemoveData(TransCompleteMsg_c msg);
    void slotClearData();

signals:
    void signalRecvNewData_insert(TransCompleteMsg_c msg);
    void signalRecvNewData_append(TransCompleteMsg_c msg);
    void signalRemoveData(TransCompleteMsg_c msg);
    void signalClearData();

private:
    TransCompleteTable *m_pTable = nullptr;
};
