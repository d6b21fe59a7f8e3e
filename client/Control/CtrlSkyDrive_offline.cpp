#include "CtrlSkyDrive_offline.h"

#include "CommonFunc.h"
#include "DiskDownloads.h"
#include "ProjectDiskListing.h"
#include "ProjectTable.h"
#include "Protocol.h"
#include "ReplyReader.h"
#include "SkyDriveTable.h"
#include "TablesProcess.h"

#include <QDebug>

CtrlSkyDrive_offline::CtrlSkyDrive_offline(QObject *parent)
    : QObject(parent)
{
}

void CtrlSkyDrive_offline::slotRecvSkyDriveData(QByteArray data, int farmid)
{
    SkyDriveTable *disk = m_pTablesProcess ? m_pTablesProcess->getSkyDriveTable() : nullptr;
    if (!disk)
        return;
    const Reply_c reply = readReply(data);
    if (!reply.ok) {
        // Only listings come here unasked for their header: the one out has failed.
        emit signalRecvDataErr_OfflineSkyDrive(projectdisk::kNotFound);
        return;
    }
    const int sn = reply.sn();
    switch (reply.cmd()) {
    case proto::webDisk::kListOffline.cmd:
        onListing(data, farmid);
        return;
    case proto::webDisk::kProjectDiskId.cmd: {
        if (sn != disk->getSn_ProjectFileId())
            return;
        const qint64 id = reply.state() == projectdisk::kDiskIdFound ? projectdisk::rootIdOf(reply) : -1;
        if (id < 0) {
            // No root folder to list: the page stops waiting.
            emit signalRecvDataErr_OfflineSkyDrive(projectdisk::kNotFound);
            return;
        }
        ProjectTable *projects = m_pTablesProcess->getProjectTable();
        const QString number = disk->getProjectNum_ProjectFileId();
        RecvProjectList_c project = projects ? projects->getProject(number) : RecvProjectList_c();
        if (project.PROJECT_SEQ_ID.isEmpty())
            project.PROJECT_SEQ_ID = number;
        emit signalRecvProjectId(project, id, farmid);
        return;
    }
    case proto::mayaDrive::kDeleteFile.cmd:
        CommonFunc::outputLog_Info(QStringLiteral("recvHead.nCmd == RECV_CMD_MAYA_DRIVERS_DELETEFILE"));
        if (sn == disk->getSn_RemoveOffline())
            emit signalRecvRemoveResult_OfflineSkyDrive(reply.state());
        return;
    default:
        return;
    }
}

void CtrlSkyDrive_offline::onListing(const QByteArray &data, int farmid)
{
    SkyDriveTable *disk = m_pTablesProcess->getSkyDriveTable();
    const Reply_c reply = readReply(data);
    // Only the answer to the latest listing counts, a failure too.
    if (reply.sn() != disk->getSn_Offline())
        return;
    if (reply.state() != projectdisk::kListed) {
        emit signalRecvDataErr_OfflineSkyDrive(projectdisk::kNotFound);
        return;
    }
    qDebug() << reply.head.i64Value;
    const QString path = disk->getPath_Offline();
    const projectdisk::Listing_c listing = projectdisk::readListing(reply.body, path, farmid);
    if (!listing.ok) {
        emit signalRecvDataErr_OfflineSkyDrive(projectdisk::kNotFound);
        return;
    }
    for (const SkyDrivePath_c &folder : listing.folders)
        disk->addPath_Offline(folder.path, folder.id, folder.type, folder.farmId);
    disk->replaceFileList_Offline(listing.files);
    emit signalRecvData_OfflineSkyDrive(path, projectdisk::replyDate(reply));
}

void CtrlSkyDrive_offline::slotInitProjectInfo(RecvProjectList_c project)
{
    emit signalInitProjectInfo(project);
}

void CtrlSkyDrive_offline::slotUpdateOfflineSkyDrive()
{
    emit signalUpdateOfflineSkyDrive();
}

void CtrlSkyDrive_offline::slotSendSkyDriveRequest_Offline(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, int farmid)
{
    emit signalSendSkyDriveRequest_Offline(fileid, fileordir, usertype, filetype, sortfield, orderby, searchfield, searchvalue, fullmatch, farmid);
}

void CtrlSkyDrive_offline::slotDelete_offlineSkyDrive(RecvWebDiskFile_c file)
{
    emit signalSendSkyDriveDelete_Offline(file);
}

void CtrlSkyDrive_offline::slotDownload_OfflineSkyDrive(qint64 id, QString strDownloadLocalPath, int fileordir)
{
    SkyDriveTable *disk = m_pTablesProcess ? m_pTablesProcess->getSkyDriveTable() : nullptr;
    RecvWebDiskFile_c entry;
    // The farm of the entry as the page listed it; -1 when it has gone from the listing.
    if (disk)
        disk->getFile_Offline(id, fileordir, entry);
    FileDownloadMsg_c msg;
    msg.id = id;
    msg.localpath = strDownloadLocalPath;
    msg.type = fileordir == 0 ? 1 : 0;
    msg.onoroff = 1;
    msg.farmId = entry.farmID;
    diskdownloads::queueOne(this, m_pTablesProcess ? m_pTablesProcess->m_pFileDownloadTable : nullptr, msg, m_strUserName);
}

void CtrlSkyDrive_offline::slotDownload_batch(QList<FileDownloadMsg_c> list)
{
    diskdownloads::queueBatch(this, m_pTablesProcess ? m_pTablesProcess->m_pFileDownloadTable : nullptr, list, m_strUserName);
}

void CtrlSkyDrive_offline::slotSendGetProjectId(QString projectnum)
{
    emit signalSendGetProjectId(projectnum);
}

void CtrlSkyDrive_offline::slotCommitJob(RecvProjectList_c project, qint64 fileid)
{
    emit signalCommitJob(project, fileid);
}

void CtrlSkyDrive_offline::slotCommitJob_multi(RecvProjectList_c project, QList<qint64> list_fileid)
{
    emit signalCommitJob_multi(project, list_fileid);
}

void CtrlSkyDrive_offline::slotUpload(QString uploadPath, RecvProjectList_c project)
{
    emit signalUpload(uploadPath, project);
}
