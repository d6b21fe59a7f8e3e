/*
 * Hands a cell's percentage to the application style, which draws it as a progress bar with the
 * number on it.
 */
#include "ProgressbarDelegate.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOptionProgressBar>

int ProgressbarDelegate::percentOf(const QModelIndex &index)
{
    // Uses no parent index, so it addresses top-level rows; index must be valid, as its model is
    // dereferenced.
    const QModelIndex same = index.model()->index(index.row(), index.column());
    return same.data(Qt::DisplayRole).toInt();
}

QRect ProgressbarDelegate::barRect(const QRect &cell)
{
    // Takes 28 px off both measures: 120 x 48 leaves 92 x 20.
    return cell.adjusted(14, 14, -14, -14);
}

void ProgressbarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int percent = percentOf(index);
    QStyleOptionProgressBar bar;
    bar.rect = barRect(option.rect);
    bar.minimum = 0;
    bar.maximum = 100;
    bar.progress = percent;
    bar.text = QString::number(percent) + QLatin1Char('%');
    bar.textAlignment = Qt::AlignCenter;
    bar.textVisible = true;
    QApplication::style()->drawControl(QStyle::CE_ProgressBar, &bar, painter, nullptr);
}
