#pragma once
// The cancellation charge of a whole order, on the controllers' thread: the 1/195 reply to the
// latest query shows and fills the charge notice, a timer asks again while it is open, and the
// user's confirmation becomes the cancellation (1/2).

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class OrderTable;
class TablesProcess;

class CtrlJobCancelCharge : public QObject
{
    Q_OBJECT
public:
    explicit CtrlJobCancelCharge(QObject *parent = nullptr);

    void setTable(TablesProcess *ptable);
    // Tests shorten the 12000 ms refresh.
    void setRefreshInterval(int ms) { m_refreshMs = ms; }
    bool isRefreshing() const { return m_timer.isActive(); }
    QString orderNum() const { return m_strOrderNum; }

public slots:
    void slotRecvOrderData(QByteArray data);
    void slotTimeOut();
    void slotStopTimer();
    void slotCancelOrder(QString ordernum);
    void slotHideJobCancelChargeDlg();

signals:
    void signalSendChangeOrderStateRequest(QString ordernum);
    void signalShowDialog(int sign, QString detail, bool timeshot);
    void signalHideJobCancelChargeDlg();
    void signalRecvData_JobCancelCharge(double cost, double coreUnitPrice, QString orderName, QString orderNum,
                                        qint64 subjobid, qint64 jobid);
    void signalSendRefreshJobCancelCharge(QString m_strOrderNum);

private:
    OrderTable *m_pOrderTable = nullptr;
    QTimer m_timer;
    int m_refreshMs;
    QString m_strOrderNum;
};
