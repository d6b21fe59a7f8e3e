#pragma once
// Paints an item without the focus frame around the current one.

#include <QStyledItemDelegate>

class NoFocusItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
