/*
 * Answers the re-render requests about a project job from the farm's in-memory world and keeps a
 * record of what the client asked. Each handler reads the request body, finds the job by its
 * number and builds the reply from the job's row and its sub-job rows. Scripted world entries,
 * where a test has set them, take precedence over the answer to a query or a continue choice.
 * Manual re-render asks and continue choices are appended to world lists before the reply goes
 * out, so a test can read them back.
 */
#include "RerenderHandlers.h"

#include "CompactJson.h"
#include "FarmReply.h"
#include "FarmServer.h"
#include "FarmSession.h"
#include "PackageHead.h"
#include "SubJobHandlers.h"

#include <QMap>
#include <QStringList>

#include <algorithm>

namespace {

using farmreply::bodyOf;
using farmreply::key;
using farmreply::listOf;
using farmreply::world;

// Used just when the job's row has no "CAMERS" value at all; one that is present but empty is sent
// as it is.
const char *const kDefaultCameras = "Camera001,Camera002";

// Linear search by "TRANS_ID"; the first match wins. An empty map stands for an unknown job, and
// the callers test for it with isEmpty().
QVariantMap jobOf(FarmServer &server, const QString &transId)
{
    for (const QVariant &entry : listOf(server, "business.projectOrders")) {
        const QVariantMap job = entry.toMap();
        if (job.value(key("TRANS_ID")).toString() == transId)
            return job;
    }
    return {};
}

// Gives 0 both for an unknown project and for one without a "RENDER_TYPE". The query handler
// compares with 1, so either case is answered with frames and cameras instead of layers.
int renderTypeOf(FarmServer &server, const QString &projectNum)
{
    for (const QVariant &entry : listOf(server, "business.projects")) {
        const QVariantMap project = entry.toMap();
        if (project.value(key("PROJECT_SEQ_ID")).toString() == projectNum)
            return project.value(key("RENDER_TYPE")).toInt();
    }
    return 0;
}

// "1-6" for the frames a job renders (its frame tasks, else its frame count).
QString maxFramesOf(FarmServer &server, const QVariantMap &job)
{
    // Both at 0 means that no row has been seen yet, so the first row sets low instead of being
    // compared with 0. Rows 3, 1, 5 give low 3, 1, 1 and high 3, 3, 5, hence "1-5"; gaps between
    // the frames don't show.
    int low = 0;
    int high = 0;
    for (const QVariant &entry : farmsubjobs::subJobsOf(server, job.value(key("TRANS_ID")).toString())) {
        const QVariantMap sub = entry.toMap();
        const int from = sub.value(key("frame_from")).toInt();
        const int to = sub.value(key("frame_to")).toInt();
        low = low == 0 && high == 0 ? from : std::min(low, from);
        high = std::max(high, to);
    }
    // Without frame tasks the range is counted from 1: a "TOTAL_FRAME" of 6 gives "1-6". A missing
    // or zero count is raised to 1, which gives the single frame "1".
    if (low == 0 && high == 0) {
        low = 1;
        high = std::max(1, job.value(key("TOTAL_FRAME")).toInt());
    }
    return low == high ? QString::number(low) : QStringLiteral("%1-%2").arg(low).arg(high);
}

// One entry per layer in the order its frames first appear, with the layer's frames.
QVariantList mayaLayersOf(FarmServer &server, const QString &transId)
{
    // The names are kept beside the map because QMap iterates in key order, which would lose the
    // order of first appearance.
    QStringList names;
    QMap<QString, QStringList> frames;
    for (const QVariant &entry : farmsubjobs::subJobsOf(server, transId)) {
        const QVariantMap sub = entry.toMap();
        const QString layer = sub.value(key("maya_layer")).toString();
        if (!names.contains(layer))
            names.append(layer);
        // Just the start frame of each row is listed, which is enough for rows of one frame each.
        // Rows 1, 2 and 5 of a layer become "1,2,5".
        frames[layer].append(QString::number(sub.value(key("frame_from")).toInt()));
    }
    QVariantList layers;
    for (const QString &name : qAsConst(names)) {
        QVariantMap layer;
        layer.insert(key("LAYER"), name);
        layer.insert(key("CAMERS"), key("persp"));
        layer.insert(key("FRAMES"), frames.value(name).join(QLatin1Char(',')));
        layers.append(layer);
    }
    return layers;
}

// Appends to a list in the world. The list is a local copy, so it has to be inserted again under
// its key for the new entry to stay.
void record(FarmServer &server, const char *listKey, const QVariantMap &entry)
{
    QVariantList list = listOf(server, listKey);
    list.append(entry);
    world(server).insert(key(listKey), list);
}

// ---- 247/863: what a job's re-render page shows ------------------------------------------------

void handleRerenderQuery(FarmSession &s, const ReceivedFrame &req)
{
    FarmServer &server = s.server();
    const QString transId = bodyOf(req).value(key("trans_id")).toString();
    const QVariantMap scripted = world(server).value(key("rerender.queries")).toMap();
    // Presence decides, not content: an empty scripted map is sent too, which lets a test answer
    // with neither frames nor layers.
    if (scripted.contains(transId)) {
        farmreply::reply(s, req, 0, scripted.value(transId).toMap());
        return;
    }
    const QVariantMap job = jobOf(server, transId);
    // Stays empty for an unknown job, which is therefore answered with 0 and an empty object
    // rather than an error.
    QVariantMap reply;
    if (!job.isEmpty()) {
        if (renderTypeOf(server, job.value(key("PROJECT_SEQ_ID")).toString()) == 1) {
            reply.insert(key("MAYA_FRAMES"), mayaLayersOf(server, transId));
        } else {
            reply.insert(key("MAX_FRAMES"), maxFramesOf(server, job));
            reply.insert(key("CAMERS"), job.value(key("CAMERS"), key(kDefaultCameras)).toString());
        }
    }
    farmreply::reply(s, req, 0, reply);
}

// ---- 247/828, 247/830: chosen frames rendered again ---------------------------------------------

void handleManualRerender(FarmSession &s, const ReceivedFrame &req)
{
    FarmServer &server = s.server();
    QVariantMap asked = bodyOf(req);
    // The one handler serves both manual re-render commands, so the recorded body needs the
    // command number to tell them apart.
    asked.insert(key("cmd"), req.cmd);
    // Recorded before the job is looked up, so asks for unknown orders are in the list as well.
    record(server, "rerender.manual", asked);
    const QString orderId = asked.value(key("orderId")).toString();
    const QVariantMap job = jobOf(server, orderId);
    QVariantMap reply;
    reply.insert(key("projectId"), asked.value(key("projectId")).toString());
    reply.insert(key("orderId"), orderId);
    reply.insert(key("orderName"), job.value(key("NAME")).toString());
    // The status is a string here, "00" for a known order and "01" for an unknown one, unlike the
    // number in the continue-choice reply.
    reply.insert(key("status"), job.isEmpty() ? key("01") : key("00"));
    farmreply::reply(s, req, 0, reply);
}

// ---- 247/872 answered with 247/873: the rest of the job rendered or not ----------------------------

void handleContinueChoice(FarmSession &s, const ReceivedFrame &req)
{
    FarmServer &server = s.server();
    const QVariantMap body = bodyOf(req);
    // Three named fields are copied instead of the whole body, so anything else the client sends
    // stays out of the record.
    QVariantMap choice;
    for (const char *name : {"OPERATOR", "TRANS_ID", "renderOrCancel"})
        choice.insert(key(name), body.value(key(name)));
    record(server, "rerender.choices", choice);
    const QString transId = body.value(key("TRANS_ID")).toString();
    // A scripted state replaces the default as a whole. One with only a "detail" goes out with
    // status 0, because the missing number converts to 0; an empty one counts as not set.
    QVariantMap outcome = world(server).value(key("rerender.choiceStates")).toMap().value(transId).toMap();
    if (outcome.isEmpty()) {
        const bool known = !jobOf(server, transId).isEmpty();
        outcome.insert(key("status"), known ? 0 : 1);
        outcome.insert(key("detail"), known ? QString() : key("订单不存在"));
    }
    QVariantMap reply;
    reply.insert(key("status"), outcome.value(key("status")).toInt());
    reply.insert(key("detail"), outcome.value(key("detail")).toString());
    reply.insert(key("orderNO"), transId);
    reply.insert(key("renderOrCancel"), body.value(key("renderOrCancel")).toInt());
    // The answer carries the request's serial number but another command, so it is sent through
    // the session directly with the reply's own module and command.
    s.reply(req.sn, proto::project::kContinueChoiceReply.module, proto::project::kContinueChoiceReply.cmd, 0,
            CompactJson::write(reply));
}

} // namespace

namespace farmrerender {

// Separate from the push, so the body can be had without sending anything.
QByteArray priorityFramesBody(const QString &strOperator, const QString &transId, int renderFlag)
{
    return CompactJson::write(
        QVariantMap{{key("OPERATOR"), strOperator}, {key("TRANS_ID"), transId}, {key("RENDER_FLAG"), renderFlag}});
}

// Nothing is looked up or recorded here: the job number goes out as given, even when no such job
// exists.
void pushPriorityFramesDone(FarmServer &server, const QString &strOperator, const QString &transId, int renderFlag)
{
    server.broadcast(buildReplyPacket(0, 0, proto::project::kContinueChoice.module, proto::project::kContinueChoice.cmd,
                                      0, 0, priorityFramesBody(strOperator, transId, renderFlag)));
}

} // namespace farmrerender

void installRerenderHandlers(FarmServer &server)
{
    // On a farm server of another role nothing is installed, so callers need not check the role
    // first.
    if (server.role() != FarmRole::Business)
        return;
    server.install(proto::project::kRerenderQuery, handleRerenderQuery);
    server.install(proto::project::kMaxManualRerender, handleManualRerender);
    server.install(proto::project::kMayaManualRerender, handleManualRerender);
    server.install(proto::project::kContinueChoice, handleContinueChoice);
}
