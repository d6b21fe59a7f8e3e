#pragma once
// The local farm's project jobs: the job list of a project with paging, sorting and the search
// conditions of the job list, the cancellation of a job's sub-jobs, the one-click re-render of a
// job's failed frames, and the demo project's jobs in every state, each with its sub-jobs.
//
// Commands: 247/3, 247/5 (the picture's bytes of a rendering frame), 247/829, 247/831, 247/861.
//
// World keys (FarmWorld::data):
//   "business.projectOrders"   the jobs (order-row keys with offlineStage, offlineStatus, offlineResult,
//                              USER_ID, FEE_USER_ID, DIFF_RENDER, YW_STATUS, SOFTWARE, BATCH, NICKNAME)
//   "business.subjobs"         order number -> its sub-jobs (one frame each; "status" 0 rendering,
//                              1 queued, 2 paused, 3 finished, 4 failed, 5 cancelled)
//   "offline.autoRerenders"    QVariantList of {"cmd", "projectId", "orderId"}, one per re-render asked
//   "offline.demoJobs"         true once the demo jobs are in the world

#include <QString>
#include <QVariantMap>

class FarmServer;

void installOfflineJobHandlers(FarmServer &server);

namespace farmoffline {

// The job-state filter of the job list (the request's "offlineOrderStatus"): 1 waiting, 2 rendering,
// 3 rendered, 4 failed or abnormal, 5 cancelled.
int stateFilterOf(const QVariantMap &job);
// Puts the demo project's 35 jobs and the Maya project's layered jobs into the world once.
void seedDemoJobs(FarmServer &server);

extern const char *const kDemoFailedJob;   // the demo project's job with failed frames (stage 5, status 2)
extern const char *const kDemoMayaProject; // the Maya demo project
extern const char *const kDemoMayaJob;     // a layered job of it

} // namespace farmoffline
