/*
 * Builds a page with one centred caption and takes batch lists without changing what it shows.
 */
#include "FormCreateProjectJob.h"

#include <QLabel>
#include <QVBoxLayout>

FormCreateProjectJob::FormCreateProjectJob(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormCreateProjectJob"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("Max任务提交"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

void FormCreateProjectJob::slotGetProjectBatch(QList<RecvProjectBatch_c> list, bool ok)
{
    // Marks the parameters as used to avoid compiler warnings.
    Q_UNUSED(list)
    Q_UNUSED(ok)
}
