#include "LineEditRerenderNum.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

LineEditRerenderNum::LineEditRerenderNum(QWidget *parent)
    : QLineEdit(parent)
{
}

void LineEditRerenderNum::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        emit signalEnterPressed();
        return;
    }
    // A modifier turns a key into a shortcut (Ctrl+V, Ctrl+A...), which the box refuses; Shift and
    // the keypad still type what the key shows.
    const Qt::KeyboardModifiers shortcut = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const bool typed = (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Comma || key == Qt::Key_Minus;
    if ((typed && shortcut == Qt::NoModifier) || (key == Qt::Key_Backspace && shortcut == Qt::NoModifier))
        QLineEdit::keyPressEvent(event);
}

void LineEditRerenderNum::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
