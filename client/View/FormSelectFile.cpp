/*
 * A plain panel with one centred, translatable caption; slotRequestResult takes a file list and
 * leaves the panel as it is.
 */
#include "FormSelectFile.h"

#include <QLabel>
#include <QVBoxLayout>

FormSelectFile::FormSelectFile(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormSelectFile"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("选择文件"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

void FormSelectFile::slotRequestResult(QList<RecvWebDiskFile_c> list)
{
    Q_UNUSED(list)
}
