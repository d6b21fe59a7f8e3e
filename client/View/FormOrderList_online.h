/*
 * Gives surrounding code a page that it can connect to and question: slots and a setter write
 * plain members, and the getters report them unchanged.
 */
#pragma once
// The online order list. Stands in with its name, signals and slots until the screen is built.

#include "AnnouncementPage.h"

// A forward declaration is enough for a pointer; code that calls the sub-job list must include its
// header.
class FormSubJobList_online;

class FormOrderList_online : public AnnouncementPage
{
    Q_OBJECT
public:
    explicit FormOrderList_online(QWidget *parent = nullptr);
    void setUserType(int type);
    int userType() const;
    bool isSubJobPanelShown() const;
    // Owned by the page, so the pointer must not be used after the page is gone.
    FormSubJobList_online *getSubJobListForm() const;
    void showSubJobList(bool keepPanel);
    bool taskArrangeEnabled() const;
    // Calls of slotRefreshOrderList() since construction.
    int refreshCount() const;

signals:
    void signalTaskArrangement(QString projectnum, int flag, int page, int pagesize);
    void signalOpenOrderDir(int orderid);
    void signalOpenResultDir();
    void signalShowDelOrderRecord(QString orders, QList<int> listFarmID);

public slots:
    void slotRefreshOrderList();
    void slotSendTaskArrangeEnabled(bool enabled);

private:
    int m_userType = 0;
    bool m_subJobPanelShown = false;
    bool m_taskArrangeEnabled = false;
    int m_refreshCount = 0;
    FormSubJobList_online *m_subJobList = nullptr;
};
