#pragma once
// The controller of the project sub-job list, on the controllers' thread. It carries the whole surface that the
// factory wires; what each slot does comes with its screen (until then a slot changes nothing).

#include "OrderRecords.h"
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class TablesProcess;

class CtrlSubJobList_offline : public QObject
{
    Q_OBJECT
public:
    explicit CtrlSubJobList_offline(QObject *parent = nullptr);

    void setTable(TablesProcess *ptable) { m_pTablesProcess = ptable; }
    void setUserId(qint64 userid) { m_nUserId = userid; }
    void setUserType(int usertype) { m_nUserType = usertype; }

public slots:
    void slotRecvSubJobData(QByteArray data);
    void slotRequestSubJobList_fromSubJobList(QString orderNum, int page, int pagesize, QString column, QString desc);
    void slotCancel(QString ordernum, qint64 jobid, qint64 subjobid, QString detail);
    void slotRequestSubJobList_fromOrderList(QString ordernum);

signals:
    void signalSendGetSubJobList(QString ordernum, int page, int pagesize, QString column, QString desc);
    void signalSendGetSubJobListInfo(QString ordernum);
    void signalSendCancelSubJob(QString ordernum, qint64 jobid, qint64 subjobid, QString detail);
    void signalDialogShowMessage1(QString title, QString content, QString btnContent, int dosomething);
    void signalRecvData_SubJobList(QList<RecvOrderSubJob_c> list, qint64 totalcount, int page, int orderid, bool isMaya, QString ordernum, QString projectnum, bool canRenderByHand);
    void signalRecvData_SubJobListInfo(QString info);
    void signalRecvUpdateSubJobListRequest(QString projectnum, QString ordernum, bool canbecancel);

private:
    TablesProcess *m_pTablesProcess = nullptr;
    qint64 m_nUserId = -1;
    int m_nUserType = -1;
};
