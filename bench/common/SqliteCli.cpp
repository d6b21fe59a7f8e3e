/*
 * Writes the rows to a script file first, then times sqlite3 reading it as standard input, so
 * generating the rows stays out of the figure.
 */
#include "SqliteCli.h"

#include "DataBase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

namespace benchutil {

double timeSqliteCli(const QString &dir, const std::function<void(QTextStream &)> &writeRows)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (program.isEmpty())
        return -1;
    // The braces on the next line destroy the store's object before sqlite3 opens the same file.
    const QString file = dir + QStringLiteral("/cli.db");
    { DataBase schema(file); }  // the same tables, made by the store
    const QString sqlFile = dir + QStringLiteral("/insert.sql");
    QFile out(sqlFile);
    if (!out.open(QIODevice::WriteOnly))
        return -1;
    QTextStream s(&out);
    s.setCodec("UTF-8");
    s << "BEGIN;\n";
    writeRows(s);
    s << "COMMIT;\n";
    // The stream buffers its text; this puts it into the file before close.
    s.flush();
    out.close();
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setStandardInputFile(sqlFile);
    p.start(program, {file});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return -1;
    return t.nsecsElapsed() / 1e6;
}

QString sqlQuoted(const QString &text)
{
    // Doubling each quote keeps it inside the literal: it's becomes 'it''s'.
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

} // namespace benchutil
