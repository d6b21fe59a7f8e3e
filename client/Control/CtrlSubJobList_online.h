#pragma once
// The controller of the online sub-job list, on the controllers' thread: asks for a page of an
// order's sub-jobs and its frame statistics, keeps the page and sort a user chose while the order
// stays the same, hands the latest page and the summary line to the panel, and reads the reply to
// a sub-job's cancellation.

#include "OrderRecords.h"
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class OrderTable;
class SubJobTable;
class TablesProcess;

class CtrlSubJobList_online : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 30;

    explicit CtrlSubJobList_online(QObject *parent = nullptr);

    void setTable(TablesProcess *ptable);

    // The remembered request (for the tests).
    QString orderNum() const { return m_orderNum; }
    int page() const { return m_page; }
    int pageSize() const { return m_pageSize; }
    QString sortColumn() const { return m_sortColumn; }
    QString sortDesc() const { return m_sortDesc; }
    // The order the panel was opened for: number, name and software.
    OrderMsg_c order() const { return m_order; }

    // "队列中：… 总帧数：…" of a statistics reply.
    static QString summaryText(const OrderInfo_c &info);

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
    // The farm refused the latest page request; detail: its words, if any.
    void signalSubJobListFailed(QString detail);
    void signalRecvData_CancelSubJob(bool success, QString detail);
    void signalCancelReasons(QList<CancelReason_c> list, QString ordernum, qint64 subjobid, qint64 jobid);

private:
    void sendRequest();
    void keepOrder(const QString &orderNum);
    void onSubJobPage(int sn, int state, const QByteArray &body);
    void onStatistics(int sn, int state, const QByteArray &body);
    void onCancelled(int state, const QByteArray &body);

    TablesProcess *m_pTablesProcess = nullptr;
    OrderTable *m_pOrderTable = nullptr;
    SubJobTable *m_pSubJobTable = nullptr;
    QString m_orderNum;
    OrderMsg_c m_order;  // kept from the order list's page when the panel was opened
    int m_page = 1;
    int m_pageSize = kPageSize;
    QString m_sortColumn;
    QString m_sortDesc = QStringLiteral("asc");
};
