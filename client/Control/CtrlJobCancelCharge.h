#pragma once
// The controller of the cancellation charge of a whole order, on the controllers' thread. It carries the whole surface that the
// factory wires; what each slot does comes with its screen (until then a slot changes nothing).

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class TablesProcess;

class CtrlJobCancelCharge : public QObject
{
    Q_OBJECT
public:
    explicit CtrlJobCancelCharge(QObject *parent = nullptr);


public slots:
    void slotRecvOrderData(QByteArray data);
    void slotStopTimer();
    void slotCancelOrder(QString ordernum);
    void slotHideJobCancelChargeDlg();

signals:
    void signalSendChangeOrderStateRequest(QString ordernum);
    void signalShowDialog(int sign, QString detail, bool timeshot);
    void signalHideJobCancelChargeDlg();
    void signalRecvData_JobCancelCharge(float cost, float coreUnitPrice, QString orderName, QString orderNum, qint64 subjobid, qint64 jobid);
    void signalSendRefreshJobCancelCharge(QString m_strOrderNum);
};
