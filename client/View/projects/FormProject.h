#pragma once
// The customer's project list (the offline tab of every account but the operators'): ten project
// cards a page with its filters and paging. The page of the window layout no account reaches;
// the operators have FormOperate.

#include "ProjectListPage.h"

class FormProject : public ProjectListPage
{
    Q_OBJECT
public:
    explicit FormProject(QWidget *parent = nullptr);

    QString jobListSortColumn() const { return m_jobSortColumn; }
    QString jobListSortOrder() const { return m_jobSortOrder; }

public slots:
    // The project's job list gives back its sort when the user returns; kept, not used here.
    void slotReturnOfflineTaskSortInfo(QString column, QString desc);

private:
    QString m_jobSortColumn = QStringLiteral("TRANS_ID");
    QString m_jobSortOrder = QStringLiteral("desc");
};
