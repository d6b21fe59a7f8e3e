/*
 * Gives the model tests a separate SQLite connection for checking what a store wrote, a counter of
 * the store's commits, builders for transfer records and a stepped clock. Probe has its own
 * connection, so its writes are not counted by CommitCounter, which hooks the store's connection.
 * That connection is found by thread and file, so build the counter on the thread that uses the
 * store.
 */
#include "ModelTestKit.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <sqlite3.h>

namespace {
// Atomic, so probes made on different threads get different names; adding a connection under a
// used name would replace the first one.
QAtomicInt s_probeCounter;
}

Probe::Probe(const QString &file)
    : m_name(QStringLiteral("probe-%1").arg(s_probeCounter.fetchAndAddRelaxed(1)))
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(file);
    // Waits up to 5000 ms for another connection's lock instead of failing at once. Options only
    // take effect if set before open().
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    m_db.open();
}

Probe::~Probe()
{
    m_db.close();
    // Qt warns that a connection is still in use if a handle to it exists at removal, so the
    // member is emptied first.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

QStringList Probe::columns(const QString &table)
{
    QStringList names;
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("pragma table_info(%1)").arg(table));
    while (q.next())
        names << q.value(1).toString();
    return names;
}

QStringList Probe::tables()
{
    QStringList names;
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("select name from sqlite_master where type = 'table' order by name"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Gives -1 for a failed query or no row, so a mistyped table name differs from a true count of 0.
int Probe::count(const QString &sql, const QVariantList &binds)
{
    const QList<QVariantList> r = rows(sql, binds);
    return r.isEmpty() || r.first().isEmpty() ? -1 : r.first().first().toInt();
}

QList<QVariantList> Probe::rows(const QString &sql, const QVariantList &binds)
{
    QList<QVariantList> out;
    QSqlQuery q(m_db);
    q.prepare(sql);
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec()) {
        qWarning() << "probe failed" << sql << q.lastError().text();
        // A failed query returns the same empty list as one without rows; only the warning tells
        // them apart.
        return out;
    }
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}

bool Probe::exec(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(m_db);
    q.prepare(sql);
    for (const QVariant &b : binds)
        q.addBindValue(b);
    return q.exec();
}

CommitCounter::CommitCounter(DataBase *db)
{
    // Make sure the store has opened its connection in this thread, then find it.
    db->isOpen();
    // Must be formatted exactly as the store formats its connection name, or the suffix never
    // matches.
    const QString thread = QString::number(reinterpret_cast<quintptr>(QThread::currentThread()), 16);
    for (const QString &name : QSqlDatabase::connectionNames()) {
        if (!name.startsWith(QLatin1String("korvane-store-")) || !name.endsWith(QLatin1Char('-') + thread))
            continue;
        QSqlDatabase c = QSqlDatabase::database(name, false);
        // One thread may hold connections to several stores, so the file name picks the right one.
        if (!c.isValid() || c.databaseName() != db->fileName())
            continue;
        const QVariant v = c.driver()->handle();
        if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0) {
            // The variant holds a sqlite3 pointer, so its data is the address of that pointer.
            // SQLite keeps one commit hook per connection, so a second counter on the same store
            // would replace this one.
            m_handle = *static_cast<sqlite3 *const *>(v.data());
            sqlite3_commit_hook(static_cast<sqlite3 *>(m_handle), &CommitCounter::onCommit, this);
        }
    }
}

CommitCounter::~CommitCounter()
{
    // Uses the stored handle, so the counter must go before the store closes its connection.
    if (m_handle)
        sqlite3_commit_hook(static_cast<sqlite3 *>(m_handle), nullptr, nullptr);
}

int CommitCounter::onCommit(void *self)
{
    ++static_cast<CommitCounter *>(self)->m_commits;
    // Zero lets the commit go on; any other value would turn it into a rollback.
    return 0;
}

void quietStoreLog()
{
    QLoggingCategory::setFilterRules(QStringLiteral("korvane.db.debug=false"));
}

FileUploadMsg_c makeUpload(const QString &user, const QString &order, const QString &project,
                           const QString &uploadpath, int status, qint64 uploadFileId, int farmId, qint64 size)
{
    FileUploadMsg_c m;
    m.username = user;
    m.ordernum = order;
    m.projectnum = project;
    m.numtype = project.isEmpty() ? 0 : 1;
    m.uploadpath = uploadpath;
    m.localpath = QStringLiteral("/local") + uploadpath;
    // For "/a/scene.max" the name is "scene.max" and the local path "/local/a/scene.max".
    m.filename = uploadpath.section(QLatin1Char('/'), -1);
    m.status = status;
    m.uploadFileId = uploadFileId;
    m.farmId = farmId;
    m.filesize = size;
    return m;
}

FileDownloadMsg_c makeDownload(const QString &user, const QString &localpath, qint64 id, int status,
                               int farmId, int onoroff, const QString &createtime)
{
    FileDownloadMsg_c m;
    m.username = user;
    m.localpath = localpath;
    m.id = id;
    m.filename = localpath.section(QLatin1Char('/'), -1);
    m.status = status;
    m.farmId = farmId;
    m.onoroff = onoroff;
    if (!createtime.isEmpty())
        m.createtime = createtime;
    return m;
}

void SteppedTicks::runUntil(qint64 until, const std::function<void()> &seen)
{
    // Time moves in steps of 100 and may overshoot: from 0, an until of 250 stops at 300. Events
    // queued by runDue() are delivered before seen() looks.
    while (ms < until) {
        ms += 100;
        service.runDue();
        QCoreApplication::processEvents();
        if (seen)
            seen();
    }
}
