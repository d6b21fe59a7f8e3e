// The farm's 1/1 answer of N rows (default 10000) going into the upload list: each row checked
// against the files the job named, its file looked at, every row stored. Beside it the sqlite3
// program writes the same rows into the same table in one transaction. The job's files are
// D:\ paths of the path map, made in a temporary data home; each figure is one run.

#include "DataBase.h"
#include "FileIDTable.h"
#include "FileUploadTable.h"
#include "Platform.h"
#include "SqliteCli.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

QString windowsPath(int i)
{
    return QStringLiteral("D:\\work\\maps\\%1\\tex_%2.png").arg(i % 50).arg(i, 5, 10, QLatin1Char('0'));
}

// The rows as the intake stored them, written again by the sqlite3 program into a fresh store.
double cliInsert(const QString &dir, const QString &storedDb)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (program.isEmpty())
        return -1;
    QProcess dump;
    dump.start(program, {storedDb, QStringLiteral(".mode insert uploadfile"), QStringLiteral("select * from uploadfile;")});
    if (!dump.waitForFinished(60000) || dump.exitCode() != 0)
        return -1;
    const QString rows = QString::fromUtf8(dump.readAllStandardOutput());
    return benchutil::timeSqliteCli(dir, [&rows](QTextStream &out) { out << rows; });
}

int countRows(const QString &db)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("sqlite3")), {db, QStringLiteral("select count(*) from uploadfile;")});
    p.waitForFinished(60000);
    return p.readAllStandardOutput().trimmed().toInt();
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("KORVANE_REGISTRY_DIR", (home.path() + QStringLiteral("/registry")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;

    // The job's files where the path map puts D:\, and the job and the farm's answer naming them.
    const QString drive = platform::userDataHome() + QStringLiteral("/halvorn/drives/D");
    QJsonArray external;
    QJsonArray answer;
    for (int i = 0; i < rows; ++i) {
        const QString local = drive + QStringLiteral("/work/maps/%1/tex_%2.png").arg(i % 50).arg(i, 5, 10, QLatin1Char('0'));
        QDir().mkpath(QFileInfo(local).absolutePath());
        QFile f(local);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(64 + i % 100, 'x'));
        external.append(QJsonObject{{QStringLiteral("path"), QString()}, {QStringLiteral("file"), windowsPath(i)}});
        answer.append(QJsonObject{{QStringLiteral("id"), 7000000 + i}, {QStringLiteral("farmID"), 1},
                                  {QStringLiteral("path"), windowsPath(i)}});
    }
    const QByteArray job = QJsonDocument(QJsonObject{
        {QStringLiteral("name"), QStringLiteral("bench")},
        {QStringLiteral("commitpath"), QJsonObject{{QStringLiteral("renderfiles"), QStringLiteral("C\\temp\\bench_1\\bench.max")},
                                                   {QStringLiteral("externalfiles"), external}}}}).toJson(QJsonDocument::Compact);

    std::printf("%d rows (job %d bytes)\n", rows, job.size());
    std::printf("%-6s %14s %14s %14s %8s\n", "run", "job taken ms", "intake ms", "sqlite3 ms", "ratio");
    int status = 0;
    for (int run = 1; run <= runs; ++run) {
        QTemporaryDir dir;
        const QString dbFile = dir.path() + QStringLiteral("/qd4_2.db");
        double taken = 0;
        double intake = 0;
        {
            DataBase db(dbFile);
            FileIDTable ids;
            FileUploadTable table(&ids);
            table.setDataBase(&db);
            table.setUserName(QStringLiteral("bench"));
            const QByteArray reply = QJsonDocument(QJsonObject{{QStringLiteral("trans_id"), QStringLiteral("DD%1").arg(run)},
                                                               {QStringLiteral("rows"), answer}})
                                         .toJson(QJsonDocument::Compact);
            QElapsedTimer t;
            t.start();
            table.addCommittedJob(job, run);   // when the 1/1 leaves: the job's own files
            taken = t.nsecsElapsed() / 1e6;
            t.restart();
            table.slotUploadFileAndOrder(reply, run);
            intake = t.nsecsElapsed() / 1e6;
        }
        const int stored = countRows(dbFile);
        const double cli = cliInsert(dir.path(), dbFile);
        const int cliStored = countRows(dir.path() + QStringLiteral("/cli.db"));
        std::printf("%-6d %14.1f %14.1f %14.1f %8.2f\n", run, taken, intake, cli, cli > 0 ? intake / cli : 0.0);
        if (stored != rows || cliStored != rows) {
            std::printf("  stored %d rows, sqlite3 %d rows, expected %d\n", stored, cliStored, rows);
            status = 1;
        }
        std::fflush(stdout);
    }
    return status;
}
