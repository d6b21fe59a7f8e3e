/*
 * Builds a page with one centred caption.
 */
#include "FormCancelReason.h"

#include <QLabel>
#include <QVBoxLayout>

FormCancelReason::FormCancelReason(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormCancelReason"));
    // Passing the page installs the layout on it, so the label follows its size.
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("取消原因"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

void FormCancelReason::resetReasons()
{
}
