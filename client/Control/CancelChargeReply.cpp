/*
 * Sorts one order-reply frame into an estimate, a failure with its text, or nothing that concerns
 * the query. The tests run from cheap to dear: command, serial number, body, then the order or
 * sub-job named. The result starts as Ignored and each early return before the state check leaves
 * it so, though charge may be partly filled by then, so a caller must look at kind before charge.
 */
#include "CancelChargeReply.h"

#include "ReplyReader.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QJsonValue>

namespace cancelcharge {

QString failureText(int state)
{
    switch (state) {
    case 19502:
        return QCoreApplication::translate("CancelChargeReply", "任务当前费用计算失败，订单记录无法获取");
    case 19503:
        return QCoreApplication::translate("CancelChargeReply", "任务当前费用计算失败，集群不可用");
    case 19504:
        return QCoreApplication::translate("CancelChargeReply", "任务当前费用计算失败，集群返回信息有误");
    case 19505:
        return QCoreApplication::translate("CancelChargeReply", "任务当前费用计算失败，子任务渲染完成");
    default:
        return QString();
    }
}

CancelChargeReply_c read(const QByteArray &frame, const proto::Command_c &command, const ChargeQuery_c &query)
{
    CancelChargeReply_c out;
    // Every order reply comes here: the body is read only for the charge asked for.
    Reply_c reply = readReplyHead(frame);
    if (!reply.ok || reply.module() != command.module || reply.cmd() != command.cmd)
        return out;
    // A negative serial number means no query is out; without this test a reply carrying the same
    // negative number would match.
    if (query.sn < 0 || reply.sn() != query.sn)
        return out;
    reply.json = readReplyBody(reply.body);
    if (!reply.json.isObject)
        return out;
    const QJsonObject &o = reply.json.object;
    const QJsonValue state = o.value(QStringLiteral("state"));
    if (!state.isDouble())
        return out;
    const bool subJob = command.cmd == proto::order::kSubJobCancelCharge.cmd;
    CancelCharge_c &c = out.charge;
    const QJsonValue orderNum = o.value(QStringLiteral("orderNum"));
    c.orderNum = orderNum.isString() ? orderNum.toString() : query.orderNum;
    if (c.orderNum != query.orderNum)
        return out;
    if (subJob) {
        c.subJobId = replyfield::int64Of(o, "subJobID", query.subJobId);
        if (c.subJobId != query.subJobId)
            return out;
        c.jobId = replyfield::int64Of(o, "jobID", -1);
    }
    // toInt gives 0 for a number with a fraction, so 19501.5 ends as a Failure with an empty text.
    const int stateNumber = state.toInt();
    if (stateNumber != kStateComputed) {
        out.kind = CancelChargeReply_c::Kind::Failure;
        out.failureDetail = failureText(stateNumber);
        return out;
    }
    // A missing or non-numeric cost reads as 0 and the reply still counts as an Estimate.
    c.cost = o.value(QStringLiteral("cost")).toDouble(0);
    c.coreUnitPrice = o.value(QStringLiteral("coreUnitPrice")).toDouble(0);
    c.orderName = replyfield::stringOf(o, "orderName");
    out.kind = CancelChargeReply_c::Kind::Estimate;
    return out;
}

} // namespace cancelcharge
