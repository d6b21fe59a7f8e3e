/*
 * Keeps the offline jobs of projects on the business server: seeds demo jobs, lists and searches
 * them, cancels single frames, queues failed frames again and shows the picture of a rendering
 * one. Job rows live in the world list "business.projectOrders", their sub-jobs in the map
 * "business.subjobs" under the job's "TRANS_ID". Requests that change a job go through withJob,
 * which edits copies, recounts the frames and stores both. The counters have to follow the
 * sub-jobs, since stateFilterOf derives a finished job's state from them.
 */
#include "OfflineJobHandlers.h"

#include "BusinessHandlers.h"
#include "DemoRender.h"
#include "FarmSession.h"
#include "FarmReply.h"
#include "FarmServer.h"
#include "SubJobHandlers.h"

#include <QDate>

namespace farmoffline {
// The ninth row of kDemoJobs, "ffffxxx", gets this id in seedDemoJobs; moving the rows would give
// it to another job.
const char *const kDemoFailedJob = "XD20240301009";
const char *const kDemoMayaProject = "XM20240215";
// The first of the layered jobs, "ffrrqq", so it has finished, rendering and queued frames at
// once.
const char *const kDemoMayaJob = "XD20240215001";
} // namespace farmoffline

namespace {

using farmreply::bodyOf;
using farmreply::failed;
using farmreply::key;
using farmreply::listOf;
using farmreply::ok;
using farmreply::world;

// Sub-job states.
constexpr int kSubRendering = 0;
constexpr int kSubQueued = 1;
constexpr int kSubPaused = 2;
constexpr int kSubFinished = 3;
constexpr int kSubFailed = 4;
// The states double as indexes into the six counters of countFrames, so a further state needs a
// larger array and a wider clamp there.
constexpr int kSubCancelled = 5;

// One demo job: the offline stage, status and result, and the states of its frames.
struct DemoJob
{
    // stateFilterOf only tells 5 from the rest: a job at 5 has reached rendering, one at a lower
    // stage still waits, unless its result is 2 or 3.
    int stage;
    // Decides something only at stage 5, where 2 means the job is over and its frame counters tell
    // how it ended.
    int status;
    // 2 makes the job abnormal and 3 cancelled, whatever its stage, status and frames say.
    int result;
    const char *frames;   // one letter a frame: r rendering, q queued, p paused, f finished, x failed, c cancelled
    // May differ from the fee user: the fifth row has user 2002 and fee user 1001.
    qint64 userId;
    qint64 feeUserId;
    int diffRender;
};

// Every state the job list tells apart, then more of the common ones; the ninth job has failed frames.
const DemoJob kDemoJobs[] = {
    {5, 1, 0, "ffrrqq", 1001, 1001, 1},  {1, 1, 0, "qqqq", 1001, 1001, 1},     {1, 2, 2, "qqqq", 1001, 1001, 1},
    {1, 1, 3, "cccc", 1001, 1001, 1},    {3, 1, 0, "qqqq", 2002, 1001, 1},     {3, 2, 2, "qqqq", 1001, 1001, 1},
    {4, 2, 1, "qqqqqq", 1001, 1001, 1},  {4, 2, 3, "cccc", 1001, 1001, 1},     {5, 2, 2, "ffffxxx", 1001, 1001, 1},
    {5, 2, 1, "ffffffffff", 1001, 1001, 1}, {5, 2, 1, "cccccccccc", 1001, 1001, 1}, {5, 2, 1, "xxxxcccccc", 1001, 1001, 1},
    {5, 2, 1, "fffffxxxcc", 1001, 1001, 1}, {5, 2, 1, "fffff", 1001, 1001, 1}, {5, 2, 3, "ffcc", 1001, 1001, 1},
    {5, 3, 0, "ffrp", 1001, 1001, 1},    {5, 1, 0, "frpq", 3003, 3003, 1},     {5, 1, 0, "rrqq", 2002, 1001, 0},
    {4, 1, 0, "qqq", 1001, 1001, 1},     {4, 3, 0, "qqq", 1001, 1001, 1},      {3, 3, 0, "qqq", 1001, 1001, 1},
    {4, 2, 2, "qqq", 3003, 3003, 1},     {5, 2, 1, "ffffff", 3003, 3003, 1},   {5, 1, 0, "frrq", 1001, 1001, 1},
    {5, 2, 1, "ffffffff", 1001, 1001, 1}, {5, 2, 3, "cccc", 1001, 1001, 1},    {4, 2, 1, "qqqq", 1001, 1001, 1},
    {5, 1, 0, "ffrq", 1001, 1001, 1},    {5, 2, 2, "ffxx", 1001, 1001, 1},     {1, 1, 0, "qq", 1001, 1001, 1},
    {5, 2, 1, "fff", 1001, 1001, 1},     {5, 1, 0, "rrrr", 1001, 1001, 1},     {4, 2, 1, "qq", 2002, 2002, 1},
    {5, 2, 1, "ffffffffffff", 1001, 1001, 1}, {5, 1, 0, "fprq", 1001, 1001, 1},
};

// seedDemoJobs picks from these by index modulo 7 and modulo 3; the numbers written there must
// match the lengths of both arrays.
const char *const kJobNames[] = {"镜头", "客厅", "卧室", "厨房", "大堂", "鸟瞰", "夜景"};
const char *const kNicknames[] = {"演示用户", "李明", "王芳"};

// Any letter without a case of its own counts as queued, "q" among them.
int subState(char letter)
{
    switch (letter) {
    case 'r': return kSubRendering;
    case 'p': return kSubPaused;
    case 'f': return kSubFinished;
    case 'x': return kSubFailed;
    case 'c': return kSubCancelled;
    default: return kSubQueued;
    }
}

QVariantMap subJobRow(qint64 id, qint64 jobId, int frame, int status, const QString &orderNum, const QString &layer)
{
    farmsubjobs::SubJobRow r;
    r.id = id;
    r.jobId = jobId;
    r.frame = frame;
    r.status = status;
    r.orderNum = orderNum;
    // Grows with the frame number, whatever the state: frame 4 gets 180.
    r.seconds = 45 * frame;
    r.layer = layer;
    return farmsubjobs::subJobRow(r);
}

// The job's frame counters follow its sub-jobs.
void countFrames(QVariantMap &job, const QVariantList &subJobs)
{
    // The clamp keeps an odd status inside the array: 9 would count as cancelled. A sub-job
    // without a status reads as 0 and counts as rendering.
    int counts[6] = {};
    for (const QVariant &s : subJobs)
        ++counts[qBound(0, s.toMap().value(key("status")).toInt(), 5)];
    job.insert(key("TOTAL_FRAME"), subJobs.size());
    job.insert(key("SUCCESS_FRAME"), counts[kSubFinished]);
    job.insert(key("FAILURE_FRAME"), counts[kSubFailed]);
    job.insert(key("CANCEL_FRAME"), counts[kSubCancelled]);
    job.insert(key("RENDERING_FRAME"), counts[kSubRendering]);
    // Paused frames have no counter of their own, so the five counters still add up to the total.
    // "frpq" gives 1 finished, 1 rendering, 2 untreated and a total of 4.
    job.insert(key("UNTREATED_FRAME"), counts[kSubQueued] + counts[kSubPaused]);
}

// The business status beside the offline state, as the farm keeps both.
int businessStatusOf(const QVariantMap &job)
{
    // Depends on the frame counters for a job that is over, so these must be up to date first. The
    // default covers filter 1, a waiting job.
    switch (farmoffline::stateFilterOf(job)) {
    case 2: return proto::orderStatus::kRendering;
    case 3: return proto::orderStatus::kRendered;
    case 4: return proto::orderStatus::kAbnormal;
    case 5: return proto::orderStatus::kCancelled;
    default: return proto::orderStatus::kQueued;
    }
}

void setOfflineState(QVariantMap &job, int stage, int status, int result)
{
    job.insert(key("offlineStage"), stage);
    job.insert(key("offlineStatus"), status);
    job.insert(key("offlineResult"), result);
    // Comes last because it is worked out from the three values just written.
    job.insert(key("YW_STATUS"), businessStatusOf(job));
}

QVariantMap jobRow(const QString &transId, const QString &name, const QString &project, const DemoJob &demo,
                   const QString &software, const QString &createTime, const QString &batch, const QString &nickname,
                   const QVariantList &subJobs)
{
    QVariantMap row;
    row.insert(key("xh"), 1);
    row.insert(key("TRANS_ID"), transId);
    row.insert(key("NAME"), name);
    row.insert(key("SOFTWARE"), software);
    row.insert(key("CREATE_TIME"), createTime);
    row.insert(key("PROJECT_SEQ_ID"), project);
    row.insert(key("BATCH"), batch);
    row.insert(key("NICKNAME"), nickname);
    row.insert(key("USER_ID"), demo.userId);
    row.insert(key("FEE_USER_ID"), demo.feeUserId);
    row.insert(key("DIFF_RENDER"), demo.diffRender);
    row.insert(key("DOWNLOADED_TASK_SIZE"), 0);
    row.insert(key("farmID"), 1);
    // Must run before setOfflineState. Without counters a finished job such as "fffff" would read
    // 0 + 0 == 0 with no success and be marked cancelled.
    countFrames(row, subJobs);
    setOfflineState(row, demo.stage, demo.status, demo.result);
    return row;
}

QVariantMap &data(FarmServer &server)
{
    return world(server);
}

// Finds a job and its sub-jobs; false when the job is unknown.
bool withJob(FarmServer &server, const QString &transId, const std::function<void(QVariantMap &job, QVariantList &subJobs)> &change)
{
    // A copy of the list; the loop edits it through references, and the world sees nothing until
    // it is inserted again below.
    QVariantList jobs = listOf(server, "business.projectOrders");
    for (QVariant &entry : jobs) {
        QVariantMap job = entry.toMap();
        if (job.value(key("TRANS_ID")).toString() != transId)
            continue;
        QVariantMap subMap = data(server).value(key("business.subjobs")).toMap();
        QVariantList subJobs = subMap.value(transId).toList();
        // The callback gets copies that overwrite the stored job and sub-jobs afterwards, so it
        // must change these arguments and not the two world keys, or its change would be lost.
        change(job, subJobs);
        // Spares the callbacks the counting: cancelling one rendering frame of "ffrrqq" leaves 1
        // rendering and 1 cancelled.
        countFrames(job, subJobs);
        entry = job;
        subMap.insert(transId, subJobs);
        data(server).insert(key("business.subjobs"), subMap);
        data(server).insert(key("business.projectOrders"), jobs);
        // Means only that the job was found. Whether the callback changed something is told
        // through the variables it captures.
        return true;
    }
    return false;
}

// ---- 247/861: a project's jobs ----------------------------------------------------------------

bool matchesSearch(const QVariantMap &job, const QVariantMap &body)
{
    // A field the request lacks reads as empty text, and an empty field below sets no limit.
    auto text = [&body](const char *name) { return body.value(key(name)).toString(); };
    auto contains = [&job](const char *field, const QString &wanted) {
        return wanted.isEmpty() || job.value(key(field)).toString().contains(wanted, Qt::CaseInsensitive);
    };
    if (!contains("TRANS_ID", text("trans_id")) || !contains("NAME", text("trans_name"))
        || !contains("NICKNAME", text("commit_person")))
        return false;
    // The batch must match exactly, unlike the id, name and person, where a part in either letter
    // case is enough.
    if (!text("batch").isEmpty() && job.value(key("BATCH")).toString() != text("batch"))
        return false;
    // The first ten characters are the yyyy-MM-dd day, which sorts as text in date order. Both
    // limits are inclusive: a job of 2024-03-01 passes when start and end are that same day.
    const QString day = job.value(key("CREATE_TIME")).toString().left(10);
    if (!text("commitTime_start").isEmpty() && day < text("commitTime_start"))
        return false;
    if (!text("commitTime_end").isEmpty() && day > text("commitTime_end"))
        return false;
    // 0 or no value takes jobs in every state; 1 to 5 are the numbers stateFilterOf gives.
    const int state = body.value(key("offlineOrderStatus"), 0).toInt();
    return state == 0 || farmoffline::stateFilterOf(job) == state;
}

void handleProjectOrders(FarmSession &s, const ReceivedFrame &req)
{
    const QVariantMap body = bodyOf(req);
    const QString projectId = body.value(key("project_seq_id")).toString();
    farmreply::PageQuery query = farmreply::pageQueryOf(body);
    // Project id and body are captured by value, so the filter does not depend on these locals.
    // The project id has to match whole, so an unknown or absent project does not bring up the
    // jobs of others.
    query.keep = [projectId, body](const QVariantMap &job) {
        return job.value(key("PROJECT_SEQ_ID")).toString() == projectId && matchesSearch(job, body);
    };
    query.column = body.value(key("column")).toString();
    // Any other text, or none, sorts ascending.
    query.descending = body.value(key("desc")).toString() == key("desc");
    farmreply::reply(s, req, 0, farmreply::page(listOf(s.server(), "business.projectOrders"), query));
}

// ---- 247/3: one sub-job cancelled -------------------------------------------------------------

void handleProjectCancelSubJob(FarmSession &s, const ReceivedFrame &req)
{
    const QVariantMap body = bodyOf(req);
    const QString orderNum = body.value(key("orderNum")).toString();
    const qint64 subJobId = body.value(key("sub_job_id")).toLongLong();
    // Starts with the answer for a sub-job that is not found, so the callback needs to touch it
    // only when it meets the id. An empty text afterwards means the frame was cancelled.
    QString refusal = key("子任务不存在");
    const bool known = withJob(s.server(), orderNum, [&](QVariantMap &, QVariantList &subJobs) {
        for (QVariant &entry : subJobs) {
            QVariantMap sub = entry.toMap();
            if (sub.value(key("id")).toLongLong() != subJobId)
                continue;
            const int status = sub.value(key("status")).toInt();
            // Finished, failed and cancelled frames stay as they are, so a second cancel of the
            // same frame is refused.
            if (status != kSubRendering && status != kSubQueued && status != kSubPaused) {
                refusal = key("子任务已结束，不能取消");
                return;
            }
            sub.insert(key("status"), kSubCancelled);
            // The row keeps the state as number and as text; both have to change together.
            sub.insert(key("status_text"), key("已取消"));
            entry = sub;
            refusal.clear();
            return;
        }
    });
    // With no such job the callback never ran, and the text would still blame the sub-job.
    if (!known)
        refusal = key("订单不存在");
    QVariantMap reply = refusal.isEmpty() ? ok(key("子任务已取消")) : failed(refusal);
    reply.insert(key("sub_job_id"), subJobId);
    reply.insert(key("orderNum"), orderNum);
    // A refusal goes out with state 0 as well; the client finds the outcome in the body.
    farmreply::reply(s, req, 0, reply);
}

// ---- 247/829, 247/831: the failed frames of a job rendered again ------------------------------

void handleAutoRerender(FarmSession &s, const ReceivedFrame &req)
{
    const QVariantMap body = bodyOf(req);
    const QString orderId = body.value(key("orderId")).toString();
    // Each ask is recorded before the job is looked up, so refused ones are in the list too, in
    // order of arrival.
    QVariantList asked = listOf(s.server(), "offline.autoRerenders");
    QVariantMap record;
    record.insert(key("cmd"), req.cmd);
    record.insert(key("projectId"), body.value(key("projectId")).toString());
    record.insert(key("orderId"), orderId);
    asked.append(record);
    data(s.server()).insert(key("offline.autoRerenders"), asked);

    int failedFrames = 0;
    const bool known = withJob(s.server(), orderId, [&failedFrames](QVariantMap &job, QVariantList &subJobs) {
        for (QVariant &entry : subJobs) {
            QVariantMap sub = entry.toMap();
            // Only failed frames go back to the queue; finished and cancelled ones keep their
            // state.
            if (sub.value(key("status")).toInt() != kSubFailed)
                continue;
            ++failedFrames;
            sub.insert(key("status"), kSubQueued);
            sub.insert(key("status_text"), key("队列中"));
            entry = sub;
        }
        // Puts the job back into rendering: "ffffxxx" with result 2 becomes 5/1/0 with 4 finished
        // and 3 untreated frames. This state is derived without the counters, so it does not
        // matter that withJob recounts only afterwards. A repeated ask finds no failed frame and
        // changes nothing.
        if (failedFrames > 0)
            setOfflineState(job, 5, 1, 0);
    });
    QVariantMap reply;
    if (!known)
        reply = failed(key("订单不存在"));
    else if (failedFrames == 0)
        reply = failed(key("没有失败的帧"));
    else
        reply = ok(key("失败帧已重新提交渲染"));
    reply.insert(key("orderId"), orderId);
    // The 3ds Max answer tells its outcome as "resolvingStatus" (what the client reads for it); the
    // Maya one as "status".
    if (req.cmd == proto::project::kMaxAutoRerender.cmd)
        reply.insert(key("resolvingStatus"), reply.value(key("status")));
    farmreply::reply(s, req, 0, reply);
}

// ---- 247/5: the picture of a rendering frame --------------------------------------------------

void handleProjectPreview(FarmSession &s, const ReceivedFrame &req)
{
    const QVariantMap body = bodyOf(req);
    const QString orderNum = body.value(key("orderNum")).toString();
    const qint64 subJobId = body.value(key("sub_job_id")).toLongLong();
    // An unknown job yields an empty list and so ends in the same refusal as an unknown sub-job.
    for (const QVariant &entry : data(s.server()).value(key("business.subjobs")).toMap().value(orderNum).toList()) {
        const QVariantMap sub = entry.toMap();
        if (sub.value(key("id")).toLongLong() != subJobId)
            continue;
        // The frame as far as it is rendered; a frame not rendering has no picture to show.
        const QByteArray picture = sub.value(key("status")).toInt() == kSubRendering
                                       ? DemoRender::framePicture(orderNum + QLatin1Char('/') + QString::number(subJobId))
                                       : QByteArray();
        // A known frame is answered with state 0 and raw bytes even when there is no picture; the
        // body is then empty. Only the refusal below is JSON, with state 2.
        s.reply(req.sn, req.module, req.cmd, 0, picture);
        return;
    }
    farmreply::reply(s, req, 2, failed(key("子任务不存在")));
}

} // namespace

namespace farmoffline {

// Sorts a job into the filter numbers of the list: 1 waiting, 2 rendering, 3 rendered, 4 abnormal,
// 5 cancelled. The result is looked at first and overrides the stage, so a job cancelled while
// rendering is found under 5.
int stateFilterOf(const QVariantMap &job)
{
    const int stage = job.value(key("offlineStage")).toInt();
    const int status = job.value(key("offlineStatus")).toInt();
    const int result = job.value(key("offlineResult")).toInt();
    if (result == 3)
        return 5;
    if (result == 2)
        return 4;
    if (stage == 5 && status == 2) {
        const int s = job.value(key("SUCCESS_FRAME")).toInt();
        const int c = job.value(key("CANCEL_FRAME")).toInt();
        const int t = job.value(key("TOTAL_FRAME")).toInt();
        // A job that is over is in order only when each frame succeeded or was cancelled.
        // "cccccccccc" gives 0 + 10 == 10 without a success, hence 5; "ffffff" gives 3;
        // "fffffxxxcc" gives 5 + 2 against 10, hence 4.
        if (s + c == t)
            return s != 0 ? 3 : 5;
        return 4;
    }
    if (stage == 5)
        return 2;
    return 1;
}

void seedDemoJobs(FarmServer &server)
{
    QVariantMap &d = data(server);
    // Seeds a world once. Without the flag, a second call would undo cancels and reruns made
    // since.
    if (d.value(key("offline.demoJobs")).toBool())
        return;
    const QString project = QString::fromUtf8(farmbusiness::kDemoProject);
    QVariantList jobs = listOf(server, "business.projectOrders");
    QVariantMap subMap = d.value(key("business.subjobs")).toMap();
    // Sub-jobs and jobs number from separate starts, both beyond 32 bits, so ids have to be
    // carried as qint64 throughout.
    qint64 nextSubJob = Q_INT64_C(5000000000);
    qint64 nextJob = Q_INT64_C(7000000000);
    auto addJob = [&](const QString &transId, const QString &projectId, const DemoJob &demo, const QString &software,
                      const QString &name, const QString &createTime, const QString &batch, const QString &nickname,
                      const QStringList &layers) {
        QVariantList subJobs;
        const qint64 jobId = nextJob++;
        // The length of the state string is the number of frames; frame numbers start at 1.
        const int frames = int(qstrlen(demo.frames));
        // Layers take turns: with three of them, frames 1 and 4 are on the first, 2 and 5 on the
        // second.
        for (int f = 0; f < frames; ++f)
            subJobs.append(subJobRow(nextSubJob++, jobId, f + 1, subState(demo.frames[f]), transId,
                                     layers.isEmpty() ? QString() : layers.at(f % layers.size())));
        // A row already there under this id is dropped before the new one is appended, so an id is
        // never listed twice. Jobs with other ids stay.
        QVariantList kept;
        for (const QVariant &j : qAsConst(jobs)) {
            if (j.toMap().value(key("TRANS_ID")).toString() != transId)
                kept.append(j);
        }
        jobs = kept;
        jobs.append(jobRow(transId, name, projectId, demo, software, createTime, batch, nickname, subJobs));
        subMap.insert(transId, subJobs);
    };
    const QDate first(2024, 3, 1);
    const int count = int(sizeof kDemoJobs / sizeof *kDemoJobs);
    for (int i = 0; i < count; ++i) {
        // Two digits with a leading zero: index 8 gives the id ending in 009 that kDemoFailedJob
        // names.
        const QString transId = QStringLiteral("XD202403010%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        const QString name = QStringLiteral("%1%2").arg(key(kJobNames[i % 7])).arg(i + 1, 2, 10, QLatin1Char('0'));
        // Division drops the remainder, so three jobs share a day and the days run backwards.
        // Index 8 is two days before 1 March, at 9 + 8 hours and 56 minutes: 2024-02-28 17:56:00.
        const QString created = first.addDays(-i / 3).toString(QStringLiteral("yyyy-MM-dd"))
                                + QStringLiteral(" %1:%2:00").arg(9 + i % 9, 2, 10, QLatin1Char('0')).arg((i * 7) % 60, 2, 10, QLatin1Char('0'));
        // Each fourth job goes into the second batch, which gives the batch search something to
        // tell apart.
        addJob(transId, project, kDemoJobs[i], key("3ds Max 2015"), name, created, i % 4 == 3 ? key("第二批") : key("第一批"),
               key(kNicknames[i % 3]), QStringList());
    }
    // The Maya project: jobs whose frames are rendered layer by layer.
    const QString maya = QString::fromUtf8(kDemoMayaProject);
    const QStringList layers{key("masterLayer"), key("characterLayer"), key("shadowLayer")};
    const DemoJob mayaJobs[] = {{5, 1, 0, "ffrrqq", 1001, 1001, 1}, {5, 2, 2, "fffxxx", 1001, 1001, 1}, {5, 2, 1, "ffffff", 1001, 1001, 1}};
    // The index is put straight behind fixed digits, which gives the days 15, 16 and 17 and the
    // job ids ending in 001 to 003.
    for (int i = 0; i < 3; ++i)
        addJob(QStringLiteral("XD2024021500%1").arg(i + 1), maya, mayaJobs[i], key("Maya 2016"),
               QStringLiteral("%1%2").arg(key("角色动画")).arg(i + 1), QStringLiteral("2024-02-1%1 14:00:00").arg(5 + i),
               key("第一批"), key("演示用户"), layers);
    // Jobs and sub-jobs were gathered in copies and reach the world here together, followed by the
    // flag that stops another seeding.
    d.insert(key("business.projectOrders"), jobs);
    d.insert(key("business.subjobs"), subMap);
    d.insert(key("offline.demoJobs"), true);
}

} // namespace farmoffline

void installOfflineJobHandlers(FarmServer &server)
{
    if (server.role() != FarmRole::Business)
        return;
    // Adds its rows to jobs stored earlier instead of replacing the list, except where an id is
    // the same.
    farmoffline::seedDemoJobs(server);
    server.install(proto::project::kProjectOrders, handleProjectOrders);
    server.install(proto::project::kCancelSubJob, handleProjectCancelSubJob);
    server.install(proto::project::kPreview, handleProjectPreview);
    // Both rerender commands share one handler, which tells them apart by the request's command
    // number when it shapes the reply.
    server.install(proto::project::kMaxAutoRerender, handleAutoRerender);
    server.install(proto::project::kMayaAutoRerender, handleAutoRerender);
}
