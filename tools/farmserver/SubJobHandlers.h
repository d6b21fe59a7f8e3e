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

// One frame task as the farm lists it: a single frame, its state and state text; a started task
// has a render time and start time, an ended one an end time. A Maya task names its layer, no camera.
struct SubJobRow
{
    qint64 id = 0;
    qint64 jobId = 0;
    int frame = 1;
    int status = 1;
    QString orderNum;
    qint64 seconds = 0;            // of rendering, once started
    QString startTime = QStringLiteral("2024-03-01 10:05:00");
    QString endTime = QStringLiteral("2024-03-01 10:40:00");
    QString camera = QStringLiteral("Camera001");
    QString layer;
};
QVariantMap subJobRow(const SubJobRow &r);

// The sub-job rows of one order (empty when it has none).
QVariantList subJobsOf(FarmServer &server, const QString &transId);

// The demo order's sub-jobs: count rows in every state, the first with an id above 2^53.
QVariantList demoSubJobs(const QString &orderNum, qint64 firstId, qint64 jobId, int count);
// The counters of 1/10 from an order's sub-jobs; false (and nothing set) when it has none.
bool frameCounts(FarmServer &server, const QString &transId, QVariantMap *counters);
// The reasons a cancellation offers.
QVariantList cancelReasons();

} // namespace farmsubjobs

void installSubJobHandlers(FarmServer &server);
