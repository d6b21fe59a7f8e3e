#pragma once
// The header of both sub-job tables: a click on sections 1 to 7 sorts, ascending first and then
// turn about; the list reads the last sorted section and order back for every page it asks for.
// The select-all state is kept for the list and not drawn: a sub-job action takes one row.

#include "SortableHeaderView.h"

class HeaderViewSubJobList : public SortableHeaderView
{
    Q_OBJECT
public:
    explicit HeaderViewSubJobList(Qt::Orientation orientation, QWidget *parent = nullptr);
    static Config config();

    int getSortIndex() const { return sortIndex(); }
    int getSortOrder() const { return sortOrder(); }
};
