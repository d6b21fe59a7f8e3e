/*
 * Fills the online sub-job panel with a single centred caption that lives and dies with the panel.
 */
#include "FormSubJobList_online.h"

#include <QLabel>
#include <QVBoxLayout>

FormSubJobList_online::FormSubJobList_online(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormSubJobList_online"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("子任务"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}
