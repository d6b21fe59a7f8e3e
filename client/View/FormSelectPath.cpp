/*
 * Shows a centred caption for choosing an upload path; label and layout are children of the panel,
 * and slotRequestResult ignores its list.
 */
#include "FormSelectPath.h"

#include <QLabel>
#include <QVBoxLayout>

FormSelectPath::FormSelectPath(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormSelectPath"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("选择上传路径"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

void FormSelectPath::slotRequestResult(QList<RecvWebDiskFile_c> list)
{
    Q_UNUSED(list)
}
