#pragma once
// The local farm's re-render conversations about a project job: the re-render query answers a
// 3ds Max job with its frames and cameras and a Maya job with its layers; manual re-render asks
// are recorded and answered; the notice that a job's priority frames are rendered goes to every
// session, and the customer's continue-or-cancel answer is recorded and answered.
//
// Commands: 247/828, 247/830, 247/863, 247/872 (answered with 247/873); the push 247/872.
//
// World keys (FarmWorld::data):
//   "rerender.queries"   QVariantMap job number -> the 863 body to answer instead of the one made
//                        from the job (a test's "MAX_FRAMES" and "MAYA_FRAMES" both, or neither)
//   "rerender.manual"    QVariantList of the 828/830 bodies received, each with its "cmd"
//   "rerender.choices"   QVariantList of the 872 answers received {"OPERATOR","TRANS_ID","renderOrCancel"}
//   "rerender.choiceStates" QVariantMap job number -> {"status", "detail"} the 873 answer carries
//                        (default: status 0 for a known job, 1 "订单不存在" for an unknown one)
//   "business.projectOrders", "business.subjobs", "business.projects" (read)

#include <QString>

class FarmServer;

void installRerenderHandlers(FarmServer &server);

namespace farmrerender {

// The priority-frame notice {"OPERATOR","TRANS_ID","RENDER_FLAG"} (sn 0, module 247, command 872)
// to every open session.
QByteArray priorityFramesBody(const QString &strOperator, const QString &transId, int renderFlag);
void pushPriorityFramesDone(FarmServer &server, const QString &strOperator, const QString &transId, int renderFlag);

} // namespace farmrerender
