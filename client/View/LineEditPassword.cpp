/*
 * Hides the typed text and reports focus changes; each focus handler runs QLineEdit's own first,
 * so listeners meet a box that has already handled the change.
 */
#include "LineEditPassword.h"

#include <QContextMenuEvent>

LineEditPassword::LineEditPassword(QWidget *parent)
    : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
    // Keeps input methods from composing text here, so keys arrive as plain characters.
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

bool LineEditPassword::isBalloonVisible()
{
    return false;
}

void LineEditPassword::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    emit signalFocusIn_PassWord();
}

void LineEditPassword::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    emit signalFocusOut_PassWord();
}

void LineEditPassword::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();   // no menu: nothing may copy the password out
}
