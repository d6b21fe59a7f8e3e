/*
 * Turns the fields of each request record into the JSON text of its body, and collects the machine
 * description when a login record is constructed. Each toJson fills a fresh JsonBody and returns
 * its text, so nothing is carried from one call to the next except in the web-disk query, which
 * adjusts its own record first. An unset value is either left out through textIfAny, left out
 * because it equals a marker such as -1 or 0, or written as it stands. The choice differs from
 * record to record, even for the same key, so a rule can't be copied from a neighbour.
 * SendOrderOnOff_c also hashes its text, so a changed key there changes the check value too.
 */
#include "SendRecords.h"

#include "PackageHead.h"
#include "Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Leaves the key out altogether when the value is empty, instead of sending an empty string; a
// null QString counts as empty. Keys that must appear even without a value go through setText
// directly.
JsonBody &textIfAny(JsonBody &body, const QString &key, const QString &value)
{
    if (!value.isEmpty())
        body.setText(key, value);
    return body;
}

// The primary screen's size; offscreen and headless runs may have no screen at all.
QSize primaryScreenSize()
{
    // The cast gives null both when there is no application object and when it is a plain
    // QCoreApplication. Either way the size is 0 x 0 and QGuiApplication is not asked for a
    // screen.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QSize(0, 0);
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(0, 0);
}

} // namespace

void registerSendRecordMetaTypes()
{
    // The strings are the names under which queued signals look the types up, so they must match
    // the spelling in the signal signatures. A list is a type of its own and needs its own
    // registration beside that of its row.
    qRegisterMetaType<CreateMayaJobParams_c>("CreateMayaJobParams_c");
    qRegisterMetaType<QList<CreateMayaJobParams_c>>("QList<CreateMayaJobParams_c>");
    qRegisterMetaType<ProjectBatch_c>("ProjectBatch_c");
    qRegisterMetaType<QList<ProjectBatch_c>>("QList<ProjectBatch_c>");
}

// Six neighbouring parameters are all QString, so two swapped arguments still compile. The
// initialisers follow the order of the members in the struct, which is the order C++ uses, and not
// that of the parameters.
SendLogin_c::SendLogin_c(const QString &maxVersions_, const QString &version_, const QString &userName_,
                         const QString &password_, const QString &captcha_, const QString &targetId_,
                         int logID_)
    : userName(userName_)
    , password(password_)
    , targetId(targetId_)
    , captcha(captcha_)
    , version(version_)
    , logID(logID_)
    , maxVersions(maxVersions_)
{
    // The machine facts are read once, here. toJson only repeats them, so a record kept for later
    // sends the state at construction.
    cpu = platform::cpuDescription();
    // The volume is that of the process's working directory at this moment, so starting the
    // program from another drive can give another value.
    diskNo = platform::volumeId(QDir::currentPath());
    mac = platform::macAddress();
    const QSize size = primaryScreenSize();
    // The sizes travel as text. Without a screen they become "0", not an empty string.
    screenW = QString::number(size.width());
    screenH = QString::number(size.height());
    // The farm knows Windows 7, 8 and 8.1 by name; every other system is "other".
    os = QStringLiteral("other");
}

QString SendLogin_c::toJson() const
{
    JsonBody body;
    // A number here, while the other records in this code send targetId as text.
    body.setNumber(QStringLiteral("targetId"), -1);
    textIfAny(body, QStringLiteral("userName"), userName);
    textIfAny(body, QStringLiteral("password"), password);
    // The machine facts are written even when a platform call returned nothing, unlike the login
    // fields around them, which disappear when empty.
    body.setText(QStringLiteral("cpu"), cpu);
    body.setText(QStringLiteral("diskNo"), diskNo);
    body.setText(QStringLiteral("mac"), mac);
    body.setText(QStringLiteral("screenW"), screenW);
    body.setText(QStringLiteral("screenH"), screenH);
    body.setText(QStringLiteral("os"), os);
    textIfAny(body, QStringLiteral("captcha"), captcha);
    textIfAny(body, QStringLiteral("version"), version);
    // 0 is the member's default and stands for no log ID, so the key is left out.
    if (logID != 0)
        body.setNumber(QStringLiteral("logID"), logID);
    textIfAny(body, QStringLiteral("maxVersions"), maxVersions);
    return body.toText();
}

QString SendAnnouncementQuery_c::toJson() const
{
    // The temporary builder lives until the end of the return expression, so the text is taken
    // before it is destroyed. Every key is written, with page and pageSize going out as 0 if the
    // caller left them unset.
    return JsonBody()
        .setText(QStringLiteral("targetId"), targetId)
        .setNumber(QStringLiteral("page"), page)
        .setNumber(QStringLiteral("pageSize"), pageSize)
        .toText();
}

QString SendMsgQuery_c::toJson() const
{
    return JsonBody()
        .setText(QStringLiteral("targetId"), targetId)
        .setNumber(QStringLiteral("page"), page)
        .setNumber(QStringLiteral("pageSize"), pageSize)
        .setNumber(QStringLiteral("status"), status)
        .toText();
}

QString SendOrderSpeed_c::toJson() const
{
    return JsonBody()
        .setText(QStringLiteral("trans_id"), trans_id)
        .setNumber(QStringLiteral("speed"), speed)
        .setNumber(QStringLiteral("upload_size"), upload_size)
        .setNumber(QStringLiteral("uploading_size"), uploading_size)
        .setNumber(QStringLiteral("state"), state)
        .toText();
}

// Not const, because the sort direction is folded in the record itself: 7 or -1 becomes 1. A
// second call gives the same text, but a caller that reads orderType afterwards sees the folded
// value.
QString SendSkyDriveQuery_c::toJson()
{
    if (orderType != 0)
        orderType = 1;
    JsonBody body;
    body.setNumber(QStringLiteral("fileId"), fileId)
        .setNumber(QStringLiteral("orderType"), orderType)
        .setNumber(QStringLiteral("orderField"), orderField)
        .setNumber(QStringLiteral("pageNum"), pageNum)
        .setNumber(QStringLiteral("pageSize"), pageSize);
    // A search is on exactly when there is something to search for.
    body.setNumber(QStringLiteral("searchField"), searchValue.isEmpty() ? 0 : 1);
    // Written even when empty, so it always accompanies searchField: 0 with an empty text, or 1
    // with the text.
    body.setText(QStringLiteral("searchValue"), searchValue);
    // The order ID counts only while fileId is negative, as it is by default. With a fileId of 0
    // or more it is dropped, even if it was set.
    if (fileId < 0 && !orderId.isEmpty())
        body.setText(QStringLiteral("orderId"), orderId);
    return body.toText();
}

QString SendOrderList_c::toJson() const
{
    JsonBody body;
    body.setText(QStringLiteral("targetId"), targetId)
        .setNumber(QStringLiteral("page"), page)
        .setNumber(QStringLiteral("pageSize"), pageSize);
    textIfAny(body, QStringLiteral("trans_id"), trans_id);
    textIfAny(body, QStringLiteral("column"), column);
    textIfAny(body, QStringLiteral("desc"), desc);
    // These two are always sent, so their default of 0 reaches the server as a value, unlike the
    // empty text filters above.
    body.setNumber(QStringLiteral("currentDays"), currentDays)
        .setNumber(QStringLiteral("orderStatus"), orderStatus);
    return body.toText();
}

QString SendRendingOrderList_c::toJson() const
{
    // The size key is spelled "pagesize" in this body, all in lower case, while the other lists
    // use "pageSize". The spelling is part of the protocol and must not be evened out.
    return JsonBody()
        .setNumber(QStringLiteral("page"), page)
        .setNumber(QStringLiteral("pagesize"), pagesize)
        .setText(QStringLiteral("project_seq_id"), project_seq_id)
        .setNumber(QStringLiteral("render_flag"), render_flag)
        .toText();
}

QString SendOrderState_c::toJson() const
{
    // YW_STATUS has no "unset" rule: its default of -1 is written like any other value.
    return JsonBody()
        .setText(QStringLiteral("trans_id"), trans_id)
        .setText(QStringLiteral("targetId"), targetId)
        .setNumber(QStringLiteral("YW_STATUS"), YW_STATUS)
        .setNumber(QStringLiteral("onOrOff"), onOrOff)
        .toText();
}

QString SendOrderOnOff_c::toJson() const
{
    return JsonBody()
        .setText(QStringLiteral("targetId"), targetId)
        .setText(QStringLiteral("trans_id"), trans_id)
        .setNumber(QStringLiteral("onOrOff"), onOrOff)
        .toText();
}

int SendOrderOnOff_c::getHash(int module, int cmd) const
{
    // The leading :: is needed, since a plain getHash would find this two-argument member first
    // and not compile. The JSON is built anew here, so the record must not change between this
    // call and the toJson whose text is sent.
    return ::getHash(module, cmd, toJson().toUtf8());
}

int SendSubJobList_c::wireStatus(int status)
{
    switch (status) {
    case -1:
    case 0: return -1;
    case 1: return 1;
    case 2: return 0;
    // Filter 3 becomes 2 and filter 4 becomes 3. The same rule would turn 1 into 0 and 2 into 1;
    // the cases above exchange exactly those two results.
    default: return status - 1;
    }
}

QString SendSubJobList_c::toJson() const
{
    JsonBody body;
    body.setText(QStringLiteral("targetId"), targetId)
        .setText(QStringLiteral("trans_id"), trans_id);
    // The converted value is tested, not the filter: filter 0 must also give no key, while filter
    // 2 becomes a 0 that has to be sent.
    const int wire = wireStatus(status);
    if (wire != -1)
        body.setNumber(QStringLiteral("status"), wire);
    // page alone decides about both keys. With page at -1 a pageSize is dropped even if set; with
    // page at 0 or more, pageSize is written whatever it holds.
    if (page != -1) {
        body.setNumber(QStringLiteral("page"), page)
            .setNumber(QStringLiteral("pageSize"), pageSize);
    }
    textIfAny(body, QStringLiteral("column"), column);
    textIfAny(body, QStringLiteral("desc"), desc);
    body.setNumber(QStringLiteral("onOrOff"), onOrOff);
    return body.toText();
}

QString SendSubJobDetail_c::toJson() const
{
    JsonBody body;
    // Both IDs are written even at their default of -1, whereas the cancel and action records
    // leave such an ID out.
    body.setText(QStringLiteral("targetId"), targetId)
        .setNumber(QStringLiteral("job_id"), job_id)
        .setNumber(QStringLiteral("sub_job_id"), sub_job_id);
    textIfAny(body, QStringLiteral("detail"), detail);
    textIfAny(body, QStringLiteral("orderNum"), orderNum);
    return body.toText();
}

QString SendSubJobPreview_c::toJson() const
{
    JsonBody body;
    body.setText(QStringLiteral("targetId"), targetId)
        .setNumber(QStringLiteral("job_id"), job_id)
        .setNumber(QStringLiteral("sub_job_id"), sub_job_id);
    textIfAny(body, QStringLiteral("orderNum"), orderNum);
    return body.toText();
}

QString SendCancelReason_c::toJson() const
{
    JsonBody body;
    body.setText(QStringLiteral("orderNum"), orderNum)
        .setText(QStringLiteral("reasonIDs"), reasonIDs);
    // Each ID is judged on its own, so the body may carry both, one or neither. Only -1 means
    // unset; 0 is sent.
    if (subJobID != -1)
        body.setNumber(QStringLiteral("subJobID"), subJobID);
    if (jobID != -1)
        body.setNumber(QStringLiteral("jobID"), jobID);
    textIfAny(body, QStringLiteral("otherReason"), otherReason);
    // Any non-zero value is sent as 1, so a 5 in the record still travels as 1.
    body.setNumber(QStringLiteral("neverAsk"), neverAsk ? 1 : 0);
    return body.toText();
}

QString SendSubJobAction_c::toJson() const
{
    JsonBody body;
    body.setText(QStringLiteral("targetId"), targetId);
    // With every field at its default the body holds nothing but targetId.
    if (subJobID != -1)
        body.setNumber(QStringLiteral("subJobID"), subJobID);
    textIfAny(body, QStringLiteral("orderNum"), orderNum);
    textIfAny(body, QStringLiteral("orderName"), orderName);
    return body.toText();
}

QString SendCommitJob_c::toJson() const
{
    JsonBody body;
    body.setNumber(QStringLiteral("fileId"), fileId)
        .setNumber(QStringLiteral("orderType"), orderType)
        .setText(QStringLiteral("orderId"), orderId)
        .setText(QStringLiteral("version"), version)
        .setNumber(QStringLiteral("renderType"), renderType);
    // -1 means that no node limit was given; 0 is sent as a limit.
    if (maxNode != -1)
        body.setNumber(QStringLiteral("maxNode"), maxNode);
    body.setText(QStringLiteral("batchId"), batchId)
        .setNumber(QStringLiteral("picOrAnimation"), picOrAnimation);
    textIfAny(body, QStringLiteral("cameras"), cameras);
    // The flag is an int with two "off" values, 0 and the default -1; any other value adds both
    // keys. Testing it as a plain truth value would take -1 for "on".
    if (isFirstFrameSet != 0 && isFirstFrameSet != -1) {
        // firstFrames is written here even when empty. The mode is 1 only if isRenderLeftChecked
        // is exactly 1, so its default of -1 gives 0.
        body.setText(QStringLiteral("firstFrames"), firstFrames)
            .setNumber(QStringLiteral("afterFirstFrameMode"), isRenderLeftChecked == 1 ? 1 : 0);
    }
    body.setText(QStringLiteral("batchName"), batchName);
    return body.toText();
}

QString SendCommitJobMulti_c::toJson() const
{
    // batchId is a number here but text in the single job and in both Maya bodies, and the project
    // travels as projectId where the single job uses orderId.
    return JsonBody()
        .setText(QStringLiteral("fileIds"), fileIds)
        .setNumber(QStringLiteral("orderType"), orderType)
        .setText(QStringLiteral("projectId"), projectId)
        .setText(QStringLiteral("version"), version)
        .setNumber(QStringLiteral("renderType"), renderType)
        .setNumber(QStringLiteral("batchId"), batchId)
        .setText(QStringLiteral("batchName"), batchName)
        .toText();
}

QString SendCommitMayaJob_c::toJson() const
{
    JsonBody body;
    body.setNumber(QStringLiteral("fileId"), fileId)
        .setNumber(QStringLiteral("orderType"), orderType)
        .setText(QStringLiteral("projectId"), projectId)
        .setText(QStringLiteral("version"), version)
        .setNumber(QStringLiteral("renderType"), renderType)
        .setText(QStringLiteral("batchId"), batchId);
    textIfAny(body, QStringLiteral("layerName"), layerName);
    // Here both flags are real bools, so no -1 has to be caught. When the flag is off, neither key
    // is written and a filled firstFrames is ignored.
    if (isFirstFrameSet) {
        // Same meaning as the 3ds Max commit: 1 renders the remaining frames afterwards.
        body.setText(QStringLiteral("firstFrames"), firstFrames)
            .setNumber(QStringLiteral("afterFirstFrameMode"), isRenderLeftChecked ? 1 : 0);
    }
    return body.toText();
}

QString SendCommitMayaJobBatch_c::toJson() const
{
    // Rows keep the order of the record. Each append copies the chained temporary into the list
    // before it is destroyed, and all four keys are set even when empty, so the row objects share
    // one shape.
    QList<JsonBody> list;
    for (const CreateMayaJobParams_c &row : rows) {
        list.append(JsonBody()
                        .setText(QStringLiteral("fileName"), row.fileName)
                        .setText(QStringLiteral("layerName"), row.layerName)
                        .setText(QStringLiteral("frames"), row.frames)
                        .setText(QStringLiteral("firstFrames"), row.firstFrames));
    }
    return JsonBody()
        .setText(QStringLiteral("fileIds"), fileIds)
        .setNumber(QStringLiteral("orderType"), orderType)
        .setText(QStringLiteral("projectId"), projectId)
        .setText(QStringLiteral("version"), version)
        .setNumber(QStringLiteral("renderType"), renderType)
        .setText(QStringLiteral("batchId"), batchId)
        .setArray(QStringLiteral("rows"), list)
        .setText(QStringLiteral("batchName"), batchName)
        .toText();
}

QString SendProjectList_c::toJson() const
{
    JsonBody body;
    body.setText(QStringLiteral("targetId"), targetId);
    // The state travels as text, the type as a number with 1 and 2 swapped.
    if (status == 1 || status == 2)
        body.setText(QStringLiteral("status"), QString::number(status));
    // Unlike in the sub-job list, page and pageSize are judged separately, so either can be sent
    // without the other.
    if (page != -1)
        body.setNumber(QStringLiteral("page"), page);
    if (pageSize != -1)
        body.setNumber(QStringLiteral("pageSize"), pageSize);
    textIfAny(body, QStringLiteral("column"), column);
    textIfAny(body, QStringLiteral("desc"), desc);
    textIfAny(body, QStringLiteral("project_seq_id"), project_seq_id);
    textIfAny(body, QStringLiteral("project_name"), project_name);
    textIfAny(body, QStringLiteral("project_owner_nickname"), project_owner_nickname);
    textIfAny(body, QStringLiteral("project_creator"), project_creator);
    // Type 1 is sent as 2 and type 2 as 1. Any other type, such as the default 0, writes no key
    // and so sets no filter.
    if (project_type == 1)
        body.setNumber(QStringLiteral("project_type"), 2);
    else if (project_type == 2)
        body.setNumber(QStringLiteral("project_type"), 1);
    textIfAny(body, QStringLiteral("project_fromdate"), project_fromdate);
    textIfAny(body, QStringLiteral("project_todate"), project_todate);
    return body.toText();
}

QString SendBatchChange_c::toJson() const
{
    // A batch whose batchId was left at -1 is sent with that -1, not without the key.
    QList<JsonBody> list;
    for (const ProjectBatch_c &batch : rows) {
        list.append(JsonBody()
                        .setNumber(QStringLiteral("batchId"), batch.batchId)
                        .setText(QStringLiteral("batchName"), batch.batchName)
                        .setText(QStringLiteral("project_seq_id"), batch.project_seq_id)
                        .setNumber(QStringLiteral("type"), batch.type));
    }
    return JsonBody().setArray(QStringLiteral("rows"), list).toText();
}

QString SendOfflineOrderList_c::toJson() const
{
    JsonBody body;
    body.setText(QStringLiteral("targetId"), targetId)
        .setText(QStringLiteral("project_seq_id"), project_seq_id)
        .setNumber(QStringLiteral("page"), page)
        .setNumber(QStringLiteral("pageSize"), pageSize);
    // Only states 1 to 5 are sent, under the key offlineOrderStatus; 0, the default, or 6 leaves
    // the key out.
    if (state >= 1 && state <= 5)
        body.setNumber(QStringLiteral("offlineOrderStatus"), state);
    textIfAny(body, QStringLiteral("column"), column);
    textIfAny(body, QStringLiteral("desc"), desc);
    textIfAny(body, QStringLiteral("trans_id"), trans_id);
    textIfAny(body, QStringLiteral("trans_name"), trans_name);
    textIfAny(body, QStringLiteral("commit_person"), commit_person);
    textIfAny(body, QStringLiteral("batch"), batch);
    // The two ends of the time span are independent, so a span open on one side sends just one
    // key.
    textIfAny(body, QStringLiteral("commitTime_start"), commitTime_start);
    textIfAny(body, QStringLiteral("commitTime_end"), commitTime_end);
    return body.toText();
}

QString SendRerenderManual_c::toJson() const
{
    JsonBody body;
    body.setText(QStringLiteral("projectId"), projectId)
        .setText(QStringLiteral("orderId"), orderId)
        .setText(QStringLiteral("frames"), frames)
        .setNumber(QStringLiteral("type"), type)
        .setText(QStringLiteral("camera"), camera);
    // The layer belongs to type 1 only. There it is written even when empty; for other types it is
    // dropped, even if set.
    if (type == 1)
        body.setText(QStringLiteral("layer"), layer);
    return body.toText();
}
