/*
 * Gives chosen orders and folders deliberately troublesome answers: silence, a refusal, a long
 * delay, a huge page or a body sent as it stands. seedCases writes the cases into the world data,
 * and the answering functions look them up again on each request by order number or folder id. A
 * result of true means the request has been dealt with, even if nothing was sent, so the calling
 * handler must stop; false leaves the request to it. Delayed cases go through answerLater, which
 * passes the request to a callback when the time is up.
 */
#include "DemoCases.h"

#include "FarmReply.h"
#include "FarmServer.h"
#include "FarmSession.h"
#include "Protocol.h"

#include <QPointer>
#include <QTimer>

namespace farmdemo {

// caseOrders lists these order numbers and seedCases ties each to its behaviour, so both must use
// the same constants.
const char *const kSilentSubJobsOrder = "DD20240229001";
const char *const kSilentBatchName = "404";
const char *const kUnreadableBatchName = "500";
const char *const kSilentUploadName = "无应答.max";
const char *const kRefusedSubJobsOrder = "DD20240229002";
const char *const kSlowDetailOrder = "DD20240229003";
const char *const kHugeSubJobsOrder = "DD20240229004";

namespace {

using farmreply::key;
using farmreply::world;

// Sent as the reply's state together with a body that reports the failure as well.
constexpr int kRefusedState = 2;

// Answers the request later on the same connection, unless the client went away meanwhile.
void answerLater(FarmSession &s, const ReceivedFrame &req, int ms,
                 const std::function<void(FarmSession &, const ReceivedFrame &)> &later)
{
    // Becomes null when the session is destroyed. The session is also the timer's context object,
    // so its destruction cancels the call.
    QPointer<FarmSession> session(&s);
    // The request is captured by value, because the caller returns long before the timer fires and
    // its reference may no longer be valid.
    QTimer::singleShot(ms, &s, [session, req, later] {
        if (session)
            later(*session, req);
    });
}

// Gives -1 when the name has no entry. A stored 0 is a real delay: the answer then waits only for
// the event loop.
int delayOf(FarmServer &server, const char *worldKey, const QString &name)
{
    return world(server).value(key(worldKey)).toMap().value(name, -1).toInt();
}

} // namespace

QVariantList caseOrders(const QVariantMap &templateOrder)
{
    const struct { const char *id; const char *name; } cases[] = {
        {kSilentSubJobsOrder, "子任务无应答"}, {kRefusedSubJobsOrder, "子任务被拒绝"},
        {kSlowDetailOrder, "详情缓慢"}, {kHugeSubJobsOrder, "十万子任务"}};
    QVariantList rows;
    for (const auto &c : cases) {
        // Starts from a full copy, so status, software and all other fields follow the template;
        // only the number and name differ.
        QVariantMap row = templateOrder;
        row.insert(key("TRANS_ID"), key(c.id));
        row.insert(key("NAME"), key(c.name));
        rows.append(row);
    }
    return rows;
}

QVariantList caseFolders(qint64 outputFolderId, const QString &order)
{
    QVariantList rows;
    const struct { qint64 id; const char *name; } folders[] = {{kLateFolderId, "camera03"}, {kHugeFolderId, "十万文件"}};
    for (const auto &f : folders) {
        // fileOrDir 1 marks a folder, whereas the files made by hugeListing carry 0. parentId
        // places the entry below the output folder.
        rows.append(QVariantMap{{key("fileId"), f.id},         {key("parentId"), outputFolderId}, {key("fileOrDir"), 1},
                                {key("name"), key(f.name)},    {key("suffix"), QString()},        {key("size"), 0},
                                {key("modifyTime"), key("2024-03-01 12:00:00")}, {key("type"), 0},
                                {key("orderId"), order},       {key("farmID"), 1}});
    }
    return rows;
}

// Each key is checked by itself, so setting an empty list or map beforehand switches off that one
// case and leaves the others seeded.
void seedCases(FarmServer &server)
{
    QVariantMap &d = world(server);
    if (!d.contains(key("demo.silentSubJobPages")))
        d.insert(key("demo.silentSubJobPages"), QStringList{key(kSilentSubJobsOrder)});
    if (!d.contains(key("demo.refusedSubJobPages")))
        d.insert(key("demo.refusedSubJobPages"), QStringList{key(kRefusedSubJobsOrder)});
    if (!d.contains(key("demo.hugeSubJobPages")))
        d.insert(key("demo.hugeSubJobPages"), QVariantMap{{key(kHugeSubJobsOrder), kHugeCount}});
    if (!d.contains(key("demo.slowDetails")))
        d.insert(key("demo.slowDetails"), QVariantMap{{key(kSlowDetailOrder), kSlowDetailMs}});
    // Map keys are strings, so folder ids are stored as decimal text; the lookups convert them the
    // same way.
    if (!d.contains(key("demo.lateFolders")))
        d.insert(key("demo.lateFolders"), QVariantMap{{QString::number(kLateFolderId), kLateMs}});
    if (!d.contains(key("demo.hugeFolders")))
        d.insert(key("demo.hugeFolders"), QVariantMap{{QString::number(kHugeFolderId), kHugeCount}});
    // A batch saved under one of these names, and a file of this name uploaded into a project,
    // meet a farm that never answers or answers what cannot be read.
    if (!d.contains(key("projectjobs.silentBatches")))
        d.insert(key("projectjobs.silentBatches"), QStringList{key(kSilentBatchName)});
    if (!d.contains(key("projectjobs.unreadableBatches")))
        d.insert(key("projectjobs.unreadableBatches"), QStringList{key(kUnreadableBatchName)});
    if (!d.contains(key("projectupload.silentNames")))
        d.insert(key("projectupload.silentNames"), QStringList{key(kSilentUploadName)});
}

// The order of the checks settles overlaps: an order listed under several cases is silent first,
// then refused, then huge.
bool answerSubJobPage(FarmSession &s, const ReceivedFrame &req, const QString &order)
{
    FarmServer &server = s.server();
    if (world(server).value(key("demo.silentSubJobPages")).toStringList().contains(order))
        return true;   // never answered
    if (world(server).value(key("demo.refusedSubJobPages")).toStringList().contains(order)) {
        farmreply::reply(s, req, kRefusedState, farmreply::failed(key("该订单的子任务暂时无法查看")));
        return true;
    }
    const int count = world(server).value(key("demo.hugeSubJobPages")).toMap().value(order, -1).toInt();
    // Only a missing entry is negative; a count of 0 is answered with an empty page.
    if (count < 0)
        return false;
    // A missing, zero or negative page becomes 1. The number is only echoed in the body, as every
    // page carries the same rows.
    const int page = qMax(1, farmreply::bodyOf(req).value(key("page"), 1).toInt());
    s.reply(req.sn, req.module, req.cmd, 0, hugeSubJobPage(order, count, page));
    return true;
}

// On true the caller must return without replying. The entry stays in the world, so later must not
// come through this check again, or the request would be put off once more.
bool delayDetail(FarmSession &s, const ReceivedFrame &req, const QString &order,
                 const std::function<void(FarmSession &, const ReceivedFrame &)> &later)
{
    const int ms = delayOf(s.server(), "demo.slowDetails", order);
    if (ms < 0)
        return false;
    answerLater(s, req, ms, later);
    return true;
}

// A missing key and an unlisted folder both give an empty list, so the result can be appended
// without a check.
QVariantList foreignRows(FarmServer &server, qint64 folderId)
{
    return world(server).value(key("demo.foreignRows")).toMap().value(QString::number(folderId)).toList();
}

bool answerMalformed(FarmSession &s, const ReceivedFrame &req, FarmServer &server, qint64 folderId, int state)
{
    const QVariantMap bodies = world(server).value(key("demo.malformedFolders")).toMap();
    const auto body = bodies.constFind(QString::number(folderId));
    // Presence of the key decides, so an entry with an empty text is still answered, with an empty
    // body.
    if (body == bodies.constEnd())
        return false;
    s.reply(req.sn, req.module, req.cmd, state, body.value().toString().toUtf8(), farmreply::farmClock(server));
    return true;
}

// A body sent as it stands goes before a huge listing, and that before a delay, so a folder in
// several maps shows only the first. As with delayDetail, later must not pass through here again.
bool answerFolder(FarmSession &s, const ReceivedFrame &req, FarmServer &server, qint64 folderId,
                  const std::function<void(FarmSession &, const ReceivedFrame &)> &later)
{
    if (answerMalformed(s, req, server, folderId, proto::state::kWebDiskFound))
        return true;
    const QString id = QString::number(folderId);
    const int count = world(server).value(key("demo.hugeFolders")).toMap().value(id, -1).toInt();
    if (count >= 0) {
        s.reply(req.sn, req.module, req.cmd, proto::state::kWebDiskFound, hugeListing(folderId, count, key(kHugeSubJobsOrder)),
                farmreply::farmClock(server));
        return true;
    }
    const int ms = delayOf(server, "demo.lateFolders", id);
    if (ms < 0)
        return false;
    answerLater(s, req, ms, later);
    return true;
}

QByteArray hugeSubJobPage(const QString &order, int count, int page)
{
    QByteArray body;
    // An estimate per row that avoids repeated regrowth while appending: 100000 rows reserve
    // 26000064 bytes. Longer rows still fit, as the array grows when needed.
    body.reserve(count * 260 + 64);
    const QByteArray orderText = order.toUtf8();
    body += "{\"page\":" + QByteArray::number(page) + ",\"rows\":[";
    for (int i = 0; i < count; ++i) {
        // The comma goes before each row but the first, so there is no trailing one, and a count
        // of 0 leaves a valid empty array.
        if (i)
            body += ',';
        const QByteArray frame = QByteArray::number(i + 1);
        // Ids exceed 32 bits, hence the 64-bit literal: row 0 has id 5000000000 and frame 1, row
        // 99999 has id 5000099999 and frame 100000. The order number is inserted without JSON
        // escaping, so it must not contain quotes or backslashes.
        body += "{\"camera\":\"Camera001\",\"download_state\":\"未下载\",\"end_time\":\"\",\"frame_count\":1,\"frame_from\":" + frame
                + ",\"frame_step\":1,\"frame_to\":" + frame + ",\"id\":" + QByteArray::number(Q_INT64_C(5000000000) + i)
                + ",\"ip_addr\":\"10.0.0.8\",\"job_id\":8000000000004,\"orderNum\":\"" + orderText
                + "\",\"seconds\":0,\"start_time\":\"\",\"status\":1,\"status_text\":\"队列中\",\"xh\":\"" + frame + "\"}";
    }
    body += "],\"targetId\":\"-1\",\"total\":" + QByteArray::number(count) + '}';
    return body;
}

QByteArray hugeListing(qint64 folderId, int count, const QString &order)
{
    QByteArray body;
    body.reserve(count * 240 + 2);
    const QByteArray orderText = order.toUtf8();
    body += '[';
    for (int i = 0; i < count; ++i) {
        if (i)
            body += ',';
        // Pads to six digits: i = 0 gives 000001 and i = 99999 gives 100000. Longer numbers are
        // not cut.
        const QByteArray name = QByteArray::number(i + 1).rightJustified(6, '0');
        // Each folder has its own block of a million ids: folder 7005 starts at 7005000000, so ids
        // stay distinct between folders up to that many files. The sizes run from 1024 to 5119
        // bytes and start over every 4096 files.
        body += "{\"capacity\":10737418240,\"farmID\":1,\"fileId\":" + QByteArray::number(folderId * 1000000 + i)
                + ",\"fileOrDir\":0,\"modifyTime\":\"2024-03-01 12:00:00\",\"name\":\"frame_" + name
                + "\",\"orderId\":\"" + orderText + "\",\"size\":" + QByteArray::number(1024 + i % 4096)
                + ",\"suffix\":\"exr\",\"totalSize\":1073741824,\"type\":0}";
    }
    body += ']';
    return body;
}

} // namespace farmdemo
