#pragma once
// The local farm's side of the order road, module 1: the order pages (1/0: search, state and days
// filters, sort and paging as the request asks, the farm's time stamp in the header), a plug-in
// job becomes an order whose upload rows are the job's own files (1/1), the cancellation with its
// reasons (1/2), a missing file marks the order abnormal (1/196), the upload go-ahead (1/198),
// rendered results are pushed (1/100) and the client's answer kept (1/199).
//
// World keys (FarmWorld::data):
//   "business.orders"       QVariantList of online orders (rows as BusinessHandlers.h seeds them)
//   "business.nextId"       qint64, the next id handed out (orders, upload rows, results)
//   "orders.refuseUpload"   QStringList of order numbers 1/198 refuses (uploadable 0)
//   "orders.uploadFarm"     int, the farm 1/198 names (default 1)
//   "orders.missing"        QVariantList of {"orderId", "fileUploadId"} 1/196 received
//   "orders.resultAnswers"  QVariantList of the 1/199 bodies, as sent
//   "orders.clock"          qint64, the farm's time (FarmReply.h): 1/0's header, the days filter and
//                           a new order's CREATE_TIME
//   "orders.extraRows"      QStringList of paths 1/1 adds to the job's own rows (a file the farm
//                           found referenced that the job did not send)
//   "orders.uploadRows"     QVariantMap: order number -> QStringList of the ids of its 1/1 rows
//   "orders.dayCounts"      QVariantMap: day (yyyyMMdd) -> orders numbered that day
//   "orders.results"        QVariantMap: order number -> QStringList of the ids of its result files

#include "JsonShape.h"

#include <functional>

#include <QByteArray>
#include <QVariantMap>
#include <QList>
#include <QString>

class FarmServer;

namespace farmorder {

struct ResultFile_c
{
    qint64 id = 0;
    QString path;
};

// The next id the business server hands out (orders, upload rows, results).
qint64 nextId(FarmServer &server);
// Changes the order rows (online, or the project list's) with this number.
void updateOrder(FarmServer &server, const QString &transId, const std::function<void(QVariantMap &)> &change,
                 bool projects = false);
// Sets an order row's status (and the render state shown beside it).
void setOrderStatus(FarmServer &server, const QString &transId, int status, bool projects = false);
// The ids of the upload rows 1/1 gave an order, and the order an upload row belongs to ("" if none).
QStringList uploadRowsOf(FarmServer &server, const QString &transId);
QString orderOfUploadRow(FarmServer &server, qint64 fileId);
// A result file of an order, and the order a result file belongs to ("" if none).
void addResultFile(FarmServer &server, const QString &transId, qint64 fileId);
QString orderOfResultFile(FarmServer &server, qint64 fileId);

// Installs the handlers on a business server (other roles are left alone).
void installOrderRoadHandlers(FarmServer &server);

// The body of a result push and the frame that carries it (sn 0, module 1, command 100).
QByteArray resultPushBody(int farmId, const QList<ResultFile_c> &rows);
// Sends the push to every open session of the server.
void pushResults(FarmServer &server, int farmId, const QList<ResultFile_c> &rows);

// The outcome of a project-order commit (module 7, sn 0, body "{}") to every open session.
void pushCommitOutcome(FarmServer &server, int cmd, int state);
// A recharge arrived: module 20 command 2014 with {"amount": amount} to every open session.
QByteArray rechargeSuccessBody(const QString &amount);
void pushRechargeSuccess(FarmServer &server, const QString &amount);

// The files a job document names: "commitpath" "renderfiles", then each "externalfiles" "file"
// (and the entries of a short "files" list).
QStringList jobFiles(const QByteArray &job);
// The same from the job's top-level members as JsonShape::scanObject listed them.
QStringList jobFiles(const QByteArray &job, const QVector<JsonShape::Member> &members);

} // namespace farmorder
