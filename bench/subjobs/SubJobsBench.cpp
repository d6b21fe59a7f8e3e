// Figures of the sub-job panel and the preview, each beside a plain reference in the same run:
//  - 1,000 fills of a 30-row sub-job page (the panel, shown and repainted after each fill), beside
//    a bare QTableWidget filled with the same cells and repainted the same way;
//  - a 10,000-sub-job order paged end to end (each page's reply through the list controller and
//    the sub-job table into the panel), beside the same rows read page by page by the sqlite3
//    program with LIMIT 30 OFFSET n;
//  - an 8000 x 8000 PNG decoded as the preview does (size check, then the image), beside
//    pngtopnm on the same file.
// Usage: bench_subjobs [runs] (default 3). Shows the windows on the environment's platform
// (QT_QPA_PLATFORM=offscreen, or under xvfb-run).

#include "CtrlSubJobList_online.h"
#include "FormSubJobList_online.h"
#include "PackageHead.h"
#include "PreviewPicture.h"
#include "SubJobListModel.h"
#include "SubJobTable.h"
#include "TablesProcess.h"

#include "BenchFigures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QProcess>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kFills = 1000, kPageRows = 30, kOrderRows = 10000, kSide = 8000;
const QString kOrder = QStringLiteral("DD20240301001");

using benchutil::median;

void line(const char *what, double ours, double reference) { benchutil::ratioLine(what, ours, reference, 46); }

RecvOrderSubJob_c subJob(qint64 i)
{
    RecvOrderSubJob_c s;
    s.id = Q_INT64_C(4000000000) + i;
    s.job_id = Q_INT64_C(8000000000001);
    s.frame_from = i + 1;
    s.frame_to = i + 1;
    s.status = int(i % 6);
    s.seconds = 61 * i;
    s.start_time = QStringLiteral("2024-03-01 10:00:00");
    s.end_time = QStringLiteral("2024-03-01 11:00:00");
    s.camera = QStringLiteral("Camera%1").arg(i % 3 + 1, 3, 10, QLatin1Char('0'));
    s.download_state = QStringLiteral("未下载");
    s.orderNum = kOrder;
    return s;
}

// ---- 1. page fills ----

// Two pages the fills take turns with.
QList<QList<RecvOrderSubJob_c>> twoPages()
{
    QList<QList<RecvOrderSubJob_c>> pages{{}, {}};
    for (int i = 0; i < kPageRows; ++i) {
        pages[0] << subJob(i);
        pages[1] << subJob(i + kPageRows);
    }
    return pages;
}

double fillPanel(int fills)
{
    FormSubJobList_online panel;
    panel.resize(900, 1400);
    panel.show();
    const QList<QList<RecvOrderSubJob_c>> pages = twoPages();
    QElapsedTimer t;
    t.start();
    for (int f = 0; f < fills; ++f) {
        panel.slotRecvData(pages.at(f % 2), 60, f % 2 + 1, -1, false, kOrder);
        panel.table()->viewport()->repaint();
    }
    return t.nsecsElapsed() / 1e6;
}

double fillBareTable(int fills)
{
    QTableWidget table(kPageRows, SubJobListModel::ColumnCount);
    table.resize(900, 1400);
    table.show();
    const QList<QList<RecvOrderSubJob_c>> pages = twoPages();
    QElapsedTimer t;
    t.start();
    for (int f = 0; f < fills; ++f) {
        const QList<RecvOrderSubJob_c> &page = pages.at(f % 2);
        table.clearContents();
        for (int r = 0; r < page.size(); ++r) {
            const RecvOrderSubJob_c &s = page.at(r);
            const QString cells[] = {QString(), s.maya_layer, s.camera, SubJobListModel::framesText(s),
                                     SubJobListModel::stateText(s.status), s.start_time, s.end_time,
                                     SubJobListModel::renderTimeText(s.seconds), s.download_state};
            for (int c = 0; c < SubJobListModel::ColumnCount; ++c)
                table.setItem(r, c, new QTableWidgetItem(cells[c]));
        }
        table.viewport()->repaint();
    }
    return t.nsecsElapsed() / 1e6;
}

// ---- 2. a 10,000-sub-job order, page by page ----

QJsonObject row(qint64 i)
{
    const RecvOrderSubJob_c s = subJob(i);
    return QJsonObject{{QStringLiteral("id"), s.id},          {QStringLiteral("job_id"), s.job_id},
                       {QStringLiteral("frame_from"), s.frame_from}, {QStringLiteral("frame_to"), s.frame_to},
                       {QStringLiteral("status"), s.status},  {QStringLiteral("seconds"), s.seconds},
                       {QStringLiteral("start_time"), s.start_time}, {QStringLiteral("end_time"), s.end_time},
                       {QStringLiteral("camera"), s.camera},  {QStringLiteral("download_state"), s.download_state},
                       {QStringLiteral("orderNum"), s.orderNum}};
}

// The replies as the farm sends them, built before the clock starts.
QList<QByteArray> pageReplies(int sn)
{
    QList<QByteArray> replies;
    const int pages = (kOrderRows + kPageRows - 1) / kPageRows;
    for (int p = 0; p < pages; ++p) {
        QJsonArray rows;
        for (int i = p * kPageRows; i < qMin(kOrderRows, (p + 1) * kPageRows); ++i)
            rows.append(row(i));
        const QJsonObject body{{QStringLiteral("targetId"), QStringLiteral("-1")}, {QStringLiteral("page"), p + 1},
                               {QStringLiteral("total"), kOrderRows}, {QStringLiteral("rows"), rows}};
        replies << buildReplyPacket(sn, 0, 1, 4, 0, 0, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
    return replies;
}

double pageThroughPanel(const QList<QByteArray> &replies, int sn, int *lastPage)
{
    TablesProcess tables;
    CtrlSubJobList_online ctrl;
    ctrl.setTable(&tables);
    FormSubJobList_online panel;
    panel.resize(900, 1400);
    panel.show();
    QObject::connect(&ctrl, &CtrlSubJobList_online::signalRecvData_SubJobList, &panel, &FormSubJobList_online::slotRecvData);
    QElapsedTimer t;
    t.start();
    for (const QByteArray &reply : replies) {
        // Each page answers a request of its own: an answer is taken once, for the request awaited.
        tables.getSubJobTable()->setSn_SubJobList_Online(sn);
        ctrl.slotRecvSubJobData(reply);
        panel.table()->viewport()->repaint();
    }
    const double ms = t.nsecsElapsed() / 1e6;
    *lastPage = panel.currentPage();
    return ms;
}

// The sqlite3 program reading the same pages from a table of the same rows (written before).
double pageThroughSqlite(const QString &dir)
{
    const QString db = dir + QStringLiteral("/subjobs.db");
    QFile::remove(db);
    {
        QFile sql(dir + QStringLiteral("/fill.sql"));
        sql.open(QIODevice::WriteOnly);
        QTextStream out(&sql);
        out << "CREATE TABLE subjobs(id INTEGER PRIMARY KEY, job_id INTEGER, frame_from INTEGER, frame_to INTEGER, status INTEGER,"
               " seconds INTEGER, start_time TEXT, end_time TEXT, camera TEXT, download_state TEXT, orderNum TEXT);\nBEGIN;\n";
        for (int i = 0; i < kOrderRows; ++i) {
            const RecvOrderSubJob_c s = subJob(i);
            out << "INSERT INTO subjobs VALUES(" << s.id << ',' << s.job_id << ',' << s.frame_from << ',' << s.frame_to << ','
                << s.status << ',' << s.seconds << ",'" << s.start_time << "','" << s.end_time << "','" << s.camera << "','"
                << s.download_state << "','" << s.orderNum << "');\n";
        }
        out << "COMMIT;\n";
    }
    QProcess fill;
    fill.setStandardInputFile(dir + QStringLiteral("/fill.sql"));
    fill.start(QStringLiteral("sqlite3"), {db});
    if (!fill.waitForFinished(60000) || fill.exitCode() != 0)
        return -1;
    {
        QFile sql(dir + QStringLiteral("/pages.sql"));
        sql.open(QIODevice::WriteOnly);
        QTextStream out(&sql);
        for (int offset = 0; offset < kOrderRows; offset += kPageRows)
            out << "SELECT * FROM subjobs ORDER BY id LIMIT " << kPageRows << " OFFSET " << offset << ";\n";
    }
    QProcess read;
    read.setStandardInputFile(dir + QStringLiteral("/pages.sql"));
    read.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    read.start(QStringLiteral("sqlite3"), {db});
    if (!read.waitForFinished(60000) || read.exitCode() != 0)
        return -1;
    return t.nsecsElapsed() / 1e6;
}

// ---- 3. an 8000 x 8000 picture ----

QByteArray bigPng(const QString &path)
{
    QImage image(kSide, kSide, QImage::Format_RGB32);
    for (int y = 0; y < kSide; ++y) {
        auto *scan = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < kSide; ++x)
            scan[x] = qRgb((x * 7 + y) & 255, (y * 3) & 255, (x ^ y) & 255);
    }
    image.save(path, "PNG");
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

double decodeAsPreview(const QByteArray &bytes, QSize *size)
{
    QElapsedTimer t;
    t.start();
    const QImage image = previewpicture::decode(bytes);
    const double ms = t.nsecsElapsed() / 1e6;
    *size = image.size();
    return ms;
}

double pngtopnm(const QString &path)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("pngtopnm"), {path});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return -1;
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 3;
    QTemporaryDir dir;
    std::printf("bench_subjobs, %d runs, medians\n", runs);

    std::vector<double> panel, bare;
    for (int r = 0; r < runs; ++r) {
        panel.push_back(fillPanel(kFills));
        bare.push_back(fillBareTable(kFills));
    }
    line("1,000 fills of a 30-row page (QTableWidget)", median(panel), median(bare));

    const int sn = 77;
    const QList<QByteArray> replies = pageReplies(sn);
    std::vector<double> paged, sqlite;
    int lastPage = 0;
    for (int r = 0; r < runs; ++r) {
        paged.push_back(pageThroughPanel(replies, sn, &lastPage));
        sqlite.push_back(pageThroughSqlite(dir.path()));
    }
    if (lastPage != replies.size())
        std::printf("  (the panel ended on page %d of %d)\n", lastPage, int(replies.size()));
    line("10,000 sub-jobs paged (sqlite3 LIMIT/OFFSET)", median(paged), median(sqlite));

    const QString png = dir.path() + QStringLiteral("/big.png");
    const QByteArray bytes = bigPng(png);
    std::vector<double> decoded, reference;
    QSize size;
    for (int r = 0; r < runs; ++r) {
        decoded.push_back(decodeAsPreview(bytes, &size));
        reference.push_back(pngtopnm(png));
    }
    if (size != QSize(kSide, kSide))
        std::printf("  (the preview decoded %dx%d)\n", size.width(), size.height());
    line("8000 x 8000 PNG decoded (pngtopnm)", median(decoded), median(reference));
    // A reference that did not run (-1) or a panel that did not page or decode it all fails the run.
    const auto failed = [](const std::vector<double> &v) { return std::any_of(v.begin(), v.end(), [](double x) { return x < 0; }); };
    return failed(sqlite) || failed(reference) || lastPage != replies.size() || size != QSize(kSide, kSide) ? 1 : 0;
}
