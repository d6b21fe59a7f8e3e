/*
 * Fills the offline sub-job panel with one centred, translatable caption; Qt's parent ownership
 * deletes it with the panel.
 */
#include "FormSubJobList_offline.h"

#include <QLabel>
#include <QVBoxLayout>

FormSubJobList_offline::FormSubJobList_offline(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormSubJobList_offline"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("子任务"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}
