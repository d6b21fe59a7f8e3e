#pragma once
// A header that sorts by sections 0 to 5 and has no select-all box.

#include "SortableHeaderView.h"

class HeaderViewProject : public SortableHeaderView
{
    Q_OBJECT
public:
    explicit HeaderViewProject(Qt::Orientation orientation, QWidget *parent = nullptr);
    static Config config();
};
