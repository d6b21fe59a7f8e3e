#pragma once
// The local farm's project lists (module 247): the project list with its paging, sort and filters
// (860), a project's detail (862), and the demo world's 25 projects.
//
// World keys (FarmWorld::data):
//   "business.projects"  QVariantList of project rows (RecvProjectList_c keys); seeded with
//                        demoProjects() when missing
//   "business.projectOrders" read: a row's "orderCount" in both answers is the number of the
//                        project's jobs there, the ones its job list (861) pages through

#include <QVariantList>

class FarmServer;

namespace farmproject {

// 25 projects of both kinds (RENDER_TYPE 1 Maya, 2 3ds Max), running (STATUS 1) and ended
// (STATUS 2), with every charging mode; the demo project "XM20240301" sorts first.
QVariantList demoProjects();

void installProjectHandlers(FarmServer &server);

} // namespace farmproject
