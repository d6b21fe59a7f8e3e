// The upload scheduler of SendProcess_WebDisk: the business link and farms going up and down,
// the check timer, taking links, hash, ask, packing, the upload workers' outcomes, the current
// job's start and the order speed reports.

#include "SendProcess_WebDisk.h"

#include "CommonFunc.h"
#include "DownloadPaths.h"
#include "FarmLink_c.h"
#include "FileUploadTable.h"
#include "GetFileHashThread.h"
#include "GetFileZipThread.h"
#include "IOByTcp.h"
#include "LoginTable.h"
#include "OrderTable.h"
#include "ProjectTable.h"
#include "QuietPass.h"
#include "RequestFrame.h"
#include "SendOneFile.h"
#include "SendProcess_FileUpload.h"
#include "SendRecords.h"
#include "SkyDriveTable.h"
#include "TablesProcess.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

/*
 * One upload record, as the scheduler moves it:
 *
 *   waiting (1) --check: its job is current, a link is free--> uploading (2), link taken
 *       (a link still free: the next check is queued at once; a finished upload checks too)
 *       --hash missing--> hash thread --> ask 1100 / 1106 (same sequence number on repeats)
 *       (the local file against what the row recorded, as queued or as hashed: changed --> its
 *        hash dropped and taken again before the ask; emptied --> 7 / 700002)
 *       --farm's go-ahead--> packed (or the earlier archive reused) --> upload worker
 *       (the file no longer what was hashed at the go-ahead or after packing: from the start -->
 *        waiting, hashed afresh; part of it on the farm --> 7 / 700001)
 *       --missing file / hash failed--> 7 / 700000;  packing failed --> 7 / packing result
 *       --no answer to the ask within the ask time-out--> waiting again, link freed
 *
 * The current job: none --first waiting order record, nothing uploading--> start asked (1/198)
 *   --confirmed--> order current;  a project becomes current directly; back to none when the
 *   order is uploaded, its farm goes down or the business link goes down.
 */

namespace {
constexpr int kAskTimeoutSecs = 90;
}

void SendProcess_WebDisk::freeLinkOf(int farmid, const FileUploadMsg_c &msg)
{
    if (!m_loginTable)
        return;
    QDateTime taken;
    const int index = m_loginTable->getUploadLinkOfMsg(farmid, msg, taken);
    if (index != -1)
        m_loginTable->setUploadLinkIdle(farmid, index, true);
}

// --- business link and farms ----------------------------------------------------------------------

void SendProcess_WebDisk::slotOnlineSet_business()
{
    m_businessOnline = 1;
    slotStartTime();
}

void SendProcess_WebDisk::slotOfflineSet_business()
{
    m_businessOnline = 0;
    slotStopTime();
    emit signalDeleteUploadingThreads();
    if (!m_uploadTable)
        return;
    const QString order = m_uploadTable->getCurrentUploadOrderNum();
    const QString project = m_uploadTable->getCurrentUploadProjectNum();
    // Uploading and awaiting the farm's check: neither the chunks' acknowledgements nor the check
    // reply can come now, so both wait again and are asked first after re-login, the rows whose
    // data went ahead of those only asked.
    m_uploadTable->requeueInterrupted(order, project);
    m_uploadTable->setCurrentUploadFarmId(-1);
    CommonFunc::outputLog_Info(QStringLiteral("业务服务器断开连接，所以将当前上传订单号和项目号改为空"));
    m_uploadTable->setCurrentUploadOrderNum(QString());
    m_uploadTable->setCurrentUploadProjectNum(QString());
}

void SendProcess_WebDisk::slotOfflineSet_farm(int farmid)
{
    if (!m_uploadTable || farmid != m_uploadTable->getCurrentUploadFarmId())
        return;
    emit signalDeleteUploadingThreads();
    const QString order = m_uploadTable->getCurrentUploadOrderNum();
    const QString project = m_uploadTable->getCurrentUploadProjectNum();
    if (!order.isEmpty()) {
        m_uploadTable->changeMsgStateByOrderNum(order, UPLOAD_FAILED);
        m_uploadTable->changeMsgErrorByOrderNum(order, FarmUnavailable);
    }
    if (!project.isEmpty()) {
        m_uploadTable->changeMsgStateByProjectNum(project, UPLOAD_FAILED);
        m_uploadTable->changeMsgErrorByProjectNum(project, FarmUnavailable);
    }
    m_uploadTable->setCurrentUploadFarmId(-1);
    CommonFunc::outputLog_Info(QStringLiteral("农场服务器断开连接，所以将当前上传订单号和项目号改为空"));
    m_uploadTable->setCurrentUploadOrderNum(QString());
    m_uploadTable->setCurrentUploadProjectNum(QString());
}

void SendProcess_WebDisk::slotOnlineSet_farm(int farmid)
{
    // A link of the farm logged in again (an upload link or its web-disk link): what a reconnect
    // can cure waits again; a missing file, a refusal or a packing error stays until the user retries.
    if (!m_uploadTable)
        return;
    CommonFunc::outputLog_Info(QStringLiteral("农场连接重新登录，重新排队因断线或超时失败的上传 农场") + QString::number(farmid));
    m_uploadTable->changeFarmStateToState(farmid, UPLOAD_FAILED, UPLOAD_WAITING, reconnectCurableErrors());
}

QList<int> SendProcess_WebDisk::reconnectCurableErrors()
{
    return {FarmUnavailable, OrderNotConfirmed, SendProcess_FileUpload::LinkNotLoggedIn,
            SendProcess_FileUpload::WorkerError + SendOneFile::Stalled};
}

// --- timer --------------------------------------------------------------------------------------

void SendProcess_WebDisk::slotStartTime()
{
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_WebDisk slotStartTime"));
    if (m_uploadTimer) {
        disconnect(m_uploadTimer, &QTimer::timeout, this, &SendProcess_WebDisk::slotTimeOut);
        m_uploadTimer->stop();
        m_uploadTimer->deleteLater();
    }
    m_uploadTimer = new QTimer(this);
    m_uploadTimer->start(m_tickMs);
    connect(m_uploadTimer, &QTimer::timeout, this, &SendProcess_WebDisk::slotTimeOut);
    m_tickCount = 0;
    slotCheckUploadList();
}

void SendProcess_WebDisk::slotStopTime()
{
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_WebDisk slotStopTime"));
    if (!m_uploadTimer)
        return;
    disconnect(m_uploadTimer, &QTimer::timeout, this, &SendProcess_WebDisk::slotTimeOut);
    m_uploadTimer->stop();
    m_uploadTimer->deleteLater();
    m_uploadTimer = nullptr;
}

void SendProcess_WebDisk::slotTimeOut()
{
    if (++m_tickCount <= 2)
        return;
    m_tickCount = 0;
    // An idle queue answers every pass alike: its lines are logged once until something changes.
    QuietPass pass(m_lastPassLines);
    slotCheckUploadList();
    const bool linksTaken = sweepFalselyTakenLinks();
    // Nothing held and no link taken: no pass has work until a row is taken in.
    if (m_uploadTimer && !linksTaken && m_uploadTable && m_uploadTable->getMsgList().isEmpty())
        m_uploadTimer->stop();
}

void SendProcess_WebDisk::wakeTimer()
{
    if (!m_uploadTimer || m_uploadTimer->isActive())
        return;
    m_tickCount = 0;
    m_uploadTimer->start(m_tickMs);
}

bool SendProcess_WebDisk::isTimerAwake() const
{
    return m_uploadTimer && m_uploadTimer->isActive();
}

bool SendProcess_WebDisk::sweepFalselyTakenLinks()
{
    if (!m_uploadTable || !m_loginTable)
        return false;
    const int farm = m_uploadTable->getCurrentUploadFarmId();
    const QList<FarmUploadLink_c> busy = m_loginTable->getBusyUploadLinksWithoutMsg(farm);
    const QList<FileUploadMsg_c> uploading = m_uploadTable->getMsgUploading();
    const QDateTime now = QDateTime::currentDateTime();
    for (const FarmUploadLink_c &link : busy) {
        const FileUploadMsg_c *carried = nullptr;
        for (const FileUploadMsg_c &m : uploading) {
            if (m.uploadFileId == link.uploadMsg.uploadFileId) {
                carried = &m;
                break;
            }
        }
        if (!carried) {
            CommonFunc::outputLog_Info(QStringLiteral("发现假占用") + QStringLiteral(" 农场") + QString::number(farm) + QStringLiteral(" 连接")
                                       + QString::number(link.index) + QStringLiteral(" 文件") + QString::number(link.uploadMsg.uploadFileId));
            m_loginTable->setUploadLinkIdle(farm, link.index, true);
            continue;
        }
        // An ask the farm never answered: the record waits again and its link is freed, so that a
        // later check asks afresh (with the same sequence number).
        const bool working = m_uploadTable->getSendThreadState(carried->localId) != SEND_THREAD_NONE
                             || findChild<GetFileHashThread *>(QStringLiteral("hash-upload-") + QString::number(carried->uploadFileId))
                             || findChild<GetFileZipThread *>(QStringLiteral("zip-") + QString::number(carried->uploadFileId));
        if (!working && link.occupyTime.isValid() && link.occupyTime.secsTo(now) > kAskTimeoutSecs) {
            CommonFunc::outputLog_Info(QStringLiteral("上传询问没有回复，重新排队 fileid=") + QString::number(carried->uploadFileId));
            m_uploadTable->changeMsgStateByFileUploadId(carried->uploadFileId, carried->numtype, carried->farmId, UPLOAD_WAITING);
            m_loginTable->setUploadLinkIdle(farm, link.index, true);
        }
    }
    return !busy.isEmpty();
}

// --- scheduling ---------------------------------------------------------------------------------

void SendProcess_WebDisk::slotCheckUploadList()
{
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_WebDisk slotCheckUploadList"));
    if (!m_businessOnline || !m_uploadTable)
        return;
    const int id = m_uploadTable->getFirstWaitingID();
    if (id == -1) {
        CommonFunc::outputLog_Info(QStringLiteral("没有文件在上传，而且没有文件在等待"));
        return;
    }
    FileUploadMsg_c msg = m_uploadTable->getMsg(id);
    CommonFunc::outputLog_Info(QStringLiteral("检查当前上传表，找到等待上传文件，fileuploadid=") + QString::number(msg.uploadFileId));
    if (msg.farmId == -1) {
        CommonFunc::outputLog_Info(QStringLiteral("等待上传文件，uploadfileid=") + QString::number(msg.uploadFileId)
                                   + QStringLiteral("的农场id是-1，属于脏数据，所以将该上传文件标记为异常"));
        msg.status = UPLOAD_FAILED;
        msg.error = NoFarm;
        m_uploadTable->updateMsg(msg);
        return;
    }
    if (msg.uploadFileId == -1) {   // no ask can name it: it would stay first for good
        CommonFunc::outputLog_Info(QStringLiteral("等待上传文件没有文件id，标记为异常：") + msg.uploadpath);
        msg.status = UPLOAD_FAILED;
        msg.error = FileUploadTable::kErrorNoFileId;
        m_uploadTable->updateMsg(msg);
        emit signalCheckUploadList();
        return;
    }
    if (msg.numtype == 0) {
        if (msg.ordernum == m_uploadTable->getCurrentUploadOrderNum())
            slotSendFileUploadRequest(id);
        else if (m_uploadTable->getUploadingNum() == 0)
            askOrderStart(msg.ordernum);
        return;
    }
    if (msg.projectnum != m_uploadTable->getCurrentUploadProjectNum()) {
        if (m_uploadTable->getUploadingNum() != 0)
            return;
        m_uploadTable->setCurrentUploadProjectNum(msg.projectnum);
        m_uploadTable->setCurrentUploadFarmId(msg.farmId);
    }
    if (m_loginTable && m_loginTable->isLoggedIn_WebDisk(msg.farmId))
        slotSendFileUploadRequest(id);
    else if (m_loginTable && m_loginTable->getFarmIds().contains(msg.farmId))
        // Its farm's links are still coming up (every login starts so): wait for the next check.
        CommonFunc::outputLog_Info(QStringLiteral("农场") + QString::number(msg.farmId) + QStringLiteral("的网盘连接尚未登录，稍后再上传"));
    else
        slotOfflineSet_farm(msg.farmId);
}

void SendProcess_WebDisk::slotSendFileUploadRequest(int nID)
{
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_WebDisk slotSendFileUploadRequest"));
    if (!m_businessOnline || !m_uploadTable || !m_loginTable)
        return;
    FileUploadMsg_c msg = m_uploadTable->getMsg(nID);
    if (msg.uploadFileId == -1)
        return;
    if (msg.numtype == 1 && m_projectTable && m_projectTable->isProjectEnd(msg.projectnum)) {
        m_uploadTable->deleteMsgByProject(msg.projectnum);
        return;
    }
    if (msg.numtype == 0 && m_orderTable && m_orderTable->getOrderByTransId_Online(msg.ordernum).onlineResult == 3) {
        slotStopUploadingByOrder(msg.ordernum);   // its senders first, while their records are still held
        m_uploadTable->deleteMsgByOrder(msg.ordernum);
        return;
    }
    if (!QFileInfo(msg.localpath).isFile()) {
        msg.error = LocalFileMissing;
        msg.status = UPLOAD_FAILED;
        m_uploadTable->updateMsg(msg);
        if (!msg.ordernum.isEmpty())
            emit signalOrderUploadFileNotFound(msg.ordernum, msg.uploadFileId);
        emit signalCheckUploadList();
        return;
    }
    if (!takeSourceAsItIs(msg))
        return;
    const int currentFarm = m_uploadTable->getCurrentUploadFarmId();
    if (msg.farmId != currentFarm) {
        CommonFunc::outputLog_Info(QStringLiteral("文件的农场和当前上传的农场不同 文件的农场id为") + QString::number(msg.farmId)
                                   + QStringLiteral("当前上传的农场id为") + QString::number(currentFarm));
        // Checked again on the next tick, never at once (that loop never ends). With nothing in
        // flight the current job is let go, so that the next check starts it on the file's farm.
        if (m_uploadTable->getUploadingNum() == 0) {
            CommonFunc::outputLog_Info(QStringLiteral("没有文件正在上传，放弃当前上传任务，下次检查时在文件的农场重新开始"));
            m_uploadTable->setCurrentUploadOrderNum(QString());
            m_uploadTable->setCurrentUploadProjectNum(QString());
            m_uploadTable->setCurrentUploadFarmId(-1);
        }
        return;
    }
    QDateTime taken;
    const int held = m_loginTable->getUploadLinkOfMsg(msg.farmId, msg, taken);
    if (held == -1) {
        if (m_loginTable->getFreeUploadLink(msg.farmId) == -1) {
            CommonFunc::outputLog_Info(QStringLiteral("农场") + QString::number(msg.farmId) + QStringLiteral("没有空闲的上传连接"));
            return;
        }
        CommonFunc::outputLog_Info(QStringLiteral("申请占用上传连接，修改状态为正在上传"));
        msg.status = UPLOAD_SENDING;
        if (!m_uploadTable->updateMsg(msg))
            return;   // the row could not be recorded as sending: it stopped with an error
        m_loginTable->occupyUploadLink(msg.farmId, msg);
        // Another idle link takes the next waiting file right after this check, not on a later
        // tick; the chain ends when the links are all taken or nothing waits.
        if (m_loginTable->getFreeUploadLink(msg.farmId) != -1)
            emit signalCheckUploadList();
    } else {
        CommonFunc::outputLog_Info(QStringLiteral("已经占用了上传连接"));
        if (taken.isValid())
            return;
    }
    if (!msg.hashText().isEmpty()) {
        sendFileUploadAsk(msg);
        return;
    }
    startHash(msg);
}

bool SendProcess_WebDisk::takeSourceAsItIs(FileUploadMsg_c &msg)
{
    // The file as the row recorded it (as queued, or as hashed): nothing is sent of a file that
    // is no longer that one under the old hash.
    const UploadSource_e source = uploadSourceState(msg, msg.localpath);
    if (source == UploadSource_e::Emptied) {
        CommonFunc::outputLog_Info(QStringLiteral("上传文件排队后被清空，标记为异常 fileid=") + QString::number(msg.uploadFileId)
                                   + QStringLiteral(" ") + msg.localpath);
        failUpload(msg, SourceEmptied);
        emit signalCheckUploadList();
        return false;
    }
    if (source != UploadSource_e::Changed)
        return true;
    CommonFunc::outputLog_Info(QStringLiteral("上传文件排队后被修改，重新计算哈希 fileid=") + QString::number(msg.uploadFileId)
                               + QStringLiteral(" ") + msg.localpath);
    if (!msg.hashText().isEmpty())
        m_sourceRestarted.insert(sourceKey(msg));   // what the farm may hold of it is the old file
    msg.hash = emptyTransferHash();
    return m_uploadTable->updateMsg(msg);
}

void SendProcess_WebDisk::startHash(FileUploadMsg_c msg)
{
    // The row records the file as it is hashed: the hash is checked against it when it is back.
    stampUploadSource(msg, msg.localpath);
    if (!m_uploadTable->updateMsg(msg))
        return;   // the row could not be recorded: it stopped with an error
    auto *hash = new GetFileHashThread(msg, this);
    connect(hash, QOverload<FileUploadMsg_c>::of(&GetFileHashThread::signalGetFileHash), this, &SendProcess_WebDisk::slotGetFileHash);
    connect(hash, &GetFileHashThread::finished, hash, &QObject::deleteLater);
    hash->start(QThread::InheritPriority);
}

void SendProcess_WebDisk::failUpload(FileUploadMsg_c record, int error)
{
    record.status = UPLOAD_FAILED;
    record.error = error;
    m_uploadTable->updateMsg(record);
    freeLinkOf(record.farmId, record);
    m_sourceRestarted.remove(sourceKey(record));
    m_sourceMoves.remove(sourceKey(record));
}

QString SendProcess_WebDisk::sourceKey(const FileUploadMsg_c &msg)
{
    return QStringLiteral("%1/%2/%3").arg(msg.uploadFileId).arg(msg.numtype).arg(msg.farmId);
}

bool SendProcess_WebDisk::sourceMovedOn(const FileUploadMsg_c &msg)
{
    const UploadSource_e source = uploadSourceState(msg, msg.localpath);
    if (source == UploadSource_e::Same)
        return false;
    FileUploadMsg_c record = m_uploadTable->getMsgByUploadFileId(msg.uploadFileId, msg.numtype, msg.farmId);
    if (record.filename.isEmpty())
        return true;
    const QString id = QString::number(msg.uploadFileId);
    if (source == UploadSource_e::Missing) {
        CommonFunc::outputLog_Info(QStringLiteral("上传文件已不存在 fileid=") + id);
        failUpload(record, LocalFileMissing);
    } else if (source == UploadSource_e::Emptied) {
        CommonFunc::outputLog_Info(QStringLiteral("上传文件哈希后被清空，标记为异常 fileid=") + id);
        failUpload(record, SourceEmptied);
    } else if (msg.completeSize > 0 || ++m_sourceMoves[sourceKey(record)] >= kSourceHashAttempts) {
        // The farm holds the first part of what was hashed (the rest of another file would not
        // fit it), or the file is being written all the time.
        CommonFunc::outputLog_Info(QStringLiteral("上传文件在部分数据发送后或反复被修改，标记为异常 fileid=") + id + QStringLiteral(" 已发送=")
                                   + QString::number(msg.completeSize));
        failUpload(record, SourceChanged);
    } else {
        // Nothing of it went: it waits again and is hashed afresh at its turn.
        CommonFunc::outputLog_Info(QStringLiteral("上传文件哈希后被修改，重新计算哈希后再上传 fileid=") + id);
        if (!record.zipPath.isEmpty() && QFile::exists(record.zipPath))
            QFile::remove(record.zipPath);
        record.status = UPLOAD_WAITING;
        record.hash = emptyTransferHash();
        record.zipSize = 0;
        m_uploadTable->updateMsg(record);
        freeLinkOf(record.farmId, record);
    }
    emit signalCheckUploadList();
    return true;
}

void SendProcess_WebDisk::sendFileUploadAsk(FileUploadMsg_c msg)
{
    if (!m_businessOnline || !m_uploadTable)
        return;
    const QString idText = msg.numtype == 0 ? msg.ordernum : (msg.numtype == 1 ? msg.projectnum : QString());
    // The size of what was hashed; a row of an older client knows only the file as it is now.
    const QFileInfo local(msg.localpath);
    const qint64 size = msg.filemtime != 0 ? msg.filesize : (local.isFile() ? local.size() : 0);
    JsonBody body;
    body.setText(msg.numtype == 0 ? QStringLiteral("orderId") : QStringLiteral("projectId"), idText);
    body.setText(QStringLiteral("hash"), msg.hashText());
    body.setNumber(QStringLiteral("type"), 0);
    body.setNumber(QStringLiteral("orderType"), msg.numtype);
    body.setText(QStringLiteral("path"), msg.uploadpath);
    body.setNumber(QStringLiteral("size"), size);
    body.setNumber(QStringLiteral("fileId"), msg.uploadFileId);
    body.setNumber(QStringLiteral("operation"), 1);
    const QByteArray bytes = body.toBytes();
    JsonBody logged = body;   // the digest stays out of the log
    logged.setText(QStringLiteral("hash"), QStringLiteral("***"));
    CommonFunc::outputLog_Info(QStringLiteral("上传查询") + logged.toText());
    const int cmd = msg.numtype == 0 ? 1100 : 1106;
    int sn = -1;
    emitRequest(proto::upload::kModule, cmd, bytes, m_uploadTable->getCurrentUploadFarmId(), &sn, msg.sn);
    msg.sn = sn;
    msg.filesize = size;
    // Only what the ask changed: the farm's answer may have been handled already (a go-ahead's
    // start point, a failure), and this copy of the row is older than that.
    m_uploadTable->changeMsgAsked(msg);
    if (m_loginTable)
        m_loginTable->setUploadLinkMsg(msg.farmId, msg);
}

void SendProcess_WebDisk::slotGetFileHash(FileUploadMsg_c msg)
{
    if (!m_uploadTable || !m_loginTable)
        return;
    QDateTime taken;
    if (m_loginTable->getUploadLinkOfMsg(m_uploadTable->getCurrentUploadFarmId(), msg, taken) == -1) {
        CommonFunc::outputLog_Info(QStringLiteral("上传文件没有对应的上传连接"));
        return;
    }
    FileUploadMsg_c record = m_uploadTable->getMsgByUploadFileId(msg.uploadFileId, msg.numtype, msg.farmId);
    if (record.filename.isEmpty())
        return;
    if (msg.hashText().isEmpty()) {   // missing or unreadable: an error, never the digest of nothing
        CommonFunc::outputLog_Info(QStringLiteral("上传文件无法读取，fileid=") + QString::number(msg.uploadFileId));
        failUpload(record, LocalFileMissing);
        if (!record.ordernum.isEmpty())
            emit signalOrderUploadFileNotFound(record.ordernum, record.uploadFileId);
        emit signalCheckUploadList();
        return;
    }
    // The file moved on while it was read: that digest is of no one file. Hashed again, a few times.
    if (uploadSourceState(msg, msg.localpath) != UploadSource_e::Same) {
        const int moving = ++m_sourceMoves[sourceKey(record)];
        if (moving >= kSourceHashAttempts) {
            CommonFunc::outputLog_Info(QStringLiteral("上传文件一直在被修改，标记为异常 fileid=") + QString::number(msg.uploadFileId));
            failUpload(record, SourceChanged);
            emit signalCheckUploadList();
            return;
        }
        CommonFunc::outputLog_Info(QStringLiteral("上传文件在计算哈希时被修改，重新计算 fileid=") + QString::number(msg.uploadFileId));
        startHash(record);
        return;
    }
    record.hash = msg.hash;
    record.filesize = msg.filesize;   // what the digest is of
    record.filemtime = msg.filemtime;
    m_uploadTable->updateMsg(record);
    sendFileUploadAsk(record);
}

void SendProcess_WebDisk::slotRecvFileUploadRequest(FileUploadMsg_c msg)
{
    if (!m_uploadTable)
        return;
    // A farm holding part of a file that changed since it was asked before holds the old file.
    if (m_sourceRestarted.contains(sourceKey(msg)) && msg.completeSize > 0) {
        CommonFunc::outputLog_Info(QStringLiteral("上传文件已被修改，但服务器已有旧文件的部分数据，标记为异常 fileid=")
                                   + QString::number(msg.uploadFileId));
        FileUploadMsg_c record = m_uploadTable->getMsgByUploadFileId(msg.uploadFileId, msg.numtype, msg.farmId);
        if (!record.filename.isEmpty())
            failUpload(record, SourceChanged);
        emit signalCheckUploadList();
        return;
    }
    m_sourceRestarted.remove(sourceKey(msg));
    if (msg.completeSize > 0) {
        // Started afresh by the user after its file changed: what the farm holds is of the old
        // file, so the new one goes from its first byte.
        FileUploadMsg_c record = m_uploadTable->getMsgByUploadFileId(msg.uploadFileId, msg.numtype, msg.farmId);
        if (!record.filename.isEmpty() && record.error == SourceChanged) {
            CommonFunc::outputLog_Info(QStringLiteral("上传文件已重新开始，服务器上的旧数据不再续传，从头上传 fileid=")
                                       + QString::number(msg.uploadFileId) + QStringLiteral(" 服务器已有=")
                                       + QString::number(msg.completeSize));
            record.completeSize = 0;
            record.error = 0;
            m_uploadTable->updateMsg(record);
            msg.completeSize = 0;
            msg.error = 0;
        }
    }
    if (sourceMovedOn(msg))
        return;
    msg.zipPath = GetFileZipThread::zipPathFor(msg.farmId, msg.uploadFileId);
    m_uploadTable->changeMsgZipPath(msg);
    const QFileInfo zip(msg.zipPath);
    const QFileInfo source(msg.localpath);
    // Left by an earlier attempt: reused only when packed after the file last changed, not empty,
    // and of the size this record knows (when it knows one); otherwise packed afresh.
    const bool reusable = zip.isFile() && zip.size() > 0 && zip.lastModified() >= source.lastModified()
                          && (msg.zipSize <= 0 || zip.size() == msg.zipSize);
    if (reusable) {
        msg.zipSize = zip.size();
        m_uploadTable->changeMsgZipSize(msg);
        m_sourceMoves.remove(sourceKey(msg));
        emit signalRecvFileUploadRequest(msg);
        return;
    }
    if (zip.exists()) {
        CommonFunc::outputLog_Info(QStringLiteral("旧的压缩文件已过期，重新压缩 fileid=") + QString::number(msg.uploadFileId));
        QFile::remove(msg.zipPath);
    }
    // The packed copy needs about the file's size in the packing folder.
    const quint64 free = DownloadPaths::freeSpaceFor(msg.zipPath);
    if (source.size() >= static_cast<qint64>(qMin<quint64>(free, quint64(std::numeric_limits<qint64>::max())))) {
        CommonFunc::outputLog_Info(QStringLiteral("压缩目录空间不足，fileid=") + QString::number(msg.uploadFileId)
                                   + QStringLiteral(" 文件大小=") + QString::number(source.size())
                                   + QStringLiteral(" 剩余空间=") + QString::number(free));
        FileUploadMsg_c record = m_uploadTable->getMsgByUploadFileId(msg.uploadFileId, msg.numtype, msg.farmId);
        if (!record.filename.isEmpty()) {
            record.status = UPLOAD_FAILED;
            record.error = NoRoomToPack;
            m_uploadTable->updateMsg(record);
            freeLinkOf(record.farmId, record);
        }
        emit signalCheckUploadList();
        return;
    }
    auto *pack = new GetFileZipThread(msg, 0, this);
    connect(pack, &GetFileZipThread::signalGetFileZip, this, &SendProcess_WebDisk::slotGetFileZip);
    connect(pack, &GetFileZipThread::finished, pack, &QObject::deleteLater);
    pack->start(QThread::InheritPriority);
}

void SendProcess_WebDisk::slotGetFileZip(FileUploadMsg_c msg, int result)
{
    if (!m_uploadTable)
        return;
    FileUploadMsg_c record = m_uploadTable->getMsgByUploadFileId(msg.uploadFileId, msg.numtype, msg.farmId);
    if (record.filename.isEmpty())
        return;
    const QFileInfo zip(record.zipPath.isEmpty() ? msg.zipPath : record.zipPath);
    if (result == 0 && !zip.isFile())
        result = 210000;   // reported packed, yet no archive: a failure, not a silent stall
    if (result != 0) {
        CommonFunc::outputLog_Info(QStringLiteral("压缩文件失败，fileid=") + QString::number(record.uploadFileId));
        record.status = UPLOAD_FAILED;
        record.error = result;
        m_uploadTable->updateMsg(record);
        freeLinkOf(record.farmId, record);
        emit signalCheckUploadList();
        return;
    }
    // Packed while it changed: the archive is not what was hashed.
    if (sourceMovedOn(record)) {
        QFile::remove(zip.filePath());
        return;
    }
    record.zipPath = zip.filePath();
    record.zipSize = zip.size();
    record.completeSize = msg.completeSize;   // the go-ahead's start, which the row may no longer hold
    m_uploadTable->changeMsgZipSize(record);
    m_sourceMoves.remove(sourceKey(record));   // what goes is what was hashed
    emit signalRecvFileUploadRequest(record);
}

void SendProcess_WebDisk::slotUploadFinished(int farmid, FileUploadMsg_c msg)
{
    freeLinkOf(farmid, msg);
    slotCheckUploadList();
}

void SendProcess_WebDisk::slotUploadRequestError(int farmid, FileUploadMsg_c msg)
{
    freeLinkOf(farmid, msg);
    slotCheckUploadList();
}

void SendProcess_WebDisk::slotRecvFileUploadError(int id)
{
    CommonFunc::outputLog_Info(QStringLiteral("从服务器得知，文件上传过程出现异常！"));
    emit signalDeleteUploadThread(id);
    if (!m_uploadTable)
        return;
    const FileUploadMsg_c msg = m_uploadTable->getMsg(id);
    if (!msg.filename.isEmpty())
        freeLinkOf(msg.farmId, msg);
}

void SendProcess_WebDisk::askOrderStart(const QString &ordernum)
{
    // One order waits for its start confirmation at a time: asked again with back-off (after 1,
    // 2, 4 ... checks), and after the last unanswered ask only that order fails, so that the
    // queue goes on with the next one.
    if (m_orderAsk.order != ordernum) {
        m_orderAsk = OrderAsk();
        m_orderAsk.order = ordernum;
    }
    if (m_orderAsk.waitChecks > 0) {
        --m_orderAsk.waitChecks;
        CommonFunc::outputLog_Info(QStringLiteral("等待订单开始上传确认 ") + ordernum);
        return;
    }
    if (m_orderAsk.attempts >= kOrderAskAttempts) {
        CommonFunc::outputLog_Info(QStringLiteral("订单开始上传没有确认，已询问") + QString::number(m_orderAsk.attempts)
                                   + QStringLiteral("次，标记为异常 ") + ordernum);
        m_uploadTable->changeMsgStateByOrderNum(ordernum, UPLOAD_FAILED);
        m_uploadTable->changeMsgErrorByOrderNum(ordernum, OrderNotConfirmed);
        m_orderAsk = OrderAsk();
        emit signalCheckUploadList();
        return;
    }
    m_orderAsk.waitChecks = (1 << m_orderAsk.attempts) - 1;
    ++m_orderAsk.attempts;
    emit signalSendOrderStartUpload(ordernum);
}

void SendProcess_WebDisk::slotOrderStartUploadConfirm(QString strOrderNum, int nFarmId)
{
    if (!m_uploadTable || !m_loginTable)
        return;
    if (m_orderAsk.order == strOrderNum)
        m_orderAsk = OrderAsk();
    m_uploadTable->setOrderFarmId(strOrderNum, nFarmId);
    if (m_loginTable->hasLoggedInUploadLink(nFarmId)) {
        m_uploadTable->changeOrderStateToState(strOrderNum, UPLOAD_FAILED, UPLOAD_WAITING);
        CommonFunc::outputLog_Info(QStringLiteral("订单开始上传确认，所以将当前上传订单号改为当前订单号") + strOrderNum);
        m_uploadTable->setCurrentUploadOrderNum(strOrderNum);
        m_uploadTable->setCurrentUploadFarmId(nFarmId);
        if (m_orderSpeedTimer.isActive())
            m_orderSpeedTimer.stop();
        disconnect(&m_orderSpeedTimer, &QTimer::timeout, this, &SendProcess_WebDisk::slotOrderSpeed);
        connect(&m_orderSpeedTimer, &QTimer::timeout, this, &SendProcess_WebDisk::slotOrderSpeed);
        m_orderSpeedTimer.start(4000);
        m_lastUploadedSize = m_orderTable ? m_orderTable->getUploadedSize(strOrderNum) : 0;
    } else {
        m_uploadTable->changeMsgStateByOrderNum(strOrderNum, UPLOAD_FAILED);
        m_uploadTable->changeMsgErrorByOrderNum(strOrderNum, FarmUnavailable);
        CommonFunc::outputLog_Info(QStringLiteral("农场不可用或者农场未登陆，所以将当前上传订单号改为空，农场id为") + QString::number(nFarmId));
        m_uploadTable->setCurrentUploadOrderNum(QString());
        m_uploadTable->setCurrentUploadFarmId(-1);
    }
}

void SendProcess_WebDisk::slotOrderSpeed()
{
    if (!m_uploadTable || !m_orderTable)
        return;
    const QString order = m_uploadTable->getCurrentUploadOrderNum();
    if (order.isEmpty())
        return;
    const qint64 total = m_orderTable->getUploadTotalSize(order);
    const qint64 uploaded = m_orderTable->getUploadedSize(order);
    const qint64 speed = uploaded > m_lastUploadedSize ? (uploaded - m_lastUploadedSize) / 4 : 0;
    m_lastUploadedSize = uploaded;
    emit signalSendOrderSpeed(order, total, uploaded, speed, 1);
    const int state = m_orderTable->getOrderUploadState(order);
    if (state == ORDER_UPLOAD_NOTHING_TO_SEND || state == ORDER_UPLOAD_COMPLETE) {
        CommonFunc::outputLog_Info(QStringLiteral("订单已经上传完毕，所以将当前上传订单号改为空"));
        m_uploadTable->setCurrentUploadOrderNum(QString());
        m_uploadTable->setCurrentUploadFarmId(-1);
    }
}

void SendProcess_WebDisk::slotStopUploadingByOrder(QString ordernum)
{
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_WebDisk slotStopUploadingByOrder"));
    if (!m_uploadTable)
        return;
    for (const FileUploadMsg_c &msg : m_uploadTable->getMsgUploading()) {
        if (msg.ordernum != ordernum)
            continue;
        emit signalDeleteUploadThread(msg.localId);
        m_uploadTable->deleteMsg(msg.localId);
    }
}
