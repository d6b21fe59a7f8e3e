/*
 * Carries the result disk's traffic both ways: the page's requests are re-emitted as signals,
 * while replies enter through one slot that sorts them by command. A listing updates the table's
 * own lists and then the view; a root id is matched to its request by serial number and joined
 * with the project it was asked for. Downloads become records for the shared download queue.
 */
#include "CtrlSkyDrive_offline_result.h"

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
    RecvPackageHead_c head;
    if (!head.fromByteArray(data)) {
        emit signalRecvDataErr_OfflineSkyDrive(projectdisk::kNotFound);
        return;
    }
    if (head.nCmd == proto::webDisk::kListOffline.cmd) {
        onListing(head, data, farmid);
        return;
    }
    // Any other command, or a root-id reply whose serial number is not the one held in the table,
    // is dropped without a signal.
    if (head.nCmd != proto::webDisk::kResultDiskId.cmd || head.nSn != disk->getSn_ProjectResultFileId())
        return;
    const Reply_c reply = readReply(data);
    // Every state but found gives -1, so a refusal and a negative id from rootIdOf share the error
    // branch below; an id of 0 would pass.
    const qint64 id = reply.state() == projectdisk::kResultDiskIdFound ? projectdisk::rootIdOf(reply) : -1;
    if (id < 0) {
        emit signalRecvDataErr_OfflineSkyDrive(projectdisk::kNotFound);
        return;
    }
    // The project comes from the number held in the table, not from the reply; the serial check
    // above is what ties the two together.
    const RecvProjectList_c project = projectdisk::projectNamed(m_pTablesProcess->getProjectTable(), disk->getProjectNum_ProjectResultFileId());
    emit signalRecvProjectResultId(project, id, farmid);
}

void CtrlSkyDrive_offline_result::onListing(const RecvPackageHead_c &head, const QByteArray &data, int farmid)
{
    // No null test here: slotRecvSkyDriveData has already tested the tables pointer and the disk
    // table.
    SkyDriveTable *disk = m_pTablesProcess->getSkyDriveTable();
    const QString path = disk->getPath_OfflineResult();
    projectdisk::Listing_c listing;
    switch (projectdisk::takeListing(head, data, disk->getSn_OfflineResult(), path, farmid, &listing)) {
    case projectdisk::Outcome::Stale:
        return;
    case projectdisk::Outcome::Failed:
        emit signalRecvDataErr_OfflineSkyDrive(projectdisk::kNotFound);
        return;
    case projectdisk::Outcome::Listed:
        break;
    }
    qDebug() << head.i64Value;
    // Stored before the signal goes out, so a directly connected receiver that looks in the table
    // finds the same listing.
    disk->addPaths_OfflineResult(listing.folders);
    disk->replaceFileList_OfflineResult(listing.files);
    emit signalRecvData_OfflineSkyDrive(path, listing.files, projectdisk::replyDate(head));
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
    // The page passes no farm, so it is taken from the stored entry with this id and kind. Without
    // a disk table the entry stays default-constructed and its farm id is used as it is.
    SkyDriveTable *disk = m_pTablesProcess ? m_pTablesProcess->getSkyDriveTable() : nullptr;
    RecvWebDiskFile_c entry;
    if (disk)
        disk->getFile_OfflineResult(id, fileordir, entry);
    FileDownloadMsg_c msg;
    msg.id = id;
    msg.localpath = strDownloadLocalPath;
    // The record's value is the reverse of the page's: fileordir 0 gives type 1, while 1 gives
    // type 0.
    msg.type = fileordir == 0 ? 1 : 0;
    msg.onoroff = 1;
    msg.farmId = entry.farmID;
    diskdownloads::queueOne(this, m_pTablesProcess ? m_pTablesProcess->m_pFileDownloadTable : nullptr, msg, m_strUserName);
}

void CtrlSkyDrive_offline_result::slotDownload_batch(QList<FileDownloadMsg_c> list)
{
    // The records go on as the caller filled them; unlike the single download, no farm is looked
    // up here.
    diskdownloads::queueBatch(this, m_pTablesProcess ? m_pTablesProcess->m_pFileDownloadTable : nullptr, list, m_strUserName);
}

void CtrlSkyDrive_offline_result::slotSendGetProjectResultId(QString projectnum)
{
    emit signalSendGetProjectResultId(projectnum);
}

KORVANE_CONTROLLER(CtrlSkyDrive_offline_result)
