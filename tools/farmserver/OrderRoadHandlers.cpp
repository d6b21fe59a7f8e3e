#include "OrderRoadHandlers.h"

#include "FarmServer.h"
#include "FarmSession.h"
#include "JsonShape.h"
#include "PackageHead.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <QVariant>

namespace farmorder {

namespace {

QString key(const char *text)
{
    return QString::fromUtf8(text);
}

QVariantMap &world(FarmServer &server)
{
    return server.world().data;
}

QByteArray quoted(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// One top-level member of a job, parsed alone.
QJsonValue jobMember(const QByteArray &job, const QVector<JsonShape::Member> &members, const char *name)
{
    const QByteArray text = JsonShape::memberValue(job, members, key(name));
    if (text.isEmpty())
        return QJsonValue();
    return QJsonDocument::fromJson("[" + text + "]").array().at(0);
}

QByteArray field(const char *name, const QByteArray &value)
{
    return QByteArray("\"") + name + "\":" + value;
}

QByteArray number(qint64 n)
{
    return QByteArray::number(n);
}

QVariantList orders(FarmServer &server)
{
    return world(server).value(key("business.orders")).toList();
}

} // namespace

qint64 nextId(FarmServer &server)
{
    const qint64 id = world(server).value(key("business.nextId"), 5000).toLongLong();
    world(server).insert(key("business.nextId"), id + 1);
    return id;
}

void updateOrder(FarmServer &server, const QString &transId, const std::function<void(QVariantMap &)> &change, bool projects)
{
    const QString list = key(projects ? "business.projectOrders" : "business.orders");
    QVariantList rows = world(server).value(list).toList();
    for (QVariant &row : rows) {
        QVariantMap map = row.toMap();
        if (map.value(key("TRANS_ID")).toString() == transId) {
            change(map);
            row = map;
        }
    }
    world(server).insert(list, rows);
}

void setOrderStatus(FarmServer &server, const QString &transId, int status, bool projects)
{
    updateOrder(server, transId, [status](QVariantMap &row) { setOrderState(row, status); }, projects);
}

QStringList uploadRowsOf(FarmServer &server, const QString &transId)
{
    return world(server).value(key("orders.uploadRows")).toMap().value(transId).toStringList();
}

QString orderOfUploadRow(FarmServer &server, qint64 fileId)
{
    const QString id = QString::number(fileId);
    const QVariantMap rows = world(server).value(key("orders.uploadRows")).toMap();
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        if (it.value().toStringList().contains(id))
            return it.key();
    }
    return QString();
}

namespace {

QVariantMap orderRow(const QString &transId, const QString &name)
{
    QVariantMap row;
    row.insert(key("xh"), 1);
    row.insert(key("TRANS_ID"), transId);
    row.insert(key("NAME"), name);
    row.insert(key("SOFTWARE"), key("3ds Max 2015"));
    row.insert(key("CREATE_TIME"), QDateTime::currentDateTime().toString(key("yyyy-MM-dd hh:mm:ss")));
    setOrderState(row, proto::orderStatus::kWaitingUpload);
    row.insert(key("TOTAL_FRAME"), 1);
    row.insert(key("SUCCESS_FRAME"), 0);
    row.insert(key("FAILURE_FRAME"), 0);
    row.insert(key("RENDERING_FRAME"), 0);
    row.insert(key("UNTREATED_FRAME"), 1);
    row.insert(key("CANCEL_FRAME"), 0);
    row.insert(key("RENDER_STATUS_TEXT"), key("等待上传"));
    row.insert(key("NATURE_MONEY"), 0.0);
    row.insert(key("farmID"), 1);
    return row;
}

bool hasOrder(FarmServer &server, const QString &transId)
{
    for (const QVariant &row : orders(server)) {
        if (row.toMap().value(key("TRANS_ID")).toString() == transId)
            return true;
    }
    return false;
}

void reply(FarmSession &s, const ReceivedFrame &req, int state, const QByteArray &body, qint64 value = 0)
{
    s.reply(req.sn, req.module, req.cmd, state, body, value);
}

// 1/1: the order's upload rows are the files the job itself names.
void handleCreate(FarmSession &s, const ReceivedFrame &req)
{
    FarmServer &server = s.server();
    // A job of tens of megabytes: one scan, and only the members the farm reads are parsed.
    QVector<JsonShape::Member> members;
    JsonShape::scanObject(req.body, &members);
    QStringList files = jobFiles(req.body, members);
    if (files.isEmpty()) {
        reply(s, req, 1, "{" + field("status", "3") + "}");
        return;
    }
    const QString transId = QStringLiteral("DD%1").arg(nextId(server));
    files += world(server).value(key("orders.extraRows")).toStringList();
    QByteArray rows;
    QStringList ids;
    for (const QString &path : files) {
        if (!rows.isEmpty())
            rows += ',';
        const qint64 id = nextId(server);
        ids += QString::number(id);
        rows += "{" + field("id", number(id)) + "," + field("path", quoted(path)) + "," + field("farmID", "1") + "}";
    }
    QVariantMap uploadRows = world(server).value(key("orders.uploadRows")).toMap();
    uploadRows.insert(transId, ids);
    world(server).insert(key("orders.uploadRows"), uploadRows);
    QVariantList list = orders(server);
    const QString name = jobMember(req.body, members, "name").toString();
    list.prepend(orderRow(transId, name.isEmpty() ? key("插件订单") : name));
    world(server).insert(key("business.orders"), list);
    reply(s, req, 0, "{" + field("status", quoted(key("00"))) + "," + field("trans_id", quoted(transId)) + ","
                         + field("rows", "[" + rows + "]") + "}");
}

// 1/198: the go-ahead, or a refusal for an order the world lists.
void handleStartUpload(FarmSession &s, const ReceivedFrame &req)
{
    FarmServer &server = s.server();
    const QJsonObject body = req.json();
    const QString orderId = body.value(key("orderId")).toString();
    const qint64 total = qint64(body.value(key("totalSize")).toDouble());
    const bool refused = world(server).value(key("orders.refuseUpload")).toStringList().contains(orderId);
    if (!refused && hasOrder(server, orderId))
        setOrderStatus(server, orderId, proto::orderStatus::kUploading);   // its files are on their way
    const int farm = world(server).value(key("orders.uploadFarm"), 1).toInt();
    reply(s, req, 0, "{" + field("orderId", quoted(orderId)) + "," + field("farmID", number(farm)) + ","
                         + field("uploadable", refused ? "0" : "1") + "," + field("capacity", "1099511627776") + ","
                         + field("totalSize", number(total)) + "}");
}

// 1/196: the order turns abnormal (status 9); the report is kept.
void handleMissingFile(FarmSession &s, const ReceivedFrame &req)
{
    FarmServer &server = s.server();
    const QJsonObject body = req.json();
    const QString orderId = body.value(key("orderId")).toString();
    // Read from the text: a 64-bit id keeps every digit.
    static const QRegularExpression idPattern(QStringLiteral("\"uploadFileId\"\\s*:\\s*(-?\\d+)"));
    const QRegularExpressionMatch m = idPattern.match(QString::fromUtf8(req.body));
    const QVariant fileId = m.hasMatch() ? QVariant(m.captured(1).toLongLong()) : QVariant(qint64(-1));
    QVariantList missing = world(server).value(key("orders.missing")).toList();
    missing.append(QVariantMap{{key("orderId"), orderId}, {key("fileUploadId"), fileId}});
    world(server).insert(key("orders.missing"), missing);
    if (!hasOrder(server, orderId)) {
        reply(s, req, 1, "{" + field("status", quoted(key("01"))) + "}");
        return;
    }
    setOrderStatus(server, orderId, proto::orderStatus::kAbnormal);
    reply(s, req, 0, "{" + field("status", quoted(key("00"))) + "," + field("orderId", quoted(orderId)) + ","
                         + field("fileUploadId", number(fileId.toLongLong())) + "}");
}

// 1/199: the client's answer to a push is kept; the farm sends nothing back.
void handleResultAnswer(FarmSession &s, const ReceivedFrame &req)
{
    QVariantList answers = world(s.server()).value(key("orders.resultAnswers")).toList();
    answers.append(QString::fromUtf8(req.body));
    world(s.server()).insert(key("orders.resultAnswers"), answers);
}

// 1/0: one page of the online orders; the header carries the server's time stamp.
void handleOrderPage(FarmSession &s, const ReceivedFrame &req)
{
    FarmServer &server = s.server();
    const QVariantMap body = QJsonDocument::fromJson(req.body).object().toVariantMap();
    const QString search = body.value(key("trans_id")).toString();
    QVariantList rows;
    for (const QVariant &row : orders(server)) {
        if (search.isEmpty() || row.toMap().value(key("TRANS_ID")).toString().contains(search))
            rows.append(row);
    }
    const int page = qMax(1, body.value(key("page")).toInt());
    const int size = body.value(key("pageSize")).toInt();
    const QVariantList shown = size > 0 ? rows.mid((page - 1) * size, size) : rows;
    QByteArray list;
    for (const QVariant &row : shown) {
        if (!list.isEmpty())
            list += ',';
        list += QJsonDocument(QJsonObject::fromVariantMap(row.toMap())).toJson(QJsonDocument::Compact);
    }
    const qint64 stamp = world(server).value(key("orders.clock"), QDateTime::currentMSecsSinceEpoch()).toLongLong();
    reply(s, req, 0, "{" + field("targetId", quoted(key("-1"))) + "," + field("page", number(page)) + ","
                         + field("total", number(rows.size())) + "," + field("rows", "[" + list + "]") + "}", stamp);
}

// 1/2: the order is cancelled (status 7) and the reasons to choose from come back.
void handleCancel(FarmSession &s, const ReceivedFrame &req)
{
    FarmServer &server = s.server();
    const QString transId = req.json().value(key("trans_id")).toString();
    if (!hasOrder(server, transId)) {
        reply(s, req, 0, "{" + field("status", quoted(key("01"))) + "," + field("detail", quoted(key("订单不存在"))) + "}");
        return;
    }
    setOrderStatus(server, transId, proto::orderStatus::kCancelled);
    reply(s, req, 0, "{" + field("status", quoted(key("00"))) + "," + field("orderNum", quoted(transId)) + ","
                         + field("reasonRows", "[{\"id\":1,\"reason\":" + quoted(key("不想渲染了")) + "},{\"id\":2,\"reason\":"
                                                   + quoted(key("参数设置错误")) + "}]") + "}");
}

} // namespace

QStringList jobFiles(const QByteArray &job)
{
    QVector<JsonShape::Member> members;
    JsonShape::scanObject(job, &members);
    return jobFiles(job, members);
}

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
        const QString path = v.isString() ? v.toString() : v.toObject().value(key("path")).toString();
        if (!path.isEmpty())
            files.append(path);
    }
    return files;
}

QByteArray resultPushBody(int farmId, const QList<ResultFile_c> &rows)
{
    QByteArray list;
    for (const ResultFile_c &r : rows) {
        if (!list.isEmpty())
            list += ',';
        list += "{" + field("id", number(r.id)) + "," + field("path", quoted(r.path)) + "}";
    }
    return "{" + field("farmID", number(farmId)) + "," + field("rows", "[" + list + "]") + "}";
}

void pushResults(FarmServer &server, int farmId, const QList<ResultFile_c> &rows)
{
    server.broadcast(buildReplyPacket(0, 0, 1, 100, 0, 0, resultPushBody(farmId, rows)));
}

void pushCommitOutcome(FarmServer &server, int cmd, int state)
{
    server.broadcast(buildReplyPacket(0, 0, 7, cmd, 0, state, "{}"));
}

QByteArray rechargeSuccessBody(const QString &amount)
{
    return "{" + field("amount", quoted(amount)) + "}";
}

void pushRechargeSuccess(FarmServer &server, const QString &amount)
{
    server.broadcast(buildReplyPacket(0, 0, 20, 2014, 0, 0, rechargeSuccessBody(amount)));
}

void installOrderRoadHandlers(FarmServer &server)
{
    if (server.role() != FarmRole::Business)
        return;
    server.setHandler(1, 0, handleOrderPage);
    server.setHandler(1, 1, handleCreate);
    server.setHandler(1, 2, handleCancel);
    server.setHandler(1, 196, handleMissingFile);
    server.setHandler(1, 198, handleStartUpload);
    server.setHandler(1, 199, handleResultAnswer);
}

} // namespace farmorder
