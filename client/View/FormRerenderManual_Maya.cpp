/*
 * Fills the widget with one centred title label, the same text as on the 3ds Max page.
 */
#include "FormRerenderManual_Maya.h"

#include <QLabel>
#include <QVBoxLayout>

FormRerenderManual_Maya::FormRerenderManual_Maya(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormRerenderManual_Maya"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("补帧"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}
