/*
 * Shared helpers for request handlers: they parse the JSON body, reach the world's data, and build
 * and send replies. page() turns stored rows into a list reply by filtering, sorting and then
 * cutting out one page; its order comes from lessThan(), which compares numbers by value and other
 * values through compareTexts().
 */
#include "FarmReply.h"

#include "CompactJson.h"
#include "FarmServer.h"
#include "FarmSession.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace farmreply {

QString key(const char *text)
{
    return QString::fromUtf8(text);
}

QString md5Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// A body that is not a JSON object gives an empty map, so callers see missing fields instead of an
// error.
QVariantMap bodyOf(const ReceivedFrame &req)
{
    // Qt's reader keeps integers as 64-bit values, so ids above 2^53 survive.
    return QJsonDocument::fromJson(req.body).object().toVariantMap();
}

QVariantMap &world(FarmServer &server)
{
    return server.world().data;
}

// Returns a copy, empty when the name is absent; a changed list has to be stored back through
// world().
QVariantList listOf(FarmServer &server, const char *name)
{
    return world(server).value(key(name)).toList();
}

// A stored "orders.clock" replaces the real time, in milliseconds, and even 0 counts as set.
qint64 farmClock(FarmServer &server)
{
    const QVariant clock = world(server).value(key("orders.clock"));
    return clock.isValid() ? clock.toLongLong() : QDateTime::currentMSecsSinceEpoch();
}

// The serial number, module and command are taken from the request, so the reply carries the same
// three.
void reply(FarmSession &session, const ReceivedFrame &req, int state, const QVariantMap &body, qint64 value)
{
    session.reply(req.sn, req.module, req.cmd, state, CompactJson::write(body), value);
}

QVariantMap ok(const QString &detail)
{
    return QVariantMap{{key("status"), key("00")}, {key("detail"), detail}};
}

QVariantMap failed(const QString &detail)
{
    return QVariantMap{{key("status"), key("01")}, {key("detail"), detail}};
}

// Absent fields mean page 1 and size 0, which page() treats as all rows at once.
PageQuery pageQueryOf(const QVariantMap &body, const char *pageKey, const char *sizeKey)
{
    PageQuery query;
    query.page = body.value(key(pageKey), 1).toInt();
    query.pageSize = body.value(key(sizeKey), 0).toInt();
    return query;
}

namespace {

bool isNumber(const QVariant &value)
{
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Texts compared run by run: a run of digits by its value (its length without leading zeros, then
// its digits), anything else character by character.
int compareTexts(const QString &a, const QString &b)
{
    int i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            int ei = i, ej = j;
            while (ei < a.size() && a.at(ei).isDigit())
                ++ei;
            while (ej < b.size() && b.at(ej).isDigit())
                ++ej;
            int si = i, sj = j;
            // Stops one digit short of the end, so "000" still leaves "0" and "007" equals "7".
            while (si < ei - 1 && a.at(si) == QLatin1Char('0'))
                ++si;
            while (sj < ej - 1 && b.at(sj) == QLatin1Char('0'))
                ++sj;
            // Without leading zeros the longer run is the larger number: "frame2" sorts before
            // "frame10" because 1 digit is fewer than 2.
            if (ei - si != ej - sj)
                return (ei - si) < (ej - sj) ? -1 : 1;
            const int c = QStringRef(&a, si, ei - si).compare(QStringRef(&b, sj, ej - sj));
            if (c != 0)
                return c;
            i = ei;
            j = ej;
            continue;
        }
        if (a.at(i) != b.at(j))
            return a.at(i) < b.at(j) ? -1 : 1;
        ++i;
        ++j;
    }
    // One text has run out, so the one with characters left sorts later: "a" against "a1" gives
    // -1.
    return (a.size() - i) - (b.size() - j);
}

} // namespace

// A number against a text is compared as text, yet 9 still sorts before "10" since digit runs go
// by value.
bool lessThan(const QVariant &left, const QVariant &right)
{
    if (isNumber(left) && isNumber(right))
        return left.toDouble() < right.toDouble();
    return compareTexts(left.toString(), right.toString()) < 0;
}

QVariantMap page(const QVariantList &rows, const PageQuery &query)
{
    QVariantList kept;
    for (const QVariant &row : rows) {
        if (!query.keep || query.keep(row.toMap()))
            kept.append(row);
    }
    if (!query.column.isEmpty()) {
        const QString column = query.column;
        const bool descending = query.descending;
        // Stable: rows with equal values keep the stored order whichever way the list is sorted.
        std::stable_sort(kept.begin(), kept.end(), [&column, descending](const QVariant &a, const QVariant &b) {
            const QVariant va = a.toMap().value(column);
            const QVariant vb = b.toMap().value(column);
            // Descending swaps the arguments instead of reversing the result, which would turn
            // equal rows around.
            return descending ? lessThan(vb, va) : lessThan(va, vb);
        });
    }
    const int pageNo = qMax(1, query.page);
    QVariantMap body;
    body.insert(key("targetId"), key("-1"));
    // Counts the rows that passed the filter, before the page is cut.
    body.insert(key("total"), kept.size());
    body.insert(key("page"), pageNo);
    if (query.pageSize <= 0) {
        body.insert(key("rows"), kept);
        return body;
    }
    // With 25 rows and a size of 10, page 3 starts at 20 and holds 5 rows; page 4 would start at
    // 30 and is empty. The 64-bit product keeps a huge page number from overflowing.
    const qint64 from = qint64(pageNo - 1) * query.pageSize;
    body.insert(key("rows"), from < kept.size() ? kept.mid(int(from), query.pageSize) : QVariantList());
    return body;
}

} // namespace farmreply
