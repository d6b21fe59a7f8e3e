#pragma once
// The common body of the transfer list models: rows of records by value, in list order, each
// with the texts its cells show computed once when the row is built or refreshed. A refresh
// announces only the runs of cells whose content changed; hovering and removals announce colours.
//
// Traits supplies: Msg (the record), kColumns, kNameColumn, kProgressColumn (-1: none),
// kButtonsColumn, kKeepsColoursAtTop, key(msg) (the local id), and cells(msg, speeds) -> Cells.

#include "IdAndSpeed_c.h"
#include "TransferListCells.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <QVector>

namespace TransferRoles {
enum Role {
    ProgressRole = Qt::UserRole + 1,  // int 0..100
    LocalIdRole,                      // the record's local id
    StripRole,                        // int: what the row's button strip depends on
    RowColorRole,                     // QColor of the row (normal or highlighted)
};
}

struct TransferCells_c
{
    QStringList texts;  // one per column (empty for widget columns)
    int percent = 0;
    int strip = 0;      // a strip is rebuilt only when this changes
};

template <typename Traits>
class TransferRowsModel : public QAbstractTableModel
{
public:
    using Msg = typename Traits::Msg;

    explicit TransferRowsModel(QObject *parent = nullptr)
        : QAbstractTableModel(parent)
    {
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_rows.size(); }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : Traits::kColumns;
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= Traits::kColumns)
            return QVariant();
        const Row &row = m_rows.at(index.row());
        const int column = index.column();
        switch (role) {
        case Qt::DisplayRole:
            if (column == Traits::kProgressColumn)
                return row.cells.percent;
            return column == Traits::kButtonsColumn ? QVariant() : QVariant(row.cells.texts.value(column));
        case Qt::ToolTipRole:
            return column == Traits::kNameColumn && Traits::kNameToolTip ? QVariant(Traits::toolTip(row.msg)) : QVariant();
        case Qt::DecorationRole:
            return column == Traits::kNameColumn ? QVariant(icon(Traits::name(row.msg))) : QVariant();
        case Qt::TextAlignmentRole:
            return column == Traits::kNameColumn ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
        case Qt::BackgroundRole:
        case TransferRoles::RowColorRole:
            return rowColor(index.row());
        case TransferRoles::ProgressRole:
            return row.cells.percent;
        case TransferRoles::LocalIdRole:
            return Traits::key(row.msg);
        case TransferRoles::StripRole:
            return row.cells.strip;
        default:
            return QVariant();
        }
    }

    // The speeds the cells take when a row is built or refreshed (the page's public list).
    void setSpeedSource(const QList<IdAndSpeed_c> *speeds) { m_speeds = speeds; }

    void append(const Msg &msg) { insertAt(m_rows.size(), msg); }

    // At the top; the older rows keep their colours (the parity that is white flips with them).
    // The highlight stays where the mouse is: the row now there takes it, the one pushed down
    // from there returns to its normal colour.
    void prepend(const Msg &msg)
    {
        m_evenRowsWhite = !m_evenRowsWhite;
        insertAt(0, msg);
        if (m_hoverRow >= 0) {
            announceColour(m_hoverRow);
            announceColour(m_hoverRow + 1);
        }
    }

    // Refreshes the row with the record's key; false when no row has it.
    bool change(const Msg &msg)
    {
        const int at = indexOfKey(Traits::key(msg));
        if (at < 0)
            return false;
        Row fresh = makeRow(msg);
        Row &old = m_rows[at];
        QVector<bool> changed(Traits::kColumns, false);
        for (int c = 0; c < Traits::kColumns; ++c)
            changed[c] = old.cells.texts.value(c) != fresh.cells.texts.value(c);
        if (Traits::kProgressColumn >= 0)
            changed[Traits::kProgressColumn] = old.cells.percent != fresh.cells.percent;
        changed[Traits::kButtonsColumn] = old.cells.strip != fresh.cells.strip;
        changed[Traits::kNameColumn] = changed[Traits::kNameColumn] || Traits::name(old.msg) != Traits::name(msg);
        old = fresh;
        for (int c = 0; c < Traits::kColumns;) {
            if (!changed[c]) {
                ++c;
                continue;
            }
            int end = c;
            while (end + 1 < Traits::kColumns && changed[end + 1])
                ++end;
            QVector<int> roles{Qt::DisplayRole};
            if (Traits::kProgressColumn >= c && Traits::kProgressColumn <= end)
                roles << TransferRoles::ProgressRole;
            if (end >= Traits::kButtonsColumn && c <= Traits::kButtonsColumn)
                roles << TransferRoles::StripRole;
            emit dataChanged(index(at, c), index(at, end), roles);
            c = end + 1;
        }
        return true;
    }

    bool removeByKey(int key)
    {
        const int at = indexOfKey(key);
        if (at < 0)
            return false;
        beginRemoveRows(QModelIndex(), at, at);
        m_rows.removeAt(at);
        if (m_hoverRow == at)
            m_hoverRow = -1;
        else if (m_hoverRow > at)
            --m_hoverRow;
        endRemoveRows();
        // The rows below changed parity. A list that keeps its colours on inserts at the top keeps
        // them on removals there too (clear all removes from the top); elsewhere the rows below
        // take the colours of their new places, so that the alternation has no break.
        if (at == 0 && Traits::kKeepsColoursAtTop) {
            m_evenRowsWhite = !m_evenRowsWhite;
            return true;
        }
        if (at < m_rows.size())
            emit dataChanged(index(at, 0), index(m_rows.size() - 1, Traits::kColumns - 1),
                             {Qt::BackgroundRole, TransferRoles::RowColorRole});
        return true;
    }

    void clear()
    {
        if (m_rows.isEmpty())
            return;
        beginResetModel();
        m_rows.clear();
        m_hoverRow = -1;
        endResetModel();
    }

    int indexOfKey(int key) const
    {
        for (int i = 0; i < m_rows.size(); ++i) {
            if (Traits::key(m_rows.at(i).msg) == key)
                return i;
        }
        return -1;
    }
    Msg record(int row) const { return m_rows.at(row).msg; }
    QList<Msg> records() const
    {
        QList<Msg> out;
        out.reserve(m_rows.size());
        for (const Row &row : m_rows)
            out.append(row.msg);
        return out;
    }

    QColor rowColor(int row) const
    {
        return row == m_hoverRow ? TransferListCells::hoverRowColor() : TransferListCells::normalRowColor(row, m_evenRowsWhite);
    }
    int hoverRow() const { return m_hoverRow; }
    // Highlights one row (the previous one returns to its normal colour); leaving the table keeps it.
    void setHoverRow(int row)
    {
        if (row < 0 || row >= m_rows.size() || row == m_hoverRow)
            return;
        const int previous = m_hoverRow;
        m_hoverRow = row;
        announceColour(previous);
        announceColour(row);
    }

private:
    struct Row
    {
        Msg msg;
        TransferCells_c cells;
    };

    Row makeRow(const Msg &msg) const
    {
        static const QList<IdAndSpeed_c> none;
        return Row{msg, Traits::cells(msg, m_speeds ? *m_speeds : none)};
    }

    void insertAt(int at, const Msg &msg)
    {
        beginInsertRows(QModelIndex(), at, at);
        m_rows.insert(at, makeRow(msg));
        endInsertRows();
    }

    void announceColour(int row)
    {
        if (row >= 0 && row < m_rows.size())
            emit dataChanged(index(row, 0), index(row, Traits::kColumns - 1), {Qt::BackgroundRole, TransferRoles::RowColorRole});
    }

    // Icons are looked up once per picture.
    static QIcon icon(const QString &name)
    {
        static QHash<QString, QIcon> cache;
        const QString path = TransferListCells::fileTypeIcon(name);
        auto it = cache.find(path);
        if (it == cache.end())
            it = cache.insert(path, QIcon(path));
        return it.value();
    }

    QList<Row> m_rows;
    const QList<IdAndSpeed_c> *m_speeds = nullptr;
    int m_hoverRow = -1;
    bool m_evenRowsWhite = true;
};
