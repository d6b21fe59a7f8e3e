#pragma once
// Internal helpers of the store's source files; not part of the store's interface.

#include <QLoggingCategory>
#include <QString>
#include <QVariant>

class DataBase;

// The store's debug messages ("get db lock", statement texts). They carry no log marker, so the
// message handler sends them to standard error only; QT_LOGGING_RULES="korvane.db.debug=false"
// silences them.
Q_DECLARE_LOGGING_CATEGORY(lcDb)

// A text bound as a parameter: an empty text is stored as '' and never as NULL.
QVariant dbText(const QString &text);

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
