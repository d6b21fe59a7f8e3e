#pragma once
// The online order table's header: sorts by order number (2) and commit time (8); keeps the
// select-all state for the page without drawing a box.

#include "SortableHeaderView.h"

class HeaderViewOrder : public SortableHeaderView
{
    Q_OBJECT
public:
    explicit HeaderViewOrder(Qt::Orientation orientation, QWidget *parent = nullptr);
    static Config config();
};
