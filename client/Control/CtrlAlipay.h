#pragma once
// The controller of the recharge page, on the controllers' thread. It carries the whole surface that the
// factory wires; what each slot does comes with its screen (until then a slot changes nothing).

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class TablesProcess;

class CtrlAlipay : public QObject
{
    Q_OBJECT
public:
    explicit CtrlAlipay(QObject *parent = nullptr);


public slots:
    void slotStartTimer();
    void slotHideAlipayDlg();
    void slotGoToChargeWeb();

signals:
    void signalHideAlipayDlg();
    void signalGoToChargeWeb();
    void signalShowLeftTime();
};
