/*
 * Adds to a line edit a settable preferred width, an Enter signal and a context menu built anew
 * for each opening.
 */
#include "MyLineEdit.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

MyLineEdit::MyLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

void MyLineEdit::setPreferredWidth(int width)
{
    // A negative width is stored as 0, which sizeHint takes as no wish; updateGeometry is needed
    // because layouts keep the old hint until told.
    m_preferredWidth = qMax(width, 0);
    updateGeometry();
}

QSize MyLineEdit::sizeHint() const
{
    QSize hint = QLineEdit::sizeHint();
    if (m_preferredWidth > 0)
        hint.setWidth(m_preferredWidth);
    return hint;
}

void MyLineEdit::slotDel()
{
    del();
}

void MyLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        emit signalEnterPressed();
    // The base class still handles Enter, so QLineEdit's own returnPressed is not lost; it comes
    // after signalEnterPressed.
    QLineEdit::keyPressEvent(event);
}

QMenu *MyLineEdit::createMenu()
{
    auto *menu = new QMenu(this);
    const bool selected = hasSelectedText();
    menu->addAction(tr("撤销(&U)"), this, &QLineEdit::undo)->setEnabled(selected);
    menu->addSeparator();
    menu->addAction(tr("剪切(&T)"), this, &QLineEdit::cut)->setEnabled(selected);
    menu->addAction(tr("复制(&C)"), this, &QLineEdit::copy)->setEnabled(selected);
    menu->addAction(tr("粘贴(&P)"), this, &QLineEdit::paste);
    menu->addAction(tr("删除(&D)"), this, &MyLineEdit::slotDel)->setEnabled(selected);
    menu->addSeparator();
    menu->addAction(tr("全选(&A)"), this, &QLineEdit::selectAll);
    return menu;
}

void MyLineEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createMenu();
    // popup() returns while the menu is still open, so the menu deletes itself on closing;
    // otherwise each right click would leave one more child on the box.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
