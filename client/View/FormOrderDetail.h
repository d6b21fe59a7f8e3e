#pragma once
// The details of one order. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>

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
};
