#pragma once
// The local farm's business requests beyond the login and the order road: sub-jobs, previews,
// order details, the rendering queue, cancellation charges, projects with their orders, batches
// and job commits, re-renders, the online web disk's business listings, messages, announcements,
// the account and the small session requests. Replies carry the layouts the client's dispatcher
// and screens read ("rows", "total", "page", "status" "00" for success), so screens can be tried
// against this server.
//
// Commands (1/3, 1/4 and 1/5 in SubJobHandlers.h; the project jobs' in OfflineJobHandlers.h, their
// creation's in ProjectJobHandlers.h): 1/10,
// 1/20, 1/21, 1/193, 1/194, 1/195, 1/197; 13/1311, 13/1312, 13/1314; 247/2, 247/4, 247/10,
// 247/860, 247/862 (re-renders in RerenderHandlers.h);
// 255/3-6, 255/10-12, 255/15, 255/40, 255/41; 0/50,
// 0/71; 20/2013; 9/901.
//
// World keys (FarmWorld::data); installBusinessHandlers puts demo data in when a key is missing:
//   "business.orders"         QVariantList of online orders (order-row keys: TRANS_ID, NAME, ...)
//   "business.projectOrders"  QVariantList of project orders (the same keys, PROJECT_SEQ_ID set)
//   "business.subjobs"        QVariantMap order number -> QVariantList of sub-job rows
//   "business.projects"       QVariantList of project rows (PROJECT_SEQ_ID, RENDER_TYPE, ...);
//                             lists and details are ProjectHandlers.h's
//   "business.batches"        QVariantMap project number -> QVariantList of {"id", "name"}
//   "business.messages"       QVariantList of message rows (ID, MESSAGE_CONTENT, STATUS, ...)
//   "business.announcements"  QVariantList of announcement rows (noticeId, CONTENT, NOTICE_URL...)
//   "business.account"        QVariantMap {"balance", "fee_dj"}
//   "business.clearDays"      int, the automatic clean-up days (default 7)
//   "business.nextId"         int, the next id handed out for orders and sub-jobs
//   "business.disk"           QVariantList of online web-disk entries (fileId, name, fileOrDir...)
//   "orders.clock"            the farm's time (FarmReply.h), in the rendering queue's header

#include <QtGlobal>

class QDateTime;

class FarmServer;
class FarmCluster;

// Installs the handlers on a business server (other roles are left alone).
void installBusinessHandlers(FarmServer &server);
void installBusinessHandlers(FarmCluster &farm);

namespace farmbusiness {

// Puts the demo orders, sub-jobs, projects, messages and announcements into the world when they
// are missing (installBusinessHandlers calls it).
void seedDemoWorld(FarmServer &server);
// Adds count older orders (rendered, cancelled, failed, queued, over the weeks before now) after
// the demo orders, so a person trying the client has a list to sort, filter and page through.
void seedDemoHistory(FarmServer &server, const QDateTime &now, int count);
// The day before the demo orders: a history that ends there numbers and dates its orders below
// them, so the list's first page (newest number first) opens on the demo's rendering order.
QDateTime demoHistoryEnd();
// The demo program's misbehaving orders and folders (DemoCases.h), placed right after the
// rendering order and in its output folder.
void seedDemoCases(FarmServer &server);

// Demo values tests can rely on.
extern const char *const kDemoOrder;         // an online order with sub-jobs
extern const char *const kDemoProject;       // a project with orders
extern const qint64 kDemoBigSubJobId;        // a sub-job id above 2^53

} // namespace farmbusiness
