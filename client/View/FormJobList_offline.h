#pragma once
// A project's job list. Stands in with its name, signals and slots until the screen is built.

#include "AnnouncementPage.h"
#include "OrderRecords.h"

class QPushButton;
class FormSubJobList_offline;

class FormJobList_offline : public AnnouncementPage
{
    Q_OBJECT
public:
    explicit FormJobList_offline(QWidget *parent = nullptr);
    bool isSubJobPanelShown() const;
    FormSubJobList_offline *getSubJobListForm() const;
    bool taskArrangeEnabled() const;

    // Set while the main window clears the search fields on opening a project, so that clearing
    // asks for nothing; the project's job-list reply clears it.
    void setRefreshSuppressed(bool on) { m_refreshSuppressed = on; }
    bool isRefreshSuppressed() const { return m_refreshSuppressed; }
    // The order whose row is checked when the next list arrives.
    void setPendingOrderNum(const QString &ordernum) { m_pendingOrderNum = ordernum; }
    QString pendingOrderNum() const { return m_pendingOrderNum; }
    // The project the list shows.
    void setProject(const QString &projectnum, const QString &projectname)
    {
        m_projectNum = projectnum;
        m_projectName = projectname;
    }
    QString projectNum() const { return m_projectNum; }
    QString projectName() const { return m_projectName; }

signals:
    void signalChangeOrderState(QString ordernum);
    void signalRefreshOrderList(QString projectnum, QString a, QString b, int state, QString c, QString d, QString e, QString f, QString g, QString h);
    void signalBackToProject(QString projectnum, QString projectname);
    void signalCreateJob(QString projectnum, int type, int maxnode, QString version);
    void signalGetOrderDetail(int orderid);
    void signalTaskArrangement_offline(QString projectnum, int flag, int page, int pagesize);
    void signalOpenOrderDir(int orderid, QString projectnum);
    void signalOpenResultDir(QString projectnum);
    void signalRerenderManual(QString projectnum, QString ordernum);
    void signalShowSearchOrdersDlg(QPushButton *pbSearchOrders);
    void signalRefreshSubJobList();
    void signalRerenderAuto(QString projectnum, QString ordernum);

public slots:
    void slotSearchOrderList(QString a, QString b, QString c, QString d, QString e, int f);
    void slotRecvData(int state, QString projectnum, QList<OrderMsg_c> list, qint64 total, int page, int pagesize, int a, int b, qint64 c);
    void slotRefreshOrderList();
    void slotSendTaskArrangeEnabled(bool enabled);
    void slotReturnOfflineSubTaskSortInfo(QString column, QString desc);
    // Empties the search fields and, unless suppressed, asks for the list again.
    void on_m_pushButtonClean_clicked();

signals:
    // Joined by the controllers' table; the built screen gives them their work.
    void signalGetSubJobList(QString ordernum);

private:
    bool m_subJobPanelShown = false;
    bool m_taskArrangeEnabled = false;
    FormSubJobList_offline *m_subJobList = nullptr;
    bool m_refreshSuppressed = false;
    QString m_pendingOrderNum;
    QString m_projectNum;
    QString m_projectName;
};
