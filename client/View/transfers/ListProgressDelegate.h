#pragma once
// Draws the percentage of a transfer or order row as the list-style progress cell: a rounded bar
// of 100 x 16 centred in the cell, filled to the percentage, the number and "%" in its middle.
// Drawn by the view from the model's data, so a progress change repaints one cell and builds no
// widget.

#include <QStyledItemDelegate>

class ListProgressDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // role: where the percentage is read; barWidth 0 stretches the bar over the cell (less 4 px).
    explicit ListProgressDelegate(int role, int barWidth = 100, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The bar's rectangle inside a cell.
    QRect barRect(const QRect &cell) const;

private:
    int m_role;
    int m_barWidth;
};
