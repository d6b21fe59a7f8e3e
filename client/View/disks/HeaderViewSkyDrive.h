#pragma once
// The web-disk tables' header: sorts by sections 2, 3 and 4 and draws a select-all box in
// section 0 that a release over it toggles.

#include "SortableHeaderView.h"

class HeaderViewSkyDrive : public SortableHeaderView
{
    Q_OBJECT
public:
    explicit HeaderViewSkyDrive(Qt::Orientation orientation, QWidget *parent = nullptr);
    static Config config();
};
