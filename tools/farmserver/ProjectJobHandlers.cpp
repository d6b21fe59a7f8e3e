/*
 * Keeps the batches of projects and turns job commits into rows of the project job list, with all
 * state in the server's world. Batch changes are tried on a copy and stored only if every row
 * passes. A commit is recorded first, then answered from a script, refused, or carried out. Its
 * new rows gather in a local list, enter "business.projectOrders" in one step, and only then are
 * the reply and the push sent.
 */
#include "ProjectJobHandlers.h"

#include "FarmReply.h"
#include "FarmServer.h"
#include "FarmSession.h"
#include "OrderRoadHandlers.h"

#include <QDateTime>

namespace {

using farmreply::bodyOf;
using farmreply::key;
using farmreply::listOf;
using farmreply::world;

// An unknown project yields an empty list, since each lookup falls back to an empty value, and no
// entry is made for it.
QVariantList batchesOf(FarmServer &server, const QString &project)
{
    return world(server).value(key("business.batches")).toMap().value(project).toList();
}

// ---- 247/851: a project's batches --------------------------------------------------------------

void handleBatchQuery(FarmSession &s, const ReceivedFrame &req)
{
    // A project without batches, or an unknown one, gets a successful answer with no rows.
    const QString project = bodyOf(req).value(key("project_seq_id")).toString();
    QVariantMap reply = farmreply::ok();
    reply.insert(key("project_seq_id"), project);
    reply.insert(key("rows"), batchesOf(s.server(), project));
    farmreply::reply(s, req, 0, reply);
}

// ---- 247/850: new batches ------------------------------------------------------------------------

// A body that is no JSON: what a farm cut short in mid-write would leave.
const char kUnreadableBatchBody[] = "{\"status\":\"00\",\"rows\":[{\"id\":";

// One matching row is enough to decide for the whole request.
bool namesOneOf(const QVariantList &rows, const QStringList &names)
{
    for (const QVariant &row : rows) {
        if (names.contains(row.toMap().value(key("batchName")).toString()))
            return true;
    }
    return false;
}

// Saves all batches of a request or none. The answer lists the batches of the first row's project
// as they stand afterwards: with the new ones after a success, unchanged after a refusal.
void handleBatchChange(FarmSession &s, const ReceivedFrame &req)
{
    FarmServer &server = s.server();
    const QVariantList rows = bodyOf(req).value(key("rows")).toList();
    // Chosen by the names the change carries: never answered, or answered unreadably (nothing saved).
    if (namesOneOf(rows, world(server).value(key("projectjobs.silentBatches")).toStringList()))
        return;
    if (namesOneOf(rows, world(server).value(key("projectjobs.unreadableBatches")).toStringList())) {
        // The bytes go straight to the session because farmreply::reply takes a map and so could
        // not send a broken body.
        s.reply(req.sn, req.module, req.cmd, 0, QByteArray(kUnreadableBatchBody));
        return;
    }
    // The first row names the project that all the others must share. Without rows the name is
    // empty and the loop below has nothing to add.
    const QString project = rows.isEmpty() ? QString() : rows.first().toMap().value(key("project_seq_id")).toString();
    QString status = world(server).value(key("projectjobs.batchStatus"), key("00")).toString();
    QVariantMap all = world(server).value(key("business.batches")).toMap();
    if (status == key("00")) {
        // Rows are added to this copy, so a bad third row also discards the batches of the first
        // two.
        QVariantMap changed = all;
        for (const QVariant &entry : rows) {
            const QVariantMap row = entry.toMap();
            const QString number = row.value(key("project_seq_id")).toString();
            const QString name = row.value(key("batchName")).toString();
            // Reading from the copy, not from the stored map, also catches a name repeated within
            // one request: with rows "A" and "A" the second one ends the loop with "01".
            QVariantList list = changed.value(number).toList();
            // Starting out true refuses a row of another project or without a name before any
            // names are compared.
            bool known = number != project || name.isEmpty();
            for (const QVariant &b : qAsConst(list))
                known = known || b.toMap().value(key("name")).toString() == name;
            // A repeated name, or rows of several projects, saves nothing.
            if (known) {
                status = key("01");
                break;
            }
            QVariantMap batch;
            // The id is drawn only after the row has passed. If a later row fails, the ids already
            // drawn stay used, so batch ids can have gaps.
            batch.insert(key("id"), farmorder::nextId(server));
            batch.insert(key("name"), name);
            list.append(batch);
            changed.insert(number, list);
        }
        if (status == key("00")) {
            all = changed;
            world(server).insert(key("business.batches"), all);
        }
    }
    QVariantMap reply;
    reply.insert(key("status"), status);
    if (status == key("00"))
        reply.insert(key("detail"), key("批次已保存"));
    else if (status == key("01"))
        reply.insert(key("detail"), key("批次保存失败"));
    // This map was replaced only on success, so a refused change sends back the batches that are
    // really stored.
    reply.insert(key("rows"), all.value(project).toList());
    farmreply::reply(s, req, 0, reply);
}

// ---- 247/800, 801, 820, 821: job commits ---------------------------------------------------------

void record(FarmServer &server, const ReceivedFrame &req)
{
    // The caller records before it looks at the commit, so scripted and refused commits are kept
    // too.
    QVariantList commits = listOf(server, "projectjobs.commits");
    commits.append(QVariantMap{{key("cmd"), req.cmd}, {key("body"), QString::fromUtf8(req.body)}});
    world(server).insert(key("projectjobs.commits"), commits);
}

// An empty map means the number is unknown; the commit handler relies on this to tell an unknown
// project from an ended one.
QVariantMap projectOf(FarmServer &server, const QString &number)
{
    for (const QVariant &p : listOf(server, "business.projects")) {
        if (p.toMap().value(key("PROJECT_SEQ_ID")).toString() == number)
            return p.toMap();
    }
    return {};
}

// The scene's name on the project's disk ("a" and "max" make "a.max"), else its id.
QString sceneName(FarmServer &server, qint64 fileId)
{
    for (const QVariant &e : listOf(server, "business.projectdisk")) {
        const QVariantMap entry = e.toMap();
        if (entry.value(key("fileId")).toLongLong() != fileId)
            continue;
        const QString suffix = entry.value(key("suffix")).toString();
        const QString name = entry.value(key("name")).toString();
        return suffix.isEmpty() ? name : name + QLatin1Char('.') + suffix;
    }
    return QString::number(fileId);
}

// A name in the request wins over an id and is not checked against the project's batches. An id
// that matches none gives an empty name, and the job is still made.
QString batchNameOf(FarmServer &server, const QString &project, const QVariantMap &body)
{
    const QString name = body.value(key("batchName")).toString();
    if (!name.isEmpty())
        return name;
    const qint64 id = body.value(key("batchId")).toLongLong();
    for (const QVariant &b : batchesOf(server, project)) {
        if (b.toMap().value(key("id")).toLongLong() == id)
            return b.toMap().value(key("name")).toString();
    }
    return QString();
}

// One new job, waiting (stage 1, status 1), without frames yet, into `fresh` (the newest last);
// `listFirst` puts a commit's jobs before the others at once: copying the whole job list for each
// job made a commit of thousands of rows take minutes.
QString addJob(FarmSession &s, const QString &project, const QString &name, const QString &software,
               const QString &batch, QVariantList &fresh)
{
    FarmServer &server = s.server();
    // Jobs draw from the same counter as batches and orders, so their numbers need not follow each
    // other closely. An id of 1207 gives "XD1207".
    const QString transId = QStringLiteral("XD%1").arg(farmorder::nextId(server));
    // The job belongs to the user logged in on this session, whatever the request says. Without a
    // matching account the user id is 0 and the login name serves as nickname.
    const QString user = s.state().value(key("user")).toString();
    const QVariantMap account = world(server).value(key("login.accounts")).toMap().value(user).toMap();
    const qint64 userId = account.value(key("user_id")).toLongLong();
    QVariantMap row;
    row.insert(key("xh"), 1);
    row.insert(key("TRANS_ID"), transId);
    row.insert(key("NAME"), name);
    row.insert(key("SOFTWARE"), software);
    row.insert(key("CREATE_TIME"),
               QDateTime::fromMSecsSinceEpoch(farmreply::farmClock(server)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    row.insert(key("PROJECT_SEQ_ID"), project);
    row.insert(key("BATCH"), batch);
    row.insert(key("NICKNAME"), account.value(key("nickname"), user).toString());
    row.insert(key("USER_ID"), userId);
    row.insert(key("FEE_USER_ID"), userId);
    row.insert(key("DIFF_RENDER"), 1);
    row.insert(key("DOWNLOADED_TASK_SIZE"), 0);
    row.insert(key("farmID"), 1);
    // Every frame counter is present from the start, so readers of the row find a 0 and not a
    // missing key.
    for (const char *count : {"TOTAL_FRAME", "SUCCESS_FRAME", "FAILURE_FRAME", "CANCEL_FRAME", "RENDERING_FRAME",
                              "UNTREATED_FRAME"})
        row.insert(key(count), 0);
    row.insert(key("offlineStage"), 1);
    row.insert(key("offlineStatus"), 1);
    row.insert(key("offlineResult"), 0);
    row.insert(key("YW_STATUS"), proto::orderStatus::kQueued);
    // Only the request's own list grows here. The job shows up in the project's lists once
    // listFirst has run, so each caller must end with it.
    fresh.append(row);
    return transId;
}

// Walks the new jobs backwards so that the newest leads: new XD11 and XD12 before an old XD10
// become XD12, XD11, XD10.
void listFirst(FarmServer &server, const QVariantList &fresh)
{
    if (fresh.isEmpty())
        return;
    const QVariantList old = listOf(server, "business.projectOrders");
    QVariantList jobs;
    jobs.reserve(fresh.size() + old.size());
    for (auto it = fresh.crbegin(); it != fresh.crend(); ++it)
        jobs.append(*it);
    // This append takes a list and adds its elements one by one; the old jobs do not become a
    // single nested entry.
    jobs.append(old);
    world(server).insert(key("business.projectOrders"), jobs);
}

// Parts that are not numbers are dropped without an error: "12, x,,15" gives 12 and 15.
QList<qint64> idsOf(const QString &text)
{
    QList<qint64> ids;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (ok)
            ids << id;
    }
    return ids;
}

// Serves all four commit commands, which differ in where the project number and scenes stand and
// in how success and refusal are told. A refusal returns before any id is drawn or job made.
void handleJobCommit(FarmSession &s, const ReceivedFrame &req)
{
    FarmServer &server = s.server();
    record(server, req);
    const QVariantMap body = bodyOf(req);
    const int cmd = req.cmd;
    // Scripts are filed under the command as text, such as "820". One that is found ends the
    // handling before the project is even looked up, and an empty one counts as none.
    const QVariantMap scripted =
        world(server).value(key("projectjobs.commitReply")).toMap().value(QString::number(cmd)).toMap();
    if (!scripted.isEmpty()) {
        farmreply::reply(s, req, scripted.value(key("state")).toInt(), scripted.value(key("body")).toMap());
        return;
    }
    // These two flags split the four commands by program and by one scene or several; the checks
    // on single commands below cover what is left.
    const bool max = cmd == proto::project::kMaxCommit.cmd || cmd == proto::project::kMaxBatchCommit.cmd;
    const bool single = cmd == proto::project::kMaxCommit.cmd || cmd == proto::project::kMayaCommit.cmd;
    // The single 3ds Max commit names its project "orderId".
    const QString project = body.value(key(cmd == proto::project::kMaxCommit.cmd ? "orderId" : "projectId")).toString();
    const QVariantMap known = projectOf(server, project);
    // An unknown project has no STATUS and reads as 0, so unknown and ended projects both take the
    // refusal branch.
    const bool running = known.value(key("STATUS")).toInt() == 1;
    if (!running) {
        // Only the single Maya commit tells the two cases apart; the other commands give one
        // answer for both.
        if (cmd == proto::project::kMaxCommit.cmd)
            farmreply::reply(s, req, 8201, QVariantMap{{key("projectId"), project}});
        else if (cmd == proto::project::kMayaCommit.cmd && !known.isEmpty())
            farmreply::reply(s, req, 6, QVariantMap());
        else if (cmd == proto::project::kMayaCommit.cmd)
            farmreply::reply(s, req, 8001, QVariantMap{{key("resolvingStatus"), key("11")}, {key("orderId"), project}});
        else
            farmreply::reply(s, req, 0, farmreply::failed(key("项目未开始或已结案")));
        return;
    }
    // The version is appended as sent: "2022" gives "3ds Max 2022" or "Maya 2022".
    const QString software = (max ? key("3ds Max ") : key("Maya ")) + body.value(key("version")).toString();
    const QString batch = batchNameOf(server, project, body);
    QStringList made;
    QVariantList fresh;
    if (single) {
        made << addJob(s, project, sceneName(server, body.value(key("fileId")).toLongLong()), software, batch, fresh);
    } else {
        // Rows carry the scene names themselves. The comma-separated "fileIds" are read only when
        // there are no rows, and their names are then looked up on the project's disk.
        const QVariantList rows = body.value(key("rows")).toList();
        for (const QVariant &r : rows)
            made << addJob(s, project, r.toMap().value(key("fileName")).toString(), software, batch, fresh);
        if (rows.isEmpty()) {
            for (qint64 id : idsOf(body.value(key("fileIds")).toString()))
                made << addJob(s, project, sceneName(server, id), software, batch, fresh);
        }
    }
    // The jobs are stored before the reply, so a client that asks for the job list upon the answer
    // finds them there.
    listFirst(server, fresh);
    // For the single commands success is itself a non-zero state with one job number. The batch
    // commands answer state 0 and join all the numbers, as in "XD11,XD12".
    if (cmd == proto::project::kMaxCommit.cmd) {
        farmreply::reply(s, req, 8208, QVariantMap{{key("projectId"), project}, {key("orderId"), made.value(0)}});
    } else if (cmd == proto::project::kMayaCommit.cmd) {
        farmreply::reply(s, req, 8001,
                         QVariantMap{{key("resolvingStatus"), key("00")}, {key("orderId"), project},
                                     {key("offlineOrderId"), made.value(0)}});
    } else {
        QVariantMap reply = farmreply::ok(key("任务已提交"));
        reply.insert(key("orderIds"), made.join(QLatin1Char(',')));
        farmreply::reply(s, req, 0, reply);
    }
    // Reached only by accepted commits. The sender gets its reply first and then this push as
    // well, as one of the open sessions.
    farmorder::pushCommitOutcome(server, proto::projectOrder::kCommitReply.cmd, 0);
}

} // namespace

namespace farmprojectjobs {

// Filters the record anew on each call, so the returned list does not grow with later commits.
QStringList commitBodies(FarmServer &server, int cmd)
{
    QStringList out;
    for (const QVariant &c : listOf(server, "projectjobs.commits")) {
        if (c.toMap().value(key("cmd")).toInt() == cmd)
            out << c.toMap().value(key("body")).toString();
    }
    return out;
}

void installProjectJobHandlers(FarmServer &server)
{
    if (server.role() != FarmRole::Business)
        return;
    // One handler stands behind the four commands and tells them apart by the request's command
    // number.
    for (const proto::Command_c &c : {proto::project::kMayaCommit, proto::project::kMayaBatchCommit,
                                      proto::project::kMaxCommit, proto::project::kMaxBatchCommit})
        server.install(c, handleJobCommit);
    server.install(proto::project::kBatchChange, handleBatchChange);
    server.install(proto::project::kBatchQuery, handleBatchQuery);
}

} // namespace farmprojectjobs
