/*
 * Builds a page whose whole content is one centred caption.
 */
#include "FormChangeDownloadPath_LessDiskFreeSpace.h"

#include <QLabel>
#include <QVBoxLayout>

FormChangeDownloadPath_LessDiskFreeSpace::FormChangeDownloadPath_LessDiskFreeSpace(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormChangeDownloadPath_LessDiskFreeSpace"));
    auto *layout = new QVBoxLayout(this);
    // The page is the label's parent, so Qt deletes the label with it.
    auto *label = new QLabel(tr("修改下载路径"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

void FormChangeDownloadPath_LessDiskFreeSpace::initData()
{
}
