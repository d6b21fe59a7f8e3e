/*
 * Hands the shared sortable header its fixed settings; config() is static because it runs before
 * the base class is constructed.
 */
#include "HeaderViewSkyDrive.h"

HeaderViewSkyDrive::HeaderViewSkyDrive(Qt::Orientation orientation, QWidget *parent)
    : SortableHeaderView(config(), orientation, parent)
{
}

SortableHeaderView::Config HeaderViewSkyDrive::config()
{
    Config c;
    c.sortable = {2, 3, 4};
    c.firstRepainted = 2;
    c.lastRepainted = 4;
    c.box = Box::Drawn;
    c.boxOffsets = QRect(-30, 7, 19, 25);
    return c;
}
