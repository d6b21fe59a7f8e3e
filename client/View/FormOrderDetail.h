#pragma once
// The details of one order. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>
#include "OrderRecords.h"

class FormOrderDetail : public QWidget
{
    Q_OBJECT
public:
    explicit FormOrderDetail(QWidget *parent = nullptr);

signals:
    void signalHideOrderDetailDlg();
    void signalGetMyOrderDetail_offline(int orderid);

public slots:
    void slotClearOrderDetail_offline(int orderid);

public slots:
    // Joined by the controllers' table; the built screen gives them their work.
    void slotClearOrderDetail() {}
    void slotSetOrderDetail(QList<OrderDetailRow_c> /*rows*/, bool /*finished*/) {}
};
