#include "CtrlSkyDrive_offline_result.h"

#include "CommonFunc.h"
#include "DiskDownloads.h"
#include "ProjectDiskListing.h"
#include "ProjectTable.h"
#include "Protocol.h"
#include "ReplyReader.h"
#include "SkyDriveTable.h"
#include "TablesProcess.h"

#include <QDebug>

CtrlSkyDrive_offline_result::CtrlSkyDrive_offline_result(QObject *parent)
    : QObject(parent)
{
}

void CtrlSkyDrive_offline_result::slotRecvSkyDriveData(QByteArray data, int farmid)
{
    CommonFunc::outputLog_Info(QStringLiteral("CtrlSkyDrive_offline_result::slotRecvSkyDriveData"));
    SkyDriveTable *disk = m_pTablesProcess ? m_pTablesProcess->getSkyDriveTable() : nullptr;
    if (!disk)
        return;
    const Reply_c reply = readReply(data);
    if (!reply.ok) {
        emit signalRecvDataErr_OfflineSkyDrive(projectdisk::kNotFound);
        return;
    }
    if (reply.cmd() == proto::webDisk::kListOffline.cmd) {
        onListing(reply, farmid);
        return;
    }
    if (reply.cmd() != proto::webDisk::kResultDiskId.cmd || reply.sn() != disk->getSn_ProjectResultFileId())
        return;
    const qint64 id = reply.state() == projectdisk::kResultDiskIdFound ? projectdisk::rootIdOf(reply) : -1;
    if (id < 0) {
        emit signalRecvDataErr_OfflineSkyDrive(projectdisk::kNotFound);
        return;
    }
    ProjectTable *projects = m_pTablesProcess->getProjectTable();
    const QString number = disk->getProjectNum_ProjectResultFileId();
    RecvProjectList_c project = projects ? projects->getProject(number) : RecvProjectList_c();
    if (project.PROJECT_SEQ_ID.isEmpty())
        project.PROJECT_SEQ_ID = number;
    emit signalRecvProjectResultId(project, id, farmid);
}

void CtrlSkyDrive_offline_result::onListing(const Reply_c &reply, int farmid)
{
    SkyDriveTable *disk = m_pTablesProcess->getSkyDriveTable();
    if (reply.sn() != disk->getSn_OfflineResult())
        return;
    if (reply.state() != projectdisk::kListed) {
        emit signalRecvDataErr_OfflineSkyDrive(projectdisk::kNotFound);
        return;
    }
    qDebug() << reply.head.i64Value;
    const QString path = disk->getPath_OfflineResult();
    const projectdisk::Listing_c listing = projectdisk::readListing(reply.body, path, farmid);
    if (!listing.ok) {
        emit signalRecvDataErr_OfflineSkyDrive(projectdisk::kNotFound);
        return;
    }
    for (const SkyDrivePath_c &folder : listing.folders)
        disk->addPath_OfflineResult(folder.path, folder.id, folder.type, folder.farmId);
    disk->replaceFileList_OfflineResult(listing.files);
    emit signalRecvData_OfflineSkyDrive(path, listing.files, projectdisk::replyDate(reply));
}

void CtrlSkyDrive_offline_result::slotInitProjectInfo(RecvProjectList_c project)
{
    emit signalInitProjectInfo(project);
}

void CtrlSkyDrive_offline_result::slotSendSkyDriveRequest_Offline(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, int farmid)
{
    emit signalSendSkyDriveRequest_Offline(fileid, fileordir, usertype, filetype, sortfield, orderby, searchfield, searchvalue, fullmatch, farmid);
}

void CtrlSkyDrive_offline_result::slotDelete_offlineSkyDrive(RecvWebDiskFile_c file)
{
    // The result disk offers no deletion: its page never asks, and a request would have no answer here.
    CommonFunc::outputLog_Info(QStringLiteral("结果网盘不删除文件：") + file.name);
}

void CtrlSkyDrive_offline_result::slotDownload_OfflineSkyDrive(qint64 id, QString strDownloadLocalPath, int fileordir)
{
    SkyDriveTable *disk = m_pTablesProcess ? m_pTablesProcess->getSkyDriveTable() : nullptr;
    RecvWebDiskFile_c entry;
    if (disk)
        disk->getFile_OfflineResult(id, fileordir, entry);
    FileDownloadMsg_c msg;
    msg.id = id;
    msg.localpath = strDownloadLocalPath;
    msg.type = fileordir == 0 ? 1 : 0;
    msg.onoroff = 1;
    msg.farmId = entry.farmID;
    diskdownloads::queueOne(this, m_pTablesProcess ? m_pTablesProcess->m_pFileDownloadTable : nullptr, msg, m_strUserName);
}

void CtrlSkyDrive_offline_result::slotDownload_batch(QList<FileDownloadMsg_c> list)
{
    diskdownloads::queueBatch(this, m_pTablesProcess ? m_pTablesProcess->m_pFileDownloadTable : nullptr, list, m_strUserName);
}

void CtrlSkyDrive_offline_result::slotSendGetProjectResultId(QString projectnum)
{
    emit signalSendGetProjectResultId(projectnum);
}
