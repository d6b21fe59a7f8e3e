#pragma once
// The controller of the online order detail, on the controllers' thread: the dialog is titled after
// the order asked for at once, then filled from the farm's answer or told why there is none.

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
    // The farm refused the detail: its words (shown as plain text), or a plain failure text.
    void signalOrderDetailFailed(QString text);

private:
    QString titleOf(const QString &orderNum, const QString &orderName) const;
    void fail(const QString &detail);

    TablesProcess *m_pTablesProcess = nullptr;
};
