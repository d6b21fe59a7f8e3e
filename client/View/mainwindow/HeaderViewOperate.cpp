/*
 * Passes the base header a fixed configuration; config() is static because it runs before the base
 * part exists.
 */
#include "HeaderViewOperate.h"

HeaderViewOperate::HeaderViewOperate(Qt::Orientation orientation, QWidget *parent)
    : SortableHeaderView(config(), orientation, parent)
{
}

SortableHeaderView::Config HeaderViewOperate::config()
{
    Config c;
    c.sortable = {0, 1, 2, 3, 4, 5, 6};
    c.firstRepainted = 0;
    c.lastRepainted = 6;
    c.box = Box::None;
    c.boxOffsets = QRect();
    return c;
}
