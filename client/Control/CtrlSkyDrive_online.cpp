#include "CtrlSkyDrive_online.h"

#include "ControllerMaker.h"

#include "DiskDownloads.h"

#include "FileDownloadTable.h"
#include "Protocol.h"
#include "ReplyLog.h"
#include "ReplyReader.h"
#include "SkyDriveTable.h"
#include "TablesProcess.h"
#include "WebDiskListing.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QVector>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

constexpr int kRootListed = 131102;

// An entry named twice (same id and kind) keeps its last place, as the table's own add does. The
// keys are sorted rather than hashed: a hundred thousand entries need 16 bytes each, not a node.
void dropRepeatedEntries(QList<RecvWebDiskFile_c> &files)
{
    struct Key
    {
        qint64 fileId;
        int fileOrDir;
        int at;
        bool operator<(const Key &o) const
        {
            return std::tie(fileId, fileOrDir, at) < std::tie(o.fileId, o.fileOrDir, o.at);
        }
    };
    std::vector<Key> keys;
    keys.reserve(size_t(files.size()));
    for (int i = 0; i < files.size(); ++i)
        keys.push_back(Key{files.at(i).fileId, files.at(i).fileOrDir, i});
    std::sort(keys.begin(), keys.end());
    QVector<bool> dropped;
    for (size_t k = 0; k + 1 < keys.size(); ++k) {
        if (keys[k].fileId == keys[k + 1].fileId && keys[k].fileOrDir == keys[k + 1].fileOrDir) {
            if (dropped.isEmpty())
                dropped.fill(false, files.size());
            dropped[keys[k].at] = true;
        }
    }
    if (dropped.isEmpty())
        return;
    QList<RecvWebDiskFile_c> kept;
    for (int i = 0; i < files.size(); ++i) {
        if (!dropped.at(i))
            kept.append(files.at(i));
    }
    files.swap(kept);
}

} // namespace

CtrlSkyDrive_online::CtrlSkyDrive_online(QObject *parent)
    : QObject(parent)
{
}

void CtrlSkyDrive_online::slotRecvSkyDriveData_bs(QByteArray data, int farmid)
{
    onListing(data, farmid, false);
}

void CtrlSkyDrive_online::slotRecvSkyDriveData(QByteArray data, int farmid)
{
    onListing(data, farmid, true);
}

void CtrlSkyDrive_online::onListing(const QByteArray &data, int farmid, bool folderListing)
{
    const Reply_c reply = readReplyHead(data);
    if (!reply.ok)
        return;
    const int cmd = reply.cmd();
    if (folderListing ? cmd != proto::webDisk::kList.cmd
                      : (cmd != proto::webDisk::kListBs.cmd && cmd != proto::webDisk::kListBsPage.cmd))
        return;
    if (reply.module() != proto::webDisk::kModule)
        return;
    SkyDriveTable *disk = m_pTablesProcess ? m_pTablesProcess->getSkyDriveTable() : nullptr;
    if (!disk)
        return;
    const int sn = reply.sn();
    // The number and the folder of the latest listing, read as one.
    const OnlineListing_c listing = disk->getListing_Online();
    // A newer listing asked in between: this one, answer or failure, is dropped.
    if (sn == -1 || sn != listing.sn || !disk->isLatest_Online(sn))
        return;
    if (reply.state() != (folderListing ? proto::state::kWebDiskFound : kRootListed)) {
        // The latest listing's failure ends the view's wait, whatever its state.
        emit signalRecvDataErr_OnlineSkyDrive(reply.state());
        return;
    }
    qDebug() << reply.head.i64Value;
    const QString date = QDateTime::fromMSecsSinceEpoch(reply.head.i64Value).toString(QStringLiteral("yyyy-MM-dd"));
    // A listing may hold a hundred thousand entries: a large body is logged by its size.
    replylog::logBody(reply.body, "listing");
    const QString requested = listing.path;
    // Read row by row straight into the entries, their paths built below the folder asked for and
    // the entries that answer for another folder dropped on the way.
    webdisklisting::Rules rules;
    rules.placing = cmd == proto::webDisk::kListBsPage.cmd ? webdisklisting::Placing::OnlineByOrder
                                                            : webdisklisting::Placing::OnlineFolder;
    rules.folder = requested;
    // A folder listing's entries live on the farm whose link answered; a root listing names each one's.
    rules.byLink = folderListing;
    rules.linkFarm = farmid;
    rules.nonObjectIsEmpty = true;
    rules.heldFolders = disk->getFolderLineKeys_Online(requested);
    rules.stillWanted = [disk, sn] { return disk->isLatest_Online(sn); };
    // The folder shown before goes now, not once this one is read: two listings' rows are never
    // held at once.
    disk->clearFileList_Online();
    webdisklisting::Listing read = webdisklisting::read(reply.body, rules);
    if (read.stale)
        return;
    webdisklisting::logDropped(read, requested);
    // A body that is no array lists nothing: the list is emptied and the view shows the empty folder.
    QList<RecvWebDiskFile_c> files;
    QList<SkyDrivePath_c> folders;
    if (read.ok) {
        files.swap(read.files);
        folders.swap(read.folders);
    }
    dropRepeatedEntries(files);
    // Tested again with the store: a listing asked while this one was read wins, and this one
    // neither stores its folders nor reaches the view.
    if (!disk->storeListing_Online(sn, files, folders))
        return;
    emit signalRecvData_OnlineSkyDrive(requested, files, date);
}

void CtrlSkyDrive_online::slotUpdate()
{
    emit signalUpdate();
}

void CtrlSkyDrive_online::slotMoveToSkyDriveByOrder(QString ordernum, int farmid)
{
    emit signalMoveToSkyDriveByOrder(ordernum, farmid);
}

void CtrlSkyDrive_online::slotBackToOrderList()
{
    emit signalBackToOrderListFromSkyDrive();
}

void CtrlSkyDrive_online::slotSendSkyDriveRequest_Online(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, int farmid, QString filename)
{
    emit signalSendSkyDriveRequest_Online(fileid, fileordir, usertype, filetype, sortfield, orderby, searchfield, searchvalue, fullmatch, farmid, filename);
}

void CtrlSkyDrive_online::slotSendSkyDriveRootRequest_Online(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, QString strpath)
{
    emit signalSendSkyDriveRootRequest_Online(fileid, fileordir, usertype, filetype, sortfield, orderby, searchfield, searchvalue, fullmatch, strpath);
}

void CtrlSkyDrive_online::slotSendSkyDriveRootByOrderRequest_Online(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, QString strpath)
{
    emit signalSendSkyDriveRootByOrderRequest_Online(fileid, fileordir, usertype, filetype, sortfield, orderby, searchfield, searchvalue, fullmatch, strpath);
}

// ---- downloads -----------------------------------------------------------------------------------

void CtrlSkyDrive_online::slotDownload_OnlineSkyDrive(qint64 id, QString strDownloadLocalPath, int fileordir, int farmid)
{
    FileDownloadMsg_c msg;
    msg.id = id;
    msg.localpath = strDownloadLocalPath;
    msg.type = fileordir == 0 ? 1 : 0;
    msg.farmId = farmid;
    msg.onoroff = 0;
    diskdownloads::queueOne(this, m_pTablesProcess ? m_pTablesProcess->m_pFileDownloadTable : nullptr, msg, m_strUserName);
}

void CtrlSkyDrive_online::slotDownload_batch(QList<FileDownloadMsg_c> list)
{
    diskdownloads::queueBatch(this, m_pTablesProcess ? m_pTablesProcess->m_pFileDownloadTable : nullptr, list, m_strUserName);
}

KORVANE_CONTROLLER(CtrlSkyDrive_online)
