#include "CtrlSkyDrive_online.h"

#include "ControllerMaker.h"

#include "DiskDownloads.h"

#include "FileDownloadTable.h"
#include "Protocol.h"
#include "ReplyReader.h"
#include "SkyDriveTable.h"
#include "TablesProcess.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

constexpr int kRootListed = 131102;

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
    if (sn == -1 || sn != listing.sn)
        return;
    if (reply.state() != (folderListing ? proto::state::kWebDiskFound : kRootListed)) {
        // The latest listing's failure ends the view's wait, whatever its state.
        emit signalRecvDataErr_OnlineSkyDrive(reply.state());
        return;
    }
    qDebug() << reply.head.i64Value;
    const QString date = QDateTime::fromMSecsSinceEpoch(reply.head.i64Value).toString(QStringLiteral("yyyy-MM-dd"));
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
    qDebug().noquote() << QString::fromUtf8(reply.body);
    if (!doc.isArray()) {
        // A body that is no listing is a failed listing, not an empty folder; what was shown stays.
        emit signalRecvDataErr_OnlineSkyDrive(reply.state());
        return;
    }
    const QString requested = listing.path;
    const bool byOrder = cmd == proto::webDisk::kListBsPage.cmd;
    const QJsonArray entries = doc.array();
    // An entry named twice keeps its last place, as the table's own add does.
    QList<RecvWebDiskFile_c> files;
    files.reserve(entries.size());
    QHash<QPair<qint64, int>, int> placeOf;
    QVector<bool> dropped;
    QList<SkyDrivePath_c> folders;
    for (const QJsonValue &v : entries) {
        RecvWebDiskFile_c file;
        file.readJson(v.toObject());
        if (folderListing)
            file.farmID = farmid;
        if (file.fileOrDir == 1) {
            file.path = byOrder ? QString(requested + file.name) : QString(requested + QLatin1Char('/') + file.name);
            folders.append(SkyDrivePath_c{file.path, file.fileId, file.type, file.farmID});
        } else if (file.fileOrDir == 0) {
            file.path = requested + QLatin1Char('/') + file.name + QLatin1Char('.') + file.suffix;
        }
        const auto key = qMakePair(file.fileId, file.fileOrDir);
        const auto seen = placeOf.constFind(key);
        if (seen != placeOf.constEnd())
            dropped[seen.value()] = true;
        placeOf.insert(key, files.size());
        files.append(file);
        dropped.append(false);
    }
    if (placeOf.size() != files.size()) {
        QList<RecvWebDiskFile_c> kept;
        for (int i = 0; i < files.size(); ++i) {
            if (!dropped.at(i))
                kept.append(files.at(i));
        }
        files.swap(kept);
    }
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
