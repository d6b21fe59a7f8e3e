#pragma once
// A project's job list's controller, on the controllers' thread: a page's query goes to the
// request builder (247/861) and its answer, read once and kept in the order table, goes back to
// the project mode as one page of rows with the query's project; a job's cancellation (247/862)
// and its answer, which reloads the list and the account.
//
//   query --> 247/861 --> (any answer) signalJobListAnswered
//                     \-> (the latest request's) rows into OrderTable --> signalRecvData_OrderOffline
//                     \-> (the latest request's refusal) signalJobListRefused
//   cancel --> 247/862 --> (status "00") signalNeedUpdateData_OrderOffline; always signalRefreshAccount

#include "OfflineRecords.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class OrderTable;
class TablesProcess;
struct Reply_c;

class CtrlJobList_offline : public QObject
{
    Q_OBJECT
public:
    explicit CtrlJobList_offline(QObject *parent = nullptr);

    void setTable(TablesProcess *ptable);
    void setUserId(qint64 userid) { m_userId = userid; }
    void setUserType(int usertype) { m_userType = usertype; }

public slots:
    void slotRequestJobs(OfflineJobQuery_c query);
    void slotChangeOrderState(QString ordernum);
    // Answers of 247/861 and 247/862 (the whole packet).
    void slotRecvJobData(QByteArray data);

signals:
    void signalSendOrderRequest_Offline(OfflineJobQuery_c query);
    void signalSendChangeOrderStateRequest(QString ordernum);
    // The farm answered a list request, the latest or an older one, with rows or a refusal.
    void signalJobListAnswered();
    // The farm refused the latest list request; detail: its reason, when it gave one.
    void signalJobListRefused(QString detail);
    void signalRecvData_OrderOffline(OfflineJobPage_c page);
    void signalNeedUpdateData_OrderOffline();
    void signalRefreshAccount();

private:
    void onJobList(const Reply_c &reply);
    void onCancelled(const Reply_c &reply);

    OrderTable *m_pOrderTable = nullptr;
    // The last query: its project and page size go back with the rows.
    OfflineJobQuery_c m_query;
    int m_userType = -1;
    qint64 m_userId = -1;
};
