#pragma once
// The in-memory download queue of the logged-in user: a window of the unfinished rows of
// downloadfile, refilled page by page through the table registry, with the high-priority and
// pending-delete lists and the receive-thread states the download scheduler consults.
//
// Called directly from many threads. Lock order: the table lock, then the store handle and the
// store's lock (or the id table's); the store never calls back. Signals are emitted with the table
// lock held and carry copies; a receiver in the calling thread must not call back into the table.

#include "StoreRef.h"
#include "TickService.h"
#include "TransferRecords.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QTimer>

class DataBase;
class FileIDTable;

// A per-file download thread's state; getRecvThreadState gives RECV_THREAD_NONE for a file without one.
enum RecvThreadState_e : int {
    RECV_THREAD_NONE = -1,
    RECV_THREAD_REGISTERED = 0,
    RECV_THREAD_RUNNING = 1,
    RECV_THREAD_ENDED = 2,
};

struct RecvThreadState_c
{
    qint64 fileId = -1;
    int onoroff = 0;
    int state = RECV_THREAD_REGISTERED;  // RecvThreadState_e
    int farmId = -1;
};
Q_DECLARE_METATYPE(RecvThreadState_c)

class FileDownloadTable : public QObject
{
    Q_OBJECT

public:
    // The error of a listed entry whose path would leave its download folder (kept across restarts).
    static constexpr int kErrorUnsafePath = 100003;
    // The error of a download that waits for room on its volume (the disk's own message is logged).
    static constexpr int kErrorNoRoom = 100004;
    // The error of a download whose ask the farm never answered, however often it was asked.
    static constexpr int kErrorNoAnswer = 100005;
    // The error of a download whose farm was offline or not logged in.
    static constexpr int kErrorFarmUnavailable = 500000;
    // Failures a new login of the farm can cure; every other failure stays until the user retries.
    static QList<int> reconnectCurableErrors() { return {kErrorFarmUnavailable, kErrorNoAnswer}; }

    // ticks: the clock of the queue's second (tests give their own).
    explicit FileDownloadTable(FileIDTable *idTable, QObject *parent = nullptr, TickService *ticks = nullptr);

    void setDataBase(DataBase *db);
    void setUserName(QString username);
    QString getUserName();

    // Paging.
    void clearMsg();
    void readFromDataBase();
    int addMsg_init(FileDownloadMsg_c msg);
    void clearHighPriority();
    void addHighPriority(int localId);
    QList<int> getHighPriority();

    // Lookups (a default record, localId -1, when nothing matches).
    FileDownloadMsg_c getMsg(int localId);
    FileDownloadMsg_c getMsgBySn(int sn);
    // The number of the last request sent for this record (an ask or a data request): only
    // replies that carry it count. Held in memory only, never stored.
    bool setMsgSn(int localId, int sn);
    FileDownloadMsg_c getMsgByFileId(qint64 fileId, int onoroff, int farmId);
    FileDownloadMsg_c getMsgDownloading();
    FileDownloadMsg_c getMsgByLocalPath(QString localpath);
    QList<FileDownloadMsg_c> getMsgList();
    int indexOf(int localId);
    int getMsgState(int localId);
    bool exists(qint64 fileId, int onoroff, int farmId);
    bool existsLocalPath(QString localpath);
    int getDownloadState(QString localpath, int farmId);
    int getDownloadingNum();
    int getWakedDownloadNum();
    int getProgess(int localId);
    int getProgessByLocalPath(QString localpath);
    bool existsInDataBase(qint64 fileId, int onoroff, int farmId);
    bool existsLocalPathInDataBase(QString localpath);
    // The ids of every stored row of one kind on a farm (any state), in one read.
    QSet<qint64> storedIds(int onoroff, int farmId);
    QList<FileDownloadInfo_c> getDownloadedFilesInfo();
    void setDownloadedConfirm(qint64 fileId, int onoroff, int farmId);
    void updateFarmIdInfo(int farmId);

    // Queuing, choosing, removing.
    void addMsg(FileDownloadMsg_c msg);
    void insertMsg(FileDownloadMsg_c msg);
    void addMsgList(QList<FileDownloadMsg_c> list);
    int addDownloadList(QList<FileDownloadMsg_c> list, int overwrite);
    // The single-file request in one locked step: the state of the record with msg's local path on
    // msg's farm (a record stored but not paged in yet counts as waiting); when there is none and
    // no local file is in the way, msg is stored (kRequestQueued). kRequestLocalFileExists: nothing
    // stored, a file of that path is there.
    static constexpr int kRequestQueued = -1;
    static constexpr int kRequestLocalFileExists = -2;
    int requestDownload(FileDownloadMsg_c msg);
    // The same rule for several requests in one locked step and one store write (a pushed result
    // of many files); one answer per request, in order. A path asked twice is queued once.
    QList<int> requestDownloads(const QList<FileDownloadMsg_c> &msgs);
    int getFirstWaitingID();
    bool deleteMsg(int localId);
    bool deleteMsgByLocalPath(QString localpath);
    void addDeleteAfterSuspend(int localId);
    // Whether the record is to be deleted once stopped.
    bool isDeletePending(int localId);
    void deleteMsgAfterSuspend(int localId);

    // Status changes.
    bool changeMsgState(int localId, int status);
    bool changeMsgStateByLocalPath(QString localpath, int farmId, int status);
    bool updateMsg(int localId, FileDownloadMsg_c msg);
    // onlyErrors: when given, only records whose error is one of them change.
    void changeFarmStateToState(int farmId, int fromState, int toState, int error, const QList<int> &onlyErrors = {});
    void resetUnfinishedMsg();
    // Moves the unfinished rows below oldFolder (a path prefix, by whole segments) and their kept
    // ".Bexo_temp" data to newFolder; false (nothing changed) for an empty folder.
    bool changeDownloadPath(QString oldFolder, QString newFolder);
    bool setCompleteSizeFromTempFile(qint64 fileId, int onoroff, int farmId);
    // The completed size the user sees, read from the temporary file at most every kMs while the
    // chunks of one download stream in (and at once for another download): a stat and a table
    // update per chunk cost more than they show. Used by one thread at a time.
    class CompleteSizePace
    {
    public:
        static constexpr int kMs = 250;
        void update(FileDownloadTable *table, qint64 fileId, int onoroff, int farmId);
        void reset() { m_fileId = -1; }   // the next chunk reads the size again
    private:
        QElapsedTimer m_clock;
        qint64 m_fileId = -1;
    };

    // Receive threads.
    void addRecvThreadState(RecvThreadState_c state);
    bool setRecvThreadState(qint64 fileId, int onoroff, int farmId, int state);
    int getRecvThreadState(qint64 fileId, int onoroff, int farmId);
    bool removeRecvThreadState(qint64 fileId, int onoroff, int farmId);

signals:
    void readDataFromDataBase(QString username, int limit, int offset);
    void downloadComplete(FileDownloadMsg_c msg);
    void recvNewData(FileDownloadMsg_c msg);
    void downloadChanged(FileDownloadMsg_c msg);
    void downloadRemoved(FileDownloadMsg_c msg);
    void clearData();

public slots:
    void timeout();   // one second of the queue's clock
    void slotGetMore(int count);

private:
    // The seconds since the last call: the queue's clock moves on; the seconds to sleep.
    int onTicks(int seconds);
    // With the table lock held.
    int indexOfLocked(int localId) const;
    int wakedLocked() const;
    void prepareRefillLocked(QString *user, int *limit);
    bool removeLocked(int index);
    // stored (when given): whether the store took the change. A completion the store refuses stays
    // in memory as it was: nothing is done that is not stored.
    bool changeOneLocked(int index, const FileDownloadMsg_c &changed, bool *stored = nullptr);
    void holdPathLocked(const QString &path);
    void releasePathLocked(const QString &path);
    // Takes the lock itself; run after an operation released it.
    void refillCheck();

    QMutex m_mutex;             // the table lock
    QMutex m_threadStateMutex;  // the thread-state lock
    QList<FileDownloadMsg_c> m_msgs;
    QHash<QString, int> m_heldPaths;  // local path -> held records with it: taking in stays linear
    FileIDTable *m_idTable;
    StoreRef m_store;  // the store; handed over or withdrawn at any time
    // The queue's second, shared with every thread's; asleep while no read can fall due.
    SleepingTick m_timer;
    int m_ticks = 0;
    bool m_refillWanted = true;
    QList<int> m_highPriority;
    QString m_username;
    const int m_refillThreshold = 10;
    const int m_firstPage = 20;
    QList<int> m_deleteAfterSuspend;
    QList<RecvThreadState_c> m_threadStates;
};
