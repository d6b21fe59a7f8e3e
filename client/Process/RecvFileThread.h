#pragma once
// The thread of one download: hosts its RecvOneFile worker; the thread object lives on the
// download reply dispatcher's thread, which drives the deletion handshake.

#include <QList>
#include <QMutex>
#include <QPointer>
#include <QString>
#include "WorkerThread.h"

#include "FileDownloadTable.h"

#include "RecvOneFile.h"

#include <memory>

#include <atomic>
#include <functional>

class DownloadRoute;
class FileDownloadTable;
class RecvProcess_FileDownload;

class RecvFileThread : public WorkerThreadBase
{
    Q_OBJECT

public:
    RecvFileThread(qint64 fileid, int onoroff, int farmid, FileDownloadTable *table, QString localpath,
                   RecvProcess_FileDownload *receiver, qint64 expectedSize = -1,
                   std::shared_ptr<DownloadRoute> route = nullptr);
    ~RecvFileThread() override;

    qint64 fileId() const { return m_fileId; }
    int onoroff() const { return m_onoroff; }
    int farmId() const { return m_farmId; }
    // Where the link hands this download's chunks to the worker (null: they come queued from the
    // receiver). Closed when the thread is told to stop.
    const std::shared_ptr<DownloadRoute> &route() const { return m_route; }
    // Tests only: called on a download's thread right after its row says running, under the
    // wiring lock (a stop waits for it) and before it tells the dispatcher it is ready (a test
    // holds the thread there, as a loaded machine may).
    static void setRunningHookForTests(std::function<void(qint64 fileId)> hook);

signals:
    void signalRecvIsReady(qlonglong fileid, int onoroff, int farmid);
    void signalWantToDeleteThread();
    void signalReadyToBeDeleted(RecvFileThread *thread);

public slots:
    void slotDeleteThread(qlonglong fileid, int onoroff, int farmid);
    void slotReadyToBeDeleted();

protected:
    QObject *createWorker() override;
    void announce(QObject *worker) override;
    void retire(QObject *worker) override;

private:
    // The link's road to the worker (when the link takes this download's chunks itself).
    void armRoute(RecvOneFile *worker);
    static void runningHook(qint64 fileId);

    QString m_localPath;
    RecvProcess_FileDownload *m_receiver;
    QPointer<RecvOneFile> m_worker;
    FileDownloadTable *m_table;
    qint64 m_fileId;
    qint64 m_expectedSize;
    int m_onoroff;
    int m_farmId;
    QMutex m_wiringMutex;   // run() wires on its thread, slotDeleteThread cuts on the receiver's
    QMetaObject::Connection m_dataConnection;
    QMetaObject::Connection m_requestConnection;
    QMetaObject::Connection m_deleteConnection;   // made at construction: a stop before run() is not lost
    std::atomic_bool m_stopRequested{false};
    std::shared_ptr<DownloadRoute> m_route;
    FileDownloadTable::CompleteSizePace m_completeSize;   // the link's thread, for the chunks it takes
};
