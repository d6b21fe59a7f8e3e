/*
 * Relays the page's disk requests and matches the replies to them through sequence numbers held in
 * the sky drive table. Nothing here writes those numbers or the listing's path; they must be in
 * the table before a reply arrives, or the reply will not match. An accepted listing is stored in
 * the table and announced, while a root id or a deletion result travels in its signal. Downloads
 * take another path, through the diskdownloads helpers with the download table and user name.
 */
#include "CtrlSkyDrive_offline.h"

#include "ControllerMaker.h"

#include "PackageHead.h"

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
    // Without the table there is no sequence number to compare with, so the reply is dropped
    // unread.
    if (!disk)
        return;
    RecvPackageHead_c head;
    if (!head.fromByteArray(data)) {
        // Only listings come here unasked for their header: the one out has failed.
        emit signalRecvDataErr_OfflineSkyDrive(projectdisk::kNotFound);
        return;
    }
    switch (head.nCmd) {
    case proto::webDisk::kListOffline.cmd:
        // The header alone first: a listing's body is read once, and only when it is the latest.
        onListing(head, data, farmid);
        return;
    case proto::webDisk::kProjectDiskId.cmd: {
        // An answer to an earlier root-id request is dropped before its body is read, so it can
        // neither open the wrong project nor end the wait for the newer one.
        if (head.nSn != disk->getSn_ProjectFileId())
            return;
        const Reply_c reply = readReply(data);
        // The id is read only when the state says it was found. Any negative id counts as missing,
        // while 0 is accepted.
        const qint64 id = reply.state() == projectdisk::kDiskIdFound ? projectdisk::rootIdOf(reply) : -1;
        if (id < 0) {
            // No root folder to list: the page stops waiting.
            emit signalRecvDataErr_OfflineSkyDrive(projectdisk::kNotFound);
            return;
        }
        // The project is looked up by the number the disk table holds for the root-id request, not
        // by anything in the reply. m_pTablesProcess cannot be null here, since disk came from it.
        const RecvProjectList_c project = projectdisk::projectNamed(m_pTablesProcess->getProjectTable(), disk->getProjectNum_ProjectFileId());
        emit signalRecvProjectId(project, id, farmid);
        return;
    }
    case proto::mayaDrive::kDeleteFile.cmd:
        CommonFunc::outputLog_Info(QStringLiteral("recvHead.nCmd == RECV_CMD_MAYA_DRIVERS_DELETEFILE"));
        // The state is passed on for success and failure alike, but only for the deletion whose
        // number the table holds now.
        if (head.nSn == disk->getSn_RemoveOffline())
            emit signalRecvRemoveResult_OfflineSkyDrive(head.nState);
        return;
    default:
        return;
    }
}

void CtrlSkyDrive_offline::onListing(const RecvPackageHead_c &head, const QByteArray &data, int farmid)
{
    SkyDriveTable *disk = m_pTablesProcess->getSkyDriveTable();
    const QString path = disk->getPath_Offline();
    projectdisk::Listing_c listing;
    // A stale listing returns in silence because the latest request is still to be answered; a
    // failed one must be reported, or the page would go on waiting.
    switch (projectdisk::takeListing(head, data, disk->getSn_Offline(), path, farmid, &listing)) {
    case projectdisk::Outcome::Stale:
        return;
    case projectdisk::Outcome::Failed:
        emit signalRecvDataErr_OfflineSkyDrive(projectdisk::kNotFound);
        return;
    case projectdisk::Outcome::Listed:
        break;
    }
    qDebug() << head.i64Value;
    // Folders and files are both stored before the signal, which carries only the path and the
    // date: whoever handles it has to find the entries in the table.
    disk->addPaths_Offline(listing.folders);
    disk->replaceFileList_Offline(listing.files);
    emit signalRecvData_OfflineSkyDrive(path, projectdisk::replyDate(head));
}

void CtrlSkyDrive_offline::slotInitProjectInfo(RecvProjectList_c project)
{
    emit signalInitProjectInfo(project);
}

void CtrlSkyDrive_offline::slotUpdateOfflineSkyDrive()
{
    emit signalUpdateOfflineSkyDrive();
}

// Several neighbouring arguments are plain ints, so a swapped pair would compile without
// complaint; keep this order equal to the signal's.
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
    // The two flags run opposite ways: fileordir 0 becomes type 1, and any other value becomes
    // type 0.
    msg.type = fileordir == 0 ? 1 : 0;
    msg.onoroff = 1;
    msg.farmId = entry.farmID;
    // With no tables set, the helper is still called, with a null download table.
    diskdownloads::queueOne(this, m_pTablesProcess ? m_pTablesProcess->m_pFileDownloadTable : nullptr, msg, m_strUserName);
}

void CtrlSkyDrive_offline::slotDownload_batch(QList<FileDownloadMsg_c> list)
{
    // The entries go on as the caller filled them; unlike the single download, no farm is looked
    // up here.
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

KORVANE_CONTROLLER(CtrlSkyDrive_offline)
