// A pushed render result of N files (default 5000) going into the download queue: the push packet
// through the main-window controller (every row checked against the queue and the store, its
// local path made below ResultDir/<user>/, all rows stored in one step), beside the sqlite3
// program writing the same rows in one transaction. Runs in a temporary folder with a private
// registry; prints one line per figure and the ratio.

#include "CommonFunc.h"
#include "CtrlMainWindow.h"
#include "DataBase.h"
#include "FileDownloadTable.h"
#include "PackageHead.h"
#include "QtRegistry.h"
#include "SqliteCli.h"
#include "TablesProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

QString rowPath(int i)
{
    return QStringLiteral("house/frames/frame_%1.exr").arg(i, 5, 10, QLatin1Char('0'));
}

QByteArray pushBody(int rows)
{
    QByteArray body = "{\"farmID\":1,\"rows\":[";
    for (int i = 0; i < rows; ++i) {
        if (i)
            body += ',';
        body += "{\"id\":" + QByteArray::number(9000000000000LL + i) + ",\"path\":\"" + rowPath(i).toUtf8() + "\"}";
    }
    return body + "]}";
}

double cliInsert(const QString &dir, const QString &results, int rows)
{
    return benchutil::timeSqliteCli(dir, [&results, rows](QTextStream &s) {
        for (int i = 0; i < rows; ++i) {
            const QString local = results + QStringLiteral("/bench/") + rowPath(i);
            s << "replace into downloadfile(username,localpath,id,filename,hash,filesize,status,createtime,"
                 "completetime,type,onoroff,farmId,error) values('bench','" << local << "'," << (9000000000000LL + i) << ",'"
              << local.section(QLatin1Char('/'), -1) << "','',0,0,'2016-01-01 00:00:00','',1,0,1,0);\n";
        }
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("korvane.db.debug=false\ndefault.debug=false"));
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
    QTemporaryDir dir;
    qputenv("KORVANE_REGISTRY_DIR", (dir.path() + QStringLiteral("/registry")).toLocal8Bit());
    QDir().mkpath(dir.path() + QStringLiteral("/registry"));
    const QString results = dir.path() + QStringLiteral("/results");
    platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("AutoSendResult"),
                             QStringLiteral("1"));
    platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("ResultDir"), results);

    DataBase db(dir.path() + QStringLiteral("/qd4_2.db"));
    TablesProcess tables;
    tables.setDataBase(&db);
    tables.getFileDownloadTable()->setUserName(QStringLiteral("bench"));
    CtrlMainWindow ctrl;
    ctrl.setTable(&tables);
    ctrl.setUserName(QStringLiteral("bench"));
    const QByteArray packet = buildReplyPacket(0, 0, 1, 100, 0, 0, pushBody(rows));

    // The controller logs every row as the daily log would; that cost is part of the figure.
    QElapsedTimer t;
    t.start();
    ctrl.slotRecvData(packet);
    const double pushMs = t.nsecsElapsed() / 1e6;
    const bool all = db.getDownloadState(QStringLiteral("bench"), results + QStringLiteral("/bench/") + rowPath(rows - 1), 1) == 0;
    const double cliMs = cliInsert(dir.path(), results, rows);

    std::printf("rows: %d (all queued: %s)\n", rows, all ? "yes" : "NO");
    std::printf("%-52s %10.3f ms\n", "result push through the controller", pushMs);
    if (cliMs < 0) {
        std::printf("sqlite3 program: not found or failed\n");
        return 1;
    }
    std::printf("%-52s %10.3f ms\n", "sqlite3 program, one transaction", cliMs);
    std::printf("ratio (push / sqlite3): %.2f\n", pushMs / cliMs);
    return all ? 0 : 1;
}
