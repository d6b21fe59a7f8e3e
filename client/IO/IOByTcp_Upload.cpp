#include "IOByTcp_Upload.h"

#include "CommonFunc.h"
#include "MyTcp.h"

#include <QtEndian>

/*
 * Chunk in flight (the last chunk packet written) and the socket's buffer:
 *
 *   [none] --chunk packet written--> [in flight, next not asked]
 *     ^                                   | fewer than two chunk packets not yet reported written
 *     |                                   v   (looked at just before the write, counting this
 *     |                                   |    one, then after it and on each report)
 *     +--finished / error for its file-- [in flight, next asked] --next chunk written--> (again)
 *
 * So one chunk is in the socket while the next is on its way from the worker. The socket reports
 * one large write in several pieces (a write the system took at once, in one); a position already
 * asked is never asked again within one worker's chain. A worker on this thread answers an ask at
 * once, inside it: that chunk waits in m_deferred and goes out right after the write in progress.
 */

IOByTcp_Upload::IOByTcp_Upload(int farmid, farmLinkType_e type, int index, QObject *parent)
    : IOByTcp(farmid, type, index, parent)
{
    connect(m_pMyTcp, &MyTcp::signalBytesWritten, this, &IOByTcp_Upload::slotBytesWritten);
    // A new connection starts a new chain: the worker may resend a position asked before.
    // What was in the socket's buffer is lost with the connection; no write report will come for it.
    connect(m_pMyTcp, &MyTcp::signalDisconnectedToServer, this, [this] {
        m_i64LastAskedPos = -1;
        m_bNextAsked = true;
        m_chunkEndMarks.clear();
    });
    // The speed tick runs only while a file's bytes are counted: an idle link sleeps.
    m_timerUpload.setParent(this);
    m_timerUpload.setInterval(1000);
    connect(&m_timerUpload, &QTimer::timeout, this, &IOByTcp_Upload::slotTimeoutUpload);
}

void IOByTcp_Upload::setUploadTickInterval(int ms)
{
    m_timerUpload.setInterval(ms);
}

void IOByTcp_Upload::startUploadTick()
{
    if (m_timerUpload.isActive())
        return;
    // What went out while it slept (heartbeats, requests) is no part of the next second.
    m_i64SendBytes = 0;
    m_i64RecvBytes = 0;
    m_timerUpload.start();
}

void IOByTcp_Upload::clearChunkInFlight()
{
    m_i64UploadFileId = -1;
    m_nOnOrOff = -1;
    m_bNextAsked = true;
    m_i64LastAskedPos = -1;
}

void IOByTcp_Upload::slotSendData(QByteArray DATA, qlonglong LENGTH, sendType_e nType, int farmid, int index, farmLinkType_e type)
{
    if (m_bInChunkSend) {
        // Sent back at once by the worker of the ask, on this thread: it goes out right after the
        // chunk being sent, in the order given.
        m_deferred.append(Deferred{std::move(DATA), LENGTH, nType, farmid, index, type});
        return;
    }
    m_bInChunkSend = true;
    sendOne(std::move(DATA), LENGTH, nType, farmid, index, type);
    while (!m_deferred.isEmpty()) {
        Deferred next = m_deferred.takeFirst();
        sendOne(std::move(next.data), next.length, next.kind, next.farmid, next.index, next.type);
    }
    m_bInChunkSend = false;
}

void IOByTcp_Upload::sendOne(QByteArray DATA, qlonglong LENGTH, sendType_e nType, int farmid, int index, farmLinkType_e type)
{
    if (nType != SEND_TYPE_FILE_DATA || !isMine(farmid, index, type) || !m_pMyTcp || !m_pMyTcp->connectedNow()) {
        if (writePacket(DATA, LENGTH, farmid, index, type) && nType == SEND_TYPE_REQUEST)
            logRequestLine(DATA, LENGTH);
        return;
    }
    if (DATA.size() < kChunkHeaderSize || LENGTH < kChunkHeaderSize) {
        writePacket(DATA, LENGTH, farmid, index, type);
        CommonFunc::outputLog_Info(linePrefix() + QStringLiteral(" 上传文件块过短，忽略 报文长度=") + QString::number(LENGTH));
        return;
    }
    const char *p = DATA.constData();
    const qint32 cmd = qFromBigEndian<qint32>(p + 24);
    const int kind = cmd == 1101 ? 0 : (cmd == 1107 ? 1 : -1);
    const qint64 fileId = qFromBigEndian<qint64>(p + 28);
    const qint64 start = qFromBigEndian<qint64>(p + 36);
    CommonFunc::outputLog_Info(linePrefix() + QStringLiteral(" 上传文件 fileid=") + QString::number(fileId)
                               + QStringLiteral(" 报文长度=") + QString::number(LENGTH));
    m_i64UploadFileId = fileId;
    m_nOnOrOff = kind;
    m_i64StartPos = start;
    m_i64ChunkSize = LENGTH - kChunkHeaderSize;
    m_bNextAsked = false;
    startUploadTick();
    // With the chunks before it taken by the system, this one is the only packet waiting: the next
    // one is asked for before the write, so the worker prepares it while the socket takes this one.
    dropWrittenMarks();
    if (m_chunkEndMarks.size() + 1 < kQueuedChunks)
        askNext();
    writePacket(DATA, LENGTH, farmid, index, type);
    m_i64ChunkEndMark = m_pMyTcp->bytesQueued();
    m_chunkEndMarks.append(m_i64ChunkEndMark);
    addRecvBytes(fileId, kind, LENGTH);
    // Else asked now, while the socket has room; what the worker hands back on this thread waits
    // in m_deferred until this write is done.
    if (!m_bNextAsked)
        askNextIfRoom();
}

void IOByTcp_Upload::slotBytesWritten(qlonglong length)
{
    Q_UNUSED(length);
    if (m_i64UploadFileId == -1 || m_bNextAsked || m_bInChunkSend)
        return;
    askNextIfRoom();
}

void IOByTcp_Upload::dropWrittenMarks()
{
    const qint64 reported = m_pMyTcp->bytesReported();
    int written = 0;
    while (written < m_chunkEndMarks.size() && m_chunkEndMarks.at(written) <= reported)
        ++written;
    m_chunkEndMarks.remove(0, written);
}

void IOByTcp_Upload::askNextIfRoom()
{
    dropWrittenMarks();
    if (m_chunkEndMarks.size() >= kQueuedChunks)
        return;   // the socket's buffer holds enough for now
    askNext();
}

void IOByTcp_Upload::askNext()
{
    m_bNextAsked = true;
    const qint64 next = m_i64StartPos + m_i64ChunkSize;
    if (next < 0)
        return;
    if (m_i64UploadFileId == m_i64LastAskedId && m_nOnOrOff == m_nLastAskedKind && next == m_i64LastAskedPos) {
        CommonFunc::outputLog_Info(QStringLiteral("文件上传位置已经请求过，不再重复 文件起始位置=") + QString::number(next));
        return;
    }
    m_i64LastAskedId = m_i64UploadFileId;
    m_nLastAskedKind = m_nOnOrOff;
    m_i64LastAskedPos = next;
    CommonFunc::outputLog_Info(QStringLiteral("文件上次起始位置= ") + QString::number(m_i64StartPos)
                               + QStringLiteral(" 发送下一个包 文件起始位置=") + QString::number(next));
    emit signalSendNext(m_i64UploadFileId, m_nOnOrOff, m_nFarmId, next);
}

void IOByTcp_Upload::slotChainStarts(qlonglong uploadfileid, int onoroff)
{
    if (uploadfileid == m_i64LastAskedId && onoroff == m_nLastAskedKind)
        m_i64LastAskedPos = -1;
}

void IOByTcp_Upload::slotSendFileIsFinished(FileUploadMsg_c msg)
{
    if (msg.uploadFileId == m_i64UploadFileId && msg.numtype == m_nOnOrOff)
        clearChunkInFlight();
}

void IOByTcp_Upload::slotSendFileThreadError(FileUploadMsg_c msg, int nType)
{
    Q_UNUSED(nType);
    if (msg.uploadFileId == m_i64UploadFileId && msg.numtype == m_nOnOrOff && msg.farmId == m_nFarmId)
        clearChunkInFlight();
}

void IOByTcp_Upload::slotTimeoutUpload()
{
    if (m_farmLinkType != FARM_LINK_UPLOAD) {
        m_timerUpload.stop();
        return;
    }
    const qint64 sent = m_i64SendBytes;
    const qint64 recv = m_i64RecvBytes;
    m_i64SendBytes = 0;
    m_i64RecvBytes = 0;
    IdAndSpeed_c reported;
    if (SpeedStats::uploadSweep(m_listIdAndSpeed, m_i64UploadFileId, m_nOnOrOff, m_nFarmId, &reported))
        emit signalSpeed_upload(sent, recv, reported, m_nFarmId, m_nIndex);
    else if (m_listIdAndSpeed.isEmpty())
        m_timerUpload.stop();   // nothing counted: the next chunk starts it again
}
