#pragma once
// A header that sorts by sections 0 to 6 and has no select-all box.

#include "SortableHeaderView.h"

class HeaderViewOperate : public SortableHeaderView
{
    Q_OBJECT
public:
    explicit HeaderViewOperate(Qt::Orientation orientation, QWidget *parent = nullptr);
    static Config config();
};
