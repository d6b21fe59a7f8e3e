#pragma once
// The one text row a list model shows across the whole table (refreshing, nothing found): its
// text in the first cell, centred, and the span role set; nothing in the rows below it.

#include <QModelIndex>
#include <QString>
#include <QVariant>

inline QVariant spanRowData(const QModelIndex &index, int role, const QString &text, int spanRole)
{
    if (index.row() != 0)
        return QVariant();
    if (role == Qt::DisplayRole && index.column() == 0)
        return text;
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == spanRole)
        return true;
    return QVariant();
}
