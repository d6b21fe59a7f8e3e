#include "SendOneFile.h"

#include "CommonFunc.h"
#include "IOByTcp_Upload.h"

#include <QDebug>
#include <QFileInfo>

#include <atomic>

/*
 * One upload, as the worker sees it:
 *
 *   idle --request(start)--> [file missing]          --> error 2 (every request)
 *     |                      [start < 0 | read fails] --> error 1 / 3
 *     |                      [start > size]           --> error 1, nothing sent
 *     |                      [start == size]          --> finished (once)
 *     +----------------------[start < size]           --> chunk packet (prepared ahead or read now),
 *                                                          the next four read ahead, stall timer armed
 *                                                          '-- no written report in time --> error 4
 *   error / finished / delete requested: every prepared chunk dropped, the file closed
 *   finished / delete requested --request--> ready-to-be-deleted again, file untouched
 *   gate closed by the owner --request--> as delete requested: nothing sent
 */

namespace {
std::atomic_int g_stallTimeoutMs{120000};
}

void SendOneFile::setStallTimeoutMs(int ms) { g_stallTimeoutMs.store(ms > 0 ? ms : 120000); }

SendOneFile::SendOneFile(FileUploadMsg_c msg, int numtype, int linkIndex, QString fileName, IOByTcp_Upload *link)
    : QObject(nullptr)
    , m_msg(std::move(msg))
    , m_numtype(numtype)
    , m_uploadFileId(m_msg.uploadFileId)
    , m_farmId(m_msg.farmId)
    , m_linkIndex(linkIndex)
    , m_fileName(std::move(fileName))
    , m_link(link)
{
    registerPackageMetaTypes();
    registerTransferRecordMetaTypes();
    m_stallTimer.setParent(this);   // a child: it lives and goes on the worker's thread
    m_stallTimer.setSingleShot(true);
    connect(&m_stallTimer, &QTimer::timeout, this, &SendOneFile::onStall);
    if (m_link) {
        // The worker lives on its link's thread: each chunk goes to the link by a plain call, read
        // and check-valued ahead on the file-worker pool. (A worker on another thread still works,
        // queued.) The chain's start goes the same way as the chunks, so the link has it first.
        connect(this, &SendOneFile::signalSendData, m_link, &IOByTcp_Upload::slotSendData);
        connect(this, &SendOneFile::signalChainStarts, m_link, &IOByTcp_Upload::slotChainStarts);
        m_nextConnection = connect(m_link, &IOByTcp_Upload::signalSendNext, this, &SendOneFile::slotSendFile);
        connect(this, &SendOneFile::signalSendOneFileError, m_link, &IOByTcp_Upload::slotSendFileThreadError);
        connect(this, &SendOneFile::signalSendOneFileFinished, m_link, &IOByTcp_Upload::slotSendFileIsFinished);
    }
}

SendOneFile::~SendOneFile()
{
    qDebug() << "销毁发送文件线程SendOneFile";
}

int SendOneFile::getHash(int module, int cmd, const QByteArray &body)
{
    return ::getHash(module, cmd, body);
}

void SendOneFile::slotSendFile(qlonglong i64FileID, int onoroff, int farmid, qlonglong i64StartPos)
{
    if (i64FileID != m_uploadFileId || onoroff != m_msg.numtype || farmid != m_farmId)
        return;
    qDebug() << "get send file";
    m_stallTimer.stop();
    if (m_finished || m_deleteRequested) {
        emit signalReadyToBeDeleted();
        return;
    }
    if (m_failed)
        return;   // one error report; the owner takes the worker down
    if (!m_gate) {
        sendFrom(i64StartPos);
        return;
    }
    std::lock_guard<std::recursive_mutex> passing(m_gate->m_mutex);
    if (m_gate->m_closed) {
        slotRecvDeleteRequire();   // stopped by its owner: it stops here, whether its own stop has come or not
        return;
    }
    sendFrom(i64StartPos);
}

void SendOneFile::sendFrom(qlonglong i64StartPos)
{
    m_start = i64StartPos;

    const QFileInfo info(m_msg.zipPath);
    if (m_msg.zipPath.isEmpty() || !info.isFile()) {
        qDebug() << "SendOneFile Find Local File Failed";
        emit signalSendOneFileError(m_msg, FileMissing);   // repeated on every request
        return;
    }
    if (m_start < 0) {
        fail(StartBeyondEnd);
        return;
    }

    const qint64 chunk = m_link ? m_link->getPackageSize() : IOByTcp::kPackageSize;
    if (!m_prefetch)
        m_prefetch = std::make_unique<ChunkPrefetcher>(m_msg.zipPath, m_uploadFileId, m_numtype == 0 ? 1101 : 1107, chunk);
    if (!m_prefetch->open()) {
        fail(ReadFailed);
        return;
    }
    const qint64 size = m_prefetch->size();
    const qint64 remaining = size - m_start;
    if (size < 0) {
        fail(ReadFailed);
        return;
    }
    if (remaining < 0) {
        // A position past the packed file: nothing of it can be sent, not even an empty chunk.
        CommonFunc::outputLog_Info(QStringLiteral("上传起始位置超过文件大小 fileid=%1 起始位置=%2 文件大小=%3")
                                       .arg(m_uploadFileId).arg(m_start).arg(size));
        fail(StartBeyondEnd);
        return;
    }
    if (remaining == 0) {
        qDebug() << "i64FileID" << m_uploadFileId << "文件" << m_fileName << "上传结束！";
        CommonFunc::outputLog_Info(QStringLiteral("文件起始位置等于文件大小，文件上传结束"));
        m_finished = true;
        m_prefetch.reset();   // the file is closed with the upload
        emit signalSendOneFileFinished(m_msg);
        return;
    }
    // Never a chunk padded with bytes that are not the file's: a short read is an error.
    QByteArray packet = m_prefetch->take(m_start);
    if (packet.isEmpty()) {
        fail(ReadFailed);
        return;
    }
    // The chunks after it are read while the link takes this one.
    m_prefetch->prefetch(m_start + (packet.size() - ChunkPrefetcher::kHeaderAndFields));
    emitPacket(std::move(packet));
}

void SendOneFile::emitPacket(QByteArray packet)
{
    const qlonglong length = packet.size();
    if (m_link)
        m_stallTimer.start(g_stallTimeoutMs.load());
    if (!m_chainStarted) {
        m_chainStarted = true;
        emit signalChainStarts(m_uploadFileId, m_numtype);
    }
    emit signalSendData(packet, length, SEND_TYPE_FILE_DATA, m_farmId, m_linkIndex, FARM_LINK_UPLOAD);
    // Once the link has let go of its bytes, the buffer serves a later chunk read.
    if (m_prefetch)
        m_prefetch->recycle(std::move(packet));
}

void SendOneFile::fail(ErrorType type)
{
    m_failed = true;
    m_stallTimer.stop();
    m_prefetch.reset();
    emit signalSendOneFileError(m_msg, type);
}

void SendOneFile::onStall()
{
    if (m_finished || m_deleteRequested || m_failed || (m_gate && m_gate->isClosed()))
        return;
    CommonFunc::outputLog_Info(QStringLiteral("文件上传超时，没有收到写入完成 fileid=") + QString::number(m_uploadFileId));
    fail(Stalled);
}

void SendOneFile::slotRecvDeleteRequire()
{
    if (m_deleteRequested)
        return;   // asked twice (a stop before and after the thread's start): answered once
    m_deleteRequested = true;
    m_stallTimer.stop();
    m_prefetch.reset();   // prepared chunks are never sent
    if (m_nextConnection)
        disconnect(m_nextConnection);
    emit signalReadyToBeDeleted();
    deleteLater();
}
