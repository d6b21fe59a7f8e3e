/*
 * Gives the preview panel a centred caption in a vertical layout, both owned by the panel itself.
 */
#include "FormSubJobPreview.h"

#include <QLabel>
#include <QVBoxLayout>

FormSubJobPreview::FormSubJobPreview(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormSubJobPreview"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("子任务预览"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}
