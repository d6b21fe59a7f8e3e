#pragma once
// The controller of the online sub-job list, on the controllers' thread. It carries the whole surface that the
// factory wires; what each slot does comes with its screen (until then a slot changes nothing).

#include "OrderRecords.h"
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class TablesProcess;

class CtrlSubJobList_online : public QObject
{
    Q_OBJECT
public:
    explicit CtrlSubJobList_online(QObject *parent = nullptr);

    void setTable(TablesProcess *ptable) { m_pTablesProcess = ptable; }

public slots:
    void slotRecvSubJobData(QByteArray data);
    void slotRequestSubJobList_fromOrderList(QString orderNum);
    void slotRequestSubJobList_fromSubJobList(QString orderNum, int page, int pagesize, QString column, QString desc);
    void slotGetSubJobCancelCharge(QString ordernum, qint64 subjobid);

signals:
    void signalSendGetSubJobList(QString ordernum, int page, int pagesize, QString column, QString desc);
    void signalSendGetSubJobListInfo(QString ordernum);
    void signalSendGetSubJobCancelChargeRequest(QString ordernum, qint64 subjobid);
    void signalShowReasonsDlg();
    void signalRecvData_SubJobList(QList<RecvOrderSubJob_c> list, qint64 totalcount, int page, int orderid, bool isMaya, QString ordernum);
    void signalRecvData_SubJobListInfo(QString info);
    void signalRecvData_CancelSubJob(bool success, QString detail);
    void signalCancelReasons(QList<CancelReason_c> list, QString ordernum, qint64 subjobid, qint64 jobid);

private:
    TablesProcess *m_pTablesProcess = nullptr;
};
