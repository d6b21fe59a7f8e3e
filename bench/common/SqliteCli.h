#pragma once
// The reference the store benchmarks run beside: the sqlite3 program writing the same rows in one
// transaction into a fresh database with the store's own tables.

#include <QString>

#include <functional>

class QTextStream;

namespace benchutil {

// Milliseconds for sqlite3 to run BEGIN, the statements `writeRows` writes, COMMIT; -1 without the
// sqlite3 program or when it fails.
double timeSqliteCli(const QString &dir, const std::function<void(QTextStream &)> &writeRows);

// A text as an SQL literal.
QString sqlQuoted(const QString &text);

} // namespace benchutil
