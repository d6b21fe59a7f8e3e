/*
 * Shows a centred caption for running uploads and keeps one flag telling offline from online mode,
 * which starts as online until setOffline is called.
 */
#include "FormUploading.h"

#include <QLabel>
#include <QVBoxLayout>

FormUploading::FormUploading(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormUploading"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("上传中"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

void FormUploading::setOffline()
{
    m_offline = true;
}

void FormUploading::setOnline()
{
    m_offline = false;
}

bool FormUploading::isOffline() const
{
    return m_offline;
}
