#pragma once
// Draws a cell that holds a percentage as the style's progress bar with "N%" on it, 14 px inside
// the cell on every side. No list installs it: the transfer lists draw their own progress cell.

#include <QStyledItemDelegate>

class ProgressbarDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The cell's display data as a whole number (0 for anything else) and the bar's rectangle.
    static int percentOf(const QModelIndex &index);
    static QRect barRect(const QRect &cell);
};
