#pragma once
// The recycle bin's header: a select-all box in section 0 and sort arrows on name, size and
// deletion time (sections 1 to 3); the server sorts, on the page's request.

#include "SortableHeaderView.h"

class HeaderViewRecycle : public SortableHeaderView
{
    Q_OBJECT
public:
    explicit HeaderViewRecycle(Qt::Orientation orientation, QWidget *parent = nullptr);
    static Config config();
};
