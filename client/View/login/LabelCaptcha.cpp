/*
 * Turns a left press into signalClicked, then hands the press on to QLabel whatever the button.
 */
#include "LabelCaptcha.h"

#include <QMouseEvent>

LabelCaptcha::LabelCaptcha(QWidget *parent)
    : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void LabelCaptcha::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit signalClicked();
    QLabel::mousePressEvent(event);
}
