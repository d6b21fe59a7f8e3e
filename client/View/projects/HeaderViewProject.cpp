/*
 * Configures the base header so that sections 0 to 5 both sort and repaint, with no select-all
 * box.
 */
#include "HeaderViewProject.h"

HeaderViewProject::HeaderViewProject(Qt::Orientation orientation, QWidget *parent)
    : SortableHeaderView(config(), orientation, parent)
{
}

SortableHeaderView::Config HeaderViewProject::config()
{
    Config c;
    c.sortable = {0, 1, 2, 3, 4, 5};
    c.firstRepainted = 0;
    c.lastRepainted = 5;
    c.box = Box::None;
    c.boxOffsets = QRect();
    return c;
}
