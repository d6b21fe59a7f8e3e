/*
 * Fills the widget with one centred title label, the same text as on the Maya page.
 */
#include "FormRerenderManual_Max.h"

#include <QLabel>
#include <QVBoxLayout>

FormRerenderManual_Max::FormRerenderManual_Max(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormRerenderManual_Max"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("补帧"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}
