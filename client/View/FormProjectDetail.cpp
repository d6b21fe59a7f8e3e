/*
 * Fills the widget with a single centred title label, held by a layout so that it follows the
 * widget's size.
 */
#include "FormProjectDetail.h"

#include <QLabel>
#include <QVBoxLayout>

FormProjectDetail::FormProjectDetail(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormProjectDetail"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("项目详情"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}
