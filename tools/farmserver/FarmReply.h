#pragma once
// What every handler file of the local farm shares: world keys, request bodies, replies written by
// the client's compact JSON writer (64-bit ids exact, keys sorted), ok/failed bodies, the farm's
// clock and one paging of list replies with sort and filters.
//
//   const QVariantMap body = farmreply::bodyOf(req);
//   farmreply::PageQuery query = farmreply::pageQueryOf(body);   // "page", "pageSize"
//   query.keep = [](const QVariantMap &row) { return ...; };
//   farmreply::reply(session, req, 0, farmreply::page(rows, query));
//
// World keys read here:
//   "orders.clock"  qint64, the farm's time in ms since the epoch (default: now); tests set it

#include "FarmTypes.h"

#include <QString>
#include <QVariant>

#include <functional>

class FarmServer;
class FarmSession;

namespace farmreply {

// A key or text written in the source (UTF-8).
QString key(const char *text);
// MD5 of the UTF-8 text in lower-case hex.
QString md5Hex(const QString &text);

// A body as the client wrote it, its 64-bit numbers exact; an empty map when it is no object.
QVariantMap bodyOf(const ReceivedFrame &req);

// The shared world and one of its lists.
QVariantMap &world(FarmServer &server);
QVariantList listOf(FarmServer &server, const char *name);

// The farm's time (world "orders.clock", else now).
qint64 farmClock(FarmServer &server);

// Replies to a request with its own sn, module and command.
void reply(FarmSession &session, const ReceivedFrame &req, int state, const QVariantMap &body, qint64 value = 0);
// {"status":"00","detail":detail} and {"status":"01","detail":detail}.
QVariantMap ok(const QString &detail = QString());
QVariantMap failed(const QString &detail);

// One page of a list: rows kept by the filter, sorted by a column, then cut into pages.
struct PageQuery
{
    int page = 1;            // from 1; lower asks are taken as 1
    int pageSize = 0;        // 0 or less: every row on one page
    QString column;          // sort column; empty: the stored order
    bool descending = false;
    std::function<bool(const QVariantMap &row)> keep;   // empty: every row
};
// "page" and "pageSize" of a request body (the key of the size may differ: the queue's "pagesize").
PageQuery pageQueryOf(const QVariantMap &body, const char *pageKey = "page", const char *sizeKey = "pageSize");
// {"targetId":"-1","total":kept rows,"page":page,"rows":[the page]}; a page past the end has no rows.
QVariantMap page(const QVariantList &rows, const PageQuery &query);
// The sort order of page(): numbers by value, texts digit runs by value ("DD99" before "DD100"),
// so order numbers and names sort as a person reads them.
bool lessThan(const QVariant &left, const QVariant &right);

} // namespace farmreply
