/*
 * Turns the slot calls of the user interface into request packets for the farm's business link. A
 * slot fills a record or a JsonBody, sendJson turns its text into UTF-8 bytes, and sendBytes adds
 * the header, lets the caller note the sequence number in a table, and only then emits the packet
 * to the link's thread. Replies are not handled here, so the number noted in the order, sub-job,
 * project or web disk table is what a reply can be matched by. Requests without a body take the
 * shorter way through sendEmpty. The object's own state is small: table pointers copied at
 * construction, the online flag that gates the message query, and the last login's sequence
 * number, which a repeated login may use again.
 */
#include "SendProcess.h"

#include "CommonFunc.h"
#include "FileUploadTable.h"
#include "IOByTcp.h"
#include "LargeBuffer.h"
#include "LogMask.h"
#include "LoginTable.h"
#include "OrderTable.h"
#include "ProjectTable.h"
#include "RendingOrderTable.h"
#include "SkyDriveTable.h"
#include "SubJobTable.h"
#include "SequenceNote.h"
#include "TablesProcess.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <future>

using seqnote::both;
using seqnote::kSn;
using seqnote::Note;
using seqnote::noteSn;
using seqnote::noteValues;

namespace {

// Size from which a plug-in order's upload sources are read on a second thread. The value is
// 1,048,576 bytes and the test is "at least", so a job of exactly that size already goes to the
// thread, while one byte less is scanned on the calling thread.
constexpr int kSourcesApartBytes = 1024 * 1024;

// Lower-case hexadecimal MD5 of the UTF-8 bytes: the form in which passwords travel.
QString md5Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Shared by the online and the project queries. onOrOff is left to the caller and not derived from
// the side, because the two do not match everywhere: the project list asked for by order number
// passes 0, the one asked for by row id passes 1.
SendSubJobList_c subJobListRecord(const QString &transId, int status, int page, int pageSize, const QString &column,
                                  const QString &desc, int onOrOff)
{
    SendSubJobList_c record;
    record.trans_id = transId;
    record.status = status;
    record.page = page;
    record.pageSize = pageSize;
    record.column = column;
    record.desc = desc;
    record.onOrOff = onOrOff;
    return record;
}

// Nothing set here tells an online sub-job from a project one; the module and command the caller
// sends the record under make that difference. Keep it so, or the two cancel slots can no longer
// share it.
SendSubJobDetail_c subJobCancelRecord(const QString &orderNum, qlonglong jobId, qlonglong subJobId,
                                      const QString &detail)
{
    SendSubJobDetail_c record;
    record.job_id = jobId;
    record.sub_job_id = subJobId;
    record.detail = detail;
    record.orderNum = orderNum;
    return record;
}

SendSubJobPreview_c subJobPreviewRecord(const QString &orderNum, qlonglong jobId, qlonglong subJobId)
{
    SendSubJobPreview_c record;
    record.job_id = jobId;
    record.sub_job_id = subJobId;
    record.orderNum = orderNum;
    return record;
}

// What the sub-job screens note when a request goes out: its number, on the online (business module)
// or the project (offline) side of the table.
Note noteSubJobListByNum(SubJobTable *subJobs, bool offline, const QString &orderNum)
{
    // Only prepares the note. sendBytes runs it once the packet has its number and before the
    // packet is emitted, so the number and the order number it belongs to are in the table before
    // a reply can come in.
    return both(noteSn(subJobs, offline ? &SubJobTable::setSn_SubJobList_Offline : &SubJobTable::setSn_SubJobList_Online),
                noteValues(subJobs, offline ? &SubJobTable::setOrderNum_Offline : &SubJobTable::setOrderNum_Online,
                           orderNum));
}

// The counterpart for a screen that knows the order by its row id. It uses the same sequence
// number setters as the note by order number and differs only in the key stored beside the number,
// so a change to one of the two usually belongs in both.
Note noteSubJobListById(SubJobTable *subJobs, bool offline, int orderId)
{
    return both(noteSn(subJobs, offline ? &SubJobTable::setSn_SubJobList_Offline : &SubJobTable::setSn_SubJobList_Online),
                noteValues(subJobs, offline ? &SubJobTable::setOrderId_Offline : &SubJobTable::setOrderId_Online,
                           orderId));
}

Note noteSubJobCancel(SubJobTable *subJobs, bool offline, qlonglong subJobId)
{
    // The online setter is the one without a suffix here, unlike the list setters, which come as
    // an _Online and _Offline pair. The sub-job's id is noted with the number, so the answer to a
    // cancel can be tied to its row.
    return noteSn(subJobs, offline ? &SubJobTable::setSn_CancelSubJob_Offline : &SubJobTable::setSn_CancelSubJob,
                  qint64(subJobId));
}

Note noteSubJobPreview(SubJobTable *subJobs, bool offline, const QString &orderNum, qlonglong jobId, qlonglong subJobId)
{
    // Two notes on one number: the first keeps it with the sub-job's id, the second hands the
    // table the order, job and sub-job of the preview. Both have to run for the same request,
    // which is why they travel as one note.
    return both(noteSn(subJobs, offline ? &SubJobTable::setSn_Previw_Offline : &SubJobTable::setSn_Previw, qint64(subJobId)),
                noteSn(subJobs, offline ? &SubJobTable::setPreview_Offline : &SubJobTable::setPreview_Online, orderNum,
                       qint64(jobId), qint64(subJobId)));
}

// What cancelling an order, or one sub-job of it (-1: the whole order), would cost.
SendSubJobAction_c cancelChargeRecord(OrderTable *orders, const QString &orderNum, qlonglong subJobId)
{
    // The order's name is looked up among the online orders only, and without an order table it
    // goes out empty while the request is still made. Both cancel charge slots use this: the one
    // for a whole order passes -1, the one for a sub-job passes that sub-job's id.
    SendSubJobAction_c record;
    record.orderNum = orderNum;
    record.subJobID = subJobId;
    record.orderName = orders ? orders->getOrderByTransId_Online(orderNum).NAME : QString();
    return record;
}

SendOrderState_c orderStateRecord(const OrderMsg_c &order, int onOrOff)
{
    // The number and the status come from the table's copy of the order and not from the caller,
    // so the farm is told the state this client last knew. onOrOff is 0 when an online order is
    // cancelled and 1 for a project order.
    SendOrderState_c record;
    record.trans_id = order.TRANS_ID;
    record.YW_STATUS = order.YW_STATUS;
    record.onOrOff = onOrOff;
    return record;
}

// Every project commit is a project order (type 1), rendered the Maya way (1) or the 3ds Max way (0).
template <typename Commit>
Commit projectCommitRecord(const QString &version, int jobtype)
{
    // A template because the four commit records are separate types that share just these three
    // field names. A job type of 1 gives render type 1; any other value, for instance 0, 2 or -1,
    // gives 0. The caller fills in the rest, so a new commit type needs only these fields to use
    // it.
    Commit record;
    record.orderType = 1;
    record.version = version;
    record.renderType = jobtype == 1 ? 1 : 0;
    return record;
}

SendRerenderManual_c rerenderManualRecord(int type, const QString &projectnum, const QString &ordernum,
                                          const QString &frames, const QString &camera)
{
    // The layer is not set here. The Maya slot adds it to the returned record, and the 3ds Max
    // slot sends the record with the layer at its default.
    SendRerenderManual_c record;
    record.projectId = projectnum;
    record.orderId = ordernum;
    record.frames = frames;
    record.type = type;
    record.camera = camera;
    return record;
}

} // namespace

SendProcess::SendProcess(TablesProcess *tables, QObject *parent)
    : QObject(parent)
    , m_pTablesProcess(tables)
{
    // The pointers are copied once. A table that is replaced in the TablesProcess later on is not
    // noticed here, so the tables have to be in place before this object is built and have to
    // outlive it.
    if (tables) {
        m_pFileDownloadTable = tables->m_pFileDownloadTable;
        m_pFileIDTable = tables->m_pFileIDTable;
        m_pSkyDriveTable = tables->m_pSkyDriveTable;
        m_pOrderTable = tables->m_pOrderTable;
        m_pRendingOrderTable = tables->m_pRendingOrderTable;
        m_pSubJobTable = tables->m_pSubJobTable;
        m_pFileUploadTable = tables->m_pFileUploadTable;
        m_pProjectTable = tables->m_pProjectTable;
    }
    m_nOnline = 0;
    // -1 stands for "no login sent yet". slotSendLogin tests for it before it uses an old number
    // again, and sendBytes takes the same value as a wish for a new number.
    m_nLoginSn = -1;

    // The business link is found through the login table of the given set, or through the shared
    // instance when there is no set or it has no login table. This lets the object reach the link
    // even without any tables.
    LoginTable *links = (tables && tables->m_pLoginTable) ? tables->m_pLoginTable : LoginTable::instance();
    m_pIOByTcp_Business = links->getIOByTcp_Business();

    // Has to come before requests are emitted: a queued connection copies its arguments, and Qt
    // can do that only for types its meta-type system knows. With an unregistered type Qt prints a
    // warning and the call is not delivered.
    registerPackageMetaTypes();
    registerSendRecordMetaTypes();
    // The link lives on its own thread: both connections are queued.
    if (m_pIOByTcp_Business) {
        connect(m_pIOByTcp_Business, &IOByTcp::signalHeartBeat, this, &SendProcess::slotSendOneHeartBeat);
        connect(this, &SendProcess::signalSendData, m_pIOByTcp_Business, &IOByTcp::slotSendData);
        connect(this, &SendProcess::signalSendRequest, m_pIOByTcp_Business, &IOByTcp::slotSendRequest);
    } else {
        // The object stays usable without a link. The slots still build their packets and run
        // their notes, but the signals have no receiver and the requests end there, so this line
        // is the one hint in the log.
        log(QStringLiteral("sendprocess 业务连接不存在，请求无法发出"));
    }
}

// ---- frame ---------------------------------------------------------------------------------------

void SendProcess::log(const QString &text)
{
    CommonFunc::outputLog_Info(text);
}

int SendProcess::getHash(int module, int cmd)
{
    log(QStringLiteral("sendprocess getHash"));
    // The leading :: is needed. Without it the name would find the member functions first, and
    // this call would end in itself over and over instead of reaching the global function that
    // works out the check value.
    return ::getHash(module, cmd);
}

int SendProcess::getHash(int module, int cmd, QByteArray body)
{
    log(QStringLiteral("sendprocess getHash"));
    return ::getHash(module, cmd, body);
}

// The one exit for packets that carry header and body in a single byte array. Farm id -1, index 0
// and the business link type are fixed, because a request of this class goes to no particular farm
// link.
void SendProcess::emitPacket(const RequestPacket_c &packet)
{
    emit signalSendData(packet.data, packet.data.size(), SEND_TYPE_REQUEST, -1, 0, FARM_LINK_BUSINESS);
}

// Builds the packet, runs the note and emits, in that order, and returns the sequence number used.
// An sn of -1 asks for a new number; another value is sent as given, which the repeated login
// relies on. check points to a check value worked out already, or is null to have it worked out
// here; it is read only during this call, so a caller's local variable will do.
int SendProcess::sendBytes(int module, int cmd, const QByteArray &body, const RecordSn &record, int sn,
                           const int *check)
{
    if (body.size() >= platform::kLargeBufferBytes) {
        // Tens of megabytes are not copied behind the header: the link writes both as they are.
        if (!check)
            log(QStringLiteral("sendprocess getHash"));
        // The length in the header counts the body although the body is not joined to the header
        // here: a body of 50,000,000 bytes is announced as 50,000,020. A given check value is used
        // as it is, which spares a second pass over a body of this size.
        const SendPackageHead_c head(body.size() + 20, 0, check ? *check : ::getHash(module, cmd, body), module, cmd, sn);
        // The number is read back from the header and not taken from sn, since sn may be -1 and
        // the header then holds the number really used. The note runs before the emit for the same
        // reason as on the short path below.
        if (record)
            record(head.sequenceNumber());
        // Header and body leave as two arguments of one signal, so they cannot be separated by
        // another request in the queue. QByteArray shares its data, so the queued copy of the body
        // costs no second buffer as long as neither side changes it.
        emit signalSendRequest(head.toByteArray(), body);
        return head.sequenceNumber();
    }
    RequestPacket_c packet;
    if (check) {
        packet = RequestFrame::buildPacket(module, cmd, body, *check, sn);
    } else {
        // Written only when the value is worked out here. A caller that used this class's own
        // getHash has had the same line logged there, and would otherwise show it twice for one
        // request.
        log(QStringLiteral("sendprocess getHash"));
        packet = RequestFrame::buildCheckedPacket(module, cmd, body, sn);
    }
    // Must stay before emitPacket. The link runs on its own thread and may send the request, and
    // even get the reply, before this call returns; a number noted afterwards could come too late.
    // An empty note, as the login passes, is skipped.
    if (record)
        record(packet.sn);
    emitPacket(packet);
    return packet.sn;
}

// The usual way out for a request with a JSON body. It passes -1 on, so each call gets a new
// sequence number; a request that has to repeat a number must call sendBytes itself, as
// slotSendLogin does.
int SendProcess::sendJson(int module, int cmd, const QString &description, const QString &json,
                          const RecordSn &record, const int *check)
{
    const QByteArray body = json.toUtf8();
    // The test is for a null string, not an empty one: QString() keeps the body out of the log,
    // while an empty literal would still log it. Asking logOn first avoids preparing the log text
    // of the body when nobody writes it.
    if (!description.isNull() && CommonFunc::logOn())
        log(description + bodyForLog(body, module, cmd));
    return sendBytes(module, cmd, body, record, -1, check);
}

// For commands that consist of the header alone. The check value covers just module and command,
// and no table is told the number, so a caller that wants to recognise the reply by it has to keep
// the returned value.
int SendProcess::sendEmpty(int module, int cmd)
{
    const RequestPacket_c packet = RequestFrame::buildPacket(module, cmd, QByteArray(), getHash(module, cmd));
    emitPacket(packet);
    return packet.sn;
}

void SendProcess::slotOnlineSet_business()
{
    // Set and cleared by the two session slots and read by slotSendGetMsgData. The other requests
    // do not look at it, so going offline does not hold them back here.
    m_nOnline = 1;
}

void SendProcess::slotOfflineSet_business()
{
    m_nOnline = 0;
}

// ---- login and session -----------------------------------------------------------------------

void SendProcess::slotSendLogin(QString strversion, QString strusername, QString strpassword, QString strCaptcha,
                                bool pswIsEncoded, bool useOldSn, QString maxVersions)
{
    log(QStringLiteral("sendprocess slotSendLogin"));
    // A password that is already a digest must not be hashed again: the farm would get the MD5 of
    // an MD5 and the login would not match. pswIsEncoded is the caller's word for it; the text
    // itself is not examined.
    const QString password = pswIsEncoded ? strpassword : md5Hex(strpassword);
    const SendLogin_c record(maxVersions, strversion, strusername, password, strCaptcha, QStringLiteral("-1"), 0);
    const QString json = record.toJson();
    // The body is logged here, with its secrets masked, because sendBytes does not log bodies. The
    // line uses a masked copy; the text that is sent stays complete.
    log(QStringLiteral("登录申请") + maskSecrets(json));

    // Suppose the first login gets number 7, which is then kept. A second one with useOldSn goes
    // out as 7 again and leaves the kept number alone; one without it draws a new number, say 12,
    // and keeps that. If useOldSn is set before any login was sent, the kept value is still -1 and
    // a new number is drawn as well.
    const bool reuse = useOldSn && m_nLoginSn != -1;
    const int used = sendBytes(proto::user::kLogin, json.toUtf8(), RecordSn(), reuse ? m_nLoginSn : -1);
    if (!reuse)
        m_nLoginSn = used;
}

void SendProcess::slotSendMachineInfo(int logId, QString maxVersions)
{
    log(QStringLiteral("sendprocess slotSendMachineInfo"));
    // Borrows the login record: client version, user, password and captcha stay empty, and what it
    // adds to the login's fixed values is the installed versions and the log id, which a real
    // login sends as 0.
    const SendLogin_c record(maxVersions, QString(), QString(), QString(), QString(), QStringLiteral("-1"), logId);
    sendJson(proto::partner::kMachineInfo, QStringLiteral("Lumeno网客户端将机器信息发到后台"), record.toJson());
}

void SendProcess::slotSendAskSessionId(QString clientversion)
{
    log(QStringLiteral("sendprocess slotSendAskSessionId"));
    const QString json = JsonBody().setText(QStringLiteral("version"), clientversion).toText();
    sendJson(proto::partner::kSessionId, QStringLiteral("将客户端版本发给后台"), json);
}

void SendProcess::slotSendAskNewCaptcha()
{
    log(QStringLiteral("sendprocess slotSendAskNewCaptcha"));
    sendEmpty(proto::user::kNewCaptcha);
}

void SendProcess::slotSendOneHeartBeat(int farmid, int index)
{
    // Always the business link's heartbeat, whatever link raised the signal.
    Q_UNUSED(farmid);
    Q_UNUSED(index);
    log(QStringLiteral("sendprocess slotSendOneHeartBeat"));
    sendEmpty(proto::user::kHeartbeat);
}

void SendProcess::slotSendInitFinished()
{
    log(QStringLiteral("sendprocess slotSendInitFinished"));
    sendEmpty(proto::user::kClientReady);
}

// ---- account, messages, announcements --------------------------------------------------------

void SendProcess::slotSendQueryAccount()
{
    const QString json = JsonBody().setText(QStringLiteral("targetId"), QStringLiteral("-1")).toText();
    // The null description keeps the body out of the log, and this slot writes no line of its own,
    // so the check value line from sendBytes is the only trace of a balance query.
    sendJson(proto::user::kBalance, QString(), json);
}

void SendProcess::slotSendGetAnnouncements(int page, int pagesize)
{
    log(QStringLiteral("sendprocess slotSendGetAnnouncements"));
    SendAnnouncementQuery_c record;
    record.page = page;
    record.pageSize = pagesize;
    // Logged as a bare label. The null description passed below means that sendJson adds neither a
    // description nor the body.
    log(QStringLiteral("公告查询"));
    sendJson(proto::user::kAnnouncements, QString(), record.toJson());
}

// A query made while the flag is 0 is dropped, not kept for later. 0 is also the value set by the
// constructor, so this holds until slotOnlineSet_business has run for the first time; the caller
// gets no signal and has to ask again.
void SendProcess::slotSendGetMsgData(int pagesize, int page, int status)
{
    // The one request refused while the business session is offline: not even logged.
    if (m_nOnline != 1)
        return;
    log(QStringLiteral("sendprocess slotSendGetMsgData"));
    SendMsgQuery_c record;
    record.page = page;
    record.pageSize = pagesize;
    record.status = status;
    sendJson(proto::user::kMessages, QStringLiteral("消息中心查询"), record.toJson());
}

void SendProcess::slotSendDelMsg(QString strIds)
{
    log(QStringLiteral("sendprocess slotSendDelMsg"));
    const QString json = JsonBody()
                             .setText(QStringLiteral("targetId"), QStringLiteral("-1"))
                             .setText(QStringLiteral("ids"), strIds)
                             .toText();
    sendJson(proto::user::kDeleteMessages, QStringLiteral("删除消息"), json);
}

// Mind the two sizes when changing this. For an order of 1000 bytes of which 250 are uploaded,
// upload_size is 1000 and uploading_size is 250. slotSendOrderStartUpload calls this directly with
// the total and zeros for the rest.
void SendProcess::slotSendOrderSpeed(QString ordernum, qlonglong totalsize, qlonglong uploadsize, qlonglong speed,
                                     int state)
{
    log(QStringLiteral("sendprocess slotSendOrderSpeed"));
    SendOrderSpeed_c record;
    record.trans_id = ordernum;
    record.speed = speed;
    record.upload_size = totalsize;        // the farm's names: the total ...
    record.uploading_size = uploadsize;    // ... and what is uploaded so far
    record.state = state;
    sendJson(proto::user::kUploadSpeed, QStringLiteral("上传订单的网速"), record.toJson());
}

void SendProcess::slotSendRequestOfflineTaocan()
{
    log(QStringLiteral("sendprocess slotSendRequestOfflineTaocan"));
    const QString json = JsonBody().setText(QStringLiteral("targetId"), QStringLiteral("-1")).toText();
    sendJson(proto::user::kOfflinePackage, QString(), json);
}

void SendProcess::slotSendSetAutoClearDays(int days)
{
    log(QStringLiteral("sendprocess slotSendSetAutoClearDays"));
    const QString json = JsonBody().setNumber(QStringLiteral("day"), days).toText();
    sendJson(proto::user::kSetClearDays, QStringLiteral("设置清除记录的天数"), json);
}

void SendProcess::slotSendAskAutoClearDays()
{
    log(QStringLiteral("sendprocess slotSendAskAutoClearDays"));
    sendEmpty(proto::user::kAskClearDays);
}

void SendProcess::slotSendGetWebToken(QString username, QString password)
{
    log(QStringLiteral("sendprocess slotSendGetWebToken"));
    // The farm's web service reads the password as the login window holds it (the digest the
    // session keeps); the log line carries the body with that value masked.
    const QString json = JsonBody()
                             .setText(QStringLiteral("targetId"), QStringLiteral("-2"))
                             .setText(QStringLiteral("username"), username)
                             .setText(QStringLiteral("password"), password)
                             .toText();
    sendJson(proto::user::kWebToken, QStringLiteral("获取token"), json);
}

void SendProcess::slotSendGetNetTestUrl()
{
    sendEmpty(proto::farmSystem::kSpeedTestUrl);
}

void SendProcess::slotSendGetChargeLink()
{
    log(QStringLiteral("sendprocess slotSendGetChargeLink"));
    sendEmpty(proto::thirdParty::kRechargeLink);
}

// ---- plug-in orders and render results -------------------------------------------------------

void SendProcess::slotSendCommitOrder_Plugin(int orderid, QByteArray baData)
{
    log(QStringLiteral("sendprocess slotSendCommitOrder_Plugin"));
    // The two null pointers mean that nothing is known about the job yet: its check value is
    // worked out in sendBytes and its upload sources are searched for in the whole data.
    sendPluginOrder(orderid, baData, nullptr, nullptr);
}

// For a job whose check value and commit text the caller has found already, so neither is worked
// out again. Both are this call's own copies, and their addresses stay valid because
// sendPluginOrder has finished with them when it returns.
void SendProcess::slotSendCheckedOrder_Plugin(int orderid, QByteArray baData, int check, QByteArray commitText)
{
    log(QStringLiteral("sendprocess slotSendCommitOrder_Plugin"));
    sendPluginOrder(orderid, baData, &check, &commitText);
}

// Sends a plug-in order and ties two things to its sequence number: the order's local id in the
// order table and its upload sources in the upload table. Finding the sources can take long for a
// big job, so it runs beside the check value computation and the two meet again in the note, just
// before the packet is emitted.
void SendProcess::sendPluginOrder(int orderid, const QByteArray &baData, const int *check, const QByteArray *commitText)
{
    // Logged up to the first zero byte (a large job by its size), sent and hashed whole.
    if (CommonFunc::logOn())
        log(bodyForLog(baData, proto::order::kCreate.module, proto::order::kCreate.cmd));
    // Local copies, so that the lambda below captures the table pointer itself and does not need
    // this object.
    OrderTable *orders = m_pOrderTable;
    FileUploadTable *uploads = m_pFileUploadTable;
    // A large job's upload sources are read on another thread while its check value is worked out;
    // the job port found their text already.
    const bool apart = !commitText && baData.size() >= kSourcesApartBytes;
    // A job of 3 MB without a commit text is scanned on another thread at once. One of 200 KB, or
    // any job that comes with its text, is deferred: nothing runs until the note asks for the
    // sources, and then it runs on the calling thread, where starting a thread would cost more
    // than it saves.
    const auto launch = apart ? std::launch::async : std::launch::deferred;
    // Copied because the task may not depend on the caller's pointer. An empty array alone would
    // not say whether a text was given, so the lambda gets the separate flag scan for that.
    const QByteArray known = commitText ? *commitText : QByteArray();
    // shared_future, because the note captures it by copy and a plain std::future can only be
    // moved. The data is captured by value and so stays alive for the other thread. If there is no
    // upload table, get is never called: a deferred task then does not run, while a started one is
    // still waited for when the last copy of the future goes.
    const std::shared_future<QHash<QString, QString>> sources =
        std::async(launch, [baData, known, scan = !commitText] {
            return scan ? FileUploadTable::committedJobSources(baData) : FileUploadTable::committedSourcesOf(known);
        }).share();
    // Recorded before the request leaves: the reply names the job by this sequence number.
    sendBytes(proto::order::kCreate, baData,
              both(noteSn(orders, &OrderTable::setSn_CommitOrder, orderid), [uploads, sources](int sn) {
                  // The sources are read off the future only now, while the request is built.
                  if (uploads)
                      uploads->addCommittedSources(sources.get(), sn);
              }),
              -1, check);
}

void SendProcess::slotSendGetRenderResult(QString result_fileids)
{
    log(QStringLiteral("sendprocess slotSendGetRenderResult"));
    // The text is sent as the whole body, exactly as it came in. It is not wrapped in an object
    // here, so the caller has to deliver it in the form the farm expects.
    sendJson(proto::order::kResultPushAck, QStringLiteral("确认接收到渲染结果推送"), result_fileids);
}

void SendProcess::slotOrderStartUploadConfirm(QString strOrderNum, int nFarmId)
{
    // Sends nothing to the farm. The confirmation is only passed on as this object's own signal,
    // so that receivers can connect to one place.
    emit signalOrderStartUploadConfirm(strOrderNum, nFarmId);
}

// ---- online web disk on the business link ----------------------------------------------------

void SendProcess::sendSkyDriveListing(int cmd, qlonglong fileid, int sortfield, int orderby, int searchfield,
                                      const QString &searchvalue, const QString &strpath)
{
    // The page and its size are fixed: each listing asks for page 1 with 500 rows, and the caller
    // has no way to ask for a further page through these slots.
    SendSkyDriveQuery_c record;
    record.fileId = fileid;
    record.orderField = sortfield;
    record.orderType = orderby;
    record.pageNum = 1;
    record.pageSize = 500;
    record.searchField = searchfield;
    record.searchValue = searchvalue;
    SkyDriveTable *disk = m_pSkyDriveTable;
    // The path is noted together with the sequence number, because the request itself carries only
    // the folder's id. When the reply comes, the table is where the path belonging to it can be
    // found.
    sendJson(proto::webDisk::kModule, cmd, QStringLiteral("线上网盘查询（根目录查询）"), record.toJson(),
             noteSn(disk, &SkyDriveTable::setListing_Online, kSn, strpath));
}

void SendProcess::slotSendSkyDriveRootRequest_Online(qlonglong fileid, int fileordir, int usertype, int filetype,
                                                     int sortfield, int orderby, int searchfield,
                                                     QString searchvalue, int fullmatch, QString strpath)
{
    // These four do not reach the query. Two calls that differ only in them send the same body, so
    // a caller must not count on them to narrow the listing.
    Q_UNUSED(fileordir);
    Q_UNUSED(usertype);
    Q_UNUSED(filetype);
    Q_UNUSED(fullmatch);
    log(QStringLiteral("SendProcess slotSendSkyDriveRootRequest_Online"));
    sendSkyDriveListing(1311, fileid, sortfield, orderby, searchfield, searchvalue, strpath);
}

void SendProcess::slotSendSkyDriveRootByOrderRequest_Online(qlonglong fileid, int fileordir, int usertype,
                                                            int filetype, int sortfield, int orderby,
                                                            int searchfield, QString searchvalue, int fullmatch,
                                                            QString strpath)
{
    Q_UNUSED(fileordir);
    Q_UNUSED(usertype);
    Q_UNUSED(filetype);
    Q_UNUSED(fullmatch);
    log(QStringLiteral("SendProcess slotSendSkyDriveRootByOrderRequest_Online"));
    // The body is built exactly as for slotSendSkyDriveRootRequest_Online; the command, 1312 in
    // place of 1311, is the whole difference between the two requests.
    sendSkyDriveListing(1312, fileid, sortfield, orderby, searchfield, searchvalue, strpath);
}

void SendProcess::slotSendSkyDriveCapacity_Online(QString username, int usertype)
{
    log(QStringLiteral("SendProcess slotSendSkyDriveCapacity_Online"));
    const QString json = JsonBody()
                             .setText(QStringLiteral("uId"), username)
                             .setNumber(QStringLiteral("orderType"), usertype)
                             .toText();
    sendJson(proto::webDisk::kCapacity, QStringLiteral("线上网盘容量查询"), json);
}

// ---- online orders ---------------------------------------------------------------------------

void SendProcess::slotSendOrderRequest(QString trans_id, int page, int pagesize, QString column, QString desc,
                                       int currentDays, int orderStatus)
{
    log(QStringLiteral("sendprocess slotSendOrderRequest"));
    SendOrderList_c record;
    record.trans_id = trans_id;
    record.page = page;
    record.pageSize = pagesize;
    record.column = column;
    record.desc = desc;
    record.currentDays = currentDays;
    record.orderStatus = orderStatus;
    sendJson(proto::order::kList, QStringLiteral("订单查询"), record.toJson(),
             noteSn(m_pOrderTable, &OrderTable::setSn_OrderList_Online));
}

void SendProcess::slotSendRendingOrderRequest(QString projectID, int render_flag, int page, int pagesize)
{
    log(QStringLiteral("sendprocess slotSendRendingOrderRequest"));
    SendRendingOrderList_c record;
    record.page = page;
    record.pagesize = pagesize;
    record.project_seq_id = projectID;
    record.render_flag = render_flag;
    sendJson(proto::order::kDispatchList, QStringLiteral("调度查询"), record.toJson(),
             noteSn(m_pRendingOrderTable, &RendingOrderTable::setSn_RendingOrder));
}

void SendProcess::slotMyTaskArrange(qlonglong job_id_to, QString Ids, bool isMoveAfter)
{
    log(QStringLiteral("sendprocess slotMyTaskArrange"));
    // The jobs to move go out as one text and are not split or checked here. insert_after_position
    // tells the farm on which side of job_id_to they belong: true for after it, false for before.
    const QString json = JsonBody()
                             .setNumber(QStringLiteral("job_id_to"), job_id_to)
                             .setText(QStringLiteral("job_ids_from"), Ids)
                             .setBool(QStringLiteral("insert_after_position"), isMoveAfter)
                             .toText();
    sendJson(proto::order::kDispatch, QStringLiteral("调度"), json);
}

void SendProcess::slotSendChangeOrderStateRequest(QString ordernum)
{
    log(QStringLiteral("sendprocess slotSendChangeOrderStateRequest"));
    // The caller gives just the number; the status that goes with it is read from the online
    // orders. Project orders are kept in a separate list and have their own slot, which looks
    // there and uses the project command.
    const OrderMsg_c order = m_pOrderTable ? m_pOrderTable->getOrderByTransId_Online(ordernum) : OrderMsg_c();
    const SendOrderState_c record = orderStateRecord(order, 0);
    sendJson(proto::order::kCancel, QStringLiteral("取消订单"), record.toJson());
}

void SendProcess::slotSendDelOrdersRequest(QString orders, int isDelFiles)
{
    log(QStringLiteral("sendprocess slotSendDelOrdersRequest"));
    const QString json = JsonBody()
                             .setText(QStringLiteral("orders"), orders)
                             .setNumber(QStringLiteral("isDel"), isDelFiles)
                             .toText();
    sendJson(proto::order::kDeleteOnline, QStringLiteral("删除线上订单记录"), json);
}

void SendProcess::slotOrderUploadFileNotFound(QString orderid, qlonglong uploadid)
{
    log(QStringLiteral("sendprocess slotOrderUploadFileNotFound"));
    const QString json = JsonBody()
                             .setText(QStringLiteral("orderId"), orderid)
                             .setNumber(QStringLiteral("uploadFileId"), uploadid)
                             .toText();
    sendJson(proto::order::kFileNotFound, QStringLiteral("订单上传文件未找到"), json);
}

void SendProcess::slotSendOrderStartUpload(QString strOrderNum)
{
    log(QStringLiteral("sendprocess slotSendOrderStartUpload"));
    // Read once and used for both requests below, so the start message and the first speed report
    // name the same total. Without an order table the total is 0, and the speed report is then
    // sent in any case.
    const qint64 totalSize = m_pOrderTable ? m_pOrderTable->getUploadTotalSize(strOrderNum) : 0;
    const QString json = JsonBody()
                             .setText(QStringLiteral("orderId"), strOrderNum)
                             .setNumber(QStringLiteral("totalSize"), totalSize)
                             .toText();
    sendJson(proto::order::kUploadStarted, QStringLiteral("订单开始上传"), json);
    // An order that has not uploaded a byte yet reports its speed at once.
    if (!m_pOrderTable || m_pOrderTable->isUploadNotStarted(strOrderNum))
        slotSendOrderSpeed(strOrderNum, totalSize, 0, 0, 0);
}

// ---- online sub-jobs -------------------------------------------------------------------------

void SendProcess::sendOrderDetail_Online(const QString &transId, OrderMsg_c order)
{
    SendOrderOnOff_c record;
    record.trans_id = transId;
    record.onOrOff = 0;
    // The check value comes from the record and not from the JSON text, so it has to be handed
    // down; otherwise sendBytes would work out its own over the body. The address of this local is
    // enough, as sendJson has used it before it returns.
    const int check = record.getHash(proto::order::kDetail.module, proto::order::kDetail.cmd);
    OrderTable *orders = m_pOrderTable;
    // An order off the list's page is still the one asked for.
    if (order.TRANS_ID.isEmpty())
        order.TRANS_ID = transId;
    // The lambda owns a copy of the order and is mutable so that it can put the number into it.
    // The copy becomes the current order before the packet is emitted; setting it after the send
    // would let a quick reply be compared with the previous order's number.
    sendJson(proto::order::kDetail, QStringLiteral("线上查询订单详情"), record.toJson(), [orders, order](int sn) mutable {
        // The reply is told from the statistics reply by this number on the current order.
        order.detailSn = sn;
        if (orders)
            orders->setCurrentOrder_Online(order);
    }, &check);
}

void SendProcess::slotSendOrderDetail_Online(QString ordernum)
{
    log(QStringLiteral("sendprocess slotSendOrderDetail_Online"));
    // The order is looked up for the details it can add, not to decide whether to ask: the number
    // given by the caller is what the request carries, and sendOrderDetail_Online puts it into an
    // order that came back without one.
    const OrderMsg_c order = m_pOrderTable ? m_pOrderTable->getOrderByTransId_Online(ordernum) : OrderMsg_c();
    sendOrderDetail_Online(ordernum, order);
}

void SendProcess::slotSendOrderDetail_Online(int orderid)
{
    log(QStringLiteral("sendprocess slotSendOrderDetail_Online"));
    const OrderMsg_c order = m_pOrderTable ? m_pOrderTable->getOrder_Online(orderid) : OrderMsg_c();
    // Here the order number can only come from the table, since the caller knows nothing but the
    // row id. The row has to be loaded before this slot is called.
    sendOrderDetail_Online(order.TRANS_ID, order);
}

void SendProcess::sendSubJobListInfo(int module, const QString &description, const QString &transId,
                                     int onOrOff, bool checkFromRecord, bool offline)
{
    SendOrderOnOff_c record;
    record.trans_id = transId;
    record.onOrOff = onOrOff;
    const QString json = record.toJson();
    // Of the four callers only slotSendGetSubJobListInfo_Online passes false, which takes the
    // value over the JSON bytes and logs it through getHash; the other three take it from the
    // record. Command 10 is fixed, and the module tells the sides apart: 1 for online orders, 247
    // for projects.
    const int check = checkFromRecord ? record.getHash(module, 10) : getHash(module, 10, json.toUtf8());
    sendJson(module, 10, description, json,
             noteSn(m_pSubJobTable,
                    offline ? &SubJobTable::setSn_SubJobListInfo_Offline : &SubJobTable::setSn_SubJobListInfo_Online),
             &check);
}

void SendProcess::slotSendGetSubJobListInfo_Online(QString ordernum)
{
    log(QStringLiteral("sendprocess slotSendOrderGetSubJobListInfo_Online"));
    sendSubJobListInfo(1, QStringLiteral("线上子任务统计信息查询"), ordernum, 0, false, false);
}

void SendProcess::slotSendOrderGetSubJobListInfo_Online(int orderid)
{
    log(QStringLiteral("sendprocess slotSendOrderGetSubJobListInfo_Online"));
    const OrderMsg_c order = m_pOrderTable ? m_pOrderTable->getOrder_Online(orderid) : OrderMsg_c();
    sendSubJobListInfo(1, QStringLiteral("线上子任务统计信息查询"), order.TRANS_ID, 0, true, false);
}

void SendProcess::slotSendGetSubJobList_Online(QString ordernum, int page, int pagesize, QString column,
                                               QString desc)
{
    log(QStringLiteral("sendprocess slotSendOrderGetSubJob_Online"));
    // The caller cannot choose a status on this path: it is fixed at -1.
    // slotSendOrderGetSubJob_Online sends the same command with the status it is given.
    const SendSubJobList_c record = subJobListRecord(ordernum, -1, page, pagesize, column, desc, 0);
    sendJson(proto::order::kSubJobList, QStringLiteral("查询线上订单的子任务列表"), record.toJson(),
             noteSubJobListByNum(m_pSubJobTable, false, ordernum));
}

void SendProcess::slotSendOrderGetSubJob_Online(int orderid, int status, int page, int pagesize, QString column,
                                                QString desc)
{
    log(QStringLiteral("sendprocess slotSendOrderGetSubJob_Online"));
    const OrderMsg_c order = m_pOrderTable ? m_pOrderTable->getOrder_Online(orderid) : OrderMsg_c();
    const SendSubJobList_c record = subJobListRecord(order.TRANS_ID, status, page, pagesize, column, desc, 0);
    sendJson(proto::order::kSubJobList, QStringLiteral("查询线上订单的子任务列表"), record.toJson(),
             noteSubJobListById(m_pSubJobTable, false, orderid));
}

void SendProcess::slotSendCancelSubJobRequest(QString ordernum, qlonglong job_id, qlonglong subjobid, QString detail)
{
    log(QStringLiteral("sendprocess slotSendCancelSubJobRequest"));
    const SendSubJobDetail_c record = subJobCancelRecord(ordernum, job_id, subjobid, detail);
    sendJson(proto::order::kCancelSubJob, QStringLiteral("取消线上订单的子任务"), record.toJson(),
             noteSubJobCancel(m_pSubJobTable, false, subjobid));
}

void SendProcess::slotSendPreviewSubJob_Online(QString ordernum, qlonglong jobid, qlonglong subjobid)
{
    log(QStringLiteral("sendprocess slotSendPreviewSubJob_Online"));
    const SendSubJobPreview_c record = subJobPreviewRecord(ordernum, jobid, subjobid);
    sendJson(proto::order::kPreview, QStringLiteral("线上子任务预览"), record.toJson(),
             noteSubJobPreview(m_pSubJobTable, false, ordernum, jobid, subjobid));
}

void SendProcess::slotSendJobCancelReason(QString selectReasonIds, QString reason, bool isNeverAsk, QString ordernum,
                                          qlonglong subjobid, qlonglong jobid)
{
    log(QStringLiteral("sendprocess slotSendJobCancelReason"));
    SendCancelReason_c record;
    record.reasonIDs = selectReasonIds;
    record.otherReason = reason;
    record.neverAsk = isNeverAsk ? 1 : 0;
    record.orderNum = ordernum;
    record.subJobID = subjobid;
    record.jobID = jobid;
    sendJson(proto::order::kCancelReason, QStringLiteral("发送用户取消订单原因"), record.toJson());
}

void SendProcess::slotSendGetJobCancelChargeRequest(QString ordernum)
{
    log(QStringLiteral("sendprocess slotSendGetJobCancelChargeRequest"));
    const SendSubJobAction_c record = cancelChargeRecord(m_pOrderTable, ordernum, -1);
    sendJson(proto::order::kCancelCharge, QStringLiteral("获取取消任务扣费信息"), record.toJson(),
             noteSn(m_pOrderTable, &OrderTable::setSn_JobCancelCharge, ordernum));
}

void SendProcess::slotSendGetSubJobCancelChargeRequest(QString ordernum, qlonglong subjobid)
{
    log(QStringLiteral("sendprocess slotSendGetSubJobCancelChargeRequest"));
    const SendSubJobAction_c record = cancelChargeRecord(m_pOrderTable, ordernum, subjobid);
    // The sub-job's id is noted along with the order number, since several sub-jobs of one order
    // may be asked about and the order number alone would not tell their answers apart.
    sendJson(proto::order::kSubJobCancelCharge, QStringLiteral("获取取消子任务扣费信息"), record.toJson(),
             noteSn(m_pOrderTable, &OrderTable::setSn_SubJobCancelCharge, ordernum, subjobid));
}

// ---- projects: lists, detail, batches --------------------------------------------------------

void SendProcess::slotSendProjectList(OfflineProjectQuery_c query)
{
    log(QStringLiteral("sendprocess slotSendProjectList"));
    // A plain copy between two sets of names, for instance projectnum into project_seq_id and from
    // into project_fromdate. The filters are not checked or given defaults here, so they reach the
    // farm as the screen filled them in.
    SendProjectList_c record;
    record.status = query.status;
    record.page = query.page;
    record.pageSize = query.pagesize;
    record.column = query.column;
    record.desc = query.desc;
    record.project_seq_id = query.projectnum;
    record.project_name = query.projectname;
    record.project_owner_nickname = query.owner;
    record.project_creator = query.creator;
    record.project_type = query.type;
    record.project_fromdate = query.from;
    record.project_todate = query.to;
    sendJson(proto::project::kProjectList, QStringLiteral("项目列表查询"), record.toJson(),
             noteSn(m_pProjectTable, &ProjectTable::setSn_ProjectList));
}

void SendProcess::slotSendProjectDetail(QString projectnum)
{
    log(QStringLiteral("sendprocess slotSendProjectDetail"));
    const QString json = JsonBody()
                             .setText(QStringLiteral("targetId"), QStringLiteral("-1"))
                             .setText(QStringLiteral("project_seq_id"), projectnum)
                             .toText();
    sendJson(proto::project::kProjectDetail, QStringLiteral("查询项目详情"), json,
             noteSn(m_pProjectTable, &ProjectTable::setSn_ProjectDetail));
}

void SendProcess::slotQueryBatch(QString projectnum)
{
    log(QStringLiteral("sendprocess slotQueryBatch"));
    const QString json = JsonBody().setText(QStringLiteral("project_seq_id"), projectnum).toText();
    // The project number is noted beside the sequence number, so the batches in the answer can be
    // put to the project they were asked for even if the user has moved on to another one.
    sendJson(proto::project::kBatchQuery, QStringLiteral("查询项目批次"), json,
             noteSn(m_pProjectTable, &ProjectTable::setSn_BatchQuery, projectnum));
}

void SendProcess::slotProcessBatchChange(QList<ProjectBatch_c> list)
{
    log(QStringLiteral("sendprocess slotProcessBatchChange"));
    // An empty list is sent too. value(0) then returns a default batch instead of reading past the
    // end, so the note is made with that batch's default project number.
    SendBatchChange_c record;
    record.rows = list;
    // Noted with its project (a save's batches are of one project): the answer fills that
    // project's batch pages, whichever window stands by then.
    sendJson(proto::project::kBatchChange, QStringLiteral("项目批次添加"), record.toJson(),
             noteSn(m_pProjectTable, &ProjectTable::addSn_BatchChange, list.value(0).project_seq_id));
}

// ---- projects: job commits -------------------------------------------------------------------

void SendProcess::slotSendCommitNewJob(int maxnode, QString projectnum, int jobtype, QString version,
                                       qlonglong fileid, QString batchId, int picOrAnimation, QString cameras,
                                       int isFirstFrameSet, QString firstframes, int isRenderLeftChecked,
                                       QString batchName)
{
    log(QStringLiteral("sendprocess slotSendCommitNewJob"));
    // The project number goes into orderId in this record, whereas the other three commit records
    // take it in projectId. Keep this in mind when moving fields between the four slots.
    auto record = projectCommitRecord<SendCommitJob_c>(version, jobtype);
    record.fileId = fileid;
    record.orderId = projectnum;
    record.maxNode = maxnode;
    record.batchId = batchId;
    record.picOrAnimation = picOrAnimation;
    record.cameras = cameras;
    record.isFirstFrameSet = isFirstFrameSet;
    record.firstFrames = firstframes;
    record.isRenderLeftChecked = isRenderLeftChecked;
    record.batchName = batchName;
    // The only one of the four project commits that notes its sequence number. The others call
    // sendJson without a note, so their answers cannot be traced back to a request through the
    // project table.
    sendJson(proto::project::kMaxCommit, QStringLiteral("提交项目订单"), record.toJson(),
             noteSn(m_pProjectTable, &ProjectTable::addSn_MaxCommit));
}

void SendProcess::slotSendBatchCommitNewJob(qint64 batchid, QString projectnum, int jobtype, QString version,
                                            QString folderfileids, QString batchName)
{
    log(QStringLiteral("sendprocess slotSendBatchCommitNewJob"));
    // One request covers all the files: their ids travel as a single text, and version, render
    // type and batch hold for the lot. The batch id is a number here and a text in the other
    // commits.
    auto record = projectCommitRecord<SendCommitJobMulti_c>(version, jobtype);
    record.fileIds = folderfileids;
    record.projectId = projectnum;
    record.batchId = batchid;
    record.batchName = batchName;
    sendJson(proto::project::kMaxBatchCommit, QStringLiteral("批量提交项目订单"), record.toJson());
}

void SendProcess::slotSendSingleCommitNewMayaJob(QString projectnum, QString batchId, int jobtype, QString version,
                                                 QString layername, bool isFirstFrameSet, QString firstframes,
                                                 bool isRenderLeftChecked, qlonglong fileid)
{
    log(QStringLiteral("sendprocess slotSendSingleCommitNewMayaJob"));
    auto record = projectCommitRecord<SendCommitMayaJob_c>(version, jobtype);
    record.fileId = fileid;
    record.projectId = projectnum;
    record.batchId = batchId;
    record.layerName = layername;
    record.isFirstFrameSet = isFirstFrameSet;
    record.firstFrames = firstframes;
    record.isRenderLeftChecked = isRenderLeftChecked;
    sendJson(proto::project::kMayaCommit, QStringLiteral("单个提交maya任务"), record.toJson());
}

void SendProcess::slotSendBatchCommitNewMayaJob(QString projectnum, QString batchId, int jobtype, QString version,
                                                QString fileids, QList<CreateMayaJobParams_c> params,
                                                QString batchName)
{
    log(QStringLiteral("sendprocess slotSendBatchCommitNewMayaJob"));
    auto record = projectCommitRecord<SendCommitMayaJobBatch_c>(version, jobtype);
    record.fileIds = fileids;
    record.projectId = projectnum;
    record.batchId = batchId;
    // The rows carry what differs from job to job, while the version, render type and batch around
    // them are given once for the whole request.
    record.rows = params;
    record.batchName = batchName;
    sendJson(proto::project::kMayaBatchCommit, QStringLiteral("批量提交maya任务"), record.toJson());
}

// ---- projects: orders and sub-jobs -----------------------------------------------------------

void SendProcess::slotSendOrderRequest_Offline(OfflineJobQuery_c query)
{
    log(QStringLiteral("sendprocess slotSendOrderRequest_Offline"));
    SendOfflineOrderList_c record;
    record.project_seq_id = query.projectnum;
    record.state = query.state;
    record.page = query.page;
    record.pageSize = query.pagesize;
    record.column = query.column;
    record.desc = query.desc;
    record.trans_id = query.ordernum_search;
    record.trans_name = query.ordername_search;
    record.commit_person = query.commitperson_search;
    record.batch = query.batch_search;
    record.commitTime_start = query.committime_start_search;
    record.commitTime_end = query.committime_end_search;
    sendJson(proto::project::kProjectOrders, QStringLiteral("查询项目订单列表"), record.toJson(),
             noteSn(m_pOrderTable, &OrderTable::setSn_OrderList_Offline));
}

void SendProcess::slotSendChangeOrderStateRequest_Offline(QString ordernum)
{
    log(QStringLiteral("sendprocess slotSendChangeOrderStateRequest_Offline"));
    // Looks among the project orders, not the online ones, and sends onOrOff 1. Taking the order
    // from the other list would pair the request with a status that belongs to the wrong side.
    const OrderMsg_c order = m_pOrderTable ? m_pOrderTable->getOrderByTransId_Offline(ordernum) : OrderMsg_c();
    const SendOrderState_c record = orderStateRecord(order, 1);
    sendJson(proto::project::kCancel, QStringLiteral("取消项目订单"), record.toJson());
}

void SendProcess::slotSendOrderDetail_Offline(int orderid)
{
    log(QStringLiteral("sendprocess slotSendOrderDetail_Offline"));
    const OrderMsg_c order = m_pOrderTable ? m_pOrderTable->getOrder_Offline(orderid) : OrderMsg_c();
    // Unlike the online detail request, this one does not make the order the current one. It notes
    // the sequence number with the row id, and the check value again comes from the record.
    SendOrderOnOff_c record;
    record.trans_id = order.TRANS_ID;
    record.onOrOff = 1;
    const int check = record.getHash(proto::project::kDetail.module, proto::project::kDetail.cmd);
    sendJson(proto::project::kDetail, QStringLiteral("线下查询订单详情"), record.toJson(),
             noteSn(m_pOrderTable, &OrderTable::setSn_OrderDetail_Offline, orderid), &check);
}

void SendProcess::slotSendGetSubJobListInfo_Offline(QString ordernum)
{
    // Its one log line is the second one.
    sendSubJobListInfo(247, QStringLiteral("线下子任务数据统计信息"), ordernum, 1, true, true);
}

void SendProcess::slotSendOrderGetSubJobListInfo_Offline(QString projectnum, int orderid)
{
    // The row id alone finds the order, and the order number in that row is all the request needs.
    Q_UNUSED(projectnum);
    log(QStringLiteral("sendprocess slotSendOrderGetSubJobListInfo_Offline"));
    const OrderMsg_c order = m_pOrderTable ? m_pOrderTable->getOrder_Offline(orderid) : OrderMsg_c();
    sendSubJobListInfo(247, QStringLiteral("线下子任务数据统计信息"), order.TRANS_ID, 1, true, true);
}

void SendProcess::slotSendGetSubJobList_Offline(QString ordernum, int page, int pagesize, QString column,
                                                QString desc)
{
    log(QStringLiteral("sendprocess slotSendGetSubJobList_Offline"));
    // onOrOff 0: what the project sub-job screen has always sent; the module already says "project".
    const SendSubJobList_c record = subJobListRecord(ordernum, -1, page, pagesize, column, desc, 0);
    sendJson(proto::project::kSubJobList, QStringLiteral("查询线下订单的子任务列表"), record.toJson(),
             noteSubJobListByNum(m_pSubJobTable, true, ordernum));
}

void SendProcess::slotSendOrderGetSubJob_Offline(int orderid, int status, int page, int pagesize, QString column,
                                                 QString desc)
{
    log(QStringLiteral("sendprocess slotSendOrderGetSubJob_Offline"));
    const OrderMsg_c order = m_pOrderTable ? m_pOrderTable->getOrder_Offline(orderid) : OrderMsg_c();
    // onOrOff is 1 here although slotSendGetSubJobList_Offline sends 0 with the same command. The
    // status is the caller's own, where the other slot fixes it at -1.
    const SendSubJobList_c record = subJobListRecord(order.TRANS_ID, status, page, pagesize, column, desc, 1);
    sendJson(proto::project::kSubJobList, QStringLiteral("线下子任务列表"), record.toJson(),
             noteSubJobListById(m_pSubJobTable, true, orderid));
}

void SendProcess::slotSendCancelSubJobRequest_Offline(QString ordernum, qlonglong jobid, qlonglong subjobid,
                                                      QString detail)
{
    log(QStringLiteral("sendprocess slotSendCancelSubJobRequest_Offline"));
    const SendSubJobDetail_c record = subJobCancelRecord(ordernum, jobid, subjobid, detail);
    sendJson(proto::project::kCancelSubJob, QStringLiteral("取消线下子任务"), record.toJson(),
             noteSubJobCancel(m_pSubJobTable, true, subjobid));
}

void SendProcess::slotSendPreviewSubJob_Offline(QString ordernum, qlonglong jobid, qlonglong subjobid)
{
    log(QStringLiteral("sendprocess slotSendPreviewSubJob_Offline"));
    const SendSubJobPreview_c record = subJobPreviewRecord(ordernum, jobid, subjobid);
    sendJson(proto::project::kPreview, QStringLiteral("线下子任务预览"), record.toJson(),
             noteSubJobPreview(m_pSubJobTable, true, ordernum, jobid, subjobid));
}

// ---- re-render and the Maya render choice ----------------------------------------------------

void SendProcess::slotSendRerenderRequest(QString projectnum, QString ordernum)
{
    log(QStringLiteral("sendprocess slotSendRerenderRequest"));
    // The farm is asked by order number only. The project number is not part of the body and goes
    // into the note, so that it is at hand again when the answer arrives.
    const QString json = JsonBody().setText(QStringLiteral("trans_id"), ordernum).toText();
    sendJson(proto::project::kRerenderQuery, QStringLiteral("补帧查询"), json,
             noteSn(m_pOrderTable, &OrderTable::setSn_Rerender, kSn, projectnum, ordernum));
}

void SendProcess::slotSendRerenderManual_max(int type, QString projectnum, QString ordernum, QString frames,
                                             QString camera)
{
    log(QStringLiteral("sendprocess slotSendRerenderManual_max"));
    const SendRerenderManual_c record = rerenderManualRecord(type, projectnum, ordernum, frames, camera);
    sendJson(proto::project::kMaxManualRerender, QStringLiteral("手动补帧max"), record.toJson());
}

void SendProcess::slotSendRerenderManual_maya(int type, QString projectnum, QString ordernum, QString frames,
                                              QString camera, QString layer)
{
    log(QStringLiteral("sendprocess slotSendRerenderManual_maya"));
    // Not const, unlike in the 3ds Max slot, because the layer still has to be added before the
    // record is turned into text.
    SendRerenderManual_c record = rerenderManualRecord(type, projectnum, ordernum, frames, camera);
    record.layer = layer;
    sendJson(proto::project::kMayaManualRerender, QStringLiteral("手动补帧maya"), record.toJson());
}

void SendProcess::slotSendRerenderAuto(QString projectnum, QString ordernum)
{
    log(QStringLiteral("sendprocess slotSendRerenderAuto"));
    // 3ds Max projects (render type 2) re-render with 829; every other one, unknown ones
    // included, with the Maya command 831.
    const int renderType = m_pProjectTable ? m_pProjectTable->getProject(projectnum).RENDER_TYPE : 0;
    // This render type is not the one that projectCommitRecord fills in: 3ds Max is 2 in the
    // project table but 0 in a commit. Without a project table the type is 0, which leads to the
    // Maya command as well.
    const proto::Command_c command = renderType == 2 ? proto::project::kMaxAutoRerender : proto::project::kMayaAutoRerender;
    const QString json = JsonBody()
                             .setText(QStringLiteral("projectId"), projectnum)
                             .setText(QStringLiteral("orderId"), ordernum)
                             .toText();
    sendJson(command.module, command.cmd, QStringLiteral("自动补帧"), json);
}

void SendProcess::slotSendMayaRenderInfo(QString strTransID, QString strOperator, int render)
{
    log(QStringLiteral("sendprocess slotSendMayaRenderInfo"));
    // The choice is passed on as the number the caller gives, without a range check, and no
    // sequence number is noted for it.
    const QString json = JsonBody()
                             .setText(QStringLiteral("OPERATOR"), strOperator)
                             .setText(QStringLiteral("TRANS_ID"), strTransID)
                             .setNumber(QStringLiteral("renderOrCancel"), render)
                             .toText();
    sendJson(proto::project::kContinueChoice, QStringLiteral("发送继续渲染选择"), json);
}
