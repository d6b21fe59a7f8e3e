#pragma once
// The cancellation charge of one sub-job, on the controllers' thread: the 1/193 reply to the latest
// query shows and fills the sub-job's charge notice, a timer asks again while it is open, and the
// user's confirmation becomes the sub-job's cancellation (1/3).

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class OrderTable;
class TablesProcess;

class CtrlSubJobCancelCharge : public QObject
{
    Q_OBJECT
public:
    explicit CtrlSubJobCancelCharge(QObject *parent = nullptr);

    void setTable(TablesProcess *ptable);
    void setRefreshInterval(int ms) { m_refreshMs = ms; }
    bool isRefreshing() const { return m_timer.isActive(); }
    QString orderNum() const { return m_strOrderNum; }
    qint64 subJobId() const { return m_subJobId; }

public slots:
    void slotRecvOrderData(QByteArray data);
    void slotTimeOut();
    void slotStopTimer();
    void slotCancel(QString ordernum, qint64 jobid, qint64 subjobid, QString detail);
    void slotHideSubJobCancelChargeDlg();

signals:
    void signalSendCancelSubJob(QString ordernum, qint64 jobid, qint64 subjobid, QString detail);
    void signalShowDialog(int sign, QString detail, bool timeshot);
    void signalHideSubJobCancelChargeDlg();
    void signalSendRefreshSubJobCancelCharge(QString m_strOrderNum, qint64 subjobid);
    void signalRecvData_SubJobCancelCharge(double cost, double coreUnitPrice, QString orderName, QString orderNum,
                                           qint64 subjobid, qint64 jobid);

private:
    OrderTable *m_pOrderTable = nullptr;
    QTimer m_timer;
    int m_refreshMs;
    QString m_strOrderNum;
    qint64 m_subJobId = -1;
};
