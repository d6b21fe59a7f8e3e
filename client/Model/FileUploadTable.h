#pragma once
// The upload queue of the logged-in user: a bounded window of the table uploadfile, refilled
// on a one-second timer, with a high-priority list, one state entry per per-file send thread,
// and the order or project being uploaded now. Also the plug-in order intake, the reset after
// a reconnection and the clean-up of leftover job copies and packed files.
//
// Called directly from many threads. Lock order: the list lock, then the store handle and the
// store's lock; the send-thread lock is never held together with the list lock. Signals are emitted
// with the list lock held and carry copies; a receiver in the calling thread must not call back.

#include "StoreRef.h"
#include "TickService.h"
#include "TransferRecords.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <optional>

class DataBase;
class FileIDTable;

// A per-file upload thread's state; getSendThreadState gives SEND_THREAD_NONE for an id without one.
enum SendThreadState_e : int {
    SEND_THREAD_NONE = -1,
    SEND_THREAD_CREATED = 0,
    SEND_THREAD_SENDING = 1,
    SEND_THREAD_STOPPING = 2,
};

struct SendThreadState_c
{
    int state = SEND_THREAD_CREATED;  // SendThreadState_e
    int id = -1;    // local upload id
    int farmId = -1;
};
Q_DECLARE_METATYPE(SendThreadState_c)

namespace platform {
struct WinPathRoots;
}

class FileUploadTable : public QObject
{
    Q_OBJECT

public:
    // Error number of a plug-in order row whose path the committed job never named.
    static constexpr int kErrorPathNotInJob = 800000;
    // Error of an order file the farm listed without an "id".
    static constexpr int kErrorNoFileId = 800001;
    // Error of an upload whose row the store refused to record (full or read-only data folder).
    static constexpr int kErrorNotStored = 800002;

    // ticks: the clock of the queue's second (tests give their own).
    explicit FileUploadTable(FileIDTable *idTable, QObject *parent = nullptr, TickService *ticks = nullptr);

    void setDataBase(DataBase *db);
    void setUserName(QString username);
    QString getUserName();

    // Lookups.
    FileUploadMsg_c getMsg(int id);
    FileUploadMsg_c getMsgBySn(int sn);
    FileUploadMsg_c getMsgByUploadFileId(qint64 uploadFileId, int numtype, int farmId);
    FileUploadMsg_c getMsgByUploadFildIdFromDataBase(qint64 uploadFileId, int numtype, int farmId);
    int getMsgState(int id);
    bool exists(int sn);
    int getProgess(int id);
    int getUploadingNum();
    QList<int> getUploadingID();
    int getWakedUploadNum();  // list lock held by the caller
    QList<FileUploadMsg_c> getMsgUploading();
    QList<FileUploadMsg_c> getMsgChecking();
    QList<FileUploadMsg_c> getMsgMoving();
    QList<FileUploadMsg_c> getMsgList();
    qint64 getUploadingFileCompleteSize(QString ordernum);
    int getFirstWaitingID();
    bool isAllFileUploaded(QString ordernum);
    FileUploadMsg_c getNoHashMsgFromDataBase();
    QList<FileUploadMsg_c> getReadyMsgFromDataBase(QString ordernum);
    QString getCurrentUploadOrderNum();
    QString getCurrentUploadProjectNum();
    int getCurrentUploadFarmId();
    int getSendThreadState(int id);
    QList<int> getActiveSendThreadIds();
    QList<int> getSendThreadIds();
    QList<int> getHighPriority();

    // Writers.
    void setCurrentUploadOrderNum(QString ordernum);
    void setCurrentUploadProjectNum(QString projectnum);
    void setCurrentUploadFarmId(int farmId);
    int addMsg(FileUploadMsg_c msg);
    void addMsgList(QList<FileUploadMsg_c> list);
    void insertMsg(FileUploadMsg_c msg);
    int addMsg_init(FileUploadMsg_c msg);
    bool updateMsg(FileUploadMsg_c msg);
    bool changeMsgState(int id, int state);
    // The user's start of a paused or failed row (restartUpload); a packed copy of a file that
    // changed under it goes too. False when the row is unknown or in no state to start.
    bool restartMsg(int id);
    bool changeMsgStateByFileUploadId(qint64 uploadFileId, int numtype, int farmId, int state);
    // The same, only while the record is in state `from` (false otherwise): a record the farm has
    // failed meanwhile keeps its state and reason.
    bool changeMsgStateByFileUploadIdFrom(qint64 uploadFileId, int numtype, int farmId, int from, int state);
    bool changeMsgStateByOrderNum(QString ordernum, int state);
    bool changeMsgStateByProjectNum(QString projectnum, int state);
    void changeOrderStateToState(QString ordernum, int fromState, int toState);
    void changeProjectStateToState(QString projectnum, int fromState, int toState);
    // onlyErrors: when given, only records whose error is one of them change.
    void changeFarmStateToState(int farmId, int fromState, int toState, const QList<int> &onlyErrors = {});
    bool changeMsgErrorByOrderNum(QString ordernum, int error);
    bool changeMsgErrorByProjectNum(QString projectnum, int error);
    bool changeMsgHash(FileUploadMsg_c msg);
    bool changeMsgZipSize(FileUploadMsg_c msg);
    bool changeMsgZipPath(FileUploadMsg_c msg);
    bool changeMsgCompleteSize(qint64 uploadFileId, int numtype, int farmId, qint64 sent);
    // The upload ask's sequence number and the size it named, stored; nothing else of msg.
    bool changeMsgAsked(const FileUploadMsg_c &msg);
    void setOrderFarmId(QString ordernum, int farmId);
    bool deleteMsg(int id);
    void deleteMsgByOrder(QString ordernum);
    void deleteMsgByProject(QString projectnum);
    void clearMsg();
    // The refill of the login sequence: takes the list lock itself.
    bool readFromDataBase();
    void addSendThreadState(SendThreadState_c entry);
    bool setSendThreadState(int id, int state);
    bool removeSendThreadState(int id);

    // Plug-in order intake. The job documents the client sent are kept by the sequence number of
    // their order-creation request; a reply queues only the files its own job named: the render
    // file (inside the plug-in job root) and the external files, compared after the one path map
    // and without regard to case. At most kMaxCommittedJobs are kept (the oldest go first).
    static constexpr int kMaxCommittedJobs = 256;
    void addCommittedJob(QByteArray baJson, int sn);
    // The same in two steps: the sources of a job (any thread, no lock), then kept for sn.
    static QHash<QString, QString> committedJobSources(const QByteArray &baJson);
    // The same from the text of the job's "commitpath" member (already found).
    static QHash<QString, QString> committedSourcesOf(const QByteArray &commitText);
    void addCommittedSources(const QHash<QString, QString> &sources, int sn);
    bool hasCommittedJob(int sn);
    // The reply of the request sn: true when sn was a committed job (its rows are queued, the job
    // forgotten); false, with a log line and nothing queued, for an unknown sequence number.
    bool takeOrderReply(const QByteArray &baJson, int sn);
    // The local file a job document's path stands for ("/" to "", "C" to "C:", then the
    // Windows-path map; a host absolute path stays as it is); empty when it maps to nothing.
    static QString jobSourcePath(const QString &path);
    // The same with the path map's roots read once for many paths.
    static QString jobSourcePath(const QString &path, const platform::WinPathRoots &roots);
    // A job's upload sources: the case-folded local path to the local path as the job named it.
    static QHash<QString, QString> jobUploadSources(const QByteArray &baJson, const QString &jobRoot);
    static QHash<QString, QString> commitUploadSources(const QByteArray &commitText, const QString &jobRoot);
    // After a reconnection: interrupted farm checks go back to waiting, first in line.
    void resetUnfinishedMsg();
    // The business link went: the rows of the order or project under way wait again, first in
    // line for the re-login: those whose data went (awaiting the farm's check, then those with
    // chunks sent) ahead of those only asked, each kind in the window's order. Refills keep them.
    void requeueInterrupted(const QString &ordernum, const QString &projectnum);
    // Clean-up of leftovers at the first login: each starts one folder scan and returns.
    void clearUselessTempFiles();
    // Of the files in the job root's commit folders, those the start-up clean-up removes.
    static QList<QString> staleJobFiles(const QString &root, const QList<QString> &paths, const QList<QString> &recorded,
                                        const QList<QString> &useless);
    void clearUselessZipFiles();
    // Removes the empty direct subfolders of folder.
    static void removeEmptySubfolders(QString folder);
    // The path forms the intake compares and stores (farm side: the form the farm expects).
    static QString normaliseJobPath(const QString &path);
    static QString farmUploadPath(const QString &path);
    static FileUploadMsg_c refusedRow(const QString &user, const QString &ordernum, const QString &path, qint64 uploadFileId,
                                      int farmId, int error);

signals:
    void recvNewData(FileUploadMsg_c msg);
    void uploadChanged(FileUploadMsg_c msg);
    void uploadComplete(FileUploadMsg_c msg);
    void uploadRemoved(FileUploadMsg_c msg);
    void signalOrderUploadFileOntFound(QString orderid, qlonglong uploadid);
    void readDataFromDataBase(QString username, int limit, int offset);
    void clearData();
    // The order being uploaded changed (empty: none).
    void currentOrderChanged(QString ordernum);
    void commitJob(QByteArray baJson, int orderid);
    // The clean-up finished: how many files it deleted.
    void signalCleanupDone(int deleted);

public slots:
    void timeout();   // one second of the queue's clock
    void slotGetMore(int count);
    void slotUploadFileAndOrder(QByteArray baJson);
    // The reply to the order-creation request with sequence number sn (takeOrderReply).
    void slotUploadFileAndOrder(QByteArray baJson, int sn);
    // Scan results: the paths of the files found.
    void slotGetTempFiles(QStringList list);
    void slotGetZipFiles(QStringList list);

private:
    // The seconds since the last call: the queue's clock moves on; the seconds to sleep.
    int onTicks(int seconds);
    // With the list lock held.
    int indexOfLocked(int id) const;
    int indexByUploadIdLocked(qint64 uploadFileId, int numtype, int farmId) const;
    int indexByFileKeyLocked(const FileUploadMsg_c &msg) const;
    int wakedLocked() const;
    void refillLocked(int count, bool fromTimer);
    void refillCheckLocked();
    // Sets state on every held record whose text field equals value; true when any matched.
    bool changeStateWhereLocked(QString FileUploadMsg_c::*field, const QString &value, int state);
    bool applyStateLocked(int index, int state);
    // Writes the row; a refused write turns it into a failed one (kErrorNotStored). False then.
    bool storeLocked(FileUploadMsg_c &msg);
    // The record by upload-file id takes state, when it is in state from (any, without one).
    bool changeByUploadId(qint64 uploadFileId, int numtype, int farmId, std::optional<int> from, int state);
    void startScan(const QString &folder, bool zip);

    QMutex m_mutex;             // the list lock
    QMutex m_sendThreadMutex;   // the send-thread lock
    QList<FileUploadMsg_c> m_msgs;
    FileIDTable *m_idTable;
    StoreRef m_store;  // the store; handed over or withdrawn at any time
    // The queue's second, shared with every thread's; asleep while no read can fall due.
    SleepingTick m_timer;
    int m_ticks = 0;
    bool m_refillWanted = true;
    QString m_currentOrderNum;
    QString m_currentProjectNum;
    int m_currentFarmId = -1;
    QList<int> m_highPriority;
    // Rows interrupted under way, served before the high-priority ids; only clearMsg and the rows
    // leaving the waiting state empty it (a refill does not).
    QList<int> m_resumeFirst;
    // Sets the matching rows in states 3 and 2 waiting and puts them at the head of m_resumeFirst.
    template <typename Match>
    void resumeFirstLocked(Match match, bool sendingToo);
    QString m_username;
    const int m_refillThreshold = 20;
    const int m_firstPage = 30;
    QList<SendThreadState_c> m_sendThreads;
    QMutex m_jobMutex;  // guards the committed jobs
    QHash<int, QHash<QString, QString>> m_committedBySn;
    QList<int> m_committedSns;   // oldest first
};
