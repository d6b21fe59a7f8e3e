/*
 * Serves the frame tasks of orders from one world map, order number to list of rows, and also
 * builds such rows for the demo data. The list and preview handlers only read that map, while
 * cancelling changes one row and writes the map back. Rows made by subJobRow carry the field names
 * which the handlers, the filter and the counters look up, so a renamed field must change in all
 * of them. The functions in farmsubjobs are shared with other handlers, which read the same rows.
 */
#include "SubJobHandlers.h"

#include "DemoCases.h"
#include "DemoRender.h"
#include "FarmReply.h"
#include "FarmServer.h"
#include "FarmSession.h"

namespace {

using farmreply::bodyOf;
using farmreply::failed;
using farmreply::key;
using farmreply::ok;
using farmreply::world;
namespace st = proto::orderStatus;

// The preview picture of a frame: the dialog that shows it is 500 x 480.
constexpr int kPreviewWidth = 400;
constexpr int kPreviewHeight = 300;

// Returns a copy. Whoever changes it must insert the whole map into the world again, as the
// cancellation does.
QVariantMap subJobsByOrder(FarmServer &server)
{
    return world(server).value(key("business.subjobs")).toMap();
}

// The row of a sub-job of an order, -1 when there is none.
int indexOf(const QVariantList &rows, qint64 subJobId)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).toMap().value(key("id")).toLongLong() == subJobId)
            return i;
    }
    return -1;
}

// The client names the sort by the screen's field; the rows keep the download state under its own.
QString rowColumn(const QString &column)
{
    return column == key("download_status") ? key("download_state") : column;
}

// Handles both the order and the project list command. The filter and sort taken from the body are
// put into a page query, and the paging helper applies them to the order's rows.
void handleSubJobList(FarmSession &s, const ReceivedFrame &req)
{
    const QVariantMap body = bodyOf(req);
    // The demo cases get the first chance, but for the order module only. When answerSubJobPage
    // returns true, nothing more is sent, since a second reply would answer the same request
    // twice.
    if (req.module == proto::order::kSubJobList.module
        && farmdemo::answerSubJobPage(s, req, body.value(key("trans_id")).toString()))
        return;
    farmreply::PageQuery query = farmreply::pageQueryOf(body);
    // No "status", or -1: every state.
    const int status = body.value(key("status"), -1).toInt();
    // The filter is set for 0 and above only, as 0 is a state of its own and can't stand for
    // "all".
    if (status >= 0)
        query.keep = [status](const QVariantMap &row) { return row.value(key("status")).toInt() == status; };
    query.column = rowColumn(body.value(key("column")).toString());
    // Descending only for the exact text "desc"; a missing or different value sorts ascending.
    query.descending = body.value(key("desc")).toString() == key("desc");
    farmreply::reply(s, req, 0, farmreply::page(farmsubjobs::subJobsOf(s.server(), body.value(key("trans_id")).toString()), query));
}

// Has three outcomes: 1 with a "detail" for an unknown sub-job, 0 with an empty body for a frame
// without a picture, and 0 with the raw picture bytes. The last two go through the session
// directly because their body is not JSON.
void handlePreview(FarmSession &s, const ReceivedFrame &req)
{
    const QVariantMap body = bodyOf(req);
    const QString orderNum = body.value(key("orderNum")).toString();
    const qint64 subJobId = body.value(key("sub_job_id")).toLongLong();
    const QVariantList rows = farmsubjobs::subJobsOf(s.server(), orderNum);
    const int at = indexOf(rows, subJobId);
    if (at < 0) {
        farmreply::reply(s, req, 1, failed(key("子任务不存在")));
        return;
    }
    const int status = rows.at(at).toMap().value(key("status")).toInt();
    // A frame that is rendering or rendered has a picture; a queued one has none yet.
    if (status != st::kSubJobRendering && status != st::kSubJobFinished) {
        s.reply(req.sn, req.module, req.cmd, 0, QByteArray());
        return;
    }
    // Order number and sub-job id are joined into the text the picture is made from, so the frame
    // is identified by both.
    s.reply(req.sn, req.module, req.cmd, 0,
            DemoRender::framePicture(orderNum + QString::number(subJobId), kPreviewWidth, kPreviewHeight));
}

// Cancels one sub-job that has not ended. Refusals are sent with 0 and a failed() body, unlike the
// preview's 1, so the client has to read the body to learn the outcome.
void handleCancelSubJob(FarmSession &s, const ReceivedFrame &req)
{
    const QVariantMap body = bodyOf(req);
    const QString orderNum = body.value(key("orderNum")).toString();
    const qint64 subJobId = body.value(key("sub_job_id")).toLongLong();
    QVariantMap all = subJobsByOrder(s.server());
    QVariantList rows = all.value(orderNum).toList();
    const int at = indexOf(rows, subJobId);
    if (at < 0) {
        farmreply::reply(s, req, 0, failed(key("子任务不存在")));
        return;
    }
    QVariantMap row = rows.at(at).toMap();
    const int status = row.value(key("status")).toInt();
    // Only rendering, queued and paused tasks can be cancelled. A second request for the same task
    // finds it cancelled and is refused, leaving the row as it was.
    if (status != st::kSubJobRendering && status != st::kSubJobQueued && status != st::kSubJobPaused) {
        farmreply::reply(s, req, 0, failed(key("子任务已结束，不能取消")));
        return;
    }
    // State and text are stored separately in the row, so both must change together or the list
    // would show the old text.
    row.insert(key("status"), st::kSubJobCancelled);
    row.insert(key("status_text"), key("已取消"));
    // Row, list and map are each copies, so the change is carried back level by level; without the
    // last insert the world would keep the old state.
    rows[at] = row;
    all.insert(orderNum, rows);
    world(s.server()).insert(key("business.subjobs"), all);

    QVariantMap reply = ok(key("子任务已取消"));
    reply.insert(key("orderNum"), orderNum);
    // The ids accompany the reasons, so with "business.neverAskReasons" set the reply has the
    // order number but neither "subJobID" nor "jobID".
    if (!world(s.server()).value(key("business.neverAskReasons")).toBool()) {
        reply.insert(key("reasonRows"), farmsubjobs::cancelReasons());
        reply.insert(key("subJobID"), subJobId);
        reply.insert(key("jobID"), row.value(key("job_id")));
    }
    farmreply::reply(s, req, 0, reply);
}

} // namespace

namespace farmsubjobs {

QVariantList subJobsOf(FarmServer &server, const QString &transId)
{
    return subJobsByOrder(server).value(transId).toList();
}

// Turns the struct into the row the client sees, clearing the fields that don't fit the state, so
// callers may fill in times and seconds for any state.
QVariantMap subJobRow(const SubJobRow &r)
{
    // Indexed by the status number, so the order of the texts must follow the values of the
    // kSubJob states.
    static const char *const texts[] = {"渲染中", "队列中", "已暂停", "已完成", "渲染失败", "已取消"};
    QVariantMap row;
    row.insert(key("xh"), QString::number(r.frame));
    row.insert(key("id"), r.id);
    row.insert(key("job_id"), r.jobId);
    row.insert(key("frame_count"), 1);
    row.insert(key("frame_from"), r.frame);
    row.insert(key("frame_to"), r.frame);
    row.insert(key("frame_step"), 1);
    row.insert(key("status"), r.status);
    // The index is clamped to 0..5 to stay inside the table, while "status" keeps the number
    // given: a status of 9 shows the last text but is stored as 9.
    row.insert(key("status_text"), key(texts[qBound(0, r.status, 5)]));
    // Anything but queued counts as started, so a cancelled row keeps its render time and start
    // time even if it never ran.
    const bool started = r.status != st::kSubJobQueued;
    const bool ended = r.status == st::kSubJobFinished || r.status == st::kSubJobFailed || r.status == st::kSubJobCancelled;
    row.insert(key("seconds"), started ? r.seconds : 0);
    row.insert(key("start_time"), started ? r.startTime : QString());
    row.insert(key("end_time"), ended ? r.endTime : QString());
    row.insert(key("camera"), r.layer.isEmpty() ? r.camera : QString());
    // The key is left out for a row without a layer, rather than set to an empty text.
    if (!r.layer.isEmpty())
        row.insert(key("maya_layer"), r.layer);
    row.insert(key("ip_addr"), key("10.0.0.8"));
    row.insert(key("download_state"), r.status == st::kSubJobFinished ? key("已下载") : key("未下载"));
    row.insert(key("orderNum"), r.orderNum);
    return row;
}

QVariantList demoSubJobs(const QString &orderNum, qint64 firstId, qint64 jobId, int count)
{
    // Every state shows on the first page; render times reach minutes, hours and days.
    static const int kStates[] = {st::kSubJobFinished, st::kSubJobPaused, st::kSubJobQueued, st::kSubJobRendering,
                                  st::kSubJobRendering, st::kSubJobFailed, st::kSubJobCancelled, st::kSubJobQueued,
                                  st::kSubJobFinished, st::kSubJobRendering};
    // Paired by index with the states above, ten entries each. Row 3 is rendering with 90061
    // seconds, which is 1 day, 1 hour, 1 minute and 1 second; the 3600 of row 2 never shows,
    // because that row is queued and subJobRow writes 0.
    static const qint64 kSeconds[] = {59, 61, 3600, 90061, 754, 0, 125, 7322, 2400, 45};
    QVariantList rows;
    for (int i = 0; i < count; ++i) {
        const int status = kStates[i % int(std::size(kStates))];
        const int frame = i + 1;
        SubJobRow r;
        // The other ids start at 4000000001, beyond a signed 32-bit number. They are unique within
        // one call as long as firstId lies outside that range, but they repeat between calls.
        r.id = i == 0 ? firstId : Q_INT64_C(4000000000) + i;
        r.jobId = jobId;
        r.frame = frame;
        r.status = status;
        r.orderNum = orderNum;
        r.seconds = kSeconds[i % int(std::size(kSeconds))];
        // The minute wraps at 60 to stay a valid time: row 5 starts at 10:05:00 and row 61 at
        // 10:01:00. Beyond an hour's worth of rows the times repeat.
        r.startTime = QStringLiteral("2024-03-01 10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0'));
        r.endTime = QStringLiteral("2024-03-01 11:%1:00").arg(i % 60, 2, 10, QLatin1Char('0'));
        r.camera = QStringLiteral("Camera%1").arg(i % 3 + 1, 3, 10, QLatin1Char('0'));
        const QVariantMap row = subJobRow(r);
        rows.append(row);
    }
    return rows;
}

// Counts the rows by state and sets six keys, leaving whatever else counters holds. For 12 demo
// rows it gives 3 rendering, 4 untreated (2 queued, 2 paused), 3 finished, 1 failed and 1
// cancelled, 12 in total.
bool frameCounts(FarmServer &server, const QString &transId, QVariantMap *counters)
{
    const QVariantList rows = subJobsOf(server, transId);
    if (rows.isEmpty())
        return false;
    int byState[6] = {};
    for (const QVariant &row : rows) {
        const int status = row.toMap().value(key("status")).toInt();
        // Guards the array index. A row with a state outside 0..5 is in none of the state counters
        // but still in "TOTAL_FRAME".
        if (status >= 0 && status < 6)
            ++byState[status];
    }
    counters->insert(key("RENDERING_FRAME"), byState[st::kSubJobRendering]);
    counters->insert(key("UNTREATED_FRAME"), byState[st::kSubJobQueued] + byState[st::kSubJobPaused]);
    counters->insert(key("SUCCESS_FRAME"), byState[st::kSubJobFinished]);
    counters->insert(key("FAILURE_FRAME"), byState[st::kSubJobFailed]);
    counters->insert(key("CANCEL_FRAME"), byState[st::kSubJobCancelled]);
    counters->insert(key("TOTAL_FRAME"), rows.size());
    return true;
}

// The ids run from 1 in the order of the texts, so inserting a reason in the middle renumbers
// those after it.
QVariantList cancelReasons()
{
    QVariantList reasons;
    const char *const texts[] = {"参数设置错误", "场景文件有误", "渲染时间太长", "费用太高"};
    for (int i = 0; i < int(std::size(texts)); ++i)
        reasons.append(QVariantMap{{key("id"), i + 1}, {key("reason"), key(texts[i])}});
    return reasons;
}

} // namespace farmsubjobs

// Does nothing unless the server has the business role.
void installSubJobHandlers(FarmServer &server)
{
    if (server.role() != FarmRole::Business)
        return;
    server.install(proto::order::kCancelSubJob, handleCancelSubJob);
    server.install(proto::order::kSubJobList, handleSubJobList);
    // A project job's frame tasks are paged alike (the same world key holds them).
    server.install(proto::project::kSubJobList, handleSubJobList);
    server.install(proto::order::kPreview, handlePreview);
}
