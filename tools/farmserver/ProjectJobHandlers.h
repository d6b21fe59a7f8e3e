#pragma once
// The local farm's job creation in projects: a project's batches (851) and new batches (850), and
// the job commits of both programs, one scene (820 3ds Max, 800 Maya) or several (821, 801). Each
// commit's body is recorded as it came; an accepted commit puts one new waiting job per scene into
// the project's job list, answers with the success state of its command and pushes the module-7
// outcome "submitted" to every session.
//
// World keys (FarmWorld::data):
//   "business.batches"           project number -> QVariantList of {"id", "name"} (BusinessHandlers.h)
//   "projectjobs.batchStatus"    QString, the status 850 answers (default "00": saved; "01" and
//                                any other text: nothing saved, the text answered as it is)
//   "projectjobs.silentBatches"  QStringList: a change (850) naming one of these batches is never
//                                answered (seeded with "404" for trying by hand)
//   "projectjobs.unreadableBatches" QStringList: a change naming one is answered state 0 with a body
//                                that is no JSON, nothing saved (seeded with "500")
//   "projectjobs.commits"        QVariantList of {"cmd", "body"} (body: the request's text), in order
//   "projectjobs.commitReply"    QVariantMap command ("820", "800", ...) -> {"state", "body"}: the
//                                commit is answered so, nothing is created and nothing pushed
//   "business.projectdisk"       read: a new job is named after its scene there (WebDiskHandlers.h)
//
// Commits for an unknown or ended project are refused: 820 with 8201, 800 with 6 (ended) or 8001
// "resolvingStatus" "11", 821 and 801 with "status" "01".

#include <QString>
#include <QStringList>

class FarmServer;

namespace farmprojectjobs {

void installProjectJobHandlers(FarmServer &server);

// The recorded bodies of one commit command, in the order received.
QStringList commitBodies(FarmServer &server, int cmd);

} // namespace farmprojectjobs
