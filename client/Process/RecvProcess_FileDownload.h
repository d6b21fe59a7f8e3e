#pragma once
// Reply dispatcher of every farm's download link: the link login reply, the download protocol
// (asks, folder expansion, disk-space check, data routing, end of file, success reports) and the
// life of the per-file download threads with the completion check.

#include "FileDownloadTable.h"
#include "LinkFrames.h"
#include "SharedReplyLog.h"
#include "TransferRecords.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>

class DownloadRoute;
class DownloadRoutes;
class FarmLink_c;
class FileDownloadTable;
class IOByTcp;
class LoginTable;
class RecvFileThread;
class TablesProcess;
class QTimer;

class RecvProcess_FileDownload : public QObject
{
    Q_OBJECT

public:
    // Error numbers this dispatcher writes into failed download records (besides the farm's states).
    enum DownloadError {
        HashMismatch = 100000,
        RenameFailed = 100001,   // the checked file could not take its final name; data kept
        LocalFileFailed = 100002, // the temporary file could not be written or read back
        DataOverrun = 100006,     // the farm sent more than the size it announced
        NotStored = 100007,       // the file is in place but the queue could not record it
        UnsafePath = FileDownloadTable::kErrorUnsafePath,   // a listed path that would leave the download folder
    };

    RecvProcess_FileDownload(TablesProcess *tables, QObject *parent = nullptr);
    RecvProcess_FileDownload(FileDownloadTable *downloadTable, LoginTable *loginTable, QObject *parent = nullptr);
    ~RecvProcess_FileDownload() override;

    void setUserName(QString name);
    QString userName() const;

    void processPackage(QByteArray package, qint64 length, int farmid);
    void processRecvedDownloadFilePackage(int sn, QByteArray package, qint64 length, int farmid);
    static bool CheckDownloadSuccess(const QByteArray &local, const QByteArray &given);

    int liveThreadCount() const { return m_threads.size(); }
    // Tests: the clock of the chunk lines' meters, the workers' included (null: the steady clock).
    void setLogClock(const SharedReplyLog::Clock &clock);

signals:
    void signalRecvLoginData_FileDownload(QByteArray data, int farmid);
    void signalRecvOrderData(QByteArray data);
    void signalRecvMsgCenterData(QByteArray data);
    void signalRecvMsgDel(QByteArray data);
    void signalRecvAnnouncementData(QByteArray data);
    void signalRecvAccountData(QByteArray data);
    void signalRecvOfflineTaocanMsg(QByteArray data);

    void signalRecvFileAsk(int nID);
    void signalDownlaodLocalSpaceNotEnough(int nID);
    void signalDialogShowMessage1(QString title, QString content, QString btnContent, int dosomething);
    // baData from offset on: the file id, the start and the data (state 0), or nothing (state 1).
    void signalRecvFileDownloadData(qlonglong fileid, int onoroff, int farmid, QByteArray baData, int state, int offset);
    void signalDeleteFileDownloadThread(qlonglong fileid, int onoroff, int farmid);

    void signalSendDownloadRequestFile(qlonglong fileid, int onoroff, int farmid);
    void signalStartNextDownload();
    void signalDownloadSuccess(qlonglong fileid, int onoroff, int farmid);

public slots:
    void slotSetLink(int farmid);
    void slotSetFarmLinkDisconnected(FarmLink_c farmlink);
    void slotOnlineSet_farm(int farmid);
    void slotOfflineSet_farm(int farmid);
    void slotOfflineSet_business();
    void slotDeleteCurrentRecvFileThread();
    void slotRecvPackage_FileDownload(QByteArray package, qlonglong length, int farmid, int index);

    void slotRecvFileThreadIsReady(qlonglong fileid, int onoroff, int farmid);
    void slotSendDownloadRequestFile(qlonglong fileid, int onoroff, int farmid);
    // sha1: the digest the worker took as it wrote; empty: the file is read and hashed instead.
    void slotDownloadComplete(qlonglong fileid, int farmid, int onoroff, QByteArray sha1 = QByteArray());
    void slotGetFileHash_CheckDownloadSuccess(FileDownloadMsg_c msg);
    void slotDownloadSuspend(int nID);
    void slotRecvFileThreadIsReadyToBeDeleted(RecvFileThread *thread);
    void slotRecvOneFileError(qlonglong fileid, int onoroff, int farmid, int nType);

private:
    void attach(IOByTcp *link);
    void onFileAsk(int sn, const QByteArray &body, int farmid, int onoroff);
    void onFolderAsk(int sn, const QByteArray &body, int farmid, int onoroff);
    void onDataChunk(int sn, const QByteArray &package, qint64 length, int farmid, int onoroff);
    void onTransferFailed(int sn, int state, const QByteArray &body, int farmid, int onoroff, bool cleaned);
    bool isRunningRequest(qint64 fileId, int onoroff, int farmid, int sn);
    void dropForeign(qint64 fileId, int sn, int expectedSn, int onoroff);
    // A line per chunk goes through a meter: true when it is logged; counts are said each second.
    bool metered(SharedReplyLog &log, int onoroff);
    void sayLogCounts();
    void startThread(const FileDownloadMsg_c &msg, int farmid);
    // The route of the download's thread, null when its chunks come queued from here.
    std::shared_ptr<DownloadRoute> routeOf(qint64 fileid, int onoroff, int farmid) const;
    // The verdict owed to the route of the chunk being handled is given (taken or dropped).
    void answered() { m_owed.reset(); }
    void stopThread(qint64 fileid, int onoroff, int farmid);
    void stopThreads(int farmid, bool allFarms);
    void failRecord(FileDownloadMsg_c msg, int error);
    void showCleaned(const QString &prefix, const QString &filename);

    TablesProcess *m_tables = nullptr;
    FileDownloadTable *m_downloadTable = nullptr;
    LoginTable *m_loginTable = nullptr;
    IOByTcp *m_link = nullptr;
    LinkFrames m_frames{this, &RecvProcess_FileDownload::slotRecvPackage_FileDownload};
    QList<QPointer<RecvFileThread>> m_threads;
    // The routes of each attached download link (they outlive the link while held here).
    std::map<int, std::shared_ptr<DownloadRoutes>> m_routes;
    // While a link's chunk of a route is handled: its verdict, given as dropped unless a path
    // gave one (every early return included).
    std::shared_ptr<DownloadRoute> m_owed;
    FileDownloadTable::CompleteSizePace m_completeSize;   // for the chunks that come through here
    SharedReplyLog m_chunkLog;     // the entry line of each data chunk
    SharedReplyLog m_unaskedLog;   // chunks no request of this client waits for
    QTimer *m_logTimer = nullptr;  // says the counts each second while any are kept or threads run
    mutable QMutex m_nameMutex;
    QString m_userName;
};
