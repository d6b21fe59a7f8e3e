#pragma once
// The controller of the cancellation charge of one sub-job, on the controllers' thread. It carries the whole surface that the
// factory wires; what each slot does comes with its screen (until then a slot changes nothing).

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class TablesProcess;

class CtrlSubJobCancelCharge : public QObject
{
    Q_OBJECT
public:
    explicit CtrlSubJobCancelCharge(QObject *parent = nullptr);


public slots:
    void slotRecvOrderData(QByteArray data);
    void slotStopTimer();
    void slotCancel(QString ordernum, qint64 jobid, qint64 subjobid, QString detail);
    void slotHideSubJobCancelChargeDlg();

signals:
    void signalSendCancelSubJob(QString ordernum, qint64 jobid, qint64 subjobid, QString detail);
    void signalShowDialog(int sign, QString detail, bool timeshot);
    void signalHideSubJobCancelChargeDlg();
    void signalSendRefreshSubJobCancelCharge(QString m_strOrderNum, qint64 subjobid);
    void signalRecvData_SubJobCancelCharge(float cost, float coreUnitPrice, QString orderName, QString orderNum, qint64 subjobid, qint64 jobid);
};
