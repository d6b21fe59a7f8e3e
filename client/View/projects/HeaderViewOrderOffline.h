#pragma once
// The offline job list's header: sorts by sections 1, 3, 7 and 8; keeps the select-all
// state (disabled while the sub-job panel is open) without drawing a box.

#include "SortableHeaderView.h"

class HeaderViewOrderOffline : public SortableHeaderView
{
    Q_OBJECT
public:
    explicit HeaderViewOrderOffline(Qt::Orientation orientation, QWidget *parent = nullptr);
    static Config config();
};
