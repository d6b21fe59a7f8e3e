/*
 * Fills the widget with one centred title label; the slot for clearing an order takes its id and
 * changes nothing.
 */
#include "FormOrderDetail.h"

#include <QLabel>
#include <QVBoxLayout>

FormOrderDetail::FormOrderDetail(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormOrderDetail"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("订单详情"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

void FormOrderDetail::slotClearOrderDetail_offline(int orderid)
{
    Q_UNUSED(orderid)
}
