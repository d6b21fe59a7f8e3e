#pragma once
// The client's local store: one SQLite file (qd4_2.db in the data folder) with the login
// history, the upload, download and completed-transfer queues.
//
// Called directly from many threads. A Qt SQL connection may only be used by the thread that
// opened it, so every calling thread gets a named connection of its own to the same file; every
// statement (or whole transaction) still runs under the one store mutex, so the store behaves
// as one serial connection. The store never calls into a table model.

#include "LoginRecords.h"
#include "TransferRecords.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

class QSqlError;
class QSqlQuery;
class QThread;

// A saved login. password holds the MD5 digest of the password (32 lower-case hex characters),
// never the typed password; it is empty when no password is saved.
struct Login_c
{
    QString username;
    QString password;
    bool autologin = false;
    bool savepsw = false;
};
Q_DECLARE_METATYPE(Login_c)

// An order's upload sums as the order list model needs them.
struct UploadSizeInfo
{
    qint64 totalSize = 0;
    qint64 completeSize = 0;
    QString orderNum;
};

class DataBase : public QObject
{
    Q_OBJECT

public:
    // The store on the client's database file (defaultFile()).
    explicit DataBase(QObject *parent = nullptr);
    // The store on another file (tests, tools).
    explicit DataBase(const QString &file, QObject *parent = nullptr);
    ~DataBase() override;

    // <data folder>/qd4_2.db, the data folder being the user's data home + "/Korvane".
    static QString defaultFile();

    // Start-up's look at the file before anything writes to it: creates it owner-only (0600)
    // when missing, narrows it when present, and checks that SQLite reads it whole and that it is
    // the client's (a database whose tables are all someone else's is not). False with a
    // readable *problem when it cannot be opened or read; *damaged then says whether the file
    // itself is bad (SQLite finds it corrupt or no database, the check fails, it is someone
    // else's) rather than the disk (full, read-only, an I/O error), which leaves the file good.
    static bool checkStoreFile(const QString &file, QString *problem, bool *damaged = nullptr);
    // For a failed statement or open: true when SQLite says the file is damaged
    // (SQLITE_CORRUPT, SQLITE_NOTADB); a full disk, an I/O error or a lock is no damage.
    static bool isDamage(const QSqlError &error);
    // The text a user reads for a failed statement or open: "磁盘空间不足" for a full disk,
    // SQLite's own text otherwise.
    static QString problemText(const QSqlError &error);
    // Renames a file that failed the check out of the way (file + ".damaged-yyyyMMdd-hhmmss"),
    // never over another file; the new name, or "" when it could not be moved.
    static QString setAside(const QString &file);

    // Tests: every store refuses download-row writes, as a read-only or full data folder does.
    static void setRefuseDownloadWrites(bool refuse);
    static bool refusesDownloadWrites();
    // The same for upload rows.
    static void setRefuseUploadWrites(bool refuse);
    static bool refusesUploadWrites();
    QString fileName() const { return m_file; }
    // True when the connection of the calling thread is open.
    bool isOpen();

    // Login history.
    bool saveUserInfo(Login_c login);
    Login_c readRecentUserInfo();
    QList<Login_c> readUserInfo();

    // Upload queue.
    bool saveUploadFileInfo(FileUploadMsg_c msg);
    bool saveUploadFilesInfo(QList<FileUploadMsg_c> list);
    void setOrderFarmid(QString username, QString ordernum, int farmid);
    void changeOrderUploadStateToState(QString ordernum, QString username, int fromState, int toState);
    // onlyErrors: when given, only rows whose error is one of them change. The rows changed, as
    // now stored (none when the rewrite did not go through).
    QList<FileUploadMsg_c> changeFarmUploadStateToState(int farmid, QString username, int fromState, int toState,
                                                        const QList<int> &onlyErrors = {});
    QList<FileUploadMsg_c> readUploadFileInfo(QString username, int limit, int offset);
    FileUploadMsg_c readNoHashUploadFileInfo(QString username, int limit, int offset);
    // Sets the digest of a stored, unfinished row that has none yet; false when the row moved on.
    bool setUploadHashIfWaiting(QString username, FileUploadMsg_c msg);
    FileUploadMsg_c readUploadFileInfoByUploadId(qint64 uploadFileId, int numtype, int farmid);
    QList<FileUploadMsg_c> readReadyUploadFileInfo(QString username, QString ordernum, int limit, int offset);
    bool deleteUploadFile(QString username, FileUploadMsg_c msg);
    void deleteUploadFileByOrder(QString username, QString ordernum);
    void deleteUploadFileByProject(QString username, QString projectnum);
    UploadSizeInfo getUploadSizeInfo(QString username, QString ordernum);
    int getOrderUploadState(QString username, QString ordernum);
    int UploadProgressForOrder(QString username, QString ordernum);
    QList<QString> getUselessFiles(QList<QString> paths);
    // The paths some upload record (any user, any state) names; none when a query fails, and
    // *ok says whether they all ran.
    QList<QString> getRecordedFiles(const QList<QString> &paths, bool *ok);
    QList<QString> getUselessZipFiles(QList<QString> paths);

    // Download queue.
    bool updateDownloadFileFarmIdInfo(QString username, int farmid);
    bool saveDownloadFilesInfo(QList<FileDownloadMsg_c> list);
    bool saveDownloadFileInfo(FileDownloadMsg_c msg);
    bool setDownloadedConfirm(QString username, qint64 fileid, int onoroff, int farmid);
    bool deleteDownloadFileInfo(QString username, qint64 fileid, int onoroff, int farmid, QString localpath);
    QList<FileDownloadInfo_c> readDownloadFileInfo(QString username, int limit, int offset);
    QList<FileDownloadInfo_c> getDownloadedFilesInfo(QString username);
    int getDownloadState(QString username, QString localpath, int farmid);
    // Every row of the user on a farm at once (a pushed result of many files asks about all):
    // local path -> status, and the ids of one kind (onoroff).
    QHash<QString, int> getDownloadStates(QString username, int farmid);
    QSet<qint64> getDownloadIds(QString username, int onoroff, int farmid);
    bool existsInDataBase_Download(QString username, qint64 fileid, int onoroff, int farmid);
    bool existsInDataBase_Download(QString username, QString localpath);
    // onlyErrors: when given, only rows whose error is one of them change.
    void changeFarmDownloadStateToState(int farmid, QString username, int fromState, int toState, int error,
                                        const QList<int> &onlyErrors = {});
    // The user's stored rows of one local path take a new status and farm (error cleared);
    // false when there is none or the write failed.
    bool changeDownloadStateByLocalPath(QString username, QString localpath, int farmid, int status);

    // Completed transfers.
    bool saveTransCompleteInfo(TransCompleteMsg_c msg);
    QList<TransCompleteMsg_c> readTransCompleteInfo(QString username, int limit, int offset);
    bool deleteTransCompleteFile(TransCompleteMsg_c msg);
    bool clearTransCompleteFile(QString username);

signals:
    void signalOpenDBFailed();

private:
    friend class StoreLock;

    void init();
    void createTables();
    void createLoginTable();
    void createRecentLoginTable();
    void createUploadFileTable();
    void createDownloadFileTable();
    void createTransCompleteTable();
    void AlterUploadFileTable();
    void AlterDownloadFileTable();

    // Everything below runs with the store mutex held.
    QSqlDatabase connection();
    void dropConnection(QThread *thread);
    bool run(QSqlQuery &q, bool logStatement = true);
    bool runPlain(const QString &sql);
    // The thread's statement for this text, parsed once and re-bound per row (hot writes).
    QSqlQuery &prepared(const QString &sql);
    bool runPrepared(const QString &sql, std::initializer_list<QVariant> values);
    // The first column of the first row of a prepared select as a number; -1 (found false) when
    // there is no row.
    int selectPreparedInt(const QString &sql, std::initializer_list<QVariant> values, bool *found);
    bool writeUploadRow(const FileUploadMsg_c &msg);
    bool writeDownloadRow(const FileDownloadMsg_c &msg);
    bool insertTransCompleteRow(const TransCompleteMsg_c &msg);
    int storedDownloadStatus(const FileDownloadMsg_c &msg, bool *found);
    int storedUploadStatus(const FileUploadMsg_c &msg, bool *found);
    QList<FileUploadMsg_c> selectUploads(QSqlQuery &q);
    QList<FileDownloadInfo_c> selectDownloads(QSqlQuery &q);
    // The rows it changed, when the rewrite went through (none otherwise).
    QList<FileUploadMsg_c> rewriteUploads(const char *name, QSqlQuery &select, int mode, int value, int fromState,
                                          const QList<int> &onlyErrors = {});

    QMutex m_mutex;  // the store mutex: one statement or transaction at a time
    QString m_file;
    QString m_connectionPrefix;
    QHash<QThread *, QSqlDatabase> m_connections;
    QHash<QThread *, QHash<QString, QSqlQuery>> m_prepared;   // go before their connection
    QSqlQuery m_unprepared;                                  // a statement that would not parse
    qint64 m_readyCursor = -1;  // last upload-file id read by readReadyUploadFileInfo
};
