// Figures of the project job list, each beside a plain reference in the same run:
//  - 1,000 fills of a 30-row job page (the page's reply slot: check marks, state texts, colours,
//    pictures), beside a bare QTableWidget filled with the same 270 texts;
//  - a job with 10,000 sub-jobs paged through from the first page to the last (each reply read by
//    the controller into the sub-job table and shown by the panel), beside sqlite3 reading the same
//    rows with LIMIT 30 OFFSET n.
// Usage: bench_offlinejobs [runs] (default 3). Shows the windows on the environment's platform
// (QT_QPA_PLATFORM=offscreen, or under xvfb-run).

#include "CtrlSubJobList_offline.h"
#include "FormJobList_offline.h"
#include "FormSubJobList_offline.h"
#include "PackageHead.h"
#include "SubJobTable.h"
#include "TablesProcess.h"

#include "BenchFigures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTableWidget>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// 10,000 rows at 30 a page make 334 pages, the last holding 10. The page size is written out again
// as LIMIT 30 in the sqlite3 query and in the printed labels, so a change here has to be made
// there too.
constexpr int kFills = 1000, kPageRows = 30, kSubJobs = 10000;

void line(const char *what, double ours, double reference) { benchutil::ratioLine(what, ours, reference, 46); }

// The variant only shifts the order numbers: variant 1 gives XD2024000100 to XD2024000129, variant
// 2 XD2024000200 to XD2024000229. The ranges stay apart as long as a page has at most 100 rows.
QList<OrderMsg_c> jobPage(int variant)
{
    QList<OrderMsg_c> list;
    for (int i = 0; i < kPageRows; ++i) {
        OrderMsg_c o;
        o.TRANS_ID = QStringLiteral("XD2024%1").arg(variant * 100 + i, 6, 10, QLatin1Char('0'));
        o.NAME = QStringLiteral("镜头%1").arg(i);
        o.BATCH = QStringLiteral("第一批");
        o.offlineStage = 5;
        // Status and result move together, so the rows repeat four pairs: 1/0, 2/1, 1/2 and 2/3.
        o.offlineStatus = 1 + i % 2;
        o.offlineResult = i % 4;
        o.TOTAL_FRAME = 100;
        o.SUCCESS_FRAME = 60;
        o.FAILURE_FRAME = i % 3;
        o.NICKNAME = QStringLiteral("演示用户");
        o.CREATE_TIME = QStringLiteral("2024-03-01 10:00:00");
        list << o;
    }
    return list;
}

// The same cells, texts only.
void bareFill(QTableWidget &table, const QList<OrderMsg_c> &list)
{
    // Deletes the items of the fill before, so each fill pays for 270 new ones, as the first did.
    table.clearContents();
    table.setRowCount(list.size());
    for (int r = 0; r < list.size(); ++r) {
        const OrderMsg_c &o = list.at(r);
        // The frames text comes from the job list model's own function, so the cost of formatting
        // it falls on the reference as well.
        const QString texts[] = {QString(), o.TRANS_ID, o.NAME, o.BATCH, QStringLiteral("渲染中"),
                                 OfflineJobListModel::framesText(o), QString::number(o.DOWNLOADED_TASK_SIZE), o.NICKNAME,
                                 o.CREATE_TIME};
        for (int c = 0; c < 9; ++c)
            table.setItem(r, c, new QTableWidgetItem(texts[c]));
    }
}

// False when the page does not show the last page's rows.
bool jobFills()
{
    FormJobList_offline page;
    page.resize(1200, 800);
    page.show();
    QTableWidget bare(0, 9);
    bare.resize(1200, 800);
    bare.show();
    // Two pages taken in turn, so that no fill repeats the order numbers of the one before it.
    const QList<OrderMsg_c> pages[] = {jobPage(1), jobPage(2)};
    // Showing the two windows is dealt with here, before the clock starts.
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kFills; ++i) {
        page.slotRecvData(0, QStringLiteral("XM1"), pages[i % 2], 31, 1, 0, -1, 1, 1001);
        // Events run after fills 0, 50, 100 and so on, 20 times in 1,000. The reference loop keeps
        // the same rhythm, since a different one would change how much painting each side is
        // charged for.
        if (i % 50 == 0)
            QApplication::processEvents();
    }
    // Still inside the timed stretch, so that the updates left by the last fills are counted.
    QApplication::processEvents();
    const double ours = t.nsecsElapsed() / 1e6;
    t.restart();
    for (int i = 0; i < kFills; ++i) {
        bareFill(bare, pages[i % 2]);
        if (i % 50 == 0)
            QApplication::processEvents();
    }
    QApplication::processEvents();
    line("1,000 fills of a 30-row job page", ours, t.nsecsElapsed() / 1e6);
    // Row counts are compared after both timings, so the check adds nothing to either figure.
    const bool right = page.model()->jobCount() == kPageRows && bare.rowCount() == kPageRows;
    if (!right)
        std::printf("  WRONG: the page shows %d jobs, the table %d rows, of %d\n", page.model()->jobCount(), bare.rowCount(),
                    kPageRows);
    return right;
}

// Builds the JSON body of one reply; pages count from 1. Page 334 starts at row 9990 and qMin
// stops it at 9999, which gives 10 rows.
QByteArray subJobPageBody(int page)
{
    QByteArray rows;
    const int first = (page - 1) * kPageRows;
    for (int i = first; i < qMin(first + kPageRows, kSubJobs); ++i) {
        if (!rows.isEmpty())
            rows += ',';
        // The ids start at 5,000,000,000, beyond 32 bits, so they need the LL here and
        // sqlite3_bind_int64 in the reference.
        rows += R"({"id":)" + QByteArray::number(5000000000LL + i) + R"(,"job_id":77,"frame_from":)" + QByteArray::number(i + 1)
                + R"(,"frame_to":)" + QByteArray::number(i + 1) + R"(,"status":)" + QByteArray::number(i % 6)
                + R"(,"seconds":)" + QByteArray::number(i * 7)
                + R"(,"start_time":"2024-03-01 10:05:00","end_time":"2024-03-01 10:40:00","camera":"Camera001","download_state":"未下载","orderNum":"XD1"})";
    }
    return R"({"page":)" + QByteArray::number(page) + R"(,"rows":[)" + rows + R"(],"total":)" + QByteArray::number(kSubJobs) + "}";
}

// Returns the milliseconds of the paged reading alone, without filling the table, or -1 when
// nothing was read. dir serves as a file name prefix and needs a new value each run, because the
// table is created from nothing.
double sqlitePages(const QString &dir)
{
    sqlite3 *db = nullptr;
    sqlite3_open((dir + QStringLiteral("-subjobs.db")).toUtf8().constData(), &db);
    sqlite3_exec(db, "CREATE TABLE subjob(id INTEGER PRIMARY KEY, job_id INTEGER, frame_from INTEGER, frame_to INTEGER,"
                     " status INTEGER, seconds INTEGER, start_time TEXT, end_time TEXT, camera TEXT, download_state TEXT,"
                     " orderNum TEXT)", nullptr, nullptr, nullptr);
    // One transaction round all the inserts spares a commit to disk for each of the 10,000 rows.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO subjob VALUES(?,77,?,?,?,?,'2024-03-01 10:05:00','2024-03-01 10:40:00','Camera001','未下载','XD1')",
                       -1, &insert, nullptr);
    for (int i = 0; i < kSubJobs; ++i) {
        sqlite3_bind_int64(insert, 1, 5000000000LL + i);
        sqlite3_bind_int(insert, 2, i + 1);
        sqlite3_bind_int(insert, 3, i + 1);
        sqlite3_bind_int(insert, 4, i % 6);
        sqlite3_bind_int(insert, 5, i * 7);
        sqlite3_step(insert);
        // A statement must be reset before its parameters can be bound again for the next row.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_stmt *select = nullptr;
    // sqlite3 steps over the skipped rows to reach an OFFSET, so later pages cost more, up to
    // 9,990 skipped for the last.
    sqlite3_prepare_v2(db, "SELECT * FROM subjob ORDER BY id LIMIT 30 OFFSET ?", -1, &select, nullptr);
    QElapsedTimer t;
    t.start();
    qint64 sum = 0;
    for (int offset = 0; offset < kSubJobs; offset += kPageRows) {
        sqlite3_bind_int(select, 1, offset);
        while (sqlite3_step(select) == SQLITE_ROW) {
            for (int c = 0; c < 11; ++c)
                sum += sqlite3_column_bytes(select, c) + sqlite3_column_int64(select, c);
        }
        sqlite3_reset(select);
    }
    const double ms = t.nsecsElapsed() / 1e6;
    sqlite3_finalize(select);
    sqlite3_close(db);
    return sum > 0 ? ms : -1;
}

// False when the panel did not end on the last page with its rows, or the reference read nothing.
bool subJobPaging(const QString &dir)
{
    TablesProcess tables;
    CtrlSubJobList_offline ctrl;
    ctrl.setTable(&tables);
    ctrl.setUserType(5);
    FormSubJobList_offline panel;
    panel.resize(700, 800);
    panel.show();
    // Both objects live on this thread, so the panel's slot runs inside the controller's emit and
    // its work falls in the timed loop.
    QObject::connect(&ctrl, &CtrlSubJobList_offline::signalRecvData_SubJobList, &panel, &FormSubJobList_offline::slotRecvData);
    SubJobTable *subJobs = tables.getSubJobTable();
    subJobs->setOrderNum_Offline(QStringLiteral("XD1"));
    // Rounds up: (10000 + 29) / 30 = 334.
    const int pages = (kSubJobs + kPageRows - 1) / kPageRows;
    // All replies are built before the clock starts, which keeps the making of the JSON out of the
    // figure.
    std::vector<QByteArray> replies;
    for (int p = 1; p <= pages; ++p)
        replies.push_back(buildReplyPacket(p, 0, 247, 4, 0, 0, subJobPageBody(p)));
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    for (int p = 1; p <= pages; ++p) {
        panel.slotNextPage();
        // The same number p went into this reply's packet, and it is set before the reply is
        // handed over.
        subJobs->setSn_SubJobList_Offline(p);
        ctrl.slotRecvSubJobData(replies[size_t(p - 1)]);
        if (p % 20 == 0)
            QApplication::processEvents();
    }
    QApplication::processEvents();
    const double ours = t.nsecsElapsed() / 1e6;
    const double reference = sqlitePages(dir);
    line("10,000 sub-jobs paged through, 30 a page", ours, reference);
    // 10000 - 333 * 30 = 10 rows on the last page.
    const int lastRows = kSubJobs - (pages - 1) * kPageRows;
    bool right = true;
    if (panel.currentPage() != pages || panel.model()->subJobCount() != lastRows) {
        std::printf("  WRONG: the panel ended on page %d of %d with %d sub-jobs, not %d\n", panel.currentPage(), pages,
                    panel.model()->subJobCount(), lastRows);
        right = false;
    }
    if (reference < 0) {
        std::printf("  WRONG: sqlite3 read no rows\n");
        right = false;
    }
    return right;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    // Debug messages are dropped and the rest go to stderr, apart from the figures on stdout.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    // atoi gives 0 for text that is no number, and qMax turns that or a negative count into one
    // run.
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 3;
    QTemporaryDir dir;
    bool right = true;
    for (int run = 1; run <= runs; ++run) {
        std::printf("run %d\n", run);
        // The call stands left of &&, so it still runs after an earlier failure; the other way
        // round, one wrong result would skip all later measurements.
        right = jobFills() && right;
        right = subJobPaging(dir.path() + QStringLiteral("/run%1").arg(run)) && right;
    }
    return right ? 0 : 1;
}
