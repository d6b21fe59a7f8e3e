/*
 * Turns replies on the web-disk links into signals and upload-record changes. A package enters
 * through slotRecvPackage_WebDisk, is cut to its length and goes to processPackage, which routes
 * it by module and command. Listing and drive replies are mostly matched against a request number
 * held in a table and passed on unread. Ask, chunk and check replies have their JSON body read and
 * go to onAskReply, onChunkAck or onEndCheck, which find the record by file id, kind and farm,
 * change a local copy and write it back through FileUploadTable. That table is the state these
 * steps share.
 */
#include "RecvProcess_WebDisk.h"

#include "CommonFunc.h"
#include "FarmLink_c.h"
#include "FileUploadTable.h"
#include "IOByTcp.h"
#include "LoginTable.h"
#include "PackageHead.h"
#include "ProjectTable.h"
#include "RecordJson.h"
#include "ReplyReader.h"
#include "SkyDriveTable.h"
#include "TablesProcess.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

/*
 * One upload record as the farm's replies move it (the scheduler set it uploading and asked):
 *
 *   ask --go (110003/110603, operation 1)--> start point stored, packing and sending follow
 *       |    (a start that is no byte of the file, or another operation: failed, link freed)
 *       --already there (110004/110604)--> complete
 *       --110008/110608--> waiting for the farm's check
 *       --110005/110605 (unknown to the farm)--> failed with that state: the user sees it
 *       --110002--> web disk full: failed, link freed;    --any other--> failed, state kept
 *   (every failure frees the record's link, so the next record goes on)
 *   chunk acknowledgement --failure--> failed, worker stopped
 *   end check --110200/110800--> complete;  --any other--> failed, hash cleared
 *   (the packed archive is deleted at the end check either way)
 */

namespace {

struct UploadReply
{
    qint64 fileId = -1;
    qint64 startPoint = 0;   // no start named: the file's beginning
    QString badStart;        // a start named that is no position in the file, as the farm wrote it
    int operation = -1;
};

// A startPoint of 4096 is stored and badStart stays empty. For -5 the value is stored too, but
// badStart is also filled from it, so callers must look at badStart before they use startPoint. A
// missing or non-number startPoint skips the test and leaves 0.
UploadReply readUploadReply(const QByteArray &body)
{
    UploadReply r;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return r;
    const QJsonObject o = doc.object();
    r.fileId = replyfield::int64Of(o, "fileId", -1);
    // A number that is no whole one in the 64-bit range (1.5, 1e300) names no byte of the file, as a
    // negative one names none: taken as one, the file would be sent from another byte.
    if (o.value(QStringLiteral("startPoint")).isDouble()
        && (!replyfield::readInt64(o, "startPoint", r.startPoint) || r.startPoint < 0))
        RecordJson::readNumberText(o, RecordJson::k("startPoint"), r.badStart);
    // toInt gives 0 for a number that is not whole, so 1.5 becomes 0 and a missing field stays -1;
    // neither passes for operation 1.
    if (o.value(QStringLiteral("operation")).isDouble())
        r.operation = o.value(QStringLiteral("operation")).toInt();
    return r;
}

} // namespace

RecvProcess_WebDisk::RecvProcess_WebDisk(TablesProcess *tables, QObject *parent)
    : RecvProcess_WebDisk(tables ? tables->getFileUploadTable() : nullptr, tables ? tables->getLoginTable() : nullptr,
                          tables ? tables->getSkyDriveTable() : nullptr, tables ? tables->getProjectTable() : nullptr, parent)
{
    m_tables = tables;
}

RecvProcess_WebDisk::RecvProcess_WebDisk(FileUploadTable *uploadTable, LoginTable *loginTable, SkyDriveTable *skyDrive,
                                         ProjectTable *projects, QObject *parent)
    : QObject(parent), m_uploadTable(uploadTable), m_loginTable(loginTable), m_skyDrive(skyDrive), m_projects(projects)
{
    registerTransferRecordMetaTypes();
}

void RecvProcess_WebDisk::setUserName(QString name)
{
    QMutexLocker lock(&m_nameMutex);
    m_userName = std::move(name);
}

void RecvProcess_WebDisk::slotSetLink(int farmid)
{
    m_link = m_loginTable ? m_loginTable->getIOByTcp_WebDisk(farmid) : nullptr;
    m_frames.attach(m_link);
}

void RecvProcess_WebDisk::slotSetFarmLinkDisconnected(FarmLink_c farmlink)
{
    m_link = farmlink.ioByTcp_WebDisk;
    if (!m_link)
        return;
    m_frames.detach(m_link);
}

void RecvProcess_WebDisk::slotRecvPackage_WebDisk(QByteArray package, qlonglong length, int farmid, int index)
{
    Q_UNUSED(index)
    const QByteArray copy = package.left(static_cast<int>(length));
    RecvPackageHead_c head;
    if (!head.fromByteArray(copy))
        return;
    if (head.nModule == proto::fileLink::kLogin.module && head.nCmd == proto::fileLink::kLogin.cmd)
        emit signalRecvLoginData_WebDisk(copy, farmid);
    // The trimmed copy's own size is passed, so the body is later cut from bytes that are really
    // there even if length was larger than package.
    processPackage(copy, copy.size(), farmid);
}

void RecvProcess_WebDisk::processPackage(QByteArray package, qint64 length, int farmid)
{
    RecvPackageHead_c head;
    if (!head.fromByteArray(package))
        return;
    const int sn = head.nSn;
    // A reply counts only if its nSn equals the number the table holds for that request now; an
    // answer to an earlier request no longer matches and is dropped without a signal.
    auto snIs = [sn](int stored) { return sn == stored; };
    switch (head.nModule) {
    case proto::upload::kModule:
        processRecvedUploadFilePackage(sn, package, length, farmid);
        return;
    case proto::webDisk::kModule:
        // Without the table no request number can be compared, so the whole module is dropped, the
        // parent replies included although they need no number.
        if (!m_skyDrive)
            return;
        switch (head.nCmd) {
        case proto::webDisk::kList.cmd:
            if (snIs(m_skyDrive->getSn_Online())) {
                emit signalRecvSkyDriveData(package, farmid);
                qDebug() << "收到查询网盘列表回复：" << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            }
            return;
        case proto::webDisk::kDelete.cmd:
            if (snIs(m_skyDrive->getSn_RemoveOnline()))
                emit signalRecvSkyDriveData(package, farmid);
            else if (snIs(m_skyDrive->getSn_RemoveOffline()))
                emit signalRecvSkyDriveData_offline(package, farmid);
            return;
        case proto::webDisk::kParent.cmd:
        case proto::webDisk::kParentOffline.cmd:
            emit signalRecvSkyDriveData(package, farmid);
            return;
        case proto::webDisk::kRestore.cmd:
            // Looked up by number instead of compared with a single stored one; -1 means no file
            // waits for this nSn.
            if (m_skyDrive->getFileIdFromSn_RestoreRecycle(sn) != -1)
                emit signalRecvSkyDriveData(package, farmid);
            return;
        case proto::webDisk::kRecycleDelete.cmd:
            if (m_skyDrive->getFileIdFromSn_DeleteRecycle(sn) != -1)
                emit signalRecvSkyDriveData(package, farmid);
            return;
        case proto::webDisk::kListOffline.cmd:
            if (snIs(m_skyDrive->getSn_Offline()))
                emit signalRecvSkyDriveData_offline(package, farmid);
            else if (snIs(m_skyDrive->getSn_OfflineResult()))
                emit signalRecvSkyDriveData_offline_result(package, farmid);
            return;
        case proto::webDisk::kProjectDiskId.cmd:
            if (snIs(m_skyDrive->getSn_ProjectFileId()))
                emit signalRecvSkyDriveData_offline(package, farmid);
            return;
        case proto::webDisk::kResultDiskId.cmd:
            if (snIs(m_skyDrive->getSn_ProjectResultFileId()))
                emit signalRecvSkyDriveData_offline_result(package, farmid);
            return;
        default:
            return;
        }
    case proto::mayaDrive::kModule:
        switch (head.nCmd) {
        case proto::mayaDrive::kQuery.cmd:
            if (m_projects && snIs(m_projects->getSn_MayaDrivers()))
                emit signalRecvSkyDriveData(package, farmid);
            return;
        case proto::mayaDrive::kCreate.cmd:
            if (m_projects && snIs(m_projects->getSn_CreateMayaDriver()))
                emit signalRecvSkyDriveData(package, farmid);
            return;
        case proto::mayaDrive::kDelete.cmd:
            if (m_projects && snIs(m_projects->getSn_DeleteMayaDrivers()))
                emit signalRecvSkyDriveData(package, farmid);
            return;
        case proto::mayaDrive::kDeleteFile.cmd:
            // Uses the same stored number as the offline branch of webDisk::kDelete, so either
            // command can answer that one pending removal.
            if (m_skyDrive && snIs(m_skyDrive->getSn_RemoveOffline()))
                emit signalRecvSkyDriveData_offline(package, farmid);
            return;
        default:
            return;
        }
    // Forwarded without a number check and without farmid, so a receiver cannot tell from the
    // signal which farm answered.
    case proto::user::kModule:
        switch (head.nCmd) {
        case proto::user::kBalance.cmd: emit signalRecvAccountData(package); return;
        case proto::user::kAnnouncements.cmd: emit signalRecvAnnouncementData(package); return;
        case proto::user::kMessages.cmd: emit signalRecvMsgCenterData(package); return;
        case proto::user::kDeleteMessages.cmd: emit signalRecvMsgDel(package); return;
        default: return;
        }
    default:
        return;
    }
}

// --- upload negotiation -------------------------------------------------------------------------

void RecvProcess_WebDisk::processRecvedUploadFilePackage(int sn, QByteArray package, qint64 length, int farmid)
{
    Q_UNUSED(sn)
    RecvPackageHead_c head;
    if (!head.fromByteArray(package) || !m_uploadTable)
        return;
    const QByteArray body = package.mid(RecvPackageHead_c::kSize, static_cast<int>(length) - RecvPackageHead_c::kSize);
    const UploadReply r = readUploadReply(body);
    const int state = head.nState;
    switch (head.nCmd) {
    // The literal after the file id is the kind: 0 for online uploads, 1 for offline ones. It
    // tells apart an online and an offline record that have the same file id.
    case proto::upload::kAsk.cmd: onAskReply(proto::upload::kAsk.cmd, state, r.fileId, 0, r.startPoint, r.badStart, r.operation, farmid); break;
    case proto::upload::kAskOffline.cmd: onAskReply(proto::upload::kAskOffline.cmd, state, r.fileId, 1, r.startPoint, r.badStart, r.operation, farmid); break;
    case proto::upload::kChunk.cmd: onChunkAck(state, proto::state::kChunkAccepted, r.fileId, 0, farmid); break;
    case proto::upload::kChunkOffline.cmd: onChunkAck(state, proto::state::kChunkAcceptedOffline, r.fileId, 1, farmid); break;
    case proto::upload::kCheck.cmd: onEndCheck(proto::upload::kCheck.cmd, state, r.fileId, 0, farmid); break;
    case proto::upload::kCheckOffline.cmd: onEndCheck(proto::upload::kCheckOffline.cmd, state, r.fileId, 1, farmid); break;
    case proto::upload::kAskUploadIdOffline.cmd: emit signalRecvUploadProjectFileData(package, farmid); break;
    case proto::upload::kCancel.cmd: emit signalRecvUploadCancel(package, farmid); break;
    default: break;
    }
}

// The command picks the online or offline set of states, the state picks the lookup, and the found
// record is then failed, completed, left waiting or released for sending. Where a record fails,
// the error signal goes out before the row is written.
void RecvProcess_WebDisk::onAskReply(int cmd, int state, qint64 fileId, int kind, qint64 startPoint,
                                     const QString &badStart, int operation, int farmid)
{
    const bool online = cmd == proto::upload::kAsk.cmd;
    const int goState = online ? proto::state::kUploadGo : proto::state::kUploadGoOffline;
    const int haveState = online ? proto::state::kUploadAlreadyThere : proto::state::kUploadAlreadyThereOffline;
    const int checkState = online ? proto::state::kUploadAwaitingCheck : proto::state::kUploadAwaitingCheckOffline;
    const int unknownState = online ? proto::state::kUploadUnknown : proto::state::kUploadUnknownOffline;
    const QString notFound = (!online && state == goState) ? QStringLiteral("收到的文件id在本地没有找到对应文件(线下)")
                                                           : QStringLiteral("收到的文件id在本地没有找到对应文件");

    // Already-there replies use the database lookup for both kinds; an unlisted state does so only
    // for offline. So 110604 and an unlisted offline state read the database, while 110002 on an
    // online ask uses the other lookup.
    const bool fromDataBase = state == haveState || (!online && state != goState && state != checkState && state != unknownState);
    FileUploadMsg_c msg = fromDataBase ? m_uploadTable->getMsgByUploadFildIdFromDataBase(fileId, kind, farmid)
                                       : m_uploadTable->getMsgByUploadFileId(fileId, kind, farmid);
    // An empty filename is how the lookup says it found no record; there is then no row to fail,
    // so the reply is only logged.
    if (msg.filename.isEmpty()) {
        CommonFunc::outputLog_Info(notFound);
        return;
    }
    // Captures msg by reference and is called before fail, so the signal carries the record with
    // the status and error it had before this reply.
    auto reportError = [&] { emit signalUploadRequestError(farmid, msg); };
    auto fail = [&](int error) {
        msg.status = UPLOAD_FAILED;
        msg.error = error;
        m_uploadTable->updateMsg(msg);
    };

    if (state == goState) {
        // This test and the next come before any change to the stored size, so a refused go-ahead
        // leaves completeSize as it was.
        if (operation != 1) {   // not the go-ahead this ask waits for: no sender will start
            CommonFunc::outputLog_Info(QStringLiteral("服务器的上传许可与询问不符 fileid=") + QString::number(fileId)
                                       + QStringLiteral(" operation=") + QString::number(operation));
            reportError();
            fail(kBadGoAhead);
            return;
        }
        if (!badStart.isEmpty()) {   // no position in the file: failed, not stalled
            CommonFunc::outputLog_Info(QStringLiteral("服务器给出的上传起始位置无效 fileid=") + QString::number(fileId)
                                       + QStringLiteral(" startPoint=") + badStart);
            reportError();
            fail(kBadStartPoint);
            return;
        }
        CommonFunc::outputLog_Info(QStringLiteral("文件开始上传"));
        // This changes the table's row; msg is a separate copy and is set below as well, so the
        // signal names the same start. With startPoint 1048576 both get 1048576.
        m_uploadTable->changeMsgCompleteSize(fileId, kind, farmid, startPoint);
        msg.completeSize = startPoint;
        emit signalRecvFileUploadRequest(msg);
    } else if (state == haveState) {
        // An online reply signals the finish only for operation 1, an offline one always; the
        // record becomes complete in either case.
        if (online ? operation == 1 : true)
            emit signalUploadFinished(farmid, msg);
        msg.status = UPLOAD_COMPLETE;
        msg.error = 0;   // whatever held it up before is over
        msg.completeSize = msg.filesize;
        msg.completetime = transferTimeNow();
        m_uploadTable->updateMsg(msg);
    } else if (state == checkState) {
        // Not a failure, yet the error signal is sent here too. Only a status change is asked of
        // the table, and fail is not called, so no error number is set here.
        reportError();
        m_uploadTable->changeMsgStateByFileUploadId(fileId, kind, farmid, UPLOAD_AWAITING_CHECK);
    } else if (state == unknownState) {
        // Kept as an error row: a queued upload never disappears without a trace.
        CommonFunc::outputLog_Info(QStringLiteral("文件id不存在，标记为异常 fileid=") + QString::number(fileId));
        reportError();
        fail(state);
    } else if (online && state == proto::state::kUploadDiskFull) {
        // Tested for online asks only; the same state on an offline ask ends in the last branch,
        // without signalSkyDriveFull. The failed record has already been written when that signal
        // goes out.
        CommonFunc::outputLog_Info(QStringLiteral("网盘空间已满，上传失败 fileid=") + QString::number(fileId));
        reportError();
        fail(state);
        emit signalSkyDriveFull(msg.ordernum);
    } else {
        reportError();
        fail(state);
    }
}

// Acts on refusals only. If three chunks are under way and all are refused, the first sets the
// record to UPLOAD_FAILED and the other two stop at the status test, with no further signal or
// write.
void RecvProcess_WebDisk::onChunkAck(int state, int okState, qint64 fileId, int kind, int farmid)
{
    FileUploadMsg_c msg = m_uploadTable->getMsgByUploadFileId(fileId, kind, farmid);
    if (msg.filename.isEmpty() || state == okState)
        return;
    // The chunks already on their way are refused after the first: the row's first reason stays.
    if (msg.status != UPLOAD_SENDING && msg.status != UPLOAD_AWAITING_CHECK)
        return;
    emit signalRecvFileUploadError(msg.localId);
    msg.status = UPLOAD_FAILED;
    msg.error = state;
    m_uploadTable->updateMsg(msg);
}

void RecvProcess_WebDisk::onEndCheck(int cmd, int state, qint64 fileId, int kind, int farmid)
{
    FileUploadMsg_c msg = m_uploadTable->getMsgByUploadFileId(fileId, kind, farmid);
    if (msg.filename.isEmpty())
        return;
    // Done before the verdict is looked at, so after a failed check the archive is gone and
    // another try cannot reuse it.
    if (!msg.zipPath.isEmpty() && QFile::exists(msg.zipPath))
        QFile::remove(msg.zipPath);
    const int okState = cmd == proto::upload::kCheck.cmd ? proto::state::kCheckPassed : proto::state::kCheckPassedOffline;
    const int badState = cmd == proto::upload::kCheck.cmd ? proto::state::kCheckFailed : proto::state::kCheckFailedOffline;
    if (state == okState) {
        qDebug() << "哈希比对正确!!";
        msg.status = UPLOAD_COMPLETE;
        msg.error = 0;   // a wait for the farm (300000) or an earlier failure is over
        msg.completetime = transferTimeNow();
    } else {
        // These tests choose only the log line: any state but okState fails the record, and an
        // online one other than badState does so without a log.
        if (state == badState)
            qDebug() << "哈希比对不正确!!";
        else if (cmd == proto::upload::kCheckOffline.cmd)
            qDebug() << "哈希比对异常!!";
        msg.status = UPLOAD_FAILED;
        // The old hash is not kept with the failed record; error holds the farm's own state, so a
        // mismatch can still be told from other failures.
        msg.hash = emptyTransferHash();
        msg.error = state;
    }
    m_uploadTable->updateMsg(msg);
}
