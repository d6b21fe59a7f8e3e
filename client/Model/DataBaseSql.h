#pragma once
// Internal helpers of the store's source files; not part of the store's interface.

#include "TransferRecords.h"

#include <QLoggingCategory>
#include <QString>
#include <QVariant>

#include <initializer_list>

class DataBase;
class QSqlQuery;

// The store's debug messages ("get db lock", statement texts). They carry no log marker, so the
// message handler sends them to standard error only; QT_LOGGING_RULES="korvane.db.debug=false"
// silences them.
Q_DECLARE_LOGGING_CATEGORY(lcDb)

// A text bound as a parameter: an empty text is stored as '' and never as NULL.
QVariant dbText(const QString &text);

// Prepares a statement and binds its parameters in order.
void prepareBound(QSqlQuery &q, const QString &sql, std::initializer_list<QVariant> values);

// Holds the store mutex for one statement or transaction, writing "get db lock [name]" and
// " db unlock [name]".
class StoreLock
{
public:
    explicit StoreLock(DataBase *db, const char *name = nullptr, bool quiet = false);
    ~StoreLock();
    void unlock();

    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

private:
    DataBase *m_db;
    const char *m_name;
    bool m_quiet;
    bool m_locked = false;
};

// Runs a statement, lets the store go and then writes the statement and its outcome.
bool execUnlockedLog(QSqlQuery &q, StoreLock &lock);

// The completed-list entry of a finished upload or download; status is the list's own text.
template <typename TransferMsg>
TransCompleteMsg_c completedEntry(const TransferMsg &msg, const QString &status)
{
    TransCompleteMsg_c done;
    done.username = msg.username;
    done.filename = msg.filename;
    done.filesize = msg.filesize;
    done.localpath = msg.localpath;
    done.completetime = msg.completetime;
    done.status = status;
    return done;
}
