/*
 * Hands the base header one fixed configuration; config() is static because it runs before the
 * object is constructed.
 */
#include "HeaderViewSubJobList.h"

HeaderViewSubJobList::HeaderViewSubJobList(Qt::Orientation orientation, QWidget *parent)
    : SortableHeaderView(config(), orientation, parent)
{
}

SortableHeaderView::Config HeaderViewSubJobList::config()
{
    Config c;
    c.sortable = {1, 2, 3, 4, 5, 6, 7};
    c.firstRepainted = 0;
    c.lastRepainted = 7;
    c.box = Box::Kept;
    return c;
}
