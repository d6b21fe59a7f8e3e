/*
 * Serves the header cells and switches a table between its page rows and one text row. A text
 * change goes through changeShown because the row count changes with it, while a hover change
 * repaints two rows at most through announceRow.
 */
#include "PageRowsModel.h"

PageRowsModel::PageRowsModel(int columns, int leftAligned, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(columns)
    , m_leftAligned(leftAligned)
{
}

QVariant PageRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_labels.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_labels.at(section);
    if (role == Qt::TextAlignmentRole)
        return section == m_leftAligned ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    return QVariant();
}

void PageRowsModel::setHeaderLabels(const QStringList &labels)
{
    m_labels = labels;
    emit headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
}

void PageRowsModel::setSpanText(const QString &text)
{
    if (text == m_spanText)
        return;
    // With 20 rows shown, a text removes rows 1 to 19 and repaints row 0; an empty text brings the
    // page's count back.
    changeShown(text.isEmpty() ? pageRowCount() : 1, [&] {
        m_spanText = text;
        m_hoverRow = -1;
    });
}

void PageRowsModel::setHoverRow(int row)
{
    if (row == m_hoverRow)
        return;
    const int previous = m_hoverRow;
    // A row outside the page, or any row under the text row, becomes -1, which announceRow
    // ignores.
    m_hoverRow = (row >= 0 && row < pageRowCount() && !showsSpan()) ? row : -1;
    announceRow(previous);
    announceRow(m_hoverRow);
}

void PageRowsModel::announceRow(int row)
{
    if (!showsSpan() && row >= 0 && row < m_shown)
        emit dataChanged(index(row, 0), index(row, m_columns - 1), {Qt::DecorationRole, Qt::BackgroundRole});
}
