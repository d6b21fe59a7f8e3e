#pragma once
// Reading a cancellation-charge reply (1/195 for an order, 1/193 for a sub-job) against the query
// that is out for its kind: shared by the order and the sub-job charge controllers.

#include "OrderTable.h"
#include "Protocol.h"

#include <QByteArray>
#include <QString>

struct CancelCharge_c
{
    double cost = 0;
    double coreUnitPrice = 0;
    QString orderName;
    QString orderNum;
    qint64 subJobId = -1;
    qint64 jobId = -1;
};

struct CancelChargeReply_c
{
    enum class Kind { Ignored, Estimate, Failure };
    Kind kind = Kind::Ignored;
    CancelCharge_c charge;     // Estimate
    QString failureDetail;     // Failure: the text of its state, empty for an unlisted one
};

namespace cancelcharge {

constexpr int kStateComputed = 19501;
constexpr int kRefreshIntervalMs = 12000;

// Ignored: another command, a short frame, no query out or a reply to an older one, a body that is
// no object, a "state" that is missing or no number, or a reply naming another order or sub-job.
// A reply without "orderNum" (or "subJobID") is about the query's order (sub-job).
CancelChargeReply_c read(const QByteArray &frame, const proto::Command_c &command, const ChargeQuery_c &query);

QString failureText(int state);

} // namespace cancelcharge
