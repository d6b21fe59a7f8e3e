#pragma once
// The project list's controller, on the controllers' thread: a page's query goes to the request
// builder (247/860), and the answer is read once, kept in the project table (the open project and
// the disks read it there) and handed to the project mode as one page of rows; a project's detail
// (247/862) is asked and its rows, or the farm's refusal, handed back the same way.

#include "OfflineRecords.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>

class ProjectTable;
class TablesProcess;

class CtrlProjectList_offline : public QObject
{
    Q_OBJECT
public:
    explicit CtrlProjectList_offline(QObject *parent = nullptr);

    void setTable(TablesProcess *ptable);

public slots:
    void slotRequestProjects(OfflineProjectQuery_c query);
    void slotRequestProjectDetail(QString projectnum);
    // Answers of 247/860 and 247/862 (the whole packet).
    void slotRecvProjectListData(QByteArray data);

signals:
    void signalSendProjectList(OfflineProjectQuery_c query);
    void signalSendProjectDetail(QString projectnum);
    void signalRecvData_Project(OfflineProjectPage_c page);
    // Status "00": the detail's rows; any other status: the farm's reason.
    void signalRecvProjectDetail(QList<RecvProjectList_c> rows);
    void signalProjectDetailRefused(QString detail);

private:
    void onProjectList(const QByteArray &body);
    void onProjectDetail(const QJsonObject &body);

    ProjectTable *m_pProjectTable = nullptr;
    int m_pageSize = 0;  // the last query's, handed back with its rows
};
