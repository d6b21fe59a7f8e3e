/*
 * Turns project-list replies into rows with stable local ids and keeps the request numbers by
 * which later answers are recognised. A reply gives its paging values first, then its rows, which
 * replace the list under m_listMutex, and last the ended-project set is brought up to date from
 * the stored list. Lookups by project number search the list and then the kept copy of the open
 * project. The list, the batch and commit numbers, the Maya-drive request and the ended set have a
 * mutex each, and no function here holds two of them at once. Numbers that stand alone are
 * atomics.
 */
#include "ProjectTable.h"

#include "JsonShape.h"
#include "RecordJson.h"
#include "TextShare.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMutexLocker>
#include <QVector>

#include <utility>

namespace {
// Incremented before use, so the first id is 1 and none meets the -1 of "no id". Clearing the list
// does not reset it, so ids given to one user's projects do not come back for the next.
int s_projectCounter = 0;  // touched only under the list lock
} // namespace

ProjectTable::ProjectTable(QObject *parent)
    : QObject(parent)
{
    registerWebDiskRecordMetaTypes();
}

namespace {

// The texts a long project list repeats from row to row (its people, days and hours).
struct ProjectShares
{
    TextShare owner, operatorId, created, begun, ended, seconds;

    // Both readers pass every row of a reply through the same ProjectShares, and each column
    // shares only through its own member.
    RecvProjectList_c read(const QJsonObject &obj)
    {
        RecvProjectList_c project;
        project.readJson(obj);
        owner.share(project.OWNER_ID);
        operatorId.share(project.OPERATOR_ID);
        created.share(project.CREATE_TIME);
        begun.share(project.BEGIN_TIME);
        ended.share(project.END_TIME);
        seconds.share(project.SUMSECONDS);
        return project;
    }
};

} // namespace

// A value the reply lacks, or gives in another type, stays as the last reply left it: if one reply
// gave runProjectNum 12 and the next omits it, 12 remains.
void ProjectTable::readPaging(const QJsonObject &obj)
{
    RecordJson::readPaging(obj, &listReply_Project.targetId, &listReply_Project.page, &listReply_Project.total);
    RecordJson::readTruncated(obj, RecordJson::k("stopProjectNum"), listReply_Project.stopProjectNum);
    RecordJson::readTruncated(obj, RecordJson::k("runProjectNum"), listReply_Project.runProjectNum);
}

// updateProjectEnd reads the stored list, so it must follow updateProjectList. A reply without
// rows leaves the ended marks as they are; an empty rows array takes the second path and also ends
// in an empty list.
void ProjectTable::takeRows(bool hasRows, QList<RecvProjectList_c> rows)
{
    if (!hasRows) {
        clearProjectList();
        return;
    }
    updateProjectList(std::move(rows));
    updateProjectEnd();
}

void ProjectTable::parseProjectList(QJsonObject obj)
{
    readPaging(obj);
    QList<RecvProjectList_c> rows;
    ProjectShares shares;
    RecordJson::forEachObject(obj, QLatin1String("rows"), [&](const QJsonObject &row) { rows.append(shares.read(row)); });
    takeRows(obj.contains(QStringLiteral("rows")), std::move(rows));
}

// Rows and head gather in locals and the table is first written by readPaging, after the whole
// body has been read; that order is what keeps a refused body from changing anything.
bool ProjectTable::readProjectList(const QByteArray &body)
{
    QList<RecvProjectList_c> rows;
    ProjectShares shares;
    RecordJson::ListBody_c list;
    if (!RecordJson::readListRows(body, QLatin1String("rows"), &list, &rows,
                                  [&shares](const QJsonObject &row) { return shares.read(row); }))
        return false;
    readPaging(list.head);
    takeRows(list.hasRows, std::move(rows));
    return true;
}

// The copy shares its data with the list until one of them changes, so callers can walk it without
// the lock.
QList<RecvProjectList_c> ProjectTable::getProjectList()
{
    QMutexLocker lock(&m_listMutex);
    return m_projectList;
}

void ProjectTable::clearProjectList()
{
    QMutexLocker lock(&m_listMutex);
    m_projectList.clear();
}

// Ids pass only from one list to the next: a project missing from one list and back in the one
// after gets a new id.
void ProjectTable::updateProjectList(QList<RecvProjectList_c> list)
{
    QMutexLocker lock(&m_listMutex);
    // A project already listed keeps its id (that of its first listing); the others get new ones.
    QHash<QString, int> known;
    known.reserve(m_projectList.size());
    // The first row of a number wins: a list holding a project twice, with ids 4 and 9, passes on
    // 4.
    for (const RecvProjectList_c &old : qAsConst(m_projectList)) {
        if (!known.contains(old.PROJECT_SEQ_ID))
            known.insert(old.PROJECT_SEQ_ID, old.localId);
    }
    m_projectList.clear();
    // Two rows of a known number both take its one id, while two rows of a new number get an id
    // each, as known does not grow here. A row that arrives with an id other than -1 keeps it
    // unless its number is known.
    for (RecvProjectList_c &project : list) {
        const auto old = known.constFind(project.PROJECT_SEQ_ID);
        if (old != known.constEnd())
            project.localId = old.value();
        if (project.localId == -1)
            project.localId = ++s_projectCounter;
    }
    m_projectList = std::move(list);
    // The open project as the newest list gives it, where it has it.
    if (const RecvProjectList_c *listed = listedLocked(m_openProjectNum, true))
        m_openProject = *listed;
}

// The pointer leads into m_projectList, so it holds only while the lock is kept and the list is
// not changed.
const RecvProjectList_c *ProjectTable::listedLocked(const QString &projectNum, bool lastOfList) const
{
    const RecvProjectList_c *found = nullptr;
    for (const RecvProjectList_c &p : m_projectList) {
        if (p.PROJECT_SEQ_ID == projectNum) {
            found = &p;
            if (!lastOfList)
                break;
        }
    }
    return found;
}

const RecvProjectList_c *ProjectTable::findLocked(const QString &projectNum, bool lastOfList) const
{
    if (const RecvProjectList_c *listed = listedLocked(projectNum, lastOfList))
        return listed;
    // Reached only when no row of the list matches, so a listed row takes precedence over the kept
    // copy.
    return m_openProject && m_openProject->PROJECT_SEQ_ID == projectNum ? &*m_openProject : nullptr;
}

RecvProjectList_c ProjectTable::getProject(QString projectNum)
{
    QMutexLocker lock(&m_listMutex);
    // Takes the last row of the number, the one the open project is also copied from; the farm id
    // and local id lookups take the first.
    const RecvProjectList_c *found = findLocked(projectNum, true);
    return found ? *found : RecvProjectList_c();
}

int ProjectTable::getFarmIdByProjectNum(QString projectNum)
{
    QMutexLocker lock(&m_listMutex);
    const RecvProjectList_c *found = findLocked(projectNum, false);
    return found ? found->farmID : -1;
}

int ProjectTable::getIdByProjectNum(QString projectNum)
{
    QMutexLocker lock(&m_listMutex);
    const RecvProjectList_c *found = findLocked(projectNum, false);
    return found ? found->localId : -1;
}

void ProjectTable::keepOpenProject(const QString &projectNum)
{
    QMutexLocker lock(&m_listMutex);
    // Opening the same project again must not reach the reset below: if the list no longer has it,
    // the kept copy would be lost.
    if (projectNum == m_openProjectNum)
        return;
    m_openProjectNum = projectNum;
    // Drops the previous project's copy even when the new one is not listed; the copy then stays
    // empty until updateProjectList meets the number.
    m_openProject.reset();
    if (const RecvProjectList_c *listed = listedLocked(projectNum, true))
        m_openProject = *listed;
}

// Searches the list only, not the open project's copy. Rows of one number can share an id, and the
// last of them is returned; an unknown id gives a default record.
RecvProjectList_c ProjectTable::getProjectFromId(int localId)
{
    QMutexLocker lock(&m_listMutex);
    RecvProjectList_c found;
    for (const RecvProjectList_c &p : qAsConst(m_projectList)) {
        if (p.localId == localId)
            found = p;
    }
    return found;
}

// Overwrites whatever id the record came with. The row lasts until the next reply replaces the
// list, and its id lives on if that reply has the same project number.
int ProjectTable::addProject(RecvProjectList_c project)
{
    QMutexLocker lock(&m_listMutex);
    project.localId = ++s_projectCounter;
    m_projectList.append(project);
    return project.localId;
}

// Removes the first row with the id. The open project's copy is not touched, so a lookup by its
// number can still find it.
bool ProjectTable::deleteProject(int localId)
{
    QMutexLocker lock(&m_listMutex);
    for (int i = 0; i < m_projectList.size(); ++i) {
        if (m_projectList.at(i).localId == localId) {
            m_projectList.removeAt(i);
            return true;
        }
    }
    return false;
}

// Relaxed order is enough for these: each number is read alone and no other data is published
// through it.
void ProjectTable::setSn_ProjectList(int sn) { m_sn_ProjectList.storeRelaxed(sn); }
int ProjectTable::getSn_ProjectList() { return m_sn_ProjectList.loadRelaxed(); }
void ProjectTable::setSn_ProjectDetail(int sn) { m_sn_ProjectDetail.storeRelaxed(sn); }
int ProjectTable::getSn_ProjectDetail() { return m_sn_ProjectDetail.loadRelaxed(); }
void ProjectTable::setSn_BatchChange(int sn) { m_sn_BatchChange.storeRelaxed(sn); }
int ProjectTable::getSn_BatchChange() { return m_sn_BatchChange.loadRelaxed(); }
void ProjectTable::setSn_CreateMayaDriver(int sn) { m_sn_CreateMayaDriver.storeRelaxed(sn); }
int ProjectTable::getSn_CreateMayaDriver() { return m_sn_CreateMayaDriver.loadRelaxed(); }
void ProjectTable::setSn_DeleteMayaDrivers(int sn) { m_sn_DeleteMayaDrivers.storeRelaxed(sn); }
int ProjectTable::getSn_DeleteMayaDrivers() { return m_sn_DeleteMayaDrivers.loadRelaxed(); }

// Replaces the project's earlier number, so a late answer to the older request finds no project.
void ProjectTable::setSn_BatchQuery(const QString &projectNum, int sn)
{
    QMutexLocker lock(&m_snMutex);
    m_sn_BatchQuery.insert(projectNum, sn);
}

int ProjectTable::getSn_BatchQuery(const QString &projectNum)
{
    QMutexLocker lock(&m_snMutex);
    return m_sn_BatchQuery.value(projectNum, -1);
}

bool ProjectTable::getProjectNum_BatchQuery(int sn, QString *projectNum)
{
    return batchAskOf(sn, projectNum, false);
}

bool ProjectTable::takeProjectNum_BatchQuery(int sn, QString *projectNum)
{
    return batchAskOf(sn, projectNum, true);
}

bool ProjectTable::batchAskOf(int sn, QString *projectNum, bool answered)
{
    // An answered request stays in the hash as -1, so a search for -1 would match a project that
    // awaits nothing.
    if (sn == -1)
        return false;
    QMutexLocker lock(&m_snMutex);
    for (auto it = m_sn_BatchQuery.begin(); it != m_sn_BatchQuery.end(); ++it) {
        if (it.value() == sn) {
            *projectNum = it.key();
            if (answered)
                it.value() = -1;
            return true;
        }
    }
    return false;
}

void ProjectTable::addSn_MaxCommit(int sn)
{
    // Bounded: a farm that never answers must not make the list grow for the whole session.
    constexpr int kKept = 256;
    QMutexLocker lock(&m_snMutex);
    // The 257th unanswered commit pushes out the oldest, whose answer takeSn_MaxCommit then no
    // longer accepts.
    if (m_sn_MaxCommits.size() >= kKept)
        m_sn_MaxCommits.removeFirst();
    m_sn_MaxCommits.append(sn);
}

bool ProjectTable::takeSn_MaxCommit(int sn)
{
    QMutexLocker lock(&m_snMutex);
    return m_sn_MaxCommits.removeOne(sn);
}

void ProjectTable::addSn_BatchChange(const QString &projectNum, int sn)
{
    // Bounded as the commits are.
    constexpr int kKept = 256;
    QMutexLocker lock(&m_snMutex);
    if (m_sn_BatchChanges.size() >= kKept)
        m_sn_BatchChanges.removeFirst();
    m_sn_BatchChanges.append({sn, projectNum});
    // Stored while the lock is held, so when two saves are added at once the number kept here is
    // also the last in the list.
    m_sn_BatchChange.storeRelaxed(sn);
}

bool ProjectTable::getProjectNum_BatchChange(int sn, QString *projectNum)
{
    QMutexLocker lock(&m_snMutex);
    for (const QPair<int, QString> &save : qAsConst(m_sn_BatchChanges)) {
        if (save.first == sn) {
            *projectNum = save.second;
            return true;
        }
    }
    return false;
}

// Unlike getProjectNum_BatchChange it removes the entry, so a second answer with that number gets
// false and projectNum is left alone.
bool ProjectTable::takeProjectNum_BatchChange(int sn, QString *projectNum)
{
    QMutexLocker lock(&m_snMutex);
    for (int i = 0; i < m_sn_BatchChanges.size(); ++i) {
        if (m_sn_BatchChanges.at(i).first == sn) {
            *projectNum = m_sn_BatchChanges.takeAt(i).second;
            return true;
        }
    }
    return false;
}

void ProjectTable::setSn_MayaDrivers(int sn, QString projectNum)
{
    QMutexLocker lock(&m_mayaMutex);
    m_sn_MayaDrivers = sn;
    m_projectNum_MayaDrivers = projectNum;
}

int ProjectTable::getSn_MayaDrivers()
{
    QMutexLocker lock(&m_mayaMutex);
    return m_sn_MayaDrivers;
}

QString ProjectTable::getProjectNum_MayaDrivers()
{
    QMutexLocker lock(&m_mayaMutex);
    return m_projectNum_MayaDrivers;
}

bool ProjectTable::isProjectEnd(QString projectNum)
{
    QMutexLocker lock(&m_endedMutex);
    return m_endedProjects.contains(projectNum);
}

void ProjectTable::setProjectEnd(QString projectNum)
{
    QMutexLocker lock(&m_endedMutex);
    m_endedProjects.insert(projectNum);
}

void ProjectTable::updateProjectEnd()
{
    // Copies the list first, so m_listMutex is free again before m_endedMutex is taken.
    const QList<RecvProjectList_c> list = getProjectList();
    QMutexLocker lock(&m_endedMutex);
    for (const RecvProjectList_c &p : list) {
        // A project marked by setProjectEnd loses the mark once a list gives it status 0 or 1. Any
        // other status but 2 changes nothing, and projects not in the list keep their mark.
        if (p.STATUS == 0 || p.STATUS == 1)
            m_endedProjects.remove(p.PROJECT_SEQ_ID);
        else if (p.STATUS == 2)
            m_endedProjects.insert(p.PROJECT_SEQ_ID);
    }
}

void ProjectTable::clearUserData()
{
    clearProjectList();
    // The open project's copy outlives an emptied list, so it has to be dropped separately. The
    // list is cleared first, so the lookup inside finds no row to keep.
    keepOpenProject(QString());
    // With -1 in place of the numbers, a reply to the previous user's requests matches none of
    // them.
    m_sn_ProjectList.storeRelaxed(-1);
    m_sn_ProjectDetail.storeRelaxed(-1);
    {
        QMutexLocker lock(&m_snMutex);
        m_sn_BatchQuery.clear();
        m_sn_MaxCommits.clear();
        m_sn_BatchChanges.clear();
    }
    m_sn_BatchChange.storeRelaxed(-1);
    m_sn_CreateMayaDriver.storeRelaxed(-1);
    m_sn_DeleteMayaDrivers.storeRelaxed(-1);
    setSn_MayaDrivers(-1, QString());
    QMutexLocker lock(&m_endedMutex);
    m_endedProjects.clear();
}
