/*
 * Fills the widget with one centred title label; the slot for project batches accepts the list and
 * its success flag and changes nothing.
 */
#include "FormSearchOfflineOrders.h"

#include <QLabel>
#include <QVBoxLayout>

FormSearchOfflineOrders::FormSearchOfflineOrders(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormSearchOfflineOrders"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("搜索线下订单"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

void FormSearchOfflineOrders::slotGetProjectBatch(QList<RecvProjectBatch_c> list, bool ok)
{
    Q_UNUSED(list)
    Q_UNUSED(ok)
}
