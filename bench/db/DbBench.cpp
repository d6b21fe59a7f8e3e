// Figures of the local store and the download queue model:
//  - N upload rows and N download rows written through the store's batch writers, beside the
//    sqlite3 program inserting the same rows in one transaction;
//  - a download queue of N waiting rows: the time until the model holds them all (its own
//    paging of 20 more rows per refill, and one large page), and the cost of one refill tick.
// Runs in a temporary folder; prints one line per figure.

#include "DataBase.h"
#include "FileDownloadTable.h"
#include "FileIDTable.h"
#include "SqliteCli.h"
#include "TablesProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

FileUploadMsg_c upload(int i)
{
    FileUploadMsg_c m;
    m.username = QStringLiteral("bench");
    m.ordernum = QStringLiteral("T%1").arg(i / 100);
    m.uploadpath = QStringLiteral("\\scene\\maps\\file_%1.png").arg(i);
    m.localpath = QStringLiteral("/home/bench/scene/maps/file_%1.png").arg(i);
    m.filename = QStringLiteral("file_%1.png").arg(i);
    m.status = 1;
    m.filesize = 1000 + i;
    m.uploadFileId = i;
    m.farmId = 1;
    m.createtime = QStringLiteral("2016-01-01 00:00:00");
    return m;
}

FileDownloadMsg_c download(int i)
{
    FileDownloadMsg_c m;
    m.username = QStringLiteral("bench");
    m.localpath = QStringLiteral("/home/bench/results/frame_%1.exr").arg(i, 5, 10, QLatin1Char('0'));
    m.id = 100000 + i;
    m.filename = QStringLiteral("frame_%1.exr").arg(i, 5, 10, QLatin1Char('0'));
    m.status = 0;
    m.filesize = 5000 + i;
    m.farmId = 1;
    m.createtime = QStringLiteral("2016-01-01 %1:%2:%3")
                       .arg(i / 3600 % 24, 2, 10, QLatin1Char('0'))
                       .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                       .arg(i % 60, 2, 10, QLatin1Char('0'));
    return m;
}

QString quoted(const QString &s)
{
    return benchutil::sqlQuoted(s);
}

void report(const char *what, double ms, int rows)
{
    std::printf("%-58s %10.3f ms  %10.0f rows/s\n", what, ms, rows > 0 && ms > 0 ? rows * 1000.0 / ms : 0.0);
    std::fflush(stdout);
}

// The same rows through the sqlite3 program, one transaction, into a fresh copy of the schema. The
// columns are named: a column the store adds later keeps its default here as it does in the store.
double cliInsert(const QString &dir, int rows)
{
    return benchutil::timeSqliteCli(dir, [rows](QTextStream &s) {
        for (int i = 0; i < rows; ++i) {
            const FileUploadMsg_c u = upload(i);
            s << "replace into uploadfile(username,localpath,uploadpath,filename,hash,filesize,ordernum,projectnum,"
                 "numtype,status,createtime,completetime,uploadFileId,storageFileId,farmId,error) values(" << quoted(u.username) << ',' << quoted(u.localpath) << ','
              << quoted(u.uploadpath) << ',' << quoted(u.filename) << ",''," << u.filesize << ',' << quoted(u.ordernum)
              << ",''," << u.numtype << ',' << u.status << ',' << quoted(u.createtime) << ",''," << u.uploadFileId
              << ",-1," << u.farmId << ",0);\n";
            const FileDownloadMsg_c d = download(i);
            s << "replace into downloadfile(username,localpath,id,filename,hash,filesize,status,createtime,"
                 "completetime,type,onoroff,farmId,error) values(" << quoted(d.username) << ',' << quoted(d.localpath) << ','
              << d.id << ',' << quoted(d.filename) << ",''," << d.filesize << ',' << d.status << ','
              << quoted(d.createtime) << ",''," << d.type << ',' << d.onoroff << ',' << d.farmId << ",0);\n";
        }
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("korvane.db.debug=false\ndefault.debug=false"));
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    QTemporaryDir dir;

    QList<FileUploadMsg_c> ups;
    QList<FileDownloadMsg_c> downs;
    for (int i = 0; i < rows; ++i) {
        ups << upload(i);
        downs << download(i);
    }

    DataBase db(dir.path() + QStringLiteral("/qd4_2.db"));
    QElapsedTimer t;
    t.start();
    db.saveUploadFilesInfo(ups);
    const double upMs = t.nsecsElapsed() / 1e6;
    t.restart();
    db.saveDownloadFilesInfo(downs);
    const double downMs = t.nsecsElapsed() / 1e6;
    const double cliMs = cliInsert(dir.path(), rows);

    std::printf("rows: %d uploads, %d downloads\n", rows, rows);
    report("store: uploads in batches (commit every 100 rows)", upMs, rows);
    report("store: downloads in one batch", downMs, rows);
    report("store: both", upMs + downMs, 2 * rows);
    if (cliMs >= 0)
        report("sqlite3 program: both, one transaction", cliMs, 2 * rows);
    else {
        std::printf("sqlite3 program: not found or failed\n");
        return 1;
    }

    // The download queue over those rows, all waiting.
    TablesProcess tables;
    tables.setDataBase(&db);
    FileDownloadTable *queue = tables.m_pFileDownloadTable;
    queue->setUserName(QStringLiteral("bench"));

    t.restart();
    int refills = 0;
    while (queue->getMsgList().size() < rows) {
        const int before = queue->getMsgList().size();
        queue->readFromDataBase();  // its own page: 20 more than held, from the first row
        ++refills;
        if (queue->getMsgList().size() == before)
            break;
    }
    const double pagedMs = t.nsecsElapsed() / 1e6;
    std::printf("download queue: %d rows held after %d refills\n", queue->getMsgList().size(), refills);
    int status = 0;
    if (queue->getMsgList().size() != rows) {
        std::printf("  WRONG: the refills held %d of %d rows\n", queue->getMsgList().size(), rows);
        status = 1;
    }
    report("download queue: filled by its own refills (+20 each)", pagedMs, rows);

    t.restart();
    const int ticks = 1000;
    for (int i = 0; i < ticks; ++i)
        queue->timeout();
    report("download queue: one refill tick, all rows held (avg)", t.nsecsElapsed() / 1e6 / ticks, 0);

    t.restart();
    queue->readFromDataBase();
    report("download queue: one refill request with all rows held", t.nsecsElapsed() / 1e6, rows);

    queue->clearMsg();
    t.restart();
    queue->slotGetMore(rows);
    report("download queue: filled by one page (slotGetMore)", t.nsecsElapsed() / 1e6, rows);
    if (queue->getMsgList().size() != rows) {
        std::printf("  WRONG: one page held %d of %d rows\n", queue->getMsgList().size(), rows);
        status = 1;
    }
    return status;
}
