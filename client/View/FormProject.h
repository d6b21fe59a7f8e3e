#pragma once
// The project list of the offline mode. Stands in with its name, signals and slots until the screen is built.

#include "AnnouncementPage.h"
#include "WebDiskRecords.h"

class FormProject : public AnnouncementPage
{
    Q_OBJECT
public:
    explicit FormProject(QWidget *parent = nullptr);

signals:
    void signalCheckProject(QString projectnum);
    void signalDetail(QString projectnum);
    void signalUpdateData(int status, int page, int pagesize, QString column, QString desc, QString projectnum, QString projectname, QString start, QString end, int type, QString a, QString b);

public slots:
    void slotUpdateData(QList<RecvProjectList_c> list, qint64 total, int page);
    void slotNeedUpdateData();
    void slotReturnOfflineTaskSortInfo(QString column, QString desc);
};
