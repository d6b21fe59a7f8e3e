/*
 * Keeps the login history and the transfer records in one SQLite file, used from several threads
 * at once. A call that reads or writes rows takes a StoreLock, gets the calling thread's own
 * connection from connection(), which opens it on first use, and then runs its SQL directly or
 * through a statement cached for that thread. Construction prepares the file, the tables and the
 * added columns before a caller can reach the store. The start-up check and setAside() are static:
 * they work on a path and need no store.
 */
#include "DataBase.h"

#include "DataBaseSql.h"
#include "ProtectedData.h"

#include <Platform.h>

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

Q_LOGGING_CATEGORY(lcDb, "korvane.db")

namespace {

// Numbers stores and check connections alike; Qt's connection names are shared by the whole
// process, so each needs a name of its own.
QAtomicInt s_storeCounter;
QAtomicInt s_refuseDownloadWrites(0);
QAtomicInt s_refuseUploadWrites(0);

// There is no "if not exists" in these: on a file that already has the table the statement fails,
// its rows stay as they are, and createTables() goes on to the next one.
const char *const kCreateLogin =
    "create table login (username varchar primary key, password varchar, autologin boolean, "
    "savepsw boolean)";
const char *const kCreateRecentLogin =
    "create table recentlogin (username varchar primary key, password varchar, autologin boolean, "
    "savepsw boolean)";
// The key spans order, project and upload path, so a user can have the same path queued under two
// orders as two rows.
const char *const kCreateUpload =
    "create table uploadfile (username varchar, localpath varchar, uploadpath varchar, "
    "filename varchar, hash varchar, filesize bigint, ordernum varchar, projectnum varchar, "
    "numtype int, status int, createtime varchar, completetime varchar, "
    "primary key (username, ordernum, projectnum, uploadpath))";
const char *const kCreateDownload =
    "create table downloadfile (username varchar, localpath varchar, id bigint, filename varchar, "
    "hash varchar, filesize bigint, status int, createtime varchar, completetime varchar, "
    "type int, onoroff int, primary key (username, id, onoroff, localpath))";
const char *const kCreateTransComplete =
    "create table transcomplete (username varchar, filename varchar, filesize bigint, "
    "localpath varchar, status varchar, completetime varchar)";

// These columns are not in the create statement, so a new file gets them here too, by the same
// path as an old one.
const char *const kAlterUpload[] = {
    "alter table uploadfile add uploadFileId bigint",
    "alter table uploadfile add storageFileId bigint",
    "alter table uploadfile add farmId int",
    "alter table uploadfile add error int",
    "alter table uploadfile add filemtime bigint",
};
const char *const kAlterDownload[] = {
    "alter table downloadfile add farmId int",
    "alter table downloadfile add error int",
};

// A saved digest in the plain form older clients wrote.
bool isPlainDigest(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    return re.match(text).hasMatch();
}

// No digest stays an empty column instead of becoming protected data, and digestFromColumn() turns
// that back into "no password".
QString protectDigest(const QString &digest)
{
    if (digest.isEmpty())
        return QStringLiteral("");
    return platform::protectData(digest.toUtf8());
}

// Reads either form. Text that unprotects must hold 32 hex digits, or it is dropped with no second
// try on the raw column; text that does not unprotect is accepted only if it is itself such a
// digest. A null string means there is no usable password.
QString digestFromColumn(const QString &column)
{
    if (column.isEmpty())
        return QString();
    QByteArray plain;
    if (platform::unprotectData(column, &plain)) {
        const QString digest = QString::fromUtf8(plain);
        return isPlainDigest(digest) ? digest : QString();
    }
    if (isPlainDigest(column))
        return column;
    return QString();
}

} // namespace

QVariant dbText(const QString &text)
{
    // A null QString would bind as SQL NULL, and NULLs never match in keys or comparisons.
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

// Values go to the question marks by position, so their order and number must follow the SQL text.
void prepareBound(QSqlQuery &q, const QString &sql, std::initializer_list<QVariant> values)
{
    q.prepare(sql);
    for (const QVariant &value : values)
        q.addBindValue(value);
}

// Lets go of the mutex before logging, so that writing the log holds up no other thread. The
// caller's StoreLock is spent after this, and rows fetched from q later are read without the
// mutex.
bool execUnlockedLog(QSqlQuery &q, StoreLock &lock)
{
    const bool ok = q.exec();
    lock.unlock();
    qCDebug(lcDb).noquote() << QStringLiteral("\"%1\"").arg(q.lastQuery()) << ok;
    return ok;
}

// Blocks until the mutex is free. The mutex is not recursive: a thread that already holds a
// StoreLock on this store and makes a second one waits for itself forever.
StoreLock::StoreLock(DataBase *db, const char *name, bool quiet)
    : m_db(db), m_name(name), m_quiet(quiet)
{
    m_db->m_mutex.lock();
    m_locked = true;
    if (!m_quiet)
        qCDebug(lcDb).noquote() << (m_name ? QStringLiteral("get db lock ") + QLatin1String(m_name)
                                           : QStringLiteral("get db lock"));
}

StoreLock::~StoreLock()
{
    unlock();
}

void StoreLock::unlock()
{
    // Makes a second call, or the destructor after an early unlock(), do nothing; otherwise it
    // would release a mutex that another thread may hold by then.
    if (!m_locked)
        return;
    m_locked = false;
    m_db->m_mutex.unlock();
    if (!m_quiet)
        qCDebug(lcDb).noquote() << (m_name ? QStringLiteral(" db unlock ") + QLatin1String(m_name)
                                           : QStringLiteral(" db unlock"));
}

DataBase::DataBase(QObject *parent)
    : DataBase(defaultFile(), parent)
{
}

// The prefix carries a number per store. With the thread's address alone, two stores used from one
// thread would share a connection name, and adding the second would displace the first.
DataBase::DataBase(const QString &file, QObject *parent)
    : QObject(parent)
    , m_file(file)
    , m_connectionPrefix(QStringLiteral("korvane-store-%1-").arg(s_storeCounter.fetchAndAddRelaxed(1)))
{
    init();
}

DataBase::~DataBase()
{
    QMutexLocker lock(&m_mutex);
    // A copy of the keys, because dropConnection() erases from m_connections during the loop.
    const QList<QThread *> threads = m_connections.keys();
    for (QThread *t : threads)
        dropConnection(t);
}

QString DataBase::defaultFile()
{
    return platform::userDataHome() + QStringLiteral("/Korvane/qd4_2.db");
}

void DataBase::setRefuseDownloadWrites(bool refuse)
{
    s_refuseDownloadWrites.storeRelease(refuse ? 1 : 0);
}

bool DataBase::refusesDownloadWrites()
{
    return s_refuseDownloadWrites.loadAcquire() != 0;
}

void DataBase::setRefuseUploadWrites(bool refuse)
{
    s_refuseUploadWrites.storeRelease(refuse ? 1 : 0);
}

bool DataBase::refusesUploadWrites()
{
    return s_refuseUploadWrites.loadAcquire() != 0;
}

namespace {
// SQLite's primary result codes that the start-up check tells apart.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteFull = 13;
constexpr int kSqliteNotADb = 26;

// SQLite's extended codes keep the primary code in the low byte: 267 & 0xff is 11, so a special
// case of corruption still counts as corrupt. An error without a number gives -1, which matches
// none of the constants.
int primaryCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}
} // namespace

bool DataBase::isDamage(const QSqlError &error)
{
    const int code = primaryCode(error);
    return code == kSqliteCorrupt || code == kSqliteNotADb;
}

QString DataBase::problemText(const QSqlError &error)
{
    if (primaryCode(error) == kSqliteFull)
        return QStringLiteral("磁盘空间不足");
    return error.text();
}

bool DataBase::checkStoreFile(const QString &file, QString *problem, bool *damaged)
{
    static const QStringList ours = {QStringLiteral("login"), QStringLiteral("recentlogin"), QStringLiteral("uploadfile"),
                                     QStringLiteral("downloadfile"), QStringLiteral("transcomplete")};
    // Holds the first problem found. Later steps run only while it is empty, and empty at the end
    // means the file passed.
    QString why;
    bool bad = false;  // the file itself, not the disk
    if (QFileInfo(file).isDir())
        why = QStringLiteral("不是文件");
    else if (!platform::makePrivateFile(file))
        why = QStringLiteral("无法创建或无权限");
    const QString name = QStringLiteral("korvane-check-%1").arg(s_storeCounter.fetchAndAddOrdered(1));
    if (why.isEmpty()) {
        // db and its query live inside this block, so no copy is left when removeDatabase() drops
        // the name below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            why = problemText(db.lastError());
            bad = isDamage(db.lastError());
        } else {
            QSqlQuery q(db);
            // quick_check reads every page: a truncated or overwritten file fails here.
            if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next()) {
                why = problemText(q.lastError());
                bad = isDamage(q.lastError());
            } else if (q.value(0).toString() != QLatin1String("ok")) {
                // The check ran but did not answer "ok"; its first row describes the fault and
                // becomes the problem text.
                why = q.value(0).toString();
                bad = true;
            }
            QStringList tables;
            if (why.isEmpty()) {
                if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"))) {
                    why = problemText(q.lastError());
                    bad = isDamage(q.lastError());
                }
                while (q.next())
                    tables << q.value(0).toString().toLower();
            }
            bool anyOurs = false;
            for (const QString &t : qAsConst(tables))
                anyOurs = anyOurs || ours.contains(t);
            // A file without tables passes as a new store, and one known name is enough among
            // others. A file holding just "notes" and "tags" is refused, with both names in the
            // text.
            if (why.isEmpty() && !tables.isEmpty() && !anyOurs) {
                why = QStringLiteral("不是客户端的数据库（表：%1）").arg(tables.join(QLatin1Char(',')));
                bad = true;
            }
            q.finish();
        }
        db.close();
    }
    // When the first step already failed, no connection was added under this name and the call
    // does nothing.
    QSqlDatabase::removeDatabase(name);
    if (problem)
        *problem = why;
    if (damaged)
        *damaged = !why.isEmpty() && bad;
    return why.isEmpty();
}

QString DataBase::setAside(const QString &file)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString target = file + QStringLiteral(".damaged-") + stamp;
    // Two moves within one second share a stamp: the second file gets "-1" at its end, the third
    // "-2".
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = file + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(file, target))
        return QString();
    // SQLite's side files belong to the damaged file.
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        // The suffix goes after the new name, where SQLite looks for it. Left behind, a side file
        // would lie next to the new database made at the old path.
        const QString side = file + QLatin1String(suffix);
        if (QFileInfo::exists(side))
            QFile::rename(side, target + QLatin1String(suffix));
    }
    return target;
}

bool DataBase::isOpen()
{
    QMutexLocker lock(&m_mutex);
    // Asking opens the connection if this thread has none yet.
    return connection().isOpen();
}

void DataBase::init()
{
    // The order matters: the folder must exist before the file, the file must be private before
    // SQLite first opens it, and the alter statements need the tables.
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    platform::makePrivateFile(m_file);   // the queues and the login history are the user's alone
    createTables();
    AlterUploadFileTable();
    AlterDownloadFileTable();
    m_readyCursor = -1;
}

QSqlDatabase DataBase::connection()
{
    QThread *thread = QThread::currentThread();
    auto it = m_connections.constFind(thread);
    if (it != m_connections.constEnd())
        return it.value();

    // Store 0 on a thread object at 0x7f10 gives "korvane-store-0-7f10".
    const QString name = m_connectionPrefix
        + QString::number(reinterpret_cast<quintptr>(thread), 16);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(m_file);
    // Other processes (the sqlite3 program, a second client) may hold the file briefly.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        qCWarning(lcDb).noquote() << "cannot open" << m_file << db.lastError().text();
    } else {
        // A write-ahead log: a commit appends to it without waiting for the disk (the 100-row
        // batches cost a sync each otherwise), and a crash still loses no committed batch.
        QSqlQuery pragma(db);
        if (!pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
            qCDebug(lcDb).noquote() << "journal mode" << pragma.lastError().text();
        // Unlike the journal mode, which the file remembers, this setting belongs to the
        // connection and is set at each open.
        pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    // A connection that failed to open is kept as well: isOpen() then reports false on this thread
    // and its statements fail.
    m_connections.insert(thread, db);

    // The connection goes with its thread.
    connect(thread, &QThread::finished, this, [this, thread]() {
        // The direct connection runs this on the finishing thread, the one that opened the
        // database. A later thread object at the same address would otherwise find the old entry.
        // No store call surrounds it, so it takes the mutex itself.
        QMutexLocker lock(&m_mutex);
        dropConnection(thread);
    }, Qt::DirectConnection);
    return db;
}

void DataBase::dropConnection(QThread *thread)
{
    auto it = m_connections.find(thread);
    if (it == m_connections.end())
        return;
    // The name is copied before the entry goes. Statements are released before their connection
    // closes, including m_unprepared, which may belong to it, and removeDatabase() comes last,
    // when the map no longer holds a copy.
    const QString name = it.value().connectionName();
    m_prepared.remove(thread);
    m_unprepared = QSqlQuery();
    it.value().close();
    m_connections.erase(it);
    QSqlDatabase::removeDatabase(name);
}

// With logStatement false neither the statement nor its error text is logged, which is what the
// login calls rely on.
bool DataBase::run(QSqlQuery &q, bool logStatement)
{
    const bool ok = q.exec();
    if (logStatement)
        qCDebug(lcDb).noquote() << QStringLiteral("\"%1\"").arg(q.lastQuery()) << ok;
    if (!ok && logStatement)
        qCDebug(lcDb).noquote() << q.lastError().text();
    return ok;
}

bool DataBase::runPlain(const QString &sql)
{
    // The batches' BEGIN and COMMIT come once per 100 rows: kept parsed; the rest runs once.
    if (sql == QLatin1String("BEGIN") || sql == QLatin1String("COMMIT"))
        return runPrepared(sql, {});
    QSqlQuery q(connection());
    return q.exec(sql);
}

QSqlQuery &DataBase::prepared(const QString &sql)
{
    // Fetched before the cache is looked up, so the thread has its entry in m_connections, and
    // with it the hook that later clears these statements. The SQL text is the key, so values
    // belong in question marks and not in the text.
    const QSqlDatabase db = connection();
    QHash<QString, QSqlQuery> &queries = m_prepared[QThread::currentThread()];
    auto it = queries.find(sql);
    if (it != queries.end())
        return it.value();
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        // Not kept: the next use tries again (the schema may change meanwhile).
        qCDebug(lcDb).noquote() << QStringLiteral("\"%1\"").arg(sql) << q.lastError().text();
        // Parked in a member so that there is something to return a reference to; the next failed
        // prepare overwrites it.
        m_unprepared = q;
        return m_unprepared;
    }
    return queries.insert(sql, q).value();
}

bool DataBase::runPrepared(const QString &sql, std::initializer_list<QVariant> values)
{
    QSqlQuery &q = prepared(sql);
    int i = 0;
    for (const QVariant &value : values)
        q.bindValue(i++, value);
    const bool ok = q.exec();
    // The statement stays cached, so it is reset here, ready for the next values.
    q.finish();
    return ok;
}

// A failed select and a missing row both give -1 with found false. A NULL column gives 0 with
// found true, so callers should test found, not the number.
int DataBase::selectPreparedInt(const QString &sql, std::initializer_list<QVariant> values, bool *found)
{
    QSqlQuery &q = prepared(sql);
    int i = 0;
    for (const QVariant &value : values)
        q.bindValue(i++, value);
    *found = q.exec() && q.next();
    const int number = *found ? q.value(0).toInt() : -1;
    // Comes after the value is read, since it drops the row. Without it the cached select would
    // keep a read open on the file.
    q.finish();
    return number;
}

// ---- schema ----

void DataBase::createTables()
{
    createLoginTable();
    createRecentLoginTable();
    createUploadFileTable();
    createDownloadFileTable();
    createTransCompleteTable();
}

void DataBase::createLoginTable()
{
    StoreLock lock(this);
    runPlain(QLatin1String(kCreateLogin));
}

void DataBase::createRecentLoginTable()
{
    StoreLock lock(this);
    runPlain(QLatin1String(kCreateRecentLogin));
}

void DataBase::createUploadFileTable()
{
    bool ok = false;
    {
        StoreLock lock(this, "createUploadFileTable");
        ok = runPlain(QLatin1String(kCreateUpload));
    }
    // Logged after the inner block has released the mutex. A false here is normal for a file that
    // already has the table.
    qCDebug(lcDb).noquote() << QStringLiteral("\"%1\"").arg(QLatin1String(kCreateUpload)) << ok;
}

void DataBase::createDownloadFileTable()
{
    StoreLock lock(this);
    runPlain(QLatin1String(kCreateDownload));
}

void DataBase::createTransCompleteTable()
{
    StoreLock lock(this);
    runPlain(QLatin1String(kCreateTransComplete));
}

void DataBase::AlterUploadFileTable()
{
    StoreLock lock(this, "AlterUploadFileTable");
    // A column that exists already makes its statement fail; the next one still runs.
    for (const char *sql : kAlterUpload)
        runPlain(QLatin1String(sql));
}

void DataBase::AlterDownloadFileTable()
{
    StoreLock lock(this);
    for (const char *sql : kAlterDownload)
        runPlain(QLatin1String(sql));
}

// ---- login history ----

bool DataBase::saveUserInfo(Login_c login)
{
    // The digest is a credential: only its protected form reaches the file, and no statement
    // of this table is ever logged.
    const QString stored = protectDigest(login.password);
    // Taken only now, so protecting the digest holds up no other thread.
    StoreLock lock(this);
    QSqlDatabase db = connection();
    // One transaction: a failed insert keeps the previous saved login.
    if (!db.transaction())
        return false;
    QSqlQuery del(db);
    // Clears the whole table, so after a commit it holds just the login saved last.
    del.prepare(QStringLiteral("delete from recentlogin"));
    QSqlQuery ins(db);
    prepareBound(ins,
                 QStringLiteral("insert into recentlogin (username, password, autologin, savepsw) "
                                "values (?, ?, ?, ?)"),
                 {dbText(login.username), dbText(stored), login.autologin ? 1 : 0, login.savepsw ? 1 : 0});
    // A failed delete skips the insert.
    if (!run(del, false) || !run(ins, false)) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        // A commit refused because the file is busy leaves the transaction open; rolling back lets
        // the next one on this connection begin.
        db.rollback();
        return false;
    }
    return true;
}

Login_c DataBase::readRecentUserInfo()
{
    // Returned with its defaults when the table is empty or the select fails, so an empty username
    // means nothing was saved. Should there be several rows, the last one read wins.
    Login_c login;
    StoreLock lock(this);
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("select username, password, autologin, savepsw from recentlogin"));
    if (run(q, false)) {
        while (q.next()) {
            login.username = q.value(0).toString();
            login.password = digestFromColumn(q.value(1).toString());
            login.autologin = q.value(2).toInt() != 0;
            login.savepsw = q.value(3).toInt() != 0;
        }
    }
    return login;
}

// Reads the login table, not the recentlogin table that saveUserInfo() rewrites. No rows and a
// failed select both give an empty list.
QList<Login_c> DataBase::readUserInfo()
{
    QList<Login_c> list;
    StoreLock lock(this);
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("select username, password, autologin from login"));
    if (run(q, false)) {
        while (q.next()) {
            Login_c login;
            login.username = q.value(0).toString();
            login.password = digestFromColumn(q.value(1).toString());
            login.autologin = q.value(2).toInt() != 0;
            // The select leaves this column out: a row here counts as saved even when
            // digestFromColumn() found no usable digest.
            login.savepsw = true;
            list.append(login);
        }
    }
    return list;
}

// ---- completed transfers ----

bool DataBase::insertTransCompleteRow(const TransCompleteMsg_c &msg)
{
    // Takes no lock, since the caller already holds it. The table has no primary key, so saving
    // the same record twice gives two rows.
    return runPrepared(QStringLiteral("insert into transcomplete (username, filename, filesize, localpath, "
                                      "status, completetime) values (?, ?, ?, ?, ?, ?)"),
                       {dbText(msg.username), dbText(msg.filename), msg.filesize, dbText(msg.localpath),
                        dbText(msg.status), dbText(msg.completetime)});
}

bool DataBase::saveTransCompleteInfo(TransCompleteMsg_c msg)
{
    StoreLock lock(this);
    return insertTransCompleteRow(msg);
}

QList<TransCompleteMsg_c> DataBase::readTransCompleteInfo(QString username, int limit, int offset)
{
    QList<TransCompleteMsg_c> list;
    StoreLock lock(this);
    QSqlQuery q(connection());
    // Times are compared as text, so newest comes first only while their format sorts by time;
    // among equal times the row added later leads. A limit of 20 with offset 40 gives rows 41 to
    // 60.
    prepareBound(q,
                 QStringLiteral("select username, filename, filesize, localpath, status, completetime "
                                "from transcomplete where username = ? order by completetime desc, rowid desc "
                                "limit ? offset ?"),
                 {dbText(username), limit, offset});
    if (run(q)) {
        while (q.next()) {
            TransCompleteMsg_c msg;
            msg.username = q.value(0).toString();
            msg.filename = q.value(1).toString();
            msg.filesize = q.value(2).toLongLong();
            msg.localpath = q.value(3).toString();
            msg.status = q.value(4).toString();
            msg.completetime = q.value(5).toString();
            list.append(msg);
        }
    }
    return list;
}

bool DataBase::deleteTransCompleteFile(TransCompleteMsg_c msg)
{
    StoreLock lock(this);
    QSqlQuery q(connection());
    // The row is matched by its contents, without the file size, so identical records go together.
    // True means that the statement ran, even if no row matched.
    prepareBound(q,
                 QStringLiteral("delete from transcomplete where username = ? and filename = ? and "
                                "localpath = ? and status = ? and completetime = ?"),
                 {dbText(msg.username), dbText(msg.filename), dbText(msg.localpath), dbText(msg.status),
                  dbText(msg.completetime)});
    return run(q);
}

bool DataBase::clearTransCompleteFile(QString username)
{
    StoreLock lock(this);
    QSqlQuery q(connection());
    prepareBound(q, QStringLiteral("delete from transcomplete where username = ?"), {dbText(username)});
    // Also true when the user had no rows to delete.
    return run(q);
}
