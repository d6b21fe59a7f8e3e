/*
 * Builds a page with one centred caption; a batch list that arrives leaves the page as it was.
 */
#include "FormBatchAdded.h"

#include <QLabel>
#include <QVBoxLayout>

FormBatchAdded::FormBatchAdded(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormBatchAdded"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("已有批次"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

void FormBatchAdded::slotGetProjectBatch(QList<RecvProjectBatch_c> list, bool ok, QString projectnum)
{
    // Q_UNUSED only keeps the compiler from warning about the parameters.
    Q_UNUSED(list)
    Q_UNUSED(ok)
    Q_UNUSED(projectnum)
}
