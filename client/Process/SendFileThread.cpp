#include "SendFileThread.h"

#include "CommonFunc.h"
#include "IOByTcp_Upload.h"
#include "SendOneFile.h"
#include "SendProcess_FileUpload.h"

#include <condition_variable>
#include <mutex>

/*
 * created (the builder's delete(id) and the answer to it are wired here already) --start-->
 *   worker made on the link's thread, as the link's rider, and wired --> ready (signalSendIsReady)
 *   --builder's delete(id), before or after start--> slotDeleteThread: handshake cut, gate closed
 *       no worker (not made yet, or gone with its link's thread) --> answered at once; none is made later
 *       worker --> its stop queued to it --> it answers, or it is deleted (as its link's thread
 *                  ends, or with its link), or
 *                  kStopBoundMs pass: answered for it (it hands its link nothing more)
 *   --answer (once)--> signalReadyToBeDeleted(id, this) --> builder: quit --> finished
 */

namespace {
TickService *tickServiceOf(QObject *builder)
{
    auto *owner = qobject_cast<SendProcess_FileUpload *>(builder);
    return owner ? owner->tickService() : nullptr;
}
} // namespace

struct SendFileThread::Shared
{
    std::mutex mutex;                             // run() wires on the link's thread, slotDeleteThread cuts on the builder's
    std::condition_variable quitted;
    std::condition_variable ran;
    bool running = false;                         // run() is reading the handle
    bool handleGone = false;
    bool stopRequested = false;
    SendOneFile *worker = nullptr;                // cleared when the worker goes
    QList<QMetaObject::Connection> handshake;     // the connections slotDeleteThread removes
    std::shared_ptr<SendOneFile::Gate> gate = std::make_shared<SendOneFile::Gate>();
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
    , m_stopCheck(this, [this] { onStopCheck(); }, tickServiceOf(builder))
{
    registerTransferRecordMetaTypes();
    setObjectName(QStringLiteral("upload-") + QString::number(m_msg.uploadFileId));
    if (auto *owner = qobject_cast<SendProcess_FileUpload *>(m_builder)) {
        m_deleteConnection = connect(owner, &SendProcess_FileUpload::signalDeleteSendFileThread, this, &SendFileThread::slotDeleteThread);
        // A stop may be answered before any worker exists.
        connect(this, &SendFileThread::signalReadyToBeDeleted, owner, &SendProcess_FileUpload::slotSendFileThreadIsReadyToBeDeleted);
    }
}

SendFileThread::~SendFileThread()
{
    m_shared->gate->close();   // a worker left behind sends nothing more
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    m_shared->handleGone = true;
    // run() on the link's thread never waits for this thread: the wait is short.
    m_shared->ran.wait(lock, [this] { return !m_shared->running; });
    for (const QMetaObject::Connection &c : qAsConst(m_shared->handshake))
        disconnect(c);
    m_shared->handshake.clear();
    // A worker whose handshake never ran still goes, on its own thread (or with its link).
    if (m_shared->worker)
        m_shared->worker->deleteLater();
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
        // The handle's end waits while run() reads it; run() itself takes the lock again.
        shared->running = true;
        lock.unlock();
        run();
        lock.lock();
        shared->running = false;
        shared->ran.notify_all();
    }, Qt::QueuedConnection);
}

void SendFileThread::run()
{
    std::shared_ptr<Shared> shared = m_shared;
    auto *owner = qobject_cast<SendProcess_FileUpload *>(m_builder);
    SendOneFile *worker = nullptr;
    {
        // Made and wired under the lock: a stop sees either no worker (and answers at once) or
        // this one with its stop wired.
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (shared->stopRequested) {
            CommonFunc::outputLog_Info(QStringLiteral("发送文件线程启动前已被要求停止，id=") + QString::number(m_localId));
            return;
        }
        worker = new SendOneFile(m_msg, m_msg.numtype, m_linkIndex, m_msg.filename, m_link);
        // The link's rider: when the link's thread ends, the worker is deleted there (which
        // answers a stop still queued to it), and at the latest with the link.
        if (m_link)
            m_link->takeRider(worker);
        worker->setGate(shared->gate);
        connect(worker, &QObject::destroyed, [shared] {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->worker = nullptr;
        });
        connect(worker, &QObject::destroyed, this, &SendFileThread::onWorkerGone, Qt::QueuedConnection);
        connect(this, &SendFileThread::signalWantToDeleteThread, worker, &SendOneFile::slotRecvDeleteRequire);
        connect(worker, &SendOneFile::signalReadyToBeDeleted, this, &SendFileThread::slotReadyToBeDeleted);
        shared->worker = worker;
        if (owner) {
            shared->handshake << connect(this, &SendFileThread::signalSendIsReady, owner, &SendProcess_FileUpload::slotSendFileThreadIsReady);
            shared->handshake << connect(owner, &SendProcess_FileUpload::signalSendFile, worker, &SendOneFile::slotSendFile);
            shared->handshake << connect(worker, &SendOneFile::signalSendOneFileError, owner, &SendProcess_FileUpload::slotSendFileThreadError);
            shared->handshake << connect(worker, &SendOneFile::signalSendOneFileFinished, owner, &SendProcess_FileUpload::slotSendFileIsFinished);
        }
    }
    CommonFunc::outputLog_Info(QStringLiteral("创建发送文件线程，uploadFileID=") + QString::number(m_msg.uploadFileId));
    CommonFunc::outputLog_Info(QStringLiteral("SendFileThread  thread=")
                               + QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId())));
    emit signalSendIsReady(m_localId);
}

void SendFileThread::slotDeleteThread(int id)
{
    if (id != m_localId || m_stopAsked)
        return;
    CommonFunc::outputLog_Info(QStringLiteral("销毁发送文件线程，id=") + QString::number(id));
    m_stopAsked = true;
    disconnect(m_deleteConnection);
    // Waits at most for a chunk being handed to the link right now.
    m_shared->gate->close();
    bool made;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->stopRequested = true;
        for (const QMetaObject::Connection &c : qAsConst(m_shared->handshake))
            disconnect(c);
        m_shared->handshake.clear();
        made = m_shared->worker != nullptr;
    }
    if (!made) {
        // Nothing sends for this file, and nothing will be made.
        answerLater();
        return;
    }
    // The worker answers from its thread, or its deletion does once the link's thread has ended;
    // the bound covers a thread that does neither.
    m_stopAskedAt = m_stopCheck.now();
    m_stopCheck.start(kStopCheckMs);
    emit signalWantToDeleteThread();
}

void SendFileThread::answerLater()
{
    QMetaObject::invokeMethod(this, &SendFileThread::slotReadyToBeDeleted, Qt::QueuedConnection);
}

void SendFileThread::onStopCheck()
{
    if (m_answered || !m_stopAsked) {
        m_stopCheck.stop();
        return;
    }
    if (m_stopCheck.now() - m_stopAskedAt < kStopBoundMs)
        return;
    CommonFunc::outputLog_Info(QStringLiteral("发送文件线程没有按时回应停止，不再等待，id=") + QString::number(m_localId));
    slotReadyToBeDeleted();
}

void SendFileThread::onWorkerGone()
{
    // Deleted as its link's thread ended (or with its link) before it ran its stop: it sends
    // nothing, which is all the answer meant.
    if (m_stopAsked)
        slotReadyToBeDeleted();
}

void SendFileThread::slotReadyToBeDeleted()
{
    // Once: a worker that answers after the bound, or twice, must not end a later upload's entry.
    if (m_answered)
        return;
    m_answered = true;
    m_stopCheck.stop();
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
