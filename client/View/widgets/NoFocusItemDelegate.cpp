/*
 * Copies the const option so the focus flag can be cleared before the base class paints.
 */
#include "NoFocusItemDelegate.h"

void NoFocusItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, plain, index);
}
