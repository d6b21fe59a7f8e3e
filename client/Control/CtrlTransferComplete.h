#pragma once
// The controller of the completed-transfer list, on the controllers' thread. It carries the whole surface that the
// factory wires; what each slot does comes with its screen (until then a slot changes nothing).

#include "TransferRecords.h"
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class TablesProcess;

class CtrlTransferComplete : public QObject
{
    Q_OBJECT
public:
    explicit CtrlTransferComplete(QObject *parent = nullptr);

    void setTable(TablesProcess *ptable) { m_pTablesProcess = ptable; }

public slots:
    void slotGetMore(int count);
    void slotRemove(int id);
    void slotClearAll();

signals:
    void signalRecvNewData_append(TransCompleteMsg_c msg);
    void signalRecvNewData_insert(TransCompleteMsg_c msg);
    void signalRemoveData(TransCompleteMsg_c msg);

private:
    TablesProcess *m_pTablesProcess = nullptr;
};
