/*
 * Estimates cancellation charges, records the reasons given, deletes order records, and lists and
 * rearranges the render queue. installCancelHandlers binds the handlers to their commands; each
 * one parses or stores its request body, works on the server's shared world data and answers
 * through farmreply. The queue itself is not stored: queueOf rebuilds it from the order lists for
 * the listing and for a move alike. Only the sequence of order numbers under "queue.order" lasts
 * between requests, written by handleMove and applied again by queueOf.
 */
#include "CancelHandlers.h"

#include "FarmReply.h"
#include "FarmServer.h"
#include "FarmSession.h"
#include "Protocol.h"

#include <QStringList>

namespace farmcancel {

namespace {

using farmreply::bodyOf;
using farmreply::key;
using farmreply::listOf;
using farmreply::world;

// Takes the first row with this number. An unknown number gives an empty map, so a caller that
// reads a field from it gets an empty value.
QVariantMap findOnlineOrder(FarmServer &server, const QString &transId)
{
    for (const QVariant &row : listOf(server, "business.orders")) {
        if (row.toMap().value(key("TRANS_ID")).toString() == transId)
            return row.toMap();
    }
    return QVariantMap();
}

void keep(FarmServer &server, const char *list, const QByteArray &body)
{
    // toList hands back a copy, so the grown list has to be inserted again below. A missing key
    // starts as an empty list.
    QVariantList answers = world(server).value(key(list)).toList();
    answers.append(QString::fromUtf8(body));
    world(server).insert(key(list), answers);
}

// 1/195 and 1/193: the estimate for the order (or sub-job) asked about, computed anew each time.
void handleCancelCharge(FarmSession &s, const ReceivedFrame &req)
{
    FarmServer &server = s.server();
    const QVariantMap body = bodyOf(req);
    QVariantMap &w = world(server);
    // A missing counter reads as 0, so the first query stores 1.
    w.insert(key("cancel.chargeAsks"), w.value(key("cancel.chargeAsks")).toInt() + 1);
    const QString transId = body.value(key("orderNum")).toString();
    QVariantMap reply;
    reply.insert(key("state"), w.value(key("cancel.chargeState"), 19501).toInt());
    reply.insert(key("orderNum"), transId);
    // An unknown order is still given a charge; only its name stays empty.
    reply.insert(key("orderName"), findOnlineOrder(server, transId).value(key("NAME")).toString());
    reply.insert(key("cost"), w.value(key("cancel.cost"), 12.5).toDouble());
    reply.insert(key("coreUnitPrice"), w.value(key("cancel.unitPrice"), 0.2).toDouble());
    // Both commands share this handler, so the field in the body, not the command, decides whether
    // the reply speaks of a sub-job.
    if (body.contains(key("subJobID"))) {
        const qint64 subJobId = body.value(key("subJobID")).toLongLong();
        reply.insert(key("subJobID"), subJobId);
        // Stays -1 when the order has no sub-job with this id.
        qint64 jobId = -1;
        const QVariantList subJobs = world(server).value(key("business.subjobs")).toMap().value(transId).toList();
        for (const QVariant &entry : subJobs) {
            if (entry.toMap().value(key("id")).toLongLong() == subJobId)
                jobId = entry.toMap().value(key("job_id")).toLongLong();
        }
        reply.insert(key("jobID"), jobId);
    }
    farmreply::reply(s, req, 0, reply);
}

// 1/194: the reasons are kept for the tests; the farm says nothing more than "00".
void handleCancelReason(FarmSession &s, const ReceivedFrame &req)
{
    keep(s.server(), "cancel.reasonAnswers", req.body);
    farmreply::reply(s, req, 0, farmreply::ok());
}

// 1/197: the named records ("orders": numbers joined by ",") leave the online order list.
void handleDeleteOrders(FarmSession &s, const ReceivedFrame &req)
{
    FarmServer &server = s.server();
    // Recorded before the failure switch is read, so refused deletions are in the list too.
    keep(server, "orders.deleteAnswers", req.body);
    if (world(server).value(key("orders.deleteFails")).toBool()) {
        farmreply::reply(s, req, 0, farmreply::failed(key("订单记录删除失败")));
        return;
    }
    // Empty parts are dropped: "A,,B" names two orders, and an empty text names none, which still
    // ends in "00".
    const QStringList names = bodyOf(req).value(key("orders")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    QVariantList orders = listOf(server, "business.orders");
    // Runs backwards so that a removal does not shift the rows still to be checked.
    for (int i = orders.size() - 1; i >= 0; --i) {
        if (names.contains(orders.at(i).toMap().value(key("TRANS_ID")).toString()))
            orders.removeAt(i);
    }
    // The loop worked on a copy; the deletion takes effect only with this insert.
    world(server).insert(key("business.orders"), orders);
    farmreply::reply(s, req, 0, farmreply::ok());
}

// One place in the queue: the row the client receives, with its order number beside it for sorting
// and for the stored sequence.
struct QueueEntry_c
{
    QString transId;
    QVariantMap row;
};

// The orders being rendered or waiting for it (not rendered, cancelled or abnormal), in the queue's
// order; ids stay with their order.
QList<QueueEntry_c> queueOf(FarmServer &server, const QVariantMap &body)
{
    QList<QueueEntry_c> entries;
    // A missing key reads as -1 and selects the stored orders, while 0 gives an empty queue.
    const int madeUp = world(server).value(key("queue.size"), -1).toInt();
    const bool projects = body.value(key("render_flag")).toInt() == 1;
    if (madeUp >= 0) {
        for (int i = 0; i < madeUp; ++i) {
            QVariantMap row;
            row.insert(key("id"), kQueueIdBase + i);
            // Six digits padded with zeros: i = 7 gives DQ000007.
            row.insert(key("trans_id"), QStringLiteral("DQ%1").arg(i, 6, 10, QLatin1Char('0')));
            row.insert(key("name"), QStringLiteral("排队任务%1").arg(i));
            row.insert(key("create_time"), key("2024-03-01 10:00:00"));
            row.insert(key("create_pople"), key("演示用户"));
            entries.append({row.value(key("trans_id")).toString(), row});
        }
    } else {
        const QVariantList orders = listOf(server, projects ? "business.projectOrders" : "business.orders");
        const QString projectId = body.value(key("project_seq_id")).toString();
        for (int i = 0; i < orders.size(); ++i) {
            const QVariantMap o = orders.at(i).toMap();
            const int status = o.value(key("YW_STATUS")).toInt();
            // Rendered, cancelled and abnormal orders have left the queue.
            if (status == proto::orderStatus::kRendered || status == proto::orderStatus::kCancelled
                || status == proto::orderStatus::kAbnormal)
                continue;
            if (projects && o.value(key("PROJECT_SEQ_ID")).toString() != projectId)
                continue;
            QVariantMap row;
            // The id comes from the position in the full order list, before filtering and sorting.
            // If row 0 is rendered and row 1 waits, the waiting order gets 2147483749. A move
            // therefore leaves the ids as they are, and handleMove can find the rows that a
            // listing showed.
            row.insert(key("id"), kQueueIdBase + i);
            row.insert(key("trans_id"), o.value(key("TRANS_ID")));
            row.insert(key("name"), o.value(key("NAME")));
            row.insert(key("create_time"), o.value(key("CREATE_TIME")));
            row.insert(key("create_pople"), key("演示用户"));
            entries.append({o.value(key("TRANS_ID")).toString(), row});
        }
    }
    const QStringList order = world(server).value(key("queue.order")).toStringList();
    // The sort must be stable, because orders missing from the sequence all compare equal. With
    // the sequence B, A and the queue A, C, B, D the ranks are 1, 2, 0, 2, which gives B, A, C, D.
    std::stable_sort(entries.begin(), entries.end(), [&order](const QueueEntry_c &a, const QueueEntry_c &b) {
        const int ia = order.indexOf(a.transId);
        const int ib = order.indexOf(b.transId);
        // Orders the moves never named keep their place after the named ones.
        return (ia < 0 ? order.size() : ia) < (ib < 0 ? order.size() : ib);
    });
    return entries;
}

// The whole queue is built and sorted first, and the page is cut from it afterwards, so moves
// count across pages.
void handleQueue(FarmSession &s, const ReceivedFrame &req)
{
    const QVariantMap body = bodyOf(req);
    QVariantList rows;
    for (const QueueEntry_c &e : queueOf(s.server(), body))
        rows.append(e.row);
    farmreply::reply(s, req, 0, farmreply::page(rows, farmreply::pageQueryOf(body, "page", "pagesize")),
                     farmreply::farmClock(s.server()));
}

// 1/20: the orders named by "job_ids_from" go before (or after) the one of "job_id_to".
void handleMove(FarmSession &s, const ReceivedFrame &req)
{
    FarmServer &server = s.server();
    keep(server, "queue.moves", req.body);
    const QVariantMap body = bodyOf(req);
    const qint64 to = body.value(key("job_id_to")).toLongLong();
    QList<qint64> from;
    for (const QString &id : body.value(key("job_ids_from")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
        from.append(id.toLongLong());
    // With an empty body render_flag reads as 0, so moves work on the online orders' queue, or on
    // the made-up one when "queue.size" is set.
    const QList<QueueEntry_c> queue = queueOf(server, QVariantMap());
    QList<QueueEntry_c> moving;
    QList<QueueEntry_c> staying;
    // Splitting in one pass keeps both parts in queue order; the order in which the request names
    // the ids has no effect.
    for (const QueueEntry_c &e : queue)
        (from.contains(e.row.value(key("id")).toLongLong()) ? moving : staying).append(e);
    // Searched among the staying orders only, so a target that is itself being moved is not found
    // and the move is refused.
    int anchor = -1;
    for (int i = 0; i < staying.size(); ++i) {
        if (staying.at(i).row.value(key("id")).toLongLong() == to)
            anchor = i;
    }
    if (world(server).value(key("queue.moveFails")).toBool() || moving.isEmpty() || anchor < 0) {
        farmreply::reply(s, req, 0, farmreply::failed(key("调度失败，订单不在队列中")));
        return;
    }
    // The index refers to the list without the moving orders. Moving D in A, B, C, D to B leaves
    // A, B, C with anchor 1: before gives A, D, B, C, and after gives A, B, D, C. Behind the last
    // order the index equals the size, which insert accepts as appending.
    const int at = body.value(key("insert_after_position")).toBool() ? anchor + 1 : anchor;
    for (int i = 0; i < moving.size(); ++i)
        staying.insert(at + i, moving.at(i));
    // Stores the complete sequence, not just the moved orders, since queueOf puts unnamed orders
    // behind the named ones.
    QStringList order;
    for (const QueueEntry_c &e : staying)
        order.append(e.transId);
    world(server).insert(key("queue.order"), order);
    farmreply::reply(s, req, 0, farmreply::ok(key("调度成功")));
}

// An empty layer leaves MAYA_LAYERS out of the row altogether.
QVariantMap detailRow(const QString &software, const char *frames, const QString &layer)
{
    QVariantMap row;
    row.insert(key("SOFTWARE"), software);
    row.insert(key("FRAMES"), key(frames));
    row.insert(key("WIDTH"), 1920);
    row.insert(key("HEIGHT"), 1080);
    row.insert(key("CAMERS"), key("Camera001"));
    row.insert(key("MUL_FLAG"), 0);
    row.insert(key("RENDER_TYPE_INFO"), 1);
    if (!layer.isEmpty())
        row.insert(key("MAYA_LAYERS"), layer);
    return row;
}

} // namespace

QVariantList reasonRows(FarmServer &server)
{
    const QVariant stored = world(server).value(key("cancel.reasons"));
    // Tests for a missing key, not an empty list: a stored empty list is returned as it is and
    // offers no reasons.
    if (stored.isValid())
        return stored.toList();
    const char *const texts[] = {"不想渲染了", "参数设置错误", "渲染太慢", "费用太高", "文件有误", "其他原因"};
    QVariantList rows;
    // The bound has to match the number of texts above; ids start at 1.
    for (int i = 0; i < 6; ++i)
        rows.append(QVariantMap{{key("id"), i + 1}, {key("reason"), key(texts[i])}});
    return rows;
}

QVariantList detailRows(FarmServer &server, const QVariantMap &order)
{
    const QString transId = order.value(key("TRANS_ID")).toString();
    const QVariantMap stored = world(server).value(key("detail.rows")).toMap();
    // Stored rows win over made ones, even when the stored list is empty.
    if (stored.contains(transId))
        return stored.value(transId).toList();
    const QString software = order.value(key("SOFTWARE")).toString();
    // Matches anywhere in the text and in either case, so "Maya 2020" counts. Other software, or
    // none, falls through to the single row below.
    if (software.contains(QLatin1String("maya"), Qt::CaseInsensitive)) {
        QVariantMap first = detailRow(software, "1-50", key("masterLayer"));
        first.insert(key("INPUT_PATH"), key("D:/projects/scenes/shot01.mb"));
        return {first, detailRow(software, "1-50", key("beauty"))};
    }
    QVariantMap row = detailRow(software, "1-100", QString());
    row.insert(key("INPUT_PATH"), key("D:/场景/客厅.max"));
    row.insert(key("RENDER_MODE"), 0);
    return {row};
}

void installCancelHandlers(FarmServer &server)
{
    if (server.role() != FarmRole::Business)
        return;
    // The two charge commands share one handler, which tells them apart by the request body.
    server.install(proto::order::kCancelCharge, handleCancelCharge);
    server.install(proto::order::kSubJobCancelCharge, handleCancelCharge);
    server.install(proto::order::kCancelReason, handleCancelReason);
    server.install(proto::order::kDeleteOnline, handleDeleteOrders);
    server.install(proto::order::kDispatchList, handleQueue);
    server.install(proto::order::kDispatch, handleMove);
}

} // namespace farmcancel
