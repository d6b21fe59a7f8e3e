#pragma once
// Fixtures of the store and table-model tests: an independent connection that reads the
// database file back (so a store that silently did nothing fails), a commit counter on the
// store's own connection, and small record builders.

#include "DataBase.h"
#include "TickService.h"
#include "TransferRecords.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

// Reads the file through a connection of its own, in the calling thread.
class Probe
{
public:
    explicit Probe(const QString &file);
    ~Probe();

    QStringList columns(const QString &table);
    QStringList tables();
    int count(const QString &sql, const QVariantList &binds = {});
    QList<QVariantList> rows(const QString &sql, const QVariantList &binds = {});
    bool exec(const QString &sql, const QVariantList &binds = {});

private:
    QString m_name;
    QSqlDatabase m_db;
};

// Counts the transactions committed on the store's connection of the calling thread.
class CommitCounter
{
public:
    explicit CommitCounter(DataBase *db);
    ~CommitCounter();
    int commits() const { return m_commits; }
    bool attached() const { return m_handle != nullptr; }

private:
    static int onCommit(void *self);
    void *m_handle = nullptr;
    int m_commits = 0;
};

// A queue's second on a clock the test moves: the service serves what is due at each step.
struct SteppedTicks
{
    qint64 ms = 0;
    TickService service{[this] { return ms; }};
    // Steps of 100 ms up to until; seen runs after each step.
    void runUntil(qint64 until, const std::function<void()> &seen = {});
};

// The store's debug lines are many; tests keep them out of their output.
void quietStoreLog();

FileUploadMsg_c makeUpload(const QString &user, const QString &order, const QString &project,
                           const QString &uploadpath, int status, qint64 uploadFileId = -1,
                           int farmId = -1, qint64 size = 0);
FileDownloadMsg_c makeDownload(const QString &user, const QString &localpath, qint64 id, int status,
                               int farmId = 1, int onoroff = 0, const QString &createtime = QString());
