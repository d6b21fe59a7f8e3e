// Figures of the transfer lists, each beside a plain reference in the same run:
//  - the uploading list with 1,000 rows, 50 of them changing each "second" (sent bytes and speed),
//    beside a bare QAbstractTableModel in a plain QTableView emitting dataChanged for the same
//    cells; both views shown and repainted after each batch;
//  - 5,000 finished records loaded into the completed list by scrolling to the bottom (list,
//    controller, table model and store), beside SQLite pages read with LIMIT 50 OFFSET n;
//  - clear all of 2,000 listed records (every record of the user deleted, the list emptied),
//    beside one DELETE statement.
// Usage: bench_transferlists [runs] (default 3). Shows the windows on the environment's platform
// (QT_QPA_PLATFORM=offscreen, or under xvfb-run).

#include "CtrlTransferComplete.h"
#include "DataBase.h"
#include "FormTransferComplete.h"
#include "FormUploading.h"
#include "TablesProcess.h"
#include "TransCompleteTable.h"
#include "TransferTableView.h"

#include "BenchFigures.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Drives the real list widgets and their store through three workloads and times each beside a
// bare Qt or SQLite equivalent. Input is generated from row numbers, so both sides get matching
// data and the end state can be checked. Setup such as filling databases and showing windows stays
// outside the timed stretches. The update figures are medians over batches, while the other two
// workloads give one figure per run. A wrong end state is counted and the run goes on; the exit
// status depends on that count and not on speed.
constexpr int kRows = 1000, kChanging = 50, kBatches = 40;
constexpr int kFinished = 5000, kCleared = 2000;

// Steps whose list or reference did not end as it must: the run fails.
int s_wrong = 0;

// Counts the mistake without stopping, so the remaining figures are still printed; main() turns a
// nonzero count into exit status 1.
void check(bool right, const char *what)
{
    if (!right) {
        std::printf("  WRONG: %s\n", what);
        ++s_wrong;
    }
}

using benchutil::median;

void line(const char *what, double ours, double reference) { benchutil::ratioLine(what, ours, reference, 46); }

// ---- 1. updates ----

FileUploadMsg_c uploadRow(int i)
{
    // The ids depend only on i, so a second call with the same i describes the same upload.
    // updates() relies on this to send changes for rows it added earlier, and its speed entries
    // use the same 7000 + i and farm 1.
    FileUploadMsg_c m;
    m.username = QStringLiteral("bench");
    m.localId = 100000 + i;
    m.status = UPLOAD_SENDING;
    m.filename = QStringLiteral("scene_%1.max").arg(i);
    m.localpath = QStringLiteral("/home/bench/scenes/") + m.filename;
    m.numtype = 1;
    m.projectnum = QStringLiteral("P1");
    m.filesize = 500LL * 1024 * 1024;
    m.uploadFileId = 7000 + i;
    m.farmId = 1;
    return m;
}

// The reference: the same six columns as texts, nothing else.
class BareModel : public QAbstractTableModel
{
public:
    // All rows start as implicitly shared copies of one list; the first set() on a row detaches
    // its own copy.
    explicit BareModel(int rows)
        : m_texts(rows, QStringList{QStringLiteral("scene.max"), QStringLiteral("0B/500.0MB"), QStringLiteral("0"),
                                    QStringLiteral("0B/s"), QStringLiteral("正在上传"), QString()})
    {
    }
    // A valid parent has no children, which is what keeps a table model flat.
    int rowCount(const QModelIndex &p = QModelIndex()) const override { return p.isValid() ? 0 : m_texts.size(); }
    int columnCount(const QModelIndex &p = QModelIndex()) const override { return p.isValid() ? 0 : 6; }
    // Other roles get an empty QVariant, so the view falls back to its default font, colours and
    // alignment.
    QVariant data(const QModelIndex &i, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(m_texts.at(i.row()).at(i.column())) : QVariant();
    }
    void set(int row, qint64 sent, qint64 speed)
    {
        QStringList &t = m_texts[row];
        t[1] = QString::number(sent) + QStringLiteral("/500.0MB");
        // The product needs 64 bits: the last batch sends 40 MiB, and 41,943,040 * 100 is over 4
        // billion. It gives 8 percent, while the first batch, with 1 MiB, gives 0.
        t[2] = QString::number(sent * 100 / (500LL * 1024 * 1024));
        t[3] = QString::number(speed) + QStringLiteral("B/s");
        // One signal spans columns 1 to 3, the cells written above; the name, status and last
        // column stay as they were.
        emit dataChanged(index(row, 1), index(row, 3));
    }

private:
    QVector<QStringList> m_texts;
};

void updates(int run)
{
    FormUploading page;
    page.resize(860, 700);
    for (int i = 0; i < kRows; ++i)
        page.slotRecvNewData(uploadRow(i));
    page.show();
    QTableView bareView;
    BareModel bare(kRows);
    bareView.setModel(&bare);
    bareView.resize(860, 700);
    bareView.show();
    // Lets both windows handle their pending show and layout events now, so that the first batch
    // does not pay for them.
    QCoreApplication::processEvents();

    std::vector<double> ours, reference;
    for (int b = 0; b < kBatches; ++b) {
        // The speeds are replaced for each batch before the clock starts, so building the list is
        // not part of the figure.
        page.m_speedList.clear();
        std::vector<int> rows;
        for (int k = 0; k < kChanging; ++k)
            rows.push_back((b * 37 + k * 19) % kRows);
        for (int r : rows) {
            IdAndSpeed_c s;
            s.fileId = 7000 + r;
            s.type = 1;
            s.farmId = 1;
            // Since r is below 1,000, the value differs for each pair of batch and row, so every
            // update brings a new speed. The reference gets the same number.
            s.speed = 1000000 + b * 1000 + r;
            page.m_speedList.append(s);
        }
        QElapsedTimer t;
        t.start();
        for (int r : rows) {
            FileUploadMsg_c m = uploadRow(r);
            m.completeSize = qint64(b + 1) * 1024 * 1024;
            page.slotUploadChanged(m);
        }
        // repaint() paints at once, where update() would only queue the work and leave it outside
        // the measured time.
        page.table()->viewport()->repaint();
        ours.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        for (int r : rows)
            bare.set(r, qint64(b + 1) * 1024 * 1024, 1000000 + b * 1000 + r);
        bareView.viewport()->repaint();
        reference.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("run %d: %d rows, %d batches of %d changed rows\n", run, kRows, kBatches, kChanging);
    line("50 updates + repaint (median)", median(ours), median(reference));
    // Rows must be changed in place: an update that added a row instead of finding its own would
    // show up here.
    check(page.table()->model()->rowCount() == kRows && bare.rowCount() == kRows, "the uploading list lost or gained rows");
}

// ---- 2. and 3.: the completed list over the store ----

TransCompleteMsg_c finished(int i)
{
    TransCompleteMsg_c m;
    m.username = QStringLiteral("bench");
    // Pads the number to five digits, so 42 gives frame_00042.exr.
    m.filename = QStringLiteral("frame_%1.exr").arg(i, 5, 10, QLatin1Char('0'));
    m.filesize = 5000 + i;
    m.localpath = QStringLiteral("/home/bench/results/") + m.filename;
    m.status = downloadCompleteText();
    // Each record is one second older than the one before: 0 is at 2026-01-01 00:00:00 and 1 at
    // 2025-12-31 23:59:59. The times are therefore distinct, and this fixed-width form sorts as
    // text in time order.
    m.completetime = QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(-i).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return m;
}

// A store with n records of the user and 100 of another.
void fill(const QString &file, int n)
{
    // Must come before the insert is prepared: the raw connection creates no table itself and
    // relies on this object for transcomplete.
    DataBase db(file);
    sqlite3 *raw = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &raw);
    // One transaction for all the inserts; otherwise SQLite would commit each row separately,
    // which is far slower.
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(raw, "insert into transcomplete values(?,?,?,?,?,?)", -1, &st, nullptr);
    for (int i = 0; i < n + 100; ++i) {
        TransCompleteMsg_c m = finished(i);
        // Indexes n to n + 99 go to the second user, whose records clearAll() expects to survive.
        if (i >= n)
            m.username = QStringLiteral("other");
        const QByteArray u = m.username.toUtf8(), f = m.filename.toUtf8(), p = m.localpath.toUtf8(), s = m.status.toUtf8(),
                         c = m.completetime.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text. The byte arrays die at the end of each
        // pass, while the statement keeps its bindings past that point.
        sqlite3_bind_text(st, 1, u.constData(), u.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, f.constData(), f.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 3, m.filesize);
        sqlite3_bind_text(st, 4, p.constData(), p.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, s.constData(), s.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 6, c.constData(), c.size(), SQLITE_TRANSIENT);
        sqlite3_step(st);
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(st);
    }
    // The statement has to be finalized first, since sqlite3_close() refuses to close a connection
    // that still has one.
    sqlite3_finalize(st);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
}

// The reference pages: 50 rows at a time, values read into records.
double sqlitePages(const QString &file, int pageSize)
{
    sqlite3 *raw = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &raw);
    // Preparing the query is timed, opening the database is not.
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *st = nullptr;
    // The rowid settles equal times, so the order is total and consecutive pages neither overlap
    // nor skip a record.
    sqlite3_prepare_v2(raw,
                       "select username, filename, filesize, localpath, status, completetime from transcomplete "
                       "where username = ? order by completetime desc, rowid desc limit ? offset ?",
                       -1, &st, nullptr);
    QList<TransCompleteMsg_c> rows;
    for (int offset = 0;; offset += pageSize) {
        sqlite3_bind_text(st, 1, "bench", -1, SQLITE_STATIC);
        sqlite3_bind_int(st, 2, pageSize);
        sqlite3_bind_int(st, 3, offset);
        int got = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            TransCompleteMsg_c m;
            // SQLite's text pointer is only good until the next step or reset, so each value is
            // copied into a QString here. Columns count from 0, parameters from 1.
            m.username = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            m.filename = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
            m.filesize = sqlite3_column_int64(st, 2);
            m.localpath = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
            m.status = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 4)));
            m.completetime = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 5)));
            rows.append(m);
            ++got;
        }
        sqlite3_reset(st);
        // A short page marks the end. With 5,000 records and pages of 50, a hundred full pages are
        // followed by an empty one that stops the loop.
        if (got < pageSize)
            break;
    }
    sqlite3_finalize(st);
    const double ms = t.nsecsElapsed() / 1e6;
    sqlite3_close(raw);
    // The count is compared with kFinished, so this function only suits a store filled with that
    // many records; any other count gives -1, which completed() reports as wrong.
    return rows.size() == kFinished ? ms : -1;
}

double sqliteDelete(const QString &file)
{
    sqlite3 *raw = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &raw);
    QElapsedTimer t;
    t.start();
    // No transaction is open, so the statement commits by itself and the commit is part of the
    // measured time.
    sqlite3_exec(raw, "delete from transcomplete where username = 'bench'", nullptr, nullptr, nullptr);
    const double ms = t.nsecsElapsed() / 1e6;
    sqlite3_close(raw);
    return ms;
}

// The completed list joined to its controller and store without the rest of the application, so a
// request from the page travels to the database and its result comes back to the page by signals.
struct CompletedRig
{
    explicit CompletedRig(const QString &file)
        : db(file)
    {
        tables.setDataBase(&db);
        tables.getTransCompleteTable()->setUserName(QStringLiteral("bench"));
        ctrl.setTable(&tables);
        // The first two connections carry requests from the page to the controller, the other
        // three bring new, removed and cleared rows back. Without the second group the store could
        // change while the page kept its old rows.
        QObject::connect(&page, &FormTransferComplete::signalGetMore, &ctrl, &CtrlTransferComplete::slotGetMore);
        QObject::connect(&page, &FormTransferComplete::signalClearAll, &ctrl, &CtrlTransferComplete::slotClearAll);
        QObject::connect(&ctrl, &CtrlTransferComplete::signalRecvNewData_append, &page, &FormTransferComplete::slotRecvNewData_append);
        QObject::connect(&ctrl, &CtrlTransferComplete::signalRemoveData, &page, &FormTransferComplete::slotRemoveData);
        QObject::connect(&ctrl, &CtrlTransferComplete::signalClearData, &page, &FormTransferComplete::slotClearData);
        page.resize(900, 700);
        page.show();
    }
    // Scrolls to the bottom until the list stops growing.
    int scrollToEnd(int *asks)
    {
        QScrollBar *bar = page.table()->verticalScrollBar();
        tables.getTransCompleteTable()->readFromDataBase();  // the first page, as after login
        // No row count equals -1, so the loop makes at least one pass even when the list is empty.
        int held = -1;
        while (page.model()->rowCount() != held) {
            held = page.model()->rowCount();
            // Lets the view lay out the rows added so far, so that the scroll bar's maximum takes
            // them into account.
            QCoreApplication::processEvents();
            bar->setValue(bar->maximum());
            // setValue() emits nothing if the bar already stands at that value, so the slot is
            // also called directly to make sure that the page hears of the bottom.
            page.slotScrollValueChanged(bar->maximum());
            // Adds to the caller's counter, which must start at 0. The last pass, which finds no
            // more rows, is counted too.
            ++*asks;
        }
        return held;
    }
    // Members are destroyed in reverse order: the page and controller go first, then the tables,
    // and the database last. The pointers handed over in the constructor thus never outlive their
    // targets; keep this order.
    DataBase db;
    TablesProcess tables;
    CtrlTransferComplete ctrl;
    FormTransferComplete page;
};

void completed(int run, const QString &dir)
{
    const QString file = dir + QStringLiteral("/scroll%1.db").arg(run);
    fill(file, kFinished);
    // Runs on the same file before the list does, so the list starts with the file already read
    // once.
    const double reference = sqlitePages(file, 50);
    double ours = 0;
    int asks = 0, held = 0;
    {
        CompletedRig rig(file);
        // The rig is already built and shown, so the time covers only loading and scrolling.
        QElapsedTimer t;
        t.start();
        held = rig.scrollToEnd(&asks);
        ours = t.nsecsElapsed() / 1e6;
    }
    std::printf("run %d: %d finished records, %d held after %d scrolls to the bottom\n", run, kFinished, held, asks);
    line("loaded by scrolling (list, controller, store)", ours, reference);
    check(held == kFinished, "the completed list does not hold every finished record");
    check(reference >= 0, "the reference did not read every record");
}

void clearAll(int run, const QString &dir)
{
    const QString file = dir + QStringLiteral("/clear%1.db").arg(run);
    const QString copy = dir + QStringLiteral("/clear%1-ref.db").arg(run);
    fill(file, kCleared);
    // The reference delete destroys its input, so it works on a copy. The copy is taken after
    // fill() has closed its connections, when all records are committed.
    QFile::copy(file, copy);
    const double reference = sqliteDelete(copy);
    double ours = 0;
    int left = -1, others = -1;
    {
        CompletedRig rig(file);
        // Rows are requested and pending events handled before the clock starts, so that the
        // figure covers clearing and not loading.
        rig.tables.getTransCompleteTable()->slotGetMore(kCleared);
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        // Calls the button's slot directly, so no mouse event is part of the time.
        rig.page.on_m_pushButtonClearAll_clicked();
        ours = t.nsecsElapsed() / 1e6;
        // Adds the rows still on the page to the records still in the store, so 0 means that both
        // are empty.
        left = rig.page.model()->rowCount() + rig.db.readTransCompleteInfo(QStringLiteral("bench"), 10, 0).size();
        others = rig.db.readTransCompleteInfo(QStringLiteral("other"), 1000, 0).size();
    }
    std::printf("run %d: clear all of %d listed records (%d left, %d of another user kept)\n", run, kCleared, left, others);
    line("clear all (list, controller, store)", ours, reference);
    // The 100 are the records fill() adds for the second user; a delete that ignored the user name
    // would fail here even with nothing left.
    check(left == 0 && others == 100, "clear all left records of the user or took another user's");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Turns off debug messages of these two categories, whose printing would otherwise count in
    // the timings.
    QLoggingCategory::setFilterRules(QStringLiteral("korvane.db.debug=false\ndefault.debug=false"));
    // Text that is not a number converts to 0, and max() raises that to one run, as it does for
    // zero or a negative count.
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    // Holds the database files of all runs, each named by its run number, and deletes them when
    // main() returns.
    QTemporaryDir dir;
    std::printf("== uploading list: 50 of 1,000 rows change, beside a bare QAbstractTableModel\n");
    for (int r = 1; r <= runs; ++r)
        updates(r);
    std::printf("== completed list: 5,000 records by scrolling, beside SQLite LIMIT 50 OFFSET n\n");
    for (int r = 1; r <= runs; ++r)
        completed(r, dir.path());
    std::printf("== completed list: clear all of 2,000, beside one DELETE\n");
    for (int r = 1; r <= runs; ++r)
        clearAll(r, dir.path());
    return s_wrong == 0 ? 0 : 1;
}
