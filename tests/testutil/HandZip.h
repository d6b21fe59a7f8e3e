#pragma once
// ZIP archives written byte by byte, for workbooks no spreadsheet writes: entries whose headers
// declare another size than their data inflates to. An entry's data is raw deflate made of pieces,
// each compressed on its own and ending on a byte boundary, so a piece may be repeated: a file of
// megabytes that inflates to a hundred times that is written in milliseconds.

#include <QByteArray>
#include <QString>
#include <QVector>

namespace handzip {

struct Entry
{
    QByteArray name;
    QByteArray deflated;       // raw deflate
    quint32 crc = 0;           // of what it inflates to
    quint64 size = 0;          // what it inflates to
    qint64 declaredSize = -1;  // what its headers say; -1: the truth
};

// head once, body `repeats` times, tail once.
Entry entry(const QByteArray &name, const QByteArray &head, const QByteArray &body, qint64 repeats,
            const QByteArray &tail);
inline Entry entry(const QByteArray &name, const QByteArray &text)
{
    return entry(name, text, QByteArray(), 0, QByteArray());
}
// The entries with their local headers, the central directory and its end record.
bool write(const QString &path, const QVector<Entry> &entries);

// An .xlsx of one sheet "S" around the given worksheet part; the other parts are honest.
QVector<Entry> workbookAround(const Entry &sheet);

} // namespace handzip
