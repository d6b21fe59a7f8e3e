#include "SendFileThread.h"

#include "CommonFunc.h"
#include "SendOneFile.h"
#include "SendProcess_FileUpload.h"

/*
 * created (the builder's delete(id) is wired here already) --start--> run: worker wired
 *   --> ready (signalSendIsReady) --> event loop
 *   --builder's delete(id), before or after run--> slotDeleteThread: handshake cut --> worker stops
 *     (a stop that came before run() stops the worker at once; no ready is reported)
 *   --worker ready-to-be-deleted--> signalReadyToBeDeleted(id, this) --> builder quits the loop
 */

SendFileThread::SendFileThread(FileUploadMsg_c msg, int linkIndex, qlonglong startPos, IOByTcp_Upload *link, QObject *builder)
    : WorkerThreadBase(QStringLiteral("upload-") + QString::number(msg.uploadFileId), builder)
    , m_msg(std::move(msg))
    , m_localId(m_msg.localId)
    , m_linkIndex(linkIndex)
    , m_startPos(startPos)
    , m_link(link)
    , m_builder(builder)
{
    registerTransferRecordMetaTypes();
    if (auto *owner = qobject_cast<SendProcess_FileUpload *>(m_builder))
        m_deleteConnection = connect(owner, &SendProcess_FileUpload::signalDeleteSendFileThread, this, &SendFileThread::slotDeleteThread);
}

QObject *SendFileThread::createWorker()
{
    m_worker = new SendOneFile(m_msg, m_msg.numtype, m_linkIndex, m_msg.filename, m_link);
    return m_worker.data();
}

void SendFileThread::announce(QObject *worker)
{
    Q_UNUSED(worker)
    CommonFunc::outputLog_Info(QStringLiteral("创建发送文件线程，uploadFileID=") + QString::number(m_msg.uploadFileId));
    CommonFunc::outputLog_Info(QStringLiteral("SendFileThread  thread=")
                               + QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId())));

    auto *owner = qobject_cast<SendProcess_FileUpload *>(m_builder);
    connect(this, &SendFileThread::signalWantToDeleteThread, m_worker, &SendOneFile::slotRecvDeleteRequire);
    connect(m_worker, &SendOneFile::signalReadyToBeDeleted, this, &SendFileThread::slotReadyToBeDeleted);
    if (owner)
        connect(this, &SendFileThread::signalReadyToBeDeleted, owner, &SendProcess_FileUpload::slotSendFileThreadIsReadyToBeDeleted);
    bool stopped;
    {
        QMutexLocker lock(&m_handshakeMutex);
        stopped = m_stopRequested.load();
        if (owner && !stopped) {
            m_handshake << connect(this, &SendFileThread::signalSendIsReady, owner, &SendProcess_FileUpload::slotSendFileThreadIsReady);
            m_handshake << connect(owner, &SendProcess_FileUpload::signalSendFile, m_worker, &SendOneFile::slotSendFile);
            m_handshake << connect(m_worker, &SendOneFile::signalSendOneFileError, owner, &SendProcess_FileUpload::slotSendFileThreadError);
            m_handshake << connect(m_worker, &SendOneFile::signalSendOneFileFinished, owner, &SendProcess_FileUpload::slotSendFileIsFinished);
        }
    }
    if (stopped) {
        CommonFunc::outputLog_Info(QStringLiteral("发送文件线程启动前已被要求停止，id=") + QString::number(m_localId));
        QMetaObject::invokeMethod(m_worker.data(), &SendOneFile::slotRecvDeleteRequire, Qt::QueuedConnection);
    } else {
        emit signalSendIsReady(m_localId);
    }
}

// A worker whose handshake never ran still goes with its thread.
void SendFileThread::retire(QObject *worker)
{
    Q_UNUSED(worker)
    delete m_worker.data();
}

void SendFileThread::slotDeleteThread(int id)
{
    if (id != m_localId)
        return;
    CommonFunc::outputLog_Info(QStringLiteral("销毁发送文件线程，id=") + QString::number(id));
    {
        QMutexLocker lock(&m_handshakeMutex);
        m_stopRequested.store(true);
        for (const QMetaObject::Connection &c : qAsConst(m_handshake))
            disconnect(c);
        m_handshake.clear();
    }
    disconnect(m_deleteConnection);
    emit signalWantToDeleteThread();
}

void SendFileThread::slotReadyToBeDeleted()
{
    emit signalReadyToBeDeleted(m_localId, this);
}
