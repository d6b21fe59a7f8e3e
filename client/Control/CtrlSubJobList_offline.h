#pragma once
// The controller of a project job's sub-job list, on the controllers' thread: it decides whether the
// user may cancel the job's sub-jobs when the list is opened, asks for pages of the list and for the
// job's frame summary, cancels single sub-jobs, and turns the replies of module 247 (commands 4, 10
// and 3) into rows, the summary line and messages. Only the latest list and summary replies count.
//
//   page request --> 247/4 + 247/10 --> rows, summary
//   cancel --> 247/3 --> (success: the row leaves the table) --> reload of the last page and sort
//                    \-> (failure: a message) --> reload

#include "OrderRecords.h"
#include "ReplyReader.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class OrderTable;
class SubJobTable;
class TablesProcess;

class CtrlSubJobList_offline : public QObject
{
    Q_OBJECT
public:
    explicit CtrlSubJobList_offline(QObject *parent = nullptr);

    void setTable(TablesProcess *ptable);
    void setUserId(qint64 userid) { m_nUserId = userid; }
    void setUserType(int usertype) { m_nUserType = usertype; }

    // Whether the user may cancel sub-jobs of the order, and re-render its frames by hand.
    static bool canBeCancelled(const OrderMsg_c &order, int userType, qint64 userId);
    static bool canBeRerendered(const OrderMsg_c &order, int userType, qint64 userId);
    // The frame summary line of a job.
    static QString summaryText(const OrderInfo_c &info);

signals:
    void signalSendGetSubJobList(QString ordernum, int page, int pagesize, QString column, QString desc);
    void signalSendGetSubJobListInfo(QString ordernum);
    void signalSendCancelSubJob(QString ordernum, qint64 jobid, qint64 subjobid, QString detail);
    void signalDialogShowMessage1(QString title, QString content, QString btnContent, int dosomething);
    void signalRecvData_SubJobList(QList<RecvOrderSubJob_c> list, qint64 totalcount, int page, int orderid, bool isMaya, QString ordernum, QString projectnum, bool canRenderByHand);
    void signalRecvData_SubJobListInfo(QString info);
    // The server refused the last sub-job list request: its reason, empty when it gave none.
    void signalSubJobListFailed(QString detail);
    void signalRecvUpdateSubJobListRequest(QString projectnum, QString ordernum, bool canbecancel);

public slots:
    void slotRecvSubJobData(QByteArray data);
    void slotRequestSubJobList_fromSubJobList(QString orderNum, int page, int pagesize, QString column, QString desc);
    void slotCancel(QString ordernum, qint64 jobid, qint64 subjobid, QString detail);
    void slotRequestSubJobList_fromOrderList(QString ordernum);

private:
    void onSubJobList(const Reply_c &reply);
    void onSummary(const Reply_c &reply);
    void onCancel(const Reply_c &reply);
    void reload();
    OrderMsg_c orderOf(const QString &ordernum) const;

    QString m_strOrderNum;
    int m_nPage = 1;
    int m_nPageSize = 30;
    QString m_strColumn;
    QString m_strDesc = QStringLiteral("asc");
    int m_nUserType = -1;
    qint64 m_nUserId = -1;
    TablesProcess *m_pTablesProcess = nullptr;
    OrderTable *m_pOrderTable = nullptr;
    SubJobTable *m_pSubJobTable = nullptr;
};
