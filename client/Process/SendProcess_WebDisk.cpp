// SendProcess_WebDisk: construction, the web-disk link, and the web-disk, Maya-drive and project-file
// requests. The upload scheduler is in SendProcess_WebDiskUploadScheduler.cpp.

#include "SendProcess_WebDisk.h"

#include "CommonFunc.h"
#include "LogMask.h"
#include "DownloadPaths.h"
#include "FarmLink_c.h"
#include "FileUploadTable.h"
#include "GetFileHashThread.h"
#include "GetFileZipThread.h"
#include "IOByTcp.h"
#include "LoginTable.h"
#include "OrderTable.h"
#include "ProjectTable.h"
#include "RecordJson.h"
#include "RequestFrame.h"
#include "SendOneFile.h"
#include "SendProcess_FileUpload.h"
#include "SendRecords.h"
#include "SkyDriveTable.h"
#include "TablesProcess.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

// Turns each call for a listing, a removal, a project lookup, a Maya drive or an upload into a
// JSON body, a check value over command and body, and a numbered packet, then emits it through
// signalSendData, which slotSetLink wires to the farm's link. Where a reply has to be matched
// later, the packet's number is stored in the sky-drive or project table before the emit; the
// other bodies go through emitRequest. A null table or m_businessOnline at 0 makes a request
// return without telling the caller, though the heartbeat and the offline removal do not look at
// m_businessOnline.
SendProcess_WebDisk::SendProcess_WebDisk(TablesProcess *t, QObject *parent)
    : SendProcess_WebDisk(t ? t->getFileUploadTable() : nullptr, t ? t->getLoginTable() : nullptr, t ? t->getOrderTable() : nullptr,
                          t ? t->getProjectTable() : nullptr, t ? t->getSkyDriveTable() : nullptr, parent)
{
    // A delegating constructor cannot initialise members in its own list, so this is set only
    // after the other constructor has finished; nothing that runs in there may count on m_tables.
    // An object built from the separate tables keeps it null.
    m_tables = t;
}

// The threads are children, so QObject's destructor would delete them after this body, and Qt
// aborts the program when a QThread is destroyed while it runs. Each one therefore has to be
// finished before this body ends.
SendProcess_WebDisk::~SendProcess_WebDisk()
{
    // All threads are asked to stop before any is waited for, so they wind down side by side and
    // the wait lasts about as long as the slowest one, not the sum of them.
    for (GetFileHashThread *t : findChildren<GetFileHashThread *>())
        t->requestAbort();
    for (GetFileZipThread *t : findChildren<GetFileZipThread *>())
        t->requestAbort();
    // The wait has no time limit: closing blocks here until each thread has noticed its abort
    // request and returned.
    for (QThread *t : findChildren<QThread *>())
        t->wait();
    for (FileJob *t : findChildren<FileJob *>())
        t->wait();
}

// The tables are borrowed and may be null; each method checks those it needs at the time of the
// call. Both ways of building the object end up here, so connections that must exist once belong
// in this body.
SendProcess_WebDisk::SendProcess_WebDisk(FileUploadTable *uploadTable, LoginTable *loginTable, OrderTable *orders,
                                         ProjectTable *projects, SkyDriveTable *skyDrive, QObject *parent)
    : QObject(parent)
    , m_uploadTable(uploadTable)
    , m_loginTable(loginTable)
    , m_orderTable(orders)
    , m_projectTable(projects)
    , m_skyDriveTable(skyDrive)
{
    // Signals that cross threads or are queued carry these records by copy, which Qt can only do
    // for registered types; an unregistered one makes the delivery fail at run time.
    registerPackageMetaTypes();
    registerTransferRecordMetaTypes();
    // Queued, so the check runs from the event loop after the emitting method has returned and
    // never in the middle of its changes to the upload state.
    connect(this, &SendProcess_WebDisk::signalCheckUploadList, this, &SendProcess_WebDisk::slotCheckUploadList, Qt::QueuedConnection);
    // The scheduling timer may sleep while there is nothing to do, so a row newly taken in has to
    // wake it; without this connection that row could wait for some other wake-up.
    if (m_uploadTable)
        connect(m_uploadTable, &FileUploadTable::recvNewData, this, &SendProcess_WebDisk::wakeTimer);
}

// The leading colons matter: without them the call would find this member again and recurse
// without end. The Command_c overloads of the header come through here or through the overload
// below and so write the log line too, while methods that call the global function directly do
// not.
int SendProcess_WebDisk::getHash(int module, int cmd)
{
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_WebDisk getHash"));
    return ::getHash(module, cmd);
}

int SendProcess_WebDisk::getHash(int module, int cmd, QByteArray body)
{
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_WebDisk getHash"));
    return ::getHash(module, cmd, body);
}

// Builds and sends in one go. A caller learns the number used only when this returns, which with a
// directly connected link is after the packet was handed over; requests whose number must be on
// record beforehand build their packet themselves instead. A caller that passes no sn hands -1 to
// buildPacket, and the number to go by is the one in the packet.
void SendProcess_WebDisk::emitRequest(int module, int cmd, const QByteArray &body, int farmid, int *usedSn, int sn)
{
    // A request without a body takes its check value from module and command alone, the same way
    // the heartbeat does.
    const int check = body.isEmpty() ? ::getHash(module, cmd) : ::getHash(module, cmd, body);
    const RequestPacket_c packet = RequestFrame::buildPacket(module, cmd, body, check, sn);
    // Written before the emit, so the caller's variable already holds the number while the
    // connected slots run.
    if (usedSn)
        *usedSn = packet.sn;
    emit signalSendData(packet.data, packet.data.size(), SEND_TYPE_REQUEST, farmid, 0, FARM_LINK_QUERY);
}

// --- links --------------------------------------------------------------------------------------

void SendProcess_WebDisk::slotSetLink(int farmid)
{
    registerPackageMetaTypes();
    // Only the link set last is remembered here, but links set earlier stay connected. Each
    // connected link is therefore given every packet, and the farmid that travels along says which
    // farm it is meant for.
    m_link = m_loginTable ? m_loginTable->getIOByTcp_WebDisk(farmid) : nullptr;
    if (!m_link)
        return;
    // Unique connections let this slot run again for the same link, as after a repeated login; a
    // second plain connection would answer each heartbeat twice and send each packet twice.
    connect(m_link, &IOByTcp::signalHeartBeat, this, &SendProcess_WebDisk::slotSendOneHeartBeat, Qt::UniqueConnection);
    connect(this, &SendProcess_WebDisk::signalSendData, m_link, &IOByTcp::slotSendData, Qt::UniqueConnection);
}

void SendProcess_WebDisk::slotSetFarmLinkDisconnected(FarmLink_c farmlink)
{
    // The link comes from the record passed in, because m_link may by now belong to a farm that
    // was set later. Only the two connections made in slotSetLink are undone, so other farms'
    // links go on working.
    m_link = farmlink.ioByTcp_WebDisk;
    if (!m_link)
        return;
    disconnect(m_link, &IOByTcp::signalHeartBeat, this, &SendProcess_WebDisk::slotSendOneHeartBeat);
    disconnect(this, &SendProcess_WebDisk::signalSendData, m_link, &IOByTcp::slotSendData);
}

void SendProcess_WebDisk::slotFileDiskLogin(QString strCode, int farmid)
{
    if (!m_businessOnline)
        return;
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_WebDisk::slotFileDiskLogin"));
    const QByteArray body = JsonBody().setText(QStringLiteral("code"), strCode).setNumber(QStringLiteral("connectType"), 3).toBytes();
    // The log gets a second body built without the login code, so the code does not end up in the
    // log file. Keep it that way when fields are added to the real body.
    CommonFunc::outputLog_Info(QStringLiteral("网盘登录") + JsonBody().setNumber(QStringLiteral("connectType"), 3).toText());
    emitRequest(proto::fileLink::kLogin, body, farmid);
}

// Runs when the link raises signalHeartBeat. It does not look at m_businessOnline, so a farm link
// keeps beating while the business server is offline.
void SendProcess_WebDisk::slotSendOneHeartBeat(int farmid, int index)
{
    Q_UNUSED(index)
    const RequestPacket_c packet = RequestFrame::buildPacket(proto::fileLink::kHeartbeat, QByteArray(), getHash(proto::fileLink::kHeartbeat));
    emit signalSendData(packet.data, packet.data.size(), SEND_TYPE_REQUEST, farmid, 0, FARM_LINK_QUERY);
}

// --- web-disk and Maya-drive requests -----------------------------------------------------------

QByteArray SendProcess_WebDisk::listingBody(qlonglong fileid, int sortfield, int orderby, const QString &searchvalue,
                                            const QString &orderId)
{
    SendSkyDriveQuery_c query;
    query.fileId = fileid;
    query.orderField = sortfield;
    query.orderType = orderby;
    query.searchValue = searchvalue;
    // The search field follows from the text: "tree" sends searchField 1, an empty text sends 0.
    // The searchfield argument of the listing slots is ignored for that reason.
    query.searchField = searchvalue.isEmpty() ? 0 : 1;
    query.orderId = orderId;
    return query.toJson().toUtf8();
}

// Asks for one folder of the online disk. Only the arguments that reach listingBody, plus farmid,
// have an effect; the others are there for the signature.
void SendProcess_WebDisk::slotSendSkyDriveRequest_Online(qlonglong fileid, int fileordir, int usertype, int filetype, int sortfield,
                                                         int orderby, int searchfield, QString searchvalue, int fullmatch, int farmid,
                                                         QString filename)
{
    Q_UNUSED(fileordir) Q_UNUSED(usertype) Q_UNUSED(filetype) Q_UNUSED(searchfield) Q_UNUSED(fullmatch)
    if (!m_businessOnline || !m_skyDriveTable)
        return;
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_WebDisk::slotSendSkyDriveRequest_Online"));
    // For a negative fileid the filename argument travels as the order id: fileid -1 with "A17"
    // sends orderId "A17", while fileid 5 with the same name sends an empty one.
    const QByteArray body = listingBody(fileid, sortfield, orderby, searchvalue, fileid < 0 ? filename : QString());
    qDebug() << QString::fromUtf8(body);
    CommonFunc::outputLog_Info(QStringLiteral("线上网盘查询") + bodyForLog(body, proto::webDisk::kList.module, proto::webDisk::kList.cmd));
    const RequestPacket_c packet = RequestFrame::buildPacket(proto::webDisk::kList, body, ::getHash(proto::webDisk::kList, body));
    // The number and the folder it asks for are noted as one.
    m_skyDriveTable->setListing_Online(packet.sn, m_skyDriveTable->getPathById_Online(fileid, farmid).path);
    emit signalSendData(packet.data, packet.data.size(), SEND_TYPE_REQUEST, farmid, 0, FARM_LINK_QUERY);
}

void SendProcess_WebDisk::slotSendSkyDriveRequest_Offline(qlonglong fileid, int fileordir, int usertype, int filetype, int sortfield,
                                                          int orderby, int searchfield, QString searchvalue, int fullmatch, int farmid)
{
    Q_UNUSED(fileordir) Q_UNUSED(usertype) Q_UNUSED(filetype) Q_UNUSED(searchfield) Q_UNUSED(fullmatch)
    if (!m_businessOnline || !m_skyDriveTable)
        return;
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_WebDisk::slotSendSkyDriveRequest_Offline"));
    const QByteArray body = listingBody(fileid, sortfield, orderby, searchvalue, QString());
    CommonFunc::outputLog_Info(QStringLiteral("线下网盘查询") + bodyForLog(body, proto::webDisk::kListOffline.module, proto::webDisk::kListOffline.cmd));
    const RequestPacket_c packet = RequestFrame::buildPacket(proto::webDisk::kListOffline, body, ::getHash(proto::webDisk::kListOffline, body));
    // Number and folder are stored before the emit, so they are in place however soon the reply
    // comes. The folder is the path the table knows for fileid at this moment, not one taken from
    // the reply.
    m_skyDriveTable->setSn_Offline(packet.sn);
    m_skyDriveTable->setPath_Offline(m_skyDriveTable->getPathById_Offline(fileid).path);
    emit signalSendData(packet.data, packet.data.size(), SEND_TYPE_REQUEST, farmid, 0, FARM_LINK_QUERY);
}

// Sends the same command and the same body as the offline listing above, so nothing but the
// request number tells the two replies apart. That is why number and path go to fields of their
// own; sharing them would let one view take the other's listing.
void SendProcess_WebDisk::slotSendSkyDriveRequest_Offline_result(qlonglong fileid, int fileordir, int usertype, int filetype,
                                                                 int sortfield, int orderby, int searchfield, QString searchvalue,
                                                                 int fullmatch, int farmid)
{
    Q_UNUSED(fileordir) Q_UNUSED(usertype) Q_UNUSED(filetype) Q_UNUSED(searchfield) Q_UNUSED(fullmatch)
    if (!m_businessOnline || !m_skyDriveTable)
        return;
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_WebDisk::slotSendSkyDriveRequest_Offline_result"));
    const QByteArray body = listingBody(fileid, sortfield, orderby, searchvalue, QString());
    CommonFunc::outputLog_Info(QStringLiteral("线下网盘查询") + bodyForLog(body, proto::webDisk::kListOffline.module, proto::webDisk::kListOffline.cmd));
    const RequestPacket_c packet = RequestFrame::buildPacket(proto::webDisk::kListOffline, body, ::getHash(proto::webDisk::kListOffline, body));
    m_skyDriveTable->setSn_OfflineResult(packet.sn);
    m_skyDriveTable->setPath_OfflineResult(m_skyDriveTable->getPathById_OfflineResult(fileid).path);
    emit signalSendData(packet.data, packet.data.size(), SEND_TYPE_REQUEST, farmid, 0, FARM_LINK_QUERY);
}

void SendProcess_WebDisk::slotSendSkyDriveRequest_OfflineFileSelect(qlonglong, int, int, int, QString) {}
void SendProcess_WebDisk::slotSendSkyDriveRequest_OfflineFileSelect_OnlyInput(qlonglong, int, int, int, QString) {}
void SendProcess_WebDisk::slotSendSkyDriveRequest_ProjectFileUploadPathSelect(qlonglong, int, int, int, QString) {}
void SendProcess_WebDisk::slotSendSkyDriveRequest_ProjectFileUploadPathSelect_OnlyInput(qlonglong, int, int, int, QString) {}
void SendProcess_WebDisk::slotSendSkyDriveGetParent_Online(qlonglong, int) {}
void SendProcess_WebDisk::slotSendSkyDriveGetParent_Offline(qlonglong, int) {}
void SendProcess_WebDisk::slotSendSkyDriveRestore_Recycle(qlonglong, int) {}
void SendProcess_WebDisk::slotSendSkyDriveDelete_Recycle(qlonglong) {}

void SendProcess_WebDisk::slotSendSkyDriveRemove_Online(qlonglong fileid, int fileordir, int delorder, QString filename, int farmid)
{
    if (!m_businessOnline || !m_skyDriveTable)
        return;
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_WebDisk::slotSendSkyDriveRemove_Online"));
    JsonBody body;
    body.setNumber(QStringLiteral("fileId"), fileid).setNumber(QStringLiteral("fileOrDir"), fileordir).setNumber(QStringLiteral("delorder"), delorder);
    // The filename argument is sent as orderId here as well, but whatever the sign of fileid; when
    // it is empty the field is left out.
    if (!filename.isEmpty())
        body.setText(QStringLiteral("orderId"), filename);
    const QByteArray bytes = body.toBytes();
    CommonFunc::outputLog_Info(QStringLiteral("线上网盘文件删除") + bodyForLog(bytes, proto::webDisk::kDelete.module, proto::webDisk::kDelete.cmd));
    const RequestPacket_c packet = RequestFrame::buildPacket(proto::webDisk::kDelete, bytes, ::getHash(proto::webDisk::kDelete, bytes));
    m_skyDriveTable->setSn_RemoveOnline(packet.sn);
    emit signalSendData(packet.data, packet.data.size(), SEND_TYPE_REQUEST, farmid, 0, FARM_LINK_QUERY);
}

// Takes the farm from the file record itself and needs only the sky-drive table. The command is
// one of the Maya-drive group, not the web-disk delete used for online files.
void SendProcess_WebDisk::slotSendSkyDriveRemove_Offline(RecvWebDiskFile_c file)
{
    if (!m_skyDriveTable)
        return;
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_WebDisk::slotSendSkyDriveRemove_Offline"));
    JsonBody body;
    body.setNumber(QStringLiteral("fileId"), file.fileId);
    // The flag goes out as text, not as a JSON boolean: fileOrDir 0 gives "true" and 1 gives
    // "false". With any other value the field is omitted rather than guessed.
    if (file.fileOrDir == 0)
        body.setText(QStringLiteral("isFile"), QStringLiteral("true"));
    else if (file.fileOrDir == 1)
        body.setText(QStringLiteral("isFile"), QStringLiteral("false"));
    const QByteArray bytes = body.toBytes();
    CommonFunc::outputLog_Info(QStringLiteral("线下网盘文件删除") + bodyForLog(bytes, proto::mayaDrive::kDeleteFile.module, proto::mayaDrive::kDeleteFile.cmd));
    const RequestPacket_c packet = RequestFrame::buildPacket(proto::mayaDrive::kDeleteFile, bytes, ::getHash(proto::mayaDrive::kDeleteFile, bytes));
    m_skyDriveTable->setSn_RemoveOffline(packet.sn);
    emit signalSendData(packet.data, packet.data.size(), SEND_TYPE_REQUEST, file.farmID, 0, FARM_LINK_QUERY);
}

// The project table is needed only to find the farm that holds the project; the answer is awaited
// in the sky-drive table, where the number is filed under the project number.
void SendProcess_WebDisk::slotSendGetFileIdByProjectNum(QString projectnum)
{
    if (!m_businessOnline || !m_skyDriveTable || !m_projectTable)
        return;
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_WebDisk::slotSendGetFileIdByProjectNum"));
    JsonBody body;
    // An empty project number leaves projectId out, so the body has no fields, but the request is
    // still sent.
    if (!projectnum.isEmpty())
        body.setText(QStringLiteral("projectId"), projectnum);
    const QByteArray bytes = body.toBytes();
    CommonFunc::outputLog_Info(QStringLiteral("查询项目网盘id") + bodyForLog(bytes, proto::webDisk::kProjectDiskId.module, proto::webDisk::kProjectDiskId.cmd));
    const RequestPacket_c packet = RequestFrame::buildPacket(proto::webDisk::kProjectDiskId, bytes, ::getHash(proto::webDisk::kProjectDiskId, bytes));
    m_skyDriveTable->setSn_ProjectFileId(projectnum, packet.sn);
    emit signalSendData(packet.data, packet.data.size(), SEND_TYPE_REQUEST, m_projectTable->getFarmIdByProjectNum(projectnum), 0,
                        FARM_LINK_QUERY);
}

// Works like the lookup above with a command and a number slot of its own, so both can be under
// way for one project without their replies being mixed up.
void SendProcess_WebDisk::slotSendGetResultFileIdByProjectNum(QString projectnum)
{
    if (!m_businessOnline || !m_skyDriveTable || !m_projectTable)
        return;
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_WebDisk::slotSendGetResultFileIdByProjectNum"));
    JsonBody body;
    if (!projectnum.isEmpty())
        body.setText(QStringLiteral("projectId"), projectnum);
    const QByteArray bytes = body.toBytes();
    CommonFunc::outputLog_Info(QStringLiteral("查询项目结果网盘id") + bodyForLog(bytes, proto::webDisk::kResultDiskId.module, proto::webDisk::kResultDiskId.cmd));
    const RequestPacket_c packet = RequestFrame::buildPacket(proto::webDisk::kResultDiskId, bytes, ::getHash(proto::webDisk::kResultDiskId, bytes));
    m_skyDriveTable->setSn_ProjectResultFileId(projectnum, packet.sn);
    emit signalSendData(packet.data, packet.data.size(), SEND_TYPE_REQUEST, m_projectTable->getFarmIdByProjectNum(projectnum), 0,
                        FARM_LINK_QUERY);
}

// Maya-drive queries keep their numbers in the project table, so these slots work without a
// sky-drive table.
void SendProcess_WebDisk::slotSendRequestMayaDrivers(QString projectnum)
{
    if (!m_businessOnline || !m_projectTable)
        return;
    JsonBody body;
    body.setText(QStringLiteral("projectId"), projectnum);
    // A project that names no owner is asked for without one, never for owner -1.
    const qint64 owner = m_projectTable->getProject(projectnum).PROJECT_OWNER_ID;
    if (RecordJson::isId(owner))
        body.setNumber(QStringLiteral("ownerId"), owner);
    const QByteArray bytes = body.toBytes();
    CommonFunc::outputLog_Info(QStringLiteral("查询maya驱动盘") + bodyForLog(bytes, proto::mayaDrive::kQuery.module, proto::mayaDrive::kQuery.cmd));
    const RequestPacket_c packet = RequestFrame::buildPacket(proto::mayaDrive::kQuery, bytes, ::getHash(proto::mayaDrive::kQuery, bytes));
    // The project is stored along with the number, so that the drives in the reply can be put to
    // the project they were asked for.
    m_projectTable->setSn_MayaDrivers(packet.sn, projectnum);
    emit signalSendData(packet.data, packet.data.size(), SEND_TYPE_REQUEST, m_projectTable->getFarmIdByProjectNum(projectnum), 0,
                        FARM_LINK_QUERY);
}

void SendProcess_WebDisk::slotSendCreateMayaDriver(QString projectnum, QString drivername)
{
    if (!m_businessOnline || !m_projectTable)
        return;
    const QByteArray bytes = JsonBody().setText(QStringLiteral("projectId"), projectnum).setText(QStringLiteral("driveName"), drivername).toBytes();
    CommonFunc::outputLog_Info(QStringLiteral("创建maya驱动盘") + bodyForLog(bytes, proto::mayaDrive::kCreate.module, proto::mayaDrive::kCreate.cmd));
    const RequestPacket_c packet = RequestFrame::buildPacket(proto::mayaDrive::kCreate, bytes, ::getHash(proto::mayaDrive::kCreate, bytes));
    // Only the number is kept, without the project, unlike the query above.
    m_projectTable->setSn_CreateMayaDriver(packet.sn);
    emit signalSendData(packet.data, packet.data.size(), SEND_TYPE_REQUEST, m_projectTable->getFarmIdByProjectNum(projectnum), 0,
                        FARM_LINK_QUERY);
}

// The project number serves only to find the farm; the body names the drive by its id alone, under
// the key fileId.
void SendProcess_WebDisk::slotSendDeleteMayaDrivers(QString projectnum, qlonglong driverid)
{
    if (!m_businessOnline || !m_projectTable)
        return;
    const QByteArray bytes = JsonBody().setNumber(QStringLiteral("fileId"), driverid).toBytes();
    CommonFunc::outputLog_Info(QStringLiteral("删除maya驱动盘") + bodyForLog(bytes, proto::mayaDrive::kDelete.module, proto::mayaDrive::kDelete.cmd));
    const RequestPacket_c packet = RequestFrame::buildPacket(proto::mayaDrive::kDelete, bytes, ::getHash(proto::mayaDrive::kDelete, bytes));
    m_projectTable->setSn_DeleteMayaDrivers(packet.sn);
    emit signalSendData(packet.data, packet.data.size(), SEND_TYPE_REQUEST, m_projectTable->getFarmIdByProjectNum(projectnum), 0,
                        FARM_LINK_QUERY);
}

// --- project file uploads -----------------------------------------------------------------------

void SendProcess_WebDisk::slotSendUploadFileInfo(QList<FileUploadMsg_c> list, QString uploaddir, int override, int isfile)
{
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_WebDisk::slotSendUploadFileInfo"));
    if (!m_businessOnline || list.isEmpty() || list.first().projectnum.isEmpty() || !m_projectTable)
        return;
    // The first row decides the farm for the whole list, because the list goes out as one packet
    // to one farm. Callers must not mix projects of different farms in a call.
    const int farm = m_projectTable->getFarmIdByProjectNum(list.first().projectnum);
    // -1 means no farm is known for the project; the whole list is dropped and no request is sent.
    if (farm == -1)
        return;
    // Three files make one array of three objects, not three requests. The folder and both flags
    // are arguments of the call and so are the same in each object, while paths and project number
    // come from each row.
    QJsonArray rows;
    for (const FileUploadMsg_c &msg : list) {
        // Flags are sent as text, and any value but 0 counts as set: override 2 with isfile 0
        // gives isOverride "true" and isFile "false".
        rows.append(QJsonObject{{QStringLiteral("fileLocalPath"), msg.localpath},
                                {QStringLiteral("fileUploadPath"), msg.uploadpath},
                                {QStringLiteral("projectNum"), msg.projectnum},
                                {QStringLiteral("isOverride"), override != 0 ? QStringLiteral("true") : QStringLiteral("false")},
                                {QStringLiteral("uploadDir"), uploaddir},
                                {QStringLiteral("isFile"), isfile != 0 ? QStringLiteral("true") : QStringLiteral("false")}});
    }
    const QByteArray bytes = QJsonDocument(rows).toJson(QJsonDocument::Compact);
    qDebug() << QString::fromUtf8(bytes);
    CommonFunc::outputLog_Info(QStringLiteral("询问uploadid") + bodyForLog(bytes, proto::upload::kAskUploadIdOffline.module, proto::upload::kAskUploadIdOffline.cmd));
    emitRequest(proto::upload::kAskUploadIdOffline, bytes, farm);
}

// Tells the farm that an upload is cancelled. Nothing else happens here: the local record is not
// changed and no sending thread is stopped, so a caller that wants those has to see to them
// separately.
void SendProcess_WebDisk::slotUploadCancel(int id)
{
    if (!m_businessOnline || !m_uploadTable)
        return;
    const FileUploadMsg_c msg = m_uploadTable->getMsg(id);
    // The lookup returns a record by value, so an empty file name is the sign that there is
    // nothing under this id to cancel.
    if (msg.filename.isEmpty())
        return;
    // The argument is the local row id, which is not what goes out; the body carries the record's
    // uploadFileId instead, and the packet goes to the farm noted in the record.
    const QByteArray bytes = JsonBody().setText(QStringLiteral("projectNum"), msg.projectnum)
                                 .setNumber(QStringLiteral("fileId"), msg.uploadFileId).setNumber(QStringLiteral("cancelType"), 1).toBytes();
    qDebug() << QString::fromUtf8(bytes);
    CommonFunc::outputLog_Info(QStringLiteral("取消上传") + bodyForLog(bytes, proto::upload::kCancel.module, proto::upload::kCancel.cmd));
    emitRequest(proto::upload::kCancel, bytes, msg.farmId);
}
