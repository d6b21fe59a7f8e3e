/*
 * Describes the sorting header to its base class: config() names the sortable sections, the
 * repainted range and a kept box.
 */
#include "HeaderViewOrderOffline.h"

HeaderViewOrderOffline::HeaderViewOrderOffline(Qt::Orientation orientation, QWidget *parent)
    : SortableHeaderView(config(), orientation, parent)
{
}

SortableHeaderView::Config HeaderViewOrderOffline::config()
{
    Config c;
    c.sortable = {1, 3, 7, 8};
    c.firstRepainted = 1;
    c.lastRepainted = 8;
    c.box = Box::Kept;
    c.boxOffsets = QRect();
    return c;
}
