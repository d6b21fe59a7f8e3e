#pragma once
// The customer's project list as the last accepted project-list reply gave it, the project the
// user has open, the request numbers of the project and Maya-drive requests, and the projects
// known to be ended.

#include "WebDiskRecords.h"

#include <QAtomicInt>
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>

#include <optional>

// The paging values of the last project-list reply; main window thread only.
struct ProjectListReply_c
{
    QString targetId;
    int page = 0;
    qint64 total = 0;
    qint64 stopProjectNum = 0;
    qint64 runProjectNum = 0;
};

class ProjectTable : public QObject
{
    Q_OBJECT

public:
    explicit ProjectTable(QObject *parent = nullptr);

    void parseProjectList(QJsonObject obj);
    // The project-list answer's body (a JSON object) read as parseProjectList reads its object,
    // row by row: an answer of every project the farm has is never built whole. False, with the
    // table unchanged, for a body the framework's parser refuses or that is no object.
    bool readProjectList(const QByteArray &body);
    QList<RecvProjectList_c> getProjectList();
    void clearProjectList();
    void updateProjectList(QList<RecvProjectList_c> list);
    // By number: a project of the list, else the open one (see keepOpenProject).
    RecvProjectList_c getProject(QString projectNum);
    int getFarmIdByProjectNum(QString projectNum);
    int getIdByProjectNum(QString projectNum);
    RecvProjectList_c getProjectFromId(int localId);
    int addProject(RecvProjectList_c project);
    // The project the user has open stays known by its number while later lists leave it out (a
    // filter or another page was asked for, or answered late), as the list last gave it. Empty:
    // none is open.
    void keepOpenProject(const QString &projectNum);
    bool deleteProject(int localId);

    void setSn_ProjectList(int sn);
    int getSn_ProjectList();
    void setSn_ProjectDetail(int sn);
    int getSn_ProjectDetail();
    // The newest batch-list request (247/851) of each project: its answer is that project's batch
    // pages' only, and an ask for another project leaves it awaited. -1: none awaited (yet).
    void setSn_BatchQuery(const QString &projectNum, int sn);
    int getSn_BatchQuery(const QString &projectNum);
    // The project whose newest batch-list request sn is; false when it is no project's newest.
    bool getProjectNum_BatchQuery(int sn, QString *projectNum);
    // The same, and that request answered: a repeat of the answer is no project's any more.
    bool takeProjectNum_BatchQuery(int sn, QString *projectNum);
    // The batch saves sent (247/850) with the project of each: an answer counts only for a save
    // this client sent, and once (take: true once for a number noted).
    void addSn_BatchChange(const QString &projectNum, int sn);
    bool getProjectNum_BatchChange(int sn, QString *projectNum);
    bool takeProjectNum_BatchChange(int sn, QString *projectNum);
    // The newest save sent, the one the batch window waits for (add makes it so): only its answer
    // ends the wait. -1 from the window's next save until the builder has noted that one.
    void setSn_BatchChange(int sn);
    int getSn_BatchChange();
    // The single 3ds Max commits sent (247/820) that the farm has not answered yet: only such an
    // answer tells the user the job was committed. take: true once for a number noted.
    void addSn_MaxCommit(int sn);
    bool takeSn_MaxCommit(int sn);
    void setSn_MayaDrivers(int sn, QString projectNum);
    int getSn_MayaDrivers();
    QString getProjectNum_MayaDrivers();
    void setSn_CreateMayaDriver(int sn);
    int getSn_CreateMayaDriver();
    void setSn_DeleteMayaDrivers(int sn);
    int getSn_DeleteMayaDrivers();

    bool isProjectEnd(QString projectNum);
    void setProjectEnd(QString projectNum);
    void updateProjectEnd();

    // A new user must never see the previous user's projects or get replies meant for them.
    void clearUserData();

    ProjectListReply_c listReply_Project;

private:
    void readPaging(const QJsonObject &obj);
    // The project whose newest batch ask sn is, that ask then answered when `answered`.
    bool batchAskOf(int sn, QString *projectNum, bool answered);
    // Rows given: the list becomes them; none: it is emptied.
    void takeRows(bool hasRows, QList<RecvProjectList_c> rows);
    // Under m_listMutex: the project of the list (its first or last row of that number); find also
    // the open one; null for none.
    const RecvProjectList_c *listedLocked(const QString &projectNum, bool lastOfList) const;
    const RecvProjectList_c *findLocked(const QString &projectNum, bool lastOfList) const;

    QMutex m_listMutex;
    QList<RecvProjectList_c> m_projectList;
    QString m_openProjectNum;                   // empty: none open
    std::optional<RecvProjectList_c> m_openProject;   // as a list last gave it
    QAtomicInt m_sn_ProjectList{-1};
    QAtomicInt m_sn_ProjectDetail{-1};
    QMutex m_snMutex;
    QHash<QString, int> m_sn_BatchQuery;
    QList<int> m_sn_MaxCommits;
    QList<QPair<int, QString>> m_sn_BatchChanges;
    QAtomicInt m_sn_BatchChange{-1};
    QAtomicInt m_sn_CreateMayaDriver{-1};
    QMutex m_mayaMutex;
    int m_sn_MayaDrivers = -1;
    QString m_projectNum_MayaDrivers;
    QAtomicInt m_sn_DeleteMayaDrivers{-1};
    QMutex m_endedMutex;
    QSet<QString> m_endedProjects;
};
