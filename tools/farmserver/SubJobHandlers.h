#pragma once
// The local farm's answers about the sub-jobs (frame tasks) of online orders: their pages, the
// frame statistics of an order, the preview picture of a frame and the cancellation of a sub-job.
//
// Commands: 1/3 (cancel a sub-job), 1/4 and 247/4 (a page of sub-jobs: "page", "pageSize", "status",
// "column", "desc"), 1/5 (the preview: the PNG bytes of the frame, an empty body while the frame
// has none yet, a failure with "detail" for an unknown sub-job); the counters of 1/10 for an order
// that has sub-jobs (BusinessHandlers' order detail asks frameCounts).
//
// World keys:
//   "business.subjobs"          QVariantMap order number -> QVariantList of sub-job rows (read and written)
//   "business.neverAskReasons"  bool: a successful cancellation carries no "reasonRows"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

class FarmServer;

namespace farmsubjobs {

// The demo order's sub-jobs: count rows in every state, the first with an id above 2^53.
QVariantList demoSubJobs(const QString &orderNum, qint64 firstId, qint64 jobId, int count);
// The counters of 1/10 from an order's sub-jobs; false (and nothing set) when it has none.
bool frameCounts(FarmServer &server, const QString &transId, QVariantMap *counters);
// The reasons a cancellation offers.
QVariantList cancelReasons();

} // namespace farmsubjobs

void installSubJobHandlers(FarmServer &server);
