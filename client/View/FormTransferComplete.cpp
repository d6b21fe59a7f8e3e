/*
 * Shows one centred caption for finished transfers, owned by the panel and laid out to fill it.
 */
#include "FormTransferComplete.h"

#include <QLabel>
#include <QVBoxLayout>

FormTransferComplete::FormTransferComplete(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormTransferComplete"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("传输完成"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}
