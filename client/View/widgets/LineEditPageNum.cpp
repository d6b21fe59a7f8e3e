/*
 * Filters keys before QLineEdit sees them and turns Enter into a signal carrying the number.
 */
#include "LineEditPageNum.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

LineEditPageNum::LineEditPageNum(QWidget *parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignCenter);
}

void LineEditPageNum::keyPressEvent(QKeyEvent *event)
{
    bool ok = false;
    const int page = text().toInt(&ok, 10);
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Empty text or a number too large for int fails the conversion, and Enter then does
        // nothing.
        if (ok)
            emit signalEnterPressed(page);
        return;
    }
    // Other keys are dropped, including arrows, Delete and the paste shortcut.
    if ((key >= Qt::Key_1 && key <= Qt::Key_9) || (key == Qt::Key_0 && !text().isEmpty()) || key == Qt::Key_Backspace)
        QLineEdit::keyPressEvent(event);
}

void LineEditPageNum::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu(this);
    // popup() returns at once, so the menu frees itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
