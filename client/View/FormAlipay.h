#pragma once
// The recharge page with the payment code. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>

class FormAlipay : public QWidget
{
    Q_OBJECT
public:
    explicit FormAlipay(QWidget *parent = nullptr);
    void setMoney(const QString &money);
    void setBarcode(const QByteArray &png);
    void paySuccess(const QString &amount);

public slots:
    // Joined by the controllers' table; the built screen gives them their work.
    void slotShowLeftTime() {}

signals:
    void signalHideAlipayDlg();
    void signalGoToChargeWeb();

private:
    QString m_money;
    QByteArray m_barcode;
};
