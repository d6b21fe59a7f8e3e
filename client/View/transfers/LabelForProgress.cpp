#include "LabelForProgress.h"

#include <QMouseEvent>

LabelForProgress::LabelForProgress(QWidget *parent)
    : QLabel(parent)
{
}

void LabelForProgress::mouseReleaseEvent(QMouseEvent *event)
{
    // A press dragged off the label before release is no click.
    if (event->button() != Qt::LeftButton || !QRect(0, 0, width(), height()).contains(event->pos()))
        return;
    QLabel::mouseReleaseEvent(event);
    emit signalClicked();
}
