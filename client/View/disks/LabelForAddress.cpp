/*
 * Turns a mouse release on a clickable label into two signals, one with the path, farm id and file
 * name, one with the path alone.
 */
#include "LabelForAddress.h"

#include <QMouseEvent>

LabelForAddress::LabelForAddress(bool clickable, QWidget *parent)
    : QLabel(parent)
    , clickable(clickable)
{
    setStyleSheet(QStringLiteral("color:#6f7d95;"));
    setCursor(Qt::PointingHandCursor);
}

void LabelForAddress::mouseReleaseEvent(QMouseEvent *event)
{
    if (!clickable)
        return;
    // A press that is dragged off the label and released outside is no click.
    if (!rect().contains(event->pos()))
        return;
    QLabel::mouseReleaseEvent(event);
    emit signalPathPressed(path, farmId, fileName);
    emit signalPathPressed_offline(path);
}

void LabelForAddress::enterEvent(QEvent *event)
{
    Q_UNUSED(event)
}

void LabelForAddress::leaveEvent(QEvent *event)
{
    Q_UNUSED(event)
}
