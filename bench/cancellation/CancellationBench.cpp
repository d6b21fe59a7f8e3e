// Figures of the render queue, each beside a plain reference in the same run:
//  - two consecutive 60,000-row queue replies into the page (the second carries 1,000 ticks over by
//    order number) and one click on a tick, beside a QTableWidget of 60,000 x 5 text items filled
//    twice with a QHash carry-over of the ticks;
//  - reading the reply (JSON to the queue's rows), beside `jq '.rows|length'` on the same bytes.
// Usage: bench_cancellation [runs] (default 3).

#include "FormTaskArrangement.h"
#include "ReplyReader.h"
#include "RendingOrderTable.h"

#include "BenchFigures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// One tick every 60 rows: rows 0, 60, 120 and so on up to 59940.
constexpr int kRows = 60000, kTicks = 1000;

using benchutil::median;

void line(const char *what, double ours, double reference) { benchutil::ratioLine(what, ours, reference, 52); }

// A queue reply as the farm writes it, rotated by shift so the second reply moves every order.
QByteArray queueReply(int shift)
{
    QByteArray out = "{\"page\":1,\"rows\":[";
    for (int k = 0; k < kRows; ++k) {
        // Only the places change; both replies hold the same orders. With shift 7 the first row is
        // order 7, and orders 0 to 6 come last, in rows 59993 to 59999.
        const int i = (k + shift) % kRows;
        if (k)
            out += ',';
        // The ids start above the largest 32-bit signed value, so the sum has to be done in 64
        // bits and the reader has to keep them that wide. trans_id is padded to six digits, as in
        // DQ000007.
        out += "{\"create_pople\":\"演示用户\",\"create_time\":\"2024-03-01 10:00:00\",\"id\":"
               + QByteArray::number(Q_INT64_C(2147483748) + i) + ",\"name\":\"排队任务" + QByteArray::number(i)
               + "\",\"trans_id\":\"DQ" + QByteArray::number(i).rightJustified(6, '0') + "\"}";
    }
    out += "],\"targetId\":\"-1\",\"total\":" + QByteArray::number(kRows) + "}";
    return out;
}

// The whole way from bytes to rows: the body is parsed to JSON, then the table turns its object
// into the list. This is also the step timed against jq.
QList<RendingOrderMsg_c> readQueue(const QByteArray &body)
{
    const ReplyBody_c json = readReplyBody(body);
    RendingOrderTable table;
    table.parseRendingOrderList(json.object);
    return table.getRendingOrderList();
}

// The page is shown, filled and ticked before the timer starts, so only the two replies, the click
// and the event handling they cause are measured.
double oursTwoRepliesAndAClick(const QList<RendingOrderMsg_c> &first, const QList<RendingOrderMsg_c> &second)
{
    FormTaskArrangement page;
    page.show();
    page.slotRecvRendingOrderData(first, kRows, 1, QStringLiteral("2024-03-01"));
    for (int i = 0; i < kTicks; ++i)
        page.onRowClicked(i * (kRows / kTicks));
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    // The same reply again leaves every order in its row. The next one moves them by seven, so the
    // tick of order 60 has to go from row 60 to row 53.
    page.slotRecvRendingOrderData(first, kRows, 1, QStringLiteral("2024-03-01"));
    page.slotRecvRendingOrderData(second, kRows, 1, QStringLiteral("2024-03-01"));
    // Row 30001 holds order 30008 by now, which is none of the ticked ones, as those are multiples
    // of 60.
    page.onRowClicked(kRows / 2 + 1);
    // Inside the timed part, so that repaints and other work the calls only queued are counted
    // too.
    QApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

// Fills the table from scratch and carries the ticks over by trans_id. Ticks of orders missing
// from rows are dropped, because only the orders seen here get into the new hash.
void fillReference(QTableWidget &table, const QList<RendingOrderMsg_c> &rows, QHash<QString, bool> &ticks)
{
    QHash<QString, bool> carried;
    carried.reserve(rows.size());
    // Going through zero rows deletes the old items, so each fill pays for a complete set of new
    // ones.
    table.setRowCount(0);
    table.setRowCount(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const RendingOrderMsg_c &o = rows.at(i);
        carried.insert(o.trans_id, ticks.value(o.trans_id, false));
        table.setItem(i, 0, new QTableWidgetItem(QString()));
        table.setItem(i, 1, new QTableWidgetItem(o.trans_id));
        table.setItem(i, 2, new QTableWidgetItem(o.name));
        table.setItem(i, 3, new QTableWidgetItem(o.create_time));
        table.setItem(i, 4, new QTableWidgetItem(o.create_pople));
    }
    // Replaced only after the loop, which still looks up the old ticks.
    ticks = std::move(carried);
}

double referenceTwoFills(const QList<RendingOrderMsg_c> &first, const QList<RendingOrderMsg_c> &second)
{
    QTableWidget table(0, 5);
    table.show();
    QHash<QString, bool> ticks;
    // Ticks the same 1,000 orders as on the page, straight in the hash.
    for (int i = 0; i < kTicks; ++i)
        ticks.insert(first.at(i * (kRows / kTicks)).trans_id, true);
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    fillReference(table, first, ticks);
    fillReference(table, second, ticks);
    QApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

// Time of a whole jq process in ms, or -1 on failure, which no real time can be. A wrong row count
// is a failure too, so a truncated file can't pass as a fast run.
double jqRowCount(const QString &path)
{
    QElapsedTimer t;
    t.start();
    QProcess jq;
    jq.start(QStringLiteral("jq"), {QStringLiteral(".rows|length"), path});
    if (!jq.waitForFinished(60000) || jq.readAllStandardOutput().trimmed().toInt() != kRows) {
        std::fprintf(stderr, "jq failed or miscounted\n");
        return -1;
    }
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const QByteArray firstBody = queueReply(0);
    const QByteArray secondBody = queueReply(7);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("queue.json"));
    QFile file(path);
    // A short write counts as a failure, since jq would then read less than the parser does.
    if (!file.open(QIODevice::WriteOnly) || file.write(firstBody) != firstBody.size())
        return 1;
    // Closed here so that the buffered bytes are on disk before jq opens the path.
    file.close();
    // Both lists are read ahead, which keeps parsing out of the page figures.
    const QList<RendingOrderMsg_c> first = readQueue(firstBody);
    const QList<RendingOrderMsg_c> second = readQueue(secondBody);
    std::printf("render queue: %d rows, %d ticks, %d runs, reply %.1f MiB\n", kRows, kTicks, runs,
                firstBody.size() / 1048576.0);
    std::vector<double> ours, reference, parse, jq;
    for (int r = 0; r < runs; ++r) {
        ours.push_back(oursTwoRepliesAndAClick(first, second));
        reference.push_back(referenceTwoFills(first, second));
        QElapsedTimer t;
        t.start();
        // The temporary list dies at the end of this statement, so freeing it is part of the parse
        // time.
        const int count = readQueue(firstBody).size();
        parse.push_back(t.nsecsElapsed() / 1e6);
        if (count != kRows)
            return 1;
        jq.push_back(jqRowCount(path));
        if (jq.back() < 0)
            return 1;
    }
    line("two 60,000-row replies and one click (page)", median(ours), median(reference));
    line("reading the reply (rows)", median(parse), median(jq));
    return 0;
}
