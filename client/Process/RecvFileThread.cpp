#include "RecvFileThread.h"

#include "CommonFunc.h"
#include "DownloadRoutes.h"
#include "FileDownloadTable.h"
#include "PackageHead.h"
#include "RecvProcess_FileDownload.h"

/*
 * registered (0, by the receiver; its delete(triple) is wired here already)
 *   --run: worker wired, queued road and route armed--> running (1) --> signalRecvIsReady
 *   --receiver's delete(triple), before or after run--> data cut off --> worker answers on its
 *     next tick or chunk (a stop before run() asks the worker at once; no ready, no state 1)
 *   --> signalReadyToBeDeleted(this) --> receiver quits the loop and deletes the thread
 */

namespace {
std::atomic_bool g_runningHooked{false};   // looked at per thread: no lock unless a test set a hook
QMutex g_runningHookMutex;
std::function<void(qint64)> g_runningHook;
} // namespace

void RecvFileThread::setRunningHookForTests(std::function<void(qint64 fileId)> hook)
{
    QMutexLocker lock(&g_runningHookMutex);
    g_runningHooked.store(bool(hook));
    g_runningHook = std::move(hook);
}

void RecvFileThread::runningHook(qint64 fileId)
{
    if (!g_runningHooked.load())
        return;
    std::function<void(qint64)> hook;
    {
        QMutexLocker lock(&g_runningHookMutex);
        hook = g_runningHook;
    }
    if (hook)
        hook(fileId);
}

RecvFileThread::RecvFileThread(qint64 fileid, int onoroff, int farmid, FileDownloadTable *table, QString localpath,
                               RecvProcess_FileDownload *receiver, qint64 expectedSize,
                               std::shared_ptr<DownloadRoute> route)
    : WorkerThreadBase(QStringLiteral("download-") + QString::number(fileid), receiver)
    , m_localPath(std::move(localpath))
    , m_receiver(receiver)
    , m_table(table)
    , m_fileId(fileid)
    , m_expectedSize(expectedSize)
    , m_onoroff(onoroff)
    , m_farmId(farmid)
    , m_route(std::move(route))
{
    if (m_receiver)
        m_deleteConnection = connect(m_receiver, &RecvProcess_FileDownload::signalDeleteFileDownloadThread, this,
                                     &RecvFileThread::slotDeleteThread);
}

RecvFileThread::~RecvFileThread()
{
    if (m_route)
        m_route->close();
}

QObject *RecvFileThread::createWorker()
{
    m_worker = new RecvOneFile(m_fileId, m_onoroff, m_farmId, m_localPath, nullptr, m_expectedSize);
    return m_worker.data();
}

void RecvFileThread::announce(QObject *object)
{
    Q_UNUSED(object)
    RecvOneFile *worker = m_worker.data();
    connect(worker, &RecvOneFile::signalReadyToBeDeleted, this, &RecvFileThread::slotReadyToBeDeleted);
    connect(this, &RecvFileThread::signalWantToDeleteThread, worker, &RecvOneFile::slotRecvDeleteRequire);
    bool stopped;
    {
        QMutexLocker lock(&m_wiringMutex);
        stopped = m_stopRequested.load();
        if (m_receiver) {
            if (!stopped) {
                m_dataConnection = connect(m_receiver, &RecvProcess_FileDownload::signalRecvFileDownloadData, worker,
                                           &RecvOneFile::slotRecvData, Qt::QueuedConnection);
                m_requestConnection = connect(worker, &RecvOneFile::signalSendDownloadRequestFile, m_receiver,
                                              &RecvProcess_FileDownload::slotSendDownloadRequestFile);
            }
            connect(this, &RecvFileThread::signalRecvIsReady, m_receiver, &RecvProcess_FileDownload::slotRecvFileThreadIsReady);
            connect(this, &RecvFileThread::signalReadyToBeDeleted, m_receiver, &RecvProcess_FileDownload::slotRecvFileThreadIsReadyToBeDeleted);
            connect(worker, &RecvOneFile::signalDownloadComplete, m_receiver, &RecvProcess_FileDownload::slotDownloadComplete);
            connect(worker, &RecvOneFile::signalRecvOneFileError, m_receiver, &RecvProcess_FileDownload::slotRecvOneFileError);
        }
        if (!stopped)
            armRoute(worker);
        // Last: the dispatcher hands a chunk on once the row says running (to the route, or
        // queued to the worker), so both roads are wired by then. Under the lock: a stop's state 2
        // always comes after it.
        if (!stopped) {
            if (m_table)
                m_table->setRecvThreadState(m_fileId, m_onoroff, m_farmId, RECV_THREAD_RUNNING);
            runningHook(m_fileId);   // right after: a chunk judged from here on must find its road
        }
    }
    if (stopped) {
        CommonFunc::outputLog_Info(QStringLiteral("下载线程启动前已被要求停止 fileid=") + QString::number(m_fileId));
        QMetaObject::invokeMethod(worker, &RecvOneFile::slotRecvDeleteRequire, Qt::QueuedConnection);
        return;
    }
    emit signalRecvIsReady(m_fileId, m_onoroff, m_farmId);
}

void RecvFileThread::armRoute(RecvOneFile *worker)
{
    if (!m_route)
        return;
    // From here on the link hands the chunks to the worker on its own thread; this thread keeps
    // the tick, the stop and the handshake. Closed by a stop before the worker goes.
    FileDownloadTable *table = m_table;
    const qint64 fileId = m_fileId;
    const int onoroff = m_onoroff;
    const int farmId = m_farmId;
    FileDownloadTable::CompleteSizePace *size = &m_completeSize;
    m_route->arm(
        [worker, table, fileId, onoroff, farmId, size](const QByteArray &frame) {
            worker->takeChunk(frame, RecvPackageHead_c::kSize);
            size->update(table, fileId, onoroff, farmId);   // the size the user sees
        },
        [worker] { worker->takeEnd(); });
}

void RecvFileThread::retire(QObject *worker)
{
    Q_UNUSED(worker)
    if (m_route)
        m_route->close();   // the link takes no chunk into a worker that goes
    delete m_worker.data();
}

void RecvFileThread::slotDeleteThread(qlonglong fileid, int onoroff, int farmid)
{
    if (fileid != m_fileId || onoroff != m_onoroff || farmid != m_farmId)
        return;
    CommonFunc::outputLog_Info(QStringLiteral("销毁线程") + QString::number(fileid));
    if (m_route)
        m_route->close();   // no chunk reaches the worker after this (one being written ends first)
    {
        QMutexLocker lock(&m_wiringMutex);
        m_stopRequested.store(true);
        disconnect(m_dataConnection);
        disconnect(m_requestConnection);
    }
    disconnect(m_deleteConnection);
    emit signalWantToDeleteThread();
}

void RecvFileThread::slotReadyToBeDeleted()
{
    // The worker goes with its thread's loop (deleted in run() on its own thread).
    emit signalReadyToBeDeleted(this);
}
