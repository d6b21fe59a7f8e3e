#pragma once
// The local farm's side of cancelling and arranging online orders, module 1: the cancellation
// charge of an order (1/195) or a sub-job (1/193), answered afresh on every refresh; the reasons
// the user chose (1/194); the deletion of order records (1/197); the render queue (1/21: ids above
// 2^31, any length) and its moves (1/20); the detail rows of an order (the 1/10 reply's "rows").
//
// World keys (FarmWorld::data):
//   "cancel.chargeState"   int, the "state" 1/195 and 1/193 answer (default 19501)
//   "cancel.cost"          double, the estimated charge (default 12.5)
//   "cancel.unitPrice"     double, the core unit price (default 0.2)
//   "cancel.chargeAsks"    int, how many charge queries came (1/195 and 1/193)
//   "cancel.reasons"       QVariantList of {"id", "reason"} the cancellation replies offer
//                          (default: six reasons with ids 1 to 6)
//   "cancel.reasonAnswers" QVariantList of the 1/194 bodies, as sent
//   "orders.deleteAnswers" QVariantList of the 1/197 bodies, as sent
//   "orders.deleteFails"   bool: 1/197 answers "01" and deletes nothing
//   "queue.size"           int: the queue is this many made-up orders instead of the real ones
//   "queue.order"          QStringList of order numbers: the queue's order after the moves
//   "queue.moves"          QVariantList of the 1/20 bodies, as sent
//   "queue.moveFails"      bool: 1/20 answers "01" and moves nothing
//   "detail.rows"          QVariantMap: order number -> QVariantList of detail rows in place of
//                          the ones made from the order's software

#include <QVariantList>
#include <QVariantMap>

class FarmServer;

namespace farmcancel {

// The first id of the render queue: every queue id lies above 2^31.
constexpr qint64 kQueueIdBase = Q_INT64_C(2147483648) + 100;

// The reasons a cancellation reply offers ("reasonRows").
QVariantList reasonRows(FarmServer &server);
// The detail rows of an order row: one for 3ds Max, two render layers for Maya.
QVariantList detailRows(FarmServer &server, const QVariantMap &order);

// Installs 1/193, 1/194, 1/195, 1/197, 1/20 and 1/21 on a business server.
void installCancelHandlers(FarmServer &server);

} // namespace farmcancel
