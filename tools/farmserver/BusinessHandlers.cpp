/*
 * Answers the business server's requests for order details, project-order cancellation, messages,
 * account data and small session queries from the server's world map, and fills that map with demo
 * data. installBusinessHandlers seeds first and then ties commands to handlers; a handler reads
 * the body, looks under a "business." key and replies, except where the farm stays silent. Lists
 * come out of the map as copies, so a change counts only once the list is inserted again under its
 * key. seedDemoCases and seedDemoHistory add further orders to the same list that the handlers
 * search.
 */
#include "BusinessHandlers.h"

#include "DemoCases.h"
#include "WebDiskHandlers.h"

#include "CancelHandlers.h"
#include "FarmReply.h"
#include "FarmCluster.h"
#include "FarmServer.h"
#include "OrderRoadHandlers.h"
#include "SubJobHandlers.h"
#include "ProjectHandlers.h"
#include "ProjectJobHandlers.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>

namespace farmbusiness {
const char *const kDemoOrder = "DD20240301001";
const char *const kDemoProject = "XM20240301";
// This is 2^53 + 1, which a double cannot hold: it would round to 9007199254740992. Code that
// carries the id has to keep it as a 64-bit integer or as text.
const qint64 kDemoBigSubJobId = Q_INT64_C(9007199254740993);
} // namespace farmbusiness

namespace {

using farmreply::bodyOf;
using farmreply::failed;
using farmreply::key;
using farmreply::listOf;
using farmreply::ok;
using farmreply::world;
using farmorder::nextId;   // one id counter for the whole business server

void replyMap(FarmSession &session, const ReceivedFrame &req, int state, const QVariantMap &body)
{
    farmreply::reply(session, req, state, body);
}

// Returns a reference to the stored map, so an insert through it is seen by later requests.
QVariantMap &data(FarmServer &server)
{
    return world(server);
}

// A list page of the usual request keys ("page", "pageSize"), in the stored order.
QVariantMap page(const QVariantList &rows, const QVariantMap &body, const char *pageKey = "page", const char *sizeKey = "pageSize")
{
    return farmreply::page(rows, farmreply::pageQueryOf(body, pageKey, sizeKey));
}

// Builds a sample row in which only the number, name, status and project vary. The frame counters
// add up to the total (40 + 2 + 8 + 50 + 0 = 100); a caller that changes one has to keep the sum
// right, as seedDemoHistory does by setting them all. PROJECT_SEQ_ID is present only when a
// project is given.
QVariantMap order(const QString &transId, const QString &name, int status, const QString &project = QString())
{
    QVariantMap row;
    row.insert(key("xh"), 1);
    row.insert(key("TRANS_ID"), transId);
    row.insert(key("NAME"), name);
    row.insert(key("SOFTWARE"), key("3ds Max 2015"));
    row.insert(key("CREATE_TIME"), key("2024-03-01 10:00:00"));
    setOrderState(row, status);
    row.insert(key("TOTAL_FRAME"), 100);
    row.insert(key("SUCCESS_FRAME"), 40);
    row.insert(key("FAILURE_FRAME"), 2);
    row.insert(key("RENDERING_FRAME"), 8);
    row.insert(key("UNTREATED_FRAME"), 50);
    row.insert(key("CANCEL_FRAME"), 0);
    row.insert(key("RENDER_STATUS_TEXT"), key("渲染中"));
    row.insert(key("NATURE_MONEY"), 12.5);
    row.insert(key("farmID"), 1);
    if (!project.isEmpty())
        row.insert(key("PROJECT_SEQ_ID"), project);
    return row;
}

QVariantMap subJob(qint64 id, qint64 jobId, int frame, int status, const QString &orderNum)
{
    farmsubjobs::SubJobRow r;
    r.id = id;
    r.jobId = jobId;
    r.frame = frame;
    r.status = status;
    r.orderNum = orderNum;
    // Gives each frame its own time: frame 1 gets 60, frame 45 would get 2700.
    r.seconds = 60 * frame;
    return farmsubjobs::subJobRow(r);
}

// ---- lookups ----------------------------------------------------------------------------------

QVariantMap findOrder(FarmServer &server, const QString &transId, bool projects = false)
{
    // The online and the project orders are separate lists, so a number is found only in the one
    // asked for. The first match is returned as a copy; changing it does not change the stored
    // order. No match gives an empty map, which the callers test with isEmpty().
    const QVariantList rows = listOf(server, projects ? "business.projectOrders" : "business.orders");
    for (const QVariant &row : rows) {
        if (row.toMap().value(key("TRANS_ID")).toString() == transId)
            return row.toMap();
    }
    return QVariantMap();
}

// ---- online orders -----------------------------------------------------------------------------

// A project order's cancellation (the online one is the order road's).
void handleCancelProjectOrder(FarmSession &s, const ReceivedFrame &req)
{
    const QVariantMap body = bodyOf(req);
    const QString transId = body.value(key("trans_id")).toString();
    // Looks in the project list, so an online order's number gets the "does not exist" reply here
    // and nothing is changed.
    if (findOrder(s.server(), transId, true).isEmpty()) {
        replyMap(s, req, 0, failed(key("订单不存在")));
        return;
    }
    farmorder::setOrderStatus(s.server(), transId, proto::orderStatus::kCancelled, true);
    QVariantMap reply = ok(key("订单已取消"));
    reply.insert(key("trans_id"), transId);
    replyMap(s, req, 0, reply);
}

// Order detail and frame statistics share the command: the reply carries both.
void replyOrderDetail(FarmSession &s, const ReceivedFrame &req, bool projects)
{
    const QVariantMap body = bodyOf(req);
    const QString transId = body.value(key("trans_id")).toString();
    const QVariantMap row = findOrder(s.server(), transId, projects);
    if (row.isEmpty()) {
        replyMap(s, req, 0, failed(key("订单不存在")));
        return;
    }
    QVariantMap reply = ok();
    // An online order with sub-jobs counts its frames from them.
    if (projects || !farmsubjobs::frameCounts(s.server(), transId, &reply)) {
        // Copies the counters from the stored row, with 0 for a missing one. Project orders come
        // here without asking frameCounts: XD20240301001 has a sub-job in the demo data, yet its
        // reply shows the row's own TOTAL_FRAME of 100.
        for (const char *counter : {"TOTAL_FRAME", "SUCCESS_FRAME", "FAILURE_FRAME", "UNTREATED_FRAME",
                                    "RENDERING_FRAME", "CANCEL_FRAME"})
            reply.insert(key(counter), row.value(key(counter), 0));
    }
    reply.insert(key("rows"), farmcancel::detailRows(s.server(), row));
    replyMap(s, req, 0, reply);
}

// If delayDetail returns true it has taken over the request, and answering here as well would send
// two replies. The callback runs the same lookup when it is called, so a delayed reply shows the
// order as it is then, not as it was when the request came in.
void handleOrderDetail(FarmSession &s, const ReceivedFrame &req)
{
    const QString transId = bodyOf(req).value(key("trans_id")).toString();
    if (farmdemo::delayDetail(s, req, transId, [](FarmSession &later, const ReceivedFrame &r) { replyOrderDetail(later, r, false); }))
        return;
    replyOrderDetail(s, req, false);
}

void handleProjectOrderDetail(FarmSession &s, const ReceivedFrame &req)
{
    replyOrderDetail(s, req, true);
}

// ---- online web disk on the business link --------------------------------------------------------

void handleDiskCapacity(FarmSession &s, const ReceivedFrame &req)
{
    QVariantMap reply = ok();
    // 10 * 2^30, more than 32 bits can hold. Both figures are fixed; the entries on the demo web
    // disk are not added up.
    reply.insert(key("capacity"), Q_INT64_C(10737418240));
    reply.insert(key("totalSize"), Q_INT64_C(1073741824));
    replyMap(s, req, 0, reply);
}

// ---- user module ------------------------------------------------------------------------------

void handleMessages(FarmSession &s, const ReceivedFrame &req)
{
    const QVariantMap body = bodyOf(req);
    // Status 1 asks for the message centre's list, which shows read messages (STATUS 1) only, so its
    // count is theirs; status 0 asks for every message and the pop-ups pick the unread ones.
    farmreply::PageQuery query = farmreply::pageQueryOf(body);
    // Of the three seeded messages, status 1 keeps numbers 2 and 3, while status 0 leaves all
    // three for paging. A missing status reads as 0 and filters nothing.
    if (body.value(key("status")).toInt() == 1)
        query.keep = [](const QVariantMap &row) { return row.value(key("STATUS")).toInt() == 1; };
    QVariantMap reply = farmreply::page(listOf(s.server(), "business.messages"), query);
    reply.insert(key("status"), body.value(key("status"), 0).toInt());
    replyMap(s, req, 0, reply);
}

// The ids arrive as one comma-separated string and are compared as decimal text: "1,3" leaves
// message 2. Ids that match no message are ignored, and the reply reports success either way.
void handleDeleteMessages(FarmSession &s, const ReceivedFrame &req)
{
    const QStringList ids = bodyOf(req).value(key("ids")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    QVariantList kept;
    for (const QVariant &row : listOf(s.server(), "business.messages")) {
        if (!ids.contains(QString::number(row.toMap().value(key("ID")).toLongLong())))
            kept.append(row);
    }
    // The loop only collected the rows to keep; this insert is what deletes the others.
    data(s.server()).insert(key("business.messages"), kept);
    replyMap(s, req, 0, ok(key("删除成功")));
}

void handleAnnouncements(FarmSession &s, const ReceivedFrame &req)
{
    const QVariantMap body = bodyOf(req);
    replyMap(s, req, 0, page(listOf(s.server(), "business.announcements"), body));
}

// The stored account map is the whole reply body; it does not go through ok() as other replies do.
void handleAccount(FarmSession &s, const ReceivedFrame &req)
{
    replyMap(s, req, 0, data(s.server()).value(key("business.account")).toMap());
}

// The web pages' token. The client sends the password's digest; the token is a digest of the
// user name and the session, never of the password.
void handleWebToken(FarmSession &s, const ReceivedFrame &req)
{
    const QVariantMap body = bodyOf(req);
    const QString user = body.value(key("username")).toString();
    QVariantMap reply;
    // Without a user name or a password the reply has an error field and no token, so a client can
    // tell the cases apart by which field is there.
    if (user.isEmpty() || body.value(key("password")).toString().isEmpty()) {
        reply.insert(key("error"), key("用户名或密码为空"));
        replyMap(s, req, 0, reply);
        return;
    }
    // User "demo" in session 7 hashes "demo:7". Asking again in the same session gives the same
    // token, while another session id gives a different one.
    const QByteArray seed = user.toUtf8() + ':' + QByteArray::number(s.id());
    reply.insert(key("token"), QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha1).toHex()));
    replyMap(s, req, 0, reply);
}

void handleOfflinePackage(FarmSession &s, const ReceivedFrame &req)
{
    QVariantMap reply;
    reply.insert(key("PLANSNAME"), key("包月套餐"));
    reply.insert(key("SURPLUS_DATES"), 30);
    replyMap(s, req, 0, reply);
}

void handleAskClearDays(FarmSession &s, const ReceivedFrame &req)
{
    QVariantMap reply = ok();
    // 7 is the answer until a client has set a value; after that the stored one is returned.
    reply.insert(key("day"), data(s.server()).value(key("business.clearDays"), 7).toInt());
    replyMap(s, req, 0, reply);
}

// Stores the value and lets handleAskClearDays write the reply, so the client gets back what was
// really stored: day 14 is answered with 14. A request without "day" stores 0, and the default of
// 7 no longer applies.
void handleSetClearDays(FarmSession &s, const ReceivedFrame &req)
{
    data(s.server()).insert(key("business.clearDays"), bodyOf(req).value(key("day")).toInt());
    handleAskClearDays(s, req);
}

void handleSessionId(FarmSession &s, const ReceivedFrame &req)
{
    QVariantMap reply = ok();
    reply.insert(key("sessionId"), static_cast<qint64>(s.id()));
    replyMap(s, req, 0, reply);
}

void handleNoAnswer(FarmSession &, const ReceivedFrame &)
{
    // Reports the farm takes note of without answering (speed, initialisation finished).
}

void handleNetTestUrl(FarmSession &s, const ReceivedFrame &req)
{
    QVariantMap reply;
    reply.insert(key("netTestServerUrl"), key("http://127.0.0.1/speedtest"));
    replyMap(s, req, 0, reply);
}

void handleChargeLink(FarmSession &s, const ReceivedFrame &req)
{
    QVariantMap reply;
    reply.insert(key("chargeUrl"), key("http://127.0.0.1/charge.htm"));
    replyMap(s, req, 0, reply);
}

} // namespace

namespace farmbusiness {

// Each block fills its key only when the key is absent, so data put there beforehand is kept and a
// second call changes nothing. The order of the first two blocks matters: the sub-job block
// rewrites the counters of the orders stored by the block before it.
void seedDemoWorld(FarmServer &server)
{
    QVariantMap &d = data(server);
    const QString demoOrder = QString::fromUtf8(kDemoOrder);
    const QString demoProject = QString::fromUtf8(kDemoProject);
    if (!d.contains(key("business.orders"))) {
        d.insert(key("business.orders"), QVariantList{order(demoOrder, key("客厅效果图"), proto::orderStatus::kRendering),
                                                     order(key("DD20240228007"), key("卧室动画"), proto::orderStatus::kQueued)});
    }
    if (!d.contains(key("business.subjobs"))) {
        // Maps an order number to the list of that order's sub-jobs.
        QVariantMap map;
        // Enough frame tasks for two pages of the sub-job panel.
        map.insert(demoOrder, farmsubjobs::demoSubJobs(demoOrder, kDemoBigSubJobId, Q_INT64_C(8000000000001), 45));
        // The sub-job of the project order seeded below, filed under the same number. Its id is
        // above 2147483647, so it does not fit a signed 32-bit integer.
        map.insert(key("XD20240301001"), QVariantList{subJob(Q_INT64_C(4000000100), 77, 1, 2, key("XD20240301001"))});
        d.insert(key("business.subjobs"), map);
        // The demo order's frame counts are its sub-jobs'.
        QVariantList orders = d.value(key("business.orders")).toList();
        // The sub-jobs had to be stored first, because frameCounts looks them up through the
        // server. It writes into the copy o, and the row is replaced only if it returned true;
        // otherwise the sample counters stay.
        for (QVariant &row : orders) {
            QVariantMap o = row.toMap();
            if (o.value(key("TRANS_ID")).toString() == demoOrder && farmsubjobs::frameCounts(server, demoOrder, &o))
                row = o;
        }
        d.insert(key("business.orders"), orders);
    }
    if (!d.contains(key("business.projects"))) {
        d.insert(key("business.projects"), farmproject::demoProjects());
    }
    if (!d.contains(key("business.projectOrders")))
        d.insert(key("business.projectOrders"), QVariantList{order(key("XD20240301001"), key("镜头01"), proto::orderStatus::kRendering, demoProject)});
    if (!d.contains(key("business.batches"))) {
        QVariantMap batch;
        batch.insert(key("id"), 1);
        batch.insert(key("name"), key("第一批"));
        // Batches are filed by project number, each with its own list, so another project needs
        // its own entry.
        QVariantMap map;
        map.insert(demoProject, QVariantList{batch});
        d.insert(key("business.batches"), map);
    }
    if (!d.contains(key("business.messages"))) {
        QVariantList rows;
        // Message 1 is unread (STATUS 0), 2 and 3 are read, so both kinds of request in
        // handleMessages have something to show.
        for (int i = 1; i <= 3; ++i) {
            QVariantMap row;
            row.insert(key("ID"), i);
            row.insert(key("MESSAGE_CONTENT"), QStringLiteral("订单%1渲染完成").arg(i));
            row.insert(key("TX_TYPE"), key("订单"));
            row.insert(key("STATUS"), i == 1 ? 0 : 1);
            row.insert(key("TX_TIME"), key("2024-03-01 12:00:00"));
            rows.append(row);
        }
        d.insert(key("business.messages"), rows);
    }
    if (!d.contains(key("business.announcements"))) {
        QVariantMap row;
        row.insert(key("noticeId"), 1);
        row.insert(key("CONTENT"), key("系统维护通知：本周六凌晨维护两小时"));
        row.insert(key("NOTICE_URL"), key("http://127.0.0.1/notice/1"));
        row.insert(key("adminId"), key("1"));
        row.insert(key("grade"), key("3"));
        row.insert(key("status"), key("1"));
        row.insert(key("type"), key("1"));
        row.insert(key("createTime"), key("2024-03-01 08:00:00"));
        d.insert(key("business.announcements"), QVariantList{row});
    }
    if (!d.contains(key("business.account"))) {
        QVariantMap account;
        account.insert(key("balance"), 125.5);
        account.insert(key("fee_dj"), 20.0);
        d.insert(key("business.account"), account);
    }
}

// Adds its orders and folders without looking whether they are already there, unlike
// seedDemoWorld, so it should run once per server and after the demo orders are seeded.
void seedDemoCases(FarmServer &server)
{
    QVariantList orders = listOf(server, "business.orders");
    // After the rendering order: the orders that try the client against a farm that misbehaves.
    const QVariantList cases = farmdemo::caseOrders(order(QString(), QString(), proto::orderStatus::kRendering));
    // Ends at the demo order's index, or at the size of the list if that order is missing.
    int at = 0;
    while (at < orders.size() && orders.at(at).toMap().value(key("TRANS_ID")).toString() != QString::fromUtf8(kDemoOrder))
        ++at;
    // Keeps the cases in their own order right behind the demo order: with it at index 0, they go
    // to 1, 2 and so on, and the queued order moves back. If the demo order was not found, qMin
    // turns each insert into an append.
    for (int i = 0; i < cases.size(); ++i)
        orders.insert(qMin(at + 1 + i, orders.size()), cases.at(i));
    data(server).insert(key("business.orders"), orders);
    QVariantList entries = listOf(server, "webdisk.entries");
    entries += farmdemo::caseFolders(farmwebdisk::kDemoOutputId, QString::fromUtf8(kDemoOrder));
    data(server).insert(key("webdisk.entries"), entries);
    farmdemo::seedCases(server);
}

// Midnight at the start of that day. A history counted back from here falls on earlier dates, so
// its order numbers sort below the queued order's.
QDateTime demoHistoryEnd()
{
    // The queued demo order is DD20240228007.
    return QDateTime(QDate(2024, 2, 28), QTime(0, 0));
}

// Appends count finished, cancelled, failed or queued orders behind the existing ones, from the
// newest (i = 0) to the oldest. Everything is computed from i and now, so the same arguments give
// the same rows.
void seedDemoHistory(FarmServer &server, const QDateTime &now, int count)
{
    static const char *const names[] = {"客厅效果图", "卧室夜景", "厨房日景", "书房全景", "餐厅效果图", "办公大堂", "酒店客房", "庭院鸟瞰"};
    static const int statuses[] = {proto::orderStatus::kRendered, proto::orderStatus::kRendered, proto::orderStatus::kCancelled,
                                   proto::orderStatus::kRendered, proto::orderStatus::kAbnormal, proto::orderStatus::kRendered,
                                   proto::orderStatus::kQueued};
    QVariantList orders = listOf(server, "business.orders");
    for (int i = 0; i < count; ++i) {
        // Each order is 9 hours and 137 seconds older than the one before. Counting from
        // 2024-02-28 00:00:00, i = 0 gives 02-27 15:00:00 and i = 1 gives 02-27 05:57:43. The
        // number's suffix falls along with the date: with count 50 it runs from 150 down to 101,
        // so no two orders share a number.
        const QDateTime created = now.addSecs(-qint64(i + 1) * 9 * 3600 - i * 137);
        // Older orders have lower numbers, as a farm hands them out.
        const QString transId = QStringLiteral("DD%1%2").arg(created.toString(QStringLiteral("yyyyMMdd"))).arg(100 + count - i);
        // The divisor follows the array's length, so statuses can be added freely here, but the
        // counters and the text below tell apart only the four used now.
        const int status = statuses[i % int(sizeof statuses / sizeof *statuses)];
        // The 8 is the length of names and has to change with it. Eight names against seven
        // statuses means that a pairing comes back only after 56 orders.
        QVariantMap row = order(transId, QStringLiteral("%1 %2").arg(key(names[i % 8])).arg(i + 1), status);
        // Stays between 10 and 49: i = 0 gives 10, i = 1 gives 17, and i = 6 gives 12 because 42
        // wraps to 2.
        const int frames = 10 + (i * 7) % 40;
        const bool rendered = status == proto::orderStatus::kRendered;
        row.insert(key("CREATE_TIME"), created.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        row.insert(key("TOTAL_FRAME"), frames);
        // All frames go into the one counter that fits the status and the others get 0, so the
        // counters add up to TOTAL_FRAME. A further status would need a counter of its own, or its
        // frames would appear nowhere.
        row.insert(key("SUCCESS_FRAME"), rendered ? frames : 0);
        row.insert(key("FAILURE_FRAME"), status == proto::orderStatus::kAbnormal ? frames : 0);
        row.insert(key("CANCEL_FRAME"), status == proto::orderStatus::kCancelled ? frames : 0);
        row.insert(key("RENDERING_FRAME"), 0);
        row.insert(key("UNTREATED_FRAME"), status == proto::orderStatus::kQueued ? frames : 0);
        // Set for rendered orders unless i is a multiple of 3, so the history holds rendered
        // orders with and without a download: 17 for i = 1, 0 for i = 0.
        row.insert(key("DOWNLOADED_TASK_SIZE"), rendered && i % 3 ? frames : 0);
        // Only rendered orders cost anything. For i = 1 that is 17 * 0.5 + 1 * 1.25 = 9.75.
        row.insert(key("NATURE_MONEY"), rendered ? frames * 0.5 + (i % 5) * 1.25 : 0.0);
        row.insert(key("RENDER_STATUS_TEXT"), rendered ? key("渲染完成")
                                              : status == proto::orderStatus::kCancelled ? key("已取消")
                                              : status == proto::orderStatus::kAbnormal  ? key("任务异常")
                                                                                         : key("排队中"));
        orders.append(row);
    }
    data(server).insert(key("business.orders"), orders);
}

} // namespace farmbusiness

// Does nothing for a server of another role: neither data nor handlers are added.
void installBusinessHandlers(FarmServer &server)
{
    if (server.role() != FarmRole::Business)
        return;
    // The data comes before the handlers, so no request can meet an unseeded map. Values that were
    // stored before this call are kept.
    farmbusiness::seedDemoWorld(server);

    // Online orders (module 1); the order road's file serves the list, the commit and the cancellation;
    // the sub-jobs' file their pages, previews and cancellations.
    installSubJobHandlers(server);
    server.install(proto::order::kDetail, handleOrderDetail);
    farmcancel::installCancelHandlers(server);

    // Online web disk on the business link (module 13).
    farmwebdisk::installRootListings(server);
    server.install(proto::webDisk::kCapacity, handleDiskCapacity);

    // Projects (module 247).
    server.install(proto::project::kCancel, handleCancelProjectOrder);
    server.install(proto::project::kDetail, handleProjectOrderDetail);
    // Batches and job commits: the project jobs' creation file.
    farmprojectjobs::installProjectJobHandlers(server);
    // The project jobs' file serves 247/3, 247/5, 247/829, 247/831 and 247/861.
    farmproject::installProjectHandlers(server);

    // User module (255) and the small session requests.
    server.install(proto::user::kMessages, handleMessages);
    server.install(proto::user::kDeleteMessages, handleDeleteMessages);
    server.install(proto::user::kAnnouncements, handleAnnouncements);
    server.install(proto::user::kBalance, handleAccount);
    server.install(proto::user::kWebToken, handleWebToken);
    server.install(proto::user::kOfflinePackage, handleOfflinePackage);
    server.install(proto::user::kClientReady, handleNoAnswer);
    server.install(proto::user::kUploadSpeed, handleNoAnswer);
    server.install(proto::user::kSetClearDays, handleSetClearDays);
    server.install(proto::user::kAskClearDays, handleAskClearDays);
    server.install(proto::partner::kSessionId, handleSessionId);
    server.install(proto::partner::kMachineInfo, handleNoAnswer);
    server.install(proto::farmSystem::kSpeedTestUrl, handleNetTestUrl);
    server.install(proto::thirdParty::kRechargeLink, handleChargeLink);
}

// Hands on the cluster's business server alone; its other servers are left as they are.
void installBusinessHandlers(FarmCluster &farm)
{
    installBusinessHandlers(farm.business());
}
