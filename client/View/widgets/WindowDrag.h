#pragma once
// Moving a frameless window by dragging it with the left button. A drop that leaves the window's
// top above the screen puts it back at the top edge.

class QMouseEvent;
class QWidget;

class WindowDrag
{
public:
    // True when a drag starts.
    bool press(QWidget *window, QMouseEvent *event);
    void move(QWidget *window, QMouseEvent *event);
    void release(QWidget *window, QMouseEvent *event);

private:
    bool m_bDragging = false;
    int m_nDragX = 0;
    int m_nDragY = 0;
};
