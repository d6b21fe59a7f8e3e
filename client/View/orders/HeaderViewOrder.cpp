/*
 * Gives the shared sortable header a fixed set of column rules; the class adds no behaviour of its
 * own.
 */
#include "HeaderViewOrder.h"

HeaderViewOrder::HeaderViewOrder(Qt::Orientation orientation, QWidget *parent)
    : SortableHeaderView(config(), orientation, parent)
{
}

SortableHeaderView::Config HeaderViewOrder::config()
{
    Config c;
    c.sortable = {2, 8};
    c.firstRepainted = 1;
    c.lastRepainted = 8;
    c.box = Box::Kept;
    c.boxOffsets = QRect();
    return c;
}
