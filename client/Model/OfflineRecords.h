#pragma once
// The offline lists' records: what a page asks for (one query) and what it is handed back (one
// page of rows), for the project list (247/860) and a project's job list (247/861).

#include "OrderRecords.h"
#include "WebDiskRecords.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

// One job of a project's job list, as the farm describes it.
using OfflineJobRow_c = OrderMsg_c;
// One project of the project list.
using OfflineProjectRow_c = RecvProjectList_c;

// A page of a project's jobs: the sort, the page's filters and the search panel's fields.
// Empty texts send no filter; the dates are "yyyy-MM-dd".
struct OfflineJobQuery_c
{
    QString projectnum;
    int prostate = 0;  // the project's state, handed back with the rows, never sent
    int state = 0;     // the jobs' state filter
    int page = 1;
    int pagesize = 0;
    QString column;
    QString desc;
    QString ordernum_search;
    QString ordername_search;
    QString commitperson_search;
    QString batch_search;
    QString committime_start_search;
    QString committime_end_search;
};

// One answered page of a project's jobs; the project and its state are the query's.
struct OfflineJobPage_c
{
    QString projectnum;
    int prostate = 0;
    QList<OfflineJobRow_c> rows;
    qint64 total = 0;
    int page = 1;
    int pagesize = 0;
    // The signed-in user: whose jobs the page may act on.
    int usertype = 0;
    qint64 userid = 0;
};

// A page of the project list: its state, the sort and the search fields.
struct OfflineProjectQuery_c
{
    int status = 0;
    int page = 1;
    int pagesize = 0;
    QString column;
    QString desc;
    QString projectnum;
    QString projectname;
    QString owner;
    QString creator;
    int type = 0;
    QString from;  // "yyyy-MM-dd", empty: no bound
    QString to;
};

// One answered page of the project list.
struct OfflineProjectPage_c
{
    QList<OfflineProjectRow_c> rows;
    qint64 total = 0;
    int page = 1;
    int pagesize = 0;
};

Q_DECLARE_METATYPE(OfflineJobQuery_c)
Q_DECLARE_METATYPE(OfflineJobPage_c)
Q_DECLARE_METATYPE(OfflineProjectQuery_c)
Q_DECLARE_METATYPE(OfflineProjectPage_c)

// Registers the four records under their own names, and the rows' records with them.
// Safe to call more than once.
void registerOfflineRecordMetaTypes();
