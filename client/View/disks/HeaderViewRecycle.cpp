/*
 * Configures SortableHeaderView for a table that sorts by columns 1 to 3 and has a drawn check box
 * in its header.
 */
#include "HeaderViewRecycle.h"

HeaderViewRecycle::HeaderViewRecycle(Qt::Orientation orientation, QWidget *parent)
    : SortableHeaderView(config(), orientation, parent)
{
}

// Runs while the base class is still being constructed, so it must not use any member.
SortableHeaderView::Config HeaderViewRecycle::config()
{
    Config c;
    c.sortable = {1, 2, 3};
    c.firstRepainted = 1;
    c.lastRepainted = 3;
    c.box = Box::Drawn;
    c.boxOffsets = QRect(-21, 11, 11, 11);
    c.boxChecked = QStringLiteral(":/resources/checkbox/checkbox10");
    c.boxUnchecked = QStringLiteral(":/resources/checkbox/checkbox00");
    c.arrowUp = QStringLiteral(":/resources/sortOrder/排序-向上.png");
    c.arrowDown = QStringLiteral(":/resources/sortOrder/排序-向下.png");
    c.arrowOffsets = QRect(-11, 10, 9, 10);
    c.greyWithoutRows = false;
    return c;
}
