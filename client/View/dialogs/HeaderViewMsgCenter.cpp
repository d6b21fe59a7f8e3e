/*
 * Two flags decide which picture is painted in section 0, and each change repaints that section.
 * Only a mouse release emits signalSelectAll; setChecked stays silent, so setting the box from
 * code cannot trigger another select-all.
 */
#include "HeaderViewMsgCenter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

HeaderViewMsgCenter::HeaderViewMsgCenter(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
}

void HeaderViewMsgCenter::setChecked(bool checked)
{
    allChecked = checked;
    updateSection(0);
}

void HeaderViewMsgCenter::slotNoRows(bool norows)
{
    noRows = norows;
    updateSection(0);
}

void HeaderViewMsgCenter::mouseReleaseEvent(QMouseEvent *event)
{
    QHeaderView::mouseReleaseEvent(event);
    const QPoint pos = event->localPos().toPoint();
    if (pos.y() > height() - 1)
        return;
    // Past the last section logicalIndexAt gives -1, so clicks on empty header space also end
    // here.
    const int section = logicalIndexAt(orientation() == Qt::Horizontal ? pos.x() : pos.y());
    // A greyed box (no rows) does nothing.
    if (section != 0 || noRows)
        return;
    allChecked = !allChecked;
    updateSection(0);
    emit signalSelectAll(allChecked);
}

void HeaderViewMsgCenter::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The base class may change the painter's pen or font; restoring keeps that out of the box
    // drawing.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (logicalIndex != 0)
        return;
    // noRows wins: an empty table shows the grey box even while allChecked is still true.
    const char *picture = noRows ? ":/resources/4.5.3/客户端新版界面-复选框4-置灰不能选.png"
                          : allChecked ? ":/resources/4.5.3/客户端新版界面-复选框3-选中效果.png"
                                       : ":/resources/4.5.3/客户端新版界面-复选框1-默认.png";
    // In the middle of the section, as the rows draw theirs: the boxes stand in one column.
    style()->drawItemPixmap(painter, rect, Qt::AlignCenter, QPixmap(QString::fromUtf8(picture)));
}
