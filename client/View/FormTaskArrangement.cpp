/*
 * Shows a centred caption for the render queue; slotRecvRendingOrderData accepts a page of orders
 * without changing the panel or the request kept for a reload.
 */
#include "FormTaskArrangement.h"

#include <QLabel>
#include <QVBoxLayout>

FormTaskArrangement::FormTaskArrangement(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormTaskArrangement"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("任务调度"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

void FormTaskArrangement::slotRecvRendingOrderData(QList<RendingOrderMsg_c> list, int total, int page, QString projectnum)
{
    Q_UNUSED(list)
    Q_UNUSED(total)
    Q_UNUSED(page)
    Q_UNUSED(projectnum)
}
