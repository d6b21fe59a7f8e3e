/*
 * Runs the sending side of file uploads: it logs links in, keeps them alive, and turns a farm's
 * go-ahead into one send thread per record. A go-ahead is checked against the current order, the
 * current farm and the link held by the record before a thread starts; the ready worker is then
 * told which file to send and from where, and the link's requests for the next chunk move the
 * row's position. The upload table holds row and thread states, the login table holds the links,
 * and both are shared with the rest of the program. Finish, error, pause and removal each stop the
 * thread through the same delete request and give the link back. A go-ahead that arrives while the
 * old thread is stopping is kept and replayed once that stop is answered.
 */
#include "SendProcess_FileUpload.h"

#include "CommonFunc.h"
#include "FarmLink_c.h"
#include "FileUploadTable.h"
#include "IOByTcp_Upload.h"
#include "LoginTable.h"
#include "RequestFrame.h"
#include "SendFileThread.h"
#include "TablesProcess.h"

#include <QDateTime>
#include <QDebug>

/*
 * A send thread, by its entry in the upload queue:
 *
 *   none --go-ahead--> 0 started --worker ready--> 1 sending --delete request--> 2 deleting
 *     ^                                                                              |
 *     +------------------- worker answered: loop ended, entry removed ---------------+
 *
 * Every end of an upload (finish, worker error, pause, removal, a farm or the business link
 * going away) goes through the delete request; the thread ends only after its worker stopped.
 */

SendProcess_FileUpload::SendProcess_FileUpload(TablesProcess *tables, QObject *parent)
    : SendProcess_FileUpload(tables ? tables->getFileUploadTable() : nullptr, tables ? tables->getLoginTable() : nullptr, parent)
{
    m_tables = tables;
}

// Both constructors end here. Either table may be null, so the slots test the pointers before
// using them.
SendProcess_FileUpload::SendProcess_FileUpload(FileUploadTable *uploadTable, LoginTable *loginTable, QObject *parent)
    : QObject(parent), m_uploadTable(uploadTable), m_loginTable(loginTable)
{
    // Qt needs these types registered before it can carry them as arguments of queued signals
    // between threads.
    registerPackageMetaTypes();
    registerIdAndSpeedMetaTypes();
    registerTransferRecordMetaTypes();
}

// The threads are children of this object and would be destroyed with it, and Qt aborts when a
// QThread is destroyed while running. Each one is therefore asked to leave its event loop and
// waited for first, up to 5000 ms per thread, one after another.
SendProcess_FileUpload::~SendProcess_FileUpload()
{
    for (SendFileThread *thread : findChildren<SendFileThread *>()) {
        thread->quit();
        thread->wait(5000);
    }
}

int SendProcess_FileUpload::getHash(int module, int cmd)
{
    // The leading :: picks the free function; without it the member would call itself.
    return ::getHash(module, cmd);
}

int SendProcess_FileUpload::getHash(int module, int cmd, const QByteArray &body)
{
    return ::getHash(module, cmd, body);
}

// Gives the record's upload link back by marking it idle. The link is looked up from the record's
// data, so a copy taken before the row was changed or deleted still serves. A record that holds no
// link yields -1 and nothing happens, which lets the ending paths call this without checking
// first.
void SendProcess_FileUpload::releaseLink(const FileUploadMsg_c &msg)
{
    if (!m_loginTable)
        return;
    QDateTime taken;
    const int index = m_loginTable->getUploadLinkOfMsg(msg.farmId, msg, taken);
    if (index != -1)
        m_loginTable->setUploadLinkIdle(msg.farmId, index, true);
}

// --- links --------------------------------------------------------------------------------------

void SendProcess_FileUpload::slotSetLink(int farmid, int index)
{
    registerPackageMetaTypes();
    registerIdAndSpeedMetaTypes();
    IOByTcp_Upload *link = m_loginTable ? m_loginTable->getIOByTcp_FileUpload(farmid, index) : nullptr;
    if (!link)
        return;
    // Unique connections make a repeated call for the same link harmless; a second plain
    // connection would deliver every packet to it twice. signalSendData reaches every connected
    // link, which is why it carries farm, index and link type as the address.
    connect(this, &SendProcess_FileUpload::signalSendData, link, &IOByTcp_Upload::slotSendData, Qt::UniqueConnection);
    connect(link, &IOByTcp_Upload::signalSpeed_upload, this, &SendProcess_FileUpload::slotSpeed_upload, Qt::UniqueConnection);
    connect(link, &IOByTcp::signalHeartBeat, this, &SendProcess_FileUpload::slotSendOneHeartBeat, Qt::UniqueConnection);
    connect(link, &IOByTcp_Upload::signalSendNext, this, &SendProcess_FileUpload::slotSendNext, Qt::UniqueConnection);
}

// Undoes exactly the four connections made in slotSetLink, for each upload link of the farm. A
// signal added there has to be added here as well.
void SendProcess_FileUpload::slotSetFarmLinkDisconnected(FarmLink_c farmlink)
{
    for (int index : farmlink.getUploadLinkIndexes()) {
        IOByTcp_Upload *link = farmlink.getIOByTcp_FileUpload(index);
        if (!link)
            continue;
        disconnect(this, &SendProcess_FileUpload::signalSendData, link, &IOByTcp_Upload::slotSendData);
        disconnect(link, &IOByTcp_Upload::signalSpeed_upload, this, &SendProcess_FileUpload::slotSpeed_upload);
        disconnect(link, &IOByTcp::signalHeartBeat, this, &SendProcess_FileUpload::slotSendOneHeartBeat);
        disconnect(link, &IOByTcp_Upload::signalSendNext, this, &SendProcess_FileUpload::slotSendNext);
    }
}

void SendProcess_FileUpload::slotFileUploadLogin(QString strCode, int farmid, int index)
{
    const QByteArray body = JsonBody().setText(QStringLiteral("code"), strCode).setNumber(QStringLiteral("connectType"), 1).toBytes();
    // The login code never reaches the log.
    CommonFunc::outputLog_Info(QStringLiteral("上传文件登录") + JsonBody().setNumber(QStringLiteral("connectType"), 1).toText());
    // The hash is taken over the same body bytes that go into the packet, so the body must not
    // change between the two.
    const RequestPacket_c packet = RequestFrame::buildPacket(proto::fileLink::kLogin, body, getHash(proto::fileLink::kLogin, body));
    emit signalSendData(packet.data, packet.data.size(), SEND_TYPE_REQUEST, farmid, index, FARM_LINK_UPLOAD);
}

void SendProcess_FileUpload::slotSendOneHeartBeat(int farmid, int index)
{
    // A heartbeat has no body, hence the hash overload that takes only the command.
    const RequestPacket_c packet = RequestFrame::buildPacket(proto::fileLink::kHeartbeat, QByteArray(), getHash(proto::fileLink::kHeartbeat));
    emit signalSendData(packet.data, packet.data.size(), SEND_TYPE_REQUEST, farmid, index, FARM_LINK_UPLOAD);
}

// --- threads ------------------------------------------------------------------------------------

void SendProcess_FileUpload::slotRecvFileUploadRequest(FileUploadMsg_c msg)
{
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_FileUpload slotRecvFileUploadRequest"));
    if (!m_uploadTable || !m_loginTable || msg.status == UPLOAD_PAUSED)
        return;
    const QString currentOrder = m_uploadTable->getCurrentUploadOrderNum();
    if (msg.ordernum != currentOrder) {
        CommonFunc::outputLog_Info(QStringLiteral("上传文件的订单号不是当前上传订单"));
        CommonFunc::outputLog_Info(QStringLiteral("文件的订单号是") + msg.ordernum + QStringLiteral("当前上传的订单号是") + currentOrder);
        releaseLink(msg);
        return;
    }
    const int currentFarm = m_uploadTable->getCurrentUploadFarmId();
    if (currentFarm != msg.farmId) {
        CommonFunc::outputLog_Info(QStringLiteral("上传文件的农场不是当前上传农场"));
        CommonFunc::outputLog_Info(QStringLiteral("文件的农场是") + QString::number(msg.farmId) + QStringLiteral("当前上传的农场是")
                                   + QString::number(currentFarm));
        releaseLink(msg);
        return;
    }
    QDateTime taken;
    // The thread must send on the link already reserved for this record. With -1 there is no such
    // link, so there is also nothing to release.
    const int index = m_loginTable->getUploadLinkOfMsg(currentFarm, msg, taken);
    if (index == -1) {
        CommonFunc::outputLog_Info(QStringLiteral("上传文件没有对应的上传连接"));
        return;
    }
    if (!m_loginTable->isLoggedIn_FileUpload(msg.farmId, index)) {
        CommonFunc::outputLog_Info(QStringLiteral("当前上传农场") + QString::number(msg.farmId) + QStringLiteral("未登录，上传异常"));
        msg.error = LinkNotLoggedIn;
        msg.status = UPLOAD_FAILED;
        m_uploadTable->updateMsg(msg);
        releaseLink(msg);
        return;
    }
    // Three outcomes: a stopping thread makes the go-ahead wait, a thread already created or
    // sending makes it a duplicate that is dropped, and only SEND_THREAD_NONE goes on to create
    // one.
    const int threadState = m_uploadTable->getSendThreadState(msg.localId);
    if (threadState == SEND_THREAD_STOPPING) {
        // The old thread's stop ends within its bound: this go-ahead is started then, so that the
        // row is not left uploading with nothing sending it.
        CommonFunc::outputLog_Info(QStringLiteral("上传文件的旧线程正在停止，停止完成后再启动 id=") + QString::number(msg.localId));
        // Keyed by local id, so a later go-ahead for the same record replaces the one held before
        // it. slotSendFileThreadIsReadyToBeDeleted triggers the replay.
        m_heldGoAheads.insert(msg.localId, msg);
        return;
    }
    if (threadState != SEND_THREAD_NONE) {
        CommonFunc::outputLog_Info(QStringLiteral("上传文件的线程已经创建"));
        qDebug() << "启动 文件上传";
        return;
    }
    IOByTcp_Upload *link = m_loginTable->getIOByTcp_FileUpload(msg.farmId, index);
    if (!link)
        return;
    // The go-ahead's completeSize is handed over as the start position and read back from the
    // thread when its worker is ready. Making this object the parent is what lets currentSender
    // and the destructor find the thread.
    auto *thread = new SendFileThread(msg, index, msg.completeSize, link, this);
    // The thread object frees itself after its run has returned, so no code here deletes it.
    connect(thread, &SendFileThread::finished, thread, &QObject::deleteLater);
    thread->start();
    SendThreadState_c entry;
    entry.state = SEND_THREAD_CREATED;
    entry.id = msg.localId;
    entry.farmId = msg.farmId;
    m_uploadTable->addSendThreadState(entry);
    qDebug() << "启动 文件上传";
}

void SendProcess_FileUpload::slotSendFileThreadIsReady(int id)
{
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_FileUpload slotSendFileThreadIsReady"));
    if (!m_uploadTable)
        return;
    if (m_uploadTable->getSendThreadState(id) == SEND_THREAD_STOPPING)
        return;   // told to stop while it was starting: its worker is on the way out
    // The row is read afresh because it may have been changed or removed since the go-ahead. An
    // empty filename is how a missing row shows itself throughout this code.
    const FileUploadMsg_c msg = m_uploadTable->getMsg(id);
    m_uploadTable->setSendThreadState(id, SEND_THREAD_SENDING);
    if (msg.filename.isEmpty() || msg.status != UPLOAD_SENDING) {
        // Removed or paused while the thread was starting: end it through the handshake.
        slotDeleteFileUploadThread(id);
        return;
    }
    // From the go-ahead's start, never from the row: the row may hold a position asked for an
    // earlier link that the farm never took, or a copy written back over the go-ahead.
    const SendFileThread *handle = currentSender(id);
    const qlonglong start = handle ? handle->startPos() : msg.completeSize;
    // The row takes the start position before the worker is told to send, so both begin from the
    // same offset.
    m_uploadTable->changeMsgCompleteSize(msg.uploadFileId, msg.numtype, msg.farmId, start);
    emit signalSendFile(msg.uploadFileId, msg.numtype, msg.farmId, start);
}

void SendProcess_FileUpload::slotSendNext(qlonglong uploadfileid, int onoroff, int farmid, qlonglong startpos)
{
    if (!m_uploadTable)
        return;
    // Only the link of the record's sending thread moves the row: an ask still queued from a link
    // that has gone, or from a sender told to stop, names a position the farm may never get.
    const FileUploadMsg_c msg = m_uploadTable->getMsgByUploadFileId(uploadfileid, onoroff, farmid);
    if (msg.filename.isEmpty() || m_uploadTable->getSendThreadState(msg.localId) != SEND_THREAD_SENDING)
        return;
    // The row moves only if the signal comes from the very link the current thread sends on. This
    // relies on sender(), so the slot has to be reached through the link's signal; a plain call
    // outside a signal's delivery gives null and is ignored.
    const SendFileThread *current = currentSender(msg.localId);
    if (!current || current->link() != sender())
        return;
    m_uploadTable->changeMsgCompleteSize(uploadfileid, onoroff, farmid, startpos);
}

SendFileThread *SendProcess_FileUpload::currentSender(int id) const
{
    // One at most: a new thread is made only once the old one's stop was answered (and it quit).
    for (SendFileThread *thread : findChildren<SendFileThread *>(QString(), Qt::FindDirectChildrenOnly)) {
        // A finished thread stays a child until its deferred deletion runs, so it has to be
        // skipped here.
        if (thread->localId() == id && !thread->isFinished())
            return thread;
    }
    return nullptr;
}

void SendProcess_FileUpload::slotSendFileIsFinished(FileUploadMsg_c msg)
{
    if (!m_uploadTable)
        return;
    // Every chunk is on its way; a farm that refused one meanwhile has already failed the row.
    m_uploadTable->changeMsgStateByFileUploadIdFrom(msg.uploadFileId, msg.numtype, msg.farmId, UPLOAD_SENDING, UPLOAD_AWAITING_CHECK);
    // The row is updated first, then the thread is stopped and the link freed. The check signal
    // goes last, so whoever answers it finds the new status and an idle link.
    slotDeleteFileUploadThread(msg.localId);
    releaseLink(msg);
    emit signalCheckUploadList();
}

void SendProcess_FileUpload::slotSendFileThreadError(FileUploadMsg_c msg, int nType)
{
    if (nType == 1)
        CommonFunc::outputLog_Info(QStringLiteral("文件发送过程中出错！文件起始位置，大于文件大小！fileid=") + QString::number(msg.uploadFileId));
    else if (nType == 2)
        CommonFunc::outputLog_Info(QStringLiteral("文件发送过程中出错！未找到本地文件！fileid=") + QString::number(msg.uploadFileId));
    else
        CommonFunc::outputLog_Info(QStringLiteral("文件发送过程中出错！类型=") + QString::number(nType)
                                   + QStringLiteral(" fileid=") + QString::number(msg.uploadFileId));
    slotSendFileError(msg, nType);
}

void SendProcess_FileUpload::slotSendFileError(FileUploadMsg_c msg, int nType)
{
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_FileUpload slotSendFileError"));
    if (!m_uploadTable)
        return;
    FileUploadMsg_c current = m_uploadTable->getMsg(msg.localId);
    // Only a row still sending is failed; one that was paused or has already failed keeps its
    // status. The thread is stopped and the link released in either case.
    if (current.status == UPLOAD_SENDING) {
        current.status = UPLOAD_FAILED;
        // The worker's error type is kept as an offset: a local file not found, type 2, is stored
        // as WorkerError + 2.
        current.error = WorkerError + nType;
        m_uploadTable->updateMsg(current);
        msg = current;
    }
    slotDeleteFileUploadThread(msg.localId);
    releaseLink(msg);
    emit signalCheckUploadList();
}

void SendProcess_FileUpload::slotSendFileUploadSuspend(int nID)
{
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_FileUpload slotSendFileUploadSuspend"));
    if (m_uploadTable) {
        const FileUploadMsg_c msg = m_uploadTable->getMsg(nID);
        // A row that is not sending yet has no thread to end, so a change of status is enough.
        // Rows in other states, such as finished or failed ones, are left alone, though the check
        // signal still goes out.
        if (msg.status == UPLOAD_NOT_QUEUED || msg.status == UPLOAD_WAITING) {
            m_uploadTable->changeMsgState(nID, UPLOAD_PAUSED);
        } else if (msg.status == UPLOAD_SENDING) {
            slotDeleteFileUploadThread(msg.localId);
            m_uploadTable->changeMsgState(nID, UPLOAD_PAUSED);
            releaseLink(msg);
        }
    }
    emit signalCheckUploadList();
}

void SendProcess_FileUpload::slotStopUploadingById(int id)
{
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_FileUpload slotStopUploadingById"));
    if (!m_uploadTable)
        return;
    // The copy is taken before the row is deleted, since the link can then be found only from it.
    const FileUploadMsg_c msg = m_uploadTable->getMsg(id);
    if (msg.filename.isEmpty())
        return;
    slotDeleteFileUploadThread(msg.localId);
    m_uploadTable->deleteMsg(msg.localId);
    releaseLink(msg);
}

void SendProcess_FileUpload::slotDeleteFileUploadThread(int id)
{
    // A thread still starting (0) is told too: it stops as soon as its run begins.
    if (!m_uploadTable)
        return;
    const int state = m_uploadTable->getSendThreadState(id);
    // Makes the request idempotent: a thread already stopping, or an id without an entry, is
    // ignored, so the ending paths may overlap without telling a worker twice.
    if (state != SEND_THREAD_CREATED && state != SEND_THREAD_SENDING)
        return;
    emit signalDeleteSendFileThread(id);
    m_uploadTable->setSendThreadState(id, SEND_THREAD_STOPPING);
    CommonFunc::outputLog_Info(QStringLiteral("销毁上传线程 id=") + QString::number(id));
}

void SendProcess_FileUpload::slotDeleteUploadingThreads()
{
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_FileUpload slotDeleteCurrentSendFileThread"));
    if (!m_uploadTable)
        return;
    // Threads already stopping are in this list too. The delete request passes over them, but
    // their link is still released if the row exists.
    for (int id : m_uploadTable->getSendThreadIds()) {
        slotDeleteFileUploadThread(id);
        const FileUploadMsg_c msg = m_uploadTable->getMsg(id);
        if (!msg.filename.isEmpty())
            releaseLink(msg);
    }
}

void SendProcess_FileUpload::slotSendFileThreadIsReadyToBeDeleted(int id, SendFileThread *thread)
{
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_FileUpload slotSendFileThreadIsReadyToBeDeleted"));
    if (thread)
        thread->quit();   // deleted once its run has returned
    // The entry has to go before startHeldGoAhead runs; otherwise the replay would still see a
    // stopping thread and hold the go-ahead again.
    if (m_uploadTable)
        m_uploadTable->removeSendThreadState(id);
    CommonFunc::outputLog_Info(QStringLiteral("销毁完成") + QStringLiteral("  thread=") + QString::number(id));
    startHeldGoAhead(id);
}

// The go-ahead holds the farm's start point; the row says whether it still wants it (a row paused,
// removed or put back to waiting meanwhile does not).
void SendProcess_FileUpload::startHeldGoAhead(int id)
{
    if (!m_heldGoAheads.contains(id) || !m_uploadTable)
        return;
    // Taken out whatever the outcome, so a held go-ahead is tried once and cannot start a later
    // upload under the same id.
    FileUploadMsg_c held = m_heldGoAheads.take(id);
    const FileUploadMsg_c row = m_uploadTable->getMsg(id);
    if (row.filename.isEmpty() || row.status != UPLOAD_SENDING || row.uploadFileId != held.uploadFileId
        || row.farmId != held.farmId || row.numtype != held.numtype) {
        CommonFunc::outputLog_Info(QStringLiteral("上传记录已改变，不再启动 id=") + QString::number(id));
        return;
    }
    CommonFunc::outputLog_Info(QStringLiteral("旧线程已停止，启动上传 id=") + QString::number(id));
    held.status = row.status;
    // Goes through the full set of checks again, because the current order, the farm or the link
    // may have changed during the wait. completeSize is still the one from the held go-ahead.
    slotRecvFileUploadRequest(held);
}

// --- speeds -------------------------------------------------------------------------------------

void SendProcess_FileUpload::slotSpeed_upload(qlonglong sendbitspersecond, qlonglong recvbitspersecond, IdAndSpeed_c idandspeed,
                                              int farmid, int index)
{
    Q_UNUSED(index)
    if (!m_uploadTable || farmid != m_uploadTable->getCurrentUploadFarmId())
        return;
    // An entry is identified by file id, type and farm together, so a new sample replaces the old
    // one for the same file instead of adding a line.
    int found = -1;
    for (int i = 0; i < m_speeds.size(); ++i) {
        const IdAndSpeed_c &s = m_speeds.at(i);
        if (s.fileId == idandspeed.fileId && s.type == idandspeed.type && s.farmId == idandspeed.farmId) {
            found = i;
            break;
        }
    }
    if (found >= 0) {
        const FileUploadMsg_c msg = m_uploadTable->getMsgByUploadFileId(idandspeed.fileId, idandspeed.type, idandspeed.farmId);
        // With 100 measured, a filesize of 300 and a zipSize of 100, the speed becomes 300.
        // Working in long double keeps the product from overflowing an integer and the division
        // from truncating early; the test for zero guards the division.
        if (msg.zipSize != 0)   // shown on the scale of the unpacked file
            idandspeed.speed = static_cast<qint64>(static_cast<long double>(idandspeed.speed) * msg.filesize / msg.zipSize);
        m_speeds[found] = idandspeed;
    } else {
        m_speeds.append(idandspeed);
    }
    // The whole list goes out each time, not only the entry that changed.
    emit signalSpeed(sendbitspersecond, recvbitspersecond, m_speeds);
}
