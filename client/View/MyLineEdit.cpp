/*
 * Replaces the line edit's context menu with four entries, each enabled only where it can act.
 */
#include "MyLineEdit.h"

#include <QContextMenuEvent>
#include <QMenu>

MyLineEdit::MyLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

void MyLineEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addAction(tr("剪切"), this, &QLineEdit::cut)->setEnabled(hasSelectedText());
    menu.addAction(tr("复制"), this, &QLineEdit::copy)->setEnabled(hasSelectedText());
    menu.addAction(tr("粘贴"), this, &QLineEdit::paste);
    menu.addAction(tr("全选"), this, &QLineEdit::selectAll)->setEnabled(!text().isEmpty());
    // Blocks until the menu closes, so the menu can live on the stack.
    menu.exec(event->globalPos());
}
