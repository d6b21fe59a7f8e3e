#pragma once
// A page of rows in a fixed set of columns, with the one text row that can stand in for them
// (refreshing, nothing found) and the row under the mouse. The view keeps its rows: a change of
// page or of text row removes or inserts only the rows that differ in number and repaints the
// others, instead of resetting the whole table.

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

class PageRowsModel : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_shown; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_columns; }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setHeaderLabels(const QStringList &labels);
    // One row spanning the table with the text; an empty text shows the rows again.
    void setSpanText(const QString &text);
    bool showsSpan() const { return !m_spanText.isEmpty(); }
    QString spanText() const { return m_spanText; }
    int hoverRow() const { return m_hoverRow; }
    void setHoverRow(int row);

protected:
    // `leftAligned`: the one header section aligned left, the others centred.
    PageRowsModel(int columns, int leftAligned, QObject *parent);
    // The rows of the page, whether or not the text row stands in for them.
    virtual int pageRowCount() const = 0;
    // Repaints a row's picture and colour (the mark, the mouse).
    void announceRow(int row);
    // Runs `change` (which sets the new rows or text row) between the removal of the rows the new
    // count no longer has and the insertion of those it adds: rows go while they still hold the
    // old cells and come after the kept ones hold the new. The text row and the mouse's row are
    // cleared unless `change` sets them.
    template <typename Change>
    void changeShown(int newCount, Change change)
    {
        const int oldCount = m_shown;
        if (newCount < oldCount) {
            beginRemoveRows(QModelIndex(), newCount, oldCount - 1);
            m_shown = newCount;
            endRemoveRows();
        }
        change();
        const int kept = qMin(oldCount, newCount);
        if (kept > 0)
            emit dataChanged(index(0, 0), index(kept - 1, m_columns - 1));
        if (newCount > oldCount) {
            beginInsertRows(QModelIndex(), oldCount, newCount - 1);
            m_shown = newCount;
            endInsertRows();
        }
    }

    QString m_spanText;
    int m_hoverRow = -1;

private:
    const int m_columns;
    const int m_leftAligned;
    QStringList m_labels;
    int m_shown = 0;  // the rows the view knows of
};
