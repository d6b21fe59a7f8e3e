/*
 * Builds a folder panel from one centred caption, which the panel owns through its layout; the
 * list given to slotRequestResult changes nothing on screen.
 */
#include "FormSelectFolder.h"

#include <QLabel>
#include <QVBoxLayout>

FormSelectFolder::FormSelectFolder(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormSelectFolder"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("选择文件夹"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

void FormSelectFolder::slotRequestResult(QList<RecvWebDiskFile_c> list)
{
    Q_UNUSED(list)
}
