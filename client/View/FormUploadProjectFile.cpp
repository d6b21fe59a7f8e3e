/*
 * Shows one centred caption for project uploads; the constructor makes no signal connections, so
 * whoever creates the panel joins them.
 */
#include "FormUploadProjectFile.h"

#include <QLabel>
#include <QVBoxLayout>

FormUploadProjectFile::FormUploadProjectFile(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormUploadProjectFile"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("项目文件上传"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}
