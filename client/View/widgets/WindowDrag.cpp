/*
 * Drags a window by a fixed cursor offset: press stores it, move subtracts it from each new cursor
 * position, and release ends the drag.
 */
#include "WindowDrag.h"

#include <QMouseEvent>
#include <QWidget>

bool WindowDrag::press(QWidget *window, QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || qRound(event->localPos().y()) <= 0)
        return false;
    m_bDragging = true;
    m_nDragX = qRound(event->screenPos().x()) - window->x();
    m_nDragY = qRound(event->screenPos().y()) - window->y();
    event->accept();
    return true;
}

void WindowDrag::move(QWidget *window, QMouseEvent *event)
{
    if (m_bDragging && event->buttons() != Qt::NoButton) {
        window->move(qRound(event->screenPos().x()) - m_nDragX, qRound(event->screenPos().y()) - m_nDragY);
        event->accept();
    }
}

void WindowDrag::release(QWidget *window, QMouseEvent *event)
{
    // Screen y minus local y is the receiving widget's top edge: 5 - 20 = -15 moves the window to
    // y 0.
    if (qRound(event->screenPos().y()) - qRound(event->localPos().y()) < 0)
        window->move(qRound(event->screenPos().x()) - m_nDragX, 0);
    m_bDragging = false;
}
