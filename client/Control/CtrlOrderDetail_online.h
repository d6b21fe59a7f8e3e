#pragma once
// The controller of the online order detail, on the controllers' thread. It carries the whole surface that the
// factory wires; what each slot does comes with its screen (until then a slot changes nothing).

#include "OrderRecords.h"
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class TablesProcess;

class CtrlOrderDetail_online : public QObject
{
    Q_OBJECT
public:
    explicit CtrlOrderDetail_online(QObject *parent = nullptr);

    void setTable(TablesProcess *ptable) { m_pTablesProcess = ptable; }

public slots:
    void slotRecvData(QByteArray data);
    void slotRequestOrderDetail(QString ordernum);

signals:
    void signalGetOrderDetail(QString ordernum);
    void signalShowDialog();
    void signalSetDialogText(QString text);
    void signalClearOrderDetail();
    void signalSetOrderDetail(QList<OrderDetailRow_c> list, bool isOffline);

private:
    TablesProcess *m_pTablesProcess = nullptr;
};
