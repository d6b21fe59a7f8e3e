/*
 * Gives the popup its own list view; parent ownership frees view and delegate.
 */
#include "StyledComboBox.h"

#include "NoFocusItemDelegate.h"

#include <QListView>

StyledComboBox::StyledComboBox(QWidget *parent)
    : QComboBox(parent)
{
    auto *view = new QListView(this);
    view->setItemDelegate(new NoFocusItemDelegate(view));
    setView(view);
}
