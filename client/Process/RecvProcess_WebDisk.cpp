#include "RecvProcess_WebDisk.h"

#include "CommonFunc.h"
#include "FarmLink_c.h"
#include "FileUploadTable.h"
#include "IOByTcp.h"
#include "LoginTable.h"
#include "PackageHead.h"
#include "ProjectTable.h"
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
 *       |                                    (a negative start point: failed, link freed)
 *       --already there (110004/110604)--> complete
 *       --110008/110608--> waiting for the farm's check;  --110005/110605--> record removed
 *       --110002--> web disk full (record unchanged);     --any other--> failed, state kept
 *   chunk acknowledgement --failure--> failed, worker stopped
 *   end check --110200/110800--> complete;  --any other--> failed, hash cleared
 *   (the packed archive is deleted at the end check either way)
 */

namespace {

struct UploadReply
{
    qint64 fileId = -1;
    qint64 startPoint = 0;
    bool hasStart = false;
    int operation = -1;
};

UploadReply readUploadReply(const QByteArray &body)
{
    UploadReply r;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return r;
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("fileId")).isDouble())
        r.fileId = static_cast<qint64>(o.value(QStringLiteral("fileId")).toDouble());
    if (o.value(QStringLiteral("startPoint")).isDouble()) {
        r.startPoint = static_cast<qint64>(o.value(QStringLiteral("startPoint")).toDouble());
        r.hasStart = true;
    }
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
    if (!m_link || m_attached.contains(m_link))
        return;
    connect(m_link, &IOByTcp::signalRecvPackage, this, &RecvProcess_WebDisk::slotRecvPackage_WebDisk);
    m_attached.append(m_link);
}

void RecvProcess_WebDisk::slotSetFarmLinkDisconnected(FarmLink_c farmlink)
{
    m_link = farmlink.ioByTcp_WebDisk;
    if (!m_link)
        return;
    disconnect(m_link, &IOByTcp::signalRecvPackage, this, &RecvProcess_WebDisk::slotRecvPackage_WebDisk);
    m_attached.removeAll(m_link);
}

void RecvProcess_WebDisk::slotRecvPackage_WebDisk(QByteArray package, qlonglong length, int farmid, int index)
{
    Q_UNUSED(index)
    const QByteArray copy = package.left(static_cast<int>(length));
    RecvPackageHead_c head;
    if (!head.fromByteArray(copy))
        return;
    if (head.nModule == 10 && head.nCmd == 1001)
        emit signalRecvLoginData_WebDisk(copy, farmid);
    processPackage(copy, copy.size(), farmid);
}

void RecvProcess_WebDisk::processPackage(QByteArray package, qint64 length, int farmid)
{
    RecvPackageHead_c head;
    if (!head.fromByteArray(package))
        return;
    const int sn = head.nSn;
    auto snIs = [sn](int stored) { return sn == stored; };
    switch (head.nModule) {
    case 11:
        processRecvedUploadFilePackage(sn, package, length, farmid);
        return;
    case 13:
        if (!m_skyDrive)
            return;
        switch (head.nCmd) {
        case 1301:
            if (snIs(m_skyDrive->getSn_Online())) {
                emit signalRecvSkyDriveData(package, farmid);
                qDebug() << "收到查询网盘列表回复：" << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            }
            return;
        case 1302:
            if (snIs(m_skyDrive->getSn_RemoveOnline()))
                emit signalRecvSkyDriveData(package, farmid);
            else if (snIs(m_skyDrive->getSn_RemoveOffline()))
                emit signalRecvSkyDriveData_offline(package, farmid);
            return;
        case 1304:
        case 423:
            emit signalRecvSkyDriveData(package, farmid);
            return;
        case 1306:
            if (m_skyDrive->getFileIdFromSn_RestoreRecycle(sn) != -1)
                emit signalRecvSkyDriveData(package, farmid);
            return;
        case 6:
            if (m_skyDrive->getFileIdFromSn_DeleteRecycle(sn) != -1)
                emit signalRecvSkyDriveData(package, farmid);
            return;
        case 420:
            if (snIs(m_skyDrive->getSn_Offline()))
                emit signalRecvSkyDriveData_offline(package, farmid);
            else if (snIs(m_skyDrive->getSn_OfflineResult()))
                emit signalRecvSkyDriveData_offline_result(package, farmid);
            return;
        case 427:
            if (snIs(m_skyDrive->getSn_ProjectFileId()))
                emit signalRecvSkyDriveData_offline(package, farmid);
            return;
        case 428:
            if (snIs(m_skyDrive->getSn_ProjectFileId()))
                emit signalRecvSkyDriveData_offline_result(package, farmid);
            return;
        default:
            return;
        }
    case 14:
        switch (head.nCmd) {
        case 1401:
            if (m_projects && snIs(m_projects->getSn_MayaDrivers()))
                emit signalRecvSkyDriveData(package, farmid);
            return;
        case 1402:
            if (m_projects && snIs(m_projects->getSn_CreateMayaDriver()))
                emit signalRecvSkyDriveData(package, farmid);
            return;
        case 1403:
            if (m_projects && snIs(m_projects->getSn_DeleteMayaDrivers()))
                emit signalRecvSkyDriveData(package, farmid);
            return;
        case 1404:
            if (m_skyDrive && snIs(m_skyDrive->getSn_RemoveOffline()))
                emit signalRecvSkyDriveData_offline(package, farmid);
            return;
        default:
            return;
        }
    case 255:
        switch (head.nCmd) {
        case 6: emit signalRecvAccountData(package); return;
        case 5: emit signalRecvAnnouncementData(package); return;
        case 3: emit signalRecvMsgCenterData(package); return;
        case 4: emit signalRecvMsgDel(package); return;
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
    case 1100: onAskReply(1100, state, r.fileId, 0, r.startPoint, r.hasStart, r.operation, farmid); break;
    case 1106: onAskReply(1106, state, r.fileId, 1, r.startPoint, r.hasStart, r.operation, farmid); break;
    case 1101: onChunkAck(state, 110100, r.fileId, 0, farmid); break;
    case 1107: onChunkAck(state, 110700, r.fileId, 1, farmid); break;
    case 1102: onEndCheck(1102, state, r.fileId, 0, farmid); break;
    case 1108: onEndCheck(1108, state, r.fileId, 1, farmid); break;
    case 1105: emit signalRecvUploadProjectFileData(package, farmid); break;
    case 1109: emit signalRecvUploadCancel(package, farmid); break;
    default: break;
    }
}

void RecvProcess_WebDisk::onAskReply(int cmd, int state, qint64 fileId, int kind, qint64 startPoint, bool hasStart,
                                     int operation, int farmid)
{
    const bool online = cmd == 1100;
    const int goState = online ? 110003 : 110603;
    const int haveState = online ? 110004 : 110604;
    const int checkState = online ? 110008 : 110608;
    const int unknownState = online ? 110005 : 110605;
    const QString notFound = (!online && state == goState) ? QStringLiteral("收到的文件id在本地没有找到对应文件(线下)")
                                                           : QStringLiteral("收到的文件id在本地没有找到对应文件");
    if (state == unknownState)
        CommonFunc::outputLog_Info(QStringLiteral("文件id不存在，所以删除"));

    const bool fromDataBase = state == haveState || (!online && state != goState && state != checkState && state != unknownState);
    FileUploadMsg_c msg = fromDataBase ? m_uploadTable->getMsgByUploadFildIdFromDataBase(fileId, kind, farmid)
                                       : m_uploadTable->getMsgByUploadFileId(fileId, kind, farmid);
    if (msg.filename.isEmpty()) {
        CommonFunc::outputLog_Info(notFound);
        return;
    }
    auto reportError = [&] { emit signalUploadRequestError(farmid, msg); };
    auto fail = [&](int error) {
        msg.status = 7;
        msg.error = error;
        m_uploadTable->updateMsg(msg);
    };

    if (state == goState) {
        if (operation != 1)
            return;
        if (hasStart && startPoint < 0) {   // no position before the file's start: failed, not stalled
            CommonFunc::outputLog_Info(QStringLiteral("服务器给出的上传起始位置无效 fileid=") + QString::number(fileId)
                                       + QStringLiteral(" startPoint=") + QString::number(startPoint));
            reportError();
            fail(kBadStartPoint);
            return;
        }
        CommonFunc::outputLog_Info(QStringLiteral("文件开始上传"));
        m_uploadTable->changeMsgCompleteSize(fileId, kind, farmid, startPoint);
        msg.completeSize = startPoint;
        emit signalRecvFileUploadRequest(msg);
    } else if (state == haveState) {
        if (online ? operation == 1 : true)
            emit signalUploadFinished(farmid, msg);
        msg.status = 4;
        msg.error = 0;   // whatever held it up before is over
        msg.completeSize = msg.filesize;
        msg.completetime = transferTimeNow();
        m_uploadTable->updateMsg(msg);
    } else if (state == checkState) {
        reportError();
        m_uploadTable->changeMsgStateByFileUploadId(fileId, kind, farmid, 3);
    } else if (state == unknownState) {
        reportError();
        m_uploadTable->deleteMsg(msg.localId);
    } else if (online && state == 110002) {
        reportError();
        emit signalSkyDriveFull(msg.ordernum);
    } else {
        reportError();
        fail(state);
    }
}

void RecvProcess_WebDisk::onChunkAck(int state, int okState, qint64 fileId, int kind, int farmid)
{
    FileUploadMsg_c msg = m_uploadTable->getMsgByUploadFileId(fileId, kind, farmid);
    if (msg.filename.isEmpty() || state == okState)
        return;
    emit signalRecvFileUploadError(msg.localId);
    msg.status = 7;
    msg.error = state;
    m_uploadTable->updateMsg(msg);
}

void RecvProcess_WebDisk::onEndCheck(int cmd, int state, qint64 fileId, int kind, int farmid)
{
    FileUploadMsg_c msg = m_uploadTable->getMsgByUploadFileId(fileId, kind, farmid);
    if (msg.filename.isEmpty())
        return;
    if (!msg.zipPath.isEmpty() && QFile::exists(msg.zipPath))
        QFile::remove(msg.zipPath);
    const int okState = cmd == 1102 ? 110200 : 110800;
    const int badState = cmd == 1102 ? 110202 : 110802;
    if (state == okState) {
        qDebug() << "哈希比对正确!!";
        msg.status = 4;
        msg.error = 0;   // a wait for the farm (300000) or an earlier failure is over
        msg.completetime = transferTimeNow();
    } else {
        if (state == badState)
            qDebug() << "哈希比对不正确!!";
        else if (cmd == 1108)
            qDebug() << "哈希比对异常!!";
        msg.status = 7;
        msg.hash = emptyTransferHash();
        msg.error = state;
    }
    m_uploadTable->updateMsg(msg);
}
