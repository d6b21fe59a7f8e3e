#include "SendFileThread.h"

#include "CommonFunc.h"
#include "IOByTcp_Upload.h"
#include "SendOneFile.h"
#include "SendProcess_FileUpload.h"

#include <condition_variable>
#include <mutex>

/*
 * created (the builder's delete(id) is wired here already) --start--> worker made on the link's
 *   thread and wired --> ready (signalSendIsReady)
 *   --builder's delete(id), before or after start--> slotDeleteThread: handshake cut --> worker stops
 *     (a stop that came before the worker was made stops it at once; no ready is reported;
 *      a link whose thread has ended answers for its worker)
 *   --worker ready-to-be-deleted--> signalReadyToBeDeleted(id, this) --> builder: quit --> finished
 */

struct SendFileThread::Shared
{
    std::mutex mutex;                             // run() wires on the link's thread, slotDeleteThread cuts on the builder's
    std::condition_variable quitted;
    bool handleGone = false;
    bool stopRequested = false;
    SendOneFile *worker = nullptr;                // cleared when the worker goes
    QList<QMetaObject::Connection> handshake;     // the connections slotDeleteThread removes
};

SendFileThread::SendFileThread(FileUploadMsg_c msg, int linkIndex, qlonglong startPos, IOByTcp_Upload *link, QObject *builder)
    : QObject(builder)
    , m_msg(std::move(msg))
    , m_localId(m_msg.localId)
    , m_linkIndex(linkIndex)
    , m_startPos(startPos)
    , m_link(link)
    , m_builder(builder)
    , m_shared(std::make_shared<Shared>())
{
    registerTransferRecordMetaTypes();
    setObjectName(QStringLiteral("upload-") + QString::number(m_msg.uploadFileId));
    if (auto *owner = qobject_cast<SendProcess_FileUpload *>(m_builder))
        m_deleteConnection = connect(owner, &SendProcess_FileUpload::signalDeleteSendFileThread, this, &SendFileThread::slotDeleteThread);
}

SendFileThread::~SendFileThread()
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->handleGone = true;
    for (const QMetaObject::Connection &c : qAsConst(m_shared->handshake))
        disconnect(c);
    m_shared->handshake.clear();
    // A worker whose handshake never ran still goes, on its own thread.
    if (m_shared->worker)
        m_shared->worker->deleteLater();
}

QThread *SendFileThread::hostThread() const
{
    return m_link ? m_link->thread() : thread();
}

void SendFileThread::start(QThread::Priority priority)
{
    Q_UNUSED(priority)
    if (m_started.exchange(true))
        return;
    QObject *host = m_link ? static_cast<QObject *>(m_link) : this;
    std::shared_ptr<Shared> shared = m_shared;
    QMetaObject::invokeMethod(host, [this, shared] {
        std::unique_lock<std::mutex> lock(shared->mutex);
        if (shared->handleGone)
            return;
        lock.unlock();
        run();
    }, Qt::QueuedConnection);
}

void SendFileThread::run()
{
    auto *worker = new SendOneFile(m_msg, m_msg.numtype, m_linkIndex, m_msg.filename, m_link);
    CommonFunc::outputLog_Info(QStringLiteral("创建发送文件线程，uploadFileID=") + QString::number(m_msg.uploadFileId));
    CommonFunc::outputLog_Info(QStringLiteral("SendFileThread  thread=")
                               + QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId())));

    std::shared_ptr<Shared> shared = m_shared;
    connect(worker, &QObject::destroyed, [shared] {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->worker = nullptr;
    });
    auto *owner = qobject_cast<SendProcess_FileUpload *>(m_builder);
    connect(this, &SendFileThread::signalWantToDeleteThread, worker, &SendOneFile::slotRecvDeleteRequire);
    connect(worker, &SendOneFile::signalReadyToBeDeleted, this, &SendFileThread::slotReadyToBeDeleted);
    if (owner)
        connect(this, &SendFileThread::signalReadyToBeDeleted, owner, &SendProcess_FileUpload::slotSendFileThreadIsReadyToBeDeleted);
    bool stopped;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->worker = worker;
        stopped = shared->stopRequested;
        if (owner && !stopped) {
            shared->handshake << connect(this, &SendFileThread::signalSendIsReady, owner, &SendProcess_FileUpload::slotSendFileThreadIsReady);
            shared->handshake << connect(owner, &SendProcess_FileUpload::signalSendFile, worker, &SendOneFile::slotSendFile);
            shared->handshake << connect(worker, &SendOneFile::signalSendOneFileError, owner, &SendProcess_FileUpload::slotSendFileThreadError);
            shared->handshake << connect(worker, &SendOneFile::signalSendOneFileFinished, owner, &SendProcess_FileUpload::slotSendFileIsFinished);
        }
    }
    if (stopped) {
        CommonFunc::outputLog_Info(QStringLiteral("发送文件线程启动前已被要求停止，id=") + QString::number(m_localId));
        QMetaObject::invokeMethod(worker, &SendOneFile::slotRecvDeleteRequire, Qt::QueuedConnection);
    } else {
        emit signalSendIsReady(m_localId);
    }
}

void SendFileThread::slotDeleteThread(int id)
{
    if (id != m_localId)
        return;
    CommonFunc::outputLog_Info(QStringLiteral("销毁发送文件线程，id=") + QString::number(id));
    bool made;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->stopRequested = true;
        for (const QMetaObject::Connection &c : qAsConst(m_shared->handshake))
            disconnect(c);
        m_shared->handshake.clear();
        made = m_shared->worker != nullptr;
    }
    disconnect(m_deleteConnection);
    QThread *host = hostThread();
    if (m_started && host && !host->isRunning() && host != QThread::currentThread()) {
        // The link's thread has ended (its farm went away): nothing there will answer.
        QMetaObject::invokeMethod(this, &SendFileThread::slotReadyToBeDeleted, Qt::QueuedConnection);
        return;
    }
    if (made)
        emit signalWantToDeleteThread();
}

void SendFileThread::slotReadyToBeDeleted()
{
    emit signalReadyToBeDeleted(m_localId, this);
}

void SendFileThread::quit()
{
    if (m_finished.exchange(true))
        return;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->quitted.notify_all();
    }
    emit finished();
}

bool SendFileThread::wait(unsigned long ms)
{
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    const auto done = [this] { return m_finished.load(); };
    if (ms == ULONG_MAX) {
        m_shared->quitted.wait(lock, done);
        return true;
    }
    return m_shared->quitted.wait_for(lock, std::chrono::milliseconds(ms), done);
}
