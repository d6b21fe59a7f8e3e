/*
 * Serves the client's online orders: it creates an order from a submitted job, lets its upload
 * begin, records missing files, lists, pages and cancels orders, and pushes results and outcomes
 * to the connected clients. All state lives in the server's world map under "business." and
 * "orders." keys, so each function reads a value, changes its own copy and must insert it back.
 * Creation writes the order row and its upload ids together, and later requests find the order by
 * its TRANS_ID and move its status. The push functions only build a packet and broadcast it; they
 * leave the world as it is.
 */
#include "OrderRoadHandlers.h"

#include "CancelHandlers.h"
#include "CompactJson.h"
#include "FarmReply.h"
#include "FarmServer.h"
#include "FarmSession.h"
#include "JsonShape.h"
#include "PackageHead.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QVariant>

using farmreply::key;
using farmreply::world;

namespace farmorder {

namespace {

// One top-level member of a job, parsed alone.
QJsonValue jobMember(const QByteArray &job, const QVector<JsonShape::Member> &members, const char *name)
{
    // The member's raw text is cut out by the earlier scan, so the rest of a large job is not
    // parsed for one value.
    const QByteArray text = JsonShape::memberValue(job, members, key(name));
    // A missing member becomes a null value, which callers turn into an empty string, object or
    // array without a check of their own.
    if (text.isEmpty())
        return QJsonValue();
    // The brackets make a bare string or number a valid document, since QJsonDocument has long
    // taken only an array or object at the top. The text "abc" in quotes becomes a one-element
    // array, whose element 0 is the value.
    return QJsonDocument::fromJson("[" + text + "]").array().at(0);
}

// Returns the online orders only; project orders sit under another key and are reached through
// updateOrder with projects set.
QVariantList orders(FarmServer &server)
{
    return farmreply::listOf(server, "business.orders");
}

} // namespace

// Hands out ids from one counter in the world. With no counter yet, the first call returns 5000
// and stores 5001, so ids do not repeat while the key is kept.
qint64 nextId(FarmServer &server)
{
    const qint64 id = world(server).value(key("business.nextId"), 5000).toLongLong();
    world(server).insert(key("business.nextId"), id + 1);
    return id;
}

// Applies the change to each row whose TRANS_ID matches, in the project list or the online list.
// An unknown order is no error: the list is written back as it was and the caller is not told.
void updateOrder(FarmServer &server, const QString &transId, const std::function<void(QVariantMap &)> &change, bool projects)
{
    const QString list = key(projects ? "business.projectOrders" : "business.orders");
    QVariantList rows = world(server).value(list).toList();
    for (QVariant &row : rows) {
        // toMap gives a copy, so the changed map has to be assigned back to the row, and the list
        // back to the world below.
        QVariantMap map = row.toMap();
        if (map.value(key("TRANS_ID")).toString() == transId) {
            change(map);
            row = map;
        }
    }
    // The whole list is replaced after the loop, so anything the callback itself wrote to this
    // same world key would be lost.
    world(server).insert(list, rows);
}

// Goes through setOrderState, as a new row does in orderRow, so that a status is set in one way
// everywhere here.
void setOrderStatus(FarmServer &server, const QString &transId, int status, bool projects)
{
    updateOrder(server, transId, [status](QVariantMap &row) { setOrderState(row, status); }, projects);
}

// The ids are decimal strings in the order the files were registered; an unknown order gives an
// empty list.
QStringList uploadRowsOf(FarmServer &server, const QString &transId)
{
    return world(server).value(key("orders.uploadRows")).toMap().value(transId).toStringList();
}

namespace {

// Searches backwards from a file id to its order, through a map of order number to id list. The
// ids are stored as text, so the number is converted before comparing. Orders are tried in key
// order, the first match wins, and an empty string means that no order holds the file.
QString orderHolding(FarmServer &server, const char *listKey, qint64 fileId)
{
    const QString id = QString::number(fileId);
    const QVariantMap rows = world(server).value(key(listKey)).toMap();
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        if (it.value().toStringList().contains(id))
            return it.key();
    }
    return QString();
}

} // namespace

QString orderOfUploadRow(FarmServer &server, qint64 fileId)
{
    return orderHolding(server, "orders.uploadRows", fileId);
}

// Appends the id without looking for an earlier copy, so adding it twice lists it twice.
// orderOfResultFile finds a file only after this call.
void addResultFile(FarmServer &server, const QString &transId, qint64 fileId)
{
    QVariantMap results = world(server).value(key("orders.results")).toMap();
    QStringList ids = results.value(transId).toStringList();
    ids.append(QString::number(fileId));
    results.insert(transId, ids);
    world(server).insert(key("orders.results"), results);
}

QString orderOfResultFile(FarmServer &server, qint64 fileId)
{
    return orderHolding(server, "orders.results", fileId);
}

namespace {

// The order list's state filter: 0 all, 1 uploading (or waiting for its files), 2 waiting to
// render, 3 rendering, 4 rendered, 5 failed (a file missing), 6 cancelled; any other number
// matches nothing.
bool matchesStateFilter(const QVariantMap &row, int filter)
{
    // The filter's numbers are the client's own scale and not YW_STATUS values, hence the mapping
    // below.
    const int status = row.value(key("YW_STATUS")).toInt();
    switch (filter) {
    case 0: return true;
    case 1: return status == proto::orderStatus::kWaitingUpload || status == proto::orderStatus::kUploading;
    case 2: return status == proto::orderStatus::kQueued;
    case 3: return status == proto::orderStatus::kRendering;
    case 4: return status == proto::orderStatus::kRendered;
    case 5: return status == proto::orderStatus::kAbnormal;
    case 6: return status == proto::orderStatus::kCancelled;
    default: return false;
    }
}

// The days filter: 0 all, 1 created today, 2 this week (from Monday), 3 this month, by the farm's
// clock.
bool matchesDaysFilter(const QVariantMap &row, int filter, const QDateTime &now)
{
    if (filter == 0)
        return true;
    // The format must stay the one handleCreate writes. A time that doesn't parse gives an invalid
    // date, which equals no real day and is turned away by the isValid checks below.
    const QDate created = QDateTime::fromString(row.value(key("CREATE_TIME")).toString(), key("yyyy-MM-dd hh:mm:ss")).date();
    const QDate today = now.date();
    switch (filter) {
    case 1: return created == today;
    // dayOfWeek runs from 1 for Monday to 7 for Sunday. On a Wednesday, 1 - 3 = -2 days leads back
    // to Monday; on a Monday the shift is 0.
    case 2: return created.isValid() && created <= today && created >= today.addDays(1 - today.dayOfWeek());
    case 3: return created.isValid() && created.year() == today.year() && created.month() == today.month();
    default: return false;
    }
}

// Builds the row of a fresh order. The frame counts agree with each other: one frame in total,
// that one untreated, and zero in the other counts.
QVariantMap orderRow(const QString &transId, const QString &name, const QString &createTime)
{
    QVariantMap row;
    row.insert(key("xh"), 1);
    row.insert(key("TRANS_ID"), transId);
    row.insert(key("NAME"), name);
    row.insert(key("SOFTWARE"), key("3ds Max 2015"));
    row.insert(key("CREATE_TIME"), createTime);
    setOrderState(row, proto::orderStatus::kWaitingUpload);
    row.insert(key("TOTAL_FRAME"), 1);
    row.insert(key("SUCCESS_FRAME"), 0);
    row.insert(key("FAILURE_FRAME"), 0);
    row.insert(key("RENDERING_FRAME"), 0);
    row.insert(key("UNTREATED_FRAME"), 1);
    row.insert(key("CANCEL_FRAME"), 0);
    row.insert(key("DOWNLOADED_TASK_SIZE"), 0);
    row.insert(key("RENDER_STATUS_TEXT"), key("等待上传"));
    row.insert(key("NATURE_MONEY"), 0.0);
    row.insert(key("farmID"), 1);
    return row;
}

// Looks in the online orders alone, so the handlers that ask it treat a project order's number as
// unknown.
bool hasOrder(FarmServer &server, const QString &transId)
{
    for (const QVariant &row : orders(server)) {
        if (row.toMap().value(key("TRANS_ID")).toString() == transId)
            return true;
    }
    return false;
}

// 1/1: the order's upload rows are the files the job itself names.
void handleCreate(FarmSession &s, const ReceivedFrame &req)
{
    FarmServer &server = s.server();
    // A job of tens of megabytes: one scan, and only the members the farm reads are parsed.
    QVector<JsonShape::Member> members;
    JsonShape::scanObject(req.body, &members);
    QStringList files = jobFiles(req.body, members);
    // The refusal comes before any number or id is taken, so a job without files leaves the world
    // untouched.
    if (files.isEmpty()) {
        farmreply::reply(s, req, 1, QVariantMap{{key("status"), 3}});
        return;
    }
    // Numbered by day, as the farm's own order numbers are (DD, the date, the day's count), so
    // the newest sort first by number.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(farmreply::farmClock(server));
    const QString day = now.toString(key("yyyyMMdd"));
    QVariantMap counts = world(server).value(key("orders.dayCounts")).toMap();
    // The count restarts at 1 for each new day. The second order of 5 March 2024 gets count 2 and
    // the number DD20240305002; a count above 999 simply takes more digits.
    const int count = counts.value(day, 0).toInt() + 1;
    counts.insert(day, count);
    world(server).insert(key("orders.dayCounts"), counts);
    const QString transId = QStringLiteral("DD%1%2").arg(day).arg(count, 3, 10, QLatin1Char('0'));
    // Extra rows set in the world are added after the empty check, so they can't make a job
    // without files acceptable.
    files += world(server).value(key("orders.extraRows")).toStringList();
    QVariantList rows;
    QStringList ids;
    for (const QString &path : files) {
        // Each path gets its own id, even when a path occurs twice. The reply pairs id with path,
        // while the world keeps only the ids under the order number.
        const qint64 id = nextId(server);
        ids += QString::number(id);
        rows.append(QVariantMap{{key("id"), id}, {key("path"), path}, {key("farmID"), 1}});
    }
    QVariantMap uploadRows = world(server).value(key("orders.uploadRows")).toMap();
    uploadRows.insert(transId, ids);
    world(server).insert(key("orders.uploadRows"), uploadRows);
    QVariantList list = orders(server);
    const QString name = jobMember(req.body, members, "name").toString();
    // Prepending keeps the newest order at the head of the stored list. A job with no name, or one
    // that isn't a string, gets the default name.
    list.prepend(orderRow(transId, name.isEmpty() ? key("插件订单") : name, now.toString(key("yyyy-MM-dd hh:mm:ss"))));
    world(server).insert(key("business.orders"), list);
    farmreply::reply(s, req, 0, QVariantMap{{key("status"), key("00")}, {key("trans_id"), transId}, {key("rows"), rows}});
}

// 1/198: the go-ahead, or a refusal for an order the world lists.
void handleStartUpload(FarmSession &s, const ReceivedFrame &req)
{
    FarmServer &server = s.server();
    const QVariantMap body = farmreply::bodyOf(req);
    const QString orderId = body.value(key("orderId")).toString();
    // The refusal list is read from the world on each request, so changing it takes effect at the
    // next one.
    const bool refused = world(server).value(key("orders.refuseUpload")).toStringList().contains(orderId);
    // A refused order keeps its present status. An order number not in the list changes nothing
    // either, yet is still answered as uploadable unless it is on the refusal list.
    if (!refused && hasOrder(server, orderId))
        setOrderStatus(server, orderId, proto::orderStatus::kUploading);   // its files are on their way
    QVariantMap reply;
    reply.insert(key("orderId"), orderId);
    reply.insert(key("farmID"), world(server).value(key("orders.uploadFarm"), 1).toInt());
    // A refusal travels in this field; the reply code stays 0 in both cases.
    reply.insert(key("uploadable"), refused ? 0 : 1);
    reply.insert(key("capacity"), Q_INT64_C(1099511627776));
    reply.insert(key("totalSize"), body.value(key("totalSize")).toLongLong());
    farmreply::reply(s, req, 0, reply);
}

// 1/196: the order turns abnormal (status 9); the report is kept.
void handleMissingFile(FarmSession &s, const ReceivedFrame &req)
{
    FarmServer &server = s.server();
    const QVariantMap body = farmreply::bodyOf(req);
    const QString orderId = body.value(key("orderId")).toString();
    // A report without a file id is kept with -1.
    const qint64 fileId = body.value(key("uploadFileId"), qint64(-1)).toLongLong();
    QVariantList missing = world(server).value(key("orders.missing")).toList();
    missing.append(QVariantMap{{key("orderId"), orderId}, {key("fileUploadId"), fileId}});
    // The report is stored before the order is looked up, so one for an unknown order is kept too,
    // although its answer is an error.
    world(server).insert(key("orders.missing"), missing);
    if (!hasOrder(server, orderId)) {
        farmreply::reply(s, req, 1, QVariantMap{{key("status"), key("01")}});
        return;
    }
    setOrderStatus(server, orderId, proto::orderStatus::kAbnormal);
    farmreply::reply(s, req, 0, QVariantMap{{key("status"), key("00")}, {key("orderId"), orderId}, {key("fileUploadId"), fileId}});
}

// 1/199: the client's answer to a push is kept; the farm sends nothing back.
void handleResultAnswer(FarmSession &s, const ReceivedFrame &req)
{
    QVariantList answers = world(s.server()).value(key("orders.resultAnswers")).toList();
    // The body is kept as raw text and not parsed, so even a malformed answer can be looked at
    // later.
    answers.append(QString::fromUtf8(req.body));
    world(s.server()).insert(key("orders.resultAnswers"), answers);
}

// 1/0: one page of the online orders as the request asks: the search text against order number
// and name, the state and days filters, the sort column and direction; the header carries the
// farm's time stamp.
void handleOrderPage(FarmSession &s, const ReceivedFrame &req)
{
    FarmServer &server = s.server();
    const QVariantMap body = farmreply::bodyOf(req);
    const QString search = body.value(key("trans_id")).toString();
    const int state = body.value(key("orderStatus"), 0).toInt();
    const int days = body.value(key("currentDays"), 0).toInt();
    // The clock is read once, so the days filter and the stamp in the reply header refer to the
    // same moment.
    const qint64 stamp = farmreply::farmClock(server);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(stamp);
    farmreply::PageQuery query = farmreply::pageQueryOf(body);
    query.column = body.value(key("column")).toString();
    // Only the exact text "desc" sorts downwards; a missing or different value sorts upwards.
    query.descending = body.value(key("desc")).toString() == key("desc");
    // A row must pass all three tests. The values are captured by copy, so the predicate doesn't
    // depend on the locals of this function.
    query.keep = [search, state, days, now](const QVariantMap &row) {
        const bool found = search.isEmpty() || row.value(key("TRANS_ID")).toString().contains(search, Qt::CaseInsensitive)
                           || row.value(key("NAME")).toString().contains(search, Qt::CaseInsensitive);
        return found && matchesStateFilter(row, state) && matchesDaysFilter(row, days, now);
    };
    farmreply::reply(s, req, 0, farmreply::page(orders(server), query), stamp);
}

// 1/2: the order is cancelled (status 7) and the reasons to choose from come back.
void handleCancel(FarmSession &s, const ReceivedFrame &req)
{
    FarmServer &server = s.server();
    const QString transId = farmreply::bodyOf(req).value(key("trans_id")).toString();
    if (!hasOrder(server, transId)) {
        // An unknown order is reported in the body, with reply code 0, unlike the missing-file
        // report, which answers with code 1.
        farmreply::reply(s, req, 0, farmreply::failed(key("订单不存在")));
        return;
    }
    setOrderStatus(server, transId, proto::orderStatus::kCancelled);
    const QVariantList reasons = farmcancel::reasonRows(server);
    farmreply::reply(s, req, 0, QVariantMap{{key("status"), key("00")}, {key("orderNum"), transId}, {key("reasonRows"), reasons}});
}

} // namespace

// For callers that have no scan yet; handleCreate passes its own members to the other overload and
// so avoids scanning a large job twice.
QStringList jobFiles(const QByteArray &job)
{
    QVector<JsonShape::Member> members;
    JsonShape::scanObject(job, &members);
    return jobFiles(job, members);
}

// Collects the render file first, then the external files, then the short form, and this order
// becomes the order of the upload rows. A render file a.max, an external b.jpg and "files" holding
// c.jpg give a.max, b.jpg, c.jpg. Empty paths are skipped and duplicates are kept.
QStringList jobFiles(const QByteArray &job, const QVector<JsonShape::Member> &members)
{
    QStringList files;
    const QJsonObject commit = jobMember(job, members, "commitpath").toObject();
    const QString render = commit.value(key("renderfiles")).toString();
    if (!render.isEmpty())
        files.append(render);
    for (const QJsonValue &v : commit.value(key("externalfiles")).toArray()) {
        const QString file = v.toObject().value(key("file")).toString();
        if (!file.isEmpty())
            files.append(file);
    }
    // The short form older tests write: "files", paths or objects with "path".
    for (const QJsonValue &v : jobMember(job, members, "files").toArray()) {
        // An entry that is neither a string nor an object with "path" yields an empty path and is
        // dropped below.
        const QString path = v.isString() ? v.toString() : v.toObject().value(key("path")).toString();
        if (!path.isEmpty())
            files.append(path);
    }
    return files;
}

// Builds the body apart from the sending; with no rows it still carries farmID and an empty list.
QByteArray resultPushBody(int farmId, const QList<ResultFile_c> &rows)
{
    QVariantList list;
    for (const ResultFile_c &r : rows)
        list.append(QVariantMap{{key("id"), r.id}, {key("path"), r.path}});
    return CompactJson::write(QVariantMap{{key("farmID"), farmId}, {key("rows"), list}});
}

// Broadcasts to the clients and records nothing, so a caller that wants orderOfResultFile to know
// these files must also call addResultFile. The clients' answers arrive in handleResultAnswer.
void pushResults(FarmServer &server, int farmId, const QList<ResultFile_c> &rows)
{
    server.broadcast(buildReplyPacket(0, 0, proto::order::kStatePush.module, proto::order::kStatePush.cmd, 0, 0,
                                      resultPushBody(farmId, rows)));
}

// The outcome goes in the packet's state argument, where the other pushes pass 0, and the body is
// an empty object.
void pushCommitOutcome(FarmServer &server, int cmd, int state)
{
    server.broadcast(buildReplyPacket(0, 0, proto::projectOrder::kModule, cmd, 0, state, "{}"));
}

// The amount stays the text the caller gives; no number conversion or rounding happens here.
QByteArray rechargeSuccessBody(const QString &amount)
{
    return CompactJson::write(QVariantMap{{key("amount"), amount}});
}

void pushRechargeSuccess(FarmServer &server, const QString &amount)
{
    server.broadcast(buildReplyPacket(0, 0, proto::farmSystem::kRechargeSuccess.module, proto::farmSystem::kRechargeSuccess.cmd, 0,
                                      0, rechargeSuccessBody(amount)));
}

void installOrderRoadHandlers(FarmServer &server)
{
    // For any other role nothing is registered, so these commands are handled here on the business
    // server only.
    if (server.role() != FarmRole::Business)
        return;
    server.install(proto::order::kList, handleOrderPage);
    server.install(proto::order::kCreate, handleCreate);
    server.install(proto::order::kCancel, handleCancel);
    server.install(proto::order::kFileNotFound, handleMissingFile);
    server.install(proto::order::kUploadStarted, handleStartUpload);
    server.install(proto::order::kResultPushAck, handleResultAnswer);
}

} // namespace farmorder
